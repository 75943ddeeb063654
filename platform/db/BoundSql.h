#pragma once
// A statement with the values bound to it, built by a service and opened by the window that shows it.

#include "Database.h"
#include "Sql.h"

#include <QVariantMap>

// Order, when given, is the statement's last line on its own, so that a grid's sort markers can replace it.
struct TBoundSql
{
    Sql Text;
    QVariantMap Params;
    Sql Order;
    bool IsEmpty() const { return Text.IsEmpty(); }
};

// The query closed, given the statement (with its order line) and its values, and opened again.
void OpenBound(Query& query, const TBoundSql& sql);
