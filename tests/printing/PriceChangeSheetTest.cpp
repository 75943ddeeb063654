// The price-change sheet: sections with headings, subtotals, signatures and blank rows, padding of a short
// sheet, the start position and font size from settings, and settings that stop it before printing.

#include "StoreDocFixture.h"
#include "uPriceChangeSheet.h"

// Sets up one price-change batch, TJ01, prints it on a recording canvas and reads the rows back.
// The tests compare the order of rows as a string of letters and then look at the texts of single
// rows.
class PriceChangeSheetTest : public StoreDocSuite
{
protected:
    void SetUp() override
    {
        StoreDocSuite::SetUp();
        // The 0.15 comes back in the 加成率 column of a detail row as 1.15, that is 1 + 0.15.
        Exec(u"update BM_YD0000 set YPJCL0 = 0.15 where YPNM00 = 1101"_sql);
        // The ledger's purchase-price gain of the drug: 3 + 2 in this pharmacy, 99 in another.
        Exec(u"insert into YF_YPMXZ0 (MXZID0, DJH000, YFBMBH, YPNM00, GJSLJE, GJFCJE) values"
             " (900001, 'TJ01', 401, 1101, 3, 0), (900002, 'TJ01', 401, 1101, 1.5, 0.5),"
             " (900003, 'TJ01', 402, 1101, 99, 0)"_sql);
        // The note is stored with blanks around it, and the basis row is expected to show it
        // without them.
        Exec(u"insert into YK_YPTJ00 (YPTJPC, YKBMBH, BZ0000, QRRQ00, SFQR00) values"
             " ('TJ01', 501, ' 物价局文件 ', '20260304', 'Y')"_sql);
        // Five blank rows between one section's signatures and the next title.
        SysParam(u"YK_CKDFYJGHS"_s, u"5"_s);
    }
    // `count` lines of the batch for pharmacy 401; each gains 5.00 on purchase and 10.00 on retail prices.
    void Lines(int count)
    {
        // The retail gain agrees with (16 - 15) x 10, the 10 being SJKC00, while the stock column
        // of the sheet shows the 20 of ZMKC00. Ids start at 900001 on each call, so earlier lines
        // must be deleted before it is called again.
        Exec(u"insert into YK_YPTJMX (TJMXPC, YPTJPC, YXBMBH, YPNM00, YPMC00, YPGG00, TJDW00, ZMKC00, SJKC00,"
             " YPFDJ0, XPFDJ0, YLSDJ0, XLSDJ0, BZ0000)"
             " select 900000 + g, 'TJ01', 401, 1101, '板蓝根颗粒', '10g*20袋', '盒', 20, 10, 13.5, 14, 15, 16, ' 第' "
             "|| g"
             " from generate_series(1, :N) g"_sql,
            {{u"N"_s, QString::number(count)}});
    }
    // One letter per row: Title, Heading, Columns, Detail, Subtotal, Blank, siGnature, Padding, Zum total,
    // basis (J).
    static QString Shape(const QList<TCanvasRow>& rows)
    {
        QString shape;
        for (const TCanvasRow& r : rows) {
            const QString first = r.texts.value(0);
            // Rows of a single text are sorted out first, by width: 0 is a blank row, anything
            // else the title. The others are known by their first text, except padding, which is
            // known by the dashes in its fourth. What matches nothing counts as a detail, so a new
            // kind of row would show up as D.
            if (r.texts.size() == 1)
                shape += r.widths[0] == 0 ? u'B' : u'T';
            else if (first.startsWith(u"日期:"_s))
                shape += u'H';
            else if (first == u"     品    名"_s)
                shape += u'C';
            else if (first == u"小 计"_s)
                shape += u'S';
            else if (first == u"合 计"_s)
                shape += u'Z';
            else if (first == u"调价依据"_s)
                shape += u'J';
            else if (first == u"药剂科负责人:"_s)
                shape += u'G';
            else if (r.texts.value(3) == u"   ---"_s)
                shape += u'P';
            else
                shape += u'D';
        }
        return shape;
    }
    static QString Rep(QChar c, int n) { return QString(n, c); }
    // Starts from an empty canvas and an empty message log, so a test may print several times and
    // see just the last sheet.
    QList<TCanvasRow> Print()
    {
        FreshCanvas();
        prompter.Reset();
        PrintPriceChangeSheet(u"TJ01"_s, u"401"_s, u"门诊药房"_s, false);
        return canvas->Rows();
    }
    // The purchase and retail gains, the eleventh and twelfth columns. Meant for subtotal and
    // total rows; the short rows, such as title or signatures, do not reach that far.
    static QStringList Sums(const TCanvasRow& row) { return {row.texts[10], row.texts[11]}; }
};

TEST_F(PriceChangeSheetTest, SectionsOfTenOnContinuousPaper)
{
    Lines(25);
    SysParam(u"YK_CKDSFFYDY"_s, u"Y"_s);
    const QList<TCanvasRow> rows = Print();
    const QString sectionEnd = u"S"_s + u"BG"_s + Rep(u'B', 5);
    // Twenty-five lines make sections of 10, 10 and 5, each with its own title, heading and
    // columns. The last one goes from its subtotal to the total and the basis before the
    // signatures, and no blank rows follow it.
    EXPECT_EQ(u"THC"_s + Rep(u'D', 10) + sectionEnd + u"THC"_s + Rep(u'D', 10) + sectionEnd + u"THC"_s + Rep(u'D', 5)
            + u"SZJBG"_s,
        Shape(rows));
    QList<QStringList> subtotals;
    for (const TCanvasRow& r : rows) {
        if (r.texts.value(0) == u"小 计"_s)
            subtotals << Sums(r);
    }
    // Ten lines at 5.00 and 10.00 give 50.00 and 100.00; the last five give 25.00 and 50.00. The
    // total below covers all 25 lines: 125.00 and 250.00.
    EXPECT_EQ((QList<QStringList> {
                  {u"   50.00"_s, u"  100.00"_s}, {u"   50.00"_s, u"  100.00"_s}, {u"   25.00"_s, u"   50.00"_s}}),
        subtotals);
    // One letter stands for one row, so a letter's place in the string is also the row's index.
    const QString shape = Shape(rows);
    EXPECT_EQ((QStringList {u"  125.00"_s, u"  250.00"_s}), Sums(rows[shape.indexOf(u'Z')]));
    EXPECT_EQ((QStringList {u"调价依据"_s, u"物价局文件"_s}), rows[shape.indexOf(u'J')].texts);
    EXPECT_EQ(Widths({11, 65}), rows[shape.indexOf(u'J')].widths);
    EXPECT_EQ((QStringList {u"日期: 20260304"_s, u"部门:门诊药房"_s, u"№TJ01"_s}), rows[shape.indexOf(u'H')].texts);
    EXPECT_EQ((QStringList {u"药剂科负责人:"_s, u"药品会计:"_s, u"经办:"_s, u"打印日期:2026-03-05"_s}),
        rows[shape.indexOf(u'G')].texts);
    EXPECT_TRUE(canvas->Ended());
}

TEST_F(PriceChangeSheetTest, NotSectionedPaddedOrEmpty)
{
    struct Case
    {
        int lines;
        // Four lines padded to ten need six padding rows, and 25 lines need none although padding
        // is on. A sheet that fits one section has no subtotal. Without lines the title, heading
        // and columns are missing too, and ten padding rows stand before the total.
        QString sectioned, pad, shape;
    } cases[] = {
        {25, u"N"_s, u"Y"_s, u"THC"_s + Rep(u'D', 25) + u"ZJBG"_s},
        {4, u"Y"_s, u"Y"_s, u"THC"_s + Rep(u'D', 4) + Rep(u'P', 6) + u"ZJBG"_s},
        {4, u"N"_s, u"N"_s, u"THC"_s + Rep(u'D', 4) + u"ZJBG"_s},
        {0, u"Y"_s, u"Y"_s, Rep(u'P', 10) + u"ZJBG"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape.toStdString());
        Exec(u"delete from YK_YPTJMX where YPTJPC = 'TJ01'"_sql);
        Lines(c.lines);
        SysParam(u"YK_CKDSFFYDY"_s, c.sectioned);
        SysParam(u"YK_RCKTJDSFDYKH"_s, c.pad);
        const QList<TCanvasRow> rows = Print();
        EXPECT_EQ(c.shape, Shape(rows));
        // The total row is there even for no lines, and then shows zero in both columns.
        EXPECT_EQ((QStringList {FixedText(8, c.lines * 5.0), FixedText(8, c.lines * 10.0)}),
            Sums(rows[Shape(rows).indexOf(u'Z')]));
    }
}

TEST_F(PriceChangeSheetTest, StartFontSizeAndWholesaleHeadings)
{
    Lines(1);
    SysParam(u"YK_DJQSGD"_s, u"300"_s);
    SysParam(u"YK_DJZTDXZJS"_s, u"2"_s);
    SysParam(u"YK_SFXSPFJ"_s, u"Y"_s);
    const QList<TCanvasRow> rows = Print();
    // Rows 0 to 3 are read by index below: title, heading, column titles and the one detail.
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(300, rows[0].top);
    EXPECT_EQ(QStringList {PadLeft(50, u"示范医院药品调价单"_s)}, rows[0].texts);
    EXPECT_EQ(14, rows[0].font.Size);
    EXPECT_EQ(13, rows[1].font.Size);
    EXPECT_EQ(11, rows[2].font.Size);
    EXPECT_EQ(
        (QStringList {u"     品    名"_s, u"  规  格"_s, u"单位"_s, u"原批价"_s, u"现批价"_s, u"批差价"_s, u"原零价"_s,
            u"现零价"_s, u"零差价"_s, u"库  存"_s, u"进价损益"_s, u"零价损益"_s, u"加成率"_s, u" 备 注"_s}),
        rows[2].texts);
    // The fourteen widths add up to 76, the same as the 11 + 65 of the basis row.
    EXPECT_EQ(Widths({11, 6, 3, 5, 5, 4, 5, 5, 4, 5, 6, 6, 4, 7}), rows[2].widths);
    // Differences are new minus old: 14 - 13.5 = 0.5 and 16 - 15 = 1. The note loses its leading
    // blank.
    EXPECT_EQ((QStringList {u"板蓝根颗粒"_s, u"10g*20袋"_s, u"盒"_s, u"  13.5"_s, u"    14"_s, u"   0.5"_s, u"    15"_s,
                  u"    16"_s, u"     1"_s, u"     20"_s, u"    5.00"_s, u"   10.00"_s, u"1.15"_s, u"第1"_s}),
        rows[3].texts);
}

// A setting that cannot be used must be found before anything is drawn: the canvas stays empty and
// a single message names the setting.
TEST_F(PriceChangeSheetTest, BadSettingsStopBeforePrintingAndNameTheSetting)
{
    Lines(3);
    struct Case
    {
        QString name, value;
    } cases[] = {
        {u"YK_DJQSGD"_s, u"1a0"_s},
        {u"YK_DJZTDXZJS"_s, u"x"_s},
        {u"YK_CKDFYJGHS"_s, u"2.5"_s},
        {u"YK_RCKTJDDYHS"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The settings not under test get a valid 1, so a message can come only from the one in
        // turn.
        for (const QString& name : {u"YK_DJQSGD"_s, u"YK_DJZTDXZJS"_s, u"YK_CKDFYJGHS"_s})
            SysParam(name, name == c.name ? c.value : u"1"_s);
        // This one is set as a number in a global and not as a text parameter, so its case needs
        // no value: 0 is the bad one and 10 a good one.
        Setting_YK_RCKTJDDYHS = c.name == u"YK_RCKTJDDYHS"_s ? 0 : 10;
        Print();
        EXPECT_TRUE(canvas->Ops().isEmpty());
        ASSERT_EQ(1, Shown().size());
        EXPECT_TRUE(Shown().front().contains(c.name)) << Shown().front().toStdString();
    }
}
