#pragma once
// The pharmacy's new pick-up slips: an ordinary slip is confirmed with the collecting person's identity,
// a recovery slip settles the ward's deposits; either can be deleted while it is new.

#include "uReviewFormBase.h"

class QAction;
class QToolButton;
class Query;
class TDBGridEh;

class TfrmYF_QYDQR : public TReviewFormBase
{
    Q_OBJECT
public:
    explicit TfrmYF_QYDQR(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* BtnRefresh;
    QToolButton* btnFilter;
    QAction* Z1;
    QToolButton* TBtnConfirm;
    QToolButton* TBtnSettle;
    QToolButton* TBtnDelete;
    QToolButton* TBtnLocate;
    QToolButton* BtnSelect;
    QToolButton* BtnPrint;
    QToolButton* BtnExit;
    QToolButton* BtnHelp;
    QToolButton* TBtnFirst;
    QToolButton* TBtnPrior;
    QToolButton* TBtnNext;
    QToolButton* TBtnLast;
    TDBGridEh* DBGridEh2; // the slips
    TDBGridEh* DBGridEh1; // the lines of the current slip
    Query* QueryQYD;
    Query* QueryQYDMX;

    void BtnRefreshClick();
    void TBtnConfirmClick();
    void TBtnSettleClick();
    void TBtnDeleteClick();

protected:
    void FormShow() override;

private:
    void CurrentSlipChanged();
    bool HasSlipWithLines() const;
};
