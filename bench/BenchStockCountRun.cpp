// A stock count of a pharmacy of 5,000 drug batches (1,000 drugs x 5) through the count windows' own
// routines, offscreen, prompts scripted: generation by batch over the tree's root for three counters, send,
// a count on every line of sub-sheet 1, the request for confirmation with business suspended, and the
// confirmation. The statements the data layer sent (statement observer: same texts, values and commits)
// are replayed over libpq, each text prepared before the timed part, on a fresh copy in the state the run
// found. Prints each side's median of the rounds with min-max and the ratio. Goal: the run <= 1.2x its raw
// replay. Picking the candidates into the pending list is the dialog's memory only and is not timed.
// With --volume DBNAME the same count runs on a copy of the demo and on a copy of DBNAME (bench/volume/fill) in
// turn each round: goal, the count at volume <= 1.3x the demo's (paired within a round).
// Usage: yf_bench_stock_count [rounds] [--volume DBNAME] [--drugs N (1,000)], with PGHOST/PGPORT/PGUSER and
// YF_TEMPLATE_DB set as for the tests.

#include "BenchReplay.h"
#include "DataGrid.h"
#include "Database.h"
#include "HostContextData.h"
#include "Prompt.h"
#include "TestDatabase.h"
#include "TreeView.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYK_YPPDGL.h"
#include "UnitYK_YPPDSC.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPharmacy = 9550;
// 1,000 drugs; fewer with --drugs (the test's short run).
int drugCount = 1000;
constexpr int kBatches = 5;
constexpr int kFirstDrug = 9550001;
// 张药师 (badge YF01), who counts for the pharmacy: he acts for it (the fixture grants it him).
const benchreplay::Operator kCounter {u"YF01"_s, kPharmacy, 1001};

using namespace benchreplay;

// The pharmacy with 1,000 drugs of class A01, each in 5 batches of 100 tablets.
void Prepare(const TestDatabase& db)
{
    db.Exec(u"insert into BM_BMBM00 (BMBH00, BMMC00, BH0000, YYID00, BMXZ00, FLAG00, CZBZ00, FYBZ00, SFYX00, PYSM00,"
            " PXXH00) values (9550, '盘点基准药房', '9550', 1, '2', '1', 1, '0', '1', 'PDJZ', 96)"_sql);
    // The counting pharmacist acts for it, as the count's procedures ask.
    db.Exec(u"insert into XT_YHBMQX (YGBH00, BMBH00) values (1001, 9550)"_sql);
    db.Exec(u"insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, YLBH00, KCDW00, K2J000, ZJJLDW, ZJJL2J,"
            " K2ZJJL, JLDW00, LSJ000, GJJ000, PFJ000, QYRQ00) select s, 'B' || s, '基准药' || s, '10片', '0', 'A01',"
            " '盒', 10, '板', 5, 2, '片', 12, 10, 11, '20200101' from generate_series(cast(:F as integer),"
            " cast(:L as integer)) s"_sql,
        {{u"F"_s, kFirstDrug}, {u"L"_s, kFirstDrug + drugCount - 1}});
    db.Exec(u"insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL, PDXH00) select 9550, s, 0,"
            " s - cast(:F as integer) from generate_series(cast(:F as integer), cast(:L as integer)) s"_sql,
        {{u"F"_s, kFirstDrug}, {u"L"_s, kFirstDrug + drugCount - 1}});
    db.Exec(u"insert into YF_PCKCMX (YFBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL)"
            " select 9550, s, 'PH' || b, '2027' || lpad(b::text, 2, '0') || '01', 12, 10, 11, 0, 0"
            " from generate_series(cast(:F as integer), cast(:L as integer)) s,"
            " generate_series(1, cast(:B as integer)) b"_sql,
        {{u"F"_s, kFirstDrug}, {u"L"_s, kFirstDrug + drugCount - 1}, {u"B"_s, kBatches}});
    // 100 a batch, through the stock routine so the ledger holds it as the test databases' check wants.
    db.Exec(u"do $$ declare b record; begin for b in select KCLSH0, YPNM00 from YF_PCKCMX where YFBMBH = 9550"
            " order by KCLSH0 loop call SP_YF_KCBD00(9550, b.YPNM00, 100, b.KCLSH0, 'P', 'FIXTURE', null, 0,"
            " 'bench'); end loop; end $$"_sql);
}

TTreeNode* SheetNode(TfrmYK_YPPDGL* form)
{
    return form->cxTVYPPDD->FindNode([](TTreeNode* n) {
        const TPDDInfo* info = n->DataAs<TPDDInfo>();
        return info && info->Level == 1;
    });
}

// The count at one workstation. Returns the time of the run and fills `sent` with every statement,
// `runFrom` the first of the timed part.
double WorkstationRun(const TestDatabase& db, std::vector<Sent>& sent, size_t& runFrom)
{
    QTemporaryDir folder;
    SetLogFolder(folder.filePath(u"Log"_s));
    std::unique_ptr<Database> connection = Database::Open(db.ConnInfo());
    SignIn(*connection, kCounter);
    SetDefaultDatabase(connection.get());
    DLLDM = new TDLLDM(connection.get());
    HostContextData host;
    host.operatorNo = 1001;
    host.operatorName = u"张药师"_s;
    host.deptNo = kPharmacy;
    host.deptName = u"盘点基准药房"_s;
    host.systemCode = u"2"_s;
    HostContext = host.Context();
    CurOperatorNo = 1001;
    CurDeptNo = kPharmacy;
    CurDeptName = u"盘点基准药房"_s;
    CurDeptKind = u"2"_s;
    PharmacyDeptNo = kPharmacy;
    FrmYF_Pub_Components = CreateForm<TFrmYF_Pub_Components>();
    ScriptedPrompter prompter;
    SetPromptService(&prompter);
    connection->SetBoundStatementObserver([&sent](const QString& sql, const Database::BoundValues& values) {
        sent.push_back({sql.toUtf8(), values});
    });

    auto* form = CreateForm<TfrmYK_YPPDGL>();
    form->show();
    QCoreApplication::processEvents();
    auto* dialog = CreateForm<TfrmYK_YPPDSC>();
    dialog->SetSheetNo(0);
    dialog->show();
    QCoreApplication::processEvents();
    dialog->cxRB_PC->setChecked(true);
    dialog->cxRB_DUOR->setChecked(true);
    dialog->cxEdt_RS->setValue(3);
    dialog->LoadCandidates({}, u"-1"_s, 0);
    dialog->SelectAllClick();
    dialog->MoveCandidates(true, true);

    runFrom = sent.size();
    const auto from = Clock::now();
    prompter.PushButton(PromptButton::Ok); // 生成盘点单 成功!
    dialog->GenerateClick();
    const QString sheet = QString::number(dialog->SheetNo());
    delete dialog;
    form->RefreshSheets(sheet, u"1"_s);
    prompter.PushButton(PromptButton::Yes); // 发送
    form->TBtnSaveClick();
    {
        // Counter 1 enters every line: 98 tablets of each batch.
        Transaction tx(Transaction::Kind::Whole);
        Query lines(u"select LSH000 from YF_YPPDMX_TEMP where YPPDPC = :YPPDPC and PDZDH0 = 1 order by LSH000"_sql);
        lines.ParamByName(u"YPPDPC"_s).SetAsString(sheet);
        lines.Open();
        Query save(u"update YF_YPPDMX_TEMP set SJSL00 = :PDJJSL, JLSJSL = :PDYSSL, YKSL00 = null, PDLRSX = :PDLRSX"
                   " where YPPDPC = :YPPDPC and LSH000 = :LSH000 and (YFBMBH is null or YFBMBH = :YFBMBH)"_sql);
        for (int r = 0; r < lines.RecordCount(); ++r) {
            save.ParamByName(u"PDJJSL"_s).SetAsInteger(9);
            save.ParamByName(u"PDYSSL"_s).SetAsFloat(1.6);
            save.ParamByName(u"PDLRSX"_s).SetAsInteger(r + 1);
            save.ParamByName(u"YPPDPC"_s).SetAsString(sheet);
            save.ParamByName(u"LSH000"_s).SetAsString(lines.AsStringAt(r, 0));
            save.ParamByName(u"YFBMBH"_s).SetAsInteger(kPharmacy);
            save.ExecSQL();
        }
        tx.Commit(u"commit"_sql);
    }
    form->cxTVYPPDDClick(SheetNode(form));
    form->cxCB_TZYW->setChecked(true);
    prompter.PushButton(PromptButton::Yes); // 请求确认(并暂停盘点确认期间所有业务)
    prompter.PushButton(PromptButton::Yes); // 有未录入盘点数量的子单：2,3
    form->TBtnSaveClick();
    form->cxTVYPPDDClick(SheetNode(form));
    prompter.PushButton(PromptButton::Yes); // 确认
    form->TBtnSaveClick();
    const double ms = Ms(from);

    connection->SetBoundStatementObserver(nullptr);
    delete form;
    delete FrmYF_Pub_Components;
    FrmYF_Pub_Components = nullptr;
    SetPromptService(nullptr);
    HostContext = nullptr;
    delete DLLDM;
    DLLDM = nullptr;
    SetDefaultDatabase(nullptr);
    SetLogFolder({});
    const QString state = db.Scalar(u"select PDZT00 || SFQR00 from YF_YPPD00 where YPPDPC = :N"_sql, {{u"N"_s, sheet}});
    const QString stock = db.Scalar(u"select sum(YKKCSL) from YF_PCKCMX where YFBMBH = 9550"_sql);
    if (state != u"3Y" || stock.toDouble() != drugCount * kBatches * 98) {
        std::fprintf(
            stderr, "the count did not end confirmed (state %s, stock %s)\n", qPrintable(state), qPrintable(stock));
        for (const auto& shown : prompter.Log())
            std::fprintf(stderr, "  shown: %s\n", qPrintable(shown.request.text));
        return -1;
    }
    return ms;
}

double RawReplay(std::vector<Sent>& sent, size_t runFrom, TextTimes* times)
{
    TestDatabase copy;
    Prepare(copy);
    return TimedReplay(copy.ConnInfo().toUtf8(), kCounter, sent, runFrom, times);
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
        else if (qstrcmp(argv[i], "--drugs") == 0 && i + 1 < argc)
            drugCount = std::max(1, std::atoi(argv[++i]));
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
            qPrintable(u"stock count, %1 drugs x %2 batches, on the demo and on %3"_s.arg(drugCount).arg(kBatches).arg(
                QString::fromUtf8(volume))),
            1.3);
        return 0;
    }
    const Figures w = Summary(measured.run), r = Summary(measured.raw);
    const size_t statements = measured.statements;
    std::printf("stock count, %d drugs x %d batches, 3 counters: %zu statements\n", drugCount, kBatches, statements);
    std::printf("run %s, raw prepared replay %s, medians of %d: ratio %.2fx (goal <= 1.2x)\n", qPrintable(Shown(w)),
        qPrintable(Shown(r)), rounds, w.median / r.median);
    return 0;
}
