#pragma once
// What a step must leave as it was, one line a table: "TABLE=rows [sum] fingerprint", the fingerprint an md5 of
// the table's rows (whole, or what `row` takes of each row r) and the sum of the column `sum` when one is named.
// Two snapshots are equal when no row of the tables changed, and where they differ the lines name the tables.

#include "Sql.h"
#include "TestDatabase.h"

#include <QList>

struct SnapshotTable
{
    Sql table; // a plain name, "schema.table" at most
    Sql row = {}; // an expression over the row r; the whole row when empty
    Sql sum = {}; // a column shown summed; none when empty
};

// The snapshot as an expression of text, for a statement that adds lines of its own.
inline Sql SnapshotLines(const QList<SnapshotTable>& tables)
{
    QList<Sql> lines;
    for (const SnapshotTable& t : tables) {
        const Sql row = t.row.IsEmpty() ? u"r"_sql : t.row;
        Sql line = u"'"_sql + t.table + u"=' || (select count(*) || ' ' || "_sql;
        if (!t.sum.IsEmpty())
            line += u"coalesce(sum("_sql + t.sum + u"), 0) || ' ' || "_sql;
        line += u"md5(coalesce(string_agg(("_sql + row + u")::text, '|' order by ("_sql + row
            + u")::text), '')) from "_sql + t.table + u" r)"_sql;
        lines << line;
    }
    return u"concat_ws(E'\\n', "_sql + Sql::Join(lines, u", "_sql) + u")"_sql;
}

inline QString Snapshot(const TestDatabase& db, const QList<SnapshotTable>& tables)
{
    return db.Scalar(u"select "_sql + SnapshotLines(tables));
}
