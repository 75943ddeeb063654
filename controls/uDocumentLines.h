#pragma once
// A document's lines as plain values: what a window's cached lines hold now, taken out of the data set, and
// their writing by the service of the document kind inside its own transaction.

#include "Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One line as the window holds it: its fields by name now and its key as read (empty for a line not yet
// stored).
struct TDocumentLine
{
    enum Kind { Unchanged, Changed, Added };
    Kind State = Unchanged;
    QString Key;
    QVariantMap Values; // texts; an empty text is stored as NULL
};

// The lines of a data set in order, every field of each; keyField names the stored key.
QList<TDocumentLine> DocumentLines(Query& lines, const QString& keyField);

// The statements of a kind's lines: :NAME reads a line's value, :OLD_<key> its key as read.
struct TDocumentLineSql
{
    Sql Insert;
    Sql Modify;
    Sql Delete;
};

// Inside the caller's transaction: the stored keys no line holds any more are deleted, changed lines updated,
// added ones inserted, each with the values in `common` over its own. A statement that changes no row or more
// than one raises "Update failed" (another workstation changed the lines meanwhile).
void WriteDocumentLines(const QList<TDocumentLine>& lines, const QString& keyField, const QStringList& storedKeys,
    const TDocumentLineSql& sql, const QVariantMap& common = {});
