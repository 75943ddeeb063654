// What a routine writes on a workstation's behalf keeps the workstation's rules, and the two halves of a pair are
// undone together. As the module's role on the demo database: pharmacy 402 (ZY01) with 201's loans 8701 and 8702
// converted into an entered stock-out; pharmacy 401 (YF01) with its entered loss 0000000001 (a box of 1001), made a
// transfer where a case needs one; the store 501 (YK01) with 402's sent requisition 0000009701.

#include "Books.h"
#include "WorkstationTest.h"

using namespace Qt::StringLiterals;

namespace pairs_and_drafts {

const QString kConversionKept = u"YF005 借药转出库的出库单只能确认,不能删除或修改!"_s;

class PairsAndDrafts : public WorkstationTest
{
public:
    double Stock(int dept, int drug) const
    {
        return db
            ->Scalar(
                u"select YKKCSL from YF_YPKCXX where YFBMBH = :B and YPNM00 = :D"_sql, {{u"B"_s, dept}, {u"D"_s, drug}})
            .toDouble();
    }
    QString ConfirmStockOut(const QString& doc, int operatorNo, int dept)
    {
        return Call(u"SP_YF_YPCKD0_AUDIT"_s,
            {{u"PCKDH00"_s, doc}, {u"PCZY000"_s, operatorNo}, {u"PCZYKS0"_s, dept}, {u"PCOMMIT"_s, u"N"_s}},
            u"PTSXX00"_s);
    }
    QString ConfirmStockIn(const QString& doc, int operatorNo, int dept)
    {
        return Call(u"SP_YF_YPRKD0_AUDIT"_s,
            {{u"PRKDH00"_s, doc}, {u"PCZY000"_s, operatorNo}, {u"PCZYKS0"_s, dept}, {u"PCOMMIT"_s, u"N"_s}},
            u"PTSXX00"_s);
    }
    QString ReverseStockOut(const QString& doc, const QString& lines, int operatorNo, int dept)
    {
        return Call(u"SP_YF_CKPCCX"_s,
            {{u"P_BCCKDH"_s, doc}, {u"PS_YPCKPC"_s, lines}, {u"P_SFCP"_s, 0}, {u"P_CZYBH0"_s, operatorNo},
                {u"P_YFBMBH"_s, dept}},
            u"P_OUT_CKDH"_s);
    }
    QString ReverseStockIn(const QString& doc, int operatorNo, int dept)
    {
        const QString lines
            = db->Scalar(u"select string_agg(YPRKPC || '*', '' order by YPRKPC) from YF_YPRKMX where RKDH00 = :N"_sql,
                {{u"N"_s, doc}});
        return Call(u"SP_YF_RKPCCX"_s,
            {{u"P_BCRKDH"_s, doc}, {u"PS_YPRKPC"_s, lines}, {u"P_SFCP"_s, 0}, {u"P_CZYBH0"_s, operatorNo},
                {u"P_YFBMBH"_s, dept}},
            u"P_OUT_RKDH"_s);
    }
    // 402 converts 201's loans into an entered stock-out: its number.
    QString Convert()
    {
        SignIn(u"ZY01"_s, 402);
        EXPECT_EQ(Run({u"call SP_YF_JYHZZCKD(402, 201, '01', '8701,8702', 1011, null, null, null, null)"_sql}), u""_s);
        return db->Scalar(u"select max(CKDH00) from YF_YPCKD0 where YFBMBH = 402 and CKBMBH = 201 and CKZT00 = '0'"
                          " and CKLXBH = '01'"_sql);
    }
    // 401's loss made a transfer to 402 and confirmed by 401: its receipt at 402.
    QString Transfer()
    {
        SignIn(u"YF01"_s, 401);
        EXPECT_EQ(Run({u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = '0000000001'"_sql}), u""_s);
        EXPECT_EQ(ConfirmStockOut(u"0000000001"_s, 1001, 401), u"确认成功"_s);
        return db->Scalar(u"select RKDH00 from YF_YPRKD0 where YPQLDH = '0000000001'"_sql);
    }
    // The store delivers 402's requisition 0000009701: 402's receipt of it.
    QString Delivery()
    {
        SignIn(u"YK01"_s, 501);
        EXPECT_EQ(Run({u"call SP_YF_YPCKLSSJSC(7702, 501, '0000009701', '05')"_sql}), u""_s);
        EXPECT_EQ(Call(u"SP_YF_YPSLCKQR"_s,
                      {{u"PYPQLDH"_s, u"0000009701"_s}, {u"PSYSPID"_s, 7702}, {u"PQRRBH0"_s, 1021},
                          {u"PCZY000"_s, 1021}, {u"PCZYKS0"_s, 501}, {u"PCOMMIT"_s, u"N"_s}},
                      u"PTSXX00"_s),
            u"确认成功!"_s);
        SignIn(u"ZY01"_s, 402);
        return Call(u"SP_YF_YPSLRKQR"_s,
            {{u"P_YPQLDH"_s, u"0000009701"_s}, {u"P_YFBMBH"_s, 402}, {u"P_QRRBH0"_s, 1011}}, u"P_YPRKDH"_s);
    }
    QVariantMap LineEdit(int op, const QString& doc, const QString& line) const
    {
        return {{u"POPFLAG"_s, op}, {u"PCKDH00"_s, doc}, {u"PYPCKPC"_s, line}, {u"PYPNM00"_s, 1001},
            {u"PCKDW00"_s, u"盒"_s}, {u"PCKSL00"_s, 1}, {u"PZHL000"_s, 24}, {u"PCXBZ00"_s, u"Z"_s},
            {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}};
    }
};

// The stock-out a conversion leaves takes out what the conversion put back: neither a plain statement nor the line
// edit routine (which writes with the workstation's rights) changes what it books, and its confirmation takes out
// exactly the loans' rests (48 capsules, 10 vials).
TEST_F(PairsAndDrafts, AConversionsStockOutIsOnlyConfirmed)
{
    SignIn(u"ZY01"_s, 402);
    const double capsules = Stock(402, 1001);
    const double vials = Stock(402, 1002);
    const QString doc = Convert();
    ASSERT_FALSE(doc.isEmpty());
    ASSERT_DOUBLE_EQ(Stock(402, 1001), capsules + 48);
    const QString line = db->Scalar(u"select min(YPCKPC) from YF_YPCKMX where CKDH00 = :N"_sql, {{u"N"_s, doc}});
    const struct
    {
        const char* what;
        Sql write;
    } writes[] = {
        {"its lines marked reversed", u"update YF_YPCKMX set CXBZ00 = 'F' where CKDH00 = :N"_sql},
        {"a line's batch chosen", u"update YF_YPCKMX set YKRKPC = 1 where CKDH00 = :N"_sql},
        {"made a transfer to 401", u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 401 where CKDH00 = :N"_sql},
        {"another receiver", u"update YF_YPCKD0 set CKBMBH = 202 where CKDH00 = :N"_sql},
        {"another kind", u"update YF_YPCKD0 set CKLXBH = '04' where CKDH00 = :N"_sql},
        {"another state", u"update YF_YPCKD0 set CKZT00 = '2' where CKDH00 = :N"_sql},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(RunAll({{w.write, {{u"N"_s, doc}}}}), kConversionKept);
    }
    for (const int op : {1, 2}) {
        SCOPED_TRACE(op);
        EXPECT_EQ(Call(u"SP_YF_YPCKMX_EDIT"_s, LineEdit(op, doc, line), u"PTSXX00"_s), kConversionKept);
    }
    const Books books(*db);
    EXPECT_EQ(ConfirmStockOut(doc, 1011, 402), u"确认成功"_s);
    EXPECT_DOUBLE_EQ(Stock(402, 1001), capsules);
    EXPECT_DOUBLE_EQ(Stock(402, 1002), vials);
    EXPECT_EQ(BooksReport(books), QString());

    // An ordinary draft's lines are still edited through the routine.
    Afresh();
    SignIn(u"ZY01"_s, 402);
    EXPECT_EQ(Call(u"SP_YF_YPCKMX_EDIT"_s, LineEdit(0, u"0000000002"_s, {}), u"PTSXX00"_s), u"操作成功"_s);
}

// The store's edit of a sent requisition writes with its workstation's rights: it neither hands the requisition
// to another pharmacy nor writes its delivery's stock-in, and its own acceptance still goes through.
TEST_F(PairsAndDrafts, TheStoresRequisitionEditKeepsTheRequisitionsRules)
{
    const auto edit = [this](const QVariantMap& extra) {
        QVariantMap values {{u"POPFLAG"_s, 1}, {u"PQLDH00"_s, u"0000009701"_s}, {u"PCZY000"_s, 1021},
            {u"PCZYKS0"_s, 501}, {u"PCOMMIT"_s, u"N"_s}};
        values.insert(extra);
        return Call(u"SP_YK_YPQLD0_EDIT"_s, values, u"PTSXX00"_s);
    };
    SignIn(u"YK01"_s, 501);
    EXPECT_EQ(edit({{u"PCKQXBH"_s, 401}, {u"PQLZT00"_s, u"1"_s}}), u"YF004 单据的所属科室不能修改!"_s);
    EXPECT_EQ(edit({{u"Prkdh00"_s, u"0000000001"_s}}).left(5), u"YF005"_s);
    EXPECT_EQ(db->Scalar(u"select CKQXBH || ' ' || QLZT00 || ' ' || coalesce(RKDH00, '-') from YK_YPQLD0"
                         " where YPQLDH = '0000009701'"_sql),
        u"402 0 -"_s);
    EXPECT_EQ(edit({{u"Psfyjd0"_s, u"Y"_s}}), u"修改成功!"_s);
    EXPECT_EQ(db->Scalar(u"select SFYJD0 from YK_YPQLD0 where YPQLDH = '0000009701'"_sql), u"Y"_s);
}

// A receipt of a transfer or a delivery is not reversed alone, nor retyped: what its sender booked out stays
// taken in, and the transfer's sender cannot reverse it once received either. While the receipt waits, the
// sender's reversal takes both halves back.
TEST_F(PairsAndDrafts, AReceiptOfAPairIsNotUndoneAlone)
{
    const struct
    {
        const char* what;
        QString (PairsAndDrafts::*make)();
        int drug;
    } pairs[] = {{"a transfer", &PairsAndDrafts::Transfer, 1001}, {"a delivery", &PairsAndDrafts::Delivery, 1001}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.what);
        Afresh();
        const QString receipt = (this->*p.make)();
        ASSERT_FALSE(receipt.isEmpty());
        SignIn(u"ZY01"_s, 402);
        ASSERT_EQ(ConfirmStockIn(receipt, 1011, 402), u"确认成功"_s);
        const QString type = db->Scalar(u"select RKLXBH from YF_YPRKD0 where RKDH00 = :N"_sql, {{u"N"_s, receipt}});
        const Books books(*db);
        const double held = Stock(402, p.drug);
        EXPECT_EQ(
            ReverseStockIn(receipt, 1011, 402), u"P0001 入库单%1由调拨、申领或归还生成,不能单独冲销!"_s.arg(receipt));
        const QString ids
            = db->Scalar(u"select '{' || string_agg(YPRKPC::text, ',') || '}' from YF_YPRKMX where RKDH00 = :N"_sql,
                {{u"N"_s, receipt}});
        const QString name = db->Scalar(u"select RKLXMC from BM_YFRKLX where RKLXBH = '01'"_sql);
        EXPECT_EQ(RunAll({{u"call yf_stock_rekind(402, :N, cast(:IDS as numeric[]), to_char(sysdate(), 'YYYYMMDD'),"
                           " 'RK' || :T, 'RK01', :NAME, 'x')"_sql,
                      {{u"N"_s, receipt}, {u"IDS"_s, ids}, {u"T"_s, type}, {u"NAME"_s, name}}}}),
            u"P0001 由调拨、申领或归还生成的入库单不能修改入库类型!"_s);
        EXPECT_DOUBLE_EQ(Stock(402, p.drug), held);
        EXPECT_EQ(books.Booked(), u""_s);
        EXPECT_EQ(BooksReport(books), QString());
    }
    // The transfer's sender: refused once received; a waiting receipt goes with its send.
    Afresh();
    const double sender = Stock(401, 1001);
    const QString receipt = Transfer();
    ASSERT_FALSE(receipt.isEmpty());
    const Books books(*db);
    EXPECT_FALSE(ReverseStockOut(u"0000000001"_s, u"1*"_s, 1001, 401).isEmpty());
    EXPECT_DOUBLE_EQ(Stock(401, 1001), sender);
    EXPECT_EQ(db->Scalar(u"select count(*) from YF_YPRKD0 where RKDH00 = :N"_sql, {{u"N"_s, receipt}}), u"0"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

// A transfer goes to another pharmacy only: a ward, a store or the sender itself keeps no receipt of it.
TEST_F(PairsAndDrafts, ATransferGoesToAnotherPharmacyOnly)
{
    for (const int receiver : {301, 501, 401}) {
        SCOPED_TRACE(receiver);
        Afresh();
        SignIn(u"YF01"_s, 401);
        ASSERT_EQ(RunAll({{u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = :R where CKDH00 = '0000000001'"_sql,
                      {{u"R"_s, receiver}}}}),
            u""_s);
        const Books books(*db);
        EXPECT_EQ(ConfirmStockOut(u"0000000001"_s, 1001, 401), u"调拨出库单没有有效的接收药房,不能确认!"_s);
        EXPECT_EQ(db->Scalar(u"select count(*) from YF_YPRKD0 where YPQLDH = '0000000001'"_sql), u"0"_s);
        EXPECT_EQ(books.Booked(), u""_s);
    }
}

// While a pharmacy counts, its reversals wait as its confirmations do; only the pharmacy itself sets or clears its
// stop.
TEST_F(PairsAndDrafts, AStopIsItsPharmacysAndHoldsItsReversals)
{
    SignIn(u"YF01"_s, 401);
    ASSERT_EQ(ConfirmStockOut(u"0000000001"_s, 1001, 401), u"确认成功"_s);
    ASSERT_EQ(ConfirmStockIn(u"0000008401"_s, 1001, 401), u"确认成功"_s);
    SignIn(u"ZY01"_s, 402);
    EXPECT_EQ(Run({u"update BM_BMBM00 set FYBZ00 = '3' where BMBH00 = 401"_sql}),
        u"YF004 药房401不属于本药房,不能设置停止发药!"_s);
    SignIn(u"YF01"_s, 401);
    EXPECT_EQ(Run({u"update BM_BMBM00 set FYBZ00 = '3' where BMBH00 = 402"_sql}),
        u"YF004 药房402不属于本药房,不能设置停止发药!"_s);
    ASSERT_EQ(Run({u"update BM_BMBM00 set FYBZ00 = '3' where BMBH00 = 401"_sql}), u""_s);
    const Books books(*db);
    EXPECT_EQ(ReverseStockOut(u"0000000001"_s, u"1*"_s, 1001, 401), u"P0001 药房正在盘点,不能冲销!"_s);
    EXPECT_EQ(ReverseStockIn(u"0000008401"_s, 1001, 401), u"P0001 药房正在盘点,不能冲销!"_s);
    EXPECT_EQ(books.Booked(), u""_s);
    ASSERT_EQ(Run({u"update BM_BMBM00 set FYBZ00 = '0' where BMBH00 = 401"_sql}), u""_s);
    EXPECT_FALSE(ReverseStockOut(u"0000000001"_s, u"1*"_s, 1001, 401).isEmpty());
    EXPECT_FALSE(ReverseStockIn(u"0000008401"_s, 1001, 401).isEmpty());
    EXPECT_EQ(BooksReport(books), QString());
}

} // namespace pairs_and_drafts
