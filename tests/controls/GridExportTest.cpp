/*
 * Checks that exporting a grid view writes what the view displays, in the format chosen in the
 * save dialog. A two-row query feeds a view with two shown columns, a hidden one and a footer. A
 * hook takes the place of the file dialog: it answers with a path in a temporary directory and,
 * through the filter index, picks the format. The tests then read the written file back and
 * compare cells or fragments of text.
 */
#include "DataGrid.h"
#include "DbSuite.h"
#include "FileDialogs.h"
#include "XlsxReader.h"
#include "uGridExport.h"
#include "uGridHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class GridExportTest : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        data = std::make_unique<Query>(u"select '阿莫西林' YPMC, 3 SL, 'x' HIDE from dual union all"
                                       " select '布洛芬' YPMC, 4 SL, 'y' HIDE from dual"_sql);
        data->Open();
        view = std::make_unique<TcxGridDBTableView>(nullptr, u"tvMain"_s);
        view->SetDataSet(data.get());
        view->AddColumn(u"cYPMC"_s, u"YPMC"_s, u"药品名称"_s, 120);
        view->AddColumn(u"cSL"_s, u"SL"_s, u"数量"_s, 60)->FooterKind = TFooterKind::Sum;
        view->AddColumn(u"cHIDE"_s, u"HIDE"_s, u"隐藏"_s, 60)->SetVisible(false);
        view->SetFooterVisible(true);
    }
    void TearDown() override
    {
        // The hooks capture locals of the test body by reference, and those are gone by now, so
        // the hook is emptied before another dialog could call it.
        SetFileDialogHook({});
        DbSuite::TearDown();
    }
    std::unique_ptr<Query> data;
    // Members are destroyed in reverse order, so the view goes before the query it points at.
    std::unique_ptr<TcxGridDBTableView> view;
    QTemporaryDir dir;
};

TEST_F(GridExportTest, ProposedNameLosesForbiddenCharactersAndTheKindDecidesTheFile)
{
    QList<FileDialogRequest> asked;
    int kind = 0;
    SetFileDialogHook([&](FileDialogRequest& r) {
        asked << r;
        // The path carries no extension; the export adds the one for the filter index: 0 gives
        // .xlsx, 1 .xml, 2 .txt and 3 .html.
        r.fileName = dir.filePath(u"out"_s);
        r.filterIndex = kind;
        return true;
    });
    ExportCxTableView(view.get(), u"药品/库存?报表"_s);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, u"导出到"_s);
    // The slash and the question mark are dropped, not replaced by another character.
    EXPECT_EQ(asked[0].fileName, u"药品库存报表"_s);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].filters.size(), 4);
    const XlsxContent x = ReadXlsx(dir.filePath(u"out.xlsx"_s));
    ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
    EXPECT_EQ(x.Text(u"A1"_s), u"药品名称"_s);
    EXPECT_EQ(x.Text(u"B1"_s), u"数量"_s);
    EXPECT_EQ(x.Text(u"A3"_s), u"布洛芬"_s);
    // Row 1 holds the captions, rows 2 and 3 the records and row 4 the footer: 3 + 4 = 7.
    EXPECT_EQ(x.Text(u"B4"_s), u"7"_s) << "the footer row";
    EXPECT_FALSE(x.cells.contains(u"C1"_s)) << "a hidden column stays out";

    struct Case
    {
        int kind;
        const char16_t* file;
        const char16_t* content;
    };
    for (const Case& c : {Case {2, u"out.txt", u"药品名称\t数量\r\n阿莫西林\t3\r\n"},
             Case {1, u"out.xml", u"<Cell>阿莫西林</Cell>"}, Case {3, u"out.html", u"<td>布洛芬</td>"}}) {
        // The hook holds kind by reference, so this assignment alone changes its next answer.
        kind = c.kind;
        ExportCxGrid(view.get(), u"x"_s);
        QFile f(dir.filePath(QString::fromUtf16(c.file)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.kind;
        EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QString::fromUtf16(c.content))) << c.kind;
    }
}

TEST_F(GridExportTest, CancelAndNoGridWriteNothing)
{
    int asked = 0;
    SetFileDialogHook([&](FileDialogRequest&) {
        ++asked;
        return false;
    });
    // Without a grid the export returns before it asks for a file, so the counter stays at 0.
    ExportCxGrid(nullptr, u"x"_s);
    ExportCxTableView(nullptr, u"x"_s);
    EXPECT_EQ(asked, 0);
    ExportCxGrid(view.get(), u"x"_s);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(prompter.Log().empty());
}

// The file holds what the grid shows: a sex code and a stored date the grid shows in words are written in words.
TEST_F(GridExportTest, CellsHoldWhatTheGridShows)
{
    Query rows(u"select '2' XB0000, '20261103' RYRQ00 from dual"_sql);
    rows.Open();
    TcxGridDBTableView grid(nullptr, u"tvPatients"_s);
    grid.SetDataSet(&rows);
    grid.AddColumn(u"cXB"_s, u"XB0000"_s, u"性别"_s, 40);
    grid.AddColumn(u"cRYRQ"_s, u"RYRQ00"_s, u"入院日期"_s, 80);
    // Runs once the columns and the data set are in place, and before the export, which then
    // writes 2 as 女 and 20261103 as 2026-11-03.
    DecodeGridTexts(&grid);
    SetFileDialogHook([&](FileDialogRequest& r) {
        r.fileName = dir.filePath(u"patients"_s);
        r.filterIndex = 0;
        return true;
    });
    ExportCxGrid(&grid, u"x"_s);
    const XlsxContent x = ReadXlsx(dir.filePath(u"patients.xlsx"_s));
    ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
    EXPECT_EQ(x.Text(u"A2"_s), u"女"_s);
    EXPECT_EQ(x.Text(u"B2"_s), u"2026-11-03"_s);
}
