// Pharmacy workstations at once: N processes (N = 1, 4, 8), each a pharmacist of 401 with a connection of his
// own, each dispensing his own patient's outpatient prescriptions through the dispensing run the window calls
// (two prescriptions a run, the print declined) and confirming entered stock-outs of 401 to a department through
// the review window's confirmation (5 drugs of 20 a stock-out, the drugs shared among the workstations), the two
// in turn, `--ops` of each. The prescriptions all take the drugs 1001 and 1002, as a day's commonest drugs do.
// Each workstation does one of each before the start, unmeasured (the first of a process reads its types and
// settings); the workstations then start together. Prints for each N the throughput (operations a second, from
// the start to the last workstation's last operation) as the median of the rounds with min-max, and p50/p95 of
// each operation kind over the rounds' operations. Each round and each N has a fresh copy of the demo (of DBNAME
// with --volume). The load average is printed at the start and the end.
// Usage: yf_bench_workstations [rounds] [--ops K] [--volume DBNAME], with PGHOST/PGPORT/PGUSER and YF_TEMPLATE_DB
// set as for the tests. A workstation is this program run with --workstation W CONNINFO K.

#include "BenchOutpatientFixture.h"
#include "BenchReplay.h"
#include "BenchStoreFixture.h"
#include "Database.h"
#include "StockFixture.h"
#include "TestDatabase.h"
#include "uDispensingRun.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uStockOutBooking.h"

#include <QApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using namespace benchreplay;

constexpr int kPharmacy = 401;
constexpr int kReceiver = 201;
constexpr int kFirstDrug = 9570001;
constexpr int kDrugs = 20;
constexpr int kLinesPerSlip = 5;
constexpr int kPrescriptionsPerRun = 2;
const int kLevels[] = {1, 4, 8};

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

QString SlipNo(int workstation, int op)
{
    return u"WS%1-%2"_s.arg(workstation, 2, 10, QChar(u'0')).arg(op, 3, 10, QChar(u'0'));
}

// The workstations' patients and prescriptions, 1001 and 1002 at 401 enough for all of them, and the 20 drugs of
// the stock-outs at 401 with each workstation's entered stock-outs (`ops` each, the first the warm-up's).
void Prepare(const TestDatabase& db, int workstations, int ops)
{
    benchoutpatient::PrepareWorkstationPatients(db, workstations, kPrescriptionsPerRun * ops);
    SetPharmacyStock(db, kPharmacy, 1001, 100000);
    SetPharmacyStock(db, kPharmacy, 1002, 100000);
    benchstore::AddDrugs(db, kFirstDrug, kDrugs);
    benchstore::StockDrugs(db, false, kPharmacy, kFirstDrug, kDrugs, {100000});
    for (int w = 0; w < workstations; ++w)
        for (int k = 0; k < ops; ++k) {
            const int first = kFirstDrug + ((w * ops + k) * kLinesPerSlip) % kDrugs;
            benchstore::AddStockOut(db, SlipNo(w, k), kPharmacy, kReceiver, first, kLinesPerSlip, 1);
        }
}

// One workstation: its patient's prescriptions two a run and its stock-outs, in turn; prints a line a measured
// operation ("dispense MS", "book MS") and "end NS" (the steady clock, shared by the processes of a machine).
int Workstation(int w, const QString& connInfo, int ops)
{
    benchoutpatient::PharmacistSession session(connInfo, {{u"YF_PRINTMZCFTS"_s, u"M"_s}});
    CurDeptKind = u"2"_s;
    const QString patient = QString::number(benchoutpatient::kFirstPatient + w);
    const auto dispense = [&](int op) {
        QStringList numbers;
        for (int i = 1; i <= kPrescriptionsPerRun; ++i)
            numbers << u"W%1-%2"_s.arg(patient).arg(op * kPrescriptionsPerRun + i, 3, 10, QChar(u'0'));
        TOutpatientRunSettings settings;
        settings.Read();
        settings.patientId = patient;
        settings.accountPatientId = patient;
        settings.identifiedByCard = true;
        settings.allMode = true;
        settings.rowsAtStart = int(numbers.size());
        settings.preparerNo = u"1002"_s;
        settings.queueMode = 0;
        session.prompter.PushButton(PromptButton::No); // 是否打印处方?
        TDispensingRunView view;
        TOutpatientDispensingRun run(settings, numbers, session.prompter, view);
        const QList<TRxResult> results = run.Run();
        for (const TRxResult& r : results)
            if (r.outcome != TRxOutcome::Dispensed) {
                std::fprintf(
                    stderr, "workstation %d: %s not dispensed: %s\n", w, qPrintable(r.no), qPrintable(r.reason));
                return false;
            }
        return true;
    };
    const auto book = [&](int op) {
        const TStockOutOutcome outcome = ConfirmStockOut(SlipNo(w, op),
            benchstore::StockOutSettings(
                GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s), GetSysParam(u"YF_BSCKSHQXWH"_s, u"N"_s)));
        if (outcome.Result != TStockOutOutcome::Done) {
            std::fprintf(stderr, "workstation %d: %s not confirmed: %s %s\n", w, qPrintable(SlipNo(w, op)),
                qPrintable(outcome.Message), qPrintable(outcome.Detail));
            return false;
        }
        return true;
    };
    const auto failed = [&session] {
        for (const auto& shown : session.prompter.Log())
            std::fprintf(stderr, "  shown: %s\n", qPrintable(shown.request.text));
        return 1;
    };
    if (!dispense(0) || !book(0))
        return failed();
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16] = {};
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    for (int op = 1; op < ops; ++op) {
        auto from = Clock::now();
        if (!dispense(op))
            return failed();
        std::printf("dispense %.3f\n", Ms(from));
        from = Clock::now();
        if (!book(op))
            return failed();
        std::printf("book %.3f\n", Ms(from));
    }
    std::printf("end %lld\n", NowNs());
    std::fflush(stdout);
    return 0;
}

struct LevelRound
{
    double seconds = 0;
    int operations = 0;
    std::map<std::string, std::vector<double>> ms; // by kind
};

// N workstations at once on a fresh copy; false when one failed.
bool RunLevel(int n, int ops, const QByteArray& templateDb, LevelRound& out)
{
    const QByteArray demo = qgetenv("YF_TEMPLATE_DB");
    if (!templateDb.isEmpty())
        qputenv("YF_TEMPLATE_DB", templateDb);
    TestDatabase db;
    qputenv("YF_TEMPLATE_DB", demo);
    Prepare(db, n, ops + 1);
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int w = 0; w < n; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({u"--workstation"_s, QString::number(w), db.ConnInfo(), QString::number(ops + 1)});
        // A workstation's errors go to this program's own error output as they come.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start();
        stations.push_back(std::move(p));
    }
    const auto fail = [&stations](int w, const char* what) {
        std::fprintf(stderr, "workstation %d %s\n", w, what);
        for (auto& p : stations)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        return false;
    };
    for (int w = 0; w < n; ++w) {
        QProcess& p = *stations[size_t(w)];
        while (!p.canReadLine())
            if (!p.waitForReadyRead(120000))
                return fail(w, "did not get ready");
        if (p.readLine().trimmed() != "ready")
            return fail(w, "did not get ready");
    }
    const long long go = NowNs();
    for (auto& p : stations) {
        p->write("go\n");
        p->waitForBytesWritten(5000);
    }
    long long end = go;
    for (int w = 0; w < n; ++w) {
        QProcess& p = *stations[size_t(w)];
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return fail(w, "failed");
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() != 2)
                continue;
            if (parts[0] == "end") {
                end = std::max(end, parts[1].toLongLong());
            } else {
                out.ms[parts[0].toStdString()].push_back(parts[1].toDouble());
                ++out.operations;
            }
        }
    }
    out.seconds = double(end - go) / 1e9;
    return true;
}

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = size_t(std::ceil(p * double(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--workstation") == 0) {
        try {
            return Workstation(std::atoi(argv[2]), QString::fromUtf8(argv[3]), std::atoi(argv[4]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    int rounds = 5;
    int ops = 10;
    QByteArray volume;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--volume") == 0 && i + 1 < argc)
            volume = argv[++i];
        else if (qstrcmp(argv[i], "--ops") == 0 && i + 1 < argc)
            ops = std::max(1, std::atoi(argv[++i]));
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    std::printf("load average at the start: %s\n", LoadAverage().constData());
    std::map<int, std::vector<LevelRound>> measured;
    try {
        for (int round = 0; round < rounds; ++round) {
            // Which N goes first alternates, so that a change of load falls on all alike.
            std::vector<int> order(std::begin(kLevels), std::end(kLevels));
            if (round % 2 == 1)
                std::reverse(order.begin(), order.end());
            for (int n : order) {
                LevelRound r;
                if (!RunLevel(n, ops, volume, r))
                    return 1;
                std::printf("round %d, %d workstation(s): %d operations in %.3f s, %.1f a second (load %s)\n",
                    round + 1, n, r.operations, r.seconds, r.operations / r.seconds, LoadAverage().constData());
                std::fflush(stdout);
                measured[n].push_back(std::move(r));
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("load average at the end: %s\n", LoadAverage().constData());
    std::printf("workstations at once on %s, %d dispensing runs of %d prescriptions and %d stock-outs of %d drugs "
                "each, %d rounds:\n",
        volume.isEmpty() ? "the demo" : volume.constData(), ops, kPrescriptionsPerRun, ops, kLinesPerSlip, rounds);
    for (int n : kLevels) {
        std::vector<double> throughput;
        std::map<std::string, std::vector<double>> all;
        for (const LevelRound& r : measured[n]) {
            throughput.push_back(r.operations / r.seconds);
            for (const auto& [kind, ms] : r.ms)
                all[kind].insert(all[kind].end(), ms.begin(), ms.end());
        }
        const Figures t = Summary(throughput);
        std::printf("  N = %d: %.1f operations a second (min %.1f, max %.1f)", n, t.median, t.min, t.max);
        for (const auto& [kind, ms] : all)
            std::printf("; %s p50 %.1f ms, p95 %.1f ms", kind.c_str(), Percentile(ms, 0.5), Percentile(ms, 0.95));
        std::printf("\n");
    }
    return 0;
}
