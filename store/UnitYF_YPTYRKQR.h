#pragma once
// Review of the departments' entered drug returns: the returns above by department, the current one's lines
// below; confirms the current return, which books it into the pharmacy's stock, and offers its print.

#include "uReviewFormBase.h"

class QAction;
class QLabel;
class QToolButton;
class Query;
class TDBGridEh;
class TDBNavigator;

class TfrmYF_YPTYRKQR : public TReviewFormBase
{
    Q_OBJECT
public:
    explicit TfrmYF_YPTYRKQR(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnLocate;
    QToolButton* TBtnConfirm;
    QToolButton* BtnRefresh;
    QToolButton* btnFilter;
    QAction* Z1;
    QToolButton* BtnSelect;
    QToolButton* BtnPrint;
    QToolButton* BtnExit;
    QToolButton* BtnHelp;
    TDBNavigator* DBNavigator1; // moves through the returns
    QLabel* Panel2;
    TDBGridEh* DBGridEh2; // the returns
    TDBGridEh* DBGridEh1; // the lines of the current one
    Query* QueryYPRKD;
    Query* QueryYPRKMX;

    void BtnRefreshClick();
    void TBtnConfirmClick();
    void BtnPrintClick();

protected:
    void FormShow() override;
};
