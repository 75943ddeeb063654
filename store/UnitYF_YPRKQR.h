#pragma once
// Review of the pharmacy's entered stock-in documents: the list above, the current document's lines below;
// confirms the selected documents (the current one when none is selected), and in a materials department
// sends one back.

#include "uReviewFormBase.h"

class QAction;
class QLabel;
class QToolButton;
class Query;
class TDBGridEh;

class TfrmYF_YPRKQR : public TReviewFormBase
{
    Q_OBJECT
public:
    explicit TfrmYF_YPRKQR(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnLocate;
    QToolButton* TBtnConfirm;
    QToolButton* btnSelectAll;
    QToolButton* btnBack;
    QToolButton* BtnRefresh;
    QToolButton* btnFilter;
    QAction* Z1;
    QToolButton* BtnSelect;
    QToolButton* BtnPrint;
    QToolButton* BtnExit;
    QLabel* Panel2; // the title of the lines
    TDBGridEh* DBGridEh2; // the documents
    TDBGridEh* DBGridEh1; // the lines of the current document
    Query* QueryYPRKD;
    Query* QueryYPRKMX;

    void BtnRefreshClick();
    void TBtnConfirmClick();
    void btnSelectAllClick();
    void btnBackClick();

protected:
    void FormShow() override;
};
