/*
 * Takes a data set's cached lines out as plain values with their update state, and writes such a
 * list to the database with the caller's statements. The writing step needs no data set, only the
 * list, the keys stored now and the SQL. Both steps meet in the key text: line keys and stored
 * keys are compared as strings, so the caller must spell its stored keys as KeyText does.
 */
#include "uDocumentLines.h"

#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A numeric key read back as a double is written as the integer it is ("2000", never "2e+03").
QString KeyText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // The bound keeps the cast within qint64: 2000.0 gives "2000", while 12.5, infinity and
        // NaN go on to toString().
        if (d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
    }
    return value.toString();
}

} // namespace

QList<TDocumentLine> DocumentLines(Query& lines, const QString& keyField)
{
    QList<TDocumentLine> out;
    if (!lines.Active())
        return out;
    // An edit still open is posted before the bookmark is taken and the loop moves the cursor, so
    // its values are in the list.
    if (lines.GetState() != Query::State::Browse)
        lines.Post();
    const int key = lines.FieldIndex(keyField);
    const Query::Bookmark at = lines.GetBookmark();
    for (lines.First(); !lines.Eof(); lines.Next()) {
        TDocumentLine line;
        switch (lines.RecordUpdateStatus()) {
        case Query::UpdateStatus::Inserted:
            line.State = TDocumentLine::Added;
            break;
        case Query::UpdateStatus::Modified:
            line.State = TDocumentLine::Changed;
            break;
        default:
            line.State = TDocumentLine::Unchanged;
        }
        // The old value still finds the stored row after the user has edited the key itself.
        if (line.State != TDocumentLine::Added && key >= 0)
            line.Key = KeyText(lines.OldValue(key));
        for (int f = 0; f < lines.FieldCount(); ++f)
            line.Values.insert(lines.Fields(f).FieldName().toUpper(), lines.Fields(f).AsString());
        out << line;
    }
    if (lines.BookmarkValid(at))
        lines.GotoBookmark(at);
    return out;
}

namespace {

void RunOne(const Sql& sql, const QVariantMap& values)
{
    const int rows = DefaultDatabase()->Execute(sql, values);
    if (rows != 1)
        throw DbError(DbError::Kind::Statement, u"Update failed"_s, QString(),
            u"%1 rows changed where one was expected"_s.arg(rows));
}

} // namespace

void WriteDocumentLines(const QList<TDocumentLine>& lines, const QString& keyField, const QStringList& storedKeys,
    const TDocumentLineSql& sql, const QVariantMap& common)
{
    const QString oldKey = u"OLD_"_s + keyField;
    QSet<QString> held;
    for (const TDocumentLine& line : lines)
        if (line.State != TDocumentLine::Added)
            held.insert(line.Key);
    // Deletes run first, so a key freed here can be used again by a line inserted below.
    for (const QString& key : storedKeys) {
        if (held.contains(key))
            continue;
        QVariantMap values = common;
        values.insert(oldKey, key);
        RunOne(sql.Delete, values);
    }
    for (const TDocumentLine& line : lines) {
        if (line.State == TDocumentLine::Unchanged)
            continue;
        QVariantMap values = line.Values;
        // Names match by exact case, and DocumentLines stores them in upper case, so common must
        // use upper case to override a line's value.
        for (auto it = common.begin(); it != common.end(); ++it)
            values.insert(it.key(), it.value());
        if (line.State == TDocumentLine::Added) {
            RunOne(sql.Insert, values);
        } else {
            values.insert(oldKey, line.Key);
            RunOne(sql.Modify, values);
        }
    }
}
