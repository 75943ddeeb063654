// Prescription slips on the port: the bytes against golden files, the form slip's paging, the checks made
// before a slip starts.

#include "PrintSuite.h"
#include "SlipBuilders.h"
#include "TestPaths.h"
#include "uPrescriptionTextSlips.h"
#include "uTextSlipFormat.h"

using namespace slip;

#include <QDir>

namespace {

// The golden files lie in the source tree, so a run that updates them changes the sources and not
// the build folder.
QString GoldenPath(const QString& name)
{
    return QString(yftest::SourceDir() + QStringLiteral("/tests/printing/golden")) + u'/' + name + u".prn"_s;
}

// Byte for byte against the golden file; YF_UPDATE_GOLDEN=1 writes the file instead (review it in GBK).
void ExpectGolden(const QString& name, const QByteArray& bytes)
{
    // Stands before the update branch so that a slip that printed nothing cannot be written as a
    // golden file. The assertion leaves this helper only; a caller's loop goes on with its next
    // case.
    ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
    QFile file(GoldenPath(name));
    // The variable merely has to exist: set to 0 it also switches to writing. In that mode nothing
    // is compared.
    if (qEnvironmentVariableIsSet("YF_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray expected = file.readAll();
    EXPECT_EQ(expected, bytes) << name.toStdString() << "\n--- expected\n"
                               << QString::fromLatin1(expected).toStdString();
}

// Splits at LF and drops the one empty piece behind the last LF. CRs stay in place, so a feed sent
// as CR CR LF comes back as the line "\r\r", which the paging test counts.
QList<QByteArray> Lines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Sets the four fields the tests vary and leaves the others, such as dose, usage and insurance
// class, at the defaults of RxLine.
RxLine Western(const QString& name, const QString& packing, double qty, double price)
{
    RxLine l;
    l.name = name;
    l.packing = packing;
    l.quantity = qty;
    l.price = price;
    return l;
}

} // namespace

// Tests here insert a prescription, print it through the real slip functions and judge the bytes
// from TakePortBytes. Those bytes are taken after each print, so one slip does not run into the
// next comparison.
class PrescriptionSlipTest : public PrintSuite
{
protected:
    // The base goes first, as the people are inserted into the database it prepares.
    void SetUp() override
    {
        PrintSuite::SetUp();
        InsertPeople();
    }
    // Three western lines: an insured one, one not insured (no "#"), one of group 2 whose drug row is missing.
    void WesternRx(bool inpatient, const QString& number)
    {
        RxLine notInsured = Western(u"阿莫西林胶囊"_s, u"0.25g*24"_s, 2, 12.5);
        // This class is what takes the "#" from the line; the other two lines keep the default
        // class and print with it.
        notInsured.insuranceClass = u"7"_s;
        RxLine grouped = Western(u"维生素C片"_s, u"0.1g*100"_s, 1, 3.8);
        grouped.group = 2;
        grouped.dose = u".1"_s;
        Rx(inpatient, number)
            .Line(Western(u"头孢克洛"_s, u"0.25g*6"_s, 3, 18.6))
            .Line(notInsured)
            .Line(grouped)
            .Insert();
    }
    // Line i gets 10 * i as both quantity and dose, so three drugs give 10, 20 and 30. The last
    // line carries a usage different from the others. The decoction count is stored on the
    // prescription head, and 0 means none.
    void HerbalRx(bool inpatient, const QString& number, int drugs, int decoctions)
    {
        Rx rx(inpatient, number);
        rx.Class(u"2"_s).Set(u"ZYDJS0"_s, decoctions);
        for (int i = 1; i <= drugs; ++i) {
            RxLine l = Western(u"中药%1"_s.arg(i), u"克"_s, 10 * i, 0.35);
            l.dose = QString::number(10 * i);
            l.usage = i == drugs ? u"水煎服"_s : u"先煎"_s;
            rx.Line(l);
        }
        rx.Insert();
    }
};

TEST_F(PrescriptionSlipTest, OutpatientSlipsMatchTheirGoldenBytes)
{
    WesternRx(false, u"MZ0001"_s);
    HerbalRx(false, u"MZ0002"_s, 5, 0);
    HerbalRx(false, u"MZ0003"_s, 2, 2); // decoction without a charge line: fee "0"
    HerbalRx(false, u"MZ0004"_s, 3, 2);
    // Only this prescription gets a charge line, so it and MZ0003 show the same kind of slip with
    // and without a fee.
    InsertDecoctionFee(false, u"MZ0004"_s, u"12.5"_s);

    struct Case
    {
        const char* golden;
        QString number, narcotic, reprint;
    } cases[] = {
        {"outpatient_western", u"MZ0001"_s, u"0"_s, u"0"_s},
        {"outpatient_herbal_5", u"MZ0002"_s, u"0"_s, u"0"_s},
        {"outpatient_narcotic", u"MZ0001"_s, u"1"_s, u"0"_s},
        {"outpatient_reprint_2", u"MZ0001"_s, u"0"_s, u"2"_s},
        {"outpatient_decoction_no_fee", u"MZ0003"_s, u"0"_s, u"0"_s},
        {"outpatient_decoction_fee", u"MZ0004"_s, u"0"_s, u"0"_s},
    };
    // MZ0001 is printed three times with different flags, so its cases differ through the
    // arguments and not through the data.
    for (const Case& c : cases) {
        PrintOutpatientPrescriptionText(c.number, c.narcotic, c.reprint);
        ExpectGolden(QString::fromLatin1(c.golden), TakePortBytes());
    }
}

TEST_F(PrescriptionSlipTest, ReprintOneAndTwoPrintTheSameSlip)
{
    WesternRx(false, u"MZ0001"_s);
    PrintOutpatientPrescriptionText(u"MZ0001"_s, u"0"_s, u"1"_s);
    const QByteArray one = TakePortBytes();
    PrintOutpatientPrescriptionText(u"MZ0001"_s, u"0"_s, u"2"_s);
    EXPECT_EQ(one, TakePortBytes());
    // Equal slips alone could both lack the reprint mark, so the marked title and the print time
    // are checked as well.
    EXPECT_TRUE(one.contains(ToGbk(u"门诊处方单(补打)"_s)));
    EXPECT_TRUE(one.contains(ToGbk(u"打印日期:2026-03-05 09:30:15"_s)));
}

TEST_F(PrescriptionSlipTest, LineWithoutDrugRowStillPrintsOnThePlainSlip)
{
    WesternRx(false, u"MZ0001"_s); // no line has a drug row behind it
    PrintOutpatientPrescriptionText(u"MZ0001"_s, u"0"_s, u"0"_s);
    const QByteArray bytes = TakePortBytes();
    for (const QString& name : {u"#头孢克洛/0.25g*6"_s, u"阿莫西林胶囊/0.25g*24"_s, u"#维生素C片/0.1g*100"_s})
        EXPECT_TRUE(bytes.contains(ToGbk(name))) << name.toStdString();
    // The search above would also find the uninsured name behind a "#", so its absence needs a
    // check of its own.
    EXPECT_FALSE(bytes.contains(ToGbk(u"#阿莫西林"_s)));
}

// The fee class prints by its name in the dictionary; a class the dictionary does not know prints its code.
TEST_F(PrescriptionSlipTest, FeeClassPrintsByItsName)
{
    // Gives the stored code ZF a name under the dictionary's fee class heading; without this row
    // the code itself would be printed.
    HisDatabase()->Execute(
        u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values ('费别', 'ZF', '自费', '1')"_sql);
    WesternRx(false, u"MZ0001"_s);
    // The plain slip and the form slip are separate functions, and both must look the name up.
    for (const bool form : {false, true}) {
        SCOPED_TRACE(form);
        if (form)
            PrintOutpatientPrescriptionOnForm(u"MZ0001"_s, u"0"_s, u"0"_s, u"1"_s);
        else
            PrintOutpatientPrescriptionText(u"MZ0001"_s, u"0"_s, u"0"_s);
        const QByteArray bytes = TakePortBytes();
        EXPECT_TRUE(bytes.contains(ToGbk(u"费别:自费"_s)));
        EXPECT_FALSE(bytes.contains(ToGbk(u"费别:ZF"_s)));
    }
}

TEST_F(PrescriptionSlipTest, InpatientSlipsAtSiteCodesAndMargins)
{
    WesternRx(true, u"ZY0001"_s);
    // Four codes with two margins give eight slips, each with its own golden file. Parameter and
    // margin are set again before every print, since the slip depends on both.
    for (const QString& code : {u"0"_s, u"1"_s, u"6"_s, u"18"_s}) {
        for (int margin : {0, 12}) {
            SysParam(u"YF_ZJKFDDDYGS"_s, code);
            Setting_YF_LYDQBKGS = margin;
            PrintInpatientPrescriptionText(u"ZY0001"_s, u"0"_s, u"0"_s, u"1"_s, u"钱护士"_s);
            const QByteArray bytes = TakePortBytes();
            ExpectGolden(u"inpatient_code%1_margin%2"_s.arg(code).arg(margin), bytes);
            // The rule: margin blanks, then dashes up to 82 characters (93 at codes 6 and 18).
            const int width = (code == u"6"_s || code == u"18"_s) ? 93 : 82;
            // The margin counts as part of the width: code 6 with margin 12 gives 12 blanks and 81
            // dashes, code 0 with margin 12 gives 12 blanks and 70 dashes.
            const QByteArray rule = QByteArray(margin, ' ') + QByteArray(width - margin, '-') + "\r\r\n";
            // The line feed in front ties the rule to the start of a line. Without it a rule with
            // a wider margin would match too.
            EXPECT_TRUE(bytes.contains(QByteArray("\n" + rule))) << code.toStdString() << " " << margin;
        }
    }
}

TEST_F(PrescriptionSlipTest, HerbalDecoctionWithAndWithoutItsChargeLine)
{
    HerbalRx(true, u"ZY0002"_s, 3, 2);
    InsertDecoctionFee(true, u"ZY0002"_s, u"12.5"_s);
    HerbalRx(true, u"ZY0003"_s, 3, 2);
    // Lines that do not count: another item, a cancelled line, another prescription.
    InsertDecoctionFee(true, u"ZY0003"_s, u"9"_s, u"2811"_s);
    // The right item, but marked as cancelled, so it must not reach the fee either.
    InsertDecoctionFee(true, u"ZY0003"_s, u"9"_s, u"2810"_s, u"X"_s);
    InsertDecoctionFee(true, u"ZY0002"_s, u"9"_s);

    PrintInpatientPrescriptionText(u"ZY0002"_s, u"0"_s, u"0"_s, u"0"_s, {});
    ExpectGolden(u"inpatient_decoction_fee"_s, TakePortBytes());
    PrintInpatientPrescriptionText(u"ZY0003"_s, u"0"_s, u"0"_s, u"0"_s, {});
    const QByteArray noFee = TakePortBytes();
    ExpectGolden(u"inpatient_decoction_no_fee"_s, noFee);
    // The slip names the decoction fee in two places, and with no line that counts both show 0.00.
    EXPECT_EQ(2, noFee.count(ToGbk(u"代煎费:0.00"_s)));
}

TEST_F(PrescriptionSlipTest, FormSlipPaging)
{
    // Fixes the form's line count at 14; the numbers in the cases below hold for this value alone.
    SysParam(u"YF_MZCFTDHS"_s, u"14"_s);
    struct Case
    {
        int lines;
        QString pageFlag;
        int marksAfter; // drug line the first "(续下页)" follows, 0 for none
        // With no mark, drug lines and padding add up to 12: 5 + 7 and 11 + 1, while 12 or 20
        // lines need none. After a mark the new page is filled to 13: 20 lines leave 7 + 6, and 13
        // lines leave 0 + 13.
        int padding; // feeds between the last drug line (or mark) and the total's feed
    } cases[] = {{20, u"1"_s, 13, 6}, {13, u"1"_s, 13, 13}, {5, u"1"_s, 0, 7}, {20, u"0"_s, 0, 0}, {11, u"0"_s, 0, 1},
        {12, u"0"_s, 0, 0}};
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own number, MZF1 onwards, so the prescriptions do not collide in the
        // table.
        const QString number = u"MZF%1"_s.arg(++n);
        Rx(false, number).Lines(c.lines).Insert();
        PrintOutpatientPrescriptionOnForm(number, u"0"_s, u"0"_s, c.pageFlag);
        const QList<QByteArray> lines = Lines(TakePortBytes());
        const int first = 5; // title, two header lines, heading, one feed
        QList<int> drugLines;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(ToGbk(u"#药品"_s)))
                drugLines << i;
        // Stops the test on a wrong count, because the code below indexes this list and would run
        // past its end.
        ASSERT_EQ(c.lines, drugLines.size()) << c.lines;
        EXPECT_EQ(first, drugLines.first());
        // The CR is added because Lines cuts at LF alone and leaves it on the text.
        const QByteArray down = R(45, u"(续下页)"_s) + "\r", up = R(45, u"(续上页)"_s) + "\r";
        const int downAt = lines.indexOf(down);
        if (c.marksAfter) {
            // marksAfter counts from 1 and the list from 0, hence the minus 1. The mark must
            // follow that drug line with no feed between.
            ASSERT_EQ(drugLines[c.marksAfter - 1] + 1, downAt) << c.lines;
            // Six feeds lead from the foot of one page to the head of the next, which puts the
            // second mark seven lines below the first.
            for (int k = 1; k <= 6; ++k)
                EXPECT_EQ("\r\r", lines[downAt + k]);
            EXPECT_EQ(up, lines[downAt + 7]);
        } else {
            EXPECT_EQ(-1, downAt) << c.lines;
        }
        // Padding, then the feed before the total.
        int at = qMax(drugLines.last(), c.lines == 13 ? downAt + 7 : -1) + 1;
        int feeds = 0;
        while (lines[at + feeds] == "\r\r")
            ++feeds;
        // The extra one is the feed that belongs to the total itself and is printed even where the
        // padding is 0.
        EXPECT_EQ(c.padding + 1, feeds) << c.lines << " " << c.pageFlag.toStdString();
        EXPECT_TRUE(lines[at + feeds].startsWith(ToGbk(u"合计金额:"_s)));
        // The end feed: one line with PageFlag "0", four otherwise; nothing after it.
        const int signature = lines.size() - (c.pageFlag == u"0"_s ? 2 : 5);
        EXPECT_TRUE(lines[signature].startsWith(ToGbk(u"医师:"_s))) << c.lines;
    }
}

TEST_F(PrescriptionSlipTest, LineCountThatIsNoWholeNumberStopsTheFormSlipBeforeItStarts)
{
    Rx(false, u"MZF1"_s).Lines(3).Insert();
    // Zero is a whole number but is refused like the other two, since a page needs at least one
    // line.
    for (const QString& value : {u"14a"_s, u"1.5"_s, u"0"_s}) {
        SysParam(u"YF_MZCFTDHS"_s, value);
        prompter.Reset();
        EXPECT_THROW(PrintOutpatientPrescriptionOnForm(u"MZF1"_s, u"0"_s, u"0"_s, u"1"_s), SilentAbort);
        // Nothing has reached the port, so the parameter is checked before any part of the slip is
        // printed.
        EXPECT_TRUE(TakePortBytes().isEmpty()) << value.toStdString();
        ASSERT_EQ(1u, prompter.Log().size());
        // The message must name the parameter, so that the user knows which value to correct.
        EXPECT_TRUE(prompter.Log().front().request.text.contains(u"YF_MZCFTDHS"_s));
    }
}

TEST_F(PrescriptionSlipTest, SlipWithoutPortSettingGoesToTheSpoolFolder)
{
    // The value "0" stands for no port, and the slip then becomes a file in the spool folder.
    Setting(u"打印参数"_s, u"打印端口"_s, u"0"_s);
    WesternRx(false, u"MZ0001"_s);
    PrintOutpatientPrescriptionText(u"MZ0001"_s, u"0"_s, u"0"_s);
    PrintOutpatientPrescriptionText(u"MZ0001"_s, u"0"_s, u"0"_s);
    const QDir spool(SlipSpoolFolder());
    // Both paths are normalised first, so a different spelling of the same folder does not fail
    // the test.
    EXPECT_EQ(QDir::cleanPath(folder.filePath(u"Spool"_s)), QDir::cleanPath(spool.path()));
    const QStringList files = spool.entryList(QDir::Files);
    // The same slip printed twice gives two files: the second does not replace the first. The
    // assertion also guards the access to the first entry below.
    ASSERT_EQ(2, files.size());
    QFile file(spool.filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith(QByteArray(R(50, L(32, u"示范医院门诊处方单"_s)) + "\r\n")));
}

TEST_F(PrescriptionSlipTest, InpatientTitles)
{
    WesternRx(true, u"ZY0001"_s);
    Setting_YF_LYDQBKGS = 0;
    struct Case
    {
        // The class word matters only for a narcotic slip: "N" gives the standard narcotic title
        // and another word takes its place. Reprint "1" adds the mark, while "2" leaves the title
        // as on a first print, unlike the outpatient slip.
        QString narcotic, classWord, reprint, title;
    } cases[] = {{u"1"_s, u"N"_s, u"0"_s, u"示范医院住院麻醉处方单"_s},
        {u"1"_s, u"精一"_s, u"0"_s, u"示范医院住院精一处方单"_s},
        {u"0"_s, u"精一"_s, u"1"_s, u"示范医院住院零散处方单(补打)"_s},
        {u"0"_s, u"N"_s, u"2"_s, u"示范医院住院零散处方单"_s}};
    for (const Case& c : cases) {
        SysParam(u"YF_DMCFQTJF"_s, c.classWord);
        PrintInpatientPrescriptionText(u"ZY0001"_s, c.narcotic, c.reprint, u"1"_s, {});
        const QByteArray bytes = TakePortBytes();
        EXPECT_TRUE(bytes.startsWith(QByteArray(R(50, c.title) + "\r\n"))) << c.title.toStdString();
        // Comparing two truth values checks both directions: the address must be there on a
        // narcotic slip and must be missing on the others.
        EXPECT_EQ(c.narcotic == u"1"_s, bytes.contains(ToGbk(u"患者地址:福州市鼓楼区"_s))) << c.title.toStdString();
        EXPECT_EQ(c.reprint == u"1"_s, bytes.contains(ToGbk(u"打印日期:"_s))) << c.title.toStdString();
    }
}

TEST_F(PrescriptionSlipTest, NoCheckerRecorded)
{
    // An empty QVariant stores NULL as the checker.
    Rx(false, u"MZ0009"_s).Set(u"FHR000"_s, QVariant()).Lines(1).Insert();
    PrintOutpatientPrescriptionText(u"MZ0009"_s, u"0"_s, u"0"_s);
    // The label stays with blanks behind it, so the dispensing date still follows on the same
    // line.
    EXPECT_TRUE(TakePortBytes().contains(ToGbk(u"发药人:FY01  复核人:    发药日期:"_s)));
}

namespace {

TEST_F(PrescriptionSlipTest, SexKeptAsACodeIsPrintedAsAWordOnTheSlipAndItsReprint)
{
    WesternRx(false, u"MZ0001"_s);
    struct Case
    {
        QString stored, printed;
    };
    // Codes 1 and 2 are turned into words, and a value that is already a word is printed as it
    // stands.
    for (const Case& c : {Case {u"1"_s, u"性别:男"_s}, Case {u"2"_s, u"性别:女"_s}, Case {u"女"_s, u"性别:女"_s}}) {
        HisDatabase()->Execute(u"update YF_MZCF00 set XB0000 = :XB where CFLSH0 = 'MZ0001'"_sql, {{u"XB"_s, c.stored}});
        // The first print and the reprint are both run, so that neither can show the bare code.
        for (const QString& reprint : {u"0"_s, u"2"_s}) {
            PrintOutpatientPrescriptionText(u"MZ0001"_s, u"0"_s, reprint);
            const QByteArray slip = TakePortBytes();
            EXPECT_TRUE(slip.contains(ToGbk(c.printed))) << c.stored.toStdString() << " " << reprint.toStdString();
        }
    }
}

} // namespace
