#pragma once
// How the windows with a list and the lines (or detail) of its current row lay themselves out: rows of tools,
// each a run of widgets and captions, above the list over or beside the lines; and the lines following the list.

#include <QString>

#include <functional>
#include <initializer_list>
#include <tuple>

class QHBoxLayout;
class QLayout;
class QObject;
class QSplitter;
class QWidget;
class Query;
class TDBGridEh;

// One place of a tool row: a widget, or a caption that becomes a label of the row's host.
struct TRowItem
{
    TRowItem(QWidget* widget)
        : Widget(widget)
    { }
    TRowItem(const QString& caption)
        : Caption(caption)
    { }
    QWidget* Widget = nullptr;
    QString Caption;
};

// The items in a row, in order, then the stretch.
QHBoxLayout* ToolRow(QWidget* host, std::initializer_list<TRowItem> items);
// The rows (widgets or layouts) above one another in the host, then the body taking the rest.
void StackRows(QWidget* host, std::initializer_list<QObject*> rows, QWidget* body);
// The rows above the list over the lines in a vertical splitter, which takes the rest of the host.
QSplitter* LayOutListOverLines(QWidget* host, std::initializer_list<QObject*> rows, QWidget* list, QWidget* lines);
// The rows above the list beside its detail in a horizontal splitter, the detail taking the width.
QSplitter* LayOutListBeside(QWidget* host, std::initializer_list<QObject*> rows, QWidget* list, QWidget* detail);
// A grid named name over data, striped as the module's settings say, with its footer: the columns (field,
// caption, width) named name + field, the amounts of sumField with two decimals summed in the footer.
TDBGridEh* NewListGrid(QWidget* parent, const QString& name, Query* data,
    std::initializer_list<std::tuple<QString, QString, int>> columns, const QString& sumField);
// openLines runs (guarded) whenever the list moves to another row or its rows change.
void FollowListRows(QObject* receiver, Query* list, const std::function<void()>& openLines);
