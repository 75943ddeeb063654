// Walk-in dispensing: which numbers load, loading by receipt, F3 and what the database keeps.

#include "CheckerSuite.h"
#include "UnitYF_MZLSCFFY.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uModuleLifetime.h"
#include "uPrescriptionWrites.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Drives the walk-in dispensing window by its keys and checks the result in three places: the
// prompts shown, the window's queries and the rows in the database. SetUp makes one demo
// prescription ready to dispense before the window is created. Load types a number and presses
// Enter, and F3 then acts on what that load listed, so a test loads first.
// DispenseSinglePrescription is also called directly, without the window's keys, to check the same
// outcomes.
class MZLSCFFYTest : public CheckerSuite
{
protected:
    void SetUp() override
    {
        CheckerSuite::SetUp();
        CreateSharedComponents();
        // A known stock for 1001, which the tests read again through Stock(1001) to see whether
        // dispensing moved it.
        SetStock(1001, 4800);
        // State '1' is the one that can be dispensed. FYR000 is emptied so that finding 1001 there
        // later proves the dispensing wrote it.
        testDb->Exec(u"update YF_MZCF00 set CFZT00 = '1', FYR000 = null where CFLSH0 = '0000515001'"_sql);
        // A global, so it is set for every test: numbers are taken as typed unless a test turns
        // completion on.
        OperatorAutoMatch = false;
        form = CreateForm<TfrmYF_MZLSCFFY>();
        form->show();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the shared components go before the base class takes down what
        // was there before them.
        FreeSharedComponents();
        CheckerSuite::TearDown();
    }
    void Load(const QString& no)
    {
        form->UEdtCFH->setText(no);
        Enter(form->UEdtCFH);
    }
    void F3()
    {
        // Drops earlier prompts, so that Shown() afterwards holds only what F3 itself raised.
        prompter.Reset();
        Press(form, Qt::Key_F3);
    }
    static void Enter(QWidget* edit)
    {
        edit->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        // sendEvent delivers at once, so the key has been handled by the time Enter returns and
        // the test can check straight away.
        QCoreApplication::sendEvent(edit, &press);
    }
    // Active is asked first, so a query that was never opened counts as not listed and IsEmpty is
    // not called on it.
    bool Listed() const { return form->QueryMZCF->Active() && !form->QueryMZCF->IsEmpty(); }
    QString State(const QString& no) const { return RxValue(no, u"CFZT00"_sql); }

    TfrmYF_MZLSCFFY* form = nullptr;
};

struct RefusedCase
{
    const char* name;
    QString no;
    QString state; // of a walk-in prescription made for the case; empty: the demo's as it is
    QString shown;
};

TEST_F(MZLSCFFYTest, OnlyAChargedWalkInPrescriptionLoads)
{
    const QList<RefusedCase> cases {
        {"a registered patient's charged prescription", u"0000000002"_s, {}, u"该处方不存在,不能发药！"_s},
        {"no such number", u"0000999999"_s, {}, u"该处方不存在,不能发药！"_s},
        {"priced, not charged", u"2610000000"_s, u"0"_s, u"该处方未记账,不能发药！"_s},
        {"awaiting review", u"2610000004"_s, u"4"_s, u"该处方未记账,不能发药！"_s},
        {"dispensed", u"2610000002"_s, u"2"_s, u"该处方已发药,不能再发药！"_s},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty state means the number is used as the demo has it, or does not exist at all; no
        // row is made.
        if (!c.state.isEmpty())
            Prescription(c.no, c.state, {});
        prompter.Reset();
        Load(c.no);
        EXPECT_EQ(Shown(), QStringList {c.shown});
        EXPECT_FALSE(Listed());
        EXPECT_EQ(form->focusWidget(), static_cast<QWidget*>(form->UEdtCFH));

        // After a refusal nothing is loaded, so F3 must neither prompt nor dispense; the states
        // read after the loop confirm the second part.
        F3();
        EXPECT_TRUE(Shown().isEmpty());
    }
    EXPECT_EQ(State(u"0000000002"_s), u"1"_s);
    EXPECT_EQ(State(u"2610000000"_s), u"0"_s);
}

TEST_F(MZLSCFFYTest, F3DispensesTheChargedOneAndCommits)
{
    // A patient the registration desk does not know counts as walk-in too.
    Prescription(u"2610000009"_s, u"1"_s, u"59999"_s);
    for (const QString& no : {u"0000515001"_s, u"2610000009"_s}) {
        SCOPED_TRACE(no.toStdString());
        // Read anew in each pass, because the first dispensing has already lowered the stock the
        // second one starts from.
        const double stock = Stock(1001);
        Load(no);
        ASSERT_TRUE(Listed());
        ASSERT_FALSE(form->QueryCFMX->IsEmpty());
        // The dose text tells the two apart: 0.5 for the prescription made here, 2 for the demo's.
        EXPECT_EQ(form->QueryCFMX->FieldByName(u"DJL000"_s).AsString(), no == u"2610000009"_s ? u"0.5粒"_s : u"2粒"_s);

        F3();
        EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
        EXPECT_FALSE(Listed());
        // The state is read back only after this check; an open transaction would mean the success
        // message came before the commit.
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(State(no), u"2"_s);
        EXPECT_EQ(RxValue(no, u"FYR000"_sql), u"1001"_s);
        EXPECT_LT(Stock(1001), stock);
        // The next number typed replaces the one just dispensed.
        EXPECT_EQ(form->UEdtCFH->selectedText(), no);
    }
}

TEST_F(MZLSCFFYTest, AVoidOrReturnPrescriptionGetsTheProcedureRefusal)
{
    for (const QString& state : {u"3"_s, u"6"_s}) {
        SCOPED_TRACE(state.toStdString());
        // Gives a separate ten-digit number per state: 2610000033 for "3" and 2610000066 for "6".
        const QString no = u"26100000"_s + state + state;
        Prescription(no, state, {});
        Load(no);
        // Unlike states 0, 2 and 4, these two do load. The refusal comes only at F3, and the
        // prescription then stays listed with its state unchanged.
        ASSERT_TRUE(Listed());
        F3();
        ASSERT_EQ(Shown().size(), 1);
        EXPECT_TRUE(Shown().first().contains(u"的状态不允许发药"_s)) << Shown().first().toStdString();
        EXPECT_TRUE(Listed());
        EXPECT_EQ(State(no), state);
        EXPECT_FALSE(connection->InTransaction());
    }
}

TEST_F(MZLSCFFYTest, TheCheckerSignedInIsRecordedWhenAsked)
{
    // The checker is recorded only when this parameter is "Y", so it is set before the
    // prescription is loaded and dispensed.
    SysParam(u"YF_CFFYSFSH"_s, u"Y"_s);
    DispensingCheckerNo = u"1003"_s;
    Prescription(u"2610000041"_s, u"1"_s, {});
    Load(u"2610000041"_s);
    F3();
    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
    // State and checker are read as one value, with '-' for no checker, so one comparison covers
    // both: "2/1003".
    EXPECT_EQ(RxValue(u"2610000041"_s, u"CFZT00 || '/' || nvl(to_char(FHR000), '-')"_sql), u"2/1003"_s);

    // Refused by the procedure: the checker is not kept either.
    Prescription(u"2610000043"_s, u"3"_s, {});
    Load(u"2610000043"_s);
    F3();
    EXPECT_EQ(RxValue(u"2610000043"_s, u"nvl(to_char(FHR000), '-')"_sql), u"-"_s);
}

TEST_F(MZLSCFFYTest, EditingTheNumberAfterLoadingMakesF3DoNothing)
{
    Prescription(u"2610000051"_s, u"1"_s, {});
    Load(u"2610000051"_s);
    ASSERT_TRUE(Listed());
    // The last digit is gone, so the text no longer matches the loaded 2610000051 and F3 must not
    // dispense the one still listed.
    form->UEdtCFH->setText(u"261000005"_s);
    F3();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(State(u"2610000051"_s), u"1"_s);
}

TEST_F(MZLSCFFYTest, AReceiptFindsItsPrescription)
{
    struct Case
    {
        const char* name;
        QString receipt;
        QString loaded; // empty: not found
    } cases[] = {
        {"the walk-in prescription's receipt", u"515001"_s, u"0000515001"_s},
        {"a receipt of nothing", u"777777"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied so that a number found here later can only have come from the receipt lookup.
        form->UEdtCFH->clear();
        form->UEdtPJH->setText(c.receipt);
        prompter.Reset();
        Enter(form->UEdtPJH);
        if (c.loaded.isEmpty()) {
            EXPECT_EQ(Shown(), QStringList {u"该处方不存在,不能发药！"_s});
            EXPECT_FALSE(Listed());
            continue;
        }
        EXPECT_TRUE(Shown().isEmpty());
        ASSERT_TRUE(Listed());
        EXPECT_EQ(form->QueryMZCF->FieldByName(u"CFLSH0"_s).AsString(), c.loaded);
        EXPECT_EQ(form->UEdtCFH->text(), c.loaded);
    }
}

TEST_F(MZLSCFFYTest, AShortNumberIsCompletedWhenTheOperatorAsks)
{
    OperatorAutoMatch = true;
    // Six digits are filled up with leading zeros to ten: 515001 becomes 0000515001.
    Load(u"515001"_s);
    EXPECT_EQ(form->UEdtCFH->text(), u"0000515001"_s);
    EXPECT_TRUE(Listed());
}

// The single dispensing without its window: with or without a checker, and a refusal that keeps neither
// the checker nor any stock move and shows nothing.
TEST_F(MZLSCFFYTest, TheServiceDispensesOneWithItsCheckerOrKeepsNothing)
{
    const struct
    {
        QString no;
        QString state;
        std::optional<QString> checker;
        TDispensingOutcome::Kind result;
        QString after; // state / checker
    } cases[] = {
        {u"2610000061"_s, u"1"_s, u"1003"_s, TDispensingOutcome::Done, u"2/1003"_s},
        {u"2610000062"_s, u"1"_s, std::nullopt, TDispensingOutcome::Done, u"2/-"_s},
        {u"2610000063"_s, u"3"_s, u"1003"_s, TDispensingOutcome::Failed, u"3/-"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no.toStdString());
        Prescription(c.no, c.state, {});
        const double stock = Stock(1001);
        const TDispensingOutcome outcome = DispenseSinglePrescription(c.no, c.checker, 1001);
        EXPECT_EQ(outcome.Result, c.result);
        EXPECT_EQ(RxValue(c.no, u"CFZT00 || '/' || nvl(to_char(FHR000), '-')"_sql), c.after);
        EXPECT_FALSE(connection->InTransaction());
        if (c.result == TDispensingOutcome::Done) {
            EXPECT_LT(Stock(1001), stock);
        } else {
            // Exact equality is right here: a refusal must leave the stock figure untouched, not
            // merely close.
            EXPECT_EQ(Stock(1001), stock);
            EXPECT_TRUE(outcome.Message.contains(u"的状态不允许发药"_s)) << outcome.Message.toStdString();
        }
    }
    // Covers all three cases: the service hands its refusal back in outcome.Message and leaves
    // showing it to the caller.
    EXPECT_TRUE(Shown().isEmpty());
}

} // namespace
