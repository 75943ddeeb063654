/*
 * Turns a data grid into a worksheet that the operator can preview, reformat, print and save as
 * xlsx or csv. ShowPrintGridForm puts the request in the global GridPrintData, then FormShow reads
 * the alignment setting and lets FillPrintGridSheet write titles, headers, records and footers
 * into Book. F1Book1 displays Book, so the format commands take its selection, change Book and
 * then refresh the view. The row numbers found while filling, above all lastUsedRow_, later tell
 * SaveSheet where the content ends.
 */
#include "UnitPrintGrid.h"

#include "DataGrid.h"
#include "FileDialogs.h"
#include "FormWidgets.h"
#include "GbkText.h"
#include "uHostParams.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Holds one request at a time: ShowPrintGridForm overwrites it, and both the first fill and the
// refill button read it. The refill therefore works from the grid and texts of the latest call.
TGridData GridPrintData;

namespace {

// What the grid shows in a cell: the texts it gives codes and dates (a sex code in words, a stored date in
// the date style), else the cell's own text.
QString ShownText(const TDataGrid& grid, int record, int column)
{
    // An invalid variant means the callback has nothing special for this cell and the plain text
    // is used. A valid but empty answer is kept and shows as blank. Record and column count from 0
    // here, unlike sheet rows and columns.
    if (grid.OnGetContentStyle) {
        const QVariant shown = grid.OnGetContentStyle(record, column, Qt::DisplayRole);
        if (shown.isValid())
            return shown.toString();
    }
    return grid.CellText(record, column);
}

const QString kFont = u"宋体"_s;

// Starts from a default SheetFormat, so writing the result to a cell replaces everything set there
// before, borders and fill included. That is why the fill draws borders and background only after
// the cells are formatted.
SheetFormat Plain(double size)
{
    SheetFormat f;
    f.font.name = kFont;
    f.font.size = size;
    return f;
}

} // namespace

QString PrintGridStartingWorkbook()
{
    // The two parts are joined as they are, so the folder has to end with its own separator.
    return HostProgramFolder() + u"F1Book.xlsx"_s;
}

TfrmPrintGrid::TfrmPrintGrid(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"frmPrintGrid"_s);
    setWindowTitle(u"预览/打印/导出"_s);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // The book comes before the view because the view is constructed on it. The form is its Qt
    // parent and deletes it.
    Book = new SheetBook(this);
    F1Book1 = new TSheetView(Book, this, u"F1Book1"_s);

    auto* bar = Named<QToolBar>(u"ToolBar1"_s, this);
    // Buttons appear on the bar in the order of these calls. The caption doubles as the tool tip.
    auto tool = [this, bar](const QString& name, const QString& hint, auto handler) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(hint);
        b->setToolTip(hint);
        connect(b, &QToolButton::clicked, this, handler);
        bar->addWidget(b);
        return b;
    };
    ToolBtnOpen = tool(u"ToolBtnOpen"_s, u"打开文件"_s, [this] { OpenSheet(); });
    ToolBtnSave = tool(u"ToolBtnSave"_s, u"保存文件"_s, [this] { SaveSheet(); });
    ToolBtnReply = tool(u"ToolBtnReply"_s, u"重新统计"_s, [this] { FillPrintGridSheet(); });
    ToolBtnSetPrinter = tool(u"ToolBtnSetPrinter"_s, u"打印设置"_s, [this] {
        QPrinter printer;
        QPrintDialog(&printer, this).exec();
    });
    ToolBtnPrint = tool(u"ToolBtnPrint"_s, u"打印"_s, [this] {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, this);
        // PrintSheet runs only after the dialog was accepted, so cancelling shows no error.
        if (dialog.exec() == QDialog::Accepted && !PrintSheet(*Book, printer)) {
            ShowError(u"打印机不可用，没有打印！"_s);
        }
    });
    ToolBtnExit = tool(u"ToolBtnExit"_s, u"退出"_s, [this] { SetModalResult(ModalResult::Cancel); });
    bar->addWidget(new QLabel(u"显示比例："_s, this));
    cmbScale = Named<QComboBox>(u"cmbScale"_s, this);
    for (int p : {10, 25, 50, 75, 100, 150, 200, 400}) {
        cmbScale->addItem(QString::number(p), p);
    }
    // Index 4 is the entry 100. It is selected before the signal is connected, so this first
    // choice does not call SetViewScale.
    cmbScale->setCurrentIndex(4);
    connect(cmbScale, &QComboBox::currentIndexChanged, this,
        [this] { F1Book1->SetViewScale(cmbScale->currentData().toInt()); });
    bar->addWidget(cmbScale);
    bar->addWidget(new QLabel(u"%"_s, this));
    ToolBtnFont = tool(u"ToolBtnFont"_s, u"设置字体"_s, [this] { ChooseFont(); });
    // The tool-bar buttons wrap the text and put it at the bottom.
    ToolBtnLeft = tool(u"ToolBtnLeft"_s, u"左对齐"_s, [this] { Horizontal(SheetHAlign::Left, false); });
    ToolBtnCenter = tool(u"ToolBtnCenter"_s, u"居中"_s, [this] { Horizontal(SheetHAlign::Center, false); });
    ToolBtnRight = tool(u"ToolBtnRight"_s, u"右对齐"_s, [this] { Horizontal(SheetHAlign::Right, false); });
    ToolBtnGeneral = tool(u"ToolBtnGeneral"_s, u"一般格式"_s, [this] { NumberFormat(SheetNumberFormat::General); });
    ToolBtnCurrency = tool(u"ToolBtnCurrency"_s, u"货币格式"_s, [this] { NumberFormat(SheetNumberFormat::Currency); });
    ToolBtnPercent = tool(u"ToolBtnPercent"_s, u"百分数格式"_s, [this] { NumberFormat(SheetNumberFormat::Percent); });
    ToolBtnFixed = tool(u"ToolBtnFixed"_s, u"千分符格式"_s, [this] { NumberFormat(SheetNumberFormat::Fixed); });
    ToolBtnNoBorder = tool(u"ToolBtnNoBorder"_s, u"清除边框"_s, [this] {
        Book->EditFormat(
            F1Book1->Selection(), [](SheetFormat& f) { f.left = f.right = f.top = f.bottom = SheetLine::None; });
        F1Book1->Refresh();
    });
    ToolBtnFillBorder = tool(u"ToolBtnFillBorder"_s, u"生成内外边框"_s, [this] {
        const SheetRange r = F1Book1->Selection();
        Book->SetInnerBorders(r, SheetLine::Thin);
        Book->SetOutline(r, SheetLine::Double, 0xFF000000);
        F1Book1->Refresh();
    });
    ToolBtnBorder = tool(u"ToolBtnBorder"_s, u"生成外边框"_s, [this] {
        Book->SetOutline(F1Book1->Selection(), SheetLine::Thin);
        F1Book1->Refresh();
    });
    ToolBtnCenterBorder = tool(u"ToolBtnCenterBorder"_s, u"生成内边框"_s, [this] {
        // Every cell side inside the range; the outline keeps its lines.
        const SheetRange r = F1Book1->Selection();
        for (int row = r.row1; row <= r.row2; ++row) {
            for (int col = r.col1; col <= r.col2; ++col) {
                // The whole format is read, changed and written back, so fonts, alignment and the
                // sides not named here survive. In a range of rows 1 to 3, row 1 gets a bottom
                // line, row 2 both and row 3 a top line; a single cell gets none.
                SheetFormat f = Book->Format(row, col);
                if (row > r.row1) {
                    f.top = SheetLine::Thin;
                }
                if (row < r.row2) {
                    f.bottom = SheetLine::Thin;
                }
                if (col > r.col1) {
                    f.left = SheetLine::Thin;
                }
                if (col < r.col2) {
                    f.right = SheetLine::Thin;
                }
                Book->SetFormat(row, col, f);
            }
        }
        F1Book1->Refresh();
    });
    ToolBtnSelected = tool(u"ToolBtnSelected"_s, u"选择"_s, [] {});
    ToolBtnSelected->hide();

    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(u"文件(&F)"_s);
    auto item = [this](QMenu* m, const QString& name, const QString& caption, auto handler) {
        QAction* a = m->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    item(file, u"mnuOpen"_s, u"打开(&O)"_s, [this] { OpenSheet(); });
    item(file, u"MnuSave"_s, u"保存(&S)"_s, [this] { SaveSheet(); });
    item(file, u"MnuExit"_s, u"退出(&X)"_s, [this] { SetModalResult(ModalResult::Cancel); });
    QMenu* edit = menu->addMenu(u"编辑(&E)"_s);
    QMenu* h = edit->addMenu(u"水平对齐方式(&H)"_s);
    // The menu entries pass true and so leave the vertical alignment alone, unlike the tool-bar
    // buttons.
    item(h, u"L1"_s, u"左对齐(&L)"_s, [this] { Horizontal(SheetHAlign::Left, true); });
    item(h, u"M2"_s, u"居中(&M)"_s, [this] { Horizontal(SheetHAlign::Center, true); });
    item(h, u"R3"_s, u"右对齐(&R)"_s, [this] { Horizontal(SheetHAlign::Right, true); });
    QMenu* v = edit->addMenu(u"垂直对齐方式(&V)"_s);
    item(v, u"T2"_s, u"上对齐(&T)"_s, [this] { Vertical(SheetVAlign::Top); });
    item(v, u"M3"_s, u"居中(&M)"_s, [this] { Vertical(SheetVAlign::Center); });
    item(v, u"B1"_s, u"下对齐(&B)"_s, [this] { Vertical(SheetVAlign::Bottom); });
    QMenu* format = menu->addMenu(u"格式(&O)"_s);
    item(format, u"F1"_s, u"字体(&F)..."_s, [this] { ChooseFont(); });
    item(format, u"G1"_s, u"普通格式(G)"_s, [this] { NumberFormat(SheetNumberFormat::General); });
    item(format, u"C1"_s, u"货币格式(&C)"_s, [this] { NumberFormat(SheetNumberFormat::Currency); });
    item(format, u"P1"_s, u"百分数(&P)"_s, [this] { NumberFormat(SheetNumberFormat::Percent); });
    item(format, u"S2"_s, u"千位分隔符(&S)"_s, [this] { NumberFormat(SheetNumberFormat::Fixed); });
    item(format, u"N5"_s, u"选择(&Q)"_s, [] {});
    item(menu->addMenu(u"退出(&X)"_s), u"X1"_s, u"退出(&X)"_s, [this] { SetModalResult(ModalResult::Cancel); });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(bar);
    layout->addWidget(F1Book1, 1);
    resize(1000, 700);
}

void TfrmPrintGrid::FormShow()
{
    // Read before the fill, because SetDataCellAlignment uses it for each data cell.
    alignMode_ = GetSysParam(u"XT_DCDYBGSJDQFS"_s, u"0"_s);
    setWindowTitle(GridPrintData.Title);
    FillPrintGridSheet();
}

// A setting of 1, 2 or 3 forces left, right or centre for all data cells. With another value the
// content decides, and the rule depends on the kind of grid.
void TfrmPrintGrid::SetDataCellAlignment(SheetFormat& f, const QString& text, bool isNull, bool cxView) const
{
    if (alignMode_ == u"1") {
        f.hAlign = SheetHAlign::Left;
    } else if (alignMode_ == u"2") {
        f.hAlign = SheetHAlign::Right;
    } else if (alignMode_ == u"3") {
        f.hAlign = SheetHAlign::Center;
    } else if (cxView) {
        f.hAlign = isNull ? SheetHAlign::Left : IsNumericText(text) ? SheetHAlign::Right : SheetHAlign::Left;
    } else {
        // Outside the table views a text ending in a percent sign also counts as a number, so
        // "12%" goes right.
        f.hAlign = IsNumericText(text) || text.endsWith(u'%') ? SheetHAlign::Right : SheetHAlign::Left;
    }
}

// Rebuilds the sheet from GridPrintData, dropping what the operator changed or opened. Rows are
// laid out from top to bottom, and the borders, background and print area follow once the last row
// is known. Without a grid it returns before touching the book.
void TfrmPrintGrid::FillPrintGridSheet()
{
    // The cast also gives null for an object that is not a TDataGrid. A missing object ends
    // quietly just below, while one of a foreign type gets a message further down.
    auto* grid = qobject_cast<TDataGrid*>(GridPrintData.Grid.data());
    if (!GridPrintData.Grid) {
        return;
    }
    Book->Clear();
    const QString start = PrintGridStartingWorkbook();
    // The starting workbook is optional. It is loaded before anything is written, so the grid
    // content goes on top of it; if it exists but cannot be read, the fill stops.
    if (QFile::exists(start)) {
        QString error;
        if (!Book->LoadFromFile(start, &error)) {
            ShowErrorDetail(u"找不到模板！"_s, error);
            F1Book1->Refresh();
            return;
        }
    }
    if (!grid) {
        ShowMsg(u"参数Grid传入有误！或无法识别的Grid"_s);
        F1Book1->Refresh();
        return;
    }
    // This flag selects the font sizes, the alignment rule and the footer rule for the rest of the
    // method.
    const bool cx = grid->Kind() == TGridKind::TableView || grid->Kind() == TGridKind::BandedTableView;
    const QString title = GridPrintData.Title, subTitle = GridPrintData.SubTitle;
    // Each missing title moves everything up one row. With both texts the title is in row 1, the
    // subtitle in row 2, the header in row 3 and data starts in row 4; with neither, the header is
    // row 1 and data starts in row 2.
    firstDataRow_ = 4 - (title.isEmpty() ? 1 : 0) - (subTitle.isEmpty() ? 1 : 0);
    headerRow_ = firstDataRow_ - 1;
    const QList<TGridColumn*> columns = grid->Columns();
    const int colCount = int(columns.size());
    // pointSize() is -1 for a font sized in pixels, hence the fallback to 9.
    const int titleSize
        = grid->horizontalHeader()->font().pointSize() > 0 ? grid->horizontalHeader()->font().pointSize() : 9;
    const int cellSize = cx ? 11 : (grid->font().pointSize() > 0 ? grid->font().pointSize() : 9);
    int totalWidth = 0;
    for (int c = 1; c <= colCount; ++c) {
        const TGridColumn* col = columns.at(c - 1);
        if (!col->Visible()) {
            // A hidden column keeps its place with width 0, so sheet column c always matches grid
            // column c - 1. It adds nothing to the total width.
            Book->SetColWidth(c, 0);
            continue;
        }
        Book->SetColWidth(c, col->Width() * 38);
        totalWidth += col->Width() * 38;
        QString caption = col->Caption();
        // In a banded view the band caption is put in front, giving "Band|Column". The index is
        // checked first because a column may have no valid band.
        if (grid->Kind() == TGridKind::BandedTableView && col->BandIndex >= 0
            && col->BandIndex < grid->Bands().size()) {
            caption = grid->Bands().at(col->BandIndex)->Caption() + u'|' + caption;
        }
        Book->SetText(headerRow_, c, caption);
        SheetFormat f = Plain(cx ? 11 : titleSize);
        f.hAlign = SheetHAlign::Center;
        f.vAlign = SheetVAlign::Center;
        f.font.bold = true;
        f.wrap = true;
        Book->SetFormat(headerRow_, c, f);
    }
    // Keeps the ranges below valid for a grid without columns.
    const int lastCol = std::max(1, colCount);
    if (!title.isEmpty()) {
        Book->SetRowHeight(1, 600);
        // Row 2 is the header when there is only a title. With a subtitle it is the subtitle row,
        // and its height is set again below.
        Book->SetRowHeight(2, 400);
        SheetFormat f = Plain(16);
        f.hAlign = SheetHAlign::Center;
        f.font.bold = true;
        f.wrap = true;
        Book->EditFormat({1, 1, 1, lastCol}, [&f](SheetFormat& g) { g = f; });
        Book->Merge({1, 1, 1, lastCol});
        Book->SetText(1, 1, title);
    }
    if (!subTitle.isEmpty()) {
        // The subtitle sits right above the header row, also when there is no title.
        const int row = headerRow_ - 1;
        Book->SetRowHeight(headerRow_, 500);
        SheetFormat f = Plain(11);
        f.hAlign = SheetHAlign::Left;
        f.wrap = true;
        Book->EditFormat({row, 1, row, lastCol}, [&f](SheetFormat& g) { g = f; });
        Book->Merge({row, 1, row, lastCol});
        Book->SetText(row, 1, subTitle);
        // Lines of 310 width units; a grid narrower than one line takes the subtitle on one line each.
        const int perLine = std::max(1, totalWidth / 310);
        // The length is taken in GBK bytes, where a Chinese character counts two and an ASCII
        // letter one. A total width of 3100 gives 10 bytes per line, so 25 bytes give 25 / 10 = 2
        // and a height of 2 * 400 + 400 = 1200.
        Book->SetRowHeight(row, int(ToGbk(subTitle).size() / perLine) * 400 + 400);
    }
    Book->DefaultFont.name = kFont;
    Book->FrozenRows = headerRow_;

    Query* rows = grid->DataSet();
    // A missing or closed data set counts as having no records.
    const int records = rows && rows->Active() ? rows->RecordCount() : 0;
    if (records == 0) {
        // The titles and header stay on display, and saving then ends at the header row.
        lastUsedRow_ = headerRow_;
        F1Book1->Refresh();
        ShowError(u"没有您要的统计结果！"_s);
        return;
    }
    // From here row is the next free row. It runs on through the records, the totals row and the
    // footer texts, and ends up as the spacer row.
    int row = firstDataRow_;
    for (int rec = 0; rec < records; ++rec, ++row) {
        for (int c = 1; c <= colCount; ++c) {
            const TGridColumn* col = columns.at(c - 1);
            if (!col->Visible()) {
                continue;
            }
            // A column whose field is not in the data set is treated as null and left blank.
            const int field = rows->FieldIndex(col->FieldName());
            const bool isNull = field < 0 || rows->IsNullAt(rec, field);
            const QString text = field < 0 ? QString() : ShownText(*grid, rec, c - 1).trimmed();
            Book->SetText(row, c, text);
            SheetFormat f = Plain(cellSize);
            SetDataCellAlignment(f, text, isNull, cx);
            f.vAlign = SheetVAlign::Center;
            Book->SetFormat(row, c, f);
        }
    }
    bool footerShown = false;
    if (grid->FooterVisible()) {
        for (const TGridColumn* col : columns) {
            // In the table views one visible column is enough for a totals row; in other grids
            // some column must have a footer kind.
            footerShown = footerShown || (cx && col->Visible()) || col->FooterKind != TFooterKind::None;
        }
    }
    if (footerShown) {
        for (int c = 1; c <= colCount; ++c) {
            const TGridColumn* col = columns.at(c - 1);
            if (!col->Visible() || (!cx && col->FooterKind == TFooterKind::None)) {
                continue;
            }
            // Only table views get here without a footer kind; the empty cell still receives the
            // footer format.
            Book->SetText(row, c, col->FooterKind == TFooterKind::None ? QString() : grid->FooterValue(col));
            SheetFormat f = Plain(cx ? 11 : cellSize);
            f.hAlign = SheetHAlign::Right;
            f.vAlign = SheetVAlign::Center;
            Book->SetFormat(row, c, f);
        }
        ++row;
    }
    for (const QString& footer : {GridPrintData.Footer1, GridPrintData.Footer2}) {
        // A blank footer takes no row, so the second one moves up when the first is empty.
        if (footer.trimmed().isEmpty()) {
            continue;
        }
        SheetFormat f = Plain(11);
        f.hAlign = SheetHAlign::Left;
        f.wrap = true;
        Book->EditFormat({row, 1, row, lastCol}, [&f](SheetFormat& g) { g = f; });
        Book->Merge({row, 1, row, lastCol});
        Book->SetText(row, 1, footer);
        ++row;
    }
    // With the header in row 3, ten records fill rows 4 to 13; a totals row and one footer text
    // take 14 and 15. The last used row is then 15 and the spacer 16.
    lastUsedRow_ = row - 1;
    const int spacer = row;
    Book->SetRowHeight(spacer, 2);
    for (int r = firstDataRow_; r <= lastUsedRow_; ++r) {
        Book->SetRowHeight(r, 300);
    }
    // Has to follow the cell formatting, which would otherwise wipe the lines. The range covers
    // the header, the records, the totals and the footer texts, but not the titles.
    Book->SetInnerBorders({headerRow_, 1, lastUsedRow_, lastCol}, SheetLine::Thin);
    Book->PrintHeader.clear();
    Book->PrintFooter.clear();
    Book->ShowGridLines = false;
    Book->PrintTitleRows = headerRow_;
    // Changes only the fill, so the fonts, alignment and borders set above remain.
    Book->EditFormat({1, 1, spacer, lastCol}, [](SheetFormat& f) {
        f.solidFill = true;
        f.fillColor = 0xFFFFFFFF;
    });
    Book->PrintArea = {1, 1, spacer, lastCol};
    // The limit includes the spacer row; SaveSheet lowers it to the last used row.
    Book->SetMaxRow(spacer);
    Book->SetMaxCol(lastCol);
    Book->SetOutline({1, 1, 1, 1}, SheetLine::Thin);
    F1Book1->Refresh();
    F1Book1->SelectRange({1, 1, 1, 1});
    F1Book1->scrollToTop();
}

void TfrmPrintGrid::SaveSheet()
{
    // The spacer row after the data is not saved.
    Book->SetMaxRow(lastUsedRow_ > 0 ? lastUsedRow_ : Book->LastRow());
    // The suggested name comes from the window title, which FormShow set to the report title, so
    // characters unfit for a file name are removed first.
    const QString fileName = AskSheetFileName(RemoveFileNameChars(windowTitle()));
    if (fileName.isEmpty()) {
        return;
    }
    const SheetRange area = Book->PrintArea;
    if (area.IsValid()) {
        // The print area still reaches the spacer row, so it is cut to the new row limit for the
        // saved file only.
        Book->PrintArea.row2 = std::min(area.row2, Book->MaxRow());
    }
    QString error;
    const bool saved = Book->SaveToFile(fileName, &error);
    // Put back whether or not the save worked, so the preview keeps its own print area.
    Book->PrintArea = area;
    if (!saved) {
        ShowErrorDetail(u"文件保存失败：\n"_s + fileName, error);
    }
}

void TfrmPrintGrid::OpenSheet()
{
    FileDialogRequest request;
    request.save = false;
    request.caption = u"打开"_s;
    request.filters = QStringList {u"Excel文件 (*.xlsx)"_s, u"CSV文件 (*.csv)"_s};
    if (!AskFileName(request)) {
        return;
    }
    QString error;
    if (!Book->LoadFromFile(request.fileName, &error)) {
        ShowErrorDetail(u"文件打开失败：\n"_s + request.fileName, error);
    }
    // Replaces the row number left by the fill, so that SaveSheet cuts at the end of the opened
    // sheet and not at the end of the old grid.
    lastUsedRow_ = Book->LastRow();
    F1Book1->Refresh();
}

// Also turns wrapping on. Without keepVertical the text moves to the bottom of the cell, whatever
// vertical alignment it had.
void TfrmPrintGrid::Horizontal(SheetHAlign align, bool keepVertical)
{
    Book->EditFormat(F1Book1->Selection(), [align, keepVertical](SheetFormat& f) {
        f.hAlign = align;
        f.wrap = true;
        if (!keepVertical) {
            f.vAlign = SheetVAlign::Bottom;
        }
    });
    F1Book1->Refresh();
}

void TfrmPrintGrid::Vertical(SheetVAlign align)
{
    Book->EditFormat(F1Book1->Selection(), [align](SheetFormat& f) {
        f.vAlign = align;
        f.wrap = true;
    });
    F1Book1->Refresh();
}

void TfrmPrintGrid::NumberFormat(SheetNumberFormat format)
{
    Book->EditFormat(F1Book1->Selection(), [format](SheetFormat& f) { f.number = format; });
    F1Book1->Refresh();
}

void TfrmPrintGrid::ApplyFont(const QFont& font)
{
    Book->EditFormat(F1Book1->Selection(), [&font](SheetFormat& f) {
        f.font.name = font.family();
        // A font sized in pixels reports no positive point size; each cell then keeps the size it
        // has.
        f.font.size = font.pointSizeF() > 0 ? font.pointSizeF() : f.font.size;
        f.font.bold = font.bold();
        f.font.italic = font.italic();
        f.font.underline = font.underline();
        f.font.strikeOut = font.strikeOut();
    });
    F1Book1->Refresh();
}

void TfrmPrintGrid::ChooseFont()
{
    // The dialog starts from the top left cell of the selection, but the chosen font is applied to
    // the whole selection, also where the cells differed.
    const SheetRange r = F1Book1->Selection();
    const SheetFormat f = Book->Format(r.row1, r.col1);
    QFont preset(f.font.name);
    preset.setPointSizeF(f.font.size);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, preset, this);
    if (ok) {
        ApplyFont(chosen);
    }
}

// The request must be stored before FormShow, which reads it. FormShow is called here directly, so
// the sheet is filled before the modal loop starts.
void ShowPrintGridForm(
    QObject* grid, const QString& title, const QString& subTitle, const QString& footer1, const QString& footer2)
{
    GridPrintData.Title = title;
    GridPrintData.SubTitle = subTitle;
    GridPrintData.Footer1 = footer1;
    GridPrintData.Footer2 = footer2;
    GridPrintData.Grid = grid;
    TfrmPrintGrid form;
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
    form.FormShow();
    form.ShowModal();
}

// Returns an empty string when the operator cancels, after telling them so; callers need only test
// for that.
QString AskSheetFileName(const QString& baseName)
{
    FileDialogRequest request;
    request.caption = u"保存"_s;
    request.fileName = baseName + u".xlsx"_s;
    request.filters = QStringList {u"Excel文件 (*.xlsx)"_s, u"CSV文件 (*.csv)"_s};
    if (!AskFileName(request)) {
        ShowMsg(u"没有保存文件。"_s);
        return {};
    }
    QString fileName = request.fileName;
    if (QFileInfo(fileName).suffix().isEmpty()) {
        // Filter indexes count from 0, so 1 is the CSV entry. "report" typed with that filter
        // becomes "report.csv", while a name that already has an extension is left as it is.
        fileName += request.filterIndex == 1 ? u".csv"_s : u".xlsx"_s;
    }
    return fileName;
}
