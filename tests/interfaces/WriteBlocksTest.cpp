// The outside-system routines' write blocks made to fail half-way (the database refuses the write, a
// check refuses it, or the program stops before it): another workstation finds no transaction open and
// the row free and as it was, and the failure was told only after the rollback.

#include "../frame/WriteBlockProbe.h"
#include "GatewaySuite.h"
#include "uCAManager.h"
#include "uCardReading.h"
#include "uKVBPTJKManager.h"
#include "uPassClient.h"

using namespace Qt::StringLiterals;

namespace {

struct OutsideCase
{
    const char* name;
    QString table, value; // the write that fails
    QString exceptionBefore; // the statement the exception stops, when the value is not bound to it
    std::function<void(Database*)> act;
    QString told; // what the user is told of the failure ("": an error box in the database's words)
    Sql heldRow; // "… for update nowait" of a row the block had written or taken over
    Sql asBefore;
    QString before;
};

class OutsideWriteBlocks : public GatewaySuite, public ::testing::WithParamInterface<std::tuple<int, HalfWay>>
{
protected:
    static void SetUpTestSuite()
    {
        GatewaySuite::SetUpTestSuite();
        InstallHalfWay(*testDb, u"yf_mzcf00"_s, u"cflsh0"_s);
        InstallHalfWay(*testDb, u"ic_yhxx00"_s, u"ickh00"_s);
        InstallHalfWay(*testDb, u"bm_szzsxx"_s, u"ygbh00"_s);
        testDb->Exec("insert into BM_SZZSXX (YGBH00, YGXM00, XLH000) values (1001, '张药师', 'old')"_sql);
    }
    void SetUp() override
    {
        GatewaySuite::SetUp();
        SetPromptService(&watch);
        testDb->Exec("update YF_MZCF00 set TSYS00 = 0, BZ0000 = null where CFLSH0 in ('0000000001', '0000000002')"_sql);
    }
    BoxWatch watch {connection};
};

// Work the module had open on the connection when the routine began.
void PendingWrite(Database* db)
{
    db->Execute("update YF_MZCF00 set BZ0000 = 'pending' where CFLSH0 = '0000000001'"_sql);
}

const OutsideCase& Case(int index)
{
    static const OutsideCase cases[] = {
        {"ScreeningLevels", u"yf_mzcf00"_s, u"0000000002"_s, QString(),
            [](Database*) {
                // The first line is kept (line by line); the second is refused.
                ScreenLinesWithPass({u"C50001"_s, u"MZ0000060001"_s, u"刘一"_s},
                    {{u"0000000001"_s, {u"1"_s, u"1001"_s}}, {u"0000000002"_s, {u"2"_s, u"1101"_s}}});
            },
            u"修改美康提示颜色时出错."_s,
            "select CFLSH0 from YF_MZCF00 where CFLSH0 = '0000000002' for update nowait"_sql,
            "select string_agg(TSYS00::text, ',' order by CFLSH0) from YF_MZCF00 "_sql
            "where CFLSH0 in ('0000000001', '0000000002')"_sql,
            u"3,0"_s},
        {"OldCardRegistered", u"ic_yhxx00"_s, u"OLD4713"_s, u"call SP_IC_ICKRK0"_s,
            [](Database* db) {
                PendingWrite(db);
                QString card, patient, face;
                int staff = 0;
                ReadICCardInfo(u"1"_s, card, staff, patient, face, false, QString());
            },
            u"旧卡入库失败！"_s, "select CFLSH0 from YF_MZCF00 where CFLSH0 = '0000000001' for update nowait"_sql,
            "select coalesce(BZ0000, '-') || ':' || "_sql
            "(select count(*) from IC_YHXX00 where ICKH00 = 'OLD4713') from YF_MZCF00 where CFLSH0 = '0000000001'"_sql,
            u"-:0"_s},
        {"CertificateBound", u"bm_szzsxx"_s, u"1001"_s, QString(),
            [](Database* db) {
                PendingWrite(db);
                TgtCAManager manager;
                manager.BindCertificateUser(u"1001"_s);
            },
            QString(), "select YGBH00 from BM_SZZSXX where YGBH00 = 1001 for update nowait"_sql,
            "select (select coalesce(BZ0000, '-') from YF_MZCF00 where CFLSH0 = '0000000001') || ':' || "_sql
            "(select XLH000 || ':' || coalesce(length(DZQM00), 0) from BM_SZZSXX where YGBH00 = 1001)"_sql,
            u"-:old:0"_s},
    };
    return cases[index];
}

TEST_P(OutsideWriteBlocks, AFailureHalfWayLeavesNoOpenTransactionAndNoLockedRow)
{
    const OutsideCase& c = Case(std::get<0>(GetParam()));
    const HalfWay how = std::get<1>(GetParam());
    // The screening client, an old card in the reader of the card system's workstation, a seal picture.
    Setting(u"PASS"_s, u"DLL"_s, u"PassClient.dll"_s);
    Setting(u"ICK"_s, u"COM"_s, u"1;"_s);
    Setting(u"ICK"_s, u"ICKJ"_s, u"M1;"_s);
    Setting(u"ICK"_s, u"BRKL"_s, u"SLE4428;"_s);
    host.systemCode = u"4"_s;
    LoadSettings();
    Scenario(u"PassClient"_s, {{u"levels"_s, QJsonArray {2, 0}}});
    Scenario(u"ICK_IO"_s,
        {{u"cards"_s,
            QJsonArray {QJsonObject {{u"port"_s, 1}, {u"kind"_s, u"SLE4428"_s}, {u"code"_s, 0},
                {u"number"_s, u"OLD4713"_s}, {u"second"_s, u"OLD4713"_s}}}}});
    QFile seal(HostProgramFolder() + u"1001.jpg"_s);
    ASSERT_TRUE(seal.open(QIODevice::WriteOnly));
    seal.write("picture");
    seal.close();

    {
        HalfWayFailure failure(*testDb, connection, how, c.table, c.value, c.exceptionBefore);
        RunToTheEnd([&] { c.act(connection); });
    }
    QFile::remove(HostProgramFolder() + u"1001.jpg"_s);

    const LeftBehind seen = SeenFromAnotherWorkstation(*testDb, connection->BackendPid(), c.heldRow);
    EXPECT_EQ(seen.sessionState, u"idle"_s);
    EXPECT_TRUE(seen.rowFree);
    EXPECT_EQ(testDb->Scalar(c.asBefore), c.before);
    EXPECT_FALSE(watch.AnyShownWhileOpen()) << "the failure was told while rows were held";
    if (how != HalfWay::Exception) {
        ASSERT_FALSE(watch.Log().empty());
        if (c.told.isEmpty())
            EXPECT_EQ(watch.Log().back().request.kind, PromptKind::Error);
        else
            EXPECT_EQ(watch.Log().back().request.text, c.told);
    }
}

INSTANTIATE_TEST_SUITE_P(Outside, OutsideWriteBlocks,
    ::testing::Combine(::testing::Range(0, 3), ::testing::ValuesIn(kEveryHalfWay)),
    [](const ::testing::TestParamInfo<std::tuple<int, HalfWay>>& param) {
        return std::string(Case(std::get<0>(param.param)).name) + "_" + HalfWayId(std::get<1>(param.param));
    });

} // namespace
