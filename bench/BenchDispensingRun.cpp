// The outpatient dispensing window's "全部发药" of 20 prescriptions of one patient against the raw replay of
// the statements that run sent (recorded by the data layer's statement observer: same texts, values and
// commits), each statement prepared over libpq before the timed replay, each side on a fresh copy of the
// database in the same state. Prints the statements (round trips) per prescription and, for each side, the
// median of the rounds with min-max. Each round is the median of `--inner` runs (3) and their replays,
// every second replay taken before its run; one run and replay before the rounds warms the process. The
// paired ratio divides the window by the replay within each round: on a loaded machine it is the steadier
// figure. Goals: window <= 1.2x its raw replay; with --volume, the window on
// the volume copy <= 3x the demo's raw replay of the same run; the window <= 3x its floor, the run's dispensing
// calls alone, a transaction each (begin; call; commit), measured in the same rounds.
// The pharmacist answers No to "是否打印处方?", so that the figure is the run's and the data layer's, not
// the print library's (loaded for each request; the stand-in writes a PDF a sheet); --prints prints, the
// sheets' rows read by the library and the prints counted.
// Usage: yf_bench_dispensing [rounds] [--inner N] [--volume DBNAME] [--prints], with PGHOST/PGPORT/PGUSER and
// YF_TEMPLATE_DB set as for the tests (DBNAME: a filled copy made by bench/volume/fill).

#include "BenchOutpatientFixture.h"
#include "BenchReplay.h"
#include "Database.h"
#include "HostContextData.h"
#include "InputEditBDE.h"
#include "Prompt.h"
#include "SqlText.h"
#include "StockFixture.h"
#include "TestDatabase.h"
#include "TestPaths.h"
#include "UnitYF_MZCFFY.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <map>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPrescriptions = 20;
// The client's CPU time of the last window run or replay.
double lastCpuMs = 0;

using namespace benchreplay;

void Prepare(const TestDatabase& db)
{
    benchoutpatient::PreparePrescriptions(db, kPrescriptions);
}

// One workstation run: the window opened on the patient, F5 pressed. Returns the time of the run and
// fills `sent` with every statement of the window, `runFrom` the first of the run.
double WindowRun(const TestDatabase& db, std::vector<Sent>& sent, size_t& runFrom, bool prints)
{
    std::vector<std::pair<QString, QString>> params {
        {u"YF_CFFYSFYXQBFY"_s, u"Y"_s}, {u"YF_YFFYPLFYTS"_s, QString::number(kPrescriptions)}};
    // Without --prints the pharmacist answers No to "是否打印处方?".
    if (!prints)
        params.emplace_back(u"YF_PRINTMZCFTS"_s, u"M"_s);
    benchoutpatient::PharmacistSession session(db.ConnInfo(), params);
    ScriptedPrompter& prompter = session.prompter;
    if (!prints)
        prompter.PushButton(PromptButton::No);
    session.Connection().SetBoundStatementObserver([&sent](const QString& sql, const Database::BoundValues& values) {
        sent.push_back({sql.toUtf8(), values});
    });

    auto* form = CreateForm<TfrmYF_MZCFFY>();
    form->show();
    form->CurrentPatientId = u"50001"_s;
    form->AccountSource = 1;
    form->LoadPatientPrescriptions(u"50001"_s, u"0"_s);
    form->IEdt_pfr->setText(u"李配药"_s);
    form->IEdt_pfr->ResultValues = {u"李配药"_s, u"1002"_s};
    // The window as the pharmacist has it when he presses F5: painted.
    QCoreApplication::processEvents();
    runFrom = sent.size();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    const auto from = Clock::now();
    const double cpuFrom = CpuMs();
    QCoreApplication::sendEvent(target, &press);
    const double ms = Ms(from);
    lastCpuMs = CpuMs() - cpuFrom;

    session.Connection().SetBoundStatementObserver(nullptr);
    delete form;
    bool done = false;
    for (const auto& shown : prompter.Log())
        done = done || shown.request.text == u"发药成功!"_s;
    const QString dispensed = db.Scalar(
        u"select count(*) from YF_MZCF00 where BRID00 = 50001 and CFZT00 = '2' and CFLSH0 like 'BENCH%'"_sql);
    if (!done || dispensed != QString::number(kPrescriptions)) {
        std::fprintf(stderr, "the run did not dispense the batch (%s dispensed)\n", qPrintable(dispensed));
        for (const auto& shown : prompter.Log())
            std::fprintf(stderr, "  shown: %s\n", qPrintable(shown.request.text));
        return -1;
    }
    return ms;
}

// The raw replay of the run's statements on a fresh copy of `templateDb` (empty: the demo template) in
// the state the window found: signed in as the window's pharmacist, every text prepared and the window's
// opening replayed, untimed.
double RawReplay(std::vector<Sent>& sent, size_t runFrom, const QByteArray& templateDb)
{
    const QByteArray demo = qgetenv("YF_TEMPLATE_DB");
    if (!templateDb.isEmpty())
        qputenv("YF_TEMPLATE_DB", templateDb);
    double ms = -1;
    {
        TestDatabase copy;
        qputenv("YF_TEMPLATE_DB", demo);
        Prepare(copy);
        Replayer replayer;
        replayer.c = PQconnectdb(copy.ConnInfo().toUtf8().constData());
        if (PQstatus(replayer.c) != CONNECTION_OK) {
            std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(replayer.c));
        } else if (SignIn(replayer.c, benchoutpatient::kPharmacist)) {
            replayer.PrepareAll(sent);
            if (replayer.Replay(sent, 0, runFrom)) {
                const auto from = Clock::now();
                const double cpuFrom = CpuMs();
                const bool ok = replayer.Replay(sent, runFrom, sent.size());
                ms = ok ? Ms(from) : -1;
                lastCpuMs = CpuMs() - cpuFrom;
            }
        }
        PQfinish(replayer.c);
    }
    return ms;
}

// The run's floor: its dispensing calls alone, each in a transaction of its own (begin; call; commit), after
// the window's opening as the run had it.
std::vector<Sent> FloorOf(const std::vector<Sent>& sent, size_t runFrom)
{
    std::vector<Sent> floor(sent.begin(), sent.begin() + qsizetype(runFrom));
    for (size_t i = runFrom; i < sent.size(); ++i) {
        if (!sent[i].text.toUpper().contains("SP_YF_MZCFCL"))
            continue;
        floor.push_back({"BEGIN", {}});
        floor.push_back(sent[i]);
        floor.push_back({"COMMIT", {}});
    }
    return floor;
}

// The statements of a run, one a line: its text shortened and its values.
void ListStatements(const std::vector<Sent>& sent, size_t runFrom)
{
    for (size_t i = runFrom; i < sent.size(); ++i) {
        QByteArray text = sent[i].text.simplified();
        if (text.size() > 160)
            text = text.left(157) + "...";
        QByteArray values;
        for (const auto& v : sent[i].values)
            values += (values.isEmpty() ? "" : ", ") + (v ? v->left(40) : QByteArray("null"));
        std::printf("%3zu %s [%s]\n", i - runFrom + 1, text.constData(), values.constData());
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 5;
    int inner = 3;
    QByteArray volume;
    bool prints = false;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--volume") == 0 && i + 1 < argc)
            volume = argv[++i];
        else if (qstrcmp(argv[i], "--inner") == 0 && i + 1 < argc)
            inner = std::max(1, std::atoi(argv[++i]));
        else if (qstrcmp(argv[i], "--prints") == 0)
            prints = true;
        else if (qstrcmp(argv[i], "--list") == 0)
            list = true;
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    SetHostProgramFolder(yftest::BinDir());
    const QByteArray demo = qgetenv("YF_TEMPLATE_DB");
    // The window run on a fresh copy (of the volume copy with --volume).
    auto run = [&](std::vector<Sent>& sent, size_t& runFrom) {
        if (!volume.isEmpty())
            qputenv("YF_TEMPLATE_DB", volume);
        TestDatabase db;
        qputenv("YF_TEMPLATE_DB", demo);
        Prepare(db);
        return WindowRun(db, sent, runFrom, prints);
    };
    // The raw replays of a run's statements: on the run's database and, with --volume, on the demo; and the
    // run's floor on the run's database.
    std::vector<double> windowCpu, rawCpu, floorMs;
    auto replay = [&](std::vector<Sent>& sent, size_t runFrom, double& raw, double& demoRaw) {
        raw = RawReplay(sent, runFrom, volume);
        rawCpu.push_back(lastCpuMs);
        demoRaw = volume.isEmpty() || raw < 0 ? 0 : RawReplay(sent, runFrom, QByteArray());
        std::vector<Sent> floor = FloorOf(sent, runFrom);
        floorMs.push_back(raw < 0 || demoRaw < 0 ? -1 : RawReplay(floor, runFrom, volume));
        return raw >= 0 && demoRaw >= 0 && floorMs.back() >= 0;
    };
    std::printf("load average at the start: %s\n", LoadAverage().constData());
    std::vector<double> window, raw, demoRaw, paired, pairedDemo, floors, pairedFloor;
    size_t statements = 0;
    std::vector<Sent> last;
    size_t lastFrom = 0;
    try {
        // A run and its replay before the figures: the first run of a process loads the window's styles and
        // fonts and the data layer's type cache.
        double warmRaw = 0, warmDemo = 0;
        if (run(last, lastFrom) < 0 || !replay(last, lastFrom, warmRaw, warmDemo))
            return 1;
        rawCpu.clear();
        floorMs.clear();
        int pair = 0;
        for (int round = 0; round < rounds; ++round) {
            std::vector<double> w, r, d;
            const size_t floorFrom = floorMs.size();
            for (int i = 0; i < inner; ++i, ++pair) {
                // Every second pair replays first (the statements of the run before: each replay runs on a
                // fresh copy in the same state), so a change of load falls on both sides alike.
                const bool replayFirst = pair % 2 == 1;
                double rawMs = 0, demoMs = 0;
                if (replayFirst && !replay(last, lastFrom, rawMs, demoMs))
                    return 1;
                std::vector<Sent> sent;
                size_t runFrom = 0;
                const double ms = run(sent, runFrom);
                if (ms < 0)
                    return 1;
                windowCpu.push_back(lastCpuMs);
                if (!replayFirst && !replay(sent, runFrom, rawMs, demoMs))
                    return 1;
                statements = sent.size() - runFrom;
                last = std::move(sent);
                lastFrom = runFrom;
                w.push_back(ms);
                r.push_back(rawMs);
                d.push_back(demoMs);
            }
            window.push_back(Median(w));
            raw.push_back(Median(r));
            paired.push_back(window.back() / raw.back());
            floors.push_back(Median(std::vector<double>(floorMs.begin() + qsizetype(floorFrom), floorMs.end())));
            pairedFloor.push_back(window.back() / floors.back());
            if (!volume.isEmpty()) {
                demoRaw.push_back(Median(d));
                pairedDemo.push_back(window.back() / demoRaw.back());
                std::printf("round %d: window %.1f ms, raw replay %.1f ms, on the demo %.1f ms: %.2fx, %.2fx "
                            "(medians of %d; %zu statements)\n",
                    round + 1, window.back(), raw.back(), demoRaw.back(), paired.back(), pairedDemo.back(), inner,
                    statements);
            } else {
                std::printf("round %d: window %.1f ms, raw replay %.1f ms: %.2fx, floor %.1f ms: %.2fx (medians of %d; "
                            "%zu statements)\n",
                    round + 1, window.back(), raw.back(), paired.back(), floors.back(), pairedFloor.back(), inner,
                    statements);
            }
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (list)
        ListStatements(last, lastFrom);
    const Figures w = Summary(window), r = Summary(raw), p = Summary(paired);
    std::printf("dispense all, %d prescriptions%s, %s: %zu statements, %.1f round trips per prescription "
                "(goal <= 8)\n",
        kPrescriptions, volume.isEmpty() ? "" : qPrintable(u" on "_s + QString::fromUtf8(volume)),
        prints ? "printed" : "not printed", statements, double(statements) / kPrescriptions);
    std::printf("window %s, raw prepared replay %s, medians of %d rounds of %d: ratio %.2fx, paired %.2fx (min %.2f, "
                "max %.2f) (goal <= 1.2x)\n",
        qPrintable(Shown(w)), qPrintable(Shown(r)), rounds, inner, w.median / r.median, p.median, p.min, p.max);
    const Figures wc = Summary(windowCpu), rc = Summary(rawCpu);
    std::printf("the client's CPU time: window %.1f ms (min %.1f, max %.1f), raw replay %.1f ms (min %.1f, max %.1f), "
                "medians of %zu runs\n",
        wc.median, wc.min, wc.max, rc.median, rc.min, rc.max, windowCpu.size());
    const Figures f = Summary(floors), pf = Summary(pairedFloor);
    std::printf("against the floor (begin; call; commit a prescription, prepared) %s: ratio %.2fx, paired %.2fx "
                "(min %.2f, max %.2f) (goal <= 3x)\n",
        qPrintable(Shown(f)), w.median / f.median, pf.median, pf.min, pf.max);
    std::printf("load average at the end: %s\n", LoadAverage().constData());
    if (!volume.isEmpty()) {
        const Figures d = Summary(demoRaw), pd = Summary(pairedDemo);
        std::printf("against the demo's raw prepared replay %s: ratio %.2fx, paired %.2fx (min %.2f, max %.2f) "
                    "(goal <= 3x)\n",
            qPrintable(Shown(d)), w.median / d.median, pd.median, pd.min, pd.max);
    }
    return 0;
}
