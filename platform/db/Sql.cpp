#include "Sql.h"

#include "Database.h"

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

Sql Sql::Identifier(const QString& name, const QStringList& allowed)
{
    const QString wanted = name.trimmed();
    for (const QString& a : allowed) {
        if (!wanted.isEmpty() && a.compare(wanted, Qt::CaseInsensitive) == 0) {
            return Sql(a);
        }
    }
    throw DbError(DbError::Kind::Statement,
        QStringLiteral("'%1' is not one of the names this statement accepts").arg(name), QStringLiteral("42602"));
}

Sql Sql::FromConfiguration(const QString& text)
{
    return Sql(text);
}
