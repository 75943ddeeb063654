/*
 * Sets up grid columns, footers and display texts for the inpatient windows. Columns must be added
 * first, because the footer helpers look them up by field and use the result unchecked.
 */
#include "uInpatientGrids.h"

#include "DataGrid.h"
#include "Database.h"

#include <optional>

using namespace Qt::StringLiterals;

void AddNamedColumns(TDBGridEh* grid, const QList<TInpatientColumn>& columns)
{
    for (const auto& [field, caption, width] : columns)
        grid->AddColumn(grid->objectName() + field, field, caption, width);
}

void TotalAndCount(TDBGridEh* grid, const QString& textField, const QString& countField)
{
    grid->ColumnByField(textField)->FooterKind = TFooterKind::Text;
    grid->ColumnByField(textField)->FooterText = u"合  计"_s;
    grid->ColumnByField(countField)->FooterKind = TFooterKind::Count;
}

void SumAmount(TGridColumn* column)
{
    column->DisplayFormat = u"0.00"_s;
    column->FooterKind = TFooterKind::Sum;
    column->FooterFormat = u"0.00"_s;
}

void ShowValueTexts(
    TDBGridEh* grid, Query* data, std::function<QVariant(const QString& field, const QString& text)> shown)
{
    // The callback keeps the bare grid and data pointers, so data must live as long as the grid
    // draws. Roles other than display, and fields data lacks, get an empty QVariant.
    grid->OnGetContentStyle = [grid, data, shown = std::move(shown)](int record, int column, int role) -> QVariant {
        if (role != Qt::DisplayRole)
            return {};
        const QString field = grid->Column(column)->FieldName();
        const int index = data->FieldIndex(field);
        if (index < 0)
            return {};
        return shown(field, data->AsStringAt(record, index));
    };
}
