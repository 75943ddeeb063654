// The small shared readers: split texts, sex texts, texts from a stream, the department's registration
// flag, the identity-document combo and the grid title tools.

#include "DataGrid.h"
#include "DbSuite.h"
#include "uFormGridHelpers.h"
#include "uPubFunction.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Splitting is literal: empty and trailing pieces stay and spaces are not trimmed, so "a,b," gives
// three pieces and " a ,,b" keeps its blanks. The one special case is an empty text, which gives
// no pieces, where QString::split would give one empty piece.
TEST(TextHelpers, SplitTextToListKeepsTheLastPiece)
{
    struct Case
    {
        QString text;
        QStringList pieces;
    };
    const Case cases[] = {
        {u"a,b"_s, {u"a"_s, u"b"_s}},
        {u"a,b,"_s, {u"a"_s, u"b"_s, u""_s}},
        {u","_s, {u""_s, u""_s}},
        {u" a ,,b"_s, {u" a "_s, u""_s, u"b"_s}},
        {u"abc"_s, {u"abc"_s}},
        {u""_s, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitTextToList(c.text, u','), c.pieces) << c.text.toStdString();
    EXPECT_EQ(SplitTextToList(u"1|2"_s, u'|'), (QStringList {u"1"_s, u"2"_s}));
}

TEST(TextHelpers, SexTextOfEachCode)
{
    // The code is compared exactly: " 1" with a leading space counts as unknown, just like "0" and
    // the empty code.
    const std::pair<QString, QString> cases[]
        = {{u"1"_s, u"男"_s}, {u"2"_s, u"女"_s}, {u"0"_s, u"未知"_s}, {u""_s, u"未知"_s}, {u" 1"_s, u"未知"_s}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(GetSexText(code), text) << code.toStdString();
}

TEST(TextHelpers, StreamToTextReadsTheWholeStream)
{
    QByteArray bytes = u"病历内容 text"_s.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    buffer.seek(bytes.size()); // just written: the position is at the end
    // The old value shows that the helper replaces the target text and does not append to it.
    QString text = u"old"_s;
    StreamToText(&buffer, text);
    EXPECT_EQ(text, u"病历内容 text"_s);

    text = u"old"_s;
    StreamToText(nullptr, text);
    EXPECT_EQ(text, u""_s);

    // The file does not exist and is never opened here, so the helper has to cope with a device it
    // cannot read and still clear the target.
    QFile missing(u"/nonexistent/folder/file.txt"_s);
    text = u"old"_s;
    StreamToText(&missing, text);
    EXPECT_EQ(text, u""_s);
}

class HostHelpersSuite : public DbSuite
{
};

TEST_F(HostHelpersSuite, RegistrationFlagOfTheDepartment)
{
    // The three departments cover a set flag, a null flag (9462) and no inserted row (9469); the
    // last two must both read as "0".
    testDb->Exec(u"delete from BM_BMBM00 where BMBH00 in (9461,9462);"
                 "insert into BM_BMBM00(BMBH00,BMMC00,BMXZ00,SFBZDJ) values (9461,'登记科室','1','1'),"
                 "(9462,'普通科室','1',null)"_sql);
    const std::pair<int, QString> cases[] = {{9461, u"1"_s}, {9462, u"0"_s}, {9469, u"0"_s}};
    for (const auto& [dept, expected] : cases) {
        // "x" is neither answer, so a helper that left the argument untouched would fail.
        QString flag = u"x"_s;
        GetDeptRegistrationFlag(dept, flag);
        EXPECT_EQ(flag, expected) << dept;
    }
}

TEST_F(HostHelpersSuite, IdentityDocumentCombo)
{
    // XSXH00 disagrees with both the insert order and the code order, so the expected 01,06,02 can
    // only come from sorting by it. The T2 row must stay out of the T1 lists.
    testDb->Exec(u"delete from BM_SFRZLX where YBJKLX in ('T1','T2');"
                 "insert into BM_SFRZLX(YBJKLX,BH0000,MC0000,XSXH00) values ('T1','06','电子健康卡',2),"
                 "('T1','01','居民身份证',1),('T1','02','护照',3),('T2','09','其他',1)"_sql);
    struct Case
    {
        bool addEmpty;
        QString kind;
        QString select;
        QString items;
        QString current;
    };
    // With no selection the first entry is current, which is the blank one when addEmpty is set.
    // An unknown code such as 99 also falls back to the first entry. The quoted kind must match no
    // row, which shows it is compared as a value.
    const Case cases[] = {
        {false, u"T1"_s, {}, u"01,06,02"_s, u"居民身份证"_s},
        {false, u"T1"_s, u"06"_s, u"01,06,02"_s, u"电子健康卡"_s},
        {true, u"T1"_s, {}, u",01,06,02"_s, u""_s},
        {true, u"T1"_s, u"02"_s, u",01,06,02"_s, u"护照"_s},
        {false, u"T1"_s, u"99"_s, u"01,06,02"_s, u"居民身份证"_s},
        {false, u"' or '1'='1"_s, {}, u""_s, u""_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.addEmpty << " " << c.kind.toStdString() << " " << c.select.toStdString());
        QComboBox combo;
        FillIDTypeCombo(&combo, c.addEmpty, c.kind, c.select);
        QStringList codes;
        for (int i = 0; i < combo.count(); ++i)
            codes << combo.itemData(i).toString();
        EXPECT_EQ(codes.join(u','), c.items);
        EXPECT_EQ(combo.currentText(), c.current);
    }
}

TEST(GridTitleHelpers, ReplacedTitlesGetTheirWidthByByteLength)
{
    TDBGridEh grid(nullptr, u"dbgTitles"_s);
    const QString titles[] = {u"药品名称"_s, u"基本信息|药品规格"_s, u"药品"_s, u"药品分类名称"_s, u"药品生产厂"_s,
        u"药品名称AB"_s, u"数量"_s, u"药品药品"_s};
    for (const QString& title : titles)
        grid.AddColumn(title, {}, title, 50);
    // Widths count two bytes for a Chinese character and one for a Latin letter: 8 bytes give 85,
    // 10 give 90 and 12 give 95. For a title with a bar only the part after it counts, so
    // 基本信息|物资规格 gets 85. The four-byte 物资 keeps its 50 although its text changed, and 数量 has
    // nothing to replace.
    ReplaceGridEhTitlesAndWidths(&grid, u"药品"_s, u"物资"_s);
    const std::pair<QString, int> expected[] = {{u"物资名称"_s, 85}, {u"基本信息|物资规格"_s, 85}, {u"物资"_s, 50},
        {u"物资分类名称"_s, 95}, {u"物资生产厂"_s, 90}, {u"物资名称AB"_s, 90}, {u"数量"_s, 50}, {u"物资物资"_s, 85}};
    // Expected entries are matched by position, so they must stay in the order in which the
    // columns were added.
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        EXPECT_EQ(grid.Column(i)->Caption(), expected[i].first);
        EXPECT_EQ(grid.Column(i)->Width(), expected[i].second) << expected[i].first.toStdString();
    }
}

TEST(GridTitleHelpers, HideColumnsWhoseTitleHoldsTheText)
{
    TDBGridEh grid(nullptr, u"dbgHide"_s);
    for (const QString& title : {u"带量采购标志"_s, u"进销差价"_s, u"零售价"_s, u"数量"_s})
        grid.AddColumn(title, {}, title);
    // An empty text must hide nothing. Each title contains the empty string, so a bare substring
    // test would hide the whole grid.
    HideGridEhColumnsByTitle(&grid, {});
    HideGridEhColumnsByTitle(&grid, u"带量采购"_s);
    HideGridEhColumnsByTitle(&grid, u"进销差价"_s);
    QStringList shown;
    for (TGridColumn* column : grid.Columns())
        if (column->Visible())
            shown << column->Caption();
    EXPECT_EQ(shown, (QStringList {u"零售价"_s, u"数量"_s}));
}

} // namespace
