// A stock-in from inside the hospital books only what its sender sent. Each case works as the module's role,
// signed in at a workstation: the link of a stock-in to its source (a transfer's stock-out, a requisition's
// delivery) is the routine's, on both sides, and a stock-in from a pharmacy or the store that names no source
// books nothing. Whatever was written, the receiver's stock rises by at most what left the sender, and the
// books' pairing of senders and receivers holds; the roads that book still book.

#include "Books.h"
#include "WorkstationTest.h"

using namespace Qt::StringLiterals;

namespace stock_in_source {

const QString kKept = u"YF005 入库单与其来源单据的对应只能由生成入库单的操作设定,不能修改!"_s;
const QString kNoTransfer = u"没有对应的已确认调拨出库单,不能确认!"_s;
const QString kNoDelivery = u"没有对应的已出库申领单,不能确认!"_s;
const QString kByHand = u"从本院药房或药库入库须由调拨或申领生成入库单,不能确认!"_s;
const QString kNotAsSent = u"的入库数量与发出数量不符,不能确认!"_s;
const QString kBooked = u"确认成功"_s;
const QString kKindKept = u"YF005 由调拨、申领或归还生成的入库单不能修改入库类型!"_s;
const QString kReceiptKept = u"YF005 由调拨或申领生成的入库单只能通过入库审核确认,不能退回,也不能修改状态或单号!"_s;
const QString kTransferKept = u"YF005 调拨出库单只能通过出库单审核确认!"_s;
const QString kReceivedKept = u"YF003 单据已经确认,状态不能回退!"_s;

// The two roads by which a routine makes a pharmacy's receipt from its source.
const struct
{
    const char* what;
    bool transfer;
} kRoads[] = {{"401's transfer to 402", true}, {"the store's delivery to 401", false}};

class StockInSource : public WorkstationTest
{
protected:
    QString Confirm(const QString& stockIn, int operatorNo, int pharmacy)
    {
        return Call(u"SP_YF_YPRKD0_AUDIT"_s,
            {{u"PRKDH00"_s, stockIn}, {u"PCZY000"_s, operatorNo}, {u"PCZYKS0"_s, pharmacy}, {u"PCOMMIT"_s, u"N"_s}},
            u"PTSXX00"_s);
    }

    // 401 makes its entered loss 0000000001 (one box, 24 units of 1001) a transfer to 402 and confirms it; the
    // entered stock-in at 402 that names it.
    QString Transfer()
    {
        SignIn(u"YF01"_s, 401);
        EXPECT_EQ(Run({u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = '0000000001'"_sql}), u""_s);
        EXPECT_EQ(
            Call(u"SP_YF_YPCKD0_AUDIT"_s,
                {{u"PCKDH00"_s, u"0000000001"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}},
                u"PTSXX00"_s),
            kBooked);
        return db->Scalar(u"select RKDH00 from YF_YPRKD0 where YPQLDH = '0000000001' and RKLXBH = '08'"_sql);
    }

    // 401 takes in the delivery of its requisition 0000006601 from the store 501: the entered stock-in.
    QString Delivery()
    {
        SignIn(u"YF01"_s, 401);
        return Call(u"SP_YF_YPSLRKQR"_s,
            {{u"p_YPQLDH"_s, u"0000006601"_s}, {u"P_YFBMBH"_s, 401}, {u"P_QRRBH0"_s, 1001}}, u"p_YPRKDH"_s);
    }

    QString Stock(int pharmacy, int drug) const
    {
        return db->Scalar(u"select coalesce(sum(YKKCSL), 0) from YF_YPKCXX where YFBMBH = :P and YPNM00 = :D"_sql,
            {{u"P"_s, pharmacy}, {u"D"_s, drug}});
    }
    // The batches a document's stock moved, one text: drug, batch number, expiry, prices per stock unit and the
    // dose units moved, per batch values. `where` picks the batch records (YF_DJPCMX m), `batches` the table.
    QString Moved(const Sql& batches, const Sql& where, const QString& number) const
    {
        return db->Scalar(u"select string_agg(V, ' | ' order by V) from ("
                          " select concat_ws(' ', p.YPNM00, p.SCPH00, p.YPSXRQ, trim_scale(round(p.LSDJ00, 4)),"
                          "        trim_scale(round(p.GJDJ00, 4)), trim_scale(round(p.PFDJ00, 4)),"
                          "        'x' || trim_scale(sum(abs(m.SL0000)))) V"
                          "   from YF_DJPCMX m join "_sql
                + batches + u" p on p.KCLSH0 = m.KCLSH0 where m.DJH000 = :N and "_sql + where
                + u" group by p.YPNM00, p.SCPH00, p.YPSXRQ, p.LSDJ00, p.GJDJ00, p.PFDJ00) v"_sql,
            {{u"N"_s, number}});
    }
    QString Received(const QString& stockIn) const
    {
        return Moved(u"YF_PCKCMX"_sql, u"m.KCDD00 = 'YF' and m.DJLX00 like 'RK%'"_sql, stockIn);
    }

    // The stock of the pharmacy's drugs, one text.
    QString Stocks(int pharmacy) const
    {
        return db->Scalar(
            u"select string_agg(YPNM00 || ':' || YKKCSL, ' ' order by YPNM00) from YF_YPKCXX where YFBMBH = :P"_sql,
            {{u"P"_s, pharmacy}});
    }
};

// The receiving pharmacy cannot reach past its transfer: each write on the link is refused, and what the
// confirmation then books is what left 401 or nothing.
TEST_F(StockInSource, ATransferStockInBooksAtMostWhatItsSenderSent)
{
    const struct
    {
        const char* what;
        QList<Sql> writes; // :IN is the entered stock-in of the transfer
        QString writeRefusal; // "" the writes go through
        QString confirmation; // what the confirmation of the transfer's stock-in answers after them
    } cases[] = {
        {"its link cleared, then its lines raised",
            {u"update YF_YPRKD0 set YPQLDH = null where RKDH00 = :IN"_sql,
                u"update YF_YPRKMX set RKSL00 = RKSL00 * 1000 where RKDH00 = :IN"_sql},
            kKept, kBooked},
        {"its link pointed at another of 401's stock-outs",
            {u"update YF_YPRKD0 set YPQLDH = '0000000003' where RKDH00 = :IN"_sql}, kKept, kBooked},
        {"a second stock-in naming the transfer",
            {u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, YPQLDH)"
             " values ('HAND000001', 402, 401, '08', '0', 1011, '0000000001')"_sql},
            kKept, kBooked},
        {"the stock-in deleted",
            {u"delete from YF_YPRKMX where RKDH00 = :IN"_sql, u"delete from YF_YPRKD0 where RKDH00 = :IN"_sql}, kKept,
            kBooked},
        {"its lines raised", {u"update YF_YPRKMX set RKSL00 = RKSL00 * 1000 where RKDH00 = :IN"_sql}, u""_s,
            kNotAsSent},
        {"its type changed to a delivery's", {u"update YF_YPRKD0 set RKLXBH = '01' where RKDH00 = :IN"_sql}, kKindKept,
            kBooked},
        {"its sender changed to the store", {u"update YF_YPRKD0 set RKBMBH = 501 where RKDH00 = :IN"_sql}, u""_s,
            kNoTransfer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        const QString before = Stock(402, 1001);
        const QString stockIn = Transfer();
        ASSERT_FALSE(stockIn.isEmpty());
        SignIn(u"ZY01"_s, 402);
        QList<std::pair<Sql, QVariantMap>> writes;
        for (const Sql& w : c.writes)
            writes.append({w, {{u"IN"_s, stockIn}}});
        const QString refused = RunAll(writes);
        EXPECT_EQ(refused, c.writeRefusal);
        const ::Books books(*db);
        const QString answer = Confirm(stockIn, 1011, 402);
        EXPECT_TRUE(answer.endsWith(c.confirmation)) << answer.toStdString();
        EXPECT_EQ(Stock(402, 1001).toDouble() - before.toDouble(), answer == kBooked ? 24 : 0);
        EXPECT_EQ(BooksReport(books), u""_s);
    }
}

// A transfer stock-in written by hand names no source, whatever it says, and books nothing.
TEST_F(StockInSource, ATransferStockInWrittenByHandIsRefused)
{
    SignIn(u"ZY01"_s, 402);
    ASSERT_EQ(Run({u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000)"
                   " values ('HAND000002', 402, 401, '08', '0', 1011)"_sql,
                  u"insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00,"
                  " SCPH00, YPSXRQ, YKRKPC) values (nextval('SQ_YF_YPRKMX_YPRKPC'), 'HAND000002', 1001,"
                  " '阿莫西林胶囊', 5, '盒', 24, 10, 12, 'A2401', '20270228', 1)"_sql}),
        u""_s);
    const QString before = Stocks(402);
    EXPECT_EQ(Confirm(u"HAND000002"_s, 1011, 402), u"调拨入库单HAND000002"_s + kNoTransfer);
    EXPECT_EQ(Stocks(402), before);
}

// The store's side: a requisition's delivery stock-in is the routine's to set, on a sent requisition as on a
// received one; the delivery's stock-in keeps its link, and books what the store issued.
TEST_F(StockInSource, ADeliveryStockInBooksAtMostWhatTheStoreIssued)
{
    const QString stockIn = Delivery();
    ASSERT_TRUE(stockIn.startsWith(u"0"_s)) << stockIn.toStdString();
    const QVariantMap in {{u"IN"_s, stockIn}};
    EXPECT_EQ(RunAll({{u"update YF_YPRKD0 set YPQLDH = null where RKDH00 = :IN"_sql, in}}), kKept);
    EXPECT_EQ(RunAll({{u"update YF_YPRKD0 set YPQLDH = '0000000001' where RKDH00 = :IN"_sql, in}}), kKept);

    // 402's sent requisition to the store made to name a stock-in 402 wrote by hand: once the store issued it,
    // the hand-written stock-in would have been compared with the issue and booked beside the delivery's own.
    SignIn(u"ZY01"_s, 402);
    ASSERT_EQ(Run({u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000)"
                   " values ('HAND000003', 402, 501, '01', '0', 1011)"_sql}),
        u""_s);
    EXPECT_EQ(Run({u"update YK_YPQLD0 set RKDH00 = 'HAND000003' where YPQLDH = '0000009701'"_sql}), kKept);
    EXPECT_EQ(db->Scalar(u"select coalesce(RKDH00, 'none') from YK_YPQLD0 where YPQLDH = '0000009701'"_sql), u"none"_s);
    EXPECT_EQ(Run({u"insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, QLZT00, RKDH00)"
                   " values ('HAND000004', 501, 402, '05', '3', 'HAND000003')"_sql}),
        kKept);

    // The store keeper cannot unlink the delivery either; 401 then books what the store issued.
    SignIn(u"YK01"_s, 501);
    Run({u"update YK_YPQLD0 set RKDH00 = null where YPQLDH = '0000006601'"_sql});
    EXPECT_EQ(db->Scalar(u"select RKDH00 from YK_YPQLD0 where YPQLDH = '0000006601'"_sql), stockIn);
    SignIn(u"YF01"_s, 401);
    const QString issued = db->Scalar(u"select sum(-SL0000) from YK_YPMXZ0 y join YK_YPQLD0 q on q.CKDH00 = y.DJH000"
                                      " where q.YPQLDH = '0000006601' and y.YPNM00 = 1002"_sql);
    const QString before = Stock(401, 1002);
    const ::Books books(*db);
    EXPECT_EQ(Confirm(stockIn, 1001, 401), kBooked);
    EXPECT_EQ(Stock(401, 1002).toDouble() - before.toDouble(), issued.toDouble());
    EXPECT_EQ(BooksReport(books), u""_s);
}

// A stock-in typed by hand from the store or another pharmacy brings in what never left it: refused at the
// confirmation, whatever its type. One from outside the hospital books as typed.
TEST_F(StockInSource, AStockInTypedByHandFromInsideTheHospitalBooksNothing)
{
    SignIn(u"YF01"_s, 401);
    const QString before = Stocks(401);
    const double boxes = Stock(401, 1001).toDouble();
    // The demo's entered stock-in of two boxes from the store, with no delivery.
    EXPECT_EQ(Confirm(u"0000000001"_s, 1001, 401), kByHand);
    for (const char* type : {"01", "04", "06"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(RunAll({{u"update YF_YPRKD0 set RKLXBH = :T, RKBMBH = 402 where RKDH00 = '0000000001'"_sql,
                      {{u"T"_s, QString::fromLatin1(type)}}}}),
            u""_s);
        EXPECT_EQ(Confirm(u"0000000001"_s, 1001, 401), kByHand);
    }
    EXPECT_EQ(Stocks(401), before);

    EXPECT_EQ(Run({u"update YF_YPRKD0 set RKLXBH = '01', RKBMBH = 9001 where RKDH00 = '0000000001'"_sql}), u""_s);
    const ::Books books(*db);
    EXPECT_EQ(Confirm(u"0000000001"_s, 1001, 401), kBooked);
    EXPECT_EQ(Stock(401, 1001).toDouble() - boxes, 48);
    EXPECT_EQ(BooksReport(books), u""_s);
}

// A receipt books what its sender booked: each batch at the sender's batch number, expiry and prices, whatever
// the receiving pharmacy wrote on its lines, so the value that comes in is the value that went out.
TEST_F(StockInSource, AReceiptBooksTheSendersBatchesWhateverItsLinesSay)
{
    const struct
    {
        const char* what;
        Sql write; // on the lines of the entered stock-in :IN, as the receiving pharmacy
    } writes[] = {
        {"as it came", u"update YF_YPRKMX set BZ0000 = BZ0000 where RKDH00 = :IN"_sql},
        {"its prices raised",
            u"update YF_YPRKMX set LSDJ00 = LSDJ00 * 10, GJDJ00 = GJDJ00 * 10, PFDJ00 = PFDJ00 * 10"
            " where RKDH00 = :IN"_sql},
        {"its prices cut to nothing",
            u"update YF_YPRKMX set LSDJ00 = 0, GJDJ00 = 0, PFDJ00 = 0 where RKDH00 = :IN"_sql},
        {"another batch number and expiry",
            u"update YF_YPRKMX set SCPH00 = 'X9999', YPSXRQ = '20991231' where RKDH00 = :IN"_sql},
        {"its unit switched to the dose unit at the same prices",
            u"update YF_YPRKMX set RKDW00 = 'x', RKSL00 = RKSL00 * ZHL000, ZHL000 = 1 where RKDH00 = :IN"_sql},
    };
    for (const auto& road : kRoads) {
        for (const auto& w : writes) {
            SCOPED_TRACE(std::string(road.what) + ": " + w.what);
            Afresh();
            const QString stockIn = road.transfer ? Transfer() : Delivery();
            ASSERT_FALSE(stockIn.isEmpty());
            const int pharmacy = road.transfer ? 402 : 401;
            const QString sent = road.transfer
                ? Moved(u"YF_PCKCMX"_sql, u"m.KCDD00 = 'YF' and m.DJLX00 = 'CK11'"_sql, u"0000000001"_s)
                : Moved(u"YK_PCKCMX"_sql, u"m.KCDD00 = 'YK' and m.DJLX00 = 'YKQL'"_sql, u"CK00006601"_s);
            ASSERT_FALSE(sent.isEmpty());
            SignIn(road.transfer ? u"ZY01"_s : u"YF01"_s, pharmacy);
            ASSERT_EQ(RunAll({{w.write, {{u"IN"_s, stockIn}}}}), u""_s);
            const ::Books books(*db);
            EXPECT_EQ(Confirm(stockIn, road.transfer ? 1011 : 1001, pharmacy), kBooked);
            EXPECT_EQ(Received(stockIn), sent);
            EXPECT_EQ(BooksReport(books), u""_s);
        }
    }
}

// A give-back keeps its type, as a transfer's or a delivery's stock-in does: made an ordinary stock-in, the
// summary give-back of 201's loans would book whatever its lines said, held to no loan.
TEST_F(StockInSource, AGiveBackStaysAGiveBack)
{
    SignIn(u"ZY01"_s, 402);
    const QString giveBack = Call(u"yf_borrow_give_back_summary"_s,
        {{u"P_YFBMBH"_s, 402}, {u"P_CKBMBH"_s, 201}, {u"P_YPNM00"_s, u"1001"_s}, {u"P_CZY000"_s, 1011}}, u"P_RKDH00"_s);
    ASSERT_FALSE(giveBack.isEmpty());
    const QVariantMap in {{u"IN"_s, giveBack}};
    const QString before = Stocks(402);
    for (const char* type : {"01", "04", "08"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(RunAll({{u"update YF_YPRKD0 set RKLXBH = :T where RKDH00 = :IN"_sql,
                      {{u"T"_s, QString::fromLatin1(type)}, {u"IN"_s, giveBack}}}}),
            kKindKept);
    }
    EXPECT_EQ(RunAll({{u"update YF_YPRKD0 set RKLXBH = null where RKDH00 = :IN"_sql, in}}), kKindKept);
    // Its lines are the routine's: raised, they are refused; as it came, it books their rest.
    EXPECT_EQ(RunAll({{u"update YF_YPRKMX set RKSL00 = RKSL00 * 1000 where RKDH00 = :IN"_sql, in}}),
        u"YF005 归还借药生成的入库单明细只能由归还操作修改或删除!"_s);
    EXPECT_EQ(Stocks(402), before);
    const ::Books books(*db);
    EXPECT_EQ(Confirm(giveBack, 1011, 402), kBooked);
    EXPECT_EQ(BooksReport(books), u""_s);

    // A stock-in typed by hand may take another type before it is confirmed.
    EXPECT_EQ(Run({u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000)"
                   " values ('HAND000005', 402, 9001, '01', '0', 1011)"_sql,
                  u"update YF_YPRKD0 set RKLXBH = '03' where RKDH00 = 'HAND000005'"_sql}),
        u""_s);
}

// The books' pairing fails a booking that takes in more than the sender sent, or takes in from a pharmacy
// under no source: bookings made past the routines, by the owner.
TEST_F(StockInSource, TheBooksPairWhatWasTakenInWithWhatWasSent)
{
    const QString stockIn = Transfer();
    ASSERT_FALSE(stockIn.isEmpty());
    const QVariantMap in {{u"IN"_s, stockIn}};
    db->Exec(u"insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('RK08', '调拨入库'), ('RK01', '药品入库')"
             " on conflict (BDLXBH) do nothing"_sql);
    {
        const ::Books books(*db);
        db->Exec(u"call SP_YF_KCBD00(402, 1001, 240, null, 'RK08', :IN, null, 1011, 'test')"_sql, in);
        EXPECT_EQ(books.Breaches(),
            QStringList {u"what is taken in from another place is at most what it sent: pharmacy 402 drug 1001 from "
                         u"401 under 0000000001: took in 240, sent 24"_s});
    }
    {
        const ::Books books(*db);
        db->Exec(u"call SP_YF_KCBD00(401, 1001, 48, null, 'RK01', '0000000001', null, 1001, 'test')"_sql);
        EXPECT_EQ(books.Breaches(),
            QStringList {u"what is taken in from another place is at most what it sent: pharmacy 401 drug 1001 from "
                         u"501 under no source: took in 48, sent 0"_s});
    }
}

// The books fail a receipt that takes in what was sent at another value: the transfer's box booked past the
// routines, by the owner, into a batch at ten times its prices.
TEST_F(StockInSource, TheBooksHoldAReceiptToTheValueItWasSentWith)
{
    const QString stockIn = Transfer();
    ASSERT_FALSE(stockIn.isEmpty());
    db->Exec(u"insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('RK08', '调拨入库') on conflict (BDLXBH) do nothing"_sql);
    const QString sent = db->Scalar(u"select p.LSDJ00 || ' ' || p.GJDJ00 from YF_DJPCMX m"
                                    " join YF_PCKCMX p on p.KCLSH0 = m.KCLSH0"
                                    " where m.DJH000 = '0000000001' and m.DJLX00 = 'CK11'"_sql);
    const QStringList prices = sent.split(u' ');
    ASSERT_EQ(prices.size(), 2) << sent.toStdString();
    const ::Books books(*db);
    db->Exec(u"call SP_YF_KCBD00(402, 1001, 24, yf_stock_named_batch('YF', 402, 1001, 'Z0001', '20991231', 0,"
             " cast(:R as numeric) * 10, cast(:B as numeric) * 10, null), 'RK08', :IN, null, 1011, 'test')"_sql,
        {{u"IN"_s, stockIn}, {u"R"_s, prices[0]}, {u"B"_s, prices[1]}});
    const auto number = [](const QString& n) { return QString::number(n.toDouble(), 'f', 0); };
    EXPECT_EQ(books.Breaches(),
        QStringList {u"a receipt takes in at the value it was sent with: pharmacy 402 drug 1001 from 401 under "
                     u"0000000001: took in 24 worth %1 retail, %2 bought; sent 24 worth %3 retail, %4 bought"_s.arg(
                         number(QString::number(prices[0].toDouble() * 10)),
                         number(QString::number(prices[1].toDouble() * 10)), number(prices[0]), number(prices[1]))});
}

// A receipt a routine made from its source (a transfer's, a delivery's) moves only through its confirmation,
// under its own number: closed or sent back at a workstation it would book nothing, the sender's stock gone and
// the sender's correction refused. Each write is refused and books nothing; the confirmation then books what
// was sent, and the books keep what was sent.
TEST_F(StockInSource, AReceiptARoutineMadeIsClosedOnlyByItsConfirmation)
{
    const struct
    {
        const char* what;
        QList<Sql> writes; // :IN is the entered receipt
        QString refusal;
    } writes[] = {
        {"closed as confirmed", {u"update YF_YPRKD0 set RKZT00 = '1' where RKDH00 = :IN"_sql}, kReceiptKept},
        {"closed as confirmed with its confirmer",
            {u"update YF_YPRKD0 set RKZT00 = '1', QRR000 = CZY000, QRRQ00 = '20261201' where RKDH00 = :IN"_sql},
            kReceiptKept},
        {"sent back", {u"update YF_YPRKD0 set RKZT00 = '4' where RKDH00 = :IN and RKZT00 = '0'"_sql}, kReceiptKept},
        {"its state cleared", {u"update YF_YPRKD0 set RKZT00 = null where RKDH00 = :IN"_sql}, kReceiptKept},
        {"renumbered", {u"update YF_YPRKD0 set RKDH00 = 'RENUM00001' where RKDH00 = :IN"_sql}, kReceiptKept},
        {"deleted", {u"delete from YF_YPRKMX where RKDH00 = :IN"_sql, u"delete from YF_YPRKD0 where RKDH00 = :IN"_sql},
            kKept},
    };
    for (const auto& road : kRoads) {
        for (const auto& w : writes) {
            SCOPED_TRACE(std::string(road.what) + ": " + w.what);
            Afresh();
            const QString stockIn = road.transfer ? Transfer() : Delivery();
            ASSERT_FALSE(stockIn.isEmpty());
            const int pharmacy = road.transfer ? 402 : 401;
            const int drug = road.transfer ? 1001 : 1002;
            const QString before = Stock(pharmacy, drug);
            SignIn(road.transfer ? u"ZY01"_s : u"YF01"_s, pharmacy);
            const ::Books books(*db);
            QList<std::pair<Sql, QVariantMap>> statements;
            for (const Sql& sql : w.writes)
                statements.append({sql, {{u"IN"_s, stockIn}}});
            EXPECT_EQ(RunAll(statements), w.refusal);
            EXPECT_EQ(db->Scalar(u"select RKZT00 from YF_YPRKD0 where RKDH00 = :IN"_sql, {{u"IN"_s, stockIn}}), u"0"_s);
            EXPECT_EQ(books.Booked(), u""_s);
            EXPECT_EQ(BooksReport(books), u""_s);

            EXPECT_EQ(Confirm(stockIn, road.transfer ? 1011 : 1001, pharmacy), kBooked);
            EXPECT_EQ(Stock(pharmacy, drug).toDouble() - before.toDouble(), road.transfer ? 24 : 100);
            EXPECT_EQ(BooksReport(books), u""_s);
        }
    }
}

// The store's delivery is received through its receipt: a workstation does not mark the delivered requisition
// received, which would leave the receipt unmade for good and what the store issued taken in nowhere.
TEST_F(StockInSource, ADeliveredRequisitionIsReceivedOnlyThroughItsReceipt)
{
    SignIn(u"YF01"_s, 401);
    const ::Books books(*db);
    EXPECT_EQ(Run({u"update YK_YPQLD0 set QLZT00 = '2' where YPQLDH = '0000006601'"_sql}), kReceivedKept);
    EXPECT_EQ(db->Scalar(u"select QLZT00 from YK_YPQLD0 where YPQLDH = '0000006601'"_sql), u"1"_s);
    const QString stockIn = Delivery();
    ASSERT_TRUE(stockIn.startsWith(u"0"_s)) << stockIn.toStdString();
    EXPECT_EQ(db->Scalar(u"select QLZT00 from YK_YPQLD0 where YPQLDH = '0000006601'"_sql), u"2"_s);
    EXPECT_EQ(BooksReport(books), u""_s);
}

// A transfer leaves its pharmacy only where its receipt is made: no window confirms one by its state, so a
// workstation that sets the state is refused and nothing leaves; the confirmation books it and makes the receipt.
// A loss is still confirmed by its state, as its review does.
TEST_F(StockInSource, ATransferIsConfirmedOnlyWhereItsReceiptIsMade)
{
    const struct
    {
        const char* what;
        QList<Sql> writes; // on 401's entered loss 0000000001 of one box of 1001
        QString refusal;
    } cases[] = {
        {"made a transfer, then its state set",
            {u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = '0000000001'"_sql,
                u"update YF_YPCKD0 set CKZT00 = '1', QRR000 = 1001, QRRQ00 = '20261201', QRSJ00 = '08:00:00'"
                " where CKDH00 = '0000000001'"_sql},
            kTransferKept},
        {"made a transfer and confirmed in one statement",
            {u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402, CKZT00 = '1' where CKDH00 = '0000000001'"_sql},
            kTransferKept},
        {"confirmed as the loss it is",
            {u"update YF_YPCKD0 set CKZT00 = '1', QRR000 = 1001 where CKDH00 = '0000000001' and CKLXBH = '04'"_sql},
            u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        db->Exec(u"call SP_YF_KCBD00(401, 1001, 240, null, 'P', 'FIXTURE', null, 0, 'test')"_sql);
        const QString before = Stock(401, 1001);
        SignIn(u"YF01"_s, 401);
        const ::Books books(*db);
        EXPECT_EQ(Run(c.writes), c.refusal);
        EXPECT_EQ(BooksReport(books), u""_s);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(Stock(401, 1001), before);
            EXPECT_EQ(books.Booked(), u""_s);
            EXPECT_EQ(db->Scalar(u"select CKZT00 from YF_YPCKD0 where CKDH00 = '0000000001'"_sql), u"0"_s);
            EXPECT_EQ(db->Scalar(u"select count(*) from YF_YPRKD0 where YPQLDH = '0000000001'"_sql), u"0"_s);
            // The transfer confirmed by its confirmation: it leaves 401 and waits at 402 in its receipt.
            ASSERT_EQ(
                Run({u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = '0000000001'"_sql}), u""_s);
            EXPECT_EQ(Call(u"SP_YF_YPCKD0_AUDIT"_s,
                          {{u"PCKDH00"_s, u"0000000001"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401},
                              {u"PCOMMIT"_s, u"N"_s}},
                          u"PTSXX00"_s),
                kBooked);
            EXPECT_EQ(
                db->Scalar(u"select count(*) from YF_YPRKD0 where YPQLDH = '0000000001' and RKZT00 = '0'"_sql), u"1"_s);
        }
        EXPECT_EQ(before.toDouble() - Stock(401, 1001).toDouble(), 24);
        EXPECT_EQ(BooksReport(books), u""_s);
    }
}

// 401 corrects its transfer before 402 took it in: the receipt loses the reversed line and goes, and the box is
// back at 401. The books keep what was sent: it went back.
TEST_F(StockInSource, ATransferReversedBeforeItsReceiptGoesBackToItsSender)
{
    const QString stockIn = Transfer();
    ASSERT_FALSE(stockIn.isEmpty());
    const QString before = Stock(401, 1001);
    const QString line = db->Scalar(u"select min(YPCKPC) from YF_YPCKMX where CKDH00 = '0000000001'"_sql);
    const ::Books books(*db);
    SignIn(u"YF01"_s, 401);
    EXPECT_EQ(Call(u"SP_YF_CKPCCX"_s,
                  {{u"P_BCCKDH"_s, u"0000000001"_s}, {u"PS_YPCKPC"_s, QString(line + u'*')}, {u"P_SFCP"_s, 0},
                      {u"P_CZYBH0"_s, 1001}, {u"P_YFBMBH"_s, 401}},
                  u"P_OUT_CKDH"_s)
                  .isEmpty(),
        false);
    EXPECT_EQ(db->Scalar(u"select count(*) from YF_YPRKD0 where RKDH00 = :IN"_sql, {{u"IN"_s, stockIn}}), u"0"_s);
    EXPECT_EQ(Stock(401, 1001).toDouble() - before.toDouble(), 24);
    EXPECT_EQ(BooksReport(books), u""_s);
}

} // namespace stock_in_source
