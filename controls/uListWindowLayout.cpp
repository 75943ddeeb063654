/*
 * Arranges list windows: tool rows on top and below them a splitter with a list and its lines or
 * details. ToolRow makes a row, the two LayOut functions build the splitter and leave the stacking
 * to StackRows, and NewListGrid and FollowListRows supply the grid and the reaction to its rows.
 */
#include "uListWindowLayout.h"

#include "DataGrid.h"
#include "Database.h"
#include "HandlerGuard.h"
#include "uModuleGlobals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QHBoxLayout* ToolRow(QWidget* host, std::initializer_list<TRowItem> items)
{
    auto* row = new QHBoxLayout;
    // An item without a widget becomes a label with its caption.
    for (const TRowItem& item : items)
        row->addWidget(item.Widget ? item.Widget : new QLabel(item.Caption, host));
    row->addStretch();
    return row;
}

void StackRows(QWidget* host, std::initializer_list<QObject*> rows, QWidget* body)
{
    // The host must not have a layout yet, as Qt won't install a second one.
    auto* layout = new QVBoxLayout(host);
    for (QObject* row : rows) {
        // Rows come as QObject because that is the common base of widgets and layouts; anything
        // not a widget is taken as a layout.
        if (auto* widget = qobject_cast<QWidget*>(row))
            layout->addWidget(widget);
        else
            layout->addLayout(qobject_cast<QLayout*>(row));
    }
    // The stretch gives the body the spare height.
    layout->addWidget(body, 1);
}

QSplitter* LayOutListOverLines(QWidget* host, std::initializer_list<QObject*> rows, QWidget* list, QWidget* lines)
{
    auto* grids = new QSplitter(Qt::Vertical, host);
    grids->addWidget(list);
    grids->addWidget(lines);
    StackRows(host, rows, grids);
    return grids;
}

QSplitter* LayOutListBeside(QWidget* host, std::initializer_list<QObject*> rows, QWidget* list, QWidget* detail)
{
    auto* split = new QSplitter(Qt::Horizontal, host);
    split->addWidget(list);
    split->addWidget(detail);
    // Extra width goes to the detail side, while the list keeps its own.
    split->setStretchFactor(1, 1);
    StackRows(host, rows, split);
    return split;
}

TDBGridEh* NewListGrid(QWidget* parent, const QString& name, Query* data,
    std::initializer_list<std::tuple<QString, QString, int>> columns, const QString& sumField)
{
    auto* grid = new TDBGridEh(parent, name);
    grid->SetDataSet(data);
    for (const auto& [field, caption, width] : columns)
        grid->AddColumn(name + field, field, caption, width);
    // Found by field, so the columns must be added first and sumField must be one of them.
    TGridColumn* sum = grid->ColumnByField(sumField);
    sum->DisplayFormat = u"0.00"_s;
    sum->FooterKind = TFooterKind::Sum;
    sum->FooterFormat = u"0.00"_s;
    grid->SetFooterVisible(true);
    grid->SetStripes(StripesOn, StripeOddColor, StripeEvenColor);
    return grid;
}

void FollowListRows(QObject* receiver, Query* list, const std::function<void()>& openLines)
{
    // Listens both for a move to another row and for changed data. With receiver as context, the
    // connections end when it is destroyed.
    QObject::connect(list, &Query::CurrentChanged, receiver, Guarded(openLines));
    QObject::connect(list, &Query::DataChanged, receiver, Guarded(openLines));
}
