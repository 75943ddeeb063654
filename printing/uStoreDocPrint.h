#pragma once
// The pharmacy's stock documents with the drug store as framed tables on the printer (requisition,
// return to the store, stock-out, stock-in voucher, loss report), or through a print template when a
// system parameter names one; the row primitive and the page handling the price-change sheet shares.

#include "uPrintCanvas.h"

#include <QList>
#include <QString>
#include <functional>

struct TCanvasCell
{
    QString Text;
    int Width = 0; // width units; a full line is 72
};
using TCanvasCells = QList<TCanvasCell>;

// Draws one row of cells from (Left, Top) and moves Top down by 2 × the row gap. Cell edges are
// Round(PrintScaleX × width / 10) device units apart; nothing is drawn on an aborted job.
void PrintCanvasTableRow(TPrintCanvas& canvas, const TCanvasCells& cells, bool framed, const TCanvasFont& font,
    int rowHeight, int& top, int left);

// Device units per width unit × 10 and the extra height of a row, for a canvas of this resolution: a
// width unit is a tenth of an inch, so 76 units fit A4 beside the 80-unit margin.
int PrintScaleX(const TPrintCanvas& canvas);
int PrintRowGap(const TPrintCanvas& canvas);

// One print job of a canvas document: the fonts, the row position, the page check after detail rows, and
// the end of the job. An aborted job stops the document, ends the job and tells the user.
class TCanvasDocument
{
public:
    // fontIncrement: points added to the table and heading fonts.
    explicit TCanvasDocument(TPrintCanvas& canvas, int top = 100, int fontIncrement = 0);
    // Starts the job and measures the row height; false (and a message) when it could not start.
    bool Begin();
    bool Aborted() const { return canvas_.Aborted(); }
    void Title(const QString& title);
    void Heading(const TCanvasCells& cells);
    void Columns(const TCanvasCells& cells) { Row(cells, true, table_); }
    // A framed row in the table font, then a new page when the next row would not fit; lets waiting
    // paint events run.
    void Detail(const TCanvasCells& cells);
    void Framed(const TCanvasCells& cells) { Row(cells, true, table_); }
    void BlankRow() { Row({{QString(), 0}}, false, heading_); }
    void Signature(const TCanvasCells& cells) { Row(cells, false, heading_); }
    // Ends the job; an aborted one is ended too and reported. False when it was aborted.
    bool End();

private:
    void Row(const TCanvasCells& cells, bool framed, const TCanvasFont& font);
    TPrintCanvas& canvas_;
    TCanvasFont title_ {QStringLiteral("宋体"), 14};
    TCanvasFont table_;
    TCanvasFont heading_;
    int top_;
    int rowHeight_ = 0;
    bool ended_ = false;
};

// Printf-style fields of the document rows: "%Ns" right-aligned (longer texts whole) and "%N.2f".
QString PadLeft(int width, const QString& text);
QString FixedText(int width, double value);

void PrintRequisitionSlip(const QString& YPQLDH, bool Reprint);
void PrintReturnToStoreSlip(const QString& RKDH00, bool Reprint);
void PrintStockOutByTemplate(const QString& CKDH00, bool Reprint);
void PrintStockOutSlip(const QString& CKDH00, bool Reprint);
// Kind 0 a first print, 1 a reprint, 2 a summary of several documents: then RKDH00 lists them separated
// by commas, each number in single quotes or bare.
void PrintStockInVoucher(const QString& RKDH00, quint8 Kind);
void PrintStockInByTemplate(const QString& RKDH00, bool Reprint);
void PrintLossReport(const QString& CKDH00, bool Reprint);
// The collection slip of a department's collection by the template StoreDocFlags entry 13 (nothing when it
// is "N"): a first print goes out at once, a reprint is previewed with the mark "(补打)". The three texts
// between are not used.
void PrintDeptPrescriptionCollection(const QString& CollectionNo, const QString& DeptNo, const QString& unused1,
    const QString& unused2, const QString& unused3, bool Reprint);

// The stock-in voucher's report file, printed by the report library (report 24) with the document number
// and "kind|hospital|department". Set by tests; empty restores the report library.
using TStockInReportPrinter = std::function<void(const QString& RKDH00, const QString& extra)>;
void SetStockInReportPrinter(TStockInReportPrinter printer);
