#pragma once
// The requisitions departments sent to the pharmacy, with their lines: one is turned into an entered
// stock-out of the pharmacy (its number is the dialog's result) or deleted.

#include "uBaseDLLForm.h"

class QToolButton;
class Query;
class TDBGridEh;
class TDBNavigator;
class TDbGridEhFilter;

class TfrmYF_QLCL : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_QLCL(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnOK;
    QToolButton* TBtnDelete;
    QToolButton* TBtnLocate;
    QToolButton* TBtnRefresh;
    QToolButton* TBtnExit;
    QToolButton* TBtnHelp;
    TDBNavigator* DBNavigator1;
    TDBGridEh* DBGridEh1; // the requisitions
    TDBGridEh* DBGridEh2; // the current one's lines
    Query* QueryQLD;
    Query* QueryQLMX;
    TDbGridEhFilter* DbGridEhFilter1;

    // Shows the dialog until it is closed; answers the number of the stock-out made (empty: none).
    QString ShowModal();
    QString ResultNumber() const { return result_; }

    void TBtnOKClick();
    void TBtnDeleteClick();
    void TBtnRefreshClick();
    void TBtnExitClick();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OpenLines();
    QString CurrentRequisition() const;
    QString result_;
    bool shownModal_ = false;
    int modalResult_ = 0;
};
