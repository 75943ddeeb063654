#pragma once
// The host's own connection and its reads on it (login, parameters), in autocommit so the connection is
// idle when the module takes it over. Values travel as parameters ($1, $2 ...).

#include "PlainConnection.h"

class HostDatabase : public PlainConnection
{
public:
    explicit HostDatabase(const QString& conninfo, PasswordSource askPassword = {})
        : PlainConnection(conninfo, "yf-host", std::move(askPassword))
    { }
};
