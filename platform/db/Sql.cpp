/*
 * Joins SQL texts and admits runtime names by two checks, a match against a given list or a
 * pattern of plain characters; both refuse with a DbError of state 42602. Configuration text
 * passes through unchanged, held back only by who can make its key.
 */
#include "Sql.h"

#include "Database.h"

#include <QRegularExpression>

Sql Sql::Join(const QList<Sql>& parts, const Sql& separator)
{
    Sql joined;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += parts[i];
    }
    return joined;
}

Sql Sql::Identifier(const QString& name, const QList<Sql>& allowed)
{
    const QString wanted = name.trimmed();
    for (const Sql& a : allowed) {
        // Returning the list's entry rather than the name keeps the caller's spelling out of the
        // statement.
        if (!wanted.isEmpty() && a.text_.compare(wanted, Qt::CaseInsensitive) == 0) {
            return a;
        }
    }
    throw DbError(DbError::Kind::Statement,
        QStringLiteral("'%1' is not one of the names this statement accepts").arg(name), QStringLiteral("42602"));
}

Sql Sql::PlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    const QStringList parts = name.trimmed().split(u'.');
    for (const QString& part : parts) {
        // "a.b" passes; "a.b.c" has too many parts, and "a." leaves an empty part the pattern
        // refuses.
        if (parts.size() > 2 || !plain.match(part).hasMatch()) {
            throw DbError(DbError::Kind::Statement, QStringLiteral("'%1' is not a plain name").arg(name),
                QStringLiteral("42602"));
        }
    }
    return Sql(parts.join(u'.'));
}

Sql Sql::FromConfiguration(const QString& text, ConfigurationKey)
{
    return Sql(text);
}
