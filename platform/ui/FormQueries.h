#pragma once
// The queries a window owns, named so that tests and the host's control rights find them.

#include "Database.h"

// A query named name with sql (none yet when empty), owned by owner, on the default database.
Query* NewQuery(QObject* owner, const QString& name, const Sql& sql = {});
// The same with cached updates: what is typed stays in memory until a save writes it, or is never saved.
Query* NewCachedQuery(QObject* owner, const QString& name, const Sql& sql = {});
