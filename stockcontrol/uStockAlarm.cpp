/*
 * Finds drugs whose stock is beyond a limit or below recent use, lets the user shift them between
 * two lists, and writes the chosen ones as requisitions. StockAlarmSql builds the statement of the
 * alarm list; MoveRows carries rows to the requisition list and back, keyed by the drug number
 * YPNM00, with the mark XZ choosing rows. ConvertToRequisitions then reads the requisition list
 * and writes heads and lines in one transaction. The remark set during a move matters later, since
 * the conversion reads from it how a row's use was counted.
 */
#include "uStockAlarm.h"

#include "Database.h"

#include <QHash>
#include <QSet>

#include <functional>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Fields a row carries from one list to the other.
const QStringList kToRequisition = {u"YPNM00"_s, u"YKBMBH"_s, u"PDXH00"_s, u"PFJ000"_s, u"LSJ000"_s, u"GJJ000"_s,
    u"KCSX00"_s, u"KCXX00"_s, u"SJKCSL"_s, u"YPMC00"_s, u"YPGG00"_s, u"K2J000"_s, u"SYHL00"_s, u"BZKCSL"_s, u"YPFLMC"_s,
    u"YPBM00"_s, u"SYHLJL"_s, u"KCSLYK"_s, u"ZTBZMC"_s, u"YPSPM0"_s};
// Holds the same fields as kToRequisition. The mark XZ and the remark BZ0000 are left out of both
// because MoveRows sets them itself.
const QStringList kToAlarm = {u"YPNM00"_s, u"YKBMBH"_s, u"PDXH00"_s, u"PFJ000"_s, u"LSJ000"_s, u"GJJ000"_s, u"SJKCSL"_s,
    u"KCXX00"_s, u"KCSX00"_s, u"YPMC00"_s, u"YPGG00"_s, u"K2J000"_s, u"SYHL00"_s, u"SYHLJL"_s, u"BZKCSL"_s, u"YPFLMC"_s,
    u"YPBM00"_s, u"KCSLYK"_s, u"ZTBZMC"_s, u"YPSPM0"_s};

// A decoction choice: the use it counts and the remark of its requisition.
struct TDecoctionChoice
{
    TDecoction Decoction;
    Sql UseCondition;
    QString Remark;
};

// Answers null for None and All, which have no entry, so callers must test the result. The pointer
// leads into a static table and stays valid.
const TDecoctionChoice* DecoctionChoice(TDecoction decoction)
{
    static const TDecoctionChoice choices[] = {{TDecoction::Decocted, u" and sfdj00='Y'"_sql, u"库存预警(中药代煎)"_s},
        {TDecoction::SelfDecocted, u" and sfdj00='N'"_sql, u"库存预警(中药自煎)"_s},
        {TDecoction::OutpatientDecocted, u" and sfdj00='Y' and MZZYBZ='0'"_sql, u"库存预警(中药门诊代煎)"_s},
        {TDecoction::InpatientDecocted, u" and sfdj00='Y' and MZZYBZ='1'"_sql, u"库存预警(中药住院代煎)"_s}};
    for (const TDecoctionChoice& c : choices) {
        if (c.Decoction == decoction)
            return &c;
    }
    return nullptr;
}

Sql DecoctionUseCondition(TDecoction decoction)
{
    const TDecoctionChoice* choice = DecoctionChoice(decoction);
    return choice ? choice->UseCondition : Sql {};
}

// The category code of a caption: "本院制剂" the in-house preparations.
QString CategoryCode(const QString& caption)
{
    // Codes repeat on purpose of the lookup: "西药", "中草药" and "中成药" share "0", and StockAlarmSql
    // tells them apart by the pharmacy and the caption. An unknown or empty caption gives an empty
    // code, which means no category condition.
    static const QHash<QString, QString> codes = {{u"西药"_s, u"0"_s}, {u"成药"_s, u"1"_s}, {u"本院制剂"_s, u"-1"_s},
        {u"全成分"_s, u"2"_s}, {u"中草药"_s, u"0"_s}, {u"中成药"_s, u"0"_s}};
    return codes.value(caption);
}

bool Marked(Query& list)
{
    return list.FieldByName(u"XZ"_s).AsString() == u"Y"_s;
}

// Reads by record index, so the list's current row does not move. A closed list counts as holding
// no drugs.
QSet<QString> DrugsOf(Query& list)
{
    QSet<QString> drugs;
    if (!list.Active())
        return drugs;
    const int at = list.FieldIndex(u"YPNM00"_s);
    for (int r = 0; r < list.RecordCount(); ++r)
        drugs.insert(list.AsStringAt(r, at));
    return drugs;
}

// Moves rows in their order; the target keeps each drug once.
int MoveRows(Query& from, Query& to, bool all, const QStringList& fields, const QString& remark,
    const std::function<void(Query&)>& openTarget)
{
    if (!from.Active() || from.IsEmpty())
        return 0;
    // The rows are collected before anything is moved, because the deletes below would disturb a
    // walk with Next.
    QList<Query::Bookmark> rows;
    for (from.First(); !from.Eof(); from.Next())
        if (all || Marked(from))
            rows << from.GetBookmark();
    if (rows.isEmpty())
        return 0;
    from.DisableControls();
    to.DisableControls();
    // Drugs already in the target, extended as rows are added, so a drug that occurs twice in the
    // source is also added once.
    QSet<QString> held = DrugsOf(to);
    for (Query::Bookmark row : rows) {
        from.GotoBookmark(row);
        const QString drug = from.FieldByName(u"YPNM00"_s).AsString();
        if (!held.contains(drug)) {
            // The target is opened at the first row that really has to be added; if the target
            // already holds the drugs, it is left as it was.
            if (!to.Active())
                openTarget(to);
            to.Append();
            // A field missing from either list is skipped, so the two lists need not have the same
            // columns.
            for (const QString& field : fields)
                if (from.FindField(field) && to.FindField(field))
                    to.FieldByName(field).SetValue(from.FieldByName(field).Value());
            // A moved row starts unmarked, otherwise the mark that chose it here would choose it
            // again for the way back.
            if (to.FindField(u"XZ"_s))
                to.FieldByName(u"XZ"_s).SetAsString(u"N"_s);
            // A null remark means that BZ0000 is not touched, as on the way back to the alarm
            // list.
            if (!remark.isNull() && to.FindField(u"BZ0000"_s))
                to.FieldByName(u"BZ0000"_s).SetAsString(remark);
            to.Post();
            held.insert(drug);
        }
        // Also reached for a drug the target already held: the row leaves the source without being
        // added, yet it counts in the result.
        from.Delete();
    }
    to.EnableControls();
    from.EnableControls();
    to.Last();
    return int(rows.size());
}

} // namespace

// These captions are also keys: CategoryCode looks them up and StockAlarmSql compares two of them,
// so a changed text must be changed there too.
QStringList AlarmCategories(bool herbalPharmacy)
{
    if (herbalPharmacy)
        return {u"中草药"_s, u"中成药"_s, u"全成分"_s};
    return {u"西药"_s, u"成药"_s, u"本院制剂"_s};
}

QString DecoctionRemark(TDecoction decoction)
{
    const TDecoctionChoice* choice = DecoctionChoice(decoction);
    return choice ? choice->Remark : QString();
}

// Builds the statement in steps: the use columns, the inner select over the stock view, the
// bracketed limit conditions, then date, category and suspension. The inner select is needed so
// that the outer one can refer to SYHLJL by name. User values go into Params, while fixed
// conditions are appended as text.
TBoundSql StockAlarmSql(const TAlarmConditions& c)
{
    QVariantMap params {{u"BEGIN"_s, c.Begin}, {u"END"_s, c.End}, {u"YFBMBH"_s, c.Pharmacy}};
    const bool decoctionChosen = c.Decoction != TDecoction::None && c.Decoction != TDecoction::All;
    // Last period's use in the stock unit, three decimals; a decoction choice counts only its own use.
    Sql use = u" round(a.SYHLJL/a.K2J000,3) SYHL00, "_sql;
    if (decoctionChosen)
        use = u" round((select nvl(sum(FCSLJL), 0) from VW_YF_YPXHL0 where YPNM00 = A.YPNM00 and YFBMBH = A.YFBMBH"
              u" and JZRQ00 between :BEGIN and :END"_sql
            + DecoctionUseCondition(c.Decoction) + u")/a.K2J000,3) SYHL00, "_sql;
    // The bracket opened before 1=1 stays open until the limits are complete. It keeps the "or" of
    // the consumption condition inside, so that the date, category and suspension conditions after
    // it hold for both branches.
    Sql sql = u"select 'N' XZ,"_sql + use
        + u" decode(a.BYFL00,'0','针剂','1','口服','') BYFLMC,a.* from (select b.*,b.CZFLMC YPFLMC,"
          u"(select nvl(sum(FCSLJL), 0) from VW_YF_YPXHL0 where YPNM00 = b.YPNM00 and YFBMBH=b.YFBMBH"
          u" and JZRQ00 between :BEGIN and :END) SYHLJL from VW_YF_YPKCYJ b where "_sql
        + (c.OnlyStoreStock ? u"b.KCSLYK > 0 and "_sql : Sql {}) + u"YFBMBH = :YFBMBH) a where (1=1 "_sql;
    if (c.Decoction == TDecoction::Decocted || c.Decoction == TDecoction::OutpatientDecocted
        || c.Decoction == TDecoction::InpatientDecocted)
        sql = sql + u" and a.BZCZ00 in ('0','1') "_sql;
    else if (c.Decoction == TDecoction::SelfDecocted)
        sql = sql + u" and a.BZCZ00 in ('0','2') "_sql;
    // The three limits compare the stock with the lower limit, the upper limit and the standard
    // stock. ConsumptionOnly adds nothing here, since its condition is appended below with "and".
    switch (c.Limit) {
    case TAlarmLimit::Lower:
        sql = sql + u" and a.sjkcsl < a.KCXX00 "_sql;
        break;
    case TAlarmLimit::Upper:
        sql = sql + u" and a.sjkcsl > a.KCSX00 "_sql;
        break;
    case TAlarmLimit::Standard:
        sql = sql + u" and a.sjkcsl < a.BZKCSL "_sql;
        break;
    case TAlarmLimit::ConsumptionOnly:
        break;
    }
    // With the consumption ticked a drug below last period's use is listed as well as (or, alone, instead of)
    // the drugs beyond the chosen limit.
    if (c.Consumption || c.Limit == TAlarmLimit::ConsumptionOnly)
        sql = sql
            + (c.Limit == TAlarmLimit::ConsumptionOnly ? u" and (a.SJKCSL<round(a.SYHLJL/a.K2J000,3))"_sql
                                                       : u" or  (a.SJKCSL<round(a.SYHLJL/a.K2J000,3))"_sql);
    // Closes the limit bracket and keeps drugs whose TZRQ00 is today or later, or not set.
    sql = sql + u") and (a.TZRQ00>=TO_CHAR(SYSDATE(),'YYYYMMDD') or a.TZRQ00 is null)"_sql;
    const QString code = CategoryCode(c.Category);
    if (!code.isEmpty()) {
        if (!c.HerbalPharmacy) {
            // In-house preparations are listed only under their own category.
            if (code == u"-1"_s)
                sql = sql + u" and a.ZJBZ00='1'"_sql;
            else {
                // LBBH00 is bound only in the branch whose text names it, and YPCZFL likewise, so
                // the parameters match the placeholders.
                sql = sql + u" and (a.LBBH00 = :LBBH00 and a.ZJBZ00<>'1')"_sql;
                params.insert(u"LBBH00"_s, code);
            }
        } else {
            // "中草药" and "中成药" both bind "0" here, so the LBBH00 condition below is what separates
            // them; "全成分" binds "2" and needs no further condition.
            sql = sql + u" and a.YPCZFL = :YPCZFL"_sql;
            params.insert(u"YPCZFL"_s, code);
            if (c.Category == u"中草药"_s)
                sql = sql + u" and a.LBBH00 = '2' "_sql;
            else if (c.Category == u"中成药"_s)
                sql = sql + u" and a.LBBH00 = '1' "_sql;
        }
    }
    if (!c.ShowSuspended)
        sql = sql + u" and a.ZTBZ00='0' "_sql;
    sql = sql + u" order by a.PDXH00, a.YPNM00"_sql;
    TBoundSql bound;
    bound.Text = sql;
    bound.Params = params;
    return bound;
}

// The condition 1=2 brings the columns without rows. Cached updates are switched on before
// opening, so rows appended by MoveRows stay in the list instead of going to YF_YJLSB0. YPSPM0 is
// added as a typed null to give moved rows a place for that value.
void OpenEmptyAlarmList(Query& list)
{
    list.Close();
    list.SetSQL(u"select 'N' XZ, A.*, cast(null as varchar2(200)) YPSPM0 from YF_YJLSB0 A where 1=2 "_sql);
    list.SetCachedUpdates(true);
    list.Open();
}

// Works like OpenEmptyAlarmList, except that YPSPM0 is looked up in BM_YD0000.
void OpenEmptyRequisitionList(Query& list)
{
    list.Close();
    list.SetSQL(u"select 'N' XZ, A.*,(select YPSPM0 from BM_YD0000 where YPNM00=A.YPNM00) YPSPM0"
                u" from YF_YJLSB0 A where 1=2 "_sql);
    list.SetCachedUpdates(true);
    list.Open();
}

int MoveToRequisitionList(Query& alarm, Query& requisition, bool all, const QString& remark)
{
    return MoveRows(alarm, requisition, all, kToRequisition, remark.isNull() ? u""_s : remark,
        [](Query& q) { OpenEmptyRequisitionList(q); });
}

int MoveToAlarmList(Query& requisition, Query& alarm, bool all)
{
    return MoveRows(requisition, alarm, all, kToAlarm, {}, [](Query& q) { OpenEmptyAlarmList(q); });
}

namespace {

// Walks the whole list with its controls disabled and then returns to the row the user was on.
// Without invert, marked rows are passed over and are not edited.
void SetMarks(Query& list, bool invert)
{
    if (!list.Active() || list.IsEmpty())
        return;
    const Query::Bookmark at = list.GetBookmark();
    list.DisableControls();
    for (list.First(); !list.Eof(); list.Next()) {
        const bool marked = Marked(list);
        if (marked && !invert)
            continue;
        list.Edit();
        list.FieldByName(u"XZ"_s).SetAsString(marked ? u"N"_s : u"Y"_s);
        list.Post();
    }
    list.GotoBookmark(at);
    list.EnableControls();
}

} // namespace

void MarkAll(Query& list)
{
    SetMarks(list, false);
}

void InvertMarks(Query& list)
{
    SetMarks(list, true);
}

void ToggleMark(Query& list)
{
    if (!list.Active() || list.IsEmpty())
        return;
    // Tests for "N", whereas SetMarks tests for "Y": a row with an empty mark becomes "N" here but
    // "Y" under MarkAll or InvertMarks.
    const bool unmarked = list.FieldByName(u"XZ"_s).AsString() == u"N"_s;
    list.Edit();
    list.FieldByName(u"XZ"_s).SetAsString(unmarked ? u"Y"_s : u"N"_s);
    list.Post();
}

// Under rule "1" the shortfall is rounded up to whole stock units: standard 10 and stock 4.2 give
// 5.8, so "6", and stock 7 gives "3". A standard of 0 or less, or a stock above the standard,
// gives "0". Rule "2" answers the standard without looking at the stock, and an unknown rule
// answers "0".
QString AlarmRequestedQuantity(const QString& rule, double stock, double standard)
{
    if (rule == u"1"_s) {
        // A tolerance of 0.000001 keeps a difference like 10 - 4.2 from rounding up once more.
        if (standard > 0 && stock < standard + 0.000001)
            return QString::number(std::max(0.0, std::ceil(std::abs(standard - stock) - 0.000001)), 'g', 15);
        return u"0"_s;
    }
    if (rule == u"2"_s)
        return QString::number(standard, 'g', 15);
    return u"0"_s;
}

// Examples: " 25 " gives 25, "N" and "-5" give 0, and an empty or unreadable setting gives 10. The
// result is not negative, and ConvertToRequisitions takes 0 as no limit.
int AlarmLineLimit(const QString& setting)
{
    const QString s = setting.trimmed();
    if (s == u"N"_s)
        return 0;
    bool ok = false;
    const int limit = s.toInt(&ok);
    if (!ok)
        return 10;
    return std::max(limit, 0);
}

// Works in two passes: the list is first read into rows with their quantities worked out, then the
// rows are written. The marks are not consulted, so unmarked rows are converted as well.
QStringList ConvertToRequisitions(Query& requisition, const TAlarmConversion& conversion, Database* db)
{
    struct Row
    {
        QString Drug, Retail, Purchase, Remark, Use, Quantity;
    };
    QList<Row> rows;
    if (requisition.Active()) {
        const auto at = [&](const char16_t* name) { return requisition.FieldIndex(QString::fromUtf16(name)); };
        const int drug = at(u"YPNM00"), retail = at(u"LSJ000"), purchase = at(u"GJJ000"), remark = at(u"BZ0000"),
                  use = at(u"SYHL00"), useTotal = at(u"SYHLJL"), factor = at(u"K2J000"), stock = at(u"SJKCSL"),
                  standard = at(u"BZKCSL");
        for (int r = 0; r < requisition.RecordCount(); ++r) {
            Row row;
            row.Drug = requisition.AsStringAt(r, drug);
            row.Retail = requisition.AsStringAt(r, retail);
            row.Purchase = requisition.AsStringAt(r, purchase);
            // Read before the use because it decides how the use is derived: the remarks in
            // DecoctionChoice begin with the text tested below. With such a remark, SYHL00 2.5 and
            // K2J000 12 give 30; otherwise SYHLJL is taken as it stands.
            row.Remark = requisition.AsStringAt(r, remark);
            // A decoction row's use was counted in the stock unit; the line keeps dose units.
            if (row.Remark.contains(u"库存预警(中药"_s))
                row.Use = QString::number(
                    requisition.AsStringAt(r, use).toDouble() * requisition.AsStringAt(r, factor).toDouble(), 'g', 15);
            else
                row.Use = requisition.AsStringAt(r, useTotal);
            row.Quantity = AlarmRequestedQuantity(conversion.QuantityRule, requisition.AsStringAt(r, stock).toDouble(),
                requisition.AsStringAt(r, standard).toDouble());
            rows << row;
        }
    }
    QStringList numbers;
    // An empty list ends here, before a transaction is begun or a number drawn.
    if (rows.isEmpty())
        return numbers;
    Transaction tx(db, Transaction::Kind::Whole);
    QString number;
    for (int i = 0; i < rows.size(); ++i) {
        // Starts a new requisition: with 23 rows and a limit of 10 at rows 0, 10 and 20, so three
        // numbers. The test for a limit above 0 comes first to avoid a division by zero.
        if (i == 0 || (conversion.LineLimit > 0 && i % conversion.LineLimit == 0)) {
            Query next(u"select SF_YK_GETLSH('YKYPQLDH') from dual"_sql, db);
            next.Open();
            number = next.Fields(0).AsString().trimmed();
            numbers << number;
            // The head is written before its lines. The operator is entered both as CZYBH0 and as
            // LYRBH0.
            Query head(u"INSERT INTO YK_YPQLD0(YPQLDH,YKBMBH,CKQXBH,CZYBH0,LYRBH0,QLZT00,CKLXBH,QLRQ00,QLSJ00)"
                       u" select :YPQLDH, -1, :CKQXBH, :CZYBH0, :LYRBH0, '3', '05',"
                       u" TO_CHAR(SYSDATE(),'YYYYMMDD'),TO_CHAR(SYSDATE(), 'HH24:MI:SS') from dual"_sql,
                db);
            head.ParamByName(u"YPQLDH"_s).SetAsString(number);
            head.ParamByName(u"CKQXBH"_s).SetAsInteger(conversion.Pharmacy);
            head.ParamByName(u"CZYBH0"_s).SetAsInteger(conversion.OperatorNo);
            head.ParamByName(u"LYRBH0"_s).SetAsInteger(conversion.OperatorNo);
            head.ExecSQL();
        }
        const Row& row = rows[i];
        // Name, strength, unit, factor and wholesale price come from bm_yd0000 at this moment;
        // retail and purchase price, use, quantity and remark come from the row. As an insert from
        // a select, it writes a line only for a drug that bm_yd0000 holds.
        Query line(u"insert into YK_YPQLMX(YPQLPC,YPQLDH,YPNM00,YPMC00,YPGG00,QLDW00,QLDJ00,ZHL000,QLSL00,GJDJ00,"
                   u"PFDJ00,SYHL00,JLQLSL,JLQLDW,JLZHL0,BZ0000 ) select nextval('SQ_YK_YPQLMX_YPQLPC'),:YPQLDH,YPNM00,"
                   u"YPMC00,YPGG00,KCDW00,:LSJ000,K2J000,:QLSL00,:GJJ000,PFJ000,:SYHL00,0,ZJJLDW,ZJJL2J,:BZ0000"
                   u" from bm_yd0000 where ypnm00=:YPNM00"_sql,
            db);
        line.ParamByName(u"YPQLDH"_s).SetAsString(number);
        line.ParamByName(u"LSJ000"_s).SetAsString(row.Retail);
        line.ParamByName(u"QLSL00"_s).SetAsString(row.Quantity);
        line.ParamByName(u"GJJ000"_s).SetAsString(row.Purchase);
        line.ParamByName(u"SYHL00"_s).SetAsString(row.Use);
        line.ParamByName(u"BZ0000"_s).SetAsString(row.Remark);
        line.ParamByName(u"YPNM00"_s).SetAsString(row.Drug);
        line.ExecSQL();
    }
    // The one commit, after the last line, makes the requisitions of this call appear together.
    tx.Commit(u"COMMIT"_sql);
    return numbers;
}
