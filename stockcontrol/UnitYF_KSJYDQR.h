#pragma once
// The pharmacy's deposit slips of a date range: in mode "0" the new ones, confirmed here one at a time; in
// mode "1" (query) the confirmed ones, latest confirmation first. The current slip's lines below.

#include "uBaseDLLForm.h"

class QAction;
class QDateEdit;
class QToolButton;
class Query;
class TDBGridEh;
class TDbGridEhFilter;

class TfrmYF_KSJYDQR : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_KSJYDQR(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnConfirm;
    QToolButton* BtnRefresh;
    QToolButton* btnFilter;
    QAction* Z1;
    QToolButton* BtnPrint;
    QToolButton* BtnExit;
    QDateEdit* StartDate;
    QDateEdit* EndDate;
    TDBGridEh* DBGridEh2; // the slips
    TDBGridEh* DBGridEh1; // the lines of the current slip
    Query* QueryKSJY;
    Query* QueryKSJYMX;
    TDbGridEhFilter* DbGridEhFilter1;

    // "0" confirmation, "1" query; copied from the module's mode when the window opens.
    QString ConfirmMode() const { return mode_; }

    void BtnRefreshClick();
    void TBtnConfirmClick();
    void BtnPrintClick();
    // The grid "过滤(&F)" and "还原(&Z)" act on.
    TDBGridEh* FilterGrid() const;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenLines();
    QString CurrentNumber() const;
    QString mode_ = QStringLiteral("0");
    int lastGrid_ = 0; // 1 the slips, 2 the lines
};
