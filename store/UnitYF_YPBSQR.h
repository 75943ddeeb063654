#pragma once
// Review of the pharmacy's entered losses: the list, the current loss's lines and its confirmation, which
// sets the loss confirmed; the database books it on that change.

#include "uReviewFormBase.h"

class QAction;
class QLabel;
class QToolButton;
class Query;
class TDBGridEh;
class TDBNavigator;

class TfrmYF_YPBSQR : public TReviewFormBase
{
    Q_OBJECT
public:
    explicit TfrmYF_YPBSQR(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    TDBNavigator* DBNavigator1;
    QToolButton* TBtnLocate;
    QToolButton* TBtnConfirm;
    QToolButton* TBtnQuery;
    QToolButton* TBtnFilter;
    QAction* Z1;
    QToolButton* TBtnSelect;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    QToolButton* TBtnHelp;
    QLabel* Panel1; // the title
    TDBGridEh* DBGridEh1; // the losses
    TDBGridEh* DBGridEh2; // the lines of the current loss
    Query* QueryYPCKD;
    Query* QueryYPCKMX;

    void TBtnQueryClick();
    void TBtnConfirmClick();
    void TBtnPrintClick();

protected:
    void FormShow() override;
};
