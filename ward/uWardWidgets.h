#pragma once
// Named widgets as the ward windows make them.

#include "uReviewFormBase.h"

#include <QString>
#include <Qt>

#include <initializer_list>
#include <utility>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QBoxLayout;
class Query;
class QWidget;
class TExpandComboBox;
class TDataGrid;
class TInputEditBDE;
class TDBGridEh;
class TGridColumn;
class TcxGridDBBandedTableView;

QCheckBox* NamedCheck(QWidget* parent, const QString& name, const QString& caption);
QRadioButton* NamedRadio(QWidget* parent, const QString& name, const QString& caption);
// A page for a tab widget, named; the tab widget takes it over when it is added.
QWidget* NamedPage(const QString& name);
QLineEdit* NamedEdit(QWidget* parent, const QString& name, bool readOnly = false);
// A query without statement yet, owned by owner.
Query* NamedQuery(QObject* owner, const QString& name);
// A date edit shown as "yyyy-MM-dd" with its calendar.
QDateEdit* DateEdit(QWidget* parent, const QString& name);
// The column's footer reads "合  计"; the column is returned.
TGridColumn* TotalCaption(TGridColumn* column);
// The column's footer sums it as "0.00"; the column is returned.
TGridColumn* SumFooter(TGridColumn* column);
// The wards a return window may list whole: an empty entry ("0") first, then the wards in use in their order.
void FillWardChoice(TExpandComboBox* combo);
// Rows in the module's alternating colours.
void StripeRows(TDBGridEh* grid);

// Each widget after a label of its caption (made on host), in order.
void AddCaptioned(QBoxLayout* row, QWidget* host, std::initializer_list<std::pair<QString, QWidget*>> fields);

// The grid asks for the width that shows every column without scrolling, again whenever a column or the row
// header changes width (titles and row numbers widen the columns once the grid is shown).
void KeepColumnsWhole(TDataGrid* grid);
// The wards in use, by their order number: names shown, numbers as values, the first chosen.
void FillActiveWards(TExpandComboBox* combo);
// The ward look-up: wards in use by name, number, pinyin or wubi code; the choice's BMBH00 is the ward.
void SetWardLookup(TInputEditBDE* edit);
// The keys of a window over two grids: Insert and Ctrl+Delete swallowed, Alt+1 to the upper grid and Alt+2 to
// the lower one; true, with the key cleared, when it was one of them.
bool TakeTwoGridKeys(int& key, Qt::KeyboardModifiers shift, QWidget* upper, QWidget* lower);

// A column of a sheet grid: field, caption, width.
struct TSheetColumn
{
    const char16_t* Field;
    const char16_t* Caption;
    int Width;
};
// A grid of unit-dose sheets or their lines over data, with row numbers and a footer.
TcxGridDBBandedTableView* NewSheetGrid(QWidget* parent, const QString& name, Query* data);
// Adds read-only columns, named "col" + field.
void AddSheetColumns(TDataGrid* grid, std::initializer_list<TSheetColumn> columns);
