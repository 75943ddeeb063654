// The narcotic dispensing window: finding the patient by card, card-face number, registration and
// prescription number, the list with its ticks and the account, the review menu, the reprint and F3.

#include "MZDMCFFYFixture.h"
#include "TestPaths.h"

#include "HostRun.h"
#include "InputEditBDE.h"
#include "TestDatabase.h"
#include "uHisPrivate.h"
#include "uModuleGlobals.h"
#include "uPassClient.h"
#include "uPrescriptionTextSlips.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Puts a known state around two process-wide hooks: the PASS binding is undone before and after a
// test, and the report hook is emptied afterwards. The window is not opened here but by the tests
// through OpenNarcotic, so that a test can insert patients, prescriptions and settings before the
// window reads them.
class MZDMCFFYTest : public MZDMCFFYSuite
{
protected:
    void SetUp() override
    {
        MZDMCFFYSuite::SetUp();
        PassUnbind();
    }
    void TearDown() override
    {
        PassUnbind();
        // The reprint test installs a lambda that captures its local lists by reference. Left in
        // place, it would write to destroyed objects when a later test prints.
        SetMasterDetailTemplateReport({});
        MZDMCFFYSuite::TearDown();
    }
    // Joins the review state and FHR000 into one text with '-' for null, so one comparison covers
    // both: "Y|1001" is reviewed and stamped with 1001, "Y|-" is reviewed without a stamp.
    QString State(const QString& no) const
    {
        return testDb->Scalar(
            u"select nvl(SHBZ00,'-')||'|'||nvl(to_char(FHR000),'-') from YF_MZCF00 where CFLSH0 = :NO"_sql,
            {{u"NO"_s, no}});
    }
};

// Card-face number

struct FaceCase
{
    const char* name;
    const char* typed;
    // The text expected after the question for the number, so the second one in the log.
    const char* message;
};

// A refused entry logs two texts, the question and then the refusal, and leaves the list query
// closed. The apostrophe in the unknown number has to come back intact in the message; spliced
// into a statement as it is, it would end the literal early.
TEST_F(MZDMCFFYTest, CardFaceNumberBlankOrUnknownIsRefused)
{
    OpenNarcotic();
    const FaceCase cases[] = {
        {"blank", "  ", "未输入卡面号！"},
        {"unknown", "NOSUCH'1", "未查询到该卡面号【NOSUCH'1】，请确认卡面号是否正确！"},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        prompter.PushText(QString::fromUtf8(c.typed));
        dmForm->btnInput->click();
        // The test must stop here if a text is missing, because at(1) below would then be out of
        // range.
        ASSERT_EQ(Shown().size(), 2);
        EXPECT_EQ(Shown().at(0), u"请输入患者卡面号:"_s);
        EXPECT_EQ(Shown().at(1), QString::fromUtf8(c.message));
        EXPECT_FALSE(dmForm->QueryMZCF->Active());
    }
}

// Begins with a list filled by another route, so that rows left over from it would be noticed once
// patient 50001 is found. The number is typed with a blank on both sides and is still recognised.
TEST_F(MZDMCFFYTest, CardFaceNumberListsThePatientWithoutCountingAsACardRead)
{
    Patient(97101, u"卡面甲"_s);
    ChargedNarcotic(u"9710101"_s, 97101);
    OpenNarcotic();
    // Another patient's registration number was looked up before.
    EnterNumber(dmForm->UEdtGHH, u"GH97101"_s);
    // Makes sure that the first patient's row really is listed; otherwise the later check that it
    // has gone would pass without proving anything.
    ASSERT_EQ(NarcoticListed(), QStringList {u"9710101"_s});
    prompter.Reset();
    prompter.PushText(u" 50001 "_s);
    dmForm->btnInput->click();
    EXPECT_EQ(dmForm->PatientId, u"50001"_s);
    EXPECT_TRUE(NarcoticListed().contains(u"0000005601"_s));
    EXPECT_FALSE(NarcoticListed().contains(u"9710101"_s));
    EXPECT_FALSE(dmForm->CardWasRead);
    EXPECT_EQ(dmForm->stYJJYE->text(), u"0"_s) << "the balance is shown only after a card read";
}

// Card read

TEST_F(MZDMCFFYTest, CardReadListsTheNarcoticPrescriptionsAllTickedWithTheAccount)
{
    OpenNarcotic();
    // Cleared after the opening, so that the empty log expected below speaks for the card read
    // alone.
    prompter.Reset();
    ReadDemoCard();
    const QStringList listed = NarcoticListed();
    EXPECT_EQ(Shown(), QStringList());
    EXPECT_TRUE(listed.contains(u"0000000007"_s));
    EXPECT_TRUE(listed.contains(u"0000005601"_s));
    EXPECT_FALSE(listed.contains(u"0000000002"_s)) << "an ordinary prescription is not listed here";
    // Looks at the tick of every row. An empty list would pass this loop unnoticed, which the two
    // contains checks above rule out.
    for (const QString& tick : ListColumn(u"NX"_s))
        EXPECT_EQ(tick, u"Y"_s);
    EXPECT_EQ(dmForm->CardWasRead, true);
    // A card read leaves mode 3; a registration number typed by hand leaves 0, as
    // ARegistrationNumberListsOnlyThatRegistration checks.
    EXPECT_EQ(dmForm->ReadMode, 3);
    EXPECT_EQ(dmForm->stXM->text(), u"刘一"_s);
    EXPECT_EQ(dmForm->EditSFZBH->text(), u"110101198005150017"_s);
    EXPECT_EQ(dmForm->EdtDBR->text(), u"刘大"_s);
    EXPECT_EQ(dmForm->EdtDBRSFZ->text(), u"110101195501010011"_s);
    EXPECT_EQ(dmForm->stFYR->text(), u"张药师"_s);
    // The expected balance is worked out when the test runs and formatted with two decimals, so
    // other demo data does not break the check.
    EXPECT_EQ(dmForm->stYJJYE->text(), QString::asprintf("%1.2f", GetAvailableBalance(u"50001"_s)));
    EXPECT_EQ(dmForm->UEdtGHH->text(), u"MZ0000060001"_s);
    // The height and weight of the registration come with the row.
    const int row = int(listed.indexOf(u"0000005601"_s));
    // indexOf gives -1 for a number that is not listed, and at(-1) on the columns below would be
    // out of range.
    ASSERT_GE(row, 0);
    EXPECT_EQ(ListColumn(u"BRSG00"_s).at(row), u"172"_s);
    EXPECT_EQ(ListColumn(u"BRTZ00"_s).at(row), u"68"_s);
    // No row has been selected by the test: the lines of the current prescription are opened as
    // part of reading the list.
    ASSERT_TRUE(dmForm->QueryCFMX->Active());
    EXPECT_FALSE(dmForm->QueryCFMX->IsEmpty());
}

TEST_F(MZDMCFFYTest, AnUntickedPrescriptionIsLeftOutOfTheChosenList)
{
    OpenNarcotic();
    ReadDemoCard();
    const QStringList listed = NarcoticListed();
    // With two rows or more, something stays ticked after one tick is taken off.
    ASSERT_GE(listed.size(), 2);
    // Takes the tick off through the grid itself: the row is found by the prescription number, the
    // tick is in column 0, and false clears it. ReviewPrescriptionList must then follow the ticks
    // and not the rows listed.
    dmForm->DBGridEh2->SetChecked(int(listed.indexOf(u"0000000007"_s)), dmForm->DBGridEh2->Column(0), false);
    const QString chosen = dmForm->ReviewPrescriptionList();
    EXPECT_TRUE(chosen.contains(u"0000005601*"_s));
    EXPECT_FALSE(chosen.contains(u"0000000007"_s));
}

// Registration and prescription numbers

TEST_F(MZDMCFFYTest, ACardHolderTypedByNumberIsFoundByCardOnly)
{
    // The helper derives the other numbers from the id: 96801 gets registration GH96801 and card
    // C96801, both used below.
    Patient(96801, u"持卡甲"_s);
    // A fee category of card holders and no ordinary registration.
    testDb->Exec(u"update SF_BRXXB0 set FBBH00 = '2', LBBH00 = 1 where GHID00 = 96801"_sql);
    ChargedNarcotic(u"9680101"_s, 96801);
    OpenNarcotic();
    struct NumberCase
    {
        const char* name;
        TUserMaskEdit* edit;
        const char* number;
    };
    const NumberCase cases[]
        = {{"registration", dmForm->UEdtGHH, "GH96801"}, {"prescription", dmForm->UEdtCFH, "9680101"}};
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        // Closes the list by hand before the entry, so a number wrongly accepted would show as a
        // list opened again.
        dmForm->QueryMZCF->Close();
        EnterNumber(c.edit, QString::fromUtf8(c.number));
        EXPECT_EQ(Shown(), QStringList {u"该病人是持卡病人,只能读卡操作!"_s});
        EXPECT_TRUE(NarcoticListed().isEmpty());
        EXPECT_FALSE(dmForm->CardWasRead);
    }
    // The same patient by card is listed.
    prompter.Reset();
    // Gives the two refusals their meaning: the prescription is there and can be listed, so it was
    // the way of entry that was refused.
    ReadNarcoticCard(u"C96801"_s);
    EXPECT_EQ(NarcoticListed(), QStringList {u"9680101"_s});
}

// An unknown number follows a good one in the same box, and the query must end closed. Otherwise
// the rows of 96802 would stay on screen under a number that does not exist.
TEST_F(MZDMCFFYTest, ARegistrationNumberListsOnlyThatRegistration)
{
    Patient(96802, u"挂号甲"_s);
    ChargedNarcotic(u"9680201"_s, 96802);
    OpenNarcotic();
    prompter.Reset();
    EnterNumber(dmForm->UEdtGHH, u"GH96802"_s);
    EXPECT_EQ(dmForm->ReadMode, 0);
    EXPECT_EQ(NarcoticListed(), QStringList {u"9680201"_s});
    EXPECT_EQ(dmForm->stYJJYE->text(), u"0"_s);
    prompter.Reset();
    EnterNumber(dmForm->UEdtGHH, u"GH'NONE"_s);
    EXPECT_EQ(Shown(), QStringList {u"该挂号号不存在！"_s});
    EXPECT_FALSE(dmForm->QueryMZCF->Active());
}

// A row of the table expects either a message or a listed number, with the other left empty. The
// narcotic prescription stays last, because the patient checks after the loop read what the last
// entry left in the window.
TEST_F(MZDMCFFYTest, PrescriptionNumbers)
{
    OpenNarcotic();
    struct RxCase
    {
        const char* name;
        const char* number;
        const char* message; // "" none
        const char* listed; // "" nothing
    };
    const RxCase cases[] = {
        {"ordinary prescription", "0000000002", "无可发药处方，请核对处方是否过期！", ""},
        {"unknown", "99999999", "该处方号不存在！", ""},
        {"narcotic prescription", "0000005601", "", "0000005601"},
    };
    for (const RxCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        EnterNumber(dmForm->UEdtCFH, QString::fromUtf8(c.number));
        const QString message = QString::fromUtf8(c.message);
        // An empty expected text stands for no prompt at all, which is an empty list and not a
        // list with one empty string.
        EXPECT_EQ(Shown(), message.isEmpty() ? QStringList() : QStringList {message});
        const QString listed = QString::fromUtf8(c.listed);
        EXPECT_EQ(NarcoticListed(), listed.isEmpty() ? QStringList() : QStringList {listed});
    }
    EXPECT_EQ(dmForm->PatientId, u"50001"_s);
    EXPECT_EQ(dmForm->stXM->text(), u"刘一"_s);
}

// Review menu

TEST_F(MZDMCFFYTest, ReviewLeavesReviewedAndSentBackPrescriptionsAlone)
{
    // Four prescriptions cover the review states the menu must tell apart: N and no state are
    // still open and get reviewed, Y and M have to stay as they are.
    Patient(96901, u"审核甲"_s);
    ChargedNarcotic(u"9690101"_s, 96901, u"N"_s);
    ChargedNarcotic(u"9690102"_s, 96901, QString());
    ChargedNarcotic(u"9690103"_s, 96901, u"Y"_s);
    ChargedNarcotic(u"9690104"_s, 96901, u"M"_s);
    OpenNarcotic();
    ReadNarcoticCard(u"C96901"_s);
    ASSERT_EQ(NarcoticListed().size(), 4);

    // "No" changes nothing.
    prompter.Reset();
    // The answer is queued before the action is triggered, since the question is put and answered
    // inside trigger().
    prompter.PushButton(PromptButton::No);
    dmForm->N2->trigger();
    EXPECT_EQ(Shown(), QStringList {u"是否对选中的处方进行审核？"_s});
    ASSERT_FALSE(prompter.Log().empty());
    EXPECT_EQ(prompter.Log().back().request.defaultButton, PromptButton::Yes);
    EXPECT_EQ(State(u"9690101"_s), u"N|-"_s);

    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    dmForm->N2->trigger();
    // The first two become Y with 1001 in FHR000. The third was Y already and keeps its '-', which
    // shows that it was not stamped again.
    EXPECT_EQ(State(u"9690101"_s), u"Y|1001"_s);
    EXPECT_EQ(State(u"9690102"_s), u"Y|1001"_s);
    EXPECT_EQ(State(u"9690103"_s), u"Y|-"_s);
    EXPECT_EQ(State(u"9690104"_s), u"M|-"_s);
    // The list is read again: the review texts follow.
    const QStringList listed = NarcoticListed();
    EXPECT_EQ(ListColumn(u"SHQK00"_s).at(int(listed.indexOf(u"9690101"_s))), u"审核"_s);
    EXPECT_EQ(ListColumn(u"SHQK00"_s).at(int(listed.indexOf(u"9690104"_s))), u"退回"_s);
}

// Both prescriptions go to the screening client under one PassSetPatient, with one PassAddDrug for
// each. The scripted levels 2 and 0 are stored in TSYS00 as 3 and 1, so the value kept is one
// above the level, and each result goes back to its own prescription.
TEST_F(MZDMCFFYTest, TwoPrescriptionsOfOnePatientAreScreenedOnce)
{
    Setting(u"PASS"_s, u"DLL"_s, u"PassClient.dll"_s);
    SysParam(u"YF_SFSYPASSXT"_s, u"Y"_s);
    Scenario(u"PassClient"_s, {{u"levels"_s, QJsonArray {2, 0}}});
    Patient(96902, u"审查甲"_s);
    ChargedNarcotic(u"9690201"_s, 96902);
    ChargedNarcotic(u"9690202"_s, 96902);
    OpenNarcotic();
    ReadNarcoticCard(u"C96902"_s);
    ASSERT_EQ(NarcoticListed().size(), 2);
    prompter.Reset();
    dmForm->N1->trigger();
    EXPECT_TRUE(Shown().isEmpty());
    int patients = 0, drugs = 0;
    for (const QJsonObject& call : Calls(u"PassClient"_s)) {
        const QString function = call.value(u"function"_s).toString();
        // The comparison yields 0 or 1, so adding it counts the matching calls.
        patients += function == u"PassSetPatient"_s;
        drugs += function == u"PassAddDrug"_s;
    }
    EXPECT_EQ(patients, 1);
    EXPECT_EQ(drugs, 2);
    const Sql level = u"select TSYS00 from YF_MZCF00 where CFLSH0 = :NO"_sql;
    EXPECT_EQ(testDb->Scalar(level, {{u"NO"_s, u"9690201"_s}}), u"3"_s);
    EXPECT_EQ(testDb->Scalar(level, {{u"NO"_s, u"9690202"_s}}), u"1"_s);
}

// Reprint

TEST_F(MZDMCFFYTest, AReprintByTemplateIsTitledAsANarcoticSlip)
{
    // The leading 12 is the template number that reaches the report hook, where it ends the
    // expected "9700101|0|12".
    SysParam(u"YF_CFZDYID"_s, u"12,N,N,N"_s);
    Setting_YF_MZCFSFTD = u"6"_s;
    QStringList masters;
    QStringList modes;
    // Takes the place of the report: it records the master statement and the parameters, and
    // nothing is printed. The lists are captured by reference, so TearDown has to remove it.
    SetMasterDetailTemplateReport([&](const Sql& master, const Sql&, const QVariantMap& params, const QString& mode,
                                      const QString&, int templateId) {
        masters << master.Text();
        modes << params.value(u"CFLSH0"_s).toString() + u'|' + mode + u'|' + QString::number(templateId);
    });
    Patient(97001, u"补打甲"_s);
    // The date is the database's own, so it agrees with statements that use sysdate() even if the
    // test machine's clock differs.
    const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
    Prescription({.no = u"9700101"_s,
        .patient = 97001,
        .state = u"2"_s,
        .entered = today,
        .charged = today,
        .dispensed = today,
        .narcotic = u"1"_s,
        .narcoticClass = u"1"_s});
    EnteredBy(u"9700101"_s);
    OpenNarcotic();
    ReadNarcoticCard(u"C97001"_s);
    EXPECT_TRUE(NarcoticListed().isEmpty()) << "a dispensed one is not waiting";
    // The patient is found again by registration number; the click on chk_YFY then turns the list
    // to dispensed prescriptions without another entry.
    EnterNumber(dmForm->UEdtGHH, u"GH97001"_s);
    dmForm->chk_YFY->click();
    ASSERT_EQ(NarcoticListed(), QStringList {u"9700101"_s});
    ASSERT_TRUE(dmForm->TBtnPrint->isEnabled());
    dmForm->TBtnPrint->click();
    ASSERT_EQ(masters.size(), 1);
    // The title is a literal within the master statement, so the statement's text is what can be
    // checked, for the title and for the reprint mark.
    EXPECT_TRUE(masters.at(0).contains(u"'毒麻处方' CFXZ00"_s)) << masters.at(0).toStdString();
    EXPECT_TRUE(masters.at(0).contains(u"(补打)"_s));
    EXPECT_EQ(modes, QStringList {u"9700101|0|12"_s});
}

// F3

TEST_F(MZDMCFFYTest, TheRunKeyFollowsTheButton)
{
    OpenNarcotic();
    struct KeyCase
    {
        const char* name;
        bool visible;
        bool enabled;
        bool allowed;
    };
    const KeyCase cases[] = {{"shown and enabled", true, true, true}, {"hidden", false, true, false},
        {"disabled", true, false, false}, {"hidden and disabled", false, false, false}};
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The two properties are set directly, so RunKeyAllowed is tested apart from whatever else
        // switches the button. One of them being false is enough to refuse the key.
        dmForm->TBtnAdd->setVisible(c.visible);
        dmForm->TBtnAdd->setEnabled(c.enabled);
        EXPECT_EQ(dmForm->RunKeyAllowed(), c.allowed);
    }
}

// Round 0 hides the enabled button and round 1 shows it disabled. The comparison of the patient's
// stored prescriptions before and after shows that the key started nothing.
TEST_F(MZDMCFFYTest, F3DoesNothingWhileTheButtonIsHiddenOrDisabled)
{
    OpenNarcotic();
    ReadDemoCard();
    ASSERT_FALSE(NarcoticListed().isEmpty());
    // Gathers the state of the patient's prescriptions in one text. The order by keeps it the same
    // from one call to the next, and nvl keeps a null KFPC00 from turning its entry into null,
    // which string_agg would leave out.
    const Sql states = u"select string_agg(CFLSH0||CFZT00||nvl(KFPC00::text,'-'), ',' order by CFLSH0) "
                       "from YF_MZCF00 where BRID00 = 50001"_sql;
    const QString before = testDb->Scalar(states);
    for (int round = 0; round < 2; ++round) {
        dmForm->TBtnAdd->setVisible(round != 0);
        dmForm->TBtnAdd->setEnabled(round == 0);
        prompter.Reset();
        PressNarcoticKey(Qt::Key_F3);
        EXPECT_TRUE(Shown().isEmpty()) << round;
        EXPECT_EQ(testDb->Scalar(states), before) << round;
    }
}

// Reminder

TEST_F(MZDMCFFYTest, WithoutAPatientTheDispensedSwitchListsNothingQuietly)
{
    OpenNarcotic();
    prompter.Reset();
    // Text set without Enter looks nobody up, and the switch must not take it for a patient
    // already found.
    dmForm->UEdtGHH->setText(u"GH1"_s);
    dmForm->chk_YFY->click();
    dmForm->chk_YFY->click();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_FALSE(dmForm->QueryMZCF->Active());
}

// Follows the reminder through its states: the first read shows it, the second is silent, and
// leaving the dispensed list makes it appear again.
TEST_F(MZDMCFFYTest, APrescriptionWaitingElsewhereIsRemindedOnce)
{
    Patient(97301, u"提醒甲"_s);
    const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
    Prescription({.no = u"9730101"_s,
        .patient = 97301,
        .entered = today,
        .charged = today,
        .pharmacy = 402,
        .narcotic = u"1"_s,
        .narcoticClass = u"0"_s});
    EnteredBy(u"9730101"_s);
    const QString pharmacy = testDb->Scalar(u"select trim(BMMC00) from BM_BMBM00 where BMBH00 = 402"_sql);
    ASSERT_FALSE(pharmacy.isEmpty());
    OpenNarcotic();
    prompter.Reset();
    ReadNarcoticCard(u"C97301"_s);
    EXPECT_TRUE(NarcoticListed().isEmpty()) << "another pharmacy's prescription is not dispensed here";
    EXPECT_EQ(Shown(), QStringList {u"该病人在:"_s + pharmacy + u"【麻精处方】\r还有处方未领，请提醒病人及时领药."_s});
    prompter.Reset();
    ReadNarcoticCard(u"C97301"_s);
    EXPECT_TRUE(Shown().isEmpty()) << "once while the reminder is on";
    // Leaving the dispensed list turns it off again.
    dmForm->chk_YFY->setChecked(true);
    // Cleared after setChecked, so that the one text counted below belongs to the click that
    // unticks the box.
    prompter.Reset();
    dmForm->chk_YFY->click();
    EXPECT_EQ(Shown().size(), 1);
}

// Keys of the line grid

TEST_F(MZDMCFFYTest, SpaceInTheManufacturerColumnPicksTheLinesManufacturer)
{
    Patient(97201, u"厂家甲"_s);
    ChargedNarcotic(u"9720101"_s, 97201);
    OpenNarcotic();
    ReadNarcoticCard(u"C97201"_s);
    ASSERT_EQ(NarcoticListed(), QStringList {u"9720101"_s});
    TDataGrid* lines = dmForm->DBGridEh1;
    const int manufacturer = lines->ColumnIndexOfField(u"YPSCCJ"_s);
    lines->setFocus();
    // Elsewhere a space opens nothing.
    lines->SetCol(0);
    // One event object on the stack serves the three sends, since sendEvent delivers it at once
    // and does not take ownership.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
    QApplication::sendEvent(lines, &space);
    EXPECT_FALSE(dmForm->IEdtCJ->isVisible());
    lines->SetCol(manufacturer);
    QApplication::sendEvent(lines, &space);
    ASSERT_TRUE(dmForm->IEdtCJ->isVisible());
    // A row picked in the look-up: its name, number, initials.
    dmForm->IEdtCJ->setText(u"某制药厂"_s);
    // Filled by hand, as a picked row would leave it. Enter then writes the name into YPSCCJ,
    // hides and empties the box and moves one column to the right.
    dmForm->IEdtCJ->ResultValues = {u"某制药厂"_s, u"9"_s, u"MZYC"_s, u"MZYC"_s};
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dmForm->IEdtCJ, &enter);
    EXPECT_FALSE(dmForm->IEdtCJ->isVisible());
    EXPECT_TRUE(dmForm->IEdtCJ->text().isEmpty());
    EXPECT_EQ(dmForm->QueryCFMX->FieldByName(u"YPSCCJ"_s).AsString(), u"某制药厂"_s);
    EXPECT_EQ(lines->Col(), manufacturer + 1);
    // Nothing picked: the line keeps its manufacturer.
    lines->SetCol(manufacturer);
    QApplication::sendEvent(lines, &space);
    // Text alone, without newly picked values, must not reach the line.
    dmForm->IEdtCJ->setText(u"乱输"_s);
    QApplication::sendEvent(dmForm->IEdtCJ, &enter);
    EXPECT_EQ(dmForm->QueryCFMX->FieldByName(u"YPSCCJ"_s).AsString(), u"某制药厂"_s);
}

// The action in the host

TEST(NarcoticDispensingHost, ThePageOpensAndTellsAnOrdinaryPrescriptionIsNotDispensedHere)
{
    // The action runs in a process of its own, so the test judges it by the exit code and by the
    // two log files in the temporary directory.
    TestDatabase db;
    QTemporaryDir dir;
    QFile script(dir.filePath(u"find.txt"_s));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // 刘一's ordinary charged prescription.
    script.write("type UEdtCFH 0000000002\nkey UEdtCFH Enter\n");
    // Closed before the host starts, so that both script lines are on disk when it reads them.
    script.close();
    const QString prompts = dir.filePath(u"prompts.log"_s);
    const QString commands = dir.filePath(u"commands.log"_s);
    QProcess host;
    // Starts from the system environment, because the host still needs its paths; the two
    // variables turn settings and logs to the temporary directory and away from the workstation's
    // own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"YF_HOST_SETTINGS"_s, dir.filePath(u"yf-host.ini"_s));
    env.insert(u"YF_LOG_DIR"_s, dir.filePath(u"Log"_s));
    host.setProcessEnvironment(env);
    host.start(yftest::HostProgram(),
        {u"--offscreen"_s, u"--db"_s, db.ConnInfo(), u"--prompt-log"_s, prompts, u"--commands-log"_s, commands,
            u"--operator"_s, u"1001"_s, u"--dept"_s, u"401"_s, u"--action"_s, u"ACT_YF_MZDMCFFY"_s, u"--script"_s,
            script.fileName(), u"--quit"_s, u"--passwords"_s, WritePasswords(db, dir.filePath(u"answers.pw"_s))});
    ASSERT_TRUE(host.waitForFinished(120000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    // A log that cannot be opened reads as empty text, so the contains checks below fail and show
    // it.
    const auto text = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(text(commands).contains(u",TfrmYF_MZDMCFFY,"_s)) << text(commands).toStdString();
    EXPECT_TRUE(text(commands).contains(u"请输入挂号号然后回车"_s)) << text(commands).toStdString();
    EXPECT_TRUE(text(prompts).contains(u"无可发药处方，请核对处方是否过期！"_s)) << text(prompts).toStdString();
}

} // namespace
