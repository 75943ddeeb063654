/*
 * Prints one price-change document for one pharmacy as a single canvas job. The settings are read
 * and checked first, then the lines are queried and the job is opened, so a bad setting stops the
 * sheet before any drawing. Each query row becomes one framed row and is added to a section sum
 * and a grand sum. With sections on, a full section closes with subtotal, signature and blank
 * rows, and the next row opens a new title. Details, subtotals, fillers and the grand total all
 * reuse the same array of cells, each overwriting the texts of the one before.
 */
#include "uPriceChangeSheet.h"

#include "uCurrency.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uStoreDocPrint.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

namespace {

// A whole-number system parameter; false (and a message naming it) when it is none.
bool IntSetting(const QString& name, const QString& defaultValue, int& value)
{
    // The default goes through the same parse as a stored value. Blanks around the number are
    // accepted, so " 5 " gives 5, while "5.5" or an empty text fails and leaves 0 in value.
    const QString text = GetSysParam(name, defaultValue);
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    if (!ok) {
        ShowError(u"系统参数"_s + name + u"的值“"_s + text + u"”不是整数，调价单没有打印！"_s);
    }
    return ok;
}

} // namespace

void PrintPriceChangeSheet(const QString& YPTJPC, const QString& YXBMBH, const QString& DeptName, bool)
{
    int top = 0, fontIncrement = 0, gapRows = 0;
    // The chain stops at the first bad setting, so the user gets one message and not three.
    if (!IntSetting(u"YK_DJQSGD"_s, u"100"_s, top) || !IntSetting(u"YK_DJZTDXZJS"_s, u"0"_s, fontIncrement)
        || !IntSetting(u"YK_CKDFYJGHS"_s, u"5"_s, gapRows)) {
        return;
    }
    // S is the divisor of the row arithmetic below, so a value of 0 must not get past this check.
    const int S = Setting_YK_RCKTJDDYHS;
    if (S < 1) {
        ShowError(
            u"系统参数YK_RCKTJDDYHS（每段打印行数）是"_s + QString::number(S) + u"，不能小于1，调价单没有打印！"_s);
        return;
    }
    const bool sectioned = GetSysParam(u"YK_CKDSFFYDY"_s, u"N"_s) == u"Y"_s;
    const bool padShort = GetSysParam(u"YK_RCKTJDSFDYKH"_s, u"Y"_s) == u"Y"_s;
    const bool wholesale = GetSysParam(u"YK_SFXSPFJ"_s, u"N"_s) == u"Y"_s;

    // The purchase-price gain of a line is the ledger's for this document, drug and pharmacy (a batch
    // changed in several pharmacies or batches has several ledger rows).
    std::unique_ptr<Query> q
        = OpenNewQuery(u"SELECT T.YPTJPC, X.YPMC00, X.YPGG00, X.TJDW00, X.ZMKC00, X.SJKC00, X.KL0000, "
                       "X.YPFDJ0,X.XPFDJ0,X.GJPJDJ,X.YLSDJ0,X.XLSDJ0,X.QRRQ00 QRRQ01, X.QRSJ00 QRSJ01, "
                       "X.BZ0000 AS MXBZ00, T.QRRQ00, T.QRSJ00, T.BZ0000, D.YPJCL0 + 1 YPJCL0, "
                       "X.XLSDJ0-X.YLSDJ0 AS C_LSCJ,"
                       "X.XPFDJ0-X.YPFDJ0 AS C_GJCJ,"
                       "(select sum(GJSLJE+GJFCJE) from YF_YPMXZ0 where djh000=x.YPTJPC and ypnm00=d.ypnm00"
                       " and YFBMBH=X.YXBMBH)  AS C_GJSY, "
                       "ROUND(X.SJKC00*(X.XLSDJ0-X.YLSDJ0),2) AS C_TJSY "
                       " FROM YK_YPTJ00 T,YK_YPTJMX X,BM_YD0000 D"
                       " WHERE T.YPTJPC=X.YPTJPC AND X.YPNM00 = D.YPNM00"
                       " AND T.YPTJPC=:YPTJPC"
                       " AND X.YXBMBH=:YXBMBH"
                       " ORDER BY TJMXPC"_sql,
            {{u"YPTJPC"_s, YPTJPC}, {u"YXBMBH"_s, YXBMBH}});
    // The loop compares its row number with N to recognise the last row, which closes a section
    // even when that section is not full.
    const int N = q->RecordCount();

    std::unique_ptr<TPrintCanvas> canvas = NewPrintCanvas();
    if (!canvas) {
        ShowError(u"打印机不可用，没有打印！"_s);
        return;
    }
    // The document keeps a reference to the canvas, so the canvas is declared first and outlives
    // it.
    TCanvasDocument doc(*canvas, top, fontIncrement);
    if (!doc.Begin()) {
        return;
    }
    const QString priceWord = wholesale ? u"批"_s : u"进"_s;
    // Widths are tenths of an inch and add up to 76, the same as the 11 + 65 of the basis row at
    // the end, so both frames have one right edge.
    TCanvasCells cells {{u"     品    名"_s, 11}, {u"  规  格"_s, 6}, {u"单位"_s, 3},
        {u"原"_s + priceWord + u"价"_s, 5}, {u"现"_s + priceWord + u"价"_s, 5},
        {(wholesale ? u"批"_s : u"进"_s) + u"差价"_s, 4}, {u"原零价"_s, 5}, {u"现零价"_s, 5}, {u"零差价"_s, 4},
        {u"库  存"_s, 5}, {u"进价损益"_s, 6}, {u"零价损益"_s, 6}, {u"加成率"_s, 4}, {u" 备 注"_s, 7}};
    // A copy, because the details overwrite the texts in cells while later sections still need the
    // headings.
    const TCanvasCells headings = cells;
    // Positions in the column list above; they have to move with it when a column is added before
    // them.
    constexpr int GainColumn = 10, RetailGainColumn = 11;
    // Turns the shared cells into a sum row. All texts are cleared first, otherwise the name,
    // prices and remark of the last detail would stand beside the sums.
    const auto sumRow = [&cells](const QString& label, Currency gain, Currency retailGain) {
        for (TCanvasCell& c : cells) {
            c.Text.clear();
        }
        cells[0].Text = label;
        cells[GainColumn].Text = FixedText(8, gain.ToDouble());
        cells[RetailGainColumn].Text = FixedText(8, retailGain.ToDouble());
    };
    const auto signature = [&doc] {
        doc.Signature({{u"药剂科负责人:"_s, 20}, {u"药品会计:"_s, 18}, {u"经办:"_s, 16},
            {u"打印日期:"_s + GetServerDateDisplay(), 16}});
    };

    // The section sums start again after each subtotal; the totals run through to the end of the
    // sheet.
    Currency sectionGain, sectionRetailGain, totalGain, totalRetailGain;
    QString basis;
    int i = 0;
    for (q->First(); !q->Eof() && !doc.Aborted(); q->Next()) {
        ++i;
        // The first row gets the title in either mode. With sections of 20 rows, rows 21 and 41
        // open the next ones.
        if (i == 1 || (i % S == 1 && sectioned)) {
            doc.Title(PrintHospitalName + u"药品调价单"_s);
            doc.Heading({{u"日期: "_s + q->FieldByName(u"QRRQ00"_s).AsString(), 30}, {u"部门:"_s + DeptName, 30},
                {u"№"_s + YPTJPC, 12}});
            doc.Columns(headings);
        }
        const auto text
            = [&q](const QString& field, int width) { return PadLeft(width, q->FieldByName(field).AsString()); };
        const auto trimmed = [&q](const QString& field) { return q->FieldByName(field).AsString().trimmed(); };
        // One value for each column, in the order of the headings; the loop below takes them by
        // position, so a column added to one list must be added to the other.
        const QStringList values {trimmed(u"YPMC00"_s), trimmed(u"YPGG00"_s), trimmed(u"TJDW00"_s),
            text(u"YPFDJ0"_s, 6), text(u"XPFDJ0"_s, 6), text(u"C_GJCJ"_s, 6), text(u"YLSDJ0"_s, 6),
            text(u"XLSDJ0"_s, 6), text(u"C_LSCJ"_s, 6), text(u"ZMKC00"_s, 7),
            FixedText(8, q->FieldByName(u"C_GJSY"_s).AsFloat()), FixedText(8, q->FieldByName(u"C_TJSY"_s).AsFloat()),
            trimmed(u"YPJCL0"_s), trimmed(u"MXBZ00"_s)};
        for (qsizetype c = 0; c < cells.size(); ++c) {
            cells[c].Text = values[c];
        }
        doc.Detail(cells);
        // Kept for the row under the total, since the query has no current row once the loop has
        // ended.
        basis = q->FieldByName(u"BZ0000"_s).AsString().trimmed();
        const Currency gain = Currency::FromDouble(q->FieldByName(u"C_GJSY"_s).AsFloat());
        const Currency retailGain = Currency::FromDouble(q->FieldByName(u"C_TJSY"_s).AsFloat());
        sectionGain += gain;
        sectionRetailGain += retailGain;
        totalGain += gain;
        totalRetailGain += retailGain;
        // With S = 20 and N = 45, subtotals follow rows 20, 40 and 45. A sheet that fits in one
        // section gets none, as the grand total would repeat it.
        if ((i % S == 0 || i == N) && S < N && sectioned) {
            sumRow(u"小 计"_s, sectionGain, sectionRetailGain);
            doc.Framed(cells);
            sectionGain = sectionRetailGain = Currency();
        }
        // The last row is left out because its signature comes after the grand total. With N = 40
        // and S = 20 the gap is printed after row 20 but not after row 40.
        if (i % S == 0 && i != N && sectioned) {
            doc.BlankRow();
            signature();
            for (int k = 0; k < gapRows; ++k) {
                doc.BlankRow();
            }
        }
    }
    // A cancelled job gets no total; End tells the user that the sheet is incomplete.
    if (doc.Aborted()) {
        doc.End();
        return;
    }
    // Fills a short sheet up to the section length: 3 lines with S = 10 get 7 rows that carry only
    // the dashes in the fourth column.
    if (N < S && padShort) {
        for (TCanvasCell& c : cells) {
            c.Text.clear();
        }
        cells[3].Text = u"   ---"_s;
        for (int k = N; k < S; ++k) {
            doc.Framed(cells);
        }
    }
    sumRow(u"合 计"_s, totalGain, totalRetailGain);
    doc.Framed(cells);
    doc.Framed({{u"调价依据"_s, 11}, {basis, 65}});
    doc.BlankRow();
    signature();
    doc.End();
}
