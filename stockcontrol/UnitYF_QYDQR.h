#pragma once
// The pharmacy's new pick-up slips: an ordinary slip is confirmed with the collecting person's identity,
// a recovery slip settles the ward's deposits; either can be deleted while it is new.

#include "uBaseDLLForm.h"

class QAction;
class QToolButton;
class Query;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;

class TfrmYF_QYDQR : public TBaseDLLForm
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
    TDbGridEhFilter* DbGridEhFilter1;
    TDBgridEhAgent* DBgridEhAgent1;

    void BtnRefreshClick();
    void TBtnConfirmClick();
    void TBtnSettleClick();
    void TBtnDeleteClick();
    // The grid "过滤(&F)" and "还原(&Z)" act on: the one that last had the focus.
    TDBGridEh* FilterGrid() const { return lastGrid_; }

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CurrentSlipChanged();
    QString CurrentField(const QString& field) const;
    bool HasSlipWithLines() const;
    TDBGridEh* lastGrid_ = nullptr;
};
