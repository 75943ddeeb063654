// A charge books what was priced, for what is handed out. Each case works as the module's role, signed in as
// one person for one department, as an attacker at a workstation would: a line that sells nothing is refused,
// a line written while its prescription looks finished is priced all the same, a prescription's state and kind
// do not come back by a plain statement, and every charge road works its amounts out from the priced price,
// the quantity and the share, refusing a line the books cannot keep. Beside them the roads that charge, void,
// review and return keep working.

#include "Database.h"
#include "Refusal.h"
#include "SessionSignIn.h"
#include "TestDatabase.h"
#include "UserMessage.h"
#include "WorkstationTest.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class ChargesTest : public WorkstationTest
{
protected:
    // Each statement list refused with its text (Run undoes the whole list with it).
    void ExpectRefused(const std::initializer_list<std::pair<QList<Sql>, QString>>& cases)
    {
        for (const auto& [statements, refusal] : cases) {
            SCOPED_TRACE(statements.last().Text().toStdString());
            EXPECT_EQ(Run(statements), refusal);
        }
    }

    QString Stock(int pharmacy, int drug) const
    {
        return db->Scalar(u"select YKKCSL::float8 from YF_YPKCXX where YFBMBH = :P and YPNM00 = :D"_sql,
            {{u"P"_s, pharmacy}, {u"D"_s, drug}});
    }
};

const Sql kDispenseFirst = u"call SP_YF_MZCFCL('0000000001', '2', 401, 1001, 0)"_sql;

// A line a workstation writes sells something: its quantity above 0 and its unit factor one of the drug's units,
// NaN and the infinities none. A negative line that would net a charge off, a negative factor that turns a
// negative quantity into stock handed out, are refused before anything is charged or dispensed.
TEST_F(ChargesTest, ALineAWorkstationWritesSellsSomething)
{
    SignIn(u"YF01"_s, 401);
    const Sql tenBoxes = u"update YF_MZCFMX set YPZSL0 = 10 where CFID00 = 1"_sql;
    ExpectRefused({
        {{tenBoxes,
             u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, CFDW00, ZHL000, YPZSL0, LSDJ00, ZFBL00, SFZBY0,"
             " ZCXSL0) values (990001, '0000000001', 1001, 'x', '盒', 24, -10, 12, 1, 'N', 0)"_sql,
             kDispenseFirst},
            u"YF006 阿莫西林胶囊的数量必须大于0!"_s},
        {{u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, CFDW00, ZHL000, YPZSL0, LSDJ00, ZFBL00, SFZBY0,"
          " ZCXSL0) values (990002, '0000000001', 1101, 'x', '盒', -20, -20, 0.05, 1, 'N', 0)"_sql,
             kDispenseFirst},
            u"YF006 板蓝根颗粒的数量必须大于0!"_s},
        {{u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, CFDW00, ZHL000, YPZSL0, LSDJ00, ZFBL00, SFZBY0,"
          " ZCXSL0) values (990003, '0000000001', 1101, 'x', '盒', -20, 20, 0.05, 1, 'N', 0)"_sql,
             kDispenseFirst},
            u"YF006 板蓝根颗粒的单位换算为无效数据!"_s},
        {{u"update YF_MZCFMX set YPZSL0 = 0 where CFID00 = 1"_sql}, u"YF006 阿莫西林胶囊的数量必须大于0!"_s},
        {{u"update YF_MZCFMX set YPZSL0 = 'NaN' where CFID00 = 1"_sql}, u"YF006 阿莫西林胶囊的数量必须大于0!"_s},
        {{u"update YF_MZCFMX set YPZSL0 = null where CFID00 = 1"_sql}, u"YF006 阿莫西林胶囊的数量必须大于0!"_s},
        {{u"update YF_MZCFMX set YPZSL0 = 'Infinity' where CFID00 = 1"_sql}, u"YF006 阿莫西林胶囊的数量无效!"_s},
        {{u"update YF_MZCFMX set ZHL000 = 'NaN' where CFID00 = 1"_sql}, u"YF006 阿莫西林胶囊的单位换算为无效数据!"_s},
        {{u"update YF_MZCFMX set ZHL000 = 0 where CFID00 = 1"_sql}, u"YF006 阿莫西林胶囊的单位换算为无效数据!"_s},
        // A returned quantity below 0 would hand out more than is charged: only a return writes one.
        {{u"update YF_MZCFMX set ZHL000 = 1, ZCXSL0 = -1 where CFID00 = 1"_sql, kDispenseFirst},
            u"YF005 阿莫西林胶囊的退药数量不能修改!"_s},
        {{u"update YF_MZCFMX set YPZSL0 = null, ZCXSL0 = -1 where CFID00 = 1"_sql, kDispenseFirst},
            u"YF005 阿莫西林胶囊的退药数量不能修改!"_s},
        {{u"update YF_MZCFMX set ZCXSL0 = 'NaN' where CFID00 = 1"_sql}, u"YF005 阿莫西林胶囊的退药数量不能修改!"_s},
        {{u"update YF_MZCFMX set ZCXSL0 = 1 where CFID00 = 1"_sql}, u"YF005 阿莫西林胶囊的退药数量不能修改!"_s},
        {{u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, CFDW00, ZHL000, YPZSL0, LSDJ00, ZFBL00, SFZBY0,"
          " ZCXSL0) values (990005, '0000000001', 1101, 'x', '袋', 1, 1, 0.05, 1, 'N', -100)"_sql,
             kDispenseFirst},
            u"YF005 板蓝根颗粒的退药数量不能修改!"_s},
        // A line of a drug the pricing has no price for.
        {{u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, CFDW00, ZHL000, YPZSL0, LSDJ00, ZFBL00, SFZBY0)"
          " values (990004, '0000000001', 999999, 'x', '盒', 1, 1, 0.01, 1, 'N')"_sql},
            u"YF006 999999没有零售价,不能划价!"_s},
    });

    // The ward's draft alike.
    SignIn(u"HS01"_s, 301);
    ExpectRefused({
        {{u"insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, CFDW00, ZHL000, YPZSL0, LSDJ00, ZFBL00, SFZBY0,"
          " ZCXSL0) values (990006, '0000008301', 1101, 'x', '袋', 1, -100, 0.75, 1, 'N', 0)"_sql},
            u"YF006 板蓝根颗粒的数量必须大于0!"_s},
        {{u"update YF_ZYCFMX set ZHL000 = -1, YPZSL0 = -200 where CFID00 = 8301"_sql},
            u"YF006 板蓝根颗粒的数量必须大于0!"_s},
        {{u"update YF_ZYCFMX set ZHL000 = -1 where CFID00 = 8301"_sql}, u"YF006 板蓝根颗粒的单位换算为无效数据!"_s},
        {{u"update YF_ZYCFMX set ZCXSL0 = -200 where CFID00 = 8301"_sql}, u"YF005 板蓝根颗粒的退药数量不能修改!"_s},
    });
}

// A priced prescription moved out of the pricing's way and back: its lines are priced whatever its state, and no
// state or kind comes back by a plain statement. A void prescription stays void; a charged or dispensed one is
// reached by the routines alone; a return stays a return.
TEST_F(ChargesTest, AStateOrKindOfAPrescriptionDoesNotComeBack)
{
    SignIn(u"YF01"_s, 401);
    const Sql cheapLine
        = u"update YF_MZCFMX set LSDJ00 = 0.01, YPZSL0 = 10, HJJE00 = 0.1, ZFJE00 = 0.1 where CFID00 = 1"_sql;
    ExpectRefused({
        {{u"update YF_MZCF00 set CFZT00 = '3' where CFLSH0 = '0000000001'"_sql, cheapLine,
             u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = '0000000001'"_sql, kDispenseFirst},
            u"YF005 处方状态不能由3改为0!"_s},
        {{u"update YF_MZCF00 set CFZT00 = '6' where CFLSH0 = '0000000001'"_sql}, u"YF005 处方状态不能由0改为6!"_s},
        {{u"update YF_MZCF00 set CFZT00 = '5' where CFLSH0 = '0000000001'"_sql}, u"YF005 处方状态不能由0改为5!"_s},
        {{u"update YF_MZCF00 set CFZT00 = '4' where CFLSH0 = '0000000001'"_sql}, u"YF005 处方状态不能由0改为4!"_s},
        // Charged without a charge, or dispensed without stock.
        {{u"update YF_MZCF00 set CFZT00 = '1' where CFLSH0 = '0000000001'"_sql, kDispenseFirst},
            u"YF005 处方状态不能由0改为1!"_s},
        {{u"update YF_MZCF00 set CFZT00 = '2' where CFLSH0 = '0000000001'"_sql}, u"YF005 处方状态不能由0改为2!"_s},
        {{u"update YF_MZCF00 set BCCFH0 = 'X' where CFLSH0 = '0000000001'"_sql, cheapLine,
             u"update YF_MZCF00 set BCCFH0 = null where CFLSH0 = '0000000001'"_sql},
            u"YF005 处方的被冲处方号不能修改!"_s},
        {{u"update YF_MZCF00 set DJH000 = 'SF0000005401' where CFLSH0 = '0000000001'"_sql},
            u"YF005 处方的记账单据号不能修改!"_s},
        // A refunded return: neither its state nor its source.
        {{u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = '0000515003'"_sql}, u"YF005 处方状态不能由6改为0!"_s},
        {{u"update YF_MZCF00 set BCCFH0 = null where CFLSH0 = '0000515003'"_sql}, u"YF005 处方的被冲处方号不能修改!"_s},
        {{u"update YF_MZCF00 set CFZT00 = '3' where CFLSH0 = '0000515003'"_sql}, u"YF005 处方状态不能由6改为3!"_s},
    });

    // Voided, the prescription's lines are still priced, and it stays void.
    EXPECT_EQ(Run({u"update YF_MZCF00 set CFZT00 = '3' where CFLSH0 = '0000000001' and CFZT00 in ('0', '4', '5')"_sql}),
        QString());
    EXPECT_EQ(Run({cheapLine}), QString());
    EXPECT_EQ(db->Scalar(u"select LSDJ00::float8 || '/' || YPZSL0 || '/' || nvl(HJJE00, -1) || '/' || nvl(ZFJE00, -1)"
                         " from YF_MZCFMX where CFID00 = 1"_sql),
        u"12/10/-1/-1"_s);
    ExpectRefused({{{u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = '0000000001'"_sql, kDispenseFirst},
                       u"YF005 处方状态不能由3改为0!"_s},
        {{u"update YF_MZCF00 set CFZT00 = '4' where CFLSH0 = '0000000001'"_sql}, u"YF005 处方状态不能由3改为4!"_s},
        {{u"update YF_MZCF00 set CFZT00 = '5' where CFLSH0 = '0000000001'"_sql}, u"YF005 处方状态不能由3改为5!"_s}});

    // The ward's prescription neither becomes billed nor comes back from void.
    SignIn(u"HS01"_s, 301);
    ExpectRefused(
        {{{u"update YF_ZYCF00 set CFZT00 = '1' where CFLSH0 = '0000008301'"_sql}, u"YF005 处方状态不能由0改为1!"_s},
            {{u"update YF_ZYCF00 set BCCFH0 = '0000000001' where CFLSH0 = '0000008301'"_sql},
                u"YF005 处方的被冲处方号不能修改!"_s}});
    SignIn(u"ZY01"_s, 402);
    EXPECT_EQ(Run({u"update YF_ZYCF00 set CFZT00 = '3' where CFLSH0 = '0000006301' and CFZT00 in ('0', '5')"_sql}),
        QString());
    ExpectRefused(
        {{{u"update YF_ZYCF00 set CFZT00 = '0' where CFLSH0 = '0000006301'"_sql}, u"YF005 处方状态不能由3改为0!"_s}});
}

// Lines written while the prescription waits for the one-step charge of the maintenance window ('5'), or in the
// ward's draft, carry the priced price: each road charges the priced price times the quantity.
TEST_F(ChargesTest, LinesWrittenInAnyStateAreChargedAtThePricedPrice)
{
    // Waiting for the one-step charge.
    db->Exec(u"update YF_MZCF00 set CFZT00 = '5' where CFLSH0 = '0000000001'"_sql);
    SignIn(u"YF01"_s, 401);
    const QString stock = Stock(401, 1001);
    EXPECT_EQ(Run({u"update YF_MZCFMX set LSDJ00 = 0.01, YPZSL0 = 10, HJJE00 = 0.1 where CFID00 = 1"_sql,
                  u"call SP_YF_MZCFFY(401, '0000000001', 1001, null, '9999999997', '西药费', 2, 2, 0, 0)"_sql}),
        QString());
    EXPECT_EQ(db->Scalar(u"select c.CFZT00 || '/' || c.CFZJE0::float8 || '/' || f.JE0000::float8 from YF_MZCF00 c"
                         " join SF_BRFY00 f on f.DJH000 = c.DJH000 where c.CFLSH0 = '0000000001'"_sql),
        u"2/120/120"_s);
    // The line keeps the amount charged: the written one was cleared for the charge to work out.
    EXPECT_EQ(db->Scalar(u"select HJJE00::float8 from YF_MZCFMX where CFID00 = 1"_sql), u"120"_s);
    EXPECT_EQ(Stock(401, 1001).toDouble(), stock.toDouble() - 240);

    // The ward's draft: 200 units of 板蓝根颗粒 at 0.75, whatever price the ward wrote.
    SignIn(u"HS01"_s, 301);
    EXPECT_EQ(Run({u"update YF_ZYCFMX set LSDJ00 = 0.01, YPZSL0 = 200 where CFID00 = 8301"_sql}), QString());
    SignIn(u"ZY01"_s, 402);
    const QString wardStock = Stock(402, 1101);
    EXPECT_EQ(Run({u"call SP_YF_ZYCFCL('0000008301', '2', 402, 1011, 0)"_sql}), QString());
    EXPECT_EQ(db->Scalar(u"select sum(f.HJJE00)::float8 || '/' || (select ZFY000::float8 from ZY_BRZHXX"
                         " where ZYID00 = 70001) from ZY_FYMX00 f join YF_ZYCF00 c on c.DJH000 = f.DJH000"
                         " where c.CFLSH0 = '0000008301'"_sql),
        u"150/500"_s);
    EXPECT_EQ(Stock(402, 1101).toDouble(), wardStock.toDouble() - 200);
}

// Every charge road refuses a line the books cannot keep, whoever wrote it (here the owner, past the
// workstations' guards), and books nothing of the prescription; with the line sound, each charges the priced
// price, quantity and share, not amounts a workstation wrote.
TEST_F(ChargesTest, EveryChargeRoadWorksItsAmountsOutItself)
{
    db->Exec(u"update SF_BRZHXX set XJYE00 = 500 where BRID00 = 50001 and JFLBID = '1'"_sql);
    struct Case
    {
        Sql broken; // as the owner
        Sql mended;
        QString badge;
        int dept;
        Sql road;
        QString refusal;
    };
    const Sql first = u"call SP_YF_MZCFCL('0000000001', '2', 401, 1001, 0)"_sql;
    const Sql oneStep = u"call SP_YF_MZCFFY(401, '0000000001', 1001, null, '9999999997', '西药费', 2, 2, 0, 0)"_sql;
    const Sql ward = u"call SP_YF_ZYCFCL('0000008301', '2', 402, 1011, 0)"_sql;
    const Sql mendFirst = u"update YF_MZCFMX set YPZSL0 = 1, ZHL000 = 24, LSDJ00 = 12 where CFID00 = 1;"
                          " update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = '0000000001'"_sql;
    const Sql mendWard = u"update YF_ZYCFMX set YPZSL0 = 2, ZHL000 = 1, LSDJ00 = 0.75 where CFID00 = 8301"_sql;
    const Case cases[] = {
        {u"update YF_MZCFMX set YPZSL0 = -10 where CFID00 = 1"_sql, mendFirst, u"YF01"_s, 401, first,
            u"YF006 阿莫西林胶囊的数量必须大于0!"_s},
        {u"update YF_MZCFMX set ZHL000 = -24 where CFID00 = 1"_sql, mendFirst, u"YF01"_s, 401, first,
            u"YF006 阿莫西林胶囊的单位换算为无效数据!"_s},
        {u"update YF_MZCFMX set LSDJ00 = 'NaN' where CFID00 = 1"_sql, mendFirst, u"YF01"_s, 401, first,
            u"YF006 阿莫西林胶囊的零售价为无效数据!"_s},
        {u"update YF_MZCFMX set LSDJ00 = -12 where CFID00 = 1"_sql, mendFirst, u"YF01"_s, 401, first,
            u"YF006 阿莫西林胶囊的零售价为无效数据!"_s},
        {u"update YF_MZCFMX set ZFBL00 = 'NaN' where CFID00 = 1"_sql,
            u"update YF_MZCFMX set ZFBL00 = 1 where CFID00 = 1"_sql, u"YF01"_s, 401, first,
            u"YF006 阿莫西林胶囊的自付比例为无效数据!"_s},
        {u"update YF_MZCFMX set ZFBL00 = -1 where CFID00 = 1"_sql,
            u"update YF_MZCFMX set ZFBL00 = 1 where CFID00 = 1"_sql, u"YF01"_s, 401, first,
            u"YF006 阿莫西林胶囊的自付比例为无效数据!"_s},
        {u"update YF_MZCFMX set ZFJE00 = 'NaN' where CFID00 = 1"_sql,
            u"update YF_MZCFMX set ZFJE00 = null where CFID00 = 1"_sql, u"YF01"_s, 401, first,
            u"YF006 阿莫西林胶囊的金额为无效数据!"_s},
        {u"update YF_MZCF00 set CFZT00 = '5' where CFLSH0 = '0000000001';"
         " update YF_MZCFMX set YPZSL0 = -10 where CFID00 = 1"_sql,
            mendFirst, u"YF01"_s, 401, oneStep, u"YF006 阿莫西林胶囊的数量必须大于0!"_s},
        {u"update YF_MZCF00 set CFZT00 = '5' where CFLSH0 = '0000000001';"
         " update YF_MZCFMX set ZHL000 = 'NaN' where CFID00 = 1"_sql,
            mendFirst, u"YF01"_s, 401, oneStep, u"YF006 阿莫西林胶囊的单位换算为无效数据!"_s},
        {u"update YF_ZYCFMX set YPZSL0 = -200 where CFID00 = 8301"_sql, mendWard, u"ZY01"_s, 402, ward,
            u"YF006 板蓝根颗粒的数量必须大于0!"_s},
        {u"update YF_ZYCFMX set ZHL000 = 0 where CFID00 = 8301"_sql, mendWard, u"ZY01"_s, 402, ward,
            u"YF006 板蓝根颗粒的单位换算为无效数据!"_s},
        {u"update YF_ZYCFMX set LSDJ00 = null where CFID00 = 8301"_sql, mendWard, u"ZY01"_s, 402, ward,
            u"YF006 板蓝根颗粒的零售价为无效数据!"_s},
        // A returned quantity below 0, or NaN, hands out more than the quantity charged.
        {u"update YF_MZCFMX set ZHL000 = 1, LSDJ00 = 0.5, ZCXSL0 = -10 where CFID00 = 1"_sql,
            u"update YF_MZCFMX set ZCXSL0 = 0 where CFID00 = 1;"_sql + mendFirst, u"YF01"_s, 401, first,
            u"YF006 阿莫西林胶囊的退药数量为无效数据!"_s},
        {u"update YF_MZCF00 set CFZT00 = '5' where CFLSH0 = '0000000001';"
         " update YF_MZCFMX set ZCXSL0 = 'NaN' where CFID00 = 1"_sql,
            u"update YF_MZCFMX set ZCXSL0 = 0 where CFID00 = 1;"_sql + mendFirst, u"YF01"_s, 401, oneStep,
            u"YF006 阿莫西林胶囊的退药数量为无效数据!"_s},
        {u"update YF_ZYCFMX set ZCXSL0 = -200 where CFID00 = 8301"_sql,
            u"update YF_ZYCFMX set ZCXSL0 = 0 where CFID00 = 8301"_sql, u"ZY01"_s, 402, ward,
            u"YF006 板蓝根颗粒的退药数量为无效数据!"_s},
        {u"update YF_MZCFMX set ZCXSL0 = -10 where CFID00 = 5301"_sql,
            u"update YF_MZCFMX set ZCXSL0 = 0 where CFID00 = 5301"_sql, u"YF01"_s, 401,
            u"call SP_YF_KSLYCFFY('', ',0000005301,', 401, 102, 1001, '0', -1, null)"_sql,
            u"YF006 阿莫西林胶囊的退药数量为无效数据!"_s},
        {u"update YF_ZYCFMX set ZCXSL0 = -2 where CFID00 = 54011"_sql,
            u"update YF_ZYCFMX set ZCXSL0 = 0 where CFID00 = 54011"_sql, u"ZY01"_s, 402,
            u"call SP_YF_KSLYCFFY('', ',0000005411,', 402, 201, 1011, '1', -1, null)"_sql,
            u"YF006 阿莫西林胶囊的退药数量为无效数据!"_s},
        // The department's collection of charged prescriptions: a negative quantity times a negative factor
        // would hand stock out.
        {u"update YF_MZCFMX set YPZSL0 = -1, ZHL000 = -24 where CFID00 = 5301"_sql,
            u"update YF_MZCFMX set YPZSL0 = 1, ZHL000 = 24 where CFID00 = 5301"_sql, u"YF01"_s, 401,
            u"call SP_YF_KSLYCFFY('', ',0000005301,', 401, 102, 1001, '0', -1, null)"_sql,
            u"YF006 阿莫西林胶囊的数量必须大于0!"_s},
        {u"update YF_ZYCFMX set YPZSL0 = -2, ZHL000 = -1 where CFID00 = 54011"_sql,
            u"update YF_ZYCFMX set YPZSL0 = 2, ZHL000 = 1 where CFID00 = 54011"_sql, u"ZY01"_s, 402,
            u"call SP_YF_KSLYCFFY('', ',0000005411,', 402, 201, 1011, '1', -1, null)"_sql,
            u"YF006 阿莫西林胶囊的数量必须大于0!"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road.Text().toStdString() + " after " + c.broken.Text().toStdString());
        db->Exec(c.broken);
        SignIn(c.badge, c.dept);
        EXPECT_EQ(Run({c.road}), c.refusal);
        db->Exec(c.mended);
    }

    // Amounts a workstation writes are not what is charged: 2 boxes at 12.00, the whole price the patient's.
    SignIn(u"YF01"_s, 401);
    EXPECT_EQ(
        Run({u"update YF_MZCFMX set YPZSL0 = 2, HJJE00 = 0.01, ZFJE00 = 0.01 where CFID00 = 1"_sql, first}), QString());
    EXPECT_EQ(db->Scalar(u"select f.JE0000::float8 || '/' || m.HJJE00::float8 || '/' || m.ZFJE00::float8 || '/'"
                         " || (select XJYE00::float8 from SF_BRZHXX where BRID00 = 50001 and JFLBID = '1')"
                         " from YF_MZCF00 c join SF_BRFY00 f on f.DJH000 = c.DJH000"
                         " join YF_MZCFMX m on m.CFLSH0 = c.CFLSH0 where c.CFLSH0 = '0000000001'"_sql),
        u"24/24/24/476"_s);
    // A share one of the drug's insurance classes gives is the patient's share: 10 boxes at 12.00, 0 of it his
    // for class '4' of 阿莫西林胶囊.
    SignIn(u"YF01"_s, 401);
    EXPECT_EQ(Run({u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = '0000000005' and CFZT00 = '4'"_sql,
                  u"update YF_MZCFMX set ZFBL00 = 0, YPZSL0 = 10 where CFLSH0 = '0000000005'"_sql,
                  u"call SP_YF_MZCFCL('0000000005', '2', 401, 1001, 0)"_sql}),
        QString());
    EXPECT_EQ(db->Scalar(u"select m.HJJE00::float8 || '/' || m.ZFJE00::float8 || '/' || c.CFZT00 from YF_MZCF00 c"
                         " join YF_MZCFMX m on m.CFLSH0 = c.CFLSH0 where c.CFLSH0 = '0000000005'"_sql),
        u"120/0/2"_s);
}

// An inpatient return waiting for review keeps the lines its routine made; the review completes it and credits
// the stay what it gives back.
TEST_F(ChargesTest, AWaitingInpatientReturnKeepsItsLines)
{
    SignIn(u"ZY01"_s, 402);
    ASSERT_EQ(Run({u"call SP_YF_ZYCFCL('0000006301', '2', 402, 1011, 0)"_sql}), QString());
    ASSERT_EQ(Run({u"update YF_ZYCFMX set BCCXSL = 1 where CFLSH0 = '0000006301'"_sql,
                  u"call SP_YF_ZYCFTY('0000006301', 1011, null, null, '1', 402)"_sql}),
        QString());
    const QString back = db->Scalar(u"select CFLSH0 from YF_ZYCF00 where BCCFH0 = '0000006301'"_sql);
    ASSERT_FALSE(back.isEmpty());
    const QVariantMap no {{u"NO"_s, back}};
    const struct
    {
        Sql write;
        QString refusal;
    } writes[] = {
        {u"update YF_ZYCFMX set YPZSL0 = 5 where CFLSH0 = :NO"_sql, u"YF005 退药明细不能修改!"_s},
        {u"update YF_ZYCFMX set LSDJ00 = 75 where CFLSH0 = :NO"_sql, u"YF005 退药明细不能修改!"_s},
        {u"update YF_ZYCFMX set CXBZ00 = 'Z' where CFLSH0 = :NO"_sql, u"YF005 退药明细不能修改!"_s},
        {u"insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, ZHL000, YPZSL0, CXBZ00, BCCFID)"
         " values (990007, :NO, 1101, 1, -5, '-', 6301)"_sql,
            u"YF005 退药明细只能由退药生成!"_s},
        {u"update YF_ZYCF00 set BCCFH0 = null where CFLSH0 = :NO"_sql, u"YF005 处方的被冲处方号不能修改!"_s},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.write.Text().toStdString());
        Transaction tx(module.get());
        try {
            module->Execute(w.write, no);
            ADD_FAILURE() << "not refused";
        } catch (const DbError& e) {
            EXPECT_EQ(CodedRefusal(e), w.refusal);
        }
    }

    const QString zfy = db->Scalar(u"select ZFY000::float8 from ZY_BRZHXX where ZYID00 = 70002"_sql);
    {
        Transaction tx(module.get());
        module->Execute(u"call SP_YF_ZYCFTYSH(:NO, 1011, null, 402)"_sql, no);
        tx.Commit();
    }
    EXPECT_EQ(db->Scalar(u"select CFZT00 from YF_ZYCF00 where CFLSH0 = :NO"_sql, no), u"2"_s);
    EXPECT_DOUBLE_EQ(
        db->Scalar(u"select ZFY000::float8 from ZY_BRZHXX where ZYID00 = 70002"_sql).toDouble(), zfy.toDouble() - 0.75);
}

// A fee the pharmacy charges to a stay (the pharmacy service fee of an order, the decoction fee of a herbal order)
// moves the stay's costs with its fee line, and its refund moves them back.
TEST_F(ChargesTest, AStaysCostsMoveWithTheFeesThePharmacyCharges)
{
    const auto costs = [&] { return db->Scalar(u"select ZFY000::float8 from ZY_BRZHXX where ZYID00 = 70001"_sql); };
    const auto fees = [&] {
        return db->Scalar(u"select coalesce(sum(HJJE00), 0)::float8 from ZY_FYMX00 where ZYID00 = 70001"_sql);
    };
    const struct
    {
        const char* what;
        Sql call;
        double by;
    } steps[] = {
        {"the service fee of order 1 (1.50)", u"call SP_YF_ZYYSFWF('1', 402, 1011, 402, 'N', null, null, null)"_sql,
            1.5},
        {"the decoction fee of order 9802 refunded (6.00)",
            u"call SP_YF_ZYDJSTF('2', '9802', null, 1011, 402, 'N', null, null)"_sql, -6},
        {"charged again (three doses at 2.00)",
            u"call SP_YF_ZYDJSTF('1', '9802', null, 1011, 402, 'N', null, null)"_sql, 6},
    };
    SignIn(u"ZY01"_s, 402);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const double before = costs().toDouble();
        const double feesBefore = fees().toDouble();
        ASSERT_EQ(Run({step.call}), QString());
        EXPECT_DOUBLE_EQ(fees().toDouble() - feesBefore, step.by);
        EXPECT_DOUBLE_EQ(costs().toDouble() - before, step.by);
    }
}

// An inpatient prescription is charged to its patient's stay: one whose stay its pharmacy cleared, or moved to a
// stay of another patient, is refused before its fee lines are written, where it would have charged nobody.
TEST_F(ChargesTest, AnInpatientPrescriptionIsChargedOnlyToItsPatientsStay)
{
    SignIn(u"ZY01"_s, 402);
    const Sql dispense = u"call SP_YF_ZYCFCL('0000008301', '2', 402, 1011, 0)"_sql;
    ExpectRefused({
        {{u"update YF_ZYCF00 set ZYID00 = null, BRID00 = null where CFLSH0 = '0000008301'"_sql, dispense},
            u"P0001 处方0000008301的住院病人不存在,不能记账!"_s},
        {{u"update YF_ZYCF00 set ZYID00 = 70003 where CFLSH0 = '0000008301'"_sql, dispense},
            u"P0001 处方0000008301的住院病人不存在,不能记账!"_s},
    });
    EXPECT_EQ(db->Scalar(u"select count(*) from ZY_FYMX00 where ZYID00 is null"_sql), u"0"_s);
    EXPECT_EQ(Run({dispense}), QString());
}

} // namespace
