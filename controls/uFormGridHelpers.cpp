/*
 * Gives forms shared routines for data grids, coded combos and captions, most of which do nothing
 * when handed a null widget. The filter routines for the different grid kinds all end in one data
 * set reset. Printing runs from the preview dialog through the page painter, which works out the
 * page count first and then asks for each page's texts. Combos are filled from a query through a
 * list of text and code pairs, and the code is later read back from the item data. The caption
 * routines replace text in place and refuse an empty search text.
 */
#include "uFormGridHelpers.h"

#include "GbkText.h"
#include "HandlerGuard.h"

#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitPrintGrid.h"
#include "UserMessage.h"
#include "uBaseDLLForm.h"
#include "uDLLDM.h"
#include "uGridFilterMenu.h"
#include "uICKManager.h"
#include "uModuleGlobals.h"
#include "ufrmCommonZYBRCX.h"
#include "ufrmDBGridFilter.h"
#include "ufrmEhColumnSet.h"
#include "ufrmMessage.h"
#include "ufrmcxColumnSet.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Accepts a null grid, and a grid without a data set is caught in ClearDataSetFilter, so callers
// need no checks of their own.
void ClearFilterOf(TDataGrid* grid)
{
    if (grid)
        ClearDataSetFilter(grid->DataSet());
}

// Keeps the grid's column order. The pointers still belong to the grid, so the list must not
// outlive it or a change of its columns.
QList<TGridColumn*> PrintedColumns(TDataGrid* grid)
{
    QList<TGridColumn*> shown;
    for (TGridColumn* c : grid->Columns())
        if (c->Visible())
            shown << c;
    return shown;
}

void DrawLine(QPainter& p, const QRect& line, const QString& left, const QString& centre, const QString& right)
{
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, left);
    p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, centre);
    p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, right);
}

} // namespace

void ClearDataSetFilter(Query* dataSet)
{
    if (!dataSet)
        return;
    // Filtering is switched off before the text and the callback are dropped, so neither is
    // changed while a filter is in force.
    dataSet->SetFiltered(false);
    dataSet->SetFilter(QString());
    dataSet->SetFilterCallback(nullptr);
}

void ClearDBGridFilter(TDataGrid* grid)
{
    ClearFilterOf(grid);
}

void ClearGridEhFilter(TDBGridEh* grid)
{
    ClearFilterOf(grid);
}

void ClearCxTableFilter(TcxGridDBTableView* view)
{
    ClearFilterOf(view);
}

void ClearCxBandedFilter(TcxGridDBBandedTableView* view)
{
    ClearFilterOf(view);
}

void ShowGridEhFilterDialog(QWidget* form, TDBGridEh* grid)
{
    // A form of another class, or a null one, gives a null cast and no dialog appears.
    if (auto* moduleForm = qobject_cast<TBaseDLLForm*>(form))
        ShowGridFilterDialog(moduleForm, grid);
}

// The grid is passed as a function and asked for at each click, so the button can be made before
// the grid exists or serve whichever grid is current. The form is the context of both connections,
// so they end when it is destroyed. A caller that wants to use the clearing action itself receives
// it through restore.
QToolButton* MakeGridFilterButton(
    QWidget* form, QWidget* bar, const QString& name, std::function<TDBGridEh*()> grid, QAction** restore)
{
    QToolButton* button = MakeToolButton(bar, name, TToolButtonKind::Filter);
    QAction* clear = AddGridFilterMenu(button, u"Z1"_s, u"pmFilter"_s);
    QObject::connect(
        button, &QToolButton::clicked, form, Guarded([form, grid] { ShowGridEhFilterDialog(form, grid()); }));
    QObject::connect(clear, &QAction::triggered, form, Guarded([grid] { ClearGridEhFilter(grid()); }));
    if (restore)
        *restore = clear;
    return button;
}

void ShowCxTableFilterDialog(QWidget* form, TcxGridDBTableView* view)
{
    if (auto* moduleForm = qobject_cast<TBaseDLLForm*>(form))
        ShowGridFilterDialog(moduleForm, view);
}

void ShowCxBandedFilterDialog(QWidget* form, TcxGridDBBandedTableView* view)
{
    if (auto* moduleForm = qobject_cast<TBaseDLLForm*>(form))
        ShowGridFilterDialog(moduleForm, view);
}

void ShowCxColumnChooser(TDataGrid* view, QWidget* form)
{
    if (view)
        ShowCxColumnSetDialog(view, form);
}

void ShowGridEhColumnChooser(TDBGridEh* grid, QWidget* form)
{
    if (grid)
        ShowEhColumnSetDialog(grid, form);
}

void PrintGridChecked(
    TDataGrid* grid, const QString& title, const QString& subTitle, const QString& footer1, const QString& footer2)
{
    // A missing grid, a missing data set and a closed one all give the same message. An open data
    // set without rows passes and reaches the print form.
    if (!grid || !grid->DataSet() || !grid->DataSet()->Active()) {
        ShowInfo(u"请先进行数据查询"_s);
        return;
    }
    ShowPrintGridForm(grid, title, subTitle, footer1, footer2);
}

void ClearCxViewSorting(TcxGridDBBandedTableView* view)
{
    if (view)
        view->MarkSort(nullptr, TSortOrder::None, false);
}

TcxGridPrintParam GridPrintPageTexts(const TcxGridPrintParam& param, int page, int pages, const QDateTime& printed)
{
    // Works on a copy, because param is used again for every page and must keep its macros.
    TcxGridPrintParam texts = param;
    // The page macros of the header and footer texts, as the grid printer fills them on each page.
    for (QString* text : {&texts.Title, &texts.HeaderLeft, &texts.HeaderCenter, &texts.HeaderRight, &texts.FooterLeft,
             &texts.FooterCenter, &texts.FooterRight})
        text->replace(u"&[Pages]"_s, QString::number(pages)).replace(u"&[Page]"_s, QString::number(page));
    // Only a truly empty text gets the default; a single space is enough to keep the left footer
    // blank. The defaults are added after the macro step, so an operator name is never searched
    // for macros.
    if (texts.FooterLeft.isEmpty())
        texts.FooterLeft = u"  制表人:"_s + CurOperatorName + u'/' + CurOperatorCode + u"      制表日期:"_s
            + printed.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    if (texts.FooterCenter.isEmpty())
        texts.FooterCenter = u"页码:第%1页 共%2页"_s.arg(page).arg(pages);
    return texts;
}

// Counts the pages before drawing, since the page texts need the total from page one on. All
// measures are in the units of the printer's viewport, so the same code serves the preview and a
// real printer.
void PrintGridPages(QPrinter* printer, TDataGrid* grid, const TcxGridPrintParam& param, const QDateTime& printed)
{
    if (!printer || !grid)
        return;
    QPainter p(printer);
    const QRect page = p.viewport();
    const QFontMetrics fm(p.font());
    // One text line takes one and a half font heights; the same height is used for the header, the
    // footer and every table row.
    const int line = fm.height() * 3 / 2;
    QFont titleFont = p.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    const int titleHeight = QFontMetrics(titleFont, printer).height() * 2;

    const QList<TGridColumn*> columns = PrintedColumns(grid);
    Query* q = grid->DataSet();
    const int rows = q && q->Active() ? q->RecordCount() : 0;
    const bool footer = grid->FooterVisible();

    // Rows per page: the first page also carries the title and the column titles.
    const int body = page.height() - 2 * line;
    // At least one row is assumed per page, which keeps the divisor below above zero even on a
    // very small page.
    const int firstCapacity = std::max(1, (body - (param.Title.isEmpty() ? 0 : titleHeight) - line) / line);
    const int capacity = std::max(1, body / line);
    const int lines = rows + (footer ? 1 : 0);
    // Adding capacity - 1 rounds the rest up to a whole page: with 44 lines on the first page and
    // 48 on later ones, 101 lines give 1 + (57 + 47) / 48 = 3 pages.
    const int pages = lines <= firstCapacity ? 1 : 1 + (lines - firstCapacity + capacity - 1) / capacity;

    int totalWidth = 0;
    // A column of zero width still counts as 1, here and in layOut, so the shares are taken from
    // the same total.
    for (const TGridColumn* c : columns)
        totalWidth += std::max(1, c->Width());
    QList<QRect> cells;
    auto layOut = [&](int top) {
        cells.clear();
        int x = page.left();
        for (const TGridColumn* c : columns) {
            // Columns share the page width in proportion to their screen widths: 100 and 300 on a
            // page 1000 wide become 250 and 750. Integer division may leave a few units unused at
            // the right edge.
            const int w = totalWidth ? page.width() * std::max(1, c->Width()) / totalWidth : 0;
            cells << QRect(x, top, w, line);
            x += w;
        }
    };

    // Both variables live outside the page loop: next carries the first unprinted row over to the
    // following page, and footerDone keeps the totals row from being drawn twice.
    int next = 0;
    bool footerDone = !footer;
    for (int n = 1; n <= pages; ++n) {
        if (n > 1)
            printer->newPage();
        const TcxGridPrintParam texts = GridPrintPageTexts(param, n, pages, printed);
        DrawLine(p, QRect(page.left(), page.top(), page.width(), line), texts.HeaderLeft, texts.HeaderCenter,
            texts.HeaderRight);
        int y = page.top() + line;
        if (n == 1) {
            if (!texts.Title.isEmpty()) {
                // The title font is set between save and restore, so the column titles and rows
                // after it return to the normal font.
                p.save();
                p.setFont(titleFont);
                p.drawText(QRect(page.left(), y, page.width(), titleHeight), Qt::AlignCenter, texts.Title);
                p.restore();
                y += titleHeight;
            }
            layOut(y);
            for (int i = 0; i < columns.size(); ++i) {
                p.drawRect(cells.at(i));
                // A "|" in a caption separates the levels of a title; here it becomes a space
                // because the titles are printed on one line.
                p.drawText(cells.at(i).adjusted(2, 0, -2, 0), Qt::AlignCenter,
                    QString(columns.at(i)->Caption()).replace(u'|', u' '));
            }
            y += line;
        }
        const int bottom = page.bottom() - line;
        // A row is started only if its full height fits above the page footer line.
        for (; next < rows && y + line <= bottom; ++next, y += line) {
            layOut(y);
            const int record = grid->RecordOfRow(next);
            for (int i = 0; i < columns.size(); ++i) {
                p.drawRect(cells.at(i));
                // The list holds visible columns only, so i is not the grid's own column number;
                // with column 0 hidden, i = 0 stands for column 1.
                const int column = columns.at(i)->Index();
                p.drawText(cells.at(i).adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    grid->CellText(record, column));
            }
        }
        // The totals row waits until all records are printed, and needs a full free line like any
        // other row.
        if (next >= rows && !footerDone && y + line <= bottom) {
            layOut(y);
            for (int i = 0; i < columns.size(); ++i) {
                p.drawRect(cells.at(i));
                p.drawText(cells.at(i).adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignRight,
                    grid->FooterValue(columns.at(i)));
            }
            footerDone = true;
        }
        DrawLine(p, QRect(page.left(), page.bottom() - line, page.width(), line), texts.FooterLeft, texts.FooterCenter,
            texts.FooterRight);
    }
}

void PreviewCxGrid(TDataGrid* grid, const TcxGridPrintParam& param)
{
    if (!grid)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The time is taken once, before the dialog opens, so repainting or printing from the preview
    // shows the same time on every page.
    const QDateTime printed = QDateTime::currentDateTime();
    QPrintPreviewDialog preview(&printer, QApplication::activeWindow());
    preview.setObjectName(u"PreviewCxGrid"_s);
    // The lambda holds references to locals and parameters; this works because exec() returns only
    // after the dialog has closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
        [&](QPrinter* target) { PrintGridPages(target, grid, param, printed); });
    preview.exec();
}

void PreviewCxTableView(TcxGridDBTableView* view, const TcxGridPrintParam& param)
{
    PreviewCxGrid(view, param);
}

void FillCodedStrings(QList<TCodedItem>& strings, const Sql& sql, bool addExtra, bool extraFirst,
    const QString& extraCode, const QString& extraText, const QVariantMap& params)
{
    // The list is emptied before the query runs, so a query that raises leaves no old entries
    // behind.
    strings.clear();
    const std::unique_ptr<Query> q = OpenNewQuery(sql, params);
    if (addExtra && extraFirst)
        strings.append({extraText, extraCode});
    for (q->First(); !q->Eof(); q->Next())
        strings.append({q->Fields(1).AsString(), q->Fields(0).AsString()});
    if (addExtra && !extraFirst)
        strings.append({extraText, extraCode});
}

void FillCodedCombo(QComboBox* combo, const Sql& sql, bool addExtra, bool extraFirst, const QString& extraCode,
    const QString& extraText, const QVariantMap& params)
{
    if (!combo)
        return;
    // Signals are not blocked while the combo is cleared and filled, so handlers of its index
    // change can run before all entries are there.
    combo->clear();
    QList<TCodedItem> items;
    FillCodedStrings(items, sql, addExtra, extraFirst, extraCode, extraText, params);
    for (const TCodedItem& item : items)
        combo->addItem(item.Text, item.Code);
}

void FillIDTypeCombo(QComboBox* combo, bool addEmpty, const QString& insuranceKind, const QString& selectCode)
{
    if (!combo)
        return;
    FillCodedCombo(combo, u"select BH0000,MC0000 from VW_BM_SFRZLX where YBJKLX=:YBJKLX order by XSXH00"_sql, addEmpty,
        true, {}, {}, {{u"YBJKLX"_s, insuranceKind}});
    // An empty code is not searched for, as it would match the empty entry. If the code is not
    // found and there is an empty entry, the selection stays as the filling left it.
    const int index = selectCode.isEmpty() ? -1 : IndexOfComboItemCode(combo, selectCode);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (!addEmpty && combo->count() > 0)
        combo->setCurrentIndex(0);
}

QString GetComboItemCode(QComboBox* combo, const QString& defaultCode)
{
    // The default covers only the case of no selection; a chosen entry whose code is empty returns
    // that empty text.
    if (!combo || combo->currentIndex() < 0)
        return defaultCode;
    return combo->itemData(combo->currentIndex()).toString();
}

int IndexOfComboItemCode(QComboBox* combo, const QString& code)
{
    if (!combo)
        return -1;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant data = combo->itemData(i);
        // An entry added without data has an invalid variant that reads as an empty string; the
        // isValid test keeps it from matching a search for an empty code.
        if (data.isValid() && data.toString() == code)
            return i;
    }
    return -1;
}

bool DrawIndicatorRowNumber(QPainter* painter, const QRect& cell, int rowIndex)
{
    if (!painter || rowIndex < 0)
        return false;
    const QPalette palette = QApplication::palette();
    // The caller's painter gets its pen and background mode back at restore. The dark lines are
    // drawn after the light ones and so cover the corners they share.
    painter->save();
    painter->fillRect(cell, palette.color(QPalette::Button));
    painter->setPen(palette.color(QPalette::Light));
    painter->drawLine(cell.topLeft(), cell.topRight());
    painter->drawLine(cell.topLeft(), cell.bottomLeft());
    painter->setPen(palette.color(QPalette::Dark));
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->setPen(Qt::black);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->drawText(cell.adjusted(1, 1, -1, -1), Qt::AlignCenter, QString::number(rowIndex + 1));
    painter->restore();
    return true;
}

TRowNumberHeader::TRowNumberHeader(QWidget* parent)
    : QHeaderView(Qt::Vertical, parent)
{
    // The numbers are only a display, so a click on one does not select the row.
    setSectionsClickable(false);
}

void TRowNumberHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // Qt's own drawing takes over when the number could not be drawn.
    if (!DrawIndicatorRowNumber(painter, rect, logicalIndex))
        QHeaderView::paintSection(painter, rect, logicalIndex);
}

void ShowIndicatorRowNumbers(TDataGrid* grid)
{
    if (!grid)
        return;
    // A grid that already has this header keeps it, so repeated calls are harmless. The class
    // declares no Q_OBJECT, hence dynamic_cast and not qobject_cast.
    if (!dynamic_cast<TRowNumberHeader*>(grid->verticalHeader())) {
        // The row height belongs to the header; without carrying it over, the rows would fall back
        // to the default height of the new one.
        const int height = grid->verticalHeader()->defaultSectionSize();
        auto* header = new TRowNumberHeader(grid);
        header->setDefaultSectionSize(height);
        grid->setVerticalHeader(header);
    }
    grid->SetShowRowNumbers(true);
}

QString ExtractErrorMessage(const QString& text)
{
    return ExtractUserMessage(text);
}

QString ExtractMessageText(const QString& text)
{
    return ExtractUserMessage(text);
}

void ReplaceGridEhTitles(TDataGrid* grid, const QString& oldText, const QString& newText)
{
    // QString::replace with an empty search text would insert newText before every character, so
    // an empty oldText changes nothing.
    if (!grid || oldText.isEmpty())
        return;
    for (TGridColumn* column : grid->Columns())
        column->SetCaption(QString(column->Caption()).replace(oldText, newText, Qt::CaseSensitive));
}

void ReplaceGridEhTitlesAndWidths(TDataGrid* grid, const QString& oldText, const QString& newText)
{
    if (!grid || oldText.isEmpty())
        return;
    for (TGridColumn* column : grid->Columns()) {
        // Columns without the text are skipped whole, so their width stays even if their title has
        // one of the lengths below.
        if (!column->Caption().contains(oldText))
            continue;
        const QString caption = QString(column->Caption()).replace(oldText, newText);
        column->SetCaption(caption);
        // The length is measured after the replacement and on the lowest title level only:
        // "库存|药品名称" becomes "库存|物资名称", whose last piece has 4 characters or 8 GBK bytes, giving
        // width 85.
        switch (ToGbk(caption.section(u'|', -1)).size()) {
        case 8:
            column->SetWidth(85);
            break;
        case 10:
            column->SetWidth(90);
            break;
        case 12:
            column->SetWidth(95);
            break;
        default:
            break;
        }
    }
}

void HideGridEhColumnsByTitle(TDataGrid* grid, const QString& text)
{
    // Every caption contains the empty string, so without this test an empty text would hide the
    // whole grid. Hidden columns are not shown again by a later call.
    if (!grid || text.isEmpty())
        return;
    for (TGridColumn* column : grid->Columns())
        if (column->Caption().contains(text))
            column->SetVisible(false);
}

void ReplaceCxGridCaptions(QWidget* grid, const QString& oldText, const QString& newText)
{
    if (!grid || oldText.isEmpty())
        return;
    // findChildren searches all levels below the widget but leaves out the widget itself, which is
    // why it is added separately.
    QList<TcxGridDBTableView*> views = grid->findChildren<TcxGridDBTableView*>();
    if (auto* self = qobject_cast<TcxGridDBTableView*>(grid))
        views.prepend(self);
    for (TcxGridDBTableView* view : views) {
        ReplaceGridEhTitles(view, oldText, newText);
        for (TGridBand* band : view->Bands())
            band->SetCaption(QString(band->Caption()).replace(oldText, newText, Qt::CaseSensitive));
    }
}

void ReplaceInputEditCaptions(TInputEditBDE* edit, const QString& oldText, const QString& newText)
{
    if (!edit || oldText.isEmpty())
        return;
    // A reference to the edit's own list, so the replacement takes effect there without being
    // written back.
    QStringList& fields = edit->QueryOption.FieldList;
    // In a list of eight texts this visits indexes 1 and 5; the other texts of each group stay as
    // they are.
    for (qsizetype i = 1; i < fields.size(); i += 4)
        fields[i].replace(oldText, newText, Qt::CaseSensitive);
}

bool ExistsRegistration(const QString& regNo)
{
    Query q(u"Select 1 from SF_BRXXB0 where GHH000=:GHH000"_sql);
    q.AddSQL(u" and LBBH00='0'"_sql);
    q.SetDatabaseName(HisDatabaseName);
    q.ParamByName(u"GHH000"_s).SetAsString(regNo);
    q.Open();
    // Only the presence of a row matters, so several matching registrations count the same as one.
    return !q.IsEmpty();
}

double SelectInpatientByDialog(int category, int rootDeptNo, int feeCategory, const QString& hospitalIds,
    const QString& sshtbzFlag, const QString& yjhtbzFlag, const QString& wardList)
{
    // A card read for an earlier patient must not be taken for the one chosen now.
    if (ICKParam)
        ICKParam->ClearLastCard();
    // The last card is already forgotten at this point, even if the user then leaves the chooser
    // without a choice.
    return SelectInpatient(category, rootDeptNo, feeCategory, hospitalIds, sshtbzFlag, yjhtbzFlag, wardList);
}

TDBGridEh* NewDocumentLineGrid(
    QWidget* parent, Query* lines, std::initializer_list<TLineColumn> columns, const QStringList& priceFields)
{
    auto* grid = new TDBGridEh(parent, u"DBGridEh1"_s);
    grid->SetDataSet(lines);
    grid->SetFooterVisible(true);
    grid->SetStripes(true);
    grid->EnterMovesToNextColumn = false;
    for (const TLineColumn& s : columns) {
        TGridColumn* c = grid->AddColumn(u"col"_s + s.field, s.field, s.title, s.width);
        c->ReadOnly = s.readOnly;
        // The "C_" test comes after this one and sets the format again, so a field that meets both
        // ends with two decimals.
        if (priceFields.contains(s.field))
            c->DisplayFormat = u"0.0000"_s;
        if (s.field.startsWith(u"C_"_s)) {
            c->DisplayFormat = u"0.00"_s;
            c->FooterKind = TFooterKind::Sum;
            c->FooterFormat = u"0.00"_s;
        }
    }
    // The first two columns get their footers after the loop, replacing a sum set there. The
    // caller must therefore pass at least two columns, and an amount that needs a total belongs in
    // the third or later.
    grid->Column(0)->FooterKind = TFooterKind::Text;
    grid->Column(0)->FooterText = u"合  计"_s;
    grid->Column(1)->FooterKind = TFooterKind::Count;
    return grid;
}
