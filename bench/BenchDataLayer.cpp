// The data layer against raw libpq on one database, side by side:
//   10,000 single-row updates inside one transaction against the same update prepared once, the way the
//   layer runs a repeated write: a long write loop as Transaction::Kind::Whole (goal: layer / prepared raw
//   <= 1.1); the same loop with a savepoint around every statement, and the unprepared raw figure, shown too;
//   opening 50,000 rows of a wide table (goal: time <= 1.5x, memory <= 2x the raw result).
// Usage: yf_bench_db "dbname=... host=..." [rounds]. Creates and drops its own tables bench_*.

#include "Database.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <malloc.h>
#include <vector>

namespace {

constexpr int kUpdates = 10000;
constexpr int kRows = 50000;

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void Must(PGconn* c, const char* sql)
{
    PGresult* r = PQexec(c, sql);
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "setup failed: %s\n%s\n", PQresultErrorMessage(r), sql);
        std::exit(1);
    }
    PQclear(r);
}

void Setup(PGconn* c)
{
    Must(c, "set client_min_messages = warning");
    Must(c, "drop table if exists bench_upd; drop table if exists bench_wide");
    Must(c, "create table bench_upd (id integer primary key, qty numeric(14,4), name varchar(20))");
    Must(c, "insert into bench_upd select g, 0, 'n' || g from generate_series(1, 10000) g");
    Must(c,
        "create table bench_wide (id integer primary key, cflsh0 varchar(20), ypnm00 numeric, ypmc00 varchar(60),"
        " ypgg00 varchar(40), lsj000 numeric(14,4), gjj000 numeric(14,4), sl0000 numeric(14,4), je0000 numeric(14,2),"
        " zhl000 numeric, dw0000 varchar(10), bmbh00 numeric, czy000 numeric, srrq00 varchar(8), srsj00 varchar(8),"
        " cfzt00 varchar(1), bz0000 varchar(100), made timestamp(0), cxbz00 varchar(1), ph0000 varchar(20))");
    Must(c,
        "insert into bench_wide select g, 'CF' || lpad(g::text, 10, '0'), g % 5000, '药品名称' || (g % 5000),"
        " '0.25g*24片', 12.3456 + g % 100, 10.1 + g % 50, g % 30 + 1, (g % 30 + 1) * 12.34, 24, '盒', 201, 1000 + g % "
        "40,"
        " '20240305', '13:04:07', (g % 3)::text, case when g % 4 = 0 then null else '备注' || g end,"
        " timestamp '2024-03-05 13:04:07' + g * interval '1 minute', 'Z', 'PH' || (g % 777)"
        " from generate_series(1, 50000) g");
    Must(c, "vacuum analyze bench_upd");
    Must(c, "vacuum analyze bench_wide");
}

// Plain PQexecParams, or a statement prepared once (the way the layer runs a repeated write).
double RawUpdates(PGconn* c, bool prepared)
{
    const auto start = Clock::now();
    Must(c, "BEGIN");
    for (int i = 1; i <= kUpdates; ++i) {
        const QByteArray id = QByteArray::number(i);
        const char* values[1] = {id.constData()};
        PGresult* r = prepared ? PQexecPrepared(c, "bench_upd", 1, values, nullptr, nullptr, 0)
                               : PQexecParams(c, "update bench_upd set qty = qty + 1 where id = $1", 1, nullptr, values,
                                   nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "raw update failed: %s\n", PQresultErrorMessage(r));
            std::exit(1);
        }
        PQclear(r);
    }
    Must(c, "COMMIT");
    return Ms(start);
}

// A write loop as the module writes one: a Transaction of the kind given (a savepoint around every
// statement, or none for a long loop whose failure undoes everything).
double LayerUpdates(Database& db, Transaction::Kind kind)
{
    const auto start = Clock::now();
    Transaction tx(&db, kind);
    Query q("update bench_upd set qty = qty + 1 where id = :ID"_sql, &db);
    Param& id = q.ParamByName(QStringLiteral("ID"));
    for (int i = 1; i <= kUpdates; ++i) {
        id.SetAsInteger(i);
        q.ExecSQL();
    }
    tx.Commit();
    return Ms(start);
}

struct OpenResult
{
    double ms;
    size_t bytes;
};

OpenResult RawOpen(PGconn* c)
{
    const size_t before = HeapInUse();
    const auto start = Clock::now();
    PGresult* r = PQexec(c, "select * from bench_wide order by id");
    const double ms = Ms(start);
    const size_t after = HeapInUse();
    if (PQntuples(r) != kRows) {
        std::fprintf(stderr, "raw open read %d rows\n", PQntuples(r));
        std::exit(1);
    }
    PQclear(r);
    return {ms, after - before};
}

OpenResult LayerOpen(Database& db)
{
    const size_t before = HeapInUse();
    const auto start = Clock::now();
    auto q = std::make_unique<Query>("select * from bench_wide order by id"_sql, &db);
    q->Open();
    const double ms = Ms(start);
    const size_t after = HeapInUse();
    if (q->RecordCount() != kRows) {
        std::fprintf(stderr, "layer open read %d rows\n", q->RecordCount());
        std::exit(1);
    }
    return {ms, after - before};
}

// The median and the spread of a series of runs.
struct Spread
{
    double median, min, max;
};

Spread Of(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

void Row(const char* what, const std::vector<double>& raw, const std::vector<double>& layer, const char* unit,
    double scale, const char* goal)
{
    const Spread r = Of(raw), l = Of(layer);
    char rt[64], lt[64];
    std::snprintf(rt, sizeof rt, "%.1f (%.1f-%.1f)%s", r.median / scale, r.min / scale, r.max / scale, unit);
    std::snprintf(lt, sizeof lt, "%.1f (%.1f-%.1f)%s", l.median / scale, l.min / scale, l.max / scale, unit);
    std::printf("%-46s %26s %26s %7.2f %6s\n", what, rt, lt, l.median / r.median, goal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CONNINFO [rounds]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    PGconn* raw = PQconnectdb(argv[1]);
    if (PQstatus(raw) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(raw));
        return 1;
    }
    PQsetClientEncoding(raw, "UTF8");
    Setup(raw);
    std::unique_ptr<Database> db = Database::Open(QString::fromUtf8(argv[1]));

    PQclear(PQprepare(raw, "bench_upd", "update bench_upd set qty = qty + 1 where id = $1", 1, nullptr));
    std::vector<double> rawUpd, rawPrepUpd, layerUpd, layerSavepointUpd, rawOpen, layerOpen, rawMem, layerMem;
    RawUpdates(raw, false); // warm both sessions' caches once
    LayerUpdates(*db, Transaction::Kind::Whole);
    LayerUpdates(*db, Transaction::Kind::PerStatement);
    for (int i = 0; i < rounds; ++i) {
        // Each round in the other order, so neither side always meets a warmer server.
        const bool layerFirst = i % 2 == 1;
        if (layerFirst) {
            layerUpd.push_back(LayerUpdates(*db, Transaction::Kind::Whole));
            layerSavepointUpd.push_back(LayerUpdates(*db, Transaction::Kind::PerStatement));
        }
        rawUpd.push_back(RawUpdates(raw, false));
        rawPrepUpd.push_back(RawUpdates(raw, true));
        if (!layerFirst) {
            layerUpd.push_back(LayerUpdates(*db, Transaction::Kind::Whole));
            layerSavepointUpd.push_back(LayerUpdates(*db, Transaction::Kind::PerStatement));
        }
        OpenResult r {}, l {};
        if (layerFirst) {
            l = LayerOpen(*db);
            r = RawOpen(raw);
        } else {
            r = RawOpen(raw);
            l = LayerOpen(*db);
        }
        rawOpen.push_back(r.ms);
        layerOpen.push_back(l.ms);
        rawMem.push_back(double(r.bytes));
        layerMem.push_back(double(l.bytes));
    }

    std::printf("median (min-max) of %d rounds\n", rounds);
    std::printf("%-46s %26s %26s %7s %6s\n", "", "raw libpq", "layer", "ratio", "goal");
    Row("10,000 updates in one transaction (prepared)", rawPrepUpd, layerUpd, "ms", 1, "1.10");
    Row("  the same, raw statement not prepared", rawUpd, layerUpd, "ms", 1, "-");
    Row("  a savepoint a statement, against prepared", rawPrepUpd, layerSavepointUpd, "ms", 1, "-");
    Row("open 50,000 rows x 20 columns: time", rawOpen, layerOpen, "ms", 1, "1.50");
    Row("open 50,000 rows x 20 columns: memory", rawMem, layerMem, "MB", 1048576.0, "2.00");

    Must(raw, "drop table if exists bench_upd; drop table if exists bench_wide");
    PQfinish(raw);
    return 0;
}
