#pragma once
// What the business forms call around their document grids and the data sets behind them: cells and
// Tab, joined values of checked or selected rows, sums, row stripes, column layouts kept per form, grid
// and operator (XT_XSDBSX), the ORDER BY line of a grid's query, combos filled from SQL, date ranges,
// the focus order of the workstation file and the form usage log (XT_CDJCRZ). The lookup edits laid
// over grid cells are set up in the controls (uGridLookupHelpers).

#include "DataGrid.h"

#include <QString>

class QComboBox;
class QDateEdit;
class QWidget;

// Index of the first column of the field (letter case ignored); -1 when no column has it.
int GetGridEhColumnIndex(TDataGrid* grid, const QString& fieldName);
// From a form's key-down on Tab: the key is always taken (Key := 0); when the grid has the form's focus,
// the next visible cell (Shift: the previous one), across record ends.
void HandleGridEhTabKey(QWidget* form, TDataGrid* grid, int& key, Qt::KeyboardModifiers shift);
// Lays an edit over the grid's current cell (its width + 3), shows it with the text and gives it the focus.
void PlaceLookupEditOverCell(QWidget* edit, TDataGrid* grid, const QString& text);
void PlaceLookupEditOnGridCell(QWidget* edit, TDataGrid* grid, const QString& text);

// The field's text + Separator for every row checked in column 0, in data-set order.
void JoinCheckedRowValues(TDataGrid* grid, const QString& fieldName, const QString& separator, QString& result);
// The same for at most MaxCount checked rows; 0 gives ''.
void JoinCheckedRowValuesLimited(
    TDataGrid* grid, const QString& fieldName, const QString& separator, int maxCount, QString& result);
// The field's text + Separator for every selected row, in the order the rows were selected.
void JoinSelectedRowValues(TDataGrid* grid, const QString& fieldName, const QString& separator, QString& result);
void JoinSelectedRowValuesLimited(
    TDataGrid* grid, const QString& fieldName, const QString& separator, int maxCount, QString& result);

// The sum of the field over all rows (NULL counts 0). A value that is no number, a missing field or a
// closed data set shows "计算合计金额时出错!" and ends the caller's step (SilentAbort): no part sum.
double SumDataSetField(Query* query, const QString& fieldName);
// With rows and StripesOn: StripeOddColor for the drawn row record (from 0) when it is an odd row (the
// first, third ...), else StripeEvenColor; otherwise
// Color stays as it is.
void GetGridEhStripeColor(TDataGrid* grid, int record, quint32& color);
// Codes the grid shows by their meaning, after any texts the form gives itself: sex XB0000 ("1" 男,
// "2" 女), insurance class YBLB00 (4 甲类, 5 乙类, 6 民族, 7 非医保), the date columns (…RQ00, …RQ) and
// date-and-time columns (…RQSJ) in the grids' one date style (DateDisplayText) and the "not yet" date
// 2099-12-31 as nothing; unit prices LSDJ00 with four decimals unless the column has its own format.
void DecodeGridTexts(TDataGrid* grid);
// The width of every visible column at least that of its title and of its longest text among the rows
// shown (at most maxWidth), so that no key number is cut.
void FitGridColumnsToContent(TDataGrid* grid, int maxWidth = 360);
// Fits the columns each time the grid's rows are loaded, unless the operator's saved layout set widths.
void FitGridColumnsWhenLoaded(TDataGrid* grid);

// Two-level titles "A|B": neighbouring shown columns whose upper title is the same form one band.
struct TTitleBand
{
    QString title;
    int firstColumn; // grid column indexes, in the order shown
    int lastColumn;
};
QList<TTitleBand> TitleBands(TDataGrid* grid);
// Draws each band's upper title once across its columns, the lower titles under it.
void DrawTitleBandsOnce(TDataGrid* grid);

// Replaces the grid's stored layout of this form and operator with its columns as they are now, then
// "commit"; on any failure "Rollback", without a message.
void SaveGridEhLayout(const QString& formName, const QString& operatorNo, TDataGrid* grid);
// Applies the stored layout: each stored field's column moves to the stored position, with the stored
// title, visibility and width. Columns are found by field name, so a grid changed since the save keeps
// every column on its own field; stored fields the grid lacks are passed over, columns not stored
// follow in their designed order. Without rows the grid keeps its design. Errors reach the caller.
void LoadGridEhLayout(const QString& formName, const QString& operatorNo, TDataGrid* grid);
// " ORDER BY " + the sort-marked fields in marking order (" Desc" for a descending marker), or an empty
// line without marks, replaces the last line of the grid's query, which is opened again.
void ApplyGridSortToQuery(TDataGrid* grid);

// The first field of every row of SQL (run on the shared general query, errors logged), after an empty
// item when AddEmpty.
void FillComboFromSql(QComboBox* combo, const Sql& sql, bool addEmpty);

// Which 0: the earlier, 1: the later of the two dates as 'YYYYMMDD' ('' when a date is not valid); any
// other Which leaves Result alone.
void GetPickerRangeDate(QDateEdit* picker1, QDateEdit* picker2, int which, QString& result);
void GetCxDateRangeDate(QDateEdit* edit1, QDateEdit* edit2, int which, QString& result);

// The focus order of "yfcksetfocus.ini" beside the host program (Mode "1"): Result "1" when the next
// control took the focus, "2" when the next step is "换行" (the caller starts a new line), else "0".
void FocusNextByIniOrder(
    QWidget* form, const QString& controlName, const QString& sectionSuffix, const QString& mode, QString& result);

// Mode "0": the form was opened (a new XT_CDJCRZ row LogNo); any other Mode: it was closed. Dates and
// times from the database clock, then "Commit"; a failure "RollBack" and "写日志出错！".
void WriteModuleUsageLog(const QString& mode, QWidget* form, const QString& logNo);
