#pragma once
// The line grids that the slip windows of stock control show under their slip lists.

#include <QString>

class QWidget;
class Query;
class TDBGridEh;

// Name (with the total), 规格, unit, the quantity, the retail price and its amount.
TDBGridEh* NewWardSlipLinesGrid(
    QWidget* parent, Query* lines, const QString& quantityCaption, const QString& priceCaption);

// The lines of a borrowing with what is still out: name (with the total), 规格, unit, quantity,
// the rest, purchase and retail price with their amounts, and the margin; read-only.
void AddBorrowedLineColumns(TDBGridEh* grid, const QString& purchasePrice, const QString& retailPrice);
