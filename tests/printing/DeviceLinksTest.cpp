/*
 * Checks what the pharmacy sends to its neighbours: granule prescriptions to a device database and
 * to the host, decoction orders to a service, labels to a report library and queries to a
 * laboratory viewer. The device database is real, created once for the suite and emptied before
 * each test; the code under test writes to it through the form's link, and the tests read it
 * through a session of their own. The other partners leave call logs, which the tests compare with
 * the ward lines they inserted. Lines and settings must be in place before the call, and an export
 * needs ConnectGranuleDevice first.
 */
#include "../frame/WriteBlockProbe.h"
#include "BridgeSuite.h"
#include "UnitYF_Pub_Components.h"

#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// psql with the run's connection variables; true when it succeeded.
bool RunPsql(const QStringList& args)
{
    // Without ON_ERROR_STOP psql could report success after a failed statement. A timeout of 60
    // seconds, a crash and a non-zero exit code all count as failure.
    QProcess psql;
    psql.start(u"psql"_s, QStringList {u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s} + args);
    return psql.waitForFinished(60000) && psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0;
}

} // namespace

// The ward pharmacy 402 as the workstation's granule pharmacy, with the granule device's own database.
class DeviceLinks : public BridgeSuite
{
protected:
    // Herbal lines of sheet S1 with decoctions: orders 80 and 82.
    void AddTwoDecoctionOrders()
    {
        // AddLine selects the drug from BM_YD0000, so 9503 must have been added by SetUp; for an
        // unknown drug it would insert no row and report nothing. The differing extraction numbers
        // let a test see that each order is sent with its own.
        AddLine({.id = 9601,
            .sheet = u"S1"_s,
            .drug = 9503,
            .order = 80,
            .extraction = 1,
            .drugClass = u"2"_s,
            .decoctions = 7});
        AddLine({.id = 9602,
            .sheet = u"S1"_s,
            .drug = 9503,
            .order = 82,
            .extraction = 2,
            .drugClass = u"2"_s,
            .decoctions = 5});
    }
    // The process id in the name keeps test processes running side by side from sharing a device
    // database. A failed load is only remembered here; SetUp then fails each test with a clear
    // message.
    static void SetUpTestSuite()
    {
        BridgeSuite::SetUpTestSuite();
        deviceDb = u"yf_qcf_%1"_s.arg(getpid());
        const QString load = qEnvironmentVariable("YF_SOURCE_DIR") + u"/db/load_device"_s;
        QProcess loader;
        loader.start(load, {deviceDb});
        deviceReady = loader.waitForFinished(60000) && loader.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        // The command runs from the postgres database because a database cannot be dropped by a
        // session connected to it. The force option ends sessions still open on it, which would
        // otherwise block the drop.
        RunPsql({u"-d"_s, u"postgres"_s, u"-c"_s, u"drop database if exists "_s + deviceDb + u" with (force)"_s});
        BridgeSuite::TearDownTestSuite();
    }
    void SetUp() override
    {
        BridgeSuite::SetUp();
        ASSERT_TRUE(deviceReady) << "db/load_device failed";
        // The form holds the device link DbFireBird, so it must exist before a test calls
        // ConnectGranuleDevice.
        FrmYF_Pub_Components = CreateForm<TFrmYF_Pub_Components>();
        // The current department and the granule pharmacy below are both 402. The link is only
        // opened when they agree, as the test with department 301 shows.
        CurDeptNo = 402;
        CurOperatorNo = 3001;
        MzpyPharmacyDeptNo = u"402"_s;
        // The link logs in under the module's role, while the test's own session below names no
        // user.
        Setting(u"FireBirdQCF"_s, u"CONNINFO"_s, u"dbname="_s + deviceDb + u" user="_s + TestDatabase::ModuleRole());
        device = Database::Open(u"dbname="_s + deviceDb);
        // The database outlives the single test, so rows of an earlier one are removed. The commit
        // makes the removal visible to the link's session and releases the locks.
        device->Execute(u"delete from DATA_PRESCRIPTION_DETAIL"_sql);
        device->Execute(u"delete from DATA_PRESCRIPTION"_sql);
        device->Execute(u"commit"_sql);
        // The three drugs differ in material class, and that decides their way: 9501 and 9502
        // (classes 2 and 1) go to the granule interface, 9503 (class 0) goes to the decoction
        // service.
        AddDrug(9501, u"全成分黄芪颗粒"_s, u"2"_s, u"2"_s);
        AddDrug(9502, u"当归颗粒"_s, u"1"_s, u"2"_s);
        AddDrug(9503, u"白术"_s, u"0"_s, u"2"_s);
    }
    void TearDown() override
    {
        // The test's session closes before the form goes, and the global pointer is cleared so
        // that nothing later reaches the deleted form.
        device.reset();
        delete FrmYF_Pub_Components;
        FrmYF_Pub_Components = nullptr;
        BridgeSuite::TearDown();
    }
    QString DeviceScalar(const Sql& sql)
    {
        // Reads the first column of the first row. No row gives an empty string, so a missing row
        // fails a comparison with an expected text instead of stopping the test.
        Query q(sql, device.get());
        q.Open();
        return q.IsEmpty() ? QString() : q.Fields(0).AsString();
    }
    QStringList DeviceRows(const Sql& sql)
    {
        // Each row becomes one text with its columns joined by a bar, so a whole result can be
        // compared in one step. The order is that of the statement, so a query for several rows
        // needs its own order by.
        Query q(sql, device.get());
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row << q.Fields(i).AsString();
            rows << row.join(u'|');
        }
        return rows;
    }

    // Static because the suite-wide set-up fills them before any test object exists.
    static inline QString deviceDb;
    static inline bool deviceReady = false;
    // The granule interface requests the host received.
    QStringList GranuleCommands() const { return host.CommandsOf(u"WRITEINTERFACEQCFKL"_s); }

    // The test's own session on the device database, apart from the link under test. It therefore
    // sees only what the link has committed.
    std::unique_ptr<Database> device;
};

TEST_F(DeviceLinks, ExportWritesTheExtractionIntoTheDeviceDatabase)
{
    // Both lines share order 77 and extraction 3, so they make one prescription with two details.
    AddLine({.id = 9601,
        .sheet = u"S1"_s,
        .drug = 9501,
        .order = 77,
        .extraction = 3,
        .drugClass = u"2"_s,
        .decoctions = 7});
    AddLine({.id = 9602,
        .sheet = u"S1"_s,
        .drug = 9502,
        .order = 77,
        .extraction = 3,
        .drugClass = u"2"_s,
        .decoctions = 7});
    ConnectGranuleDevice();
    ASSERT_TRUE(GranuleLinkOn);
    EXPECT_TRUE(Shown().isEmpty());

    ExportGranulePrescription(u"77"_s, u"3"_s);
    // The key is order and extraction, 77-3, and the quantity is the 7 decoctions. The total of 20
    // fits two lines of 4 x 2.5 each. AUTOID is only checked for being filled.
    EXPECT_EQ(DeviceRows(u"select ID, REGISTER_ID, NAME, SEX, QUANTITY, PRICE_TOTAL, PRESCRIBE_TIME, "
                         "case when AUTOID is not null then 1 else 0 end from DATA_PRESCRIPTION"_sql),
        QStringList {u"77-3|ZY000001|杨三|男|7|20||1"_s});
    EXPECT_EQ(DeviceRows(u"select ID, \"NO\", GRANULE_NAME, DOSE, PRICE from DATA_PRESCRIPTION_DETAIL order by 2"_sql),
        (QStringList {u"77-3|1|全成分黄芪颗粒|4|2.5"_s, u"77-3|2|当归颗粒|4|2.5"_s}));
}

TEST_F(DeviceLinks, TextsWithQuotesReachTheDeviceAsTheyStand)
{
    // The doubled quotes are SQL notation; the stored name is O'Brien's 颗粒. The update has to come
    // before AddLine, which copies the drug's name into the ward line.
    Exec(u"update BM_YD0000 set YPMC00 = 'O''Brien''s 颗粒' where YPNM00 = 9501"_sql);
    AddLine({.id = 9601, .sheet = u"S1"_s, .drug = 9501, .order = 78, .extraction = 1, .drugClass = u"2"_s});
    ConnectGranuleDevice();
    ExportGranulePrescription(u"78"_s, u"1"_s);
    EXPECT_EQ(DeviceScalar(u"select GRANULE_NAME from DATA_PRESCRIPTION_DETAIL"_sql), u"O'Brien's 颗粒"_s);
}

TEST_F(DeviceLinks, NothingIsWrittenWithoutTheLinkOrOutsideTheGranulePharmacy)
{
    AddLine({.id = 9601, .sheet = u"S1"_s, .drug = 9501, .order = 77, .extraction = 3, .drugClass = u"2"_s});
    // No ConnectGranuleDevice has run in this test, so the export must leave the device database
    // untouched.
    ExportGranulePrescription(u"77"_s, u"3"_s);
    EXPECT_EQ(DeviceScalar(u"select count(*) from DATA_PRESCRIPTION"_sql), u"0"_s);

    // In another department the link stays off without a message: this is a normal state, unlike a
    // failed connection, which warns.
    CurDeptNo = 301;
    ConnectGranuleDevice();
    EXPECT_FALSE(GranuleLinkOn);
    ExportGranulePrescription(u"77"_s, u"3"_s);
    EXPECT_EQ(DeviceScalar(u"select count(*) from DATA_PRESCRIPTION"_sql), u"0"_s);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(DeviceLinks, AFailedConnectionWarnsAndLeavesTheLinkOff)
{
    // Both settings must end in the same single warning. The prompter is reset in each pass so
    // that only the current pass's message is compared.
    for (const QString& conninfo : {u"dbname=yf_no_such_device_db"_s, QString()}) {
        SCOPED_TRACE(conninfo.toStdString());
        prompter.Reset();
        Setting(u"FireBirdQCF"_s, u"CONNINFO"_s, conninfo);
        ConnectGranuleDevice();
        EXPECT_FALSE(GranuleLinkOn);
        EXPECT_EQ(Shown(), QStringList {u"连接全成分颗粒服务器失败，请检查配置！"_s});
    }
}

TEST_F(DeviceLinks, AnExportFailingHalfWayIsLoggedAndLeavesTheDeviceSessionClean)
{
    AddLine({.id = 9601, .sheet = u"S1"_s, .drug = 9501, .order = 77, .extraction = 3, .drugClass = u"2"_s});
    AddLine({.id = 9602, .sheet = u"S1"_s, .drug = 9502, .order = 77, .extraction = 3, .drugClass = u"2"_s});
    ConnectGranuleDevice();
    ASSERT_TRUE(GranuleLinkOn);
    // The session the export writes through; its state after the failure is checked at the end of
    // each pass.
    Database* link = FrmYF_Pub_Components->DbFireBird;
    // The second line is refused after the head row was committed and the first line written.
    const std::pair<HalfWay, std::function<void()>> ways[] = {
        {HalfWay::DatabaseError,
            [&] {
                // The trigger lets the first line through and raises an error inside the database
                // at the second, 当归颗粒.
                device->Execute(u"create function no_line() returns trigger language plpgsql as $$ begin "
                                "if new.GRANULE_NAME = '当归颗粒' then raise exception 'line refused'; end if; "_sql
                                "return new; end $$"_sql);
                device->Execute(u"create trigger no_line before insert on DATA_PRESCRIPTION_DETAIL "
                                "for each row execute function no_line()"_sql);
            }},
        {HalfWay::RefusedCheck,
            [&] {
                // With "not valid" PostgreSQL skips the check of rows already there but still
                // applies it to each new one, so the second line is refused.
                device->Execute(u"alter table DATA_PRESCRIPTION_DETAIL add constraint no_line "
                                "check (GRANULE_NAME <> '当归颗粒') not valid"_sql);
            }},
        {HalfWay::Exception,
            [&] {
                // Here the failure comes from the program's side, as a C++ exception. The filter
                // on the table name lets the head row pass, and the value is compared as UTF-8
                // bytes because that is how it is bound.
                link->SetBoundStatementObserver([](const QString& sql, const Database::BoundValues& values) {
                    if (!sql.contains(u"DATA_PRESCRIPTION_DETAIL"_s))
                        return;
                    for (const auto& v : values)
                        if (v && *v == u"当归颗粒"_s.toUtf8())
                            throw std::runtime_error("stopped half-way by the test");
                });
            }},
    };
    for (const auto& [how, arm] : ways) {
        SCOPED_TRACE(HalfWayName(how));
        // The previous pass left its committed head row, 77-3, behind; it has to go before the
        // same prescription is exported again.
        device->Execute(u"delete from DATA_PRESCRIPTION_DETAIL"_sql);
        device->Execute(u"delete from DATA_PRESCRIPTION"_sql);
        arm();
        // Until this commit the link would not see the new trigger or constraint, and the locks
        // taken by creating them would make its inserts wait.
        device->Execute(u"commit"_sql);

        ExportGranulePrescription(u"77"_s, u"3"_s);

        // Just one of the three obstacles was set up in this pass, so all are removed with "if
        // exists". The trigger goes before its function, because PostgreSQL refuses to drop a
        // function a trigger still uses.
        link->SetBoundStatementObserver(nullptr);
        device->Execute(u"drop trigger if exists no_line on DATA_PRESCRIPTION_DETAIL"_sql);
        device->Execute(u"drop function if exists no_line()"_sql);
        device->Execute(u"alter table DATA_PRESCRIPTION_DETAIL drop constraint if exists no_line"_sql);
        device->Execute(u"commit"_sql);
        EXPECT_TRUE(Shown().isEmpty());
        // The head row was committed before the lines; the lines went together.
        EXPECT_EQ(DeviceScalar(u"select count(*) from DATA_PRESCRIPTION"_sql), u"1"_s);
        // Zero, not one: the first line had been written without an error, so its absence proves
        // that the lines were rolled back together.
        EXPECT_EQ(DeviceScalar(u"select count(*) from DATA_PRESCRIPTION_DETAIL"_sql), u"0"_s);
        EXPECT_TRUE(Logged().contains(u"全成分颗粒处方导出失败 77,3"_s)) << Logged().toStdString();
        // The device's own session is out of any transaction and holds no row.
        EXPECT_FALSE(link->InTransaction());
        // PostgreSQL reports "idle in transaction" for a session that left one open, so plain
        // "idle" confirms from the server's side what InTransaction says in the program.
        Query state(u"select state from pg_stat_activity where pid = :PID"_sql, device.get());
        state.ParamByName(u"PID"_s).SetValue(link->BackendPid());
        state.Open();
        EXPECT_EQ(state.Fields(0).AsString(), u"idle"_s);
        // With nowait a row lock held by the link would fail this statement at once instead of
        // hanging the test. The commit after it gives up the lock taken here.
        EXPECT_EQ(DeviceScalar(u"select ID from DATA_PRESCRIPTION for update nowait"_sql), u"77-3"_s);
        device->Execute(u"commit"_sql);
    }
}

TEST_F(DeviceLinks, GranuleOrdersOfASheetGoToTheHostInterface)
{
    AddLine({.id = 9601, .sheet = u"S1"_s, .drug = 9501, .order = 77, .extraction = 3});
    AddLine({.id = 9602, .sheet = u"S1"_s, .drug = 9502, .order = 77, .extraction = 3});
    AddLine({.id = 9603, .sheet = u"S1"_s, .drug = 9502, .order = 79, .extraction = 1});
    AddLine({.id = 9604, .sheet = u"S1"_s, .drug = 9503, .order = 80, .extraction = 1});
    AddLine({.id = 9605, .sheet = u"S2"_s, .drug = 9503, .order = 81, .extraction = 1});
    WriteFullIngredientInterface(u"S1"_s);
    EXPECT_EQ(GranuleCommands(), (QStringList {u"WRITEINTERFACEQCFKL_ZY@77,3"_s, u"WRITEINTERFACEQCFKL_ZY@79,1"_s}));

    host.ClearCommands();
    // S2 holds only drug 9503 and adds no command, so the one command found comes from the direct
    // request. Its empty second part still leaves the comma in place.
    WriteFullIngredientInterface(u"S2"_s);
    RequestGranuleInterfaceWrite(u"0000000001"_s, QString());
    EXPECT_EQ(GranuleCommands(), QStringList {u"WRITEINTERFACEQCFKL@0000000001,"_s});
}

TEST_F(DeviceLinks, DecoctionOrdersOfASheetGoToTheDecoctionService)
{
    AddTwoDecoctionOrders();
    // Two orders that must stay out: 83 has no decoctions, and 84 has three but a drug of material
    // class 2.
    AddLine({.id = 9603, .sheet = u"S1"_s, .drug = 9503, .order = 83, .extraction = 1, .drugClass = u"2"_s});
    AddLine({.id = 9604,
        .sheet = u"S1"_s,
        .drug = 9501,
        .order = 84,
        .extraction = 1,
        .drugClass = u"2"_s,
        .decoctions = 3});
    WriteDecoctionInterface(u"S1"_s);
    QStringList sent;
    for (const QJsonObject& call : Calls(u"DecoctPost"_s))
        sent << QStringList {call.value(u"department"_s).toString(), call.value(u"prescription"_s).toString(),
            call.value(u"kind"_s).toString(), call.value(u"order"_s).toString(), call.value(u"extraction"_s).toString(),
            QString::number(call.value(u"operatorNo"_s).toInt())}
                    .join(u'/');
    // The fields are department, prescription, kind, order, extraction and operator. For ward
    // orders the prescription is sent as 0 and the order number identifies the request.
    EXPECT_EQ(sent, (QStringList {u"402/0/1/80/1/3001"_s, u"402/0/1/82/2/3001"_s}));
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(DeviceLinks, AFailingDecoctionServiceEndsTheStepWithItsMessage)
{
    // The scenario makes the service fail with this text, which must reach the user in the
    // message's detail while the caller gets false.
    Scenario(u"DecoctPost"_s, {{u"fail"_s, u"代煎中心未开通"_s}});
    EXPECT_FALSE(DispatchDecoctionByPrescription(u"402"_s, u"0000000009"_s, u"0"_s, u"0"_s, u"0"_s));
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"调用代煎查询DecoctSendByCF失败!"_s);
    EXPECT_TRUE(prompter.Log()[0].request.detail.contains(u"代煎中心未开通"_s));

    // Each order of a sheet is tried and each failure shown.
    prompter.Reset();
    AddTwoDecoctionOrders();
    WriteDecoctionInterface(u"S1"_s);
    EXPECT_EQ(Shown(), QStringList(2, u"调用代煎查询DecoctSendByCF失败!"_s));
    // One direct call and two from the sheet: failed calls are logged too, and the first failure
    // does not stop the second order.
    EXPECT_EQ(Calls(u"DecoctPost"_s).size(), 3);
}

TEST_F(DeviceLinks, AMissingDecoctionLibraryIsShownAndAnswersFalse)
{
    // An empty program folder stands for a workstation without the library. The message must name
    // the missing file, and the call must return false rather than throw.
    QTemporaryDir empty;
    SetHostProgramFolder(empty.path());
    EXPECT_FALSE(DispatchDecoctionByPrescription(u"402"_s, u"0000000009"_s, u"0"_s, u"0"_s, u"0"_s));
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"无法载入文件DecoctPost.dll"_s);
    EXPECT_EQ(prompter.Log()[0].request.detail, u"缺少文件DecoctPost.dll,请与系统管理员联系."_s);
}

TEST_F(DeviceLinks, DecoctionLabelsOfASheetReachTheReportLibrary)
{
    PrintMode = u"P"_s;
    // The three lines differ in what may steer the labels: T2 has another ward and usage than T1,
    // T3 another order kind.
    AddLine({.id = 9601, .sheet = u"S1"_s, .drug = 9503, .drugClass = u"2"_s, .decoctions = 7, .barcode = u"T1"_s});
    AddLine({.id = 9602,
        .sheet = u"S1"_s,
        .drug = 9503,
        .drugClass = u"2"_s,
        .decoctions = 7,
        .barcode = u"T2"_s,
        .ward = 302,
        .usage = u"外用"_s});
    AddLine({.id = 9603,
        .sheet = u"S1"_s,
        .drug = 9503,
        .drugClass = u"2"_s,
        .decoctions = 7,
        .barcode = u"T3"_s,
        .orderKind = u"3"_s});

    // The sheet number comes in quotes here and bare in the second call; both forms must find the
    // sheet, and the requests show it without quotes.
    PrintDecoctionLabelsForSheet(u"'S1'"_s);
    QStringList plain = Requests(u"DLL_YF_PRNT"_s);
    plain.sort();
    EXPECT_EQ(plain, (QStringList {u"17 S1|P|代煎|1|T1"_s, u"17 S1|P|代煎|1|T2"_s, u"17 S1|P|代煎|1|T3"_s}));

    // The call log is removed so that the second print is not counted together with the first.
    QFile::remove(folder.filePath(u"DLL_YF_PRNT.calls.jsonl"_s));
    SysParam(u"MZPY_ZYDJCFDYEWMBQ_EX"_s, u"Y"_s);
    // Ward 302, that of T2, is in this list; ward 301, that of the other two lines, is not.
    SysParam(u"YF_BDYBQBH"_s, u"305,302"_s);
    PrintDecoctionLabelsForSheet(u"S1"_s);
    // The rows come in no particular order; each row's labels are counted.
    QStringList requests = Requests(u"DLL_YF_PRNT"_s);
    requests.sort();
    // Each barcode now gives two requests instead of one. Only T1 gets report 13 beside its report
    // 17; T2 and T3 get report 17 twice, so repeated entries count here.
    EXPECT_EQ(requests,
        (QStringList {u"13 P|||1||S1|T1"_s, u"17 S1|P|代煎|1|T1"_s, u"17 S1|P|代煎|1|T2"_s, u"17 S1|P|代煎|1|T2"_s,
            u"17 S1|P|代煎|1|T3"_s, u"17 S1|P|代煎|1|T3"_s}));
}

TEST_F(DeviceLinks, LaboratoryViewerAnswers)
{
    // The viewer takes its texts by position. Entries 3 and 10 are checked at the same places in
    // the call, so a shifted or shortened list would show.
    std::array<QString, 11> texts;
    texts[2] = u"0"_s;
    texts[3] = u"GH0001"_s;
    texts[10] = u"3001"_s;
    EXPECT_TRUE(ShowLisResults(0, texts, false));
    const QList<QJsonObject> calls = Calls(u"LabQuery"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value(u"texts"_s).toArray().at(3).toString(), u"GH0001"_s);
    EXPECT_EQ(calls[0].value(u"texts"_s).toArray().at(10).toString(), u"3001"_s);
    EXPECT_TRUE(calls[0].value(u"session"_s).toBool());
    EXPECT_TRUE(Shown().isEmpty());

    // An answer of 0 means no results: the caller gets false and a plain notice. A failing
    // service, tested next, also gives false but shows an error with the service's own text in the
    // detail.
    Scenario(u"LabQuery"_s, {{u"result"_s, 0}});
    EXPECT_FALSE(ShowLisResults(0, texts, false));
    EXPECT_EQ(Shown(), QStringList {u"查找不到检验记录!"_s});

    prompter.Reset();
    Scenario(u"LabQuery"_s, {{u"fail"_s, u"LIS服务停止"_s}});
    EXPECT_FALSE(ShowLisResults(0, texts, false));
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"调用LabQuery.dll文件的QueryJgFromLis7方法出错"_s);
    EXPECT_TRUE(prompter.Log()[0].request.detail.contains(u"LIS服务停止"_s));
}
