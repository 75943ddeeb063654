#pragma once
// A drug's units for F5, shared by the pricing windows and the store documents.

#include "uCurrency.h"

#include <QList>
#include <QString>

// One unit of a drug with its factor in dose units and its prices, as the database rounds them.
struct TDrugUnit
{
    QString Unit, Factor, RetailPrice, BuyPrice;
};
// The drug's units in the order F5 walks them: outpatient ward unit, stock unit, dose unit, outpatient
// unit. Empty when the drug has no row.
QList<TDrugUnit> DrugUnitCycle(const QString& drug);

// The unit F5 moves a line on to: the first of the cycle after the line's own (unit with factor) that has a
// name, is not otherUnit and is not the line's own; null when there is none.
const TDrugUnit* NextLineUnit(
    const QList<TDrugUnit>& units, const QString& unit, const Currency& factor, const QString& otherUnit);

// The unit F5 moves a stock document's line on to: from the window's cursor, the first of the four units whose
// name is not the line's; the cursor goes on past what it read. Null when the drug has fewer than four units
// or none differs.
const TDrugUnit* NextCycledUnit(const QList<TDrugUnit>& units, const QString& lineUnit, int& cursor);
