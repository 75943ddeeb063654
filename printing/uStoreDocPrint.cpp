/*
 * Prints the store's documents either as tables drawn on the canvas or through a template or
 * report file when the settings choose one. For the drawn form a document function supplies SQL,
 * bound values and a function that describes the layout; PrintCanvasDocument runs the query,
 * starts the job and draws title, headings, details, filler rows, total and signature.
 * TCanvasDocument carries the vertical position and the row height, which is measured in Begin, so
 * Begin has to succeed before any row is drawn and End closes the job. Layout and print road
 * depend on settings held in module globals.
 */
#include "uStoreDocPrint.h"

#include "uCurrency.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uPrescriptionTextSlips.h"
#include "uPubFunction.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>

using namespace Qt::StringLiterals;

// Row primitive and page handling

int PrintScaleX(const TPrintCanvas& canvas)
{
    // Device units for one inch, and so for a cell width of 10.
    return canvas.Resolution();
}

int PrintRowGap(const TPrintCanvas& canvas)
{
    // A fifth of an inch, 120 units at 600 per inch. It is added to the text height for the cell
    // height, and two of them make the step from row to row.
    return canvas.Resolution() / 5;
}

void PrintCanvasTableRow(TPrintCanvas& canvas, const TCanvasCells& cells, bool framed, const TCanvasFont& font,
    int rowHeight, int& top, int left)
{
    // The font is put back at the end, so a row leaves the canvas as it found it.
    const TCanvasFont saved = canvas.Font();
    canvas.SetFont(font);
    const int scale = PrintScaleX(canvas);
    int cellLeft = left;
    for (const TCanvasCell& cell : cells) {
        // width / 10 as a four-decimal fixed-point value, as the cell widths were always reckoned.
        const Currency tenth = Currency::FromRaw(qint64(cell.Width) * Currency::Scale / 10);
        // Each right edge is the next cell's left edge, so rounding cannot open a gap between
        // cells. At 600 units per inch a width of 11 is 1.1 * 600 = 660, and a cell starting at 80
        // ends where the next begins, at 740.
        const int right = cellLeft + int(std::lround(double(scale) * tenth.ToDouble()));
        // A QRect built from two points includes both, so one unit is taken off for neighbours to
        // touch without overlapping.
        const QRect rect(QPoint(cellLeft, top), QPoint(right - 1, top + rowHeight - 1));
        // Asked for each cell, as the job can be cancelled in the middle of a row; positions are
        // still worked out.
        if (!canvas.Aborted()) {
            canvas.TextRect(rect, cellLeft + 4, top + 5, cell.Text);
            if (framed) {
                canvas.FrameRect(rect);
            }
        }
        cellLeft = right;
    }
    // The step depends on the resolution alone and not on rowHeight. With a text height of 90 and
    // a gap of 120 the cells are 210 high while rows lie 240 apart, so a much larger font would
    // make the frames overlap.
    top += 2 * PrintRowGap(canvas);
    canvas.SetFont(saved);
}

// Holds the canvas by reference, so the canvas must outlive the document. The increment enlarges
// the table and heading fonts; the title font keeps its own size.
TCanvasDocument::TCanvasDocument(TPrintCanvas& canvas, int top, int fontIncrement)
    : canvas_(canvas)
    , table_ {QStringLiteral("宋体"), 9 + fontIncrement}
    , heading_ {QStringLiteral("宋体"), 11 + fontIncrement}
    , top_(top)
{ }

bool TCanvasDocument::Begin()
{
    if (!canvas_.BeginDoc()) {
        // Marks the document as finished, so a later End does not close a job that never began.
        ended_ = true;
        ShowError(u"打印机不可用，没有打印！"_s);
        return false;
    }
    // Measured with the job's own font, before any label font is set.
    rowHeight_ = canvas_.TextHeight(u"X"_s) + PrintRowGap(canvas_);
    return true;
}

void TCanvasDocument::Row(const TCanvasCells& cells, bool framed, const TCanvasFont& font)
{
    // A row that would run off the paper starts a page of its own, so totals and signatures are not lost.
    if (canvas_.PageHeight() < top_ + rowHeight_ && !canvas_.Aborted()) {
        canvas_.NewPage();
        // Later pages start near the top edge; the configured start position applies to the first
        // page only.
        top_ = 20;
    }
    PrintCanvasTableRow(canvas_, cells, framed, font, rowHeight_, top_, 80);
}

void TCanvasDocument::Title(const QString& title)
{
    // Blanks on the left move a short title towards the middle: 12 characters get 38 blanks in
    // front. A title of 50 or more starts at the left edge.
    Row({{PadLeft(50, title), 72}}, false, title_);
}

void TCanvasDocument::Heading(const TCanvasCells& cells)
{
    Row(cells, false, heading_);
}

void TCanvasDocument::Detail(const TCanvasCells& cells)
{
    Row(cells, true, table_);
    // Looks ahead once the row is down, so whatever follows a full page, be it a detail, a
    // subtotal or a total, finds the new page already open. The check in Row then has nothing to
    // do.
    if (canvas_.PageHeight() < top_ + rowHeight_ && !canvas_.Aborted()) {
        canvas_.NewPage();
        top_ = 20;
    }
    // Paint events only: a click on a print button must not start a second job inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TCanvasDocument::End()
{
    if (ended_) {
        return !canvas_.Aborted();
    }
    ended_ = true;
    // Read before EndDoc, because the painter canvas reports a closed job as aborted and a good
    // print would then be announced as a failure.
    const bool aborted = canvas_.Aborted();
    canvas_.EndDoc();
    if (aborted) {
        WriteLog(u"打印作业中止，单据没有打印完整"_s);
        ShowError(u"打印作业已中止，单据没有打印完整！"_s);
    }
    return !aborted;
}

QString PadLeft(int width, const QString& text)
{
    // Never cuts: a longer text is returned whole and may be clipped by its cell. "12.50" at width
    // 8 gets three blanks in front.
    return text.size() >= width ? text : QString(width - text.size(), u' ') + text;
}

QString FixedText(int width, double value)
{
    return PadLeft(width, QString::number(value, 'f', 2));
}

// Documents

namespace {

// Takes the place of the report library call while it is set; empty means the library prints.
TStockInReportPrinter stockInReportPrinter;

// The stock-in voucher's report file goes to report 24 of the report library.
void PrintStockInReportFile(const QString& RKDH00, const QString& extra)
{
    if (stockInReportPrinter) {
        stockInReportPrinter(RKDH00, extra);
        return;
    }
    PrintStockInReport(RKDH00, extra);
}

QString Trimmed(Query& q, const QString& field)
{
    return q.FieldByName(field).AsString().trimmed();
}

// A column of a document table: its heading, width and how a detail row shows its value.
struct TColumn
{
    // Blank leaves the cell empty under its heading, Trimmed drops blanks at both ends, AsText
    // pads the field's text as the query gives it, and Fixed rewrites the number with two
    // decimals.
    enum Kind { Blank, Trimmed, AsText, Fixed };
    QString Heading;
    int Width = 0;
    Kind Show = Blank;
    QString Field {};
    int Pad = 0; // "%Ns" / "%N.2f"
    // Adds up the field's value itself, not the text shown, and prints the sum in this column with
    // the same Pad.
    bool Total = false;
};

// What one canvas document prints around its detail rows.
struct TDocLayout
{
    QString Title;
    TCanvasCells Heading;
    QList<TColumn> Columns;
    // A document with fewer details is filled up with framed rows to this number; one with more is
    // not affected.
    int MinimumRows = 10;
    QString PadText = u"   ---"_s;
    bool FloatSums = false; // the loss report adds floating-point amounts
    // OnDetail may stay empty. Signature may not: it is called without a check, and calling an
    // empty std::function throws. It runs after the last detail, so it can show what OnDetail
    // collected.
    std::function<void(Query&)> OnDetail;
    std::function<TCanvasCells()> Signature;
};

QString CellValue(Query& q, const TColumn& c)
{
    switch (c.Show) {
    case TColumn::Trimmed:
        return Trimmed(q, c.Field);
    case TColumn::AsText:
        return PadLeft(c.Pad, q.FieldByName(c.Field).AsString());
    case TColumn::Fixed:
        return FixedText(c.Pad, q.FieldByName(c.Field).AsFloat());
    case TColumn::Blank:
        break;
    }
    return {};
}

// Opens the document's data, then draws it as one print job. Database errors pass to the caller.
void PrintCanvasDocument(const Sql& sql, const QVariantMap& params, const std::function<TDocLayout(Query&)>& describe)
{
    // The query is opened before the canvas, so a failing statement leaves before any print job
    // has started.
    std::unique_ptr<Query> q = OpenNewQuery(sql, params);
    std::unique_ptr<TPrintCanvas> canvas = NewPrintCanvas();
    if (!canvas) {
        ShowError(u"打印机不可用，没有打印！"_s);
        return;
    }
    TCanvasDocument doc(*canvas);
    if (!doc.Begin()) {
        return;
    }
    // The description may read title and heading fields from the first row, so the query has to
    // stand there before describe is called. An empty result is still described, which is why the
    // helpers test Eof.
    q->First();
    const TDocLayout layout = describe(*q);
    doc.Title(layout.Title);
    doc.Heading(layout.Heading);
    TCanvasCells cells;
    for (const TColumn& c : layout.Columns) {
        cells.append({c.Heading, c.Width});
    }
    doc.Columns(cells);

    // Both kinds of sum are kept for each column and the layout picks one at the end. The first
    // holds fixed-point amounts, the second adds the doubles as they come.
    QList<Currency> sums(layout.Columns.size());
    QList<double> floatSums(layout.Columns.size(), 0.0);
    int printed = 0;
    for (q->First(); !q->Eof() && !doc.Aborted(); q->Next()) {
        for (qsizetype i = 0; i < layout.Columns.size(); ++i) {
            const TColumn& c = layout.Columns[i];
            // The array that held the headings is reused for the values; the widths stay.
            cells[i].Text = CellValue(*q, c);
            if (c.Total) {
                const double value = q->FieldByName(c.Field).AsFloat();
                sums[i] += Currency::FromDouble(value);
                floatSums[i] += value;
            }
        }
        if (layout.OnDetail) {
            layout.OnDetail(*q);
        }
        doc.Detail(cells);
        ++printed;
    }
    // Stops before fillers and total, since sums over part of the rows would look like the
    // document's own. End reports the abort.
    if (doc.Aborted()) {
        doc.End();
        return;
    }
    // Goes on counting from the details: 3 printed with a minimum of 10 give 7 fillers, and an
    // empty result gives 10. The dashes stand in the fourth column.
    for (; printed < layout.MinimumRows; ++printed) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            cells[i].Text = i == 3 ? layout.PadText : QString();
        }
        doc.Framed(cells);
    }
    // The first column carries the label, columns marked Total their sums, and the others are
    // cleared of what the last row left.
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const TColumn& c = layout.Columns[i];
        cells[i].Text = i == 0 ? u"合 计"_s
            : c.Total          ? FixedText(c.Pad, layout.FloatSums ? floatSums[i] : sums[i].ToDouble())
                               : QString();
    }
    doc.Framed(cells);
    doc.BlankRow();
    doc.Signature(layout.Signature());
    doc.End();
}

bool FullLayout()
{
    // Decides whether purchase price, purchase amount and margin appear; any value but "Y" gives
    // the short table without them.
    return Setting_YF_SFXSGJJ == u"Y"_s;
}

// The template id of a settings entry; an entry that is no whole number gives 0, which the template
// report refuses with its own message.
int TemplateIdOf(const QString& entry)
{
    bool ok = false;
    const int id = entry.trimmed().toInt(&ok);
    return ok ? id : 0;
}

void PrintByTemplate(
    const Sql& master, const Sql& detail, const QVariantMap& params, const QString& mode, const QString& entry)
{
    // The template print receives mode "0" for a preview or "1" to print at once, and this
    // module's fixed system id.
    PrintMasterDetailTemplateReport(master, detail, params, mode, u"2"_s, TemplateIdOf(entry));
}

QString DocDate(Query& q)
{
    // Without a row there is no field to read, so the heading keeps its label with an empty date.
    // FirstRowText does the same for other fields.
    return q.Eof() ? QString() : CompactDateToDisplay(q.FieldByName(u"QRRQ00"_s).AsString());
}

QString FirstRowText(Query& q, const QString& field)
{
    return q.Eof() ? QString() : q.FieldByName(field).AsString();
}

// A document list as its numbers: comma-separated, each bare or in single quotes.
QStringList DocumentNumbers(const QString& list)
{
    QStringList numbers;
    for (QString part : list.split(u',')) {
        part = part.trimmed();
        // The length check keeps a lone quote, which both starts and ends with one, from being
        // taken as a pair. The list 'A1', B2,, yields A1 and B2; empty parts are dropped.
        if (part.size() >= 2 && part.startsWith(u'\'') && part.endsWith(u'\'')) {
            part = part.mid(1, part.size() - 2);
        }
        if (!part.isEmpty()) {
            numbers.append(part);
        }
    }
    return numbers;
}

// The numbers as one text-array value for "= any(cast(:LIST as text[]))".
QString TextArrayValue(const QStringList& values)
{
    QStringList quoted;
    for (QString v : values) {
        // Quoting each element lets a comma or brace inside a number stay part of it. Backslashes
        // go first, or those added for quotes would be doubled. A1 and B2 become {"A1","B2"}, one
        // bound value however many documents there are.
        v.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
        quoted.append(u'"' + v + u'"');
    }
    return u'{' + quoted.join(u',') + u'}';
}

// The stock-out, stock-in and return tables share their shape.
QList<TColumn> StockColumns(const QStringList& retailHeadings, const QString& unit, const QString& quantity,
    const QString& purchasePrice, const QString& purchaseAmount, const QString& retailPrice,
    const QString& retailAmount, const QString& difference)
{
    // The short table uses the seven headings passed in, so the list needs at least seven; the
    // full table has its own. Both add up to 72, the width of the title, and both have the
    // quantity in fourth place, where the filler dashes go.
    if (!FullLayout()) {
        return {{retailHeadings[0], 17, TColumn::Trimmed, u"YPMC00"_s},
            {retailHeadings[1], 10, TColumn::Trimmed, u"YPGG00"_s}, {retailHeadings[2], 7, TColumn::Trimmed, unit},
            {retailHeadings[3], 10, TColumn::AsText, quantity, 8},
            {retailHeadings[4], 8, TColumn::AsText, retailPrice, 8},
            {retailHeadings[5], 10, TColumn::Fixed, retailAmount, 8, true}, {retailHeadings[6], 10}};
    }
    return {{u"      品    名"_s, 13, TColumn::Trimmed, u"YPMC00"_s}, {u"  规  格"_s, 7, TColumn::Trimmed, u"YPGG00"_s},
        {u"单位"_s, 3, TColumn::Trimmed, unit}, {u"  数  量"_s, 7, TColumn::AsText, quantity, 8},
        {u"购 进 价"_s, 7, TColumn::AsText, purchasePrice, 8},
        {u"购进金额"_s, 7, TColumn::Fixed, purchaseAmount, 8, true},
        {u"零 售 价"_s, 7, TColumn::AsText, retailPrice, 8}, {u"零售金额"_s, 7, TColumn::Fixed, retailAmount, 8, true},
        {u"进销差价"_s, 7, TColumn::Fixed, difference, 8, true}, {u"  备  注"_s, 7}};
}

TCanvasCells StockOutSignature()
{
    return {{u"主任:"_s, 17}, {u"院领导:"_s, 15}, {u"经办人:"_s, 14}, {u"科室负责人:"_s, 11},
        {u"打印日期:"_s + GetServerDateDisplay(), 15}};
}

} // namespace

void SetStockInReportPrinter(TStockInReportPrinter printer)
{
    stockInReportPrinter = std::move(printer);
}

void PrintRequisitionSlip(const QString& YPQLDH, bool Reprint)
{
    // "N" selects the drawn slip; any other entry is taken as a template id and the function ends
    // there.
    if (StoreDocFlags[3] != u"N"_s) {
        PrintByTemplate(u"SELECT * FROM VW_YF_QLDZDY_MSQL WHERE YPQLDH=:YPQLDH"_sql,
            u"SELECT * FROM VW_YF_QLDZDY_DSQL WHERE YPQLDH=:YPQLDH"_sql, {{u"YPQLDH"_s, YPQLDH}}, u"0"_s,
            StoreDocFlags[3]);
        return;
    }
    // Amounts are rounded line by line and the margin is the difference of the two rounded
    // amounts, so the printed columns agree. For 3 units at 1.115 retail and 1.001 purchase this
    // is 3.35 - 3.00 = 0.35, where rounding the exact difference 0.342 would give 0.34.
    const Sql sql = u"SELECT X.YPMC00,X.YPGG00,X.QLDW00,X.GJDJ00,X.QLDJ00,X.SFSL00,X.QLSL00,"
                    "R.QLRQ00,R.QRRQ00,M.BMMC00,G.ZWXM00 JLR000,"
                    "ROUND(X.SFSL00*X.QLDJ00,2) AS C_QLJE,"
                    "ROUND(X.SFSL00*X.GJDJ00,2) AS C_GJJE,"
                    "ROUND(X.SFSL00*X.QLDJ00,2)-ROUND(X.SFSL00*X.GJDJ00,2) AS C_JXCJ"
                    " FROM YK_YPQLMX X,YK_YPQLD0 R,BM_BMBM00 M,BM_YGBM00 G"
                    " WHERE R.YPQLDH=:YPQLDH"
                    " AND R.YPQLDH=X.YPQLDH AND R.YKBMBH=M.BMBH00 AND R.LYRBH0=G.YGBH00"
                    " ORDER BY X.YPQLPC"_sql;
    // Capturing by reference works here because the description is called before
    // PrintCanvasDocument returns.
    PrintCanvasDocument(sql, {{u"YPQLDH"_s, YPQLDH}}, [&](Query& q) {
        TDocLayout d;
        d.Title = PrintHospitalName + FirstRowText(q, u"BMMC00"_s).trimmed()
            + (Reprint ? u"药品领用单(补打)"_s : u"药品领用单"_s);
        d.Heading = {{u"  日期:"_s + DocDate(q), 30}, {u"领用部门:"_s + CurDeptName, 30}, {u"№"_s + YPQLDH, 12}};
        const bool full = FullLayout();
        // The full table narrows the shared columns to make room for the purchase and margin
        // columns, which together still come to 72.
        d.Columns = {{u"     品    名"_s, full ? 12 : 15, TColumn::Trimmed, u"YPMC00"_s},
            {u"  规  格"_s, full ? 7 : 10, TColumn::Trimmed, u"YPGG00"_s},
            {u"单位"_s, full ? 3 : 5, TColumn::Trimmed, u"QLDW00"_s},
            {u" 请领数"_s, full ? 5 : 7, TColumn::Fixed, u"QLSL00"_s, 6},
            {u" 实发数"_s, full ? 5 : 7, TColumn::Fixed, u"SFSL00"_s, 6}};
        if (full) {
            d.Columns.append({u" 购进价"_s, 6, TColumn::Fixed, u"GJDJ00"_s, 8});
            d.Columns.append({u"  金  额"_s, 7, TColumn::Fixed, u"C_GJJE"_s, 9, true});
        }
        d.Columns.append({u"零 售 价"_s, full ? 6 : 8, TColumn::Fixed, u"QLDJ00"_s, 8});
        d.Columns.append({u" 零售金额"_s, full ? 7 : 9, TColumn::Fixed, u"C_QLJE"_s, 9, true});
        if (full) {
            d.Columns.append({u" 进销差价"_s, 7, TColumn::Fixed, u"C_JXCJ"_s, 9, true});
        }
        d.Columns.append({u"  备   注"_s, full ? 7 : 10});
        // This slip is filled up to the configured row count and not to the default of 10.
        d.MinimumRows = Setting_YK_RCKTJDDYHS;
        // Shared by the two functions below, which are called after this description has returned;
        // a local string captured by reference would be gone by then. Each detail overwrites it,
        // so the signature shows the last row's name, or nothing when there are no rows.
        auto receiver = std::make_shared<QString>();
        d.OnDetail = [receiver](Query& row) { *receiver = Trimmed(row, u"JLR000"_s); };
        d.Signature = [receiver] {
            return TCanvasCells {{u"  药品会计:"_s, 18}, {u"仓管员:"_s, 18}, {u"经领:"_s + *receiver, 18},
                {u"打印日期:"_s + GetServerDateDisplay(), 18}};
        };
        return d;
    });
}

void PrintReturnToStoreSlip(const QString& RKDH00, bool Reprint)
{
    const QString number = RKDH00.trimmed();
    // On the template road a first print goes out at once and a reprint opens as a preview. The
    // reprint mark is a bound value that the master statement returns as a column.
    if (CustomReportIds[7] != u"N"_s) {
        PrintByTemplate(u"select a.*,:BDBZ00 BDBZ00  from VW_YF_YPTKD_MSQL a where RKDH00=:RKDH00 "_sql,
            u"select a.* from VW_YF_YPTKD_DSQL a where RKDH00=:RKDH00 "_sql,
            {{u"RKDH00"_s, number}, {u"BDBZ00"_s, Reprint ? u"(补打)"_s : u" "_s}}, Reprint ? u"0"_s : u"1"_s,
            CustomReportIds[7]);
        return;
    }
    // The purchase amount is the one stored with the line, while the retail amount is worked out
    // from quantity and price. The margin is taken from the rounded retail amount.
    const Sql sql = u"SELECT D.QRRQ00,D.RKDH00,D.ZKJE00,"
                    "X.FPH000,X.YPMC00,X.YPGG00,X.RKDW00,X.RKSL00,X.FPGJDJ,"
                    "X.KL0000,X.GJJE00,X.LSDJ00,H.BMMC00 as CRBMMC,"
                    "ROUND(X.RKSL00*X.LSDJ00,2) AS LSJE00,"
                    "ROUND(ROUND(X.RKSL00*X.LSDJ00,2)-X.GJJE00,2) AS JXCJ00"
                    " FROM YK_YPRKMX X,YK_YPRKD0 D,BM_BMBM00 H"
                    " WHERE X.RKDH00=D.RKDH00 AND D.YKBMBH=H.BMBH00"
                    "   AND X.RKDH00=:RKDH00"
                    " ORDER BY X.YPRKPC"_sql;
    PrintCanvasDocument(sql, {{u"RKDH00"_s, RKDH00}}, [&](Query& q) {
        TDocLayout d;
        d.Title = PrintHospitalName + CurDeptName + (Reprint ? u"退库单(补打)"_s : u"退库单"_s);
        d.Heading = {{u"  日期:"_s + DocDate(q), 25}, {u"退库部门:"_s + FirstRowText(q, u"CRBMMC"_s), 35},
            {u"№"_s + FirstRowText(q, u"RKDH00"_s), 12}};
        d.Columns = StockColumns({u"        品    名"_s, u"    规  格"_s, u"  单位"_s, u"    数  量"_s, u"  零 售 价"_s,
                                     u"   零售金额"_s, u"    备  注"_s},
            u"RKDW00"_s, u"RKSL00"_s, u"FPGJDJ"_s, u"GJJE00"_s, u"LSDJ00"_s, u"LSJE00"_s, u"JXCJ00"_s);
        d.MinimumRows = Setting_YK_RCKTJDDYHS;
        d.Signature = [] {
            return TCanvasCells {{u"主任:"_s, 17}, {QString(), 15}, {u"经办人:"_s, 14}, {QString(), 11},
                {u"打印日期:"_s + GetServerDateDisplay(), 15}};
        };
        return d;
    });
}

void PrintStockOutByTemplate(const QString& CKDH00, bool Reprint)
{
    // Does not test for "N" first: that entry parses to template id 0, which the template print
    // turns down.
    PrintByTemplate(u"select a.*,:BDBZ00 BDBZ00 from VW_YF_YPCKDMX_MSQL a where CKDH00=:CKDH00"_sql,
        u"Select * from VW_YF_YPCKDMX_DSQL where  CKDH00=:CKDH00"_sql,
        {{u"CKDH00"_s, CKDH00}, {u"BDBZ00"_s, Reprint ? u"（补打）"_s : u" "_s}}, u"0"_s, CustomReportIds[2]);
}

void PrintStockOutSlip(const QString& CKDH00, bool Reprint)
{
    // The stock-out type is joined from the left, so a document with an unknown type still prints.
    // The department join is an inner one: without a match no line comes back and the slip holds
    // only filler rows.
    const Sql sql = u"SELECT R.CKDH00,L.CKLXMC,G.BMMC00 AS CRBMMC,R.SRRQ00,R.QRRQ00,"
                    "X.YPMC00,X.YPGG00,X.CKDW00,X.CKSL00,X.GJDJ00,X.LSDJ00,"
                    "ROUND(X.CKSL00*X.LSDJ00,2) AS LSJE00,"
                    "ROUND(X.CKSL00*X.GJDJ00,2) AS GJJE00,"
                    "ROUND(X.CKSL00*X.LSDJ00,2)-ROUND(X.CKSL00*X.GJDJ00,2) AS JXCJ00"
                    " FROM YF_YPCKD0 R JOIN YF_YPCKMX X ON R.CKDH00=X.CKDH00"
                    " JOIN VW_YF_YPCKFX G ON R.CKBMBH=G.BMBH00"
                    " LEFT JOIN BM_YFCKLX L ON R.CKLXBH=L.CKLXBH"
                    " WHERE X.CKDH00=:CKDH00"
                    " ORDER BY X.YPCKPC"_sql;
    PrintCanvasDocument(sql, {{u"CKDH00"_s, CKDH00}}, [&](Query& q) {
        TDocLayout d;
        d.Title = PrintHospitalName + CurDeptName + (Reprint ? u"出库单(补打)"_s : u"出库单"_s);
        // The three cells add up to 72, like the table beneath. Only the label of the department
        // depends on the print style; the name is the same field in both cases.
        d.Heading = {{u"  日期:"_s + DocDate(q), 25},
            {(OralSlipPrintStyle == u"1"_s ? u"领用部门:"_s : u"出库部门:"_s) + FirstRowText(q, u"CRBMMC"_s), 35},
            {u"№"_s + FirstRowText(q, u"CKDH00"_s), 12}};
        d.Columns = StockColumns({u"        品    名"_s, u"    规  格"_s, u"   单位"_s, u"   数  量"_s, u"  零 售 价"_s,
                                     u"   零售金额"_s, u"    备  注"_s},
            u"CKDW00"_s, u"CKSL00"_s, u"GJDJ00"_s, u"GJJE00"_s, u"LSDJ00"_s, u"LSJE00"_s, u"JXCJ00"_s);
        d.Signature = StockOutSignature;
        return d;
    });
}

namespace {

// The template road of a stock-in: false when no template is set for it.
bool PrintStockInTemplate(const QString& RKDH00, quint8 Kind)
{
    const QString entry = StoreDocFlags[1];
    // False tells the caller to try the next road. Once a template is configured the answer is
    // true, even if the template print then refuses the id.
    if (entry == u"N"_s) {
        return false;
    }
    // For kind 2 RKDH00 is a list of documents. Lines that agree in drug, specification, unit and
    // both prices are merged, so the same drug at two prices stays on two lines. The master
    // statement supplies only the title.
    if (Kind == 2) {
        PrintByTemplate(
            u"select cast(:HOSPITAL as varchar2)||:DEPT||'药品验收入库凭证(汇总)'  as TITLE0 FROM DUAL "_sql,
            u"select YPMC00,YPGG00,sum(RKSL00) RKSL00,LSDJ00,sum(LSJE00) LSJE00,sum(GJJE00) GJJE00,RKDW00,GJDJ00"
            " from VW_YF_YPRKDMX_DSQL where  RKDH00 = any(cast(:RKDH_LIST as text[]))"
            " group by YPMC00,YPGG00,LSDJ00,RKDW00,GJDJ00"_sql,
            {{u"HOSPITAL"_s, PrintHospitalName}, {u"DEPT"_s, CurDeptName},
                {u"RKDH_LIST"_s, TextArrayValue(DocumentNumbers(RKDH00))}},
            u"0"_s, entry);
    } else {
        // The other kinds print a single document; kind 1 adds the reprint mark.
        PrintByTemplate(u"select a.*,:BDBZ00 BDBZ00 from VW_YF_YPRKDMX_MSQL a where RKDH00=:RKDH00"_sql,
            u"Select * from VW_YF_YPRKDMX_DSQL where  RKDH00=:RKDH00"_sql,
            {{u"RKDH00"_s, RKDH00}, {u"BDBZ00"_s, Kind == 1 ? u"(补打)"_s : u" "_s}}, u"0"_s, entry);
    }
    return true;
}

// The report-file road: false when the report file is not installed.
bool PrintStockInReportRoad(const QString& RKDH00, quint8 Kind)
{
    if (!QFileInfo::exists(HostProgramFolder() + u"FR3/YF/药房药品入库单.fr3"_s)) {
        return false;
    }
    // Kind, hospital and department travel in one text separated by bars, for example
    // "1|hospital|department" for a reprint.
    PrintStockInReportFile(RKDH00, QString::number(Kind) + u'|' + PrintHospitalName + u'|' + CurDeptName);
    return true;
}

} // namespace

void PrintStockInVoucher(const QString& RKDH00, quint8 Kind)
{
    // The order is template, report file, then the drawn voucher. The first road that takes the
    // document ends the search, so it is not printed twice.
    if (PrintStockInTemplate(RKDH00, Kind) || PrintStockInReportRoad(RKDH00, Kind)) {
        return;
    }
    const Sql head = u"SELECT R.RKDH00,R.RKRQ00,R.QRRQ00,L.RKLXMC,G.BMMC00,"
                     "X.YPMC00,X.YPGG00,X.RKDW00,X.RKSL00,X.GJDJ00,X.LSDJ00,"
                     "ROUND(X.RKSL00*X.LSDJ00,2) AS LSJE00,"
                     "ROUND(X.RKSL00*X.GJDJ00,2) AS GJJE00,"
                     "ROUND(X.RKSL00*X.LSDJ00,2)-ROUND(X.RKSL00*X.GJDJ00,2) AS JXCJ00"
                     " FROM YF_YPRKD0 R JOIN VW_YF_YPGHDW G ON R.RKBMBH=G.BMBH00"
                     " LEFT JOIN BM_YFRKLX L ON R.RKLXBH=L.RKLXBH"
                     " JOIN YF_YPRKMX X ON R.RKDH00=X.RKDH00"_sql;
    // The condition and the bound values below both depend on kind 2 and have to name the same
    // parameter. Sorting by document first keeps the lines of each together when several are
    // listed.
    const Sql sql = head
        + (Kind == 2 ? u" WHERE R.RKDH00 = any(cast(:RKDH_LIST as text[]))"_sql : u" WHERE R.RKDH00=:RKDH00"_sql)
        + u" ORDER BY R.RKDH00,X.YPRKPC"_sql;
    const QVariantMap params = Kind == 2 ? QVariantMap {{u"RKDH_LIST"_s, TextArrayValue(DocumentNumbers(RKDH00))}}
                                         : QVariantMap {{u"RKDH00"_s, RKDH00}};
    PrintCanvasDocument(sql, params, [&](Query& q) {
        TDocLayout d;
        d.Title = PrintHospitalName + CurDeptName + (Kind == 1 ? u"入库单(补打)"_s : u"入库单"_s);
        // Date, supplying department and type come from the first row. The number cell shows the
        // argument as passed, which for kind 2 is the whole list.
        d.Heading = {{u"  日期:"_s + DocDate(q), 20}, {u"供货部门:"_s + FirstRowText(q, u"BMMC00"_s), 20},
            {u"入库类型："_s + FirstRowText(q, u"RKLXMC"_s).trimmed(), 20}, {u"№"_s + RKDH00, 12}};
        d.Columns = StockColumns({u"        品    名"_s, u"   规  格"_s, u"  单 位"_s, u"   数  量"_s, u" 零 售 价"_s,
                                     u"  零售金额"_s, u"   备  注"_s},
            u"RKDW00"_s, u"RKSL00"_s, u"GJDJ00"_s, u"GJJE00"_s, u"LSDJ00"_s, u"LSJE00"_s, u"JXCJ00"_s);
        d.Signature = StockOutSignature;
        return d;
    });
}

void PrintStockInByTemplate(const QString& RKDH00, bool Reprint)
{
    const quint8 kind = Reprint ? 1 : 0;
    // Tries the same two roads as PrintStockInVoucher but draws nothing itself; when neither is
    // set up the user is told why there is no print.
    if (PrintStockInTemplate(RKDH00, kind) || PrintStockInReportRoad(RKDH00, kind)) {
        return;
    }
    ShowMsg(u"入库单没有打印：系统参数YF_RCKZDYGS没有设置入库单的打印模板，也没有入库单报表文件！"_s);
}

void PrintDeptPrescriptionCollection(
    const QString& CollectionNo, const QString& DeptNo, const QString&, const QString&, const QString&, bool Reprint)
{
    // Without a template this document has no other form, so the call ends with no print and no
    // message.
    if (StoreDocFlags[13] == u"N"_s)
        return;
    // Department and collection number together select the document. Both are trimmed before
    // binding, as blanks around them could keep the rows from matching.
    PrintByTemplate(u"select a.*,:BDBZ00 BDBZ00  from VW_YF_KSCFLY_MSQL a where KDKS00=:KDKS00 and LYDH00=:LYDH00 "_sql,
        u"select a.* from VW_YF_KSCFLY_DSQL a where KDKS00=:KDKS00 and LYDH00=:LYDH00 "_sql,
        {{u"BDBZ00"_s, Reprint ? u"(补打)"_s : u" "_s}, {u"KDKS00"_s, DeptNo.trimmed()},
            {u"LYDH00"_s, CollectionNo.trimmed()}},
        Reprint ? u"0"_s : u"1"_s, StoreDocFlags[13]);
}

void PrintLossReport(const QString& CKDH00, bool Reprint)
{
    // Built ahead of the choice because both roads use it: the template gets it as a bound value
    // and the drawn report as its title.
    const QString title = PrintHospitalName + (Reprint ? u"药品报损单(补打)"_s : u"药品报损单"_s);
    if (CustomReportIds[4] != u"N"_s) {
        PrintByTemplate(u"SELECT a.*,:BSBMMC BSBMMC,:DYRQ00 DYRQ00,:BT0000 BT0000"
                        " FROM VW_YF_BSD_MSQL a WHERE a.CKDH00=:CKDH00 "_sql,
            u" select * from VW_YF_BSD_DSQL a  WHERE a.CKDH00=:CKDH00 "_sql,
            {{u"CKDH00"_s, CKDH00}, {u"BSBMMC"_s, CurDeptName}, {u"DYRQ00"_s, GetServerDateDisplay()},
                {u"BT0000"_s, title}},
            u"0"_s, CustomReportIds[4]);
        return;
    }
    const Sql sql = u"SELECT R.SRRQ00,R.QRRQ00,"
                    "X.YPMC00,X.YPGG00,X.CKDW00,X.CKSL00,X.GJDJ00,X.LSDJ00,X.BZ0000,"
                    "ROUND(X.CKSL00*X.LSDJ00,2) AS C_LSJE,"
                    "ROUND(X.CKSL00*X.GJDJ00,2) AS C_GJJE,"
                    "ROUND(X.CKSL00*X.LSDJ00,2)-ROUND(X.CKSL00*X.GJDJ00,2) AS C_JXCJ"
                    " FROM YF_YPCKD0 R,YF_YPCKMX X"
                    " WHERE R.CKDH00=X.CKDH00 "
                    "  AND  X.CKDH00=:CKDH00"
                    " ORDER BY X.YPCKPC"_sql;
    PrintCanvasDocument(sql, {{u"CKDH00"_s, CKDH00}}, [&](Query& q) {
        TDocLayout d;
        d.Title = title;
        d.Heading = {{u"  日期:"_s + DocDate(q), 30}, {u"报损部门:"_s + CurDeptName, 30}, {u"№"_s + CKDH00, 12}};
        const bool full = FullLayout();
        // Both variants add up to 72: the full one gives up width in name, specification, unit and
        // quantity for the three purchase and margin columns.
        d.Columns = {{full ? u"     品    名"_s : u"       品    名"_s, full ? 11 : 15, TColumn::Trimmed, u"YPMC00"_s},
            {full ? u"  规 格"_s : u"    规 格"_s, full ? 6 : 9, TColumn::Trimmed, u"YPGG00"_s},
            {full ? u"单位"_s : u"  单位"_s, full ? 3 : 6, TColumn::Trimmed, u"CKDW00"_s},
            {full ? u" 数量"_s : u"   数量"_s, full ? 5 : 9, TColumn::AsText, u"CKSL00"_s, 6}};
        if (full) {
            d.Columns.append({u" 购进价"_s, 7, TColumn::AsText, u"GJDJ00"_s, 6});
            d.Columns.append({u" 购进金额"_s, 7, TColumn::Fixed, u"C_GJJE"_s, 9, true});
        }
        d.Columns.append({full ? u"零售价"_s : u" 零售价"_s, full ? 6 : 9, TColumn::AsText, u"LSDJ00"_s, 6});
        d.Columns.append(
            {full ? u" 零售金额"_s : u"   零售金额"_s, full ? 7 : 10, TColumn::Fixed, u"C_LSJE"_s, 9, true});
        if (full) {
            d.Columns.append({u"进销差价"_s, 6, TColumn::Fixed, u"C_JXCJ"_s, 8, true});
        }
        d.Columns.append({u"报损原因"_s, 7, TColumn::Trimmed, u"BZ0000"_s});
        // Has no field, so the cell stays empty in each row below its heading.
        d.Columns.append({u"批示办法"_s, 7});
        d.PadText = u"  ---"_s;
        // The total row takes the floating-point sums, which are rounded to two decimals only when
        // printed.
        d.FloatSums = true;
        d.Signature = [] {
            const QString date = u"打印日期:"_s + GetServerDateDisplay();
            // Print style "3" adds a signature for the finance head and puts the drug accountant
            // near the end; any other style prints the shorter line.
            if (OralSlipPrintStyle == u"3"_s) {
                return TCanvasCells {{u"院领导:"_s, 11}, {u"药剂科负责人:"_s, 14}, {u"财务负责人:"_s, 14},
                    {u"经办:"_s, 10}, {u"药品会计:"_s, 10}, {date, 16}};
            }
            return TCanvasCells {{u"院领导:"_s, 18}, {u"药剂科负责人:"_s, 22}, {u"经办:"_s, 14}, {date, 18}};
        };
        return d;
    });
}
