#pragma once
// The slip lists, line grids, line queries and answers that the slip windows of stock control share.

#include "Sql.h"
#include "uReviewFormBase.h"

#include <QString>

class QWidget;
class Query;
class TDBGridEh;
struct TBorrowOutcome;

// The slip list DBGridEh2 over list, striped, its columns read-only.
TDBGridEh* NewSlipListGrid(QWidget* parent, Query* list, std::initializer_list<TReviewColumn> columns);

// Slips of a personal borrowing shown in blue.
void MarkPersonalBorrowing(TDBGridEh* grid, Query* slips);

// Lines of :CKDH00 of a borrowing with the prices per stock unit (C_GJDJ, C_LSDJ), and the amounts and
// margin of quantity (an expression over the line A).
Sql BorrowedLinesSql(const Sql& quantity);

// A borrowing step not done is told: a refusal as a warning (an error box where it has a detail), a failure
// as "错误"; true when it was done.
bool BorrowStepDone(const TBorrowOutcome& outcome);
// A conversion into a stock-out not done is told; true when it was done.
bool ConversionDone(const TBorrowOutcome& converted);

// Name (with the total), 规格, unit, the quantity, the retail price and its amount.
TDBGridEh* NewWardSlipLinesGrid(
    QWidget* parent, Query* lines, const QString& quantityCaption, const QString& priceCaption);

// The lines of a borrowing with what is still out: name (with the total), 规格, unit, quantity,
// the rest, purchase and retail price with their amounts, and the margin; read-only.
void AddBorrowedLineColumns(TDBGridEh* grid, const QString& purchasePrice, const QString& retailPrice);
