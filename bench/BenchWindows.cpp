// The outpatient dispensing window's actions on the demo database and on a copy holding a year of work
// (bench/volume/fill), side by side, and with --day on the volume copy's own last three days
// (bench/volume/day), which lists the same rows as the volume copy without the year behind them:
//   opened with the waiting list shown; the waiting list refreshed by charge date; the dispensed-today list
//   as a pharmacist reaches it ("已发药" clicked, which reads the waiting list again and the first patient's
//   list, then "查询"); a patient looked up (list, account, lines).
// Goals: each action on the volume copy <= 1.3 x the demo, but the dispensed-today list, whose rows follow
// the day's work (a few on the demo, hundreds at volume): <= 1.3 x the day copy (equal rows) and within
// 30 ms of the demo.
// Each round runs one session on each copy, in turn (which goes first rotates); a session warms up and
// then opens the window `repeats` times, its figure the median. The paired ratio is volume / other within a
// round: on a loaded machine it is the steadier figure.
// Usage: yf_bench_windows [VOLUME_DB [rounds [repeats]]] [--day DAY_DB], with PGHOST/PGPORT/PGUSER and
// YF_TEMPLATE_DB (the demo) set as for the tests; VOLUME_DB defaults to yf_volume. Each database is copied
// once and the copy dropped.

#include "DataGrid.h"
#include "Database.h"
#include "HostContextData.h"
#include "Prompt.h"
#include "TestDatabase.h"
#include "TestPaths.h"
#include "UnitYF_MZCFFY.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <time.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The CPU time of this process (the window's own work, without the server's), ms.
double CpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct Figures
{
    std::vector<double> ms; // or ratios
    int rows = 0; // listed by the action (the prescriptions list; the waiting list when opening)
    double Median() const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double Min() const { return *std::min_element(ms.begin(), ms.end()); }
    double Max() const { return *std::max_element(ms.begin(), ms.end()); }
};

// With YF_BENCH_WIDTHS set, the widths each list's columns opened to after an action (error output), to
// compare the column fitting of two builds on the same copies.
void PrintWidths(const char* side, int action, TDataGrid* grid)
{
    if (qEnvironmentVariableIsEmpty("YF_BENCH_WIDTHS"))
        return;
    std::fprintf(stderr, "widths %s %d %s:", side, action, qPrintable(grid->objectName()));
    for (int i = 0; i < grid->ColumnCount(); ++i)
        std::fprintf(stderr, " %d", grid->Column(i)->Width());
    std::fprintf(stderr, "\n");
}

constexpr int kActions = 4;
const char* const kNames[kActions]
    = {"dispensing window opened with the waiting list shown", "refresh of the waiting list by charge date",
        "dispensed-today list (已发药 clicked, then 查询)", "patient look-up (list, account, lines)"};
constexpr int kDispensedToday = 2;

// One session of the window on `db`: a connection and data module of its own, one round to warm the
// caches, then `repeats` rounds; each action's figure is the median of those rounds (a new window for
// every round), beside the client's CPU time of the same action. False when a list did not open.
bool Session(const TestDatabase& db, const QString& label, int repeats, double (&ms)[kActions], double (&cpu)[kActions],
    int (&rows)[kActions])
{
    QTemporaryDir folder;
    qputenv("YF_STANDIN_DIR", folder.path().toLocal8Bit());
    SetLogFolder(folder.filePath(u"Log"_s));
    std::unique_ptr<Database> connection = Database::Open(db.ConnInfo());
    SetDefaultDatabase(connection.get());
    DLLDM = new TDLLDM(connection.get());
    HostContextData host;
    host.operatorNo = 1001;
    host.operatorName = u"张药师"_s;
    host.deptNo = 401;
    host.deptName = u"门诊西药房"_s;
    host.systemCode = u"2"_s;
    host.SetSysParam(u"YF_MZSGFYSFXSDFCFDL"_s, u"1"_s); // the waiting list beside the prescriptions
    host.SetSysParam(u"YF_SFARQXZCFFY"_s, u"Y"_s); // lists by date
    HostContext = host.Context();
    CurOperatorNo = 1001;
    CurDeptNo = 401;
    PharmacyDeptNo = 401;
    PrintMode = u"P"_s;
    ScriptedPrompter prompter;
    SetPromptService(&prompter);

    bool ok = true;
    std::vector<double> taken[kActions], takenCpu[kActions];
    for (int round = 0; round <= repeats && ok; ++round) {
        double t[kActions] = {}, c[kActions] = {};
        double cpuFrom = CpuMs();
        auto from = Clock::now();
        auto* form = CreateForm<TfrmYF_MZCFFY>();
        form->show();
        QCoreApplication::processEvents();
        t[0] = Ms(from);
        c[0] = CpuMs() - cpuFrom;
        rows[0] = form->qryDFCFDL->Active() ? form->qryDFCFDL->RecordCount() : 0;

        form->CheBYFY->setChecked(false);
        cpuFrom = CpuMs();
        from = Clock::now();
        form->TBtRefreshClick();
        t[1] = Ms(from);
        c[1] = CpuMs() - cpuFrom;
        ok = ok && form->QueryMZCF->Active();
        rows[1] = ok ? form->QueryMZCF->RecordCount() : 0;

        // The click runs what a pharmacist's tick runs: the waiting list read again (today's dispensed
        // ones), its first patient's list, account and lines; then the day's list by "查询".
        cpuFrom = CpuMs();
        from = Clock::now();
        form->CheBYFY->click();
        form->TBtRefreshClick();
        t[2] = Ms(from);
        c[2] = CpuMs() - cpuFrom;
        ok = ok && form->QueryMZCF->Active() && !form->QueryMZCF->IsEmpty();
        rows[2] = ok ? form->QueryMZCF->RecordCount() : 0;
        form->CheBYFY->setChecked(false);

        form->CurrentPatientId = u"50001"_s;
        cpuFrom = CpuMs();
        from = Clock::now();
        form->LoadPatientPrescriptions(u"50001"_s, u"0"_s);
        t[3] = Ms(from);
        c[3] = CpuMs() - cpuFrom;
        ok = ok && form->QueryMZCF->Active();
        rows[3] = ok ? form->QueryMZCF->RecordCount() : 0;
        for (TDataGrid* grid : form->findChildren<TDataGrid*>())
            PrintWidths(qPrintable(label), round, grid);
        delete form;
        if (round > 0) { // the first round warms the caches
            for (int a = 0; a < kActions; ++a) {
                taken[a].push_back(t[a]);
                takenCpu[a].push_back(c[a]);
            }
        }
    }
    if (!ok)
        std::fprintf(stderr, "a list of the window did not open on %s\n", qPrintable(label));
    for (const auto& shown : prompter.Log())
        std::fprintf(stderr, "  shown on %s: %s\n", qPrintable(label), qPrintable(shown.request.text));
    for (int a = 0; a < kActions && ok; ++a) {
        std::sort(taken[a].begin(), taken[a].end());
        ms[a] = taken[a][taken[a].size() / 2];
        std::sort(takenCpu[a].begin(), takenCpu[a].end());
        cpu[a] = takenCpu[a][takenCpu[a].size() / 2];
    }

    SetPromptService(nullptr);
    HostContext = nullptr;
    delete DLLDM;
    DLLDM = nullptr;
    SetDefaultDatabase(nullptr);
    connection.reset();
    SetLogFolder({});
    qunsetenv("YF_STANDIN_DIR");
    return ok;
}

} // namespace

namespace {

// One copy's figures over the rounds.
struct Side
{
    QString name;
    Figures ms[kActions], cpu[kActions];
};

QString Range(const Figures& f, const char* format)
{
    return QString::asprintf(format, f.Median(), f.Min(), f.Max());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString demo = qEnvironmentVariable("YF_TEMPLATE_DB");
    QStringList plain;
    QString day;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == u"--day"_s && i + 1 < argc)
            day = QString::fromLocal8Bit(argv[++i]);
        else
            plain << arg;
    }
    const QString volume = plain.size() > 0 ? plain[0] : u"yf_volume"_s;
    const int rounds = plain.size() > 1 ? std::max(1, plain[1].toInt()) : 5;
    const int repeats = plain.size() > 2 ? std::max(1, plain[2].toInt()) : 3;
    if (demo.isEmpty()) {
        std::fprintf(stderr,
            "usage: %s [VOLUME_DB [rounds [repeats]]] [--day DAY_DB] with YF_TEMPLATE_DB naming the demo database\n",
            argv[0]);
        return 2;
    }
    SetHostProgramFolder(yftest::BinDir());
    {
        double load[3] = {};
        if (getloadavg(load, 3) == 3)
            std::printf("load average at the start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    }
    // Side 0 is the volume copy, 1 the demo, 2 the day copy when given.
    std::vector<Side> sides {{volume, {}, {}}, {demo, {}, {}}};
    if (!day.isEmpty())
        sides.push_back({day, {}, {}});
    const int n = int(sides.size());
    Figures pairedDemo[kActions], pairedDay[kActions], differenceDemo[kActions];
    int rows[3][kActions] = {};
    try {
        // Every copy lives through the whole run; their sessions take turns, the first of a round rotating,
        // so a change of the machine's load falls on each side alike.
        std::vector<std::unique_ptr<TestDatabase>> copies;
        for (const Side& side : sides) {
            qputenv("YF_TEMPLATE_DB", side.name.toUtf8());
            copies.push_back(std::make_unique<TestDatabase>());
        }
        qputenv("YF_TEMPLATE_DB", demo.toUtf8());
        for (int round = 0; round < rounds; ++round) {
            double ms[3][kActions] = {}, cpu[3][kActions] = {};
            for (int k = 0; k < n; ++k) {
                const int s = (round + k) % n;
                if (!Session(*copies[s], sides[s].name, repeats, ms[s], cpu[s], rows[s]))
                    return 1;
            }
            for (int a = 0; a < kActions; ++a) {
                for (int s = 0; s < n; ++s) {
                    sides[s].ms[a].ms.push_back(ms[s][a]);
                    sides[s].cpu[a].ms.push_back(cpu[s][a]);
                }
                pairedDemo[a].ms.push_back(ms[0][a] / ms[1][a]);
                differenceDemo[a].ms.push_back(ms[0][a] - ms[1][a]);
                if (n > 2)
                    pairedDay[a].ms.push_back(ms[0][a] / ms[2][a]);
            }
            std::printf("round %d (%s first):", round + 1, qPrintable(sides[round % n].name));
            for (int a = 0; a < kActions; ++a) {
                std::printf("  %.1f/%.1f", ms[0][a], ms[1][a]);
                if (n > 2)
                    std::printf("/%.1f", ms[2][a]);
            }
            std::printf(" ms (volume/demo%s)\n", n > 2 ? "/day" : "");
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("the dispensing window, %s against %s%s: median (min-max) of %d rounds, each the median of %d "
                "windows, ms\n",
        qPrintable(volume), qPrintable(demo), n > 2 ? qPrintable(u" and "_s + day) : "", rounds, repeats);
    for (int a = 0; a < kActions; ++a) {
        std::printf("%s\n", kNames[a]);
        std::printf(
            "  %-8s %-24s rows %d\n", "volume", qPrintable(Range(sides[0].ms[a], "%.1f (%.1f-%.1f)")), rows[0][a]);
        std::printf("  %-8s %-24s rows %d   volume/demo paired %s, medians %.2f", "demo",
            qPrintable(Range(sides[1].ms[a], "%.1f (%.1f-%.1f)")), rows[1][a],
            qPrintable(Range(pairedDemo[a], "%.2f (%.2f-%.2f)")), sides[0].ms[a].Median() / sides[1].ms[a].Median());
        if (a == kDispensedToday)
            std::printf("; volume-demo paired %s ms, goal <= 30 ms\n",
                qPrintable(Range(differenceDemo[a], "%.1f (%.1f-%.1f)")));
        else
            std::printf("; goal <= 1.30\n");
        if (n > 2)
            std::printf("  %-8s %-24s rows %d   volume/day paired %s, medians %.2f%s\n", "day",
                qPrintable(Range(sides[2].ms[a], "%.1f (%.1f-%.1f)")), rows[2][a],
                qPrintable(Range(pairedDay[a], "%.2f (%.2f-%.2f)")), sides[0].ms[a].Median() / sides[2].ms[a].Median(),
                a == kDispensedToday ? "; goal <= 1.30 (equal rows)" : "");
    }
    std::printf("the window program's own CPU time of each action (the server's work not in it), ms\n");
    for (int a = 0; a < kActions; ++a) {
        std::printf("  %-54s", kNames[a]);
        for (const Side& side : sides)
            std::printf("  %s %s", qPrintable(side.name), qPrintable(Range(side.cpu[a], "%.1f (%.1f-%.1f)")));
        std::printf("\n");
    }
    {
        double load[3] = {};
        if (getloadavg(load, 3) == 3)
            std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    }
    return 0;
}
