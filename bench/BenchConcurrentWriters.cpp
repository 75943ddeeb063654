// Writers beside readers, side by side in one run: W writer processes each running transactions of 300
// single-row updates, beside R reader processes running short selects of the rows being written, with
// the writers in three modes: the layer with a savepoint around each statement (its default), the layer
// in the scoped form of its transaction object (Transaction::Kind::Whole), and raw libpq (statement prepared once).
// Goals: scoped writers take <= 1.1x the raw writers' time; readers beside scoped writers lose <= 10 %
// of their throughput beside raw writers. Past 64 subtransactions a writer's snapshot data overflows,
// and every reader's visibility checks then go through pg_subtrans: the savepoint column shows that.
// Usage: yf_bench_concurrency CONNINFO [rounds] [transactions] [writers] [readers].
// Creates and drops its own table bench_conc.

#include "Database.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <new>
#include <random>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Also the size of each writer's own block of rows, so writers do not wait for each other's row
// locks. It has to stay well above 64 for the savepoint mode to pass the subtransaction limit.
constexpr int kRowsPerTransaction = 300;
// Length of the per-process arrays in Board. main clamps writers and readers to it separately, so
// an index from either loop of RunMode stays inside them.
constexpr int kMaxProcesses = 64;

using Clock = std::chrono::steady_clock;

// The values serve as indexes into kModeNames and main's result arrays, and main casts 0..2 back
// to a Mode, so order and count must agree in all these places.
enum class Mode { Savepoints, Scoped, Raw };
const char* const kModeNames[] = {"savepoints", "scoped", "raw"};

// Shared by the parent and its children (an anonymous shared mapping).
struct Board
{
    // The counters are atomic because parent and children use them at the same time. The result
    // slots below need no such care: one child writes a slot before it exits, and the parent reads
    // it after waitpid has returned for that child.
    std::atomic<int> ready;
    std::atomic<int> go;
    std::atomic<int> stop;
    std::atomic<int> failed;
    double writerMs[kMaxProcesses];
    double readerSeconds[kMaxProcesses];
    long readerSelects[kMaxProcesses];
};

double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Failure ends the calling process with status 1. In a child, that status is how RunMode learns of
// it.
void Must(PGconn* c, const char* sql)
{
    PGresult* r = PQexec(c, sql);
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "failed: %s\n%s\n", PQresultErrorMessage(r), sql);
        std::exit(1);
    }
    PQclear(r);
}

PGconn* Connect(const char* conninfo)
{
    PGconn* c = PQconnectdb(conninfo);
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(c));
        std::exit(1);
    }
    return c;
}

// Called once connecting and preparing are done, and for a writer after its warm-up too, so none
// of that falls into the measured time. The 100 µs poll bounds how unevenly the processes start,
// apart from scheduling.
void WaitForGo(Board& board)
{
    board.ready.fetch_add(1);
    while (board.go.load() == 0) {
        usleep(100);
    }
}

// One transaction of a writer: each of its rows once.
void RawTransaction(PGconn* c, int first)
{
    // Expects bench_conc_upd to be prepared on this connection already.
    Must(c, "BEGIN");
    for (int id = first; id < first + kRowsPerTransaction; ++id) {
        const QByteArray text = QByteArray::number(id);
        const char* values[1] = {text.constData()};
        PGresult* r = PQexecPrepared(c, "bench_conc_upd", 1, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "raw update failed: %s\n", PQresultErrorMessage(r));
            std::exit(1);
        }
        PQclear(r);
    }
    Must(c, "COMMIT");
}

void LayerTransaction(Database& db, Query& update, int first, bool scoped)
{
    Transaction tx(&db, scoped ? Transaction::Kind::Whole : Transaction::Kind::PerStatement);
    // Looked up by name once per transaction and kept as a reference, so the loop pays only for
    // setting the value and executing.
    Param& id = update.ParamByName(QStringLiteral("ID"));
    for (int row = first; row < first + kRowsPerTransaction; ++row) {
        id.SetAsInteger(row);
        update.ExecSQL();
    }
    tx.Commit();
}

[[noreturn]] void Writer(const char* conninfo, Mode mode, int index, int transactions, Board& board)
{
    // Writer 0 takes rows 1..300, writer 2 rows 601..900. main fills the table with exactly
    // writers * 300 rows, so each update finds its row.
    const int first = index * kRowsPerTransaction + 1;
    // Reads the clock after the release, so waiting for slower processes is not counted.
    const auto start = [&]() {
        WaitForGo(board);
        return Clock::now();
    };
    try {
        if (mode == Mode::Raw) {
            PGconn* c = Connect(conninfo);
            PQclear(PQprepare(c, "bench_conc_upd", "update bench_conc set qty = qty + 1 where id = $1", 1, nullptr));
            RawTransaction(c, first); // warm the session as the layer's is warmed
            const auto from = start();
            for (int t = 0; t < transactions; ++t) {
                RawTransaction(c, first);
            }
            board.writerMs[index] = Ms(from);
            PQfinish(c);
        } else {
            std::unique_ptr<Database> db = Database::Open(QString::fromUtf8(conninfo));
            Query update("update bench_conc set qty = qty + 1 where id = :ID"_sql, db.get());
            LayerTransaction(*db, update, first, mode == Mode::Scoped);
            const auto from = start();
            for (int t = 0; t < transactions; ++t) {
                LayerTransaction(*db, update, first, mode == Mode::Scoped);
            }
            // Taken while db is still open: closing the connection at the end of this block stays
            // out of the time, as PQfinish does in the raw branch.
            board.writerMs[index] = Ms(from);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "writer failed: %s %s\n", qPrintable(e.Message()), qPrintable(e.Detail()));
        // Set before the check-in below, so a parent that sees the full count also sees the
        // failure. The check-in keeps the count from falling short when the exception came before
        // WaitForGo.
        board.failed.store(1);
        board.ready.fetch_add(1);
        _exit(1);
    }
    // _exit skips the exit handlers and stdio buffers inherited from the parent. The child also
    // holds a copy of the parent's admin connection, which it must not use or close, since both
    // share one socket.
    _exit(0);
}

[[noreturn]] void Reader(const char* conninfo, int index, int rows, Board& board)
{
    PGconn* c = Connect(conninfo);
    PQclear(PQprepare(c, "bench_conc_sel",
        "select count(*), sum(qty) from bench_conc where id between $1::int and $1::int + 49", 1, nullptr));
    // A fixed seed per reader (1, 7920, 15839...) gives it the same sequence of start rows in each
    // mode and round, while the readers differ from each other.
    std::mt19937 random(unsigned(index) * 7919u + 1u);
    // Keeps the 50-row range inside the table: with 8 writers there are 2400 rows, so the last
    // start is 2351 and reads 2351..2400.
    std::uniform_int_distribution<int> firstRow(1, std::max(1, rows - 49));
    WaitForGo(board);
    const auto from = Clock::now();
    long selects = 0;
    while (board.stop.load() == 0) {
        const QByteArray text = QByteArray::number(firstRow(random));
        const char* values[1] = {text.constData()};
        PGresult* r = PQexecPrepared(c, "bench_conc_sel", 1, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "reader failed: %s\n", PQresultErrorMessage(r));
            board.failed.store(1);
            _exit(1);
        }
        PQclear(r);
        ++selects;
    }
    // Each reader divides by its own elapsed time, because the last select finishes at a different
    // moment in each process after stop is set.
    board.readerSeconds[index] = Ms(from) / 1000.0;
    board.readerSelects[index] = selects;
    PQfinish(c);
    _exit(0);
}

struct Figures
{
    double writerMsPerTransaction;
    double readerSelectsPerSecond;
};

// Measures one mode once with fresh processes and connections: fork, wait until all have checked
// in, release them together, reap the writers, then stop and reap the readers. Any failed child
// ends the whole benchmark, so no partial figures are reported.
Figures RunMode(const char* conninfo, Mode mode, int transactions, int writers, int readers, Board& board)
{
    // The board is reused from run to run. This must come before the forks, or a child would find
    // go still at 1 and start at once.
    board.ready = 0;
    board.go = 0;
    board.stop = 0;
    // Empties the stdio buffers before forking; a child that leaves through std::exit would
    // otherwise print the parent's pending output again.
    std::fflush(nullptr);
    std::vector<pid_t> writerPids, readerPids;
    for (int i = 0; i < readers; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            Reader(conninfo, i, writers * kRowsPerTransaction, board);
        }
        readerPids.push_back(pid);
    }
    for (int i = 0; i < writers; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            Writer(conninfo, mode, i, transactions, board);
        }
        writerPids.push_back(pid);
    }
    while (board.ready.load() < writers + readers) {
        int status = 0;
        // No child ends normally before go is set, so one that can be reaped here has failed, and
        // waiting for its check-in could last forever.
        if (waitpid(-1, &status, WNOHANG) > 0) {
            std::fprintf(stderr, "a process of mode %s ended before the start\n", kModeNames[int(mode)]);
            std::exit(1);
        }
        usleep(1000);
    }
    board.go = 1;
    bool ok = board.failed.load() == 0;
    for (pid_t pid : writerPids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Set only after the last writer is reaped, so the readers' time covers all the writers'
    // transactions. It is also reached when a writer failed, so the readers still end.
    board.stop = 1;
    for (pid_t pid : readerPids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!ok || board.failed.load() != 0) {
        std::fprintf(stderr, "a process of mode %s failed\n", kModeNames[int(mode)]);
        std::exit(1);
    }
    double writerMs = 0;
    for (int i = 0; i < writers; ++i) {
        writerMs += board.writerMs[i];
    }
    double selectsPerSecond = 0;
    for (int i = 0; i < readers; ++i) {
        selectsPerSecond += double(board.readerSelects[i]) / board.readerSeconds[i];
    }
    // Writer time is averaged, reader rates are summed: 8 writers with 16000 ms between them over
    // 20 transactions each give 100 ms per transaction.
    return {writerMs / writers / transactions, selectsPerSecond};
}

// Sorts its own copy; the caller's vectors must keep their round order, which spread relies on.
// For an even count it takes the upper middle value, the third of four. The vector must not be
// empty, which rounds >= 1 ensures.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CONNINFO [rounds] [transactions] [writers] [readers]\n", argv[0]);
        return 2;
    }
    const char* conninfo = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int transactions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
    const int writers = argc > 4 ? std::clamp(std::atoi(argv[4]), 1, kMaxProcesses) : 8;
    const int readers = argc > 5 ? std::clamp(std::atoi(argv[5]), 1, kMaxProcesses) : 8;

    PGconn* admin = Connect(conninfo);
    Must(admin, "set client_min_messages = warning");
    // A run that fails exits without reaching the drop at the end, so its table may still be here.
    Must(admin, "drop table if exists bench_conc");
    // Pages are filled only half, leaving room for new row versions beside the old ones. As qty is
    // in no index, such updates need no new index entries.
    Must(admin,
        "create table bench_conc (id integer primary key, qty numeric(14,4), name varchar(20))"
        " with (fillfactor = 50)");
    const QByteArray fill = "insert into bench_conc select g, 0, 'n' || g from generate_series(1, "
        + QByteArray::number(writers * kRowsPerTransaction) + ") g";
    Must(admin, fill.constData());

    // Mapped before any fork: an anonymous mapping can be shared only by inheriting it.
    void* shared = mmap(nullptr, sizeof(Board), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    Board& board = *new (shared) Board {};

    std::vector<double> writerMs[3], readerRate[3];
    for (int round = 0; round < rounds; ++round) {
        // Each round in another order, so no mode always meets the table as another left it.
        for (int k = 0; k < 3; ++k) {
            // Round 0 runs savepoints, scoped, raw; round 1 scoped, raw, savepoints; round 2 raw,
            // savepoints, scoped.
            const Mode mode = Mode((round + k) % 3);
            // Clears the dead row versions of the previous mode. With the defaults that is 2400
            // rows times 21 updates, warm-up included, or 50400 versions.
            Must(admin, "vacuum analyze bench_conc");
            const Figures f = RunMode(conninfo, mode, transactions, writers, readers, board);
            writerMs[int(mode)].push_back(f.writerMsPerTransaction);
            readerRate[int(mode)].push_back(f.readerSelectsPerSecond);
        }
    }
    double w[3], r[3];
    for (int m = 0; m < 3; ++m) {
        w[m] = Median(writerMs[m]);
        r[m] = Median(readerRate[m]);
    }
    // The spread of the ratios over the rounds, each round's modes side by side.
    const auto spread = [&](const std::vector<double>* v, int a, int b, bool lost) {
        double lo = 1e300, hi = -1e300;
        for (int i = 0; i < rounds; ++i) {
            // Index i is the same round in both vectors. With lost set, 900 selects a second
            // against 1000 gives 10 percent; otherwise the plain ratio is taken.
            const double x
                = lost ? 100.0 * (1.0 - v[a][size_t(i)] / v[b][size_t(i)]) : v[a][size_t(i)] / v[b][size_t(i)];
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        return std::pair {lo, hi};
    };
    const int sp = int(Mode::Savepoints), sc = int(Mode::Scoped), raw = int(Mode::Raw);
    std::printf("median of %d rounds: %d writers x %d transactions of %d updates, beside %d readers\n", rounds, writers,
        transactions, kRowsPerTransaction, readers);
    std::printf("%-40s %12s %12s %12s\n", "", kModeNames[sp], kModeNames[sc], kModeNames[raw]);
    std::printf("%-40s %12.2f %12.2f %12.2f\n", "writer time per transaction (ms)", w[sp], w[sc], w[raw]);
    std::printf("%-40s %12.0f %12.0f %12.0f\n", "reader selects per second (all readers)", r[sp], r[sc], r[raw]);
    std::printf("\n%-52s %8s %18s %8s\n", "", "median", "min-max", "goal");
    // The median column is the ratio of the two medians, while min-max come from the ratios within
    // each round, so the first need not equal any single round's ratio. The goal is only printed;
    // missing it does not change the exit status.
    const auto ratio = [&](const char* what, int a, int b, const char* goal) {
        const auto [lo, hi] = spread(writerMs, a, b, false);
        std::printf("%-52s %8.2f %8.2f..%-8.2f %8s\n", what, w[a] / w[b], lo, hi, goal);
    };
    // Always measured against the raw mode. A negative figure means the readers were faster beside
    // mode a than beside raw writers.
    const auto lost = [&](const char* what, int a, const char* goal) {
        const auto [lo, hi] = spread(readerRate, a, raw, true);
        std::printf("%-52s %7.1f%% %7.1f..%-7.1f%% %8s\n", what, 100.0 * (1.0 - r[a] / r[raw]), lo, hi, goal);
    };
    ratio("writer time, scoped / raw", sc, raw, "<= 1.10");
    ratio("writer time, savepoints / raw", sp, raw, "-");
    lost("reader throughput lost beside scoped vs raw writers", sc, "<= 10 %");
    lost("reader throughput lost beside savepoint writers", sp, "-");

    Must(admin, "drop table if exists bench_conc");
    PQfinish(admin);
    munmap(shared, sizeof(Board));
    return 0;
}
