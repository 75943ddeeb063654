#pragma once
// The statement steps the ward windows and services share: values bound by name, a statement run, rows
// opened, a window's query opened again with new text.

#include "Database.h"

#include <QString>
#include <QVariantMap>

#include <memory>

// Each value bound to the query's parameter of that name (any case).
void BindValues(Query& q, const QVariantMap& params);
// A statement without rows, run on db.
void ExecOn(Database* db, const Sql& sql, const QVariantMap& params);
// The rows of a statement on the module's connection, opened.
std::unique_ptr<Query> OpenRows(const Sql& sql, const QVariantMap& params);
// The query closed, given the statement and its values, and opened again.
void OpenAgain(Query* q, const Sql& sql, const QVariantMap& params);
