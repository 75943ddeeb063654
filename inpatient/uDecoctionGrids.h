#pragma once
// What the decoction print list and the compounding confirmation show alike: columns named after their grid
// and field, and the first columns of a decoction prescription's lines.

#include <QList>
#include <QString>

#include <functional>
#include <tuple>

class QAction;
class QToolButton;
class QWidget;
class TDBGridEh;
class TDBgridEhAgent;

// A column's field, caption and width.
using TDecoctionColumn = std::tuple<QString, QString, int>;

// Adds the columns as the grid's name + field, with the footer and stripes on.
void AddDecoctionColumns(TDBGridEh* grid, const QList<TDecoctionColumn>& columns);
// Name, 规格 (counting the lines in the footer), single dose, frequency, days, usage, quantity and actual
// quantity, then tail.
void AddDecoctionLineColumns(TDBGridEh* grid, const QList<TDecoctionColumn>& tail);
// The filter button with its "还原" item, and the columns button through agent, working on the grid grid()
// answers at the click.
void ConnectGridButtons(QWidget* form, QToolButton* filter, QAction* restore, QToolButton* columns,
    TDBgridEhAgent* agent, const std::function<TDBGridEh*()>& grid);
