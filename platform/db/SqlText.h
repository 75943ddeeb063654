#pragma once
// Reading SQL text the way the server will: quoted text, quoted names and comments are skipped, so a
// ":NAME" or a "sysdate" inside them is left alone. See README.md for what is rewritten and why.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sqltext {

enum class StatementKind {
    Empty, // blanks and comments only
    Commit, // "COMMIT" / "COMMIT WORK", any case, blanks and a ';' around
    Rollback, // "ROLLBACK" / "ROLLBACK WORK"
    Read, // a plain select: changes nothing, needs no transaction of its own
    Other
};

struct ParsedSql
{
    QByteArray text; // UTF-8 for the server: ":NAME" replaced by "$n", dialect rewritten
    QStringList paramNames; // distinct names in order of first use; "$n" is paramNames[n-1]
    StatementKind kind = StatementKind::Other;
};

ParsedSql Parse(const QString& sql);

// The distinct ":NAME" parameters of a text, in order of first use (as written).
QStringList ParamNames(const QString& sql);

} // namespace sqltext
