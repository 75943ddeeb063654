// Borrowed drugs go back into the batches they left: slips entered per drug (no batch on the line) given back
// by line, by slip, by department or turned into a stock-out, and slips booked without batch records, which
// go back into the batch the line names. No give-back makes a batch without number.
#include "BorrowingFixture.h"
#include "StockFixture.h"
#include "uDeptBorrowing.h"

#include <functional>

namespace {

// The two batches of 阿莫西林胶囊 (1001, 24 capsules a box) at 402: A2312 expires first.
constexpr qint64 kA2401 = 7;

class BorrowingBatches : public BorrowingSuite
{
protected:
    void SetUp() override
    {
        BorrowingSuite::SetUp();
        SetPharmacyStock(*testDb, 402, 1002, 200);
        // The suite's tests share one database: the batch an earlier test made is taken again.
        a2312_ = testDb
                     ->Scalar(
                         u"select KCLSH0 from YF_PCKCMX where YFBMBH = 402 and YPNM00 = 1001 and SCPH00 = 'A2312'"_sql)
                     .toLongLong();
        if (a2312_ == 0) {
            a2312_ = testDb
                         ->Scalar(u"insert into YF_PCKCMX (YFBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00,"
                                  " YKRKPC, YKKCSL, SFYX00) values (402, 1001, 'A2312', '20270131', 12, 10, 11, 0, 0,"
                                  " 'Y') returning KCLSH0"_sql)
                         .toLongLong();
        }
        BatchHolds(a2312_, 0);
        BatchHolds(kA2401, 240);
        // Only the tests' own slips are open.
        testDb->Exec(u"update YF_YPCKD0 set JYSFGH = 'Y' where CKLXBH = '08'"_sql);
    }

    // Moves a batch of 1001 at 402 to the quantity through the stock routine.
    void BatchHolds(qint64 batch, double quantity)
    {
        const double now
            = testDb->Scalar(u"select YKKCSL from YF_PCKCMX where KCLSH0 = :K"_sql, {{u"K"_s, QString::number(batch)}})
                  .toDouble();
        if (quantity != now)
            MovePharmacyStock(*testDb, 402, 1001, quantity - now, batch);
    }
    // The drug's batches at 402 by expiry: "batch number:quantity", "-" for a batch without number.
    QString Batches(int drug) const
    {
        return testDb->Scalar(u"select string_agg(nvl(SCPH00, '-') || ':' || to_char(YKKCSL), ' '"
                              " order by replace(YPSXRQ, '-', '') nulls last, KCLSH0)"
                              " from YF_PCKCMX where YFBMBH = 402 and YPNM00 = :D"_sql,
            {{u"D"_s, drug}});
    }

    // A slip of 内科 entered per drug, as the entry saves it with batch control off: the line names no batch.
    // Confirmed at once, so its boxes leave the batches that expire first. The line's key.
    QString BorrowedPerDrug(double boxes)
    {
        TBorrowSlipSave slip;
        slip.Pharmacy = 402;
        slip.OperatorNo = 1011;
        slip.Dept = u"201"_s;
        slip.Borrower = u"2002"_s;
        TDocumentLine line;
        line.State = TDocumentLine::Added;
        line.Values = {{u"YPNM00"_s, u"1001"_s}, {u"YPMC00"_s, u"阿莫西林胶囊"_s}, {u"YPGG00"_s, u"0.25g*24粒"_s},
            {u"CKDW00"_s, u"盒"_s}, {u"ZHL000"_s, u"24"_s}, {u"CKSL00"_s, QString::number(boxes)},
            {u"GJDJ00"_s, u"10"_s}, {u"LSDJ00"_s, u"12"_s}, {u"PFDJ00"_s, u""_s}, {u"BZ0000"_s, u""_s},
            {u"SCPH00"_s, u""_s}, {u"YPSXRQ"_s, u""_s}, {u"YKRKPC"_s, u""_s}, {u"CKDH00"_s, u""_s}};
        slip.Lines = {line};
        slip_ = SaveBorrowSlip(slip);
        EXPECT_FALSE(slip_.isEmpty());
        const TBorrowOutcome confirmed = ConfirmBorrowSlip({slip_, 2002, true, 1011, 402});
        EXPECT_EQ(confirmed.Result, TBorrowOutcome::Done) << confirmed.Message.toStdString();
        return testDb->Scalar(u"select YPCKPC from YF_YPCKMX where CKDH00 = :N"_sql, {{u"N"_s, slip_}});
    }
    void Done(const TBorrowOutcome& outcome) const
    {
        ASSERT_EQ(outcome.Result, TBorrowOutcome::Done) << outcome.Message.toStdString();
    }
    // Confirms a document in a write block of its own, kept only when the routine succeeds.
    void Confirmed(const std::function<TSpResult()>& confirm) const
    {
        Transaction work;
        const TSpResult result = confirm();
        if (!result.Failed())
            work.Commit();
        ASSERT_EQ(result.Flag, u"1"_s) << result.Message.toStdString();
    }

    qint64 a2312_ = 0;
    QString slip_;
};

TEST_F(BorrowingBatches, APerDrugBorrowingGoesBackIntoTheBatchesItLeft)
{
    const struct
    {
        const char* way;
        std::function<void(const QString& line)> giveBack;
        // For a conversion: what the confirmed stock-out leaves, the drugs taken from the same batches.
        QString afterStockOut;
    } cases[] = {
        {"line by line, restocked",
            [&](const QString& line) {
                Done(GiveBackLine({slip_, line, 1, true, 1011, 402}));
                // The last batch left first.
                EXPECT_EQ(Batches(1001), u"A2312:6 A2401:240"_s);
                Done(TSlipGiveBackRun({402, true, 1011, 402}).Run({slip_}));
            },
            {}},
        {"the whole slip, its stock-in reviewed",
            [&](const QString&) {
                const TBorrowOutcome whole = TSlipGiveBackRun({402, false, 1011, 402}).Run({slip_});
                Done(whole);
                EXPECT_EQ(Batches(1001), u"A2312:0 A2401:222"_s);
                Confirmed([&] { return AuditStockInDoc(whole.Number, {}, {}, u"1011"_s, u"402"_s, u"N"_s); });
            },
            {}},
        {"by department", [&](const QString&) { Done(GiveBackSummary(402, u"201"_s, {u"1001"_s}, 1011, 402)); }, {}},
        {"the rest into a stock-out",
            [&](const QString&) {
                const TBorrowOutcome converted = ConvertBorrowing(slip_, {}, {}, 1011, 402);
                Done(converted);
                EXPECT_EQ(Batches(1001), u"A2312:30 A2401:240"_s);
                Confirmed([&] { return AuditStockOutDoc(converted.Number, {}, {}, u"1011"_s, u"402"_s, u"N"_s); });
            },
            u"A2312:0 A2401:222"_s},
        {"the department's rest into a stock-out",
            [&](const QString& line) {
                const TBorrowOutcome converted = ConvertSummary(402, u"201"_s, u"01"_s, {line}, 1011);
                Done(converted);
                EXPECT_EQ(Batches(1001), u"A2312:30 A2401:240"_s);
                Confirmed([&] { return AuditStockOutDoc(converted.Number, {}, {}, u"1011"_s, u"402"_s, u"N"_s); });
            },
            u"A2312:0 A2401:222"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        BatchHolds(a2312_, 30);
        BatchHolds(kA2401, 240);
        ASSERT_EQ(Batches(1001), u"A2312:30 A2401:240"_s);
        const QString line = BorrowedPerDrug(2);
        // 30 capsules from A2312, which expires first, and 18 from A2401.
        ASSERT_EQ(Batches(1001), u"A2312:0 A2401:222"_s);
        c.giveBack(line);
        EXPECT_EQ(Head(slip_, u"JYSFGH"_sql), u"Y"_s);
        EXPECT_EQ(Batches(1001), c.afterStockOut.isEmpty() ? u"A2312:30 A2401:240"_s : c.afterStockOut);
    }
}

// The demo's open slip of 内科 as a site's slip booked before batches were recorded (its batch records taken
// away): its lines name their batches, and what goes back goes there. A line naming none goes into the batch
// that expires first.
TEST_F(BorrowingBatches, ASlipWithoutBatchRecordsGoesBackIntoTheBatchItsLineNames)
{
    testDb->Exec(u"update YF_YPCKD0 set JYSFGH = 'N' where CKDH00 = '0000008701';"
                 " delete from YF_DJPCMX where DJLX00 = 'CK08' and DJH000 = '0000008701'"_sql);
    ASSERT_EQ(
        testDb->Scalar(u"select count(*) from YF_DJPCMX where DJLX00 = 'CK08' and DJMXID in (8701, 8702)"_sql), u"0"_s);
    ASSERT_EQ(Batches(1001), u"A2312:0 A2401:240"_s);
    ASSERT_EQ(Batches(1002), u"T2401:200"_s);

    const TBorrowOutcome converted = ConvertSummary(402, u"201"_s, u"01"_s, {u"8701"_s}, 1011);
    Done(converted);
    EXPECT_EQ(Batches(1001), u"A2312:0 A2401:288"_s);
    Confirmed([&] { return AuditStockOutDoc(converted.Number, {}, {}, u"1011"_s, u"402"_s, u"N"_s); });
    EXPECT_EQ(Batches(1001), u"A2312:0 A2401:240"_s);

    Done(GiveBackLine({u"0000008701"_s, u"8702"_s, 1, true, 1011, 402}));
    EXPECT_EQ(Batches(1002), u"T2401:210"_s);

    // A slip line entered per drug and booked without records: the batch in stock that expires first.
    BatchHolds(a2312_, 30);
    Slip(u"9900000301"_s, u"1"_s);
    testDb->Exec(u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00,"
                 " LSDJ00, YKRKPC, CXBZ00, JYSYSL) values (990301, '9900000301', 1001, '阿莫西林胶囊', '0.25g*24粒',"
                 " '盒', 24, 1, 10, 12, 0, 'Z', 1)"_sql);
    Done(GiveBackLine({u"9900000301"_s, u"990301"_s, 1, true, 1011, 402}));
    EXPECT_EQ(Batches(1001), u"A2312:54 A2401:240"_s);
}

} // namespace
