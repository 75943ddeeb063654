#pragma once
// The line grid the inpatient pricing windows share: the columns they begin and end with, and the finish
// of the grid over the prescription's lines.

#include <QString>

#include <functional>

class Query;
class TDBGridEh;

// Drug name, strength, unit, quantity (the one typed into), price and amount.
void AddInpatientAmountColumns(TDBGridEh* grid);
// The insurance class and self-pay ratio, footers and stripes, the lines shown with insured drugs in green, and
// the quantity typed (a plain positive number: no sign, no exponent) handed to setQuantity.
void FinishInpatientLineGrid(TDBGridEh* grid, Query* lines, std::function<void(const QString&)> setQuantity);
