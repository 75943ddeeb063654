#pragma once
// The slip lists, line grids, line queries, answers and page layouts that the slip windows of stock control
// share.

#include "Sql.h"
#include "uReviewFormBase.h"

#include <QString>

class QBoxLayout;
class QPushButton;
class QWidget;
class Query;
class TDBGridEh;
struct TBorrowOutcome;

// The slip list DBGridEh2 over list, striped, its columns read-only.
TDBGridEh* NewSlipListGrid(QWidget* parent, Query* list, std::initializer_list<TReviewColumn> columns);

// Slips of a personal borrowing shown in blue.
void MarkPersonalBorrowing(TDBGridEh* grid, Query* slips);

// Lines of :CKDH00 of a borrowing with the prices per the line's own unit (C_GJDJ, C_LSDJ), the unit of its
// quantity, and the amounts and margin of quantity (an expression over the line A).
Sql BorrowedLinesSql(const Sql& quantity);

// A refusal told: a procedure's as an error box with its message and detail both as text and as detail,
// another as a warning (an error box where it has a detail).
void ShowBorrowRefusal(const TBorrowOutcome& refused);
// A borrowing step not done is told: a refusal as above, a failure as "错误"; true when it was done.
bool BorrowStepDone(const TBorrowOutcome& outcome);
// A conversion into a stock-out not done is told; true when it was done.
bool ConversionDone(const TBorrowOutcome& converted);

// Name (with the total), 规格, unit, the quantity, the retail price and its amount.
TDBGridEh* NewWardSlipLinesGrid(
    QWidget* parent, Query* lines, const QString& quantityCaption, const QString& priceCaption);

// The lines of a borrowing with what is still out: name (with the total), 规格, unit, quantity,
// the rest, purchase and retail price with their amounts, and the margin; read-only.
void AddBorrowedLineColumns(TDBGridEh* grid, const QString& purchasePrice, const QString& retailPrice);

// A list window's page: the dates above the tree of states on the left, the panes one above the other in
// a splitter in the middle, the strip of buttons on the right.
void LayOutTreePage(
    QWidget* page, QWidget* dates, QWidget* tree, std::initializer_list<QWidget*> panes, QWidget* strip);

// A push button of a window's strip: the member that keeps it, its object name and its caption.
struct TStripButton
{
    QPushButton** Button;
    QString Name;
    QString Caption;
};
// The buttons made on strip one after the other, each added to layout as it is made.
void AddStripButtons(QWidget* strip, QBoxLayout* layout, std::initializer_list<TStripButton> buttons);
