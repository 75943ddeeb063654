/*
 * Sets up lookup edits and places them over a grid cell, and fills combos with pairs of text and
 * code. The three Begin functions build on each other: the pharmacy one adds its filter, the
 * any-store one adds the colour and the edit state, and BeginGridLookup applies the defaults
 * before the edit is placed. NewGridLookup creates the hidden edit that they later bring up, with
 * its table set by SetLookupTable.
 */
#include "uGridLookupHelpers.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "InputEditBDE.h"
#include "WinColor.h"
#include "uDLLDM.h"
#include "uGridHelpers.h"
#include "uModuleGlobals.h"

#include <QSignalBlocker>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 InfoBackgroundColor = 0xFF000018; // the workstation's info background (clInfoBk)

} // namespace

void ApplyLookupDefaults(TInputEditBDE* edit)
{
    edit->QueryOption.RecordNumber = LookupRowLimit;
    edit->SetPPFX(LookupDirectFlag ? TInputEditBDE::pvQHPP : TInputEditBDE::pvXHPP);
    // An index above svALL is cut to svALL.
    edit->SetInputFieldIndex(TInputEditBDE::TSRMValue(std::min<int>(LookupFieldIndex, TInputEditBDE::svALL)));
}

void BeginGridLookup(TInputEditBDE* edit, TDataGrid* grid, const QString& text)
{
    if (!edit)
        return;
    ApplyLookupDefaults(edit);
    PlaceLookupEditOnGridCell(edit, grid, text);
}

void BeginGridDrugLookupAnyStore(TInputEditBDE* edit, TDataGrid* grid, const QString& text)
{
    BeginGridLookup(edit, grid, text);
    if (!edit)
        return;
    SetWidgetColor(edit, InfoBackgroundColor);
    Query* q = grid ? grid->DataSet() : nullptr;
    if (!q || !q->Active())
        return;
    // Only a browsing record needs Edit; one already being edited or inserted goes on as it is.
    if (q->GetState() == Query::State::Browse)
        q->Edit();
    q->FieldByName(u"YPMC00"_s).SetAsString(u" "_s);
}

void BeginGridDrugLookup(TInputEditBDE* edit, TDataGrid* grid, const QString& text)
{
    if (edit) {
        // A reference, so the additions below change the edit's own filter.
        Sql& filter = edit->QueryOption.FilterStr;
        const QString written = filter.Text().trimmed();
        // "A=1" gets " and" before the new condition; an empty filter or one already ending in "
        // and" does not. The text is trimmed first, so blanks after the "and" don't matter.
        if (!written.isEmpty() && !written.endsWith(u" and"_s, Qt::CaseInsensitive))
            filter += u" and "_sql;
        // The department number travels as a parameter, and the filter has to be complete before
        // the call below starts the lookup.
        filter += u" YFBMBH=:LOOKUP_YFBMBH"_sql;
        edit->QueryOption.FilterParams.insert(u"LOOKUP_YFBMBH"_s, PharmacyDeptNo);
    }
    BeginGridDrugLookupAnyStore(edit, grid, text);
}

void FillComboFromRows(TExpandComboBox* combo, Query& rows, const QString& nameField, const QString& valueField)
{
    if (!rows.Active())
        rows.Open();
    // Both lists grow by one per row, so an item and its value share the same index.
    QStringList names, values;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        names << rows.FieldByName(nameField).AsString();
        values << rows.FieldByName(valueField).AsString();
    }
    // Holds the combo's signals until the function returns, the choice of the first item included.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(names);
    combo->SetValues(values);
    combo->SetItemIndex(names.isEmpty() ? -1 : 0);
}

bool FillExpandComboFromTable(TExpandComboBox* combo, const QString& table, const Sql& where, const QString& textField,
    const QString& valueField, int itemIndex, bool addBlank, const QVariantMap& whereParams)
{
    if (!combo || table.isEmpty() || textField.isEmpty() || valueField.isEmpty())
        return false;
    combo->clear();
    combo->Values.clear();
    // Table and column names can't be bound as SQL parameters, so they go through PlainName;
    // values for the condition belong in whereParams.
    Sql sql = u"select "_sql + Sql::PlainName(textField) + u","_sql + Sql::PlainName(valueField) + u" from "_sql
        + Sql::PlainName(table);
    if (!where.IsEmpty())
        sql += u" where "_sql + where;
    const std::unique_ptr<Query> q = OpenNewQuery(sql, whereParams);
    QStringList items, values;
    // The blank pair takes index 0, so with addBlank an itemIndex of 1 means the first row.
    if (addBlank) {
        items << QString();
        values << QString();
    }
    for (q->First(); !q->Eof(); q->Next()) {
        items << q->Fields(0).AsString();
        values << q->Fields(1).AsString();
    }
    combo->addItems(items);
    combo->Values = values;
    // With a negative itemIndex no choice is made here.
    if (itemIndex >= 0)
        combo->SetItemIndex(itemIndex);
    return false;
}

void SetLookupTable(
    TInputEditBDE* edit, const QString& table, const QStringList& fields, const QString& code, const QString& name)
{
    edit->QueryOption.TableName = table;
    edit->QueryOption.FieldList = fields;
    // Four strings describe one column: 8 strings give 2, and an incomplete last group isn't
    // counted.
    edit->QueryOption.FieldNumber = int(fields.size() / 4);
    edit->QueryOption.InputFieldBM = code;
    edit->QueryOption.InputFieldMC = name;
    // Batch lists carry no spelling codes: whatever the operator searches by, a typed batch is its code.
    const bool batches = name.compare(u"SCPH00"_s, Qt::CaseInsensitive) == 0;
    edit->QueryOption.InputFieldPYM = batches ? code : u"PYSM00"_s;
    edit->QueryOption.InputFieldWBM = batches ? code : u"WBSM00"_s;
}

TInputEditBDE* NewGridLookup(TDataGrid* grid, const QString& objectName, int width, const QString& table,
    const QStringList& fields, const QString& code, const QString& name)
{
    // The viewport as parent puts the edit in the coordinates of the cells and frees it with the
    // grid.
    auto* lookup = new TInputEditBDE(grid->viewport(), objectName);
    lookup->hide();
    lookup->DispWinWidth = width;
    SetLookupTable(lookup, table, fields, code, name);
    return lookup;
}
