// The host's record, menu and command handling, in process (no module loaded).

#include "HostContextData.h"
#include "HostDatabase.h"
#include "HostFont.h"
#include "HostLogin.h"
#include "HostMainForm.h"
#include "HostSettings.h"
#include "TestDatabase.h"
#include "uIniFile.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the host's own code in process: loading the record, reading the settings file, the menu
// and the handling of commands. The suite shares one test database and one HostDatabase on it,
// made before its first test and dropped after its last. Tests of the record fill a
// HostContextData, from the database or from a settings file, and read back the C structure that
// Context() gives. Tests of the window build a HostMainForm on such data, pass it commands and
// compare the status bar and the command log. The font test at the end needs neither the database
// nor the fixture.
class HostWindowTest : public ::testing::Test
{
protected:
    // Runs once for the suite, so whatever a test changed in the database would be seen by the
    // tests after it. The RTNRUM row belongs to operator 1001, and the record test looks for it
    // among the user parameters.
    static void SetUpTestSuite()
    {
        testDb = new TestDatabase;
        testDb->Exec("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0) values (1001, 'RTNRUM', '50')"_sql);
        db = new HostDatabase(testDb->ConnInfo());
    }
    // The host's connection goes before the database it is connected to. The pointers are cleared
    // because they are static and outlive this run of the suite.
    static void TearDownTestSuite()
    {
        delete db;
        delete testDb;
        db = nullptr;
        testDb = nullptr;
    }
    // A null pointer becomes a null QString, which compares equal to an empty one, so a check
    // through this function does not tell a missing text from an empty one.
    static QString Text(const char* text) { return text ? QString::fromUtf8(text) : QString(); }
    // A settings file with the content, in the test's own folder.
    QString SettingsFile(const QByteArray& content)
    {
        // The name is fixed and WriteOnly truncates, so a second call within one test replaces the
        // first file. The QFile closes when the function returns, so the content is on disk before
        // the caller reads the path.
        const QString path = settingsDir.filePath(QStringLiteral("yf-host.ini"));
        QFile file(path);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // Not static: gtest builds a new fixture object for each test, so a settings file does not
    // carry over to the next test and is deleted with the folder.
    QTemporaryDir settingsDir;

    static inline TestDatabase* testDb = nullptr;
    static inline HostDatabase* db = nullptr;
};

TEST_F(HostWindowTest, TheRecordCarriesTheOperatorDepartmentAndParameters)
{
    HostContextData data;
    // Set before the load, and the checks at the end expect these two still there in the same
    // order: loading from the database must not clear or reorder the settings.
    data.settings = {{"MAIN", "LoginType", "IC"}, {"PRINTER", "PRINTMODE", "V"}};
    LoadHostContext(*db, QStringLiteral("1001"), QStringLiteral("401"), QStringLiteral("8"), data);
    const THostContext* c = data.Context();
    EXPECT_EQ(c->OperatorNo, 1001);
    EXPECT_EQ(Text(c->OperatorCode), QStringLiteral("YF01"));
    EXPECT_EQ(Text(c->OperatorName), QStringLiteral("张药师"));
    EXPECT_EQ(c->DeptNo, 401);
    EXPECT_EQ(Text(c->DeptName), QStringLiteral("门诊药房"));
    EXPECT_EQ(Text(c->SystemCode), QStringLiteral("8"));
    // Compared with the department's row and not with a literal, so the check follows the data of
    // the test database.
    EXPECT_EQ(Text(c->HospitalId), testDb->Scalar("select YYID00 from BM_BMBM00 where BMBH00 = 401"_sql));

    // Every parameter but the keys of the password forms, which only the database's own routines read.
    const QString sysCount = testDb->Scalar("select count(*) from XT_XTCS00 where NAME00 not in ('OperatorHashKey',"
                                            " 'StoredTextKey', 'EmptyPasswordMarker', 'NoPasswordValue')"_sql);
    // A key added to the excluded names in the database has to be added to the query above too, or
    // the two counts part.
    EXPECT_EQ(QString::number(c->Params->SysParamCount), sysCount);
    EXPECT_EQ(c->Params->SysParamFallbackCount, 0);
    // Nothing filled controlRights, and the load from the database adds none of its own.
    EXPECT_EQ(c->Params->ControlRightCount, 0);
    bool found = false;
    // Searches the list instead of indexing it, so the order of the parameters is free. Name and
    // value have to match in the same entry.
    for (int i = 0; i < c->Params->UserParamCount; ++i)
        found |= Text(c->Params->UserParams[i].Name) == QStringLiteral("RTNRUM")
            && Text(c->Params->UserParams[i].Value) == QStringLiteral("50");
    EXPECT_TRUE(found);
    // ASSERT, because the lines below index the second entry.
    ASSERT_EQ(c->SettingCount, 2);
    EXPECT_EQ(Text(c->Settings[1].Section), QStringLiteral("PRINTER"));
    EXPECT_EQ(Text(c->Settings[1].Key), QStringLiteral("PRINTMODE"));
    EXPECT_EQ(Text(c->Settings[1].Value), QStringLiteral("V"));
}

TEST_F(HostWindowTest, AnUnknownOperatorOrDepartmentIsRefused)
{
    HostContextData data;
    EXPECT_THROW(LoadHostContext(*db, QStringLiteral("987654"), QStringLiteral("401"), {}, data), std::runtime_error);
    EXPECT_THROW(LoadHostContext(*db, QStringLiteral("1001"), QStringLiteral("999999"), {}, data), std::runtime_error);
    // The text starts with a valid operator number, so the refusal shows that the number is
    // neither cut out of the text nor the rest taken as part of a condition.
    EXPECT_THROW(
        LoadHostContext(*db, QStringLiteral("1001 or 1=1"), QStringLiteral("401"), {}, data), std::runtime_error);
}

TEST_F(HostWindowTest, TheLoginOffersPharmacyStaffFirst)
{
    // The order is judged by the first entry alone: the department it names must have kind 2, 3 or
    // 6 in BM_BMBM00.
    const QList<StaffChoice> staff = LoginStaff(*db);
    ASSERT_FALSE(staff.isEmpty());
    const QString kind = testDb->Scalar(
        "select BMXZ00 from BM_BMBM00 where BMBH00 = :BMBH00"_sql, {{QStringLiteral("BMBH00"), staff.first().deptNo}});
    EXPECT_TRUE(kind == QStringLiteral("2") || kind == QStringLiteral("3") || kind == QStringLiteral("6"));
    // The default department comes back as text, the form in which LoadHostContext takes it.
    EXPECT_EQ(DefaultDeptOf(*db, QStringLiteral("1001")), QStringLiteral("401"));
}

TEST_F(HostWindowTest, SettingsSectionsAreRead)
{
    // Ten sections with one key each. ELSEWHERE is not among the sections the host reads, which
    // leaves the nine settings expected below.
    const QString path
        = SettingsFile("[MAIN]\nLoginType=IC\n[OTHER]\nYYID00=7\n[ELSEWHERE]\nX=1\n[YBJK]\nMode=2\n"
                       "[打印参数]\n是否终端=Y\n[PASS]\nDLL=PassClient.dll\n"
                       "[DLLMAP]\nHisQrnReadCard.dll=libHisQrnReadCard.so\n[FireBirdQCF]\nCONNINFO=dbname=qcf\n"
                       "[TLJK]\nCOM=2\n[NHJK]\nCOM=3\n");
    const QList<HostSetting> settings = ReadHostSettings(path);
    ASSERT_EQ(settings.size(), 9);
    // The sections the module's outside libraries read reach it too: the drug-use client, the file names of the
    // libraries, the granule device's database and the other card readers.
    EXPECT_EQ(
        FindHostSetting(settings, QStringLiteral("PASS"), QStringLiteral("DLL")), QStringLiteral("PassClient.dll"));
    EXPECT_EQ(FindHostSetting(settings, QStringLiteral("DLLMAP"), QStringLiteral("HisQrnReadCard.dll")),
        QStringLiteral("libHisQrnReadCard.so"));
    // The line is CONNINFO=dbname=qcf: the key ends at the first equals sign and the second one
    // belongs to the value.
    EXPECT_EQ(FindHostSetting(settings, QStringLiteral("FireBirdQCF"), QStringLiteral("CONNINFO")),
        QStringLiteral("dbname=qcf"));
    EXPECT_EQ(FindHostSetting(settings, QStringLiteral("TLJK"), QStringLiteral("COM")), QStringLiteral("2"));
    EXPECT_EQ(FindHostSetting(settings, QStringLiteral("NHJK"), QStringLiteral("COM")), QStringLiteral("3"));
    EXPECT_EQ(FindHostSetting(settings, QStringLiteral("打印参数"), QStringLiteral("是否终端")), QStringLiteral("Y"));
    // Written as MAIN and LoginType in the file: section and key are found whatever their case.
    EXPECT_EQ(FindHostSetting(settings, QStringLiteral("main"), QStringLiteral("logintype")), QStringLiteral("IC"));
    EXPECT_EQ(FindHostSetting(settings, QStringLiteral("OTHER"), QStringLiteral("YYID00")), QStringLiteral("7"));
    EXPECT_EQ(FindHostSetting(settings, QStringLiteral("YBJK"), QStringLiteral("Mode")), QStringLiteral("2"));
    // A section that is not read looks the same to the caller as a missing key: an empty text. The
    // next line shows that a missing file gives an empty list and no exception.
    EXPECT_TRUE(FindHostSetting(settings, QStringLiteral("ELSEWHERE"), QStringLiteral("X")).isEmpty());
    EXPECT_TRUE(ReadHostSettings(settingsDir.filePath(QStringLiteral("missing.ini"))).isEmpty());
}

TEST_F(HostWindowTest, SettingValuesAreTakenAsWritten)
{
    // Windows line ends, so a carriage return left on a value would fail the comparisons. The
    // section is written in lower case and looked up as PRINTER. In the file MZCFLJ reads "D:\MZ\"
    // with its quotes: the backslash before the closing quote does not escape it.
    const QString path = SettingsFile(
        "\xEF\xBB\xBF[printer]\r\nPRINTNAME=HP, 2F;east\r\n; workstation\r\n[OTHER]\r\nMZCFLJ=\"D:\\MZ\\\"\r\n"
        "YYID00=7\r\nYYID00=8\r\nKS=1;drop,truncate\r\n");
    const QList<HostSetting> settings = ReadHostSettings(path);
    struct Case
    {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"PRINTER", "PRINTNAME", "HP, 2F;east"}, // behind a UTF-8 mark; commas and semicolons belong to the value
        {"OTHER", "MZCFLJ", "D:\\MZ\\"}, // the quotes go, the backslashes stay
        {"OTHER", "YYID00", "7"}, // the first of a repeated key
        {"OTHER", "KS", "1;drop,truncate"},
    };
    for (const Case& c : cases) {
        // Names the key in a failure message, since the cases share one EXPECT line.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(FindHostSetting(settings, QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
            QString::fromUtf8(c.value));
    }
    // The file begins with the printer section, so a list in the order of the file would fail
    // here.
    EXPECT_EQ(settings.first().section, QStringLiteral("OTHER")); // sections in their fixed order
}

TEST_F(HostWindowTest, ControlRightsComeFromTheSettingsFileIntoTheRecord)
{
    // Three of the five lines become rights. NoDot has no dot to part the form from the control,
    // and X.Y stands outside the ControlRights section.
    const QString path
        = SettingsFile("[ControlRights]\nTfrmYF_MZCFFY.TBtnAdd=hidden\nTfrmYF_MZCFFY.TBtnDel=Disabled, hidden\n"
                       "TfrmYF_KCCX.dbgKC=\nNoDot=hidden\n[MAIN]\nX.Y=hidden\n");
    HostContextData data;
    // Filled directly without LoadHostContext: the rights come from the file, and Context() alone
    // carries them into the record.
    data.controlRights = ReadControlRights(path);
    const THostContext* context = data.Context();
    // ASSERT, because the loop below indexes three entries.
    ASSERT_EQ(context->Params->ControlRightCount, 3);
    struct Case
    {
        const char* form;
        const char* control;
        bool visible;
        bool enabled;
    };
    // In the order of the file. The words are independent: hidden clears Visible and leaves
    // Enabled, while "Disabled, hidden" clears both, whatever the case or the space after the
    // comma. An empty value still makes an entry, with both left on.
    const Case cases[] = {
        {"TfrmYF_MZCFFY", "TBtnAdd", false, true},
        {"TfrmYF_MZCFFY", "TBtnDel", false, false},
        {"TfrmYF_KCCX", "dbgKC", true, true},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const THostControlRight& r = context->Params->ControlRights[i];
        EXPECT_EQ(Text(r.FormClassName), QString::fromUtf8(cases[i].form));
        EXPECT_EQ(Text(r.ControlName), QString::fromUtf8(cases[i].control));
        EXPECT_EQ(bool(r.Visible), cases[i].visible);
        EXPECT_EQ(bool(r.Enabled), cases[i].enabled);
    }
}

TEST_F(HostWindowTest, TheMenuOffersEveryActionByCaption)
{
    HostContextData data;
    LoadHostContext(*db, QStringLiteral("1001"), QStringLiteral("401"), {}, data);
    HostMainForm window(*db, data, {}, false);
    const QList<HostAction> table = HostMainForm::ActionTable();
    // Adding or removing an action means changing this number, so an entry lost from the table
    // does not pass unnoticed.
    EXPECT_EQ(table.size(), 95);
    for (const HostAction& action : table) {
        // The action's name is the object name of its menu item, and finding it that way ties the
        // table to the menu. The ASSERT stops the test before a missing item is dereferenced.
        auto* item = window.findChild<QAction*>(action.name);
        ASSERT_NE(item, nullptr) << action.name.toStdString();
        EXPECT_EQ(item->text(), action.caption);
    }
    EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("ACT_YF_MZCFFY"))->text(), QStringLiteral("门诊处方发药"));
    EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("J_YPSRTJ"))->text(), QStringLiteral("病区药品收入统计"));
    // An action whose caption is its own name.
    EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("ACT_YF_BSCKDSH"))->text(), QStringLiteral("ACT_YF_BSCKDSH"));
}

TEST_F(HostWindowTest, CommandsAreLoggedAsReceivedAndAnswered)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("commands.log"));
    HostContextData data;
    LoadHostContext(*db, QStringLiteral("1001"), QStringLiteral("401"), {}, data);
    HostMainForm window(*db, data, log, false);

    // The command's name ends at the @ and the rest is its argument. The comma here is part of the
    // hint, unlike in the commands below, where it parts the fields.
    window.HandleCommand(QStringLiteral("SHOWMODULEHINT@共3张处方,合计12.50元"));
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("共3张处方,合计12.50元"));

    // A file address is refused and the status bar says so, yet the command is still expected in
    // the log.
    window.HandleCommand(QStringLiteral("OPENCHROMEBROWSER@file:///etc/passwd,病历"));
    EXPECT_TRUE(window.statusBar()->currentMessage().startsWith(QStringLiteral("拒绝打开的地址")));
    window.HandleCommand(QStringLiteral("OPENCHROMEBROWSER@https://emr.example/view?id=1,病历"));
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("https://emr.example/view?id=1"));
    // The token's value is masked both in the status bar and in the log, while the parameter after
    // it stays readable.
    window.HandleCommand(QStringLiteral("OPENCHROMEBROWSER@http://pv.local/v?token=S3CR&readDomainId=D9,360患者视图"));
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("http://pv.local/v?token=***&readDomainId=D9"));

    // the workstation ini beside the program; a folder in the name is dropped
    const QString ini = QStringLiteral("yf_host_test_%1.ini").arg(QCoreApplication::applicationPid());
    // This file lies in the program's folder and not in the temporary one, so the process id in
    // its name keeps parallel runs apart.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(ini);
    // The value may hold commas itself: after the file, section and key, everything up to the last
    // comma is the value. Here "a,b,-1" stores "a,b".
    window.HandleCommand(QStringLiteral("SETMYPARAMVALUE@../") + ini + QStringLiteral(",YF,默认摆药条件,a,b,-1"));
    EXPECT_EQ(
        TIniFile(path).ReadString(QStringLiteral("YF"), QStringLiteral("默认摆药条件"), {}), QStringLiteral("a,b"));
    // No temporary folder covers this file, so it has to be removed by hand.
    QFile::remove(path);

    window.HandleCommand(QStringLiteral("WRITEINTERFACEQCFKL@123,0"));
    // Read while the window is still open, so the lines must have reached the file by the time
    // HandleCommand returns.
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
        QStringLiteral("SHOWMODULEHINT@共3张处方,合计12.50元\n"
                       "OPENCHROMEBROWSER@file:///etc/passwd,病历\n"
                       "OPENCHROMEBROWSER@https://emr.example/view?id=1,病历\n"
                       "OPENCHROMEBROWSER@http://pv.local/v?token=***&readDomainId=D9,360患者视图\n"
                       "SETMYPARAMVALUE@../")
            + ini
            + QStringLiteral(",YF,默认摆药条件,a,b,-1\n"
                             "WRITEINTERFACEQCFKL@123,0\n"));
}

// Whoever reads the log takes one line for one command. Unescaped, the first case would look like
// two commands, the second being a NEWDLLCONTAINERFORM that was not sent.
TEST_F(HostWindowTest, ACommandTakesOneLineOfTheLogWhateverItHolds)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("commands.log"));
    HostContextData data;
    LoadHostContext(*db, QStringLiteral("1001"), QStringLiteral("401"), {}, data);
    HostMainForm window(*db, data, log, false);
    struct Case
    {
        QString command;
        QString line;
    };
    const Case cases[] = {
        // an action name carrying a line of its own
        {QStringLiteral("CLOSEMAINFORMACTIVEPAGEEX@libDLL_YF_QPNV.so,None,XYZ\nNEWDLLCONTAINERFORM@x,y,1,2"),
            QStringLiteral("CLOSEMAINFORMACTIVEPAGEEX@libDLL_YF_QPNV.so,None,XYZ\\nNEWDLLCONTAINERFORM@x,y,1,2")},
        {QStringLiteral("WRITEINTERFACEQCFKL@1\r\nSHOWMODULEHINT@2\r3"),
            QStringLiteral("WRITEINTERFACEQCFKL@1\\r\\nSHOWMODULEHINT@2\\r3")},
        // a backslash stays apart from an escaped line break
        {QStringLiteral("WRITEINTERFACEQCFKL@D:\\MZ\\n1\t2"), QStringLiteral("WRITEINTERFACEQCFKL@D:\\\\MZ\\\\n1\\t2")},
    };
    QStringList expected;
    for (const Case& c : cases) {
        window.HandleCommand(c.command);
        expected << c.line;
    }
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is compared, so an extra line or a missing final line break fails as well.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST(HostFont, AChineseFamilyIsChosenWhenTheMachineHasOne)
{
    // The sans family wins although the serif one stands before it in the list.
    EXPECT_EQ(
        ChooseCjkFamily({"DejaVu Sans", "Noto Serif CJK SC", "Noto Sans CJK SC"}), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_TRUE(ChooseCjkFamily({"DejaVu Sans"}).isEmpty());
    // this machine has the CJK fonts the screenshots need
    EXPECT_FALSE(ChooseCjkFamily(QFontDatabase::families()).isEmpty());
}

} // namespace
