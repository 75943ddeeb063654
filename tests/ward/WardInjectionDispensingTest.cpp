// Ward dispensing by drug summary of ward 301 (杨三 N01, 吴六 N03): the summary and its deposits, the
// whole ward and chosen drugs with the ward deposit document, the oral mode, and the per-patient window.

#include "WardSuite.h"

#include "Actions.h"
#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "StockFixture.h"
#include "UnitYF_BQZJFY.h"
#include "UnitYF_BQZJMX.h"
#include "UnitYF_XZBQ.h"
#include "uWardDispensingActions.h"
#include "uWardInjectionDispensing.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

// Tests dispensing of one ward's requests grouped by drug, driving the windows or the run object
// against a database. The fixture puts the ward's requests, deposit documents and stock back to a
// known state, opens the window through its opener and replaces the window's printer with
// callbacks that append to a string list. The tests then edit deposits, select drugs or patients,
// click a button and compare prompts, prints, request states, stock and committed deposit
// documents. Data has to be prepared before the window is opened, because the window reads its
// summary then. A derived fixture adds a patient whose request exceeds the stock and works through
// the per-patient window.
class WardInjectionTest : public WardSuite
{
protected:
    void SetUp() override
    {
        WardSuite::SetUp();
        ResetWard();
        // The discharged 周五's open oral line is voided by the opener.
        SysParam(u"YF_YFSFZDZFCYBRFCYDY"_s, u"Y"_s);
        // Cleared last, so that the log a test compares in full holds nothing from the
        // preparation.
        prompter.Reset();
    }
    void TearDown() override
    {
        // ResetWard only puts requests 8290 to 8299 back to open, so the ones a test inserted have
        // to be deleted here or they would show up in later summaries.
        testDb->Exec(u"delete from YF_YZYPSQ where YPQLPC between 8290 and 8299"_sql);
        WardSuite::TearDown();
    }
    // The demo requests of ward 301 and their stock as loaded.
    void ResetWard()
    {
        // The deposit documents the tests wrote: those that were not there before.
        if (depositsBefore_.isEmpty())
            depositsBefore_ = Value(u"select '0' || nvl(','||string_agg(JYDH00::text, ','), '') from YF_KSJY00"_sql);
        // The number list starts with '0', so it is non-empty even when there are no documents,
        // and the snapshot is taken once per fixture object. On that first call nothing is
        // deleted; a later call inside a test's loop removes what the previous case wrote. The
        // lines go first, while their headers still exist.
        testDb->Exec(u"delete from YF_KSJYMX where not JYDH00 = any(string_to_array(:N, ',')::numeric[])"_sql,
            {{u"N"_s, depositsBefore_}});
        testDb->Exec(u"delete from YF_KSJY00 where not JYDH00 = any(string_to_array(:N, ',')::numeric[])"_sql,
            {{u"N"_s, depositsBefore_}});
        // Requests 2 and 8201 also get their unit, factor and quantity back, because one test
        // turns them into one 盒 of 10, which would change the 1002:4:0 row the others expect.
        // FYZT00 '1' is the state a ward has when no window holds it.
        testDb->Exec(u"update YF_YZYPSQ set QLZT00 = case when YPQLPC = 4 then '0' else '1' end, CKDH00 = null,"
                     " FYBZ00 = '0', THBZ00 = '0', FYR000 = null, FYRQ00 = null, FYSJ00 = null,"
                     " CLBZ00 = case when YPQLPC = 2 then '1' else '0' end"
                     " where YPQLPC in (1, 2, 4, 7001, 7002, 8201, 8202) or YPQLPC between 8290 and 8299;"
                     "update YF_YZYPSQ set QLDW00 = '支', ZHL000 = 1, YPZSL0 = 2 where YPQLPC in (2, 8201);"
                     "update BM_BQFYZT set FYZT00 = '1' where YFBMBH = 402"_sql);
        // Drug 1003 gets only 10, so that the request for 20 in the detail tests cannot be met
        // while a request for 1 can.
        for (const auto& [drug, quantity] : {std::pair {1001, 240}, {1002, 200}, {1003, 10}, {1101, 200}, {8201, 300}})
            SetPharmacyStock(*testDb, 402, drug, quantity);
    }

    // Flag Y opens the window for injections and N for oral lines. The result is null when no
    // window came up, so callers assert on it before they use it.
    TfrmYF_BQZJFY* OpenWard(const QString& injectionFlag = u"Y"_s, const QString& kind = {})
    {
        // A fatal assertion cannot be used in a function that returns a value, so a failed opening
        // is only recorded here and the caller has to stop.
        EXPECT_TRUE(OpenWardInjectionWindow(u"301"_s, u"内科病区"_s, kind, injectionFlag));
        TfrmYF_BQZJFY* w = frmYF_BQZJFY.data();
        if (w)
            Record(w);
        return w;
    }
    // Has to run before a button is clicked, otherwise the slips would go to the window's own
    // printer instead of the list. OpenWard does it; a test that opens the window through an
    // action calls it itself.
    void Record(TfrmYF_BQZJFY* w)
    {
        windows << w;
        w->Printer = Recorder();
    }
    // Each print call becomes one string: a prefix for the callback, then its arguments joined by
    // "|". In summary:<slip>|内科病区|||0|1|0 the third and fourth arguments are empty and the fifth
    // is the print kind the tests look at.
    TWardOralPrinter Recorder()
    {
        TWardOralPrinter p;
        p.RequisitionSlip = [this](const QStringList& a) { prints << u"slip:"_s + a.join(u'|'); };
        p.SummaryRequisition = [this](const QStringList& a) { prints << u"summary:"_s + a.join(u'|'); };
        p.UndispensedText = [this](const QString& m, const QString& ward) { prints << u"list:"_s + ward + u'|' + m; };
        return p;
    }
    // YPNM00:YPZSL0:JCSL00 of the summary rows.
    static QStringList Summary(const TfrmYF_BQZJFY* w)
    {
        // Reads by row index and so leaves the current row where it is, which matters because some
        // tests check where the window put the cursor. A query that is not open gives an empty
        // list.
        QStringList rows;
        Query* q = w->QueryYPHZXX;
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            rows << q->AsStringAt(r, q->FieldIndex(u"YPNM00"_s)) + u':' + q->AsStringAt(r, q->FieldIndex(u"YPZSL0"_s))
                    + u':' + q->AsStringAt(r, q->FieldIndex(u"JCSL00"_s));
        return rows;
    }
    static void Deposit(TfrmYF_BQZJFY* w, int drug, double quantity)
    {
        // In a void helper a failed assertion leaves only the helper, so the test goes on without
        // the deposit. On success the cursor stays on this drug, which decides the lines
        // QueryZJYMX shows.
        ASSERT_TRUE(w->QueryYPHZXX->Locate(u"YPNM00"_s, {drug}));
        w->QueryYPHZXX->Edit();
        w->QueryYPHZXX->FieldByName(u"JCSL00"_s).SetAsFloat(quantity);
        w->QueryYPHZXX->Post();
    }
    static void SelectDrug(TfrmYF_BQZJFY* w, int drug)
    {
        ASSERT_TRUE(w->QueryYPHZXX->Locate(u"YPNM00"_s, {drug}));
        // Bookmarks are appended, so calling this for two drugs selects both. The selection is
        // separate from the current row, which alone does not count as a choice.
        w->QueryYPHZXX->SelectedRows() << w->QueryYPHZXX->GetBookmark();
    }
    // Tests compare this whole list in order, so an extra prompt fails them just as a missing one
    // does.
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }
    QString Slip(int request) const
    {
        // An empty string stands for a request without a slip, that is, one that has not been
        // dispensed.
        return Value(u"select nvl(CKDH00, '') from YF_YZYPSQ where YPQLPC = :Q"_sql, {{u"Q"_s, request}});
    }
    QString States(const QList<int>& requests) const
    {
        // The states follow the order of the numbers passed in: for {2, 8201, 8202} the text
        // "2,1,2" means that 8201 alone stayed open.
        QStringList states;
        for (int r : requests)
            states << Value(u"select QLZT00 from YF_YZYPSQ where YPQLPC = :Q"_sql, {{u"Q"_s, r}});
        return states.join(u',');
    }
    double Stock(int drug) const
    {
        return Value(u"select YKKCSL from YF_YPKCXX where YFBMBH = 402 and YPNM00 = :D"_sql, {{u"D"_s, drug}})
            .toDouble();
    }
    // The ward's deposit documents of today as another workstation sees them: header | lines.
    QStringList Deposits(Database* db = nullptr) const
    {
        // A separate connection sees only committed documents, so one still pending in the
        // window's transaction does not appear. The temporary connection is declared before the
        // query so that it outlives it. Callers that look several times pass their own.
        std::unique_ptr<Database> other;
        if (!db) {
            other = testDb->Connect();
            db = other.get();
        }
        // A row reads like 01|1011|<slip>|8201:瓶:1:1, with the drug lines sorted by number so that
        // the text is stable. Nulls are turned into "-" because joining a null with || would make
        // the whole row null.
        Query q(u"select J.JYLXBH || J.JYZT00 || '|' || nvl(to_char(J.QRR000), '-') || '|' || nvl(J.BZ0000, '-')"
                " || '|' || (select string_agg(M.YPNM00 || ':' || M.DW0000 || ':' || M.JCSL00 || ':' || M.SYJCSL, ','"
                "            order by M.YPNM00) from YF_KSJYMX M where M.JYDH00 = J.JYDH00) R"
                " from YF_KSJY00 J where J.YFBMBH = 402 and J.BQBMBH = 301"
                "   and not J.JYDH00 = any(string_to_array(:N, ',')::numeric[]) order by J.JYDH00"_sql,
            db);
        q.ParamByName(u"N"_s).SetAsString(depositsBefore_);
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << q.FieldByName(u"R"_s).AsString();
        return rows;
    }

    // Holds the calls in the order they were made. Tests that loop over cases clear it, since
    // ResetWard does not.
    QStringList prints;
    QString depositsBefore_; // the deposit document numbers there were, joined by ","
};

// Runs act on the modal dialog of type D once it is up.
template <class D> void WhenDialogUp(QObject* owner, std::function<void(D*)> act)
{
    // Opening a modal dialog blocks the caller, so this has to be set up beforehand; the timer
    // then fires inside the dialog's own event loop. The owner deletes the timer if the dialog
    // never appears.
    auto* poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before act runs, because act may start a nested event loop in which the timer
        // would fire again for the same dialog. Deletion is deferred since this code is running
        // from the timer's own signal.
        poll->stop();
        poll->deleteLater();
        act(dialog);
        // Ends the modal loop when act left the dialog open, so that the blocked test can go on to
        // its checks.
        if (dialog->isVisible())
            dialog->done(-1);
    });
    poll->start();
}

// Both actions lead to the same window. The summary adds up the patients' lines: 1002:4:0 is 2 for
// 杨三 plus 2 for 吴六 with no deposit, and 1001:12:0 is 6 plus 6.
TEST_F(WardInjectionTest, TheActionsOpenTheSummaryOfTheChosenWardForTheirRoute)
{
    struct Case
    {
        const char* action;
        const char* oralBySummary;
        QString title;
        QStringList summary;
    };
    const Case cases[] = {
        {"ACT_YF_BQZJFY", "N", u"病区针剂发药(全部)--内科病区"_s, {u"1002:4:0"_s, u"8201:1:0"_s}},
        {"ACT_YF_BQKFFY", "Y", u"病区口服发药(全部)--内科病区"_s, {u"1001:12:0"_s, u"1101:3:0"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ResetWard();
        // With Y the oral action opens this summary window in oral mode, which the second case
        // needs.
        SysParam(u"YF_KFYZFYSFTZJMS"_s, QString::fromLatin1(c.oralBySummary));
        // Lives for one case, so a timer whose dialog did not appear cannot answer the chooser of
        // the next case.
        QObject polls;
        WhenDialogUp<TfrmYF_XZBQ>(&polls, [](TfrmYF_XZBQ* chooser) {
            chooser->ECmb_FYBQ->SetItemIndex(chooser->ECmb_FYBQ->findText(u"内科病区"_s));
            chooser->RadioButQB->setChecked(true);
            chooser->BtnConfirm->click();
        });
        TAction action(QString::fromLatin1(c.action), QString::fromLatin1(c.action), {}, nullptr);
        if (QString::fromLatin1(c.action) == u"ACT_YF_BQZJFY"_s)
            ACT_YF_BQZJFYExecute(action);
        else
            ACT_YF_BQKFFYExecute(action);
        TfrmYF_BQZJFY* w = frmYF_BQZJFY.data();
        ASSERT_NE(w, nullptr);
        Record(w);
        EXPECT_EQ(w->windowTitle(), c.title);
        EXPECT_EQ(Summary(w), c.summary);
        // The lines of the first drug: 杨三's and 吴六's, by bed.
        ASSERT_EQ(w->QueryZJYMX->RecordCount(), 2);
        EXPECT_EQ(w->QueryZJYMX->AsStringAt(0, w->QueryZJYMX->FieldIndex(u"BRXM00"_s)), u"杨三"_s);
        w->CloseForm();
        EXPECT_EQ(Value(u"select FYZT00 from BM_BQFYZT where YFBMBH = 402 and BQBMBH = 301"_sql), u"1"_s);
    }
}

TEST_F(WardInjectionTest, TheOralModeDispensesOralLinesAndPrintsItsOwnSlipKinds)
{
    struct Case
    {
        bool selection;
        const char* kind;
    };
    for (const Case c : {Case {false, "1"}, Case {true, "3"}}) {
        SCOPED_TRACE(c.kind);
        ResetWard();
        prints.clear();
        prompter.Reset();
        // A guarded pointer, because a whole-ward run that leaves nobody behind closes the window,
        // and it may be gone by the time the case ends.
        QPointer<TfrmYF_BQZJFY> w = OpenWard(u"N"_s);
        ASSERT_NE(w, nullptr);
        if (c.selection) {
            SelectDrug(w, 1101);
            w->TBtnQQFY->click();
        } else {
            w->TBtnFY->click();
        }
        // Request 7002 is the granule line, which both cases dispense, so its slip number serves
        // for either. The kind in the print is 1 for the whole ward and 3 for chosen drugs.
        const QString slip = Slip(7002);
        ASSERT_FALSE(slip.isEmpty());
        EXPECT_EQ(
            prints, QStringList {u"summary:"_s + slip + u"|内科病区|||"_s + QString::fromLatin1(c.kind) + u"|1|0"_s});
        // Injections stay; the amoxicillin stays with a selection of the granules.
        EXPECT_EQ(States({2, 8201, 8202}), u"1,1,1"_s);
        EXPECT_EQ(States({1, 7001}), c.selection ? u"1,1"_s : u"2,2"_s);
        if (w && w->isVisible())
            w->CloseForm();
    }
}

// Before anything is dispensed the print carries the ward number 301 where a slip number would
// stand, and its sixth argument is 0 instead of 1. The kind is 2 for injections and 3 for oral
// lines.
TEST_F(WardInjectionTest, ThePendingPrintTakesTheKindOfTheRouteAndTheUsersAnswer)
{
    struct Case
    {
        const char* injectionFlag;
        const char* ask;
        PromptButton answer;
        QStringList prints;
    };
    const Case cases[] = {
        {"Y", "N", PromptButton::Yes, {u"summary:301|内科病区|||2|0|0"_s}},
        {"N", "Y", PromptButton::Yes, {u"summary:301|内科病区|||3|0|0"_s}},
        {"Y", "Y", PromptButton::No, {}},
    };
    host.SetUserParam(u"YF_BQKFZJFYDYYL"_s, u"Y"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.injectionFlag) + c.ask);
        host.SetUserParam(u"YF_PrintZYCFTS"_s, QString::fromLatin1(c.ask));
        // Handed on after both parameters are set and before the window opens, so that the window
        // works with the values of this case.
        HostContext = host.Context();
        prints.clear();
        prompter.Reset();
        TfrmYF_BQZJFY* w = OpenWard(QString::fromLatin1(c.injectionFlag));
        ASSERT_NE(w, nullptr);
        // An answer is queued even when no question is expected. The number of logged prompts then
        // shows whether the user was asked: one with Y, none with N.
        prompter.PushButton(c.answer);
        w->TBtnPrint->click();
        EXPECT_EQ(prints, c.prints);
        EXPECT_EQ(Shown().size(), QString::fromLatin1(c.ask) == u"Y"_s ? 1 : 0);
        w->CloseForm();
    }
}

// The ward needs one 瓶 of drug 8201. A deposit of 0 writes no document, 1 equals the quantity and
// is accepted, 2 exceeds it, and -1 is below zero. The two refused values leave the three requests
// in state 1.
TEST_F(WardInjectionTest, DepositsAreCheckedAgainstTheQuantityBeforeAnythingIsWritten)
{
    struct Case
    {
        double deposit;
        QStringList shown;
        QStringList deposits;
        const char* states;
    };
    const Case cases[] = {
        {0, {u"发药成功!"_s}, {}, "2,2,2"},
        {1, {u"发药成功!"_s}, {u"01|1011|slip|8201:瓶:1:1"_s}, "2,2,2"},
        {2, {u"寄存数量大于发药数量,请重新输入!"_s}, {}, "1,1,1"},
        {-1, {u"寄存数量不能小于0,请重新输入!"_s}, {}, "1,1,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deposit);
        ResetWard();
        prompter.Reset();
        TfrmYF_BQZJFY* w = OpenWard();
        ASSERT_NE(w, nullptr);
        // The infusion, second in the summary, while the cursor stands on the first row.
        Deposit(w, 8201, c.deposit);
        // Moves away from the edited row, so that the later check on the current row proves the
        // window itself went back to the one that failed.
        w->QueryYPHZXX->First();
        w->TBtnFY->click();
        EXPECT_EQ(Shown(), c.shown);
        QStringList deposits = Deposits();
        // The slip number is new in each run, so it is replaced by a fixed word before the
        // comparison. Request 2 can supply it because a whole-ward run puts its lines on one slip.
        if (!deposits.isEmpty())
            deposits.front().replace(Slip(2), u"slip"_s);
        EXPECT_EQ(deposits, c.deposits);
        EXPECT_EQ(States({2, 8201, 8202}), QString::fromLatin1(c.states));
        if (c.shown.front() != u"发药成功!"_s) {
            // The row that failed, in its deposit column.
            ASSERT_TRUE(w->isVisible());
            EXPECT_EQ(w->QueryYPHZXX->FieldByName(u"YPNM00"_s).AsString(), u"8201"_s);
            EXPECT_EQ(w->DBGridEh2->Col(), w->DBGridEh2->ColumnIndexOfField(u"JCSL00"_s));
            w->CloseForm();
        }
    }
}

// The sum of the cefuroxime is 4, but only 2 can go out once 吴六 is left out. A deposit of 3 would
// pass against the sum and must be refused against the 2; a deposit of 2 just fits.
TEST_F(WardInjectionTest, TheDepositIsCheckedAgainstWhatTheRunDispensesNotTheWholeSum)
{
    // The cefuroxime (1002): 2 for 杨三 and 2 for 吴六; 吴六 is left out by his line's status or by short stock.
    struct Case
    {
        const char* leftOut; // "status": 吴六's line set to 缺药 in the window; "stock": only 杨三's 2 in stock
        double deposit;
        QStringList shown;
        QStringList deposits;
        const char* states; // of 杨三's cefuroxime, 吴六's cefuroxime and his infusion
    };
    const Case cases[] = {
        {"status", 3, {u"寄存数量大于发药数量,请重新输入!"_s}, {}, "1,1,1"},
        {"status", 2, {u"发药成功!"_s}, {u"01|1011|slip|1002:支:2:2"_s}, "2,1,2"},
        {"stock", 3, {u"寄存数量大于发药数量,请重新输入!"_s}, {}, "1,1,1"},
        {"stock", 2, {u"N03床吴六(注射用头孢呋辛钠库存不足),"_s, u"发药成功!"_s}, {u"01|1011|slip|1002:支:2:2"_s},
            "2,1,1"},
    };
    for (const Case& c : cases) {
        const bool byStatus = QString::fromLatin1(c.leftOut) == u"status"_s;
        SCOPED_TRACE(std::string(c.leftOut) + " " + std::to_string(c.deposit));
        ResetWard();
        prompter.Reset();
        // Placed after ResetWard, which sets the stock to 200 again, and before the window opens.
        // With 2 in stock 杨三 is served and 吴六 is not.
        if (!byStatus)
            SetPharmacyStock(*testDb, 402, 1002, 2);
        TfrmYF_BQZJFY* w = OpenWard();
        ASSERT_NE(w, nullptr);
        Deposit(w, 1002, c.deposit);
        if (byStatus) {
            // Here 8201 is a request number, 吴六's cefuroxime; the same number is also the drug
            // number of the infusion, which his request 8202 asks for. The cursor must still be on
            // drug 1002, or this line would not be listed.
            ASSERT_TRUE(w->QueryZJYMX->Locate(u"YPQLPC"_s, {8201}));
            w->QueryZJYMX->Edit();
            w->QueryZJYMX->FieldByName(u"THBZ00"_s).SetAsString(u"2"_s);
            w->QueryZJYMX->Post();
        } else {
            // Leaves the cefuroxime row, so that a refused deposit has to bring the cursor back to
            // it.
            w->QueryYPHZXX->Last();
        }
        w->TBtnFY->click();
        EXPECT_EQ(Shown(), c.shown);
        QStringList deposits = Deposits();
        if (!deposits.isEmpty())
            deposits.front().replace(Slip(2), u"slip"_s);
        EXPECT_EQ(deposits, c.deposits);
        // A line marked by status stays behind alone, so his infusion still goes (2,1,2). Short
        // stock holds back the whole patient, infusion included (2,1,1).
        EXPECT_EQ(States({2, 8201, 8202}), QString::fromLatin1(c.states));
        EXPECT_FALSE(connection->InTransaction());
        if (c.shown.front() == u"寄存数量大于发药数量,请重新输入!"_s) {
            // A refused deposit must leave the stock as it was before the click: 200, or the 2 set
            // for the stock cases.
            EXPECT_EQ(Stock(1002), byStatus ? 200 : 2);
            ASSERT_TRUE(w->isVisible());
            EXPECT_EQ(w->QueryYPHZXX->FieldByName(u"YPNM00"_s).AsString(), u"1002"_s);
            EXPECT_EQ(w->DBGridEh2->Col(), w->DBGridEh2->ColumnIndexOfField(u"JCSL00"_s));
        }
        if (w->isVisible())
            w->CloseForm();
    }
}

TEST_F(WardInjectionTest, TheWholeWardBooksTheDepositInDoseUnitsAndCommitsItOnlyWithTheDispensing)
{
    // Each of the two requests now asks for one 盒 of 10 dose units. The deposit of 1 盒 is
    // therefore booked as 1 and 10, and the stock drops by 20, from 200 to 180.
    testDb->Exec(u"update YF_YZYPSQ set QLDW00 = '盒', ZHL000 = 10, YPZSL0 = 1 where YPQLPC in (2, 8201)"_sql);
    TfrmYF_BQZJFY* w = OpenWard();
    ASSERT_NE(w, nullptr);
    QPointer<TfrmYF_BQZJFY> alive(w);
    Deposit(w, 1002, 1);
    // When the dispensing is called, another workstation sees no deposit yet.
    auto other = testDb->Connect();
    // The starting text tells "the procedure was never called" apart from "it was called and no
    // deposit was visible", which is the empty list.
    QStringList seenAtCall = {u"not called"_s};
    // Looks through the second connection while the window's own is about to run the dispensing.
    // The callback holds references to locals of this test, so it is removed right after the
    // click.
    connection->SetStatementObserver([&](const QString& sql) {
        if (sql.contains(u"SP_YF_BQYZFY"_s, Qt::CaseInsensitive))
            seenAtCall = Deposits(other.get());
    });
    w->TBtnFY->click();
    connection->SetStatementObserver({});
    EXPECT_EQ(seenAtCall, QStringList());

    const QString slip = Slip(2);
    ASSERT_FALSE(slip.isEmpty());
    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
    EXPECT_EQ(Deposits(other.get()), QStringList {u"01|1011|"_s + slip + u"|1002:盒:1:10"_s});
    EXPECT_EQ(States({2, 8201, 8202}), u"2,2,2"_s);
    EXPECT_EQ(Stock(1002), 180);
    EXPECT_EQ(prints, QStringList {u"summary:"_s + slip + u"|内科病区|||0|1|0"_s});
    // Everything went: the window closed and gave the ward back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_EQ(Value(u"select FYZT00 from BM_BQFYZT where YFBMBH = 402 and BQBMBH = 301"_sql), u"1"_s);
}

TEST_F(WardInjectionTest, AWholeWardThatLeavesAPatientPrintsWhoWasLeftAndStaysOpen)
{
    // Enough cefuroxime for 杨三 (N01) only: 吴六 keeps all his lines.
    SetPharmacyStock(*testDb, 402, 1002, 2);
    TfrmYF_BQZJFY* w = OpenWard();
    ASSERT_NE(w, nullptr);
    w->TBtnFY->click();
    const QString slip = Slip(2);
    ASSERT_FALSE(slip.isEmpty());
    // The warning about the patient left behind comes first and the success message second,
    // because part of the ward was still dispensed.
    EXPECT_EQ(Shown(), (QStringList {u"N03床吴六(注射用头孢呋辛钠库存不足),"_s, u"发药成功!"_s}));
    EXPECT_EQ(prints,
        (QStringList {
            u"summary:"_s + slip + u"|内科病区|||0|1|0"_s, u"list:内科病区|N03床吴六(注射用头孢呋辛钠库存不足),"_s}));
    EXPECT_EQ(States({8201, 8202}), u"1,1"_s);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(Summary(w), (QStringList {u"1002:2:0"_s, u"8201:1:0"_s}));
}

TEST_F(WardInjectionTest, ChosenDrugsAloneAreDispensedWithTheirOwnDeposit)
{
    // One unit of morphine for 吴六, which the stock of 10 covers. It is inserted before the window
    // opens so that the summary has a third drug to choose.
    testDb->Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, YFBMBH, YZID00, YPNM00,"
                 " YPMC00, YPGG00, LSDJ00, YPZSL0, QLDW00, ZHL000, HZBZ00, CLBZ00, QLZT00, CXBZ00, THBZ00, FYBZ00)"
                 " values (8290, 70004, 'ZY000004', '吴六', 'N03', 301, 402, 8290, 1003, '盐酸吗啡注射液',"
                 " '10mg:1ml', 2.50, 1, '支', 1, 0, '0', '1', 'Z', '0', '0')"_sql);
    TfrmYF_BQZJFY* w = OpenWard();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Summary(w).size(), 3);
    Deposit(w, 8201, 1);
    SelectDrug(w, 8201);
    SelectDrug(w, 1003);
    w->TBtnQQFY->click();

    const QString slip = Slip(8202);
    ASSERT_FALSE(slip.isEmpty());
    EXPECT_EQ(Slip(8290), slip);
    // The choice works by drug, not by patient: 吴六's infusion and morphine go while his cefuroxime
    // stays open together with 杨三's.
    EXPECT_EQ(States({2, 8201}), u"1,1"_s);
    EXPECT_EQ(Deposits(), QStringList {u"01|1011|"_s + slip + u"|8201:瓶:1:1"_s});
    EXPECT_EQ(prints, QStringList {u"summary:"_s + slip + u"|内科病区|||0|1|0"_s});
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(Summary(w), QStringList {u"1002:4:0"_s});

    // Nothing chosen: told, nothing done.
    prompter.Reset();
    // A current row remains, so this shows that the button goes by the selection and does not fall
    // back to the cursor.
    w->QueryYPHZXX->SelectedRows().clear();
    w->TBtnQQFY->click();
    EXPECT_EQ(Shown(), QStringList {u"请先选择需要发药的药品,再做选择发药操作."_s});
    EXPECT_EQ(States({2, 8201}), u"1,1"_s);
}

TEST_F(WardInjectionTest, ADispensingThatAnswersNoSlipKeepsNoDeposit)
{
    // Each patient needs 2 of the cefuroxime and only 1 is there. 吴六's infusion is in stock, yet
    // it stays too, and the deposit entered for it must not survive.
    SetPharmacyStock(*testDb, 402, 1002, 1);
    TfrmYF_BQZJFY* w = OpenWard();
    ASSERT_NE(w, nullptr);
    Deposit(w, 8201, 1);
    SelectDrug(w, 8201);
    SelectDrug(w, 1002);
    w->TBtnQQFY->click();
    // Both patients are short of the cefuroxime, so nobody was dispensed.
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::Warning);
    EXPECT_TRUE(Shown().front().contains(u"吴六"_s));
    EXPECT_TRUE(Deposits().isEmpty());
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(States({2, 8201, 8202}), u"1,1,1"_s);
    EXPECT_EQ(Stock(8201), 300);
    EXPECT_TRUE(prints.isEmpty());
}

TEST_F(WardInjectionTest, LargeInfusionsOpenWholeAsDepositAtSitesOfFormatEleven)
{
    struct Case
    {
        const char* format;
        const char* depositOn;
        QStringList summary;
    };
    // The infusion opens with its full quantity of 1 as deposit only when the format is 11 and
    // deposits are switched on. The deposit column follows the second parameter alone, whatever
    // the format.
    const Case cases[] = {
        {"11", "Y", {u"1002:4:0"_s, u"8201:1:1"_s}},
        {"11", "N", {u"1002:4:0"_s, u"8201:1:0"_s}},
        {"0", "Y", {u"1002:4:0"_s, u"8201:1:0"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + c.depositOn);
        SysParam(u"YF_ZJKFDDDYGS"_s, QString::fromLatin1(c.format));
        SysParam(u"YF_SFZJKSJYGN"_s, QString::fromLatin1(c.depositOn));
        TfrmYF_BQZJFY* w = OpenWard();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Summary(w), c.summary);
        EXPECT_EQ(w->DBGridEh2->ColumnByField(u"JCSL00"_s)->Visible(), QString::fromLatin1(c.depositOn) == u"Y"_s);
        w->CloseForm();
    }
}

// Adds a third patient whose 20 units of morphine exceed the stock of 10. He can be chosen with
// the others but stays open, and ResetWard keeps his request because 8291 lies in the range it
// resets.
class WardInjectionDetailTest : public WardInjectionTest
{
protected:
    void SetUp() override
    {
        WardInjectionTest::SetUp();
        // 周五 in N02, short of morphine: the procedure leaves him with a message.
        testDb->Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, YFBMBH, YZID00, YPNM00,"
                     " YPMC00, YPGG00, LSDJ00, YPZSL0, QLDW00, ZHL000, HZBZ00, CLBZ00, QLZT00, CXBZ00, THBZ00, FYBZ00)"
                     " values (8291, 70003, 'ZY000003', '周五', 'N02', 301, 402, 8291, 1003, '盐酸吗啡注射液',"
                     " '10mg:1ml', 2.50, 20, '支', 1, 0, '0', '1', 'Z', '0', '0')"_sql);
    }
    TfrmYF_BQZJMX* OpenDetail(TfrmYF_BQZJFY* w)
    {
        w->TBtnMX->click();
        const QList<TfrmYF_BQZJMX*> details = w->DetailWindows();
        // A null result means that the click opened no window. Otherwise the last of the list is
        // the newest, so calling this twice gives two different windows.
        if (details.isEmpty())
            return nullptr;
        windows << details.back();
        return details.back();
    }
    static void SelectPatients(TfrmYF_BQZJMX* d, const QStringList& beds)
    {
        for (const QString& bed : beds) {
            ASSERT_TRUE(d->QueryBRXX->Locate(u"CH0000"_s, {bed}));
            d->QueryBRXX->SelectedRows() << d->QueryBRXX->GetBookmark();
        }
    }
};

TEST_F(WardInjectionDetailTest, ChosenPatientsGetASlipEachAndOneSummaryOverTheirQuotedSlips)
{
    struct Case
    {
        const char* style;
        bool ticked;
        bool perPatient;
        bool summary;
    };
    // Y prints a slip per patient and a joint summary, N the summary alone, M the patients' slips
    // alone and K nothing. The tick box starts checked exactly where the patients' slips are
    // printed.
    const Case cases[]
        = {{"Y", true, true, true}, {"N", false, false, true}, {"M", true, true, false}, {"K", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ResetWard();
        SysParam(u"YF_BQZJMXFYSFDYYZMX"_s, QString::fromLatin1(c.style));
        prints.clear();
        prompter.Reset();
        TfrmYF_BQZJFY* w = OpenWard();
        ASSERT_NE(w, nullptr);
        TfrmYF_BQZJMX* d = OpenDetail(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), u"病区针剂药品明细"_s);
        EXPECT_EQ(d->CheBSFDYMX->isChecked(), c.ticked);
        ASSERT_EQ(d->QueryBRXX->RecordCount(), 3);
        SelectPatients(d, {u"N01"_s, u"N02"_s, u"N03"_s});
        d->TBtnDRFY->click();

        const QString first = Slip(2), third = Slip(8201);
        ASSERT_FALSE(first.isEmpty());
        ASSERT_FALSE(third.isEmpty());
        EXPECT_NE(first, third);
        EXPECT_EQ(Slip(8202), third);
        EXPECT_EQ(States({8291}), u"1"_s);
        EXPECT_TRUE(Shown().isEmpty());
        QStringList expected;
        if (c.perPatient)
            expected << u"summary:"_s + first + u"|内科病区|||4|1|0"_s
                     << u"summary:"_s + third + u"|内科病区|||4|1|0"_s;
        // The joint summary passes both slip numbers quoted and separated by a comma in one
        // argument, with kind 0; the patients' own prints pass one bare number with kind 4.
        if (c.summary)
            expected << u"summary:'"_s + first + u"','"_s + third + u"'|内科病区|||0|1|0"_s;
        EXPECT_EQ(prints, expected);
        EXPECT_EQ(d->QueryBRXX->RecordCount(), 1);
        d->CloseForm();
        // The summary read again: only 周五's morphine is left.
        EXPECT_EQ(Summary(w), QStringList {u"1003:20:0"_s});
        w->CloseForm();
    }
}

TEST_F(WardInjectionDetailTest, OnePatientPrintsNoSummaryAndNoChoiceDoesNothing)
{
    TfrmYF_BQZJFY* w = OpenWard();
    ASSERT_NE(w, nullptr);
    TfrmYF_BQZJMX* d = OpenDetail(w);
    ASSERT_NE(d, nullptr);
    // A current patient but none chosen.
    ASSERT_TRUE(d->QueryBRXX->Locate(u"CH0000"_s, {u"N01"_s}));
    d->TBtnDRFY->click();
    EXPECT_EQ(States({2, 8201, 8202}), u"1,1,1"_s);
    EXPECT_TRUE(prints.isEmpty());

    SelectPatients(d, {u"N03"_s});
    d->TBtnDRFY->click();
    const QString slip = Slip(8201);
    ASSERT_FALSE(slip.isEmpty());
    EXPECT_EQ(States({2}), u"1"_s);
    EXPECT_EQ(prints, QStringList {u"summary:"_s + slip + u"|内科病区|||4|1|0"_s});
}

TEST_F(WardInjectionDetailTest, ClosingTheSummaryWindowClosesItsDetailWindowsFirst)
{
    TfrmYF_BQZJFY* w = OpenWard();
    ASSERT_NE(w, nullptr);
    QPointer<TfrmYF_BQZJMX> first = OpenDetail(w), second = OpenDetail(w);
    ASSERT_TRUE(first && second);
    first->CloseForm();
    // The closed window leaves the list once its deferred deletion has been carried out, so this
    // has to come before the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(w->DetailWindows().size(), 1);
    w->CloseForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull() || !second->isVisible());
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Value(u"select FYZT00 from BM_BQFYZT where YFBMBH = 402 and BQBMBH = 301"_sql), u"1"_s);
}

TEST_F(WardInjectionTest, TwoWorkstationsDispensingOnePatientAtOnceTakeEachLineOnce)
{
    // No window takes part here, so the lines are marked by a direct update before the run object
    // is called for patient 70004.
    testDb->Exec(u"update YF_YZYPSQ set FYBZ00 = '1' where YPQLPC in (8201, 8202)"_sql);
    const TWardInjectionDispensing run(301, u"内科病区"_s, {}, u"Y"_s);
    Transaction first;
    const QString firstSlip = run.Dispense({}, 70004, {}, -1).SlipNo;
    ASSERT_FALSE(firstSlip.isEmpty());
    std::atomic<bool> started = false;
    // A starting text that differs from the expected empty slip, so a second call that never
    // stored its answer would be noticed.
    QString secondSlip = u"unset"_s;
    std::thread other([&] {
        auto db = testDb->Connect();
        started = true;
        secondSlip
            = TWardInjectionDispensing(301, u"内科病区"_s, {}, u"Y"_s, db.get()).Dispense({}, 70004, {}, -1).SlipNo;
    });
    while (!started)
        std::this_thread::yield();
    // The flag is raised just before the second call, so the pause gives that call time to meet
    // the first transaction while it is still uncommitted.
    QThread::msleep(300);
    first.Commit();
    other.join();
    EXPECT_EQ(secondSlip, QString());
    EXPECT_EQ(Slip(8201), firstSlip);
    EXPECT_EQ(Slip(8202), firstSlip);
    // One patient's quantities are gone once: 200 less 2 and 300 less 1. Taking the lines twice
    // would leave 196 and 298.
    EXPECT_EQ(Stock(1002), 198);
    EXPECT_EQ(Stock(8201), 299);
}

} // namespace
