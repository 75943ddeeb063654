// The dispensing window's review menu (screening, review, send-back), the line flags of "疑退(&B)", the
// links (laboratory, treatment records, application forms) and the preparer's certificate check.

#include "MZCFFYFixture.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "InputEditBDE.h"
#include "UnitYF_CFTHJM.h"
#include "uPassClient.h"
#include "uPrescriptionReview.h"
#include "ufrmCommonHTMLZSY.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

// Adds a record of the commands the host received and of the statements sent on the connection.
// Both grow from SetUp on, so a test that counts them clears them just before the step it
// measures.
class MZCFFYReviewTest : public MZCFFYSuite
{
protected:
    void SetUp() override
    {
        MZCFFYSuite::SetUp();
        // Done before and after each test, so that a screening client bound in one case is not
        // carried into the next.
        PassUnbind();
        host.commandReceiver = [this](const QString& command) { commands << command; };
        LoadSettings();
        // Statements are kept trimmed because Sent compares the whole text. The observer captures
        // this test, so TearDown removes it before the object goes.
        connection->SetStatementObserver([this](const QString& sql) { statements << sql.trimmed(); });
        // Taken from the database's clock, the same clock Patient uses for the registration date.
        today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
    }
    void TearDown() override
    {
        connection->SetStatementObserver({});
        PassUnbind();
        MZCFFYSuite::TearDown();
    }
    // A charged prescription of today with its one line taken three times a day for four days.
    void Charged(const QString& no, int patient, const QString& reviewed = u"Y"_s, const QString& time = u"09:00:00"_s)
    {
        Prescription(
            {.no = no, .patient = patient, .entered = today, .charged = today, .reviewed = reviewed, .time = time});
        // The screening tests rest on these values: four days give the end date, and group 1 is
        // passed on as "ZB1".
        testDb->Exec(u"update YF_MZCFMX set PCMC00 = 'tid', YYSJ00 = 4, YYSJDW = '天', YPYFMC = '口服', ZB0000 = 1 "
                     "where CFLSH0 = :NO"_sql,
            {{u"NO"_s, no}});
    }
    // Gives -1 for a number that is not listed.
    int RecordOf(const QString& no) const { return int(Listed().indexOf(no)); }
    void TickAll()
    {
        TGridColumn* tick = form->dbgMZCF->Column(0);
        for (int r = 0; r < form->QueryMZCF->RecordCount(); ++r)
            form->dbgMZCF->SetChecked(r, tick, true);
    }
    // The statement has to use the parameter :NO, the only one bound here.
    QString Value(const Sql& sql, const QString& no) const { return testDb->Scalar(sql, {{u"NO"_s, no}}); }
    QList<QJsonObject> PassCalls(const QString& function) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& call : Calls(u"PassClient"_s))
            if (call.value(u"function"_s).toString() == function)
                found << call;
        return found;
    }
    static QStringList Texts(const QJsonObject& call)
    {
        // An entry that is not a string comes out as an empty text and keeps its place, so
        // positions stay comparable.
        QStringList texts;
        for (const QJsonValue& v : call.value(u"texts"_s).toArray())
            texts << v.toString();
        return texts;
    }
    // Runs act; whatever modal window of class W comes up is handed to handle (which must close it).
    template <class W> bool WithModal(const std::function<void()>& act, const std::function<void(W*)>& handle)
    {
        // act blocks inside the modal window's event loop, and the timer fires in that loop to
        // reach the window. When no such window appears, act returns by itself and the answer is
        // false. A modal window of another class is left alone, so act would keep waiting on it.
        bool seen = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
            if (!window || !window->isVisible())
                return;
            // Stopped before handle runs, so that events processed inside handle cannot call it a
            // second time.
            poll.stop();
            seen = true;
            handle(window);
        });
        poll.start();
        act();
        return seen;
    }

    // How often the statement (a word, any letter case) was sent.
    int Sent(const QString& word) const
    {
        // The whole statement has to equal the word: "COMMIT" counts for "Commit", a longer
        // statement containing it does not.
        return int(std::count_if(statements.cbegin(), statements.cend(),
            [&word](const QString& sql) { return sql.compare(word, Qt::CaseInsensitive) == 0; }));
    }

    QString today;
    QStringList commands;
    QStringList statements;
};

// Screening

TEST_F(MZCFFYReviewTest, ScreeningEndDatesAndFrequencies)
{
    const QDate day(2031, 3, 10);
    struct EndCase
    {
        const char* time;
        const char* unit;
        const char* end;
    };
    // Hours are rounded up to whole days: 12 hours end one day later, 36 hours two days later. Two
    // weeks add 14 days, from the 10th to the 24th. Months and an empty time leave the start date
    // as it is.
    const EndCase ends[] = {{"12", "小时", "2031-03-11"}, {"36", "小时", "2031-03-12"}, {"4", "天", "2031-03-14"},
        {"2", "周", "2031-03-24"}, {"3", "月", "2031-03-10"}, {"", "天", "2031-03-10"}};
    for (const EndCase& c : ends)
        EXPECT_EQ(ScreeningEndDate(day, QString::fromUtf8(c.time), QString::fromUtf8(c.unit)), QString::fromUtf8(c.end))
            << c.time << c.unit;
    // Code 3 has its own frequency; an empty code and 999 both fall back to "1".
    EXPECT_EQ(ScreeningFrequency(u"3"_s), u"72/24"_s);
    EXPECT_EQ(ScreeningFrequency(u""_s), u"1"_s);
    EXPECT_EQ(ScreeningFrequency(u"999"_s), u"1"_s);
}

TEST_F(MZCFFYReviewTest, WithoutTheClientScreeningChangesNothingAndShowsNothing)
{
    SysParam(u"YF_SFSYPASSXT"_s, u"Y"_s);
    Patient(96101, u"审查甲"_s);
    Charged(u"9610101"_s, 96101);
    // Set to a known 0 first, so that the 0 read at the end shows that screening stored nothing.
    testDb->Exec(u"update YF_MZCF00 set TSYS00 = 0 where CFLSH0 = '9610101'"_sql);
    Open();
    ReadCard(u"C96101"_s);
    // Drops what reading the card may have shown; the check below is about the screening alone.
    prompter.Reset();
    form->N1->trigger();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Value(u"select TSYS00 from YF_MZCF00 where CFLSH0 = :NO"_sql, u"9610101"_s), u"0"_s);
}

TEST_F(MZCFFYReviewTest, ScreeningStoresEachLinesLevelOncePerPatientAndColoursTheCaseNumber)
{
    Setting(u"PASS"_s, u"DLL"_s, u"PassClient.dll"_s);
    SysParam(u"YF_SFSYPASSXT"_s, u"Y"_s);
    // One level per line, in the order the lines are passed. The stored code is the level plus
    // one: 2 becomes 3 for the first prescription, 0 becomes 1 for the second.
    Scenario(u"PassClient"_s, {{u"levels"_s, QJsonArray {2, 0}}});
    Patient(96102, u"审查乙"_s);
    Charged(u"9610201"_s, 96102);
    Charged(u"9610202"_s, 96102);
    Open();
    ReadCard(u"C96102"_s);
    TickAll();
    prompter.Reset();
    form->N1->trigger();

    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Value(u"select TSYS00 from YF_MZCF00 where CFLSH0 = :NO"_sql, u"9610201"_s), u"3"_s);
    EXPECT_EQ(Value(u"select TSYS00 from YF_MZCF00 where CFLSH0 = :NO"_sql, u"9610202"_s), u"1"_s);
    // Both prescriptions are one patient's: screened once, with both lines.
    EXPECT_EQ(PassCalls(u"PassSetPatient"_s).size(), 1);
    const QList<QJsonObject> drugs = PassCalls(u"PassAddDrug"_s);
    ASSERT_EQ(drugs.size(), 2);
    // The line is taken for four days, so the end is today plus four.
    const QString end = QDate::currentDate().addDays(4).toString(u"yyyy-MM-dd"_s);
    // The dose "2" and "粒" come from the line the fixture inserts, the route and "ZB1" from the
    // update in Charged, and the doctor's name follows a slash.
    EXPECT_EQ(Texts(drugs.at(0)),
        (QStringList {u"1"_s, u"1001"_s, u"阿莫西林胶囊"_s, u"2"_s, u"粒"_s, u"72/24"_s,
            QDate::currentDate().toString(u"yyyy-MM-dd"_s), end, u"口服"_s, u"ZB1"_s, u"0"_s, u"/吴医生"_s}));
    const QStringList patient = Texts(PassCalls(u"PassSetPatient"_s).at(0));
    // Only the first five texts are compared: card, registration, name, sex, and the birth date,
    // stored as 19900101 and passed on with dashes.
    EXPECT_EQ(patient.mid(0, 5), (QStringList {u"C96102"_s, u"GH96102"_s, u"审查乙"_s, u"1"_s, u"1990-01-01"_s}));
    // The reloaded list paints the case numbers by the stored codes.
    const int caseColumn = form->dbgMZCF->ColumnIndexOfField(u"BRBLH0"_s);
    // Code 3 is painted red and code 1 blue. The record is looked up again by number because the
    // list was reloaded after the screening.
    EXPECT_EQ(form->dbgMZCF->CellBackground(RecordOf(u"9610201"_s), caseColumn), QColor(Qt::red));
    EXPECT_EQ(form->dbgMZCF->CellBackground(RecordOf(u"9610202"_s), caseColumn), QColor(Qt::blue));
}

TEST_F(MZCFFYReviewTest, ScreeningSeesAnotherPharmacysLinesAndColoursOnlyThisPharmacysPrescriptions)
{
    Setting(u"PASS"_s, u"DLL"_s, u"PassClient.dll"_s);
    SysParam(u"YF_SFSYPASSXT"_s, u"Y"_s);
    // The levels go to 9610301, 9610302 and 9610303 in turn. If the middle one were skipped,
    // 9610303 would get level 3 and the code 4 instead of 3.
    Scenario(u"PassClient"_s, {{u"levels"_s, QJsonArray {1, 3, 2}}});
    Patient(96103, u"审查丙"_s);
    // Ordered by number: the herbal pharmacy's pending prescription comes between this pharmacy's two.
    Charged(u"9610301"_s, 96103);
    // The workstation belongs to pharmacy 401, so this prescription of 403 is not among the rows
    // ticked below.
    Prescription({.no = u"9610302"_s, .patient = 96103, .entered = today, .charged = today, .pharmacy = 403});
    Charged(u"9610303"_s, 96103);
    // All three start from 0, so a code that appears later can only come from this screening.
    testDb->Exec(u"update YF_MZCF00 set TSYS00 = 0 where CFLSH0 like '96103%'"_sql);
    Open();
    ReadCard(u"C96103"_s);
    TickAll();
    prompter.Reset();
    form->N1->trigger();

    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();
    // The client weighs every pending line of the patient, the other pharmacy's too.
    EXPECT_EQ(PassCalls(u"PassAddDrug"_s).size(), 3);
    EXPECT_EQ(PassCalls(u"PassLineWarning"_s).size(), 3);
    // Level 1 is stored as 2, and below level 2 as 3; the 3 in between belongs to the other
    // pharmacy's line.
    EXPECT_EQ(Value(u"select TSYS00 from YF_MZCF00 where CFLSH0 = :NO"_sql, u"9610301"_s), u"2"_s);
    EXPECT_EQ(Value(u"select TSYS00 from YF_MZCF00 where CFLSH0 = :NO"_sql, u"9610303"_s), u"3"_s);
    // That pharmacy's prescription is its own to mark.
    EXPECT_EQ(Value(u"select TSYS00 from YF_MZCF00 where CFLSH0 = :NO"_sql, u"9610302"_s), u"0"_s);
}

// Review

TEST_F(MZCFFYReviewTest, ReviewMarksOnlyUnreviewedPrescriptionsWithOneCommit)
{
    // The four prescriptions differ in the review flag alone: N, empty, Y and M. The first two
    // count as unreviewed.
    Patient(96201, u"审核甲"_s);
    Charged(u"9620101"_s, 96201, u"N"_s);
    Charged(u"9620102"_s, 96201, QString());
    Charged(u"9620103"_s, 96201, u"Y"_s);
    Charged(u"9620104"_s, 96201, u"M"_s);
    Open();
    ReadCard(u"C96201"_s);
    // All four have to be listed and ticked; otherwise the last two could stay unchanged simply
    // because the review never met them.
    ASSERT_EQ(Listed().size(), 4);
    TickAll();
    // Forgets the commits made while opening and reading the card, so that the count at the end is
    // the review's own.
    statements.clear();
    form->N2->trigger();

    // Flag and checker are read as one text, with "-" for null. "Y|1001" means marked now, while
    // "Y|-" means the flag was there before and no checker was written.
    const Sql state = u"select nvl(SHBZ00,'-')||'|'||nvl(to_char(FHR000),'-') from YF_MZCF00 where CFLSH0 = :NO"_sql;
    EXPECT_EQ(Value(state, u"9620101"_s), u"Y|1001"_s);
    EXPECT_EQ(Value(state, u"9620102"_s), u"Y|1001"_s);
    EXPECT_EQ(Value(state, u"9620103"_s), u"Y|-"_s);
    EXPECT_EQ(Value(state, u"9620104"_s), u"M|-"_s);
    EXPECT_EQ(Sent(u"Commit"_s), 1);
}

// Send-back through the window

TEST_F(MZCFFYReviewTest, SendBackWithoutAListAsksForAChoice)
{
    // No card is read, so there is no prescription to send back.
    Open();
    form->N3->trigger();
    EXPECT_EQ(Shown(), QStringList {u"请选择需退回的处方"_s});
}

TEST_F(MZCFFYReviewTest, SentBackPrescriptionsLeaveTheReloadedList)
{
    SysParam(u"YF_YFSFSHGNXZ"_s, u"Y"_s);
    Patient(96301, u"退回甲"_s);
    // Listed newest first: 01, 02, 03.
    Charged(u"9630101"_s, 96301, u"Y"_s, u"09:03:00"_s);
    // The middle one stays unticked, so the ticked rows are not neighbours and a send-back that
    // took a whole range would be noticed.
    Charged(u"9630102"_s, 96301, u"Y"_s, u"09:02:00"_s);
    Charged(u"9630103"_s, 96301, u"Y"_s, u"09:01:00"_s);
    Open();
    ReadCard(u"C96301"_s);
    TGridColumn* tick = form->dbgMZCF->Column(0);
    form->dbgMZCF->SetChecked(RecordOf(u"9630101"_s), tick, true);
    form->dbgMZCF->SetChecked(RecordOf(u"9630103"_s), tick, true);
    prompter.Reset();
    // The answer to the confirming question is queued beforehand, because the trigger below
    // returns only after the dialogs are done.
    prompter.PushButton(PromptButton::Ok);
    QString offered;
    const bool shown = WithModal<TFrmYF_CFTHJM>([this] { form->N3->trigger(); },
        [&](TFrmYF_CFTHJM* dialog) {
            // Read before OK is pressed, while the dialog is certain to exist still.
            offered = dialog->EdtCFLSH->text();
            dialog->EcbCFYHYY->setCurrentIndex(0);
            dialog->btnOK->click();
        });
    ASSERT_TRUE(shown);
    // The dialog gets each number followed by "*", the last one too; the question to the user
    // joins the same numbers with a comma.
    EXPECT_EQ(offered, u"9630101*9630103*"_s);
    EXPECT_EQ(Shown(), (QStringList {u"是否将处方9630101,9630103退回医生桌面？"_s, u"处方已退回医生处"_s}));
    EXPECT_EQ(Listed(), QStringList {u"9630102"_s});
}

// Line flags

TEST_F(MZCFFYReviewTest, LineFlagModeTogglesAndCommitsEvenWithoutAChange)
{
    Patient(96401, u"疑退甲"_s);
    Charged(u"9640101"_s, 96401);
    Open();
    ReadCard(u"C96401"_s);
    ASSERT_TRUE(form->TBtnReadCard->isEnabled());
    // The first press enters the mode: the caption changes, card reading and adding are locked,
    // and the lines can be edited. The second press confirms and undoes all of this.
    form->BtnBack->click();
    EXPECT_EQ(form->BtnBack->text(), u"确认(&B)"_s);
    EXPECT_FALSE(form->TBtnReadCard->isEnabled());
    EXPECT_FALSE(form->TBtnAdd->isEnabled());
    EXPECT_TRUE(form->dbgCFMX->Editable());
    // Cleared between the two presses, so that the single commit counted below belongs to the
    // confirming one.
    statements.clear();
    form->BtnBack->click();
    EXPECT_EQ(form->BtnBack->text(), u"疑退(&B)"_s);
    EXPECT_TRUE(form->TBtnReadCard->isEnabled());
    EXPECT_TRUE(form->TBtnAdd->isEnabled());
    EXPECT_FALSE(form->TBtnPrint->isEnabled()) << "a pending prescription has nothing to reprint";
    EXPECT_FALSE(form->dbgCFMX->Editable());
    EXPECT_EQ(Sent(u"Commit"_s), 1);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(MZCFFYReviewTest, LineFlagModeWaitsForTheListedPatientsCard)
{
    Patient(96403, u"疑退丙"_s);
    Patient(96404, u"疑退丁"_s);
    Charged(u"9640301"_s, 96403);
    Open();
    ReadCard(u"C96403"_s);
    // Another patient stepped up to the window: his card is in the reader now.
    CardInReader(u"C96404"_s);
    prompter.Reset();
    form->BtnBack->click();
    // A refused start has to leave the window as it was: old caption, lines locked, adding still
    // possible.
    EXPECT_EQ(Shown(), QStringList {u"发药病人与卡病人不一致,请重新读卡!"_s});
    EXPECT_EQ(form->BtnBack->text(), u"疑退(&B)"_s);
    EXPECT_FALSE(form->dbgCFMX->Editable());
    EXPECT_TRUE(form->TBtnAdd->isEnabled());
    // His own card back in the reader: the mode begins.
    CardInReader(u"C96403"_s);
    // Drops the refusal shown before, so that the empty list below speaks for the second attempt.
    prompter.Reset();
    form->BtnBack->click();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(form->BtnBack->text(), u"确认(&B)"_s);
}

TEST_F(MZCFFYReviewTest, APickedFlagReachesTheLine)
{
    Patient(96402, u"疑退乙"_s);
    Charged(u"9640201"_s, 96402);
    Open();
    ReadCard(u"C96402"_s);
    form->BtnBack->click();
    TDataGrid* lines = form->dbgCFMX;
    const int flag = lines->ColumnIndexOfField(u"THBZ00"_s);
    // Entering the mode puts the cursor on the flag column, ready for a choice.
    EXPECT_EQ(lines->Col(), flag);
    const QModelIndex cell = lines->model()->index(0, flag);
    lines->setCurrentIndex(cell);
    lines->edit(cell);
    // The editor exists only while the cell is being edited, and it is found by its object name:
    // grid name, field name and "Editor".
    auto* combo = lines->findChild<QComboBox*>(u"dbgCFMXTHBZ00Editor"_s);
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(combo->findText(u"2 缺药"_s));
    // Hands the choice to the model directly, without waiting for the editor to lose focus.
    lines->itemDelegate()->setModelData(combo, lines->model(), cell);
    EXPECT_EQ(lines->model()->data(cell).toString(), u"2 缺药"_s);
    // The pick has so far reached the grid; this second press ends the mode, and the stored value
    // is read after it. The cell shows "2 缺药", the table keeps just "2".
    form->BtnBack->click();
    EXPECT_EQ(Value(u"select THBZ00 from YF_MZCFMX where CFLSH0 = :NO"_sql, u"9640201"_s), u"2"_s);
}

// Links

TEST_F(MZCFFYReviewTest, LaboratoryResultsOfTheRowsRegistration)
{
    Patient(96501, u"检验甲"_s);
    Charged(u"9650101"_s, 96501);
    Open();
    ReadCard(u"C96501"_s);
    form->btnLIS->click();
    const QList<QJsonObject> calls = Calls(u"LabQuery"_s);
    ASSERT_EQ(calls.size(), 1);
    // Texts are checked by position. A position past the end reads as an empty string, so a call
    // with too few texts fails the comparison instead of crashing.
    const QJsonArray texts = calls.at(0).value(u"texts"_s).toArray();
    EXPECT_EQ(texts.at(2).toString(), u"1001"_s);
    EXPECT_EQ(texts.at(8).toString(), u"GH96501"_s);
    EXPECT_EQ(texts.at(9).toString(), u"0"_s);
}

// One configuration of the records link and what a click has to do with it: either the refusal is
// shown and no browser command is sent, or exactly one command goes to the host.
struct RecordCase
{
    const char* name;
    const char* address; // SQSF_ZLJLDZ
    // The part after the comma chooses the road: 1 for the host's browser, 0 for the desktop.
    const char* browser; // YF_ZYBYSFSXZLJL
    bool refused; // "诊疗记录信息未配置正确"
    const char* command; // what the host receives, "" none
};

TEST_F(MZCFFYReviewTest, TreatmentRecordsOpenOnlyConfiguredWebAddresses)
{
    Patient(96601, u"诊疗甲"_s);
    Charged(u"9660101"_s, 96601);
    const RecordCase cases[] = {
        {"not configured", "N", "Y,1", true, ""},
        {"host browser", "http://emr.test/zl", "Y,1", false,
            "OPENCHROMEBROWSER@http://emr.test/"
            "zl?patient_index_id=96601&patient_index_type=id&staff=YF01&dept=401&sys=his"},
        {"a file in the host browser", "file:///bin/sh", "Y,1", true, ""},
        {"a file by the desktop", "file:///bin/sh", "Y,0", true, ""},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both parameters are set before the window of this case is opened, so it works with them
        // from the start.
        SysParam(u"SQSF_ZLJLDZ"_s, QString::fromUtf8(c.address));
        SysParam(u"YF_ZYBYSFSXZLJL"_s, QString::fromUtf8(c.browser));
        Open();
        ReadCard(u"C96601"_s);
        prompter.Reset();
        commands.clear();
        form->btnZLXX->click();
        EXPECT_EQ(Shown().contains(u"诊疗记录信息未配置正确"_s), c.refused);
        // The host may receive other commands as well; only those that open the browser are
        // compared.
        QStringList browserCommands;
        for (const QString& command : commands)
            if (command.startsWith(u"OPENCHROMEBROWSER@"_s))
                browserCommands << command;
        EXPECT_EQ(browserCommands,
            QString::fromUtf8(c.command).isEmpty() ? QStringList() : QStringList {QString::fromUtf8(c.command)});
        // Each case starts with a new window, and the old one has to go first because Open only
        // replaces the pointer.
        delete form.data();
    }
}

TEST_F(MZCFFYReviewTest, ApplicationFormsOfEmergencyDepartmentsGoToTheirOwnService)
{
    // Set before the first viewer is created, since the web engine reads its environment when it
    // starts. A value given from outside is kept.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    SysParam(u"YJ_DZSQDDYDZ"_s, u"K"_s);
    // The blanks in "105, 106" and around the first address are deliberate input: the expected
    // addresses below contain none, and 106 still has to be recognised.
    testDb->Exec(u"update BM_TYZD00 set MC0000 = case BH0000 when 'KDKSWJZKS' then '105, 106' "
                 "when 'MZDZSQD_URL' then ' http://127.0.0.1:9/mz? ' else 'http://127.0.0.1:9/jz?' end "
                 "where ZDMC00 = '电子病历与电子申请单配置'"_sql);
    Patient(96701, u"申请甲"_s);
    Charged(u"9670101"_s, 96701);
    struct FormCase
    {
        int department;
        QString url;
    };
    // Department 101 is not in the list and goes to the general address. Department 106 is, so it
    // goes to the other address, which also gets the patient's id as pid.
    const QList<FormCase> cases {
        {101,
            u"http://127.0.0.1:9/mz?module=outpord&action=ExamOrder&method=getExamOpenXmlMain&registerSN=GH96701&isTPL=Y"_s},
        {106,
            u"http://127.0.0.1:9/jz?module=outpord&action=ExamOrder&method=getExamOpenXmlMain&pid=96701&registerSN=GH96701&isTPL=Y"_s},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.department);
        testDb->Exec(u"update YF_MZCF00 set SSKS00 = :KS where CFLSH0 = '9670101'"_sql, {{u"KS"_s, c.department}});
        Open();
        ReadCard(u"C96701"_s);
        QString url, caption;
        const bool shown = WithModal<TfrmCommonHTMLZSY>([this] { form->btnDZSQD->click(); },
            [&](TfrmCommonHTMLZSY* viewer) {
                // The requested address is known even if the page never loads, so nothing has to
                // answer at 127.0.0.1. It is copied out before the viewer is closed.
                url = viewer->WebBrowser1->page()->requestedUrl().toString();
                caption = viewer->windowTitle();
                viewer->done(0);
            });
        EXPECT_TRUE(shown);
        EXPECT_EQ(url, c.url);
        EXPECT_EQ(caption, u"电子申请单"_s);
        delete form.data();
    }
}

TEST_F(MZCFFYReviewTest, PreparerWithoutABadgeIsRefusedUnderCertificateSigning)
{
    SysParam(u"YF_WZTCAJK"_s, u"N;Y"_s);
    Open();
    form->IEdt_pfr->setText(u"李配药"_s);
    // The third value, the badge number, is empty; name and staff number alone are not enough when
    // certificates are used.
    form->IEdt_pfr->ResultValues = {u"李配药"_s, u"1002"_s, QString()};
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->IEdt_pfr, &enter);
    EXPECT_EQ(Shown(), QStringList {u"没有选中审核人！"_s});
    // The refused preparer leaves no card number behind in the window.
    EXPECT_TRUE(form->PreparerCardNo.isEmpty());
}

} // namespace
