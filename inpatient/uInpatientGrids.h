#pragma once
// How the inpatient windows set up their grids: named columns from a table, the total and count footers, the
// amounts, the texts shown for stored values and the insured lines in green.

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <tuple>

class Query;
class TDBGridEh;
class TGridColumn;

// A column: field, caption, width.
using TInpatientColumn = std::tuple<QString, QString, int>;
// Adds the columns, each named after its grid and field.
void AddNamedColumns(TDBGridEh* grid, const QList<TInpatientColumn>& columns);
// The footer reads "合  计" under textField; countField counts the rows.
void TotalAndCount(TDBGridEh* grid, const QString& textField, const QString& countField);
// Two decimals, summed in the footer.
void SumAmount(TGridColumn* column);
// The grid shows a value of data as shown(field, text) answers; where it answers none, as stored.
void ShowValueTexts(
    TDBGridEh* grid, Query* data, std::function<QVariant(const QString& field, const QString& text)> shown);
