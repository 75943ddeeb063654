/*
 * Builds named queries whose owner deletes them as its children; the cached kind only adds one
 * switch.
 */
#include "FormQueries.h"

Query* NewQuery(QObject* owner, const QString& name, const Sql& sql)
{
    auto* query = new Query(sql, nullptr, owner);
    query->setObjectName(name);
    return query;
}

Query* NewCachedQuery(QObject* owner, const QString& name, const Sql& sql)
{
    Query* query = NewQuery(owner, name, sql);
    query->SetCachedUpdates(true);
    return query;
}
