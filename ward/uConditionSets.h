#pragma once
// Dispensing condition sets without a window: a set's header and filter lines as the maintenance window
// edits them, the checks before a save, the save and the deletion, and the condition a set stands for
// over the ward request lines.

#include "Sql.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class Query;
class ReportRun;

// The header of a set as the window shows it: the scope, workflow, checker and preparer as their texts
// ("科室", "标准", "默认" …); the codes follow from them in ValidateConditionSet.
struct TConditionSet
{
    QString Id; // empty until saved
    QString Name; // MC0000
    QString ScopeText; // "全院" / "科室"
    QString DeptNo, DeptName; // BYBMBH, its name
    QString SortKey; // PXXH00
    QString Valid = QStringLiteral("Y");
    QString FlowText; // "标准", "待发药", "已领药", "已核发", "已调剂"
    QString PrintSummary = QStringLiteral("N"), AskSummary;
    QString PrintDetail = QStringLiteral("N"), AskDetail;
    QString DetailLayout; // MXDYHZ code; empty when none is chosen
    QString DetailOrder; // MXDYPX
    QString NumberLabel = QStringLiteral("N");
    QString DrugLabels = QStringLiteral("Y");
    QString SinglePrescription = QStringLiteral("0");
    QString CheckerText, PreparerText; // "默认", "登录人", "弹窗选择"

    // Set by ValidateConditionSet.
    QString Scope, Flow, Checker, Preparer;
};

// One filter line (YF_BYTJMX).
struct TConditionLine
{
    QString Group; // ZB0000 as text
    QString ItemId, ItemName; // GLID00, GLMC00
    QString Negated = QStringLiteral("N");
    QString ValueId, ValueName; // TJID00, TJMC00
    QString Relation; // "并且" / "或者"
    QString Extra; // TJFJYF
};

// Where a failed check puts the focus.
enum class TConditionField { Scope, Dept, Flow, Checker, Preparer, Name, DetailLayout, Relation, Item };

struct TConditionCheck
{
    QString Message;
    TConditionField Field;
    int Line = -1; // the line at fault for Relation and Item
};

// The checks before a save, in their order; the first failure is answered. Sets the codes of the scope,
// workflow, checker and preparer on the way.
std::optional<TConditionCheck> ValidateConditionSet(TConditionSet& set, const QList<TConditionLine>& lines);

// The largest non-blank group number of the lines plus 1 (0 for none), without decimals.
QString NextGroupNumber(const QList<TConditionLine>& lines);

// A set's writes. Each runs in one transaction ended by "COMMIT"; a failing statement rolls it back with
// "RollBack" and the error goes on to the caller.
class TConditionSetStore
{
public:
    explicit TConditionSetStore(int operatorNo)
        : operatorNo_(operatorNo)
    { }
    // A new set (empty Id): its id from SQ_YF_BYTJ00_ID0000, the header, the lines. An existing set: the
    // header updated and stamped, its lines deleted and inserted again. Answers the set's id.
    QString Save(const TConditionSet& set, const QList<TConditionLine>& lines) const;
    // The set and its lines; sheets made under it keep its id.
    static void Delete(const QString& id);

private:
    int operatorNo_;
};

// The condition of a set over the request lines, built by SF_YF_BYTJMX from the set's lines, reaches SQL
// only here and only in a read-only run: select (ending in a where clause) + " and " + the condition.
struct DispensingConditionSql
{
    static std::unique_ptr<Query> Open(
        ReportRun& run, const Sql& select, const QString& alias, const QString& setId, const QVariantMap& params = {});
};
