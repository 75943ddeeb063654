#pragma once
// The steps of the outpatient dispensing run that need no window: the amounts still due, the service fees
// of a registration, the preparation queue, the deposit documents, the dispensing machine's interface
// file and the decoction vouchers. Database errors reach the caller as DbError unless a line says otherwise.

#include "Sql.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

class Query;
struct pTransinf;

// The prescription numbers of a run's list, each followed by "*"; a text after the last "*" is no number.
QStringList SplitPrescriptionList(const QString& list);

// The unpaid fees of its registrations a dispensing run charges, and so owes before the card pays: none (the
// department collection), the pharmacy service fee (the narcotic run), that and the TCM syndrome fee.
enum class TRunFees { None, ServiceFee, ServiceAndTcmFees };
// What the run of the patient's prescriptions owes in this pharmacy, worked out by the database as the
// card's credit bounds it (yf_run_amount_due): the lines' own share (VW_SF_CFMX00) of those not yet charged
// ('0', '4'), and the unpaid outpatient fees of every registration of the run whatever its prescriptions'
// states; a cancelled fee's reversal lowers nothing.
double RunAmountDue(const QString& patientId, const QStringList& prescriptions, TRunFees fees);
// The unpaid medical-technology items of the patient ordered within the last two days and not reversed.
double UnpaidServiceItemsTotal(const QString& patientId);

// Treatment item ids of the TCM syndrome fee, joined with ","; "" on an error.
QString GetTcmSyndromeFeeItemIds();
// Charge the registration's unpaid outpatient pharmacy service fee and its TCM syndrome fee, the patient's
// own outpatient orders only (a stay's id may equal a registration's): what RunAmountDue counts; a cancelled
// fee's reversal among them gives its money back to the account. True when there was
// nothing to charge or it was charged; a refusal is rolled back, shows its box and ends the caller's step
// (SilentAbort).
bool ChargePharmacyServiceFee(const QString& registrationId, const QString& patientId);
bool ChargeTcmSyndromeFee(const QString& registrationId, const QString& patientId);

// The special diseases of the prescription's registration the patient's insurance class covers, joined with ",".
QString GetSpecialDiseaseNames(const QString& prescriptionNo);

// What the prepaid card must pay before dispensing (amounts in yuan, tolerance 0.0001).
struct TPrepaidDecision
{
    enum Kind { NothingToPay, Short, Pay } kind = NothingToPay;
    double amount = 0; // Pay: the difference raised to the next cent
    QString message; // Short: the error box
    QString cardAccount; // Pay: the patient's card, read before the card is called, for a refund
};
// Only asked when the card has a balance or the site sums the amounts anyway.
TPrepaidDecision DecidePrepaidPayment(double availableBalance, double prepaidBalance, double due);

// The preparation queue: mode 1 "普通排号", 2 "优先排号" (any other: the row is left as the procedure wrote
// it). 1 when queued and committed; 0 when refused: the work open on the connection is rolled back and the
// refusal shown.
int QueuePrescriptionForPreparation(const QString& prescriptionNo, int queueMode, const QString& deptName);

// The deposit document of the prescription's lines left at a department (JYSL00 > 0), confirmed at once.
// Nothing when no line has a department. Not committed: it goes with the dispensing.
void RecordDepartmentBorrowing(const QString& prescriptionNo);

// The dispensing machine's file <GHID00><CFLSH0>.TXT in the outpatient interface folder: 14 header lines
// and five lines per drug with an interface code; nothing without such a drug. Written beside first and
// copied in whole. Throws std::runtime_error naming the file when it cannot be made (no birth year, no
// folder, no write).
void WriteInterfaceFile(const QString& prescriptionNo);

// Asks "是否需要打印代煎凭证?" when the prescription's fee document holds decoction fees, then prints them.
bool PrintDecoctionVouchers(const QString& prescriptionNo);

// Asks for each line of the prescriptions (those the line list shows: SFZBY0 'N', CXBZ00 'Z'; in list
// order, then group and line) whose drug is stopped in this pharmacy whether to go on ("…已经暂停使用,
// 是否继续发药？"); false when the user says No. Read from the database in one statement, whatever a grid shows.
bool ConfirmSuspendedDrugs(const QStringList& prescriptionNos);
// With the machine interface on and a drug of this pharmacy that has an interface code, the interface
// folder must take a file; false after "接口文件路径不存在!" or "无法连接服务器!".
bool CheckInterfaceDirectory();
// "Y" when the operator holds the conversion right '2E3', the patient's conversion entry is valid now and
// the user agrees to "该病人是否转换?"; else "N".
QString AskPatientConversion(const QString& patientId);
// The two reads of that question, for a run that asks it for each prescription of one patient: whether
// the right is held and the entry valid. AskPatientConversion(applies) then only asks.
bool PatientConversionApplies(const QString& patientId);
QString AskPatientConversion(bool applies);

// Steps the outpatient and the department collection dispensing runs share

class QWidget;
class StoredProc;
class Transaction;
class TInputEditBDE;

// The card read again before dispensing must be the list's patient: false when the read fails or after
// "发药病人与卡病人不一致,请重新读卡!". readPatientId, when given, takes the id of a card that was read.
bool CardPatientMatches(const QString& listPatientId, QString* readPatientId = nullptr);
// The checks of one prescription before a run writes anything (rx holds its CFZT00, BZ0000, SHBZ00 and
// SRRQ00): unpaid ones only for a patient identified by card, the day's ones (site code 23 or
// YF_CFFYSFTSFJRCF asked), expired ones of site 17, dispensed ones, unreviewed ones while the review is
// on (focus goes to the list). The first that fails shows its box and answers false.
bool PrescriptionMayBeDispensed(Query& rx, const QString& prescriptionNo, const QString& siteCode,
    bool identifiedByCard, const std::function<void()>& focusList);
// The dispenser: the operator, or whom YF_MZCFSFZQR has confirm himself; false when he does not.
bool ConfirmDispenser(int& dispenser);
// Holds the patient's cash account row (SF_BRZHXX kind '1') for the caller's transaction and answers its
// balance; a patient without one gets an empty row to hold.
double LockPatientAccount(const QString& patientId);
// The prepaid card's payment made (paid: its answer) goes into the held account under the card's payment
// number, marked as the one-card's money, for the run paid (its numbers and the fees it charges) by the
// operator signed in for this pharmacy; not committed. Refused (more than the run owes, a number credited
// before, or none), or the connection lost, the card gets the amount back (decision.cardAccount) and the
// error goes on to the caller, whose transaction rolls back.
void CreditPrepaidPayment(const QString& patientId, const TPrepaidDecision& decision, const pTransinf& paid,
    const QStringList& prescriptions, TRunFees fees);
// Pays by prepaid card what the patient's account lacks for the run (RunAmountDue, DecidePrepaidPayment).
// The account row is held before the amount is asked and against its balance then, so a second workstation
// paying for the same patient waits, then finds the first one's payment in the account (or the
// prescriptions charged) and pays nothing more. The payment and its credit commit together; a refusal by
// the card is shown and rolled back and the run goes on. False, after the box, when card and account
// together fall short.
bool SettlePrepaidPayment(
    const QString& patientId, double& prepaidBalance, const QStringList& prescriptions, TRunFees fees);
// The first half of that payment, for a run that pays by its own card call: holds the account in tx, asks
// what the run owes and decides; Short is rolled back and shown; for Pay the card is still to be called, its
// payment then credited (CreditPrepaidPayment, with the same prescriptions and fees) and tx committed.
TPrepaidDecision HoldPrepaidPayment(
    Transaction& tx, const QString& patientId, double prepaidBalance, const QStringList& prescriptions, TRunFees fees);
// A prescription queued as printed (1) or prepared (2) goes on only when the user agrees.
bool ContinueDespiteQueueState(const QString& queueState);
// A statement and its values.
struct TStatement
{
    Sql sql;
    QVariantMap params;
};
// The dispensing's write of the prescription's header: the batch, and the checker (when given, even
// empty) and the narcotic number (when not empty) in the same write.
TStatement DispensingHeaderUpdate(const QString& prescriptionNo, const QString& batch,
    const std::optional<QString>& checker, const QString& narcoticNo);
// A narcotic dispensing's write of the patient's identity number (BM_BRXXB0.BRZJBH).
TStatement PatientIdentityUpdate(const QString& patientId, const QString& identityNo);
// The deposit left at a department could not be written: "插入寄存表时出错.".
struct TDepositFailed : std::runtime_error
{
    TDepositFailed();
};
// RecordDepartmentBorrowing; any failure but a lost connection becomes TDepositFailed.
void RecordDepositOrFail(const QString& prescriptionNo);
// The parameters a dispensing procedure (SP_YF_MZCFCL, SP_YF_ZYCFCL) takes to set the prescription dispensed
// ('2') in this pharmacy by operatorNo; without a conversion flag the procedure takes its own default.
void SetDispensedParams(StoredProc& procedure, const QString& prescriptionNo, int operatorNo,
    const std::optional<QString>& conversion = std::nullopt);
// SP_YF_MZCFCL dispensing the prescription in this pharmacy; not committed.
// Without a conversion flag the procedure takes its own default.
void RunDispensingProcedure(StoredProc& procedure, const QString& prescriptionNo, int dispenser,
    const std::optional<QString>& conversion, const QString& preparer);
// One more print of the prescription (DYCS00), committed.
void CountPrescriptionPrint(const QString& prescriptionNo);
// One more print of each prescription of a run, in one statement, committed; nothing for an empty list.
void CountPrescriptionPrints(const QStringList& prescriptionNos);
// Rolls back what a failed step left open on the module's connection: a peer's statements sent before its
// own commit. Nothing when every write of the step ran in a scoped transaction.
void UndoWorkLeftOpen();
// Called inside a catch of a prescription's step: a lost connection goes on up; otherwise what the step
// left open is rolled back and its message shown (nothing more for an error already shown).
void RollBackFailedStep();
// A run that stops at a prescription says how many of the run were dispensed before it, which one stopped
// it and why: "已发药2张处方,处方X发药失败:" + reason (without the count when none was).
QString PartWayStopText(int dispensedBefore, const QString& prescriptionNo, const QString& reason);
// Shows that text for the error that stopped the run (the database's user text, its whole text behind
// "详情"); a lost connection goes on up instead.
void ShowPartWayStop(int dispensedBefore, const QString& prescriptionNo, const std::exception& error);
// SP_YJ_YWZX00 carrying out one unit of the order (YJDJH0, XKH000, YJKSBH of the row); not committed.
void CarryOutServiceOrder(StoredProc& procedure, Query& order);
// The preparer must be chosen: false after "请选择一个配药人！" (the edit takes the focus).
bool PreparerChosen(TInputEditBDE* preparer);
// The preparer's staff number, the operator's when none was picked from the list.
QString PreparerNo(const TInputEditBDE* preparer);
// With the checker typed in the window (YF_CFFYSFSH "M") he must be there: false after "复核人不能为空！".
bool CheckerGiven(const QString& checkerMode, TInputEditBDE* checker);

// The pre-review system's hold on the patient: 0 none (or the system is off), 1 a prescription is still
// under review, 2 one was refused.
int PreReviewHold(const QString& patientId);
