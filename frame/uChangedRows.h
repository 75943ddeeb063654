#pragma once
// The rows a user changed in a data set under cached updates, as plain values a service writes: windows
// hand these over instead of applying update SQL themselves.

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class Database;
class Query;
class Sql;

struct TChangedRow
{
    QVariant Key; // the key field as loaded
    QVariantMap Values; // the fields asked for, as they stand now, by the names asked for
};

// The modified rows in data-set order, rows hidden by a filter included; the cursor and the filter stay
// as they were. A row in edit is posted first.
QList<TChangedRow> ModifiedRows(Query& rows, const QString& keyField, const QStringList& fields);

// Writes one changed row: a statement that changes no row or more than one raises "Update failed" as the
// data set's own update would, and its change is undone with the caller's transaction.
void ExecuteOnOneRow(Database* db, const Sql& sql, const QVariantMap& params);
