// A borrowing slip's line that its confirmation did not book (a draft line marked '-', its drug kept or cleared)
// lent nothing: no give-back takes it back, with or without stock, and no conversion puts it back into stock. As
// the module's role, signed in at pharmacy 402, whose entered slip 0000008702 lends one box of 1001 on line 8703.

#include "Books.h"
#include "WorkstationTest.h"

using namespace Qt::StringLiterals;

namespace unlent_loan_line {

class UnlentLoanLine : public WorkstationTest
{
protected:
    QString GiveBack(const QString& restock)
    {
        return Call(u"yf_borrow_give_back_line"_s,
            {{u"P_CKDH00"_s, u"0000008702"_s}, {u"P_YPCKPC"_s, 8703}, {u"P_QTY"_s, 1}, {u"P_RESTOCK"_s, restock},
                {u"P_CZY000"_s, 1011}},
            u"P_RKDH00"_s);
    }
    QString Convert(const QString& lines)
    {
        return Call(u"SP_YF_JYDZCKD"_s,
            {{u"PYCKDH0"_s, u"0000008702"_s}, {u"PCKSLLX"_s, u"0"_s}, {u"PCKMXC0"_s, lines}, {u"PCZY000"_s, 1011},
                {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}},
            u"PTSXX00"_s);
    }
    QString Stock() const
    {
        return db->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 402 and YPNM00 = 1001"_sql);
    }
};

TEST_F(UnlentLoanLine, IsNeitherGivenBackNorConverted)
{
    const struct
    {
        const char* what;
        Sql draft;
    } cases[] = {
        {"marked '-'", u"update YF_YPCKMX set CXBZ00 = '-' where YPCKPC = 8703"_sql},
        {"marked '-', its drug cleared", u"update YF_YPCKMX set YPNM00 = null, CXBZ00 = '-' where YPCKPC = 8703"_sql},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db = std::make_unique<TestDatabase>();
        db->Exec(u"call SP_YF_KCBD00(402, 1001, 240, null, 'P', 'FIXTURE', null, 0, 'books')"_sql);
        SignIn(u"ZY01"_s, 402);
        ASSERT_EQ(Run({c.draft}), u""_s);
        ASSERT_EQ(
            Call(u"SP_YF_YPCKD0_AUDIT"_s,
                {{u"PCKDH00"_s, u"0000008702"_s}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}},
                u"PTSXX00"_s),
            u"确认成功"_s);
        const Books books(*db);
        const QString stock = Stock();
        // As a window would: the line given back without its stock, then what was given back converted.
        EXPECT_EQ(GiveBack(u"N"_s), u"P0001 输入的数量超出有效范围!"_s);
        EXPECT_EQ(Convert(u"8703,1"_s), u"借药明细8703未借出,不能转出库!"_s);
        EXPECT_EQ(Convert(u""_s), u"借药单0000008702没有可转出库的药品!"_s);
        EXPECT_EQ(GiveBack(u"Y"_s), u"P0001 输入的数量超出有效范围!"_s);
        EXPECT_EQ(Stock(), stock);
        EXPECT_EQ(books.Booked(), QString());
        EXPECT_EQ(BooksReport(books), QString());
        module.reset();
    }
}

// Slip 0000008702 drawn up with a second line, a copy of 8703, and 8703 then marked '-': confirmed, the line marked
// '-' has nothing out, and once the other line is given back whole the slip is settled.
TEST_F(UnlentLoanLine, HasNothingOutAndLeavesTheSlipToBeSettled)
{
    db->Exec(u"call SP_YF_KCBD00(402, 1001, 240, null, 'P', 'FIXTURE', null, 0, 'books')"_sql);
    SignIn(u"ZY01"_s, 402);
    ASSERT_EQ(Run({u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00,"
                   " LSDJ00, YKRKPC, SCPH00, YPSXRQ, CXBZ00, JYSYSL) select nextval('SQ_YF_YPCKMX_YPCKPC'), CKDH00,"
                   " YPNM00, YPMC00, YPGG00,"
                   " CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00, YKRKPC, SCPH00, YPSXRQ, 'Z', JYSYSL from YF_YPCKMX"
                   " where YPCKPC = 8703"_sql,
                  u"update YF_YPCKMX set CXBZ00 = '-' where YPCKPC = 8703"_sql}),
        u""_s);
    ASSERT_EQ(Call(u"SP_YF_YPCKD0_AUDIT"_s,
                  {{u"PCKDH00"_s, u"0000008702"_s}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}},
                  u"PTSXX00"_s),
        u"确认成功"_s);
    const QString copy = db->Scalar(u"select YPCKPC from YF_YPCKMX where CKDH00 = '0000008702' and YPCKPC <> 8703"_sql);
    // Line 8703's rest, the copy's, and whether the slip is given back.
    const auto rests = [this, &copy] {
        return db->Scalar(u"select (select trim_scale(JYSYSL) from YF_YPCKMX where YPCKPC = 8703) || ' '"
                          " || (select trim_scale(JYSYSL) from YF_YPCKMX where YPCKPC = :C) || ' '"
                          " || (select JYSFGH from YF_YPCKD0 where CKDH00 = '0000008702')"_sql,
            {{u"C"_s, copy}});
    };
    EXPECT_EQ(rests(), u"0 1 N"_s);
    const QString giveBack = Call(u"yf_borrow_give_back_line"_s,
        {{u"P_CKDH00"_s, u"0000008702"_s}, {u"P_YPCKPC"_s, copy}, {u"P_QTY"_s, 1}, {u"P_RESTOCK"_s, u"Y"_s},
            {u"P_CZY000"_s, 1011}},
        u"P_RKDH00"_s);
    ASSERT_FALSE(giveBack.isEmpty());
    EXPECT_EQ(rests(), u"0 0 Y"_s);
}

} // namespace unlent_loan_line
