/*
 * Finds statements that read large tables from end to end. RunRoads starts the test program once
 * per road and has each run write its statements to a trace file; ReadTrace reduces such a file to
 * distinct statements with a few value sets each; SequentialScans replays them on a database and
 * reports tables above a row limit, undoing each statement afterwards. FillVolumeCopy and
 * DropDatabase create and remove a database through outside programs. Failures come back as text
 * or as an entry in the result, not as exceptions.
 */
#include "PlanCheck.h"
#include "TestPaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <libpq-fe.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace plancheck {
namespace {

using Conn = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// PostgreSQL's fixed type number of text.
constexpr unsigned kTextOid = 25;
// A text run with many values (a statement per line of a list) is tried with the first few.
constexpr int kValueSets = 3;

// The text may hold several statements separated by semicolons, as the session settings below do;
// the result is then that of the last one run.
Result Exec(PGconn* c, const char* sql)
{
    return Result(PQexec(c, sql), &PQclear);
}

bool Ok(const PGresult* r)
{
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// Empty when the statement succeeded, as there is no error field then.
QString State(const PGresult* r)
{
    return QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
}

// Sends the statement as the data layer does: values as text, their types where known, the rest inferred;
// a parameter the server cannot place is sent as text, as the layer's retry does.
Result ExecTraced(PGconn* c, const QByteArray& text, const TracedStatement& s)
{
    // The pointers lead into the statement's own values, which must outlive the call; a null
    // pointer is sent as SQL NULL.
    std::vector<const char*> values;
    for (const auto& v : s.values) {
        values.push_back(v ? v->constData() : nullptr);
    }
    // Type 0 asks the server to infer the type. The trace may give fewer types than values, and
    // the rest stay 0.
    std::vector<Oid> types(s.values.size(), 0);
    for (size_t i = 0; i < types.size() && i < s.types.size(); ++i) {
        types[i] = s.types[i];
    }
    const auto run = [&] {
        return Result(
            PQexecParams(c, text.constData(), int(values.size()), types.data(), values.data(), nullptr, nullptr, 0),
            &PQclear);
    };
    // An error would otherwise abort the whole transaction and make the retry and the caller's
    // counting fail. The caller must have a transaction open, as a savepoint is refused outside
    // one.
    Exec(c, "SAVEPOINT yf_plan");
    Result r = run();
    const QString state = State(r.get());
    // The codes stand for an undetermined parameter type, an ambiguous parameter and an ambiguous
    // function. Only parameters without a known type become text for the second try.
    if (!Ok(r.get()) && (state == u"42P18" || state == u"42P08" || state == u"42725")) {
        Exec(c, "ROLLBACK TO SAVEPOINT yf_plan");
        for (Oid& t : types) {
            if (t == 0) {
                t = kTextOid;
            }
        }
        r = run();
    }
    if (!Ok(r.get())) {
        Exec(c, "ROLLBACK TO SAVEPOINT yf_plan");
    }
    return r;
}

// Walks the plan tree down through its child nodes, so a scan beneath a join or a sort is found
// too. Names are lowered to match the catalog's spelling of unquoted tables.
void SeqScansOfPlan(const QJsonObject& plan, QSet<QString>& tables)
{
    if (plan.value(u"Node Type").toString() == u"Seq Scan") {
        tables.insert(plan.value(u"Relation Name").toString().toLower());
    }
    for (const QJsonValue& child : plan.value(u"Plans").toArray()) {
        SeqScansOfPlan(child.toObject(), tables);
    }
}

QString OneLine(const QString& sql)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = sql.simplified().replace(blanks, QStringLiteral(" "));
    return text.size() > 2000 ? text.left(2000) + u"…" : text;
}

// Statements that steer the session or transaction are not replayed: a traced COMMIT would end the
// transaction around the replay and make its writes permanent.
const QSet<QString>& SessionWords()
{
    static const QSet<QString> words {u"begin"_s, u"commit"_s, u"rollback"_s, u"savepoint"_s, u"release"_s, u"set"_s,
        u"show"_s, u"reset"_s, u"deallocate"_s, u"discard"_s, u"start"_s, u"end"_s, u"lock"_s, u"listen"_s,
        u"unlisten"_s, u"notify"_s};
    return words;
}

} // namespace

QString Scan::Text() const
{
    // The statement is filled in last, so a %1 inside its SQL is not taken for a place to fill.
    return u"sequential scan of %1 (%2 rows) by: %3"_s.arg(table).arg(rows).arg(statement);
}

// Keeps the trace's order. A file that cannot be opened gives an empty list, and a line that is no
// JSON object or belongs to another program is skipped.
std::vector<TracedStatement> ReadTrace(const QString& path, const QString& program)
{
    std::vector<TracedStatement> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return out;
    }
    QSet<QByteArray> seen;
    QHash<QString, int> sets; // value sets taken of each text
    static const QRegularExpression firstWord(QStringLiteral("^\\s*([A-Za-z]+)"));
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty() || o.value(u"program").toString() != program) {
            continue;
        }
        TracedStatement s;
        s.sql = o.value(u"sql").toString();
        const auto word = firstWord.match(s.sql);
        if (!word.hasMatch() || SessionWords().contains(word.captured(1).toLower())) {
            continue;
        }
        QJsonObject key = o;
        key.remove(u"program");
        const QByteArray whole = QJsonDocument(key).toJson(QJsonDocument::Compact);
        // An identical entry is taken once, and one text at most three times: an insert traced
        // with forty different rows is replayed with the first three.
        if (seen.contains(whole) || sets.value(s.sql) >= kValueSets) {
            continue;
        }
        seen.insert(whole);
        ++sets[s.sql];
        for (const QJsonValue& v : o.value(u"values").toArray()) {
            // A JSON null stays apart from an empty text, since NULL and '' can lead to different
            // plans and results.
            s.values.push_back(v.isNull() ? std::nullopt : std::optional<QByteArray>(v.toString().toUtf8()));
        }
        for (const QJsonValue& t : o.value(u"types").toArray()) {
            s.types.push_back(unsigned(t.toInteger()));
        }
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<Scan> SequentialScans(
    const QString& conninfo, const std::vector<TracedStatement>& statements, qint64 minRows)
{
    std::vector<Scan> scans;
    Conn c(PQconnectdb(conninfo.toUtf8().constData()), &PQfinish);
    if (PQstatus(c.get()) != CONNECTION_OK) {
        // A failed connection is reported as an entry, so that it cannot pass for a run without
        // scans.
        scans.push_back({u"(connection)"_s, QString::fromUtf8(PQerrorMessage(c.get())).trimmed(), 0});
        return scans;
    }
    PQsetNoticeProcessor(
        c.get(), [](void*, const char*) {}, nullptr);
    // Set before any transaction begins, so the rollbacks below do not undo the limits.
    Exec(c.get(), "set statement_timeout = '30s'; set lock_timeout = '5s'; set client_min_messages = error");
    // The planner's row counts, as read once before the statements run.
    QHash<QString, qint64> rows;
    {
        const Result r = Exec(c.get(),
            "select c.relname, c.reltuples::bigint from pg_class c join pg_namespace n "
            "on n.oid = c.relnamespace where c.relkind in ('r', 'p') "
            "and n.nspname not in ('pg_catalog', 'information_schema')");
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            rows.insert(
                QString::fromUtf8(PQgetvalue(r.get(), i, 0)), QByteArray(PQgetvalue(r.get(), i, 1)).toLongLong());
        }
    }
    for (const TracedStatement& s : statements) {
        QSet<QString> tables;
        Exec(c.get(), "BEGIN");
        // The plan at the top, as the values give it (workers' scans are not counted for this session).
        const Result explained = ExecTraced(c.get(), "EXPLAIN (FORMAT JSON) " + s.sql.toUtf8(), s);
        if (PQresultStatus(explained.get()) == PGRES_TUPLES_OK && PQntuples(explained.get()) == 1) {
            const QJsonArray plans = QJsonDocument::fromJson(QByteArray(PQgetvalue(explained.get(), 0, 0))).array();
            for (const QJsonValue& p : plans) {
                SeqScansOfPlan(p.toObject().value(u"Plan").toObject(), tables);
            }
        }
        // Run: the server counts every scan, also those of the functions called. Its counts of the session
        // reach back to the last time it reported them, so the difference is what the statement did.
        const char* const counts = "select c.relname, t.seq_scan from pg_stat_xact_user_tables t "
                                   "join pg_class c on c.oid = t.relid where t.seq_scan > 0";
        QHash<QString, qint64> before;
        {
            const Result r = Exec(c.get(), counts);
            for (int i = 0; i < PQntuples(r.get()); ++i) {
                before.insert(
                    QString::fromUtf8(PQgetvalue(r.get(), i, 0)), QByteArray(PQgetvalue(r.get(), i, 1)).toLongLong());
            }
        }
        ExecTraced(c.get(), s.sql.toUtf8(), s);
        const Result counted = Exec(c.get(), counts);
        for (int i = 0; i < PQntuples(counted.get()); ++i) {
            const QString table = QString::fromUtf8(PQgetvalue(counted.get(), i, 0));
            // A table whose count goes from 2 to 3 was scanned by this statement; one missing from
            // the first reading counts from 0.
            if (QByteArray(PQgetvalue(counted.get(), i, 1)).toLongLong() > before.value(table)) {
                tables.insert(table);
            }
        }
        // Undoes whatever the statement wrote, so the next one meets the same data.
        Exec(c.get(), "ROLLBACK");
        QStringList sorted(tables.begin(), tables.end());
        sorted.sort();
        for (const QString& t : sorted) {
            // The limit itself is still allowed: with 1000, a table of 1000 rows is left out and
            // one of 1001 reported. A table without a known row count gives 0.
            if (rows.value(t) > minRows) {
                scans.push_back({OneLine(s.sql), t, rows.value(t)});
            }
        }
    }
    return scans;
}

namespace {

QString SourceDir()
{
    const QString given = qEnvironmentVariable("YF_SOURCE_DIR");
    return given.isEmpty() ? yftest::SourceDir() : given;
}

// Returns an empty text on success, otherwise what went wrong, with the last 2000 characters of
// output after a bad exit.
QString Finished(QProcess& p, int seconds, const QString& what)
{
    if (!p.waitForStarted(10000)) {
        return what + u" did not start: "_s + p.errorString();
    }
    if (!p.waitForFinished(seconds * 1000)) {
        p.kill();
        // Waits for the killed process to end, so that the object is not destroyed while it still
        // runs.
        p.waitForFinished();
        return what + u" did not end within %1 s"_s.arg(seconds);
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return what + u" ended with %1: "_s.arg(p.exitCode()) + QString::fromUtf8(p.readAll()).right(2000);
    }
    return {};
}

} // namespace

QString FillVolumeCopy(const QString& name, double scale)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(SourceDir() + u"/bench/volume/fill"_s, {name, QString::number(scale)});
    return Finished(p, 170, u"bench/volume/fill"_s);
}

void DropDatabase(const QString& name)
{
    QProcess p;
    p.start(u"psql"_s, {u"-X"_s, u"-q"_s, u"-d"_s, u"postgres"_s, u"-v"_s, u"db="_s + name});
    // The name is passed as a psql variable and quoted as an identifier, so capitals survive. It
    // goes through standard input because psql does not expand variables in a -c command; force
    // ends sessions still connected.
    p.write("drop database if exists :\"db\" with (force);\n");
    p.closeWriteChannel();
    Finished(p, 60, u"psql"_s);
}

namespace {

// A road drives the host through a dozen host runs on a copy of the volume database.
constexpr int kRoadSeconds = 480;

} // namespace

// The roads run side by side: the first loop starts them, the second waits for each. Later ones
// are awaited even after a failure, but only the first failure is kept. The paths follow the order
// of the roads, road1.jsonl first.
RoadTraces RunRoads(const QString& program, const QStringList& roads, const QString& templateDb, const QString& folder)
{
    RoadTraces traces;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < roads.size(); ++i) {
        traces.paths << folder + u"/road%1.jsonl"_s.arg(i + 1);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"YF_TEMPLATE_DB"_s, templateDb);
        env.insert(u"YF_STATEMENT_TRACE"_s, traces.paths.last());
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->setProcessEnvironment(env);
        runs.back()->setProcessChannelMode(QProcess::MergedChannels);
        runs.back()->start(program, {u"--gtest_filter="_s + roads[i]});
    }
    for (int i = 0; i < roads.size(); ++i) {
        const QString failure = Finished(*runs[size_t(i)], kRoadSeconds, roads[i]);
        if (traces.failure.isEmpty() && !failure.isEmpty())
            traces.failure = failure;
    }
    return traces;
}

} // namespace plancheck
