#pragma once
// The pharmacy's stock alarm without a window: the alarm query from the chosen conditions, the moves of
// rows between the alarm list and the requisition list, the marks, and the conversion of the requisition
// list into requisitions in "3" that wait for a supplier.

#include "uDepartmentRequisitions.h"

#include <QString>
#include <QStringList>

class Database;
class Query;

enum class TAlarmLimit { Lower, Upper, Standard, ConsumptionOnly };

// Decoction choices of the herbal-pieces category; None while the choice is hidden.
enum class TDecoction { None = -1, All = 0, Decocted, SelfDecocted, OutpatientDecocted, InpatientDecocted };

struct TAlarmConditions
{
    qint64 Pharmacy = 0;
    TAlarmLimit Limit = TAlarmLimit::Lower;
    bool Consumption = false; // "上月耗量": the drugs below last period's use as well
    QString Begin; // the consumption period, 'YYYYMMDD'
    QString End;
    QString Category; // the category's caption, empty: every category
    bool HerbalPharmacy = false; // the pharmacy's name holds "中药"
    TDecoction Decoction = TDecoction::None;
    bool OnlyStoreStock = false; // "过滤药库库存数量为0"
    bool ShowSuspended = true;
};

// The category captions a pharmacy offers after the empty first item.
QStringList AlarmCategories(bool herbalPharmacy);
// The alarm list's statement; every value bound.
TBoundSql StockAlarmSql(const TAlarmConditions& conditions);
// The remark a moved row carries for a decoction choice ("库存预警(中药代煎)" …), empty for none.
QString DecoctionRemark(TDecoction decoction);

// Opens the lists empty with their row layout.
void OpenEmptyAlarmList(Query& list);
void OpenEmptyRequisitionList(Query& list);

// Moves every row (or only the rows marked "Y") of the alarm list to the requisition list: a drug the
// requisition list already holds only leaves the alarm list. Answers how many rows were moved or dropped.
int MoveToRequisitionList(Query& alarm, Query& requisition, bool all, const QString& remark);
// The way back.
int MoveToAlarmList(Query& requisition, Query& alarm, bool all);
// 全选: unmarked rows become marked. 反选: unmarked rows become marked, marked ones unmarked.
void MarkAll(Query& list);
void InvertMarks(Query& list);
// A click on a row: "N" becomes "Y", anything else "N".
void ToggleMark(Query& list);

struct TAlarmConversion
{
    qint64 Pharmacy = 0;
    int OperatorNo = 0;
    int LineLimit = 0; // lines per requisition, 0: no limit
    QString QuantityRule; // "YF_QLSLSFGJJS": "1" up to the standard stock, "2" the standard stock, else 0
};
// The requisited quantity of a row by the rule (stock and standard stock in the stock unit).
QString AlarmRequestedQuantity(const QString& rule, double stock, double standard);
// The lines per requisition by the settings "YF_SLDSRSFKZHS" ("N" none, not a number 10, 0 none).
int AlarmLineLimit(const QString& setting);
// Turns every row of the requisition list into a line of new requisitions in "3" without a supplier
// ("-1"), LineLimit lines each; all of them or none ("COMMIT" at the end, a failure undoes every one and
// raises). Answers the numbers in the order they were made.
QStringList ConvertToRequisitions(Query& requisition, const TAlarmConversion& conversion, Database* db = nullptr);
