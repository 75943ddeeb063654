#include "Database.h"

DbError::DbError(Kind kind, const QString& message, const QString& sqlState, const QString& detail)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message), sqlState_(sqlState), detail_(detail)
{
}

namespace {
Database* defaultDatabase = nullptr;
}

Database* DefaultDatabase()
{
    return defaultDatabase;
}

void SetDefaultDatabase(Database* db)
{
    defaultDatabase = db;
}
