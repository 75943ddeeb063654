// The automatic print of decoction prescriptions: what a tick prints by each print style, the mark that
// makes each prescription come out once (a failed print, two workstations), the switch, the interval kept
// in the system parameters, and the waiting list.

#include "DecoctionPrintSuite.h"
#include "HandlerGuard.h"
#include "Timer.h"
#include "uDecoctionPrints.h"

#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

// Runs the window's timer function by hand and checks the rule behind the automatic print: a
// prescription is marked and committed before it is printed, and only an unmarked one may be
// taken. That rule decides what happens after a failed print and between two workstations. Further
// tests cover the switch that outlives its window, the interval stored as text, and the choice and
// order of the waiting list. Expected prints name these two prescriptions in ascending order, the
// order in which a tick takes them.
const QString kA = u"9900000001"_s;
const QString kB = u"9900000002"_s;

// Parse gives a number or nothing. Blanks around the digits are allowed and 0 is valid, while
// 10000, a sign, a decimal point, empty text or any other characters are refused.
TEST(DecoctionPrintInterval, OnlyWholeSecondsUpTo9999AreTaken)
{
    struct Case
    {
        QString text;
        std::optional<int> seconds;
    };
    const QList<Case> cases {{u"45"_s, 45}, {u" 0 "_s, 0}, {u"9999"_s, 9999}, {u"10000"_s, {}}, {u"abc"_s, {}},
        {u"-1"_s, {}}, {u"4.5"_s, {}}, {u""_s, {}}, {u"3'; delete from XT_XTCS00; --"_s, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(TDecoctionPrintInterval::Parse(c.text), c.seconds) << c.text.toStdString();
}

// Adds two prescriptions that wait under the default settings; tests choose the style before
// opening the window.
class DecoctionPrintTest : public DecoctionPrintSuite
{
protected:
    void TwoWaiting()
    {
        Prescription({.no = kA});
        Prescription({.no = kB});
    }
};

// Runs every style through two ticks: the first must mark both prescriptions whether or not the
// style prints anything, and the second must find nothing to do.
TEST_F(DecoctionPrintTest, ATickMarksEachWaitingPrescriptionAndPrintsItByTheStyleOnce)
{
    const QString removed = u"该打印模式代码已经拿掉，请切换打印模式！"_s;
    struct Case
    {
        QString style;
        bool secondCopy;
        QStringList printed;
        QStringList shown;
    };
    // N and Y write slips to the port, and N ignores the second copy. Style 6 uses the template
    // and prints both copies of one prescription before the next. Styles 3, 4 and 7 print nothing
    // and stay silent, while 5 shows its message once for each of the two prescriptions.
    const QList<Case> cases {
        {u"N"_s, false, {u"slip "_s + kA, u"slip "_s + kB}, {}},
        {u"Y"_s, false, {u"slip "_s + kA, u"slip "_s + kB}, {}},
        {u"6"_s, false, {u"template 14 "_s + kA + u" copy 1"_s, u"template 14 "_s + kB + u" copy 1"_s}, {}},
        {u"6"_s, true,
            {u"template 14 "_s + kA + u" copy 1"_s, u"template 14 "_s + kA + u" copy 2"_s,
                u"template 14 "_s + kB + u" copy 1"_s, u"template 14 "_s + kB + u" copy 2"_s},
            {}},
        {u"N"_s, true, {u"slip "_s + kA, u"slip "_s + kB}, {}},
        {u"3"_s, true, {}, {}},
        {u"4"_s, true, {}, {}},
        {u"7"_s, true, {}, {}},
        {u"5"_s, false, {}, {removed, removed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style.toStdString() + (c.secondCopy ? " with a second copy" : ""));
        // The round before left both marked, so they are built afresh to wait again.
        testDb->Exec(
            u"delete from YF_MZCFMX where CFLSH0 like '99%'; delete from YF_MZCF00 where CFLSH0 like '99%'"_sql);
        TwoWaiting();
        Setting_YF_MZCFSFTD = c.style;
        RxSlipLayout[18] = c.secondCopy ? u"Y"_s : u"N"_s;
        prompter.Reset();
        TfrmPY_DJZYCFDY* form = OpenPrinter();
        Tick(form);
        EXPECT_EQ(TakePrinted({kA, kB}), c.printed);
        EXPECT_EQ(Shown(), c.shown);
        // Marked and committed: another connection sees it.
        EXPECT_EQ(Mark(kA), u"1"_s);
        EXPECT_EQ(Mark(kB), u"1"_s);
        // A tick must leave the timer running, or later prescriptions would never be printed.
        EXPECT_TRUE(form->Timer1->isActive());
        prompter.Reset();
        Tick(form);
        EXPECT_EQ(TakePrinted({kA, kB}), QStringList());
        EXPECT_EQ(Shown(), QStringList());
        EXPECT_EQ(Mark(kA), u"1"_s);
        form->close();
        // A closed window is deleted through a posted event; delivering it here removes the window
        // before the next round opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The mark is kept when printing fails, so a broken prescription is not tried again at each tick
// and cannot hold up those behind it.
TEST_F(DecoctionPrintTest, AFailedPrintIsShownStaysMarkedAndIsNotPrintedAgain)
{
    TwoWaiting();
    Setting_YF_MZCFSFTD = u"6"_s;
    failingTemplate = kA;
    TfrmPY_DJZYCFDY* form = OpenPrinter();
    Tick(form);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::Error);
    EXPECT_TRUE(prompter.Log().front().request.text.contains(u"模板打印失败"_s));
    // The error ended the tick: the failed one stays marked, the next waits, and the timer runs on.
    EXPECT_EQ(Mark(kA), u"1"_s);
    EXPECT_EQ(Mark(kB), QString());
    EXPECT_EQ(TakePrinted({kA, kB}), QStringList());
    EXPECT_TRUE(form->Timer1->isActive());

    // With the fault gone kA still does not come out, because its mark stands; the second tick
    // prints kB alone.
    failingTemplate.clear();
    prompter.Reset();
    Tick(form);
    EXPECT_EQ(TakePrinted({kA, kB}), QStringList {u"template 14 "_s + kB + u" copy 1"_s});
    EXPECT_TRUE(prompter.Log().empty());
    EXPECT_EQ(Mark(kB), u"1"_s);
    EXPECT_TRUE(form->Timer1->isActive());
}

// Both workstations have listed the same prescriptions, and the mark decides which of them prints.
// The thread claims kA on its own connection and commits 300 ms later, while this window is
// ticking.
TEST_F(DecoctionPrintTest, TwoWorkstationsTickingAtOncePrintEachPrescriptionOnce)
{
    TwoWaiting();
    Setting_YF_MZCFSFTD = u"6"_s;
    TfrmPY_DJZYCFDY* form = OpenPrinter();
    // The other workstation has listed both too and is marking the first while this one ticks.
    std::atomic<bool> marking = false;
    int otherMarked = -1;
    std::thread other([&] {
        auto db = testDb->Connect();
        Transaction tx(db.get());
        // Matching only a null mark makes the update a claim: the number of rows affected is 1 for
        // the winner and 0 for whoever comes later.
        Query claim(
            u"update YF_MZCF00 set CFBDCS=nvl(CFBDCS,0)+1 where CFLSH0=:CFLSH0 and CFBDCS is null"_sql, db.get());
        claim.ParamByName(u"CFLSH0"_s).SetAsString(kA);
        claim.ExecSQL();
        otherMarked = claim.RowsAffected();
        // Set after the update but before the commit, so the window's tick meets a row that is
        // still locked.
        marking = true;
        QThread::msleep(300);
        tx.Commit();
    });
    while (!marking)
        std::this_thread::yield();
    Tick(form);
    other.join();
    // Read only after join, which makes the thread's plain int safe to use here.
    EXPECT_EQ(otherMarked, 1);
    // This one waited for the other's mark, found it taken and left it to the other.
    EXPECT_EQ(TakePrinted({kA, kB}), QStringList {u"template 14 "_s + kB + u" copy 1"_s});
    EXPECT_EQ(Mark(kA), u"1"_s);
    EXPECT_EQ(Mark(kB), u"1"_s);
    EXPECT_TRUE(prompter.Log().empty());
}

// The button steps through its states: the timer already runs when the window opens, the first
// click announces automatic printing, and the second one stops the timer and changes the caption.
TEST_F(DecoctionPrintTest, TheSwitchShowsItsStateAndKeepsItAcrossWindows)
{
    TfrmPY_DJZYCFDY* form = OpenPrinter();
    EXPECT_EQ(form->TBtnPrint->text(), u"自动打印(&P)"_s);
    EXPECT_TRUE(form->Timer1->isActive());
    form->TBtnPrint->click();
    EXPECT_EQ(form->TBtnPrint->text(), u"取 消(F3)"_s);
    EXPECT_EQ(form->SBPanel0->text(), u"正在自动打印！"_s);
    EXPECT_TRUE(form->Timer1->isActive());
    form->TBtnPrint->click();
    EXPECT_EQ(form->TBtnPrint->text(), u"自动打印(F3)"_s);
    EXPECT_EQ(form->SBPanel0->text(), QString());
    EXPECT_FALSE(form->Timer1->isActive());

    // Switched on and then closed: the new window must start in that state without a click.
    form->TBtnPrint->click();
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TfrmPY_DJZYCFDY* again = OpenPrinter();
    EXPECT_TRUE(TfrmPY_DJZYCFDY::AutoPrintOn());
    EXPECT_EQ(again->TBtnPrint->text(), u"取 消(F3)"_s);
    EXPECT_EQ(again->SBPanel0->text(), u"正在自动打印！"_s);
    // F3 is the button.
    int key = Qt::Key_F3;
    again->FormKeyDown(key, Qt::NoModifier);
    // A key set to 0 tells the caller that it has been handled.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(again->TBtnPrint->text(), u"自动打印(F3)"_s);
    EXPECT_FALSE(again->Timer1->isActive());
}

TEST_F(DecoctionPrintTest, TheIntervalIsReadAndStoredAsWholeSeconds)
{
    {
        // Without the row the field shows 3 while the timer keeps its 30 seconds.
        TfrmPY_DJZYCFDY* form = OpenPrinter();
        EXPECT_EQ(form->SpinEdit1->text(), u"3"_s);
        EXPECT_EQ(form->Timer1->Interval(), 30000);
        EXPECT_TRUE(form->Timer1->isActive());
        form->close();
    }
    // From here on the row exists, so the window opened below takes 20 from it, giving 20000 ms.
    SetInterval(u"20"_s);
    struct Case
    {
        QString typed;
        QString stored;
        int intervalMs;
        bool ticking;
        bool refused;
    };
    // The cases share one window and build on each other: refused input must leave the 60 stored
    // by the case before it. Seconds become milliseconds, 45 giving 45000, and 0 is stored but
    // stops the timer.
    const QList<Case> cases {
        {u"45"_s, u"45"_s, 45000, true, false},
        {u" 60 "_s, u"60"_s, 60000, true, false},
        {u"abc"_s, u"60"_s, 60000, true, true},
        {u"10000"_s, u"60"_s, 60000, true, true},
        {u"1;2"_s, u"60"_s, 60000, true, true},
        {u"0"_s, u"0"_s, 0, false, false},
    };
    TfrmPY_DJZYCFDY* form = OpenPrinter();
    EXPECT_EQ(form->SpinEdit1->text(), u"20"_s);
    EXPECT_EQ(form->Timer1->Interval(), 20000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        prompter.Reset();
        form->SpinEdit1->setText(c.typed);
        form->Button1->click();
        EXPECT_EQ(StoredInterval(), c.stored);
        EXPECT_EQ(form->Timer1->Interval(), c.intervalMs);
        EXPECT_EQ(form->Timer1->isActive(), c.ticking);
        // Refused text brings one message; accepted text is stored silently.
        EXPECT_EQ(prompter.Log().size(), c.refused ? 1u : 0u);
        EXPECT_TRUE(form->SpinEdit1->styleSheet().contains(u"silver"_s));
    }
    // Enter in the field stores it too, and a reopened window reads it.
    form->SpinEdit1->setText(u"15"_s);
    // The timer was stopped by the last case, and the new value is entered without the button.
    PressEnter(form->SpinEdit1);
    EXPECT_EQ(StoredInterval(), u"15"_s);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TfrmPY_DJZYCFDY* again = OpenPrinter();
    EXPECT_EQ(again->SpinEdit1->text(), u"15"_s);
    EXPECT_EQ(again->Timer1->Interval(), 15000);
}

// Five prescriptions wait and six are kept out, each for one reason of its own. What then counts
// is whether the registration setting also asks for a decoction record.
TEST_F(DecoctionPrintTest, TheListHoldsTheUnprintedDecoctionPrescriptionsOfThePharmacy)
{
    const QString c = u"9900000003"_s, d = u"9900000004"_s, e = u"9900000005"_s;
    Prescription({.no = kA}); // record compounded
    Prescription({.no = kB}); // record cancelled
    Prescription({.no = c}); // waits, picked up at 15:00
    Prescription({.no = d}); // waits, picked up at 09:00
    Prescription({.no = e}); // no record yet
    // From here to 9900000011 each row differs from a waiting one in a single field: already
    // printed, another state, another drug class, no doses, another pharmacy, or dispensed
    // yesterday.
    Prescription({.no = u"9900000006"_s, .printed = true});
    Prescription({.no = u"9900000007"_s, .state = u"1"_s});
    Prescription({.no = u"9900000008"_s, .drugClass = u"0"_s});
    Prescription({.no = u"9900000009"_s, .doses = 0});
    Prescription({.no = u"9900000010"_s, .pharmacy = 401});
    Prescription({.no = u"9900000011"_s, .dispensedOn = Day(-1)});
    DecoctionRecord({.jydh = 8001, .no = kA, .compounded = true});
    DecoctionRecord({.jydh = 8002, .no = kB, .cancelled = true});
    DecoctionRecord({.jydh = 8003, .no = c, .pickUpAt = u"15:00:00"_s});
    DecoctionRecord({.jydh = 8004, .no = d, .pickUpAt = u"09:00:00"_s});
    // An inpatient order of the same number is no record of the prescription.
    DecoctionRecord({.jydh = 8005, .no = c, .kind = u"1"_s});
    struct Case
    {
        QString registration; // YF_SFQYDJGLGN
        bool reversedDates;
        QStringList listed;
    };
    // With N the records play no part and all five come in number order. With Y a record is needed
    // that is neither compounded nor cancelled, which leaves c and d, sorted by pick-up time: d at
    // 09:00 before c at 15:00. Reversed dates must give the same list as the right order.
    const QList<Case> cases {
        {u"N"_s, false, {kA, kB, c, d, e}},
        {u"N"_s, true, {kA, kB, c, d, e}},
        {u"Y"_s, false, {d, c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.registration.toStdString() + (k.reversedDates ? " reversed" : ""));
        host.SetSysParam(u"YF_SFQYDJGLGN"_s, k.registration);
        // The changed parameter takes effect only once the settings are read again, before the
        // window opens.
        LoadSettings();
        TfrmPY_DJZYCFDY* form = OpenPrinter();
        if (k.reversedDates) {
            // Start is tomorrow and end is today; taken literally, this range would be empty.
            form->StartDate->setDate(QDate::currentDate().addDays(1));
            form->EndDate->setDate(QDate::currentDate());
        }
        form->TBtnRefresh->click();
        QStringList listed;
        const int field = form->QueryMZCF->FieldIndex(u"CFLSH0"_s);
        for (int r = 0; r < form->QueryMZCF->RecordCount(); ++r)
            listed << form->QueryMZCF->AsStringAt(r, field);
        EXPECT_EQ(listed, k.listed);
        // The lines follow the current row; the return line is there too.
        EXPECT_EQ(form->QueryCFMX->RecordCount(), 2);
        // value(0) gives empty text for an empty list, so a wrong result fails the check instead
        // of ending the program.
        EXPECT_EQ(form->QueryCFMX->FieldByName(u"CFLSH0"_s).AsString(), listed.value(0));
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
