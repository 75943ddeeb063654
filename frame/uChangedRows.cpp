/*
 * Collects a data set's modified rows as plain values, and executes single-row writes that must
 * hit exactly one row.
 */
#include "uChangedRows.h"

#include "Database.h"

QList<TChangedRow> ModifiedRows(Query& rows, const QString& keyField, const QStringList& fields)
{
    QList<TChangedRow> changed;
    if (!rows.Active())
        return changed;
    if (rows.GetState() == Query::State::Edit || rows.GetState() == Query::State::Insert)
        rows.Post();
    rows.DisableControls();
    const Query::Bookmark at = rows.GetBookmark();
    const bool filtered = rows.Filtered();
    rows.SetFiltered(false);
    const int key = rows.FieldIndex(keyField);
    for (int r = 0; r < rows.RecordCount(); ++r) {
        rows.SetRecNo(r + 1);
        // Inserted rows are passed over too, not just unchanged ones.
        if (rows.RecordUpdateStatus() != Query::UpdateStatus::Modified)
            continue;
        // The old value still identifies the stored row when the user has edited the key field
        // itself.
        TChangedRow row {rows.OldValue(key), {}};
        for (const QString& field : fields)
            row.Values.insert(field, rows.FieldByName(field).Value());
        changed << row;
    }
    rows.SetFiltered(filtered);
    // The filter is back on before the cursor moves; a zero bookmark means there is no place to
    // return to.
    if (at != 0 && rows.BookmarkValid(at))
        rows.GotoBookmark(at);
    rows.EnableControls();
    return changed;
}

void ExecuteOnOneRow(Database* db, const Sql& sql, const QVariantMap& params)
{
    const int changed = db->Execute(sql, params);
    // Both 0 and 2 changed rows raise; the throw itself rolls nothing back.
    if (changed != 1)
        throw DbError(DbError::Kind::Statement, QStringLiteral("Update failed"), QString(),
            QStringLiteral("%1 rows changed where one was expected").arg(changed));
}
