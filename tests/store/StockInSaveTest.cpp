// The save of an entered stock-in without a window: a new document of either entry, a loaded one whose lines
// were changed, removed and added, one emptied, and one confirmed meanwhile.
#include "StockInFixture.h"
#include "uStockInBooking.h"

namespace {

// The tests build a TStockInSave by hand, pass it to SaveStockIn and compare the result code and
// the stored rows. No form takes part, so the line states and keys an entry would track are set
// here.
class StockInSave : public StockInSuite
{
protected:
    // A line of 阿莫西林胶囊 (1001, a box of 24 capsules) as an entry holds it: the quantity in capsules and its
    // prices as the entry shows them.
    static TDocumentLine Capsules(const QString& quantity, const QString& retail, const QString& key = {},
        TDocumentLine::Kind state = TDocumentLine::Added)
    {
        TDocumentLine line;
        line.State = state;
        line.Key = key;
        // The unit is one capsule, hence ZHL000 = 1. What the retail price is per depends on the
        // entry saving it, so each test passes its own.
        line.Values = {{u"YPNM00"_s, u"1001"_s}, {u"YPMC00"_s, u"阿莫西林胶囊"_s}, {u"YPGG00"_s, u"0.25g*24粒"_s},
            {u"RKSL00"_s, quantity}, {u"RKDW00"_s, u"粒"_s}, {u"ZHL000"_s, u"1"_s}, {u"GJDJ00"_s, u"9.6"_s},
            {u"LSDJ00"_s, retail}, {u"SCPH00"_s, u"A2402"_s}, {u"YPSXRQ"_s, u"20271231"_s}, {u"BZ0000"_s, u""_s},
            {u"YKRKPC"_s, u"1"_s}, {u"RKDH00"_s, u""_s}};
        return line;
    }
    static TStockInSave Doc(TStockInEntry entry, const QString& number = {})
    {
        TStockInSave doc;
        doc.Entry = entry;
        // An empty number stands for a new document; the number it was given comes back in the
        // outcome.
        doc.Number = number;
        doc.Pharmacy = 401;
        doc.OperatorNo = 1001;
        doc.Source = u"9001"_s;
        doc.Type = entry == TStockInEntry::Return ? u"04"_s : u"01"_s;
        doc.Receiver = u"1001"_s;
        doc.Remark = u"补货"_s;
        return doc;
    }
    // "quantity unit retail batch" per line in key order.
    QString LinesOf(const QString& no) const
    {
        // Prices are rounded to four decimals so that they compare as fixed text, for example
        // 0.5000. A document without lines gives an empty string.
        return Scalar(u"select string_agg(to_char(RKSL00) || RKDW00 || ' ' || cast(round(LSDJ00, 4) as text) || ' ' ||"
                      " SCPH00, ', ' order by YPRKPC) from YF_YPRKMX where RKDH00 = :N"_sql,
            no);
    }
    // The index counts from 0 in key order, the same order LinesOf uses.
    QString KeyOfLine(const QString& no, int index) const
    {
        return testDb->Scalar(u"select YPRKPC from YF_YPRKMX where RKDH00 = :N order by YPRKPC offset :I limit 1"_sql,
            {{u"N"_s, no}, {u"I"_s, index}});
    }
};

TEST_F(StockInSave, ANewDocumentIsEnteredWithItsLinesPricedPerTheLinesUnit)
{
    const struct
    {
        TStockInEntry entry;
        // The head reads pharmacy, source, type, state, operator, receiver, remark, with "-" for
        // null. Doc fills in receiver and remark for both entries, yet the return stores neither.
        QString head, lines;
    } cases[] = {
        // The ordinary entry's prices are per box: 12 a box is 0.5 a capsule.
        {TStockInEntry::Ordinary, u"401 9001 01 0 1001 1001 补货"_s, u"48粒 0.5000 A2402"_s},
        {TStockInEntry::Return, u"401 9001 04 0 1001 - -"_s, u"48粒 12.0000 A2402"_s},
    };
    for (const auto& c : cases) {
        TStockInSave doc = Doc(c.entry);
        // The same line is saved through both entries: the ordinary one divides 12 by the 24
        // capsules of a box and stores 0.5, while the return keeps 12 as the price of the unit
        // shown.
        doc.Lines = {Capsules(u"48"_s, u"12"_s)};
        const TStockInSaveOutcome outcome = SaveStockIn(doc);
        ASSERT_EQ(outcome.Result, TStockInSaved::Saved);
        EXPECT_EQ(Scalar(u"select YFBMBH || ' ' || RKBMBH || ' ' || RKLXBH || ' ' || RKZT00 || ' ' || CZY000 || ' ' ||"
                         " coalesce(to_char(LYR000), '-') || ' ' || coalesce(BZ0000, '-') from YF_YPRKD0"
                         " where RKDH00 = :N"_sql,
                      outcome.Number),
            c.head);
        EXPECT_EQ(LinesOf(outcome.Number), c.lines);
    }
}

TEST_F(StockInSave, ALoadedDocumentTakesTheLinesAsTheEntryHoldsThem)
{
    Entered(u"RK77000001"_s, {1, 2, 3});
    const QString first = KeyOfLine(u"RK77000001"_s, 0);
    const QString third = KeyOfLine(u"RK77000001"_s, 2);
    TStockInSave doc = Doc(TStockInEntry::Return, u"RK77000001"_s);
    // The second stored line is absent from the list and is therefore removed. The first is marked
    // Unchanged but carries other values, capsules and batch A2402; it must stay 1盒 of A2401,
    // which proves that such a line is not written.
    doc.Lines = {Capsules(u"1"_s, u"12"_s, first, TDocumentLine::Unchanged),
        Capsules(u"30"_s, u"0.6"_s, third, TDocumentLine::Changed), Capsules(u"5"_s, u"0.5"_s)};
    EXPECT_EQ(SaveStockIn(doc).Result, TStockInSaved::Saved);
    EXPECT_EQ(LinesOf(u"RK77000001"_s), u"1盒 12.0000 A2401, 30粒 0.6000 A2402, 5粒 0.5000 A2402"_s);
    EXPECT_EQ(State(u"RK77000001"_s), u"0"_s);
    // The document was entered as type 01, so the header is saved along with the lines.
    EXPECT_EQ(Scalar(u"select RKLXBH from YF_YPRKD0 where RKDH00 = :N"_sql, u"RK77000001"_s), u"04"_s);
}

TEST_F(StockInSave, AnEmptiedDocumentIsDeletedAndOneConfirmedMeanwhileKeepsWhatWasBooked)
{
    Entered(u"RK77000002"_s, {1});
    // A number but no lines: the save then deletes the header as well and reports Emptied.
    TStockInSave emptied = Doc(TStockInEntry::Ordinary, u"RK77000002"_s);
    EXPECT_EQ(SaveStockIn(emptied).Result, TStockInSaved::Emptied);
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPRKD0 where RKDH00 = :N"_sql, u"RK77000002"_s), u"0"_s);
    EXPECT_EQ(LinesOf(u"RK77000002"_s), u""_s);

    Entered(u"RK77000003"_s, {1});
    testDb->Exec(u"update YF_YPRKD0 set RKZT00 = '1' where RKDH00 = 'RK77000003'"_sql);
    // A save with lines would rewrite the document and one without would delete it; both must stop
    // at a state other than entered.
    for (const bool withLines : {true, false}) {
        SCOPED_TRACE(withLines);
        TStockInSave doc = Doc(TStockInEntry::Ordinary, u"RK77000003"_s);
        if (withLines)
            doc.Lines = {Capsules(u"5"_s, u"12"_s)};
        EXPECT_EQ(SaveStockIn(doc).Result, TStockInSaved::NotEntered);
        EXPECT_EQ(LinesOf(u"RK77000003"_s), u"1盒 12.0000 A2401"_s);
        // Doc carries a remark, so a remark still null shows that the header was not touched
        // either.
        EXPECT_EQ(
            Scalar(u"select coalesce(BZ0000, '-') from YF_YPRKD0 where RKDH00 = :N"_sql, u"RK77000003"_s), u"-"_s);
    }
}

} // namespace
