#pragma once
// The unit-dose dispensing window's work without widgets: the condition filter over the open request
// lines, the ward tree and the request list by tree node, the chosen orders and lines with their
// amounts, and the actions on them (review, review with marking, the pharmacy service fee, return to
// the ward, delivery batch change, the outside drug-use check).

#include "Sql.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class Query;

// A comma list holds the value: "," + value + "," occurs in "," + list + ",".
bool InCommaList(const QString& list, const QString& value);
// The "|"-separated field of a parameter (0-based), "" when absent.
QString ParamField(const QString& value, int index);

// The medication-date combo's items in their order.
enum class TMedicationDate { Any = 0, Today = 1, Tomorrow = 2, Over24Hours = 3 };

// What the chosen set and the date item make of the filter.
struct TFilterChoice
{
    QString SetId = QStringLiteral("0"); // "0": "<全部>"
    QString SetName = QStringLiteral("<全部>");
    QString AllSetting = QStringLiteral("0"); // YF_ZYBYTJQB
    QString PharmacyKind;
    QString LoginDeptName;
    TMedicationDate Date = TMedicationDate::Any;
};

// The filter appended to every list and tree query over VW_YF_ZYBYXX a. The set's own condition is
// built by the database from its lines and runs only in a read-only run, which answers the lines it
// lets through; those go into the statements as a bound list.
class TUnitDoseFilter
{
public:
    TUnitDoseFilter() = default;
    explicit TUnitDoseFilter(const TFilterChoice& choice);

    // The program's own clauses: "其他", "<全部>" by YF_ZYBYTJQB, the batch clause, the date item.
    const Sql& FixedText() const { return fixed_; }
    // The set whose stored condition applies; empty for "<全部>" and "其他".
    const QString& ConditionSetId() const { return conditionSet_; }
    // The filter with its parameters, for a pharmacy's lines: the set's lines are read now.
    Sql Text(qint64 pharmacyNo, QVariantMap& params) const;

private:
    Sql fixed_;
    QString conditionSet_;
};

// YF_BYTJ00.BYFHBZ of the set, "0" for "<全部>".
QString CheckerRequiredOf(const QString& setId);

// The self-supplied clause: own-drug lines hidden, or shown while their extraction has a normal open line.
Sql SelfSuppliedClause(bool showSelfSupplied);

// A tree node's record: display name, department number, stay id or "0", level "1" root, "2"
// department or ward, "3" patient.
struct TNodeBYDHInfo
{
    QString Name;
    QString DeptNo;
    QString StayId;
    QString Level;
};

// The tree's mode buttons.
enum class TTreeButton { Patients, AllDepartments, OpenDepartments, AllWards, OpenWards };
// "0" by the mode button, "1" by inpatient number, "2" by stay id, "3" by patient id.
enum class TTreeKey { None = 0, InpatientNo = 1, StayId = 2, PatientId = 3 };

struct TTreeDepartment
{
    TNodeBYDHInfo Node;
    QList<TNodeBYDHInfo> Patients;
};

struct TTreeContent
{
    TNodeBYDHInfo Root;
    QList<TTreeDepartment> Departments;
    bool WithPatients = false;
};

// Where the lists are read from: the pharmacy, the login department and the settings the window read.
struct TUnitDoseContext
{
    qint64 PharmacyNo = 0;
    QString LoginDeptNo;
    QString LoginDeptName;
    QString PharmacyKind;
    QString HospitalId;
    bool ShowSelfSupplied = false;
    QString HospitalClauseSetting = QStringLiteral("0"); // XT_SFQYBRAFYFKCZMS
    QString RootListSetting = QStringLiteral("N"); // YF_ZYBYZYLYFSFSX
    QString LastRunId = QStringLiteral("0"); // the run whose failure reasons the list shows
};

// The nodes of the tree for the mode and key (the key is always bound).
TTreeContent BuildTreeContent(const TUnitDoseContext& context, const TUnitDoseFilter& filter, TTreeButton button,
    TTreeKey keyMode, const QString& key);

// The request list of a node: its statement and parameters (the root lists nothing unless the settings
// or the pharmacy kind allow it).
Sql RequestListSql(const TUnitDoseContext& context, const TUnitDoseFilter& filter, const TNodeBYDHInfo& node,
    bool wards, QVariantMap& params);
// The distinct stays the node lists, own-drug lines never counted; "0" when the count fails.
QString RequestListPatientCount(
    const TUnitDoseContext& context, const TUnitDoseFilter& filter, const TNodeBYDHInfo& node, bool wards);

// One list row as the selection reads it.
struct TRequestRow
{
    QString OrderId; // YZID00
    QString Date; // YYRQ00
    QString Line; // YPQLPC
    double Amount = 0; // YPJE00
    double SelfPaid = 0; // ZFJE00
    QString State; // QLZT00
};
QList<TRequestRow> ReadRequestRows(Query& list);

// The chosen orders and lines with their running amounts.
class TUnitDoseSelection
{
public:
    void Clear();
    // A row click: an order not chosen adds itself and every line of its medication date; a chosen order
    // leaves, and so do only the lines of the clicked date.
    void ToggleOrderLines(const QList<TRequestRow>& rows, const QString& orderId, const QString& date);
    // Every row's order and line; with chargedOnly the rows not charged yet (QLZT00 '0') add neither.
    // Answers the lines added.
    QStringList SelectAllLines(const QList<TRequestRow>& rows, bool chargedOnly);

    bool IsEmpty() const { return orders_.isEmpty() && lines_.isEmpty(); }
    const QStringList& Orders() const { return orders_; }
    const QStringList& Lines() const { return lines_; }
    QString OrderIds() const { return orders_.join(u','); }
    QString LineIds() const { return lines_.join(u','); }
    bool HasLine(const QString& line) const { return lines_.contains(line); }
    // The amounts as the labels show them ("0.00").
    QString AmountText() const;
    QString SelfPaidText() const;

private:
    QStringList orders_;
    QStringList lines_;
    double amount_ = 0;
    double selfPaid_ = 0;
};

// The lines of a select-all in TMP_YPQLPC under a new id, committed. Answers the id.
QString StoreWorkList(const QStringList& lines);

// What an action ended with: the message to show and its detail; empty when it succeeded silently.
struct TActionResult
{
    bool Ok = true;
    QString Message;
    QString Detail;
};

// The actions of the request list on the chosen orders and lines; each ends its own transaction.
class TUnitDoseActions
{
public:
    TUnitDoseActions(int operatorNo, int loginDeptNo)
        : operatorNo_(operatorNo)
        , loginDeptNo_(loginDeptNo)
    { }

    // The review stamp on the orders and their undispensed lines not reviewed yet, and the service fee,
    // committed together; a refused or failing fee undoes the review. Undo clears both stamps where they
    // are set on lines not dispensed yet (lines on a sheet stay reviewed).
    TActionResult Review(const QStringList& orders) const;
    TActionResult UndoReview(const QStringList& orders) const;
    // Stamps and marks every chosen line not on a sheet, reviewed before or not, then the fee.
    TActionResult ReviewAndMark(const QStringList& orders, const QStringList& lines) const;
    // SP_YF_ZYYSFWF in the caller's transaction; does not commit.
    TActionResult ChargeServiceFee(const QStringList& orders) const;
    // SP_YF_YZYPSQ_THCZ, which commits itself.
    TActionResult ReturnToWard(const QStringList& lines, const QString& reason) const;
    // Each (line, new batch) through SP_YF_PSPC00_EDIT, committed once at the end; the first refusal
    // undoes all.
    TActionResult SaveBatchChanges(const QList<std::pair<QString, QString>>& changes) const;

private:
    int operatorNo_;
    int loginDeptNo_;
};

// The distinct stays of the lines joined by ",", "" for none.
QString GetInpatientIdsOfLines(const QStringList& lines);

// The outside drug-use check of one patient's lines. The checker gets the five texts of the service
// and answers its reply.
using TDrugUseChecker = std::function<QString(
    const QString& p0, const QString& mzzybz, const QString& mode, const QString& hospitalId, const QString& stayId)>;
// The message the check ends with; none when the service gave no answer (its failure is shown by it).
QString CheckDrugUseOfLines(const QStringList& lines, const QString& hospitalId, const TDrugUseChecker& checker);
