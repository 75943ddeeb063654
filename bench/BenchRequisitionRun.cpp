// Two store roads through the services their windows call, each against the raw replay of the statements it
// sent (recorded by the data layer's statement observer: same texts, values and commits), each statement
// prepared over libpq before the timed replay, each side on a fresh copy of the database in the same state:
// - the store's delivery: the store keeper of 501 confirms 5 requisitions of pharmacy 401, 50 drugs each (the
//   work rows of each requisition built as the confirmation window builds them when it becomes current, then
//   the confirmation into the store's stock-out, batches that expire first);
// - a stock-out confirmation: pharmacy 401 confirms 5 entered stock-outs to a department, 50 drugs each (the
//   review window's confirmation: prices refreshed, the booking out of the batches that expire first).
// Prints each side's median of the rounds with min-max and the ratio. With --volume DBNAME each road runs on a
// copy of the demo and on a copy of DBNAME (bench/volume/fill) in turn each round: goal, each road at volume
// <= 1.3x the demo's (paired within a round).
// Usage: yf_bench_requisition [rounds] [--volume DBNAME] [--road delivery|stock-out], with PGHOST/PGPORT/PGUSER and
// YF_TEMPLATE_DB set as for the tests.

#include "BenchOutpatientFixture.h"
#include "BenchReplay.h"
#include "BenchStoreFixture.h"
#include "Database.h"
#include "TestDatabase.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uStockOutBooking.h"
#include "uStoreConfirmation.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStore = 501;
constexpr int kPharmacy = 401;
constexpr int kReceiver = 201; // the department a stock-out goes to
constexpr int kDocuments = 5;
constexpr int kDrugs = 50;
constexpr int kFirstDrug = 9560001;
constexpr int kProcess = 7701; // the store keeper's login process, which owns the work rows

using namespace benchreplay;

// 孙库管 (badge YK01) of the store, who delivers; 张药师 of 401 confirms the pharmacy's stock-outs.
const Operator kStoreKeeper {u"YK01"_s, kStore, 1021};

QString RequisitionNo(int i)
{
    return u"BENCHQL%1"_s.arg(i, 2, 10, QChar(u'0'));
}

QString StockOutNo(int i)
{
    return u"BENCHCK%1"_s.arg(i, 2, 10, QChar(u'0'));
}

// 50 drugs in three batches at the store (50 tablets, 50, then 10,000: a requisition takes 4 boxes of 10 a drug,
// so the deliveries cross from one batch to the next) and at pharmacy 401 (30, 30, 10,000; a stock-out takes 2
// boxes); the requisitions sent to the store and the entered stock-outs of 401.
void Prepare(const TestDatabase& db)
{
    benchstore::AddDrugs(db, kFirstDrug, kDrugs);
    benchstore::StockDrugs(db, true, kStore, kFirstDrug, kDrugs, {50, 50, 10000});
    benchstore::StockDrugs(db, false, kPharmacy, kFirstDrug, kDrugs, {30, 30, 10000});
    for (int i = 1; i <= kDocuments; ++i) {
        benchstore::AddRequisition(db, RequisitionNo(i), kStore, kPharmacy, kFirstDrug, kDrugs, 4);
        benchstore::AddStockOut(db, StockOutNo(i), kPharmacy, kReceiver, kFirstDrug, kDrugs, 2);
    }
}

void PrintShown(const ScriptedPrompter& prompter)
{
    for (const auto& shown : prompter.Log())
        std::fprintf(stderr, "  shown: %s\n", qPrintable(shown.request.text));
}

// The store keeper 孙库管 (1021) of 501 delivers the requisitions. Returns the time of the run and fills `sent`
// with every statement, `runFrom` the first of the timed part.
double DeliveryRun(const TestDatabase& db, std::vector<Sent>& sent, size_t& runFrom)
{
    benchoutpatient::PharmacistSession session(db.ConnInfo(), {}, kStoreKeeper, u"孙库管"_s, u"药库"_s);
    CurDeptKind = u"6"_s;
    CurProcessIdNo = kProcess;
    session.Connection().SetBoundStatementObserver([&sent](const QString& sql, const Database::BoundValues& values) {
        sent.push_back({sql.toUtf8(), values});
    });
    runFrom = sent.size();
    const auto from = Clock::now();
    for (int i = 1; i <= kDocuments; ++i) {
        // The window builds the work rows when the requisition becomes current, then confirms from them.
        BuildWorkRows(kProcess, kStore, RequisitionNo(i), u"05"_s);
        const TStoreOutcome outcome = ConfirmStoreRequisition(RequisitionNo(i), kProcess, 1021, kStore);
        if (!outcome.Ok) {
            std::fprintf(stderr, "%s was not delivered: %s %s\n", qPrintable(RequisitionNo(i)),
                qPrintable(outcome.Message), qPrintable(outcome.Detail));
            return -1;
        }
    }
    const double ms = Ms(from);
    session.Connection().SetBoundStatementObserver(nullptr);
    const QString delivered = db.Scalar(u"select count(*) from YK_YPQLD0 where YPQLDH like 'BENCHQL%'"
                                        " and QLZT00 = '1' and CKDH00 is not null"_sql);
    const QString left = db.Scalar(u"select sum(KCSL00) from YK_PCKCMX where YKBMBH = 501"
                                   " and YPNM00 between cast(:F as integer) and cast(:L as integer)"_sql,
        {{u"F"_s, kFirstDrug}, {u"L"_s, kFirstDrug + kDrugs - 1}});
    if (delivered != QString::number(kDocuments) || left.toDouble() != kDrugs * (10100.0 - kDocuments * 40)) {
        std::fprintf(stderr, "the store did not deliver the requisitions (%s delivered, %s left)\n",
            qPrintable(delivered), qPrintable(left));
        PrintShown(session.prompter);
        return -1;
    }
    return ms;
}

// 张药师 of 401 confirms the stock-outs as the review window does. Returns the time and the statements.
double StockOutRun(const TestDatabase& db, std::vector<Sent>& sent, size_t& runFrom)
{
    benchoutpatient::PharmacistSession session(db.ConnInfo());
    CurDeptKind = u"2"_s;
    session.Connection().SetBoundStatementObserver([&sent](const QString& sql, const Database::BoundValues& values) {
        sent.push_back({sql.toUtf8(), values});
    });
    runFrom = sent.size();
    const auto from = Clock::now();
    for (int i = 1; i <= kDocuments; ++i) {
        const TStockOutOutcome outcome = ConfirmStockOut(StockOutNo(i),
            benchstore::StockOutSettings(
                GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s), GetSysParam(u"YF_BSCKSHQXWH"_s, u"N"_s)));
        if (outcome.Result != TStockOutOutcome::Done) {
            std::fprintf(stderr, "%s was not confirmed: %s %s\n", qPrintable(StockOutNo(i)),
                qPrintable(outcome.Message), qPrintable(outcome.Detail));
            return -1;
        }
    }
    const double ms = Ms(from);
    session.Connection().SetBoundStatementObserver(nullptr);
    const QString confirmed
        = db.Scalar(u"select count(*) from YF_YPCKD0 where CKDH00 like 'BENCHCK%' and CKZT00 = '1'"_sql);
    const QString left = db.Scalar(u"select sum(YKKCSL) from YF_PCKCMX where YFBMBH = 401"
                                   " and YPNM00 between cast(:F as integer) and cast(:L as integer)"_sql,
        {{u"F"_s, kFirstDrug}, {u"L"_s, kFirstDrug + kDrugs - 1}});
    if (confirmed != QString::number(kDocuments) || left.toDouble() != kDrugs * (10060.0 - kDocuments * 20)) {
        std::fprintf(stderr, "the stock-outs were not confirmed (%s confirmed, %s left)\n", qPrintable(confirmed),
            qPrintable(left));
        PrintShown(session.prompter);
        return -1;
    }
    return ms;
}

using RoadRun = double (*)(const TestDatabase&, std::vector<Sent>&, size_t&);

struct Road
{
    const char* name;
    const char* what;
    RoadRun run;
    Operator who; // whom the road's workstation signs in as, and its replay
};

// One road's rounds and figures; false when a run or a replay failed.
bool Measure(const Road& road, int rounds, const QByteArray& volume)
{
    std::printf("%s:\n", road.what);
    const auto run = [&road](std::vector<Sent>& sent, size_t& runFrom) {
        TestDatabase db;
        Prepare(db);
        return road.run(db, sent, runFrom);
    };
    const auto replay = [&road](std::vector<Sent>& sent, size_t runFrom, TextTimes* times) {
        TestDatabase copy;
        Prepare(copy);
        return TimedReplay(copy.ConnInfo().toUtf8(), road.who, sent, runFrom, times);
    };
    if (!volume.isEmpty()) {
        PairedRounds paired;
        if (!RunPairedRounds(rounds, volume, run, replay, paired))
            return false;
        PrintPaired(paired,
            qPrintable(QString::fromUtf8(road.what) + u", on the demo and on "_s + QString::fromUtf8(volume)), 1.3);
        return true;
    }
    Rounds measured;
    if (!RunRounds(
            rounds, run, [&replay](std::vector<Sent>& sent, size_t runFrom) { return replay(sent, runFrom, nullptr); },
            measured))
        return false;
    const Figures w = Summary(measured.run), r = Summary(measured.raw);
    std::printf("%s: %zu statements\n", road.what, measured.statements);
    std::printf("run %s, raw prepared replay %s, medians of %d: ratio %.2fx\n", qPrintable(Shown(w)),
        qPrintable(Shown(r)), rounds, w.median / r.median);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 5;
    QByteArray volume;
    QByteArray only;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--volume") == 0 && i + 1 < argc)
            volume = argv[++i];
        else if (qstrcmp(argv[i], "--road") == 0 && i + 1 < argc)
            only = argv[++i];
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    const Road roads[] = {
        {"delivery", "the store's delivery of 5 requisitions x 50 drugs", DeliveryRun, kStoreKeeper},
        {"stock-out", "the confirmation of 5 stock-outs x 50 drugs", StockOutRun, benchoutpatient::kPharmacist},
    };
    std::printf("load average at the start: %s\n", LoadAverage().constData());
    try {
        for (const Road& road : roads) {
            if (!only.isEmpty() && only != road.name)
                continue;
            if (!Measure(road, rounds, volume))
                return 1;
            std::printf("load average: %s\n", LoadAverage().constData());
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("load average at the end: %s\n", LoadAverage().constData());
    return 0;
}
