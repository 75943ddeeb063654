// The outpatient return order: look-ups, the refusals of an order, the order with and without review,
// returning everything and withdrawing a waiting return, all seen from another workstation.

#include "ReturnsSuite.h"
#include "UnitYF_MZCFTYKD.h"

#include <QAction>
#include <QDateEdit>
#include <QScopeGuard>
#include <QThread>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

// Each test opens the order window through OpenOrder() and then reaches it through Window().
// Window() casts the form unchecked, so nothing may use it, nor Find(), before OpenOrder() has
// run.
class MZCFTYKDTest : public ReturnsSuite
{
protected:
    TfrmYF_MZCFTYKD* OpenOrder() { return Open<TfrmYF_MZCFTYKD>(); }
    TfrmYF_MZCFTYKD* Window() const { return static_cast<TfrmYF_MZCFTYKD*>(form.data()); }
    // Finds the prescription by its number and makes it current.
    void Find(const QString& no)
    {
        Enter(Window()->UEdtCFH, no);
        // A fatal assertion in a helper leaves only the helper: the calling test runs on with
        // whatever row is current. A test that must not go on after a failed look-up has to ask
        // HasFailure() itself, as the racing test does.
        ASSERT_TRUE(Window()->QueryMZCF->Locate(u"CFLSH0"_s, {no}))
            << no.toStdString() << ' ' << Listed().join(u',').toStdString();
    }
    QString BCCXSL(const QString& no) const
    {
        // The sum is coalesced, so "0" is also the answer for a prescription that has no lines at
        // all.
        return Committed(u"select coalesce(sum(BCCXSL), 0) from YF_MZCFMX where CFLSH0 = :NO"_sql, no);
    }
};

TEST_F(MZCFTYKDTest, AShortNumberIsCompletedAndListed)
{
    OpenOrder();
    Enter(Window()->UEdtCFH, u"3"_s);
    // The typed 3 is padded with zeros on the left to the ten digits of a prescription number.
    EXPECT_EQ(Window()->UEdtCFH->text(), u"0000000003"_s);
    EXPECT_EQ(Listed(), QStringList {u"0000000003"_s});
}

TEST_F(MZCFTYKDTest, ACardHolderIsFoundByTheCardOnlyAndTheCardFlagOutlivesTheWindow)
{
    // Not an ordinary registration, a fee category other than XT_BRBYKFB and a card in use.
    testDb->Exec(u"update SF_BRXXB0 set LBBH00 = '1' where GHID00 = 60002"_sql);
    // The guard runs on every way out of the test, so the registration gets its category '0' back
    // even when an assertion fails.
    auto restore = qScopeGuard([this] { testDb->Exec(u"update SF_BRXXB0 set LBBH00 = '0' where GHID00 = 60002"_sql); });
    OpenOrder();
    Enter(Window()->EdtGHH, u"MZ0000060002"_s);
    EXPECT_TRUE(Shown().contains(u"该病人是持卡病人,只能读卡操作!"_s)) << Shown().join(u'|').toStdString();
    // The refusal comes before the list is queried: the query stays closed rather than open and
    // empty.
    EXPECT_FALSE(Window()->QueryMZCF->Active());
    EXPECT_EQ(Window()->LookupFlag(), 0);

    CardInReader(u"C50002"_s, u"0000050002"_s);
    Key(Window()->DBGridEh2, Qt::Key_F2);
    EXPECT_TRUE(Listed().contains(u"0000000003"_s)) << Listed().join(u',').toStdString();
    EXPECT_EQ(Window()->LookupFlag(), 1);

    // The flag and the patient id must not live in the window object: a second window shows 1 and
    // 50002 before any look-up was made in it.
    delete form.data();
    OpenOrder();
    EXPECT_EQ(Window()->LookupFlag(), 1);
    EXPECT_EQ(Window()->CardPatientId(), u"50002"_s);
    // A typed look-up sets it back.
    Enter(Window()->UEdtCFH, u"3"_s);
    EXPECT_EQ(Window()->LookupFlag(), 0);
}

TEST_F(MZCFTYKDTest, RestoreClearsTheFilterOfTheGridLastFocused)
{
    OpenOrder();
    Find(u"0000000003"_s);
    // Both queries get the same filter, so the checks below can tell which of the two the restore
    // command touched.
    for (Query* q : {Window()->QueryMZCF, Window()->QueryCFMX}) {
        q->SetFilter(u"CFLSH0='0000000003'"_s);
        q->SetFiltered(true);
    }
    // The focus event is sent straight to the grid, so the test does not depend on the window
    // being active on the desktop. Restoring after DBGridEh1 had the focus must clear QueryCFMX
    // and leave the filter of QueryMZCF alone.
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(Window()->DBGridEh1, &focus);
    Window()->miRestore->trigger();

    EXPECT_FALSE(Window()->QueryCFMX->Filtered());
    EXPECT_TRUE(Window()->QueryMZCF->Filtered());
}

// One order that must be refused. The day counts go back from today, and the message only has to
// occur among the prompts shown, so questions may come before it.
struct Refusal
{
    const char* name;
    // An empty parameter name leaves the system parameters as the suite set them up.
    QString parameter, value;
    int dispensedDaysAgo;
    int chargedDaysAgo;
    QString feeCategory;
    double quantity;
    QString reason;
    // Any text other than "yes" presses No.
    QStringList answers; // "yes" to a question on the way
    QString message;
};

class MZCFTYKDRefusalTest : public MZCFTYKDTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(MZCFTYKDRefusalTest, RefusesAndWritesNothing)
{
    const Refusal& r = GetParam();
    // The counter gives each case a prescription and a registration of its own: the first case
    // gets 0000009101, RT0000009101 and GHID00 90101. The prefix leaves room for three digits, so
    // the counter must stay below 1000 to keep the number at ten.
    static int next = 100;
    const QString no = u"0000009"_s + QString::number(++next);
    const QString registration = u"RT"_s + no;
    // The fee category belongs to the registration, so a case cannot share the demo patient's
    // registration without changing it for other prescriptions.
    testDb->Exec(u"insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, FBBH00, LBBH00, GHKS00, GHRQ00) "
                 "values (:ID, :GHH, 50002, 'BL50002', '陈二', :FB, 0, 102, to_char(sysdate(), 'yyyymmdd'))"_sql,
        {{u"ID"_s, 90000 + next}, {u"GHH"_s, registration}, {u"FB"_s, r.feeCategory}});
    Prescription({.no = no,
        .quantity = 4,
        .chargedDaysAgo = r.chargedDaysAgo,
        .dispensedDaysAgo = r.dispensedDaysAgo,
        .registration = registration});
    if (!r.parameter.isEmpty())
        SysParam(r.parameter, r.value);
    const QString stock = Stock();
    OpenOrder();
    // Forty days back covers the oldest case, charged 35 days ago, so a refusal is reached through
    // a listed prescription and not missed because the list leaves it out.
    Window()->StartDate->setDate(QDate::currentDate().addDays(-40));
    Find(no);
    ReturnQuantity(LineOf(no), r.quantity);
    Window()->edtTHYY->setText(r.reason);
    // The answers are queued before the click, because the click runs the whole order including
    // its questions.
    for (const QString& answer : r.answers)
        prompter.PushButton(answer == u"yes"_s ? PromptButton::Yes : PromptButton::No);

    Window()->TBtnAdd->click();

    EXPECT_TRUE(Shown().contains(r.message)) << Shown().join(u'|').toStdString();
    // A refusal must leave no trace: no quantity waiting on the source line, no return
    // prescription, the same stock and no reason written to the source.
    EXPECT_EQ(BCCXSL(no), u"0"_s);
    EXPECT_EQ(ReturnOf(no), QString());
    EXPECT_EQ(Stock(), stock);
    EXPECT_EQ(Committed(u"select THYY00 from YF_MZCF00 where CFLSH0 = :NO"_sql, no), QString());
}

// The values sit just beyond what is allowed: 5 of 4 boxes, 0 and -1. Charged 35 days ago always
// falls in an earlier month, whatever today's date, since no month has more than 31 days. The case
// name becomes part of the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Order, MZCFTYKDRefusalTest,
    ::testing::Values(
        Refusal {"MoreThanRemains", {}, {}, 0, 0, u"1"_s, 5, u"医生停药"_s, {}, u"冲销数量大于剩余数量,请重新输入!"_s},
        Refusal {"NoReason", {}, {}, 0, 0, u"1"_s, 1, u""_s, {}, u"请输入退药原因!按空格键可以弹出选择退药原因！"_s},
        Refusal {"DispensedFourDaysAgo", u"YF_MZCFTYSFXZTS"_s, u"Y"_s, 4, 4, u"1"_s, 1, u"医生停药"_s, {u"yes"_s},
            u"发药日期距今超过4天,无法退药!"_s},
        Refusal {"InsuredChargedLastMonth", u"YF_YBBRSFYXTY"_s, u"M"_s, 0, 35, u"3"_s, 1, u"医生停药"_s, {},
            u"非本月记账的医保病人不允许退药！"_s},
        Refusal {"NothingToReturn", {}, {}, 0, 0, u"1"_s, 0, u"医生停药"_s, {}, u"请输入冲销数量!"_s},
        Refusal {"NegativeQuantity", {}, {}, 0, 0, u"1"_s, -1, u"医生停药"_s, {}, u"请输入大于0的退药数量"_s}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

// The other side of the limit tested by DispensedFourDaysAgo: with the same parameter set, three
// days still pass after the question is answered with Yes.
TEST_F(MZCFTYKDTest, ThreeDaysAgoIsWithinTheDayLimit)
{
    SysParam(u"YF_MZCFTYSFXZTS"_s, u"Y"_s);
    Prescription({.no = u"0000009201"_s, .prescribedDaysAgo = 3, .chargedDaysAgo = 3, .dispensedDaysAgo = 3});
    OpenOrder();
    Window()->StartDate->setDate(QDate::currentDate().addDays(-3));
    Find(u"0000009201"_s);
    ReturnQuantity(LineOf(u"0000009201"_s), 1);
    Window()->edtTHYY->setText(u"医生停药"_s);
    prompter.PushButton(PromptButton::Yes); // not dispensed today: go on
    Window()->TBtnAdd->click();
    EXPECT_TRUE(Shown().contains(u"所选择的处方非当日发药处方，请问是否继续退药申请?"_s));
    EXPECT_FALSE(ReturnOf(u"0000009201"_s).isEmpty()) << Shown().join(u'|').toStdString();
}

TEST_F(MZCFTYKDTest, AReturnWaitingForReviewIsANegativePrescriptionWithItsRefund)
{
    SysParam(u"YF_TYSFFCKDYSH"_s, u"Y"_s);
    // Three boxes at 12.00 make 36.00, of which the card pays 20.00. Returning two boxes gives
    // back 24.00, more than the card part, so the refund has to be split over both means of
    // payment.
    Prescription({.no = u"0000009301"_s, .quantity = 3, .cardPaid = 20});
    // The rest of the 36.00 the desk took in cash.
    testDb->Exec(u"insert into SF_DJZFFS (DJH000, DJLX00, BRID00, ZFJE00, MSTZF0) "
                 "values ('SF0000009301', '1', 50002, 16, 0)"_sql);
    const QString stock = Stock();
    OpenOrder();
    Find(u"0000009301"_s);
    ReturnQuantity(LineOf(u"0000009301"_s), 2);
    Window()->edtTHYY->setText(u"药品不良反应"_s);
    Window()->TBtnAdd->click();

    EXPECT_TRUE(Shown().contains(u"退药后还需审核！"_s)) << Shown().join(u'|').toStdString();
    const QString back = ReturnOf(u"0000009301"_s);
    ASSERT_FALSE(back.isEmpty());
    EXPECT_EQ(Committed(u"select CFZT00 || ' ' || CFZJE0 from YF_MZCF00 where CFLSH0 = :NO"_sql, back), u"0 -24.00"_s);
    // The expected text is the mark '-' followed by the quantity -2, hence two minus signs.
    EXPECT_EQ(
        Committed(u"select string_agg(CXBZ00 || YPZSL0, ',') from YF_MZCFMX where CFLSH0 = :NO"_sql, back), u"--2"_s);
    // 24.00 back: the card paid 20.00 of the source, so 20.00 to the card and 4.00 in cash.
    EXPECT_EQ(
        Committed(
            u"select string_agg(DJLX00 || ':' || round(MSTZF0, 2) || ':' || round(ZFJE00, 2), ',' order by DJLX00) "
            "from SF_DJZFFS where DJH000 = (select DJH000 from YF_MZCF00 where CFLSH0 = :NO)"_sql,
            back),
        u"1:0.00:-4.00,2:-20.00:-20.00"_s);
    EXPECT_EQ(Committed(u"select THYY00 from YF_MZCF00 where CFLSH0 = :NO"_sql, u"0000009301"_s), u"药品不良反应"_s);
    // The first figure is the quantity already returned, which stays 0 until the return is
    // completed. The second held the quantity being ordered and is back at 0 once the order has
    // been written.
    EXPECT_EQ(
        Committed(u"select ZCXSL0 || '/' || BCCXSL from YF_MZCFMX where CFLSH0 = :NO"_sql, u"0000009301"_s), u"0/0"_s);
    EXPECT_EQ(Stock(), stock);
    // The waiting return is listed, its source not while it waits, even typed by number.
    Find(back);
    Enter(Window()->UEdtCFH, u"0000009301"_s);
    EXPECT_TRUE(Listed().isEmpty()) << Listed().join(u',').toStdString();
}

struct Completion
{
    const char* name;
    QString review; // YF_TYSFFCKDYSH
    int prescribedDaysAgo;
    QString state; // of the return
    QString message;
};

class MZCFTYKDCompletionTest : public MZCFTYKDTest, public ::testing::WithParamInterface<Completion>
{
};

TEST_P(MZCFTYKDCompletionTest, CompletesOrWaitsByTheSetting)
{
    const Completion& c = GetParam();
    // Numbers run from 0000009401, clear of the fixed numbers in the other tests. The counter is
    // added to 9000, so it must stay below 1000 to keep ten digits.
    static int next = 400;
    const QString no = u"000000"_s + QString::number(9000 + ++next);
    SysParam(u"YF_TYSFFCKDYSH"_s, c.review);
    Prescription({.no = no, .quantity = 4, .prescribedDaysAgo = c.prescribedDaysAgo});
    const double stock = Stock().toDouble();
    OpenOrder();
    Find(no);
    ReturnQuantity(LineOf(no), 3);
    Window()->edtTHYY->setText(u"医生停药"_s);
    Window()->TBtnAdd->click();

    EXPECT_TRUE(Shown().contains(c.message)) << Shown().join(u'|').toStdString();
    const QString back = ReturnOf(no);
    ASSERT_FALSE(back.isEmpty());
    EXPECT_EQ(Committed(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :NO"_sql, back), c.state);
    // State 5 is a completed return. Only then do the source's returned quantity and the stock
    // move; a waiting one, state 0, leaves both as they were.
    const bool done = c.state == u"5"_s;
    EXPECT_EQ(Committed(u"select ZCXSL0 from YF_MZCFMX where CFLSH0 = :NO"_sql, no), done ? u"3"_s : u"0"_s);
    // Three boxes of 24 capsules back on the shelf.
    EXPECT_DOUBLE_EQ(Stock().toDouble(), stock + (done ? 72 : 0));
}

// With M the day of the prescription decides: the last two cases differ only in that day, and
// today's completes at once while yesterday's waits.
INSTANTIATE_TEST_SUITE_P(Order, MZCFTYKDCompletionTest,
    ::testing::Values(Completion {"Review", u"Y"_s, 0, u"0"_s, u"退药后还需审核！"_s},
        Completion {"AtOnce", u"N"_s, 0, u"5"_s, u"退药完成，无需审核！"_s},
        Completion {"ByDayPrescribedToday", u"M"_s, 0, u"5"_s, u"退药完成，无需审核！"_s},
        Completion {"ByDayPrescribedYesterday", u"M"_s, 1, u"0"_s, u"退药后还需审核！"_s}),
    [](const ::testing::TestParamInfo<Completion>& param) { return std::string(param.param.name); });

TEST_F(MZCFTYKDTest, ReturnAllGivesBackEveryRemainingQuantityButNotOfASharedPrescription)
{
    Prescription({.no = u"0000009502"_s, .quantity = 5, .returned = 2, .shared = u"3"_s});
    Prescription({.no = u"0000009501"_s, .quantity = 5, .returned = 2});
    OpenOrder();
    Find(u"0000009502"_s);
    // The buttons follow the current prescription: both are off on the shared one, and the check
    // after the next look-up shows that they come on again.
    EXPECT_FALSE(Window()->TBtnAdd->isEnabled());
    EXPECT_FALSE(Window()->TbtnBackAll->isEnabled());
    Find(u"0000009501"_s);
    ASSERT_TRUE(Window()->TbtnBackAll->isEnabled());
    Window()->edtTHYY->setText(u"病人拒绝用药"_s);
    prompter.PushButton(PromptButton::Yes);
    Window()->TbtnBackAll->click();

    EXPECT_EQ(Shown().value(0), u"是否全部退药，请确认！"_s);
    EXPECT_TRUE(Shown().contains(u"退药完成，无需审核！"_s)) << Shown().join(u'|').toStdString();
    // Two boxes had been returned before and the remaining three come back now, so the line ends
    // at 5. The new return is worth only those three, 3 x 12.00 = 36.00.
    EXPECT_EQ(Committed(u"select ZCXSL0 from YF_MZCFMX where CFLSH0 = :NO"_sql, u"0000009501"_s), u"5"_s);
    EXPECT_EQ(Committed(u"select CFZJE0 from YF_MZCF00 where BCCFH0 = :NO"_sql, u"0000009501"_s), u"-36.00"_s);
}

TEST_F(MZCFTYKDTest, AWaitingReturnIsWithdrawn)
{
    SysParam(u"YF_TYSFFCKDYSH"_s, u"Y"_s);
    Prescription({.no = u"0000009601"_s, .cardPaid = 48});
    OpenOrder();
    EXPECT_TRUE(Window()->TbtnRollBack->isVisible());
    Find(u"0000009601"_s);
    ReturnQuantity(LineOf(u"0000009601"_s), 1);
    Window()->edtTHYY->setText(u"医生停药"_s);
    Window()->TBtnAdd->click();
    const QString back = ReturnOf(u"0000009601"_s);
    ASSERT_FALSE(back.isEmpty());
    // The document number is read now because the withdrawal deletes the return, and with it the
    // only link from the prescription to its payment rows.
    const QString document = Committed(u"select DJH000 from YF_MZCF00 where CFLSH0 = :NO"_sql, back);

    Find(back);
    EXPECT_FALSE(Window()->TBtnAdd->isEnabled());
    // Clears the prompts of the order, so that what is shown afterwards comes from the withdrawal
    // alone.
    prompter.Reset();
    Window()->TbtnRollBack->click();

    EXPECT_TRUE(Shown().contains(u"撤销退药成功!"_s)) << Shown().join(u'|').toStdString();
    EXPECT_EQ(ReturnOf(u"0000009601"_s), QString());
    EXPECT_EQ(Committed(u"select count(*) from YF_MZCFMX where CFLSH0 = :NO"_sql, back), u"0"_s);
    EXPECT_EQ(Committed(u"select count(*) from SF_DJZFFS where DJH000 = :NO"_sql, document), u"0"_s);
    // The source can be returned again.
    Find(u"0000009601"_s);
}

TEST_F(MZCFTYKDTest, WithdrawingAReturnNoLongerWaitingIsRefusedAndKeepsIt)
{
    SysParam(u"YF_TYSFFCKDYSH"_s, u"Y"_s);
    Prescription({.no = u"0000009701"_s});
    OpenOrder();
    Find(u"0000009701"_s);
    ReturnQuantity(LineOf(u"0000009701"_s), 1);
    Window()->edtTHYY->setText(u"医生停药"_s);
    Window()->TBtnAdd->click();
    const QString back = ReturnOf(u"0000009701"_s);
    ASSERT_FALSE(back.isEmpty());
    // The return is loaded while it still waits. The window's copy is then out of date, so the
    // withdrawal can only be refused by looking at the state in the database again.
    Find(back);

    // Reviewed on another workstation meanwhile.
    testDb->Exec(u"update YF_MZCF00 set CFZT00 = '5' where CFLSH0 = :NO"_sql, {{u"NO"_s, back}});
    prompter.Reset();
    Window()->TbtnRollBack->click();

    EXPECT_EQ(Shown().value(0), u"错误\n只能撤销未审核的退药处方!"_s) << Shown().join(u'|').toStdString();
    EXPECT_EQ(Committed(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :NO"_sql, back), u"5"_s);
    EXPECT_EQ(Committed(u"select count(*) from YF_MZCFMX where CFLSH0 = :NO"_sql, back), u"1"_s);
}

TEST_F(MZCFTYKDTest, F3DoesNothingWhileTheOrderButtonIsHiddenByTheRights)
{
    // The right hides the button and must be in the host context before the window opens.
    host.controlRights << HostControlRight {u"TfrmYF_MZCFTYKD"_s, u"TBtnAdd"_s, {}, {}, {}, false, true};
    HostContext = host.Context();
    Prescription({.no = u"0000009801"_s});
    OpenOrder();
    EXPECT_FALSE(Window()->TBtnAdd->isVisible());
    Find(u"0000009801"_s);
    // Quantity and reason are complete, so only the hidden button can stop the order. The key must
    // not even raise a message.
    ReturnQuantity(LineOf(u"0000009801"_s), 1);
    Window()->edtTHYY->setText(u"医生停药"_s);
    prompter.Reset();
    Key(Window()->DBGridEh2, Qt::Key_F3);

    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_EQ(ReturnOf(u"0000009801"_s), QString());
}

TEST_F(MZCFTYKDTest, ADrugNoteIsConfirmedBeforeTheReturn)
{
    testDb->Exec(u"insert into YF_YPJCXX (YPNM00, JCLX00, JCXX00) values (1001, '3', '请核对胶囊板数')"_sql);
    auto restore = qScopeGuard([this] { testDb->Exec(u"delete from YF_YPJCXX where YPNM00 = 1001"_sql); });
    Prescription({.no = u"0000009901"_s});
    OpenOrder();
    Find(u"0000009901"_s);
    ReturnQuantity(LineOf(u"0000009901"_s), 1);
    Window()->edtTHYY->setText(u"医生停药"_s);
    // No to the drug's note ends the order before anything is written. The note has to be the
    // first prompt, with the question appended to its text.
    prompter.PushButton(PromptButton::No);
    Window()->TBtnAdd->click();

    EXPECT_EQ(Shown().value(0), u"请核对胶囊板数\n请问是否继续退药？"_s);
    EXPECT_EQ(ReturnOf(u"0000009901"_s), QString());
}

// Another workstation on a thread and a connection of its own: reviews a waiting return when told to and
// commits, or rolls back and keeps the error.
class ReviewingWorkstation
{
public:
    explicit ReviewingWorkstation(const TestDatabase& db)
    {
        // The promise carries the result of connecting back to the constructor, which returns only
        // once the connection stands. The thread starts in the constructor's body, when the mutex,
        // the condition and the flags already exist.
        std::promise<void> ready;
        std::future<void> connected = ready.get_future();
        thread_ = std::thread([this, &db, &ready] {
            // Declared outside the try block so that the connection lasts through Serve(); it is
            // made, used and closed on this thread.
            std::unique_ptr<Database> own;
            try {
                own = db.Connect();
            } catch (...) {
                ready.set_exception(std::current_exception());
                return;
            }
            ready.set_value();
            Serve(*own);
        });
        try {
            connected.get();
        } catch (...) {
            // The destructor does not run when a constructor throws, and destroying a thread that
            // was not joined ends the process, so it is joined here before the error goes on.
            thread_.join();
            throw;
        }
    }
    ~ReviewingWorkstation()
    {
        {
            // The flag is set under the lock; otherwise the thread could check it, miss the change
            // and sleep through the notification. A review already running is finished before
            // join() returns.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // Starts the review of the return.
    void Review(const QString& returnNo)
    {
        {
            std::lock_guard lock(mutex_);
            job_ = returnNo;
            // Reset together with the job, so that Outcome() cannot return the result of the
            // previous review. There is room for one job, so call Outcome() before the next
            // Review().
            done_ = false;
        }
        wake_.notify_all();
    }
    // Waits for the review: its error, empty when it was committed.
    QString Outcome()
    {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return done_; });
        return error_;
    }

private:
    void Serve(Database& db)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !job_.isEmpty(); });
            if (stop_)
                return;
            // Taking the job also empties it, otherwise the next wait would run the same review
            // again.
            const QString no = std::exchange(job_, QString());
            // The lock is released during the database work, so that Review() can be called from
            // the order's thread without waiting for it.
            lock.unlock();
            QString error;
            try {
                db.Execute(u"call SP_YF_MZCFTYSH(:NO, 1003, 1003, 401)"_sql, {{u"NO"_s, no}});
                db.Execute(u"COMMIT"_sql);
            } catch (const DbError& e) {
                // The text always contains the separator, so an error is never mistaken for the
                // empty text that means committed. The rollback then ends the failed transaction
                // before the next job.
                error = e.Message() + u" / "_s + e.ErrorDetail();
                db.Execute(u"ROLLBACK"_sql);
            }
            lock.lock();
            error_ = error;
            done_ = true;
            wake_.notify_all();
        }
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    QString job_;
    QString error_;
    // True from the start, so Outcome() returns at once when no review was ever asked for.
    bool done_ = true;
    bool stop_ = false;
};

TEST_F(MZCFTYKDTest, AnOrderRacingTheReviewOfAnEarlierReturnOfItsSourceEndsSoundly)
{
    constexpr int rounds = 200;
    // A source per round as Prescription() makes them (ten boxes, dispensed today), all at once.
    testDb->Exec(u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSXM00, "
                 "GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, SRRQ00, SRSJ00, JZRQ00, FYRQ00, "
                 "FYSJ00, FHR000, DJH000, DYCS00) select cast(:NO as varchar) || (1000 + n), :YF, :GHID, :GHH, :BRID, "
                 ":XM, :XB, :CSRQ, "
                 ":YS, :KS, '0', '0', '2', '2', 'Y', :JE, 1, to_char(sysdate(), 'yyyymmdd'), :SRSJ, "
                 "to_char(sysdate(), 'yyyymmdd'), to_char(sysdate(), 'yyyymmdd'), :FYSJ, :FHR, cast(:DJ as varchar) || "
                 "(1000 + n), 0 "
                 "from generate_series(0, :LAST) n"_sql,
        {{u"NO"_s, u"000098"_s}, {u"YF"_s, 401}, {u"GHID"_s, 60002}, {u"GHH"_s, u"MZ0000060002"_s}, {u"BRID"_s, 50002},
            {u"XM"_s, u"陈二"_s}, {u"XB"_s, u"2"_s}, {u"CSRQ"_s, u"19920820"_s}, {u"YS"_s, u"吴医生"_s}, {u"KS"_s, 102},
            {u"JE"_s, 120}, {u"SRSJ"_s, u"08:00:00"_s}, {u"FYSJ"_s, u"09:00:00"_s}, {u"FHR"_s, 1003},
            {u"DJ"_s, u"SF000098"_s}, {u"LAST"_s, rounds - 1}});
    // One line per prescription, ten boxes at 12.00. The numbers run from 0000981000 to 0000981199
    // and must match those the loop builds.
    testDb->Exec(
        u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZHL000, "
        "CSL000, JLDW00, PCMC00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00, SFZBY0, CXBZ00, "
        "ZCXSL0, JYSL00, BCCXSL) select (1000 + n) * 10, cast(:NO as varchar) || (1000 + n), :YPNM, :YPMC, "
        ":YPGG, :LSDJ, :SL, :DW, :ZHL, :CSL, :JLDW, :PC, :YF, :TS, :TSDW, :ZB, :YBLB, :ZFBL, :JE, 'N', 'Z', 0, 0, 0 "
        "from generate_series(0, :LAST) n"_sql,
        {{u"NO"_s, u"000098"_s}, {u"YPNM"_s, 1001}, {u"YPMC"_s, u"阿莫西林胶囊"_s}, {u"YPGG"_s, u"0.25g*24粒"_s},
            {u"LSDJ"_s, 12}, {u"SL"_s, 10}, {u"DW"_s, u"盒"_s}, {u"ZHL"_s, 24}, {u"CSL"_s, 2}, {u"JLDW"_s, u"粒"_s},
            {u"PC"_s, u"tid"_s}, {u"YF"_s, u"口服"_s}, {u"TS"_s, 4}, {u"TSDW"_s, u"天"_s}, {u"ZB"_s, 1},
            {u"YBLB"_s, u"7"_s}, {u"ZFBL"_s, 1}, {u"JE"_s, 120}, {u"LAST"_s, rounds - 1}});
    // The workstation that places the earlier returns and reads what was kept, on a connection of its own.
    const std::unique_ptr<Database> desk = testDb->Connect();
    const auto read = [&desk](const Sql& sql, const QVariantMap& params) {
        Query q(sql, desk.get());
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.ParamByName(it.key()).SetAsString(it.value().toString());
        q.Open();
        return q.Fields(0).AsString();
    };
    ReviewingWorkstation other(*testDb);
    OpenOrder();
    // The review starts when the order begins to write, after a pause of the order that differs per round,
    // so that either one gets to the source first.
    const int pauses[] = {0, 0, 1, 2, 3, 5, 8, 12, 20, 40};
    int pause = 0;
    QString earlier;
    bool armed = false;
    // Runs on the order's own thread for each of its statements. The first one that locks or
    // updates starts the review, and the pause then holds the order back: 0 gives the review no
    // head start, 40 ms a long one.
    connection->SetStatementObserver([&](const QString& sql) {
        if (!armed
            || (!sql.contains(u"for update"_s, Qt::CaseInsensitive)
                && !sql.contains(u"update YF_MZCFMX set"_s, Qt::CaseInsensitive)))
            return;
        // Disarmed before the review starts, so that later statements of the same order do not
        // start a second one.
        armed = false;
        other.Review(earlier);
        QThread::msleep(pause);
    });
    // Declared after everything the observer refers to, so it is destroyed first and no statement
    // can reach a local that is already gone.
    auto unobserve = qScopeGuard([] { connection->SetStatementObserver({}); });

    int saved = 0;
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const QString no = u"000098"_s + QString::number(1000 + round);
        Find(no);
        // Two here and three in the earlier return make 5 of 10 boxes, so the quantity is never a
        // reason to refuse.
        ReturnQuantity(LineOf(no), 2);
        Window()->edtTHYY->setText(u"医生停药"_s);
        // An earlier return of three, placed at the other workstation after this one read the lines.
        desk->Execute(u"update YF_MZCFMX set BCCXSL = 3 where CFLSH0 = :NO"_sql, {{u"NO"_s, no}});
        desk->Execute(u"call SP_YF_MZCFTY(:NO, 1003, 1003, null, '1', 401)"_sql, {{u"NO"_s, no}});
        desk->Execute(u"COMMIT"_sql);
        earlier = read(u"select max(CFLSH0) from YF_MZCF00 where BCCFH0 = :NO"_sql, {{u"NO"_s, no}});
        prompter.Reset();
        pause = pauses[round % std::size(pauses)];
        armed = true;
        Window()->TBtnAdd->click();
        // Still armed means that no review was started. Outcome() would then hand back the
        // previous round's result, so the loop ends here.
        if (armed) {
            armed = false;
            ADD_FAILURE() << "the order wrote nothing: " << Shown().join(u'|').toStdString();
            break;
        }

        // Waiting here makes sure the review has committed or rolled back before the final state
        // is read.
        const QString review = other.Outcome();
        EXPECT_TRUE(review.isEmpty()) << review.toStdString();
        EXPECT_FALSE(connection->InTransaction());
        for (const auto& shown : prompter.Log()) {
            for (const QString& text : {shown.request.text, shown.request.detail}) {
                // Whichever side loses, the user must not see raw database errors or the lock
                // message, neither in the text nor in the detail of a prompt.
                for (const QString& raw : {u"deadlock"_s, u"duplicate key"_s, u"记录正被另一个工作站使用"_s})
                    EXPECT_FALSE(text.contains(raw, Qt::CaseInsensitive)) << text.toStdString();
            }
        }
        // The earlier return's state, the source's return quantity waiting, its returns and what came back.
        const QString kept = read(u"select (select CFZT00 from YF_MZCF00 where CFLSH0 = :EARLIER) || ' ' || BCCXSL "
                                  "|| ' ' || (select count(*) from YF_MZCF00 where BCCFH0 = :NO) || ' ' || ZCXSL0 "
                                  "from YF_MZCFMX where CFLSH0 = :NO"_sql,
            {{u"NO"_s, no}, {u"EARLIER"_s, earlier}});
        if (Shown().contains(u"退药完成，无需审核！"_s)) {
            // The review came first: this order then found no return waiting.
            ++saved;
            // Earlier return completed, nothing waiting, two returns, and 3 + 2 = 5 boxes back.
            EXPECT_EQ(kept.toStdString(), "5 0 2 5");
        } else {
            // This order came first and was refused in the module's words; the review then went on.
            ++refused;
            EXPECT_EQ(Shown().filter(u"还有未审核的退药"_s).size(), 1) << Shown().join(u'|').toStdString();
            // Only the earlier return exists, with its three boxes back; the refused order left no
            // quantity waiting.
            EXPECT_EQ(kept.toStdString(), "5 0 1 3");
        }
        // Also catches a failed look-up in Find(), which does not leave this test by itself.
        if (HasFailure())
            break;
    }
    // Both orders of the race occurred.
    EXPECT_GT(saved, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
