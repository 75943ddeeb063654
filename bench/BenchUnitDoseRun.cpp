// A unit-dose run over one ward of 40 patients with 8 lines each (the work list, the run record, 40
// patient calls, the ward's sheet finish, the sheet moved by workflow variant '4', the counts) against the
// raw replay of the statements that run sent (recorded by the data layer's statement observer: same texts,
// values and commits), each statement prepared over libpq before the timed replay, each side on a fresh
// copy of the database in the same state. Prints the statements per patient and, for each side, the
// median of the rounds with min-max. Goal: the run <= 1.2x its raw replay. The reports are not printed
// (the print library is not the run's figure); the detail sheet's count still is.
// With --volume DBNAME the same ward runs on a copy of the demo and on a copy of DBNAME (bench/volume/fill) in
// turn each round: goal, the run at volume <= 1.2x the demo's (paired within a round).
// Usage: yf_bench_unit_dose [rounds] [--volume DBNAME], with PGHOST/PGPORT/PGUSER and YF_TEMPLATE_DB set as for the
// tests.

#include "BenchReplay.h"
#include "Database.h"
#include "HostContextData.h"
#include "Prompt.h"
#include "SqlText.h"
#include "StockFixture.h"
#include "TestDatabase.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uUnitDose.h"
#include "uUnitDoseRun.h"

#include <QApplication>
#include <QTemporaryDir>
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

constexpr int kPatients = 40;
constexpr int kLines = 8;
constexpr int kFirstStay = 8100001;
// 赵药师 (badge ZY01) of the inpatient pharmacy 402, who runs the ward's unit doses.
const benchreplay::Operator kPharmacist {u"ZY01"_s, 402, 1011};

using namespace benchreplay;

// Ward 301's 40 patients with 8 reviewed, charged lines each to pharmacy 402, and set 4 moving its sheets
// to hand-out (variant '4').
void Prepare(const TestDatabase& db)
{
    SetPharmacyStock(db, 402, 1001, 100000);
    SetPharmacyStock(db, 402, 1002, 100000);
    db.Exec(u"update YF_BYTJ00 set SFBZLC = '4', HFRXX0 = '0', DYHZ00 = 'N', DYMX00 = 'Y', TSDYMX = '0', "
            "DYYPBQ = 'N', DYLSH0 = 'N' where ID0000 = 4"_sql);
    db.Exec(u"insert into ZY_BRXXB0 (ZYID00, ZYH000, BRID00, XM0000, XB0000, CSRQ00, DQBQ00, DQKS00, RYCWH0, RYZD00, "
            "BRZT00) select s, 'B' || s, s, '病人' || s, '1', '19600102', 301, 201, 'B' || (s - cast(:FIRST as "
            "integer)), '肺炎', '2' "
            "from generate_series(cast(:FIRST as integer), cast(:LAST as integer)) s"_sql,
        {{u"FIRST"_s, kFirstStay}, {u"LAST"_s, kFirstStay + kPatients - 1}});
    db.Exec(u"insert into BQ_YPYZ00 (YZID00, ZYID00, BQBMBH, ZDMC00, SFR000, SFRQ00) select s * 10 + l, s, 301, "
            "'肺炎', 1011, to_char(sysdate(), 'yyyymmdd') from generate_series(cast(:FIRST as integer), cast(:LAST as "
            "integer)) s, "
            "generate_series(1, cast(:LINES as integer)) l"_sql,
        {{u"FIRST"_s, kFirstStay}, {u"LAST"_s, kFirstStay + kPatients - 1}, {u"LINES"_s, kLines}});
    db.Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, YZMXID, "
            "TQDJH0, YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, LSDJ00, YPZSL0, QLDW00, ZHL000, HZBZ00, HJJE00, ZFJE00, "
            "QLZT00, CXBZ00, THBZ00, ZBYBZ0, SHR000, SHRQ00, SHSJ00, SHBZ00) select s * 10 + l, s, 'B' || s, '病人' || "
            "s, 'B' || (s - cast(:FIRST as integer)), 301, 201, 402, s * 10 + l, s * 10 + l, s * 10 + l, "
            "to_char(sysdate(), 'yyyymmdd'), "
            "'1', '0', 1000 + 1 + l % 2, '药', 0.5, 2, '粒', 1, 1, 1, 1, '1', 'Z', '0', '0', 1011, "
            "to_char(sysdate(), 'yyyymmdd'), '08:00:00', '1' from generate_series(cast(:FIRST as integer), cast(:LAST "
            "as integer)) s, "
            "generate_series(1, cast(:LINES as integer)) l"_sql,
        {{u"FIRST"_s, kFirstStay}, {u"LAST"_s, kFirstStay + kPatients - 1}, {u"LINES"_s, kLines}});
}

// One workstation run over the ward's lines, kept in a work list as a select-all keeps them. Returns the
// time of the run and fills `sent` with every statement, `runFrom` the first of the run.
double WorkstationRun(const TestDatabase& db, std::vector<Sent>& sent, size_t& runFrom)
{
    QTemporaryDir folder;
    SetLogFolder(folder.filePath(u"Log"_s));
    std::unique_ptr<Database> connection = Database::Open(db.ConnInfo());
    SignIn(*connection, kPharmacist);
    SetDefaultDatabase(connection.get());
    DLLDM = new TDLLDM(connection.get());
    HostContextData host;
    host.operatorNo = 1011;
    host.operatorName = u"赵药师"_s;
    host.deptNo = 402;
    host.deptName = u"住院药房"_s;
    host.systemCode = u"2"_s;
    host.SetSysParam(u"YF_QXSFLSBCLFS"_s, u"Y"_s);
    HostContext = host.Context();
    CurOperatorNo = 1011;
    CurDeptNo = 402;
    CurDeptName = u"住院药房"_s;
    PharmacyDeptNo = 402;
    PrintMode = u"P"_s;
    ScriptedPrompter prompter;
    prompter.PushButton(PromptButton::Yes); // 确认进行摆药?
    prompter.PushButton(PromptButton::Ok); // the summary
    SetPromptService(&prompter);
    connection->SetBoundStatementObserver([&sent](const QString& sql, const Database::BoundValues& values) {
        sent.push_back({sql.toUtf8(), values});
    });

    QStringList lines, orders;
    for (int s = kFirstStay; s < kFirstStay + kPatients; ++s)
        for (int l = 1; l <= kLines; ++l) {
            lines << QString::number(qint64(s) * 10 + l);
            orders << QString::number(qint64(s) * 10 + l);
        }
    // The select-all before the button stored the work list.
    const QString workList = StoreWorkList(lines);
    runFrom = sent.size();
    const auto from = Clock::now();
    TUnitDoseRunInput in;
    in.SetId = u"4"_s;
    in.SetName = u"全院临时医嘱"_s;
    in.PharmacyKind = u"2"_s;
    in.Node = {u"病区"_s, u"301"_s, u"0"_s, u"2"_s};
    in.Lines = lines;
    in.Orders = orders;
    in.WorkListId = workList;
    in.WorkListCondition = in.SetName;
    in.SelectionStoredInWorkList = u"1"_s;
    TUnitDoseRun run(in, {});
    run.Printer.Report = [](int, const QStringList&) {};
    run.Printer.Pause = [](int) {};
    run.Outside = {};
    const TRunOutcome outcome = run.Run();
    const double ms = Ms(from);

    connection->SetBoundStatementObserver(nullptr);
    SetPromptService(nullptr);
    HostContext = nullptr;
    delete DLLDM;
    DLLDM = nullptr;
    SetDefaultDatabase(nullptr);
    SetLogFolder({});
    const QString dispensed = db.Scalar(u"select count(*) from YF_YZYPSQ where ZYID00 between :FIRST and :LAST and "
                                        "QLZT00 = '2'"_sql,
        {{u"FIRST"_s, kFirstStay}, {u"LAST"_s, kFirstStay + kPatients - 1}});
    if (outcome != TRunOutcome::Dispensed || dispensed != QString::number(kPatients * kLines)) {
        std::fprintf(stderr, "the run did not dispense the ward (%s lines dispensed)\n", qPrintable(dispensed));
        for (const auto& shown : prompter.Log())
            std::fprintf(stderr, "  shown: %s\n", qPrintable(shown.request.text));
        return -1;
    }
    return ms;
}

// The raw replay of the run's statements on a fresh copy of the demo in the state the run found: signed in as
// the run was and every text prepared, untimed.
double RawReplay(std::vector<Sent>& sent, size_t runFrom, TextTimes* times)
{
    TestDatabase copy;
    Prepare(copy);
    return TimedReplay(copy.ConnInfo().toUtf8(), kPharmacist, sent, runFrom, times);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 5;
    QByteArray volume;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--volume") == 0 && i + 1 < argc)
            volume = argv[++i];
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    std::printf("load average at the start: %s\n", LoadAverage().constData());
    Rounds measured;
    PairedRounds paired;
    try {
        const auto run = [](std::vector<Sent>& sent, size_t& runFrom) {
            TestDatabase db;
            Prepare(db);
            return WorkstationRun(db, sent, runFrom);
        };
        if (!volume.isEmpty()) {
            if (!RunPairedRounds(rounds, volume, run, RawReplay, paired))
                return 1;
        } else if (!RunRounds(
                       rounds, run,
                       [](std::vector<Sent>& sent, size_t runFrom) { return RawReplay(sent, runFrom, nullptr); },
                       measured)) {
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("load average at the end: %s\n", LoadAverage().constData());
    if (!volume.isEmpty()) {
        PrintPaired(paired,
            qPrintable(u"unit-dose run, %1 patients x %2 lines, on the demo and on %3"_s.arg(kPatients).arg(kLines).arg(
                QString::fromUtf8(volume))),
            1.2);
        return 0;
    }
    const Figures w = Summary(measured.run), r = Summary(measured.raw);
    const size_t statements = measured.statements;
    std::printf("unit-dose run, %d patients x %d lines: %zu statements, %.1f per patient\n", kPatients, kLines,
        statements, double(statements) / kPatients);
    std::printf("run %s, raw prepared replay %s, medians of %d: ratio %.2fx (goal <= 1.2x)\n", qPrintable(Shown(w)),
        qPrintable(Shown(r)), rounds, w.median / r.median);
    return 0;
}
