#pragma once
// The pharmacy's deposit slips of a date range: in mode "0" the new ones, confirmed here one at a time; in
// mode "1" (query) the confirmed ones, latest confirmation first. The current slip's lines below.

#include "uReviewFormBase.h"

class QAction;
class QDateEdit;
class QToolButton;
class Query;
class TDBGridEh;

class TfrmYF_KSJYDQR : public TReviewFormBase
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

    // "0" confirmation, "1" query; copied from the module's mode when the window opens.
    QString ConfirmMode() const { return mode_; }

    void BtnRefreshClick();
    void TBtnConfirmClick();
    void BtnPrintClick();

protected:
    void FormShow() override;

private:
    QString mode_ = QStringLiteral("0");
};
