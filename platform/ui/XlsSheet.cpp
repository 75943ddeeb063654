/*
 * Opens a workbook, selects its first sheet and copies the cells below the caption row into lists
 * of texts. Each list gets the requested number of entries, so callers can index a row without
 * checking the sheet's width.
 */
#include "XlsSheet.h"

#include <QFile>

#include <freexl.h>

namespace {

QString CellText(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        // Fifteen digits hide binary rounding: 0.1 + 0.2 reads as 0.3.
        return QString::number(cell.value.double_value, 'g', 15);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value).trimmed();
    default:
        return {};
    }
}

} // namespace

TXlsRead ReadXlsFirstSheet(const QString& file, int columns, QList<QStringList>& rows)
{
    // Cleared before anything can fail, so a failed read leaves no rows of an earlier one.
    rows.clear();
    const void* book = nullptr;
    if (freexl_open(QFile::encodeName(file).constData(), &book) != FREEXL_OK)
        return TXlsRead::NotOpened;
    unsigned int sheetRows = 0;
    unsigned short sheetColumns = 0;
    if (freexl_select_active_worksheet(book, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(book, &sheetRows, &sheetColumns) != FREEXL_OK) {
        // An opened book has to be closed on this way out too.
        freexl_close(book);
        return TXlsRead::NoSheet;
    }
    // Row 0 holds the captions, so a sheet with only that row gives no rows and still Done.
    for (unsigned int r = 1; r < sheetRows; ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell {};
            if (c < sheetColumns && freexl_get_cell_value(book, r, c, &cell) == FREEXL_OK)
                cells << CellText(cell);
            else
                cells << QString();
        }
        rows << cells;
    }
    freexl_close(book);
    return TXlsRead::Done;
}
