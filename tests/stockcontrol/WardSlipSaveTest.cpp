// The save of deposit and pick-up slips without a window: a new slip with its lines, a loaded slip whose
// lines were changed, removed and added, a slip confirmed meanwhile, and a line another workstation removed.
#include "WardDepositFixture.h"
#include "uWardDeposits.h"

namespace {

class WardSlipSave : public WardDepositSuite
{
protected:
    // A line of 注射用头孢呋辛钠 (1002) as the entry holds it: boxes of ten vials at 85.
    static TDocumentLine NewLine(const QString& boxes)
    {
        TDocumentLine line;
        line.State = TDocumentLine::Added;
        line.Values = {{u"YPNM00"_s, u"1002"_s}, {u"YPMC00"_s, u"注射用头孢呋辛钠"_s}, {u"YPGG00"_s, u"0.75g"_s},
            {u"JCSL00"_s, boxes}, {u"DW0000"_s, u"盒"_s}, {u"ZHL000"_s, u"10"_s}, {u"GJDJ00"_s, u"70"_s},
            {u"LSDJ00"_s, u"85"_s}, {u"SCPH00"_s, u"T2402"_s}, {u"YPSXRQ"_s, u"20271231"_s}, {u"JYDH00"_s, u""_s}};
        return line;
    }
    static TDocumentLine Stored(const QString& key, TDocumentLine::Kind state, const QString& boxes)
    {
        TDocumentLine line = NewLine(boxes);
        line.State = state;
        line.Key = key;
        return line;
    }
    // The slip's lines: "quantity batch" by quantity.
    QString LinesOf(const QString& no) const
    {
        return testDb->Scalar(
            u"select string_agg(to_char(JCSL00) || ' ' || coalesce(SCPH00, '-'), ', ' order by JCSL00)"
            " from YF_KSJYMX where JYDH00 = :N"_sql,
            {{u"N"_s, no}});
    }
    TWardSlipSave Save(const QString& kind, const QString& number = {})
    {
        TWardSlipSave slip;
        slip.Kind = kind;
        slip.Number = number;
        slip.Pharmacy = 402;
        slip.OperatorNo = 1011;
        slip.Ward = u"301"_s;
        slip.Remark = u"夜班"_s;
        slip.Person = u"3001"_s;
        return slip;
    }
};

TEST_F(WardSlipSave, ANewSlipIsEnteredWithItsLinesUnderItsNewNumber)
{
    const struct
    {
        QString kind, head, lines;
    } cases[] = {
        {u"0"_s, u"402 301 0 0 1011 夜班 3001"_s, u"2 T2402, 5 T2402"_s},
        // A pick-up's header has neither remark nor person, its lines no batch.
        {u"1"_s, u"402 301 1 0 1011 - -"_s, u"2 -, 5 -"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        TWardSlipSave slip = Save(c.kind);
        slip.Lines = {NewLine(u"2"_s), NewLine(u"5"_s)};
        const QString no = SaveWardSlip(slip);
        ASSERT_FALSE(no.isEmpty());
        EXPECT_EQ(Head(no,
                      u"YFBMBH || ' ' || BQBMBH || ' ' || JYLXBH || ' ' || JYZT00 || ' ' || CZY000 || ' ' ||"
                      " coalesce(BZ0000, '-') || ' ' || coalesce(to_char(QYR000), '-')"_sql),
            c.head);
        EXPECT_EQ(LinesOf(no), c.lines);
    }
}

TEST_F(WardSlipSave, ALoadedSlipTakesTheLinesAsTheWindowHoldsThem)
{
    Slip(990301, u"0"_s, u"0"_s);
    Line(990311, 990301, 2);
    Line(990312, 990301, 4);
    Line(990313, 990301, 6);
    TWardSlipSave slip = Save(u"0"_s, u"990301"_s);
    slip.Lines = {Stored(u"990311"_s, TDocumentLine::Unchanged, u"2"_s),
        Stored(u"990313"_s, TDocumentLine::Changed, u"7"_s), NewLine(u"1"_s)};
    EXPECT_EQ(SaveWardSlip(slip), u"990301"_s);
    // The unchanged line keeps its stored batch; the changed one takes the window's values; 990312 is gone.
    EXPECT_EQ(LinesOf(u"990301"_s), u"1 T2402, 2 T2401, 7 T2402"_s);
    EXPECT_EQ(Head(990301, u"BZ0000 || ' ' || QYR000"_sql), u"夜班 3001"_s);
}

TEST_F(WardSlipSave, ASlipNoLongerNewOrOfAnotherKindIsLeftAsItWas)
{
    Slip(990401, u"0"_s, u"1"_s); // confirmed meanwhile
    Line(990411, 990401, 2);
    Slip(990402, u"1"_s, u"0"_s); // a pick-up, saved as a deposit
    Line(990412, 990402, 2);
    for (const QString& no : {u"990401"_s, u"990402"_s}) {
        SCOPED_TRACE(no.toStdString());
        TWardSlipSave slip = Save(u"0"_s, no);
        slip.Lines = {Stored(QString::number(no.toInt() + 10), TDocumentLine::Changed, u"9"_s), NewLine(u"1"_s)};
        EXPECT_TRUE(SaveWardSlip(slip).isEmpty());
        EXPECT_EQ(LinesOf(no), u"2 T2401"_s);
        EXPECT_EQ(Head(no, u"coalesce(BZ0000, '-')"_sql), u"-"_s);
    }
}

TEST_F(WardSlipSave, ALineRemovedByAnotherWorkstationUndoesTheWholeSave)
{
    Slip(990501, u"0"_s, u"0"_s);
    Line(990511, 990501, 2);
    Line(990512, 990501, 4);
    TWardSlipSave slip = Save(u"0"_s, u"990501"_s);
    slip.Lines = {Stored(u"990511"_s, TDocumentLine::Changed, u"3"_s),
        Stored(u"990599"_s, TDocumentLine::Changed, u"9"_s), NewLine(u"1"_s)};
    try {
        SaveWardSlip(slip);
        ADD_FAILURE() << "saved over a line that is gone";
    } catch (const DbError& e) {
        EXPECT_EQ(e.ErrorText(), u"Update failed"_s);
    }
    EXPECT_EQ(LinesOf(u"990501"_s), u"2 T2401, 4 T2401"_s);
    EXPECT_EQ(Head(990501, u"coalesce(BZ0000, '-')"_sql), u"-"_s);
}

} // namespace
