// A give-back a routine made counts its loans' rests down (and may settle their slips) before it is confirmed:
// while it is entered, a workstation neither deletes nor changes what it holds, and withdrawing it through its
// routine gives the loans their rests back. As the module's role, signed in at pharmacy 402 whose department
// 201 holds the confirmed slip 0000008701 (two boxes of 1001 on line 8701, one box of 1002 on line 8702).

#include "Books.h"
#include "WorkstationTest.h"

using namespace Qt::StringLiterals;

namespace give_back_draft {

const QString kHeld = u"YF005 归还借药生成的入库单明细只能由归还操作修改或删除!"_s;
const QString kWithdrawOnly = u"YF005 归还借药生成的入库单只能确认或由归还操作删除!"_s;
const QString kKept = u"YF005 入库单与其来源单据的对应只能由生成入库单的操作设定,不能修改!"_s;
const QString kBooked = u"确认成功"_s;
const QString kNotWithdrawn = u"P0001 该入库单不是未确认的借药汇总归还单,不能删除!"_s;

class GiveBackDraft : public WorkstationTest
{
protected:
    // The summary give-back of 201's loans of the drugs, entered and left so.
    QString Summary(const QString& drugs)
    {
        return Call(u"yf_borrow_give_back_summary"_s,
            {{u"P_YFBMBH"_s, 402}, {u"P_CKBMBH"_s, 201}, {u"P_YPNM00"_s, drugs}, {u"P_CZY000"_s, 1011}}, u"P_RKDH00"_s);
    }
    QString Withdraw(const QString& stockIn, int operatorNo = 1011)
    {
        return Call(u"yf_borrow_give_back_withdraw"_s, {{u"P_RKDH00"_s, stockIn}, {u"P_CZY000"_s, operatorNo}});
    }
    QString Confirm(const QString& stockIn)
    {
        return Call(u"SP_YF_YPRKD0_AUDIT"_s,
            {{u"PRKDH00"_s, stockIn}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}}, u"PTSXX00"_s);
    }

    // The loan as the give-backs see it: each line's rest and what a summary took, the slip's flags.
    QString Loan() const
    {
        return db->Scalar(u"select string_agg(YPCKPC || ':' || nvl(JYSYSL, 0) || '/' || coalesce(ZHGHSL::text, '-'),"
                          " ' ' order by YPCKPC) || ' ' || (select nvl(JYSFGH, 'N') || '/' || coalesce(KSHYDH, '-')"
                          " from YF_YPCKD0 where CKDH00 = '0000008701')"
                          " from YF_YPCKMX where CKDH00 = '0000008701'"_sql);
    }
    QString Stock(int drug) const
    {
        return db->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 402 and YPNM00 = :D"_sql, {{u"D"_s, drug}});
    }
    QString Exists(const QString& stockIn) const
    {
        return db->Scalar(u"select (select count(*) from YF_YPRKD0 where RKDH00 = :N) || '/'"
                          " || (select count(*) from YF_YPRKMX where RKDH00 = :N)"_sql,
            {{u"N"_s, stockIn}});
    }
};

// An entered summary give-back holds the rests it took: deleted, emptied or lowered by a plain statement it is
// refused, and as it stands it still books them.
TEST_F(GiveBackDraft, AnEnteredSummaryKeepsWhatItTook)
{
    SignIn(u"ZY01"_s, 402);
    const QString open = Loan();
    ASSERT_EQ(open, u"8701:2/- 8702:1/- N/-"_s);
    const QString giveBack = Summary(u"1001,1002"_s);
    ASSERT_FALSE(giveBack.isEmpty());
    const QString settled = u"8701:0/2 8702:0/1 Y/"_s + giveBack;
    ASSERT_EQ(Loan(), settled);
    const QVariantMap in {{u"IN"_s, giveBack}};
    const struct
    {
        const char* what;
        QList<std::pair<Sql, QVariantMap>> writes;
        QString refusal;
    } cases[] = {
        {"deleted as the entry window deletes",
            {{u"delete from YF_YPRKMX where RKDH00 = :IN"_sql, in},
                {u"delete from YF_YPRKD0 where RKDH00 = :IN"_sql, in}},
            kHeld},
        {"its header deleted alone", {{u"delete from YF_YPRKD0 where RKDH00 = :IN"_sql, in}}, kWithdrawOnly},
        {"sent back", {{u"update YF_YPRKD0 set RKZT00 = '4' where RKDH00 = :IN"_sql, in}}, kWithdrawOnly},
        {"its header renumbered", {{u"update YF_YPRKD0 set RKDH00 = 'HAND000006' where RKDH00 = :IN"_sql, in}},
            kWithdrawOnly},
        {"one line deleted", {{u"delete from YF_YPRKMX where RKDH00 = :IN and YPNM00 = 1002"_sql, in}}, kHeld},
        {"a line lowered", {{u"update YF_YPRKMX set RKSL00 = RKSL00 / 2 where RKDH00 = :IN"_sql, in}}, kHeld},
        {"a line cancelled", {{u"update YF_YPRKMX set CXBZ00 = 'C' where RKDH00 = :IN"_sql, in}}, kHeld},
        {"a line moved to another stock-in",
            {{u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000)"
              " values ('HAND000007', 402, 201, '11', '0', 1011)"_sql,
                 {}},
                {u"update YF_YPRKMX set RKDH00 = 'HAND000007' where RKDH00 = :IN"_sql, in}},
            kHeld},
        {"a line written as a summary's",
            {{u"insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, RKSL00, RKDW00, ZHL000, KSJYDH, YPCKPC)"
              " values (nextval('SQ_YF_YPRKMX_YPRKPC'), :IN, 1001, 1, '盒', 24, '0000008701', 8701)"_sql,
                in}},
            kHeld},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunAll(c.writes), c.refusal);
        EXPECT_EQ(Loan(), settled);
        EXPECT_EQ(Exists(giveBack), u"1/2"_s);
    }
    // What is not the loans' own may still be written.
    EXPECT_EQ(RunAll({{u"update YF_YPRKD0 set BZ0000 = 'x' where RKDH00 = :IN"_sql, in}}), u""_s);

    const QString before1001 = Stock(1001);
    const QString before1002 = Stock(1002);
    const ::Books books(*db);
    EXPECT_EQ(Confirm(giveBack), kBooked);
    EXPECT_EQ(Stock(1001).toDouble(), before1001.toDouble() + 48);
    EXPECT_EQ(Stock(1002).toDouble(), before1002.toDouble() + 10);
    EXPECT_EQ(BooksReport(books), u""_s);
    EXPECT_EQ(Loan(), settled);
    // Booked, it is withdrawn no more.
    EXPECT_EQ(Withdraw(giveBack), kNotWithdrawn);
}

// Withdrawn through its routine, an entered summary goes whole and every loan line has its rest back, the
// slip it settled open again; the department then gives the rests back once.
TEST_F(GiveBackDraft, AWithdrawnSummaryGivesTheLoansTheirRestsBack)
{
    SignIn(u"ZY01"_s, 402);
    // One drug of two: the slip stays open.
    QString giveBack = Summary(u"1001"_s);
    ASSERT_FALSE(giveBack.isEmpty());
    EXPECT_EQ(Loan(), u"8701:0/2 8702:1/- N/-"_s);
    EXPECT_EQ(Withdraw(giveBack), u""_s);
    EXPECT_EQ(Exists(giveBack), u"0/0"_s);
    EXPECT_EQ(Loan(), u"8701:2/- 8702:1/- N/-"_s);

    // Both: the slip it settled opens again.
    giveBack = Summary(u"1001,1002"_s);
    ASSERT_EQ(Loan(), u"8701:0/2 8702:0/1 Y/"_s + giveBack);
    const QString stocks = Stock(1001) + u" "_s + Stock(1002);
    // Only the pharmacy's people withdraw it, and only a summary's entered give-back is withdrawn.
    SignIn(u"YF01"_s, 401);
    EXPECT_EQ(Withdraw(giveBack, 1001), u"YF004 操作员1001不属于本药房,不能删除!"_s);
    SignIn(u"ZY01"_s, 402);
    EXPECT_EQ(Withdraw(u"NOSUCH0001"_s), kNotWithdrawn);
    EXPECT_EQ(Withdraw(giveBack), u""_s);
    EXPECT_EQ(Exists(giveBack), u"0/0"_s);
    EXPECT_EQ(Loan(), u"8701:2/- 8702:1/- N/-"_s);
    EXPECT_EQ(Stock(1001) + u" "_s + Stock(1002), stocks);
    EXPECT_EQ(Withdraw(giveBack), kNotWithdrawn);

    // The rests come back once: a summary gives them back and books them.
    giveBack = Summary(u"1001,1002"_s);
    const ::Books books(*db);
    EXPECT_EQ(Confirm(giveBack), kBooked);
    EXPECT_EQ(Stock(1001).toDouble(), stocks.section(u' ', 0, 0).toDouble() + 48);
    EXPECT_EQ(BooksReport(books), u""_s);
}

// A line give-back entered and not confirmed has counted its line's rest down: it is kept whole (its header by
// its link to the slip) and still books what it took; no summary withdraws it.
TEST_F(GiveBackDraft, AnEnteredLineGiveBackKeepsWhatItTook)
{
    SignIn(u"ZY01"_s, 402);
    const QString giveBack = Call(u"yf_borrow_give_back_line"_s,
        {{u"P_CKDH00"_s, u"0000008701"_s}, {u"P_YPCKPC"_s, 8701}, {u"P_QTY"_s, 1}, {u"P_RESTOCK"_s, u"Y"_s},
            {u"P_CZY000"_s, 1011}},
        u"P_RKDH00"_s);
    ASSERT_FALSE(giveBack.isEmpty());
    const QString taken = u"8701:1/- 8702:1/- N/-"_s;
    ASSERT_EQ(Loan(), taken);
    const QVariantMap in {{u"IN"_s, giveBack}};
    const struct
    {
        const char* what;
        Sql write;
        QString refusal;
    } cases[] = {
        {"deleted whole", u"delete from YF_YPRKD0 where RKDH00 = :IN"_sql, kKept},
        {"its line deleted", u"delete from YF_YPRKMX where RKDH00 = :IN"_sql, kHeld},
        {"its line lowered", u"update YF_YPRKMX set RKSL00 = 0.5 where RKDH00 = :IN"_sql, kHeld},
        {"its line pointed at the other loan line", u"update YF_YPRKMX set YPCKPC = 8702 where RKDH00 = :IN"_sql,
            kHeld},
        {"sent back", u"update YF_YPRKD0 set RKZT00 = '4' where RKDH00 = :IN"_sql, kWithdrawOnly},
        {"renumbered, its line left behind", u"update YF_YPRKD0 set RKDH00 = 'HAND000009' where RKDH00 = :IN"_sql,
            kWithdrawOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunAll({{c.write, in}}), c.refusal);
        EXPECT_EQ(Loan(), taken);
        EXPECT_EQ(Exists(giveBack), u"1/1"_s);
    }
    EXPECT_EQ(Withdraw(giveBack), kNotWithdrawn);
    const QString before = Stock(1001);
    EXPECT_EQ(Confirm(giveBack), kBooked);
    EXPECT_EQ(Stock(1001).toDouble(), before.toDouble() + 24);
    EXPECT_EQ(Loan(), taken);
}

// A stock-in typed at the workstation, even of type "11", is the workstation's own to change and delete.
TEST_F(GiveBackDraft, AGiveBackTypedByHandIsTheWorkstations)
{
    SignIn(u"ZY01"_s, 402);
    EXPECT_EQ(Run({u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000)"
                   " values ('HAND000008', 402, 201, '11', '0', 1011)"_sql,
                  u"insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, RKSL00, RKDW00, ZHL000, YPCKPC)"
                  " values (nextval('SQ_YF_YPRKMX_YPRKPC'), 'HAND000008', 1001, 1, '盒', 24, 8701)"_sql}),
        u""_s);
    EXPECT_EQ(Run({u"update YF_YPRKMX set RKSL00 = 2 where RKDH00 = 'HAND000008'"_sql}), u""_s);
    EXPECT_EQ(Withdraw(u"HAND000008"_s), kNotWithdrawn);
    EXPECT_EQ(Run({u"delete from YF_YPRKMX where RKDH00 = 'HAND000008'"_sql,
                  u"delete from YF_YPRKD0 where RKDH00 = 'HAND000008'"_sql}),
        u""_s);
    EXPECT_EQ(Loan(), u"8701:2/- 8702:1/- N/-"_s);
}

} // namespace give_back_draft
