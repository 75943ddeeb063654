#pragma once
// The steps of the outpatient dispensing run that need no window: the amounts still due, the service fees
// of a registration, the preparation queue, the deposit documents, the dispensing machine's interface
// file and the decoction vouchers. Database errors reach the caller as DbError unless a line says otherwise.

#include <QString>
#include <QStringList>

class Query;

// The prescription numbers of a run's list, each followed by "*"; a text after the last "*" is no number.
QStringList SplitPrescriptionList(const QString& list);

// The patient's own share of the prescription's lines (VW_SF_CFMX00).
double PrescriptionOwnShare(const QString& prescriptionNo);
// The unpaid medical-technology items of the patient ordered within the last two days and not reversed.
double UnpaidServiceItemsTotal(const QString& patientId);
// The unpaid pharmacy service fee (FJDJBZ '8') of the outpatient registration.
double UnpaidPharmacyServiceFee(const QString& registrationId);

// Treatment item ids of the TCM syndrome fee, joined with ","; "" on an error.
QString GetTcmSyndromeFeeItemIds();
// The unpaid TCM syndrome fee of the registration; 0 without item ids or order.
double GetTcmSyndromeFeeAmount(const QString& registrationId);
// Charge the registration's unpaid pharmacy service fee (committed by the procedure's own "Y", or left to
// the caller's next "Commit" when commit is false) and its TCM syndrome fee (not committed). True when there
// was nothing to charge or it was charged; a refusal shows its box and ends the caller's step (SilentAbort).
bool ChargePharmacyServiceFee(const QString& registrationId, bool commit = true);
bool ChargeTcmSyndromeFee(const QString& registrationId);

// The special diseases of the prescription's registration the patient's insurance class covers, joined with ",".
QString GetSpecialDiseaseNames(const QString& prescriptionNo);

// What the prepaid card must pay before dispensing (amounts in yuan, tolerance 0.0001).
struct TPrepaidDecision
{
    enum Kind { NothingToPay, Short, Pay } kind = NothingToPay;
    double amount = 0; // Pay: the difference rounded to cents
    QString message; // Short: the error box
};
// Only asked when the card has a balance or the site sums the amounts anyway.
TPrepaidDecision DecidePrepaidPayment(double availableBalance, double prepaidBalance, double due);

// The preparation queue: mode 1 "普通排号", 2 "优先排号" (any other: the row is left as the procedure wrote
// it). 1 when queued and committed; 0 when refused: the refusal is shown and "Rollback" sent.
int QueuePrescriptionForPreparation(const QString& prescriptionNo, int queueMode, const QString& deptName);

// The deposit document of the prescription's lines left at a department (JYSL00 > 0), confirmed at once.
// Nothing when no line has a department. Not committed: it goes with the dispensing.
void RecordDepartmentBorrowing(const QString& prescriptionNo);

// The dispensing machine's file <GHID00><CFLSH0>.TXT in the outpatient interface folder: 14 header lines
// and five lines per drug with an interface code; nothing without such a drug. Written beside first and
// copied in whole. Throws std::runtime_error naming the file when it cannot be made (no birth year, no
// folder, no write).
void WriteInterfaceFile(const QString& prescriptionNo);
// A name for the file from database values: refuses separators and "..".
bool IsSafeInterfaceFileName(const QString& fileName);

// Asks "是否需要打印代煎凭证?" when the prescription's fee document holds decoction fees, then prints them.
bool PrintDecoctionVouchers(const QString& prescriptionNo);

// Asks for each line of the prescription's lines (YPNM00, YPMC00) whose drug is stopped in this pharmacy
// whether to go on ("…已经暂停使用,是否继续发药？"); false when the user says No.
bool ConfirmSuspendedDrugs(Query& lines);
// With the machine interface on and a drug of this pharmacy that has an interface code, the interface
// folder must take a file; false after "接口文件路径不存在!" or "无法连接服务器!".
bool CheckInterfaceDirectory();
// "Y" when the operator holds the conversion right '2E3', the patient's conversion entry is valid now and
// the user agrees to "该病人是否转换?"; else "N".
QString AskPatientConversion(const QString& patientId);

// The pre-review system's hold on the patient: 0 none (or the system is off), 1 a prescription is still
// under review, 2 one was refused.
int PreReviewHold(const QString& patientId);
