#pragma once
// The preparation window of unit-dose sheets: the sheets waiting to be prepared, checked and handed out,
// those handed out and a query over all, each step confirmed by its person, the scan of a sheet's code,
// and a refresh every 30 seconds.

#include "Sql.h"
#include "uBaseDLLForm.h"
#include "uSheetSteps.h"
#include "uSpeechProgram.h"

#include <QPointer>
#include <QVariantMap>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class Query;
class TDBGridEh;
class TcxGridDBBandedTableView;

class TfrmYF_BYDPY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BYDPY(QWidget* parent = nullptr);

    QDateEdit *dtpDYRQ, *dtpDYRQ_End;
    QLineEdit* edtLogFYCKMC; // the workstation's dispensing window
    QPushButton *btnQuery, *btnFilter, *btnExit, *btnRestore;
    QCheckBox* cxcbxAutoRefresh;
    QTabWidget* pcDY;
    QWidget *tsDTJ, *tsCFCX, *tsMX, *tsPrint;
    TDBGridEh* dbgDTJ; // 待调剂
    TDBGridEh* dbgCFCX; // 摆药单查询
    QComboBox* cbbCXRQ;
    QDateEdit *dtpFrom, *dtpEnd;
    QPushButton* btnCX;
    TcxGridDBBandedTableView* CxGrid_VW_BYDMX; // the lines of a sheet
    TDBGridEh* dbgCFDP; // 待核发
    QLineEdit* edtLocXHCFH; // the scan edit
    QComboBox* cbbPYR; // 审核人
    QLabel *lblTJR, *lblXH;
    QComboBox* cbbTJR; // 调剂人
    QLineEdit* edtQryCFH;
    QPushButton *btnTJQR, *btnTJCX, *btnPYQR, *btnPYFQR, *btnFYQR, *btnFYCX, *btnZJFY;
    TDBGridEh* dbgCFDF; // 待领药
    QLineEdit* edtQryCFH_DF;
    TDBGridEh* dbgYFY; // 已领药
    QLineEdit* edtQryCFH_YF;
    QTimer* Timer1;
    Query *qryDTJ, *qryCFDP, *qryCFDF, *qryYFY, *qryCFCX, *qryMX;

    TSheetSteps& Steps() { return steps_; }
    const QString& PharmacyKind() const { return pharmacyKind_; }

    // Mode 0 by the date range; 1 (2 for the handed-out list) by the list's search edit.
    void LoadPreparationList(int mode);
    void LoadCheckList();
    void LoadCollectionList(int mode);
    void LoadCollectedList(int mode);
    void LoadSheetQuery(int mode);
    void ShowSheetLines(const QString& sheet);
    void FillStaffCombos();
    void InitWindow();
    // Hands the text to the speech program and returns at once; the wait for its answer is bounded.
    void SpeakText(const QString& text);
    bool Speaking() const { return speechWait_ && speechWait_->Waiting(); }

    void btnQueryClick();
    void btnTJQRClick();
    void btnTJCXClick();
    void btnPYQRClick();
    void btnPYFQRClick();
    void btnFYQRClick();
    void btnFYCXClick();
    void btnZJFYClick();
    void edtLocXHCFHEnter();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    // The sheet query is being reopened: its lines are shown once it stands, not on each move meanwhile.
    bool sheetQueryReloading_ = false;
    // Set-up steps of the constructor.
    void BuildTabs();
    void BuildStepLists();
    void LayOut();
    void ConnectSignals();

    // The pairs of the selected rows, or of the current row when none is selected.
    QList<Tpyxx> SelectedPairs(TDBGridEh* grid);
    QList<Tpyxx> CurrentPair(Query* list);
    // Chooses the person, then steps the pairs with the timer off and the list frozen.
    bool StepPairs(int operation, const QList<Tpyxx>& pairs, Query* list, const QString& wardNo);
    // A list of a later state read by mode (0 the date range, else the typed serial or sheet number) into
    // grid's data set; its statement and values kept for the refresh.
    void LoadRangeList(int mode, TDBGridEh* grid, const QString& deptNo, const QLineEdit* typed, const Sql& tail,
        Sql& sql, QVariantMap& params);
    // A step of the pairs of the list of from, read again with the target's list (reloadTarget), whose
    // cursor then stands on the last pair.
    void MovePairs(int operation, const QList<Tpyxx>& pairs, TDBGridEh* from, const std::function<void()>& reloadTarget,
        Query* target);
    void Search(QLineEdit* edit);
    void Refresh(TDBGridEh* grid);
    void Reopen(Query* list, const Sql& sql, const QVariantMap& params, bool keepSheet);
    void LocateSerial(Query* list, const QString& serial);
    void TabChanged();
    void ClearAllFilters();
    void ComboChanged(QComboBox* combo, QString& staffNo);
    QString RangeDate(int which) const;
    QString PickerDate(int which) const;

    TSheetSteps steps_;
    QString pharmacyKind_;
    QPointer<TDBGridEh> lastGrid_;
    TSpeechWait* speechWait_ = nullptr;
    Sql preparationSql_, collectionSql_, collectedSql_;
    QVariantMap preparationParams_, collectionParams_, collectedParams_;
};
