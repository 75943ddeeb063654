#pragma once
// Lookup edits laid over a document grid's current cell to pick a drug or another coded value, and the
// code-value combo filled from a table.

#include "Database.h"

#include <QString>
#include <QStringList>

class TDataGrid;
class TExpandComboBox;
class TInputEditBDE;

// The operator's lookup defaults: row limit, match mode, searched field.
void ApplyLookupDefaults(TInputEditBDE* edit);
// The edit takes the operator's lookup defaults (row limit, match mode, searched field), then lies
// over the grid's current cell with Text and the focus.
void BeginGridLookup(TInputEditBDE* edit, TDataGrid* grid, const QString& text);
// As BeginGridLookup, in the info colour; the grid's record goes into edit state (from browsing) with
// a blank drug name "YPMC00".
void BeginGridDrugLookupAnyStore(TInputEditBDE* edit, TDataGrid* grid, const QString& text);
// As BeginGridDrugLookupAnyStore, with the edit's filter limited to the login pharmacy first (added
// to what the filter holds, with " and " between).
void BeginGridDrugLookup(TInputEditBDE* edit, TDataGrid* grid, const QString& text);

// A lookup edit over a table: FieldList in groups of four (column, caption, width, "是" shown). Spelling
// searches use PYSM00 and WBSM00, except in a batch list (name SCPH00), which is searched by its code.
void SetLookupTable(
    TInputEditBDE* edit, const QString& table, const QStringList& fields, const QString& code, const QString& name);
// A lookup named objectName over the grid's cells, hidden until a key opens it, its list width wide, over the
// table as SetLookupTable sets it.
TInputEditBDE* NewGridLookup(TDataGrid* grid, const QString& objectName, int width, const QString& table,
    const QStringList& fields, const QString& code, const QString& name);

// The combo refilled from rows (opened here when they are not), quietly: the texts of nameField as items, those
// of valueField as values, the first item chosen (none without rows).
void FillComboFromRows(TExpandComboBox* combo, Query& rows, const QString& nameField, const QString& valueField);
// Nothing when Table, TextField or ValueField is empty; otherwise the combo is refilled from
// "select TextField,ValueField from Table [where Where]" (names must be plain SQL names), Items with the
// texts, Values with the codes, after an empty pair when AddBlank, and ItemIndex (0 or more) is chosen.
// Always false.
bool FillExpandComboFromTable(TExpandComboBox* combo, const QString& table, const Sql& where, const QString& textField,
    const QString& valueField, int itemIndex, bool addBlank, const QVariantMap& whereParams = {});
