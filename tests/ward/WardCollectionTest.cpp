// Ward 301 collects its dispensed slips at the inpatient pharmacy 402: the oral slips 0000008901 (杨三,
// 吴六) and 0000008902 (杨三), the injection slip 0000008903, and the slip 0000008904 collected two days
// before the demo was loaded, with a returned line. The confirmation, the reprints, the slip detail and
// the drug summary of collected lines.

#include "WardSuite.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "PasswordForms.h"
#include "UnitPrintGrid.h"
#include "UnitYF_BQKFHZ.h"
#include "UnitYF_BQLY.h"
#include "UnitYF_BQZJMX_CX.h"
#include "uWardCollection.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

const QString kOral1 = u"0000008901"_s, kOral2 = u"0000008902"_s, kInjection = u"0000008903"_s,
              kCollected = u"0000008904"_s;

// Fixture for the collection window. Confirmations commit to the database, so SetUp puts the demo
// lines back to the dispensed state before a test runs. Printing is diverted into prints, and
// answers to dialogs are queued in prompter before the click that needs them.
class WardCollectionTest : public WardSuite
{
protected:
    void SetUp() override
    {
        WardSuite::SetUp();
        CurHospitalName = u"示范医院"_s;
        testDb->Exec(u"delete from YF_YZYPSQ where YPQLPC between 8990 and 8999;"
                     "update YF_YZYPSQ set QLZT00 = '2', LYR000 = null, LYCZY0 = null, LYRQ00 = null, LYSJ00 = null"
                     " where YPQLPC between 8901 and 8905;"
                     // Slips other demo files dispensed to the ward count as collected: the lists hold these.
                     "update YF_YZYPSQ set QLZT00 = '4' where BQBMBH = 301 and QLZT00 = '2'"
                     " and YPQLPC not between 8900 and 8999"_sql);
        CollectorStaff();
        // Clears the prompter last, so that logged requests and queued answers start from nothing
        // when the test body begins.
        prompter.Reset();
    }
    void TearDown() override
    {
        testDb->Exec(u"delete from YF_YZYPSQ where YPQLPC between 8990 and 8999"_sql);
        WardSuite::TearDown();
    }

    // A nurse of ward 301 who can sign in as the collector: badge HS89, password given.
    void CollectorStaff()
    {
        // The sign-in depends on these globals: the system code has to match the XTDM00 rows
        // inserted below, or the rights given to the nurse would belong to another system.
        HostContext = host.Context();
        CurSystemCode = u"91"_s;
        LoginType.clear();
        // Old rows go first so the inserts can be repeated for each test. Staff 8990 gets the
        // right indirectly: XT_YHZB00 puts the nurse in group YFYS, and XT_ZBQX00 gives that group
        // module 2E1 in system 91.
        testDb->Exec(u"delete from XT_YHZB00 where YGBH00 = 8990; delete from BM_YGBM00 where YGBH00 = 8990;"
                     "delete from XT_ZBQX00 where XTDM00 = '91'; delete from XT_YYXT00 where XTDM00 = '91';"
                     "insert into XT_YYXT00(XTDM00,DLFS00,MMXSF0) values ('91','0','1');"
                     "insert into XT_ZBQX00(XTDM00,ZBDM00,MKDM00) values ('91','YFYS','2E1');"
                     "insert into XT_YHZB00(YGBH00,ZBDM00) values (8990,'YFYS')"_sql);
        // The stored password is a hash computed for staff number 8990, so the number passed to
        // StaffPasswordHash and the YGBH00 of the row must stay the same. It is bound as a
        // parameter, not written into the statement.
        testDb->Exec(u"insert into BM_YGBM00(YGBH00,ZWXM00,BMBH00,XKH000,YHKL00,CZBZ00) "
                     "values (8990,'韩护士',301,'HS89',:HASH,1)"_sql,
            {{u"HASH"_s, StaffPasswordHash(*testDb, 8990, u"pw89"_s)}});
    }
    // Queues one answer for the identity check. The window asks its yes/no question first, so push
    // that answer before calling this.
    void CollectorSigns() { prompter.Push({PromptButton::Ok, u"HS89"_s, -1, u"pw89"_s}); }

    // Another oral line of ward 301 (dispensed, or collected on the day of the demo's collected slip).
    void DispensedLine(int request, const QString& slip, int dispenser, const QString& cx = u"Z"_s,
        const QString& state = u"2"_s, double quantity = 4)
    {
        testDb->Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, YFBMBH, YZID00,"
                     " CLBZ00, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, ZHL000, CSL000, JLDW00,"
                     " HZBZ00, QLZT00, CXBZ00, THBZ00, CKDH00, FYR000, FYRQ00, FYSJ00, LYRQ00)"
                     " select :Q, 70001, 'ZY000001', '杨三', 'N01', 301, 402, 8901, '0', 1001, '阿莫西林胶囊',"
                     " '0.25g*24粒', '0', 0.50, :N, '粒', 1, 2, '粒', 1, :STATE, :CX, '0', :SLIP, :FYR,"
                     " FYRQ00, FYSJ00, case when cast(:STATE as varchar2(1)) = '2' then null else LYRQ00 end"
                     " from YF_YZYPSQ where YPQLPC = 8906"_sql,
            {{u"Q"_s, request}, {u"SLIP"_s, slip}, {u"FYR"_s, dispenser}, {u"CX"_s, cx}, {u"STATE"_s, state},
                {u"N"_s, quantity}});
    }

    TfrmYF_BQLY* OpenCollection()
    {
        auto* w = Open<TfrmYF_BQLY>();
        // Replaces the print routines before a test can press a print button, so reprints end up
        // in prints.
        w->Printer = Recorder();
        return w;
    }
    TWardCollectionPrinter Recorder()
    {
        // The prefix tells which routine was called, and the arguments follow joined by '|', with
        // empty ones kept as empty fields. The lambdas hold the fixture pointer, so the printer
        // must not be used after the fixture is gone.
        TWardCollectionPrinter p;
        p.RequisitionSlip = [this](const QStringList& a) { prints << u"slip:"_s + a.join(u'|'); };
        p.SummaryRequisition = [this](const QStringList& a) { prints << u"summary:"_s + a.join(u'|'); };
        p.InjectionDetail = [this](const QStringList& a) { prints << u"detail:"_s + a.join(u'|'); };
        return p;
    }
    static QStringList Column(Query* q, const QString& field)
    {
        // A query that is not open gives an empty list, the same as an open one without rows.
        // Tests that need the difference check Active themselves.
        QStringList values;
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            values << q->AsStringAt(r, q->FieldIndex(field));
        return values;
    }
    // YPNM00:YPZSL0 of the summary rows.
    static QStringList Sums(Query* q)
    {
        // Drug 1001 with a total of 6 becomes "1001:6". Row order is kept, so comparisons also
        // check the sorting of the summary.
        QStringList rows;
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            rows << q->AsStringAt(r, q->FieldIndex(u"YPNM00"_s)) + u':' + q->AsStringAt(r, q->FieldIndex(u"YPZSL0"_s));
        return rows;
    }
    static void Select(TfrmYF_BQLY* w, Query* slips, const QStringList& numbers)
    {
        // Bookmarks are added in the order of the given numbers, and the confirmation question
        // names the slips in that order. ASSERT_TRUE leaves this helper alone when a slip is
        // missing; the calling test goes on.
        for (const QString& n : numbers) {
            ASSERT_TRUE(slips->Locate(u"CKDH00"_s, {n}));
            slips->SelectedRows() << slips->GetBookmark();
        }
        Q_UNUSED(w);
    }
    QStringList Shown() const
    {
        // Holds one text per logged request, the identity check included. After a Yes, index 0 is
        // the question, 1 the check and 2 the result message.
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }
    // QLZT00|LYCZY0|LYR000|LYRQ00|LYSJ00 of the lines as another workstation sees them.
    QStringList Collected(const QList<int>& requests) const
    {
        // A separate connection sees committed data only, so an update left in an open transaction
        // would still show the old state here.
        auto other = testDb->Connect();
        QStringList rows;
        for (int r : requests) {
            // Nulls become '-' because a missing collector must be visible in the comparison. Note
            // the order: LYCZY0 stands before LYR000.
            Query q(u"select QLZT00 || '|' || nvl(to_char(LYCZY0), '-') || '|' || nvl(to_char(LYR000), '-') || '|'"
                    " || nvl(LYRQ00, '-') || '|' || nvl(LYSJ00, '-') R from YF_YZYPSQ where YPQLPC = :Q"_sql,
                other.get());
            q.ParamByName(u"Q"_s).SetValue(r);
            q.Open();
            rows << q.FieldByName(u"R"_s).AsString();
        }
        return rows;
    }
    // Read from the data instead of fixed, so the date filters below stay right when the demo data
    // moves to another day.
    QString CollectedDay() const { return Value(u"select LYRQ00 from YF_YZYPSQ where YPQLPC = 8906"_sql); }

    // Filled by the Recorder lambdas and never emptied by them; tests that print in a loop clear
    // it for each case.
    QStringList prints;
};

// A line collected during a test: state 4, LYCZY0 1011, collector 8990 as passed to Confirm, then
// the date and time 2031-03-10 09:30:00.
const QString kNow = u"4|1011|8990|20310310|09:30:00"_s;
const QString kOpen = u"2|-|-|-|-"_s;

TEST_F(WardCollectionTest, TheWindowListsTheWardsDispensedSlipsByRouteButNotThoseOfAnUnknownDispenser)
{
    // Dispenser 8999 is the unknown one. Apart from the slip number and the dispenser, this is an
    // ordinary dispensed line of the ward, so its absence from the list comes from the dispenser.
    DispensedLine(8990, u"0000008990"_s, 8999);
    TfrmYF_BQLY* w = OpenCollection();
    EXPECT_EQ(Column(w->QueryKFLYD, u"CKDH00"_s), (QStringList {kOral1, kOral2}));
    EXPECT_EQ(Column(w->QueryKFLYD, u"FYRXM0"_s), (QStringList {u"赵药师"_s, u"钱配药"_s}));
    EXPECT_EQ(Column(w->QueryZJLYD, u"CKDH00"_s), QStringList {kInjection});
    // The first slip's patients by bed, the first patient's lines, the injection slip's drugs and the
    // first drug's patients.
    EXPECT_EQ(Column(w->QueryBRXX, u"BRXM00"_s), (QStringList {u"杨三"_s, u"吴六"_s}));
    EXPECT_EQ(Column(w->QueryPrint_KF, u"LYSL00"_s), QStringList {u"6(粒)"_s});
    // The large infusion first, as the drug summary orders them.
    EXPECT_EQ(Column(w->QueryPrint_ZJ, u"YPNM00"_s), (QStringList {u"8201"_s, u"1002"_s}));
    EXPECT_EQ(w->DBGridEh2->FooterValue(w->DBGridEh2->ColumnByField(u"C_YPJE"_s)), u"22.00"_s);
    EXPECT_EQ(Column(w->QueryZJYMX, u"BRXM00"_s), QStringList {u"杨三"_s});
    // The two buttons swap with the tab: the patient reprint belongs to the oral slips and the
    // slip detail to the injections.
    EXPECT_TRUE(w->TBtnDRDY->isEnabled());
    EXPECT_FALSE(w->TBtnMX->isEnabled());
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    EXPECT_FALSE(w->TBtnDRDY->isEnabled());
    EXPECT_TRUE(w->TBtnMX->isEnabled());

    // Confirming all leaves the slip nobody sees.
    w->PageControl1->setCurrentWidget(w->TabSheet1);
    prompter.PushButton(PromptButton::Yes);
    CollectorSigns();
    w->TBtnConfirm->click();
    EXPECT_EQ(Collected({8901, 8990}), (QStringList {kNow, kOpen}));
}

TEST_F(WardCollectionTest, ConfirmingWithNothingChosenCollectsEveryOralSlipOfTheWardAndNoInjection)
{
    TfrmYF_BQLY* w = OpenCollection();
    prompter.PushButton(PromptButton::Yes);
    CollectorSigns();
    w->TBtnConfirm->click();
    // Guards the accesses by index below, which need the question, the identity check and the
    // final message to be in the log.
    ASSERT_GE(prompter.Log().size(), 3u);
    // Nothing is chosen, so no slip numbers follow the colon.
    EXPECT_EQ(prompter.Log().front().request.text, u"所有单据将被确认:,是否继续?"_s);
    EXPECT_EQ(prompter.Log().at(1).request.kind, PromptKind::IdentityCheck);
    EXPECT_EQ(Shown().last(), u"确认成功!"_s);
    EXPECT_EQ(Collected({8901, 8902, 8903, 8904, 8905}), (QStringList {kNow, kNow, kNow, kOpen, kOpen}));
    // Reloaded: only the injection slip is left.
    EXPECT_EQ(Column(w->QueryKFLYD, u"CKDH00"_s), QStringList());
    EXPECT_EQ(Column(w->QueryZJLYD, u"CKDH00"_s), QStringList {kInjection});
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(WardCollectionTest, ChosenSlipsAreNamedInTheQuestionAndOnlyTheyAreCollectedAfterYesAndTheCollector)
{
    struct Case
    {
        const char* name;
        bool yes;
        bool signs;
        QStringList lines; // 8901, 8902, 8903, 8990
    };
    const Case cases[] = {
        {"yes and signed", true, true, {kNow, kNow, kNow, kOpen}},
        {"no", false, false, {kOpen, kOpen, kOpen, kOpen}},
        {"check refused", true, false, {kOpen, kOpen, kOpen, kOpen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testDb->Exec(u"update YF_YZYPSQ set QLZT00 = '2', LYR000 = null, LYCZY0 = null, LYRQ00 = null,"
                     " LYSJ00 = null where YPQLPC between 8901 and 8905;"
                     "delete from YF_YZYPSQ where YPQLPC = 8990"_sql);
        DispensedLine(8990, u"0000008990"_s, 1011);
        // Empties the log, since Shown().value(0) has to be the question of this case and not of
        // the one before.
        prompter.Reset();
        TfrmYF_BQLY* w = OpenCollection();
        Select(w, w->QueryKFLYD, {kOral2, kOral1});
        prompter.PushButton(c.yes ? PromptButton::Yes : PromptButton::No);
        if (c.signs)
            CollectorSigns();
        else
            prompter.PushButton(PromptButton::Cancel);
        w->TBtnConfirm->click();
        // The numbers appear in the order of selection, 8902 before 8901, and not in the order of
        // the list.
        EXPECT_EQ(Shown().value(0), u"以下单据号将被确认:('0000008902','0000008901'),是否继续?"_s);
        EXPECT_EQ(Collected({8901, 8902, 8903, 8990}), c.lines);
        EXPECT_EQ(Shown().contains(u"确认成功!"_s), c.yes && c.signs);
        EXPECT_FALSE(connection->InTransaction());
        w->CloseForm();
    }
}

TEST_F(WardCollectionTest, ConfirmingOnTheInjectionTabCollectsOnlyInjections)
{
    TfrmYF_BQLY* w = OpenCollection();
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    prompter.PushButton(PromptButton::Yes);
    CollectorSigns();
    w->TBtnConfirm->click();
    EXPECT_EQ(Collected({8901, 8904, 8905}), (QStringList {kOpen, kNow, kNow}));
}

TEST_F(WardCollectionTest, TwoWorkstationsConfirmingOneSlipAtOnceChangeItsLinesOnceForTheFirstCollector)
{
    const TWardCollection run(301);
    // Holds the update uncommitted, so the rows of the slip remain locked while the second
    // workstation tries the same.
    Transaction first;
    EXPECT_EQ(run.Confirm(u"1"_s, {kOral1}, 8990), 2);
    std::atomic<bool> started = false;
    int second = -1;
    // The second workstation needs its own connection, as one shared connection would put both
    // updates into the same transaction. A result of -1 afterwards would mean that its Confirm
    // never finished. The plain int is enough because it is read after the join.
    std::thread other([&] {
        auto db = testDb->Connect();
        started = true;
        second = TWardCollection(301, db.get()).Confirm(u"1"_s, {kOral1}, 3001);
    });
    while (!started)
        std::this_thread::yield();
    // Gives the other thread time to run into the locked rows. If it is slower than that, it finds
    // the lines already collected and still returns 0, so the result does not hang on the timing.
    QThread::msleep(300);
    // The commit has to come before the join: the second update waits for these row locks, and
    // joining first would wait for it forever.
    first.Commit();
    other.join();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(Collected({8901, 8902, 8903}), (QStringList {kNow, kNow, kOpen}));
}

TEST_F(WardCollectionTest, ASlipCollectedElsewhereWhileListedStillReportsSuccessAndKeepsItsFirstCollector)
{
    TfrmYF_BQLY* w = OpenCollection();
    Select(w, w->QueryKFLYD, {kOral2});
    // Another workstation takes the slip after this window has listed it, so the grid still offers
    // a slip whose line is no longer in state 2.
    testDb->Exec(u"update YF_YZYPSQ set QLZT00 = '4', LYR000 = 3001, LYCZY0 = 1012, LYRQ00 = '20310309',"
                 " LYSJ00 = '08:00:00' where YPQLPC = 8903"_sql);
    prompter.PushButton(PromptButton::Yes);
    CollectorSigns();
    w->TBtnConfirm->click();
    EXPECT_EQ(Shown().last(), u"确认成功!"_s);
    // The line keeps collector 3001 and the earlier time, because the confirmation changes lines
    // that are still dispensed and passes over this one without an error.
    EXPECT_EQ(Collected({8901, 8903}), (QStringList {kOpen, u"4|1012|3001|20310309|08:00:00"_s}));
    EXPECT_EQ(Column(w->QueryKFLYD, u"CKDH00"_s), QStringList {kOral1});
}

TEST_F(WardCollectionTest, AFailedUpdateIsRolledBackAndShownAsAnError)
{
    // The second line refuses the move, after the first has been moved.
    testDb->Exec(u"create function yf_test_refuse_8902() returns trigger language plpgsql as $$"
                 " begin if new.YPQLPC = 8902 then raise exception 'refused by the test'; end if; return new; end $$;"
                 "create trigger yf_test_refuse_8902 before update on YF_YZYPSQ"
                 " for each row execute function yf_test_refuse_8902()"_sql);
    TfrmYF_BQLY* w = OpenCollection();
    prompter.PushButton(PromptButton::Yes);
    CollectorSigns();
    w->TBtnConfirm->click();
    testDb->Exec(u"drop trigger yf_test_refuse_8902 on YF_YZYPSQ; drop function yf_test_refuse_8902()"_sql);
    // Index 2 follows the question and the identity check, so the error takes the place of the
    // success message.
    EXPECT_EQ(Shown().value(2), u"错误"_s);
    EXPECT_FALSE(Shown().contains(u"确认成功!"_s));
    EXPECT_EQ(Collected({8901, 8902, 8903}), (QStringList {kOpen, kOpen, kOpen}));
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Column(w->QueryKFLYD, u"CKDH00"_s), (QStringList {kOral1, kOral2}));
}

TEST_F(WardCollectionTest, SlipNumbersReachTheUpdateAsValuesWhateverTheyHold)
{
    // The quoted list is text for the question shown to the user; the update gets the numbers
    // separately.
    EXPECT_EQ(TWardCollection::SlipListText({u"A"_s, u"B"_s}), u"('A','B')"_s);
    // Written into the SQL text, the first value would make the condition true through '1'='1' and
    // collect lines. Bound as a value it is a slip number that matches nothing, hence 0.
    EXPECT_EQ(TWardCollection(301).Confirm(u"1"_s, {u"x') or ('1'='1"_s, u"a\"b\\"_s}, 8990), 0);
    EXPECT_EQ(Collected({8901, 8903}), (QStringList {kOpen, kOpen}));
}

TEST_F(WardCollectionTest, ReprintsGoToTheSlipRoutinesWithTheCurrentSlipAndPatient)
{
    struct Case
    {
        const char* name;
        bool injectionTab;
        bool onePatient;
        QStringList printed;
    };
    // The two oral prints differ in the fifth field: it is empty for the whole slip and holds
    // patient 70001 for the single patient.
    const Case cases[] = {
        {"oral slip", false, false, {u"slip:0000008901|内科病区||1|||1|0|1"_s}},
        {"oral patient", false, true, {u"slip:0000008901|内科病区||1|70001||1|0|1"_s}},
        {"injection summary", true, false, {u"summary:0000008903|内科病区|||1|1|0"_s}},
        {"no patient print on injections", true, true, {}},
    };
    TfrmYF_BQLY* w = OpenCollection();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prints.clear();
        w->PageControl1->setCurrentWidget(c.injectionTab ? w->TabSheet2 : w->TabSheet1);
        if (c.onePatient)
            w->TBtnDRDYClick();
        else
            w->TBtnPrint->click();
        EXPECT_EQ(prints, c.printed);
    }
}

TEST_F(WardCollectionTest, TheSlipDetailPrintsThePatientOrTheWholeSlipAndShowsReturnLinesInRed)
{
    // A return line for the first patient on the injection slip, marked by "-" and a quantity of
    // -1, gives the detail one red line next to an ordinary one.
    DispensedLine(8991, kInjection, 1011, u"-"_s, u"5"_s, -1);
    TfrmYF_BQLY* w = OpenCollection();
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    TfrmYF_BQZJMX_CX* detail = w->TBtnMXClick();
    ASSERT_NE(detail, nullptr);
    // The button handler made this window and not Open, so it is added to the suite's list by
    // hand.
    windows << detail;
    EXPECT_EQ(Column(detail->QueryBRXX, u"BRXM00"_s), (QStringList {u"杨三"_s, u"吴六"_s}));
    const QStringList lines = Column(detail->QueryMX, u"YPQLPC"_s);
    ASSERT_EQ(lines.size(), 2);
    const int drug = detail->DBGridEh1->ColumnIndexOfField(u"YPMC00"_s);
    for (int r = 0; r < lines.size(); ++r)
        EXPECT_EQ(detail->DBGridEh1->CellTextColor(r, drug) == QColor(Qt::red), lines.at(r) == u"8991"_s)
            << lines.at(r).toStdString();
    // F3 prints the current patient and F4 the whole slip. The handler takes the key by reference
    // and sets it to 0 once it has dealt with it.
    for (const int key : {Qt::Key_F3, Qt::Key_F4}) {
        int pressed = key;
        detail->FormKeyDown(pressed, {});
        EXPECT_EQ(pressed, 0);
    }
    // The detail window was given no Recorder of its own, so these entries also show that it
    // prints through the printer of the window that opened it.
    EXPECT_EQ(
        prints, (QStringList {u"detail:0000008903|内科病区||1|70001|0"_s, u"detail:0000008903|内科病区||1||0"_s}));
}

TEST_F(WardCollectionTest, TheSummaryOpensOnTheCurrentSlipWithTheCategoryOfItsTab)
{
    struct Case
    {
        const char* name;
        bool injectionTab;
        QString category;
        QStringList sums;
        QStringList patients; // of the first drug
    };
    const Case cases[] = {
        {"oral", false, u"口服类"_s, {u"1001:6"_s, u"1101:3"_s}, {u"杨三"_s}},
        {"injection", true, u"针剂类"_s, {u"1002:2"_s, u"8201:1"_s}, {u"吴六"_s}},
    };
    TfrmYF_BQLY* w = OpenCollection();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->PageControl1->setCurrentWidget(c.injectionTab ? w->TabSheet2 : w->TabSheet1);
        // The summary takes the slip number from the current row of the active tab, ticks the
        // number box and runs its query at once, so results are there without pressing a search
        // button.
        TfrmYF_BQKFHZ* summary = w->TBtnHZClick();
        ASSERT_NE(summary, nullptr);
        windows << summary;
        EXPECT_EQ(summary->ECmb_LB->currentText(), c.category);
        EXPECT_TRUE(summary->Chk_CKDH00->isChecked());
        EXPECT_EQ(summary->Edt_CKDH00->text(), c.injectionTab ? kInjection : kOral1);
        EXPECT_EQ(Sums(summary->QueryYPHZXX), c.sums);
        EXPECT_EQ(Column(summary->QueryZJYMX, u"BRXM00"_s), c.patients);
        EXPECT_TRUE(summary->TBtnPrint->isEnabled());
        // While the summary goes by slip number, the refresh by filters is switched off.
        EXPECT_FALSE(summary->TBtn_Refresh->isEnabled());
        summary->Printer = Recorder();
        prints.clear();
        summary->TBtnPrint->click();
        EXPECT_EQ(prints, QStringList {u"summary:"_s + summary->Edt_CKDH00->text() + u"|内科病区|||3|0|0"_s});
        summary->CloseForm();
    }
}

// Adds helpers for opening the summary window by itself, without a slip handed over by the
// collection window. The database setup is inherited.
class WardSummaryTest : public WardCollectionTest
{
protected:
    TfrmYF_BQKFHZ* OpenSummary()
    {
        auto* w = Open<TfrmYF_BQKFHZ>();
        w->Printer = Recorder();
        return w;
    }
    static void Choose(TExpandComboBox* combo, const QString& text)
    {
        // With signals blocked, setting a filter does not set off the window's handlers, so the
        // query under test is the one started by the button.
        const QSignalBlocker block(combo);
        combo->SetItemIndex(combo->findText(text));
    }
};

TEST_F(WardSummaryTest, TheFiltersChooseTheCollectedLinesThatAreSummed)
{
    struct Case
    {
        const char* name;
        QString ward;
        int fromDays, toDays; // from the collection day
        QString state, orderType, drugClass; // drugClass empty: the class filter is off
        QStringList sums;
    };
    const Case cases[] = {
        {"all of the day", u"内科病区"_s, 0, 0, u"全部"_s, u"全部"_s, {}, {u"1001:10"_s}},
        {"dates reversed", u"内科病区"_s, 1, -1, u"全部"_s, u"全部"_s, {}, {u"1001:10"_s}},
        {"another day", u"内科病区"_s, 1, 2, u"全部"_s, u"全部"_s, {}, {}},
        {"other ward", u"外科病区"_s, 0, 0, u"全部"_s, u"全部"_s, {}, {}},
        {"normal lines", u"内科病区"_s, 0, 0, u"正常"_s, u"全部"_s, {}, {u"1001:12"_s}},
        {"returns", u"内科病区"_s, 0, 0, u"退药"_s, u"全部"_s, {}, {u"1001:-2"_s}},
        {"long-term", u"内科病区"_s, 0, 0, u"全部"_s, u"长嘱"_s, {}, {u"1001:10"_s}},
        {"short-term", u"内科病区"_s, 0, 0, u"全部"_s, u"短嘱"_s, {}, {}},
        {"every class", u"内科病区"_s, 0, 0, u"全部"_s, u"全部"_s, u"<全部>"_s, {u"1001:10"_s}},
        {"western", u"内科病区"_s, 0, 0, u"全部"_s, u"全部"_s, u"西药"_s, {u"1001:10"_s}},
        {"patent", u"内科病区"_s, 0, 0, u"全部"_s, u"全部"_s, u"成药"_s, {}},
    };
    const QDate day = QDate::fromString(CollectedDay(), u"yyyyMMdd"_s);
    ASSERT_TRUE(day.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the window opens. With "N" the drug class filter is hidden, which the
        // isHidden check below confirms.
        SysParam(u"YF_CFDSFALBTJ"_s, c.drugClass.isEmpty() ? u"N"_s : u"Y"_s);
        TfrmYF_BQKFHZ* w = OpenSummary();
        Choose(w->CmbBQ, c.ward);
        Choose(w->ECmbZT, c.state);
        Choose(w->ECmbYZLX, c.orderType);
        if (!c.drugClass.isEmpty()) {
            // Choose does not report a text that is missing from the box, so its presence is
            // checked first.
            ASSERT_GE(w->ECmb_YPLB->findText(c.drugClass), 0);
            Choose(w->ECmb_YPLB, c.drugClass);
        }
        EXPECT_EQ(w->ECmb_YPLB->isHidden(), c.drugClass.isEmpty());
        w->Dtp_StartDate->setDate(day.addDays(c.fromDays));
        w->Dtp_EndDate->setDate(day.addDays(c.toDays));
        w->TBtn_Refresh->click();
        EXPECT_EQ(Sums(w->QueryYPHZXX), c.sums);
        // After the refresh the date boxes themselves are in order, also in the case that entered
        // them reversed.
        EXPECT_LE(w->Dtp_StartDate->date(), w->Dtp_EndDate->date());
        // The detail follows the first drug: the patients behind its total.
        EXPECT_EQ(w->QueryZJYMX->Active() && !w->QueryZJYMX->IsEmpty(), !c.sums.isEmpty());
        w->CloseForm();
    }
}

TEST_F(WardSummaryTest, ASummaryByListNumberKeepsTheStateAndBindsTheTypedNumber)
{
    // A slip made up of a single return of 3, so asking for its normal lines must give an empty
    // summary instead of -3.
    DispensedLine(8992, u"0000008992"_s, 1011, u"-"_s, u"5"_s, -3);
    struct Case
    {
        const char* name;
        QString list, state;
        QStringList sums;
    };
    const Case cases[] = {
        {"collected slip", kCollected, u"全部"_s, {u"1001:10"_s}},
        {"its normal lines", kCollected, u"正常"_s, {u"1001:12"_s}},
        {"only returns, normal lines", u"0000008992"_s, u"正常"_s, {}},
        {"only returns, returns", u"0000008992"_s, u"退药"_s, {u"1001:-3"_s}},
        {"a quote typed", u"0000008904' or '1'='1"_s, u"全部"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmYF_BQKFHZ* w = OpenSummary();
        // The state is chosen before the box is ticked, because ticking disables the state filter.
        // Its value still counts in the search, as the 12 and the 10 for the same slip show.
        Choose(w->ECmbZT, c.state);
        w->Chk_CKDH00->click();
        EXPECT_FALSE(w->ECmbZT->isEnabled());
        EXPECT_FALSE(w->TBtn_Refresh->isEnabled());
        w->Edt_CKDH00->setText(c.list);
        w->TBtn_Find->click();
        EXPECT_EQ(Sums(w->QueryYPHZXX), c.sums);
        EXPECT_EQ(w->QueryZJYMX->Active() && !w->QueryZJYMX->IsEmpty(), !c.sums.isEmpty());
        EXPECT_EQ(w->PrintWardName, u"内科病区"_s);
        // An empty result is no reason for a message, and neither is the number with a quote in
        // it, which simply matches no slip.
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();
        w->CloseForm();
    }
}

TEST_F(WardSummaryTest, ClearingTheListNumberDisablesPrintingUntilTheBoxIsClickedAgain)
{
    TfrmYF_BQKFHZ* w = OpenSummary();
    EXPECT_FALSE(w->TBtnPrint->isEnabled());
    w->Edt_CKDH00->setText(kCollected);
    w->Chk_CKDH00->click();
    EXPECT_TRUE(w->TBtnPrint->isEnabled());
    w->Edt_CKDH00->clear();
    EXPECT_FALSE(w->TBtnPrint->isEnabled());
    w->Edt_CKDH00->setText(kCollected);
    // Typing the number again does not bring printing back; it takes the two clicks on the box
    // that follow.
    EXPECT_FALSE(w->TBtnPrint->isEnabled());
    w->Chk_CKDH00->click();
    w->Chk_CKDH00->click();
    EXPECT_TRUE(w->TBtnPrint->isEnabled());
}

TEST_F(WardSummaryTest, TheExportCarriesTheTitleTheFiltersAndTheOperatorWithTheServerDate)
{
    TfrmYF_BQKFHZ* w = OpenSummary();
    w->TBtn_Excel->click();
    // Without a query run first, the export stops at a message.
    EXPECT_EQ(Shown(), QStringList {u"请先进行数据查询"_s});

    const QDate day = QDate::fromString(CollectedDay(), u"yyyyMMdd"_s);
    w->Dtp_StartDate->setDate(day);
    w->Dtp_EndDate->setDate(day.addDays(1));
    // The number box is not ticked, so the refresh goes by the dates, yet the subtitle still
    // carries the typed number. The range ends a day later so that the two dates in the subtitle
    // can be told apart.
    w->Edt_CKDH00->setText(kCollected);
    w->TBtn_Refresh->click();
    ASSERT_EQ(Sums(w->QueryYPHZXX), QStringList {u"1001:10"_s});
    GridPrintData.Reset();
    QStringList seen;
    // The export opens a modal dialog and the click does not return until it closes. The timer
    // must therefore be started first; it fires inside the dialog's own event loop, copies the
    // texts and closes the dialog.
    auto* poll = new QTimer(w);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &seen] {
        auto* dialog = qobject_cast<TfrmPrintGrid*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the dialog closes, so the texts are collected once and seen keeps exactly
        // three entries.
        poll->stop();
        seen << GridPrintData.Title << GridPrintData.SubTitle << GridPrintData.Footer1;
        dialog->done(0);
    });
    poll->start();
    w->TBtn_Excel->click();
    const QString dotted = day.toString(u"yyyy.MM.dd"_s) + u"---"_s + day.addDays(1).toString(u"yyyy.MM.dd"_s);
    EXPECT_EQ(seen,
        (QStringList {u"示范医院住院药房病区口服药汇总"_s,
            u"领药单号：0000008904   所属类别：口服类   病区：内科病区   领药日期:"_s + dotted
                + u"   状态:全部  医嘱类型:全部"_s,
            u"操作员:赵药师"_s + QString(38, u' ') + u"打印日期: 2031-03-10   "_s}));
    // The detail stayed on the drug it showed.
    EXPECT_EQ(Column(w->QueryZJYMX, u"BRXM00"_s), (QStringList {u"杨三"_s, u"吴六"_s}));
}

} // namespace
