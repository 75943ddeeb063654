/*
 * Takes a ward drug return from request to printed slip, and builds the statements of the query
 * page. A request is made from quantities stored on a slip's lines; staff are then identified, the
 * patient's requests confirmed, and the slip numbers that come back are split and printed. The Sql
 * builders of TWardReturnQuery run nothing: ListSql hands its values back in params, and the print
 * statements expect the line ids in :IDS. Confirm, MakeWorkList and CountPrints each open and
 * commit their own transaction.
 */
#include "uWardReturnRequests.h"

#include "Database.h"
#include "UnitYF_UserCheck.h"
#include "uChangedRows.h"
#include "uDLLDM.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"

using namespace Qt::StringLiterals;

TWardReturnRequest::TWardReturnRequest(Database* db)
    : db_(db ? db : HisDatabase())
{ }

bool TWardReturnRequest::Make(const QString& inpatientNo, const QString& slip) const
{
    Query sum(u"SELECT sum(BCCXSL) BCCXSL  FROM YF_YZYPSQ B WHERE CKDH00=:CKDH00  AND  ZYH000=:ZYH000"
              " AND YPZSL0>=ZCXSL0 "_sql,
        db_);
    sum.ParamByName(u"CKDH00"_s).SetAsString(slip);
    sum.ParamByName(u"ZYH000"_s).SetAsString(inpatientNo.trimmed());
    sum.Open();
    // Only a sum of exactly 0 stops here; a negative one goes on to the procedure.
    if (sum.FieldByName(u"BCCXSL"_s).AsFloat() == 0)
        return false;
    // The procedure is given the slip but no quantities, which is why they have to be in BCCXSL
    // before this call.
    StoredProc proc(u"SP_YF_BQTYSQKD"_s, db_);
    proc.ParamByName(u"P_CZYBH0"_s).SetValue(CurOperatorNo);
    proc.ParamByName(u"P_ZYH000"_s).SetAsString(inpatientNo.trimmed());
    proc.ParamByName(u"P_CKDH00"_s).SetAsString(slip);
    proc.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
    proc.ExecProc();
    return true;
}

bool TWardReturnRequest::Make(
    const QString& inpatientNo, const QString& slip, const QList<std::pair<qint64, double>>& quantities) const
{
    Transaction tx(db_);
    // The slip number in the condition keeps a YPQLPC that belongs to another slip from being
    // changed.
    for (const auto& [line, quantity] : quantities)
        ExecuteOnOneRow(db_, u"update YF_YZYPSQ set BCCXSL = :BCCXSL where YPQLPC = :YPQLPC and CKDH00 = :CKDH00"_sql,
            {{u"BCCXSL"_s, quantity}, {u"YPQLPC"_s, line}, {u"CKDH00"_s, slip}});
    // The other overload runs on the same db_ and so sees the quantities just written. Returning
    // here skips the Commit, which drops those quantities again.
    if (!Make(inpatientNo, slip))
        return false;
    tx.Commit();
    return true;
}

TReturnStaff IdentifyReturnStaff(
    const QString& siteFormat, const QString& confirmMode, int wardId, std::optional<int> chosenReturner)
{
    // Both roles start as the current operator, and a check replaces a role only where its result
    // is assigned. A confirmMode other than "Y" or "M" asks nothing and keeps this default.
    TReturnStaff staff {true, CurOperatorNo, CurOperatorNo};
    const auto check = [](const QString& deptList, int& who) {
        QString name;
        return VerifyStaffIdentity(u"身份验证"_s, u"退药人"_s, deptList, who, name);
    };
    const QString pharmacy = QString::number(PharmacyDeptNo), ward = QString::number(wardId);
    if (confirmMode == u"Y"_s) {
        int checked = 0;
        if (QStringList {u"5"_s, u"6"_s, u"10"_s, u"13"_s, u"18"_s}.contains(siteFormat)) {
            // A refused check returns a default TReturnStaff, whose Go is false and whose numbers
            // are 0, so the caller must test Go before using them.
            if (!check(pharmacy, checked))
                return {};
            staff.Returner = checked;
        } else if (siteFormat == u"4"_s) {
            int first = 0;
            // Two checks in a row: a refusal by the pharmacy ends the condition before the ward is
            // asked. The pharmacy's number in first is dropped; only the ward's is kept.
            if (!check(pharmacy, first) || !check(ward, checked))
                return {};
            staff.WardSide = checked;
        } else if (siteFormat == u"24"_s) {
            // Here the check is only a gate: its number is not stored, and both roles stay with
            // the current operator.
            if (!check(pharmacy, checked))
                return {};
        } else {
            if (!check(ward, checked))
                return {};
            staff.WardSide = checked;
        }
    } else if (confirmMode == u"M"_s) {
        int checked = 0;
        if (!check(pharmacy, checked))
            return {};
    }
    // Applied last so that it wins over the checks. With mode "Y" and format "9", a ward check
    // giving 77 and a chosen returner 12 end as WardSide 77 and Returner 12.
    if (siteFormat == u"9"_s && chosenReturner)
        staff.Returner = *chosenReturner;
    return staff;
}

QStringList FirstTwoReturnSlips(const QString& output)
{
    // "101,102," splits into three parts and gives 101 and 102, while "101,102" has only two parts
    // and gives 101 and "0". Without a comma both results are "0".
    const QStringList parts = output.split(u',');
    const auto part = [&](int i) {
        // A number counts only when a comma follows it.
        const QString text = parts.size() > i + 1 ? parts[i].trimmed() : QString();
        return text.isEmpty() ? u"0"_s : text;
    };
    return {part(0), part(1)};
}

TWardReturnReview::TWardReturnReview(TReturnReviewKind kind, int wardId, const QString& wardName, Database* db)
    : kind_(kind)
    , wardId_(wardId)
    , wardName_(wardName)
    , db_(db ? db : HisDatabase())
{ }

Sql TWardReturnReview::KindCondition() const
{
    // The codes here, 0 for injection and 1 for oral, must stay equal to those Confirm sends in
    // p_HZBZ00, or the window would list other lines than it confirms.
    switch (kind_) {
    case TReturnReviewKind::Injection:
        return u" AND HZBZ00=0 "_sql;
    case TReturnReviewKind::Oral:
        return u" AND HZBZ00=1 "_sql;
    case TReturnReviewKind::All:
        break;
    }
    return {};
}

QString TWardReturnReview::Confirm(const QString& inpatientNo, const TReturnStaff& staff) const
{
    Transaction tx(db_);
    StoredProc proc(u"SP_YF_BQTYSQQR"_s, db_);
    proc.ParamByName(u"P_ZYH000"_s).SetAsString(inpatientNo);
    proc.ParamByName(u"P_LYCZY0"_s).SetValue(CurOperatorNo);
    proc.ParamByName(u"P_CZYBH0"_s).SetValue(staff.Returner);
    proc.ParamByName(u"P_LYRBH0"_s).SetValue(staff.WardSide);
    proc.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
    proc.ParamByName(u"P_BQBMBH"_s).SetValue(wardId_);
    // For All the parameter is not set at all, so no kind is named to the procedure.
    if (kind_ != TReturnReviewKind::All)
        proc.ParamByName(u"p_HZBZ00"_s).SetValue(kind_ == TReturnReviewKind::Oral ? 1 : 0);
    proc.ExecProc();
    const QString output = proc.ParamByName(u"P_OUT_CKDH"_s).AsString();
    tx.Commit();
    return output;
}

void TWardReturnReview::PrintSlips(const QString& output, const QString& siteFormat) const
{
    const bool layout2 = QStringList {u"4"_s, u"6"_s, u"18"_s}.contains(siteFormat);
    // This start value stays only for All: "-1" for layout 2 and "0" for the other layout. The two
    // narrower kinds overwrite it for both layouts.
    QString kind = layout2 ? u"-1"_s : u"0"_s;
    if (kind_ == TReturnReviewKind::Injection)
        kind = u"0"_s;
    else if (kind_ == TReturnReviewKind::Oral)
        kind = u"1"_s;
    for (const QString& slip : FirstTwoReturnSlips(output)) {
        // FirstTwoReturnSlips fills a missing number with "0", so that entry has nothing to print.
        if (slip == u"0"_s)
            continue;
        if (layout2)
            Printer.RequisitionSlipLayout2({slip, wardName_, {}, u"0"_s, {}, {}, kind});
        else
            Printer.RequisitionSlip({slip, wardName_, {}, u"0"_s, {}, {}, u"1"_s, u"1"_s, kind});
    }
}

TWardReturnQuery::TWardReturnQuery(Database* db)
    : db_(db ? db : HisDatabase())
{ }

namespace {

// The columns both the list and its print lines show.
const Sql kLineColumns
    = u" a.CKDH00,cast('0' as varchar2(1)) FLAG00,a.YPMC00,a.YPGG00,a.QLDW00,a.YPZSL0,a.LSDJ00,a.HJJE00 YPJE00,"
      " a.ZFJE00,a.TYYY00,a.YPQLPC,a.YZID00,b.BMMC00 YFMC00,c.BMMC00 KSMC00,"
      " decode(a.FYRQ00,'20991231','',a.FYRQ00||' '||a.FYSJ00) TYRQSJ,"
      " decode(a.SRRQ00,'20991231','',a.SRRQ00||' '||a.SRSJ00) KDRQSJ,"
      " decode(a.JZRQ00,'20991231','',a.JZRQ00||' '||a.JZSJ00) TFRQSJ,"
      " a.QLZT00,a.BRXM00,a.CH0000,a.PSPC00,a.YYRQ00,a.JCZSL0,"
      " (select ZWXM00 from BM_YGBM00 where YGBH00=a.CZY000) KDR000,"
      " (select czyxm0 from zy_fymx00 where djh000=a.djh000 limit 1) TFR000,"
      " (select ZWXM00 from BM_YGBM00 where YGBH00=a.LYR000) TYR000,"
      " decode(a.CLBZ00,'0','长嘱','1','短嘱')  CLBZMC, "_sql;

// The order names the aliases a and b, so a select using it must call YF_YZYPSQ a and the
// pharmacy's department row b, as both users below do.
const Sql kDefaultOrder = u"b.PXXH00,B.BMBH00,a.CH0000,a.yyrq00,a.ckdh00,a.brxm00,a.yzid00"_sql;

} // namespace

Sql TWardReturnQuery::ListSql(const TReturnQueryFilter& f, QVariantMap& params)
{
    // The assignment discards whatever the caller had in params. The two dates can be bound at
    // once because each DateKind branch below uses both.
    params = {{u"YFBMBH"_s, PharmacyDeptNo}, {u"KSRQ00"_s, f.Start}, {u"JSRQ00"_s, f.End}};
    const Sql order = f.PrintFormat == u"4"_s
        ? u"(select f.PXXH00 from YF_YPCKD0 d,YF_BYTJ00 f,YF_YZYPSQ g where d.BYTJID=f.ID0000 and d.CKDH00=g.CKDH00"
          " and g.YPQLPC=a.CXPCID),a.YYRQ00 "_sql
        : kDefaultOrder;
    // kLineColumns ends with a comma, so another column has to follow it. XH0000 fixes the sort
    // order inside the inner select, where the aliases needed for it are still visible.
    Sql inner = u" select cast(row_number() over (order by "_sql + order + u") as numeric) XH0000,"_sql + kLineColumns
        + u" a.YZXZ00,a.YPNM00,"
          " (select d.BYTJID from YF_YPCKD0 d,YF_YZYPSQ f where d.CKDH00=f.CKDH00 and f.YPQLPC=a.CXPCID) BYTJID, "
          " (select f.MC0000 from YF_YPCKD0 d,YF_BYTJ00 f,YF_YZYPSQ g where d.BYTJID=f.ID0000 and d.CKDH00=g.CKDH00"
          " and g.YPQLPC=a.CXPCID) BYTJMC, "
          " a.DYCS00, case nvl(a.DYCS00,0) when 0 then '未打印' when 1 then '已打印' else '重制第'||a.DYCS00||'次' end "
          "DYZT00,"
          "(a.DYRQ00||' '||a.DYSJ00) DYRQSJ "
          " from yf_yzypsq a,bm_bmbm00 b,bm_bmbm00 c where a.YFBMBH=:YFBMBH and a.YFBMBH=b.bmbh00"
          " and a.DQKS00=c.bmbh00 and a.cxbz00='-' "_sql;
    if (!f.OrderMode && f.PrintFormat == u"5"_s)
        inner += u" and a.QLZT00<>'5'  "_sql;
    if (f.OrderMode)
        inner += u" and a.CXJPID=0 "_sql;
    // State is the position in the choice list, one above the stored code: 3 binds "2", and 0 adds
    // no condition.
    if (f.State > 0) {
        inner += u" and a.QLZT00=:QLZT00 "_sql;
        params[u"QLZT00"_s] = QString::number(f.State - 1);
    }
    if (f.PrintState == 1)
        inner += u" and nvl(a.DYCS00,0)=0 "_sql;
    else if (f.PrintState == 2)
        inner += u" and nvl(a.DYCS00,0)>0 "_sql;
    // The pharmacy node matches no row on purpose of the condition 1=2, and BQBMBH is then neither
    // used nor bound.
    if (f.Level == u"1"_s) {
        inner += u" and 1=2 "_sql;
    } else {
        // One parameter name serves both cases; only the column it is compared with changes
        // between ward and ordering department.
        inner += f.ByWard ? u" and a.BQBMBH=:BQBMBH "_sql : u" and a.DQKS00=:BQBMBH "_sql;
        params[u"BQBMBH"_s] = f.DeptNo;
        if (f.Level == u"3"_s) {
            inner += u" AND a.ZYID00=:ZYID00 and a.CH0000=:CH0000"_sql;
            params[u"ZYID00"_s] = f.StayId;
            params[u"CH0000"_s] = f.Bed;
        }
    }
    if (f.DateKind == 1)
        inner += u" and a.FYRQ00>=:KSRQ00 and a.FYRQ00<=:JSRQ00 "_sql;
    else if (f.DateKind == 2)
        inner += u" and a.JZRQ00>=:KSRQ00 and a.JZRQ00<=:JSRQ00 "_sql;
    else
        inner += u" and a.SRRQ00>=:KSRQ00 and a.SRRQ00<=:JSRQ00 "_sql;
    // Day and time are joined and compared as text, which works because CountPrints writes them in
    // fixed width, YYYYMMDD and HH24:MI:SS. The bounds must have the same form, with no space
    // between day and time.
    if (f.PrintTime) {
        inner += u" and a.DYRQ00>=:DYKSRQ and a.DYRQ00<=:DYJSRQ and a.DYRQ00||a.DYSJ00>=:DYKSSJ"
                 " and a.DYRQ00||a.DYSJ00<=:DYJSSJ "_sql;
        params[u"DYKSRQ"_s] = f.PrintStartDay;
        params[u"DYJSRQ"_s] = f.PrintEndDay;
        params[u"DYKSSJ"_s] = f.PrintStart;
        params[u"DYJSSJ"_s] = f.PrintEnd;
    }
    // Leaves out a line whose CXPCID points to a line still in state '1'. A line with a null
    // CXPCID stays in.
    inner += u" and not exists (select 1 from YF_YZYPSQ d where d.YPQLPC = a.CXPCID and a.CXPCID is not null"
             " and d.QLZT00='1') "_sql;

    Sql set;
    // These conditions go on the outer select, where b is the inner result and d the drug table.
    // That is why the inner select has to carry YZXZ00, YPNM00 and BYTJID.
    if (f.ConditionSet == u"-1"_s) {
        set = u" and 1=1 "_sql;
    } else if (f.ConditionSet == u"0"_s) {
        set = u" and b.YZXZ00='0' and d.DPDJ00='0' and d.MZDJ00='0' and d.SJDJ00='0' and d.FSDJ00='0' "_sql;
    } else {
        set = u" and b.BYTJID=:BYTJID  "_sql;
        params[u"BYTJID"_s] = f.ConditionSet;
    }
    // Numbered after the drug join, in the order the inner select gave.
    return u" select cast(row_number() over (order by b.XH0000) as numeric) PXXH00,b.* from ("_sql + inner
        + u" ) b,BM_YD0000 d where b.YPNM00=d.YPNM00 "_sql + set + u" order by b.XH0000"_sql;
}

Sql TWardReturnQuery::PrintLinesSql()
{
    // All ids travel as one comma-separated text in :IDS, which the database splits, so the
    // statement is the same for any number of lines.
    return u" select cast(row_number() over (order by b.XH0000) as numeric) PXXH00,b.* from ("
           " select cast(row_number() over (order by "_sql
        + kDefaultOrder + u") as numeric) XH0000,"_sql + kLineColumns
        + u"(select BMMC00 from BM_BMBM00 where BMBH00=a.BQBMBH) BQBMMC "
          " from yf_yzypsq a,bm_bmbm00 b,bm_bmbm00 c where a.yfbmbh=b.bmbh00 and a.DQKS00=c.bmbh00 and a.cxbz00='-' "
          " and a.YPQLPC = any(string_to_array(:IDS, ',')::numeric[])"
          " ) b order by b.XH0000"_sql;
}

Sql TWardReturnQuery::PrintSummarySql()
{
    // Price and ward are part of the grouping. Two lines of 3 and 5 of one drug at one price in
    // one ward become a row of 8; a different price gives a second row.
    return u" select  YPNM00, YPMC00, YPGG00, QLDW00 YPDW00, sum(YPZSL0) YPZSL0,LSDJ00,sum(HJJE00) YPJE00,"
           " (select BMMC00 from BM_BMBM00 where BMBH00=BQBMBH) BQBMMC from yf_yzypsq"
           " where YPQLPC = any(string_to_array(:IDS, ',')::numeric[])"
           " GROUP BY YPNM00,YPMC00,YPGG00,QLDW00,LSDJ00,BQBMBH order by YPNM00"_sql;
}

QString TWardReturnQuery::MakeWorkList(const QStringList& lineIds) const
{
    Transaction tx(db_);
    // The sequence number marks the rows of this list, so several lists can be in TMP_YPQLPC
    // together.
    const QString id = QString::number(GetSequenceNextVal(u"SQ_TMP_YPQLPC_ID0000"_s));
    db_->Execute(u" insert into TMP_YPQLPC(ID0000,YPQLPC) select :ID, x::numeric"
                 " from unnest(string_to_array(:IDS, ',')) x "_sql,
        {{u"ID"_s, id}, {u"IDS"_s, lineIds.join(u',')}});
    tx.Commit();
    return id;
}

void TWardReturnQuery::CountPrints(const QStringList& lineIds, const QString& workListId) const
{
    Transaction tx(db_);
    // A null count is taken as 0, so the first print gives 1, shown by ListSql as 已打印, and the
    // second gives 2, shown as 重制第2次.
    const Sql stamp = u"update YF_YZYPSQ set DYCS00=nvl(DYCS00,0)+1,DYRQ00=to_char(sysdate,'YYYYMMDD'),"
                      "DYSJ00=to_char(sysdate,'HH24:MI:SS') where YPQLPC in "_sql;
    // With a work list the lineIds argument is ignored, and the lines come from the rows stored
    // under that id.
    if (!workListId.isEmpty())
        db_->Execute(stamp + u"(select YPQLPC from TMP_YPQLPC where ID0000=:ID) "_sql, {{u"ID"_s, workListId}});
    else
        db_->Execute(stamp + u"(select x::numeric from unnest(string_to_array(:IDS, ',')) x) "_sql,
            {{u"IDS"_s, lineIds.join(u',')}});
    tx.Commit();
}
