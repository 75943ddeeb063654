#pragma once
// The compounding confirmation of decoction prescriptions: lists the pharmacy's printed, dispensed herbal
// prescriptions with decoction doses whose record waits for it, and stamps it on the marked ones.

#include "uBaseDLLForm.h"

class QAction;
class QDateEdit;
class QSplitter;
class QTimeEdit;
class QToolButton;
class Query;
class TDBGridEh;
class TDBNavigator;
class TDBgridEhAgent;
class TDbGridEhFilter;

class TfrmYF_ZYPFQR : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_ZYPFQR(QWidget* parent = nullptr);

    QToolButton* ToolButton2; // 全选(&A)
    QToolButton* ToolButton1; // 全弃(&B)
    QToolButton* btnConfirm;
    QToolButton* TBtnSearch;
    QToolButton* BtnRefresh;
    QToolButton* btnFilter;
    QAction* N1; // 还原(&Z)
    QToolButton* btnShow;
    QToolButton* TBtnExit;
    TDBNavigator* DBNav;
    QDateEdit* StartDate;
    QTimeEdit* StartTime;
    QDateEdit* EndDate;
    QTimeEdit* EndTime;
    TDBGridEh* DBGridEh2; // the prescriptions
    TDBGridEh* DBGridEh1; // the lines of the current one
    Query* QueryMZCF;
    Query* QueryCFMX;
    TDbGridEhFilter* DbGridEhFilter1;
    TDBgridEhAgent* DBgridEhAgent1;

    void BtnRefreshClick();
    void MarkAll(bool marked);
    void btnConfirmClick();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set-up steps of the constructor.
    QSplitter* BuildGrids();
    void ConnectSignals();
    void OpenLines();

    TDBGridEh* lastGrid_ = nullptr;
    bool kindColours_ = false; // YF_BTXZCFSFYYSQF "Y": rows coloured by CFDGS0
};
