#pragma once
// Review of the login department's unconfirmed price changes: the batches above, the department's lines of
// the current one below; confirming the current batch puts its prices into effect.

#include "uBaseDLLForm.h"

class QAction;
class QToolButton;
class Query;
class TDBGridEh;
class TDBNavigator;
class TDBgridEhAgent;
class TDbGridEhFilter;

class TfrmYF_YPTJSH : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPTJSH(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnConfirm;
    QToolButton* TBtnLocate;
    QToolButton* TBtnRefresh;
    QToolButton* TBtnFilter;
    QAction* Z1;
    QToolButton* TBtnSelect;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    QToolButton* TBtnHelp;
    TDBNavigator* DBNavigator1;
    TDBGridEh* DBGridEhTJDH;
    TDBGridEh* DBGridEhTJMX;
    Query* QueryTJDH;
    Query* QueryTJMX;
    TDbGridEhFilter* DbGridEhFilter1;
    TDBgridEhAgent* DBgridEhAgent1;

    void TBtnRefreshClick();
    void TBtnConfirmClick();
    TDBGridEh* FilterGrid() const { return lastGrid_; }

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenLines();
    QString CurrentNumber() const;
    TDBGridEh* lastGrid_ = nullptr;
};
