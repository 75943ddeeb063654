// The save of a borrowing slip without a window: a new slip, a loaded one whose lines changed, and a slip
// confirmed meanwhile, which keeps what was booked.
#include "BorrowingFixture.h"
#include "uDeptBorrowing.h"

namespace {

// Saves borrowing slips through SaveBorrowSlip and reads the stored rows back. Save builds the
// head and NewLine the lines; a slip number in the head makes it a save of an existing slip, whose
// rows the test first puts in with Slip and Line. Head and LinesOf then return the stored values
// as one string to compare. SaveBorrowSlip answers with the slip's number, or with an empty string
// when it refuses.
class BorrowSlipSave : public BorrowingSuite
{
protected:
    // A line of 注射用头孢呋辛钠 (1002, ten vials a box) in boxes, prices per box as the entry shows them.
    static TDocumentLine NewLine(
        const QString& boxes, const QString& key = {}, TDocumentLine::Kind state = TDocumentLine::Added)
    {
        TDocumentLine line;
        // An added line has no key yet; a changed one must carry the key of the stored line it
        // replaces.
        line.State = state;
        line.Key = key;
        // The values are strings under their column names. Quantity and prices share the unit in
        // CKDW00, so "2" means two boxes at 85 each.
        line.Values = {{u"YPNM00"_s, u"1002"_s}, {u"YPMC00"_s, u"注射用头孢呋辛钠"_s}, {u"YPGG00"_s, u"0.75g"_s},
            {u"CKDW00"_s, u"盒"_s}, {u"ZHL000"_s, u"10"_s}, {u"CKSL00"_s, boxes}, {u"GJDJ00"_s, u"70"_s},
            {u"LSDJ00"_s, u"85"_s}, {u"PFDJ00"_s, u""_s}, {u"BZ0000"_s, u""_s}, {u"SCPH00"_s, u"T2402"_s},
            {u"YPSXRQ"_s, u"20271231"_s}, {u"YKRKPC"_s, u""_s}, {u"CKDH00"_s, u""_s}};
        return line;
    }
    TBorrowSlipSave Save(const QString& number = {})
    {
        TBorrowSlipSave slip;
        // Left empty, the number asks for a new slip. The lines and the restock flag are for the
        // test to fill in.
        slip.Number = number;
        slip.Pharmacy = 402;
        slip.OperatorNo = 1011;
        slip.Dept = u"201"_s;
        slip.Borrower = u"2002"_s;
        return slip;
    }
    // The slip's lines: "quantity rest retail-per-line-unit batch" by quantity.
    QString LinesOf(const QString& no) const
    {
        // Sorted by quantity, because the keys given to new lines are not known beforehand. Tests
        // therefore give the lines of a slip different quantities, or the order would be open.
        return testDb->Scalar(u"select string_agg(to_char(CKSL00) || ' ' || to_char(JYSYSL) || ' ' ||"
                              " to_char(round(LSDJ00, 2)) || ' ' || SCPH00, ', ' order by CKSL00)"
                              " from YF_YPCKMX where CKDH00 = :N"_sql,
            {{u"N"_s, no}});
    }
};

TEST_F(BorrowSlipSave, ANewSlipIsAnEnteredBorrowingWhoseRestIsItsQuantity)
{
    for (const bool restock : {false, true}) {
        SCOPED_TRACE(restock);
        TBorrowSlipSave slip = Save();
        slip.Restock = restock;
        slip.Lines = {NewLine(u"2"_s), NewLine(u"3"_s)};
        const QString no = SaveBorrowSlip(slip);
        // The checks below read the slip by its number, so there is no going on without one.
        ASSERT_FALSE(no.isEmpty());
        EXPECT_EQ(Head(no,
                      u"YFBMBH || ' ' || CKBMBH || ' ' || CKLXBH || ' ' || CKZT00 || ' ' || JYR000 || ' ' ||"
                      " JYSFYK || ' ' || JYSFGH"_sql),
            u"402 201 08 0 2002 "_s + (restock ? u"1"_s : u"0"_s) + u" N"_s);
        // Each pair is quantity and rest: nothing has been given back yet, so 2 stands with 2 and
        // 3 with 3.
        EXPECT_EQ(LinesOf(no), u"2 2 85 T2402, 3 3 85 T2402"_s);
    }
}

TEST_F(BorrowSlipSave, ALoadedSlipTakesItsChangedRemovedAndAddedLines)
{
    Slip(u"99000701"_s, u"0"_s);
    Line(990711, u"99000701"_s, 1002, 2);
    Line(990712, u"99000701"_s, 1002, 4);
    TBorrowSlipSave slip = Save(u"99000701"_s);
    slip.Borrower = u"2003"_s;
    slip.Lines = {NewLine(u"5"_s, u"990711"_s, TDocumentLine::Changed), NewLine(u"1"_s)};
    EXPECT_EQ(SaveBorrowSlip(slip), u"99000701"_s);
    EXPECT_EQ(LinesOf(u"99000701"_s), u"1 1 85 T2402, 5 5 85 T2402"_s);
    EXPECT_EQ(Head(u"99000701"_s, u"JYR000 || ' ' || CKZT00"_sql), u"2003 0"_s);
}

TEST_F(BorrowSlipSave, ASlipConfirmedMeanwhileKeepsWhatWasBooked)
{
    // The 1 makes this a confirmed slip, where the test above uses 0 for one still open to
    // changes.
    Slip(u"99000801"_s, u"1"_s);
    Line(990811, u"99000801"_s, 1002, 2);
    const QString before = LinesOf(u"99000801"_s);
    TBorrowSlipSave slip = Save(u"99000801"_s);
    slip.Borrower = u"2003"_s;
    slip.Lines = {NewLine(u"5"_s, u"990811"_s, TDocumentLine::Changed), NewLine(u"1"_s)};
    // The refusal covers the whole save: the lines stay as they were, and the head keeps borrower
    // 2002 although 2003 was sent.
    EXPECT_TRUE(SaveBorrowSlip(slip).isEmpty());
    EXPECT_EQ(LinesOf(u"99000801"_s), before);
    EXPECT_EQ(Head(u"99000801"_s, u"JYR000"_sql), u"2002"_s);
}

} // namespace
