// The steps of unit-dose sheets: the sheet procedure's operations, the pairs of the preparation window
// with one commit each, the person each step records, the scan edit and its speech, and two
// workstations stepping one sheet at once.

#include "SheetSuite.h"

#include "DataGrid.h"
#include "UnitYF_BYDPY.h"
#include "uSheetSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <functional>
#include <future>
#include <thread>

namespace {

// Tests make sheets in a given state, run a step through TSheetSteps, a button or a scan, and read
// header and lines back. Where the number of calls or commits matters, an observer on the window's
// connection collects the statements. The helpers do not clear that collection, so a test empties
// it before it starts watching.
class SheetPreparationTest : public SheetSuite
{
protected:
    // The observer captures this test object, so it is removed before the test goes away, and
    // before the base tears down.
    void TearDown() override
    {
        connection->SetStatementObserver(nullptr);
        SheetSuite::TearDown();
    }
    void WatchStatements()
    {
        connection->SetStatementObserver([this](const QString& sql) { statements << sql; });
    }
    // Counts the calls of the sheet procedure; each matching statement adds the value of the
    // condition, 0 or 1.
    int Calls() const
    {
        int n = 0;
        for (const QString& s : statements)
            n += s.startsWith(u"CALL "_s, Qt::CaseInsensitive) && s.contains(u"SP_YF_BYDPFYCZ"_s, Qt::CaseInsensitive);
        return n;
    }
    // Counts statements that are exactly "commit", so the observer's text has to match in case as
    // well.
    int Commits() const { return int(statements.count(u"commit"_s)); }
    // Selects the list's rows of these sheets, as a ctrl-click would.
    static void Select(Query* list, const QStringList& sheets)
    {
        // Starts from an empty selection, then adds a bookmark for each sheet. Locate moves the
        // current record, so the last sheet is the current one in the end.
        list->SelectedRows().clear();
        for (const QString& sheet : sheets) {
            // A failed ASSERT leaves only this helper, not the test that called it.
            ASSERT_TRUE(list->Locate(u"CKDH00"_s, {sheet})) << sheet.toStdString();
            list->SelectedRows() << list->GetBookmark();
        }
    }
    // Polls the condition while the event loop keeps running, since a program's answer or a timer
    // reaches the window through it. The condition is asked once more at the end, so the result is
    // false only if it still does not hold after the time limit.
    static bool RunUntil(const std::function<bool()>& done, int milliseconds = 15000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return done();
    }
    // Calls the edit's Enter handler directly, so no key event or focus is needed.
    void Scan(TfrmYF_BYDPY* form, const QString& text)
    {
        form->edtLocXHCFH->setText(text);
        form->edtLocXHCFHEnter();
    }
    // A missing file means that nothing has been spoken and gives an empty list.
    QStringList Transcript() const
    {
        QFile file(folder.filePath(u"Speak.transcript.txt"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QStringList statements;
};

TEST_F(SheetPreparationTest, EachOperationMovesTheSheetAndItsStampsAndLines)
{
    // Each step is signed by 8801, while persons from earlier steps are 1012, so a header shows
    // which column a step wrote. Operation 2 on state 1 keeps the preparer and adds 8801 as
    // checker. Operation 6 goes from 1 straight to 3 and leaves the checker empty. The undoing
    // operations 8, 3 and 5 clear the person and date of the step they take back. The lines change
    // only when a hand-out is made or undone.
    const struct
    {
        int operation;
        const char* from;
        const char* header; // state|preparer|date|checker|date|collector|date after the step
        const char* lines;
    } cases[] = {
        {7, "0", "1|8801|20310310||||", "2|"},
        {8, "1", "0||||||", "2|"},
        {2, "1", "2|1012|20310310|8801|20310310||", "2|"},
        {3, "2", "1|1012|20310310||||", "2|"},
        {4, "2", "3|1012|20310310|1012|20310310|8801|20310310", "4|8801"},
        {5, "3", "2|1012|20310310|1012|20310310||", "2|"},
        {6, "1", "3|1012|20310310|||8801|20310310", "4|8801"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        const QString sheet = Sheet(QString::fromLatin1(c.from));
        TSheetSteps steps(402, u"3"_s);
        {
            // The caller owns the transaction, and the commit makes the step visible to the checks
            // that follow.
            Transaction tx;
            EXPECT_TRUE(steps.ExecSheetStep(c.operation, sheet, u"8801"_s));
            tx.Commit();
        }
        EXPECT_EQ(Header(sheet), QString::fromLatin1(c.header));
        EXPECT_EQ(Lines(sheet), QString::fromLatin1(c.lines));
    }
}

TEST_F(SheetPreparationTest, ASheetNotInTheStepsStateIsRefusedUntouched)
{
    // Each operation is given a state it does not start from, such as 7 on a sheet already in
    // state 1. Operation 9 does not exist and gets a message of its own.
    const struct
    {
        int operation;
        const char* state;
    } cases[] = {{7, "1"}, {8, "0"}, {2, "0"}, {3, "3"}, {4, "1"}, {5, "2"}, {6, "2"}, {9, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        const QString sheet = Sheet(QString::fromLatin1(c.state));
        const QString before = Header(sheet) + Lines(sheet);
        TSheetSteps steps(402, u"3"_s);
        {
            Transaction tx;
            EXPECT_FALSE(steps.ExecSheetStep(c.operation, sheet, u"8801"_s));
            // Committed although the step was refused, so that anything it had written would show
            // in the comparison.
            tx.Commit();
        }
        EXPECT_EQ(Header(sheet) + Lines(sheet), before);
        EXPECT_EQ(steps.LastMessage, c.operation == 9 ? u"操作类型错误!"_s : u"单据状态已改变!"_s);
    }
}

TEST_F(SheetPreparationTest, ThePreparationRunsPairByPairAndARefusedPairIsUndoneSilently)
{
    // In kind 2 the combo's operator is taken as the preparer, so the click needs no signature.
    PharmacyKind(u"2"_s);
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "second pair refused" : "both pairs");
        // Pair A: one sheet; pair B: two sheets sharing serial and date.
        const QString a = Sheet();
        const QString b1 = Sheet();
        const QString b2 = Sheet();
        // Gives the second sheet the first one's serial, which joins the two into one pair.
        testDb->Exec(u"update YF_YPCKD0 set FYDLXH = (select FYDLXH from YF_YPCKD0 where CKDH00 = :B1) "
                     "where CKDH00 = :B2"_sql,
            {{u"B1"_s, b1}, {u"B2"_s, b2}});
        auto* form = Open<TfrmYF_BYDPY>();
        Select(form->qryDTJ, {a, b1, b2});
        // Done after the rows were selected, so the window still takes the sheet for one waiting
        // in state 0.
        if (refused) // another workstation prepares one sheet of the second pair meanwhile
            testDb->Exec(u"call SP_YF_BYDPFYCZ('7', :CK, '1012', 1011, 402)"_sql, {{u"CK"_s, b2}});
        prompter.Reset();
        statements.clear();
        WatchStatements();
        form->btnTJQR->click();
        connection->SetStatementObserver(nullptr);

        // All three sheets are tried in both runs: the refusal comes only at the last, when the
        // pair's first sheet has already been stepped.
        EXPECT_EQ(Calls(), 3);
        // One commit per pair. When b2 is refused, only the pair of a commits and the step of b1
        // is rolled back with its partner.
        EXPECT_EQ(Commits(), refused ? 1 : 2);
        EXPECT_EQ(State(a), u"1"_s);
        // Read on a connection of its own: what was committed.
        EXPECT_EQ(State(b1), refused ? u"0"_s : u"1"_s);
        // 1012 is the other workstation's entry, which the rollback must not touch.
        EXPECT_EQ(Value(u"select TJR000 from YF_YPCKD0 where CKDH00 = :CK"_sql, {{u"CK"_s, b2}}),
            refused ? u"1012"_s : u"1011"_s);
        EXPECT_TRUE(prompter.Log().empty());
        EXPECT_FALSE(connection->InTransaction());
        // The refusal shows no prompt and can be read only here.
        EXPECT_EQ(form->Steps().LastMessage, refused ? u"单据状态已改变!"_s : QString());
        form->CloseForm();
    }
}

TEST_F(SheetPreparationTest, EachStepRecordsItsPersonByThePharmacysRules)
{
    enum class Button { Prepare, Release, HandOut, Direct };
    // Kind 2 takes the person from the combo and asks only when none is chosen, while kind 3 asks
    // for the preparer even so. A declined signature stops the step, except for the hand-out of
    // kind 2, which goes on and records -1 as collector. The direct hand-out asks for no signature
    // but refuses to run without a chosen checker.
    const struct
    {
        const char* name;
        const char* kind;
        bool combos; // the operator stays chosen in both combos
        Button button;
        const char* from;
        // May be null, in which case no answer is queued and a prompt would find none.
        std::function<void()> answers;
        int checks; // identity checks asked
        const char* state; // afterwards
        const char* person; // the step's person column afterwards
        const char* shown; // a message shown, if any
    } cases[] = {
        {"kind 2 prepares as the combo", "2", true, Button::Prepare, "0", nullptr, 0, "1", "1011", nullptr},
        {"kind 2 releases as the combo", "2", true, Button::Release, "1", nullptr, 0, "2", "1011", nullptr},
        {"kind 3 asks the preparer", "3", true, Button::Prepare, "0", [this] { PharmacistSigns(); }, 1, "1", "8801",
            nullptr},
        {"kind 2 without a combo asks", "2", false, Button::Release, "1", [this] { PharmacistSigns(); }, 1, "2", "8801",
            nullptr},
        {"a declined preparer prepares nothing", "3", true, Button::Prepare, "0",
            [this] { prompter.PushButton(PromptButton::Cancel); }, 1, "0", "", nullptr},
        {"the collector signs", "3", true, Button::HandOut, "2", [this] { NurseSigns(); }, 1, "3", "8802", nullptr},
        {"kind 3 hands nothing out without a collector", "3", true, Button::HandOut, "2",
            [this] { prompter.PushButton(PromptButton::Cancel); }, 1, "2", "", nullptr},
        {"kind 2 hands out to nobody", "2", true, Button::HandOut, "2",
            [this] { prompter.PushButton(PromptButton::Cancel); }, 1, "3", "-1", nullptr},
        {"direct hand-out as the checker", "3", true, Button::Direct, "1",
            [this] { prompter.PushButton(PromptButton::Ok); }, 0, "3", "1011", nullptr},
        {"direct hand-out needs a checker", "3", false, Button::Direct, "1",
            [this] { prompter.PushButton(PromptButton::Ok); }, 0, "1", "", "请指定审核人"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PharmacyKind(QString::fromLatin1(c.kind));
        const QString sheet = Sheet(QString::fromLatin1(c.from));
        auto* form = Open<TfrmYF_BYDPY>();
        if (!c.combos) {
            // Index -1 leaves a combo without a choice, which is how a missing operator is
            // produced.
            form->cbbTJR->setCurrentIndex(-1);
            form->cbbPYR->setCurrentIndex(-1);
        }
        // Resetting first drops prompts and answers of the case before, so the identity checks
        // counted below belong to this click.
        prompter.Reset();
        if (c.answers)
            c.answers();
        statements.clear();
        WatchStatements();
        // Each button works on the current record of its own list, so the sheet is located in the
        // list that holds its state: qryDTJ for 0, qryCFDP for 1 and qryCFDF for 2.
        switch (c.button) {
        case Button::Prepare:
            ASSERT_TRUE(form->qryDTJ->Locate(u"CKDH00"_s, {sheet}));
            form->btnTJQR->click();
            break;
        case Button::Release:
            ASSERT_TRUE(form->qryCFDP->Locate(u"CKDH00"_s, {sheet}));
            form->btnPYQR->click();
            break;
        case Button::HandOut:
            ASSERT_TRUE(form->qryCFDF->Locate(u"CKDH00"_s, {sheet}));
            form->btnFYQR->click();
            break;
        case Button::Direct:
            ASSERT_TRUE(form->qryCFDP->Locate(u"CKDH00"_s, {sheet}));
            form->btnZJFY->click();
            break;
        }
        connection->SetStatementObserver(nullptr);
        EXPECT_EQ(IdentityChecks(), c.checks);
        EXPECT_EQ(State(sheet), QString::fromLatin1(c.state));
        const Sql person = c.button == Button::Prepare ? u"select TJR000 from YF_YPCKD0 where CKDH00 = :CK"_sql
            : c.button == Button::Release              ? u"select HDR000 from YF_YPCKD0 where CKDH00 = :CK"_sql
                                                       : u"select LYR000 from YF_YPCKD0 where CKDH00 = :CK"_sql;
        // The person is compared only when the sheet has moved.
        if (QString::fromLatin1(c.state) != QString::fromLatin1(c.from)) {
            EXPECT_EQ(Value(person, {{u"CK"_s, sheet}}), QString::fromLatin1(c.person));
        }
        if (c.shown) {
            EXPECT_TRUE(Shown().contains(QString::fromUtf8(c.shown))) << Shown().join(u'|').toStdString();
            // The message comes before the procedure is called, so nothing has to be rolled back.
            EXPECT_EQ(Calls(), 0);
        }
        // An answer left over would mean that an expected question was never asked.
        EXPECT_EQ(prompter.AnswersLeft(), 0u);
        form->CloseForm();
    }
}

TEST_F(SheetPreparationTest, TheUndoButtonsTakeTheStepsBack)
{
    PharmacyKind(u"2"_s);
    // The three sheets stand one step apart, so each undo button has a sheet of its own to take
    // back.
    const QString prepared = Sheet(u"1"_s);
    const QString released = Sheet(u"2"_s);
    const QString collected = Sheet(u"3"_s);
    auto* form = Open<TfrmYF_BYDPY>();
    ASSERT_TRUE(form->qryCFDP->Locate(u"CKDH00"_s, {prepared}));
    form->btnTJCX->click();
    ASSERT_TRUE(form->qryCFDF->Locate(u"CKDH00"_s, {released}));
    form->btnPYFQR->click();
    ASSERT_TRUE(form->qryYFY->Locate(u"CKDH00"_s, {collected}));
    form->btnFYCX->click();
    EXPECT_EQ(Header(prepared), u"0||||||"_s);
    EXPECT_EQ(Header(released), u"1|1012|20310310||||"_s);
    EXPECT_EQ(Header(collected), u"2|1012|20310310|1012|20310310||"_s);
    // Undoing the hand-out also takes the lines from 4 back to 2 and clears their collector.
    EXPECT_EQ(Lines(collected), u"2|"_s);
    // Each list shows the sheet where it now waits.
    EXPECT_TRUE(form->qryDTJ->Locate(u"CKDH00"_s, {prepared}));
    EXPECT_TRUE(form->qryCFDP->Locate(u"CKDH00"_s, {released}));
    EXPECT_TRUE(form->qryCFDF->Locate(u"CKDH00"_s, {collected}));
    EXPECT_TRUE(prompter.Log().empty());
}

TEST_F(SheetPreparationTest, TheWindowShowsItsSettingsAndTheWorkstationsWindow)
{
    MzpyDispenseWindowNo = u"4"_s;
    auto* form = Open<TfrmYF_BYDPY>();
    // The number is a global that is needed while the window opens; it is cleared at once so that
    // later tests do not inherit it.
    MzpyDispenseWindowNo.clear();
    EXPECT_EQ(form->edtLogFYCKMC->text(), u"住院发药窗口"_s);
    EXPECT_EQ(form->cxcbxAutoRefresh->text(), u"自动刷新(每隔30秒)"_s);
    // The interval is in milliseconds and has to agree with the 30 seconds in the caption above.
    EXPECT_EQ(form->Timer1->interval(), 30000);
    EXPECT_EQ(form->cbbTJR->currentText(), u"赵药师|ZY01"_s);
    EXPECT_EQ(form->PharmacyKind(), u"3"_s);
    // Enter outside the search and scan edits points to the scan edit.
    form->btnQuery->setFocus();
    // The handler takes the key by reference and sets it to 0 once it has dealt with it, so a
    // variable is needed here.
    int key = Qt::Key_Return;
    form->FormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(Shown().contains(u"请在序号编辑框中输入"_s));
}

TEST_F(SheetPreparationTest, AScanReleasesPreparesOrSpeaks)
{
    PharmacyKind(u"2"_s);
    // A scan of date and serial is split after the eighth digit: 203103100123 is the day 20310310
    // and the serial 0123, that is 123, and it releases a sheet in state 1. A plain sheet number
    // prepares a sheet in state 0. Digits that match nothing are answered by speech, and text with
    // letters is ignored.
    const struct
    {
        const char* name;
        const char* state; // of the sheet scanned for
        std::function<QString(const QString& sheet)> scan;
        const char* after;
        bool spoken;
    } cases[] = {
        {"the date and a serial release", "1", [](const QString&) { return u"203103100123"_s; }, "2", false},
        {"a sheet waiting for preparation is prepared", "0", [](const QString& sheet) { return sheet; }, "1", false},
        {"an unknown number is spoken", "0", [](const QString&) { return u"77777777"_s; }, "0", true},
        {"letters do nothing", "0", [](const QString&) { return u"AB12"_s; }, "0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The transcript would otherwise carry the speech of an earlier case into this one.
        QFile::remove(folder.filePath(u"Speak.transcript.txt"_s));
        const QString sheet = Sheet(QString::fromLatin1(c.state));
        // The set-up hangs on the case's name, so the name has to go on starting with these words.
        if (QString::fromLatin1(c.name).startsWith(u"the date"_s)) {
            // Takes the serial away from other sheets first, so that the scan can mean only this
            // one.
            testDb->Exec(u"update YF_YPCKD0 set FYDLXH = null where FYDLXH = 123"_sql);
            testDb->Exec(u"update YF_YPCKD0 set FYDLXH = 123 where CKDH00 = :CK"_sql, {{u"CK"_s, sheet}});
        }
        auto* form = Open<TfrmYF_BYDPY>();
        prompter.Reset();
        // The top range's first date is the pinned day.
        Scan(form, c.scan(sheet));
        EXPECT_EQ(State(sheet), QString::fromLatin1(c.after));
        EXPECT_TRUE(prompter.Log().empty());
        if (c.spoken) {
            // The speech runs beside the window, so its transcript may appear only after the scan
            // has returned.
            ASSERT_TRUE(RunUntil([&] { return !Transcript().isEmpty(); }));
            EXPECT_EQ(Transcript(), QStringList {u"请核对"_s});
            EXPECT_TRUE(form->edtLocXHCFH->text().isEmpty());
        } else {
            EXPECT_TRUE(Transcript().isEmpty());
        }
        // Waits for the speech to end before the form is closed.
        ASSERT_TRUE(RunUntil([&] { return !form->Speaking(); }));
        form->CloseForm();
    }
}

TEST_F(SheetPreparationTest, ASpeechProgramThatNeverAnswersLeavesTheWindowFree)
{
    // Shortens the wait for the speech program to one second, so the test sees the window give up
    // quickly.
    host.SetSetting(u"OTHER"_s, u"SPEAKWAIT"_s, u"1"_s);
    HostContext = host.Context();
    Scenario(u"Speak"_s, {{u"silent"_s, true}});
    auto* form = Open<TfrmYF_BYDPY>();
    QElapsedTimer clock;
    clock.start();
    Scan(form, u"77777777"_s);
    // The scan returns before the one-second wait is over, so it does not block on the answer.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(form->Speaking());
    // The window goes on working while the program stays silent.
    form->btnQuery->click();
    EXPECT_TRUE(form->Speaking());
    ASSERT_TRUE(RunUntil([&] { return !form->Speaking(); }, 10000));
    // After giving up, the window leaves no request behind in the exchange folder, and the log
    // tells of the missing answer.
    EXPECT_FALSE(QFile::exists(QDir(exchange).filePath(u"MZPYInPutFile.txt"_s)));
    EXPECT_TRUE(Logged().contains(u"秒内没有应答"_s));
}

TEST_F(SheetPreparationTest, TwoWorkstationsSteppingOneSheetMoveItOnce)
{
    const QString sheet = Sheet();
    auto first = testDb->Connect();
    // Takes the connection as an argument so that each workstation can step on its own. The result
    // is the procedure's answer, "1" when the sheet moved and "0" when it was refused.
    auto step = [&sheet](Database* db, const QString& who) {
        StoredProc proc(u"SP_YF_BYDPFYCZ"_s, db);
        proc.ClearParams();
        proc.ParamByName(u"POPFLAG"_s).SetAsString(u"7"_s);
        proc.ParamByName(u"PCKDH00"_s).SetAsString(sheet);
        proc.ParamByName(u"PFHRBH0"_s).SetAsString(who);
        proc.ParamByName(u"PCZY000"_s).SetAsInteger(1011);
        proc.ParamByName(u"PCZYKS0"_s).SetAsInteger(402);
        proc.ExecProc();
        return proc.ParamByName(u"PZXCGBZ"_s).AsString();
    };
    // Kept open over the second call, so that the sheet's row stays locked.
    Transaction tx(first.get());
    EXPECT_EQ(step(first.get(), u"8801"_s), u"1"_s);
    // The second waits for the first's lock and then finds the sheet moved.
    std::promise<QString> answer;
    std::thread other([&] {
        auto second = testDb->Connect();
        Transaction otherTx(second.get());
        answer.set_value(step(second.get(), u"1012"_s));
        otherTx.Commit();
    });
    // Time for the second call to reach the locked row before the first commits.
    QThread::msleep(300);
    tx.Commit();
    other.join();
    EXPECT_EQ(answer.get_future().get(), u"0"_s);
    // The preparer is still 8801, so the second call did not overwrite the first one's stamp.
    EXPECT_EQ(Header(sheet), u"1|8801|20310310||||"_s);
}

// The sheet query lists the day's sheets and its grid shows every one of them.
TEST_F(SheetPreparationTest, TheSheetQueryShowsTheSheetsItFound)
{
    Sheet();
    Sheet(u"1"_s);
    auto* form = Open<TfrmYF_BYDPY>();
    form->btnCX->click();
    // Lets pending events of the grid run before its rows are counted.
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->qryCFCX->Active());
    // Rules out an empty result, for which the comparison below would hold without showing
    // anything.
    ASSERT_GT(form->qryCFCX->RecordCount(), 0);
    EXPECT_EQ(form->dbgCFCX->verticalHeader()->count(), form->qryCFCX->RecordCount());
}

} // namespace
