#include "uGridExport.h"

#include "DataGrid.h"
#include "FileDialogs.h"
#include "SheetBook.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// What the grid shows in a cell: the texts it gives codes and dates (a sex code in words, a stored date in
// the date style), else the cell's own text.
QString ShownText(const TDataGrid& grid, int record, int column)
{
    if (grid.OnGetContentStyle) {
        const QVariant shown = grid.OnGetContentStyle(record, column, Qt::DisplayRole);
        if (shown.isValid()) {
            return shown.toString();
        }
    }
    return grid.CellText(record, column);
}

// The grid as it shows: titles, every row, the footer row when shown; hidden columns left out.
void CopyGrid(TDataGrid& grid, SheetBook& book)
{
    QList<int> shown;
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        if (grid.Column(i)->Visible()) {
            shown << i;
        }
    }
    for (int c = 0; c < shown.size(); ++c) {
        const TGridColumn* col = grid.Column(shown.at(c));
        QString caption = col->Caption();
        if (grid.Kind() == TGridKind::BandedTableView && col->BandIndex >= 0 && col->BandIndex < grid.Bands().size()) {
            caption = grid.Bands().at(col->BandIndex)->Caption() + u'|' + caption;
        }
        book.SetText(1, c + 1, caption);
        book.SetColWidth(c + 1, col->Width() * 38);
    }
    Query* data = grid.DataSet();
    const int records = data && data->Active() ? data->RecordCount() : 0;
    for (int rec = 0; rec < records; ++rec) {
        for (int c = 0; c < shown.size(); ++c) {
            book.SetText(rec + 2, c + 1, ShownText(grid, rec, shown.at(c)));
        }
    }
    if (grid.FooterVisible()) {
        for (int c = 0; c < shown.size(); ++c) {
            book.SetText(records + 2, c + 1, grid.FooterValue(grid.Column(shown.at(c))));
        }
    }
    book.SetMaxCol(int(shown.size()));
}

} // namespace

void ExportCxGrid(TDataGrid* grid, const QString& fileName)
{
    if (!grid) {
        return;
    }
    static const QString suffixes[] = {u"xlsx"_s, u"xml"_s, u"txt"_s, u"html"_s};
    FileDialogRequest request;
    request.caption = u"导出到"_s;
    request.fileName = RemoveFileNameChars(fileName);
    // The Excel kind is written in the current workbook format (.xlsx).
    request.filters = QStringList {
        u"Excel文件   (*.xlsx)"_s, u"XML文件   (*.xml)"_s, u"文本文件   (*.txt)"_s, u"网页文件   (*.html)"_s};
    if (!AskFileName(request)) {
        return;
    }
    const int kind = std::clamp(request.filterIndex, 0, 3);
    QString target = request.fileName;
    if (QFileInfo(target).suffix().compare(suffixes[kind], Qt::CaseInsensitive) != 0) {
        target += u'.' + suffixes[kind];
    }
    SheetBook book;
    CopyGrid(*grid, book);
    QString error;
    const bool saved = kind == 0 ? book.SaveXlsx(target, &error)
        : kind == 1              ? book.SaveXml(target, &error)
        : kind == 2              ? book.SaveDelimited(target, u'\t', &error)
                                 : book.SaveHtml(target, &error);
    if (!saved) {
        ShowErrorDetail(u"导出失败：\n"_s + target, error);
    }
}

void ExportCxTableView(TcxGridDBTableView* view, const QString& fileName)
{
    ExportCxGrid(view, fileName);
}
