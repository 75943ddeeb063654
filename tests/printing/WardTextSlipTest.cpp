// Ward slips on the text port: the collection slip and the injection detail byte for byte against golden
// files, the terminal road, the list of patients not dispensed.

#include "GbkText.h"
#include "TestPaths.h"
#include "WardFixture.h"
#include "uTextSlipFormat.h"
#include "uWardTextSlips.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString GoldenPath(const QString& name)
{
    return QString(yftest::SourceDir() + QStringLiteral("/tests/printing/golden")) + u'/' + name + u".prn"_s;
}

// Byte for byte against the golden file; YF_UPDATE_GOLDEN=1 writes the file instead (review it in GBK).
void ExpectGolden(const QString& name, const QByteArray& bytes)
{
    // An empty print stops here, ahead of the update branch, so it can never be written as a
    // golden file. The ASSERT macros leave only this helper: the calling test goes on with its
    // next statement.
    ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
    QFile file(GoldenPath(name));
    // Only the variable's presence counts, so any value, even 0, selects writing; the test then
    // passes this point without comparing anything.
    if (qEnvironmentVariableIsSet("YF_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray expected = file.readAll();
    // The comparison is on raw GBK bytes, so blanks and control characters count; the bytes are
    // decoded only to make the failure message readable.
    EXPECT_EQ(expected, bytes) << name.toStdString() << "\n--- got\n" << FromGbk(bytes).toStdString();
}

// Decodes the port's bytes and splits them at CR LF, dropping the empty piece after the closing
// line end. A carriage return that is not part of a line end stays: "\r\r\n" becomes the line
// "\r", which is how the tests below recognise a feed line.
QStringList TextLines(const QByteArray& bytes)
{
    QStringList lines = FromGbk(bytes).split(u"\r\n"_s);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// MixedDocument is not run by the fixture itself: a test that wants these lines calls it before
// printing, and the other tests insert their own.
class WardTextSlipTest : public WardSuite
{
protected:
    // Bed 01: two printed western lines with a returned one between them and a change of extraction date;
    // bed 02: a western line, then herbal lines of two extractions of one order and of a second order, so
    // the slip ends on a herbal line.
    void MixedDocument()
    {
        // Code 6 prints the dose of the first lines in the drug's inpatient unit.
        Exec(u"insert into BM_YD0000 (YPNM00, YPMC00, Z2J000, ZYFYDW) values (990201, '复合维生素B', 0.25, '片')"_sql);
        WardLine a;
        a.drugNo = 990201;
        a.drug = u"复合维生素B"_s;
        a.packing = u"100片"_s;
        a.qty = 1;
        a.unit = u"瓶"_s;
        a.price = 8.6;
        a.times = u"8-12-16"_s;
        Insert(a);
        // Copied from the first line, so apart from drug and price only the returned mark sets it
        // apart; a slip that leaves it out does so because of that mark.
        WardLine r = a;
        r.drug = u"复方丹参片"_s;
        r.returned = u"1"_s;
        r.price = 30;
        Insert(r);
        // Copied from a and not from r, so that the returned mark is not carried over. Its amount
        // is 5 x 1234.5 = 6172.50, a four-digit figure for the amount column.
        WardLine c = a;
        c.drug = u"复方甘草片"_s;
        c.qty = 5;
        c.price = 1234.5;
        c.takenOn = u"20260305"_s;
        c.times.clear();
        c.note = u"饭后"_s;
        Insert(c);
        WardLine d;
        d.stay = 2;
        d.bed = u"02床"_s;
        d.order = 5;
        d.takenOn = u"20260305"_s;
        d.drug = u"头孢克洛胶囊"_s;
        d.qty = 3;
        d.price = 18.6;
        Insert(d);
        // The four lines form three groups by order and extraction: 7/1 with two drugs, 7/2 and
        // 8/1 with one each. They are inserted in this order, after the western line.
        for (const auto& [order, extraction, name] : {std::tuple {7, 1, u"黄芪"_s}, std::tuple {7, 1, u"当归"_s},
                 std::tuple {7, 2, u"甘草"_s}, std::tuple {8, 1, u"白术"_s}}) {
            // Starting from d keeps stay 2, bed 02 and the extraction date; only the herbal values
            // change. Each line costs 70 x 0.0425 = 2.975, which rounds to 2.98, so the data also
            // shows whether amounts are rounded before they are summed.
            WardLine h = d;
            h.drugClass = u"2"_s;
            h.order = order;
            h.extraction = extraction;
            h.drug = name;
            h.packing.clear();
            h.qty = 70;
            h.unit = u"g"_s;
            h.price = 0.0425;
            h.dose = u"10"_s;
            h.days = 7;
            h.usage = u"水煎服"_s;
            Insert(h);
        }
    }
};

TEST_F(WardTextSlipTest, CollectionSlipBySiteCodeAndMargin)
{
    MixedDocument();
    // Three codes with two margins give six golden files, from ward_collection_code4_margin0 to
    // ward_collection_code18_margin12. The document is inserted once, and each pass prints the
    // same lines again.
    for (const QString& code : {u"4"_s, u"6"_s, u"18"_s}) {
        for (int margin : {0, 12}) {
            // Both values are globals that the print is driven by, so they must be set before the
            // call; the golden file's name carries the same pair.
            OralSlipPrintStyle = code;
            Setting_YF_LYDQBKGS = margin;
            PrintWardRequisitionSlipLayout2(u"LY0001"_s, u"内科病区"_s, u"刘护士"_s, u"1"_s, {}, u"0"_s, u"-1"_s);
            ExpectGolden(u"ward_collection_code%1_margin%2"_s.arg(code).arg(margin), TakePortBytes());
        }
    }
}

TEST_F(WardTextSlipTest, CollectionSlipCountsOnlyPrintedLinesAndEndsWithItsTotalAfterHerbalLines)
{
    MixedDocument();
    PrintWardRequisitionSlipLayout2(u"LY0001"_s, u"内科病区"_s, u"刘护士"_s, u"0"_s, {}, u"9"_s, u"-1"_s);
    const QStringList lines = TextLines(TakePortBytes());
    // 8.60 + 6172.50 + 55.80 + 4 x 2.98; the returned 30.00 is not in it.
    const QString total = u"合计金额:6248.82"_s;
    // Looks for the total anywhere first, so that a failure shows the whole slip; its exact place
    // is checked further down. Trimming lets the line be indented.
    ASSERT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
        return l.trimmed().startsWith(total);
    })) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.join(u'\n').contains(u"复方丹参片"_s));
    // Total, signature, rule and the two feed lines close the slip.
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines[lines.size() - 5].trimmed().startsWith(total));
    EXPECT_TRUE(lines[lines.size() - 4].contains(u"领药人:刘护士"_s));
    EXPECT_EQ(lines[lines.size() - 1], u"\r"_s);
}

// Both lines have negative quantities and belong to TY0001, the document number passed to the
// print. The title and layout of the return slip are held by the golden file alone.
TEST_F(WardTextSlipTest, NegativeFirstLineGivesAReturnSlip)
{
    WardLine l;
    l.qty = -2;
    // The blanks around the remark are deliberate test data: the golden file fixes how the slip
    // treats them.
    l.remark = u" LY0000 "_s;
    l.doc = u"TY0001"_s;
    Insert(l);
    WardLine m = l;
    m.drug = u"维生素C片"_s;
    m.qty = -1;
    m.price = 3.8;
    Insert(m);
    PrintWardRequisitionSlipLayout2(u"TY0001"_s, u"内科病区"_s, u"刘护士"_s, u"0"_s, {}, u"1"_s, u"-1"_s);
    ExpectGolden(u"ward_return_slip"_s, TakePortBytes());
}

// Four undispensed lines without a document differ in one respect each: patient, oral or
// injection, and ward. Every selection can then be judged by which drug names the slip contains.
TEST_F(WardTextSlipTest, CollectionSlipMarksAndSelections)
{
    WardLine open;
    open.doc.clear();
    open.state = u"1"_s;
    open.taken = u"1"_s;
    Insert(open);
    WardLine other = open;
    other.stay = 2;
    other.bed = u"02床"_s;
    other.drug = u"布洛芬缓释胶囊"_s;
    Insert(other);
    WardLine injection = open;
    injection.oral = 0;
    injection.drug = u"注射用头孢曲松钠"_s;
    Insert(injection);
    // The same kind of line in another ward; it must stay off every slip printed for ward 990001.
    WardLine elsewhere = open;
    elsewhere.ward = 990002;
    elsewhere.drug = u"氨溴索片"_s;
    Insert(elsewhere);

    struct Case
    {
        QString source, patient, filter, title;
        QStringList drugs;
    };
    // With source 2 the first argument is the ward's number. The first case takes both patients,
    // the second only stay 2; the injection and the other ward's line are expected in neither.
    const QList<Case> cases {
        {u"2"_s, {}, u"-1"_s, u"内科病区病人药品领用单(未发药)"_s, {u"阿莫西林胶囊"_s, u"布洛芬缓释胶囊"_s}},
        {u"2"_s, u"2"_s, u"-1"_s, u"内科病区病人药品领用单(未发药)"_s, {u"布洛芬缓释胶囊"_s}},
    };
    for (const Case& c : cases) {
        PrintWardRequisitionSlipLayout2(u"990001"_s, u"内科病区"_s, {}, c.source, c.patient, {}, c.filter);
        const QString slip = TextLines(TakePortBytes()).join(u'\n');
        EXPECT_TRUE(slip.contains(c.title)) << slip.toStdString();
        // Comparing the two contains results checks both directions at once: a listed drug must be
        // on the slip and an unlisted one must not.
        for (const QString& drug : {u"阿莫西林胶囊"_s, u"布洛芬缓释胶囊"_s, u"注射用头孢曲松钠"_s, u"氨溴索片"_s})
            EXPECT_EQ(slip.contains(drug), c.drugs.contains(drug)) << drug.toStdString() << '\n' << slip.toStdString();
    }
    // By document with a summary filter: the injection line alone.
    Exec(u"update YF_YZYPSQ set CKDH00 = 'LY0009' where BQBMBH = 990001"_sql);
    PrintWardRequisitionSlipLayout2(u"LY0009"_s, u"内科病区"_s, {}, u"3"_s, {}, {}, u"0"_s);
    const QString slip = TextLines(TakePortBytes()).join(u'\n');
    EXPECT_TRUE(slip.contains(u"注射用头孢曲松钠"_s));
    EXPECT_FALSE(slip.contains(u"阿莫西林胶囊"_s));
    EXPECT_TRUE(slip.contains(u"(未发药)"_s));
}

TEST_F(WardTextSlipTest, FeedCountThatIsNoNumberStopsBeforeAnythingPrints)
{
    // A printable line is present, so the empty port below is due to the bad parameter and not to
    // an empty document.
    Insert(WardLine());
    SysParam(u"YF_KFDBRJKHS"_s, u"两行"_s);
    EXPECT_THROW(PrintWardRequisitionSlipLayout2(u"LY0001"_s, u"内科病区"_s, {}, u"0"_s, {}, {}, u"-1"_s), SilentAbort);
    EXPECT_TRUE(TakePortBytes().isEmpty());
    // Exactly one message is expected, naming the parameter; the ASSERT also keeps Told()[0]
    // within range.
    ASSERT_EQ(Told().size(), 1);
    EXPECT_TRUE(Told()[0].contains(u"YF_KFDBRJKHS"_s));
}

class WardInjectionDetailTest : public WardSuite
{
protected:
    // Three patients in beds 01 to 03; the first line of patient 2 was returned.
    void ThreePatients()
    {
        // Each patient gets 2 x 23.45 = 46.90 and 3 x 4.60 = 13.80, together 60.70. Patient 2
        // keeps only 13.80, because the first line is marked returned. Order numbers run 10, 11,
        // 20, 21, 30, 31, so no two lines share one.
        for (int stay = 1; stay <= 3; ++stay) {
            for (int i = 0; i < 2; ++i) {
                WardLine l;
                l.oral = 0;
                l.stay = stay;
                l.bed = u"0%1床"_s.arg(stay);
                l.order = stay * 10 + i;
                l.drug = i == 0 ? u"注射用头孢曲松钠"_s : u"0.9%氯化钠注射液"_s;
                l.packing = i == 0 ? u"1g"_s : u"250ml"_s;
                l.unit = i == 0 ? u"支"_s : u"袋"_s;
                l.qty = 2 + i;
                l.price = i == 0 ? 23.45 : 4.6;
                l.dose = u"1"_s;
                l.frequency = u"bid"_s;
                l.usage = u"静滴"_s;
                l.times = u"8-16"_s;
                // The day follows the stay, 20260301 to 20260303, so a total that took its date
                // from another patient's section would show.
                l.dispensedOn = u"2026030%1"_s.arg(stay);
                l.returned = stay == 2 && i == 0 ? u"1"_s : u"0"_s;
                Insert(l);
            }
        }
    }
};

TEST_F(WardInjectionDetailTest, ThreePatientsGiveThreeSectionsWithTwoFeedsBetween)
{
    ThreePatients();
    PrintPatientInjectionDetailText(u"LY0001"_s, u"内科病区"_s, u"刘护士"_s, u"1"_s, {});
    const QByteArray bytes = TakePortBytes();
    ExpectGolden(u"ward_injection_detail"_s, bytes);
    const QStringList lines = TextLines(bytes);
    // Three sections have two gaps of two feeds each, hence four; a feed after the last section
    // would make the count higher.
    EXPECT_EQ(lines.count(u"\r"_s), 4);
    EXPECT_EQ(lines.filter(u"病人针剂类药品明细单(补打)"_s).size(), 3);
    // Each total holds its own patient's printed lines and its own dispensing date.
    const QStringList totals = lines.filter(u"合计金额:"_s);
    ASSERT_EQ(totals.size(), 3);
    EXPECT_TRUE(totals[0].contains(u"合计金额:60.70"_s) && totals[0].contains(u"2026-03-01"_s))
        << totals[0].toStdString();
    EXPECT_TRUE(totals[1].contains(u"合计金额:13.80"_s) && totals[1].contains(u"2026-03-02"_s))
        << totals[1].toStdString();
    EXPECT_TRUE(totals[2].contains(u"合计金额:60.70"_s) && totals[2].contains(u"2026-03-03"_s))
        << totals[2].toStdString();
}

TEST_F(WardInjectionDetailTest, PriceBeforeUsageWhenSetAndTheSignatureOfCode18)
{
    ThreePatients();
    // The signature style is a global and the column order a system parameter; both must be in
    // place before the print starts.
    OralSlipPrintStyle = u"18"_s;
    SysParam(u"YF_YZZDDYSFDHDJHSLWZ"_s, u"Y"_s);
    PrintPatientInjectionDetailText(u"LY0001"_s, u"内科病区"_s, u"刘护士"_s, u"2"_s, u"1"_s);
    ExpectGolden(u"ward_injection_detail_price_first"_s, TakePortBytes());
}

TEST_F(WardInjectionDetailTest, TerminalRoadGetsTheSameLines)
{
    ThreePatients();
    PrintPatientInjectionDetailText(u"LY0001"_s, u"内科病区"_s, u"刘护士"_s, u"1"_s, {});
    const QByteArray portBytes = TakePortBytes();
    // Switched only after the port's bytes have been taken, so the same call with the same data
    // now goes to the terminal and the port must stay empty.
    Setting(u"打印参数"_s, u"是否终端"_s, u"Y"_s);
    PrintPatientInjectionDetailText(u"LY0001"_s, u"内科病区"_s, u"刘护士"_s, u"1"_s, {});
    EXPECT_TRUE(TakePortBytes().isEmpty());
    QByteArray terminalBytes;
    QStringList functions;
    QFile calls(folder.filePath(u"TermPrint.calls.jsonl"_s));
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    // The file holds one JSON object per call. Splitting at the line feed can leave an empty last
    // piece, which is skipped.
    for (const QByteArray& line : calls.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject call = QJsonDocument::fromJson(line).object();
        functions << call.value(u"function"_s).toString();
        // The hex text holds a line without its end, so CR LF is added to make the joined bytes
        // comparable with the port's. Other calls count only for the order of functions.
        if (call.value(u"function"_s).toString() == u"ST_WriteLn"_s)
            terminalBytes += QByteArray::fromHex(call.value(u"hex"_s).toString().toLatin1()) + "\r\n";
    }
    EXPECT_EQ(functions.first(), u"ST_Assign"_s);
    EXPECT_EQ(functions.last(), u"ST_Close"_s);
    EXPECT_EQ(portBytes, terminalBytes);
}

TEST_F(WardInjectionDetailTest, OnlyReturnedLinesPrintATotalOfNothing)
{
    WardLine l;
    l.oral = 0;
    l.returned = u"1"_s;
    Insert(l);
    PrintPatientInjectionDetailText(u"990001"_s, u"内科病区"_s, u"刘护士"_s, u"0"_s, {});
    // By ward nothing is selected; by document only the returned line: neither prints a heading.
    const QStringList lines = TextLines(TakePortBytes());
    // Two lines in all, with the total first, prove that no heading or column titles came before
    // it.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].trimmed().startsWith(u"合计金额:0.00"_s));
    PrintPatientInjectionDetailText(u"LY0001"_s, u"内科病区"_s, u"刘护士"_s, u"3"_s, {});
    const QStringList byDocument = TextLines(TakePortBytes());
    ASSERT_EQ(byDocument.size(), 2);
    EXPECT_TRUE(byDocument[0].trimmed().startsWith(u"合计金额:0.00"_s));
}

TEST_F(WardSuite, UndispensedPatientsTwoToALine)
{
    struct Case
    {
        QString list;
        QList<QStringList> lines; // entries on each line after the title
    };
    // The cases fix how the list is read: a closing comma adds no entry, a missing one loses none,
    // and outer blanks are dropped. An odd last entry stands alone on its line, and an empty list
    // still prints the title.
    const QList<Case> cases {
        {u"A01李明,B02王芳,C03赵小军,"_s, {{u"A01李明"_s, u"B02王芳"_s}, {u"C03赵小军"_s}}},
        {u" A01李明,B02王芳 "_s, {{u"A01李明"_s, u"B02王芳"_s}}},
        {u"A01李明,B02王芳,C03赵小军"_s, {{u"A01李明"_s, u"B02王芳"_s}, {u"C03赵小军"_s}}},
        {u"A01李明,"_s, {{u"A01李明"_s}}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        PrintUndispensedPatients(c.list, u"内科病区"_s);
        QByteArray expected = "\r\r\n" + slip::R(54, slip::L(32, u"内科病区未成功发药病人信息"_s)) + "\r\n";
        // A lone entry gets no second column at all, not even blanks, and pair[1] is read only
        // when it exists.
        for (const QStringList& pair : c.lines)
            expected
                += slip::R(32, slip::L(20, pair[0])) + (pair.size() > 1 ? slip::R(50, pair[1]) : QByteArray()) + "\r\n";
        EXPECT_EQ(FromGbk(expected).toStdString(), FromGbk(TakePortBytes()).toStdString()) << c.list.toStdString();
    }
}
