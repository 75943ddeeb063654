/*
 * Prints prescriptions as fixed-column text or through a template report fed by two SQL
 * statements, and drug-borrowing slips as text. The ByMode functions read the configured mode and
 * choose the route. The prescription text routines run one query joining header and lines, loop
 * over its rows, then return to the last row for total and footer; a decoction slip, when due,
 * goes into the same output before it is closed. The template route puts the prescription number
 * into the work table yf_cflsh0 for its views and then calls a replaceable report function.
 */
#include "uPrescriptionTextSlips.h"

#include "uYFPubFunction.h"

#include "Database.h"
#include "Unit_TplReport.h"
#include "uCurrency.h"
#include "uDLLDM.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uTextPortPrinter.h"
#include "uTextRules.h"
#include "uTextSlipFormat.h"
#include "ufrmMessage.h"

#include <optional>

using namespace Qt::StringLiterals;
using namespace slip;

namespace {

// A field of the current row untrimmed (doses and decoctions, the usage of the decoction slip).
QString U(Query& q, const QString& name)
{
    // An empty result gives an empty string, so the slips can build their labels without checking
    // for a row first.
    return q.IsEmpty() ? QString() : q.FieldByName(name).AsString();
}
// The patient's sex as words; a text the row already gives stays.
QString Sex(Query& q)
{
    const QString code = T(q, u"XB0000"_s);
    return code == u"1"_s || code == u"2"_s ? GetSexText(code) : code;
}
// Builds the drug column from mark, name and specification: name "A" and specification "B" give
// "#A/B", or "A/B" when YBLB00 is "7". An empty YBLB00 gets the mark too, since only "7"
// suppresses it.
QString DrugText(Query& q)
{
    return (T(q, u"YBLB00"_s) != u"7"_s ? u"#"_s : QString()) + T(q, u"YPMC00"_s) + u'/' + T(q, u"YPGG00"_s);
}

// Both tests must hold: a ZYDJS0 above zero on a prescription of another class brings neither a
// fee lookup nor a decoction slip. Each text routine asks once and uses the answer for both the
// total line and the slip, which keeps the two in step.
bool HerbalWithDecoction(Query& q)
{
    return T(q, u"YPDLBH"_s) == u"2"_s && D(q, u"ZYDJS0"_s) > 0;
}

// The charge line that billed the decoction, from SF_FYMX00 or ZY_FYMX00.
QString DecoctionFee(bool inpatient, Query& q, const QString& CFLSH0)
{
    // A table name cannot be a bound parameter, so it is picked from two literals; the values are
    // all bound.
    const Sql table = inpatient ? u"ZY_FYMX00"_sql : u"SF_FYMX00"_sql;
    auto fee = OpenNewQuery(u"Select HJJE00 from "_sql + table
            + u" where DJH000=:DJH000 AND XMBH00=:XMBH00 AND BEIZHU=:CFLSH0 AND CXBZ00='Z'"_sql,
        {{u"DJH000"_s, T(q, u"FJFDJH"_s)}, {u"XMBH00"_s, GetSysParam(u"YF_ZYJYF_SFDM"_s, u"2810"_s)},
            {u"CFLSH0"_s, CFLSH0}});
    // No matching charge line counts as a zero fee, not as an error, and the slip still prints:
    // "0.00" for an inpatient, "0" for an outpatient. If several lines match, only the first row
    // is read.
    if (fee->IsEmpty())
        return inpatient ? u"0.00"_s : u"0"_s;
    return QString::fromLatin1(F(0, fee->FieldByName(u"HJJE00"_s).AsFloat()));
}

// "药费:…  代煎费:…" for a herbal prescription with decoction, else "合计金额:…".
QString TotalText(Query& q, bool decoction, const QString& fee)
{
    const QString amount = QString::fromLatin1(F(0, D(q, u"CFZJE0"_s)));
    // The fee stands beside the amount and is not added to it: CFZJE0 50 and a fee of 6 print as
    // two figures, not as 56.
    if (decoction)
        return u"药费:"_s + amount + u"  代煎费:"_s + fee;
    return u"合计金额:"_s + amount;
}

QString NowText()
{
    return GetServerDateDisplay() + u' ' + GetServerTimeText();
}

// The line count of a pre-printed form, checked before the first byte goes out.
int FormLineCount()
{
    const QString text = GetSysParam(u"YF_MZCFTDHS"_s, u"14"_s);
    try {
        const int n = TextToInt(text);
        if (n > 0)
            return n;
    } catch (const ConvertError&) { }
    // Text that is no number and a number below 1 both end here: "abc" through the caught
    // ConvertError, "0" through the failed test above. No return follows, so the function relies
    // on ShowErrorAbort not coming back.
    ShowErrorAbort(u"系统参数YF_MZCFTDHS（处方单每页行数）的值“"_s + text + u"”不是正整数，处方没有打印！"_s);
}

// Selects the patient line and footer of the decoction slip. Only Inpatient uses a left margin and
// shows admission number and bed; the two outpatient members differ in column widths and in
// whether the time follows the print date.
enum class DecoctionMember { Inpatient, OutpatientPlain, OutpatientForm };

// Appends the slip to an output that the caller has created and will close. It reads the current
// row of q, so the caller must have moved to a real row first; both callers do so with Last(). The
// fee comes in as finished text because the caller has already looked it up for the total line.
void WriteDecoctionSlip(TPortFile& out, Query& q, DecoctionMember member, int margin, const QString& fee)
{
    const bool inpatient = member == DecoctionMember::Inpatient;
    const bool form = member == DecoctionMember::OutpatientForm;
    const int m = inpatient ? margin : 0;
    const QString age = GetAgeText(T(q, u"CSRQ00"_s));
    out.WriteLine(R(50, L(32, PrintHospitalName + u"中药代煎单"_s)));
    out.Feed(1);
    if (inpatient)
        WriteRow(out,
            Row(m)
                .L(15, u"住院号:"_s + T(q, u"ZYH000"_s))
                .L(10, u"床号:"_s + T(q, u"CH0000"_s))
                .L(15, u"姓名:"_s + T(q, u"BRXM00"_s))
                .L(7, u"性别:"_s + Sex(q))
                .L(8, u"年龄:"_s + age)
                .R(15, u"处方号:"_s + T(q, u"CFLSH0"_s)));
    else if (form)
        WriteRow(out,
            Row()
                .L(10, u"挂号号:"_s + T(q, u"GHH000"_s))
                .L(12, u"姓名:"_s + T(q, u"BRXM00"_s))
                .L(8, u"性别:"_s + Sex(q))
                .L(10, u"年龄:"_s + age)
                .R(15, u"处方号:"_s + T(q, u"CFLSH0"_s)));
    else
        WriteRow(out,
            Row()
                .L(15, u"挂号号:"_s + T(q, u"GHH000"_s))
                .L(15, u"姓名:"_s + T(q, u"BRXM00"_s))
                .L(10, u"性别:"_s + Sex(q))
                .L(10, u"年龄:"_s + age)
                .R(20, u"处方号:"_s + T(q, u"CFLSH0"_s)));
    WriteRow(out,
        Row(m)
            .L(15, u"代煎剂数:"_s + U(q, u"ZYDJS0"_s))
            .L(25, u"代煎费:"_s + fee)
            .L(30, u"用法:"_s + U(q, u"YYFF00"_s)));
    out.WriteLine(ML(m, 70, u"服药时间:"_s));
    out.WriteLine(inpatient ? ML(m, 70, u"备注:"_s) : G(u"备注:"_s));
    out.Feed(1);
    if (form)
        WriteRow(out,
            Row()
                .L(10, u"医师:"_s + T(q, u"YSXM00"_s))
                .L(10, u"调剂:"_s)
                .L(8, u"煎药:"_s)
                .R(25, u"打印日期:"_s + GetServerDateDisplay()));
    else
        WriteRow(out,
            Row(m)
                .L(13, u"医师:"_s + T(q, u"YSXM00"_s))
                .L(13, u"调剂:"_s)
                .L(13, u"煎药:"_s)
                .R(31, u"打印日期:"_s + NowText()));
}

// Shared body of the plain and the pre-printed outpatient slip; form picks the layout, and
// PageFlag acts only there. The joins to the lines and to VW_YF_BRJBXX are inner joins, so a
// prescription missing from either gives no rows, while the left joins let missing drug or staff
// records through with empty fields. Lines are limited to SFZBY0='N' and sorted by ZB0000 first,
// so that equal values stay together.
void PrintOutpatientSlip(
    bool form, const QString& CFLSH0, const QString& Narcotic, const QString& Reprint, const QString& PageFlag)
{
    // The plain slip has no line limit, so a bad YF_MZCFTDHS stops only the form print.
    const int lineCount = form ? FormLineCount() : 0;
    // Here "2" marks a reprint as well as "1"; the inpatient text print accepts only "1". The flag
    // changes the title, adds the stored dispensing date to the total line and relabels the footer
    // date.
    const bool reprint = Reprint == u"1"_s || Reprint == u"2"_s;

    // A line whose drug row is missing still prints: the drug table is joined on the side. Texts are
    // joined with concat, which skips an empty (NULL) part where || of trimmed texts would give NULL.
    auto q = OpenNewQuery(u"SELECT C.CFLSH0,C.GHH000,C.BRXM00,C.XB0000,H.BRLBMC,H.BRBLH0,"
                          "C.CSRQ00,C.YSXM00,C.ZYTS00,C.BZMC00,C.BRDZ00,D.EYPMC0,"
                          "C.SRRQ00,C.JZRQ00,C.CFZJE0,C.CFZT00,C.YPDLBH,"
                          "C.DJH000,C.FYRQ00,C.FYSJ00,C.ZYDJS0,C.FJFDJH,"
                          "concat(C.BCCFH0,TRIM(C.BZ0000)) AS BZ0000,Y.XKH000,G.XKH000 FHRXKH,"
                          "X.YPMC00,X.YPGG00,X.LSDJ00,X.YPZSL0,X.CFDW00,X.PCMC00,X.YBLB00,"
                          "concat(DECODE(SUBSTR(trim_scale(X.CSL000)::varchar,1,1),'.','0',''),trim_scale(X.CSL000),"
                          "'(',trim(X.JLDW00),')') AS DJL000,"
                          "concat(TRIM(X.YFSMMC),TRIM(X.YPYFMC),TRIM(X.XMYFMC)) as YYFF00,"
                          "concat(trim_scale(X.YYSJ00),TRIM(X.YYSJDW)) AS YYTS00,X.ZB0000,"
                          "SF_YF_EXROUND(X.YPZSL0*X.LSDJ00,:MODE,:DIGITS) AS C_YPJE"
                          " FROM YF_MZCF00 C join YF_MZCFMX X on C.CFLSH0=X.CFLSH0"
                          " join VW_YF_BRJBXX H on C.BRID00=H.BRID00"
                          " left join BM_YD0000 D on D.YPNM00=X.YPNM00"
                          " left join BM_YGBM00 Y on C.FYR000=Y.YGBH00"
                          " left join BM_YGBM00 G on C.FHR000=G.YGBH00"
                          " WHERE C.CFLSH0=:CFLSH0 AND X.SFZBY0='N'"
                          " ORDER BY X.ZB0000,X.CFID00"_sql,
        {{u"CFLSH0"_s, CFLSH0}, {u"MODE"_s, int(RxLineRoundMode)}, {u"DIGITS"_s, int(RxLineAmountDigits)}});
    // Created after the query has run, so a failing query leaves no output begun.
    TPortFile out;
    const bool herbal = T(*q, u"YPDLBH"_s) == u"2"_s;
    const QString age = GetAgeText(T(*q, u"CSRQ00"_s));

    out.WriteLine(R(50,
        L(32,
            PrintHospitalName + (Narcotic == u"1"_s ? u"门诊麻醉处方单"_s : u"门诊处方单"_s)
                + (reprint ? u"(补打)"_s : QString()))));
    if (form) {
        WriteRow(out,
            Row()
                .L(12, u"药房:"_s + CurDeptName)
                .R(12, u"处方号:"_s + T(*q, u"CFLSH0"_s))
                .R(12, u"病历号:"_s + T(*q, u"BRBLH0"_s))
                .L(8, u"费别:"_s + T(*q, u"BRLBMC"_s)));
        Row patient;
        patient.L(14, u"挂号号:"_s + T(*q, u"GHH000"_s))
            .L(12, u"姓名:"_s + T(*q, u"BRXM00"_s))
            .L(8, u"性别:"_s + Sex(*q))
            .L(8, u"年龄:"_s + age);
        if (herbal)
            patient.L(8, u" 贴数:"_s + U(*q, u"ZYTS00"_s));
        WriteRow(out, patient);
        if (herbal)
            out.WriteLine(L(14, u"药品名称/规格"_s) + L(14, u"‖数量/用法"_s) + R(6, u"金额"_s));
        else
            out.WriteLine(L(22, u"药品名称/规格"_s) + L(8, u"‖数量"_s) + L(24, u"详细用法"_s));
    } else {
        WriteRow(out,
            Row()
                .L(15, u"药房:"_s + CurDeptName)
                .R(15, u"处方号:"_s + T(*q, u"CFLSH0"_s))
                .R(12, u"病历号:"_s + T(*q, u"BRBLH0"_s))
                .R(15, u"费别:"_s + T(*q, u"BRLBMC"_s)));
        Row patient;
        patient.L(16, u"挂号号:"_s + T(*q, u"GHH000"_s))
            .L(12, u"姓名:"_s + T(*q, u"BRXM00"_s))
            .L(8, u"性别:"_s + Sex(*q))
            .L(8, u"年龄:"_s + age);
        if (herbal)
            patient.L(8, u" 贴数:"_s + U(*q, u"ZYTS00"_s) + u" 代煎剂数:"_s + U(*q, u"ZYDJS0"_s));
        WriteRow(out, patient);
        if (herbal) {
            const QString name
                = GetSysParam(u"YF_CFSFDYYW"_s, u"N"_s) != u"N"_s ? u"药品名称(英文)/规格"_s : u"药品名称/规格"_s;
            // Herbal slips put two drugs on a line, so the heading is doubled: 14+14+6 columns, a
            // gap of 2 and the same again make 70, equal to the 22+8+24+8+8 of the single-drug
            // heading. The widths must match those in the row loop below.
            const QByteArray half = L(14, name) + L(14, u"数量/用法"_s) + R(6, u"金额"_s);
            out.WriteLine(half + "  " + half);
        } else {
            out.WriteLine(
                L(22, u"药品名称/规格"_s) + L(8, u"数量"_s) + L(24, u"详细用法"_s) + R(8, u"单价"_s) + R(8, u"金额"_s));
        }
    }
    out.Feed(1);

    // Joins dose and usage by class. Herbal: dose "10(g)", ZYTS00 "7" and usage "煎服" give
    // "10(g)x7/煎服". Others join four parts, as in "0.5(g)/bid/3天/口服", and a line whose ZB0000 is
    // "2" gets "/2" at the end. The query has already put the 0 before a dose such as .5. An empty
    // part keeps its slash, because join does not skip empty strings.
    auto usage = [&](Query& r) -> QString {
        if (herbal)
            return T(r, u"DJL000"_s) + u'x' + T(r, u"ZYTS00"_s) + u'/' + T(r, u"YYFF00"_s);
        QString text
            = QStringList {T(r, u"DJL000"_s), T(r, u"PCMC00"_s), T(r, u"YYTS00"_s), T(r, u"YYFF00"_s)}.join(u'/');
        if (T(r, u"ZB0000"_s) != u"0"_s)
            text += u'/' + T(r, u"ZB0000"_s);
        return text;
    };
    auto quantity = [&](Query& r) -> QString { return T(r, u"YPZSL0"_s) + u'(' + T(r, u"CFDW00"_s) + u')'; };

    // Position on the current form page, started at 1. With a limit of 14 the first break comes
    // after 13 printed lines; the reset to 0 at a break lets 14 more through before the next one.
    int counter = 1;
    int row = 1;
    Row pair;
    for (q->First(); !q->Eof(); q->Next(), ++row) {
        if (form) {
            // Every printed line counts on the form, a name's continuation too.
            const QList<QByteArray> lines
                = Row().Wrapping().L(22, DrugText(*q)).L(8, u"‖"_s + quantity(*q)).L(24, usage(*q)).Lines();
            // The lines are written one by one here, not through WriteRow, because the break test
            // has to run between the lines of a single drug.
            for (const QByteArray& line : lines) {
                out.WriteLine(line);
                ++counter;
                // PageFlag "0" switches the breaks off while the counter keeps running, so a long
                // prescription prints on in one piece. A break that falls on the very last drug
                // line still prints both notices.
                if (counter == lineCount && PageFlag != u"0"_s) {
                    out.WriteLine(R(45, u"(续下页)"_s));
                    out.Feed(6);
                    out.WriteLine(R(45, u"(续上页)"_s));
                    counter = 0;
                }
            }
        } else if (herbal) {
            if (row % 2 == 1)
                pair = Row().Wrapping();
            else
                pair.Gap("  ");
            pair.L(14, DrugText(*q)).L(14, usage(*q)).F(6, D(*q, u"C_YPJE"_s));
            // A pair goes out when its right half is filled or when the rows end: five drugs are
            // written at rows 2, 4 and 5. Without the RecordCount test an odd final drug would
            // never be printed.
            if (row % 2 == 0 || row == q->RecordCount())
                WriteRow(out, pair);
        } else {
            WriteRow(out,
                Row()
                    .Wrapping()
                    .L(22, DrugText(*q))
                    .L(8, quantity(*q))
                    .L(24, usage(*q))
                    .R(8, T(*q, u"LSDJ00"_s))
                    .F(8, D(*q, u"C_YPJE"_s)));
        }
    }
    if (form) {
        // Fills up the form so that the footer keeps its place. With a limit of 14, five drug
        // lines leave counter at 6, it becomes 7 here, and 14 - 7 feeds 7 lines; twelve lines on
        // the first page leave nothing to feed.
        ++counter;
        if (counter <= lineCount - 1)
            out.Feed(lineCount - counter);
    }
    // The loop has run to Eof, and everything below reads the current row, so the cursor must be
    // put on one. Header fields are the same on each row, but YYFF00 belongs to a line: the
    // decoction slip shows the usage of the last drug.
    q->Last();

    const bool decoction = HerbalWithDecoction(*q);
    const QString fee = decoction ? DecoctionFee(false, *q, CFLSH0) : QString();
    const QString total = TotalText(*q, decoction, fee);
    out.Feed(1);
    Row totalLine;
    totalLine.L(28, total);
    if (reprint) {
        if (form)
            totalLine.R(25, u"发药日期:"_s + CompactDateToDisplay(T(*q, u"FYRQ00"_s)));
        else
            totalLine.R(42, u"发药日期:"_s + CompactDateToDisplay(T(*q, u"FYRQ00"_s)) + u' ' + T(*q, u"FYSJ00"_s));
    }
    WriteRow(out, totalLine);
    if (Narcotic == u"1"_s) {
        out.WriteLine(L(18, u"病    症:"_s + T(*q, u"BZMC00"_s)));
        out.WriteLine(R(30, L(18, u"患者地址:"_s + T(*q, u"BRDZ00"_s))));
    }
    // On a first print the server's current date stands as the dispensing date. On a reprint it is
    // only the print date, since the stored FYRQ00 has gone onto the total line above.
    const QString dateLabel = reprint ? u"打印日期:"_s : u"发药日期:"_s;
    if (form) {
        WriteRow(out,
            Row()
                .L(12, u"医师:"_s + T(*q, u"YSXM00"_s))
                .L(22, u"/发药人:"_s + T(*q, u"XKH000"_s) + u" 复核人:"_s + T(*q, u"FHRXKH"_s))
                .R(15, dateLabel + GetServerDateDisplay()));
        out.Feed(PageFlag == u"0"_s ? 1 : 4);
        if (decoction)
            WriteDecoctionSlip(out, *q, DecoctionMember::OutpatientForm, 0, fee);
    } else {
        WriteRow(out,
            Row()
                .L(18, u"医师:"_s + T(*q, u"YSXM00"_s))
                .L(22, u"发药人:"_s + T(*q, u"XKH000"_s) + u"  复核人:"_s + T(*q, u"FHRXKH"_s))
                .R(30, dateLabel + NowText()));
        out.Feed(4);
        if (decoction)
            WriteDecoctionSlip(out, *q, DecoctionMember::OutpatientPlain, 0, fee);
        out.Feed(11);
    }
    out.Close();
}

// The values a statement names, out of those given for both statements.
QVariantMap ParamsNamedBy(const Sql& sql, const QVariantMap& values)
{
    // The Query is built only to have the statement's parameters parsed; it is never opened. Names
    // match without regard to case and are stored in the statement's spelling, and a parameter
    // with no value given is left out. In the template print the line statement names only CFLSH0,
    // so DEPTNO is dropped for it and reaches the master alone.
    Query q(sql);
    QVariantMap named;
    for (int i = 0; i < q.ParamCount(); ++i) {
        const QString name = q.Params(i).Name();
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                named.insert(name, it.value());
        }
    }
    return named;
}

// The default report function: it gives each statement just the values it names and passes the
// template id on as text.
void EngineMasterDetailReport(const Sql& masterSql, const Sql& lineSql, const QVariantMap& params, const QString& mode,
    const QString& systemId, int templateId)
{
    RunMasterDetailTemplateReport(masterSql, lineSql, mode, QString::number(templateId), {}, systemId,
        ParamsNamedBy(masterSql, params), ParamsNamedBy(lineSql, params));
}

// Holds the one current report function in a local static, set to the engine on first use. It is
// returned by reference so that SetMasterDetailTemplateReport can replace it for the prints that
// follow.
TMasterDetailTemplateReport& TemplateReport()
{
    static TMasterDetailTemplateReport report = EngineMasterDetailReport;
    return report;
}

void ShowNotPrinted(const QString& reason)
{
    ShowMsg(u"处方没有打印："_s + reason);
}

} // namespace

// The last argument is ignored: a page flag acts only in the form layout, so a fixed "1" is handed
// on.
void PrintOutpatientPrescriptionText(
    const QString& CFLSH0, const QString& Narcotic, const QString& Reprint, const QString&)
{
    PrintOutpatientSlip(false, CFLSH0, Narcotic, Reprint, u"1"_s);
}

void PrintOutpatientPrescriptionOnForm(
    const QString& CFLSH0, const QString& Narcotic, const QString& Reprint, const QString& PageFlag)
{
    PrintOutpatientSlip(true, CFLSH0, Narcotic, Reprint, PageFlag);
}

// One routine whose columns vary with YF_ZJKFDDDYGS. A code has to be applied alike in the query,
// the heading and the row loop, since each states its own widths: "6" has a 35-column drug cell
// and no unit price, "3" drops specification and amount from herbal lines, "1" has a footer of its
// own. The margin m goes before each printed line.
void PrintInpatientPrescriptionText(const QString& CFLSH0, const QString& Narcotic, const QString& Reprint,
    const QString& FeedFlag, const QString& CollectorName)
{
    const int m = Setting_YF_LYDQBKGS;
    const QString code = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    const bool code6 = code == u"6"_s, code18 = code == u"18"_s, code1 = code == u"1"_s, code3 = code == u"3"_s;
    const bool wide = code6 || code18;

    // Code "1" cuts the name to 8 and the specification to 5 characters in SQL, and code "6" the
    // name to 10; the other codes fetch both whole.
    const Sql names = code1 ? u"SUBSTR(X.YPMC00,1,8) YPMC00,SUBSTR(X.YPGG00,1,5) YPGG00,"_sql
        : code6             ? u"SUBSTR(X.YPMC00,1,10) YPMC00,X.YPGG00,"_sql
                            : u"X.YPMC00,X.YPGG00,"_sql;
    // The wide layouts print the SM0000 text looked up by PCMC00 in place of PCMC00 itself; a
    // value without a match comes back as NULL.
    const Sql frequency
        = wide ? u"(SELECT M.SM0000 FROM BM_PC0000 M WHERE M.PCMC00=X.PCMC00) PCMC00,"_sql : u"X.PCMC00,"_sql;
    auto q = OpenNewQuery(u"SELECT C.CFLSH0,C.ZYH000,C.CH0000,C.BRXM00,C.XB0000,"
                          "C.CSRQ00,C.YSXM00,C.ZYTS00,C.BZMC00,C.BRDZ00,"
                          "C.SRRQ00,C.JZRQ00,C.CFZJE0,C.CFZT00,C.YPDLBH,C.ZYDJS0,"
                          "C.DJH000,C.FYRQ00,C.FYSJ00,"
                          "(SELECT M.BMMC00 FROM BM_BMBM00 M WHERE M.BMBH00=C.DQBQ00) SZBQ00,"
                          "concat(C.BCCFH0,TRIM(C.BZ0000)) AS BZ0000,C.FJFDJH,"
                          "SF_XT_GETZYZD(C.ZYID00) as RYZD00,"_sql
            + names + frequency
            + u"X.LSDJ00,X.YPZSL0,X.CFDW00,X.YBLB00,"
              "concat(DECODE(SUBSTR(trim_scale(X.CSL000)::varchar,1,1),'.','0',''),"
              "trim_scale(X.CSL000),X.JLDW00) AS DJL000,"
              "concat(TRIM(X.YFSMMC),TRIM(X.YPYFMC),TRIM(X.XMYFMC)) as YYFF00,"
              "concat(trim_scale(X.YYSJ00),TRIM(X.YYSJDW)) AS YYTS00,X.ZB0000,"
              "SF_YF_EXROUND(X.YPZSL0*X.LSDJ00,:MODE,:DIGITS) AS C_YPJE"
              " FROM YF_ZYCF00 C,YF_ZYCFMX X"
              " WHERE C.CFLSH0=X.CFLSH0 AND C.CFLSH0=:CFLSH0"
              " ORDER BY X.ZB0000,X.CFID00"_sql,
        {{u"CFLSH0"_s, CFLSH0}, {u"MODE"_s, int(RxLineRoundMode)}, {u"DIGITS"_s, int(RxLineAmountDigits)}});
    TPortFile out;
    const int w = wide ? 92 : 81;
    const bool herbal = T(*q, u"YPDLBH"_s) == u"2"_s;

    QString title;
    if (Narcotic == u"1"_s) {
        // "N" keeps the standard narcotic title. Other text becomes part of the title, so a
        // setting of "特殊" gives "住院特殊处方单".
        const QString word = GetSysParam(u"YF_DMCFQTJF"_s, u"N"_s);
        title = word == u"N"_s ? u"住院麻醉处方单"_s : u"住院"_s + word + u"处方单"_s;
    } else {
        title = u"住院零散处方单"_s;
    }
    out.WriteLine(MR(m, 50, PrintHospitalName + title + (Reprint == u"1"_s ? u"(补打)"_s : QString())));
    Row pharmacy(m);
    pharmacy.L(20, u"领药药房:"_s + CurDeptName);
    if (GetSysParam(u"YF_SFZJRYZD"_s, u"N"_s) == u"Y"_s)
        pharmacy.R(35, u"处方号:"_s + T(*q, u"CFLSH0"_s) + u"    诊断："_s + T(*q, u"RYZD00"_s));
    else
        pharmacy.R(50, u"处方号:"_s + T(*q, u"CFLSH0"_s));
    WriteRow(out, pharmacy);
    out.Rule(w, m);
    Row patient(m);
    patient.L(16, u"住院号:"_s + T(*q, u"ZYH000"_s))
        .L(12, u"姓名:"_s + T(*q, u"BRXM00"_s))
        .L(8, u"床号:"_s + T(*q, u"CH0000"_s))
        .L(8, u"性别:"_s + Sex(*q))
        .L(8, u"年龄:"_s + GetAgeText(T(*q, u"CSRQ00"_s)));
    if (herbal)
        patient.L(8, u" 贴数:"_s + U(*q, u"ZYTS00"_s) + u" 代煎数:"_s + U(*q, u"ZYDJS0"_s));
    else
        patient.L(16, u" 所在病区:"_s + T(*q, u"SZBQ00"_s));
    WriteRow(out, patient);
    out.Rule(w, m);
    if (herbal) {
        // Each half starts with the margin, as the halves of the rows do. Code "3" puts a
        // one-column blank where the amount would be, and its rows use the same 14+14+1.
        const QByteArray half = code3 ? ML(m, 14, u"药品名称"_s) + L(14, u"剂量/用法"_s) + R(1, u" "_s)
                                      : ML(m, 14, u"药品名称/规格"_s) + L(14, u"数量/用法"_s) + R(6, u"金额"_s);
        out.WriteLine(half + "  " + half);
    } else {
        QByteArray heading
            = ML(m, code6 ? 35 : 24, u"药品名称/规格"_s) + L(8, u"数量"_s) + L(wide ? 28 : 24, u"详细用法"_s);
        // These cells must agree with those of the row loop. For code "1" the last heading cell is
        // 13 wide while the row's amount takes 10, which leaves three columns free at the end of
        // the line.
        if (code1)
            heading += R(8, u"单价(元)"_s) + R(13, u"金额 皮试"_s);
        else if (code6)
            heading += R(8, u"金额"_s);
        else
            heading += R(8, u"单价"_s) + R(8, u"金额"_s);
        out.WriteLine(heading);
    }
    out.Feed(1);

    int row = 1;
    Row pair(m);
    for (q->First(); !q->Eof(); q->Next(), ++row) {
        if (herbal) {
            // Each half of the line starts at the margin of its own.
            if (row % 2 == 1)
                pair = Row(m).Wrapping();
            else
                pair.Gap("  " + QByteArray(m, ' '));
            if (code3)
                pair.L(14, T(*q, u"YPMC00"_s)).L(14, T(*q, u"DJL000"_s) + u'/' + T(*q, u"YYFF00"_s)).R(1, u" "_s);
            else
                pair.L(14, DrugText(*q))
                    .L(14, T(*q, u"DJL000"_s) + u'x' + T(*q, u"ZYTS00"_s) + u'/' + T(*q, u"YYFF00"_s))
                    .F(6, D(*q, u"C_YPJE"_s));
            // Written when full or at the last row, as on the outpatient slip. The rule belongs
            // inside this test, or it would also be drawn after a left half that has not been
            // written yet.
            if (row % 2 == 0 || row == q->RecordCount()) {
                WriteRow(out, pair);
                out.Rule(w, m);
            }
            // Herbal rows are finished here. The loop header still advances q and row after
            // continue, and the odd and even test depends on that.
            continue;
        }
        const QChar sep = wide ? u' ' : u'/';
        // This query gives the dose unit without brackets, so a line reads "0.5g/bid/3天/口服", or
        // the same with blanks in the wide layouts. A ZB0000 other than "0" follows after the same
        // separator.
        QString usage
            = QStringList {T(*q, u"DJL000"_s), T(*q, u"PCMC00"_s), T(*q, u"YYTS00"_s), T(*q, u"YYFF00"_s)}.join(sep);
        if (T(*q, u"ZB0000"_s) != u"0"_s)
            usage += sep + T(*q, u"ZB0000"_s);
        const QString quantity = wide ? QString(T(*q, u"YPZSL0"_s) + u' ' + T(*q, u"CFDW00"_s))
                                      : QString(u"  "_s + T(*q, u"YPZSL0"_s) + u'(' + T(*q, u"CFDW00"_s) + u')');
        Row line(m);
        line.Wrapping().L(code6 ? 35 : 24, DrugText(*q) + u"  "_s).L(8, quantity).L(wide ? 28 : 24, usage);
        // The code "6" heading has no unit price, so the cell is left out here too; otherwise the
        // amount would stand outside its column.
        if (!code6)
            line.R(8, T(*q, u"LSDJ00"_s));
        line.F(code1 ? 10 : 8, D(*q, u"C_YPJE"_s));
        WriteRow(out, line);
        out.Rule(w, m);
    }
    q->Last();

    const bool decoction = HerbalWithDecoction(*q);
    const QString fee = decoction ? DecoctionFee(true, *q, CFLSH0) : QString();
    const QString total = TotalText(*q, decoction, fee);
    out.Feed(1);
    Row totalLine(m);
    totalLine.L(28, total);
    if (Reprint == u"1"_s)
        totalLine.R(42, u"发药日期:"_s + CompactDateToDisplay(T(*q, u"FYRQ00"_s)) + u' ' + T(*q, u"FYSJ00"_s));
    WriteRow(out, totalLine);
    if (Narcotic == u"1"_s) {
        out.WriteLine(ML(m, 18, u"病    症:"_s + T(*q, u"BZMC00"_s)));
        out.WriteLine(ML(m, 18, u"患者地址:"_s + T(*q, u"BRDZ00"_s)));
    }
    const QString dateText = (Reprint == u"1"_s ? u"打印日期:"_s : u"发药日期:"_s) + NowText();
    // Code "1" prints the labels 发药人 and 配方人 with no name after them; the other codes fill in the
    // current operator and the collector.
    if (code1)
        WriteRow(
            out, Row(m).L(12, u"医师:"_s + T(*q, u"YSXM00"_s)).L(15, u"发药人:"_s).R(36, dateText + u" 配方人："_s));
    else
        WriteRow(out,
            Row(m)
                .L(18, u"医师:"_s + T(*q, u"YSXM00"_s))
                .L(22, u"发药人:"_s + CurOperatorName + u"领药人:"_s + CollectorName)
                .R(30, dateText));
    // FeedFlag "0" shortens both feeds, to 1 and 2 lines in place of 4 and 4. They run whether or
    // not the decoction slip is printed between them.
    out.Feed(FeedFlag == u"0"_s ? 1 : 4);
    if (decoction)
        WriteDecoctionSlip(out, *q, DecoctionMember::Inpatient, m, fee);
    out.Feed(FeedFlag == u"0"_s ? 2 : 4);
    out.Close();
}

// Asks first, and a refusal ends the call before the database is read. The query rounds each line
// amount to two decimals and takes HDRQ00 as the date when QRRQ00 is null. Lines follow YPCKPC.
void PrintDeptBorrowingSlip(const QString& CKDH00, bool Reprint)
{
    if (!AskConfirm(u"是否打印？"_s, u"提示"_s))
        return;
    auto q = OpenNewQuery(u"SELECT X.YPMC00,X.YPGG00,X.CKDW00,X.GJDJ00,X.LSDJ00,X.CKSL00,"
                          "G.BMMC00,R.SRRQ00,nvl(R.QRRQ00,R.HDRQ00) QRRQ00, "
                          "ROUND(X.JYSYSL*X.LSDJ00,2) AS C_LSJE,"
                          "ROUND(X.JYSYSL*X.GJDJ00,2) AS C_GJJE,"
                          "ROUND(X.JYSYSL*X.LSDJ00,2)-ROUND(X.JYSYSL*X.GJDJ00,2) AS C_JXCJ"
                          " FROM YF_YPCKMX X,YF_YPCKD0 R,VW_YF_YPCKFX G "
                          " WHERE R.CKDH00=:CKDH00"
                          " AND R.CKDH00=X.CKDH00 AND R.CKBMBH=G.BMBH00"
                          " ORDER BY X.YPCKPC"_sql,
        {{u"CKDH00"_s, CKDH00}});
    TPortFile out;
    const int w = GetSysParam(u"YF_LYDSFDYJE"_s, u"Y"_s) == u"Y"_s ? 81 : 61;
    out.Feed(1);
    out.WriteLine(R(64, L(32, PrintHospitalName + CurDeptName + u"借药单"_s + (Reprint ? u"(补打)"_s : QString()))));
    out.WriteLine(R(26, L(14, u"日期:"_s + CompactDateToDisplay(T(*q, u"QRRQ00"_s))))
        + R(35, u"借药部门:"_s + T(*q, u"BMMC00"_s)) + R(10, u"       №"_s + CKDH00));
    out.Rule(w, 12);
    out.WriteLine(R(34, L(22, u"药品名称/规格"_s)) + L(8, u"单位"_s) + L(8, u"数量"_s) + R(10, u"单价(元)"_s)
        + R(12, u"金额(元)"_s));
    out.Rule(w, 12);
    Currency total;
    for (q->First(); !q->Eof(); q->Next()) {
        WriteRow(out,
            Row(12)
                .Wrapping()
                .L(22, T(*q, u"YPMC00"_s) + u'/' + T(*q, u"YPGG00"_s))
                .L(8, U(*q, u"CKDW00"_s))
                .L(8, U(*q, u"CKSL00"_s))
                .F(10, D(*q, u"LSDJ00"_s))
                .F(12, D(*q, u"C_LSJE"_s)));
        out.Rule(w, 12);
        // Adds up the amounts already rounded per line, so the total agrees with the printed
        // column: three lines of 0.333 print as 0.33 each and total 0.99, not 1.00.
        total += Currency::FromDouble(D(*q, u"C_LSJE"_s));
    }
    out.WriteLine(R(30, L(18, u"合计金额:"_s + QString::fromLatin1(F(0, total.ToDouble())))));
    out.WriteLine(R(27, L(15, u"主任："_s)) + L(15, u"经办:"_s) + L(15, u"借药人："_s)
        + R(15, u"打印日期："_s + GetServerDateDisplay()));
    out.Close();
}

// Print modes

void SetMasterDetailTemplateReport(TMasterDetailTemplateReport report)
{
    // An empty function puts the default engine back, so the stored report can always be called
    // without a check.
    TemplateReport() = report ? std::move(report) : EngineMasterDetailReport;
}

void PrintMasterDetailTemplateReport(const Sql& masterSql, const Sql& lineSql, const QVariantMap& params,
    const QString& mode, const QString& systemId, int templateId)
{
    // Runs whichever function is installed and hands it the whole value map; splitting the values
    // between the two statements is that function's task.
    TemplateReport()(masterSql, lineSql, params, mode, systemId, templateId);
}

// Empty because the mode is withdrawn, as are mode "4" and PrintPrescriptionFR3 below; the
// dispatchers still call them. Telling the user is left to the caller:
// PrintOutpatientPrescriptionByMode shows a message afterwards.
void PrintOutpatientPrescriptionMode3(const QString&, const QString&, QChar) { }

void PrintOutpatientPrescriptionMode4(const QString&, QChar, QChar, QChar, QChar, int, int) { }

void PrintPrescriptionFR3(const QString&, QChar, QChar, QChar, QChar, int, int) { }

// Shows its own message, so PrintOutpatientPrescriptionByMode adds none for mode "5".
void ReportPrintModeRemoved(const QString&, QChar, QChar, QChar, QChar, int, int)
{
    ShowMsg(u"该打印模式代码已经拿掉，请切换打印模式！"_s);
}

// The arguments are not used; two settings alone decide. With both at their defaults, "Y" and "N",
// the second test fails and nothing is called.
void PrintDecoctionSlipBySetting(const QString&, const QString&, int)
{
    // A template print prints no decoction slip of its own; the report library's one is withdrawn.
    if (GetSysParam(u"YF_SFDYDJD"_s, u"Y"_s) != u"N"_s && GetSysParam(u"MZPY_MZDJDSFSYFR3DY"_s, u"N"_s) == u"Y"_s)
        PrintDecoctionSlipFR3();
}

// Prints through the template assigned to this kind and class, or as text for one inpatient code,
// and returns whether either was run. False means that no template is configured, which the ByMode
// callers turn into a message. The decoction step at the end does not affect the result.
bool PrintPrescriptionByTemplate(
    const QString& CFLSH0, QChar Kind, QChar Narcotic, QChar Reprint, QChar DrugClass, int DecoctionCount, int CopyNo)
{
    // The work-table rows are for the print views of this print only. On a connection without work the print
    // is a write block of its own, undone when the print ends however it ends; work already open (a
    // caller's, with its "COMMIT" to come) takes them in, and the next print's delete clears them.
    std::optional<Transaction> printWork;
    // Nothing commits printWork. It has to live to the end of the function: in a narrower scope
    // the row inserted below would be gone before the report reads its views.
    if (!HisDatabase()->InTransaction())
        printWork.emplace(HisDatabase());
    // Empties the whole table, not just the rows of this CFLSH0, so that the insert below leaves
    // one prescription in it.
    ExecStatement(u"delete from  yf_cflsh0 "_sql);
    const QString code = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    // The text routine writes its own decoction slip, and returning here keeps the decoction step
    // at the end from running as well. PrintInpatientPrescriptionByMode already diverts code "15",
    // so this test serves calls that come by another way.
    if (code == u"15"_s && Kind == u'1') {
        PrintInpatientPrescriptionText(CFLSH0, Narcotic, Reprint, u"1"_s, QString());
        return true;
    }
    bool printed = false;
    const QString ids = GetSysParam(u"YF_CFZDYID"_s, u"N"_s);
    if (ids != u"N"_s) {
        // Four slots, each "N" until the setting fills it, so a short list leaves the rest
        // unassigned and a fifth entry is ignored. With "101,N,205" an outpatient herbal
        // prescription takes slot 3 and template 205, while an inpatient herbal one finds "N" in
        // slot 4 and has no template.
        QStringList positions {u"N"_s, u"N"_s, u"N"_s, u"N"_s};
        const QStringList parts = ids.split(u',');
        for (int i = 0; i < 4 && i < parts.size(); ++i)
            positions[i] = TrimText(parts[i]);
        const bool herbal = DrugClass == u'2';
        // Slots 1 and 2 are outpatient and inpatient, 3 and 4 the same for herbal. The view arrays
        // below are indexed by position - 1 and must keep this order.
        const int position = Kind == u'0' ? (herbal ? 3 : 1) : (herbal ? 4 : 2);
        const QString id = positions[position - 1];
        if (id != u"N"_s && !id.isEmpty()) {
            const bool reprint = Reprint == u'1' || Reprint == u'2';
            // The fragment opens with ")" because it closes the SF_XT_GETYYMC(:DEPTNO call that
            // master starts with. The pieces form valid SQL only in the order title, copy,
            // kindText, view.
            Sql title;
            if (position <= 2)
                title = reprint ? u")::varchar2||'处方笺(补打)' TITLE,"_sql : u")::varchar2||'处方笺' TITLE,"_sql;
            else if (position == 3)
                title
                    = reprint ? u")::varchar2||'门诊处方笺(补打)' TITLE,"_sql : u")::varchar2||'门诊处方笺' TITLE,"_sql;
            else
                title
                    = reprint ? u")::varchar2||'住院处方笺(补打)' TITLE,"_sql : u")::varchar2||'住院处方笺' TITLE,"_sql;
            // A CopyNo other than 1 is labelled as the second copy, whatever its value.
            const Sql copy = CopyNo == 1 ? u"'第一联' LS0000,"_sql : u"'第二联' LS0000,"_sql;
            // Narcotic outranks the rest. After it, '儿' is tested before '急', so "儿科急诊" gives 儿科处方
            // and "急诊内科" gives 急诊处方. Outpatients are judged by GHKS00, inpatients by DQBQ00.
            const Sql kindText = Narcotic == u'1' ? u"'毒麻处方' CFXZ00,"_sql
                : Kind == u'0'
                ? u"decode(instr(GHKS00,'儿'),0,decode(instr(GHKS00,'急'),0,'普通处方','急诊处方'),'儿科处方') CFXZ00,"_sql
                : u"decode(instr(DQBQ00,'儿'),0,decode(instr(DQBQ00,'急'),0,'普通处方','急诊处方'),'儿科处方') CFXZ00,"_sql;
            static const Sql masterViews[4] = {u" a.* from VW_YF_MZXYCF_MSQL a where CFLSH0=:CFLSH0"_sql,
                u"a.* from VW_YF_ZYXYCF_MSQL a where CFLSH0=:CFLSH0"_sql,
                u"a.* from VW_YF_MZZYCF_MSQL a where a.CFLSH0=:CFLSH0"_sql,
                u"a.* from VW_YF_ZYCYCF_MSQL a where CFLSH0=:CFLSH0"_sql};
            static const Sql lineViews[4]
                = {u"VW_YF_MZXYDY"_sql, u"VW_YF_ZYXYDY"_sql, u"VW_YF_MZZYDY"_sql, u"VW_YF_ZYZYDY"_sql};
            const Sql master
                = u"SELECT SF_XT_GETYYMC(:DEPTNO"_sql + title + copy + kindText + masterViews[position - 1];
            ExecStatement(u" insert into yf_cflsh0 values(:CFLSH0)"_sql, {{u"CFLSH0"_s, CFLSH0}});
            // The join to X keeps only ids found in the line table for this prescription, and X
            // supplies ZB0000 for the sort, so grouped lines stay together. CFXH00 settles the
            // order within one CFID00 for outpatients only.
            const Sql lines = u"select Y.CFID00,Y.CFMX00 CFMX00  from "_sql + lineViews[position - 1]
                + u" Y,(select ZB0000,CFID00,to_char(row_number() over ())::varchar2||'.' ROWN00 from "_sql
                + (Kind == u'0' ? u" YF_MZCFMX"_sql : u" YF_ZYCFMX"_sql)
                + u"  where CFLSH0=:CFLSH0) X"
                  " where Y.CFLSH0=:CFLSH0 and Y.CFID00>0 and X.CFID00=Y.CFID00"_sql
                + (Kind == u'0' ? u" order by ZB0000,CFID00,CFXH00"_sql : u" order by ZB0000,CFID00"_sql);
            int templateId = 0;
            bool ok = false;
            templateId = id.toInt(&ok);
            if (!ok)
                templateId = 0; // the engine answers an id that is no number with its own message
            // Only Reprint '1' selects mode "0"; '2' gets the reprint title above but runs in mode
            // "1" like a first print.
            TemplateReport()(master, lines, {{u"CFLSH0"_s, CFLSH0}, {u"DEPTNO"_s, CurDeptNo}},
                Reprint == u'1' ? u"0"_s : u"1"_s, u"2"_s, templateId);
            printed = true;
        }
    }
    // Reached whether or not a template was found. Code "5" suppresses the decoction slip
    // altogether.
    if (DrugClass == u'2' && DecoctionCount > 0 && code != u"5"_s)
        PrintDecoctionSlipBySetting(CFLSH0, QString(Reprint), Kind == u'0' ? 0 : 1);
    return printed;
}

// Dispatches on the configured outpatient mode. Unlike PrintOutpatientPrescriptionByStyle, it
// tells the user whenever the mode leads to no print: mode "6" without a template, the withdrawn
// modes and unknown ones each end in a message.
void PrintOutpatientPrescriptionByMode(const TPrescriptionPrint& job)
{
    const QString mode = Setting_YF_MZCFSFTD;
    const QString narcotic(job.Narcotic), reprint(job.Reprint);
    if (mode == u"N"_s) {
        PrintOutpatientPrescriptionText(job.CFLSH0, narcotic, reprint);
    } else if (mode == u"Y"_s) {
        PrintOutpatientPrescriptionOnForm(job.CFLSH0, narcotic, reprint, job.PageFlag);
    } else if (mode == u"5"_s) {
        ReportPrintModeRemoved(
            job.CFLSH0, u'0', job.Narcotic, job.Reprint, job.DrugClass, job.DecoctionCount, job.CopyNo);
    } else if (mode == u"6"_s) {
        if (!PrintPrescriptionByTemplate(
                job.CFLSH0, u'0', job.Narcotic, job.Reprint, job.DrugClass, job.DecoctionCount, job.CopyNo))
            ShowNotPrinted(u"系统参数YF_CFZDYID没有为这类处方设置打印模板！"_s);
    } else {
        // "3", "4", "7" and unknown modes: their prints were withdrawn.
        if (mode == u"3"_s)
            PrintOutpatientPrescriptionMode3(job.CFLSH0, {}, job.Reprint);
        else if (mode == u"4"_s)
            PrintOutpatientPrescriptionMode4(
                job.CFLSH0, u'0', job.Narcotic, job.Reprint, job.DrugClass, job.DecoctionCount, job.CopyNo);
        else if (mode == u"7"_s)
            PrintPrescriptionFR3(
                job.CFLSH0, u'0', job.Narcotic, job.Reprint, job.DrugClass, job.DecoctionCount, job.CopyNo);
        ShowNotPrinted(u"打印模式“"_s + mode + u"”不打印处方，请切换打印模式！"_s);
    }
}

void PrintInpatientPrescriptionByMode(const TPrescriptionPrint& job, bool departmentForm)
{
    const QString mode = GetSysParam(u"YF_ZYCFSFTD"_s, u"N"_s);
    const QString code = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    // These codes override the template mode: with mode "6" and code "3" the test below fails and
    // the call ends in the text print. Code "1" joins them only for the department form.
    QStringList textCodes {u"2"_s, u"3"_s, u"15"_s, u"23"_s};
    if (departmentForm)
        textCodes << u"1"_s;
    if (mode == u"6"_s && !textCodes.contains(code)) {
        if (!PrintPrescriptionByTemplate(
                job.CFLSH0, u'1', job.Narcotic, job.Reprint, job.DrugClass, job.DecoctionCount, job.CopyNo))
            ShowNotPrinted(u"系统参数YF_CFZDYID没有为这类处方设置打印模板！"_s);
    } else if (mode == u"7"_s) {
        PrintPrescriptionFR3(
            job.CFLSH0, u'1', job.Narcotic, job.Reprint, job.DrugClass, job.DecoctionCount, job.CopyNo);
        ShowNotPrinted(u"打印模式“7”不打印处方，请切换打印模式！"_s);
    } else {
        // Mode "N" and modes not tested above end here, so an unknown inpatient mode still prints
        // as text, where an unknown outpatient mode only shows a message.
        PrintInpatientPrescriptionText(
            job.CFLSH0, QString(job.Narcotic), QString(job.Reprint), job.FeedFlag, job.CollectorName);
    }
}
