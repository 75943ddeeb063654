// The outpatient dispensing window's actions on the demo database and on a copy holding a year of work
// (bench/volume/fill), side by side (goal: volume / demo <= 1.5 for every action):
//   opened with the waiting list shown; the waiting list refreshed by charge date; the dispensed-today
//   list; a patient looked up (list, account, lines).
// Each round runs one session on each copy, in turn (which goes first alternates); a session warms up and
// then opens the window `repeats` times, its figure the median. The paired ratio is volume / demo within a
// round: on a loaded machine it is the steadier figure.
// Usage: yf_bench_windows [VOLUME_DB [rounds [repeats]]], with PGHOST/PGPORT/PGUSER and YF_TEMPLATE_DB (the
// demo) set as for the tests; VOLUME_DB defaults to yf_volume. Each database is copied once and the copy dropped.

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
const char* const kNames[kActions] = {"dispensing window opened with the waiting list shown",
    "refresh of the waiting list by charge date", "dispensed-today list", "patient look-up (list, account, lines)"};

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

        form->CheBYFY->setChecked(true);
        cpuFrom = CpuMs();
        from = Clock::now();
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

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString demo = qEnvironmentVariable("YF_TEMPLATE_DB");
    const QString volume = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"yf_volume"_s;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    if (demo.isEmpty()) {
        std::fprintf(
            stderr, "usage: %s [VOLUME_DB [rounds [repeats]]] with YF_TEMPLATE_DB naming the demo database\n", argv[0]);
        return 2;
    }
    SetHostProgramFolder(yftest::BinDir());
    Figures onDemo[kActions], onVolume[kActions], paired[kActions], cpuDemo[kActions], cpuVolume[kActions];
    try {
        // Both copies live through the whole run; their sessions alternate, demo first in even rounds and
        // volume first in odd ones, so a change of the machine's load falls on both sides alike.
        qputenv("YF_TEMPLATE_DB", volume.toUtf8());
        TestDatabase volumeCopy;
        qputenv("YF_TEMPLATE_DB", demo.toUtf8());
        TestDatabase demoCopy;
        for (int round = 0; round < rounds; ++round) {
            double d[kActions] = {}, v[kActions] = {}, dCpu[kActions] = {}, vCpu[kActions] = {};
            int dRows[kActions] = {}, vRows[kActions] = {};
            const bool demoFirst = round % 2 == 0;
            for (int side = 0; side < 2; ++side) {
                const bool onDemoNow = (side == 0) == demoFirst;
                const bool ok = onDemoNow ? Session(demoCopy, demo, repeats, d, dCpu, dRows)
                                          : Session(volumeCopy, volume, repeats, v, vCpu, vRows);
                if (!ok)
                    return 1;
            }
            for (int a = 0; a < kActions; ++a) {
                onDemo[a].ms.push_back(d[a]);
                onDemo[a].rows = dRows[a];
                onVolume[a].ms.push_back(v[a]);
                onVolume[a].rows = vRows[a];
                paired[a].ms.push_back(v[a] / d[a]);
                cpuDemo[a].ms.push_back(dCpu[a]);
                cpuVolume[a].ms.push_back(vCpu[a]);
            }
            std::printf("round %d (%s first):", round + 1, demoFirst ? "demo" : "volume");
            for (int a = 0; a < kActions; ++a)
                std::printf("  %.1f/%.1f", v[a], d[a]);
            std::printf(" ms (volume/demo)\n");
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("the dispensing window, %s against %s: median (min-max) of %d rounds, each the median of %d "
                "windows, ms\n",
        qPrintable(volume), qPrintable(demo), rounds, repeats);
    std::printf(
        "%-54s %24s %24s %7s %20s %6s %13s\n", "", "volume", "demo", "ratio", "paired ratio", "goal", "rows vol/demo");
    for (int a = 0; a < kActions; ++a) {
        const Figures& v = onVolume[a];
        const Figures& d = onDemo[a];
        const Figures& p = paired[a];
        char vt[64], dt[64], pt[64];
        std::snprintf(vt, sizeof vt, "%.1f (%.1f-%.1f)", v.Median(), v.Min(), v.Max());
        std::snprintf(dt, sizeof dt, "%.1f (%.1f-%.1f)", d.Median(), d.Min(), d.Max());
        std::snprintf(pt, sizeof pt, "%.2f (%.2f-%.2f)", p.Median(), p.Min(), p.Max());
        std::printf("%-54s %24s %24s %7.2f %20s %6s %6d/%-6d\n", kNames[a], vt, dt, v.Median() / d.Median(), pt, "1.50",
            v.rows, d.rows);
    }
    std::printf("the window program's own CPU time of each action (the server's work not in it), ms\n");
    std::printf("%-54s %24s %24s %7s\n", "", "volume", "demo", "ratio");
    for (int a = 0; a < kActions; ++a) {
        const Figures& v = cpuVolume[a];
        const Figures& d = cpuDemo[a];
        char vt[64], dt[64];
        std::snprintf(vt, sizeof vt, "%.1f (%.1f-%.1f)", v.Median(), v.Min(), v.Max());
        std::snprintf(dt, sizeof dt, "%.1f (%.1f-%.1f)", d.Median(), d.Min(), d.Max());
        std::printf("%-54s %24s %24s %7.2f\n", kNames[a], vt, dt, v.Median() / d.Median());
    }
    return 0;
}
