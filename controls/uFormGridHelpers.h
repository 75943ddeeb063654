#pragma once
// Small routines the business forms call from their buttons, menus and grid events: clearing a grid's
// filter, grid preview, code-carrying combos, row numbers in the indicator column, the user's part of an
// error text, caption replacement for departments that keep materials ("药品" → "物资", "药库" → "仓库"),
// and whether an outpatient registration exists. They hold no state of their own.

#include "DataGrid.h"

#include <QDateTime>
#include <QHeaderView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QAction;
class QComboBox;
class QToolButton;
class QPainter;
class QPrinter;
class TInputEditBDE;

// Report title; page header left, centre, right; page footer left, centre, right.
struct TcxGridPrintParam
{
    QString Title;
    QString HeaderLeft, HeaderCenter, HeaderRight;
    QString FooterLeft, FooterCenter, FooterRight;
};

// Filters and sorting
// Filter off, filter text and record callback gone; nothing for nil.
void ClearDataSetFilter(Query* dataSet);
void ClearDBGridFilter(TDataGrid* grid);
void ClearGridEhFilter(TDBGridEh* grid);
void ClearCxTableFilter(TcxGridDBTableView* view);
void ClearCxBandedFilter(TcxGridDBBandedTableView* view);
// No column of the view keeps a sort order.
void ClearCxViewSorting(TcxGridDBBandedTableView* view);

// The filter dialog for the grid, when the form is a module form; its answer is not used.
void ShowGridEhFilterDialog(QWidget* form, TDBGridEh* grid);
// The filter button of a toolbar with its menu ("pmFilter") of one item "还原(&Z)" ("Z1"): the button shows the
// filter dialog of the grid `grid` answers at the click, the item clears that grid's filter.
QToolButton* MakeGridFilterButton(
    QWidget* form, QWidget* bar, const QString& name, std::function<TDBGridEh*()> grid, QAction** restore = nullptr);
void ShowCxTableFilterDialog(QWidget* form, TcxGridDBTableView* view);
void ShowCxBandedFilterDialog(QWidget* form, TcxGridDBBandedTableView* view);
// The column-layout dialog of the view or grid; nothing for nil.
void ShowCxColumnChooser(TDataGrid* view, QWidget* form);
void ShowGridEhColumnChooser(TDBGridEh* grid, QWidget* form);

// The grid print form for a grid whose data set is open; otherwise "请先进行数据查询".
void PrintGridChecked(TDataGrid* grid, const QString& title, const QString& subTitle = {}, const QString& footer1 = {},
    const QString& footer2 = {});

// Preview
// The texts one printed page carries: empty footer texts give the maker line "  制表人:" + operator
// name + "/" + login code + "      制表日期:" + the print date and time, and the page counter.
TcxGridPrintParam GridPrintPageTexts(const TcxGridPrintParam& param, int page, int pages, const QDateTime& printed);
// Draws the grid's visible columns and rows on the printer's pages: title, header and footer lines on
// every page, column titles on the first page and the grid's footer (when it shows one) after the last row.
void PrintGridPages(QPrinter* printer, TDataGrid* grid, const TcxGridPrintParam& param, const QDateTime& printed);
// Shows the grid in the print preview, modally; nothing for nil.
void PreviewCxGrid(TDataGrid* grid, const TcxGridPrintParam& param);
void PreviewCxTableView(TcxGridDBTableView* view, const TcxGridPrintParam& param);

// Coded combos: entries show a name and carry a code
struct TCodedItem
{
    QString Text;
    QString Code;
};
// One entry per row of SQL (code = first column, text = second), with the extra entry first or last
// when AddExtra. SQL errors show the query error box and end the caller's step.
void FillCodedStrings(QList<TCodedItem>& strings, const Sql& sql, bool addExtra, bool extraFirst,
    const QString& extraCode, const QString& extraText, const QVariantMap& params = {});
// The same into a combo's items (the code as each item's data); the combo is cleared first.
void FillCodedCombo(QComboBox* combo, const Sql& sql, bool addExtra, bool extraFirst, const QString& extraCode,
    const QString& extraText, const QVariantMap& params = {});
// The identity-document kinds of the insurance interface kind (VW_BM_SFRZLX), an empty entry first when
// AddEmpty; then the entry of SelectCode when given and found, else the first entry when there is no
// empty one.
void FillIDTypeCombo(QComboBox* combo, bool addEmpty, const QString& insuranceKind, const QString& selectCode);
// The code of the chosen entry; Default when nothing is chosen.
QString GetComboItemCode(QComboBox* combo, const QString& defaultCode);
// Index of the first entry whose code equals Code exactly; -1 when none.
int IndexOfComboItemCode(QComboBox* combo, const QString& code);

// Row numbers
// Draws a row's indicator cell: filled, framed in the button highlight and shadow colours, the number
// RowIndex + 1 centred in black. False (nothing drawn) when RowIndex is not a row's (below 0).
bool DrawIndicatorRowNumber(QPainter* painter, const QRect& cell, int rowIndex);
// The grid's indicator column shows row numbers drawn that way.
class TRowNumberHeader : public QHeaderView
{
public:
    explicit TRowNumberHeader(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
void ShowIndicatorRowNumbers(TDataGrid* grid);

// A column of a stock document's line grid.
struct TLineColumn
{
    QString field, title;
    bool readOnly;
    int width;
};
// A stock document's line grid over lines: footer and stripes on, Enter stays in its column; the unit prices
// (priceFields) show four decimals, the amounts (fields starting "C_") two with their sum in the footer; the
// first column's footer reads "合  计" and the second counts the lines.
TDBGridEh* NewDocumentLineGrid(
    QWidget* parent, Query* lines, std::initializer_list<TLineColumn> columns, const QStringList& priceFields);

// Texts
// The user's part of an error text, by the message boxes' rule.
QString ExtractErrorMessage(const QString& text);
QString ExtractMessageText(const QString& text);
// Every column title with every OldText replaced by NewText (letter case kept as it is).
void ReplaceGridEhTitles(TDataGrid* grid, const QString& oldText, const QString& newText);
// Columns whose title holds OldText get every OldText replaced by NewText and a width by the GBK byte
// length of the title's last "|" piece: 8 gives 85, 10 gives 90, 12 gives 95, other lengths keep it.
void ReplaceGridEhTitlesAndWidths(TDataGrid* grid, const QString& oldText, const QString& newText);
// Hides every column whose title holds Text; an empty text hides none.
void HideGridEhColumnsByTitle(TDataGrid* grid, const QString& text);
// The same for the column (and band) captions of every table and banded view in Grid (Grid itself
// included); grids of other kinds are left alone.
void ReplaceCxGridCaptions(QWidget* grid, const QString& oldText, const QString& newText);
// The same over the captions of the edit's field list (the second line of each group of four).
void ReplaceInputEditCaptions(TInputEditBDE* edit, const QString& oldText, const QString& newText);

// Whether an ordinary outpatient registration (LBBH00 '0') with this number exists.
bool ExistsRegistration(const QString& regNo);

// Choosers
// The inpatient chooser, after the card reader (when there is one) forgets its last card: the chosen
// stay's ZYID00, or -1.
double SelectInpatientByDialog(int category, int rootDeptNo, int feeCategory, const QString& hospitalIds,
    const QString& sshtbzFlag, const QString& yjhtbzFlag, const QString& wardList);
