/*
 * Lists ward sheets again, reprints them, and handles decoction fees and the move of lines to a
 * packing machine. The ward tree and the sheet list build on the same filter conditions, and the
 * line list and its patient count share theirs, so each pair selects alike. A reprint checks the
 * choice, raises the print count in its own transaction, and only then calls the reports. Printing
 * and machine calls go through the functions of TSheetRemakeOutside, which a caller can replace;
 * Default connects them to the real ones.
 */
#include "uSheetRemake.h"

#include "Database.h"
#include "uBYJJKManager.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uWardSheetReports.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

namespace {

// A comma list of numbers bound as one parameter.
const Sql kLineIds = u" any(cast(string_to_array(cast(:YPQLPCS as varchar2), ',') as numeric[]))"_sql;
// Sheet numbers are compared as text, unlike the numeric line ids above. The values are joined
// with commas, so none may contain one.
const Sql kSheetIds = u" any(cast(string_to_array(cast(:CKDHS as varchar2), ',') as varchar2[]))"_sql;

// The reports take sheet keys in quotes, while the counting statements bind the bare numbers.
QString Quoted(const QString& sheet)
{
    return u"'"_s + sheet + u"'"_s;
}

// Keeps the order and any duplicates; A1 and A2, once joined with a comma, become 'A1','A2'.
QStringList QuotedAll(const QStringList& sheets)
{
    QStringList quoted;
    for (const QString& s : sheets)
        quoted << Quoted(s);
    return quoted;
}

// The tree's and the list's conditions on the sheets C of the filter.
Sql SheetConditions(const TRemakeFilter& f, QVariantMap& params)
{
    // Writes the condition text and its parameters together, since a placeholder without its value
    // would fail. The text refers to the sheet as C, so the calling statement must use that alias.
    Sql sql;
    if (!f.PatientStay.isEmpty()) {
        sql += u" AND exists ( select m.ckdh00 from yf_yzypsq m where m.ckdh00=C.ckdh00 and m.zyid00 = :PATZYID ) "_sql;
        params[u"PATZYID"_s] = f.PatientStay.toLongLong();
    }
    // No ward is passed as "0", which makes the first half true for every sheet. Ward 12 gives '0'
    // = '12', which is false, and leaves C.CKBMBH = 12 to decide.
    sql += u" AND (('0' = :LOOKUPBQ) or (C.CKBMBH = cast(:LOOKUPBQ2 as numeric))) "_sql;
    params[u"LOOKUPBQ"_s] = f.LookupWard.isEmpty() ? u"0"_s : f.LookupWard;
    // The second copy is cast to a number, so it needs "0" rather than empty text even when no
    // ward is chosen.
    params[u"LOOKUPBQ2"_s] = f.LookupWard.isEmpty() ? u"0"_s : f.LookupWard;
    // Both ends belong to the range. A sheet whose QRRQ00 still holds the placeholder 20991231
    // appears only if the range reaches that date.
    sql += u" AND C.QRRQ00>=:KSRQ00 AND C.QRRQ00<=:JSRQ00 "_sql;
    params[u"KSRQ00"_s] = f.From;
    params[u"JSRQ00"_s] = f.To;
    return sql;
}

} // namespace

TSheetRemakeOutside TSheetRemakeOutside::Default()
{
    TSheetRemakeOutside o;
    o.Report = [](int reportNo, const QStringList& a) {
        // Report 17 has its own function with five separate arguments. value() gives empty text
        // for an argument the list lacks, so a short list does not read past its end.
        if (reportNo == 17)
            PrintDecoctionLabelReport(a.value(0), a.value(1), a.value(2), a.value(3), a.value(4));
        else
            PrintWardSheetReport(reportNo, a);
    };
    o.DecoctionLabelsForSheet = [](const QString& sheet) { PrintDecoctionLabelsForSheet(sheet); };
    o.MachineTakesSheets = [] {
        // The manager can be null, so it is tested before its members are used. Both its inpatient
        // switch and its list of pharmacies must admit the current department.
        TgtBYJJKManager* manager = FrameMachineManager();
        return manager && manager->IsInpatientEnabled()
            && InCommaList(manager->DSFBYJK_YFBMBH, QString::number(CurDeptNo));
    };
    o.SendWardPackingEvent = [](const QString& sheet) {
        // No manager answers -1, which MoveToPackingMachine treats like a failed hand-over, as it
        // does any negative result.
        TgtBYJJKManager* manager = FrameMachineManager();
        return manager ? manager->SendWardPackingEvent(sheet, false) : -1;
    };
    // The leading :: is needed: inside this member function the plain name would find the field of
    // the same name instead of the global function. The next assignment needs it for the same
    // reason.
    o.WriteFullIngredientInterface = [](const QString& sheet) { ::WriteFullIngredientInterface(sheet); };
    o.WriteDecoctionInterface = [](const QString& sheet) { ::WriteDecoctionInterface(sheet); };
    return o;
}

// Each pharmacy kind keeps the layouts it knows and falls back to its own default: "3" becomes "0"
// under kind "2" but "1" under kind "3". Another kind gets empty text, which the reprint methods
// take as no detail report.
QString RemakeDetailLayout(const QString& pharmacyKind, const QString& mxdyhz)
{
    if (pharmacyKind == u"2"_s)
        return mxdyhz == u"1"_s || mxdyhz == u"2"_s ? mxdyhz : u"0"_s;
    if (pharmacyKind == u"3"_s)
        return mxdyhz == u"0"_s || mxdyhz == u"2"_s ? mxdyhz : u"1"_s;
    return {};
}

// The condition name decides first. Otherwise receiver kind "9" gives "0" whatever the parameter
// says, and other kinds get "1" only when the parameter is "Y".
QString RemakeSummaryFlag(const QString& conditionName, const QString& receiverKind)
{
    if (conditionName == u"科室摆药"_s)
        return u"1"_s;
    return receiverKind != u"9"_s && GetSysParam(u"YF_WBYKSZYBYDY"_s, u"N"_s) == u"Y"_s ? u"1"_s : u"0"_s;
}

// Sheets are grouped by ward inside and sorted by PXXH00 outside. A ward without a matching sheet
// yields no entry, as the counts start from the sheets.
QList<TRemakeWard> RemakeWards(const TRemakeFilter& filter)
{
    QVariantMap params {{u"YFBMBH"_s, filter.PharmacyNo}};
    Sql sql = u"SELECT BQBMBH BMBH00,BMMC00,SL0000 from (select C.CKBMBH BQBMBH,B.BMMC00,B.PXXH00,count(1) SL0000 "
              "FROM YF_YPCKD0 C,BM_BMBM00 B WHERE C.YFBMBH=:YFBMBH AND C.CKBMBH=B.BMBH00 AND C.CKLXBH='03' "_sql;
    // With returns hidden, a sheet needs at least one line whose CXBZ00 is something other than
    // '-'; a sheet made up of return lines alone drops out.
    if (!filter.ShowReturns)
        sql += u" AND exists (select 1 from yf_yzypsq where ckdh00=C.ckdh00 and cxbz00<>'-') "_sql;
    sql += SheetConditions(filter, params);
    sql += u" group by C.CKBMBH,B.BMMC00,B.PXXH00) w order by PXXH00,BQBMBH,BMMC00"_sql;
    auto q = OpenNewQuery(sql, params);
    QList<TRemakeWard> wards;
    for (q->First(); !q->Eof(); q->Next())
        wards << TRemakeWard {q->FieldByName(u"BMBH00"_s).AsString(), q->FieldByName(u"BMMC00"_s).AsString(),
            q->FieldByName(u"SL0000"_s).AsString()};
    return wards;
}

// Builds the statement in pieces and opens it on the caller's query. Parameters are added only
// along with the piece that uses them, so text and map have to be changed together.
void OpenRemakeSheets(Query* sheets, const TRemakeFilter& f)
{
    QVariantMap params {{u"YFBMBH"_s, f.PharmacyNo}};
    Sql sql
        = u"SELECT 0 XZ0000,C.CKDH00,C.FYDLXH,C.CKBMBH as BQBMBH,B.BMMC00,B.BMXZ00,C.DJZT00,"
          "case C.DJZT00 when '0' then '待调剂' when '1' then '待核发' when '2' then '待领药' when '3' then '已领药' "
          "when '4' then '已退药' else '其他' end DJZTMC,"_sql;
    // Both branches give the same four column names, so readers of the result need not know the
    // mode. In the per-patient case each value comes from the line with the lowest YPQLPC; a sheet
    // shared by several patients would show just that one.
    if (f.PerPatient)
        sql += u" (select bb.CH0000 from yf_yzypsq bb where bb.ckdh00=C.ckdh00 order by bb.ypqlpc limit 1) CH0000,"
               " (select zz.XM0000 from yf_yzypsq bb, ZY_BRXXB0 zz where bb.ckdh00=C.ckdh00 and zz.ZYID00=bb.ZYID00"
               " order by bb.ypqlpc limit 1) BRXM00,"
               " (select zz.XB0000 from yf_yzypsq bb, ZY_BRXXB0 zz where bb.ckdh00=C.ckdh00 and zz.ZYID00=bb.ZYID00"
               " order by bb.ypqlpc limit 1) XB0000,"
               " (select substr(Trim(SF_XT_CSRQTONL(zz.CSRQ00)),1,8) from yf_yzypsq bb, ZY_BRXXB0 zz"
               " where bb.ckdh00=C.ckdh00 and zz.ZYID00=bb.ZYID00 order by bb.ypqlpc limit 1) NL0000,"_sql;
    else
        sql += u" ' ' CH0000,' ' BRXM00,' ' XB0000,' ' NL0000,"_sql;
    // 20991231 stands for a date not yet set and is shown as blank. DYCS00 is the count raised by
    // the reprints: 0 or null reads 未打印, 1 reads 已打印, and 3 reads 重制第3次.
    sql += u" decode(C.QRRQ00,'20991231',' ',C.QRSJ00||' '||C.QRRQ00) FYRQSJ,"
           " decode(C.TJRQ00,'20991231','',C.TJSJ00||' '||C.TJRQ00) TJRQSJ,"
           " decode(C.HDRQ00,'20991231','',C.HDSJ00||' '||C.HDRQ00) HDRQSJ,"
           " substr(SF_YF_ZYCZLYXX(C.CKDH00,1),1,50) LYRQSJ,"
           " substr(SF_YF_ZYCZLYXX(C.CKDH00,0),1,50) LYRXM0,"
           " (select bb.LYSJ00||' '||bb.LYRQ00 from yf_yzypsq bb where bb.ckdh00=C.ckdh00 and"
           " nvl(bb.LYRQ00,'20991231')<>'20991231' order by bb.ypqlpc limit 1) JSRQ00,"
           " substr(SF_YF_ZYCZFYSJ(C.CKDH00),1,20) FYRQSJ1,"
           " (select ZWXM00||'/'||XKH000 from BM_YGBM00 where C.QRR000=YGBH00) QRRXM0,"
           " (select ZWXM00||'/'||XKH000 from BM_YGBM00 where C.TJR000=YGBH00) TJRXM0,"
           " (select ZWXM00||'/'||XKH000 from BM_YGBM00 where C.HDR000=YGBH00) HDRXM0,"
           " nvl(C.DYCS00,0) DYCS00,case nvl(C.DYCS00,0) when 0 then '未打印' when 1 then '已打印' else "
           "'重制第'||C.DYCS00||'次' end DYZT00,"
           " (select t.MC0000 from yf_bytj00 t where t.id0000=C.bytjid) BYTJMC,"
           " (select t.MXDYHZ from yf_bytj00 t where t.id0000=C.bytjid) MXDYHZ,"
           " case when exists (select 1 from yf_yzypsq bb where bb.ckdh00=C.ckdh00 and bb.YZXZ00 in ('1','2'))"
           " then '包含手麻药品' end SFSSMZ,"
           // A returned sheet sorts beside the sheet whose lines it returns.
           " case when C.DJZT00='4' then nvl((select s.CKDH00 from yf_yzypsq s where s.YPQLPC ="
           " (select f.CXPCID from yf_yzypsq f where f.ckdh00=C.ckdh00 order by f.ypqlpc limit 1)), C.CKDH00)"
           " else C.CKDH00 end PXDH00,"
           " (select k.BMMC00 from yf_yzypsq bb, BM_BMBM00 k where bb.ckdh00=C.ckdh00 and k.BMBH00=bb.DQKS00"
           " order by bb.ypqlpc limit 1) DQKSMC,"
           " (select y.ZWXM00 from yf_yzypsq bb, BM_YGBM00 y where bb.ckdh00=C.ckdh00 and y.YGBH00=bb.SHR000"
           " order by bb.ypqlpc limit 1) SHR000,"
           " (select bb.SHSJ00||' '||bb.SHRQ00 from yf_yzypsq bb where bb.ckdh00=C.ckdh00 order by bb.ypqlpc"
           " limit 1) SHRQSJ,"
           " (select sum(round(a.YPZSL0*a.LSDJ00,2)) from yf_yzypsq a where a.ckdh00=C.ckdh00) HJJE00,"
           " SF_YF_GETZYZTS(c.ckdh00) ZYZJS0 "
           " from YF_YPCKD0 C, BM_BMBM00 B"
           " where  C.YFBMBH=:YFBMBH  AND C.CKBMBH=B.BMBH00 AND C.CKLXBH='03' "_sql;
    sql += SheetConditions(f, params);
    // Narrows the list to the ward picked in the tree, on top of the ward condition already in the
    // filter.
    if (!f.NodeWard.isEmpty()) {
        sql += u" AND C.CKBMBH=:BQBMBH "_sql;
        params[u"BQBMBH"_s] = f.NodeWard.toLongLong();
    }
    // The sets arrive as one comma list and are compared as numbers, so "4,9" leaves out the
    // sheets of sets 4 and 9.
    if (!f.AdmixtureSets.isEmpty()) {
        sql += u" and not (C.BYTJID = any(cast(string_to_array(cast(:JPTJ as varchar2), ',') as numeric[]))) "_sql;
        params[u"JPTJ"_s] = f.AdmixtureSets;
    }
    // DecoctionHidden asks for a line with ZYDJS0 of 0 or null. While returns are hidden, one and
    // the same line must meet both that and the CXBZ00 test, which is why they share one exists.
    if (!f.ShowReturns) {
        if (f.DecoctionHidden)
            sql += u" AND exists (select 1 from yf_yzypsq where ckdh00=C.ckdh00 and cxbz00<>'-' and nvl(zydjs0,0) = 0 ) "_sql;
        else
            sql += u" AND exists (select 1 from yf_yzypsq where ckdh00=C.ckdh00 and cxbz00<>'-') "_sql;
        sql += u" order by C.DJZT00,C.FYDLXH desc,C.CKDH00 desc"_sql;
    } else {
        if (f.DecoctionHidden)
            sql += u" AND exists (select 1 from yf_yzypsq where ckdh00=C.ckdh00 and nvl(zydjs0,0) = 0 ) "_sql;
        // PXDH00 gives a returned sheet the number of its source: a return of sheet 100 sorts
        // under 100 even if its own number is 180. If no source line is found, its own number is
        // used.
        sql += u" order by PXDH00 desc,FYRQSJ"_sql;
    }
    OpenQuerySQL(sheets, sql, params);
}

namespace {

// Shared by the line list and the patient count, so that both look at the same lines. It relies on
// the aliases Q, A and K, and it carries the joins between them, so leaving it out would multiply
// the rows.
Sql LineConditions(const QString& patientStay, QVariantMap& params, const QString& sheet)
{
    Sql sql = u" Q.ZYID00 = A.ZYID00 and Q.QLZT00 in ('2','4','5','6') AND Q.THBZ00='0' AND Q.CKDH00 = :CKDH00 "
              " and Q.YPNM00=K.YPNM00 "_sql;
    params[u"CKDH00"_s] = sheet;
    if (!patientStay.isEmpty()) {
        sql += u" and Q.zyid00 = :PATZYID "_sql;
        params[u"PATZYID"_s] = patientStay.toLongLong();
    }
    return sql;
}

// The collector and time of a delivery batch of an admixture line: the log's delivery ('6') of the line's
// admixture row of that batch, when the line's batches hold the digit.
Sql BatchDelivery(int batch)
{
    // The index runs from 0 to 4 while the batches are digits from '1' to '5': index 0 reads batch
    // '1' into LYR001 and LYSJ01. The three arrays must stay equally long and in step.
    static const Sql who[] = {u"LYR001"_sql, u"LYR002"_sql, u"LYR003"_sql, u"LYR004"_sql, u"LYR005"_sql};
    static const Sql when[] = {u"LYSJ01"_sql, u"LYSJ02"_sql, u"LYSJ03"_sql, u"LYSJ04"_sql, u"LYSJ05"_sql};
    static const Sql digit[] = {u"'1'"_sql, u"'2'"_sql, u"'3'"_sql, u"'4'"_sql, u"'5'"_sql};
    const Sql log = u" from yf_jpmxyz j, YF_JPLZJL l, BM_YGBM00 y where j.YPQLPC=Q.YPQLPC and j.PSPC00="_sql
        + digit[batch]
        + u" and l.JPMXID=j.LSH000 and l.CZLX00='6' and y.YGBH00=l.CZR000 and instr(nvl(Q.PSPC00,' '),"_sql
        + digit[batch] + u")>0 order by l.ID0000 desc limit 1)"_sql;
    // Name and time use the same source text, including its newest-first order and limit, so both
    // come from the same log row. The piece ends with a comma and must be followed by another
    // column.
    return u" (select y.ZWXM00"_sql + log + u" "_sql + who[batch] + u", (select l.CZSJ00||' '||l.CZRQ00"_sql + log
        + u" "_sql + when[batch] + u","_sql;
}

} // namespace

void OpenRemakeLines(Query* lines, const QString& sheet, const QString& patientStay)
{
    // LineConditions fills this map while the statement is put together, so the query can be
    // opened only afterwards. In the statement, TYBZ00 is '0' with neither a returned quantity nor
    // a return line, '2' once a return line has a real JZRQ00, and '1' in between.
    QVariantMap params;
    Sql sql
        = u"select '0' FLAG00,Q.YPQLPC,Q.CH0000,Q.ZYH000,A.BRID00,A.XM0000 BRXM00,Q.YZID00,Q.YYRQ00,"
          " case when nvl(K.WZDJ00,'0')<>'0' then '高危' else '普通' end SFGW00,"
          " Q.YPMC00,Q.YPGG00,Q.PSPC00,"
          " case when Q.CSL000 < 1 then to_char(Q.CSL000,'FM99990.99999') else to_char(Q.CSL000) end::varchar2"
          "||Q.JLDW00 JL0000,"
          " Q.YPYFMC YYFF00,Q.PCMC00,"
          " substr(SF_YF_YPSLZH(Q.YPZSL0*Q.ZHL000,Q.YPNM00,3),1,50) YPSL00,"
          " round(Q.YPZSL0*Q.LSDJ00,2) YPJE00,"
          " case when nvl(Q.ZCXSL0,0)=0 then null else Q.ZCXSL0||Q.QLDW00 end TYSL00,"
          " decode(Q.CLBZ00,'0','长嘱','1','短嘱','') CQLS00,"
          " (select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00=Q.YSGZH0) YSXM00,"
          " Q.JLDW00,Q.QLDW00,"
          " case when K.YPCZFL='2' then '全成分' when K.YPCZFL='1' then '颗粒' else decode(K.LBBH00,'0','西药',"
          "'1','中成药','2','中草药','') end CZFLMC,"
          " case when K.YPCZFL='2' then '5' when K.YPCZFL='1' then '4' else K.LBBH00 end CZFLBH,"
          " case when nvl(Q.ZCXSL0,0)=0 and not exists (select 1 from yf_yzypsq t where t.CXPCID=Q.YPQLPC)"
          " then '0' when exists (select 1 from yf_yzypsq t where t.CXPCID=Q.YPQLPC and"
          " nvl(t.JZRQ00,'20991231')<>'20991231') then '2' else '1' end TYBZ00,"
          " case Q.BYTJ00 when '0' then '手工' when '2' then '静配' when '3' then '干预为手工' else"
          " case when Q.BYTJ00 is null then '' else Q.BYTJ00||'号包药机' end end BYTJMC,"
          " (select m.YZNR01 from BQ_YPYZMX m where m.YZMXID=Q.YZMXID) YZNR01,"
          " nvl(Q.ZYDJS0,0) ZYDJS0, K.YPCZFL,"
          " substr(Q.SRRQ00,1,4)::varchar2||'-'||substr(Q.SRRQ00,5,2)::varchar2||'-'||substr(Q.SRRQ00,7,2)::varchar2"
          "||' '||Q.SRSJ00 TQRQSJ,"
          " nvl(Q.ZYTS00,0) ZYTS00,"
          " decode(Q.YZXZ00,'1','手术医嘱','2','麻醉医嘱','') SSMZBZ, Q.CXBZ00,"_sql;
    // Adds ten columns, a name and a time for each of five batches. PSJG00 has to come after them
    // because the last piece ends with a comma.
    for (int batch = 0; batch < 5; ++batch)
        sql += BatchDelivery(batch);
    sql += u" substrb(SF_YF_YPPSJG(Q.YZID00,Q.ZYID00,Q.SRRQ00,Q.SRSJ00),1,120) PSJG00"
           " from YF_YZYPSQ Q, BM_YD0000 K, ZY_BRXXB0 A where "_sql
        + LineConditions(patientStay, params, sheet) + u" order by Q.CH0000,Q.YYRQ00,Q.YZID00,Q.YZMXID"_sql;
    OpenQuerySQL(lines, sql, params);
}

// Counts a patient once however many lines they have on the sheet, and gives 0 if no line matches.
int RemakeLinePatients(const QString& sheet, const QString& patientStay)
{
    QVariantMap params;
    const Sql sql = u"select count(distinct Q.ZYID00) from YF_YZYPSQ Q, BM_YD0000 K, ZY_BRXXB0 A where "_sql
        + LineConditions(patientStay, params, sheet);
    return QueryFirstValueByParams(sql, params).toInt();
}

TSheetReprint::TSheetReprint(const TSheetRemakeOutside& outside)
    : outside_(outside)
{ }

// A null count is taken as 0, so the first print gives 1. The change is committed here, before a
// report is called.
void TSheetReprint::CountSheet(const QString& sheet)
{
    Transaction tx;
    Query q(u"update yf_ypckd0 set dycs00=nvl(dycs00,0)+1 where ckdh00=:CKDH00"_sql);
    q.ParamByName(u"CKDH00"_s).SetAsString(sheet);
    q.ExecSQL();
    tx.Commit();
}

// A sheet goes up by one however many of its lines are ticked: three lines of one sheet add 1, not
// 3, because the update touches each sheet row once.
void TSheetReprint::CountSheetsOfLines(const QStringList& lines)
{
    Transaction tx;
    Query q(u"update yf_ypckd0 set dycs00=nvl(dycs00,0)+1 where ckdh00 in (select distinct ckdh00 from yf_yzypsq"
            " where ypqlpc ="_sql
        + kLineIds + u")"_sql);
    q.ParamByName(u"YPQLPCS"_s).SetAsString(lines.join(u','));
    q.ExecSQL();
    tx.Commit();
}

// Raises all the sheets in one statement, so they are counted together or not at all. A number
// listed twice still adds 1.
void TSheetReprint::CountSheets(const QStringList& sheets)
{
    Transaction tx;
    Query q(u"update yf_ypckd0 set dycs00=nvl(dycs00,0)+1 where ckdh00 ="_sql + kSheetIds);
    q.ParamByName(u"CKDHS"_s).SetAsString(sheets.join(u','));
    q.ExecSQL();
    tx.Commit();
}

// False means that nothing was counted or printed. True means the choice was accepted, even where
// the pharmacy kind has no detail layout and that report is left out.
bool TSheetReprint::ReprintSheet(const TRemakeSheet& sheet, const TReprintChoice& c) const
{
    if (!c.Summary && !c.Detail && !c.Serial) {
        ShowTip(u"请选择打印类型(汇总、明细、流水号)！"_s);
        return false;
    }
    if (!c.Whole && c.TickedLines.isEmpty()) {
        ShowTip(u"请选择摆药单据！"_s);
        return false;
    }
    // The key kind tells the report how to read the keys: "0" goes with one quoted sheet number,
    // "1" with bare line ids such as 5,8. The two must be changed together.
    const QString keyKind = c.Whole ? u"0"_s : u"1"_s;
    const QString keys = c.Whole ? Quoted(sheet.Number) : c.TickedLines.join(u',');
    if (c.Whole)
        CountSheet(sheet.Number);
    else
        CountSheetsOfLines(c.TickedLines);
    // Kind and summary flag travel as one argument, for example "3|1".
    const QString kindAndFlag = c.PharmacyKind + u"|"_s + RemakeSummaryFlag(sheet.ConditionName, sheet.ReceiverKind);
    if (c.Detail) {
        const QString layout = RemakeDetailLayout(c.PharmacyKind, sheet.Mxdyhz);
        if (!layout.isEmpty())
            outside_.Report(6, {keyKind, layout, keys, c.Mode, u"1"_s, c.CurrentLineClass, c.SortValue});
    }
    if (c.Summary)
        outside_.Report(7, {keyKind, u"0"_s, keys, c.Mode, kindAndFlag});
    // The serial report takes the whole sheet even when only some lines are ticked.
    if (c.Serial)
        outside_.Report(12, {Quoted(sheet.Number), c.Mode, kindAndFlag});
    // The question comes last, so the user is asked only if the parameter, the pharmacy kind and
    // the condition name all call for the label.
    if (GetSysParam(u"YF_SFQYZYBYJ"_s, u"N"_s) == u"Y"_s && c.PharmacyKind == u"3"_s
        && sheet.ConditionName.contains(u"代配"_s) && ConfirmYesNo(u"是否打印药房_配送标签？"_s, 1))
        outside_.Report(27, {sheet.Number, c.HostMode, c.PharmacyKind});
    return true;
}

// Prints several whole sheets as one run with key kind "2". The layout and summary flag come from
// the current sheet and apply to the whole run, whatever sets the other sheets belong to.
bool TSheetReprint::ReprintSheets(const QStringList& sheets, const TRemakeSheet& current, const TReprintChoice& c) const
{
    if (!c.Summary && !c.Detail) {
        ShowTip(u"请选择打印类型(汇总、明细)！"_s);
        return false;
    }
    // Ticked lines cannot be combined with a run over several sheets; the method leaves without a
    // message, before anything is counted.
    if (!c.Whole)
        return false;
    if (sheets.isEmpty()) {
        ShowMsg(u"请先勾选要重制的单据"_s);
        return false;
    }
    CountSheets(sheets);
    const QString keys = QuotedAll(sheets).join(u',');
    if (c.Detail) {
        const QString layout = RemakeDetailLayout(c.PharmacyKind, current.Mxdyhz);
        if (!layout.isEmpty())
            outside_.Report(6, {u"2"_s, layout, keys, c.Mode, u"1"_s, c.CurrentLineClass, c.SortValue});
    }
    // The flag here follows the condition name alone; the receiver kind and the system parameter
    // that RemakeSummaryFlag reads play no part.
    if (c.Summary)
        outside_.Report(7,
            {u"2"_s, u"0"_s, keys, c.Mode,
                c.PharmacyKind + u"|"_s + (current.ConditionName == u"科室摆药"_s ? u"1"_s : u"0"_s)});
    return true;
}

QString DecoctionFeeCharged(const QString& order)
{
    return QueryFirstValueByParam(u"select sf_yf_getsfsdjf(2,:YZID00) from dual"_sql, u"YZID00"_s, order);
}

// Runs the fee procedure inside a transaction held here, and hands back its flag and message for
// the caller to judge.
TFeeAnswer RunDecoctionFee(const QString& opFlag, const QString& order, int operatorNo, qint64 deptNo)
{
    Transaction tx;
    StoredProc proc(u"SP_YF_ZYDJSTF"_s);
    proc.ClearParams();
    proc.ParamByName(u"POPFLAG"_s).SetAsString(opFlag);
    proc.ParamByName(u"PCFLSH0"_s).SetAsString(order);
    proc.ParamByName(u"PCZY000"_s).SetAsInteger(operatorNo);
    proc.ParamByName(u"PCZYKS0"_s).SetAsInteger(deptNo);
    // With "N" the commit is left to this function, which makes it depend on the flag below.
    proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
    proc.ExecProc();
    // The flag is trimmed so that a padded "1 " still counts as success.
    TFeeAnswer answer {proc.ParamByName(u"PZXCGBZ"_s).AsString().trimmed(), proc.ParamByName(u"PTSXX00"_s).AsString()};
    // With another flag the transaction ends without a commit, while the procedure's message is
    // still returned.
    if (answer.Flag == u"1"_s)
        tx.Commit();
    return answer;
}

// Moves lines in up to two steps. An ordinary machine number is written and committed at once. For
// machine "9" with an outside machine ready, the lines first take the interim mark 'a', the sheet
// is handed over, and the mark then becomes '9' on success or '0' on failure.
TMachineMove MoveToPackingMachine(
    const QStringList& lines, const QString& machine, const QString& sheet, const TSheetRemakeOutside& outside)
{
    TMachineMove move;
    // The function is tested before it is called, since calling an empty std::function throws.
    const bool outsideMachine = machine == u"9"_s && outside.MachineTakesSheets && outside.MachineTakesSheets();
    {
        Transaction tx;
        Query q(u"Update YF_YZYPSQ set BYTJ00=:BYTJ00 where YPQLPC=:YPQLPC"_sql);
        // One prepared statement serves every line, and Count goes up once per line given, not per
        // row changed.
        for (const QString& line : lines) {
            q.ParamByName(u"BYTJ00"_s).SetAsString(outsideMachine ? u"a"_s : machine);
            q.ParamByName(u"YPQLPC"_s).SetAsString(line);
            q.ExecSQL();
            ++move.Count;
        }
        // An empty list leaves before the commit and before a hand-over, with both hand-over marks
        // untouched.
        if (move.Count == 0)
            return move;
        // Committed, and the block closed, before the machine is called, so no transaction of this
        // function stays open during that call.
        tx.Commit();
    }
    if (!outsideMachine)
        return move;
    move.HandedOver = true;
    move.HandOverFailed = outside.SendWardPackingEvent(sheet) < 0;
    Transaction tx;
    // Finds the lines by sheet and interim mark, not by the list given. The lines must therefore
    // belong to this sheet; one from another sheet would keep 'a'.
    Query settle(move.HandOverFailed
            ? u" update YF_YZYPSQ set BYTJ00 = '0' where BYTJ00 = 'a' and CKDH00 = :CKDH00"_sql
            : u" update YF_YZYPSQ set BYTJ00 = '9' where BYTJ00 = 'a' and CKDH00 = :CKDH00"_sql);
    settle.ParamByName(u"CKDH00"_s).SetAsString(sheet);
    settle.ExecSQL();
    tx.Commit();
    return move;
}
