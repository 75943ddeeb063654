#pragma once
// Change of the type of a confirmed stock-in: the pharmacy's confirmed documents of a confirmation-date
// range above, the current one's lines below; the type chosen in the list is written to the header and to
// the document's stock-in ledger rows on Save.

#include "uReviewFormBase.h"

class QAction;
class QDateEdit;
class QToolButton;
class Query;
class TDBGridEh;

class TfrmYF_YPRKQR_XG : public TReviewFormBase
{
    Q_OBJECT
public:
    explicit TfrmYF_YPRKQR_XG(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnLocate;
    QToolButton* BtnRefresh;
    QToolButton* BtnSelect;
    QToolButton* btnFilter;
    QAction* Z1;
    QToolButton* TBtnConfirm; // "保存(&Q)"
    QToolButton* BtnPrint;
    QToolButton* BtnExit;
    QToolButton* BtnHelp;
    QDateEdit* StartDate;
    QDateEdit* EndDate;
    TDBGridEh* DBGridEh2; // the documents; the type column is edited here
    TDBGridEh* DBGridEh1; // the lines of the current document
    Query* QueryYPRKD;
    Query* QueryYPRKMX;

    void BtnRefreshClick();
    void TBtnConfirmClick();

protected:
    void FormShow() override;
};
