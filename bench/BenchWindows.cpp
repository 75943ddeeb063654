// The outpatient dispensing window's actions on the demo database and on a copy holding a year of work
// (bench/volume/fill), side by side (goal: volume / demo <= 1.5 for every action):
//   opened with the waiting list shown; the waiting list refreshed by charge date; the dispensed-today
//   list; a patient looked up (list, account, lines).
// Usage: yf_bench_windows [VOLUME_DB [rounds]], with PGHOST/PGPORT/PGUSER and YF_TEMPLATE_DB (the demo) set
// as for the tests; VOLUME_DB defaults to yf_volume. Each database is copied once and the copy dropped.

#include "Database.h"
#include "HostContextData.h"
#include "Prompt.h"
#include "TestDatabase.h"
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
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

struct Figures
{
    std::vector<double> ms;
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

constexpr int kActions = 4;
const char* const kNames[kActions] = {"dispensing window opened with the waiting list shown",
    "refresh of the waiting list by charge date", "dispensed-today list", "patient look-up (list, account, lines)"};

// The actions on one copy of `templateDb`, `rounds` times each; a new window for every round.
bool Measure(const QString& templateDb, int rounds, Figures (&out)[kActions])
{
    qputenv("YF_TEMPLATE_DB", templateDb.toUtf8());
    TestDatabase db;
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
    for (int round = 0; round <= rounds && ok; ++round) {
        double ms[kActions] = {};
        int rows[kActions] = {};
        auto from = Clock::now();
        auto* form = CreateForm<TfrmYF_MZCFFY>();
        form->show();
        QCoreApplication::processEvents();
        ms[0] = Ms(from);
        rows[0] = form->qryDFCFDL->Active() ? form->qryDFCFDL->RecordCount() : 0;

        form->CheBYFY->setChecked(false);
        from = Clock::now();
        form->TBtRefreshClick();
        ms[1] = Ms(from);
        ok = ok && form->QueryMZCF->Active();
        rows[1] = ok ? form->QueryMZCF->RecordCount() : 0;

        form->CheBYFY->setChecked(true);
        from = Clock::now();
        form->TBtRefreshClick();
        ms[2] = Ms(from);
        ok = ok && form->QueryMZCF->Active() && !form->QueryMZCF->IsEmpty();
        rows[2] = ok ? form->QueryMZCF->RecordCount() : 0;
        form->CheBYFY->setChecked(false);

        form->CurrentPatientId = u"50001"_s;
        from = Clock::now();
        form->LoadPatientPrescriptions(u"50001"_s, u"0"_s);
        ms[3] = Ms(from);
        ok = ok && form->QueryMZCF->Active();
        rows[3] = ok ? form->QueryMZCF->RecordCount() : 0;
        delete form;
        if (round > 0) { // the first round warms the caches
            for (int a = 0; a < kActions; ++a) {
                out[a].ms.push_back(ms[a]);
                out[a].rows = rows[a];
            }
        }
    }
    if (!ok)
        std::fprintf(stderr, "a list of the window did not open on %s\n", qPrintable(templateDb));
    for (const auto& shown : prompter.Log())
        std::fprintf(stderr, "  shown on %s: %s\n", qPrintable(templateDb), qPrintable(shown.request.text));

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
    if (demo.isEmpty()) {
        std::fprintf(stderr, "usage: %s [VOLUME_DB [rounds]] with YF_TEMPLATE_DB naming the demo database\n", argv[0]);
        return 2;
    }
    SetHostProgramFolder(QStringLiteral(YF_BIN_DIR));
    Figures onDemo[kActions], onVolume[kActions];
    try {
        if (!Measure(demo, rounds, onDemo) || !Measure(volume, rounds, onVolume))
            return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("the dispensing window, %s against %s: median (min-max) of %d runs, ms\n", qPrintable(volume),
        qPrintable(demo), rounds);
    std::printf("%-54s %24s %24s %7s %6s %13s\n", "", "volume", "demo", "ratio", "goal", "rows vol/demo");
    for (int a = 0; a < kActions; ++a) {
        const Figures& v = onVolume[a];
        const Figures& d = onDemo[a];
        char vt[64], dt[64];
        std::snprintf(vt, sizeof vt, "%.1f (%.1f-%.1f)", v.Median(), v.Min(), v.Max());
        std::snprintf(dt, sizeof dt, "%.1f (%.1f-%.1f)", d.Median(), d.Min(), d.Max());
        std::printf(
            "%-54s %24s %24s %7.2f %6s %6d/%-6d\n", kNames[a], vt, dt, v.Median() / d.Median(), "1.50", v.rows, d.rows);
    }
    return 0;
}
