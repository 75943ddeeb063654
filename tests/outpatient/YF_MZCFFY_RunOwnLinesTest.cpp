// The outpatient dispensing run reads the lines of the prescriptions it dispenses, whichever row the
// window shows; its busy cursor and its progress dialog with "取消" on a long run; what it sends to the
// database for each prescription.

#include "UnitYF_MZCFFY.h"
#include "YF_MZCFFY_RunSuite.h"
#include "uFormHosting.h"
#include "uRunProgress.h"

#include "InputEditBDE.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

class DispensingRunOwnLinesTest : public DispensingRunSuite
{
protected:
    void SetUp() override
    {
        DispensingRunSuite::SetUp();
        RemoveDemoPrescriptions();
        SetStock(1001, 4800);
        SetStock(1002, 4800);
    }
    void TearDown() override
    {
        delete form;
        form = nullptr;
        DispensingRunSuite::TearDown();
    }

    // Prescriptions of one drug each, listed in the order given (the first is the window's current row).
    void AddListed(const QList<QPair<QString, int>>& prescriptions)
    {
        int minute = 59;
        for (const auto& [no, drug] : prescriptions) {
            Rx rx {.no = no};
            rx.lines = {Line {.drug = drug}};
            AddRx(rx);
            testDb->Exec(u"update YF_MZCF00 set SRSJ00 = :SRSJ00 where CFLSH0 = :CFLSH0"_sql,
                {{u"SRSJ00"_s, u"09:%1:00"_s.arg(minute--)}, {u"CFLSH0"_s, no}});
        }
    }
    void Suspend(int drug) const
    {
        testDb->Exec(u"update YF_YPKCXX set ZTBZ00 = '1', PDXH00 = 0 where YFBMBH = 401 and YPNM00 = :YPNM00"_sql,
            {{u"YPNM00"_s, drug}});
    }
    QString DrugName(int drug) const
    {
        return testDb->Scalar(u"select YPMC00 from BM_YD0000 where YPNM00 = :YPNM00"_sql, {{u"YPNM00"_s, drug}});
    }
    void Open()
    {
        form = OpenPatientWindow<TfrmYF_MZCFFY>();
        prompter.Reset();
    }
    void Tick(const QStringList& numbers)
    {
        Query* q = form->QueryMZCF;
        const Query::Bookmark here = q->GetBookmark();
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            q->FieldByName(u"NX"_s).SetAsString(
                numbers.contains(q->FieldByName(u"CFLSH0"_s).AsString()) ? u"Y"_s : u"N"_s);
            q->Post();
        }
        q->GotoBookmark(here);
    }
    void Press(int key)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
    QString State(const QString& no) const { return RxValue(no, u"CFZT00"_sql); }
    QString SuspendedQuestion(int drug) const
    {
        return u"药品\""_s + DrugName(drug) + u"\"已经暂停使用,是否继续发药？"_s;
    }

    TfrmYF_MZCFFY* form = nullptr;
};

// The run asks about the drugs of the prescriptions it takes: the current row after another was chosen,
// or the ticked one while the current row (and the line grid) shows another; never about a drug only
// the shown prescription holds.
TEST_F(DispensingRunOwnLinesTest, SuspendedDrugCheckReadsTheDispensedPrescriptions)
{
    struct Case
    {
        const char* name;
        int suspended; // drug stopped in the pharmacy
        bool moveToSecond; // the current row moves to the second prescription
        QStringList ticked;
        PromptButton answer; // to the question, when one is asked
        bool asked;
        QString firstState, secondState;
    };
    const QList<Case> cases {
        {"current row moved, answered No", 1002, true, {}, PromptButton::No, true, u"1"_s, u"1"_s},
        {"current row moved, answered Yes", 1002, true, {}, PromptButton::Yes, true, u"1"_s, u"2"_s},
        {"ticked row, another current", 1002, false, {u"MZOWN02"_s}, PromptButton::No, true, u"1"_s, u"1"_s},
        {"only the shown one suspended", 1001, false, {u"MZOWN02"_s}, PromptButton::No, false, u"1"_s, u"2"_s},
    };
    SysParam(u"YF_ZTYPFYSFTS"_s, u"Y"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testDb->Exec(
            u"delete from YF_MZCFMX where CFLSH0 like 'MZOWN%'; delete from YF_MZCF00 where CFLSH0 like 'MZOWN%';"
            "update YF_YPKCXX set ZTBZ00 = '0' where YFBMBH = 401"_sql);
        AddListed({{u"MZOWN01"_s, 1001}, {u"MZOWN02"_s, 1002}});
        Suspend(c.suspended);
        delete form;
        form = nullptr;
        Open();
        ASSERT_EQ(form->QueryMZCF->FieldByName(u"CFLSH0"_s).AsString(), u"MZOWN01"_s);
        if (c.moveToSecond) {
            ASSERT_TRUE(form->QueryMZCF->Locate(u"CFLSH0"_s, {u"MZOWN02"_s}));
        }
        Tick(c.ticked);
        prompter.PushButton(c.answer);
        Press(Qt::Key_F3);

        EXPECT_EQ(Shown().contains(SuspendedQuestion(c.suspended)), c.asked) << Shown().join(u" | "_s).toStdString();
        EXPECT_EQ(State(u"MZOWN01"_s), c.firstState);
        EXPECT_EQ(State(u"MZOWN02"_s), c.secondState);
        EXPECT_FALSE(connection->InTransaction());
    }
}

// A long run shows its count and stops between two prescriptions on "取消": those done stay dispensed,
// counted as printed, and the window says so; the rest is untouched. The window has the busy cursor while
// the run works, the arrow again after it.
TEST_F(DispensingRunOwnLinesTest, LongRunShowsProgressAndStopsOnCancel)
{
    QList<QPair<QString, int>> listed;
    QStringList numbers;
    for (int i = 1; i <= 6; ++i) {
        listed << qMakePair(u"MZPRG%1"_s.arg(i, 2, 10, QChar(u'0')), i % 2 ? 1001 : 1002);
        numbers << listed.last().first;
    }
    AddListed(listed);
    Open();
    Tick(numbers);
    // The run is taken as one that has already worked long enough to show its dialog.
    TRunProgress::SetShowAfterMs(0);
    const auto restore = qScopeGuard([] { TRunProgress::SetShowAfterMs(TRunProgress::kShowAfterMs); });

    // The first look at the dialog, after the first prescription, presses its "取消".
    Qt::CursorShape during = Qt::ArrowCursor;
    QString label;
    QTimer::singleShot(0, form, [&] {
        during = form->cursor().shape();
        auto* dialog = form->findChild<QProgressDialog*>();
        ASSERT_NE(dialog, nullptr);
        label = dialog->labelText();
        dialog->cancel();
    });
    Press(Qt::Key_F3);

    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(label, u"正在发药：已完成1张，共6张处方"_s);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(form->findChild<QProgressDialog*>(), nullptr);
    EXPECT_EQ(State(numbers[0]), u"2"_s);
    EXPECT_EQ(RxValue(numbers[0], u"DYCS00"_sql), u"1"_s);
    for (int i = 1; i < numbers.size(); ++i) {
        EXPECT_EQ(State(numbers[i]), u"1"_s) << numbers[i].toStdString();
        EXPECT_EQ(RxValue(numbers[i], u"DYCS00"_sql), u"0"_s) << numbers[i].toStdString();
    }
    EXPECT_TRUE(Shown().contains(u"发药成功!"_s));
    EXPECT_FALSE(connection->InTransaction());
}

// A run of many prescriptions shows its dialog only once it has worked a while: one that ends before
// draws nothing and lets no event in; one past that time shows the count from the prescription then done.
TEST_F(DispensingRunOwnLinesTest, ProgressShowsOnlyOnceTheRunTakesAWhile)
{
    struct Case
    {
        const char* name;
        int showAfterMs;
        bool shown;
    };
    const QList<Case> cases {
        {"ends before the dialog's time", 3'600'000, false},
        {"past the dialog's time", 0, true},
    };
    const auto restore = qScopeGuard([] { TRunProgress::SetShowAfterMs(TRunProgress::kShowAfterMs); });
    int set = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QPair<QString, int>> listed;
        QStringList numbers;
        for (int i = 1; i <= TRunProgress::kShownFrom; ++i) {
            listed << qMakePair(u"MZWT%1%2"_s.arg(set).arg(i, 2, 10, QChar(u'0')), i % 2 ? 1001 : 1002);
            numbers << listed.last().first;
        }
        ++set;
        AddListed(listed);
        delete form;
        form = nullptr;
        Open();
        Tick(numbers);
        TRunProgress::SetShowAfterMs(c.showAfterMs);
        bool looked = false;
        QString label;
        QTimer::singleShot(0, form, [&] {
            looked = true;
            if (auto* dialog = form->findChild<QProgressDialog*>())
                label = dialog->labelText();
        });
        Press(Qt::Key_F3);

        EXPECT_EQ(looked, c.shown);
        EXPECT_EQ(label, c.shown ? u"正在发药：已完成1张，共5张处方"_s : QString());
        for (const QString& no : numbers)
            EXPECT_EQ(State(no), u"2"_s) << no.toStdString();
        EXPECT_EQ(form->findChild<QProgressDialog*>(), nullptr);
        QCoreApplication::processEvents();
    }
}

// The reminder of items not yet performed is armed again after each prescription of a run: a patient with
// an item in a listed department hears of it after each prescription (of the last one by the list read
// again), of that department alone.
TEST_F(DispensingRunOwnLinesTest, ExamReminderFollowsEachPrescriptionOfTheRun)
{
    SysParam(u"YF_YWKFYJDSFYXFY"_s, u"Y|401"_s);
    testDb->Exec(u"insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, MZZYBZ, YJKSBH) values "
                 "(9500101, 50001, 1, '0', 401), (9500102, 50001, 1, '0', 403)"_sql);
    const QStringList numbers {u"MZEXM01"_s, u"MZEXM02"_s, u"MZEXM03"_s};
    AddListed({{numbers[0], 1001}, {numbers[1], 1002}, {numbers[2], 1001}});
    Open();
    Tick(numbers);
    Press(Qt::Key_F3);

    for (const QString& no : numbers)
        EXPECT_EQ(State(no), u"2"_s) << no.toStdString();
    const QString reminder = u"该病人在:\r门诊药房 \r还有项目未执行，请及时到医技系统确认。"_s;
    EXPECT_EQ(Shown().count(reminder), numbers.size()) << Shown().join(u" | "_s).toStdString();
    EXPECT_TRUE(Shown().contains(u"发药成功!"_s));
}

// A short run shows no dialog; every prescription is dispensed, its print counted once, and the batch
// and the checker are written together before the dispensing.
TEST_F(DispensingRunOwnLinesTest, ShortRunWritesEachHeaderOnceAndCountsPrints)
{
    AddListed({{u"MZHDR01"_s, 1001}, {u"MZHDR02"_s, 1002}, {u"MZHDR03"_s, 1001}});
    SysParam(u"YF_CFFYSFSH"_s, u"Y"_s);
    Open();
    form->SetChecker(u"1003"_s);
    Tick({u"MZHDR01"_s, u"MZHDR02"_s, u"MZHDR03"_s});
    QStringList sent;
    connection->SetStatementObserver([&sent](const QString& sql) { sent << sql; });
    bool dialogSeen = false;
    QTimer::singleShot(0, form, [&] { dialogSeen = form->findChild<QProgressDialog*>() != nullptr; });
    Press(Qt::Key_F3);
    connection->SetStatementObserver(nullptr);

    EXPECT_FALSE(dialogSeen);
    for (const QString& no : {u"MZHDR01"_s, u"MZHDR02"_s, u"MZHDR03"_s}) {
        EXPECT_EQ(State(no), u"2"_s) << no.toStdString();
        EXPECT_EQ(RxValue(no, u"FHR000"_sql), u"1003"_s) << no.toStdString();
        EXPECT_EQ(RxValue(no, u"DYCS00"_sql), u"1"_s) << no.toStdString();
    }
    EXPECT_EQ(testDb->Scalar(u"select count(distinct KFPC00) from YF_MZCF00 where CFLSH0 like 'MZHDR%'"_sql), u"1"_s);
    // The window writes the header once per prescription (batch and checker) and counts the prints of the
    // run in one statement.
    const auto count = [&sent](const QString& pattern) {
        const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
        int n = 0;
        for (const QString& sql : sent)
            n += re.match(sql).hasMatch() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(u"^\\s*update\\s+yf_mzcf00\\b"_s), 3 + 1) << sent.join(u"\n"_s).toStdString();
    EXPECT_TRUE(Shown().contains(u"发药成功!"_s));
}

} // namespace
