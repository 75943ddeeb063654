// What a window may still write of a booked document never changes what was booked. As the module's role, signed
// in as a workstation signs in: a borrowing line's rest and a ward's deposit only fall, never below 0; a
// borrowing slip is settled and a stock-in's type changed only by the routine that does the whole step; a
// conversion takes no more of a borrowing line than it still has out; a confirmed price change keeps its lines;
// a staff card without a password stands for nobody. Each refusal is in the system's words and leaves the books
// as they were, beside the step that still works.

#include "Database.h"
#include "PasswordForms.h"
#include "Refusal.h"
#include "SessionSignIn.h"
#include "TableSnapshot.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace booked_columns {

const QString kChanged = u"YF003 单据已经确认,不能修改!"_s;

// A procedure's answer on the module's connection: its refusal ("" when it went through) and its outputs.
struct Answer
{
    QString refusal;
    QVariantMap out;
};

class BookedColumns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = std::make_unique<TestDatabase>();
        module = db->Connect(TestDatabase::SignIn::Nobody);
    }
    void TearDown() override
    {
        module.reset();
        db.reset();
    }

    void SignIn(const QString& badge, int dept, int staff)
    {
        ASSERT_EQ(SignInAs(*module, badge, DemoPassword(badge), dept), staff);
    }

    // The documents a booking moves and the stock, batches and ledger it moves.
    QString Books() const
    {
        return Snapshot(*db,
            {{u"YF_YPCKD0"_sql}, {u"YF_YPCKMX"_sql}, {u"YF_YPRKD0"_sql}, {u"YF_YPRKMX"_sql}, {u"YF_YPKCXX"_sql},
                {u"YF_PCKCMX"_sql}, {u"YF_YPMXZ0"_sql}, {u"YF_DJPCMX"_sql}, {u"YF_KSJY00"_sql}, {u"YF_KSJYMX"_sql},
                {u"YK_YPTJ00"_sql}, {u"YK_YPTJMX"_sql}});
    }

    // The statement on the module's connection, committed: "" when it went through, else its user text.
    QString Run(const Sql& sql, const QVariantMap& params = {})
    {
        QString answer;
        Transaction tx(module.get());
        try {
            module->Execute(sql, params);
        } catch (const DbError& e) {
            answer = CodedRefusal(e);
        }
        tx.Commit();
        return answer;
    }

    QString Value(const Sql& sql, const QVariantMap& params = {})
    {
        Transaction tx(module.get());
        Query q(sql, module.get());
        for (auto it = params.begin(); it != params.end(); ++it)
            q.ParamByName(it.key()).SetValue(it.value());
        q.Open();
        const QString value = q.Fields(0).AsString();
        q.Close();
        tx.Commit();
        return value;
    }

    // The procedure on the module's connection, committed when it went through: the message of a flag answering
    // 0 or the user text of what it raised, and the outputs named.
    Answer Call(const QString& name, const QVariantMap& params, const QStringList& outputs = {})
    {
        Answer answer;
        Transaction tx(module.get());
        try {
            StoredProc proc(name, module.get());
            for (auto it = params.begin(); it != params.end(); ++it)
                proc.ParamByName(it.key()).SetAsString(it.value().toString());
            proc.ExecProc();
            if (outputs.contains(u"PZXCGBZ"_s) && proc.ParamByName(u"PZXCGBZ"_s).AsString().trimmed() != u"1"_s)
                answer.refusal = proc.ParamByName(u"PTSXX00"_s).AsString();
            for (const QString& out : outputs)
                answer.out.insert(out, proc.ParamByName(out).AsString().trimmed());
        } catch (const DbError& e) {
            answer.refusal = CodedRefusal(e);
        }
        if (answer.refusal.isEmpty())
            tx.Commit();
        else
            tx.Rollback();
        return answer;
    }

    // Confirms a stock-in written by a give-back, as the pharmacy's operator.
    void ConfirmStockIn(const QString& number, int operatorNo, int dept)
    {
        const Answer audit = Call(u"SP_YF_YPRKD0_AUDIT"_s,
            {{u"PRKDH00"_s, number}, {u"PQRRQ00"_s, QString()}, {u"PQRSJ00"_s, QString()}, {u"PCZY000"_s, operatorNo},
                {u"PCZYKS0"_s, dept}, {u"PCOMMIT"_s, u"N"_s}},
            {u"PZXCGBZ"_s});
        EXPECT_EQ(audit.refusal, QString()) << number.toStdString();
    }

    QString Stock(int pharmacy, int drug) const
    {
        return db->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = :B and YPNM00 = :D"_sql,
            {{u"B"_s, pharmacy}, {u"D"_s, drug}});
    }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<Database> module;
};

// Slip 0000008701 of 402 lent department 201 2 boxes of 1001 (line 8701, 24 capsules a box) and 1 box of 1002
// (line 8702, 10 a box); 402 holds 240 capsules of 1001 and 200 of 1002.
TEST_F(BookedColumns, ABorrowingLinesRestOnlyFallsAndAConversionTakesNoMoreThanWasLent)
{
    SignIn(u"ZY01"_s, 402, 1011);
    const QString before = Books();
    const struct
    {
        const char* what;
        Sql sql;
    } raised[] = {
        {"the rest raised", u"update YF_YPCKMX set JYSYSL = 1000 where YPCKPC = 8701"_sql},
        {"the rest below 0", u"update YF_YPCKMX set JYSYSL = -1 where YPCKPC = 8701"_sql},
        {"what the summary took raised", u"update YF_YPCKMX set ZHGHSL = 5 where YPCKPC = 8701"_sql},
    };
    for (const auto& r : raised)
        EXPECT_EQ(Run(r.sql), kChanged) << r.what;
    EXPECT_EQ(Books(), before);

    // A give-back counts the rest down.
    EXPECT_EQ(Run(u"update YF_YPCKMX set JYSYSL = 1 where YPCKPC = 8701"_sql), QString());

    // A rest above what the line still has out (written before the rule): the conversion takes what was lent.
    db->Exec(u"update YF_YPCKMX set JYSYSL = 1000 where YPCKPC = 8701"_sql);
    const Answer converted = Call(u"SP_YF_JYHZZCKD"_s,
        {{u"PYFBMBH"_s, 402}, {u"PCKBMBH"_s, 201}, {u"PCKLXBH"_s, u"01"_s}, {u"PCKMXC0"_s, u"8701"_s},
            {u"PCZY000"_s, 1011}, {u"PCKDH00"_s, QString()}},
        {u"PZXCGBZ"_s, u"PCKDH00"_s});
    ASSERT_EQ(converted.refusal, QString());
    EXPECT_EQ(Stock(402, 1001), u"288"_s);
    EXPECT_EQ(db->Scalar(u"select CKSL00 || '/' || JYCKPC from YF_YPCKMX where CKDH00 = :NO"_sql,
                  {{u"NO"_s, converted.out.value(u"PCKDH00"_s)}}),
        u"2/8701"_s);
    EXPECT_EQ(db->Scalar(u"select JYSYSL from YF_YPCKMX where YPCKPC = 8701"_sql), u"0"_s);
    // The entered stock-out that takes the converted drugs out again stays as the conversion made it.
    const QString afterConversion = Books();
    const QVariantMap doc {{u"NO"_s, converted.out.value(u"PCKDH00"_s)}};
    const struct
    {
        const char* what;
        Sql sql;
    } undone[] = {
        {"its line deleted", u"delete from YF_YPCKMX where CKDH00 = :NO"_sql},
        {"its document deleted", u"delete from YF_YPCKD0 where CKDH00 = :NO"_sql},
        {"its quantity lowered", u"update YF_YPCKMX set CKSL00 = 1 where CKDH00 = :NO"_sql},
        {"a line of its own",
            u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, CKSL00, ZHL000, JYCKPC)"
            " values (987654321, :NO, 1001, 1, 24, 8701)"_sql},
    };
    for (const auto& u : undone)
        EXPECT_EQ(Run(u.sql, doc), u"YF005 借药转出库的出库单只能确认,不能删除或修改!"_s) << u.what;
    EXPECT_EQ(Books(), afterConversion);
    // Nothing left to convert.
    EXPECT_EQ(Call(u"SP_YF_JYHZZCKD"_s,
                  {{u"PYFBMBH"_s, 402}, {u"PCKBMBH"_s, 201}, {u"PCKLXBH"_s, u"01"_s}, {u"PCKMXC0"_s, u"8701"_s},
                      {u"PCZY000"_s, 1011}, {u"PCKDH00"_s, QString()}},
                  {u"PZXCGBZ"_s})
                  .refusal,
        u"选择的药品已归还或已转出库,请刷新!"_s);
    EXPECT_EQ(Stock(402, 1001), u"288"_s);
}

TEST_F(BookedColumns, ABorrowingSlipIsSettledOnlyByItsGiveBack)
{
    SignIn(u"ZY01"_s, 402, 1011);
    const QString before = Books();
    const struct
    {
        const char* what;
        Sql sql;
    } writes[] = {
        {"written off by the flag", u"update YF_YPCKD0 set JYSFGH = 'Y' where CKDH00 = '0000008701'"_sql},
        {"closed by a summary stock-in named by hand",
            u"update YF_YPCKD0 set KSHYDH = '0000008402' where CKDH00 = '0000008701'"_sql},
    };
    for (const auto& w : writes)
        EXPECT_EQ(Run(w.sql), kChanged) << w.what;
    EXPECT_EQ(Books(), before);

    // A line given back into stock: more than it has out is refused, its whole rest goes back.
    EXPECT_EQ(Call(u"yf_borrow_give_back_line"_s,
                  {{u"P_CKDH00"_s, u"0000008701"_s}, {u"P_YPCKPC"_s, 8702}, {u"P_QTY"_s, 2}, {u"P_RESTOCK"_s, u"Y"_s},
                      {u"P_CZY000"_s, 1011}},
                  {u"P_RKDH00"_s})
                  .refusal,
        u"P0001 输入的数量超出有效范围!"_s);
    const Answer line = Call(u"yf_borrow_give_back_line"_s,
        {{u"P_CKDH00"_s, u"0000008701"_s}, {u"P_YPCKPC"_s, 8702}, {u"P_QTY"_s, 1}, {u"P_RESTOCK"_s, u"Y"_s},
            {u"P_CZY000"_s, 1011}},
        {u"P_RKDH00"_s});
    ASSERT_EQ(line.refusal, QString());
    ConfirmStockIn(line.out.value(u"P_RKDH00"_s).toString(), 1011, 402);
    EXPECT_EQ(Stock(402, 1002), u"210"_s);
    EXPECT_EQ(db->Scalar(u"select JYSFGH from YF_YPCKD0 where CKDH00 = '0000008701'"_sql), u"N"_s);

    // The department's summary gives back the other drug and settles the slip with its stock-in.
    const Answer summary = Call(u"yf_borrow_give_back_summary"_s,
        {{u"P_YFBMBH"_s, 402}, {u"P_CKBMBH"_s, 201}, {u"P_YPNM00"_s, u"1001"_s}, {u"P_CZY000"_s, 1011}},
        {u"P_RKDH00"_s});
    ASSERT_EQ(summary.refusal, QString());
    const QString stockIn = summary.out.value(u"P_RKDH00"_s).toString();
    ConfirmStockIn(stockIn, 1011, 402);
    EXPECT_EQ(Stock(402, 1001), u"288"_s);
    EXPECT_EQ(db->Scalar(u"select JYSFGH || '/' || KSHYDH from YF_YPCKD0 where CKDH00 = '0000008701'"_sql),
        u"Y/"_s + stockIn);
    EXPECT_EQ(db->Scalar(u"select JYSYSL || '/' || ZHGHSL from YF_YPCKMX where YPCKPC = 8701"_sql), u"0/2"_s);
    // A settled slip gives nothing back again.
    EXPECT_EQ(
        Call(u"yf_borrow_give_back_slip"_s,
            {{u"P_CKDH00"_s, u"0000008701"_s}, {u"P_YFBMBH"_s, 402}, {u"P_RESTOCK"_s, u"Y"_s}, {u"P_CZY000"_s, 1011}},
            {u"P_RKDH00"_s})
            .refusal,
        u"P0001 该借药单不存在！"_s);
}

// A line's give-back settles its slip only when nothing of it is out by the rows that book it, whatever the rests
// written on its lines say: here they are written down so that one box back would leave every rest at 0.
TEST_F(BookedColumns, ALineGiveBackSettlesTheSlipOnlyWhenNothingIsOut)
{
    SignIn(u"ZY01"_s, 402, 1011);
    ASSERT_EQ(Run(u"update YF_YPCKMX set JYSYSL = case YPCKPC when 8701 then 1 else 0 end"
                  " where CKDH00 = '0000008701'"_sql),
        QString());
    const Answer line = Call(u"yf_borrow_give_back_line"_s,
        {{u"P_CKDH00"_s, u"0000008701"_s}, {u"P_YPCKPC"_s, 8701}, {u"P_QTY"_s, 1}, {u"P_RESTOCK"_s, u"Y"_s},
            {u"P_CZY000"_s, 1011}},
        {u"P_RKDH00"_s});
    ASSERT_EQ(line.refusal, QString());
    ConfirmStockIn(line.out.value(u"P_RKDH00"_s).toString(), 1011, 402);
    EXPECT_EQ(db->Scalar(u"select JYSFGH from YF_YPCKD0 where CKDH00 = '0000008701'"_sql), u"N"_s);
}

TEST_F(BookedColumns, AWholeSlipGivenBackIsSettledWithItsStockIn)
{
    SignIn(u"ZY01"_s, 402, 1011);
    const Answer slip = Call(u"yf_borrow_give_back_slip"_s,
        {{u"P_CKDH00"_s, u"0000008701"_s}, {u"P_YFBMBH"_s, 402}, {u"P_RESTOCK"_s, u"Y"_s}, {u"P_CZY000"_s, 1011}},
        {u"P_RKDH00"_s});
    ASSERT_EQ(slip.refusal, QString());
    ConfirmStockIn(slip.out.value(u"P_RKDH00"_s).toString(), 1011, 402);
    EXPECT_EQ(Stock(402, 1001), u"288"_s);
    EXPECT_EQ(Stock(402, 1002), u"210"_s);
    EXPECT_EQ(db->Scalar(u"select JYSFGH || '/' || HYR000 from YF_YPCKD0 where CKDH00 = '0000008701'"_sql), u"Y/0"_s);
}

// Stock-in 0000008402 of 401, type "01", confirmed: 1000 kg of 黄芪 (line 8402) and of 当归 (line 8403).
TEST_F(BookedColumns, AStockInsTypeChangesOnlyWithItsLedgerRows)
{
    SignIn(u"YF01"_s, 401, 1001);
    const QString before = Books();
    EXPECT_EQ(Run(u"update YF_YPRKD0 set RKLXBH = '03' where RKDH00 = '0000008402'"_sql), kChanged);
    EXPECT_EQ(Books(), before);

    const QString day = db->Scalar(u"select QRRQ00 from YF_YPRKD0 where RKDH00 = '0000008402'"_sql);
    const QString newName = db->Scalar(u"select RKLXMC from BM_YFRKLX where RKLXBH = '03'"_sql);
    const QString oldName = db->Scalar(u"select RKLXMC from BM_YFRKLX where RKLXBH = '01'"_sql);
    const auto rekind = [&](const QString& lines) {
        return Run(u"call yf_stock_rekind(401, '0000008402', cast(:IDS as numeric[]), :DAY, 'RK01', 'RK03', :NAME,"
                   " :NOTE)"_sql,
            {{u"IDS"_s, lines}, {u"DAY"_s, day}, {u"NAME"_s, newName}, {u"NOTE"_s, QString(u"(原:"_s + oldName)}});
    };
    // The type goes with every line or none.
    EXPECT_EQ(rekind(u"{8402}"_s), u"P0001 入库单0000008402的明细不全,不能修改入库类型!"_s);
    EXPECT_EQ(Books(), before);
    EXPECT_EQ(rekind(u"{8402,8403}"_s), QString());
    EXPECT_EQ(db->Scalar(u"select RKLXBH from YF_YPRKD0 where RKDH00 = '0000008402'"_sql), u"03"_s);

    // Its reversal still finds the batch the line filled, and no other.
    const Sql batches = u"select string_agg(SCPH00 || '=' || YKKCSL, ',' order by SCPH00) from YF_PCKCMX"
                        " where YFBMBH = 401 and YPNM00 = 1202"_sql;
    const QString others = db->Scalar(batches + u" and SCPH00 <> 'D8402'"_sql);
    const QString kept = db->Scalar(u"select YKKCSL from YF_PCKCMX where YFBMBH = 401 and SCPH00 = 'D8402'"_sql);
    const Answer reversal = Call(u"SP_YF_RKPCCX"_s,
        {{u"P_BCRKDH"_s, u"0000008402"_s}, {u"PS_YPRKPC"_s, u"8403*"_s}, {u"P_SFCP"_s, 0}, {u"P_CZYBH0"_s, 1001},
            {u"P_OUT_RKDH"_s, QString()}, {u"P_YFBMBH"_s, 401}},
        {u"P_OUT_RKDH"_s});
    ASSERT_EQ(reversal.refusal, QString());
    EXPECT_EQ(db->Scalar(batches + u" and SCPH00 <> 'D8402'"_sql), others);
    EXPECT_EQ(
        db->Scalar(u"select :K - YKKCSL from YF_PCKCMX where YFBMBH = 401 and SCPH00 = 'D8402'"_sql, {{u"K"_s, kept}}),
        u"1000"_s);
}

// Price change 0000000001 was entered by the store 501 (1021 YK01): a drug of it is held by 401.
TEST_F(BookedColumns, AConfirmedPriceChangesLinesAreNotDerivedAgain)
{
    SignIn(u"YK01"_s, 501, 1021);
    const QVariantMap own {{u"P_YPTJPC"_s, u"0000000001"_s}, {u"P_YFBMBH"_s, 501}};
    EXPECT_EQ(Call(u"SP_YF_YPDPCTJSY"_s, own).refusal, QString());
    EXPECT_EQ(db->Scalar(u"select count(*) from YK_YPTJMX where YPTJPC = '0000000001' and YXBMBH = 501"_sql), u"1"_s);
    ASSERT_EQ(
        Call(u"SP_YF_YPTJ"_s, {{u"P_YPTJPC"_s, u"0000000001"_s}, {u"P_YFBMBH"_s, 501}, {u"P_QRRBH0"_s, 1021}}).refusal,
        QString());

    const QString before = Books();
    for (const int dept : {402, 88888, 501}) {
        const QVariantMap other {{u"P_YPTJPC"_s, u"0000000001"_s}, {u"P_YFBMBH"_s, dept}};
        EXPECT_EQ(Call(u"SP_YF_YPDPCTJSY"_s, other).refusal, u"YF003 调价单0000000001已经确认,不能生成调价明细!"_s)
            << dept;
    }
    EXPECT_EQ(Books(), before);
}

// Deposit 7901 of ward 301 at 402, confirmed: 50 units of 1002 left; pick-up slips 7902 (20) and 7903 (30).
TEST_F(BookedColumns, AWardsDepositOnlyFallsAndAPickUpTakesNoMoreThanIsLeft)
{
    SignIn(u"ZY01"_s, 402, 1011);
    const QString before = Books();
    EXPECT_EQ(Run(u"update YF_KSJYMX set SYJCSL = 1000 where JYLSH0 = 7911"_sql), kChanged);
    EXPECT_EQ(Run(u"update YF_KSJYMX set SYJCSL = -1 where JYLSH0 = 7911"_sql), kChanged);
    EXPECT_EQ(Books(), before);

    // A fall in part is no settlement: only a pick-up draws a rest down in part, and books what it draws.
    EXPECT_EQ(Run(u"update YF_KSJYMX set SYJCSL = 20 where JYLSH0 = 7911"_sql), kChanged);
    EXPECT_EQ(Books(), before);
    EXPECT_EQ(
        Call(u"SP_YF_JSKSJY"_s, {{u"P_JYDH00"_s, u"7902"_s}, {u"P_YFBMBH"_s, 402}, {u"P_CZYBH0"_s, 1011}}).refusal,
        QString());

    // The deposits settled empty their rest: the pick-up of 30 no longer fits.
    EXPECT_EQ(Run(u"update YF_KSJYMX set SYJCSL = 0 where JYLSH0 = 7911"_sql), QString());
    const QString drug = db->Scalar(u"select YPMC00 from YF_KSJYMX where JYLSH0 = 7911"_sql);
    const QString settled = Books();
    EXPECT_EQ(
        Call(u"SP_YF_JSKSJY"_s, {{u"P_JYDH00"_s, u"7903"_s}, {u"P_YFBMBH"_s, 402}, {u"P_CZYBH0"_s, 1011}}).refusal,
        u"P0001 病区寄存的"_s + drug + u"不足,不能取药!"_s);
    EXPECT_EQ(Books(), settled);
}

// 1002 (YF02) has a staff card (S1002) without a password.
TEST_F(BookedColumns, ACheckersCardWithoutPasswordStandsForNobody)
{
    SignIn(u"YF01"_s, 401, 1001);
    const Sql noted = u"select count(*) from yf_signed_in where YGBH00 = 1002"_sql;
    EXPECT_EQ(Value(u"select yf_check_checker_password('yf02', '', 'Y')"_sql), u"-4"_s);
    EXPECT_EQ(Value(u"select yf_check_checker_password('yf02', 'x', 'Y')"_sql), u"-4"_s);
    EXPECT_EQ(db->Scalar(noted), u"0"_s);

    // The checker's own password still stands for him, and so does his card's once it has one.
    EXPECT_EQ(Value(u"select yf_check_checker_password('yf02', :P, 'N')"_sql, {{u"P"_s, DemoPassword(u"YF02"_s)}}),
        u"1002"_s);
    EXPECT_EQ(db->Scalar(noted), u"1"_s);
    db->Exec(
        u"update IC_YHXX00 set ICKMM0 = :P where YGBH00 = 1002"_sql, {{u"P"_s, StaffStoredPassword(*db, u"card2"_s)}});
    EXPECT_EQ(Value(u"select yf_check_checker_password('yf02', 'card2', 'Y')"_sql), u"1002"_s);
    EXPECT_EQ(Value(u"select yf_check_checker_password('yf02', '', 'Y')"_sql), u"-4"_s);
}

} // namespace booked_columns
