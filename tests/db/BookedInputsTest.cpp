// What a booking reads is what the hospital decided, whoever wrote the row. As the module's role on the demo: a
// ward's request is handed out and charged at the drug register's price for its unit, or the run refuses the
// patient in words; a charge to a stay needs the stay's account; a document is found by its exact number, so a
// second header with a blank books nothing of the first; and what the store issued arrives in dose units exactly.

#include "Books.h"
#include "WorkstationTest.h"

using namespace Qt::StringLiterals;

namespace booked_inputs {

class BookedInputs : public WorkstationTest
{
protected:
    double Stock(int dept, int drug) const
    {
        return db
            ->Scalar(
                u"select YKKCSL from YF_YPKCXX where YFBMBH = :B and YPNM00 = :D"_sql, {{u"B"_s, dept}, {u"D"_s, drug}})
            .toDouble();
    }
    QString Costs(int stay) const
    {
        return db->Scalar(u"select ZFY000::float8 from ZY_BRZHXX where ZYID00 = :Z"_sql, {{u"Z"_s, stay}});
    }
    QString State(int line) const
    {
        return db->Scalar(u"select QLZT00 from YF_YZYPSQ where YPQLPC = :Q"_sql, {{u"Q"_s, line}});
    }
    // The nurse of ward 301 asks 402 for an oral line of stay 70001, marked for the dispensing window.
    QString Request(int line, int drug, const QString& unit, double factor, double quantity, double price)
    {
        SignIn(u"HS01"_s, 301);
        return RunAll(
            {{u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00,"
              " YZMXID, YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, LSDJ00, YPZSL0, QLDW00, ZHL000, HZBZ00,"
              " QLZT00, CXBZ00, THBZ00, FYBZ00) values (:Q, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 402,"
              " :Q, :Q, to_char(sysdate(), 'yyyymmdd'), '1', '0', :D, 'x', :P, :N, :U, :F, 1, '0', 'Z', '0',"
              " '1')"_sql,
                {{u"Q"_s, line}, {u"D"_s, drug}, {u"P"_s, price}, {u"N"_s, quantity}, {u"U"_s, unit},
                    {u"F"_s, factor}}}});
    }
    // The oral run of 402 over ward 301's stay 70001 for the drug: the patients it left undispensed.
    QString OralRun(int drug)
    {
        SignIn(u"ZY01"_s, 402);
        return Call(u"SP_YF_BQYZFY"_s,
            {{u"P_YPNM00"_s, QString::number(drug)}, {u"P_YFBMBH"_s, 402}, {u"P_BQBMBH"_s, 301}, {u"P_ZYID00"_s, 70001},
                {u"P_CLBZ00"_s, QString()}, {u"P_HZBZ00"_s, u"1"_s}, {u"P_CZYBH0"_s, 1011}, {u"P_LYRBH0"_s, 1011},
                {u"P_CKDH00"_s, QVariant()}, {u"P_MESSAGE"_s, QVariant()}},
            u"P_MESSAGE"_s);
    }
    // The unit-dose run of 402 puts the line of stay 70001 on a sheet of ward 301: its refusal, "" when it went.
    QString UnitDoseRun(int run, int line)
    {
        SignIn(u"ZY01"_s, 402);
        EXPECT_EQ(RunAll({{u"insert into YF_ZYFYJL (ID0000, CKDH00, YZID00, BQBMBH, CZY000, ZYID00, YPQLPC, DQKS00)"
                           " values (:R, :CK, :Q, 301, 1011, 70001, :Q, 201)"_sql,
                      {{u"R"_s, run}, {u"CK"_s, QString::number(99000000 + run)}, {u"Q"_s, line}}}}),
            QString());
        return Call(u"SP_YF_BQFY00"_s,
            {{u"PBCFYID"_s, run}, {u"PZYID00"_s, 70001}, {u"PYFBMBH"_s, 402}, {u"PBQBMBH"_s, 301},
                {u"PLYRBH0"_s, QVariant()}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s},
                {u"PZXCGBZ"_s, QVariant()}, {u"PTSXX00"_s, QVariant()}, {u"PXXXX00"_s, QVariant()}},
            u"PTSXX00"_s);
    }
};

// A request the ward wrote at a price or in a unit the register does not give its drug is neither handed out nor
// charged, by the oral run or the unit-dose run: the patient is named with the reason and his line stays open.
// 6 boxes of 24 capsules at a capsule's price would hand out 72.00 and charge 3.00; 2 vials at 0 charge nothing.
TEST_F(BookedInputs, AWardRunRefusesAPriceOrUnitTheRegisterDoesNotGive)
{
    const struct
    {
        const char* what;
        int drug;
        const char* unit;
        double factor, quantity, price;
        QString reason;
    } cases[] = {
        {"boxes at a capsule's price", 1001, "盒", 24, 6, 0.5, u"阿莫西林胶囊的单价0.5与药品字典不符"_s},
        {"vials at no price", 1002, "支", 1, 2, 0, u"注射用头孢呋辛钠的单价0与药品字典不符"_s},
        {"a strip of ten capsules", 1001, "板", 10, 1, 5, u"阿莫西林胶囊的单位换算10与药品字典不符"_s},
        {"a box of a granule's six bags", 1101, "盒", 6, 1, 4.5, u"板蓝根颗粒的单位换算6与药品字典不符"_s},
        {"capsules at a box's price", 1001, "粒", 1, 3, 12, u"阿莫西林胶囊的单价12与药品字典不符"_s},
    };
    int line = 9901001;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool unitDose : {false, true}) {
            SCOPED_TRACE(unitDose ? "unit-dose run" : "oral run");
            Afresh();
            ASSERT_EQ(Request(++line, c.drug, QString::fromUtf8(c.unit), c.factor, c.quantity, c.price), QString());
            const double stock = Stock(402, c.drug);
            const QString costs = Costs(70001);
            const Books books(*db);
            if (unitDose)
                EXPECT_EQ(UnitDoseRun(line, line), c.reason + u",不能发药"_s);
            else
                EXPECT_EQ(OralRun(c.drug), u"N01床杨三(%1,不能发药),"_s.arg(c.reason));
            EXPECT_EQ(State(line), u"0"_s);
            EXPECT_EQ(Stock(402, c.drug), stock);
            EXPECT_EQ(Costs(70001), costs);
            EXPECT_EQ(books.Booked(), QString());
        }
    }
}

// The same requests at the register's price for their unit are handed out and charged what left, by either run.
TEST_F(BookedInputs, AWardRunAtTheRegistersPriceHandsOutAndCharges)
{
    const struct
    {
        const char* what;
        int drug;
        const char* unit;
        double factor, quantity, price, doses, charged;
    } cases[] = {
        {"boxes of capsules", 1001, "盒", 24, 6, 12, 144, 72},
        {"a strip of capsules", 1001, "板", 12, 1, 6, 12, 6},
        {"vials", 1002, "支", 1, 2, 8.5, 2, 17},
        {"bags of granules", 1101, "袋", 1, 3, 0.75, 3, 2.25},
    };
    int line = 9902001;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool unitDose : {false, true}) {
            SCOPED_TRACE(unitDose ? "unit-dose run" : "oral run");
            Afresh();
            ASSERT_EQ(Request(++line, c.drug, QString::fromUtf8(c.unit), c.factor, c.quantity, c.price), QString());
            const double stock = Stock(402, c.drug);
            const double costs = Costs(70001).toDouble();
            Books books(*db);
            if (unitDose)
                EXPECT_EQ(UnitDoseRun(line, line), QString());
            else
                EXPECT_EQ(OralRun(c.drug), QString());
            EXPECT_EQ(State(line), u"2"_s);
            EXPECT_DOUBLE_EQ(Stock(402, c.drug), stock - c.doses);
            EXPECT_DOUBLE_EQ(Costs(70001).toDouble(), costs + c.charged);
            EXPECT_EQ(BooksReport(books), QString());
        }
    }
}

// A prescription moved to a stay that has no account is neither charged nor dispensed: a fee line with no costs
// behind it would charge nobody. Every road that charges or refunds a stay refuses so.
TEST_F(BookedInputs, AChargeToAStayNeedsItsAccount)
{
    SignIn(u"HS01"_s, 301);
    ASSERT_EQ(Run({u"update YF_ZYCF00 set ZYID00 = 70003, BRID00 = 50005 where CFLSH0 = '0000008301'"_sql}), QString());
    ASSERT_EQ(db->Scalar(u"select count(*) from ZY_BRZHXX where ZYID00 = 70003"_sql), u"0"_s);
    SignIn(u"ZY01"_s, 402);
    const Books books(*db);
    EXPECT_EQ(Run({u"call SP_YF_ZYCFCL('0000008301', '2', 402, 1011, 0)"_sql}), u"YF006 住院账户不存在,不能记账!"_s);
    EXPECT_EQ(db->Scalar(u"select CFZT00 from YF_ZYCF00 where CFLSH0 = '0000008301'"_sql), u"0"_s);
    EXPECT_EQ(books.Booked(), QString());

    // Its own stay's account there, it is charged and dispensed.
    SignIn(u"HS01"_s, 301);
    ASSERT_EQ(Run({u"update YF_ZYCF00 set ZYID00 = 70001, BRID00 = 50003 where CFLSH0 = '0000008301'"_sql}), QString());
    SignIn(u"ZY01"_s, 402);
    Books again(*db);
    EXPECT_EQ(Run({u"call SP_YF_ZYCFCL('0000008301', '2', 402, 1011, 0)"_sql}), QString());
    EXPECT_EQ(db->Scalar(u"select CFZT00 from YF_ZYCF00 where CFLSH0 = '0000008301'"_sql), u"2"_s);
    EXPECT_EQ(BooksReport(again), QString());
}

// A trial write-off confirmed, then a second header under its number with a blank after it: the second finds no
// package of the first, so it books nothing, and it meets no raw key error.
TEST_F(BookedInputs, AWriteOffIsFoundByItsExactNumber)
{
    db->Exec(
        u"insert into YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, RKLXBH, RKZT00, CZYBH0, JHRQ00, JHSJ00, XMID00, GCBZID)"
        " values ('HPSW000001', 501, 401, '06', '0', 1001, to_char(sysdate(), 'YYYYMMDD'), '08:00:00', 7101, 7101)"_sql);
    db->Exec(u"insert into YF_CFHSMX (HSID00, CFLSH0, BZMXID, XMID00, YPID00, MXYPBM, MXYPMC, HSSL00, HSDW00, HSSL01,"
             " HSDW01, BZ0000) values (nextval('SQ_YF_CFHSMX_HSID00'), 'HPSW000001', 7101, 7101, 7101, 'X0002',"
             " '注射用头孢呋辛钠', 0, '盒', 2, '支', '退库作废')"_sql);
    SignIn(u"YF01"_s, 401);
    const double before = Stock(401, 1002);
    ASSERT_EQ(Run({u"update YK_YPRKD0 set RKZT00 = '3', QRRBH0 = 1001 where RKDH00 = 'HPSW000001'"_sql}), QString());
    ASSERT_EQ(
        Call(u"SP_YF_YPTKCKQR_ZF"_s, {{u"p_RKDH00"_s, u"HPSW000001"_s}, {u"P_QRRBH0"_s, 1001}, {u"P_YFBMBH"_s, 401}}),
        QString());
    ASSERT_DOUBLE_EQ(Stock(401, 1002), before - 2);

    const Books books(*db);
    for (const char* number : {"HPSW000001 ", " HPSW000001", "hpsw000001"}) {
        SCOPED_TRACE(number);
        const QString again = QString::fromLatin1(number);
        EXPECT_EQ(RunAll({{u"insert into YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, RKLXBH, RKZT00, CZYBH0, JHRQ00, JHSJ00,"
                           " XMID00, GCBZID) values (:N, 501, 401, '06', '0', 1001, to_char(sysdate(), 'YYYYMMDD'),"
                           " '08:00:00', 7101, 7101)"_sql,
                              {{u"N"_s, again}}},
                      {u"update YK_YPRKD0 set RKZT00 = '3', QRRBH0 = 1001 where RKDH00 = :N"_sql, {{u"N"_s, again}}}}),
            QString());
        EXPECT_EQ(Call(u"SP_YF_YPTKCKQR_ZF"_s, {{u"p_RKDH00"_s, again}, {u"P_QRRBH0"_s, 1001}, {u"P_YFBMBH"_s, 401}}),
            QString());
        EXPECT_DOUBLE_EQ(Stock(401, 1002), before - 2);
        EXPECT_EQ(books.Booked(), QString());
    }
}

// The store issues a part of a strip of a line of boxes: 0.0833 strip of 12 capsules is 0.9996 capsule, and the
// pharmacy's receipt takes in 0.9996 capsule, not what a box rounded to four places comes back as (1.0008). A whole
// strip arrives as 12 capsules still.
TEST_F(BookedInputs, WhatTheStoreIssuedArrivesInDoseUnitsExactly)
{
    const struct
    {
        const char* what;
        double strips;
        double doses;
    } cases[] = {
        {"a part of a strip", 0.0833, 0.9996},
        {"a strip", 1, 12},
        {"a third of a strip", 0.3333, 3.9996},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        SignIn(u"YK01"_s, 501);
        ASSERT_EQ(RunAll({{u"call SP_YF_YPCKLSSJDSC(7702, 501, 1001, 0, 9701, '0000009701', '05', :J)"_sql,
                              {{u"J"_s, c.strips}}},
                      {u"call SP_YF_YPCKLSSJDSC(7702, 501, 1101, 1, 9702, '0000009701', '05', 0)"_sql, {}}}),
            QString());
        ASSERT_EQ(Call(u"SP_YF_YPSLCKQR"_s,
                      {{u"PYPQLDH"_s, u"0000009701"_s}, {u"PSYSPID"_s, 7702}, {u"PQRRBH0"_s, 1021},
                          {u"PCZY000"_s, 1021}, {u"PCZYKS0"_s, 501}, {u"PCOMMIT"_s, u"N"_s}},
                      u"PTSXX00"_s),
            u"确认成功!"_s);
        SignIn(u"ZY01"_s, 402);
        const double before = Stock(402, 1001);
        const QString stockIn = Call(u"SP_YF_YPSLRKQR"_s,
            {{u"P_YPQLDH"_s, u"0000009701"_s}, {u"P_YFBMBH"_s, 402}, {u"P_QRRBH0"_s, 1011}}, u"P_YPRKDH"_s);
        ASSERT_FALSE(stockIn.isEmpty());
        EXPECT_EQ(db->Scalar(u"select sum(RKSL00 * ZHL000) from YF_YPRKMX where RKDH00 = :N and YPNM00 = 1001"_sql,
                        {{u"N"_s, stockIn}})
                      .toDouble(),
            c.doses);
        Books books(*db);
        EXPECT_EQ(Call(u"SP_YF_YPRKD0_AUDIT"_s,
                      {{u"PRKDH00"_s, stockIn}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}},
                      u"PTSXX00"_s),
            u"确认成功"_s);
        EXPECT_DOUBLE_EQ(Stock(402, 1001), before + c.doses);
        EXPECT_EQ(BooksReport(books), QString());
    }
}

} // namespace booked_inputs
