// The unit-dose run: its stops, the dispensing of a ward's patients onto sheets, refusals, the sheets'
// workflow step, the packing-machine hand-off, the prints after the run, the ward's borrowed-stock
// returns and the push of settled discharge patients.

#include "WardSuite.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "PasswordForms.h"
#include "StockFixture.h"
#include "TreeView.h"
#include "UnitYF_BQZYBRYYJL.h"
#include "UnitYF_BQZYBY.h"
#include "UnitYF_FDPLSPJ.h"
#include "uDLLDM.h"
#include "uModuleGlobals.h"
#include "uUnitDoseRun.h"
#include "ufrmProcessMan.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTableWidget>
#include <future>
#include <thread>

namespace {

// One call of the printer's Report hook, kept in call order so a test can compare both the
// sequence of reports and their arguments.
struct Printed
{
    int report;
    QStringList args;
};

// Drives TUnitDoseRun against the database procedures while the window, the printer and the
// outside systems are recorders. A test seeds stays, queues its answers in the order the run will
// ask, calls Run(), then compares the prompts shown, the rows written and the calls recorded in
// the fields at the end.
class UnitDoseRunTest : public WardSuite
{
protected:
    void SetUp() override
    {
        WardSuite::SetUp();
        // A global that the machine tests fill. It is emptied on both sides of a test so that a
        // run asks for a machine only where the test listed some.
        WardPackerNames.clear();
        SetPharmacyStock(*testDb, 402, 1001, 1000);
        SetPharmacyStock(*testDb, 402, 1002, 1000);
    }
    void TearDown() override
    {
        WardPackerNames.clear();
        WardSuite::TearDown();
    }

    // A stay in ward 301 (department 201) with open, reviewed lines of the drugs, 2 dose units each.
    void Stay(int stay, const QString& bed, const QList<std::pair<int, int>>& lineDrugs, const char* own = "0")
    {
        // A second call for the same stay keeps the first patient row and its bed, because the
        // insert gives way on conflict. The line inserts below have no such clause, so line
        // numbers must be new.
        testDb->Exec(u"insert into ZY_BRXXB0 (ZYID00, ZYH000, BRID00, XM0000, XB0000, CSRQ00, DQBQ00, DQKS00, RYCWH0, "
                     "RYZD00, BRZT00) values (:ZY, 'ZY' || :ZYT, :ZY, '病人' || :ZYT, '1', '19600102', 301, 201, :CH, "
                     "'肺炎', '2') on conflict do nothing"_sql,
            {{u"ZY"_s, stay}, {u"ZYT"_s, QString::number(stay)}, {u"CH"_s, bed}});
        // Its account, which a fee charged to the stay raises.
        testDb->Exec(
            u"insert into ZY_BRZHXX (ZYID00, BRID00) values (:ZY, :ZY) on conflict do nothing"_sql, {{u"ZY"_s, stay}});
        // One number serves as request line, order and order detail, which is why the tests look
        // up BQ_YPYZ00 by the line number.
        for (const auto& [line, drug] : lineDrugs) {
            testDb->Exec(
                u"insert into BQ_YPYZ00 (YZID00, ZYID00, BQBMBH, ZDMC00, SFR000, SFRQ00) values (:Q, :ZY, 301, "
                "'肺炎', 1011, '20310310')"_sql,
                {{u"Q"_s, line}, {u"ZY"_s, stay}});
            // The line starts open (QLZT00 '1') and reviewed by 1011, with 2 dose units at 0.5 and
            // factor 1. The own argument goes into ZBYBZ0, where "1" marks a drug the patient
            // supplies himself.
            testDb->Exec(
                u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, "
                "YZMXID, TQDJH0, YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, LSDJ00, YPZSL0, QLDW00, ZHL000, HZBZ00, "
                "HJJE00, ZFJE00, QLZT00, CXBZ00, THBZ00, ZBYBZ0, SHR000, SHRQ00, SHSJ00, SHBZ00) values (:Q, :ZY, "
                "'ZY' || :ZYT, '病人' || :ZYT, :CH, 301, 201, 402, :Q, :Q, :Q, '20310310', '0', '0', :YP, '药', 0.5, "
                "2, "
                "'粒', 1, 1, 1, 1, '1', 'Z', '0', :OWN, 1011, '20310310', '08:00:00', '1')"_sql,
                {{u"Q"_s, line}, {u"ZY"_s, stay}, {u"ZYT"_s, QString::number(stay)}, {u"CH"_s, bed}, {u"YP"_s, drug},
                    {u"OWN"_s, QString::fromLatin1(own)}});
        }
    }
    static TUnitDoseRunInput Input(const QString& setId, const QString& setName, const QList<int>& lines)
    {
        // Only the set and the lines vary here. Other switches, such as PerPatientSheets or
        // AutoReviewSetting, are changed by the test on the returned struct before it goes to
        // MakeRun().
        TUnitDoseRunInput in;
        in.SetId = setId;
        in.SetName = setName;
        in.PharmacyKind = u"2"_s;
        in.Node = {u"病区301"_s, u"301"_s, u"0"_s, u"2"_s};
        for (int line : lines) {
            in.Lines << QString::number(line);
            in.Orders << QString::number(line); // one order per line in these fixtures
        }
        return in;
    }
    // The run with the window's part recorded and the prints and outside systems replaced.
    std::unique_ptr<TUnitDoseRun> MakeRun(const TUnitDoseRunInput& in)
    {
        // The hooks below capture the fixture by pointer, so a run must not outlive its test. Each
        // reads the fixture's fields when it is called, which lets a test change an answer after
        // the run was built.
        TUnitDoseRunHost window;
        window.ReloadList = [this] { ++reloads; };
        window.Refresh = [this] { ++refreshes; };
        // Keeps the returns window out of the run; the test of the borrowed stock calls the query
        // and the save itself.
        window.ShowBorrowReturns = [] { return false; };
        window.PreparerLookup = [this] { return preparer; };
        window.HandOffToPackingMachine = [this](const QString& mode, bool& handed) {
            handOffs << mode;
            handed = false;
            return true;
        };
        auto run = std::make_unique<TUnitDoseRun>(in, window);
        run->Printer.Report = [this](int report, const QStringList& args) { printed.push_back({report, args}); };
        // Adds up the milliseconds instead of waiting, so the pauses can be checked without
        // slowing the test.
        run->Printer.Pause = [this](int ms) { paused += ms; };
        run->Outside.MachineTakesRun = [this](const QString&) { return machineOn; };
        // Records the sheet and gives back the answer the test chose. In the machine test 0 leaves
        // the lines on the machine and -1 sends them back to normal.
        run->Outside.SendWardPackingEvent = [this](const QString& sheet) {
            packingEvents << sheet;
            return packingAnswer;
        };
        run->Outside.PushPatientInfo = [this](const QString& stays) {
            pushed << stays;
            return 1;
        };
        // Both interface writers are replaced by empty functions, so no test depends on the tables
        // or systems behind them.
        run->Outside.WriteFullIngredientInterface = [](const QString&) {};
        run->Outside.WriteDecoctionInterface = [](const QString&) {};
        return run;
    }
    // The replies are taken in the order they are queued, so the list has to follow the run's
    // questions one by one.
    void Answer(std::initializer_list<PromptButton> buttons)
    {
        for (PromptButton b : buttons)
            prompter.PushButton(b);
    }
    QList<int> Reports() const
    {
        QList<int> numbers;
        for (const Printed& p : printed)
            numbers << p.report;
        return numbers;
    }
    // The column is pasted in as SQL text, so a caller can pass a whole expression such as QLZT00
    // || ':' || CKDH00 and compare several columns at once. The line number is bound as a
    // parameter.
    QString Line(const Sql& column, int line) const
    {
        return Value(u"select "_sql + column + u" from YF_YZYPSQ where YPQLPC = :Q"_sql, {{u"Q"_s, line}});
    }
    // Tests take the difference of two readings rather than a fixed figure, so the starting stock
    // does not matter to them.
    double Stock(int drug) const
    {
        return Value(u"select YKKCSL from YF_YPKCXX where YFBMBH = 402 and YPNM00 = :D"_sql, {{u"D"_s, drug}})
            .toDouble();
    }
    // Counts the rows of all runs, so it says something only when compared with an earlier
    // reading.
    QString RunRows() const { return Value(u"select count(*) from YF_ZYFYJL"_sql); }

    std::vector<Printed> printed;
    // Two counters because the run has two list hooks: a dispensed run calls ReloadList, while a
    // confirmation declined after the automatic review calls Refresh.
    int paused = 0, reloads = 0, refreshes = 0;
    QStringList handOffs, packingEvents, pushed;
    bool machineOn = false;
    int packingAnswer = 0;
    QString preparer; // the staff number in the window's preparer lookup
};

// Answers from the script, and runs the test's code once, while the first prompt it looks for is up.
class PromptWithStep : public PromptService
{
public:
    PromptWithStep(ScriptedPrompter& inner, std::function<bool(const PromptRequest&)> when, std::function<void()> step)
        : inner_(inner)
        , when_(std::move(when))
        , step_(std::move(step))
    { }
    PromptReply Ask(const PromptRequest& request) override
    {
        // The step is taken out of the field before it runs, so it happens once even if it throws
        // or causes another prompt. It runs before the inner service replies, that is, while the
        // question is still open; if it throws, the question is never answered.
        if (step_ && when_(request))
            std::exchange(step_, nullptr)();
        return inner_.Ask(request);
    }

private:
    // Held by reference, so the scripted prompter has to outlive this wrapper.
    ScriptedPrompter& inner_;
    std::function<bool(const PromptRequest&)> when_;
    std::function<void()> step_;
};

} // namespace

// The stops before the run record

TEST_F(UnitDoseRunTest, EachStopShowsItsMessageAndWritesNoRunRecord)
{
    Stay(81001, u"R01"_s, {{8100101, 1001}, {8100102, 1001}});
    // The last argument marks this line as the patient's own drug, which the fourth case needs.
    Stay(81002, u"R02"_s, {{8100201, 1001}}, "1");
    // A narcotic collector who signs in but belongs to no department named with "麻醉".
    const QString rowsBefore = RunRows();
    testDb->Exec(u"insert into BM_YGBM00(YGBH00,ZWXM00,BMBH00,XKH000,YHKL00,CZBZ00) values (8101,'钱护士',301,'HS81',"
                 ":HASH,1)"_sql,
        {{u"HASH"_s, StaffPasswordHash(*testDb, 8101, u"pw81"_s)}});
    struct Case
    {
        const char* setId;
        const char* setName;
        QList<int> lines;
        const char* narcoticSets;
        const char* message;
    };
    // Each row is built to meet one stop. In the last row the parameter names the chosen set,
    // which brings in the collector's sign-in; the others switch that off with "N".
    const Case cases[] = {
        {"0", "<全部>", {8100101}, "N", "摆药条件不能选择全部！请选择其它摆药条件！"},
        {"1", "长期口服", {}, "N", "对不起,您未选择任何摆药单据，不能摆药!"},
        // Set 2 dispenses single orders only; two orders are chosen.
        {"2", "出院带药", {8100101, 8100102}, "N", "该摆药条件只允许单条医嘱摆药!"},
        {"1", "长期口服", {8100201}, "N", "您选择的摆药单据中只有自备药，不能摆药"},
        {"1", "长期口服", {8100101}, "Y,长期口服", "请使用隶属麻醉科的员工工号进行确认！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        prompter.Reset();
        SysParam(u"YF_DMYPBYSFQR"_s, QString::fromUtf8(c.narcoticSets));
        // Two replies are queued for every case. A case that only shows its message takes the
        // first, whose button is Ok as well; the narcotic case uses the first for the sign-in and
        // the second for the message.
        prompter.Push({PromptButton::Ok, u"hs81"_s, -1, u"pw81"_s});
        prompter.PushButton(PromptButton::Ok);
        auto run = MakeRun(Input(QString::fromLatin1(c.setId), QString::fromUtf8(c.setName), c.lines));
        EXPECT_EQ(run->Run(), TRunOutcome::Stopped);
        EXPECT_EQ(Shown().last(), QString::fromUtf8(c.message));
        EXPECT_EQ(RunRows(), rowsBefore);
        EXPECT_EQ(Line(u"QLZT00"_sql, 8100101), u"1"_s);
    }
}

// Two patients of ward 301

TEST_F(UnitDoseRunTest, TwoPatientsShareOneSheetTheirLinesAreDispensedAndTheDetailSheetIsPrintedOnce)
{
    Stay(81011, u"R11"_s, {{8101101, 1001}});
    Stay(81012, u"R12"_s, {{8101201, 1001}});
    const double before = Stock(1001);
    // Yes confirms the run, Ok closes the result and No declines the summary print, matching the
    // three prompts checked below.
    Answer({PromptButton::Yes, PromptButton::Ok, PromptButton::No});

    auto run = MakeRun(Input(u"1"_s, u"长期口服"_s, {8101101, 8101201}));
    EXPECT_EQ(run->Run(), TRunOutcome::Dispensed);

    EXPECT_EQ(Shown(), QStringList({u"确认进行摆药?"_s, u"发药全部成功!共2个病人"_s, u"是否打印汇总摆药单？"_s}));
    // The run ends each number with a comma, hence SkipEmptyParts here and chopped(1) in tests
    // that expect a single sheet.
    const QStringList sheets = run->SheetNumbers.split(u',', Qt::SkipEmptyParts);
    ASSERT_EQ(sheets.size(), 1);
    const QString sheet = sheets[0];
    EXPECT_EQ(run->QuotedSheetList, u"'"_s + sheet + u"'"_s);
    // Seen from another connection: everything was committed.
    const QVariantMap id {{u"ID"_s, run->LastRunId}, {u"S"_s, sheet}};
    // The lowest and highest sheet number are both compared with the one sheet, which shows that
    // the two rows share it. The lowest remark is that of bed R11.
    EXPECT_EQ(Value(u"select count(*) || ':' || min(CKDH00) || ':' || max(CKDH00) || ':' || min(BZ0000) from YF_ZYFYJL "
                    "where ID0000 = :ID"_sql,
                  id),
        u"2:"_s + sheet + u":"_s + sheet + u":R11床 病人81011"_s);
    // Read from the left: type 03, pharmacy 402, ward 301, set 1, state 0, confirmed by 1011,
    // printed once, and a serial above zero, which the finishing step gives.
    EXPECT_EQ(Value(u"select CKLXBH || ':' || YFBMBH || ':' || CKBMBH || ':' || BYTJID || ':' || DJZT00 || ':' || "
                    "QRR000 || ':' || DYCS00 || ':' || (FYDLXH > 0) from YF_YPCKD0 where CKDH00 = :S"_sql,
                  id),
        u"03:402:301:1:0:1011:1:true"_s);
    for (int line : {8101101, 8101201}) {
        EXPECT_EQ(Line(u"QLZT00 || ':' || CKDH00 || ':' || FYR000"_sql, line), u"2:"_s + sheet + u":1011"_s);
    }
    // Two lines of 2 dose units at factor 1 take 4 from the stock, and the sheet's single line of
    // the drug shows the same 4.
    EXPECT_DOUBLE_EQ(before - Stock(1001), 4);
    EXPECT_EQ(Value(u"select CKSL00 from YF_YPCKMX where CKDH00 = :S and YPNM00 = 1001"_sql, id).toDouble(), 4);
    // Set 1: drug labels, the summary only when asked (answered No), the detail in layout "1".
    ASSERT_EQ(Reports(), QList<int>({16, 6}));
    // This is the second report, the detail. Its second argument is the layout and its third the
    // quoted sheet list.
    EXPECT_EQ(printed[1].args, QStringList({u"0"_s, u"1"_s, u"'"_s + sheet + u"'"_s, PrintMode, u"0"_s, {}, {}}));
    EXPECT_EQ(run->DispensedPatients, u"81011,81012,"_s);
    // The list is reloaded once for the run, not once for each patient.
    EXPECT_EQ(reloads, 1);
}

// The sheet's line of a drug holds the sum of the patient's request lines in its own unit (the first line's
// factor); the stock moves each line's dose units.
TEST_F(UnitDoseRunTest, ASheetLineOfADrugSumsThePatientsRequestLinesInItsOwnUnit)
{
    Stay(81771, u"R71"_s, {{8177101, 1001}, {8177102, 1001}, {8177103, 1002}});
    // Gives the second line of drug 1001 a factor of 3 while the first keeps 1, so that units and
    // dose units no longer agree.
    testDb->Exec(u"update YF_YZYPSQ set ZHL000 = 3 where YPQLPC = 8177102"_sql);
    const double before1001 = Stock(1001), before1002 = Stock(1002);
    Answer({PromptButton::Yes, PromptButton::Ok, PromptButton::No});

    auto run = MakeRun(Input(u"1"_s, u"长期口服"_s, {8177101, 8177102, 8177103}));
    ASSERT_EQ(run->Run(), TRunOutcome::Dispensed);

    // The amount follows the dose units: 2 + 2 of drug 1001 at 0.5 make 2.00, although the
    // quantity beside it is 8.
    const QVariantMap sheet {{u"S"_s, run->SheetNumbers.split(u',', Qt::SkipEmptyParts).value(0)}};
    // 2 at factor 1, and 2 at factor 3 counted as 6 of the line's unit; 0.5 a dose unit.
    EXPECT_EQ(Value(u"select string_agg(YPNM00 || ':' || ZHL000 || ':' || trim_scale(CKSL00) || ':' || CKJE00, ',' "
                    u"order by YPNM00) "
                    "from YF_YPCKMX where CKDH00 = :S"_sql,
                  sheet),
        u"1001:1:8:2.00,1002:1:2:1.00"_s);
    // The stock falls by 2 x 1 for the first line and 2 x 3 for the second, 8 in all; drug 1002
    // has one line and falls by 2.
    EXPECT_DOUBLE_EQ(before1001 - Stock(1001), 8);
    EXPECT_DOUBLE_EQ(before1002 - Stock(1002), 2);
    for (int line : {8177101, 8177102, 8177103})
        EXPECT_EQ(Line(u"QLZT00"_sql, line), u"2"_s);
}

TEST_F(UnitDoseRunTest, APatientShortOfStockKeepsHisLinesOpenAndIsNamedWithTheReason)
{
    Stay(81021, u"R21"_s, {{8102101, 1001}});
    Stay(81022, u"R22"_s, {{8102201, 1002}});
    // Lowers the 1000 of SetUp to 1, below the 2 units the line asks for. The stock is read after
    // this, so the last comparison shows that the refused patient took nothing.
    SetPharmacyStock(*testDb, 402, 1002, 1);
    const double before = Stock(1002);
    Answer({PromptButton::Yes, PromptButton::Ok, PromptButton::No});

    auto run = MakeRun(Input(u"1"_s, u"长期口服"_s, {8102101, 8102201}));
    // One dispensed patient is enough for this outcome; NoneDispensed is kept for runs in which
    // every patient was refused.
    EXPECT_EQ(run->Run(), TRunOutcome::Dispensed);

    const QString reason = Value(u"select FYSBYY from YF_ZYFYJL where ZYID00 = 81022"_sql);
    EXPECT_TRUE(reason.contains(u"库存不足"_s)) << reason.toStdString();
    EXPECT_EQ(Value(u"select count(*) from YF_ZYFYJL where ZYID00 = 81021 and FYSBYY is not null"_sql), u"0"_s);
    // The second prompt is the result box. It names the refused patient by bed and name, followed
    // by the same reason that was stored in his run row.
    EXPECT_EQ(Shown().value(1), u"成功发药1个病人;\r发药失败1个病人,如下:R22床 病人81022,"_s + reason + u"\r"_s);
    // The dash comes from coalesce: the line is open again and carries no sheet number.
    EXPECT_EQ(Line(u"QLZT00 || ':' || coalesce(CKDH00, '-')"_sql, 8102201), u"1:-"_s);
    EXPECT_EQ(Line(u"QLZT00"_sql, 8102101), u"2"_s);
    EXPECT_DOUBLE_EQ(Stock(1002), before);
    EXPECT_EQ(run->DispensedPatients, u"81021,"_s);
}

TEST_F(UnitDoseRunTest, TheListShowsWhyTheLastRunLeftAPatientsLinesOpen)
{
    Stay(81041, u"R41"_s, {{8104101, 1001}});
    Stay(81042, u"R42"_s, {{8104201, 1002}});
    SetPharmacyStock(*testDb, 402, 1002, 1);
    SysParam(u"YF_BQBYMRXX"_s, u"1"_s);
    auto* f = Open<TfrmYF_BQZYBY>();
    f->cbbBYTJ->setCurrentIndex(f->cbbBYTJ->findText(u"长期口服"_s));
    // Selects a tree node by its exact text and calls the click handler directly. It returns false
    // when there is no such node, so the test ends at the assertion with a clear message.
    const auto choose = [f](const QString& text) {
        TTreeNode* node = f->cxtwBYD->FindNode([&](TTreeNode* n) { return n->Text() == text; });
        if (node) {
            f->cxtwBYD->SetSelected(node);
            f->cxtwBYDClick();
        }
        return node != nullptr;
    };
    ASSERT_TRUE(choose(u"R42 病人81042 ZY81042"_s));
    f->btnXZClick();
    ASSERT_EQ(f->Selection.Lines(), QStringList {u"8104201"_s});
    // The window builds the run itself, so the printer is replaced through the window's own member
    // and not through MakeRun().
    f->RunPrinter.Report = [this](int report, const QStringList& args) { printed.push_back({report, args}); };
    // Two answers are enough because the only patient chosen is refused, and a run with nobody
    // dispensed does not reach the print questions.
    Answer({PromptButton::Yes, PromptButton::Ok});
    f->btnBYClick();
    const QString reason = Value(u"select FYSBYY from YF_ZYFYJL where ZYID00 = 81042"_sql);
    ASSERT_TRUE(reason.contains(u"库存不足"_s)) << reason.toStdString();
    // Tells a line that is not in the list from a listed line with an empty reason; the table
    // below expects both.
    const auto listedReason = [f](int line) {
        return f->QueryBYMX->Locate(u"YPQLPC"_s, {line}) ? f->QueryBYMX->FieldByName(u"FYSBYY"_s).AsString().trimmed()
                                                         : u"(not listed)"_s;
    };
    EXPECT_EQ(listedReason(8104201), reason) << "the list the run reloaded";

    // The refused line shows its reason at each level of the tree; a line the run did not take shows none.
    const struct
    {
        // A pointer to member lets each row name the radio button that switches the tree to its
        // level.
        QRadioButton* TfrmYF_BQZYBY::*button;
        QString node;
        QString refused; // 8104201
        QString other; // 8104101
    } levels[] = {
        {&TfrmYF_BQZYBY::RadioBtnBR, u"R42 病人81042 ZY81042"_s, reason, u"(not listed)"_s},
        {&TfrmYF_BQZYBY::RadioBtnBR, u"R41 病人81041 ZY81041"_s, u"(not listed)"_s, {}},
        {&TfrmYF_BQZYBY::RadioBtnWBYKS, u"内科"_s, reason, {}},
        {&TfrmYF_BQZYBY::RadioBtnWBYBQ, u"内科病区"_s, reason, {}},
    };
    // At patient level only the chosen patient's line is listed. At department and ward level both
    // lines are there, the refused one with its reason and the other with an empty one.
    for (const auto& level : levels) {
        SCOPED_TRACE(level.node.toStdString());
        // The old selection is dropped before the tree changes its level, so that each node is
        // chosen afresh.
        f->cxtwBYD->SetSelected(nullptr);
        (f->*level.button)->setChecked(true);
        f->ModeButtonClick();
        ASSERT_TRUE(choose(level.node));
        EXPECT_EQ(listedReason(8104201), level.refused);
        EXPECT_EQ(listedReason(8104101), level.other);
    }
}

TEST_F(UnitDoseRunTest, ARunWithEveryPatientRefusedSaysSoAndPrintsNothing)
{
    Stay(81031, u"R31"_s, {{8103101, 1002}});
    Stay(81032, u"R32"_s, {{8103201, 1002}});
    // With 1 in stock neither patient's 2 units can be met, so both are refused and the outcome is
    // NoneDispensed.
    SetPharmacyStock(*testDb, 402, 1002, 1);
    Answer({PromptButton::Yes, PromptButton::Ok});

    auto run = MakeRun(Input(u"1"_s, u"长期口服"_s, {8103101, 8103201}));
    EXPECT_EQ(run->Run(), TRunOutcome::NoneDispensed);

    const QString reason
        = Value(u"select max(FYSBYY) from YF_ZYFYJL where ID0000 = :ID"_sql, {{u"ID"_s, run->LastRunId}});
    // Each refused patient has a part of his own ending in a carriage return, in bed order, even
    // though the reasons are the same.
    EXPECT_EQ(Shown().value(1),
        u"发药全部失败!共2个病人:\rR31床 病人81031,"_s + reason + u"\rR32床 病人81032,"_s + reason + u"\r"_s);
    EXPECT_EQ(prompter.Log().back().request.kind, PromptKind::Warning);
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(pushed.isEmpty());
    // The run still holds the number it had taken, but no sheet header may be left under it when
    // nobody was dispensed.
    EXPECT_EQ(Value(u"select count(*) from YF_YPCKD0 where CKDH00 = :S"_sql,
                  {{u"S"_s, run->SheetNumbers.section(u',', 0, 0)}}),
        u"0"_s);
}

TEST_F(UnitDoseRunTest, RefusalsOfAGroupedSetNameTheirReasonOnceWhileCountingEveryPatient)
{
    QList<int> lines;
    // Ten stays, 81040 to 81049, each with one line from 8104000 to 8104009, all short of the same
    // drug.
    for (int i = 0; i < 10; ++i) {
        Stay(81040 + i, u"G"_s + QString::number(i), {{8104000 + i, 1002}});
        lines << 8104000 + i;
    }
    SetPharmacyStock(*testDb, 402, 1002, 1);
    // The parameter lists set 1, the set of this run. That turns the result text from one entry
    // for each patient into one for each different reason.
    SysParam(u"YF_SFBTSZYBRXX"_s, u"Y;1,4"_s);
    Answer({PromptButton::Yes, PromptButton::Ok});

    auto run = MakeRun(Input(u"1"_s, u"长期口服"_s, lines));
    EXPECT_EQ(run->Run(), TRunOutcome::NoneDispensed);

    const QVariantMap id {{u"ID"_s, run->LastRunId}};
    const QString reason = Value(u"select max(FYSBYY) from YF_ZYFYJL where ID0000 = :ID"_sql, id);
    // One distinct reason over ten rows: the reason is still stored for every patient, and only
    // the message is shortened.
    EXPECT_EQ(Value(u"select count(distinct FYSBYY) || ':' || count(*) from YF_ZYFYJL where ID0000 = :ID"_sql, id),
        u"1:10"_s);
    EXPECT_EQ(Shown().value(1), u"发药全部失败!共10个病人:\r"_s + reason + u"\r"_s);
}

TEST_F(UnitDoseRunTest, APharmacyListedForPatientSheetsGivesEveryPatientASheetOfHisOwn)
{
    Stay(81051, u"R51"_s, {{8105101, 1001}, {8105102, 1001}});
    Stay(81052, u"R52"_s, {{8105201, 1001}});
    // The two No answers belong to the summary question, which is asked once for each sheet and so
    // twice here.
    Answer({PromptButton::Yes, PromptButton::Ok, PromptButton::No, PromptButton::No});
    TUnitDoseRunInput in = Input(u"1"_s, u"长期口服"_s, {8105101, 8105102, 8105201});
    in.PerPatientSheets = true;

    auto run = MakeRun(in);
    EXPECT_EQ(run->Run(), TRunOutcome::Dispensed);

    const QStringList sheets = run->SheetNumbers.split(u',', Qt::SkipEmptyParts);
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_NE(sheets[0], sheets[1]);
    // The two lines of stay 81051 stay together on one sheet. With the line of stay 81052 the
    // range below covers three lines on two sheets.
    EXPECT_EQ(Line(u"CKDH00"_sql, 8105101), Line(u"CKDH00"_sql, 8105102));
    EXPECT_EQ(
        Value(u"select count(distinct CKDH00) from YF_YZYPSQ where YPQLPC between 8105101 and 8105201"_sql), u"2"_s);
    // The prints go sheet by sheet: labels and detail of the first, then labels and detail of the
    // second.
    EXPECT_EQ(Reports(), QList<int>({16, 6, 16, 6}));
}

TEST_F(UnitDoseRunTest, ADepartmentRunWithPatientSheetsNumbersItsRowsByTheirDepartment)
{
    Stay(81061, u"R61"_s, {{8106101, 1001}});
    Answer({PromptButton::Yes, PromptButton::Ok, PromptButton::No});
    // The set number is 1 as elsewhere; the department name given here goes with
    // DepartmentDispensing coming out as "1".
    TUnitDoseRunInput in = Input(u"1"_s, u"科室摆药"_s, {8106101});
    in.PerPatientSheets = true;

    auto run = MakeRun(in);
    EXPECT_EQ(run->Run(), TRunOutcome::Dispensed);

    EXPECT_EQ(run->DepartmentDispensing, u"1"_s);
    // The run row and the header must carry the same number. There is one sheet, so dropping the
    // final comma leaves it alone.
    EXPECT_EQ(Value(u"select CKDH00 from YF_ZYFYJL where YPQLPC = 8106101"_sql), run->SheetNumbers.chopped(1));
    EXPECT_EQ(Line(u"QLZT00"_sql, 8106101), u"2"_s);
}

// The sheet's workflow step

TEST_F(UnitDoseRunTest, TheSetsWorkflowVariantMovesTheNewSheet)
{
    struct Case
    {
        const char* variant;
        const char* state;
        const char* stamps; // TJR000:HDR000:FYR000:LYQRSJ
    };
    // Variant 4 takes the sheet straight to state 2 and stamps preparer, checker, issuer and time
    // together, while 5 stops at state 1 with the preparer alone. Variants 0 and 3 set a state
    // without any stamp.
    const Case cases[] = {
        {"0", "0", ":::"},
        {"3", "3", ":::"},
        {"4", "2", "1011:1011:1011:09:30:00"},
        {"5", "1", "1011:::"},
    };
    int line = 8107001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        prompter.Reset();
        printed.clear();
        // Set 4 is changed in the table before the run is built, so each pass works with its own
        // variant.
        testDb->Exec(u"update YF_BYTJ00 set SFBZLC = :V, HFRXX0 = '0', TJRXX0 = '0' where ID0000 = 4"_sql,
            {{u"V"_s, QString::fromLatin1(c.variant)}});
        Stay(line, u"V"_s + QString::number(line), {{line, 1001}});
        Answer({PromptButton::Yes, PromptButton::Ok, PromptButton::No});
        auto run = MakeRun(Input(u"4"_s, u"全院临时医嘱"_s, {line}));
        ASSERT_EQ(run->Run(), TRunOutcome::Dispensed);
        // The issuer is read only in state 2, so a value that column holds in another state does
        // not enter the comparison.
        EXPECT_EQ(
            Value(u"select DJZT00 || '|' || coalesce(TJR000::text, '') || ':' || coalesce(HDR000::text, '') || ':' "
                  "|| case when DJZT00 = '2' then coalesce(FYR000::text, '') else '' end || ':' || "
                  "coalesce(LYQRSJ, '') from YF_YPCKD0 where CKDH00 = :S"_sql,
                {{u"S"_s, run->SheetNumbers.chopped(1)}}),
            QString::fromLatin1(c.state) + u'|' + QString::fromLatin1(c.stamps));
        ++line;
    }
    // Puts the variant back, because other tests dispense with set 4 too.
    testDb->Exec(u"update YF_BYTJ00 set SFBZLC = '0' where ID0000 = 4"_sql);
}

TEST_F(UnitDoseRunTest, AStepIsStampedLaterByTheTimeTheOperatorTookSinceTheRunBegan)
{
    // No lines are needed, since the run is not started; only its start date and time matter to
    // ShiftStepTime().
    auto run = MakeRun(Input(u"1"_s, u"长期口服"_s, {}));
    run->RunDate = u"20310310"_s;
    // The 70 seconds are added to the clock's 09:30:00, which gives 09:31:10 and not the time
    // passed in.
    run->RunTime = u"09:29:00"_s;
    // The clock stands at 09:30:00; the checker confirmed 70 s after the start.
    EXPECT_EQ(run->ShiftStepTime(u"20310310"_s, u"09:30:10"_s, u"HH24:MI:SS"_s), u"09:31:10"_s);
    // Exactly one day after the start, so a whole day is added to 10 March and the date alone
    // comes out as 11 March.
    EXPECT_EQ(run->ShiftStepTime(u"20310311"_s, u"09:29:00"_s, u"YYYYMMDD"_s), u"20310311"_s);
}

// The automatic review

TEST_F(UnitDoseRunTest, TheAutomaticReviewStampsTheOrdersAFewSecondsEarlyAndKeepsThemWithTheRun)
{
    Stay(81081, u"R81"_s, {{8108101, 1001}});
    // Turns the reviewed line from Stay() back into one without a review, on the order as well as
    // on the request line. The date 20991231 counts as not reviewed, as the nvl conditions further
    // down show.
    testDb->Exec(u"update BQ_YPYZ00 set SFR000 = null, SFRQ00 = '20991231' where YZID00 = 8108101;"
                 "update YF_YZYPSQ set SHR000 = null, SHRQ00 = '20991231', SHSJ00 = null, SHBZ00 = '0' "
                 "where YPQLPC = 8108101"_sql);
    // The first Yes accepts the review and the second confirms the run; Ok closes the result and
    // No declines the summary.
    Answer({PromptButton::Yes, PromptButton::Yes, PromptButton::Ok, PromptButton::No});
    TUnitDoseRunInput in = Input(u"1"_s, u"长期口服"_s, {8108101});
    in.AutoReviewSetting = u"Y|Y"_s;

    auto run = MakeRun(in);
    EXPECT_EQ(run->Run(), TRunOutcome::Dispensed);

    EXPECT_EQ(Shown().value(0), u"有未审方的药品，是否确认审核医嘱"_s);
    // The distance in seconds from the pinned 09:30:00 back to the stamp. It is checked as a range
    // of 10 to 15 and not as one figure.
    const int seconds = Value(u"select extract(epoch from (timestamp '2031-03-10 09:30:00' - to_timestamp(SFRQ00 || "
                              "SFSJ00, 'YYYYMMDDHH24:MI:SS')::timestamp)) from BQ_YPYZ00 where YZID00 = 8108101"_sql)
                            .toDouble();
    EXPECT_GE(seconds, 10);
    EXPECT_LE(seconds, 15);
    // The review is stamped on the request line as well, with the operator 1011 as reviewer.
    EXPECT_EQ(Line(u"SHR000 || ':' || SHBZ00"_sql, 8108101), u"1011:1"_s);
    // The service fee is booked once, under the order's number.
    EXPECT_EQ(Value(u"select count(*) from ZY_FYMX00 where DJID00 = 8108101"_sql), u"1"_s);
}

TEST_F(UnitDoseRunTest, AFailingServiceFeeOrAnUnconfirmedRunLeavesNoReviewAndNoRunRecord)
{
    Stay(81091, u"R91"_s, {{8109101, 1001}});
    testDb->Exec(u"update BQ_YPYZ00 set SFR000 = null, SFRQ00 = '20991231' where YZID00 = 8109101;"
                 "update YF_YZYPSQ set SHRQ00 = '20991231', SHSJ00 = null where YPQLPC = 8109101"_sql);
    const QString rowsBefore = RunRows();
    TUnitDoseRunInput in = Input(u"1"_s, u"长期口服"_s, {8109101});
    in.AutoReviewSetting = u"Y|Y"_s;

    // Confirmation declined after the review: the review goes and the list is refreshed.
    Answer({PromptButton::Yes, PromptButton::No});
    EXPECT_EQ(MakeRun(in)->Run(), TRunOutcome::Stopped);
    // Refresh was called once, after the review was taken back.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(Value(u"select SFRQ00 from BQ_YPYZ00 where YZID00 = 8109101"_sql), u"20991231"_s);

    // No fee item: the fee, written after the confirmation, fails and the run stops before its record.
    prompter.Reset();
    // Without this item the fee cannot be priced, which makes the step after the confirmation
    // fail.
    testDb->Exec(u"delete from BM_TYZD00 where ZDMC00 = '药事服务费'"_sql);
    Answer({PromptButton::Yes, PromptButton::Yes, PromptButton::Ok});
    EXPECT_EQ(MakeRun(in)->Run(), TRunOutcome::Stopped);
    EXPECT_EQ(Shown().last(), u"未设置药事服务费收费项目，审方已撤销!"_s);
    // The message says that the review was withdrawn, and the order's date confirms it.
    EXPECT_EQ(Value(u"select SFRQ00 from BQ_YPYZ00 where YZID00 = 8109101"_sql), u"20991231"_s);
    EXPECT_EQ(RunRows(), rowsBefore);
    // Puts the deleted fee item back, since other tests with an automatic review expect the fee to
    // be charged.
    testDb->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, BH0001, MC0000, YXBZ00, XSXH00) values "
                 "('药事服务费', '6101', '1.50', '住院药事服务费', '1', 1)"_sql);
}

// The outside machine

TEST_F(UnitDoseRunTest, LinesMarkedForTheOutsideMachineEndHandedOverOrBackToNormal)
{
    // Each entry is a number, a dot and a name, with a bar between entries. The number in front of
    // the dot becomes the route of the lines.
    WardPackerNames = u"3.一号包药机|9.外部发药机"_s;
    machineOn = true;
    struct Case
    {
        int answer;
        const char* route;
    };
    // With the answer 0 the line ends on route 9, the machine picked; with -1 it ends at 0,
    // although it is dispensed in both cases.
    const Case cases[] = {{0, "9"}, {-1, "0"}};
    int line = 8110001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        prompter.Reset();
        packingEvents.clear();
        packingAnswer = c.answer;
        Stay(line, u"M"_s + QString::number(line), {{line, 1001}});
        // The machine is picked after the confirmation and before the result box, so its text is
        // queued between the two.
        prompter.PushButton(PromptButton::Yes);
        prompter.PushText(u"9.外部发药机"_s);
        Answer({PromptButton::Ok, PromptButton::No});
        auto run = MakeRun(Input(u"1"_s, u"长期口服"_s, {line}));
        ASSERT_EQ(run->Run(), TRunOutcome::Dispensed);
        EXPECT_EQ(run->PackingMachineNo, u"9"_s);
        // One event for the one sheet, sent whatever the answer turns out to be.
        EXPECT_EQ(packingEvents, QStringList({run->SheetNumbers.chopped(1)}));
        EXPECT_EQ(Line(u"BYTJ00"_sql, line), QString::fromLatin1(c.route));
        ++line;
    }
}

TEST_F(UnitDoseRunTest, AFailingSheetFinishEndsTheRunUnprintedUndoesItsPatientAndReleasesTheMarkedLines)
{
    WardPackerNames = u"9.外部发药机"_s;
    machineOn = true;
    Stay(81111, u"R111"_s, {{8111101, 1001}});
    // The trigger refuses the update that gives a sheet its serial, so dispensing succeeds and
    // only the finishing step fails. The text has the procedure's name in front and a star behind;
    // the user is shown only the words between them.
    testDb->Exec(u"create function yf_test_refuse_finish() returns trigger language plpgsql as $$ begin "
                 "raise exception 'SP_YF_BQFY00_CKQR:发药单确认失败!*'; end $$;"
                 "create trigger yf_test_refuse_finish before update of FYDLXH on YF_YPCKD0 for each row "
                 "execute function yf_test_refuse_finish()"_sql);
    prompter.PushButton(PromptButton::Yes);
    prompter.PushText(u"9.外部发药机"_s);
    Answer({PromptButton::Ok});

    auto run = MakeRun(Input(u"1"_s, u"长期口服"_s, {8111101}));
    const TRunOutcome outcome = run->Run();
    // Dropped straight after the run and before the checks, so that later sheets can take their
    // serials again.
    testDb->Exec(u"drop trigger yf_test_refuse_finish on YF_YPCKD0; drop function yf_test_refuse_finish()"_sql);

    // The only patient was undone with his sheet, so the run counts as one in which nobody was
    // dispensed.
    EXPECT_EQ(outcome, TRunOutcome::NoneDispensed);
    EXPECT_EQ(Shown().last(), u"发药单确认失败!"_s);
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(packingEvents.isEmpty());
    // The patient goes with the sheet he could not be finished on: his line is open and no longer marked.
    EXPECT_EQ(Line(u"QLZT00 || ':' || BYTJ00"_sql, 8111101), u"1:0"_s);
    EXPECT_EQ(Value(u"select count(*) from YF_YPCKD0 where CKDH00 = :S"_sql, {{u"S"_s, run->SheetNumbers.chopped(1)}}),
        u"0"_s);
    // Looks at the whole table and not just at this line: the mark 'a' must not remain anywhere
    // after the run.
    EXPECT_EQ(Value(u"select count(*) from YF_YZYPSQ where BYTJ00 = 'a'"_sql), u"0"_s);
}

// The packing hand-off

TEST_F(UnitDoseRunTest, AHandOffRoutesTheChosenLinesToTheMachineOrBackToManual)
{
    Stay(81121, u"R121"_s, {{8112101, 1001}, {8112102, 1001}});
    struct Case
    {
        const char* mode;
        const char* machines;
        const char* picked; // nullptr: nothing asked
        const char* route;
        const char* message;
    };
    // With machines listed, mode 1 asks for one and takes its number, and mode 2 goes to 0 without
    // asking. With no machines listed nothing is asked and the route is 1.
    const Case cases[] = {
        {"1", "3.一号包药机|9.外部发药机", "3.一号包药机", "3", "转包药成功!"},
        {"2", "3.一号包药机|9.外部发药机", nullptr, "0", "转手工成功!"},
        {"1", "", nullptr, "1", "转包药成功!"},
        {"0", "", nullptr, "1", "转包药成功!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        prompter.Reset();
        WardPackerNames = QString::fromUtf8(c.machines);
        TfrmYF_FDPLSPJ dialog(QString::fromLatin1(c.mode));
        // Only the first line is chosen, so the second must still be at route 0 after every case.
        dialog.ChosenLineIds = {u"8112101"_s};
        if (c.picked)
            prompter.PushText(QString::fromUtf8(c.picked));
        prompter.PushButton(PromptButton::Ok);
        dialog.btnQRClick();
        EXPECT_EQ(Shown().last(), QString::fromUtf8(c.message));
        // A case with a pick has two prompts, the choice and the message; the others have the
        // message alone.
        EXPECT_EQ(int(prompter.Log().size()), c.picked ? 2 : 1);
        EXPECT_EQ(Line(u"BYTJ00"_sql, 8112101), QString::fromLatin1(c.route));
        EXPECT_EQ(Line(u"BYTJ00"_sql, 8112102), u"0"_s);
        // The flag is set only by mode "0", although mode "1" shows the same success message.
        EXPECT_EQ(dialog.HandOffDone, QString::fromLatin1(c.mode) == u"0"_s);
    }
}

// The dialog offers the run's open tablet lines with every column filled from them: the route reads by hand
// until a packing machine has the line, the drug's code stands beside its name.
TEST_F(UnitDoseRunTest, TheHandOffDialogShowsEachLinesRouteAndDrugCode)
{
    Stay(81151, u"R151"_s, {{8115101, 1001}, {8115102, 1001}});
    // The second line is put on route 5 and the first is left as seeded. Run rows are copied in
    // under number 81151 because the dialog's query looks for its lines by run, and no run is
    // started here.
    testDb->Exec(u"update YF_YZYPSQ set BYTJ00 = '5' where YPQLPC = 8115102;"
                 "insert into YF_ZYFYJL (ID0000, YZID00, YYRQ00, YPQLPC, ZYID00) select 81151, YZID00, YYRQ00, YPQLPC,"
                 " ZYID00 from YF_YZYPSQ where YPQLPC in (8115101, 8115102)"_sql);
    TfrmYF_FDPLSPJ dialog(u"1"_s);
    ReopenQuery(dialog.QueryFDPLSPJ, PackingCandidatesSql(u"1"_s), {{u"ID0000"_s, 81151}});
    TDataGrid* grid = dialog.DBGridEhFDPLSPJ;
    ASSERT_EQ(dialog.QueryFDPLSPJ->RecordCount(), 2);
    QStringList shown;
    // Cells are found by field name, so the check does not depend on the order of the grid's
    // columns.
    for (int r = 0; r < 2; ++r)
        shown << grid->CellText(r, grid->ColumnIndexOfField(u"YZID00"_s)) + u' '
                + grid->CellText(r, grid->ColumnIndexOfField(u"BYTJMC"_s)) + u' '
                + grid->CellText(r, grid->ColumnIndexOfField(u"YPBM00"_s));
    EXPECT_EQ(shown, (QStringList {u"8115101 手工 X0001"_s, u"8115102 5号包药机 X0001"_s}));
}

TEST_F(UnitDoseRunTest, AHandOffThatFindsNoOpenLineShowsWhyAndKeepsTheDialogOpen)
{
    Stay(81131, u"R131"_s, {{8113101, 1001}});
    // Makes the line look dispensed, in state 2 and on a sheet, so that the hand-off finds nothing
    // it may change.
    testDb->Exec(u"update YF_YZYPSQ set QLZT00 = '2', CKDH00 = 'X' where YPQLPC = 8113101"_sql);
    TfrmYF_FDPLSPJ dialog(u"1"_s);
    // No line chosen: the dialog asks for one.
    prompter.PushButton(PromptButton::Ok);
    dialog.btnQRClick();
    EXPECT_EQ(Shown().last(), u"请选择单据,否则不能转手工或转包药机!"_s);

    dialog.ChosenLineIds = {u"8113101"_s};
    prompter.PushButton(PromptButton::Ok);
    dialog.btnQRClick();
    EXPECT_EQ(Shown().last(), u"选中的医嘱已摆药或已退回,不能转包药或转手工"_s);
    // A modal result of 0 means the dialog has not been closed, so the user can choose again.
    EXPECT_EQ(dialog.ModalResult(), 0);
    EXPECT_EQ(Line(u"BYTJ00"_sql, 8113101), u"0"_s);
    // The refused hand-off leaves no row of this order in the temporary table.
    EXPECT_EQ(Value(u"select count(*) from YF_YZYPSQ_TEMP where YZID00 = 8113101"_sql), u"0"_s);
}

TEST_F(UnitDoseRunTest, APackingSetIsOneThatTestsNonInjectionsWithoutBatchForItsOrderKind)
{
    // Two sets with the same form and batch conditions; they differ only in the order kind,
    // long-term for 8101 and temporary for 8102.
    testDb->Exec(u"insert into YF_BYTJMX (LSH000, BYTJID, ZB0000, GLMC00, SFFZ00, TJMC00) values "
                 "(8101, 8101, 0, '打印剂型', 'N', '非注射剂'), (8102, 8101, 0, '配送批次', 'N', '批次'),"
                 "(8103, 8101, 0, '医嘱属性', 'N', '长期医嘱'), (8104, 8102, 0, '打印剂型', 'N', '非注射剂'),"
                 "(8105, 8102, 0, '配送批次', 'N', '批次'), (8106, 8102, 0, '医嘱属性', 'N', '临时医嘱')"_sql);
    // Kind "0" matches the long-term set and "1" the temporary one. Each set is refused for the
    // other kind, and an empty set number is no packing set at all.
    EXPECT_TRUE(IsPackingConditionSet(u"8101"_s, u"0"_s));
    EXPECT_FALSE(IsPackingConditionSet(u"8101"_s, u"1"_s));
    EXPECT_TRUE(IsPackingConditionSet(u"8102"_s, u"1"_s));
    EXPECT_FALSE(IsPackingConditionSet(u"8102"_s, u"0"_s));
    EXPECT_FALSE(IsPackingConditionSet({}, u"0"_s));
}

// Prints after the run

TEST_F(UnitDoseRunTest, ThePrintSwitchesOfTheSetDecideTheReportsAndEveryPrintedSheetIsCounted)
{
    Stay(81141, u"R141"_s, {{8114101, 1001}});
    Answer({PromptButton::Yes, PromptButton::Ok, PromptButton::No});
    auto run = MakeRun(Input(u"4"_s, u"全院临时医嘱"_s, {8114101}));
    ASSERT_EQ(run->Run(), TRunOutcome::Dispensed);
    const QString sheet = run->SheetNumbers.chopped(1);
    struct Case
    {
        const char* switches; // DYHZ00 TSDYHZ DYMX00 TSDYMX MXDYHZ DYLSH0 DYYPBQ, '-' for empty
        QList<PromptButton> answers;
        QList<int> reports;
        const char* layout; // of report 6
        bool counted = true;
    };
    // For a summary or a detail sheet, 0 in the ask column prints at once and 1 asks first; an
    // empty ask column for the summary prints nothing. The two switches at the end bring reports
    // 12 and 16.
    const Case cases[] = {
        {"N-N--NN", {}, {}, nullptr, false},
        {"Y0N--NN", {}, {7}, nullptr},
        {"Y1N--NN", {PromptButton::Yes}, {7}, nullptr},
        {"Y1N--NN", {PromptButton::No}, {}, nullptr},
        {"Y-N--NN", {}, {}, nullptr},
        {"NNY02NN", {}, {6}, "2"},
        {"NNY11NN", {PromptButton::Yes}, {6}, "1"},
        {"NNY1-NN", {PromptButton::No}, {}, nullptr},
        {"NNN--YY", {}, {12, 16}, nullptr},
    };
    // Starts at 1 because the run above has already printed this sheet once.
    int count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        prompter.Reset();
        printed.clear();
        const QString s = QString::fromLatin1(c.switches);
        // A dash becomes a null in the column, which is not the same as "N" or "0".
        auto sw = [&](int i) { return s[i] == u'-' ? QVariant() : QVariant(QString(s[i])); };
        testDb->Exec(u"update YF_BYTJ00 set DYHZ00 = :A, TSDYHZ = :B, DYMX00 = :C, TSDYMX = :D, MXDYHZ = :E, "
                     "DYLSH0 = :F, DYYPBQ = :G where ID0000 = 4"_sql,
            {{u"A"_s, sw(0)}, {u"B"_s, sw(1)}, {u"C"_s, sw(2)}, {u"D"_s, sw(3)}, {u"E"_s, sw(4)}, {u"F"_s, sw(5)},
                {u"G"_s, sw(6)}});
        for (PromptButton b : c.answers)
            prompter.PushButton(b);
        // The same run prints again in every case and follows the switches just written to the
        // table.
        run->PrintDispensingSheets();
        EXPECT_EQ(Reports(), c.reports);
        if (c.layout) {
            ASSERT_FALSE(printed.empty());
            EXPECT_EQ(printed.back().args.value(1), QString::fromLatin1(c.layout));
        }
        // Only the first case, with every print switched off, leaves the count alone. A case that
        // prints nothing because the answer was No or the ask column is empty still raises it by
        // one.
        count += c.counted;
        EXPECT_EQ(Value(u"select DYCS00 from YF_YPCKD0 where CKDH00 = :S"_sql, {{u"S"_s, sheet}}).toInt(), count);
    }
}

TEST_F(UnitDoseRunTest, ASheetOnlyOfMachinePackedLinesPrintsNothingAndIsNotCounted)
{
    Stay(81241, u"R241"_s, {{8124101, 1001}});
    Answer({PromptButton::Yes, PromptButton::Ok, PromptButton::No});
    TUnitDoseRunInput in = Input(u"1"_s, u"长期口服"_s, {8124101});
    in.PackingButtonsEnabled = true;
    auto run = MakeRun(in);
    ASSERT_EQ(run->Run(), TRunOutcome::Dispensed);
    const QString sheet = run->SheetNumbers.chopped(1);
    // The line goes to the machine only after the run has printed, so the sheet already counts one
    // print. The second printing finds nothing to print by hand and leaves the count at 1.
    testDb->Exec(u"update YF_YZYPSQ set BYTJ00 = '1' where YPQLPC = 8124101"_sql);
    printed.clear();

    run->PrintDispensingSheets();

    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(Value(u"select DYCS00 from YF_YPCKD0 where CKDH00 = :S"_sql, {{u"S"_s, sheet}}), u"1"_s);
}

TEST_F(UnitDoseRunTest, EveryPrintedReportIsFollowedByThePause)
{
    Stay(81161, u"R161"_s, {{8116101, 1001}});
    // Sets a pause of 500 ms. Three reports follow, the summary among them because the last answer
    // is Yes, so the recorded total is 3 x 500 = 1500.
    SysParam(u"YF_BYDJDYTDSJ"_s, u"500"_s);
    Answer({PromptButton::Yes, PromptButton::Ok, PromptButton::Yes});
    auto run = MakeRun(Input(u"1"_s, u"长期口服"_s, {8116101}));
    ASSERT_EQ(run->Run(), TRunOutcome::Dispensed);
    EXPECT_EQ(Reports(), QList<int>({16, 7, 6}));
    EXPECT_EQ(paused, 1500);
}

TEST_F(UnitDoseRunTest, ThePrintsShowTheirProgressRowUntilTheyEndAlsoAfterAnError)
{
    Stay(81651, u"R651"_s, {{8165101, 1001}});
    Answer({PromptButton::Yes, PromptButton::Ok, PromptButton::Yes});
    auto run = MakeRun(Input(u"1"_s, u"长期口服"_s, {8165101}));
    // What the progress window shows while each report prints.
    QStringList shown;
    // Reads the third column of every row in the progress window and joins the rows with a bar, so
    // a second row would show up in the compared text.
    auto progress = [&shown] {
        QStringList rows;
        QTableWidget* list = FrmProcessMan()->cxgrdtblvwProcessList;
        for (int r = 0; r < list->rowCount(); ++r)
            rows << (list->item(r, 2) ? list->item(r, 2)->text() : QString());
        shown << rows.join(u'|');
    };
    // Replaces the recorder from MakeRun() with one that looks at the progress window first and
    // still records the report.
    run->Printer.Report = [&](int report, const QStringList& args) {
        progress();
        printed.push_back({report, args});
    };
    ASSERT_EQ(run->Run(), TRunOutcome::Dispensed);
    ASSERT_EQ(Reports(), QList<int>({16, 7, 6}));
    // The same single row is seen at each of the three reports, and it is gone once the run has
    // ended.
    EXPECT_EQ(shown, QStringList(3, u"正在批量打印相关单据,请耐心等待......"_s));
    EXPECT_EQ(FrmProcessMan()->RowCount(), 0);

    // The error has to reach the caller, and the progress row must be removed on that way out too.
    run->Printer.Report = [](int, const QStringList&) { throw DbError(DbError::Kind::Statement, u"打印失败"_s); };
    EXPECT_THROW(run->PrintDispensingSheets(), DbError);
    EXPECT_EQ(FrmProcessMan()->RowCount(), 0);
}

// Borrowed-stock returns

TEST_F(UnitDoseRunTest, TheIssuedQuantityTypedDecidesWhatIsGivenBackAndDeposited)
{
    struct Case
    {
        double typed;
        double issued, back, kept;
        const char* message;
    };
    // Of 5 requested, what is not issued first pays the debt of 4 and only then goes on deposit.
    // Typing 3 leaves 2, all given back; typing 0 leaves 5, so 4 go back and 1 is kept. A negative
    // or too large figure brings a message and the issued quantity becomes the full 5.
    const Case cases[] = {
        {3, 3, 2, 0, ""},
        {0, 0, 4, 1, ""},
        {5, 5, 0, 0, ""},
        {-1, 5, 0, 0, "\"实发数量\"不允许为负数！"},
        {6, 5, 0, 0, "\"实发数量\"不允许超过\"请领数量\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TBorrowReturnRow row;
        row.Requested = 5;
        row.Borrowed = 4;
        EXPECT_EQ(ApplyIssuedQuantity(row, c.typed), QString::fromUtf8(c.message));
        EXPECT_DOUBLE_EQ(row.Issued, c.issued);
        EXPECT_DOUBLE_EQ(row.GivenBack, c.back);
        EXPECT_DOUBLE_EQ(row.Deposited, c.kept);
        // The row is marked as changed after a refused figure as well.
        EXPECT_EQ(row.Changed, u"Y"_s);
    }
}

TEST_F(UnitDoseRunTest, TheReturnsOfARunAreBookedAgainstTheWardsBalanceAndCommitted)
{
    // Ward 301 owes 4 capsules of 1001 and may keep 10 on deposit; the run issues 5.
    Stay(81171, u"R171"_s, {{8117101, 1001}});
    // Raises the seeded 2 units to 5, so the request covers the debt of 4 with 1 left over.
    testDb->Exec(u"update YF_YZYPSQ set YPZSL0 = 5 where YPQLPC = 8117101"_sql);
    SysParam(u"YF_ZYBYZDJCGH"_s, u"Y"_s);
    Answer({PromptButton::Yes, PromptButton::Ok});
    auto run = MakeRun(Input(u"1"_s, u"长期口服"_s, {8117101}));
    ASSERT_EQ(run->Run(), TRunOutcome::Dispensed);

    Sql sql;
    QVariantMap params;
    // Hands out the statement and its parameters separately, and the test binds them one by one as
    // a caller has to.
    ASSERT_TRUE(run->BorrowReturnsSql(sql, params));
    Query rows(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        rows.ParamByName(it.key()).SetValue(it.value());
    rows.Open();
    ASSERT_EQ(rows.RecordCount(), 1);
    TBorrowReturnRow row;
    row.Ward = rows.FieldByName(u"BQBMBH"_s).AsString();
    row.Drug = rows.FieldByName(u"YPNM00"_s).AsString();
    row.Factor = rows.FieldByName(u"ZHL000"_s).AsString();
    row.Requested = rows.FieldByName(u"QLSL00"_s).AsFloat();
    row.Borrowed = rows.FieldByName(u"JYSL00"_s).AsFloat();
    EXPECT_DOUBLE_EQ(row.Requested, 5);
    EXPECT_DOUBLE_EQ(row.Borrowed, 4);
    // As loaded: the debt first, then the deposit up to the ceiling, nothing left to issue.
    EXPECT_DOUBLE_EQ(rows.FieldByName(u"GHSL00"_s).AsFloat(), 4);
    EXPECT_DOUBLE_EQ(rows.FieldByName(u"JCSL00"_s).AsFloat(), 1);
    EXPECT_DOUBLE_EQ(rows.FieldByName(u"SFSL00"_s).AsFloat(), 0);
    rows.Close();

    // With 3 issued, 2 of the 5 are given back and nothing is deposited.
    ApplyIssuedQuantity(row, 3);
    QString message, detail;
    // The save answers -1 when it succeeded and 0 when it refused.
    EXPECT_EQ(SaveBorrowReturns({row}, run->QuotedSheetList, message, detail), -1) << message.toStdString();
    // The debt of 4 less the 2 given back leaves 2 owed, and the deposit stays at 0.
    EXPECT_EQ(Value(u"select JYZSL0 || ':' || JCZSL0 from YF_KSJYHZ where YFBMBH = 402 and KSBMBH = 301 and "
                    "YPNM00 = 1001"_sql),
        u"2:0"_s);

    // A row that does not add up is refused and nothing of the save is kept.
    row.GivenBack = 5;
    EXPECT_EQ(SaveBorrowReturns({row}, run->QuotedSheetList, message, detail), 0);
    EXPECT_TRUE(message.contains(u"请领数量"_s)) << message.toStdString();
    EXPECT_EQ(Value(u"select JYZSL0 from YF_KSJYHZ where YFBMBH = 402 and KSBMBH = 301 and YPNM00 = 1001"_sql), u"2"_s);
    // Puts the ward's debt back to 4 for whatever reads this balance next.
    testDb->Exec(u"update YF_KSJYHZ set JYZSL0 = 4 where YFBMBH = 402 and KSBMBH = 301 and YPNM00 = 1001"_sql);
}

// The push of settled discharge patients

TEST_F(UnitDoseRunTest, ASettledDischargeStayWithNothingOpenIsPushedToTheOutsideSystem)
{
    StartServer();
    Dict(u"床边结算参数设置"_s, u"open_yf"_s, u"1"_s);
    Stay(81181, u"R181"_s, {{8118101, 1001}});
    Stay(81182, u"R182"_s, {{8118201, 1001}});
    // Only stay 81181 gets this date, so 81182 should be left out although both are dispensed in
    // the same run.
    testDb->Exec(u"update ZY_BRXXB0 set CYDJRQ = '20310310' where ZYID00 = 81181"_sql);
    Answer({PromptButton::Yes, PromptButton::Ok, PromptButton::No});
    auto run = MakeRun(Input(u"1"_s, u"长期口服"_s, {8118101, 8118201}));
    // Puts the default push back in place of the recorder, so the events really go to the test
    // server.
    run->Outside.PushPatientInfo = TUnitDoseOutside::Default().PushPatientInfo;
    ASSERT_EQ(run->Run(), TRunOutcome::Dispensed);
    // Set 1 is no discharge set: nobody is pushed.
    EXPECT_TRUE(server->ReceivedEvents().isEmpty());

    // Adds the discharge medication condition to set 1, which makes it count as a discharge set.
    // The row is deleted right after the push because many tests use set 1.
    testDb->Exec(u"insert into YF_BYTJMX (LSH000, BYTJID, ZB0000, GLMC00, SFFZ00, TJMC00) values "
                 "(8110, 1, 1, '医嘱属性', 'N', '出院带药')"_sql);
    run->PushSettledPatients(run->DispensedPatients);
    testDb->Exec(u"delete from YF_BYTJMX where LSH000 = 8110"_sql);
    ClearDict(u"床边结算参数设置"_s);

    const QList<QJsonObject> received = server->Received();
    // One event for two stays: 81182 was dispensed too but was not marked as settled.
    ASSERT_EQ(received.size(), 1) << Shown().join(u"|"_s).toStdString();
    EXPECT_EQ(received[0].value(u"eventid"_s).toString(), u"YF00_FYH0_0010"_s);
    EXPECT_TRUE(QJsonDocument(received[0]).toJson().contains("81181"));
}

// Two workstations

TEST_F(UnitDoseRunTest, TwoRunsOverOneWardAtOnceDispenseEveryLineOnceAndMoveTheStockOnce)
{
    Stay(81191, u"R191"_s, {{8119101, 1001}});
    Stay(81192, u"R192"_s, {{8119201, 1001}});
    const double before = Stock(1001);
    // The other workstation holds the ward's lines in its open dispensing call, and commits a moment
    // after this run has begun to wait for them. Its connection lives on its own thread.
    std::promise<bool> holding;
    // The main thread waits on this until the other thread has its locks, so the order of the two
    // runs does not depend on chance.
    std::future<bool> held = holding.get_future();
    std::thread other([&] {
        // told remembers whether the promise was already answered. Setting it twice would throw,
        // and not setting it after an early error would leave the main thread without the thread's
        // own answer.
        bool ok = false, told = false;
        try {
            auto db = testDb->Connect();
            db->StartTransaction();
            db->Execute(u"insert into YF_ZYFYJL (ID0000, CKDH00, YZID00, YYRQ00, BQBMBH, CZY000, ZYID00, YPQLPC, "
                        "DQKS00) select 990001, 'W2', YZID00, YYRQ00, BQBMBH, 1012, ZYID00, YPQLPC, DQKS00 from "
                        "YF_YZYPSQ where YPQLPC in (8119101, 8119201)"_sql);
            ok = true;
            for (const char* stay : {"81191", "81192"}) {
                StoredProc call(u"SP_YF_BQFY00"_s, db.get());
                call.Prepare();
                call.ParamByName(u"PBCFYID"_s).SetAsString(u"990001"_s);
                call.ParamByName(u"PZYID00"_s).SetAsString(QString::fromLatin1(stay));
                call.ParamByName(u"PYFBMBH"_s).SetAsString(u"402"_s);
                call.ParamByName(u"PBQBMBH"_s).SetAsString(u"301"_s);
                call.ParamByName(u"PLYRBH0"_s).SetAsString({});
                call.ParamByName(u"PCZY000"_s).SetAsString(u"1012"_s);
                call.ParamByName(u"PCZYKS0"_s).SetAsString(u"402"_s);
                // Keeps the procedure from committing, so the rows stay locked by this transaction
                // until the Commit() further down.
                call.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
                call.ExecProc();
                ok = ok && call.ParamByName(u"PZXCGBZ"_s).AsString() == u"1"_s;
            }
            holding.set_value(ok);
            told = true;
            // The locks are held for another 800 ms after the signal, which gives the main thread
            // time to start its run and wait for them.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            db->Commit();
        } catch (const std::exception&) {
            if (!told)
                holding.set_value(false);
        }
    });
    if (!held.get()) {
        // FAIL() returns from the test, and destroying a thread that was not joined would end the
        // whole program.
        other.join();
        FAIL() << "the other workstation could not dispense";
    }
    Answer({PromptButton::Yes, PromptButton::Ok});
    auto run = MakeRun(Input(u"1"_s, u"长期口服"_s, {8119101, 8119201}));
    const TRunOutcome outcome = run->Run();
    other.join();

    EXPECT_EQ(outcome, TRunOutcome::NoneDispensed);
    EXPECT_EQ(Value(u"select string_agg(distinct CKDH00, ',') from YF_YZYPSQ where YPQLPC in (8119101, 8119201)"_sql),
        u"W2"_s);
    // Two lines of 2 units were dispensed by the other workstation alone; a second dispensing
    // would have made it 8.
    EXPECT_DOUBLE_EQ(before - Stock(1001), 4);
    // Both patients are refused for the same reason.
    EXPECT_EQ(
        Value(u"select count(distinct FYSBYY) from YF_ZYFYJL where ID0000 = :ID"_sql, {{u"ID"_s, run->LastRunId}}),
        u"1"_s);
}

TEST_F(UnitDoseRunTest, AnotherWorkstationIsNotHeldUpWhileTheRunWaitsForAnAnswer)
{
    // A narcotic collector: staff 8102 of an anaesthesia department.
    testDb->Exec(u"insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, FYBZ00) values (8190, '麻醉科', '0', '0')"_sql);
    testDb->Exec(u"insert into BM_YGBM00(YGBH00,ZWXM00,BMBH00,XKH000,YHKL00,CZBZ00) values (8102,'孙麻醉',8190,'MZ82',"
                 ":HASH,1)"_sql,
        {{u"HASH"_s, StaffPasswordHash(*testDb, 8102, u"pw82"_s)}});
    struct Case
    {
        const char* narcoticSets;
        const char* waitsOn; // the confirmation, or the collector's identity check
    };
    // The parameter decides which question the run stops at: the plain confirmation, or the
    // sign-in of the collector when the set is named.
    const Case cases[] = {{"N", "确认进行摆药?"}, {"Y,长期口服", "领药人"}};
    int line = 8123901;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.narcoticSets);
        prompter.Reset();
        SysParam(u"YF_DMYPBYSFQR"_s, QString::fromUtf8(c.narcoticSets));
        Stay(line, u"W"_s + QString::number(line), {{line, 1001}});
        const QVariantMap order {{u"Q"_s, line}};
        testDb->Exec(u"update BQ_YPYZ00 set SFR000 = null, SFRQ00 = '20991231' where YZID00 = :Q"_sql, order);
        testDb->Exec(u"update YF_YZYPSQ set SHR000 = null, SHRQ00 = '20991231', SHSJ00 = null, SHBZ00 = '0' where "
                     "YPQLPC = :Q"_sql,
            order);
        // While the question is up, the pharmacist at the other workstation reviews the same order.
        QString otherFailed = u"not asked"_s;
        const QString waitsOn = QString::fromUtf8(c.waitsOn);
        PromptWithStep asking(
            prompter, [&](const PromptRequest& r) { return r.text == waitsOn; },
            [&] {
                otherFailed.clear();
                try {
                    auto other = testDb->Connect();
                    Transaction tx(other.get());
                    // The step runs on the same thread as the run, so waiting for a lock the run
                    // holds would never end. The limit turns such a wait into an error after one
                    // second, and the test reports it.
                    other->Execute(u"set local lock_timeout = '1s'"_sql);
                    other->Execute(
                        u"update BQ_YPYZ00 set SFR000 = 1012, SFRQ00 = '20310310', SFSJ00 = '09:20:00' where "
                        "YZID00 = :Q and nvl(SFRQ00,'20991231')='20991231'"_sql,
                        order);
                    other->Execute(
                        u"update YF_YZYPSQ set SHR000 = 1012, SHRQ00 = '20310310', SHSJ00 = '09:20:00', SHBZ00 "
                        "= '1' where YZID00 = :Q and nvl(SHRQ00,'20991231')='20991231'"_sql,
                        order);
                    tx.Commit();
                } catch (const DbError& e) {
                    otherFailed = e.Message();
                }
            });
        SetPromptService(&asking);
        // The question about orders without a review comes first, before the one at which the
        // other workstation steps in.
        prompter.PushButton(PromptButton::Yes); // 有未审方的药品
        if (waitsOn == u"领药人"_s)
            prompter.Push({PromptButton::Ok, u"mz82"_s, -1, u"pw82"_s});
        else
            prompter.PushButton(PromptButton::Yes);
        TUnitDoseRunInput in = Input(u"1"_s, u"长期口服"_s, {line});
        in.AutoReviewSetting = u"Y|Y"_s;
        const TRunOutcome outcome = MakeRun(in)->Run();
        // The wrapper lives only for this pass of the loop, so the usual prompter has to be back
        // in place before it goes.
        SetPromptService(&prompter);

        EXPECT_EQ(otherFailed, QString());
        EXPECT_EQ(outcome, TRunOutcome::Dispensed);
        // The run looked again after the answer: the other's review stands, the fee is charged once.
        EXPECT_EQ(
            Value(u"select SFR000 || ':' || SFSJ00 from BQ_YPYZ00 where YZID00 = :Q"_sql, order), u"1012:09:20:00"_s);
        // The line keeps the other workstation's reviewer 1012 and is still dispensed by this run.
        EXPECT_EQ(Line(u"SHR000 || ':' || QLZT00"_sql, line), u"1012:2"_s);
        EXPECT_EQ(Value(u"select count(*) from ZY_FYMX00 where DJID00 = :Q"_sql, order), u"1"_s);
        ++line;
    }
}

// A run cut off part-way

TEST_F(UnitDoseRunTest, ARunCutOffPartWayLeavesEverySheetItDispensedOntoFinishedAndARerunFinishesOnlyItsOwn)
{
    // Set 4 hands its sheets out at once with the operator as checker; the lookup names the preparer.
    testDb->Exec(u"update YF_BYTJ00 set SFBZLC = '4', HFRXX0 = '1', TJRXX0 = '0' where ID0000 = 4"_sql);
    SysParam(u"YF_MZYFBQFYTJRQR"_s, u"Y|402"_s);
    struct Case
    {
        bool killed; // the connection dies; otherwise the program stops at the error box
        bool perPatient;
    };
    // Covers a lost connection with one sheet for the ward and with one for each patient, and a
    // stopped program with a ward sheet.
    const Case cases[] = {{true, false}, {true, true}, {false, false}};
    int stay = 81220;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.killed ? "killed" : "failed") + (c.perPatient ? " per patient" : " per ward"));
        prompter.Reset();
        QList<int> lines;
        for (const QString& bed : {u"C1"_s, u"C2"_s, u"CUT"_s}) {
            ++stay;
            Stay(stay, bed, {{stay * 100 + 1, 1001}});
            lines << stay * 100 + 1;
        }
        // The third patient's dispensing is where the run is cut off.
        testDb->Exec(c.killed
                // Ends the session as the owner: no workstation signals a backend.
                ? u"create function yf_test_cut_run() returns trigger language plpgsql security definer as $$ begin "
                  "perform pg_terminate_backend(pg_backend_pid()); perform pg_sleep(5); return new; end $$"_sql
                : u"create function yf_test_cut_run() returns trigger language plpgsql as $$ begin "
                  "raise exception 'SP_YF_BQFY00:发药中断!*'; end $$"_sql);
        // Fires when the line of bed CUT is set to dispensed, by which time the first two patients
        // have been dealt with.
        testDb->Exec(u"create trigger yf_test_cut_run before update on YF_YZYPSQ for each row when (new.CH0000 = "
                     "'CUT' and new.QLZT00 = '2') execute function yf_test_cut_run()"_sql);
        // The run gets a connection of its own, because the trigger may kill it while the test
        // still needs its own connection for the checks.
        std::unique_ptr<Database> workstation = testDb->Connect();
        delete DLLDM;
        DLLDM = new TDLLDM(workstation.get());
        SetDefaultDatabase(workstation.get());
        PromptWithStep stopping(
            prompter, [](const PromptRequest& r) { return r.kind == PromptKind::Error; },
            [&] {
                // Throwing from the error box leaves Run() at that point, as if the program had
                // ended there. With a killed connection the step does nothing and the run ends by
                // itself, which is why stopped must be the opposite of killed.
                if (!c.killed)
                    throw std::runtime_error("the program stopped");
            });
        SetPromptService(&stopping);
        prompter.PushButton(PromptButton::Yes);
        preparer = u"1012"_s;
        TUnitDoseRunInput in = Input(u"4"_s, u"全院临时医嘱"_s, lines);
        in.PerPatientSheets = c.perPatient;
        bool stopped = false;
        try {
            MakeRun(in)->Run();
        } catch (const std::runtime_error&) {
            stopped = true;
        }
        SetPromptService(&prompter);
        // The data module and the default database point at the workstation's connection, so both
        // are moved back before that connection is closed.
        delete DLLDM;
        DLLDM = new TDLLDM(connection);
        SetDefaultDatabase(connection);
        workstation.reset();
        // Comes after the workstation is closed: dropping a trigger needs an exclusive lock on the
        // table, which an open transaction of that session could hold up.
        testDb->Exec(u"drop trigger yf_test_cut_run on YF_YZYPSQ; drop function yf_test_cut_run()"_sql);
        EXPECT_EQ(stopped, !c.killed);

        // The first two patients are dispensed; each sheet they went onto is finished and handed out.
        const QVariantMap done {{u"A"_s, lines[0]}, {u"B"_s, lines[1]}, {u"C"_s, lines[2]}};
        // Reads "221": two lines dispensed and the third still open.
        EXPECT_EQ(
            Value(
                u"select string_agg(QLZT00, '' order by YPQLPC) from YF_YZYPSQ where YPQLPC in (:A, :B, :C)"_sql, done),
            u"221"_s);
        const Sql sheetsOfFirstTwo = u" from YF_YPCKD0 where CKDH00 in (select CKDH00 from YF_YZYPSQ where YPQLPC in "
                                     "(:A, :B))"_sql;
        // Counts the finished sheets against all sheets of the first two patients. One sheet for
        // the ward gives 1/1 and one for each patient gives 2/2.
        const QString finished = Value(
            u"select count(*) filter (where FYDLXH is not null and TJR000 = 1012 and HDR000 = 1011 and DJZT00 = "
            "'2') || '/' || count(*)"_sql
                + sheetsOfFirstTwo,
            done);
        EXPECT_EQ(finished, c.perPatient ? u"2/2"_s : u"1/1"_s);
        // A snapshot of serial, preparer, checker and state with a dash for each null, taken
        // before and after the rerun to show that these sheets were not touched.
        const Sql stamps = u"select string_agg(CKDH00 || ':' || coalesce(FYDLXH::text, '-') || ':' || "
                           "coalesce(TJR000::text, '-') || ':' || coalesce(HDR000::text, '-') || ':' || DJZT00, ',' "
                           "order by CKDH00)"_sql;
        const QString before = Value(stamps + sheetsOfFirstTwo, done);

        // The rerun with another preparer finishes its own new sheet and leaves those as they are.
        prompter.Reset();
        prompter.PushButton(PromptButton::Yes);
        // A different preparer makes it visible which run stamped a sheet: 1012 must stay on the
        // old ones and 1013 appear on the new one.
        preparer = u"1013"_s;
        TUnitDoseRunInput again = Input(u"4"_s, u"全院临时医嘱"_s, {lines[2]});
        again.PerPatientSheets = c.perPatient;
        auto rerun = MakeRun(again);
        EXPECT_EQ(rerun->Run(), TRunOutcome::Dispensed);
        EXPECT_EQ(Value(stamps + sheetsOfFirstTwo, done), before);
        EXPECT_EQ(Value(u"select count(*) from YF_YPCKD0 where CKDH00 = :S and FYDLXH is not null and TJR000 = 1013 "
                        "and HDR000 = 1011 and DJZT00 = '2'"_sql,
                      {{u"S"_s, rerun->SheetNumbers.chopped(1)}}),
            u"1"_s);
        // Every sheet of the day took a serial of its own, once.
        EXPECT_EQ(Value(u"select count(FYDLXH) - count(distinct FYDLXH) from YF_YPCKD0 where YFBMBH = 402 and CKLXBH = "
                        "'03' and QRRQ00 = '20310310'"_sql),
            u"0"_s);
    }
    // Set 4 goes back to its plain workflow for the other tests.
    testDb->Exec(u"update YF_BYTJ00 set SFBZLC = '0', HFRXX0 = '0' where ID0000 = 4"_sql);
}

// The window's button

TEST_F(UnitDoseRunTest, TheRunButtonDispensesTheChosenPatientsLinesAndReloadsTheList)
{
    Stay(81201, u"R201"_s, {{8120101, 1001}, {8120102, 1002}, {8120103, 1001}});
    // A temporary order of the patient is no line of the long-term set.
    testDb->Exec(u"update YF_YZYPSQ set CLBZ00 = '1' where YPQLPC = 8120103"_sql);
    // Switches on the notice about the patient's lines outside the chosen set, which the last Ok
    // answers.
    Dict(u"未摆药药品提示"_s, u"0"_s, u"口服"_s);
    SysParam(u"YF_BQBYMRXX"_s, u"1"_s);
    auto* f = Open<TfrmYF_BQZYBY>();
    f->cbbBYTJ->setCurrentIndex(f->cbbBYTJ->findText(u"长期口服"_s));
    TTreeNode* node = f->cxtwBYD->FindNode([](TTreeNode* n) { return n->Text() == u"R201 病人81201 ZY81201"_s; });
    ASSERT_TRUE(node);
    f->cxtwBYD->SetSelected(node);
    f->cxtwBYDClick();
    f->btnXZClick();
    // The third line is absent because it was made a temporary order above.
    ASSERT_EQ(f->Selection.Lines(), QStringList({u"8120101"_s, u"8120102"_s}));
    f->RunPrinter.Report = [this](int report, const QStringList& args) { printed.push_back({report, args}); };
    Answer({PromptButton::Yes, PromptButton::Ok, PromptButton::No, PromptButton::Ok});

    f->btnBYClick();
    // The dictionary entry is removed before the checks, so the notice does not turn up in other
    // tests.
    ClearDict(u"未摆药药品提示"_s);

    EXPECT_EQ(Shown(),
        QStringList({u"确认进行摆药?"_s, u"发药全部成功!共1个病人"_s, u"是否打印汇总摆药单？"_s,
            u"该病人还有其它摆药条件的药品未进行摆药"_s}));
    // The window keeps the finished run, and its own run number has to agree with the one in it.
    ASSERT_TRUE(f->LastRun);
    EXPECT_EQ(f->LastRunId, f->LastRun->LastRunId);
    EXPECT_EQ(Line(u"QLZT00"_sql, 8120101), u"2"_s);
    EXPECT_EQ(Line(u"QLZT00"_sql, 8120102), u"2"_s);
    EXPECT_EQ(Reports(), QList<int>({16, 6}));
    // Both chosen lines are dispensed, and the temporary order does not belong to the set, so the
    // reloaded list is empty.
    EXPECT_EQ(f->QueryBYMX->RecordCount(), 0);
}

// The record windows

TEST_F(UnitDoseRunTest, TheRecordWindowsListThePatientsUseOfTheDrugAndTheOrdersLines)
{
    Stay(81211, u"R211"_s, {{8121101, 1001}, {8121102, 1002}, {8121103, 1001}});
    // The order window takes its text from this detail row, which Stay() does not create.
    testDb->Exec(u"insert into BQ_YPYZMX (YZMXID, YZID00, YPNM00, YPMC00, MCSL00, JLDW00, YZNR01) values "
                 "(8121101, 8121101, 1001, '阿莫西林胶囊', 2, '粒', '口服 tid')"_sql);
    TfrmYF_BQZYBRYYJL use;
    use.Fill(u"81211"_s, u"1001"_s, u"阿莫西林胶囊"_s);
    EXPECT_EQ(use.windowTitle(), u"病人用药详细记录:阿莫西林胶囊"_s);
    QStringList lines;
    for (int r = 0; r < use.QueryMX->RecordCount(); ++r)
        lines << use.QueryMX->AsStringAt(r, use.QueryMX->FieldIndex(u"YPQLPC"_s)) + u':'
                + use.QueryMX->AsStringAt(r, use.QueryMX->FieldIndex(u"ZTMC00"_s));
    EXPECT_EQ(lines, QStringList({u"8121101:已记账"_s, u"8121103:已记账"_s}));

    // A line returned, refunded or void reads as a word too.
    for (const auto& [state, word] : {std::pair {u"3"_s, u"作废"_s}, {u"5"_s, u"已退药"_s}, {u"6"_s, u"已退费"_s}}) {
        testDb->Exec(u"update YF_YZYPSQ set QLZT00 = :QLZT00 where YPQLPC = 8121101"_sql, {{u"QLZT00"_s, state}});
        use.Fill(u"81211"_s, u"1001"_s, u"阿莫西林胶囊"_s);
        // Fill() loads the rows again, so the line has to be located again before its state is
        // read.
        ASSERT_TRUE(use.QueryMX->Locate(u"YPQLPC"_s, {u"8121101"_s}));
        EXPECT_EQ(use.QueryMX->FieldByName(u"ZTMC00"_s).AsString(), word);
    }

    // The patient's age and admission stand on each line, as the unit-dose list has them.
    testDb->Exec(u"update ZY_BRXXB0 set RYRQ00 = '20310305', RYSJ00 = '10:20:30' where ZYID00 = 81211"_sql);
    use.Fill(u"81211"_s, u"1001"_s, u"阿莫西林胶囊"_s);
    for (int r = 0; r < use.QueryMX->RecordCount(); ++r)
        EXPECT_EQ(use.QueryMX->AsStringAt(r, use.QueryMX->FieldIndex(u"NL0000"_s)) + u' '
                + use.QueryMX->AsStringAt(r, use.QueryMX->FieldIndex(u"RKSJ00"_s)),
            u"71岁 20310305 10:20:30"_s);

    TfrmYF_BQYZXX order;
    order.Fill(u"8121101"_s, u"R211"_s, u"病人81211"_s);
    EXPECT_EQ(order.windowTitle(), u"R211 病人81211 医嘱信息(医嘱号=8121101)"_s);
    ASSERT_EQ(order.QueryMX->RecordCount(), 1);
    EXPECT_EQ(order.QueryMX->FieldByName(u"YZNR01"_s).AsString(), u"口服 tid"_s);
    // The stop mark's column has no title: its field's name shows nowhere.
    TDataGrid* grid = order.cxGridDB_BYMX;
    // Makes sure the first column really is the stop mark before its empty title is checked.
    ASSERT_EQ(grid->Column(0)->FieldName(), u"CLBZMC"_s);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString());
}
