#pragma once
// What the inpatient dispensing windows and the inpatient prescription lists share without a window: the
// list of prescriptions waiting at the pharmacy by each way of finding them, the amounts of a stay still
// waiting to be charged, the dispensing run over the chosen prescriptions (each committed on its own once it
// is dispensed) and the one-prescription narcotic dispensing.

#include "Sql.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class Query;

// The numbers (CFLSH0) of the list's selected rows in list order; the current row's when none is selected.
QStringList SelectedNumbers(Query* list);

// How the pharmacist found the prescriptions of the list.
enum class TInpatientListEntry {
    ByPatient, // a card's patient (BRID00)
    ByInpatientNo, // the typed inpatient number
    ByBed, // the typed bed of the chosen ward
    WardQuery, // "查询(&R)": the pharmacy's waiting prescriptions
    Dispensed, // the dispensed narcotic prescriptions ("已发药")
};

// What a list load is restricted by; the window fills what it shows. Every list holds only this pharmacy's
// prescriptions, "是否抢药" or not: the dispensing refuses any other pharmacy's.
struct TInpatientListFilter
{
    TInpatientListEntry entry = TInpatientListEntry::WardQuery;
    QString value; // ByPatient the patient id, ByInpatientNo the number, ByBed the bed with the ward's prefix
    bool byWard = false; // YF_ZYSFABQFY "Y": the date range, and for the bed and ward query the ward
    QString fromDate; // 'YYYYMMDD'; swapped when the second is earlier
    QString toDate;
    QString wardNo;
    bool hideDeptCollection = false; // YF_SFXSKSLY "N"
    bool narcotic = false; // CFXZ00 other than '0'
};

// The list statement and its values (outside input is only ever a value).
struct TInpatientListQuery
{
    Sql sql;
    QVariantMap params;
};
TInpatientListQuery InpatientDispensingList(const TInpatientListFilter& filter);
// The message of an empty list of that way of finding ("" for ByPatient of the ordinary window).
QString EmptyListMessage(TInpatientListEntry entry, bool narcotic);

// What a stay has still to be charged: prescriptions and ward drug requests (A + B + C), and technical
// orders, attached fees and running items (D + E + F + G). The ward's trial extraction runs inside a
// savepoint that is rolled back after the sums: nothing of it remains and nothing is committed.
struct TInpatientPendingCharges
{
    double prescriptions = 0;
    double services = 0;
};
// The stay: the patient's stay in hospital when he has one, else stayId. Nothing without a patient or stay.
std::optional<TInpatientPendingCharges> InpatientPendingCharges(const QString& patientId, const QString& stayId);
// The stay the panel sums for: the patient's one in hospital, else stayId; "" when none of at least 1.
QString PendingChargesStay(const QString& patientId, const QString& stayId);
// The difference both amounts leave on the prepaid balance (when one is shown), never below 0.
double PendingChargesShortfall(const TInpatientPendingCharges& charges, std::optional<double> prepaidBalance);

// Which window runs the dispensing: the dispensing window, or the list of ordinary prescriptions.
enum class TInpatientRunKind { Dispensing, List };

struct TInpatientRunSettings
{
    TInpatientRunKind kind = TInpatientRunKind::Dispensing;
    bool identifiedByCard = false; // the patient was found by a card read
    QString siteCode = QStringLiteral("0"); // YF_ZJKFDDDYGS
    bool unreadMustBeBilled = true; // YF_FKCFJZ_SFC "Y"
    bool billingRequired = false; // YF_ZYLSCFJZCFY "Y"
    bool checkDeptCollector = true; // YF_ZYKSLYCFSFZQR "Y"
    bool checkByDeptRight = false; // YF_YHYZCYYYBMQX "Y"
    QString deptCheckFlag = QStringLiteral("N"); // first character of YF_ZYCFFYSFCYSFYZ
    QString deptCheckList; // the rest of it
    bool summarySlip = false; // YF_SFDYCFHZD "Y": one summary slip instead of each prescription
    bool printEach = false; // user parameter YF_PrintZYCF "Y"
    bool askPrint = false; // user parameter YF_PrintZYCFTS "Y"

    // The system and user settings of this workstation for the kind.
    void Read(TInpatientRunKind runKind);
};

enum class TInpatientRxOutcome {
    NotReached, // the run ended before it
    Dispensed, // committed in state '2'
    Failed, // its dispensing failed: rolled back, shown, the run went on
    Stopped, // the run ended at it (a refused identity check, a state other than '2'): rolled back
};

struct TInpatientRxResult
{
    QString no;
    TInpatientRxOutcome outcome = TInpatientRxOutcome::NotReached;
};

// The dispensing run over the chosen prescriptions in list order: a check pass before anything is written,
// then each prescription with its collector, the conversion flag, SP_YF_ZYCFCL and the check of its state
// '2' in a transaction of its own, committed before it is printed. A failing prescription is rolled back
// alone; the run goes on. A refused identity check or a state other than '2' ends the run with the earlier
// ones dispensed.
class TInpatientDispensingRun
{
public:
    // listPatientId: the current row's patient (conversion question).
    TInpatientDispensingRun(TInpatientRunSettings settings, QStringList numbers, QString listPatientId);

    // False when the check pass refused (nothing written, the box shown).
    bool Check();
    // Check, then each prescription; "发药成功!" when one was dispensed and the run was not stopped.
    QList<TInpatientRxResult> Run();

    // The check pass let the run go on.
    bool Passed() const { return passed_; }
    bool Stopped() const { return stopped_; }
    // The dispensed numbers, each in single quotes, joined by ",".
    QString DispensedList() const;
    QStringList Dispensed() const;

private:
    bool DispenseOne(TInpatientRxResult& result);
    bool CollectorChecked(const QString& dept, int& staffNo, QString& name) const;
    bool DeptListApplies(const QString& dept) const;
    void Print(const QString& no, const QString& drugClass, int decoctions, const QString& collector,
        const QString& conversion) const;

    TInpatientRunSettings settings_;
    QStringList numbers_;
    QString listPatientId_;
    QList<TInpatientRxResult> results_;
    bool passed_ = false;
    bool stopped_ = false;
};

// One narcotic prescription as the narcotic window dispenses it.
struct TNarcoticInpatientDispensing
{
    QString no;
    QString patientId;
    std::optional<int> reviewer; // FHR000, when a reviewer row was chosen
    bool site24 = false; // the narcotic number and the identity number are written
    QString narcoticNo;
    QString identityNo;
};
// The reviewer, the site "24" numbers, SP_YF_ZYCFCL and the state check in one transaction, committed once
// the state is '2'. False after "错误" (rolled back) or the state warning.
bool DispenseNarcoticInpatient(const TNarcoticInpatientDispensing& d);

// The narcotic window's line edits (maker, batch, empties and their batch), written in one transaction.
struct TNarcoticLineEdit
{
    QString lineId;
    QString maker;
    QString batch;
    QString empties;
    QString emptiesBatch;
};
void SaveNarcoticLineEdits(const QList<TNarcoticLineEdit>& lines);

// Voids a prescription still in '0' or '5' (list windows): committed, "Commit" sent. False when it had moved
// on (nothing written) or the write failed; failureMessage is then shown with the detail.
enum class TInpatientVoid { Done, Moved, Failed };
TInpatientVoid VoidInpatientPrescription(const QString& no, QString& detail);
