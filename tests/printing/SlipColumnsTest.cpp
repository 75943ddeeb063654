// Long names on the text slips: a drug name wider than its column goes on under itself and leaves the next
// column where its heading is, and a header field that overflows stays apart from the next one.

#include "GbkText.h"
#include "SlipBuilders.h"
#include "WardFixture.h"
#include "uPrescriptionTextSlips.h"
#include "uWardTextSlips.h"

#include <functional>

namespace {

// Blank lines inside the slip are kept, so neighbouring indexes are neighbouring printed lines.
// The newline that ends the slip would leave one empty piece after it, which is dropped:
// "a\r\nb\n" gives "a" and "b".
QList<QByteArray> SlipLinesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines) {
        // A line may end in more than one carriage return, so they are cut until none is left.
        while (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// An empty array is blank too. As mid() past the end of a line gives an empty array, a line that
// stops short of a column counts as blank there.
bool Blank(const QByteArray& bytes)
{
    return bytes.trimmed().isEmpty();
}

// The text starts at `column` of a line whose next column, at `next`, begins with `neighbour` after a blank;
// read down its column over the lines that hold nothing else, the text is whole.
void ExpectInColumn(const QList<QByteArray>& lines, const QString& text, int column, int next, const QString& neighbour,
    const std::string& what)
{
    // Columns are counted in GBK bytes, where a Chinese character takes two and an ASCII one takes
    // one, so the slip is cut as bytes and decoded just for messages and the final comparison.
    const QByteArray whole = ToGbk(text);
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size() && at < 0; ++i) {
        // Five bytes are enough to find the line, for example "#盐酸"; the whole text cannot be
        // searched for because it may go on in the next line. The first match is used.
        if (lines[i].mid(column).startsWith(whole.left(5)))
            at = i;
    }
    // A failed ASSERT leaves this helper but not the test that called it, so the other checks of
    // the test still run.
    ASSERT_GE(at, 0) << what;
    const QByteArray& first = lines[at];
    EXPECT_TRUE(first.mid(next).startsWith(ToGbk(neighbour))) << what << ": " << FromGbk(first).toStdString();
    // The neighbour may stand in its place and still touch the name; the byte before it has to be
    // a blank.
    EXPECT_EQ(' ', first.at(next - 1)) << what << ": " << FromGbk(first).toStdString();
    QByteArray read = first.mid(column, next - column).trimmed();
    // Collects the lines that carry on the name. The first line with something left of the column,
    // something from the next column on, or nothing in the column itself ends it, so the next drug
    // is not read as part of this one.
    for (qsizetype i = at + 1; i < lines.size(); ++i) {
        const QByteArray cell = lines[i].mid(column, next - column);
        if (!Blank(lines[i].left(column)) || !Blank(lines[i].mid(next)) || Blank(cell))
            break;
        read += cell.trimmed();
    }
    // The pieces were joined as bytes and are decoded together, so a cut or repeated part of the
    // name shows up here.
    EXPECT_EQ(FromGbk(read), text) << what;
}

// A line holding `field` has a blank right before `following`.
void ExpectApart(
    const QList<QByteArray>& lines, const QString& field, const QString& following, const std::string& what)
{
    const QByteArray a = ToGbk(field), b = ToGbk(following);
    for (const QByteArray& line : lines) {
        const qsizetype at = line.indexOf(a);
        if (at < 0)
            continue;
        // The search starts after the end of the field, so the same text earlier in the line does
        // not count. If it is not found, the -1 fails the ASSERT.
        const qsizetype then = line.indexOf(b, at + a.size());
        ASSERT_GT(then, at) << what;
        EXPECT_EQ(' ', line.at(then - 1)) << what << ": " << FromGbk(line).toStdString();
        // The first line that holds the field decides; later ones are not looked at.
        return;
    }
    ADD_FAILURE() << what << ": no line holds " << field.toStdString();
}

} // namespace

// Adds the people to the print suite and a prescription whose drug name and patient name are both
// too long for their places.
class SlipColumns : public PrintSuite
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because the rows belong to the suite's transaction.
        PrintSuite::SetUp();
        InsertPeople();
    }
    // 盐酸吗啡注射液 10mg:1ml, 5 支, for a patient whose name fills more than its field.
    void MorphineRx(bool inpatient, const QString& number)
    {
        RxLine l;
        l.name = u"盐酸吗啡注射液"_s;
        l.packing = u"10mg:1ml"_s;
        l.quantity = 5;
        l.unit = u"支"_s;
        l.price = 2.5;
        Rx(inpatient, number).Line(l).Insert();
        const Sql table = inpatient ? u"YF_ZYCF00"_sql : u"YF_MZCF00"_sql;
        // Rx::Insert writes a fixed patient name, so the long one has to be put in afterwards. It
        // has five characters, or 10 bytes in GBK.
        HisDatabase()->Execute(
            u"update "_sql + table + u" set BRXM00 = '欧阳娜娜娜' where CFLSH0 = :N"_sql, {{u"N"_s, number}});
    }
};

TEST_F(SlipColumns, ALongDrugNameKeepsToItsColumnOnEveryPrescriptionSlip)
{
    MorphineRx(false, u"MZ0081"_s);
    MorphineRx(true, u"ZY0081"_s);
    // The text takes 1 + 14 + 1 + 8 = 24 bytes. Neither the 22 bytes from column 0 to 22 nor the
    // 24 from 0 to 24 can hold it with a blank before the next column, so it has to wrap in each
    // case below.
    const QString drug = u"#盐酸吗啡注射液/10mg:1ml"_s;
    struct Case
    {
        const char* slip;
        std::function<void()> print;
        // Byte offsets of the drug column and of the column after it, as ExpectInColumn takes
        // them.
        int column, next;
        QString neighbour, afterName;
    } cases[] = {
        {"outpatient narcotic", [] { PrintOutpatientPrescriptionText(u"MZ0081"_s, u"1"_s, u"0"_s); }, 0, 22, u"5(支)"_s,
            u"性别:"_s},
        {"outpatient on forms", [] { PrintOutpatientPrescriptionOnForm(u"MZ0081"_s, u"1"_s, u"0"_s, u"1"_s); }, 0, 22,
            u"‖5(支)"_s, u"性别:"_s},
        {"inpatient narcotic",
            [] {
                Setting_YF_LYDQBKGS = 0;
                PrintInpatientPrescriptionText(u"ZY0081"_s, u"1"_s, u"0"_s, u"1"_s, u"钱护士"_s);
            },
            0, 24, u"  5(支)"_s, u"床号:"_s},
        {"inpatient narcotic with a margin",
            [] {
                // The setting moves the whole slip to the right: with 12, the columns at 0 and 24
                // are expected at 12 and 36.
                Setting_YF_LYDQBKGS = 12;
                PrintInpatientPrescriptionText(u"ZY0081"_s, u"1"_s, u"0"_s, u"1"_s, u"钱护士"_s);
            },
            12, 36, u"  5(支)"_s, u"床号:"_s},
    };
    for (const Case& c : cases) {
        c.print();
        const QList<QByteArray> lines = SlipLinesOf(TakePortBytes());
        ExpectInColumn(lines, drug, c.column, c.next, c.neighbour, c.slip);
        // The same slip also checks the header, where the long patient name must not touch the
        // label after it.
        ExpectApart(lines, u"姓名:欧阳娜娜娜"_s, c.afterName, c.slip);
    }
}

TEST_F(SlipColumns, ALongHerbNameKeepsToItsHalfOfTheLine)
{
    Rx rx(false, u"MZ0082"_s);
    rx.Class(u"2"_s);
    // Just the first herb is long. The line that carries on its name then has nothing in the right
    // half, which ExpectInColumn requires of a continuation line.
    for (const QString& herb : {u"制川乌(先煎久煎)"_s, u"甘草"_s}) {
        RxLine l;
        l.name = herb;
        l.packing = u"克"_s;
        l.quantity = 10;
        l.unit = u"g"_s;
        l.price = 0.5;
        l.dose = u"10"_s;
        l.usage = u"先煎"_s;
        rx.Line(l);
    }
    rx.Insert();
    PrintOutpatientPrescriptionText(u"MZ0082"_s, u"0"_s, u"0"_s);
    const QList<QByteArray> lines = SlipLinesOf(TakePortBytes());
    // The first name takes 20 bytes and the column 14, so it wraps. The x7 matches the ZYTS00 that
    // Rx writes when none is set.
    ExpectInColumn(lines, u"#制川乌(先煎久煎)/克"_s, 0, 14, u"10(g)x7/先煎"_s, "first half");
    // The second herb shares the printed line and starts at 36; its column is 14 wide as well, up
    // to 50.
    ExpectInColumn(lines, u"#甘草/克"_s, 36, 50, u"10(g)x7/先煎"_s, "second half");
}

TEST_F(SlipColumns, ALongDrugNameKeepsToItsColumnOnTheBorrowingSlip)
{
    HisDatabase()->Execute(u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, SRRQ00, QRRQ00, HDRQ00) values"
                           " ('JY0081', 301, 990002, '20260301', '20260302', '20260303')"_sql);
    HisDatabase()->Execute(
        u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPMC00, YPGG00, CKDW00, CKSL00, GJDJ00, LSDJ00,"
        " JYSYSL) values (900081, 'JY0081', '注射用头孢哌酮钠舒巴坦钠', '1.5g', '支', 5, 12, 15, 5)"_sql);
    // The answer is put in place before the print, which asks while it runs.
    prompter.PushButton(PromptButton::Yes);
    PrintDeptBorrowingSlip(u"JY0081"_s, false);
    // 24 bytes of name, the slash and 4 bytes of packing make 29, against a column of 22.
    ExpectInColumn(SlipLinesOf(TakePortBytes()), u"注射用头孢哌酮钠舒巴坦钠/1.5g"_s, 12, 34, u"支"_s, "borrowing");
}

// A separate fixture because the ward slips read ward documents, which WardSuite's Insert writes.
class WardSlipColumns : public WardSuite
{
};

TEST_F(WardSlipColumns, ALongDrugNameKeepsToItsColumnOnTheWardSlips)
{
    WardLine oral;
    oral.drug = u"注射用头孢哌酮钠舒巴坦钠"_s;
    oral.packing = u"1.5g"_s;
    Insert(oral);
    // Copies the oral line, so both slips are tested with the same long name; the document number
    // of its own keeps the two prints apart.
    WardLine injection = oral;
    injection.id = 0;
    injection.doc = u"LY0082"_s;
    injection.oral = 0;
    Insert(injection);

    OralSlipPrintStyle = u"4"_s;
    Setting_YF_LYDQBKGS = 0;
    PrintWardRequisitionSlipLayout2(u"LY0001"_s, u"内科病区"_s, u"刘护士"_s, u"1"_s, {}, u"0"_s, u"-1"_s);
    // On this slip the name ends in a slash, which makes 30 bytes for a column of 25.
    ExpectInColumn(
        SlipLinesOf(TakePortBytes()), u"注射用头孢哌酮钠舒巴坦钠/1.5g/"_s, 20, 45, u"2(盒)"_s, "collection slip");

    PrintPatientInjectionDetailText(u"LY0082"_s, u"内科病区"_s, u"刘护士"_s, u"1"_s, {});
    ExpectInColumn(
        SlipLinesOf(TakePortBytes()), u"注射用头孢哌酮钠舒巴坦钠/1.5g"_s, 0, 22, u"2盒"_s, "injection detail");
}

// On pre-printed forms a name's second line takes a line of the form: 1 long and 11 short drugs fill the 13
// lines of a first form of 14, and the continuation marks follow the last of them.
TEST_F(SlipColumns, ANamesSecondLineCountsOnTheForm)
{
    SysParam(u"YF_MZCFTDHS"_s, u"14"_s);
    RxLine morphine;
    morphine.name = u"盐酸吗啡注射液"_s;
    morphine.packing = u"10mg:1ml"_s;
    morphine.unit = u"支"_s;
    // The lines are inserted in the order of the calls: the long name first, then the eleven short
    // ones.
    Rx(false, u"MZ0083"_s).Line(morphine).Lines(11).Insert();
    PrintOutpatientPrescriptionOnForm(u"MZ0083"_s, u"0"_s, u"0"_s, u"1"_s);
    const QList<QByteArray> lines = SlipLinesOf(TakePortBytes());
    qsizetype last = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The slash after the number makes the match exact, and the last matching line is the one
        // kept.
        if (lines[i].startsWith(ToGbk(u"#药品11/"_s)))
            last = i;
    }
    // Stops the test if the drug was not found, when last is still -1.
    ASSERT_GT(last, 0);
    // value() gives an empty array past the end of the list, so a slip that stops after the drug
    // fails the comparison.
    EXPECT_EQ(lines.value(last + 1).trimmed(), ToGbk(u"(续下页)"_s));
}
