// Procedures that move stock or set a price check their own values: called as the module's role with values
// no window sends, they refuse in the system's words and leave the books as they were, while movements that
// are negative by their kind (stock-outs, count deficits) still go through.

#include "Database.h"
#include "QtPrinters.h"
#include "TestDatabase.h"
#include "UserMessage.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class StockValueChecks : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { db = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override { module = db->Connect(); }

    // Stock, batch prices, ledger rows and drug prices of every pharmacy and store, summed.
    static QString Books()
    {
        return db->Scalar(
            "select concat_ws(' / ',"
            " (select count(*) || ' ' || sum(YKKCSL) from YF_YPKCXX),"
            " (select count(*) || ' ' || sum(YKKCSL) || ' ' || sum(LSDJ00) || ' ' || sum(GJDJ00) from YF_PCKCMX),"
            " (select count(*) || ' ' || sum(KCSL00) from YK_YPKCXX),"
            " (select count(*) || ' ' || sum(KCSL00) || ' ' || sum(LSDJ00) || ' ' || sum(GJDJ00) from YK_PCKCMX),"
            " (select count(*) from YF_YPMXZ0), (select count(*) from YK_YPMXZ0), (select count(*) from YF_DJPCMX),"
            " (select sum(LSJ000) || ' ' || sum(GJJ000) from BM_YD0000))"_sql);
    }

    // Runs the procedure on the module's connection and commits what it left: "" when it went through, else
    // its refusal (the message of a flag answering 0, or the user text of what it raised).
    QString Call(const QString& name, const QVariantMap& params, bool flagged)
    {
        QString answer;
        try {
            StoredProc proc(name, module.get());
            for (auto it = params.begin(); it != params.end(); ++it)
                proc.ParamByName(it.key()).SetAsString(it.value().toString());
            proc.ExecProc();
            if (flagged && proc.ParamByName(u"PZXCGBZ"_s).AsString() != u"1"_s)
                answer = proc.ParamByName(u"PTSXX00"_s).AsString();
        } catch (const DbError& e) {
            answer = ExtractUserMessage(e.ErrorText());
        }
        module->Execute(u"COMMIT"_sql);
        return answer;
    }

    QString ConfirmStockIn(const QString& no)
    {
        return Call(u"SP_YF_YPRKD0_AUDIT"_s,
            {{u"PRKDH00"_s, no}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}, {u"PZXCGBZ"_s, 0}},
            true);
    }
    // An entered stock-in of 401: one line of 1001 into its batch A2401 (store batch 1), per box of 24.
    static void StockIn(const QString& no, const QString& boxes, const QString& retail, const QString& purchase)
    {
        db->Exec("insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00, LYR000)"
                 " values (:N, 401, 501, '01', '0', 1001, '20261201', '08:00:00', -1)"_sql,
            {{u"N"_s, no}});
        db->Exec("insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00,"
                 " LSDJ00, PFDJ00, SCPH00, YPSXRQ, YKRKPC) values (nextval('SQ_YF_YPRKMX_YPRKPC'), :N, 1001,"
                 " '阿莫西林胶囊', '0.25g*24粒', cast(:Q as numeric), '盒', 24, cast(:G as numeric),"
                 " cast(:L as numeric), 11, 'A2401', '20270228', 1)"_sql,
            {{u"N"_s, no}, {u"Q"_s, boxes}, {u"L"_s, retail}, {u"G"_s, purchase}});
    }
    static QString StockInState(const QString& no)
    {
        return db->Scalar("select RKZT00 from YF_YPRKD0 where RKDH00 = :N"_sql, {{u"N"_s, no}});
    }

    static inline TestDatabase* db = nullptr;
    std::unique_ptr<Database> module;
};

TEST_F(StockValueChecks, AStockInWithValuesNoWindowSendsIsRefusedBeforeAnythingIsBooked)
{
    const struct
    {
        const char* no;
        QString boxes, retail, purchase, refusal;
    } cases[] = {
        {"VC00000001", u"-2"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的入库数量不能为负!"_s},
        {"VC00000002", u"-0.5"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的入库数量不能为负!"_s},
        {"VC00000003", u"1e308"_s, u"12"_s, u"10"_s, u"阿莫西林胶囊的入库数量超过有效范围[0..999999999]!"_s},
        {"VC00000004", u"2"_s, u"-12"_s, u"10"_s, u"阿莫西林胶囊的零售价超过有效范围[0..999999999]!"_s},
        {"VC00000005", u"2"_s, u"1e308"_s, u"10"_s, u"阿莫西林胶囊的零售价超过有效范围[0..999999999]!"_s},
        {"VC00000006", u"2"_s, u"12"_s, u"-0.01"_s, u"阿莫西林胶囊的购进价超过有效范围[0..999999999]!"_s},
        {"VC00000007", u"2"_s, u"12"_s, u"NaN"_s, u"阿莫西林胶囊的购进价超过有效范围[0..999999999]!"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no);
        const QString no = QString::fromLatin1(c.no);
        StockIn(no, c.boxes, c.retail, c.purchase);
        const QString before = Books();
        EXPECT_EQ(ConfirmStockIn(no), c.refusal);
        EXPECT_EQ(Books(), before);
        EXPECT_EQ(StockInState(no), u"0"_s);
    }
}

TEST_F(StockValueChecks, TheStockRoutineRefusesQuantitiesNoDocumentKindCanMove)
{
    db->Exec("insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('RK01', '申领入库'), ('CK01', '科室领药'),"
             " ('CKCX', '出库冲销')"
             " on conflict (BDLXBH) do nothing"_sql);
    const struct
    {
        QString quantity, batch, kind, refusal;
    } cases[] = {
        {u"NaN"_s, {}, u"MZTY"_s, u"阿莫西林胶囊的门诊退药数量无效!"_s},
        {u"Infinity"_s, {}, u"P"_s, u"阿莫西林胶囊的盘点数量无效!"_s},
        {u"-Infinity"_s, {}, u"P"_s, u"阿莫西林胶囊的盘点数量无效!"_s},
        {u"1e308"_s, u"1"_s, u"P"_s, u"阿莫西林胶囊的盘点数量无效!"_s},
        {u"-1e308"_s, {}, u"MZFY"_s, u"阿莫西林胶囊的门诊发药数量无效!"_s},
        // The kind fixes the direction: a stock-in, a return and a reversal of a stock-out put in; a
        // dispensing and a stock-out take out.
        {u"-48"_s, u"1"_s, u"RK01"_s, u"阿莫西林胶囊的申领入库数量无效!"_s},
        {u"-24"_s, {}, u"MZTY"_s, u"阿莫西林胶囊的门诊退药数量无效!"_s},
        {u"-24"_s, {}, u"CKCX"_s, u"阿莫西林胶囊的出库冲销数量无效!"_s},
        {u"24"_s, u"1"_s, u"MZFY"_s, u"阿莫西林胶囊的门诊发药数量无效!"_s},
        {u"24"_s, u"1"_s, u"CK01"_s, u"阿莫西林胶囊的科室领药数量无效!"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.kind + u" "_s + c.quantity).toStdString());
        const QString before = Books();
        const QVariantMap params {{u"P_YFBMBH"_s, 401}, {u"P_YPNM00"_s, 1001}, {u"P_SL0000"_s, c.quantity},
            {u"P_KCLSH0"_s, c.batch}, {u"P_DJLX00"_s, c.kind}, {u"P_DJH000"_s, u"VC1"_s}, {u"P_DJMXID"_s, 1},
            {u"P_CZYBH0"_s, 1001}, {u"P_CALLER"_s, u"SP_TEST"_s}};
        EXPECT_EQ(Call(u"SP_YF_KCBD00"_s, params, false), c.refusal);
        EXPECT_EQ(Books(), before);
    }
}

TEST_F(StockValueChecks, ACountSurplusNoCountCanFindIsRefusedAndTheSheetStaysOpen)
{
    db->Exec("insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, PDRQ00, PDSJ00, PDLB00, PDFS00, PDRS00, PDZT00, SFQR00,"
             " SFTZYW) values (9901, 401, 1001, '20261201', '08:00:00', '0', '1', 1, '2', 'N', 'N');"
             "insert into YF_YPPDMX (PDMXID, YPPDPC, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00, PDDJ00, GJJ000, PFJ000,"
             " ZHL000, PDXH00, SJSL00, ZMSL00, YKSL00, YKKCSL) values (9901, 9901, 1001, 'X0001', '阿莫西林胶囊',"
             " '0.25g*24粒', '盒', 12, 10, 11, 24, 1, 20, 20, 1e308, 480)"_sql);
    const QString before = Books();
    EXPECT_EQ(Call(u"SP_YF_YPPDQR"_s,
                  {{u"PYPPDPC"_s, 9901}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s},
                      {u"PZXCGBZ"_s, 0}, {u"Psfyqr0"_s, u"N"_s}},
                  true),
        u"阿莫西林胶囊的盘点数量无效!"_s);
    EXPECT_EQ(Books(), before);
    EXPECT_EQ(db->Scalar("select PDZT00 || SFQR00 from YF_YPPD00 where YPPDPC = 9901"_sql), u"2N"_s);
}

TEST_F(StockValueChecks, APriceChangeToANegativeOrBoundlessPriceIsRefusedBeforeAnyPriceChanges)
{
    const struct
    {
        const char* no;
        QString retail, purchase, refusal;
    } cases[] = {
        {"VT00000001", u"-5"_s, u"10"_s, u"阿莫西林胶囊的现零售价为无效数据!"_s},
        {"VT00000002", u"1e308"_s, u"10"_s, u"阿莫西林胶囊的现零售价为无效数据!"_s},
        {"VT00000003", u"NaN"_s, u"10"_s, u"阿莫西林胶囊的现零售价为无效数据!"_s},
        {"VT00000004", u"13"_s, u"-5"_s, u"阿莫西林胶囊的现购进价为无效数据!"_s},
        {"VT00000005", u"13"_s, u"1e308"_s, u"阿莫西林胶囊的现购进价为无效数据!"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no);
        const QString no = QString::fromLatin1(c.no);
        // Beside a sound line, which keeps its prices too.
        db->Exec("insert into YK_YPTJ00 (YPTJPC, YKBMBH, CZYBH0, TJRQ00, TJSJ00, SFQR00)"
                 " values (:N, 401, 1001, '20261201', '08:00:00', 'N')"_sql,
            {{u"N"_s, no}});
        db->Exec("insert into YK_YPTJMX (TJMXPC, YPTJPC, YXBMBH, YPNM00, YPMC00, YPGG00, TJDW00, ZHL000, ZMKC00,"
                 " SJKC00, KL0000, YPFDJ0, XPFDJ0, GJPJDJ, YLSDJ0, XLSDJ0) values"
                 " (nextval('SQ_YK_YPTJMX_TJMXPC'), :N, 0, 1101, '板蓝根颗粒', '10g*20袋', '盒', 20, 20, 20, 1, 12,"
                 " 12, 12, 15, 16),"
                 " (nextval('SQ_YK_YPTJMX_TJMXPC'), :N, 0, 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 20, 20, 1,"
                 " 10, cast(:G as numeric), 10, 12, cast(:L as numeric))"_sql,
            {{u"N"_s, no}, {u"L"_s, c.retail}, {u"G"_s, c.purchase}});
        const QString before = Books();
        EXPECT_EQ(Call(u"SP_YF_YPTJ"_s, {{u"P_YPTJPC"_s, no}, {u"P_YFBMBH"_s, 401}, {u"P_QRRBH0"_s, 1001}}, false),
            c.refusal);
        EXPECT_EQ(Books(), before);
        EXPECT_EQ(db->Scalar("select SFQR00 from YK_YPTJ00 where YPTJPC = :N"_sql, {{u"N"_s, no}}), u"N"_s);
    }
}

TEST_F(StockValueChecks, MovementsThatTakeOutByTheirKindStillGoThrough)
{
    const auto stock
        = [] { return db->Scalar("select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql); };
    const struct
    {
        QString quantity, batch, kind;
        int change;
    } cases[] = {
        {u"-24"_s, u"1"_s, u"P"_s, -24},
        {u"24"_s, u"1"_s, u"P"_s, 24},
        {u"-24"_s, {}, u"MZFY"_s, -24},
        {u"24"_s, {}, u"MZTY"_s, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.kind + u" "_s + c.quantity).toStdString());
        const int before = stock().toInt();
        const QVariantMap params {{u"P_YFBMBH"_s, 401}, {u"P_YPNM00"_s, 1001}, {u"P_SL0000"_s, c.quantity},
            {u"P_KCLSH0"_s, c.batch}, {u"P_DJLX00"_s, c.kind}, {u"P_DJH000"_s, u"VC2"_s}, {u"P_DJMXID"_s, 2},
            {u"P_CZYBH0"_s, 1001}, {u"P_CALLER"_s, u"SP_TEST"_s}};
        EXPECT_EQ(Call(u"SP_YF_KCBD00"_s, params, false), QString());
        EXPECT_EQ(stock().toInt(), before + c.change);
    }
    StockIn(u"VC00000011"_s, u"2"_s, u"12"_s, u"10"_s);
    const int before = stock().toInt();
    EXPECT_EQ(ConfirmStockIn(u"VC00000011"_s), QString());
    EXPECT_EQ(stock().toInt(), before + 48);
}

} // namespace
