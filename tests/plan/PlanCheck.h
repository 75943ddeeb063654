#pragma once
// What a road's statements cost on a large database: a road (a test program driving the windows) runs on a
// copy filled by bench/volume/fill with the data layer tracing every statement the windows run
// (YF_STATEMENT_TRACE), then each traced statement is run again, alone and rolled back, on that copy; a
// sequential scan of a large table, at the top of the plan or inside a function it calls, is reported with
// the statement and the table. A later window joins by adding its road to a road program.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace plancheck {

struct TracedStatement
{
    QString sql;
    std::vector<std::optional<QByteArray>> values; // server text form; nullopt is NULL
    std::vector<unsigned> types; // server type of each value, 0: the server infers it
};

// The statements one program (by its file name) ran, as traced, in the order first run: each text with
// each of its first three sets of values once; transaction and session statements left out.
std::vector<TracedStatement> ReadTrace(const QString& path, const QString& program);

// One sequential scan of a table holding more than the limit's rows.
struct Scan
{
    QString statement;
    QString table;
    qint64 rows = 0;
    QString Text() const;
};

// Runs each statement on the database in a transaction of its own that is rolled back, and returns the
// sequential scans of tables above `minRows` rows (the planner's count) it made: counted by the server
// for the transaction, so scans inside functions count too; a statement that fails is explained instead.
std::vector<Scan> SequentialScans(
    const QString& conninfo, const std::vector<TracedStatement>& statements, qint64 minRows = 10000);

// bench/volume/fill into `name` at `scale` from the template YF_TEMPLATE_DB; "" or what went wrong.
QString FillVolumeCopy(const QString& name, double scale);
void DropDatabase(const QString& name);

// Runs each road (a test of the road program) in a process of its own, side by side, with YF_TEMPLATE_DB set
// to `templateDb` and its statements traced to a file of `folder`; the traces' paths in the roads' order, and
// the first road that failed with its exit and the end of its output ("" when all passed).
struct RoadTraces
{
    QStringList paths;
    QString failure;
};
RoadTraces RunRoads(const QString& program, const QStringList& roads, const QString& templateDb, const QString& folder);

} // namespace plancheck
