#pragma once
// The ward's collection of its dispensed slips: for the chosen ward the oral and the injection slips
// not yet collected with their patients, lines and drugs; the confirmation of the chosen slips (or all)
// after the collector identified himself; the reprints, the drug summary and the slip detail.

#include "Database.h"
#include "uBaseDLLForm.h"
#include "uWardCollection.h"

#include <QPointer>

class QMenu;
class QTabWidget;
class QToolButton;
class QWidget;
class TDBGridEh;
class TDBNavigator;
class TExpandComboBox;
class TfrmYF_BQKFHZ;
class TfrmYF_BQZJMX_CX;

class TfrmYF_BQLY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BQLY(QWidget* parent = nullptr);

    // The grid that last had the focus: 1 oral slips, 2 oral patients, 3 oral lines, 4 injection slips,
    // 5 injection drugs, 6 injection lines.
    int ActiveGrid = 1;

    TExpandComboBox* CmbBQ;
    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2; // "口服类(&4)", "针剂类(&5)"
    QToolButton *TBtnConfirm, *TBtnMX, *TBtnHZ, *TBtnReadCard, *BtnRefresh, *btnFilter, *TBtnDRDY, *TBtnPrint,
        *TBtnExit, *TBtnHelp;
    QMenu* pmFilter;
    TDBNavigator* DBNavigator1;
    TDBGridEh* DBGridEh3; // oral slips, multi-select
    TDBGridEh* DBGridEh5; // the oral slip's patients
    TDBGridEh* DBGridEh1; // the patient's lines of the slip
    TDBGridEh* DBGridEh4; // injection slips, multi-select
    TDBGridEh* DBGridEh2; // the injection slip's drugs from its stock-out
    TDBGridEh* DBGridEh6; // the drug's patient lines
    Query *QueryKFLYD, *QueryBRXX, *QueryPrint_KF, *QueryZJLYD, *QueryPrint_ZJ, *QueryZJYMX;

    TWardCollectionPrinter Printer = TWardCollectionPrinter::Default();

    bool OralTab() const;
    void Reload();
    void TBtnConfirmClick();
    void TBtnPrintClick();
    void TBtnDRDYClick();
    // The summary window preset on the current slip of the active tab; null when it could not be made.
    TfrmYF_BQKFHZ* TBtnHZClick();
    // The read-only detail of the current injection slip; null when there is none.
    TfrmYF_BQZJMX_CX* TBtnMXClick();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set-up steps of the constructor.
    void ConnectSignals();

    int WardId() const;
    TDBGridEh* SlipGrid() const;
    TDBGridEh* FilterGrid() const;
    void TabChanged();
    void LoadOralPatients();
    void LoadOralLines();
    void LoadInjectionDrugs();
    void LoadInjectionLines();
    static bool HasRows(const Query* q);
};
