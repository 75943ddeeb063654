// The insurance platform manager over the stand-in insurance library: the call by function code, the
// operator login and daily sign-in with the workstation's memory, and the electronic-prescription steps.

#include "GatewaySuite.h"
#include "uIniFile.h"
#include "uXYBJKPTManager.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The name keys both the scenario a test sets and the call log it reads. The log file is this name
// plus ".calls.jsonl", which tests remove when they want to count calls from zero again.
const QString kLib = u"HisQrnNationalMedical"_s;

// Fixture for tests that act on the one global manager. A test sets the scenario, the ini files
// and the dictionary, runs a step on the manager or through a free function, and then reads the
// result from three places: the library's call log, LocalSet.ini and the boxes shown. The log and
// the workstation memory outlive a manager, so a test that replaces the manager midway has to deal
// with both itself.
class InsurancePlatformTest : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        // The host stores a workstation setting the module asks for, as the real host does.
        host.commandReceiver = [this](const QString& command) {
            commands << command;
            // Other commands are still recorded in the list above but change nothing.
            if (!command.startsWith(u"SETMYPARAMVALUE@"_s))
                return;
            // The prefix is 16 characters long; what follows is path, section, key, value and one
            // closing field. A value may hold commas itself, so the fields between the third and
            // the last are joined again: "p,LocalConfig,K,a,b,0" has 6 fields, mid(3, 2) takes "a"
            // and "b", and the value is "a,b".
            const QStringList a = command.mid(16).split(u',');
            const QString value = a.mid(3, a.size() - 4).join(u',');
            // Just the file name of the path is used, so the write lands in the test's own host
            // folder whatever folder the command names.
            TIniFile(HostFile(QFileInfo(a.at(0)).fileName())).WriteString(a.at(1), a.at(2), value);
        };
        LoginIni(u"0"_s);
        TIniFile(HostFile(u"LocalSet.ini"_s)).WriteString(u"LocalConfig"_s, u"Created"_s, u"1"_s);
        LoadSettings();
        // Fixed identity values, because the tests compare them literally: the MAC and IP inside
        // the requests, and the process id inside the remembered login slot, as in "P77_" plus the
        // date.
        CurProcessId = u"P77"_s;
        CurMACAddress = u"00-11-22-33-44-55"_s;
        CurIPAddress = u"10.0.0.7"_s;
        // Tests add entries to this dictionary to switch the login off, so each one starts with it
        // emptied.
        ClearDict(u"医保新接口参数设置"_s);
        // An empty scenario sets no failures and no special answers; the library then answers with
        // its own defaults.
        Scenario(kLib, {});
        // The answer record is a global that outlives the manager, so values from an earlier test
        // would otherwise still be in it.
        YBJKAnswers.Reset();
    }
    void TearDown() override
    {
        // The manager signs out when freed; the test has looked at what it wanted by now.
        delete InsurancePlatformManager;
        // The pointer is cleared by hand, since Manager() builds a new object only when there is
        // none, and a stale pointer would be handed to the next test.
        InsurancePlatformManager = nullptr;
        // The base goes last: freeing the manager can still call the library and write a log row,
        // which needs the library's files and the connection in place.
        GatewaySuite::TearDown();
    }
    // Opens the outpatient platform only; the inpatient one stays closed, which a test below
    // relies on. With exeDll "0" the library stays loaded between calls, with "1" it is freed
    // after a call other than the login. A manager created earlier should be deleted before this
    // is changed, as the library test does.
    void LoginIni(const QString& exeDll)
    {
        TIniFile ini(HostFile(u"login.ini"_s));
        ini.WriteString(u"NEWYBJK"_s, u"MZNewYBJK_OPEN"_s, u"Y"_s);
        ini.WriteString(u"NEWYBJK"_s, u"ExeDll"_s, exeDll);
    }
    // Opens the file anew on every call, so it sees what the host receiver has just written. A
    // missing key reads as empty, the same as a key that was emptied.
    QString Local(const QString& key) const
    {
        return TIniFile(HostFile(u"LocalSet.ini"_s)).ReadString(u"LocalConfig"_s, key, QString());
    }
    // The function codes in the order the library was called, counted from the last time the log
    // file was removed.
    QStringList Codes() const
    {
        QStringList codes;
        for (const QJsonObject& call : Calls(kLib))
            codes << call[u"function"_s].toString();
        return codes;
    }
    // The loop does not stop at the first match, so the latest request of that code wins. The
    // result is empty when the code was not called.
    QString Request(const QString& code) const
    {
        QString request;
        for (const QJsonObject& call : Calls(kLib))
            if (call[u"function"_s].toString() == code)
                request = call[u"request"_s].toString();
        return request;
    }
    QString Today(const QString& format) const { return GetServerDateText(format); }
    // A registration of the patient, committed; insuranceRegNo empty when the visit is not registered.
    void Registration(double regId, const QString& insuranceRegNo)
    {
        // The old row goes first, so a test can use the same id again without leaving two
        // registrations. Ids are doubles printed with six significant digits: 88001 gives "88001",
        // but a seven-digit id would turn into exponent form and no longer match.
        testDb->Exec(u"delete from SF_BRXXB0 where GHID00 = :ID"_sql, {{u"ID"_s, QString::number(regId)}});
        // The fixed special-disease number "TS9" is what the registration request is later
        // expected to carry.
        testDb->Exec(u"insert into SF_BRXXB0 (GHID00, GHH000, BRID00, YBGHH0, TSBZBH) "
                     "values (:ID, :GHH, 50001, :YB, 'TS9')"_sql,
            {{u"ID"_s, QString::number(regId)}, {u"GHH"_s, u"G%1"_s.arg(regId)}, {u"YB"_s, insuranceRegNo}});
    }
    // Describes the same visit as Registration() with the same id: equal patient 50001 and equal
    // "G" number. The tag jhgnid is in lower case on purpose to be seen again as JHGNID in the
    // request the module builds.
    TInsuranceVisit Visit(double regId) const
    {
        TInsuranceVisit visit;
        visit.RegNo = u"G%1"_s.arg(regId);
        visit.PrescNo = u"0000000001"_s;
        visit.PatientId = 50001;
        visit.RegId = regId;
        visit.InXml = u"<READDDLSH>DD1</READDDLSH><jhgnid>J7</jhgnid>"_s;
        return visit;
    }
    // Creates the manager for visit kind "0" on first use and returns the same object afterwards.
    // To have the settings or the workstation's memory taken up afresh, delete the global and set
    // it to null before calling this again.
    TgtXYBJKPTManager* Manager()
    {
        if (!InsurancePlatform())
            InsurancePlatformManager = new TgtXYBJKPTManager(u"0"_s);
        return InsurancePlatform();
    }

    QStringList commands;
};

// Goes through the free function, which creates the manager itself, and then follows one sign-in
// through the request, the box and the workstation's memory.
TEST_F(InsurancePlatformTest, SignInIsRememberedOnTheWorkstationAndShown)
{
    ASSERT_TRUE(SignInInsurancePlatform());
    // The sign-in's log row is kept as it ends: no transaction stays open on the connection.
    EXPECT_FALSE(connection->InTransaction());
    TgtXYBJKPTManager* manager = InsurancePlatform();
    ASSERT_NE(manager, nullptr);
    const QJsonObject call = Calls(kLib).constLast();
    EXPECT_EQ(call[u"function"_s].toString(), u"YBJK_YBQD_0001"_s);
    EXPECT_EQ(call[u"request"_s].toString(), u"<MAC>00-11-22-33-44-55</MAC><IP>10.0.0.7</IP><COMMIT>Y</COMMIT>"_s);
    EXPECT_EQ(call[u"title"_s].toString(), u"医保用户签到"_s);
    EXPECT_EQ(call[u"version"_s].toString(), u"9.0"_s);
    EXPECT_EQ(call[u"visitKind"_s].toString(), u"0"_s);
    EXPECT_EQ(call[u"operatorName"_s].toString(), u"张药师"_s);
    // The capacities of the four answer buffers. The tests that call the library directly pass 255
    // as well, with arrays of 256, which leaves a byte for the terminating zero.
    EXPECT_EQ(call[u"capacities"_s].toString(), u"255,255,255,255"_s);
    EXPECT_TRUE(call[u"session"_s].toBool());

    // The library forms its sign-in number from "QD" and the key of the call, so the expected
    // number can be worked out from the log.
    const QString signNo = u"QD"_s + call[u"key"_s].toString();
    EXPECT_EQ(manager->SignNo, signNo);
    EXPECT_TRUE(manager->SignTime.startsWith(Today(u"YYYY-MM-DD"_s))) << qPrintable(manager->SignTime);
    EXPECT_EQ(Shown().constLast(),
        QString(u"医保签到成功！\r\n签到编号: "_s + signNo + u"\r\n签到时间: "_s + manager->SignTime));
    // The command closes with ",0" after the value; this is the last field the receiver in SetUp
    // leaves out of the value.
    EXPECT_TRUE(commands.contains(QString(u"SETMYPARAMVALUE@"_s + HostProgramFolder()
        + u"LocalSet.ini,LocalConfig,"
          "YBJK_YHDL_SIGN_NO,"_s
        + signNo + u",0"_s)));
    EXPECT_EQ(Local(u"YBJK_YHDL_SIGN_NO"_s), signNo);
    // The time is stored without its blank: "2024-05-06 08:30:00" becomes "2024-05-0608:30:00".
    // Reading it back has to put the blank in again, which the next test checks.
    EXPECT_EQ(Local(u"YBJK_YHDL_SIGN_TIME"_s), QString(manager->SignTime).remove(u' '));
}

TEST_F(InsurancePlatformTest, StoredSignInHoldsForItsOwnDayOnly)
{
    // Today's stored number: taken without a call, its time given its blank back.
    TIniFile local(HostFile(u"LocalSet.ini"_s));
    local.WriteString(u"LocalConfig"_s, u"YBJK_YHDL_SIGN_NO"_s, u"QD-TODAY"_s);
    // Date and time are joined without a blank, in the form a sign-in itself leaves in the file.
    local.WriteString(u"LocalConfig"_s, u"YBJK_YHDL_SIGN_TIME"_s, Today(u"YYYY-MM-DD"_s) + u"08:00:00"_s);
    TgtXYBJKPTManager* manager = Manager();
    EXPECT_EQ(manager->SignIn(false, false), 0);
    EXPECT_TRUE(Calls(kLib).isEmpty());
    EXPECT_EQ(manager->SignNo, u"QD-TODAY"_s);
    EXPECT_EQ(manager->SignTime, QString(Today(u"YYYY-MM-DD"_s) + u" 08:00:00"_s));

    // A forced sign-in always asks the platform.
    EXPECT_EQ(manager->SignIn(true, false), 0);
    EXPECT_EQ(Codes(), QStringList {u"YBJK_YBQD_0001"_s});

    // Yesterday's number is not reused: the next day signs in again.
    delete InsurancePlatformManager;
    // The old number is written after the manager is gone, not before. The forced sign-in left it
    // signed in, so freeing it signs out, and a sign-out empties the stored number.
    InsurancePlatformManager = nullptr;
    local.WriteString(u"LocalConfig"_s, u"YBJK_YHDL_SIGN_NO"_s, u"QD-OLD"_s);
    local.WriteString(u"LocalConfig"_s, u"YBJK_YHDL_SIGN_TIME"_s, u"2024-05-0608:00:00"_s);
    Scenario(kLib, {});
    // The log still holds the forced sign-in and the sign-out made by the delete; without removing
    // it the list of codes below would hold more than the one new sign-in.
    QFile::remove(folder.filePath(kLib + u".calls.jsonl"_s));
    manager = Manager();
    EXPECT_EQ(manager->SignIn(false, false), 0);
    EXPECT_EQ(Codes(), QStringList {u"YBJK_YBQD_0001"_s});
    EXPECT_NE(manager->SignNo, u"QD-OLD"_s);
    EXPECT_EQ(Local(u"YBJK_YHDL_SIGN_NO"_s), manager->SignNo);
}

TEST_F(InsurancePlatformTest, FailedSignInKeepsTheStateAndSaysSo)
{
    // A number is put in the file beforehand so that the test can tell "left alone" from
    // "emptied".
    TIniFile(HostFile(u"LocalSet.ini"_s)).WriteString(u"LocalConfig"_s, u"YBJK_YHDL_SIGN_NO"_s, u"QD-KEPT"_s);
    Scenario(kLib,
        {{u"fail"_s,
            QJsonObject {{u"YBJK_YBQD_0001"_s, QJsonObject {{u"result"_s, 3}, {u"message"_s, u"签到服务不可用"_s}}}}}});
    EXPECT_FALSE(SignInInsurancePlatform());
    EXPECT_TRUE(InsurancePlatform()->SignNo.isEmpty());
    EXPECT_EQ(Local(u"YBJK_YHDL_SIGN_NO"_s), u"QD-KEPT"_s);
    // Asserted, not expected, because back() on an empty log would be undefined.
    ASSERT_FALSE(prompter.Log().empty());
    // The box has a fixed text for the operator, while the message the library answered goes into
    // the detail.
    EXPECT_EQ(prompter.Log().back().request.text, u"医保签到失败，请联系信息科或技术支持人员！"_s);
    EXPECT_EQ(prompter.Log().back().request.detail, u"签到服务不可用"_s);
}

TEST_F(InsurancePlatformTest, SignOutEmptiesTheMemoryAndFreeingSignsOut)
{
    TgtXYBJKPTManager* manager = Manager();
    ASSERT_EQ(manager->SignIn(true, false), 0);
    // Copied before the sign-out, which empties the manager's own number; the request check below
    // still needs it.
    const QString signNo = manager->SignNo;
    EXPECT_EQ(manager->SignOut(true), 0);
    EXPECT_TRUE(manager->SignNo.isEmpty());
    EXPECT_TRUE(Local(u"YBJK_YHDL_SIGN_NO"_s).isEmpty());
    EXPECT_EQ(Shown().constLast(), QString(u"医保签退成功！\r\n签退时间: "_s + manager->SignOutTime));
    EXPECT_TRUE(Request(u"YBJK_YBQT_0001"_s).contains(QString(u"<SIGN_NO>"_s + signNo + u"</SIGN_NO>"_s)));

    // Signs in a second time so that the delete has something to sign out. The four codes below
    // are therefore sign-in, explicit sign-out, sign-in, and the sign-out made by the delete.
    ASSERT_EQ(manager->SignIn(true, false), 0);
    delete InsurancePlatformManager;
    InsurancePlatformManager = nullptr;
    EXPECT_EQ(
        Codes(), (QStringList {u"YBJK_YBQD_0001"_s, u"YBJK_YBQT_0001"_s, u"YBJK_YBQD_0001"_s, u"YBJK_YBQT_0001"_s}));
}

TEST_F(InsurancePlatformTest, TheSignOutAtTheModulesEndKeepsItsLogRowAsTheSignInDoes)
{
    ASSERT_TRUE(SignInInsurancePlatform());
    // The module's end: the manager signs out as it is freed, and the host may roll its session back after.
    delete InsurancePlatformManager;
    InsurancePlatformManager = nullptr;
    EXPECT_FALSE(connection->InTransaction());
    // A log row still pending at this point would be dropped here. The counts below are read after
    // it, so a count of 1 for both codes shows that the rows were already committed.
    connection->Execute(u"ROLLBACK"_sql);

    ASSERT_EQ(Codes(), (QStringList {u"YBJK_YBQD_0001"_s, u"YBJK_YBQT_0001"_s}));
    for (const QJsonObject& call : Calls(kLib)) {
        const QString code = call[u"function"_s].toString();
        EXPECT_EQ(testDb->Scalar(u"select count(*) from SF_YBJKRZ where YBJKID = :ID and JKDM00 = :CODE"_sql,
                      {{u"ID"_s, call[u"key"_s].toString()}, {u"CODE"_s, code}}),
            u"1"_s)
            << qPrintable(code);
    }
}

TEST_F(InsurancePlatformTest, UnknownOrMiscasedCodesAndAClosedPlatformCallNothing)
{
    TgtXYBJKPTManager* manager = Manager();
    char a[256], b[256], c[256], d[256];
    // Codes are matched with their exact case: the gjybjk codes are known in lower case and the
    // YBJK ones in upper case, so each of the first three differs from a known code in case alone.
    // The last one is in neither form known.
    for (const QString& code : {u"GJYBJK_7101"_s, u"Gjybjk_7101"_s, u"ybjk_ybqd_0001"_s, u"YBJK_NONE_0001"_s})
        EXPECT_EQ(manager->CallInsurance(code, {}, {}, a, 255, b, 255, c, 255, d, 255, true, u"1"_s), -1)
            << qPrintable(code);
    EXPECT_EQ(manager->CallInsurance(u"GSJK_XXCX_0003"_s, {}, {}, a, 255, b, 255, c, 255, d, 255, true, u"7"_s), -1);
    EXPECT_TRUE(Calls(kLib).isEmpty());
    // The second library is looked at too, so that a refused code passed on to it would not go
    // unnoticed.
    EXPECT_TRUE(Calls(u"HisQrnNewYBJK"_s).isEmpty());
    // The first code of the loop in its right spelling, with the same arguments, goes through, so
    // it was the case that made the difference.
    EXPECT_EQ(manager->CallInsurance(u"gjybjk_7101"_s, {}, {}, a, 255, b, 255, c, 255, d, 255, true, u"1"_s), 0);
    EXPECT_EQ(Codes(), QStringList {u"gjybjk_7101"_s});

    // The inpatient visit kind with only the outpatient platform open: nothing is called.
    TgtXYBJKPTManager inpatient(u"1"_s);
    // This manager is a local object beside the global one. login.ini opens the outpatient
    // platform alone, so visit kind "1" gets -1 even for a forced sign-in, and the log does not
    // grow.
    EXPECT_EQ(inpatient.SignIn(true, false), -1);
    EXPECT_EQ(Codes(), QStringList {u"gjybjk_7101"_s});
}

TEST_F(InsurancePlatformTest, LibraryStaysLoadedUnlessExeDllAsksToFreeIt)
{
    char a[256], b[256], c[256], d[256];
    TgtXYBJKPTManager* manager = Manager();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(manager->CallInsurance(u"gjybjk_7107"_s, {}, {}, a, 255, b, 255, c, 255, d, 255, true, u"1"_s), 0);
    // One load serves every call: the library counts on from call to call.
    QList<int> counts;
    for (const QJsonObject& call : Calls(kLib))
        counts << call[u"callsSinceLoad"_s].toInt();
    // Asserted because the lines below index the list.
    ASSERT_EQ(counts.size(), 3);
    // Compared with the first count and not with 1, since the library may already have been
    // loaded, and its counter advanced, before this test.
    EXPECT_EQ(counts[1], counts[0] + 1);
    EXPECT_EQ(counts[2], counts[0] + 2);

    // ExeDll "1": freed after every call but the login.
    delete InsurancePlatformManager;
    InsurancePlatformManager = nullptr;
    // Written while no manager exists, so the one created below works with the new value.
    LoginIni(u"1"_s);
    QFile::remove(folder.filePath(kLib + u".calls.jsonl"_s));
    manager = Manager();
    ASSERT_EQ(manager->OperatorLogin(true, u"0"_s), 0);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(manager->CallInsurance(u"gjybjk_7107"_s, {}, {}, a, 255, b, 255, c, 255, d, 255, true, u"1"_s), 0);
    counts.clear();
    for (const QJsonObject& call : Calls(kLib))
        counts << call[u"callsSinceLoad"_s].toInt();
    // The login is call 1 and leaves the library loaded. The first query is then call 2 and frees
    // it, so the second query loads it anew and counts 1 again.
    EXPECT_EQ(counts, (QList<int> {1, 2, 1}));

    // Missing file: the box with the Windows name, -1, nothing loaded.
    delete InsurancePlatformManager;
    InsurancePlatformManager = nullptr;
    // DLLMAP leads from the Windows name to the file that is really loaded. Pointing it at a file
    // that does not exist makes the load fail, while the box still names the Windows file.
    Setting(u"DLLMAP"_s, u"HisQrnNationalMedical.dll"_s, u"libNoSuchYbjk.so"_s);
    LoadSettings();
    EXPECT_EQ(Manager()->CallInsurance(u"gjybjk_7107"_s, {}, {}, a, 255, b, 255, c, 255, d, 255, true, u"1"_s), -1);
    EXPECT_EQ(Shown().constLast(), u"未找到HisQrnNationalMedical.dll请拷贝该文件到应用程序目录下！"_s);
}

TEST_F(InsurancePlatformTest, OperatorLogsInOncePerWorkstationAndDay)
{
    TgtXYBJKPTManager* manager = Manager();
    EXPECT_EQ(manager->OperatorLogin(false, u"0"_s), 0);
    // The same process on the same day is found in the workstation's memory, so the unforced login
    // returns -1 without a call. Here -1 means "nothing done", and the single code below confirms
    // it.
    EXPECT_EQ(manager->OperatorLogin(false, u"0"_s), -1);
    EXPECT_EQ(Codes(), QStringList {u"YBJK_YHDL_0000"_s});
    EXPECT_EQ(Local(u"YBJK_YHDL_USER"_s), u"张药师"_s);
    EXPECT_EQ(Local(u"YBJK_YHDL_OPID_SEQ"_s), u"0"_s);
    EXPECT_EQ(Local(u"YBJK_YHDL_OPID0"_s), QString(u"P77_"_s + Today(u"YYYYMMDD"_s)));
    // A forced login skips that check and takes the next slot, so the sequence goes from 0 to 1.
    EXPECT_EQ(manager->OperatorLogin(true, u"0"_s), 0);
    EXPECT_EQ(Local(u"YBJK_YHDL_OPID_SEQ"_s), u"1"_s);

    // The ring of 30 slots starts over at slot 0.
    TIniFile(HostFile(u"LocalSet.ini"_s)).WriteString(u"LocalConfig"_s, u"YBJK_YHDL_OPID_SEQ"_s, u"29"_s);
    // Writes the memory without calling the library. After slot 29 comes slot 0, so "P88" replaces
    // the "P77" entry stored there by the first login.
    manager->RememberOperatorLogin(u"P88"_s);
    EXPECT_EQ(Local(u"YBJK_YHDL_OPID_SEQ"_s), u"0"_s);
    EXPECT_EQ(Local(u"YBJK_YHDL_OPID0"_s), QString(u"P88_"_s + Today(u"YYYYMMDD"_s)));

    // Business type "1": the login signs in silently after it.
    EXPECT_EQ(manager->OperatorLogin(true, u"1"_s), 0);
    // The first two codes are the logins made above; the rest come from this one call.
    EXPECT_EQ(Codes().mid(2), (QStringList {u"YBJK_YHDL_0000"_s, u"YBJK_YBQD_0001"_s}));
    EXPECT_FALSE(manager->SignNo.isEmpty());
}

TEST_F(InsurancePlatformTest, ListedHostSystemNeedsNoLogin)
{
    // The entry is a comma-separated list. A host system found in it yields True without any call.
    Dict(u"医保新接口参数设置"_s, u"BSYYBJKXT"_s, u"5,2,9"_s);
    EXPECT_TRUE(Manager()->EnsureOperatorLogin(false, QString()));
    EXPECT_TRUE(Calls(kLib).isEmpty());
    delete InsurancePlatformManager;
    InsurancePlatformManager = nullptr;
    // The database says no login is needed: no login and False.
    ClearDict(u"医保新接口参数设置"_s);
    // With "0" here the answer is False, although no call is made in this case either. Callers can
    // thus tell a listed system from a login that is switched off.
    Dict(u"医保新接口参数设置"_s, u"SFXYDL"_s, u"0"_s);
    EXPECT_FALSE(Manager()->EnsureOperatorLogin(false, u"MZ"_s));
    EXPECT_TRUE(Calls(kLib).isEmpty());
}

TEST_F(InsurancePlatformTest, PreCheckRegistersTheVisitFirstWhenItHasNoInsuranceRegistration)
{
    Registration(88001, QString());
    QString out;
    ASSERT_TRUE(ProcessInsuranceEPrescription(u"1"_s, Visit(88001), out, true));
    // The order matters: operator login, sign-in, registration, upload of the visit, and only then
    // the pre-check. The later requests carry the sign-in number and the visit id that the earlier
    // steps produced.
    EXPECT_EQ(Codes(),
        (QStringList {
            u"YBJK_YHDL_0000"_s, u"YBJK_YBQD_0001"_s, u"YBJK_MZDJ_0006"_s, u"YBJK_MZZD_0001"_s, u"gjybjk_7101"_s}));
    const QString signNo = InsurancePlatform()->SignNo;
    const QString request = Request(u"gjybjk_7101"_s);
    // The whole text is compared, so the order of the tags counts as well. Tags without a value
    // are still sent empty, and the certificate type is "02" because the caller's XML names none.
    EXPECT_EQ(request,
        QString(u"<BKE284>01</BKE284><AAZ500></AAZ500><AAC002></AAC002><AAC003></AAC003><SIGN_NO>"_s + signNo
            + u"</SIGN_NO><SIGN_TIME>"_s + InsurancePlatform()->SignTime
            + u"</SIGN_TIME><MAC>00-11-22-33-44-55</MAC><IP>10.0.0.7</IP><MDTRT_CERT_TYPE>02</MDTRT_CERT_TYPE>"
              "<COMMIT>Y</COMMIT><BRID00>50001</BRID00><GHID00>88001</GHID00><YBJKTYPE>1</YBJKTYPE>"
              "<CFLSH0>0000000001</CFLSH0><READDDLSH>DD1</READDDLSH><READYBJKID></READYBJKID><JHGNID>J7</JHGNID>"_s));
    // The upload carries the visit id the registration answered, twice, and the special-disease number.
    const QString visitId = GetTagValue(Request(u"YBJK_MZZD_0001"_s), u"YBGHH0"_s);
    EXPECT_TRUE(visitId.startsWith(u"MD"_s));
    EXPECT_EQ(GetTagValue(Request(u"YBJK_MZZD_0001"_s), u"MDTRT_ID"_s), visitId);
    // A step that succeeded keeps the platform's log rows as it ends: other workstations see the registration
    // and no transaction stays open on the connection.
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(testDb->Scalar(u"select count(*) from SF_YBJKRZ where mdtrt_id = :ID"_sql, {{u"ID"_s, visitId}}), u"1"_s);
    // The number comes from the registration row in the database, not from the visit that was
    // passed in.
    EXPECT_EQ(GetTagValue(Request(u"YBJK_MZDJ_0006"_s), u"TSBZBH"_s), u"TS9"_s);
    EXPECT_EQ(Shown().constLast(), u"医保电子处方预核验成功，确定后将调用电子处方签名及原件上传接口！"_s);

    // A registered visit goes straight to the pre-check.
    Registration(88002, u"YB-7"_s);
    QFile::remove(folder.filePath(kLib + u".calls.jsonl"_s));
    ASSERT_TRUE(ProcessInsuranceEPrescription(u"1"_s, Visit(88002), out, false));
    // Login and sign-in are missing here because the manager from the first part is still signed
    // in.
    EXPECT_EQ(Codes(), QStringList {u"gjybjk_7101"_s});

    // A certificate type from the caller goes into the request.
    TInsuranceVisit visit = Visit(88002);
    visit.InXml += u"<MDTRT_CERT_TYPE>03</MDTRT_CERT_TYPE><MDTRT_CERT_NO>C-1</MDTRT_CERT_NO>"_s;
    ASSERT_TRUE(ProcessInsuranceEPrescription(u"1"_s, visit, out, false));
    // With a number given, its tag follows the type; the default request compared above has no
    // such tag at all.
    EXPECT_TRUE(Request(u"gjybjk_7101"_s).contains(u"<MDTRT_CERT_TYPE>03</MDTRT_CERT_TYPE><MDTRT_CERT_NO>C-1"_s));
}

TEST_F(InsurancePlatformTest, FailedVisitUploadUndoesTheRegistration)
{
    // An insurance number of "0" counts as not registered, just like an empty one, so the visit is
    // registered first.
    Registration(88003, u"0"_s);
    // Both the upload and the undoing of the registration are made to fail, which gives the
    // longest path through the step.
    Scenario(kLib,
        {{u"fail"_s,
            QJsonObject {{u"YBJK_MZZD_0001"_s, QJsonObject {{u"message"_s, u"诊断缺失"_s}}},
                {u"YBJK_MZDJ_0008"_s, QJsonObject {{u"message"_s, u"撤销超时"_s}}}}}});
    QString out;
    EXPECT_FALSE(ProcessInsuranceEPrescription(u"1"_s, Visit(88003), out, true));
    // Skips the login and the sign-in and leaves registration, upload and undo.
    EXPECT_EQ(Codes().mid(2), (QStringList {u"YBJK_MZDJ_0006"_s, u"YBJK_MZZD_0001"_s, u"YBJK_MZDJ_0008"_s}));
    const QString visitId = GetTagValue(Request(u"YBJK_MZDJ_0008"_s), u"YBGHH0"_s);
    EXPECT_TRUE(visitId.startsWith(u"MD"_s));
    EXPECT_EQ(Shown().mid(Shown().size() - 2),
        (QStringList {u"就诊信息上传失败，确定后将撤销医保挂号！"_s,
            QString(u"撤销医保挂号失败，如有必要请手动撤销医保挂号！\r\n医保挂号号："_s + visitId)}));
    // The last failed call decides the text: the undo's message has replaced the one of the failed
    // upload.
    EXPECT_EQ(InsurancePlatform()->LastAnswerC, u"撤销超时"_s);
    // The rollback dropped the registration's log row with the rest of the pending work.
    EXPECT_TRUE(SessionValue(u"select YBJKID from SF_YBJKRZ where mdtrt_id = :ID"_sql, {{u"ID"_s, visitId}}).isEmpty());
    EXPECT_FALSE(connection->InTransaction());

    // The undo succeeding: no second message.
    Scenario(kLib, {{u"fail"_s, QJsonObject {{u"YBJK_MZZD_0001"_s, QJsonObject {{u"message"_s, u"诊断缺失"_s}}}}}});
    // The boxes add up over the test, so the count is taken first and only those shown after it
    // are compared. The registration row still has "0", so the visit goes through registration
    // again.
    const qsizetype shown = Shown().size();
    EXPECT_FALSE(ProcessInsuranceEPrescription(u"1"_s, Visit(88003), out, true));
    EXPECT_EQ(Shown().mid(shown), QStringList {u"就诊信息上传失败，确定后将撤销医保挂号！"_s});
}

TEST_F(InsurancePlatformTest, SignatureUploadRevocationAndStatus)
{
    Registration(88004, u"YB-8"_s);
    Manager();
    // Signed in beforehand, so the codes of the step begin at index 1; no operator login appears
    // among them.
    ASSERT_EQ(InsurancePlatform()->SignIn(true, false), 0);
    QString out;
    ASSERT_TRUE(ProcessInsuranceEPrescription(u"2"_s, Visit(88004), out, true));
    // Step "2" consists of two calls, the signature and then the upload of the original.
    EXPECT_EQ(Codes().mid(1), (QStringList {u"gjybjk_7102"_s, u"gjybjk_7103"_s}));
    EXPECT_EQ(Shown().constLast(), u"医保电子处方原件上传成功！\r\n处方流水号: 0000000001"_s);

    TInsuranceVisit visit = Visit(88004);
    visit.UndoReason = u"开错药"_s;
    ASSERT_TRUE(ProcessInsuranceEPrescription(u"3"_s, visit, out, true));
    EXPECT_TRUE(Request(u"gjybjk_7104"_s).contains(u"<CFLSH0>0000000001</CFLSH0><UNDOREA>开错药</UNDOREA>"_s));
    EXPECT_EQ(Shown().constLast(), u"医保电子撤销成功！\r\n处方流水号: 0000000001\r\n撤销原因: 开错药"_s);

    // The scenario sets just the two usage fields. The prescription status "1" in the result below
    // comes from the library's default answer.
    Scenario(kLib,
        {{u"answers"_s,
            QJsonObject {
                {u"gjybjk_7107"_s, QJsonObject {{u"rxUsedStasCodg"_s, u"2"_s}, {u"rxUsedStasName"_s, u"已使用"_s}}}}}});
    ASSERT_TRUE(ProcessInsuranceEPrescription(u"4"_s, visit, out, true));
    EXPECT_EQ(out,
        u"<RXSTASCODG>1</RXSTASCODG><RXSTASNAME>有效</RXSTASNAME><RXUSEDSTASCODG>2</RXUSEDSTASCODG>"
        "<RXUSEDSTASNAME>已使用</RXUSEDSTASNAME>"_s);
    EXPECT_EQ(Shown().constLast(), u"医保电子处方取药结果查询成功！\r\n医保处方状态: 有效\r\n处方使用状态: 已使用"_s);

    // A refused signature uploads nothing.
    Scenario(kLib, {{u"fail"_s, QJsonObject {{u"gjybjk_7102"_s, QJsonObject {{u"message"_s, u"签名失败"_s}}}}}});
    QFile::remove(folder.filePath(kLib + u".calls.jsonl"_s));
    EXPECT_FALSE(ProcessInsuranceEPrescription(u"2"_s, Visit(88004), out, true));
    // The upload 7103 is missing: the step ends with the refused signature.
    EXPECT_EQ(Codes(), QStringList {u"gjybjk_7102"_s});
    EXPECT_EQ(InsurancePlatform()->LastAnswerC, u"签名失败"_s);
}

TEST_F(InsurancePlatformTest, StepsWithoutPatientRegistrationOrPrescriptionContactNothing)
{
    struct Case
    {
        double patientId, regId;
        QString prescNo;
    };
    // Each case lacks exactly one thing: the patient, the registration or the prescription number.
    for (const Case& c : {Case {0, 88001, u"1"_s}, Case {50001, 0, u"1"_s}, Case {50001, 88001, QString()}}) {
        TInsuranceVisit visit = Visit(c.regId);
        visit.PatientId = c.patientId;
        visit.PrescNo = c.prescNo;
        QString out;
        for (const QString& step : {u"1"_s, u"2"_s, u"3"_s, u"4"_s})
            EXPECT_FALSE(ProcessInsuranceEPrescription(step, visit, out, true));
        EXPECT_FALSE(InsurancePreCheckPrescription(visit, true));
    }
    // No manager was created either, so the values are checked before anything is set up. The call
    // also asked for messages, yet no box appears.
    EXPECT_EQ(InsurancePlatformManager, nullptr);
    EXPECT_TRUE(Calls(kLib).isEmpty());
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(InsurancePlatformTest, PatientValuesOfTheAnswerByPath)
{
    // The same answer row read by the general path (older codes from the log view, then the items one
    // by one) and by business type 1 (platform names first).
    const QJsonObject row {{u"aac003"_s, u"李四"_s}, {u"psn_name"_s, u"王五"_s}, {u"aac004"_s, u"2"_s},
        {u"gend"_s, u"1"_s}, {u"aac006"_s, u"19800215"_s}, {u"akc087"_s, u"123.45"_s}, {u"balc"_s, u"77.5"_s},
        {u"ICZTMC"_s, u"正常"_s}, {u"bkc054"_s, u"3.5"_s}, {u"ake007"_s, u"20240506093000"_s}, {u"bae029"_s, u"0830"_s},
        {u"aac001"_s, u"P001"_s}, {u"psn_cert_type"_s, u"02"_s}, {u"aac058"_s, u"01"_s}, {u"aaz501"_s, u"K9"_s}};
    // An empty expected text stands for "not taken": value() gives a null string for a missing
    // key, and that compares equal to an empty one.
    struct Case
    {
        QString code, businessType;
        QMap<QString, QString> expected;
    };
    // The row has different values under the older and the platform names, so a result shows its
    // source: "李四" or "王五", 123.45 or 77.5. Some values are also reshaped: "20240506093000" is cut
    // to "20240506", "0830" becomes "08:30:00", and sex "2" gives "女". For business type 1, aaz501
    // still comes from the older code, as the row has no platform name for it. A bkc054 of "0" is
    // what the emptied record holds, not the row's 3.5.
    const QList<Case> cases {
        {u"YBJK_YBCX_0005"_s, u"0"_s,
            {{u"aac003"_s, u"李四"_s}, {u"aac004"_s, u"2"_s}, {u"aac004_mc"_s, u"女"_s}, {u"akc087"_s, u"123.45"_s},
                {u"ICZTMC"_s, u"正常"_s}, {u"bkc054"_s, u"3.5"_s}, {u"ake007"_s, u"20240506"_s},
                {u"bae029"_s, u"08:30:00"_s}, {u"aac001"_s, u"P001"_s}, {u"bke284"_s, u"04"_s},
                {u"aaz501"_s, QString()}, {u"aac006_age"_s, QString::number(AgeFromYYYYMMDD(u"19800215"_s))}}},
        {u"YBJK_YBDK_0003"_s, u"0"_s, {{u"aac003"_s, u"李四"_s}, {u"aac004_mc"_s, u"女"_s}, {u"bkc054"_s, u"3.5"_s}}},
        {u"YBJK_YBCX_0005"_s, u"1"_s,
            {{u"aac003"_s, u"王五"_s}, {u"aac004"_s, u"1"_s}, {u"aac004_mc"_s, u"男"_s}, {u"akc087"_s, u"77.5"_s},
                {u"aac058"_s, u"02"_s}, {u"aaz501"_s, u"K9"_s}, {u"ICZTMC"_s, u"正常"_s}, {u"bkc054"_s, u"0"_s},
                {u"aac001"_s, QString()}}},
        // The card reads take patient values on the general path only.
        {u"YBJK_YBDK_0003"_s, u"1"_s, {{u"aac003"_s, QString()}, {u"bkc054"_s, u"0"_s}}},
    };
    Scenario(kLib, {{u"answers"_s, QJsonObject {{u"YBJK_YBCX_0005"_s, row}, {u"YBJK_YBDK_0003"_s, row}}}});
    TgtXYBJKPTManager* manager = Manager();
    char a[256], b[256], c[256], d[256];
    for (const Case& test : cases) {
        const QString label = test.code + u'/' + test.businessType;
        // What an earlier answer left is gone: these codes empty the record first.
        YBJKAnswers.Values.insert(u"aac003"_s, u"旧值"_s);
        YBJKAnswers.Values.insert(u"bkc054"_s, u"9"_s);
        ASSERT_EQ(
            manager->CallInsurance(test.code, {}, {}, a, 255, b, 255, c, 255, d, 255, false, test.businessType), 0)
            << qPrintable(label);
        for (auto it = test.expected.cbegin(); it != test.expected.cend(); ++it)
            EXPECT_EQ(YBJKAnswers.Values.value(it.key()), it.value()) << qPrintable(label + u' ' + it.key());
        // The first buffer returns the key of the call, and the record keeps that same key.
        EXPECT_EQ(YBJKAnswers.LastKey, QString::fromUtf8(a)) << qPrintable(label);
    }
    // Index 2 is the third case, the later of the two with this code: the key kept for a code is
    // replaced by each new call.
    EXPECT_EQ(manager->AnswerKeys.value(u"YBJK_YBCX_0005"_s), Calls(kLib)[2][u"key"_s].toString());
}

TEST_F(InsurancePlatformTest, SettlementFillsTheSlotsNamedInTheSettlementTable)
{
    // The number at the end of YBYL or YBSM picks the slot, numeric for the first and text for the
    // second. The next two columns name the answer fields, the older code and then the platform
    // name, and either may be null.
    connection->Execute(u"insert into BM_YBBCLX (YBYLZD, YBZDBM, GJYBBM) values "
                        "('YBYL01', 'akc087', 'balc'), ('YBYL02', 'bkc054', null), ('YBYL1X', 'akc087', null), "
                        "('YBYL03', null, 'balc'), ('YBSM01', 'aac003', 'psn_name'), ('YBSM02', 'ICZTMC', null)"_sql);
    // Longer than a text slot takes: of the 60 characters, 50 are expected to remain.
    const QString longName = QString(60, u'n');
    Scenario(kLib,
        {{u"answers"_s,
            QJsonObject {{u"YBJK_TYSF_0020"_s,
                QJsonObject {{u"akc087"_s, u"88.5"_s}, {u"balc"_s, u"99.25"_s}, {u"bkc054"_s, u"abc"_s},
                    {u"aac003"_s, longName}, {u"psn_name"_s, u"王五"_s}, {u"ICZTMC"_s, u"正常"_s},
                    {u"setl_time"_s, u"2024-05-06 08:30:00"_s}, {u"setl_id"_s, u"JS1"_s}, {u"aae072"_s, u"JS-OLD"_s},
                    {u"gend"_s, u"2"_s}}}}}});
    struct Case
    {
        QString businessType;
        double slot1, slot2, slot3;
        QString text1, text2;
    };
    // Business type 1 reads a row's platform name first and parses the text; the general path reads
    // only the older code, as a number.
    const QList<Case> cases {
        {u"0"_s, 88.5, 0, 0, longName.left(50), u"正常"_s}, {u"1"_s, 99.25, 0, 99.25, u"王五"_s, u"正常"_s}};
    TgtXYBJKPTManager* manager = Manager();
    char a[256], b[256], c[256], d[256];
    for (const Case& test : cases) {
        // Leftovers in slots that the answer may not fill, to show that a settlement resets the
        // slots before filling them.
        YBJKAnswers.SettlementNumbers[3] = 5;
        YBJKAnswers.SettlementNumbers[10] = 5;
        YBJKAnswers.SettlementTexts[2] = u"旧"_s;
        ASSERT_EQ(manager->CallInsurance(
                      u"YBJK_TYSF_0020"_s, {}, {}, a, 255, b, 255, c, 255, d, 255, false, test.businessType),
            0);
        const char* label = test.businessType == u"1"_s ? "type 1" : "general";
        EXPECT_DOUBLE_EQ(YBJKAnswers.SettlementNumbers[1], test.slot1) << label;
        EXPECT_DOUBLE_EQ(YBJKAnswers.SettlementNumbers[2], test.slot2) << label;
        EXPECT_DOUBLE_EQ(YBJKAnswers.SettlementNumbers[3], test.slot3) << label;
        // "YBYL1X" names no slot: slot 10 stays as the reset left it.
        EXPECT_DOUBLE_EQ(YBJKAnswers.SettlementNumbers[10], 0) << label;
        EXPECT_EQ(YBJKAnswers.SettlementTexts[1], test.text1) << label;
        EXPECT_EQ(YBJKAnswers.SettlementTexts[2], test.text2) << label;
        // The answer holds both ids, and setl_id wins over aae072. In the same way setl_time is
        // split into the date in ake007 and the time in bae029.
        EXPECT_EQ(YBJKAnswers.Values.value(u"aae072"_s), u"JS1"_s) << label;
        EXPECT_EQ(YBJKAnswers.Values.value(u"ake007"_s), u"20240506"_s) << label;
        EXPECT_EQ(YBJKAnswers.Values.value(u"bae029"_s), u"08:30:00"_s) << label;
        EXPECT_EQ(YBJKAnswers.Values.value(u"aac004_mc"_s), u"女"_s) << label;
    }

    // A refund answer takes its settlement id only; the slots stay.
    Scenario(kLib, {{u"answers"_s, QJsonObject {{u"YBJK_TYTF_0023"_s, QJsonObject {{u"aae072"_s, u"TF9"_s}}}}}});
    ASSERT_EQ(manager->CallInsurance(u"YBJK_TYTF_0023"_s, {}, {}, a, 255, b, 255, c, 255, d, 255, false, u"0"_s), 0);
    EXPECT_EQ(YBJKAnswers.Values.value(u"aae072"_s), u"TF9"_s);
    // Still the value from the last settlement of the loop, the one with business type 1.
    EXPECT_DOUBLE_EQ(YBJKAnswers.SettlementNumbers[1], 99.25);
}

TEST_F(InsurancePlatformTest, SettlementQueryByBusinessTypeOneTakesItsFourValues)
{
    Scenario(kLib,
        {{u"answers"_s,
            QJsonObject {{u"YBJK_YBCX_1006"_s,
                QJsonObject {{u"medins_setl_id"_s, u"M1"_s}, {u"setl_id"_s, u"S1"_s}, {u"mdtrt_id"_s, u"V1"_s},
                    {u"setl_time"_s, u"2024-05-06 08:30:00"_s}}}}}});
    TgtXYBJKPTManager* manager = Manager();
    char a[256], b[256], c[256], d[256];
    // The general path runs first, while the record has none of these values. The call succeeds
    // but takes nothing; after the type 1 call the next check could no longer show that.
    ASSERT_EQ(manager->CallInsurance(u"YBJK_YBCX_1006"_s, {}, {}, a, 255, b, 255, c, 255, d, 255, false, u"0"_s), 0);
    EXPECT_FALSE(YBJKAnswers.Values.contains(u"medins_setl_id"_s));
    ASSERT_EQ(manager->CallInsurance(u"YBJK_YBCX_1006"_s, {}, {}, a, 255, b, 255, c, 255, d, 255, false, u"1"_s), 0);
    EXPECT_EQ(YBJKAnswers.Values.value(u"medins_setl_id"_s), u"M1"_s);
    EXPECT_EQ(YBJKAnswers.Values.value(u"setl_id"_s), u"S1"_s);
    EXPECT_EQ(YBJKAnswers.Values.value(u"mdtrt_id"_s), u"V1"_s);
    // The time stays as it was answered, unlike after a settlement, where it is split into date
    // and time.
    EXPECT_EQ(YBJKAnswers.Values.value(u"setl_time"_s), u"2024-05-06 08:30:00"_s);
    EXPECT_EQ(manager->AnswerKeys.value(u"YBJK_YBCX_1006"_s), QString::fromUtf8(a));
}

} // namespace
