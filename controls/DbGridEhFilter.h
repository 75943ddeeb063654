#pragma once
// The column filter: filters the records of a grid by its selected column, a text to look for or a
// range, asked in a small dialog. With StepbyStep the conditions of a data set accumulate, otherwise
// each call replaces them. Each data set keeps its own conditions.

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <vector>

class Query;
class TDataGrid;
class TDBGridEh;

// One condition: bounds as texts (a text condition has both bounds equal to the text looked for).
struct TFieldList
{
    bool Active = true;
    QString FieldName;
    QString Caption;
    QString FormName;
    QString DataSetName;
    QVariant Low;
    QVariant High;
};

// The conditions a data set is filtered by (none when it is not filtered here).
std::vector<TFieldList> ColumnFilterConditions(const Query* dataSet);
// Whether the current record of the data set passes its conditions: text contains without regard to
// case; a number or date lies within the bounds (a date range takes in the whole end day).
bool GridFilterRecord(Query& dataSet);

// Asks for a condition on the grid's selected column and filters the data set by it. Nothing happens
// for a closed data set or a column bound to no field of a kind the filter can compare.
void ShowGridColumnFilter(TDataGrid* grid, bool stepByStep);
// Shows every record of the grid again and forgets its data set's conditions.
void ClearGridFilter(TDataGrid* grid);

class TDbGridEhFilter : public QObject
{
    Q_OBJECT
public:
    explicit TDbGridEhFilter(QObject* owner = nullptr, const QString& name = {});

    TDBGridEh* DbGridEh() const;
    void SetDbGridEh(TDBGridEh* grid);
    bool StepbyStep = false;

    void FilterSelectedColumn();
    void ClearFilter();

private:
    QPointer<TDBGridEh> grid_;
};
