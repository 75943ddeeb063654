// What a document booked is what its ledger's batch records say, whatever its header says: a reversal takes back
// only what its line booked under the document's own kind at its pharmacy, a confirmation called again books
// nothing more, a transfer or a delivery goes only to a department that is there, the two halves of a pair are undone
// together, and what a routine writes on a workstation's behalf keeps the workstation's rules. As the module's role on
// the demo database: pharmacy 401 (YF01) with its entered loss 0000000001 (a box of 1001) and stock-ins 0000000001
// (entered, two boxes of 1001) and 0000008401 (entered, a box of 1001 back from 201); pharmacy 402 (ZY01) with
// ward 301's requests and 201's loans; the store 501 (YK01) with 402's requisition 0000009701.

#include "Books.h"
#include "WorkstationTest.h"

using namespace Qt::StringLiterals;

namespace ledger_undo {

const QString kConversionKept = u"YF005 借药转出库的出库单只能确认,不能删除或修改!"_s;
const QString kStockOutUnbooked = u"P0001 阿莫西林胶囊的出库批次%1没有出库记账,不能冲销!"_s;

class LedgerUndo : public WorkstationTest
{
protected:
    double StoreStock(int drug) const
    {
        return db->Scalar(u"select KCSL00 from YK_YPKCXX where YKBMBH = 501 and YPNM00 = :D"_sql, {{u"D"_s, drug}})
            .toDouble();
    }
    // The document's lines as a reversal names them: each id followed by '*'.
    QString StockOutLines(const QString& doc) const
    {
        return db->Scalar(u"select string_agg(YPCKPC || '*', '' order by YPCKPC) from YF_YPCKMX where CKDH00 = :N"_sql,
            {{u"N"_s, doc}});
    }
    QString FirstStockOutLine(const QString& doc) const
    {
        return db->Scalar(u"select min(YPCKPC) from YF_YPCKMX where CKDH00 = :N"_sql, {{u"N"_s, doc}});
    }
    // The rows a kind booked, all documents: "" for none.
    QString KindBooked(const QString& kind) const
    {
        return db->Scalar(u"select string_agg(DJH000 || ' ' || SL0000, ', ' order by PCMXID) from YF_DJPCMX"
                          " where DJLX00 = :K"_sql,
            {{u"K"_s, kind}});
    }
    QString ReverseStockOut(const QString& doc, const QString& lines, int operatorNo, int dept)
    {
        return Call(u"SP_YF_CKPCCX"_s,
            {{u"P_BCCKDH"_s, doc}, {u"PS_YPCKPC"_s, lines}, {u"P_SFCP"_s, 0}, {u"P_CZYBH0"_s, operatorNo},
                {u"P_YFBMBH"_s, dept}},
            u"P_OUT_CKDH"_s);
    }
    QString ReverseStockIn(const QString& doc, const QString& lines)
    {
        return Call(u"SP_YF_RKPCCX"_s,
            {{u"P_BCRKDH"_s, doc}, {u"PS_YPRKPC"_s, lines}, {u"P_SFCP"_s, 0}, {u"P_CZYBH0"_s, 1001},
                {u"P_YFBMBH"_s, 401}},
            u"P_OUT_RKDH"_s);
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
    // The store issues 402's requisition 0000009701 as its keeper allocated it: the delivery's stock-out.
    QString Deliver()
    {
        SignIn(u"YK01"_s, 501);
        EXPECT_EQ(Run({u"call SP_YF_YPCKLSSJSC(7702, 501, '0000009701', '05')"_sql}), u""_s);
        EXPECT_EQ(Call(u"SP_YF_YPSLCKQR"_s,
                      {{u"PYPQLDH"_s, u"0000009701"_s}, {u"PSYSPID"_s, 7702}, {u"PQRRBH0"_s, 1021},
                          {u"PCZY000"_s, 1021}, {u"PCZYKS0"_s, 501}, {u"PCOMMIT"_s, u"N"_s}},
                      u"PTSXX00"_s),
            u"确认成功!"_s);
        return db->Scalar(u"select CKDH00 from YF_YPCKD0 where BZ0000 = '申领单0000009701'"_sql);
    }

public:
    QVariantMap LineEdit(int op, const QString& doc, const QString& line) const
    {
        return {{u"POPFLAG"_s, op}, {u"PCKDH00"_s, doc}, {u"PYPCKPC"_s, line}, {u"PYPNM00"_s, 1001},
            {u"PCKDW00"_s, u"盒"_s}, {u"PCKSL00"_s, 1}, {u"PZHL000"_s, 24}, {u"PCXBZ00"_s, u"Z"_s},
            {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}};
    }
    // A stock-in's every line reversed by the operator for the pharmacy.
    QString ReverseWholeStockIn(const QString& doc, int operatorNo, int dept)
    {
        const QString lines
            = db->Scalar(u"select string_agg(YPRKPC || '*', '' order by YPRKPC) from YF_YPRKMX where RKDH00 = :N"_sql,
                {{u"N"_s, doc}});
        return Call(u"SP_YF_RKPCCX"_s,
            {{u"P_BCRKDH"_s, doc}, {u"PS_YPRKPC"_s, lines}, {u"P_SFCP"_s, 0}, {u"P_CZYBH0"_s, operatorNo},
                {u"P_YFBMBH"_s, dept}},
            u"P_OUT_RKDH"_s);
    }
    // 402 converts 201's loans 8701 and 8702 into an entered stock-out: its number.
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
        if (Deliver().isEmpty())
            return {};
        SignIn(u"ZY01"_s, 402);
        return Call(u"SP_YF_YPSLRKQR"_s,
            {{u"P_YPQLDH"_s, u"0000009701"_s}, {u"P_YFBMBH"_s, 402}, {u"P_QRRBH0"_s, 1011}}, u"P_YPRKDH"_s);
    }
};

// A stock-out that booked nothing, whatever state a workstation gave its draft, is refused by its reversal: nothing
// comes back into stock, no reversal document is written and the line stays as it was.
TEST_F(LedgerUndo, AReversalOfAStockOutThatBookedNothingIsRefused)
{
    const struct
    {
        const char* what;
        QList<Sql> draft;
    } cases[] = {
        {"its state another confirmed one", {u"update YF_YPCKD0 set CKZT00 = '2' where CKDH00 = '0000000001'"_sql}},
        {"its state cleared", {u"update YF_YPCKD0 set CKZT00 = null where CKDH00 = '0000000001'"_sql}},
        {"its state a letter", {u"update YF_YPCKD0 set CKZT00 = 'X' where CKDH00 = '0000000001'"_sql}},
        {"its state empty", {u"update YF_YPCKD0 set CKZT00 = '' where CKDH00 = '0000000001'"_sql}},
        {"its kind and state changed",
            {u"update YF_YPCKD0 set CKLXBH = '01' where CKDH00 = '0000000001'"_sql,
                u"update YF_YPCKD0 set CKZT00 = '2' where CKDH00 = '0000000001'"_sql}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        SignIn(u"YF01"_s, 401);
        ASSERT_EQ(Run(c.draft), u""_s);
        const Books books(*db);
        const double before = Stock(401, 1001);
        EXPECT_EQ(ReverseStockOut(u"0000000001"_s, u"1*"_s, 1001, 401), kStockOutUnbooked.arg(1));
        EXPECT_EQ(Stock(401, 1001), before);
        EXPECT_EQ(KindBooked(u"CKCX"_s), u""_s);
        EXPECT_EQ(db->Scalar(u"select count(*) from YF_YPCKD0 where BZ0000 = '冲销0000000001'"_sql), u"0"_s);
        EXPECT_EQ(db->Scalar(u"select CXBZ00 from YF_YPCKMX where YPCKPC = 1"_sql), u"Z"_s);
        EXPECT_EQ(books.Booked(), u""_s);
        EXPECT_EQ(BooksReport(books), QString());
    }
}

// A loan's conversion into a stock-out puts the loans' rests back through the conversion's own kind; its draft
// keeps its state and kind until its confirmation, and is not reversed as a stock-out that booked.
TEST_F(LedgerUndo, ALoanConversionIsNotReversedAsAStockOut)
{
    SignIn(u"ZY01"_s, 402);
    ASSERT_EQ(Run({u"call SP_YF_JYHZZCKD(402, 201, '01', '8701,8702', 1011, null, null, null, null)"_sql}), u""_s);
    const QString doc = db->Scalar(u"select CKDH00 from YF_YPCKD0 where YFBMBH = 402 and CKBMBH = 201"
                                   " and CKZT00 = '0' and CKLXBH = '01'"_sql);
    ASSERT_FALSE(doc.isEmpty());
    ASSERT_EQ(RunAll({{u"update YF_YPCKD0 set CKZT00 = '2' where CKDH00 = :N"_sql, {{u"N"_s, doc}}},
                  {u"update YF_YPCKD0 set CKLXBH = '04' where CKDH00 = :N"_sql, {{u"N"_s, doc}}}}),
        kConversionKept);
    const Books books(*db);
    const double before = Stock(402, 1001);
    EXPECT_EQ(
        ReverseStockOut(doc, StockOutLines(doc), 1011, 402), u"P0001 出库单%1不存在或未确认,不能冲销!"_s.arg(doc));
    EXPECT_EQ(Stock(402, 1001), before);
    EXPECT_EQ(books.Booked(), u""_s);
    EXPECT_EQ(BooksReport(books), QString());
}

// A slip a run wrote booked under the run's kind: the ward's oral dispensing and the unit-dose run's sheet are
// undone by their own roads, not by a stock-out's reversal, and nothing comes back while the requests stay
// dispensed.
TEST_F(LedgerUndo, ARunsSlipIsNotReversedAsAStockOut)
{
    const struct
    {
        const char* what;
        Sql fixture;
        Sql run;
        Sql slip;
    } cases[] = {
        {"ward oral dispensing", u"update YF_YZYPSQ set FYBZ00 = '1' where YPQLPC in (1, 7001, 7002)"_sql,
            u"call SP_YF_BQYZFY('', 402, 301, 0, '', '1', 1011, -1, null, null)"_sql,
            u"select CKDH00 from YF_YZYPSQ where YPQLPC = 1"_sql},
        {"unit-dose run",
            u"insert into YF_ZYFYJL (ID0000, CKDH00, YZID00, BQBMBH, CZY000, ZYID00, YPQLPC, DQKS00)"
            " values (990001, '99000801', 1, 301, 1011, 70001, 1, 201)"_sql,
            u"call SP_YF_BQFY00(990001, 70001, 402, 301, null, 1011, 402, 'N', null, null, null)"_sql,
            u"select '99000801'"_sql},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        db->Exec(c.fixture);
        SignIn(u"ZY01"_s, 402);
        ASSERT_EQ(Run({c.run}), u""_s);
        const QString slip = db->Scalar(c.slip);
        ASSERT_NE(KindBooked(u"ZYFY"_s), u""_s);
        ASSERT_FALSE(StockOutLines(slip).isEmpty());
        const Books books(*db);
        const double before = Stock(402, 1001);
        EXPECT_EQ(
            ReverseStockOut(slip, StockOutLines(slip), 1011, 402), kStockOutUnbooked.arg(FirstStockOutLine(slip)));
        EXPECT_EQ(Stock(402, 1001), before);
        EXPECT_EQ(db->Scalar(u"select QLZT00 from YF_YZYPSQ where YPQLPC = 1"_sql), u"2"_s);
        EXPECT_EQ(books.Booked(), u""_s);
        EXPECT_EQ(BooksReport(books), QString());
    }
}

// The store's delivery left the store's batches: its stock-out is not the store's pharmacy stock to put back, and
// the pharmacy that asked still takes in what left the store, with the books holding.
TEST_F(LedgerUndo, AStoresDeliveryIsNotReversedAndStillReachesItsPharmacy)
{
    const double store = StoreStock(1001);
    const QString delivery = Deliver();
    ASSERT_FALSE(delivery.isEmpty());
    EXPECT_LT(StoreStock(1001), store);
    const double issued = StoreStock(1001);
    Books books(*db);
    EXPECT_EQ(ReverseStockOut(delivery, StockOutLines(delivery), 1021, 501),
        kStockOutUnbooked.arg(FirstStockOutLine(delivery)));
    EXPECT_EQ(StoreStock(1001), issued);
    EXPECT_EQ(db->Scalar(u"select count(*) from YF_PCKCMX where YFBMBH = 501"_sql), u"0"_s);
    EXPECT_EQ(books.Booked(), u""_s);
    EXPECT_EQ(BooksReport(books), QString());

    // 402 takes the delivery in.
    SignIn(u"ZY01"_s, 402);
    const double before = Stock(402, 1001);
    const QString stockIn = Call(u"SP_YF_YPSLRKQR"_s,
        {{u"P_YPQLDH"_s, u"0000009701"_s}, {u"P_YFBMBH"_s, 402}, {u"P_QRRBH0"_s, 1011}}, u"P_YPRKDH"_s);
    ASSERT_FALSE(stockIn.isEmpty());
    books.Mark();
    EXPECT_EQ(ConfirmStockIn(stockIn, 1011, 402), u"确认成功"_s);
    EXPECT_DOUBLE_EQ(Stock(402, 1001), before + (store - issued));
    EXPECT_EQ(BooksReport(books), QString());
}

// A trial write-off stays in '3' after its confirmation: whether it was taken out is what the ledger says, so the
// confirmation called again is refused and the stock leaves once.
TEST_F(LedgerUndo, ATrialWriteOffConfirmedAgainBooksNothingMore)
{
    db->Exec(
        u"insert into YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, RKLXBH, RKZT00, CZYBH0, JHRQ00, JHSJ00, XMID00, GCBZID)"
        " values ('WO00000001', 501, 401, '06', '0', 1001, to_char(sysdate(), 'YYYYMMDD'), '08:00:00', 7101, 7101)"_sql);
    db->Exec(u"insert into YF_CFHSMX (HSID00, CFLSH0, BZMXID, XMID00, YPID00, MXYPBM, MXYPMC, HSSL00, HSDW00, HSSL01,"
             " HSDW01, BZ0000) values (nextval('SQ_YF_CFHSMX_HSID00'), 'WO00000001', 7101, 7101, 7101, 'X0002',"
             " '注射用头孢呋辛钠', 0, '盒', 2, '支', '退库作废')"_sql);
    SignIn(u"YF01"_s, 401);
    const double before = Stock(401, 1002);
    Books books(*db);
    const QVariantMap call {{u"p_RKDH00"_s, u"WO00000001"_s}, {u"P_QRRBH0"_s, 1001}, {u"P_YFBMBH"_s, 401}};
    ASSERT_EQ(Run({u"update YK_YPRKD0 set RKZT00 = '3', QRRBH0 = 1001 where RKDH00 = 'WO00000001'"_sql}), u""_s);
    EXPECT_EQ(Call(u"SP_YF_YPTKCKQR_ZF"_s, call), u""_s);
    EXPECT_DOUBLE_EQ(Stock(401, 1002), before - 2);
    EXPECT_EQ(BooksReport(books), QString());
    for (int again = 0; again < 2; ++again) {
        SCOPED_TRACE(again);
        books.Mark();
        EXPECT_EQ(Call(u"SP_YF_YPTKCKQR_ZF"_s, call), u"YF003 作废单WO00000001已经确认,不能再次确认!"_s);
        EXPECT_DOUBLE_EQ(Stock(401, 1002), before - 2);
        EXPECT_EQ(books.Booked(), u""_s);
    }
    EXPECT_EQ(KindBooked(u"TKZF"_s), u"WO00000001 -2"_s);
}

// A stock-in's reversal takes out only what the stock-in booked: a draft whose state was cleared or set by hand is
// refused, and a sent-back one, which never booked, only has its lines marked.
TEST_F(LedgerUndo, AReversalOfAStockInThatBookedNothingTakesNothingOut)
{
    const struct
    {
        const char* what;
        const char* state;
        QString answer;
        const char* mark;
    } cases[] = {
        {"its state cleared", nullptr, u"P0001 阿莫西林胶囊的入库批次1没有入库记账,不能冲销!"_s, "Z"},
        {"its state a letter", "X", u"P0001 阿莫西林胶囊的入库批次1没有入库记账,不能冲销!"_s, "Z"},
        {"its state another confirmed one", "2", u"P0001 阿莫西林胶囊的入库批次1没有入库记账,不能冲销!"_s, "Z"},
        {"sent back", "4", u""_s, "F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        SignIn(u"YF01"_s, 401);
        ASSERT_EQ(RunAll({{u"update YF_YPRKD0 set RKZT00 = :S where RKDH00 = '0000000001'"_sql,
                      {{u"S"_s, c.state ? QVariant(QString::fromUtf8(c.state)) : QVariant()}}}}),
            u""_s);
        const Books books(*db);
        const double before = Stock(401, 1001);
        EXPECT_EQ(ReverseStockIn(u"0000000001"_s, u"1*"_s), c.answer);
        EXPECT_EQ(Stock(401, 1001), before);
        EXPECT_EQ(db->Scalar(u"select CXBZ00 from YF_YPRKMX where YPRKPC = 1"_sql), QString::fromUtf8(c.mark));
        EXPECT_EQ(KindBooked(u"RKCX"_s), u""_s);
        EXPECT_EQ(books.Booked(), u""_s);
        EXPECT_EQ(BooksReport(books), QString());
    }
}

// The roads that book still book, and their undo takes back what they booked, once: a loss confirmed and reversed,
// a stock-in confirmed and reversed, and a transfer and its receipt.
TEST_F(LedgerUndo, ConfirmedDocumentsAreReversedOnceAndATransferArrives)
{
    SignIn(u"YF01"_s, 401);
    Books books(*db);
    const double start = Stock(401, 1001);
    EXPECT_EQ(ConfirmStockOut(u"0000000001"_s, 1001, 401), u"确认成功"_s);
    EXPECT_DOUBLE_EQ(Stock(401, 1001), start - 24);
    const QString back = ReverseStockOut(u"0000000001"_s, u"1*"_s, 1001, 401);
    EXPECT_FALSE(back.isEmpty());
    EXPECT_DOUBLE_EQ(Stock(401, 1001), start);
    EXPECT_EQ(KindBooked(u"CKCX"_s), back + u" 24"_s);
    EXPECT_EQ(
        ReverseStockOut(u"0000000001"_s, u"1*"_s, 1001, 401), u"P0001 阿莫西林胶囊的出库批次1已经冲销,不能再次冲销!"_s);
    EXPECT_EQ(ConfirmStockOut(u"0000000001"_s, 1001, 401), u"所操作的出库单已经被确认,不能再次进行操作！"_s);
    EXPECT_DOUBLE_EQ(Stock(401, 1001), start);
    EXPECT_EQ(BooksReport(books), QString());

    books.Mark();
    EXPECT_EQ(ConfirmStockIn(u"0000008401"_s, 1001, 401), u"确认成功"_s);
    EXPECT_DOUBLE_EQ(Stock(401, 1001), start + 24);
    const QString out = ReverseStockIn(u"0000008401"_s, u"8401*"_s);
    EXPECT_FALSE(out.isEmpty());
    EXPECT_DOUBLE_EQ(Stock(401, 1001), start);
    EXPECT_EQ(KindBooked(u"RKCX"_s), out + u" -24"_s);
    EXPECT_EQ(ReverseStockIn(u"0000008401"_s, u"8401*"_s), u"P0001 阿莫仙的入库批次8401已经冲销,不能再次冲销!"_s);
    EXPECT_EQ(ConfirmStockIn(u"0000008401"_s, 1001, 401), u"所操作的入库单已经被确认,不能再次进行操作！"_s);
    EXPECT_DOUBLE_EQ(Stock(401, 1001), start);
    EXPECT_EQ(BooksReport(books), QString());

    // The loss of a fresh copy made a transfer to 402: it leaves 401 and arrives at 402 once.
    Afresh();
    SignIn(u"YF01"_s, 401);
    ASSERT_EQ(Run({u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = '0000000001'"_sql}), u""_s);
    books = Books(*db);
    const double sender = Stock(401, 1001);
    const double receiver = Stock(402, 1001);
    EXPECT_EQ(ConfirmStockOut(u"0000000001"_s, 1001, 401), u"确认成功"_s);
    const QString receipt
        = db->Scalar(u"select RKDH00 from YF_YPRKD0 where YPQLDH = '0000000001' and RKLXBH = '08'"_sql);
    ASSERT_FALSE(receipt.isEmpty());
    SignIn(u"ZY01"_s, 402);
    EXPECT_EQ(ConfirmStockIn(receipt, 1011, 402), u"确认成功"_s);
    EXPECT_EQ(ConfirmStockIn(receipt, 1011, 402), u"所操作的入库单已经被确认,不能再次进行操作！"_s);
    EXPECT_DOUBLE_EQ(Stock(401, 1001), sender - 24);
    EXPECT_DOUBLE_EQ(Stock(402, 1001), receiver + 24);
    EXPECT_EQ(BooksReport(books), QString());
}

// A transfer goes to the other pharmacy its draft names: one naming none that is there (a ward, a store or the
// sender itself keeps no receipt of it) is refused in the module's words before anything leaves, and no receipt is
// made.
TEST_F(LedgerUndo, ATransferWithoutAReceiverIsRefusedBeforeAnythingIsBooked)
{
    const struct
    {
        const char* what;
        Sql draft;
    } cases[] = {
        {"its receiver cleared", u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = null where CKDH00 = '0000000001'"_sql},
        {"a receiver that is no department",
            u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 99999 where CKDH00 = '0000000001'"_sql},
        {"a ward", u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 301 where CKDH00 = '0000000001'"_sql},
        {"the store", u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 501 where CKDH00 = '0000000001'"_sql},
        {"the sender itself", u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 401 where CKDH00 = '0000000001'"_sql},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        SignIn(u"YF01"_s, 401);
        ASSERT_EQ(Run({c.draft}), u""_s);
        const Books books(*db);
        const double before = Stock(401, 1001);
        EXPECT_EQ(ConfirmStockOut(u"0000000001"_s, 1001, 401), u"调拨出库单没有有效的接收药房,不能确认!"_s);
        EXPECT_EQ(Stock(401, 1001), before);
        EXPECT_EQ(db->Scalar(u"select CKZT00 from YF_YPCKD0 where CKDH00 = '0000000001'"_sql), u"0"_s);
        EXPECT_EQ(db->Scalar(u"select count(*) from YF_YPRKD0 where YPQLDH = '0000000001'"_sql), u"0"_s);
        EXPECT_EQ(books.Booked(), u""_s);
        EXPECT_EQ(BooksReport(books), QString());
    }
}

// A requisition that names no pharmacy is not issued: nothing leaves the store for nobody.
TEST_F(LedgerUndo, ARequisitionWithoutItsPharmacyIsNotIssued)
{
    db->Exec(u"update YK_YPQLD0 set CKQXBH = null where YPQLDH = '0000009701'"_sql);
    SignIn(u"YK01"_s, 501);
    ASSERT_EQ(Run({u"call SP_YF_YPCKLSSJSC(7702, 501, '0000009701', '05')"_sql}), u""_s);
    const Books books(*db);
    const double before = StoreStock(1001);
    EXPECT_EQ(Call(u"SP_YF_YPSLCKQR"_s,
                  {{u"PYPQLDH"_s, u"0000009701"_s}, {u"PSYSPID"_s, 7702}, {u"PQRRBH0"_s, 1021}, {u"PCZY000"_s, 1021},
                      {u"PCZYKS0"_s, 501}, {u"PCOMMIT"_s, u"N"_s}},
                  u"PTSXX00"_s),
        u"申领单0000009701没有有效的申领药房,不能确认出库!"_s);
    EXPECT_EQ(StoreStock(1001), before);
    EXPECT_EQ(db->Scalar(u"select count(*) from YF_YPCKD0 where BZ0000 = '申领单0000009701'"_sql), u"0"_s);
    EXPECT_EQ(books.Booked(), u""_s);
}

// The database itself refuses a second booking where a key says it, whoever writes: a batch row of a source
// taken back by a second reversal, a stock-out line booked twice out of one batch.
TEST_F(LedgerUndo, TheLedgerTakesASourceRowBackOnceAndBooksALineOutOfABatchOnce)
{
    SignIn(u"YF01"_s, 401);
    ASSERT_EQ(ConfirmStockOut(u"0000000001"_s, 1001, 401), u"确认成功"_s);
    ASSERT_FALSE(ReverseStockOut(u"0000000001"_s, u"1*"_s, 1001, 401).isEmpty());
    const auto owner = db->ConnectAsOwner();
    const struct
    {
        const char* what;
        Sql copy;
    } cases[] = {
        {"a second reversal of the same row",
            u"insert into YF_DJPCMX (KCDD00, BMBH00, YPNM00, KCLSH0, DJLX00, DJH000, DJMXID, SL0000, SYSL00, YPCMID)"
            " select KCDD00, BMBH00, YPNM00, KCLSH0, DJLX00, DJH000, DJMXID, SL0000, SYSL00, YPCMID from YF_DJPCMX"
            " where DJLX00 = 'CKCX'"_sql},
        {"the line booked again out of its batch",
            u"insert into YF_DJPCMX (KCDD00, BMBH00, YPNM00, KCLSH0, DJLX00, DJH000, DJMXID, SL0000, SYSL00)"
            " select KCDD00, BMBH00, YPNM00, KCLSH0, DJLX00, DJH000, DJMXID, SL0000, SYSL00 from YF_DJPCMX"
            " where DJLX00 = 'CK04' and DJMXID = 1"_sql},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Transaction tx(owner.get());
        try {
            owner->Execute(c.copy);
            ADD_FAILURE() << "the copy was taken";
        } catch (const DbError& e) {
            EXPECT_EQ(e.SqlState(), u"23505"_s) << e.Message().toStdString();
        }
    }
}

// A stock-out line is booked once whatever batches a second booking would take: the line below took the whole of one
// batch and part of another, and a batch received since (expiring first) is where a second booking would go. The one
// stock routine refuses it, for the line's own document and under another number alike, and nothing moves.
TEST_F(LedgerUndo, AStockOutLineIsBookedOnceWhateverBatchesItWouldTake)
{
    db->Exec(u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000)"
             " values ('LU00000001', 401, 201, '01', 1001, '0', '20261201', '08:00:00', -1);"
             "insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00,"
             " PFDJ00, CKJE00, YKRKPC, CXBZ00) values (99000701, 'LU00000001', 1001, '阿莫西林胶囊', '0.25g*24粒',"
             " '盒', 24, 11, 10, 12, 11, 132, 0, 'Z')"_sql);
    SignIn(u"YF01"_s, 401);
    ASSERT_EQ(ConfirmStockOut(u"LU00000001"_s, 1001, 401), u"确认成功"_s);
    ASSERT_EQ(db->Scalar(u"select string_agg(KCLSH0 || ' ' || SL0000, ', ' order by PCMXID) from YF_DJPCMX"
                         " where DJLX00 = 'CK01' and DJMXID = 99000701"_sql),
        u"11 -240, 1 -24"_s);
    db->Exec(u"insert into YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL)"
             " values (99000702, 401, 1001, 'A2411', '20261231', 12, 10, 11, 0, 0);"
             "select yf_stock_move('YF', 401, 1001, 24, 99000702, 'RK01', 'LU00000003', 99000703, 1001, 'test', null,"
             " null)"_sql);
    const auto owner = db->ConnectAsOwner();
    for (const char* document : {"LU00000001", "LU00000002"}) {
        SCOPED_TRACE(document);
        const double before = Stock(401, 1001);
        QString refusal;
        {
            Transaction tx(owner.get());
            try {
                owner->Execute(u"select yf_stock_move('YF', 401, 1001, -24, null, 'CK01', :N, 99000701, 1001,"
                               " 'SP_YF_YPCKD0_AUDIT', null, null)"_sql,
                    {{u"N"_s, QString::fromLatin1(document)}});
                tx.Commit();
            } catch (const DbError& e) {
                refusal = CodedRefusal(e);
            }
        }
        EXPECT_EQ(refusal, u"P0001 阿莫西林胶囊的出库明细99000701已经记账,不能再次记账!"_s);
        EXPECT_DOUBLE_EQ(Stock(401, 1001), before);
        EXPECT_EQ(db->Scalar(u"select count(*) from YF_DJPCMX where DJMXID = 99000701"_sql), u"2"_s);
    }
}

// The stock-out a conversion leaves takes out what the conversion put back: neither a plain statement nor the line
// edit routine (which writes with the workstation's rights) changes what it books, and its confirmation takes out
// exactly the loans' rests (48 capsules, 10 vials).
TEST_F(LedgerUndo, AConversionsStockOutIsOnlyConfirmed)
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
TEST_F(LedgerUndo, TheStoresRequisitionEditKeepsTheRequisitionsRules)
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
TEST_F(LedgerUndo, AReceiptOfAPairIsNotUndoneAlone)
{
    const struct
    {
        const char* what;
        QString (LedgerUndo::*make)();
        int drug;
    } pairs[] = {{"a transfer", &LedgerUndo::Transfer, 1001}, {"a delivery", &LedgerUndo::Delivery, 1001}};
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
        EXPECT_EQ(ReverseWholeStockIn(receipt, 1011, 402),
            u"P0001 入库单%1由调拨、申领或归还生成,不能单独冲销!"_s.arg(receipt));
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

// While a pharmacy counts, its reversals wait as its confirmations do; only the pharmacy itself sets or clears its
// stop.
TEST_F(LedgerUndo, AStopIsItsPharmacysAndHoldsItsReversals)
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
    EXPECT_EQ(ReverseWholeStockIn(u"0000008401"_s, 1001, 401), u"P0001 药房正在盘点,不能冲销!"_s);
    EXPECT_EQ(books.Booked(), u""_s);
    ASSERT_EQ(Run({u"update BM_BMBM00 set FYBZ00 = '0' where BMBH00 = 401"_sql}), u""_s);
    EXPECT_FALSE(ReverseStockOut(u"0000000001"_s, u"1*"_s, 1001, 401).isEmpty());
    EXPECT_FALSE(ReverseWholeStockIn(u"0000008401"_s, 1001, 401).isEmpty());
    EXPECT_EQ(BooksReport(books), QString());
}

} // namespace ledger_undo
