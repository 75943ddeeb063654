#pragma once
// The diagnosis panel of the outpatient pricing window: the registration's western and TCM diagnoses
// (YS_BRZDXX) with their lookups, and the registration's one TCM syndrome-differentiation fee order.
//
// What the window does for the panel:
// - sets the registration fields below whenever it finds a registration (before OpenDiagnoses and the
//   save), and FormCaption;
// - lays out EComboZYBZLZ and lbl_zybzlz in its header and hands them over with SetTcmFeeControls; the
//   combo hidden or disabled means no fee is kept (western and patent prescriptions hide it);
// - calls FillTcmFeeCombo at show when YS_XZZYBZLZ is "Y";
// - enables the panel with its edit mode (setEnabled), and names its line grid (LineGrid) for Tab;
// - in its save: CheckDiagnosesBeforeSave before its transaction, WriteDiagnoses and SaveTcmFeeOrder as steps
//   inside it, ChargeTcmFeeAfterSave after "保存成功!"; in its delete: CancelTcmFeeOrder as its step.
// The writes go through the pricing checks' service (uPricingChecks); a step's refusal is shown by the window
// after the service rolled back.

#include "Database.h"
#include "uPrescriptionPricing.h"
#include "uPricingChecks.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QKeyEvent;
class QLabel;
class TDataGrid;
class TDBGridEh;
class TExpandComboBox;
class TGridColumn;
class TInputEditBDE;

class TMZCFGJDiagnoses : public QWidget
{
    Q_OBJECT
public:
    explicit TMZCFGJDiagnoses(QWidget* parent = nullptr); // objectName "Panel3"
    ~TMZCFGJDiagnoses() override;

    // The registration of the window's form state.
    qint64 RegistrationId = 0; // GHID00
    QString RegistrationNo; // GHH000 as the window shows it in UEdtGHH (trimmed here)
    QString PatientId; // BRID00
    QString RegistrationDept; // GHKS00
    QString FormCaption = QStringLiteral("门诊处方划价"); // heads the error boxes of saving and charging
    QPointer<TDataGrid> LineGrid; // Tab in the TCM grid goes there

    // The fee combo (texts ZLXMJC, values ZLXMID, blank first) and its state label; not owned.
    void SetTcmFeeControls(TExpandComboBox* combo, QLabel* label);
    // Fills the combo from VW_YS_ZYBZLZ in XSXH00 order, blank first entry chosen.
    void FillTcmFeeCombo();

    // Diagnoses
    // Mode "0" opens, "1" prepares rows to be written anew (copied from the patient's last earlier
    // registration when YF_SFMRBRSYCZD is "Y"), "2" opens for editing.
    void OpenDiagnoses(qint64 registrationId, const QString& mode);
    // The mode for starting, loading or editing a prescription: "1" when both sets are empty, else "2".
    QString ChooseOpenMode() const;
    // Completes the rows and refuses a missing category or a second main western diagnosis (warning).
    bool ValidateDiagnoses();
    // Both sets as they are to be written.
    TRegistrationDiagnoses DiagnosesToWrite() const;
    // The diagnosis check of the window's save, before its transaction: a refusal (its warning shown) rolls
    // back what was pending on the connection ("Rollback") and answers false; otherwise the pending work is
    // committed ("commit"), so that the save's own rollback undoes only the save.
    bool CheckDiagnosesBeforeSave();
    // Both sets written within the window's save; a database error is refused with the caption and the error
    // (a lost connection goes on up).
    TPricingRefusal WriteDiagnoses();
    // The lookups over the current name cell (Space in column 1).
    void ShowWesternDiagnosisLookup(const QString& text);
    void ShowTcmDiagnosisLookup(const QString& text);

    // TCM syndrome-differentiation fee
    // The registration's fee order and item, the combo and label state.
    void LoadTcmFeeState(const QString& registrationNo);
    // The fee step of the save: adds, changes or cancels the order as the combo says (doctor's staff
    // number for a new order); the procedure commits the save with it. A failure is refused with
    // "提交中医辩证论治费不能成功！".
    TPricingRefusal SaveTcmFeeOrder(const QString& doctorStaffNo);
    // After the window's "Commit" and "保存成功!": offers to charge the order just saved, or the one kept.
    void ChargeTcmFeeAfterSave();
    // The fee step of the delete: cancels the kept order. A failure is refused with "删除中医辩证论治费不能成功！".
    TPricingRefusal CancelTcmFeeOrder();
    // Asks and executes the order now (patients with a card in use); committed at once.
    void ChargeTcmFee(const QString& orderNo);

    QString TcmFeeOrderNo() const { return feeOrderNo_; } // found for the registration
    QString TcmFeeItem() const { return feeItem_; }
    QString SavedTcmFeeOrderNo() const { return savedFeeOrderNo_; } // returned by the last save

    // Components, named as the window's designer names them.
    TDBGridEh* DbgridEhXyzd = nullptr;
    TDBGridEh* DbGridEhZyzd = nullptr;
    TInputEditBDE* InpEdtXyzd = nullptr;
    TInputEditBDE* InpEdtZyZhzd = nullptr;
    TInputEditBDE* InpEdtZyjbzd = nullptr;
    Query* QueryXyzd = nullptr;
    Query* QueryZyzd = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool GridKeyPress(TDataGrid* grid, QKeyEvent* key);
    void GridEnter(TDataGrid* grid);
    void InpEdtXyzdExit(TInputEditBDE* edit); // leaving any of the three lookups
    bool EComboZYBZLZKeyPress(QKeyEvent* key);
    void OpenSet(Query* set, bool western, const QString& mode, qint64 earlierRegistration);
    bool ValidateSet(Query* set, bool western);
    qint64 RegistrationIdForWrite() const;
    bool FeeOffered() const;
    // The fee procedure within the save or delete; a failure is refused with failText over the error's detail
    // (a lost connection goes on up).
    TPricingRefusal CallFeeProcedure(
        int operation, const QString& orderNo, const QString& item, QString* returnedOrderNo, const QString& failText);

    qint64 openedRegistrationId_ = 0;
    QPointer<TExpandComboBox> feeCombo_;
    QPointer<QLabel> feeLabel_;
    QString feeOrderNo_, feeItem_, selectedFeeItem_, savedFeeOrderNo_, feeDoctorNo_;
};
