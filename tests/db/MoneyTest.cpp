// Money moves only for what is owed, by whom it concerns, with who did it. Each case works as the module's
// role, signed in as one person for one department, as an attacker at a workstation would: a card credit
// only for what the patient's prescriptions lack, by an operator of an outpatient pharmacy, recorded with
// him; charge rows only by the routines; a draft line charged at its drug's price; a return refunded for
// what it gives back.

#include "Books.h"
#include "Database.h"
#include "Refusal.h"
#include "SessionSignIn.h"
#include "TableSnapshot.h"
#include "TestDatabase.h"
#include "UserMessage.h"
#include "WorkstationTest.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class MoneyTest : public WorkstationTest
{
protected:
    // The balances, card credits, charges and payment parts, and the outpatient stock.
    QString Books() const
    {
        return Snapshot(*db,
            {{u"SF_BRZHXX"_sql}, {u"SF_YKTZF0"_sql}, {u"SF_BRFY00"_sql}, {u"SF_DJZFFS"_sql}, {u"SF_FYMX00"_sql},
                {u"YF_YPKCXX"_sql}, {u"YF_MZCF00"_sql, u"concat_ws(':', CFLSH0, CFZT00)"_sql}});
    }
    QString Balance(int patient) const
    {
        return db->Scalar(
            u"select XJYE00::float8 from SF_BRZHXX where BRID00 = :B and JFLBID = '1'"_sql, {{u"B"_s, patient}});
    }
};

// A credit the caller makes up is refused whoever signed in: another department's operator, an amount
// above what the patient's prescriptions lack, a number too long; the module writes no charge row itself.
// The card's payment of what a priced prescription lacks is credited, with its operator and pharmacy.
TEST_F(MoneyTest, ACardCreditIsOnlyForWhatThePrescriptionsLackByAnOutpatientPharmacist)
{
    const QString before = Books();
    SignIn(u"YK01"_s, 501);
    const std::pair<QList<Sql>, QString> byTheStore[] = {
        {{u"call yf_lock_patient_account(50002)"_sql,
             u"call yf_credit_prepaid_payment(50002, 999999999, 'ANY-NUMBER-1', '0000002802*', null, null, '2')"_sql},
            u"YF004 操作员不属于门诊药房,不能记账!"_s},
        {{u"call yf_lock_patient_account(50002)"_sql,
             u"call yf_credit_prepaid_payment(50002, 999999999, 'ANY-NUMBER-2', '0000002802*', 501, 1021, '2')"_sql},
            u"YF004 操作员1021不属于门诊药房,不能记账!"_s},
        {{u"call yf_credit_prepaid_payment(50002, 1, repeat('N', 100), '0000002802*', 501, 1021, '2')"_sql},
            u"P0001 一卡通支付流水号过长!"_s},
        {{u"insert into SF_BRFY00 (BRID00, DJH000, JE0000) values (50001, 'X', -1000)"_sql},
            u"42501 permission denied for table sf_brfy00"_s},
        {{u"insert into SF_DJZFFS (DJH000, DJLX00, BRID00, ZFJE00) values ('X', '1', 50001, -1000)"_sql},
            u"42501 permission denied for table sf_djzffs"_s},
    };
    for (const auto& [statements, refusal] : byTheStore) {
        SCOPED_TRACE(statements.last().Text().toStdString());
        EXPECT_EQ(Run(statements), refusal);
    }
    // The credit names the run it pays for: a call without the run, the pharmacy and the operator is none.
    EXPECT_TRUE(
        Run({u"call yf_credit_prepaid_payment(50002, 999999999, 'ANY-NUMBER-0')"_sql}).contains(u"does not exist"_s));
    EXPECT_EQ(Books(), before);

    // 0000000001 of 50001 owes 12.00 at 401; the account holds 10.00: the card may pay 2.00.
    SignIn(u"YF01"_s, 401);
    const Sql lockAccount = u"call yf_lock_patient_account(50001)"_sql;
    const std::pair<QList<Sql>, QString> byThePharmacy[] = {
        {{u"call yf_lock_patient_account(50002)"_sql,
             u"call yf_credit_prepaid_payment(50002, 999999999, 'ANY-NUMBER-3', '', 401, 1001, '2')"_sql},
            u"P0001 一卡通支付金额999999999.00超过病人未付金额0.00,不能入账!"_s},
        {{lockAccount, u"call yf_credit_prepaid_payment(50001, 2.01, 'N-201', '0000000001*', 401, 1001, '2')"_sql},
            u"P0001 一卡通支付金额2.01超过病人未付金额2.00,不能入账!"_s},
        {{lockAccount, u"call yf_credit_prepaid_payment(50001, 2, 'N-OTHER', '0000000001*', 401, 1011, '2')"_sql},
            u"YF004 操作员1011不属于门诊药房,不能记账!"_s},
        {{lockAccount, u"call yf_credit_prepaid_payment(50001, 2, 'N-ELSEWHERE', '0000000001*', 402, 1001, '2')"_sql},
            u"YF004 操作员1001不属于门诊药房,不能记账!"_s},
    };
    for (const auto& [statements, refusal] : byThePharmacy) {
        SCOPED_TRACE(statements.last().Text().toStdString());
        EXPECT_EQ(Run(statements), refusal);
    }
    EXPECT_EQ(Books(), before);

    EXPECT_EQ(Run({u"call yf_lock_patient_account(50001)"_sql,
                  u"call yf_credit_prepaid_payment(50001, 2, 'N-200', '0000000001*', 401, 1001, '2')"_sql}),
        QString());
    EXPECT_EQ(Balance(50001), u"12"_s);
    EXPECT_EQ(db->Scalar(u"select BRID00 || ':' || JE0000::float8 || ':' || CZY000 || ':' || YFBMBH from SF_YKTZF0 "
                         "where ZFLSH0 = 'N-200'"_sql),
        u"50001:2:1001:401"_s);
    // Nothing is lacking any more.
    EXPECT_EQ(Run({u"call yf_lock_patient_account(50001)"_sql,
                  u"call yf_credit_prepaid_payment(50001, 0.01, 'N-001', '0000000001*', 401, 1001, '2')"_sql}),
        u"P0001 一卡通支付金额0.01超过病人未付金额0.00,不能入账!"_s);
    EXPECT_EQ(Balance(50001), u"12"_s);

    // A lack of a fifth of a cent is paid with a whole cent, and with no more.
    db->Exec(u"update SF_BRZHXX set XJYE00 = 11.998 where BRID00 = 50001 and JFLBID = '1'"_sql);
    EXPECT_EQ(Run({u"call yf_lock_patient_account(50001)"_sql,
                  u"call yf_credit_prepaid_payment(50001, 0.02, 'N-002', '0000000001*', 401, 1001, '2')"_sql}),
        u"P0001 一卡通支付金额0.02超过病人未付金额0.01,不能入账!"_s);
    EXPECT_EQ(Run({u"call yf_lock_patient_account(50001)"_sql,
                  u"call yf_credit_prepaid_payment(50001, 0.01, 'N-0001', '0000000001*', 401, 1001, '2')"_sql}),
        QString());
    EXPECT_EQ(Balance(50001), u"12.008"_s);
}

// A draft line's price and amounts are what its drug's price gives for its unit, whatever the workstation
// wrote: a share written as 0 or a price of 0.01 a box charges what was priced, or is refused for the
// balance with nothing moved. A price change after the line was priced keeps its price.
TEST_F(MoneyTest, ADraftLineIsChargedAtItsDrugsPrice)
{
    SignIn(u"YF01"_s, 401);
    // Priced at 12.00 a box; the drug's price changes after; the line keeps its price, not its share.
    db->Exec(u"update BM_YD0000 set LSJ000 = 24 where YPNM00 = 1001"_sql);
    EXPECT_EQ(Run({u"update YF_MZCFMX set ZFJE00 = 0, YPZSL0 = 10 where CFLSH0 = '0000000005'"_sql}), QString());
    db->Exec(u"update BM_YD0000 set LSJ000 = 12 where YPNM00 = 1001"_sql);
    EXPECT_EQ(Run({u"update YF_MZCFMX set YPNM00 = 1003, LSDJ00 = 0.01, HJJE00 = null, ZFJE00 = null, YPZSL0 = 2, "
                   "ZHL000 = 10 where CFLSH0 = '0000000001'"_sql}),
        QString());
    EXPECT_EQ(db->Scalar(u"select string_agg(CFLSH0 || ':' || LSDJ00::float8 || ':' || nvl(ZFJE00, -1), ',' order by "
                         "CFLSH0) from YF_MZCFMX where CFLSH0 in ('0000000001', '0000000005')"_sql),
        u"0000000001:25:-1,0000000005:12:-1"_s);

    struct Case
    {
        QString no;
        QString charged; // charge / account after / the drug's stock after, in dose units
    };
    const Case cases[] = {{u"0000000005"_s, u"120/380/240"_s}, {u"0000000001"_s, u"50/330/0"_s}};
    // 50001 holds 10.00: 10 boxes at 12.00 and 2 boxes of morphine at 25.00 are refused, nothing moved.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.no.toStdString());
        Transaction tx(module.get());
        try {
            module->Execute(u"call SP_YF_MZCFCL(:NO, '2', 401, 1001)"_sql, {{u"NO"_s, c.no}});
            ADD_FAILURE() << "not refused";
        } catch (const DbError& e) {
            EXPECT_EQ(CodedRefusal(e), u"P0001 病人账户余额不足,处方"_s + c.no + u"无法记账!"_s);
        }
    }

    // With the money there, each charges what was priced.
    db->Exec(u"update SF_BRZHXX set XJYE00 = 500 where BRID00 = 50001 and JFLBID = '1'"_sql);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.no.toStdString());
        {
            Transaction tx(module.get());
            module->Execute(u"call SP_YF_MZCFCL(:NO, '2', 401, 1001)"_sql, {{u"NO"_s, c.no}});
            tx.Commit();
        }
        EXPECT_EQ(db->Scalar(u"select (select f.JE0000::float8 from SF_BRFY00 f join YF_MZCF00 c on c.DJH000 = "
                             "f.DJH000 where c.CFLSH0 = :NO) || '/' || (select XJYE00::float8 from SF_BRZHXX where "
                             "BRID00 = 50001 and JFLBID = '1') || '/' || (select YKKCSL::float8 from YF_YPKCXX where "
                             "YFBMBH = 401 and YPNM00 = (select YPNM00 from YF_MZCFMX where CFLSH0 = :NO))"_sql,
                      {{u"NO"_s, c.no}}),
            c.charged);
    }
}

// A return waiting for review keeps the lines its routine made: its review gives back and refunds for the
// same quantity. The quantity a return takes is capped by what was dispensed less what came back before.
TEST_F(MoneyTest, AReturnRefundsWhatComesBack)
{
    SignIn(u"YF01"_s, 401);
    const Sql sourceBack = u"select ZCXSL0::float8 from YF_MZCFMX where CFLSH0 = '0000002802'"_sql;
    EXPECT_EQ(Run({u"update YF_MZCFMX set BCCXSL = 3 where CFLSH0 = '0000002802'"_sql,
                  u"call SP_YF_MZCFTY('0000002802', 1001, null, null, '1', 401)"_sql}),
        u"P0001 冲销数量大于剩余数量,请重新输入!"_s);

    EXPECT_EQ(Run({u"update YF_MZCFMX set BCCXSL = 2 where CFLSH0 = '0000002802'"_sql,
                  u"call SP_YF_MZCFTY('0000002802', 1001, null, null, '1', 401)"_sql}),
        QString());
    const QString back = db->Scalar(u"select CFLSH0 from YF_MZCF00 where BCCFH0 = '0000002802'"_sql);
    ASSERT_FALSE(back.isEmpty());
    const struct
    {
        Sql write;
        QString refusal;
    } writes[] = {
        {u"update YF_MZCFMX set YPZSL0 = -1 where CFLSH0 = :NO"_sql, u"YF003 单据已经确认,不能修改!"_s},
        {u"update YF_MZCFMX set ZFJE00 = -99 where CFLSH0 = :NO"_sql, u"YF003 单据已经确认,不能修改!"_s},
        {u"delete from YF_MZCFMX where CFLSH0 = :NO"_sql, u"YF003 单据已经确认,不能删除!"_s},
        {u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPZSL0, CXBZ00, BCCFID)"
         " values (990001, :NO, 1101, -5, :CXBZ00, 2802)"_sql,
            u"YF003 单据已经确认,不能修改!"_s},
        {u"update YF_MZCF00 set CFZJE0 = -1 where CFLSH0 = :NO"_sql, u"YF003 单据已经确认,不能修改!"_s},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.write.Text().toStdString());
        Transaction tx(module.get());
        try {
            module->Execute(w.write, {{u"NO"_s, back}, {u"CXBZ00"_s, u"-"_s}});
            ADD_FAILURE() << "not refused";
        } catch (const DbError& e) {
            EXPECT_EQ(CodedRefusal(e), w.refusal);
        }
    }

    {
        Transaction tx(module.get());
        module->Execute(u"call SP_YF_MZCFTYSH(:NO, 1001, null, 401)"_sql, {{u"NO"_s, back}});
        tx.Commit();
    }
    EXPECT_EQ(db->Scalar(sourceBack), u"2"_s);
    EXPECT_EQ(db->Scalar(u"select (select sum(f.JE0000)::float8 from SF_BRFY00 f join YF_MZCF00 c on c.DJH000 = "
                         "f.DJH000 where c.CFLSH0 = :NO) || '/' || (select sum(YPZSL0)::float8 from YF_MZCFMX where "
                         "CFLSH0 = :NO)"_sql,
                  {{u"NO"_s, back}}),
        u"-30/-2"_s);
}

// The one card gets back at most what it paid, in whole cents: of a card part of 1.847 it gets 1.84 (rounded,
// 1.85 would be more than it paid), and the account the rest with the fraction. The card refund the review then
// records is the card's part of the return's document.
TEST_F(MoneyTest, ACardIsGivenBackAtMostWhatItPaidCutToTheCent)
{
    // 0000002802 of 陈二: 2 boxes, own share 3.694, paid 1.847 by the card YKT50002 and 1.847 in cash.
    db->Exec("update YF_MZCFMX set ZFJE00 = 3.694 where CFLSH0 = '0000002802';"
             " update SF_BRFY00 set JE0000 = 3.694 where DJH000 = 'SF0000002802';"
             " update SF_DJZFFS set ZFJE00 = 1.847, MSTZF0 = case when DJLX00 = '2' then 1.847 else 0 end"
             " where DJH000 = 'SF0000002802'"_sql);
    const ::Books books(*db);
    SignIn(u"YF01"_s, 401);
    ASSERT_EQ(Run({u"update YF_MZCFMX set BCCXSL = 2 where CFLSH0 = '0000002802'"_sql,
                  u"call SP_YF_MZCFTY('0000002802', 1001, null, null, '1', 401)"_sql}),
        QString());
    const QString back = db->Scalar(u"select CFLSH0 from YF_MZCF00 where BCCFH0 = '0000002802'"_sql);
    ASSERT_FALSE(back.isEmpty());
    const Sql parts = u"select string_agg(z.DJLX00 || ':' || z.ZFJE00::float8 || ':' || z.MSTZF0::float8, ',' order by"
                      " z.DJLX00) from SF_DJZFFS z join YF_MZCF00 r on r.DJH000 = z.DJH000 where r.CFLSH0 = :NO"_sql;
    EXPECT_EQ(db->Scalar(parts, {{u"NO"_s, back}}), u"1:-1.854:0,2:-1.84:-1.84"_s);
    EXPECT_EQ(RunAll({{u"select yf_return_refund_ask(:NO, 1001, 401) from dual"_sql, {{u"NO"_s, back}}}}), QString());
    EXPECT_EQ(
        db->Scalar(u"select string_agg(YKTID0 || ':' || JE0000::float8, ',') from YF_MZTYTF where CFLSH0 = :NO"_sql,
            {{u"NO"_s, back}}),
        u"YKT50002:1.84"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

// A ward's request is written unbilled and billed later; a run that hands one out still unbilled charges it to its
// stay first, at its price, as an entered inpatient prescription is charged when it is dispensed: the ward's oral
// dispensing and the unit-dose run alike. Handed out unbilled, the stock would leave charged to nobody.
TEST_F(MoneyTest, AWardRequestHandedOutUnbilledIsChargedToItsStay)
{
    const struct
    {
        const char* run;
        Sql fixture;
        Sql call;
    } cases[] = {
        {"ward oral dispensing", u"update YF_YZYPSQ set FYBZ00 = '1' where YPQLPC = 99000001"_sql,
            u"call SP_YF_BQYZFY('', 402, 301, 0, '', '1', 1011, -1, null, null)"_sql},
        {"unit-dose run",
            u"insert into YF_ZYFYJL (ID0000, CKDH00, YZID00, BQBMBH, CZY000, ZYID00, YPQLPC, DQKS00)"
            " values (990001, '99000801', 1, 301, 1011, 70001, 99000001, 201)"_sql,
            u"call SP_YF_BQFY00(990001, 70001, 402, 301, null, 1011, 402, 'N', null, null, null)"_sql},
    };
    // 杨三's request of ward 301 as the ward writes it: a copy of his billed request 1, not billed yet.
    const Sql unbilled = u"create temp table UNBILLED as select * from YF_YZYPSQ where YPQLPC = 1;"
                         " update UNBILLED set YPQLPC = 99000001, QLZT00 = '0', FYBZ00 = '0', DJH000 = null;"
                         " insert into YF_YZYPSQ select * from UNBILLED"_sql;
    const Sql costs = u"select ZFY000::float8 from ZY_BRZHXX where ZYID00 = 70001"_sql;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        Afresh();
        db->Exec(unbilled);
        db->Exec(c.fixture);
        const double before = db->Scalar(costs).toDouble();
        const double amount
            = db->Scalar(u"select round(YPZSL0 * LSDJ00, 2)::float8 from YF_YZYPSQ where YPQLPC = 99000001"_sql)
                  .toDouble();
        ASSERT_GT(amount, 0);
        const ::Books books(*db);
        SignIn(u"ZY01"_s, 402);
        ASSERT_EQ(Run({c.call}), QString());
        EXPECT_EQ(db->Scalar(u"select QLZT00 from YF_YZYPSQ where YPQLPC = 99000001"_sql), u"2"_s);
        EXPECT_EQ(db->Scalar(u"select string_agg(HJJE00::float8::text, ',') from ZY_FYMX00 where DJID00 = 99000001"
                             " and ZYID00 = 70001"_sql),
            QString::number(amount));
        EXPECT_DOUBLE_EQ(db->Scalar(costs).toDouble(), before + amount);
        EXPECT_EQ(BooksReport(books), QString());
    }
}

// A request that cannot be charged is its patient's refusal, not the ward's: 周五 left hospital and his stay has no
// account, so his unbilled line stays open and is named, while 杨三's marked line is handed out.
TEST_F(MoneyTest, AWardRequestThatCannotBeChargedLeavesItsPatientOpen)
{
    db->Exec(u"update YF_YZYPSQ set FYBZ00 = '1' where YPQLPC in (1, 4)"_sql);
    db->Exec(u"call SP_YF_KCBD00(402, 1001, 1000, null, 'P', 'FIXTURE', null, 0, 'test')"_sql);
    const ::Books books(*db);
    SignIn(u"ZY01"_s, 402);
    const QString said = Call(u"SP_YF_BQYZFY"_s,
        {{u"P_YPNM00"_s, QString()}, {u"P_YFBMBH"_s, 402}, {u"P_BQBMBH"_s, 301}, {u"P_ZYID00"_s, 0},
            {u"P_CLBZ00"_s, QString()}, {u"P_HZBZ00"_s, u"1"_s}, {u"P_CZYBH0"_s, 1011}, {u"P_LYRBH0"_s, -1}},
        u"P_MESSAGE"_s);
    EXPECT_TRUE(said.contains(u"周五(住院账户不存在,不能记账)"_s)) << said.toStdString();
    EXPECT_EQ(db->Scalar(u"select string_agg(YPQLPC || ':' || QLZT00, ',' order by YPQLPC) from YF_YZYPSQ"
                         " where YPQLPC in (1, 4)"_sql),
        u"1:2,4:0"_s);
    EXPECT_EQ(db->Scalar(u"select count(*) from ZY_FYMX00 where DJID00 = 4 and ZYID00 = 70003"_sql), u"0"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

} // namespace
