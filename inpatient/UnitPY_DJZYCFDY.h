#pragma once
// Prints the pharmacy's dispensed herbal prescriptions with decoction doses by itself, at the interval kept
// in the system parameters, each once whichever workstation prints it; lists those still waiting.

#include "uBaseDLLForm.h"

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;
class Query;
class TDBGridEh;
class TDBgridEhAgent;
class TTimer;

class TfrmPY_DJZYCFDY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmPY_DJZYCFDY(QWidget* parent = nullptr);

    QToolButton* TBtnRefresh;
    QToolButton* btnFilter;
    QAction* N1; // 还原(&Z)
    QToolButton* btnShow;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    QDateEdit* StartDate;
    QDateEdit* EndDate;
    QLineEdit* SpinEdit1; // the interval in seconds
    QPushButton* Button1;
    TDBGridEh* DBGridEh2; // the prescriptions waiting for their print
    TDBGridEh* DBGridEh1; // the lines of the current one
    Query* QueryMZCF;
    Query* QueryCFMX;
    QStatusBar* SB;
    QLabel* SBPanel0; // the status bar's first panel
    TTimer* Timer1;
    TDBgridEhAgent* DBgridEhAgent1;

    // The automatic-print switch of the window class: off when the module loads, kept while it is loaded.
    static bool AutoPrintOn();
    static void ResetAutoPrint();

    void TBtnRefreshClick();
    void TBtnPrintClick();
    void StoreInterval();
    void Timer1Timer();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* InitialFocusControl() override;

private:
    void OpenLines();
    void ShowSwitch();
    void SetIntervalEditing(bool editing);
    TDBGridEh* FocusedGrid() const { return lastGrid_; }

    TDBGridEh* lastGrid_ = nullptr;
};
