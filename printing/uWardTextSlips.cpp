/*
 * Lays out three ward slips as fixed-width GBK text for the printer port. The collection slip and
 * the patient list write through a TPortFile, while the injection detail goes through the shared
 * print-file calls, which have to be assigned, rewritten and closed in that order. Both drug slips
 * read YF_YZYPSQ in one pass and compare each row with remembered values to decide where rules,
 * headings and totals go, so the ORDER BY of each query is part of its layout. Columns are built
 * with Row, whose lines are already GBK bytes. System parameters and OralSlipPrintStyle choose the
 * columns and widths.
 */
#include "uWardTextSlips.h"

#include "Database.h"
#include "GbkText.h"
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

using namespace Qt::StringLiterals;
using namespace slip;

namespace {

// Width 0 because the figure follows its label directly instead of filling a column.
QString Amount(Currency total)
{
    return QString::fromLatin1(F(0, total.ToDouble()));
}
// Takes column names, not values, and reads both from the row the query stands on.
QString DateTimeOf(Query& q, const QString& date, const QString& time)
{
    return CompactDateToDisplay(T(q, date)) + u' ' + T(q, time);
}

// The feed lines after the collection slip, checked before the first byte goes out.
int CollectionSlipFeeds()
{
    // The "2" is the fallback handed to GetSysParam for a parameter that has no value.
    const QString text = GetSysParam(u"YF_KFDBRJKHS"_s, u"2"_s);
    try {
        return TextToInt(text);
    } catch (const ConvertError&) {
        // Nothing is returned after this call, so the function relies on ShowErrorAbort leaving by
        // an exception.
        ShowErrorAbort(
            u"系统参数YF_KFDBRJKHS（领药单打印后走纸行数）的值“"_s + text + u"”不是整数，领药单没有打印！"_s);
    }
}

} // namespace

// Writes a heading taken from the first row, then one entry per row that was not returned, then
// total and signatures taken from the last row. The feed count, the settings and the query all
// come before the port file is created, so an error raised by one of them leaves no half-printed
// slip.
void PrintWardRequisitionSlipLayout2(const QString& Key, const QString& WardName, const QString& Collector,
    const QString& Source, const QString& PatientId, const QString& OrderType, const QString& SummaryFilter)
{
    const int feeds = CollectionSlipFeeds();
    // Left margin, passed to every Row, rule and heading of the slip.
    const int m = Setting_YF_LYDQBKGS;
    const QString code = OralSlipPrintStyle;
    // Layout 4 is the fallback: an empty or unknown style code lands there, not just "4".
    const bool code6 = code == u"6"_s, code18 = code == u"18"_s, code4 = !code6 && !code18;
    // Switches only the price and amount columns. The total is added up and printed either way.
    const bool amounts = GetSysParam(u"YF_LYDSFDYJE"_s, u"Y"_s) == u"Y"_s;
    const QString printDate = GetServerDateDisplay() + u' ' + GetServerTimeText();

    QVariantMap params {
        {u"MODE"_s, int(OrderLineRoundMode)}, {u"DIGITS"_s, int(OrderLineAmountDigits)}, {u"KEY"_s, Key}};
    Sql sql = u"SELECT Y.CKDH00,Y.ZYH000,Y.CH0000,Y.BRXM00,Y.TQDJH0,Y.YPQLPC,B.CSRQ00,B.XB0000,"_sql;
    // Layouts 6 and 18 cut the drug name to its first 10 characters in the query; the
    // specification is kept whole.
    sql += code4 ? u"Y.YPMC00,Y.YPGG00,"_sql : u"SUBSTR(Y.YPMC00,1,10) YPMC00,Y.YPGG00,"_sql;
    sql += u"Y.LSDJ00,Y.YPZSL0,Y.QLDW00,Y.PCMC00,Y.YZID00,Y.ZYTS00,Y.YPDLBH,Y.FYRQ00,Y.FYSJ00,Y.YFSMMC,"_sql;
    // Numbers as text the way the slip prints them: no trailing zeros.
    sql += code6 ? u"(select concat(trim_scale(ROUND(Y.CSL000/M.Z2J000,2)),' ',M.ZYFYDW) from BM_YD0000 M"
                   " where Y.YPNM00=M.YPNM00) AS DJL000,"_sql
                 : u"concat(trim_scale(Y.CSL000),Y.JLDW00) AS DJL000,"_sql;
    // The database rounds each line amount with the bound mode and digits, so 3 units at 1.25 come
    // back as 3.75. A negative amount on the first row is what later turns the whole slip into a
    // return slip.
    sql += u"concat(TRIM(Y.YPYFMC),TRIM(Y.XMYFMC)) as YYFF00,"
           "Y.THBZ00,Y.FJFDJH,Y.SRRQ00,Y.SRSJ00,Y.PCSJ00,Y.BZ0000,Y.ZYDJS0,"
           "SF_YF_EXROUND(Y.YPZSL0*Y.LSDJ00,:MODE,:DIGITS) AS C_YPJE"
           " FROM YF_YZYPSQ Y,ZY_BRXXB0 B WHERE Y.ZYID00=B.ZYID00"_sql;
    // Both branches bind the same :KEY, but here it is matched with the ward department and
    // limited to this pharmacy, while otherwise it is a document number.
    if (Source == u"2"_s) {
        sql += u"  AND Y.BQBMBH=:KEY  AND Y.YFBMBH=:YFBMBH  AND Y.QLZT00 IN('0','1')"
               "  AND Y.HZBZ00='1' AND Y.THBZ00='0' AND Y.FYBZ00='1'"_sql;
        params[u"YFBMBH"_s] = PharmacyDeptNo;
    } else {
        sql += u" AND Y.CKDH00=:KEY"_sql;
    }
    // Any other value leaves HZBZ00 unfiltered. With Source "2" the query already demands '1', so
    // a filter of "0" would select nothing.
    if (SummaryFilter == u"0"_s || SummaryFilter == u"1"_s) {
        sql += u"  AND Y.HZBZ00=:HZBZ00"_sql;
        params[u"HZBZ00"_s] = SummaryFilter;
    }
    if (!PatientId.isEmpty()) {
        sql += u"  AND Y.ZYID00=:ZYID00"_sql;
        params[u"ZYID00"_s] = PatientId;
    }
    // The loop depends on this order: beds together, then drug class, then extraction date. Class
    // 2 rows are then grouped by order and extraction number, the others sorted by drug name.
    // TO_CHAR gives both CASE branches a text type, so orders are kept together but not ranked
    // numerically.
    sql += u" ORDER BY Y.CH0000,Y.YPDLBH,Y.SRRQ00,"
           "CASE WHEN Y.YPDLBH='2' THEN TO_CHAR(Y.YZID00) ELSE Y.YPMC00 END,"
           "CASE WHEN Y.YPDLBH='2' THEN Y.TQDJH0 END,Y.YZMXID"_sql;

    auto q = OpenNewQuery(sql, params);
    q->First();
    TPortFile out;

    const bool allWide = GetSysParam(u"YF_BQFCYKFDDYLL"_s, u"N"_s) == u"Y"_s;
    const bool herbalWide = GetSysParam(u"YF_BQKFDDYLL"_s, u"N"_s) == u"Y"_s;
    // The width follows the class of the row passed in. With only herbalWide set and amounts
    // shown, a class 2 row gets 106 characters and any other row 100; without amounts the others
    // get 61.
    auto rule = [&](Query& row) {
        const bool herbal = T(row, u"YPDLBH"_s) == u"2"_s;
        const int w = allWide || (herbalWide && herbal) ? 106 : amounts ? 100 : 61;
        out.Rule(w, m);
    };

    // Header, from the first row.
    const bool returnSlip = D(*q, u"C_YPJE"_s) < 0;
    // Sources "2" and "3" are marked as not yet dispensed, "1" as a reprint, and anything else
    // carries no mark.
    const QString mark = Source == u"2"_s || Source == u"3"_s ? u"(未发药)"_s
        : Source == u"1"_s                                    ? u"(补打)"_s
                                                              : QString();
    out.Feed(1);
    out.WriteLine(R(70, L(32, WardName + (returnSlip ? u"病人药品退药单"_s : u"病人药品领用单"_s) + mark)));
    const QString orderText = OrderType == u"0"_s ? u" 长期医嘱"_s : OrderType == u"1"_s ? u" 临时医嘱"_s : QString();
    Row pharmacy(m);
    pharmacy.L(25, u"药房:"_s + CurDeptName + orderText);
    // A return slip prints BZ0000 as the number of the original collection slip, in the place
    // where a collection slip shows its extraction time.
    if (returnSlip)
        pharmacy.L(40, u"原领药单号:"_s + T(*q, u"BZ0000"_s) + u" №"_s + T(*q, u"CKDH00"_s));
    else
        pharmacy.L(40, u"提取时间:"_s + DateTimeOf(*q, u"SRRQ00"_s, u"SRSJ00"_s)).L(10, u" №"_s + T(*q, u"CKDH00"_s));
    WriteRow(out, pharmacy);
    rule(*q);
    {
        // The heading is written once, so the class of the first row decides its drug column even
        // when rows of another class follow.
        QByteArray heading = ML(m, 20, u"床号"_s);
        if (T(*q, u"YPDLBH"_s) == u"2"_s)
            heading += L(20, u"药品名称"_s);
        else
            heading += L(code6 ? 33 : 25, u"药品名称/规格"_s);
        heading += L(8, u"总量"_s) + L(code18 ? 18 : 22, u"使用方法"_s);
        if (amounts) {
            if (code6)
                heading += R(15, u"金额(元)   (备注)"_s);
            else
                heading += R(8, u"单价(元)"_s) + R(8, u"金额(元)"_s);
        }
        out.WriteLine(heading);
    }

    // "*" stands for "no row yet" and must not occur as a real value. It makes the first
    // non-herbal row draw a rule and keeps the first date from being announced.
    QString prevPatient = u"*"_s, prevClass, prevOrder = u"*"_s, prevExtraction = u"*"_s, prevDate = u"*"_s;
    QString prevBed;
    bool firstBed = true;
    Currency total;
    for (; !q->Eof(); q->Next()) {
        const QString patient = T(*q, u"ZYH000"_s), drugClass = T(*q, u"YPDLBH"_s);
        const QString order = T(*q, u"YZID00"_s), extraction = T(*q, u"TQDJH0"_s);
        const bool herbal = drugClass == u"2"_s;
        // A returned line is neither printed nor counted.
        if (T(*q, u"THBZ00"_s) == u"0"_s) {
            // Herbal rows are left out here because their rules are drawn further down, on a
            // change of order.
            if (patient != prevPatient && !herbal)
                rule(*q);
            // Layout 4 puts the unit in brackets, as in "10(盒)"; the others write "10 盒".
            const QString quantity = code4
                ? T(*q, u"YPZSL0"_s) + u'(' + TrimText(q->FieldByName(u"QLDW00"_s).AsString() + u')')
                : T(*q, u"YPZSL0"_s) + u' ' + T(*q, u"QLDW00"_s);
            // The bed, name and age open a bed's first line; its further lines leave them blank.
            Row line(m);
            line.Wrapping();
            const QString bed = T(*q, u"CH0000"_s);
            // firstBed is needed because a bed may be empty: compared with the initially empty
            // prevBed alone, such a first row would count as a repeat and lose its patient name
            // and age.
            if (!firstBed && bed == prevBed) {
                line.L(7, QString()).L(8, QString()).L(5, QString());
            } else {
                firstBed = false;
                prevBed = bed;
                line.L(7, bed).L(8, T(*q, u"BRXM00"_s)).L(5, GetAgeText(T(*q, u"CSRQ00"_s)));
            }
            if (!herbal) {
                const QString date = T(*q, u"SRRQ00"_s);
                // The first date is not announced, since the slip heading shows it. Dates are
                // sorted within a bed and class, so going back to an earlier date at the next bed
                // prints a date line again.
                if (prevDate != u"*"_s && date != prevDate) {
                    rule(*q);
                    out.WriteLine(QByteArray(50, ' ') + G(u"提取日期:"_s + CompactDateToDisplay(date)));
                    rule(*q);
                }
                prevDate = date;
                QString usage;
                // Layout 6 joins all five parts with blanks. The others use "/" and leave out an
                // empty PCSJ00, which would otherwise show as a doubled slash.
                if (code6) {
                    usage = QStringList {T(*q, u"DJL000"_s), T(*q, u"PCMC00"_s), T(*q, u"YYFF00"_s), T(*q, u"PCSJ00"_s),
                        T(*q, u"YFSMMC"_s)}
                                .join(u' ');
                } else {
                    QStringList parts {T(*q, u"DJL000"_s), T(*q, u"PCMC00"_s), T(*q, u"YYFF00"_s)};
                    if (!T(*q, u"PCSJ00"_s).isEmpty())
                        parts << T(*q, u"PCSJ00"_s);
                    parts << T(*q, u"YFSMMC"_s);
                    usage = parts.join(u'/');
                }
                line.L(code6 ? 33 : 25, T(*q, u"YPMC00"_s) + u'/' + T(*q, u"YPGG00"_s) + u'/')
                    .L(8, quantity)
                    .L(code18 ? 19 : 20, usage);
                // Layout 6 has no unit price, in line with its heading, and goes straight to the
                // amount.
                if (amounts) {
                    if (!code6)
                        line.R(code18 ? 7 : 8, T(*q, u"LSDJ00"_s));
                    line.F(8, D(*q, u"C_YPJE"_s));
                }
                WriteRow(out, line);
            } else {
                // A changed order draws a rule. When the row before was class 0 or 1 and the slip
                // is wide without amounts, an extra rule comes first, so the change of class shows
                // as a double line. The first row of the slip draws none, as the heading has just
                // ended with one.
                const bool orderChanged = prevOrder != u"*"_s && prevOrder != order;
                const bool sameOrder = prevOrder == order && prevOrder != u"*"_s;
                if (orderChanged || (sameOrder && prevExtraction != extraction) || (sameOrder && prevClass != u"2"_s)) {
                    if ((prevClass == u"0"_s || prevClass == u"1"_s) && allWide && !amounts)
                        rule(*q);
                    if (prevOrder != order)
                        rule(*q);
                }
                // Dose times ZYTS00, then usage: a dose of "10g" and a ZYTS00 of 7 start the cell
                // with "10gx7/".
                line.L(20, T(*q, u"YPMC00"_s))
                    .L(8, quantity)
                    .L(24, T(*q, u"DJL000"_s) + u'x' + T(*q, u"ZYTS00"_s) + u'/' + T(*q, u"YYFF00"_s));
                if (amounts)
                    line.R(8, T(*q, u"LSDJ00"_s)).F(8, D(*q, u"C_YPJE"_s));
                WriteRow(out, line);
            }
            // Sums the rounded line amounts, not the raw products, so the total agrees with the
            // printed column: 3.75 and 1.20 give 4.95.
            total += Currency::FromDouble(D(*q, u"C_YPJE"_s));
        }
        // These four are also updated for a returned line that was not printed, so the next row is
        // compared with its real predecessor. prevBed and prevDate change only with printed lines,
        // because they describe what is already on paper.
        prevPatient = patient;
        prevClass = drugClass;
        prevOrder = order;
        prevExtraction = extraction;
    }
    // The loop ends past the last row. Stepping back gives the closing rules a class to read and
    // the total line its dispensing date.
    if (!q->IsEmpty())
        q->Last();

    // The total and signatures also follow a last herbal row.
    rule(*q);
    Row totalLine(m);
    totalLine.L(50, u"合计金额:"_s + Amount(total));
    if (Source == u"1"_s)
        totalLine.R(40, u"发药日期:"_s + DateTimeOf(*q, u"FYRQ00"_s, u"FYSJ00"_s));
    WriteRow(out, totalLine);
    Row signature(m);
    if (code4)
        signature.L(30, u"发药人:"_s + CurOperatorName).L(30, u"领药人:"_s + Collector);
    else
        signature.L(20, u"打印人:"_s + CurOperatorName).L(30, u"发药人:           领药人:"_s + Collector);
    WriteRow(out, signature.R(40, u"打印日期:"_s + printDate));
    rule(*q);
    out.Feed(feeds);
    out.Close();
}

// Prints one section per patient in a single pass. The heading reads the row that opens a section,
// while the section end works from remembered values.
void PrintPatientInjectionDetailText(const QString& Key, const QString& WardName, const QString& Collector,
    const QString& Source, const QString& PatientId)
{
    const int m = Setting_YF_LYDQBKGS;
    const bool code18 = OralSlipPrintStyle == u"18"_s;
    // Margin and dashes together make 82 characters: a margin of 10 gives 10 blanks and 72 dashes.
    // qMin keeps the dash count from going negative with a larger margin.
    const QByteArray separator = QByteArray(qMin(m, 82), ' ') + QByteArray(82 - qMin(m, 82), '-');
    // The layout is counted in GBK bytes, but WritePrintLine takes text, so each finished line is
    // converted back here.
    auto write = [](const QByteArray& gbk) { WritePrintLine(FromGbk(gbk)); };
    auto writeRow = [&write](const Row& row) {
        for (const QByteArray& line : row.Lines())
            write(line);
    };
    auto feed = [] { WritePrintLine(u"\r"_s); };

    AssignPrintFile(PrintPort);
    RewritePrintFile();
    // Declared right after the file is opened so that an exception from the query or the layout
    // still closes it. The destructor swallows errors because one leaving it would end the
    // program.
    struct Closer
    {
        ~Closer()
        {
            try {
                ClosePrintFile();
            } catch (...) {
                // The error that ended the slip is already on its way out.
            }
        }
    } closer;

    QVariantMap params {
        {u"MODE"_s, int(OrderLineRoundMode)}, {u"DIGITS"_s, int(OrderLineAmountDigits)}, {u"KEY"_s, Key}};
    // The doctor's name comes from a subselect instead of a join, so a request whose doctor is not
    // in BM_YGBM00 still prints, just without the name.
    Sql sql = u"SELECT CKDH00,ZYH000,CH0000,BRXM00,SRRQ00,SRSJ00,FYRQ00,FYSJ00,"
              "YPQLPC,YPMC00,YPGG00,LSDJ00,YPZSL0,QLDW00,PCSJ00,"
              "concat(trim_scale(CSL000),JLDW00) AS DJL000,"
              "PCMC00,YZID00,ZYTS00,YPDLBH,"
              "(SELECT M.ZWXM00 FROM BM_YGBM00 M WHERE M.YGBH00=Y.YSGZH0) YSXM00,"
              "concat(TRIM(YFSMMC),TRIM(YPYFMC),TRIM(XMYFMC)) as YYFF00,THBZ00,"
              "SF_YF_EXROUND(YPZSL0*LSDJ00,:MODE,:DIGITS) AS C_YPJE"
              " FROM YF_YZYPSQ Y"_sql;
    // The ward selection takes HZBZ00 '0', whereas the collection slip's ward selection takes '1',
    // so the two do not list the same requests.
    if (Source == u"0"_s) {
        sql += u" WHERE BQBMBH=:KEY AND YFBMBH=:YFBMBH AND QLZT00 IN ('0','1') AND HZBZ00='0'"
               " AND THBZ00='0' AND FYBZ00='1'"_sql;
        params[u"YFBMBH"_s] = PharmacyDeptNo;
    } else {
        sql += u" WHERE CKDH00=:KEY"_sql;
    }
    if (!PatientId.isEmpty()) {
        sql += u" AND ZYID00=:ZYID00"_sql;
        params[u"ZYID00"_s] = PatientId;
    }
    // Sections open whenever ZYH000 changes, so a patient's rows have to arrive together; rows
    // split by another patient would start a second section.
    sql += u" Order BY CH0000,YZID00,YPNM00"_sql;
    auto q = OpenNewQuery(sql, params);

    // Swaps the price and quantity columns. Heading and detail lines both test it and must stay in
    // step.
    const bool priceFirst = GetSysParam(u"YF_YZZDDYSFDHDJHSLWZ"_s, u"N"_s) == u"Y"_s;
    Currency total;
    QString dispensed; // the dispensing date and time of the open section
    auto heading = [&](Query& row) {
        write(ML(m, 32, WardName + (Source == u"0"_s ? u"病人针剂类药品明细单"_s : u"病人针剂类药品明细单(补打)"_s)));
        writeRow(Row(m)
                     .L(20, u"领药药房:"_s + CurDeptName)
                     .L(30, u"提取时间:"_s + DateTimeOf(row, u"SRRQ00"_s, u"SRSJ00"_s))
                     .R(20, u"№"_s + T(row, u"CKDH00"_s)));
        write(separator);
        writeRow(Row(m)
                     .L(18, u"床号:"_s + T(row, u"CH0000"_s))
                     .L(14, u"姓名:"_s + T(row, u"BRXM00"_s))
                     .L(40, u"住院号:"_s + T(row, u"ZYH000"_s) + u"        开单医生:"_s + T(row, u"YSXM00"_s)));
        write(separator);
        const QByteArray price = R(8, u"单价(元)"_s), quantity = L(8, u"数量"_s);
        write(ML(m, 22, u"药品名称/规格"_s) + (priceFirst ? price : quantity) + L(24, u"详细用法"_s)
            + (priceFirst ? quantity : price) + R(8, u"金额(元)"_s));
        write(separator);
    };
    // Uses the remembered total and date, not the query: when it runs, the cursor is already on
    // the next patient's row or past the end.
    auto sectionEnd = [&] {
        Row line(m);
        line.L(18, u"合计金额:"_s + Amount(total));
        if (Source == u"1"_s)
            line.R(52, u"发药日期:"_s + dispensed);
        writeRow(line);
        Row signature(m);
        if (code18)
            signature.L(20, u"打印人:"_s + CurOperatorName).L(20, u"发药人:        领药人:"_s + Collector);
        else
            signature.L(20, u"发药人:"_s + CurOperatorName).L(14, u"领药人:"_s + Collector);
        writeRow(signature.R(36, u"打印日期:"_s + GetServerDateDisplay() + u' ' + GetServerTimeText()));
    };

    QString prevPatient = u"*"_s;
    bool printed = false;
    for (q->First(); !q->Eof(); q->Next()) {
        // Returned lines are not printed and count in no section.
        if (T(*q, u"THBZ00"_s) != u"0"_s)
            continue;
        const QString patient = T(*q, u"ZYH000"_s);
        if (!printed) {
            heading(*q);
        } else if (patient != prevPatient) {
            // The old section must be closed before the total is cleared, and the new heading
            // comes after both.
            sectionEnd();
            total = Currency();
            feed();
            feed();
            heading(*q);
        }
        printed = true;
        prevPatient = patient;
        const QString quantity = T(*q, u"YPZSL0"_s) + T(*q, u"QLDW00"_s);
        const QString usage
            = T(*q, u"DJL000"_s) + u'/' + T(*q, u"PCMC00"_s) + u'/' + T(*q, u"YYFF00"_s) + u'/' + T(*q, u"PCSJ00"_s);
        Row line(m);
        line.Wrapping().L(22, T(*q, u"YPMC00"_s) + u'/' + T(*q, u"YPGG00"_s));
        // The gap keeps the right-aligned price from running into the left-aligned usage that
        // follows.
        if (priceFirst)
            line.R(7, T(*q, u"LSDJ00"_s)).Gap("   ");
        else
            line.L(8, quantity);
        line.L(24, usage);
        if (priceFirst)
            line.L(7, quantity);
        else
            line.R(8, T(*q, u"LSDJ00"_s));
        writeRow(line.F(8, D(*q, u"C_YPJE"_s)));
        write(separator);
        total += Currency::FromDouble(D(*q, u"C_YPJE"_s));
        // Overwritten with each printed line, so the section end shows the date of the section's
        // last one.
        dispensed = DateTimeOf(*q, u"FYRQ00"_s, u"FYSJ00"_s);
    }
    // Reached when every row was a returned line. The closing lines are still printed, with a zero
    // total, and take their date from the last row.
    if (!printed && !q->IsEmpty()) {
        q->Last();
        dispensed = DateTimeOf(*q, u"FYRQ00"_s, u"FYSJ00"_s);
    }
    sectionEnd();
}

void PrintUndispensedPatients(const QString& PatientList, const QString& WardName)
{
    TPortFile out;
    out.WriteLine("\r");
    out.WriteLine(R(54, L(32, WardName + u"未成功发药病人信息"_s)));
    // Entries end with ","; the last one may also stand without it.
    QStringList entries = TrimText(PatientList).split(u',');
    // Empty entries go wherever they stand, so "A,1,B,2," gives two lines of two. One in the
    // middle moves the later entries up a place.
    entries.removeAll(QString());
    for (qsizetype i = 0; i < entries.size(); i += 2) {
        Row line(12);
        line.L(20, entries[i]);
        // With an odd count the last line carries a single entry.
        if (i + 1 < entries.size())
            line.R(50, entries[i + 1]);
        WriteRow(out, line);
    }
    out.Close();
}
