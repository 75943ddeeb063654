// Stock comes in only against what went out. Each case works as the module's role, signed in as one person for
// one department, as a workstation would: a return row names the line it gives back, of the same stay or
// patient, pharmacy and drug, and books at most what that line handed out less what came back, at its price; a
// borrowing slip is settled only by the step that gives it back; a give-back takes at most what its line lent
// less what came back or was converted. A refusal leaves the stock and the money as they were, beside the road
// that still books.

#include "Database.h"
#include "SessionSignIn.h"
#include "TableSnapshot.h"
#include "TestDatabase.h"
#include "UserMessage.h"
#include "WorkstationTest.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace stock_returns {

const QString kNoSource = u"YF005 退药记录必须对应已发药的原记录!"_s;
const QString kNotTheSource = u"YF005 退药记录与原发药记录不符!"_s;
const QString kTooMany = u"YF005 退药数量超过可退数量!"_s;
const QString kSettledByHand = u"YF005 借药单的归还状态只能由归还操作修改!"_s;

class ReturnsTest : public WorkstationTest
{
protected:
    // One statement as RunAll runs it.
    QString RunOne(const Sql& sql, const QVariantMap& values = {}) { return RunAll({{sql, values}}); }

    // The pharmacy orders the return of `quantity` of the dispensed request row `row` (1011 at 402, signed in):
    // the return rows' batch number, or the refusal of the order (a refused quantity fails the test).
    QString OrderWardReturn(int row, int quantity, const QString& reason)
    {
        const QString refused = RunOne(
            u"update YF_YZYPSQ set BCCXSL = :QTY where YPQLPC = :ROW"_sql, {{u"QTY"_s, quantity}, {u"ROW"_s, row}});
        if (!refused.isEmpty()) {
            ADD_FAILURE() << "the quantity to return was refused: " << refused.toStdString();
            return {};
        }
        return Call(u"SP_YF_YZYPSQ_CXCZ"_s,
            {{u"PYPQLPC"_s, row}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PTYYY00"_s, reason},
                {u"PCOMMIT"_s, u"N"_s}},
            u"PCXQLPC"_s);
    }

    // The pharmacies' stock (drug rows, batches, ledger), the stays' accounts and charges, the request and return
    // rows' states and the borrowing slips.
    QString Books() const
    {
        return Snapshot(*db,
            {{u"YF_YPKCXX"_sql}, {u"YF_PCKCMX"_sql}, {u"YF_YPMXZ0"_sql}, {u"ZY_BRZHXX"_sql}, {u"ZY_FYMX00"_sql},
                {u"YF_YZYPSQ"_sql, u"concat_ws(':', YPQLPC, QLZT00, nvl(ZCXSL0, 0))"_sql},
                {u"YF_ZYCFMX"_sql, u"concat_ws(':', CFID00, nvl(ZCXSL0, 0))"_sql},
                {u"YF_MZCFMX"_sql, u"concat_ws(':', CFID00, nvl(ZCXSL0, 0))"_sql},
                {u"YF_YPCKD0"_sql, u"concat_ws(':', CKDH00, CKZT00, nvl(JYSFGH, 'N'), KSHYDH)"_sql},
                {u"YF_YPRKD0"_sql, u"concat_ws(':', RKDH00, RKZT00)"_sql}});
    }
    QString Stock(int pharmacy, int drug) const
    {
        return db->Scalar(u"select nvl(max(YKKCSL), 0)::float8 from YF_YPKCXX where YFBMBH = :P and YPNM00 = :D"_sql,
            {{u"P"_s, pharmacy}, {u"D"_s, drug}});
    }
    // What the stay's patient has paid of his own, in yuan.
    QString Account(int stay) const
    {
        return db->Scalar(u"select ZFY000::float8 from ZY_BRZHXX where ZYID00 = :Z"_sql, {{u"Z"_s, stay}});
    }
};

// A ward return row of pharmacy 402 and ward 301 waiting to be executed: stay, drug, quantity (negative), unit
// factor, price and the amounts (negative), the source line it names (null for none).
const Sql kWardReturnRow
    = u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, BQBMBH, YFBMBH, YPNM00, YPMC00, LSDJ00, YPZSL0, "
      "ZHL000, HJJE00, ZFJE00, QLZT00, CXBZ00, CXPCID, HZBZ00, CZY000) values (:ID, :STAY, "
      "(select ZYH000 from ZY_BRXXB0 where ZYID00 = cast(:STAY as numeric)), '杨三', 301, 402, :DRUG, "
      "(select YPMC00 from BM_YD0000 where YPNM00 = cast(:DRUG as numeric)), :PRICE, :QTY, :FACTOR, :MONEY, :MONEY, "
      "'0', '-', cast(nullif(:SOURCE, '') as numeric), 1, 1011)"_sql;

struct WardRow
{
    qint64 id;
    int stay, drug;
    double quantity, factor, price, money;
    QVariant source;

    QVariantMap Values() const
    {
        return {{u"ID"_s, id}, {u"STAY"_s, stay}, {u"DRUG"_s, drug}, {u"QTY"_s, quantity}, {u"FACTOR"_s, factor},
            {u"PRICE"_s, price}, {u"MONEY"_s, money}, {u"SOURCE"_s, source}};
    }
};

// 9201 handed 杨三 (stay 70001) ten capsules of 1001 at 0.50, 5.00 charged; 9202 handed 吴六 (70004) ten bags of
// 1101; 9906 is 吴六's waiting request for two of the five bags of 9905. The ward's own session and the
// pharmacy's write no return row that names no dispensed line, another stay's or drug's line, or more than is left.
TEST_F(ReturnsTest, AWardReturnRowIsWrittenOnlyAgainstWhatItsLineHandedOut)
{
    const QString before = Books();
    const QVariant none;
    const struct
    {
        const char* what;
        QString badge;
        int dept;
        WardRow row;
        QString refusal;
    } cases[] = {
        {"the ward's row without a source", u"HS01"_s, 301, {990301, 70001, 1001, -200, 1, 0.5, -100, none}, kNoSource},
        {"a source that is no line", u"HS01"_s, 301, {990301, 70001, 1001, -200, 1, 0.5, -100, 99999999}, kNoSource},
        {"the pharmacy's row naming no line", u"ZY01"_s, 402, {990302, 70001, 1002, -30, 1, 8.5, -255, 99999999},
            kNoSource},
        {"a return row as the source", u"HS01"_s, 301, {990303, 70004, 1101, -1, 1, 0.75, -0.75, 9203}, kNoSource},
        {"another stay's line", u"HS01"_s, 301, {990304, 70001, 1101, -2, 1, 0.75, -1.5, 9202}, kNotTheSource},
        {"another drug than the line's", u"HS01"_s, 301, {990305, 70001, 1002, -2, 1, 8.5, -17, 9201}, kNotTheSource},
        {"another unit than the line's", u"HS01"_s, 301, {990306, 70001, 1001, -2, 24, 0.5, -1, 9201}, kNotTheSource},
        {"another price than the line's", u"HS01"_s, 301, {990307, 70001, 1001, -2, 1, 50, -100, 9201}, kNotTheSource},
        {"more than the line handed out", u"HS01"_s, 301, {990308, 70001, 1001, -11, 1, 0.5, -5.5, 9201}, kTooMany},
        {"a positive quantity", u"ZY01"_s, 402, {990309, 70001, 1001, 2, 1, 0.5, 1, 9201}, kTooMany},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SignIn(c.badge, c.dept);
        EXPECT_EQ(RunOne(kWardReturnRow, c.row.Values()), c.refusal);
    }

    // A waiting request changed by hand is held to its source the same way.
    SignIn(u"HS01"_s, 301);
    const std::pair<Sql, QString> changes[] = {
        {u"update YF_YZYPSQ set YPZSL0 = -200 where YPQLPC = 9906"_sql, kTooMany},
        {u"update YF_YZYPSQ set CXPCID = null where YPQLPC = 9906"_sql, kNoSource},
        {u"update YF_YZYPSQ set CXPCID = 9201 where YPQLPC = 9906"_sql, kNotTheSource},
    };
    for (const auto& [sql, refusal] : changes) {
        SCOPED_TRACE(sql.Text().toStdString());
        EXPECT_EQ(RunOne(sql), refusal);
    }
    EXPECT_EQ(Books(), before);
}

// Rows that reached the table another way (written before, or by another program) are refused where they are
// booked: the execution and the per-patient confirmation book nothing of a row without its dispensed line, or
// one that does not match it. The pharmacy's return of 9201 and the ward's own row naming 9201 book, at 9201's
// price, whatever amount the ward wrote.
TEST_F(ReturnsTest, AWardReturnIsBookedOnlyAgainstItsSourceAtItsPrice)
{
    const QVariant none;
    const struct
    {
        const char* what;
        WardRow row;
        QString refusal;
    } cases[] = {
        {"no source", {990301, 70001, 1001, -200, 1, 0.5, -100, none},
            u"P0001 阿莫西林胶囊没有对应的发药记录,不能退药!"_s},
        {"a source that is no line", {990302, 70001, 1002, -30, 1, 8.5, -255, 99999999},
            u"P0001 注射用头孢呋辛钠没有对应的发药记录,不能退药!"_s},
        {"another stay's line", {990304, 70001, 1101, -2, 1, 0.75, -1.5, 9202},
            u"P0001 板蓝根颗粒与原发药记录不符,不能退药!"_s},
        {"another unit", {990306, 70001, 1001, -2, 24, 0.5, -1, 9201},
            u"P0001 阿莫西林胶囊与原发药记录不符,不能退药!"_s},
        {"a positive quantity", {990309, 70001, 1001, 2, 1, 0.5, 1, 9201}, u"YF006 阿莫西林胶囊的退药数量必须大于0!"_s},
    };
    SignIn(u"ZY01"_s, 402);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db->Exec(kWardReturnRow, c.row.Values());
        const QString before = Books();
        EXPECT_EQ(Call(u"SP_YF_ZYBRTY_JP"_s,
                      {{u"PYPQLPC"_s, QString::number(c.row.id)}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402},
                          {u"PCOMMIT"_s, u"N"_s}}),
            c.refusal);
        // The pharmacist's confirmation of the patient's open requests books them with the others, or none.
        EXPECT_EQ(Call(u"SP_YF_BQTYSQQR"_s,
                      {{u"P_ZYH000"_s, u"ZY000001"_s}, {u"P_LYCZY0"_s, 1011}, {u"P_CZYBH0"_s, 1011},
                          {u"P_YFBMBH"_s, 402}, {u"P_BQBMBH"_s, 301}}),
            c.refusal);
        EXPECT_EQ(Books(), before);
        db->Exec(u"delete from YF_YZYPSQ where YPQLPC = :ID"_sql, {{u"ID"_s, c.row.id}});
    }

    // 9201: four ordered by the pharmacy, three written by the ward with a refund of its own making.
    ASSERT_EQ(Stock(402, 1001), u"240"_s);
    ASSERT_EQ(Account(70001), u"350"_s);
    const QString ordered = OrderWardReturn(9201, 4, u"病人出院"_s);
    ASSERT_FALSE(ordered.isEmpty());
    SignIn(u"HS01"_s, 301);
    ASSERT_EQ(RunOne(kWardReturnRow, WardRow {990310, 70001, 1001, -3, 1, 0.5, -100, 9201}.Values()), QString());
    SignIn(u"ZY01"_s, 402);
    EXPECT_EQ(Call(u"SP_YF_ZYBRTY_JP"_s,
                  {{u"PYPQLPC"_s, QString(ordered + u",990310"_s)}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402},
                      {u"PCOMMIT"_s, u"N"_s}},
                  u"PZXCGBZ"_s),
        u"1"_s);
    EXPECT_EQ(Stock(402, 1001), u"247"_s);
    EXPECT_EQ(Account(70001), u"346.5"_s);
    EXPECT_EQ(db->Scalar(u"select ZCXSL0::float8 || '/' || (select string_agg(QLZT00 || ':' || ZFJE00::float8, ',' "
                         "order by YPQLPC) from YF_YZYPSQ where CXPCID = 9201) from YF_YZYPSQ where YPQLPC = 9201"_sql),
        u"7/5:-1.5,5:-2"_s);
}

// A return row whose kind a workstation cleared is no return the execution books: booked, it would stay open and
// bring the stock back again.
TEST_F(ReturnsTest, AWardReturnIsExecutedOnlyAsAReturn)
{
    SignIn(u"ZY01"_s, 402);
    const QString ordered = OrderWardReturn(9201, 1, u"病区退药"_s);
    ASSERT_FALSE(ordered.isEmpty());
    const QVariantMap execute {
        {u"PYPQLPC"_s, ordered}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}};
    const Sql kinds[] = {u"update YF_YZYPSQ set CXBZ00 = null where YPQLPC = :ID"_sql,
        u"update YF_YZYPSQ set CXBZ00 = 'Z' where YPQLPC = :ID"_sql,
        u"update YF_YZYPSQ set CXBZ00 = '+' where YPQLPC = :ID"_sql};
    for (const Sql& kind : kinds) {
        SCOPED_TRACE(kind.Text().toStdString());
        const QString before = Books();
        EXPECT_EQ(RunAll({{kind, {{u"ID"_s, ordered}}},
                      {u"call SP_YF_ZYBRTY_JP(:PYPQLPC, null, :PCZY000, :PCZYKS0, :PCOMMIT)"_sql, execute}}),
            QString(u"P0001 退药单据"_s + ordered + u"不存在!"_s));
        EXPECT_EQ(Books(), before);
    }
    EXPECT_EQ(Call(u"SP_YF_ZYBRTY_JP"_s, execute, u"PZXCGBZ"_s), u"1"_s);
    EXPECT_EQ(Stock(402, 1001), u"241"_s);
}

// A request does not become dispensed by a plain statement, so it never serves as the source of a return: 1 is 杨三's
// billed request for six capsules of 1001 and 4 an open one. Neither the ward nor the pharmacy moves a request
// along a step the routines take; the windows' own steps, voiding an open request and collecting a dispensed one,
// still go through.
TEST_F(ReturnsTest, ARequestIsDispensedOnlyByTheRoutines)
{
    const QString before = Books();
    const struct
    {
        const char* what;
        QString badge;
        int dept;
        Sql sql;
        QString refusal;
    } cases[] = {
        {"billed to dispensed by the ward", u"HS01"_s, 301,
            u"update YF_YZYPSQ set QLZT00 = '2', CKDH00 = 'X' where YPQLPC = 1"_sql,
            u"YF005 药品申请状态不能由1改为2!"_s},
        {"billed to dispensed by the pharmacy", u"ZY01"_s, 402,
            u"update YF_YZYPSQ set QLZT00 = '2' where YPQLPC = 1"_sql, u"YF005 药品申请状态不能由1改为2!"_s},
        {"billed to collected", u"ZY01"_s, 402, u"update YF_YZYPSQ set QLZT00 = '4' where YPQLPC = 1"_sql,
            u"YF005 药品申请状态不能由1改为4!"_s},
        {"open to dispensed", u"HS01"_s, 301, u"update YF_YZYPSQ set QLZT00 = '2' where YPQLPC = 4"_sql,
            u"YF005 药品申请状态不能由0改为2!"_s},
        {"open to billed", u"HS01"_s, 301, u"update YF_YZYPSQ set QLZT00 = '1' where YPQLPC = 4"_sql,
            u"YF005 药品申请状态不能由0改为1!"_s},
        {"open to returned", u"ZY01"_s, 402, u"update YF_YZYPSQ set QLZT00 = '5' where YPQLPC = 4"_sql,
            u"YF005 药品申请状态不能由0改为5!"_s},
        {"billed voided", u"HS01"_s, 301, u"update YF_YZYPSQ set QLZT00 = '3' where YPQLPC = 1"_sql,
            u"YF005 药品申请状态不能由1改为3!"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SignIn(c.badge, c.dept);
        EXPECT_EQ(RunOne(c.sql), c.refusal);
    }

    // Moved to dispensed and back in one statement list, the request is still no source for a return.
    SignIn(u"HS01"_s, 301);
    EXPECT_EQ(RunAll({{u"update YF_YZYPSQ set QLZT00 = '2' where YPQLPC = 1"_sql, {}},
                  {kWardReturnRow, WardRow {990311, 70001, 1001, -6, 1, 0.5, -3, 1}.Values()}}),
        u"YF005 药品申请状态不能由1改为2!"_s);
    EXPECT_EQ(Books(), before);

    // The windows' own steps.
    EXPECT_EQ(RunOne(u"update YF_YZYPSQ set QLZT00 = '3' where YPQLPC = 4 and QLZT00 = '0'"_sql), QString());
    EXPECT_EQ(db->Scalar(u"select QLZT00 from YF_YZYPSQ where YPQLPC = 4"_sql), u"3"_s);
    EXPECT_EQ(RunOne(u"update YF_YZYPSQ set QLZT00 = '0' where YPQLPC = 4"_sql), u"YF005 药品申请状态不能由3改为0!"_s);
    EXPECT_EQ(RunOne(u"update YF_YZYPSQ set QLZT00 = '4', LYCZY0 = 1011 where YPQLPC = 9201 and QLZT00 = '2'"_sql),
        QString());
    EXPECT_EQ(db->Scalar(u"select QLZT00 from YF_YZYPSQ where YPQLPC = 9201"_sql), u"4"_s);
}

// A billed request keeps what it was charged for: a run hands out its drug and quantity against the charge made
// when it was billed, so that neither the ward nor the pharmacy changes them after (1 is 杨三's billed request
// for six capsules of 1001 at 0.50) nor writes a request already billed; the windows' own marks still go through.
TEST_F(ReturnsTest, ABilledRequestKeepsWhatItWasChargedFor)
{
    const QString before = Books();
    const struct
    {
        const char* what;
        QString badge;
        int dept;
        Sql sql;
    } cases[] = {
        {"another drug", u"ZY01"_s, 402, u"update YF_YZYPSQ set YPNM00 = 1002 where YPQLPC = 1"_sql},
        {"more of it", u"HS01"_s, 301, u"update YF_YZYPSQ set YPZSL0 = 60 where YPQLPC = 1"_sql},
        {"a larger unit", u"ZY01"_s, 402, u"update YF_YZYPSQ set ZHL000 = 24 where YPQLPC = 1"_sql},
        {"a lower price and amount", u"ZY01"_s, 402,
            u"update YF_YZYPSQ set LSDJ00 = 0.01, HJJE00 = 0.06, ZFJE00 = 0.06 where YPQLPC = 1"_sql},
        // Its fee line names it by its number and stay: renumbered or moved, a run hands it out uncharged.
        {"another number", u"ZY01"_s, 402, u"update YF_YZYPSQ set YPQLPC = 0 where YPQLPC = 1"_sql},
        {"another stay", u"HS01"_s, 301, u"update YF_YZYPSQ set ZYID00 = 70002 where YPQLPC = 1"_sql},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SignIn(c.badge, c.dept);
        EXPECT_EQ(RunOne(c.sql), u"YF005 药品申请已记账,药品、数量和价格不能修改!"_s);
    }
    // Nor is a request written in billed, with no charge behind it.
    SignIn(u"ZY01"_s, 402);
    EXPECT_EQ(RunOne(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BQBMBH, YFBMBH, YPNM00, YPMC00, LSDJ00, YPZSL0,"
                     " ZHL000, HJJE00, ZFJE00, QLZT00, CXBZ00) select 990399, ZYID00, ZYH000, BQBMBH, YFBMBH, YPNM00,"
                     " YPMC00, LSDJ00, YPZSL0, ZHL000, HJJE00, ZFJE00, QLZT00, CXBZ00 from YF_YZYPSQ"
                     " where YPQLPC = 1"_sql),
        u"YF005 药品申请只能以未记账状态新增!"_s);
    EXPECT_EQ(Books(), before);
    EXPECT_EQ(RunOne(u"update YF_YZYPSQ set THBZ00 = '1' where YPQLPC = 1"_sql), QString());
    EXPECT_EQ(db->Scalar(u"select YPNM00 || '/' || YPZSL0 || '/' || THBZ00 from YF_YZYPSQ where YPQLPC = 1"_sql),
        u"1001/6/1"_s);
}

// A draft borrowing slip is not settled by hand, neither by its flag nor by a summary give-back's number: the
// confirmation opens the slip whatever its draft says, and the slip is given back after.
TEST_F(ReturnsTest, ABorrowingSlipIsSettledOnlyByItsGiveBack)
{
    SignIn(u"ZY01"_s, 402);
    const QString before = Books();
    const std::pair<Sql, QString> byHand[] = {
        {u"update YF_YPCKD0 set JYSFGH = 'Y' where CKDH00 = '0000008702'"_sql, kSettledByHand},
        {u"update YF_YPCKD0 set KSHYDH = '0000000001' where CKDH00 = '0000008702'"_sql, kSettledByHand},
        {u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, JYSFYK, JYSFGH, JYR000, KSHYDH)"
         " values ('0000008799', 402, 201, '08', 1011, '0', '0', 'N', 2002, '0000000001')"_sql,
            kSettledByHand},
    };
    for (const auto& [sql, refusal] : byHand) {
        SCOPED_TRACE(sql.Text().toStdString());
        EXPECT_EQ(RunOne(sql), refusal);
    }
    EXPECT_EQ(Books(), before);

    // Confirmed by its state alone, a slip whose draft rest is not what it lends is refused: it would book its
    // stock out with the rest the draft wrote.
    ASSERT_EQ(RunOne(u"update YF_YPCKMX set JYSYSL = 0 where YPCKPC = 8703"_sql), QString());
    const QString drafted = Books();
    EXPECT_EQ(RunOne(u"update YF_YPCKD0 set CKZT00 = '1', QRR000 = 1011 where CKDH00 = '0000008702'"_sql),
        u"YF002 借药单0000008702的未还数量与借出数量不符,不能确认!"_s);
    EXPECT_EQ(Books(), drafted);

    // A slip marked before the guard, or by another program, is opened by its confirmation; a draft line's rest
    // written down to nothing has out what it lends once confirmed.
    db->Exec(u"update YF_YPCKD0 set JYSFGH = 'Y', KSHYDH = '0000000001' where CKDH00 = '0000008702'"_sql);
    ASSERT_EQ(RunOne(u"update YF_YPCKMX set JYSYSL = 0 where YPCKPC = 8703"_sql), QString());
    const QVariantMap confirm {
        {u"PCKDH00"_s, u"0000008702"_s}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}};
    ASSERT_EQ(Call(u"SP_YF_YPCKD0_AUDIT"_s, confirm, u"PTSXX00"_s), u"确认成功"_s);
    EXPECT_EQ(db->Scalar(u"select CKZT00 || nvl(JYSFGH, 'N') || nvl(KSHYDH, '-') from YF_YPCKD0"
                         " where CKDH00 = '0000008702'"_sql),
        u"1N-"_s);
    EXPECT_EQ(Stock(402, 1001), u"216"_s);

    const QString stockIn = Call(u"yf_borrow_give_back_line"_s,
        {{u"P_CKDH00"_s, u"0000008702"_s}, {u"P_YPCKPC"_s, 8703}, {u"P_QTY"_s, 1}, {u"P_RESTOCK"_s, u"Y"_s},
            {u"P_CZY000"_s, 1011}},
        u"P_RKDH00"_s);
    ASSERT_FALSE(stockIn.isEmpty());
    EXPECT_EQ(
        Call(u"SP_YF_YPRKD0_AUDIT"_s,
            {{u"PRKDH00"_s, stockIn}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}}, u"PTSXX00"_s),
        u"确认成功"_s);
    EXPECT_EQ(Stock(402, 1001), u"240"_s);
    EXPECT_EQ(db->Scalar(u"select nvl(JYSFGH, 'N') from YF_YPCKD0 where CKDH00 = '0000008702'"_sql), u"Y"_s);
}

// Line 8701 of the booked slip 0000008701 lent 2 boxes (24 capsules each) of 1001 before batches were recorded. A
// give-back stock-in that names it takes at most those 2 boxes less what came back, in capsules whatever unit the
// stock-in line says, of its own drug, and only of a confirmed slip of the pharmacy; a give-back within the loan
// books.
TEST_F(ReturnsTest, AGiveBackTakesAtMostWhatTheLineLent)
{
    SignIn(u"ZY01"_s, 402);
    const auto write = [this](const QString& no, int line, int drug, double boxes, double factor) {
        return RunAll({{u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000)"
                        " values (:NO, 402, 201, '11', '0', 1011)"_sql,
                           {{u"NO"_s, no}}},
            {u"insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00, "
             "YKRKPC, YPCKPC) values (nextval('SQ_YF_YPRKMX_YPRKPC'), :NO, :DRUG, "
             "(select YPMC00 from BM_YD0000 where YPNM00 = cast(:DRUG as numeric)), :QTY, '盒', :FACTOR, 10, 12, 1, "
             "nullif(cast(:LINE as numeric), 0))"_sql,
                {{u"NO"_s, no}, {u"DRUG"_s, drug}, {u"QTY"_s, boxes}, {u"FACTOR"_s, factor}, {u"LINE"_s, line}}}});
    };
    const auto confirm = [this](const QString& no) {
        return Call(u"SP_YF_YPRKD0_AUDIT"_s,
            {{u"PRKDH00"_s, no}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}}, u"PTSXX00"_s);
    };
    const auto drop = [this](const QString& no) {
        return RunAll({{u"delete from YF_YPRKMX where RKDH00 = :NO"_sql, {{u"NO"_s, no}}},
            {u"delete from YF_YPRKD0 where RKDH00 = :NO"_sql, {{u"NO"_s, no}}}});
    };

    const struct
    {
        const char* what;
        int line, drug;
        double boxes, factor;
        QString refusal;
    } cases[] = {
        {"fifty boxes of two lent", 8701, 1001, 50, 24, u"阿莫西林胶囊的归还数量超过借出未归还的数量,不能确认!"_s},
        {"forty-nine capsules of forty-eight", 8701, 1001, 49, 1,
            u"阿莫西林胶囊的归还数量超过借出未归还的数量,不能确认!"_s},
        {"another drug than the line's", 8701, 1002, 1, 10,
            u"注射用头孢呋辛钠的归还明细不是本药房已确认借药单的明细,不能确认!"_s},
        {"a line of a slip not confirmed", 8703, 1001, 1, 24,
            u"阿莫西林胶囊的归还明细不是本药房已确认借药单的明细,不能确认!"_s},
        // Line 0: the stock-in line names no borrowing line at all.
        {"a line naming no loan", 0, 1001, 1, 24, u"阿莫西林胶囊的归还明细不是本药房已确认借药单的明细,不能确认!"_s},
        {"a hundredth of a box naming no loan", 0, 1001, 0.01, 24,
            u"阿莫西林胶囊的归还明细不是本药房已确认借药单的明细,不能确认!"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(write(u"GB00000001"_s, c.line, c.drug, c.boxes, c.factor), QString());
        const QString before = Books();
        EXPECT_EQ(confirm(u"GB00000001"_s), c.refusal);
        EXPECT_EQ(Books(), before);
        ASSERT_EQ(drop(u"GB00000001"_s), QString());
    }

    // The two boxes lent come back; nothing is left after.
    ASSERT_EQ(write(u"GB00000002"_s, 8701, 1001, 2, 24), QString());
    EXPECT_EQ(confirm(u"GB00000002"_s), u"确认成功"_s);
    EXPECT_EQ(Stock(402, 1001), u"288"_s);
    ASSERT_EQ(write(u"GB00000003"_s, 8701, 1001, 1, 24), QString());
    const QString before = Books();
    EXPECT_EQ(confirm(u"GB00000003"_s), u"阿莫西林胶囊的归还数量超过借出未归还的数量,不能确认!"_s);
    EXPECT_EQ(Books(), before);
}

// A return prescription written at a workstation gives back only a dispensed source of its own pharmacy and
// patient or stay: one naming another pharmacy's prescription, another stay's, or one charged but never handed
// out is refused at its review with nothing moved. The returns the pharmacy orders still book.
TEST_F(ReturnsTest, AReturnPrescriptionGivesBackOnlyItsOwnDispensedSource)
{
    const struct
    {
        const char* what;
        QString badge;
        int dept;
        Sql header, lines, review;
        QString refusal;
    } cases[] = {
        {"an outpatient return at 401 of 403's prescription", u"YF01"_s, 401,
            u"insert into YF_MZCF00 (CFLSH0, YFBMBH, BRID00, CFZT00, BCCFH0, CFZJE0)"
            " values ('RT00000001', 401, 50001, '0', '0000000009', -5.4)"_sql,
            u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, LSDJ00, YPZSL0, ZHL000, CXBZ00, BCCFID)"
            " select 987650001, 'RT00000001', YPNM00, YPMC00, LSDJ00, -YPZSL0, ZHL000, '-', CFID00 from YF_MZCFMX"
            " where CFLSH0 = '0000000009'"_sql,
            u"call SP_YF_MZCFTYSH('RT00000001', 1001, null, 401)"_sql,
            u"YF004 被冲处方0000000009不属于本药房或本病人,不能退药!"_s},
        {"an inpatient return of a prescription never handed out", u"ZY01"_s, 402,
            u"insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, CFZT00, BCCFH0, CFZJE0)"
            " values ('RT00000002', 402, 70001, '0', '0000000001', -3)"_sql,
            u"insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, LSDJ00, YPZSL0, ZHL000, CXBZ00, BCCFID)"
            " select 987650002, 'RT00000002', YPNM00, YPMC00, LSDJ00, -YPZSL0, ZHL000, '-', CFID00 from YF_ZYCFMX"
            " where CFLSH0 = '0000000001'"_sql,
            u"call SP_YF_ZYCFTYSH('RT00000002', 1011, null, 402)"_sql, u"P0001 被冲处方0000000001未发药,不能退药!"_s},
        {"an inpatient return for another stay", u"ZY01"_s, 402,
            u"insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, CFZT00, BCCFH0, CFZJE0)"
            " values ('RT00000003', 402, 70002, '0', '0000009301', -1.5)"_sql,
            u"insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, LSDJ00, YPZSL0, ZHL000, CXBZ00, BCCFID)"
            " values (987650003, 'RT00000003', 9301, '', 1.5, -1, 1, '-', 9301)"_sql,
            u"call SP_YF_ZYCFTYSH('RT00000003', 1011, null, 402)"_sql,
            u"YF004 被冲处方0000009301不属于本药房或本病人,不能退药!"_s},
        {"an inpatient return line of nothing", u"ZY01"_s, 402,
            u"insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, CFZT00, BCCFH0, CFZJE0)"
            " values ('RT00000004', 402, 70001, '0', '0000009301', -1.5)"_sql,
            u"insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, LSDJ00, YPZSL0, ZHL000, CXBZ00, BCCFID)"
            " values (987650004, 'RT00000004', 9301, '', 1.5, 1, 1, '-', 9301)"_sql,
            u"call SP_YF_ZYCFTYSH('RT00000004', 1011, null, 402)"_sql, u"YF006 冲销数量必须大于0!"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SignIn(c.badge, c.dept);
        ASSERT_EQ(RunOne(c.header), QString());
        // A workstation writes no return line, the return routine does; planted all the same, the review still
        // takes back only what its source handed out.
        EXPECT_EQ(RunOne(c.lines), u"YF005 退药明细只能由退药生成!"_s);
        db->Exec(c.lines);
        const QString before = Books();
        EXPECT_EQ(RunOne(c.review), c.refusal);
        EXPECT_EQ(Books(), before);
    }
    // Withdrawn, so that the pharmacy's own return of the source is not held up by them.
    db->Exec(u"delete from YF_MZCFMX where CFLSH0 like 'RT%'; delete from YF_MZCF00 where CFLSH0 like 'RT%';"
             "delete from YF_ZYCFMX where CFLSH0 like 'RT%'; delete from YF_ZYCF00 where CFLSH0 like 'RT%'"_sql);

    // 0000009301 of stay 70001 handed out six of 9301 at 1.50, two came back; one more comes back.
    SignIn(u"ZY01"_s, 402);
    ASSERT_EQ(RunOne(u"update YF_ZYCFMX set BCCXSL = 1 where CFID00 = 9301"_sql), QString());
    EXPECT_EQ(RunOne(u"call SP_YF_ZYCFTY('0000009301', 1011, null, null, '0', 402)"_sql), QString());
    EXPECT_EQ(Stock(402, 9301), u"497"_s);
    EXPECT_EQ(Account(70001), u"348.5"_s);
    // 0000000003 of 50002 handed out a box of 24 capsules of 1001 at 401.
    SignIn(u"YF01"_s, 401);
    ASSERT_EQ(RunOne(u"update YF_MZCFMX set BCCXSL = 1 where CFID00 = 4"_sql), QString());
    EXPECT_EQ(RunOne(u"call SP_YF_MZCFTY('0000000003', 1001, null, null, '0', 401)"_sql), QString());
    EXPECT_EQ(Stock(401, 1001), u"504"_s);
}

// An inpatient return takes back only what its source line handed out at the pharmacy: a line the dispensing passed
// over (marked by the pharmacy before it, or the patient's own drug) comes back from nowhere otherwise.
TEST_F(ReturnsTest, AnInpatientReturnGivesBackOnlyWhatItsLineHandedOut)
{
    const struct
    {
        const char* what;
        Sql mark;
        QString refusal;
    } cases[] = {
        {"handed out", {}, {}},
        {"marked otherwise before the dispensing", u"update YF_ZYCFMX set CXBZ00 = 'Y' where CFID00 = 8301"_sql,
            u"P0001 板蓝根颗粒未从本药房发出,不能退药!"_s},
        {"the patient's own drug", u"update YF_ZYCFMX set SFZBY0 = 'Y' where CFID00 = 8301"_sql,
            u"P0001 冲销数量大于剩余数量,请重新输入!"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        db->Exec(u"call SP_YF_KCBD00(402, 1101, 1000, null, 'P', 'FIXTURE', null, 0, 'returns')"_sql);
        SignIn(u"ZY01"_s, 402);
        if (!c.mark.IsEmpty()) {
            ASSERT_EQ(RunOne(c.mark), QString());
        }
        ASSERT_EQ(RunOne(u"call SP_YF_ZYCFCL('0000008301', '2', 402, 1011, 0, 'N')"_sql), QString());
        ASSERT_EQ(RunOne(u"update YF_ZYCFMX set BCCXSL = 1 where CFID00 = 8301"_sql), QString());
        const QString stock = Stock(402, 1101);
        const QString before = Books();
        EXPECT_EQ(RunOne(u"call SP_YF_ZYCFTY('0000008301', 1011, null, null, '0', 402)"_sql), c.refusal);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(Stock(402, 1101), QString::number(stock.toDouble() + 1));
        } else {
            EXPECT_EQ(Books(), before);
        }
    }
}

} // namespace stock_returns
