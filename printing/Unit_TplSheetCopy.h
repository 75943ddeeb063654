#pragma once
// The spreadsheet copy of a template run: while the layout draws, its title lines, grid header, rows and
// footers go into a sheet one sheet row each, as the preview's "结果导出" saves them.

#include "SheetBook.h"
#include "Unit_TplObj.h"

// A title line of the copy: texts drawn within 2 mm of each other's top share one line.
struct Ttitle
{
    QString Text;
    qint32 FontSize = 9;
    quint8 Bold = 0;
    qint32 Top = 0; // 0.1 mm
    qint32 Height = 0;
    quint8 AboveGrid = 0;
};

class TTplSheetCopy
{
public:
    // The sheet's row counter (MaxRow) starts at 1.
    explicit TTplSheetCopy(SheetBook& book);

    // One header cell as the layout merged it: drawn columns [firstPos, firstPos + colSpan), levels
    // [levelFrom, levelTo).
    struct HeaderCell
    {
        int firstPos = 0;
        int colSpan = 1;
        int levelFrom = 0;
        int levelTo = 1;
        QString caption;
        int align = 0; // 0 left, 1 right, other centre
    };

    void BeginTitles();
    void AddExportTitle(const QString& text, int fontSize, bool bold, int top, int height);
    void EndTitles(const TPrintTemplate& tpl);

    void WriteHeader(const TxxGrid& grid, const QList<int>& drawn, const QList<HeaderCell>& cells, int levels);
    // A data, fill or footer row: the drawn cells' texts in order (empty for a fill row).
    void WriteRow(const QStringList& texts);
    void EndRows(const TxxGrid& grid, const QList<int>& drawn, double lastRowHeight);

    const QList<Ttitle>& ExportTitles() const { return titles_; }

private:
    void WriteTitleRow(int row, const Ttitle& title);
    int AboveGridCount() const;

    SheetBook& book_;
    QList<Ttitle> titles_;
    int headerRow_ = 0;
    int firstRow_ = 0;
    int lastRow_ = 0;
};
