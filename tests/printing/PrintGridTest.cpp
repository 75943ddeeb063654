/*
 * Fills the grid print window from grids of several kinds and checks the sheet it builds, its
 * saved workbook and its formatting tools. Input does not go through the form's constructor: Fill
 * puts the texts and the grid into the global GridPrintData, and FormShow reads them from there
 * and builds the sheet. The expected rows run from title and subtitle, where given, to the column
 * titles, the records, the grid's footer and the footer texts. Host parameters and a starting
 * workbook also shape the result, so a test sets them before it calls Fill.
 */
#include "DataGrid.h"
#include "DbSuite.h"
#include "FileDialogs.h"
#include "ModuleGlobalsSnapshot.h"
#include "RecordingHost.h"
#include "UnitPrintGrid.h"
#include "XlsxReader.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Gives the tests a recording host, a temporary program folder and two records to print. It also
// clears the globals that the form reads, as these would otherwise carry over into the next test.
class PrintGridTest : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        ASSERT_TRUE(dir.isValid());
        SetHostProgramFolder(dir.path() + u'/');
        HostContext = host.Context();
        // The values are picked for the alignment test: a text, a ratio with a percent sign, a
        // number and a null. The second record has 'b12', which holds digits but begins with a
        // letter.
        data = std::make_unique<Query>(u"select '阿莫西林' YPMC, '12.5%' BL, 3 SL, null BZ from dual union all"
                                       " select 'b12' YPMC, '7' BL, 4 SL, 'x' BZ from dual"_sql);
        data->Open();
    }
    void TearDown() override
    {
        // Drops the pointer to the grid, which belonged to the finished test and no longer exists.
        GridPrintData.Reset();
        SetFileDialogHook({});
        SetHostProgramFolder({});
        // The host is a member and goes away with the fixture after this, so the global pointer to
        // its context is cleared first.
        HostContext = nullptr;
        DbSuite::TearDown();
    }
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        // The context is taken anew after the change, so that forms built later work with the new
        // parameter.
        HostContext = host.Context();
    }
    // A grid of the kind over the fixture rows: name, ratio, quantity, note.
    template <class G> std::unique_ptr<G> MakeGrid()
    {
        // The grid only points to the data set, which the fixture owns and which outlives it.
        // Tests reach the columns by their place here, 0 to 3; the sheet counts from 1, so column
        // 2 is sheet column 3.
        auto grid = std::make_unique<G>(nullptr, u"grid"_s);
        grid->SetDataSet(data.get());
        grid->AddColumn(u"cYPMC"_s, u"YPMC"_s, u"药品名称"_s, 120);
        grid->AddColumn(u"cBL"_s, u"BL"_s, u"比例"_s, 60);
        grid->AddColumn(u"cSL"_s, u"SL"_s, u"数量"_s, 60);
        grid->AddColumn(u"cBZ"_s, u"BZ"_s, u"备注"_s, 60);
        return grid;
    }
    // Sets all five inputs each time, so a text left by an earlier form cannot slip into this one.
    // FormShow is called directly, and the sheet is built without the window being shown.
    void Fill(TfrmPrintGrid& form, QObject* grid, const QString& title = {}, const QString& subTitle = {},
        const QString& footer1 = {}, const QString& footer2 = {})
    {
        GridPrintData.Title = title;
        GridPrintData.SubTitle = subTitle;
        GridPrintData.Footer1 = footer1;
        GridPrintData.Footer2 = footer2;
        GridPrintData.Grid = grid;
        form.FormShow();
    }

    ModuleGlobalsSnapshot globals;
    RecordingHost host;
    QTemporaryDir dir;
    std::unique_ptr<Query> data;
};

// The header row is 1 plus the number of texts above it: row 1 with none, row 2 with a title or a
// subtitle, row 3 with both. Frozen rows and repeated print titles must move along with it.
TEST_F(PrintGridTest, HeaderRowFollowsTitleAndSubtitle)
{
    struct Case
    {
        const char16_t* title;
        const char16_t* subTitle;
        int headerRow;
    };
    auto grid = MakeGrid<TDBGridEh>();
    for (const Case& c :
        {Case {u"", u"", 1}, Case {u"月报", u"", 2}, Case {u"", u"药房", 2}, Case {u"月报", u"药房", 3}}) {
        TfrmPrintGrid form;
        Fill(form, grid.get(), QString::fromUtf16(c.title), QString::fromUtf16(c.subTitle));
        SheetBook& b = *form.Book;
        const int h = c.headerRow;
        EXPECT_EQ(form.HeaderRow(), h);
        EXPECT_EQ(b.Text(h, 1), u"药品名称"_s);
        EXPECT_EQ(b.Text(h + 1, 1), u"阿莫西林"_s) << "data start after the header";
        EXPECT_EQ(b.FrozenRows, h);
        EXPECT_EQ(b.PrintTitleRows, h);
        EXPECT_EQ(b.Format(h, 1).hAlign, SheetHAlign::Center);
        EXPECT_TRUE(b.Format(h, 1).font.bold);
        if (!QString::fromUtf16(c.title).isEmpty()) {
            EXPECT_EQ(b.Text(1, 1), u"月报"_s);
            // Asked in the middle of the row, to show that the title spans all four grid columns.
            EXPECT_EQ(b.MergeAt(1, 3), (SheetRange {1, 1, 1, 4}));
            EXPECT_EQ(b.Format(1, 1).font.size, 16);
            EXPECT_EQ(b.RowHeight(1), 600);
        }
        if (!QString::fromUtf16(c.subTitle).isEmpty()) {
            // h - 1 is row 1 when there is no title and row 2 below one.
            EXPECT_EQ(b.Text(h - 1, 1), u"药房"_s) << "right above the header";
            EXPECT_EQ(b.Format(h - 1, 1).hAlign, SheetHAlign::Left);
        }
        EXPECT_EQ(form.windowTitle(), QString::fromUtf16(c.title));
    }
}

// The sheet holds what the grid shows: a sex code and a stored date the grid shows in words print in words.
TEST_F(PrintGridTest, CellsHoldWhatTheGridShows)
{
    Query rows(u"select '1' XB0000, '20261103' RYRQ00 from dual"_sql);
    rows.Open();
    TcxGridDBTableView grid(nullptr, u"grid"_s);
    grid.SetDataSet(&rows);
    grid.AddColumn(u"cXB"_s, u"XB0000"_s, u"性别"_s, 40);
    grid.AddColumn(u"cRYRQ"_s, u"RYRQ00"_s, u"入院日期"_s, 80);
    // Must come before Fill, which takes the cell texts as the grid gives them at that moment.
    DecodeGridTexts(&grid);
    TfrmPrintGrid form;
    Fill(form, &grid);
    EXPECT_EQ(form.Book->Text(2, 1), u"男"_s);
    EXPECT_EQ(form.Book->Text(2, 2), u"2026-11-03"_s);
}

// Parameter values 1, 2 and 3 put every data cell left, right or centred. With 0 the content
// decides, and the kinds of grid differ: "12.5%" and a null go right in a TDBGridEh but left in a
// table view, while the number 3 goes right in both.
TEST_F(PrintGridTest, DataCellAlignmentByParameterAndKind)
{
    struct Case
    {
        const char16_t* mode;
        bool cxView;
        SheetHAlign name, ratio, qty, nullNote;
    };
    const SheetHAlign L = SheetHAlign::Left, R = SheetHAlign::Right, C = SheetHAlign::Center;
    for (const Case& c : {Case {u"0", false, L, R, R, R}, Case {u"0", true, L, L, R, L}, Case {u"1", false, L, L, L, L},
             Case {u"2", true, R, R, R, R}, Case {u"3", false, C, C, C, C}}) {
        // Set before the form is filled, since the alignment is written together with the cells.
        SysParam(u"XT_DCDYBGSJDQFS"_s, QString::fromUtf16(c.mode));
        std::unique_ptr<TDataGrid> grid;
        if (c.cxView) {
            grid = MakeGrid<TcxGridDBTableView>();
        } else {
            grid = MakeGrid<TDBGridEh>();
        }
        TfrmPrintGrid form;
        Fill(form, grid.get());
        const SheetBook& b = *form.Book;
        const auto mode = QString::fromUtf16(c.mode).toStdString();
        EXPECT_EQ(b.Format(2, 1).hAlign, c.name) << mode << c.cxView;
        EXPECT_EQ(b.Format(2, 2).hAlign, c.ratio) << mode << c.cxView << " 12.5%";
        EXPECT_EQ(b.Format(2, 3).hAlign, c.qty) << mode << c.cxView;
        EXPECT_EQ(b.Format(2, 4).hAlign, c.nullNote) << mode << c.cxView << " a null value";
        EXPECT_EQ(b.Format(3, 1).hAlign, c.name) << "b12 begins with a letter";
        if (c.cxView) {
            EXPECT_EQ(b.Format(2, 1).font.size, 11) << "table views write size 11";
        }
    }
}

TEST_F(PrintGridTest, FootersBandsAndFooterTexts)
{
    auto eh = MakeGrid<TDBGridEh>();
    // Footers on three of four columns: the count gives 2, the text is taken as it is, and the sum
    // is 3 + 4 = 7. The fourth column has none and its cell must stay empty.
    eh->Column(2)->FooterKind = TFooterKind::Sum;
    eh->Column(0)->FooterKind = TFooterKind::Count;
    eh->Column(1)->FooterKind = TFooterKind::Text;
    eh->Column(1)->FooterText = u"合计"_s;
    eh->SetFooterVisible(true);
    TfrmPrintGrid form;
    // The first footer text keeps its outer blanks in the sheet; the second holds nothing but
    // blanks and is left out.
    Fill(form, eh.get(), {}, {}, u"  制表人：张三  "_s, u"  "_s);
    const SheetBook& b = *form.Book;
    EXPECT_EQ(b.Text(4, 1), eh->FooterValue(eh->Column(0)));
    EXPECT_EQ(b.Text(4, 1), u"2"_s);
    EXPECT_EQ(b.Text(4, 2), u"合计"_s);
    EXPECT_EQ(b.Text(4, 3), u"7"_s);
    EXPECT_EQ(b.Text(4, 4), QString()) << "no footer on that column";
    EXPECT_EQ(b.Format(4, 3).hAlign, SheetHAlign::Right);
    EXPECT_EQ(b.Text(5, 1), u"  制表人：张三  "_s);
    EXPECT_EQ(b.MergeAt(5, 4), (SheetRange {5, 1, 5, 4}));
    EXPECT_EQ(b.Text(6, 1), QString()) << "a blank footer text takes no row";
    // Header in row 1, records in 2 and 3, grid footer in 4 and footer text in 5. The thin spacer
    // below does not count as used.
    EXPECT_EQ(form.LastUsedRow(), 5);
    EXPECT_EQ(b.RowHeight(6), 2) << "the spacer row";
    EXPECT_EQ(b.RowHeight(5), 300);
    EXPECT_EQ(b.Format(5, 4).bottom, SheetLine::Thin);
    EXPECT_EQ(b.Format(1, 1).top, SheetLine::Thin);

    auto banded = MakeGrid<TcxGridDBBandedTableView>();
    banded->AddBand(u"药品"_s);
    banded->AddBand(u"库存"_s);
    // The other columns stay in the first band. Band and column title share one header cell,
    // joined by a bar.
    banded->Column(2)->BandIndex = 1;
    banded->Column(3)->SetVisible(false);
    TfrmPrintGrid bandForm;
    Fill(bandForm, banded.get());
    EXPECT_EQ(bandForm.Book->Text(1, 1), u"药品|药品名称"_s);
    EXPECT_EQ(bandForm.Book->Text(1, 3), u"库存|数量"_s);
    // A hidden column keeps its place in the sheet with width 0, so the numbers of the other
    // columns do not shift.
    EXPECT_EQ(bandForm.Book->ColWidth(4), 0) << "a hidden column";
    // Sheet widths are grid widths times 38: 120 becomes 4560.
    EXPECT_EQ(bandForm.Book->ColWidth(1), 120 * 38);
    EXPECT_EQ(bandForm.Book->Text(2, 4), QString());
}

// Three unusual inputs, each with its own form and an emptied message log: a grid without records,
// an object that is no grid, and a subtitle that has to wrap in very narrow columns.
TEST_F(PrintGridTest, EmptyDataWrongComponentAndNarrowSubtitle)
{
    auto grid = MakeGrid<TDBGridEh>();
    Query empty(u"select 'a' YPMC, 'b' BL, 1 SL, 'c' BZ from dual where 1 = 0"_sql);
    empty.Open();
    grid->SetDataSet(&empty);
    {
        TfrmPrintGrid form;
        Fill(form, grid.get(), u"月报"_s);
        ASSERT_EQ(prompter.Log().size(), 1u);
        EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
        EXPECT_EQ(prompter.Log()[0].request.text, u"没有您要的统计结果！"_s);
        // The title takes row 1, so the column titles are in row 2 even though the message has
        // come up.
        EXPECT_EQ(form.Book->Text(2, 1), u"药品名称"_s) << "the header row is built first";
    }
    prompter.Reset();
    QLabel notAGrid;
    {
        TfrmPrintGrid form;
        Fill(form, &notAGrid);
        ASSERT_EQ(prompter.Log().size(), 1u);
        EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Information);
        EXPECT_EQ(prompter.Log()[0].request.text, u"参数Grid传入有误！或无法识别的Grid"_s);
    }
    prompter.Reset();
    auto narrow = MakeGrid<TDBGridEh>();
    for (TGridColumn* c : narrow->Columns()) {
        c->SetWidth(2); // 4 x 2 x 38 = 304 width units: less than one line of 310
    }
    TfrmPrintGrid form;
    Fill(form, narrow.get(), {}, u"药房药品统计"_s);
    EXPECT_TRUE(prompter.Log().empty());
    // Six Chinese characters count as two bytes each. Twelve lines of 400 and 400 more make a
    // height of 5200.
    EXPECT_EQ(form.Book->RowHeight(1), 12 * 400 + 400) << "twelve bytes, one per line";
}

TEST_F(PrintGridTest, SavedWorkbookHoldsTheCellsAndSavingTwiceWritesTheSame)
{
    auto grid = MakeGrid<TDBGridEh>();
    grid->Column(2)->FooterKind = TFooterKind::Sum;
    grid->SetFooterVisible(true);
    TfrmPrintGrid form;
    Fill(form, grid.get(), u"月报"_s, {}, u"备注行"_s);
    QStringList files {dir.filePath(u"a.xlsx"_s), dir.filePath(u"b.xlsx"_s)};
    int asked = 0;
    // Answers the first request with a.xlsx and the second with b.xlsx, counting the requests on
    // the way.
    SetFileDialogHook([&](FileDialogRequest& r) {
        EXPECT_EQ(r.filterIndex, 0) << "the workbook kind is preset";
        r.fileName = files.value(asked++);
        return true;
    });
    form.ToolBtnSave->click();
    form.ToolBtnSave->click();
    ASSERT_EQ(asked, 2);
    EXPECT_TRUE(prompter.Log().empty());
    QList<XlsxContent> read;
    for (const QString& f : files) {
        read << ReadXlsx(f);
        ASSERT_TRUE(read.last().error.isEmpty()) << read.last().error.toStdString();
    }
    const XlsxContent& x = read.first();
    EXPECT_EQ(x.Text(u"A1"_s), u"月报"_s);
    EXPECT_TRUE(x.merges.contains(u"A1:D1"_s));
    EXPECT_EQ(x.Attr(u"A1"_s, "size"), u"16"_s);
    EXPECT_EQ(x.Text(u"A2"_s), u"药品名称"_s);
    EXPECT_EQ(x.Text(u"B3"_s), u"12.5%"_s);
    EXPECT_EQ(x.Attr(u"B3"_s, "h"), u"right"_s);
    // Title in row 1, column titles in 2, records in 3 and 4, so the sum 3 + 4 falls into row 5
    // and the footer text into row 6.
    EXPECT_EQ(x.Text(u"C5"_s), u"7"_s) << "the sum footer";
    EXPECT_EQ(x.Text(u"A6"_s), u"备注行"_s);
    EXPECT_EQ(x.Attr(u"C4"_s, "b"), u"thin"_s);
    EXPECT_FALSE(x.cells.contains(u"A7"_s)) << "the spacer row is not saved";
    // Saving must leave the sheet in the window as it was; a change made by the first save would
    // show up in the second file.
    EXPECT_EQ(x.cells, read.last().cells);
    EXPECT_EQ(x.merges, read.last().merges);
}

// Leaving the dialog and failing to write are told apart by their messages. The second hook
// accepts a name in a folder that does not exist, so the save is tried and fails.
TEST_F(PrintGridTest, FailedOrCancelledSaveSaysSo)
{
    auto grid = MakeGrid<TDBGridEh>();
    TfrmPrintGrid form;
    Fill(form, grid.get());
    SetFileDialogHook([](FileDialogRequest&) { return false; });
    form.ToolBtnSave->click();
    SetFileDialogHook([](FileDialogRequest& r) {
        r.fileName = u"/no/such/folder/a.xlsx"_s;
        return true;
    });
    form.ToolBtnSave->click();
    ASSERT_EQ(prompter.Log().size(), 2u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"没有保存文件。"_s);
    EXPECT_TRUE(prompter.Log()[1].request.text.startsWith(u"文件保存失败"_s));
    EXPECT_EQ(prompter.Log()[1].request.kind, PromptKind::Error);
}

TEST_F(PrintGridTest, StartingWorkbookIsReadBeforeTheFillAndABrokenOneStops)
{
    auto grid = MakeGrid<TDBGridEh>();
    {
        // The text sits in column 6, beyond the four grid columns, so the fill does not write over
        // it. The workbook has to be saved before the form is filled, as that is when it is read.
        SheetBook start;
        start.SetText(1, 6, u"医院印章"_s);
        ASSERT_TRUE(start.SaveXlsx(PrintGridStartingWorkbook()));
    }
    {
        TfrmPrintGrid form;
        Fill(form, grid.get());
        EXPECT_EQ(form.Book->Text(1, 6), u"医院印章"_s);
        EXPECT_EQ(form.Book->Text(1, 1), u"药品名称"_s);
        EXPECT_TRUE(prompter.Log().empty());
    }
    QFile broken(PrintGridStartingWorkbook());
    // Replaces the good workbook of the step before, at the same path, with bytes that cannot be
    // read as one.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a workbook");
    broken.close();
    TfrmPrintGrid form;
    Fill(form, grid.get());
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"找不到模板！"_s);
    EXPECT_FALSE(prompter.Log()[0].request.detail.isEmpty());
    // Not even the column titles are written, so the message is not followed by a half-made sheet.
    EXPECT_EQ(form.Book->Text(1, 1), QString()) << "the fill stops";
}

// The steps share one form and one selection, so each starts from the formats the step before has
// left.
TEST_F(PrintGridTest, FormatToolsChangeTheSelection)
{
    auto grid = MakeGrid<TDBGridEh>();
    TfrmPrintGrid form;
    Fill(form, grid.get());
    SheetBook& b = *form.Book;
    // The ratio and quantity cells of both records. With two rows and two columns there are outer
    // and inner lines to tell apart in the border checks.
    const SheetRange sel {2, 2, 3, 3};
    // Passes row and column along with the format, because the border checks expect different
    // lines at the edge and inside.
    auto each = [&b, &sel](auto check) {
        for (int r = sel.row1; r <= sel.row2; ++r) {
            for (int c = sel.col1; c <= sel.col2; ++c) {
                check(b.Format(r, c), r, c);
            }
        }
    };
    form.F1Book1->SelectRange(sel);
    // Set on the sheet directly, as a mark that the next alignment command has to leave alone.
    b.EditFormat(sel, [](SheetFormat& f) { f.vAlign = SheetVAlign::Top; });
    form.findChild<QAction*>(u"R3"_s)->trigger();
    each([](const SheetFormat& f, int, int) {
        EXPECT_EQ(f.hAlign, SheetHAlign::Right);
        EXPECT_EQ(f.vAlign, SheetVAlign::Top) << "the menu keeps the vertical alignment";
        EXPECT_TRUE(f.wrap);
    });
    form.ToolBtnCenter->click();
    each([](const SheetFormat& f, int, int) {
        EXPECT_EQ(f.hAlign, SheetHAlign::Center);
        EXPECT_EQ(f.vAlign, SheetVAlign::Bottom) << "the button puts the text at the bottom";
    });
    form.findChild<QAction*>(u"M3"_s)->trigger();
    each([](const SheetFormat& f, int, int) {
        EXPECT_EQ(f.hAlign, SheetHAlign::Center);
        EXPECT_EQ(f.vAlign, SheetVAlign::Center);
    });
    EXPECT_EQ(b.Format(2, 1).hAlign, SheetHAlign::Left) << "outside the selection";

    struct NumberCase
    {
        QToolButton* button;
        SheetNumberFormat format;
        const char16_t* shown; // of the quantity 3
    };
    // Each format replaces the one before, and the value itself is untouched: 3 shows as 300% and
    // at the end as plain 3 again.
    for (const NumberCase& c : {NumberCase {form.ToolBtnCurrency, SheetNumberFormat::Currency, u"¥3.00"},
             NumberCase {form.ToolBtnPercent, SheetNumberFormat::Percent, u"300%"},
             NumberCase {form.ToolBtnFixed, SheetNumberFormat::Fixed, u"3.00"},
             NumberCase {form.ToolBtnGeneral, SheetNumberFormat::General, u"3"}}) {
        c.button->click();
        each([&c](const SheetFormat& f, int, int) { EXPECT_EQ(f.number, c.format); });
        EXPECT_EQ(b.DisplayText(2, 3), QString::fromUtf16(c.shown));
    }

    // The fill has drawn thin lines already; they are taken away so that the next check sees only
    // what its button draws.
    form.ToolBtnNoBorder->click();
    each([](const SheetFormat& f, int, int) {
        EXPECT_EQ(f.left, SheetLine::None);
        EXPECT_EQ(f.top, SheetLine::None);
    });
    // Draws round the selection as a whole: row 2 gets a top line and row 3 none.
    form.ToolBtnBorder->click();
    each([&sel](const SheetFormat& f, int r, int c) {
        EXPECT_EQ(f.top, r == sel.row1 ? SheetLine::Thin : SheetLine::None) << r << c;
        EXPECT_EQ(f.left, c == sel.col1 ? SheetLine::Thin : SheetLine::None) << r << c;
    });
    // Cleared once more, or the outline just drawn would still be there and hide whether the next
    // button touches it.
    form.ToolBtnNoBorder->click();
    // Draws the lines between cells: the top of row 3 and the right side of column 2, but nothing
    // on the outer edge.
    form.ToolBtnCenterBorder->click();
    each([&sel](const SheetFormat& f, int r, int c) {
        EXPECT_EQ(f.top, r == sel.row1 ? SheetLine::None : SheetLine::Thin) << "outline unchanged " << r << c;
        EXPECT_EQ(f.right, c == sel.col2 ? SheetLine::None : SheetLine::Thin) << r << c;
    });
    // Needs no clearing first, as it sets both kinds: double lines round the selection and thin
    // ones inside.
    form.ToolBtnFillBorder->click();
    each([&sel](const SheetFormat& f, int r, int c) {
        EXPECT_EQ(f.top, r == sel.row1 ? SheetLine::Double : SheetLine::Thin) << r << c;
        EXPECT_EQ(f.bottom, r == sel.row2 ? SheetLine::Double : SheetLine::Thin) << r << c;
        EXPECT_EQ(f.borderColor, 0xFF000000u);
    });

    QFont font(u"Noto Sans CJK SC"_s);
    font.setPointSize(14);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    font.setStrikeOut(true);
    // Takes the finished font and writes its name, size and all four styles to every cell of the
    // selection.
    form.ApplyFont(font);
    each([](const SheetFormat& f, int, int) {
        EXPECT_EQ(f.font.name, u"Noto Sans CJK SC"_s);
        EXPECT_EQ(f.font.size, 14);
        EXPECT_TRUE(f.font.bold && f.font.italic && f.font.underline && f.font.strikeOut);
    });
}
