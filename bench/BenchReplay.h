#pragma once
// What the run benchmarks share: the statements the data layer sent, their prepared raw replay over libpq and
// the figures of several rounds.

#include "Database.h"
#include "SqlText.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <map>
#include <string>
#include <time.h>
#include <vector>

namespace benchreplay {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The CPU time this process has used, in ms: the client's own work, which the load of other programs on the
// machine changes far less than the wall clock.
inline double CpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Sent
{
    QByteArray text;
    Database::BoundValues values;
    std::vector<Oid> types = {};
};

// What the data layer runs inside a transaction: everything but a plain select of the program's own
// (its stored calls are written upper case by the layer and always run in the transaction).
inline bool NeedsTransaction(const QByteArray& text)
{
    if (sqltext::Parse(QString::fromUtf8(text)).kind != sqltext::StatementKind::Read)
        return true;
    return text.startsWith("SELECT * FROM ") || text.endsWith("AS \"Result\"");
}

// Every distinct text is prepared once on the replay connection, before the timed part: the floor is a
// prepared statement. Values the server cannot type by itself go as text, as the layer's retry sends them.
// A text that cannot be prepared (none is expected) runs unnamed.
struct Replayer
{
    PGconn* c = nullptr;
    std::map<std::string, std::string> names; // text -> prepared name ("" when it could not be prepared)

    void PrepareAll(std::vector<Sent>& sent)
    {
        for (Sent& s : sent) {
            const QByteArray word = Word(s.text);
            if (word == "BEGIN" || word == "COMMIT" || word == "ROLLBACK" || word == "COMMIT WORK"
                || word == "ROLLBACK WORK")
                continue;
            const std::string key = s.text.toStdString();
            if (auto it = names.find(key); it != names.end()) {
                if (it->second.empty())
                    s.types.assign(s.values.size(), 25);
                continue;
            }
            const std::string name = "bench_" + std::to_string(names.size());
            PGresult* r = PQprepare(c, name.c_str(), s.text.constData(), int(s.values.size()), nullptr);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            if (ok) {
                names[key] = name;
                continue;
            }
            std::vector<Oid> text(s.values.size(), 25);
            r = PQprepare(c, name.c_str(), s.text.constData(), int(text.size()), text.data());
            const bool typed = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            names[key] = typed ? name : std::string();
            s.types = text;
        }
    }

    static QByteArray Word(const QByteArray& text)
    {
        QByteArray word = text.trimmed().toUpper();
        if (word.endsWith(';'))
            word = word.chopped(1).trimmed();
        return word;
    }

    bool Replay(const std::vector<Sent>& sent, size_t from, size_t to)
    {
        for (size_t i = from; i < to; ++i) {
            const Sent& s = sent[i];
            const QByteArray word = Word(s.text);
            PGresult* r = nullptr;
            if (word == "BEGIN" || word == "COMMIT" || word == "ROLLBACK" || word == "COMMIT WORK"
                || word == "ROLLBACK WORK") {
                if (word == "BEGIN" && PQtransactionStatus(c) != PQTRANS_IDLE)
                    continue;
                r = PQexec(c, word.constData());
            } else {
                if (PQtransactionStatus(c) == PQTRANS_IDLE && NeedsTransaction(s.text))
                    PQclear(PQexec(c, "BEGIN"));
                std::vector<const char*> values;
                values.reserve(s.values.size());
                for (const auto& v : s.values)
                    values.push_back(v ? v->constData() : nullptr);
                const auto it = names.find(s.text.toStdString());
                if (it != names.end() && !it->second.empty()) {
                    r = PQexecPrepared(c, it->second.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0);
                } else {
                    r = PQexecParams(c, s.text.constData(), int(values.size()),
                        s.types.empty() ? nullptr : s.types.data(), values.data(), nullptr, nullptr, 0);
                }
            }
            const ExecStatusType st = PQresultStatus(r);
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
                std::fprintf(stderr, "replay failed: %s\n%s\n", PQresultErrorMessage(r), s.text.constData());
                PQclear(r);
                return false;
            }
            PQclear(r);
        }
        return true;
    }
};

struct Figures
{
    double median = 0, min = 0, max = 0;
};

inline Figures Summary(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

inline QString Shown(const Figures& f)
{
    return QString::asprintf("%.1f ms (min %.1f, max %.1f)", f.median, f.min, f.max);
}

// The prepared raw replay on a database in the state the run found: every text prepared and the statements
// before `runFrom` replayed untimed; the run's own are timed. -1 when one fails.
inline double TimedReplay(const QByteArray& connInfo, std::vector<Sent>& sent, size_t runFrom)
{
    double ms = -1;
    Replayer replayer;
    replayer.c = PQconnectdb(connInfo.constData());
    if (PQstatus(replayer.c) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(replayer.c));
    } else {
        replayer.PrepareAll(sent);
        if (replayer.Replay(sent, 0, runFrom)) {
            const auto from = Clock::now();
            const bool ok = replayer.Replay(sent, runFrom, sent.size());
            ms = ok ? Ms(from) : -1;
        }
    }
    PQfinish(replayer.c);
    return ms;
}

struct Rounds
{
    std::vector<double> run, raw;
    size_t statements = 0;
};

// Each round runs the workstation (`run(sent, runFrom)`, its time in ms or -1) and then the raw replay of what
// it sent (`replay(sent, runFrom)`); false when either failed.
template <class Run, class Replay> bool RunRounds(int rounds, Run run, Replay replay, Rounds& out)
{
    for (int round = 0; round < rounds; ++round) {
        std::vector<Sent> sent;
        size_t runFrom = 0;
        const double ms = run(sent, runFrom);
        if (ms < 0)
            return false;
        const double rawMs = replay(sent, runFrom);
        if (rawMs < 0)
            return false;
        out.run.push_back(ms);
        out.raw.push_back(rawMs);
        out.statements = sent.size() - runFrom;
        std::printf(
            "round %d: run %.1f ms, raw replay %.1f ms (%zu statements)\n", round + 1, ms, rawMs, out.statements);
        std::fflush(stdout);
    }
    return true;
}

} // namespace benchreplay
