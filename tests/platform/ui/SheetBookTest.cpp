/*
 * Builds small sheets, saves them in temporary folders and reads them back to see what survives
 * the trip. The xlsx file is read twice, by ReadXlsx for the values and formats stored in it and
 * by a second SheetBook for what the class itself restores. The csv file is compared as raw text
 * before it is loaded again. Loads and saves that fail must return false and fill in the error
 * text. Rows and columns count from 1.
 */
#include "SheetBook.h"
#include "XlsxReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SheetBook, XlsxReadBackByAnotherReaderKeepsTextsNumbersFormatsAndMerges)
{
    QTemporaryDir dir;
    SheetBook book;
    book.SetText(1, 1, u"标题"_s);
    // A range is first row, first column, last row, last column, so {1, 1, 1, 3} is A1:C1.
    book.Merge({1, 1, 1, 3});
    book.SetText(2, 1, u"0012"_s); // a code: stays text
    book.SetText(2, 2, u"1234.5"_s);
    // EditFormat hands the format over to be changed in place, so a setting the function does not
    // touch keeps its value.
    book.EditFormat({2, 2, 2, 2}, [](SheetFormat& f) { f.number = SheetNumberFormat::Fixed; });
    book.SetText(2, 3, u"0.25"_s);
    book.EditFormat({2, 3, 2, 3}, [](SheetFormat& f) {
        f.number = SheetNumberFormat::Percent;
        f.hAlign = SheetHAlign::Right;
        f.vAlign = SheetVAlign::Top;
        f.font.bold = true;
        f.font.size = 14;
    });
    book.SetInnerBorders({2, 1, 2, 3}, SheetLine::Thin);
    // Set after the inner lines and for the edge alone. A2 therefore has a double line on its
    // left, where the range ends, and a thin one on its right, towards B2.
    book.SetOutline({2, 1, 2, 3}, SheetLine::Double);
    book.SetColWidth(2, 0);
    // Heights are given in twentieths of the unit stored in the file: 600 / 20 = 30.0, as checked
    // below.
    book.SetRowHeight(1, 600);
    const QString file = dir.filePath(u"b.xlsx"_s);
    QString error;
    ASSERT_TRUE(book.SaveXlsx(file, &error)) << error.toStdString();
    const XlsxContent x = ReadXlsx(file);
    ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
    EXPECT_EQ(x.merges, QStringList {u"A1:C1"_s});
    EXPECT_EQ(x.Text(u"A1"_s), u"标题"_s);
    // The leading zeros are the proof that it was stored as text; a number would come back as 12.
    EXPECT_EQ(x.Cell(u"A2"_s).value(u"v"_s).toString(), u"0012"_s);
    EXPECT_EQ(x.Cell(u"B2"_s).value(u"v"_s).toDouble(), 1234.5);
    EXPECT_EQ(x.Attr(u"B2"_s, "fmt"), u"#,##0.00"_s);
    EXPECT_EQ(x.Attr(u"C2"_s, "fmt"), u"0%"_s);
    EXPECT_EQ(x.Attr(u"C2"_s, "h"), u"right"_s);
    EXPECT_EQ(x.Attr(u"C2"_s, "vt"), u"top"_s);
    EXPECT_EQ(x.Attr(u"C2"_s, "bold"), u"true"_s);
    EXPECT_EQ(x.Attr(u"C2"_s, "size"), u"14"_s);
    EXPECT_EQ(x.Attr(u"A2"_s, "l"), u"double"_s);
    EXPECT_EQ(x.Attr(u"A2"_s, "r"), u"thin"_s);
    EXPECT_EQ(x.heights.value(u"1"_s).toDouble(), 30.0);

    // Our own reader takes the texts, merges and widths back.
    SheetBook again;
    ASSERT_TRUE(again.LoadFromFile(file, &error)) << error.toStdString();
    EXPECT_EQ(again.Text(1, 1), u"标题"_s);
    EXPECT_EQ(again.Text(2, 1), u"0012"_s);
    EXPECT_EQ(again.Text(2, 2), u"1234.5"_s);
    // Asked for column 2, which is covered by the merge but does not start it, and still answered
    // with the whole range.
    EXPECT_EQ(again.MergeAt(1, 2), (SheetRange {1, 1, 1, 3}));
    EXPECT_EQ(again.ColWidth(2), 0);
}

TEST(SheetBook, CsvQuotesAndReadsBack)
{
    QTemporaryDir dir;
    SheetBook book;
    book.SetText(1, 1, u"a,b"_s);
    book.SetText(1, 2, u"say \"hi\""_s);
    book.SetText(2, 3, u"多行\n文本"_s);
    const QString file = dir.filePath(u"b.csv"_s);
    ASSERT_TRUE(book.SaveToFile(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A field with a comma, a quote or a line break is put in quotes, and quotes inside it are
    // doubled. Both rows are filled up to the widest one, three columns, hence the comma at the
    // end of row 1 and the two at the start of row 2. Rows end in CR LF, while the break inside a
    // cell stays a bare LF.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), u"\"a,b\",\"say \"\"hi\"\"\",\r\n,,\"多行\n文本\"\r\n"_s);
    SheetBook again;
    ASSERT_TRUE(again.LoadFromFile(file));
    EXPECT_EQ(again.Text(1, 1), u"a,b"_s);
    EXPECT_EQ(again.Text(1, 2), u"say \"hi\""_s);
    EXPECT_EQ(again.Text(2, 3), u"多行\n文本"_s);
}

TEST(SheetBook, UnreadableFilesAndUnwritableFoldersFailWithAReason)
{
    QTemporaryDir dir;
    const QString junk = dir.filePath(u"j.xlsx"_s);
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Starts with the two letters that open a zip archive, as an xlsx file does, but has no
    // archive behind them, so a look at the first bytes alone would accept it.
    f.write("PK not really");
    f.close();
    SheetBook book;
    book.SetText(1, 1, u"kept"_s);
    QString error;
    EXPECT_FALSE(book.LoadFromFile(junk, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(book.Text(1, 1), u"kept"_s) << "a failed read leaves the sheet";
    // Emptied before each further attempt; otherwise the reason left by the last failure would
    // satisfy the check.
    error.clear();
    EXPECT_FALSE(book.LoadFromFile(dir.filePath(u"x.vts"_s), &error));
    EXPECT_FALSE(error.isEmpty());
    // One name for each format, since both ways of writing must report a folder that does not
    // exist.
    for (const char16_t* name : {u"/no/such/folder/a.xlsx", u"/no/such/folder/a.csv"}) {
        error.clear();
        EXPECT_FALSE(book.SaveToFile(QString::fromUtf16(name), &error)) << QString::fromUtf16(name).toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}
