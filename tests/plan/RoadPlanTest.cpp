// The windows on a year's worth of data: every statement the windows run on the acceptance roads reads
// the large tables through an index.

#include "PlanCheck.h"
#include "TestDatabase.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;
using plancheck::TracedStatement;

namespace {

// Large enough that every table the windows search holds more than 10,000 rows and the planner prefers an
// index; small enough to fill in well under a minute.
constexpr double kScale = 0.25;

// The roads of the acceptance program whose windows' statements are checked: a window joins by adding its road.
const QStringList kRoads {u"OutpatientRoad.FromPricingToAReturnRefundedToTheCardTwiceOnOneDatabase"_s,
    u"WardRoad.FromReviewToAReprintedReturnTwiceOnOneDatabase"_s,
    u"StoreRoad.FromARequisitionThroughTheStoreToACountAndALossTwiceOnOneDatabase"_s};

// Runs the statements traced from whole acceptance roads, and a few written by hand, against a
// database filled to volume, and fails on a sequential scan of a large table. The fixture fills
// one copy for the whole suite, keeps its name and any failure in static members, and drops it at
// the end. RunRoads leaves one trace file per road, ReadTrace turns each into statements, and
// SequentialScans runs those again and reports. Two tests outside the fixture check the trace
// reader on a small file and the notices raised by a parallel worker.
class VolumePlans : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps two runs on one server from filling or dropping each other's copy.
        name_ = u"yf_plan_%1"_s.arg(QCoreApplication::applicationPid());
        QElapsedTimer t;
        t.start();
        // The result is only stored here; SetUp asserts on it, so no test body runs when the copy
        // could not be made.
        failure_ = plancheck::FillVolumeCopy(name_, kScale);
        std::fprintf(stderr, "volume copy at scale %.2f filled in %.1f s\n", kScale, t.elapsed() / 1000.0);
    }
    // name_ is set before the fill starts, so the drop has a name to work with even when the fill
    // failed.
    static void TearDownTestSuite() { plancheck::DropDatabase(name_); }
    void SetUp() override { ASSERT_EQ(failure_.toStdString(), "") << "the volume copy could not be made"; }

    static QString ConnInfo() { return u"dbname="_s + name_; }
    // Opens a connection for this one statement, so its effect is committed before the checks
    // connect on their own. It takes statements that return no rows: a plain select answers
    // PGRES_TUPLES_OK and would fail the expectation.
    static void Exec(const char* sql)
    {
        PGconn* c = PQconnectdb(ConnInfo().toUtf8().constData());
        PGresult* r = PQexec(c, sql);
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
    }

    // Static because googletest makes a new fixture object for each test, while the copy is made
    // once.
    static inline QString name_;
    static inline QString failure_;
};

QString Listed(const std::vector<plancheck::Scan>& scans)
{
    QStringList lines;
    for (const auto& s : scans)
        lines << s.Text();
    return lines.join(u'\n');
}

TEST_F(VolumePlans, TheAcceptanceRoadsReadNoLargeTableWhole)
{
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    // The volume copy is passed as the template database, which is how the roads come to work on
    // large tables. The traces are written into dir, which is deleted when the test ends, so they
    // must be read before that.
    const plancheck::RoadTraces roads = plancheck::RunRoads(yftest::RoadProgram(), kRoads, name_, dir.path());
    ASSERT_EQ(roads.failure.toStdString(), "")
        << "the roads must pass on the volume copy for their statements to count";
    std::vector<TracedStatement> statements;
    // The paths come back in the order of kRoads, so one index serves for the trace and for the
    // road's name in the message.
    for (int i = 0; i < kRoads.size(); ++i) {
        const std::vector<TracedStatement> road = plancheck::ReadTrace(roads.paths[i], u"yf-host"_s);
        // Without this check a road that traced nothing would pass with no statement examined.
        ASSERT_FALSE(road.empty()) << "the host traced no statement on " << kRoads[i].toStdString();
        statements.insert(statements.end(), road.begin(), road.end());
    }
    // restart() returns the time so far and starts again from zero, so the next figure covers only
    // the second run of the statements.
    std::fprintf(stderr, "roads run in %.1f s\n", t.restart() / 1000.0);
    const auto scans = plancheck::SequentialScans(ConnInfo(), statements);
    std::fprintf(stderr, "%zu statements run again in %.1f s\n", statements.size(), t.elapsed() / 1000.0);
    EXPECT_TRUE(scans.empty()) << Listed(scans).toStdString();
}

// The check itself: what it reports, and from where.
TEST_F(VolumePlans, ASequentialScanOfALargeTableIsNamedWithItsStatement)
{
    // A function that scans where its caller's plan cannot show it.
    Exec("create or replace function yf_plan_probe(amount numeric) returns bigint language plpgsql as $$ "
         "begin return (select count(*) from YF_MZCF00 where CFZJE0 = amount); end $$");
    // Each case is one statement with one value and the table expected in the report. Names are in
    // lower case because the server folds unquoted names, so YF_MZCF00 is reported as yf_mzcf00.
    struct Case
    {
        const char* sql;
        const char* value;
        const char* table; // "" for none
    } const cases[] = {
        {"select CFZJE0 from YF_MZCF00 where CFLSH0 = $1", "1", ""},
        {"select count(*) from YF_MZCF00 where CFZJE0 = $1", "1.5", "yf_mzcf00"},
        {"select yf_plan_probe($1)", "1.5", "yf_mzcf00"},
        {"update YF_MZCF00 set BZ0000 = 'x' where CFZJE0 > $1", "300", "yf_mzcf00"},
        {"select count(*) from BM_YD0000 where YPNM00 + 0 = $1", "1", ""}, // a small table may be read whole
    };
    for (const Case& c : cases) {
        // Type 0 leaves the server to infer the type from the context, so "1.5" is compared with
        // CFZJE0 as a number.
        const std::vector<TracedStatement> one {{QString::fromUtf8(c.sql), {QByteArray(c.value)}, {0}}};
        const auto scans = plancheck::SequentialScans(ConnInfo(), one);
        // Ending the prefix at the bracket makes the whole table name match; what follows the
        // bracket is not compared.
        const QString want = *c.table ? u"sequential scan of %1 ("_s.arg(QString::fromUtf8(c.table)) : QString();
        if (want.isEmpty()) {
            EXPECT_TRUE(scans.empty()) << c.sql << ": " << Listed(scans).toStdString();
        } else {
            // Fatal on a mismatch, because the next lines read scans[0].
            ASSERT_EQ(scans.size(), 1u) << c.sql << ": " << Listed(scans).toStdString();
            EXPECT_TRUE(scans[0].Text().startsWith(want)) << scans[0].Text().toStdString();
            // For the function case this means the report carries the calling select, not the
            // query inside yf_plan_probe.
            EXPECT_TRUE(scans[0].Text().endsWith(QString::fromUtf8(c.sql))) << scans[0].Text().toStdString();
        }
    }
    // Nothing of what ran stays.
    PGconn* conn = PQconnectdb(ConnInfo().toUtf8().constData());
    // The update case set BZ0000 to 'x' in its own transaction. A new connection sees only
    // committed rows, so a count of 0 shows it was rolled back; this relies on the fill writing no
    // 'x' there itself.
    PGresult* r = PQexec(conn, "select count(*) from YF_MZCF00 where BZ0000 = 'x'");
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "0");
    PQclear(r);
    PQfinish(conn);
}

// Seven traced lines come down to three statements: BEGIN and " commit" go despite the blank and
// the lower case, the test_acceptance line belongs to another program, and the second run with "7"
// is a repeat. The run with null stays, since it is another set of values for the same text.
TEST(StatementTrace, OneProgramsStatementsOnceEachWithoutTransactionControl)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"t.jsonl"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"J({"program":"yf-host","sql":"BEGIN","values":[],"types":[]}
{"program":"yf-host","sql":"select 1 from T where A = $1","values":["7"],"types":[0]}
{"program":"test_acceptance","sql":"select 2 from T","values":[],"types":[]}
{"program":"yf-host","sql":"select 1 from T where A = $1","values":["7"],"types":[0]}
{"program":"yf-host","sql":"select 1 from T where A = $1","values":[null],"types":[0]}
{"program":"yf-host","sql":" commit","values":[],"types":[]}
{"program":"yf-host","sql":"select F($1, $2)","values":["a","b"],"types":[25,0]}
)J");
    // Closing flushes the lines to disk before ReadTrace opens the file by its name.
    file.close();
    const auto read = plancheck::ReadTrace(file.fileName(), u"yf-host"_s);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].sql, u"select 1 from T where A = $1"_s);
    EXPECT_EQ(read[0].values.at(0), std::optional<QByteArray>("7"));
    EXPECT_EQ(read[1].values.at(0), std::nullopt);
    EXPECT_EQ(read[2].sql, u"select F($1, $2)"_s);
    EXPECT_EQ(read[2].types, (std::vector<unsigned> {25, 0}));
}

// A parallel worker that meets orafce first inside a function takes the database's orafce settings without
// a word on the client.
TEST(ParallelWorkers, TakeTheOrafceSettingsWithoutWarnings)
{
    TestDatabase db;
    // The function must be marked parallel safe: PostgreSQL takes a new function as unsafe, and
    // the planner would then keep the query out of workers.
    db.Exec(u"create function yf_worker_probe(x text) returns text language plpgsql parallel safe as "
            "$$ begin return oracle.nvl(x, 'a'); end $$"_sql);
    PGconn* c = PQconnectdb(db.ConnInfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    QStringList notices;
    // Replaces libpq's default of printing notices to stderr. The list is passed by address, so it
    // has to outlive the connection.
    PQsetNoticeProcessor(
        c, [](void* to, const char* text) { static_cast<QStringList*>(to)->append(QString::fromUtf8(text).trimmed()); },
        &notices);
    // Makes the planner use a worker even for a table too small for one to pay off.
    PQclear(PQexec(c, "set force_parallel_mode = on"));
    // The query is really run first, because a plain explain only plans it and would never call
    // the function in a worker.
    PGresult* r = PQexec(c, "select count(*) from BM_YD0000 where yf_worker_probe(YPMC00::text) = 'a'");
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    PQclear(r);
    r = PQexec(c, "explain (costs off) select count(*) from BM_YD0000 where yf_worker_probe(YPMC00::text) = 'a'");
    QString plan;
    for (int i = 0; i < PQntuples(r); ++i)
        plan += QString::fromUtf8(PQgetvalue(r, i, 0)) + u'\n';
    PQclear(r);
    PQfinish(c);
    // Without a Gather node the scan would have run in the leader, and an empty list of notices
    // would prove nothing about workers.
    EXPECT_TRUE(plan.contains(u"Gather"_s)) << "the probe must run in a worker:\n" << plan.toStdString();
    EXPECT_EQ(notices.join(u'\n').toStdString(), "");
}

} // namespace
