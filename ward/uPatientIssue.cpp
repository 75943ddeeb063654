/*
 * Counts what a patient has under one condition set and issues the dispensed lines in a single
 * transaction. The stay, pharmacy and set given to the constructor become the three named
 * parameters from Keys, and one shared line condition reuses them in the refusal check, the lock,
 * the record check, the insert and the sheet update, so these steps speak of the same lines. Issue
 * asks for the refusal first, then locks, looks for execution records, writes them if there are
 * none, and moves sheets and lines on before it commits.
 */
#include "uPatientIssue.h"

#include "Database.h"
#include "uHostParams.h"
#include "uWardStatements.h"

using namespace Qt::StringLiterals;

namespace {

// The patient's lines in the pharmacy on sheets of the set, as B.
const Sql kPatientLines = u" B.ZYID00 = :ZYID00 and B.YFBMBH = :YFBMBH and exists (select 1 from YF_YPCKD0 x "
                          "where x.ckdh00 = B.ckdh00 and x.BYTJID = :BYTJID) "_sql;

// Runs a query whose first column is a number; no row at all, like text that is no number, gives
// 0.
int Count(Query& q)
{
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0).AsString().toInt();
}

} // namespace

TPatientIssue::TPatientIssue(qint64 pharmacyNo, const QString& setId, const QString& stayId, Database* db)
    : pharmacy_(pharmacyNo)
    , set_(setId)
    , stay_(stayId)
    , db_(db)
{ }

// The names must match the placeholders of kPatientLines. A statement that adds its own
// placeholders binds them after these.
QVariantMap TPatientIssue::Keys() const
{
    return {{u"ZYID00"_s, stay_.toLongLong()}, {u"YFBMBH"_s, pharmacy_}, {u"BYTJID"_s, set_.toLongLong()}};
}

TIssueCounts TPatientIssue::Counts(const TUnitDoseFilter& filter) const
{
    TIssueCounts counts;
    QVariantMap params {{u"YFBMBH"_s, pharmacy_}, {u"ZYID00"_s, stay_.toLongLong()}};
    // Text is handed the parameter map as well, so it has to run before BindValues reads that map.
    const Sql condition = filter.Text(pharmacy_, params);
    Query open(u"select count(distinct YZID00) sl0000 from VW_YF_ZYBYXX a where a.QLZT00 in ('1','0') and "
               " a.YFBMBH=:YFBMBH and a.ZYID00=:ZYID00 "_sql
            + condition,
        db_);
    BindValues(open, params);
    counts.OpenOrders = Count(open);
    counts.DispensedSheets = SheetsWithLinesIn(u"2"_s);
    counts.CollectedSheets = SheetsWithLinesIn(u"4"_s);
    return counts;
}

// Counts sheets by the state of their lines, not by the sheet's own DJZT00. A sheet with lines in
// both '2' and '4' is therefore counted under each state.
int TPatientIssue::SheetsWithLinesIn(const QString& lineState) const
{
    Query q(u"select count(distinct ckdh00) sl0000 from VW_YF_ZYBYXX1 a where a.QLZT00 = :QLZT00 and "
            " a.BYTJID = :BYTJID and a.YFBMBH=:YFBMBH and a.ZYID00=:ZYID00"_sql,
        db_);
    BindValues(q, Keys());
    q.ParamByName(u"QLZT00"_s).SetAsString(lineState);
    return Count(q);
}

QString TPatientIssue::RefusalOf(qint64 loginDeptNo) const
{
    // With "1|5,7" only departments 5 and 7 are asked for the check; a plain "1" asks it of every
    // department, and the default "0" of none.
    const QString setting = GetSysParam(u"YF_CYDYSFHDFY"_s, u"0"_s);
    const bool asked = setting == u"1"_s
        || (ParamField(setting, 0) == u"1"_s && InCommaList(ParamField(setting, 1), QString::number(loginDeptNo)));
    if (!asked)
        return {};
    // HDRQ00 null marks the unchecked sheet here. Only lines with YZXZ00 '3' in state '2' lead to
    // it, so one already collected does not hold up the issue.
    Query q(u" select count(1) from YF_YPCKD0 A where A.HDRQ00 is null and A.CKDH00 in ("
            " select distinct(B.CKDH00) from YF_YZYPSQ B where B.YZXZ00 = '3' and B.QLZT00 = '2' and "_sql
            + kPatientLines + u")"_sql,
        db_);
    BindValues(q, Keys());
    return Count(q) != 0 ? u"该患者已摆药处方里有未核对处方,不能进行发药！"_s : QString();
}

TActionResult TPatientIssue::Issue(qint64 loginDeptNo, int operatorNo, const QString& operatorName) const
{
    // Asked before the transaction opens, so a refusal takes no locks.
    if (const QString refusal = RefusalOf(loginDeptNo); !refusal.isEmpty())
        return {false, refusal, {}};
    const QVariantMap keys = Keys();
    try {
        Transaction tx(db_, Transaction::Kind::Whole);
        // Locked in one order, so two workstations issuing the patient run one after the other.
        Query lock(
            u"select B.YPQLPC from YF_YZYPSQ B where "_sql + kPatientLines + u" order by B.YPQLPC for update"_sql, db_);
        BindValues(lock, keys);
        lock.Open();

        // Read after the lock is held, so that a workstation that had to wait sees the records the
        // first one committed. One record for one of these orders is enough to skip the whole
        // insert.
        Query recorded(u" select 1 from BQ_YZZXMX A where A.ZYID00 = :ZYID00 and exists (select 1 from YF_YZYPSQ B "
                       "where B.YZXZ00 = '3' and B.YZID00 = A.YZID00 and "_sql
                + kPatientLines + u") limit 1"_sql,
            db_);
        BindValues(recorded, keys);
        recorded.Open();
        if (recorded.IsEmpty()) {
            Query insert(
                u" insert into BQ_YZZXMX(ZXMXID, YZID00, DQZT00, CZR000, SHR000, SHRXM0, SHRQ00, SHSJ00, CZRXM0, "
                "ZYID00, YXBZ00, QSRQ00, QSSJ00, JSRQ00, JSSJ00, ZXLB00) "
                " select SEQ_BQ_YZZXMX_ZXMXID.NEXTVAL, YZID00, '06', :CZY000, :CZY000, :CZYXM0, "
                "to_char(sysdate, 'YYYYMMDD'), to_char(sysdate, 'HH24:MI:SS'), :CZYXM0, B.ZYID00, '1', "
                "to_char(sysdate, 'YYYYMMDD'), to_char(sysdate, 'HH24:MI:SS'), to_char(sysdate, 'YYYYMMDD'), "
                "to_char(sysdate, 'HH24:MI:SS'), '00' from YF_YZYPSQ B where B.YZXZ00 = '3' and "_sql
                    + kPatientLines,
                db_);
            BindValues(insert, keys);
            insert.ParamByName(u"CZY000"_s).SetAsInteger(operatorNo);
            insert.ParamByName(u"CZYXM0"_s).SetAsString(operatorName);
            insert.ExecSQL();
        }

        Query sheets(u" update YF_YPCKD0 A set DJZT00 = '3' where A.CKDH00 in (select distinct(B.CKDH00) from "
                     "YF_YZYPSQ B where "_sql
                + kPatientLines + u")"_sql,
            db_);
        BindValues(sheets, keys);
        sheets.ExecSQL();

        // Only dispensed or collected lines: a void, returned or refunded line keeps its state.
        Query lines(u" update YF_YZYPSQ a set QLZT00 = '4', LYCZY0 = :CZY000, LYRQ00 = to_char(sysdate,'YYYYMMDD'), "
                    "LYSJ00 = to_char(sysdate,'HH24:MI:SS') where a.ZYID00 = :ZYID00 and a.YFBMBH = :YFBMBH "
                    "and a.QLZT00 in ('2','4') and a.CKDH00 in (select ckdh00 from YF_YPCKD0 x "
                    "where x.ckdh00 = a.ckdh00 and x.BYTJID = :BYTJID)"_sql,
            db_);
        // Lines already in state '4' are matched too, so issuing again replaces their operator and
        // time.
        BindValues(lines, keys);
        lines.ParamByName(u"CZY000"_s).SetAsInteger(operatorNo);
        lines.ExecSQL();
        tx.Commit();
    } catch (const DbError& e) {
        // Reached before Commit has succeeded, so the records, sheets and lines stand or fall
        // together.
        return {false, e.Message(), e.ErrorDetail()};
    }
    return {};
}
