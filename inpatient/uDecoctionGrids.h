#pragma once
// What the decoction print list and the compounding confirmation show alike: columns named after their grid
// and field, and the first columns of a decoction prescription's lines.

#include <QList>
#include <QString>

#include <tuple>

class TDBGridEh;

// A column's field, caption and width.
using TDecoctionColumn = std::tuple<QString, QString, int>;

// Adds the columns as the grid's name + field, with the footer and stripes on.
void AddDecoctionColumns(TDBGridEh* grid, const QList<TDecoctionColumn>& columns);
// Name, 规格 (counting the lines in the footer), single dose, frequency, days, usage, quantity and actual
// quantity, then tail.
void AddDecoctionLineColumns(TDBGridEh* grid, const QList<TDecoctionColumn>& tail);
