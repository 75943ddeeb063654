/*
 * Builds the SQL that shows open unit-dose requests from VW_YF_ZYBYXX and carries out the
 * pharmacist's work on them. TUnitDoseFilter turns the user's choice into one condition text,
 * which the tree, the request list and the patient count append to their own statements. Text and
 * parameters grow together: the function that adds a clause also puts its values in the map, and
 * Bind later sets them on the query. Rows from ReadRequestRows feed TUnitDoseSelection, which
 * keeps ticked orders, lines and sums. TUnitDoseActions writes reviews, returns and batch changes
 * and reports through TActionResult.
 */
#include "uUnitDose.h"

#include "Database.h"
#include "ReportDatabase.h"
#include "UserMessage.h"
#include "uConditionSets.h"
#include "uPubFunction.h"

#include <cmath>

using namespace Qt::StringLiterals;

// Commas are put around both sides so that only whole entries match: "12" is not found in "112,3".
// Entries are not trimmed, so "2" is not found in "1, 2". An empty value is found in an empty
// list.
bool InCommaList(const QString& list, const QString& value)
{
    const QString wrapped = u","_s + list + u","_s;
    return wrapped.contains(u","_s + value + u","_s);
}

// The index starts at 0. For "a|b", index 1 gives "b" and index 5 gives an empty string instead of
// failing.
QString ParamField(const QString& value, int index)
{
    return value.split(u'|').value(index);
}

namespace {

// The text for the set 其他. The drug must have BYFL00 '1' and '0' in its three grade fields, and
// then fit one of three cases: a 西药拆分药 on a line with CLBZ00 '1', or '0' with SFBT00 '1'; a 西药整装药;
// or LBBH00 '1' where the drug is no 西药拆分药 or the line meets that same CLBZ00 test. "and" binds
// tighter than "or", so the brackets around the three cases must stay.
const Sql kOtherSetText
    = u"  and a.YZXZ00='0' and a.PSPC00 is null and Exists (select 1 from BM_YD0000 QT where ypnm00=a.YPNM00 and "
      "QT.BYFL00='1'   and QT.MZDJ00='0' and QT.DPDJ00='0' and QT.SJDJ00='0' and ( (a.CLBZ00='1' or a.CLBZ00='0' and "
      "a.SFBT00='1') and Exists (select 1 from VW_YK_YDYZSX where NBBH00=QT.YPYZSX and MC0000='西药拆分药')     or "
      "Exists (select 1 from VW_YK_YDYZSX where NBBH00=QT.YPYZSX and MC0000='西药整装药')     or QT.LBBH00='1' and "
      "(not "
      "Exists (select 1 from VW_YK_YDYZSX where NBBH00=QT.YPYZSX and MC0000='西药拆分药') or (a.CLBZ00='1' or "
      "a.CLBZ00='0' and a.SFBT00='1'))  )) "_sql;
// The psychotropic grade is a number here.
const Sql kAllNotGraded = u" and a.YZXZ00='0' and Exists (select 1 from BM_YD0000 where YPNM00=a.YPNM00 and "
                          "DPDJ00='0' and MZDJ00='0' and SJDJ00<>1) "_sql;
// Stricter than the text above: a drug with SJDJ00 2 passes kAllNotGraded but not this one.
const Sql kAllUngraded = u" and a.YZXZ00='0' and Exists (select 1 from BM_YD0000 where YPNM00=a.YPNM00 and "
                         "DPDJ00='0' and MZDJ00='0' and SJDJ00=0) "_sql;

// The order of the tests decides. "4" drops the condition before the pharmacy's kind is looked at.
// A kind "2" pharmacy whose login department name lacks 中 then gets kAllNotGraded even with the
// setting "2"; only "3" still leads it to kAllUngraded.
Sql AllSetText(const TFilterChoice& c)
{
    if (c.AllSetting == u"4"_s)
        return {};
    if (c.PharmacyKind == u"2"_s && !c.LoginDeptName.contains(u"中"_s) && c.AllSetting != u"3"_s)
        return kAllNotGraded;
    if (c.AllSetting == u"1"_s)
        return kAllNotGraded;
    if (c.AllSetting == u"2"_s || c.AllSetting == u"3"_s)
        return kAllUngraded;
    return u" and a.YZXZ00='0' "_sql;
}

} // namespace

// Everything that needs no query is settled here, once. "0" stands for all sets and 其他 is
// recognised by its name; for another set only the id is kept, because its condition has to be
// run, which Text does. The texts refer to the view by the alias a, so each statement that takes
// them must use it.
TUnitDoseFilter::TUnitDoseFilter(const TFilterChoice& c)
{
    if (c.SetId == u"0"_s)
        fixed_ += AllSetText(c);
    else if (c.SetName == u"其他"_s)
        fixed_ += kOtherSetText;
    else
        conditionSet_ = c.SetId;
    // Lines without PSPC00 pass on any date, those with it only from today on. The dates are
    // 'YYYYMMDD' text, which sorts in date order.
    fixed_ += u" and ( a.PSPC00 is null or a.PSPC00 is not null and a.YYRQ00>=to_char(sysdate,'YYYYMMDD') )"_sql;
    switch (c.Date) {
    case TMedicationDate::Tomorrow:
        fixed_ += u" and a.YYRQ00=to_char(sysdate+1,'YYYYMMDD') "_sql;
        break;
    case TMedicationDate::Today:
        fixed_ += u" and a.YYRQ00=to_char(sysdate,'YYYYMMDD') "_sql;
        break;
    case TMedicationDate::Over24Hours:
        // The day is compared first and then date and time joined together. At 15:00 on 10 May, a
        // line entered on 9 May at 14:00 passes, while one entered at 16:00 passes the day test
        // and fails the last one. Lines more than three months old are left out.
        fixed_ += u"and A.SRRQ00 <= to_char(sysdate - interval'24'hour,'YYYYMMDD') and A.SRRQ00 >= "
                  "to_char(ADD_MONTHS(SYSDATE, -3),'YYYYMMDD') and A.SRRQ00||A.SRSJ00 <= to_char(sysdate - "
                  "interval'24'hour,'YYYYMMDDHH24:MI:SS') "_sql;
        break;
    case TMedicationDate::Any:
        break;
    }
}

// Adds BYTJLINES to the caller's map when a site set is chosen, so the same map must be bound to
// the finished statement. The set's query runs again on each call, which for the patient tree
// means once per department as well.
Sql TUnitDoseFilter::Text(qint64 pharmacyNo, QVariantMap& params) const
{
    if (conditionSet_.isEmpty())
        return fixed_;
    // The set's condition is the site's own SQL: it is run read-only and only its answer comes back.
    QStringList lines;
    {
        ReportRun run;
        auto q = DispensingConditionSql::Open(run, u"select a.YPQLPC from VW_YF_ZYBYXX a where a.YFBMBH=:YFBMBH "_sql,
            u"a"_s, conditionSet_, {{u"YFBMBH"_s, pharmacyNo}});
        for (q->First(); !q->Eof(); q->Next())
            lines << q->FieldByName(u"YPQLPC"_s).AsString();
    }
    // A set that matches no line binds an empty list, and the statement then returns no rows
    // rather than all of them.
    params.insert(u"BYTJLINES"_s, lines.join(u','));
    return fixed_ + u" and a.YPQLPC = any(string_to_array(:BYTJLINES, ',')::numeric[]) "_sql;
}

// "0" answers for no set and for the set of all; an id that is not in YF_BYTJ00 gives an empty
// string, so the two can be told apart.
QString CheckerRequiredOf(const QString& setId)
{
    if (setId.isEmpty() || setId == u"0"_s)
        return u"0"_s;
    Query q(u"select BYFHBZ from YF_BYTJ00 where ID0000=:ID0000"_sql);
    q.ParamByName(u"ID0000"_s).SetAsString(setId);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(u"BYFHBZ"_s).AsString();
}

// With self-supplied lines shown, a line stays when the same TQDJH0, stay and date also has a line
// that is not self-supplied and is in state '0' or '1'. A group made up of self-supplied lines
// alone therefore remains hidden.
Sql SelfSuppliedClause(bool showSelfSupplied)
{
    if (!showSelfSupplied)
        return u"and a.ZBYBZ0='0' "_sql;
    return u"and exists (select 1 from YF_YZYPSQ where TQDJH0=a.TQDJH0 and ZYID00=a.ZYID00 and YYRQ00=a.YYRQ00 and "
           "nvl(ZBYBZ0,'0') = '0' and QLZT00 in ('0','1')) "_sql;
}

namespace {

// The parameter named here must be the one KeyParam returns for the same mode. forPatients changes
// only spacing and letter case, not the condition.
Sql KeyClause(TTreeKey keyMode, bool forPatients)
{
    switch (keyMode) {
    case TTreeKey::InpatientNo:
        return forPatients ? u" and A.ZYH000=:ZYH000 "_sql : u" AND A.ZYH000=:ZYH000  "_sql;
    case TTreeKey::StayId:
        return forPatients ? u" and A.ZYID00=:ZYID00  "_sql : u" AND A.ZYID00=:ZYID00  "_sql;
    case TTreeKey::PatientId:
        return forPatients ? u" and A.BRID00=:BRID00  "_sql : u" AND A.BRID00=:BRID00  "_sql;
    case TTreeKey::None:
        break;
    }
    return {};
}

// TTreeKey::None gives an empty name, so callers test the mode before they insert the key.
QString KeyParam(TTreeKey keyMode)
{
    switch (keyMode) {
    case TTreeKey::InpatientNo:
        return u"ZYH000"_s;
    case TTreeKey::StayId:
        return u"ZYID00"_s;
    case TTreeKey::PatientId:
        return u"BRID00"_s;
    case TTreeKey::None:
        break;
    }
    return {};
}

// The parameter enters the map only together with the clause that uses it.
Sql HospitalClause(const TUnitDoseContext& c, QVariantMap& params)
{
    if (c.HospitalClauseSetting != u"1"_s)
        return {};
    params.insert(u"YYID00"_s, c.HospitalId);
    return u" and YYID00=:YYID00 "_sql;
}

// The map may hold more than a statement uses: the list of all wards, for one, has no :YFBMBH.
// Names are looked for as plain text, so a new parameter name must not be the beginning of another
// one in the same statement.
void Bind(Query& q, const QVariantMap& params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (q.SQLText().contains(u':' + it.key(), Qt::CaseInsensitive))
            q.ParamByName(it.key()).SetValue(it.value());
}

} // namespace

// A search key takes precedence over the button. The departments or wards are read first, then the
// patients with one query per department. The levels "1", "2" and "3" written into the nodes are
// what NodeClause and RequestListSql later go by.
TTreeContent BuildTreeContent(
    const TUnitDoseContext& c, const TUnitDoseFilter& filter, TTreeButton button, TTreeKey keyMode, const QString& key)
{
    TTreeContent tree;
    QVariantMap params {{u"YFBMBH"_s, c.PharmacyNo}};
    Sql sql;
    QString rootText = c.LoginDeptName;
    if (keyMode != TTreeKey::None) {
        params.insert(KeyParam(keyMode), key);
        sql = u"SELECT B.BMBH00,B.BMMC00 from BM_BMBM00 B where Exists (select 1 FROM VW_YF_ZYBYXX A  WHERE  "
              "A.YFBMBH=:YFBMBH AND A.DQKS00=B.BMBH00 "_sql
            + SelfSuppliedClause(c.ShowSelfSupplied) + KeyClause(keyMode, false) + filter.Text(c.PharmacyNo, params)
            + u") order by pxxh00,bmbh00  "_sql;
        tree.WithPatients = true;
    } else if (button == TTreeButton::AllWards) {
        // This list and the one of all departments ignore the filter: they show places without
        // open requests too.
        rootText = u"住院病区列表"_s;
        sql = u"select BMBH00,BMMC00 from bm_bmbm00 where bmxz00='9' and czbz00<>'2' and FLAG00='1'  "_sql
            + HospitalClause(c, params) + u"order by pxxh00,BMBH00"_sql;
    } else if (button == TTreeButton::AllDepartments) {
        rootText = u"住院科室列表"_s;
        sql = u"select BMBH00,BMMC00 from bm_bmbm00 where bmxz00='0' and czbz00<>'2'"_sql + HospitalClause(c, params);
    } else if (button == TTreeButton::OpenWards) {
        sql = u"SELECT B.BMBH00,B.BMMC00 from BM_BMBM00 B where exists (select 1 FROM VW_YF_ZYBYXX A  WHERE  "
              "A.YFBMBH=:YFBMBH AND A.BQBMBH=B.BMBH00 "_sql
            + SelfSuppliedClause(c.ShowSelfSupplied) + filter.Text(c.PharmacyNo, params)
            + u") order by pxxh00,bmbh00 "_sql;
    } else {
        sql = u"SELECT BMBH00,BMMC00 from BM_BMBM00 B where Exists (select 1 FROM VW_YF_ZYBYXX A  WHERE  "
              "A.YFBMBH=:YFBMBH AND A.DQKS00=B.BMBH00 "_sql
            + SelfSuppliedClause(c.ShowSelfSupplied) + filter.Text(c.PharmacyNo, params)
            + u") order by pxxh00,bmbh00 "_sql;
        // Open departments and patients share the statement; only the patients button adds the
        // third level.
        tree.WithPatients = button == TTreeButton::Patients;
    }
    tree.Root = {rootText, u"0"_s, u"0"_s, u"1"_s};

    Query q(sql);
    Bind(q, params);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        tree.Departments.append(TTreeDepartment {
            {q.FieldByName(u"BMMC00"_s).AsString(), q.FieldByName(u"BMBH00"_s).AsString(), u"0"_s, u"2"_s}, {}});
    if (!tree.WithPatients)
        return tree;

    for (TTreeDepartment& dept : tree.Departments) {
        // Each department gets a fresh map because the filter adds its own parameter to it.
        QVariantMap p {{u"YFBMBH"_s, c.PharmacyNo}, {u"DQKS00"_s, dept.Node.DeptNo}};
        if (keyMode != TTreeKey::None)
            p.insert(KeyParam(keyMode), key);
        // Here self-supplied lines are left out whatever ShowSelfSupplied says.
        Query patients(u"SELECT DISTINCT A.ZYID00,A.BRXM00,A.CH0000,A.ZYH000 FROM VW_YF_ZYBYXX A WHERE  "
                       "A.YFBMBH=:YFBMBH AND A.DQKS00=:DQKS00 and nvl(a.ZBYBZ0,'0')='0' "_sql
            + KeyClause(keyMode, true) + filter.Text(c.PharmacyNo, p) + u" ORDER BY A.CH0000 "_sql);
        Bind(patients, p);
        patients.Open();
        for (patients.First(); !patients.Eof(); patients.Next()) {
            const QString text = QStringList {patients.FieldByName(u"CH0000"_s).AsString().trimmed(),
                patients.FieldByName(u"BRXM00"_s).AsString().trimmed(),
                patients.FieldByName(u"ZYH000"_s).AsString().trimmed()}
                                     .join(u' ');
            TNodeBYDHInfo node {dept.Node.Name, dept.Node.DeptNo, patients.FieldByName(u"ZYID00"_s).AsString(), u"3"_s};
            dept.Patients.append(node);
            // The node is built with the department's name and then given its own text of bed,
            // patient name and inpatient number. DeptNo remains the department's, since NodeClause
            // needs it next to the stay.
            dept.Patients.last().Name = text;
        }
    }
    return tree;
}

namespace {

// The node's own conditions over VW_YF_ZYBYXX a, shared by the list and its patient count.
Sql NodeClause(const TUnitDoseContext& c, const TNodeBYDHInfo& node, bool wards, QVariantMap& params)
{
    params.insert(u"YFBMBH"_s, c.PharmacyNo);
    // Both department and stay are bound, so lines of the same stay in another department are not
    // shown under this node.
    if (node.Level == u"3"_s) {
        params.insert(u"DQKS00"_s, node.DeptNo);
        params.insert(u"ZYID00"_s, node.StayId);
        return u" where a.YFBMBH=:YFBMBH and a.DQKS00=:DQKS00 and a.ZYID00=:ZYID00 "_sql;
    }
    if (node.Level == u"2"_s) {
        // DeptNo holds a ward or a department number depending on the tree the node came from, so
        // the flag must match that tree.
        if (wards) {
            params.insert(u"BQBMBH"_s, node.DeptNo);
            return u" where a.YFBMBH=:YFBMBH and a.BQBMBH=:BQBMBH  "_sql;
        }
        params.insert(u"DQKS00"_s, node.DeptNo);
        return u" where a.YFBMBH=:YFBMBH and a.DQKS00=:DQKS00  "_sql;
    }
    // Any other level counts as the root and covers the whole pharmacy.
    return u" where 1=1 and YFBMBH=:YFBMBH "_sql;
}

// Asked by both the list and the patient count, so that a root without a list also counts "0".
bool RootListed(const TUnitDoseContext& c)
{
    return c.RootListSetting == u"Y"_s || c.PharmacyKind == u"2"_s;
}

} // namespace

// Only builds the text and fills the map; the caller binds and opens. The head must come first and
// the sort last, as the clauses in between each start with "and" after the node's where.
Sql RequestListSql(const TUnitDoseContext& c, const TUnitDoseFilter& filter, const TNodeBYDHInfo& node, bool wards,
    QVariantMap& params)
{
    // FYSBYY: why the last run left the patient's lines of the order open (none at the root).
    const Sql head = node.Level == u"1"_s
        ? u"select row_number() over (order by a.CH0000,a.YYRQ00,a.yzid00,a.YZMXID) PXXH00,a.*,' ' as FYSBYY,"
          "'     ' as NEWPC0  from VW_YF_ZYBYXX a "_sql
        : u" select a.*,(select FYSBYY from yf_zyfyjl where ID0000=:ID0000 and ZYID00=a.ZYID00 and YZID00=a.YZID00 "
          "limit 1) as FYSBYY,'     ' as NEWPC0 from VW_YF_ZYBYXX a "_sql;
    // The impossible condition returns no rows but keeps all columns, and it adds no parameter to
    // the map.
    if (node.Level == u"1"_s && !RootListed(c))
        return head + u" where 1=1  and 1=2 "_sql;
    // The root's head has no :ID0000, so the value is added only for the other levels. Without an
    // earlier run "0" is bound.
    if (node.Level != u"1"_s)
        params.insert(u"ID0000"_s, c.LastRunId.isEmpty() ? u"0"_s : c.LastRunId);
    return head + NodeClause(c, node, wards, params) + filter.Text(c.PharmacyNo, params)
        + SelfSuppliedClause(c.ShowSelfSupplied) + u" Order by a.CH0000,a.YYRQ00,a.yzid00,a.YZMXID "_sql;
}

// Counts stays, not lines: one stay with five lines counts as 1. Self-supplied lines never count,
// even while the list shows them. A database error also gives "0", so that answer does not prove
// there are no patients.
QString RequestListPatientCount(
    const TUnitDoseContext& c, const TUnitDoseFilter& filter, const TNodeBYDHInfo& node, bool wards)
{
    if (node.Level == u"1"_s && !RootListed(c))
        return u"0"_s;
    try {
        QVariantMap params;
        Query q(u"select count(distinct(ZYID00)) SL0000 from VW_YF_ZYBYXX a "_sql + NodeClause(c, node, wards, params)
            + filter.Text(c.PharmacyNo, params) + u" and nvl(a.ZBYBZ0,'0')='0' "_sql);
        Bind(q, params);
        q.Open();
        return q.FieldByName(u"SL0000"_s).AsString();
    } catch (const DbError&) {
        return u"0"_s;
    }
}

// A closed query gives an empty list. Amounts are converted from text, and a text that is empty or
// no number becomes 0.
QList<TRequestRow> ReadRequestRows(Query& list)
{
    QList<TRequestRow> rows;
    if (!list.Active())
        return rows;
    const int order = list.FieldIndex(u"YZID00"_s), date = list.FieldIndex(u"YYRQ00"_s),
              line = list.FieldIndex(u"YPQLPC"_s), amount = list.FieldIndex(u"YPJE00"_s),
              selfPaid = list.FieldIndex(u"ZFJE00"_s), state = list.FieldIndex(u"QLZT00"_s);
    for (int r = 0; r < list.RecordCount(); ++r)
        rows.append(TRequestRow {list.AsStringAt(r, order), list.AsStringAt(r, date), list.AsStringAt(r, line),
            list.AsStringAt(r, amount).toDouble(), list.AsStringAt(r, selfPaid).toDouble(), list.AsStringAt(r, state)});
    return rows;
}

// The sums are only ever adjusted by single lines, so they must be reset together with the lists.
void TUnitDoseSelection::Clear()
{
    orders_.clear();
    lines_.clear();
    amount_ = selfPaid_ = 0;
}

// Whether the order is already ticked decides the direction for the whole call. With lines of
// 10.00 and 2.50 the first call adds 12.50 and the second takes it off again. The rows must carry
// the same amounts both times, because the removal subtracts what it is given.
void TUnitDoseSelection::ToggleOrderLines(const QList<TRequestRow>& rows, const QString& orderId, const QString& date)
{
    const bool adding = !orders_.contains(orderId);
    if (adding)
        orders_.append(orderId);
    else
        orders_.removeAll(orderId);
    for (const TRequestRow& row : rows) {
        if (row.OrderId != orderId || row.Date != date)
            continue;
        // The sums change only when a line really enters or leaves the list, so a line already
        // ticked is not added twice.
        if (adding && !lines_.contains(row.Line)) {
            lines_.append(row.Line);
            amount_ += row.Amount;
            selfPaid_ += row.SelfPaid;
        } else if (!adding && lines_.removeAll(row.Line) > 0) {
            amount_ -= row.Amount;
            selfPaid_ -= row.SelfPaid;
        }
    }
}

// Only adds and never unticks. The answer holds just the lines that were not ticked before. With
// chargedOnly a row in state "0" is passed over entirely, so its order is not ticked on its
// account.
QStringList TUnitDoseSelection::SelectAllLines(const QList<TRequestRow>& rows, bool chargedOnly)
{
    QStringList added;
    for (const TRequestRow& row : rows) {
        if (chargedOnly && row.State == u"0"_s)
            continue;
        if (!orders_.contains(row.OrderId))
            orders_.append(row.OrderId);
        if (!lines_.contains(row.Line)) {
            lines_.append(row.Line);
            amount_ += row.Amount;
            selfPaid_ += row.SelfPaid;
            added.append(row.Line);
        }
    }
    return added;
}

namespace {

QString Money(double value)
{
    // A running sum of added and removed amounts: -0.00 is shown as 0.00.
    const double rounded = std::round(value * 100) / 100;
    // For -0.001 the rounding yields -0.0, which compares equal to 0 and is replaced before the
    // formatting.
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
}

} // namespace

QString TUnitDoseSelection::AmountText() const
{
    return Money(amount_);
}

QString TUnitDoseSelection::SelfPaidText() const
{
    return Money(selfPaid_);
}

// The returned id stands for the whole list: each line is stored in its own row under it.
// Everything is one transaction, so an id never leads to half a list. An empty list still takes an
// id, with no rows behind it.
QString StoreWorkList(const QStringList& lines)
{
    Transaction tx(Transaction::Kind::Whole);
    Query seq(u"select nextval('SQ_TMP_YPQLPC_ID0000') ID0000"_sql);
    seq.Open();
    const QString id = seq.FieldByName(u"ID0000"_s).AsString();
    Query insert(u" insert into TMP_YPQLPC(ID0000,YPQLPC) values(:ID0000,:YPQLPC) "_sql);
    for (const QString& line : lines) {
        insert.ParamByName(u"ID0000"_s).SetAsString(id);
        insert.ParamByName(u"YPQLPC"_s).SetAsString(line);
        insert.ExecSQL();
    }
    tx.Commit();
    return id;
}

namespace {

// Lists travel as one comma-joined text that the statement splits itself, so its wording is the
// same for one id or a hundred. Through Bind, one map can serve several statements that each use
// part of it.
void ExecWithLists(const Sql& sql, const QVariantMap& params)
{
    Query q(sql);
    Bind(q, params);
    q.ExecSQL();
}

// Begins with "and", so it must follow a where clause. The entries are cast to numeric, so the ids
// have to be numbers.
const Sql kOrdersIn = u" and YZID00 = any(string_to_array(:YZIDS, ',')::numeric[])"_sql;
// The reviewer's stamp on the orders not reviewed yet (binding :CZY), before kOrdersIn.
const Sql kReviewOrders = u" Update BQ_YPYZ00 set SFR000=:CZY,SFRQ00=to_char(sysdate,'YYYYMMDD'),"
                          "SFSJ00=to_char(sysdate,'HH24:MI:SS')  where nvl(SFRQ00,'20991231')='20991231'"_sql;

// Does no rollback itself: the callers declare their transaction inside the try block, so it has
// already ended without a commit when this runs.
TActionResult StatementError(const DbError& e)
{
    return {false, u"执行语句错误！错误信息"_s + e.Message(), e.ErrorDetail()};
}

} // namespace

// Stamps the orders, then their lines, then charges the fee, all before the one commit; leaving
// early at any point undoes the whole. A second call keeps the first reviewer's stamp but calls
// the fee procedure again.
TActionResult TUnitDoseActions::Review(const QStringList& orders) const
{
    try {
        Transaction tx;
        const QVariantMap params {{u"CZY"_s, operatorNo_}, {u"YZIDS"_s, orders.join(u',')}};
        ExecWithLists(kReviewOrders + kOrdersIn, params);
        // Only lines with neither SHRQ00 nor FYRQ00 filled in are stamped; null and '20991231'
        // both count as not filled in.
        ExecWithLists(u" Update YF_YZYPSQ set SHR000=:CZY,SHRQ00=to_char(sysdate,'YYYYMMDD'),"
                      "SHSJ00=to_char(sysdate,'HH24:MI:SS')  where ( nvl(SHRQ00,'20991231')='20991231' and  "
                      "nvl(FYRQ00,'20991231')='20991231' ) "_sql
                + kOrdersIn,
            params);
        const TActionResult fee = ChargeServiceFee(orders);
        if (!fee.Ok)
            return fee; // the review leaves with the fee
        tx.Commit();
        return {};
    } catch (const DbError& e) {
        return StatementError(e);
    }
}

// The stamp on the order is cleared in any case, but lines that already have an FYRQ00 keep
// theirs. No call concerning the service fee is made here.
TActionResult TUnitDoseActions::UndoReview(const QStringList& orders) const
{
    try {
        Transaction tx;
        const QVariantMap params {{u"YZIDS"_s, orders.join(u',')}};
        ExecWithLists(u" Update BQ_YPYZ00 set SFR000=null,SFRQ00=null,SFSJ00=null where "
                      "nvl(SFRQ00,'20991231')<>'20991231'"_sql
                + kOrdersIn,
            params);
        ExecWithLists(u" update YF_YZYPSQ set SHR000=null,SHRQ00=null,SHSJ00=null,SHBZ00='0' where ( "
                      "nvl(SHRQ00,'20991231')<>'20991231' and  nvl(FYRQ00,'20991231')='20991231' ) "_sql
                + kOrdersIn,
            params);
        tx.Commit();
        return {};
    } catch (const DbError& e) {
        return StatementError(e);
    }
}

TActionResult TUnitDoseActions::ReviewAndMark(const QStringList& orders, const QStringList& lines) const
{
    try {
        Transaction tx;
        const QVariantMap params {
            {u"CZY"_s, operatorNo_}, {u"YZIDS"_s, orders.join(u',')}, {u"YPQLPCS"_s, lines.join(u',')}};
        ExecWithLists(kReviewOrders + kOrdersIn, params);
        ExecWithLists(u" update YF_YZYPSQ set SHR000=:CZY,SHRQ00=to_char(sysdate,'YYYYMMDD'),"
                      "SHSJ00=to_char(sysdate,'HH24:MI:SS'),SHBZ00='1'  where (nvl(SHRQ00,'20991231')='20991231' or "
                      "YPQLPC = any(string_to_array(:YPQLPCS, ',')::numeric[])) and CKDH00 is null"_sql
                + kOrdersIn,
            params);
        const TActionResult fee = ChargeServiceFee(orders);
        if (!fee.Ok)
            return fee;
        tx.Commit();
        return {};
    } catch (const DbError& e) {
        return StatementError(e);
    }
}

// Charges all orders in one call. The messages say the review has been withdrawn, which holds only
// because Review and ReviewAndMark return without committing when the answer is not Ok. A new
// caller must do the same.
TActionResult TUnitDoseActions::ChargeServiceFee(const QStringList& orders) const
{
    if (orders.isEmpty())
        return {false, u"医嘱ID信息不正确，无法收取药事服务费"_s, {}};
    // Within the caller's transaction: a refusal or failure undoes the fee with the work it belongs to.
    Transaction tx;
    try {
        StoredProc proc(u"SP_YF_ZYYSFWF"_s);
        proc.ClearParams();
        proc.ParamByName(u"PYZID00"_s).SetAsString(orders.join(u','));
        proc.ParamByName(u"PYJKSBH"_s).SetAsInteger(loginDeptNo_);
        proc.ParamByName(u"PCZY000"_s).SetAsInteger(operatorNo_);
        proc.ParamByName(u"PCZYKS0"_s).SetAsInteger(loginDeptNo_);
        proc.ExecProc();
        // Only "0" is a refusal; any other flag counts as charged.
        if (proc.ParamByName(u"PZXCGBZ"_s).AsString().trimmed() == u"0"_s) {
            tx.Rollback();
            return {false, proc.ParamByName(u"PTSXX00"_s).AsString() + u"，审方已撤销!"_s,
                proc.ParamByName(u"PXXXX00"_s).AsString()};
        }
    } catch (const DbError& e) {
        tx.Rollback();
        return {false, ExtractUserMessage(e.Message()) + u"，审方已撤销!"_s, e.ErrorDetail()};
    }
    tx.Commit();
    return {};
}

// Opens no transaction of its own and passes PCOMMIT "Y", leaving the commit to the procedure. All
// lines go in a single call.
TActionResult TUnitDoseActions::ReturnToWard(const QStringList& lines, const QString& reason) const
{
    StoredProc proc(u"SP_YF_YZYPSQ_THCZ"_s);
    proc.ClearParams();
    proc.ParamByName(u"PYPQLPC"_s).SetAsString(lines.join(u','));
    proc.ParamByName(u"PCZY000"_s).SetAsInteger(operatorNo_);
    proc.ParamByName(u"PCZYKS0"_s).SetAsInteger(loginDeptNo_);
    proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"Y"_s);
    proc.ParamByName(u"Pthyy00"_s).SetAsString(reason);
    try {
        proc.ExecProc();
    } catch (const DbError& e) {
        // Refused by the procedure: nothing of it was written.
        return {false, ExtractUserMessage(e.Message()), e.ErrorDetail()};
    }
    return {};
}

// All or nothing: PCOMMIT "N" holds back each call's commit, and the first error returns without
// one, which undoes the changes before it. An empty list reports success.
TActionResult TUnitDoseActions::SaveBatchChanges(const QList<std::pair<QString, QString>>& changes) const
{
    Transaction tx;
    StoredProc proc(u"SP_YF_PSPC00_EDIT"_s);
    for (const auto& [line, batch] : changes) {
        proc.ClearParams();
        proc.ParamByName(u"PYPQLPC"_s).SetAsString(line);
        // NEWPC0 starts as five blanks in the request list, so a value taken from there can carry
        // padding.
        proc.ParamByName(u"PNEWPC0"_s).SetAsString(batch.trimmed());
        proc.ParamByName(u"PCZY000"_s).SetAsInteger(operatorNo_);
        proc.ParamByName(u"PCZYKS0"_s).SetAsInteger(loginDeptNo_);
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        try {
            proc.ExecProc();
        } catch (const DbError& e) {
            return {false, ExtractUserMessage(e.Message()), e.ErrorDetail()};
        }
    }
    tx.Commit();
    return {true, u"保存成功!"_s, {}};
}

// Each stay appears once, so lines of a single stay give an id without a comma.
// CheckDrugUseOfLines relies on that.
QString GetInpatientIdsOfLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return {};
    Query q(u"select string_agg(distinct ZYID00::text, ',') ZYID00 from YF_YZYPSQ where YPQLPC = "
            "any(string_to_array(:YPQLPCS, ',')::numeric[])"_sql);
    q.ParamByName(u"YPQLPCS"_s).SetAsString(lines.join(u','));
    q.Open();
    return q.FieldByName(u"ZYID00"_s).AsString();
}

// The result is a text for the user, and an empty one means the check gave no answer. The tests
// run from cheap to costly: no lines, more than one stay, and only then the call of the checker.
QString CheckDrugUseOfLines(const QStringList& lines, const QString& hospitalId, const TDrugUseChecker& checker)
{
    if (lines.isEmpty())
        return u"未找到要检查合理用药的病人"_s;
    const QString stays = GetInpatientIdsOfLines(lines);
    if (stays.contains(u','))
        return u"合理用药检查只能针对单个病人"_s;
    const QString answer = checker(QString(), u"1"_s, u"sqgydll"_s, hospitalId, stays);
    // No answer is a check that failed (the service showed why), not orders found clean.
    if (answer.trimmed().isEmpty())
        return {};
    // Problems are taken from the error_info tag alone; when it is blank the check counts as
    // passed.
    const QString problems = GetTagValue(answer, u"error_info"_s);
    if (!problems.trimmed().isEmpty())
        return u"合理用药检查存在以下问题："_s + problems;
    return u"本次检查未发现问题"_s;
}
