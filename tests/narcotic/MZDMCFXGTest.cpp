// The narcotic prescription maintenance window on a copy of the demo database: what it lists, void, the
// dispensing and pricing windows it opens, the reprint and the hand-over from a pricing window.
#include "DataGrid.h"
#include "DbSuite.h"
#include "HostContextData.h"
#include "MZDMCFFYFixture.h"
#include "ModuleGlobalsSnapshot.h"
#include "UnitYF_MZDMCFGJ.h"
#include "UnitYF_MZDMCFXG.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uFormHosting.h"
#include "uModuleGlobals.h"
#include "uModuleLifetime.h"
#include "uTextPortPrinter.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Fixture that drives the maintenance window through its own widgets and checks it from outside:
// prompts come from the prompter, stored states from the database, and the printed slip from a
// file. Each test gives its prescriptions a registration number or a patient of their own, so rows
// of one test do not show up in another's list.
class NarcoticMaintenanceSuite : public DbSuite
{
protected:
    // Static, so it hides the base version instead of overriding it. The base call must come first
    // because testDb is used right after it.
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        // A patient without a card and a registration of today.
        testDb->Exec(u"insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, YBLB00) values "
                     "(95301, 'BL95301', '毒麻甲', '1', '19800101', '1', '0');"
                     "insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, LBBH00,"
                     " THBZ00, GHKS00, GHRQ00, GHYXTS) values (95311, 'MZ0000095311', 95301, 'BL95301', '毒麻甲', '1',"
                     " '19800101', '1', 0, '0', 101, to_char(sysdate(), 'yyyymmdd'), 3)"_sql);
    }

    // Runs before each test. The operator, department and printer setting are put into the host
    // before its context is taken, and the module globals repeat the same operator 1001 and
    // department 401. Add() writes its rows for pharmacy 401, which must stay equal to
    // PharmacyDeptNo.
    void SetUp() override
    {
        DbSuite::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_TRUE(folder.isValid());
        host.operatorNo = 1001;
        host.deptNo = 401;
        // The printer port is a plain file in the temporary folder, which is what lets TakePort()
        // read back a printed slip.
        host.SetSetting(u"打印参数"_s, u"打印端口"_s, folder.filePath(u"port.prn"_s));
        HostContext = host.Context();
        CurOperatorNo = 1001;
        CurOperatorName = u"张药师"_s;
        CurDeptNo = 401;
        PharmacyDeptNo = 401;
        Setting_YF_MZCFSFTD = u"N"_s;
        CreateSharedComponents();
    }

    // Windows go first, then the printer library, then the base fixture. The window in form is
    // deleted separately from the ones it opened, so a deleted window must have left ModuleForms()
    // before the loop reads it.
    void TearDown() override
    {
        delete form;
        form = nullptr;
        // Walks a copy of the list, so a window that drops out of ModuleForms() while being
        // deleted cannot disturb the iteration.
        for (TBaseDLLForm* f : QList<TBaseDLLForm*>(ModuleForms()))
            delete f;
        FreePortPrinterLibrary();
        DbSuite::TearDown();
    }

    // A narcotic prescription of the test patient in pharmacy 401, dated today, one line of 12.00.
    struct Rx
    {
        // The one field every caller sets. Callers use designated initializers, so they must name
        // the fields in the order declared here.
        QString no {};
        QString registration = u"MZ0000095311"_s;
        // State codes as the tests use them: '0' and '4' are refused for dispensing as not
        // charged, '1' is refused for void and edit as charged, and '3' is what a successful void
        // stores.
        QString state = u"0"_s;
        // With '1' or '2' the window voids the prescription itself; with '3' or an empty value it
        // refers the user to the doctor. The pricing window loads '1' but refuses '2'.
        QString entrySource = u"1"_s;
        double total = 12;
        // '1' is narcotic, '0' ordinary and '2' psychotropic; the list takes '1' and '2'.
        QString kind = u"1"_s;
        int daysAgo = 0;
        // Changes only the patient id of the row. The registration id and the patient name stay
        // those of the seeded patient.
        int patient = 95301;
    };
    void Add(const Rx& rx)
    {
        // The entry date is computed from the database clock: daysAgo = 2 gives the server's today
        // minus two days, as yyyymmdd.
        testDb->Exec(u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, YPDLBH, CFXZ00, CFSRBZ,"
                     " CFZT00, CFZJE0, SRRQ00, CZY000, BZMC00, BRDZ00) values (:CFLSH0, 401, 95311, :GHH000, :BRID00,"
                     " '毒麻甲', '0', :CFXZ00, :CFSRBZ, :CFZT00, :CFZJE0,"
                     " to_char(sysdate() - cast(:DAYS as integer), 'yyyymmdd'), 1001, '癌痛', '城东路1号')"_sql,
            {{u"CFLSH0"_s, rx.no}, {u"GHH000"_s, rx.registration}, {u"CFXZ00"_s, rx.kind},
                {u"CFSRBZ"_s, rx.entrySource}, {u"CFZT00"_s, rx.state}, {u"CFZJE0"_s, rx.total},
                {u"DAYS"_s, rx.daysAgo}, {u"BRID00"_s, rx.patient}});
        // The line always costs 12 for a quantity of 1, whatever rx.total says, so a total of 0 or
        // -12 changes the header only. Drug number and name are copied from the drug table;
        // without drug 1001 there the statement inserts no line and raises no error.
        testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, LSDJ00, YPZSL0, CFDW00, ZHL000, CSL000,"
                     " JLDW00, YYSJ00, YYSJDW, YBLB00, SFZBY0, YPSCPH) select nextval('SQ_YS_CFMX00_CFID00'), :CFLSH0,"
                     " YPNM00, YPMC00, 12, 1, '盒', 1, 0.5, 'mg', 3, '天', '7', 'N', 'P2026' from BM_YD0000"
                     " where YPNM00 = 1001"_sql,
            {{u"CFLSH0"_s, rx.no}});
    }

    TfrmYF_MZDMCFXG* Open()
    {
        // Lets a test call Open() repeatedly, as the void cases do; each call starts from a fresh
        // window.
        delete form;
        form = CreateForm<TfrmYF_MZDMCFXG>();
        form->show();
        // Key presses are sent to the focused control, so the window has to be active and its
        // pending events handled before a test types anything.
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
        return form;
    }

    // The registration typed and Enter pressed.
    void Search(const QString& registration)
    {
        form->UEdtGHH->setText(registration);
        form->UEdtGHH->setFocus();
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent returns only after the handlers have run, so callers can read the list
        // straight away.
        QApplication::sendEvent(form->UEdtGHH, &event);
    }

    // A key as the user presses it: to the control that has the focus.
    static void Press(int key)
    {
        QWidget* focus = QApplication::focusWidget();
        // Leaves this helper only; the calling test continues with a recorded failure.
        ASSERT_NE(focus, nullptr);
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(focus, &event);
    }

    // Makes the prescription the current row by stopping the cursor on it, which is the row the
    // buttons and keys then act on. A missing number fails the test but does not stop the caller.
    void Select(const QString& no)
    {
        Query* list = form->QueryCF00;
        for (list->First(); !list->Eof(); list->Next())
            if (list->FieldByName(u"CFLSH0"_s).AsString() == no)
                return;
        FAIL() << "not listed: " << no.toStdString();
    }

    // Walks the cursor to the end of the list, so with several rows a test must call Select()
    // before acting on one. A query that was never opened gives an empty list, just like one
    // without rows.
    QStringList Listed() const
    {
        QStringList numbers;
        Query* list = form->QueryCF00;
        if (list->Active())
            for (list->First(); !list->Eof(); list->Next())
                numbers << list->FieldByName(u"CFLSH0"_s).AsString();
        return numbers;
    }

    // Covers every prompt since the last prompter.Reset(), so tests reset it before the step whose
    // messages they compare.
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    // Read on the test's own connection: only what the window committed.
    QString State(const QString& no) const
    {
        return testDb->Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :N"_sql, {{u"N"_s, no}});
    }

    // The current row of the list read as another state, as a row loaded before a change would.
    void RowReads(const QString& state)
    {
        // Changes the loaded row but not the table: in the void case DXV0000007 the row reads '1'
        // while State() still returns '0'.
        form->QueryCF00->Edit();
        form->QueryCF00->FieldByName(u"CFZT00"_s).SetAsString(state);
        form->QueryCF00->Post();
    }

    // The window of the class the maintenance window opened.
    static TBaseDLLForm* Opened(const QString& cls)
    {
        for (TBaseDLLForm* f : ModuleForms())
            if (f->ClassName() == cls)
                return f;
        // Null means no such window is open, which the refusal tests check for.
        return nullptr;
    }

    // Reads the slip and removes the file, so a later call sees only what was printed since. If
    // nothing was printed the result is empty.
    QString TakePort()
    {
        QFile file(folder.filePath(u"port.prn"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        auto decode = QStringDecoder("GBK");
        // The decoder returns a proxy that only views the bytes, so the result must be a QString
        // here; with auto it would outlive the temporary from readAll().
        const QString text = decode(file.readAll());
        file.close();
        file.remove();
        return text;
    }

    // Constructed with the fixture, so it exists before SetUp() overwrites the globals and
    // outlives TearDown().
    ModuleGlobalsSnapshot saved;
    HostContextData host;
    QTemporaryDir folder;
    // Owned by the fixture. A test that creates the window by other means stores it here too.
    TfrmYF_MZDMCFXG* form = nullptr;
};

TEST_F(NarcoticMaintenanceSuite, ListsOnlyUnprocessedPositiveNarcoticPrescriptions)
{
    // All ten rows share this registration, so a row missing from the list was dropped by state,
    // amount, kind or date and not by the search text.
    const QString reg = u"MZ0000095399"_s;
    // The last digit of the number is the state: DXL0000004 has state '4'.
    for (const char* state : {"0", "1", "2", "3", "4", "5"})
        Add({.no = u"DXL000000"_s + QLatin1String(state), .registration = reg, .state = QString::fromLatin1(state)});
    Add({.no = u"DXL0000006"_s, .registration = reg, .state = u"5"_s, .total = -12}); // a completed return
    Add({.no = u"DXL0000007"_s, .registration = reg, .kind = u"0"_s}); // ordinary
    Add({.no = u"DXL0000008"_s, .registration = reg, .kind = u"2"_s}); // psychotropic
    Add({.no = u"DXL0000009"_s, .registration = reg, .daysAgo = 2});
    Open();
    Search(reg);
    // Order counts as well. States 1, 2 and 3 drop out, and so do the return of -12, the ordinary
    // one and the one from two days ago.
    EXPECT_EQ(Listed(), (QStringList {u"DXL0000000"_s, u"DXL0000004"_s, u"DXL0000005"_s, u"DXL0000008"_s}));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    // The list has the focus after a search, the lines come with their dose, days and batch.
    EXPECT_EQ(QApplication::focusWidget(), form->DBGridEh2);
    Select(u"DXL0000004"_s);
    ASSERT_EQ(form->QueryCFMX->RecordCount(), 1);
    // Dose and days are joined with their units: 0.5 and 'mg' from Add() read "0.5mg", 3 and '天'
    // read "3天".
    EXPECT_EQ(form->QueryCFMX->FieldByName(u"DJL000"_s).AsString(), u"0.5mg"_s);
    EXPECT_EQ(form->QueryCFMX->FieldByName(u"YYTS00"_s).AsString(), u"3天"_s);
    EXPECT_EQ(form->QueryCFMX->FieldByName(u"YPSCPH"_s).AsString(), u"P2026"_s);
    EXPECT_DOUBLE_EQ(form->QueryCFMX->FieldByName(u"C_YPJE"_s).AsFloat(), 12.0);

    // A period reaching back lists the older one too.
    form->StartDate->setDate(QDate::currentDate().addDays(-2));
    // The start date now equals the entry date of DXL0000009, so this also shows that the first
    // day of the period is included.
    form->BtnRefreshClick();
    EXPECT_TRUE(Listed().contains(u"DXL0000009"_s));
}

TEST_F(NarcoticMaintenanceSuite, ThePricingWindowsHandOverListsThePatientsPrescriptionsTenDaysBack)
{
    // A patient of its own: only these are his.
    Add({.no = u"DXH0000001"_s, .daysAgo = 8, .patient = 95302});
    // With a start ten days back, the rows of 8 days ago and of today fall inside the period and
    // the one of 12 days ago outside.
    Add({.no = u"DXH0000002"_s, .patient = 95302});
    Add({.no = u"DXH0000003"_s, .daysAgo = 12, .patient = 95302});
    // As a pricing window does it, by class name and properties.
    TBaseDLLForm* opened = CreateFormByClassName(u"TfrmYF_MZDMCFXG"_s);
    ASSERT_NE(opened, nullptr);
    // Hands the window to the fixture, so TearDown() deletes it like one made by Open().
    form = qobject_cast<TfrmYF_MZDMCFXG*>(opened);
    ASSERT_NE(form, nullptr);
    opened->setProperty("StartDate", QDate::currentDate().addDays(-10));
    opened->setProperty("PatientId", u"95302"_s);
    opened->show();
    opened->setProperty("RegistrationNo", u"MZ0000095311"_s);
    // Fails if RunQuery cannot be called by name. Within one thread the call is direct, so the
    // list is filled when it returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(opened, "RunQuery"));
    EXPECT_EQ(Listed(), (QStringList {u"DXH0000001"_s, u"DXH0000002"_s}));
    EXPECT_EQ(form->PatientFilter, u"*"_s);
}

TEST_F(NarcoticMaintenanceSuite, VoidAnswersByStateAndEntrySourceWhateverTheAmount)
{
    // Cases 4 and 5 differ only in the amount, 12 against 0, and get the same answer. In case 7
    // the stored state is '0' but the loaded row reads '1', so the refusal comes from the loaded
    // row.
    const struct
    {
        const char16_t* no;
        const char16_t* state;
        const char16_t* entrySource;
        double total;
        const char16_t* rowReads; // the state the loaded row shows, empty for the stored one
        const char16_t* message;
        const char16_t* stateAfter;
    } cases[] = {
        {u"DXV0000001", u"0", u"1", 12, u"", u"处方已成功作废.", u"3"},
        {u"DXV0000002", u"4", u"2", 12, u"", u"处方已成功作废.", u"3"},
        {u"DXV0000003", u"5", u"2", 12, u"", u"处方已成功作废.", u"3"},
        {u"DXV0000004", u"0", u"3", 12, u"", u"该处方应由医生处理,不能在此作废.", u"0"},
        {u"DXV0000005", u"0", u"3", 0, u"", u"该处方应由医生处理,不能在此作废.", u"0"},
        {u"DXV0000006", u"0", u"", 0, u"", u"该处方应由医生处理,不能在此作废.", u"0"},
        {u"DXV0000007", u"0", u"1", 12, u"1", u"该处方已记账,不能作废.", u"0"},
    };
    for (const auto& c : cases) {
        const QString no = QString::fromUtf16(c.no);
        Add({.no = no,
            .registration = no,
            .state = QString::fromUtf16(c.state),
            .entrySource = QString::fromUtf16(c.entrySource),
            .total = c.total});
        Open();
        Search(no);
        ASSERT_EQ(Listed(), QStringList {no});
        if (!QString::fromUtf16(c.rowReads).isEmpty())
            RowReads(QString::fromUtf16(c.rowReads));
        // Clears the log after the search, so the comparison below sees only what the void button
        // showed.
        prompter.Reset();
        form->TBtnRevoke->click();
        EXPECT_EQ(Shown(), QStringList {QString::fromUtf16(c.message)}) << no.toStdString();
        EXPECT_EQ(State(no), QString::fromUtf16(c.stateAfter)) << no.toStdString();
    }
}

TEST_F(NarcoticMaintenanceSuite, AVoidThatFindsThePrescriptionChargedChangesNothing)
{
    Add({.no = u"DXM0000001"_s, .registration = u"DXM0000001"_s});
    Open();
    Search(u"DXM0000001"_s);
    ASSERT_EQ(Listed(), QStringList {u"DXM0000001"_s});
    // Changes the state behind the window's back. The loaded row still reads '0', so the check on
    // the row passes and the void has to notice the change in the database.
    testDb->Exec(u"update YF_MZCF00 set CFZT00 = '1' where CFLSH0 = 'DXM0000001'"_sql);
    form->TBtnRevoke->click();
    ASSERT_FALSE(Shown().isEmpty());
    // Only the first message is compared; the next check makes sure that success is not reported
    // after it.
    EXPECT_EQ(Shown().first(), u"错误\r\n操作失败,可能该处方已被处理了."_s);
    EXPECT_FALSE(Shown().contains(u"处方已成功作废."_s));
    EXPECT_EQ(State(u"DXM0000001"_s), u"1"_s);
}

TEST_F(NarcoticMaintenanceSuite, DispenseKeyRefusesAnUnchargedOneAndActsOnlyThroughItsButton)
{
    Add({.no = u"DXF0000000"_s, .registration = u"MZ0000095398"_s, .state = u"0"_s});
    Add({.no = u"DXF0000004"_s, .registration = u"MZ0000095398"_s, .state = u"4"_s});
    Open();
    Search(u"MZ0000095398"_s);
    for (const QString& no : {u"DXF0000000"_s, u"DXF0000004"_s}) {
        prompter.Reset();
        // Only the row changes; the focus stays on the grid where the search put it, so the key
        // reaches the window from there.
        Select(no);
        Press(Qt::Key_F3);
        EXPECT_EQ(Shown(), QStringList {u"该处方未记账,不能在此发药!"_s}) << no.toStdString();
    }
    // A disabled or hidden button: the key does nothing.
    prompter.Reset();
    form->TBtnAdd->setEnabled(false);
    Press(Qt::Key_F3);
    // Enabled again before hiding, so the second key press tests the hidden state alone.
    form->TBtnAdd->setEnabled(true);
    form->TBtnAdd->hide();
    Press(Qt::Key_F3);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_EQ(Opened(u"TfrmYF_MZDMCFFY"_s), nullptr);
}

TEST_F(NarcoticMaintenanceSuite, EditOpensTheNarcoticPricingWindowWhichRefusesADoctorsPrescription)
{
    Add({.no = u"DXE0000001"_s, .registration = u"MZ0000095397"_s, .entrySource = u"2"_s});
    Add({.no = u"DXE0000002"_s, .registration = u"MZ0000095397"_s});
    Open();
    Search(u"MZ0000095397"_s);
    Select(u"DXE0000001"_s);
    // The stored state stays '0'; only the loaded row claims to be charged. The message has a
    // full-width comma, unlike the one for void, and the texts are compared exactly.
    RowReads(u"1"_s);
    form->TBtnEdit->click();
    EXPECT_EQ(Shown(), QStringList {u"该处方已记账，不能再修改!"_s});
    EXPECT_EQ(Opened(u"TfrmYF_MZDMCFGJ"_s), nullptr);

    // A doctor's prescription: the pricing window opens on its number and refuses it.
    prompter.Reset();
    // Loads the list again and so discards the state '1' faked above; otherwise the edit would be
    // refused before any window opened.
    Search(u"MZ0000095397"_s);
    Select(u"DXE0000001"_s);
    form->TBtnEdit->click();
    auto* pricing = qobject_cast<TfrmYF_MZDMCFGJ*>(Opened(u"TfrmYF_MZDMCFGJ"_s));
    ASSERT_NE(pricing, nullptr);
    EXPECT_TRUE(pricing->isVisible());
    EXPECT_EQ(pricing->windowTitle(), u"门诊毒麻处方划价"_s);
    EXPECT_EQ(pricing->findChild<QLineEdit*>(u"UEdtCFH"_s)->text(), u"DXE0000001"_s);
    EXPECT_EQ(Shown(), QStringList {u"该处方药房不能修改,只能由输入者修改."_s});
    // The number stands in the edit field, but the refused prescription was not taken as the
    // current one.
    EXPECT_TRUE(pricing->CurrentNo.isEmpty());
    // Opened() returns the first window of the class, so this one must be gone before the next is
    // looked up.
    delete pricing;

    // One entered in the pharmacy is loaded there with its lines.
    prompter.Reset();
    Select(u"DXE0000002"_s);
    form->TBtnEdit->click();
    pricing = qobject_cast<TfrmYF_MZDMCFGJ*>(Opened(u"TfrmYF_MZDMCFGJ"_s));
    ASSERT_NE(pricing, nullptr);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_EQ(pricing->CurrentNo, u"DXE0000002"_s);
    EXPECT_EQ(pricing->QueryCFMX->RecordCount(), 1);
}

TEST_F(NarcoticMaintenanceSuite, ReprintCarriesTheNarcoticTitle)
{
    Add({.no = u"DXP0000001"_s, .registration = u"MZ0000095396"_s});
    Open();
    Search(u"MZ0000095396"_s);
    form->TBtnPrint->click();
    // The search found a single prescription, so the button prints that one without a Select().
    const QString slip = TakePort();
    EXPECT_TRUE(slip.contains(u"门诊麻醉处方单(补打)"_s)) << slip.toStdString();
    EXPECT_TRUE(slip.contains(u"DXP0000001"_s));
}

// With a card reader: "发药(F3)" hands a charged one to the narcotic dispensing window, which reads the card.
class NarcoticMaintenanceCardSuite : public MZDMCFFYSuite
{
protected:
    // Deletes the maintenance and dispensing windows before the base fixture is torn down; this
    // suite keeps no window pointer of its own.
    void TearDown() override
    {
        for (TBaseDLLForm* f : QList<TBaseDLLForm*>(ModuleForms()))
            delete f;
        MZDMCFFYSuite::TearDown();
    }
};

TEST_F(NarcoticMaintenanceCardSuite, DispenseOpensTheNarcoticDispensingWindowWithTheCardRead)
{
    Patient(95401, u"毒麻乙"_s);
    // Today is taken from the database clock, so the prescription carries the server's date.
    const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
    // State '5' with a positive total is listed and may be dispensed.
    Prescription(
        {.no = u"DXC0000005"_s, .patient = 95401, .state = u"5"_s, .entered = today, .narcotic = u"1"_s, .total = 12});
    auto* maintenance = CreateForm<TfrmYF_MZDMCFXG>();
    maintenance->show();
    QApplication::setActiveWindow(maintenance);
    QCoreApplication::processEvents();
    // The patient's card read in the maintenance window lists his prescription.
    CardInReader(u"C95401"_s);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &f2);
    // Exactly one row, so it is also the current one when F3 is pressed below.
    ASSERT_EQ(maintenance->QueryCF00->RecordCount(), 1);
    ASSERT_EQ(maintenance->QueryCF00->FieldByName(u"CFLSH0"_s).AsString(), u"DXC0000005"_s);

    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &f3);
    TfrmYF_MZDMCFFY* dispensing = nullptr;
    for (TBaseDLLForm* f : ModuleForms())
        if (auto* d = qobject_cast<TfrmYF_MZDMCFFY*>(f))
            dispensing = d;
    ASSERT_NE(dispensing, nullptr);
    EXPECT_TRUE(dispensing->isVisible());
    EXPECT_EQ(dispensing->windowTitle(), u"门诊毒麻处方发药"_s);
    // Its card read found the patient.
    EXPECT_EQ(dispensing->PatientId, u"95401"_s);
    // Opening the dispensing window does not dispense: the stored state is still '5'.
    EXPECT_EQ(testDb->Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = 'DXC0000005'"_sql), u"5"_s);
}

} // namespace
