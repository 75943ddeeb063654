#pragma once
// What the run benchmarks share: the statements the data layer sent, their prepared raw replay over libpq and
// the figures of several rounds.

#include "Database.h"
#include "SessionSignIn.h"
#include "SqlText.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <libpq-fe.h>
#include <map>
#include <stdexcept>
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

// Who a workstation signs in as: the badge, the department the host's sign-in names and the staff number the
// sign-in must answer. The routines that book take their operator from the session's sign-in only.
struct Operator
{
    QString badge;
    int dept = 0;
    int staffNo = 0;
};

// The host's sign-in on a module connection of the data layer (yf_sign_in with the badge's password for the
// department); throws when it does not answer the staff number.
inline void SignIn(Database& module, const Operator& who)
{
    const int result = SignInAs(module, who.badge, DemoPassword(who.badge), who.dept);
    if (result != who.staffNo)
        throw std::runtime_error(
            QString::asprintf("signing in as %s for %d answered %d", qPrintable(who.badge), who.dept, result)
                .toStdString());
}

// The same sign-in on a raw replay's connection, the same statement and values: both sides pay it before their
// timed part. False (with the reason on the error output) when it does not answer the staff number.
inline bool SignIn(PGconn* c, const Operator& who)
{
    const QByteArray badge = who.badge.toUtf8(), password = DemoPassword(who.badge).toUtf8(),
                     dept = QByteArray::number(who.dept);
    const char* values[] = {badge.constData(), password.constData(), dept.constData()};
    PGresult* r = PQexecParams(
        c, "select P_RESULT from yf_sign_in('2', $1, $2, null, 'N', $3)", 3, nullptr, values, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
        && QByteArray(PQgetvalue(r, 0, 0)).toInt() == who.staffNo;
    if (!ok)
        std::fprintf(stderr, "the replay's sign-in as %s for %d failed: %s%s\n", badge.constData(), who.dept,
            PQresultErrorMessage(r), PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : "");
    PQclear(r);
    return ok;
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
// The time a replay spent on each text: its calls and their sum, ms.
struct TextTime
{
    int calls = 0;
    double ms = 0;
};
using TextTimes = std::map<std::string, TextTime>;

struct Replayer
{
    PGconn* c = nullptr;
    std::map<std::string, std::string> names; // text -> prepared name ("" when it could not be prepared)
    TextTimes* times = nullptr; // when set, each statement's time is added to its text's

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
            const auto started = Clock::now();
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
            if (times) {
                TextTime& t = (*times)[s.text.toStdString()];
                ++t.calls;
                t.ms += Ms(started);
            }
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

// The prepared raw replay on a database in the state the run found: signed in as the run was, every text
// prepared and the statements before `runFrom` replayed untimed; the run's own are timed. -1 when one fails.
inline double TimedReplay(const QByteArray& connInfo, const Operator& who, std::vector<Sent>& sent, size_t runFrom,
    TextTimes* times = nullptr)
{
    double ms = -1;
    Replayer replayer;
    replayer.c = PQconnectdb(connInfo.constData());
    if (PQstatus(replayer.c) != CONNECTION_OK) {
        std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(replayer.c));
    } else if (SignIn(replayer.c, who)) {
        replayer.PrepareAll(sent);
        if (replayer.Replay(sent, 0, runFrom)) {
            replayer.times = times;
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

// With a volume copy (`--volume DBNAME`): each round runs the workstation and its replay on a copy of the demo
// and on a copy of DBNAME, the same fixture on both (which side goes first alternates, so that a change of load
// falls on both alike). `run(sent, runFrom)` and `replay(sent, runFrom, times)` copy YF_TEMPLATE_DB, which this
// sets for each side. The paired ratio divides the volume's run by the demo's within a round.
struct PairedRounds
{
    Rounds demo, volume;
    std::vector<double> paired;
    TextTimes demoTimes, volumeTimes; // the replays' time per text, summed over the rounds
};

template <class Run, class Replay>
bool RunPairedRounds(int rounds, const QByteArray& volumeDb, Run run, Replay replay, PairedRounds& out)
{
    const QByteArray demoDb = qgetenv("YF_TEMPLATE_DB");
    const auto side = [&](bool volume, double& ms, double& rawMs, size_t& statements) {
        qputenv("YF_TEMPLATE_DB", volume ? volumeDb : demoDb);
        std::vector<Sent> sent;
        size_t runFrom = 0;
        ms = run(sent, runFrom);
        rawMs = ms < 0 ? -1 : replay(sent, runFrom, volume ? &out.volumeTimes : &out.demoTimes);
        statements = sent.size() - runFrom;
        qputenv("YF_TEMPLATE_DB", demoDb);
        return ms >= 0 && rawMs >= 0;
    };
    for (int round = 0; round < rounds; ++round) {
        double d = 0, dr = 0, v = 0, vr = 0;
        size_t ds = 0, vs = 0;
        const bool volumeFirst = round % 2 == 1;
        if (volumeFirst && !side(true, v, vr, vs))
            return false;
        if (!side(false, d, dr, ds))
            return false;
        if (!volumeFirst && !side(true, v, vr, vs))
            return false;
        out.demo.run.push_back(d);
        out.demo.raw.push_back(dr);
        out.demo.statements = ds;
        out.volume.run.push_back(v);
        out.volume.raw.push_back(vr);
        out.volume.statements = vs;
        out.paired.push_back(v / d);
        std::printf("round %d: demo run %.1f ms, replay %.1f ms (%zu statements); volume run %.1f ms, replay %.1f ms "
                    "(%zu statements): %.2fx\n",
            round + 1, d, dr, ds, v, vr, vs, v / d);
        std::fflush(stdout);
    }
    return true;
}

// The texts the volume's replays spent most on, with the time a call on each side: where volume's time goes.
inline void PrintTextTimes(const PairedRounds& r, int count = 6)
{
    std::vector<std::pair<double, std::string>> order;
    for (const auto& [text, t] : r.volumeTimes)
        order.emplace_back(t.ms, text);
    std::sort(order.begin(), order.end(), std::greater<>());
    std::printf("statements the volume's replays spent most on (ms a call, demo -> volume; calls a round):\n");
    for (int i = 0; i < count && i < int(order.size()); ++i) {
        const std::string& text = order[size_t(i)].second;
        const TextTime& v = r.volumeTimes.at(text);
        const auto d = r.demoTimes.find(text);
        const double demoMs = d == r.demoTimes.end() || d->second.calls == 0 ? 0 : d->second.ms / d->second.calls;
        std::string shown = QString::fromStdString(text).simplified().left(90).toStdString();
        std::printf(
            "  %.3f -> %.3f ms (%d): %s\n", demoMs, v.ms / v.calls, v.calls / int(r.paired.size()), shown.c_str());
    }
}

// The figures of a paired run: each side's run and replay, the paired ratio volume / demo, and where the
// volume's replay spent its time.
inline void PrintPaired(const PairedRounds& r, const char* what, double goal)
{
    const Figures dw = Summary(r.demo.run), dr = Summary(r.demo.raw), vw = Summary(r.volume.run),
                  vr = Summary(r.volume.raw), p = Summary(r.paired);
    std::printf("%s, medians of %zu rounds:\n", what, r.paired.size());
    std::printf("  demo:   run %s, raw prepared replay %s: %.2fx\n", qPrintable(Shown(dw)), qPrintable(Shown(dr)),
        dw.median / dr.median);
    std::printf("  volume: run %s, raw prepared replay %s: %.2fx\n", qPrintable(Shown(vw)), qPrintable(Shown(vr)),
        vw.median / vr.median);
    std::printf("  volume / demo: paired %.2fx (min %.2f, max %.2f), replays %.2fx (goal <= %.1fx)\n", p.median, p.min,
        p.max, vr.median / dr.median, goal);
    PrintTextTimes(r);
}

// The machine's load average (1, 5, 15 min), to print beside the figures.
inline QByteArray LoadAverage()
{
    double l[3] = {};
    return getloadavg(l, 3) == 3 ? QString::asprintf("%.1f %.1f %.1f", l[0], l[1], l[2]).toLatin1() : QByteArray("?");
}

} // namespace benchreplay
