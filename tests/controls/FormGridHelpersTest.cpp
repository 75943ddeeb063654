// Form and grid helpers: filters, coded combos, caption replacement, registrations, preview texts and
// pages, row numbers, and lookup edits laid over grid cells.

#include "DbSuite.h"
#include "ExpandComboBox.h"
#include "InputEditBDE.h"
#include "ModuleGlobalsSnapshot.h"
#include "PreviewPages.h"
#include "uDLLDM.h"
#include "uFieldCaptions.h"
#include "uFormGridHelpers.h"
#include "uGridFilterMenu.h"
#include "uGridLookupHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Tests helper functions for forms and grids against small controls built in each test. SetUp
// opens a query of three fixed rows, A to C, which many of the tests show in a grid; the others
// use queries of their own or no data. Most tests call one helper and check the control, query or
// text it changed. The print tests write PDF files and read the pages back, and the preview test
// closes its modal window from a timer started beforehand. Several helpers take their settings
// from module globals, which the tests set before the call.
class FormGridHelpersTest : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        connection->Rollback();
        dm = std::make_unique<TDLLDM>(connection);
        form.resize(600, 400);
        rows.SetSQL(
            u"select * from (values ('A','阿莫西林',1.5),('B','头孢',2.0),('C','布洛芬',3.25)) t(CODE,YPMC00,AMT)"_sql);
        rows.Open();
    }
    void TearDown() override
    {
        // Released before the base tear-down, since it was built on the suite's connection.
        dm.reset();
        DbSuite::TearDown();
    }
    // Gives each item as "text=code", so one comparison covers the order, the shown text and the
    // code behind it.
    static QStringList Items(QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i) + u'=' + combo->itemData(i).toString();
        return items;
    }

    ModuleGlobalsSnapshot savedGlobals;
    std::unique_ptr<TDLLDM> dm;
    QWidget form;
    Query rows;
};

TEST_F(FormGridHelpersTest, ClearingAFilterShowsEveryRowAndAGridWithoutDataIsLeftAlone)
{
    // A grid without a data set and a null view must both be accepted without effect.
    TDBGridEh bare(&form, u"dbgBare"_s);
    ClearGridEhFilter(&bare);
    ClearCxTableFilter(nullptr);

    TcxGridDBBandedTableView view(&form, u"cxView"_s);
    view.SetDataSet(&rows);
    rows.SetFilter(u"CODE='A'"_s);
    // The text filter lets through just A and the callback everything but A, so together they list
    // nothing. The zero below proves that both are in force before the clearing.
    rows.SetFilterCallback([](Query& q) { return q.FieldByName(u"CODE"_s).AsString() != u"A"_s; });
    rows.SetFiltered(true);
    ASSERT_EQ(rows.RecordCount(), 0);
    ClearCxBandedFilter(&view);
    EXPECT_FALSE(rows.Filtered());
    EXPECT_EQ(rows.Filter(), u""_s);
    // Filtering is switched on again to bring out a callback that was merely disabled: it would
    // hide row A and give 2 instead of 3.
    rows.SetFiltered(true); // no callback is left behind either
    EXPECT_EQ(rows.RecordCount(), 3);
}

// Every window's filter button opens the same menu: its restore item first, under the names the window gives.
TEST_F(FormGridHelpersTest, AFilterButtonsMenuStartsWithItsRestoreItem)
{
    // The names include an empty menu name, which must be taken over as it is.
    const struct
    {
        const char16_t* restore;
        const char16_t* menu;
    } cases[] = {{u"Z1", u"pmFilter"}, {u"miRestore", u"pm1"}, {u"N1", u""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.restore).toStdString());
        QToolButton button(&form);
        QAction* restore = AddGridFilterMenu(&button, QString::fromUtf16(c.restore), QString::fromUtf16(c.menu));
        ASSERT_NE(button.menu(), nullptr);
        EXPECT_EQ(button.menu()->objectName(), QString::fromUtf16(c.menu));
        // In this mode Qt opens the menu from the arrow part alone, so a click on the button still
        // emits clicked.
        EXPECT_EQ(button.popupMode(), QToolButton::MenuButtonPopup);
        ASSERT_EQ(button.menu()->actions().size(), 1);
        EXPECT_EQ(button.menu()->actions().first(), restore);
        EXPECT_EQ(restore->text(), u"还原(&Z)"_s);
        EXPECT_EQ(restore->objectName(), QString::fromUtf16(c.restore));
        // The button's own click stays its own: the menu opens from the arrow only.
        int clicks = 0;
        QObject::connect(&button, &QToolButton::clicked, [&clicks] { ++clicks; });
        button.click();
        EXPECT_EQ(clicks, 1);
    }
}

// A caption made for a field hides and shows with it; the captions of other fields stay.
TEST_F(FormGridHelpersTest, ACaptionHidesAndShowsWithItsField)
{
    auto* panel = new QWidget(&form);
    auto* fee = new QLineEdit(panel);
    auto* name = new QLineEdit(panel);
    QLabel* feeCaption = CaptionOf(fee, u"费别"_s);
    QLabel* nameCaption = CaptionOf(name, u"姓名"_s);
    // The form has to be shown, because isVisible is false for any child of a hidden window and
    // the checks would fail for that reason.
    form.show();
    EXPECT_EQ(feeCaption->buddy(), fee);
    EXPECT_EQ(feeCaption->parentWidget(), panel);
    // Hidden first and then shown, so that the second pass proves the caption comes back with its
    // field.
    for (bool shown : {false, true}) {
        ShowWithCaption(fee, shown);
        EXPECT_EQ(fee->isVisible(), shown);
        EXPECT_EQ(feeCaption->isVisible(), shown);
        EXPECT_TRUE(nameCaption->isVisible());
    }
}

TEST_F(FormGridHelpersTest, ViewSortingIsCleared)
{
    TcxGridDBBandedTableView view(&form, u"cxView"_s);
    view.SetDataSet(&rows);
    view.AddColumn(u"colA"_s, u"CODE"_s, u"A"_s);
    view.AddColumn(u"colB"_s, u"AMT"_s, u"B"_s);
    view.MarkSort(view.Column(0), TSortOrder::Ascending, false);
    view.MarkSort(view.Column(1), TSortOrder::Descending, true);
    ClearCxViewSorting(&view);
    // Both places are checked: the view's list of sorted columns and the mark kept on the column
    // itself.
    EXPECT_TRUE(view.SortMarkedColumns().isEmpty());
    EXPECT_EQ(view.Column(1)->SortOrder(), TSortOrder::None);
}

TEST_F(FormGridHelpersTest, CodedCombosCarryTheirCodes)
{
    const Sql sql = u"select CODE, YPMC00 from (values ('01','门诊'),('02','住院')) t(CODE,YPMC00) order by CODE"_sql;
    QComboBox combo;
    // The fourth argument decides where the extra "全部" item goes: last with false, first with
    // true.
    FillCodedCombo(&combo, sql, true, false, u"%"_s, u"全部"_s);
    EXPECT_EQ(Items(&combo), (QStringList {u"门诊=01"_s, u"住院=02"_s, u"全部=%"_s}));
    // Filling the same combo again replaces its items; three are expected, not six.
    FillCodedCombo(&combo, sql, true, true, u"%"_s, u"全部"_s);
    EXPECT_EQ(Items(&combo), (QStringList {u"全部=%"_s, u"门诊=01"_s, u"住院=02"_s}));

    // With nothing selected, the code asked for is the default passed in.
    combo.setCurrentIndex(-1);
    EXPECT_EQ(GetComboItemCode(&combo, u"def"_s), u"def"_s);
    combo.setCurrentIndex(2);
    EXPECT_EQ(GetComboItemCode(&combo, u"def"_s), u"02"_s);
    EXPECT_EQ(IndexOfComboItemCode(&combo, u"01"_s), 1);
    // Codes are compared as whole texts, so "1" does not find "01".
    EXPECT_EQ(IndexOfComboItemCode(&combo, u"1"_s), -1);

    QList<TCodedItem> list;
    // With the third argument false no extra item is added, and the list holds just the two rows
    // of the query.
    FillCodedStrings(list, sql, false, false, {}, {});
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(1).Text, u"住院"_s);
    EXPECT_EQ(list.at(1).Code, u"02"_s);
}

TEST_F(FormGridHelpersTest, RegistrationNumbersAreLookedUpAsValues)
{
    testDb->Exec(
        u"delete from SF_BRXXB0 where GHID00 between 990001 and 990009;"
        "insert into SF_BRXXB0 (GHID00, GHH000, LBBH00) values (990001,'G990001',0), (990002,'G990002',1)"_sql);
    struct Case
    {
        QString regNo;
        bool exists;
    };
    // G990002 is in the table but has LBBH00 = 1 and does not count; G990009 was not inserted. The
    // last case would be true if its quotes were read as part of the statement.
    for (const Case& c : {Case {u"G990001"_s, true}, Case {u"G990002"_s, false}, Case {u"G990009"_s, false},
             Case {u"x' or '1'='1"_s, false}})
        EXPECT_EQ(ExistsRegistration(c.regNo), c.exists) << c.regNo.toStdString();
}

TEST_F(FormGridHelpersTest, CaptionsOfViewsAndLookupFieldsAreReplacedOtherGridsKeepTheirs)
{
    // The grids get a container of their own because the replacement works on the grids inside the
    // widget it is given.
    QWidget container(&form);
    auto* table = new TcxGridDBTableView(&container, u"cxTable"_s);
    table->AddColumn(u"c1"_s, u"YPMC00"_s, u"药品名称"_s);
    auto* banded = new TcxGridDBBandedTableView(&container, u"cxBanded"_s);
    banded->AddBand(u"药库药品"_s);
    banded->AddColumn(u"c2"_s, u"YPMC00"_s, u"药品|药品名称"_s);
    auto* eh = new TDBGridEh(&container, u"dbgEh"_s);
    eh->AddColumn(u"c3"_s, u"YPMC00"_s, u"药品名称"_s);

    ReplaceCxGridCaptions(&container, u"药品"_s, u"物资"_s);
    // The second call works on the result of the first: the band goes from 药库药品 to 药库物资 and then
    // to 仓库物资.
    ReplaceCxGridCaptions(&container, u"药库"_s, u"仓库"_s);
    EXPECT_EQ(table->Column(0)->Caption(), u"物资名称"_s);
    EXPECT_EQ(banded->Column(0)->Caption(), u"物资|物资名称"_s);
    EXPECT_EQ(banded->Bands().first()->Caption(), u"仓库物资"_s);
    // This grid sits in the same container and still keeps its caption; it has its own helper,
    // called next.
    EXPECT_EQ(eh->Column(0)->Caption(), u"药品名称"_s);
    ReplaceGridEhTitles(eh, u"药品"_s, u"物资"_s);
    EXPECT_EQ(eh->Column(0)->Caption(), u"物资名称"_s);

    TInputEditBDE edit(&form, u"IEdt_yp"_s);
    // Four entries describe one field, the first being its name and the second its caption. The
    // second field is named 药品规格 just like its caption, to show that the name is not touched:
    // entry 5 becomes 物资规格 while entry 4 stays.
    edit.QueryOption.FieldList
        = {u"YPMC00"_s, u"药品名称"_s, u"120"_s, u"是"_s, u"药品规格"_s, u"药品规格"_s, u"80"_s, u"是"_s};
    ReplaceInputEditCaptions(&edit, u"药品"_s, u"物资"_s);
    EXPECT_EQ(edit.QueryOption.FieldList,
        (QStringList {u"YPMC00"_s, u"物资名称"_s, u"120"_s, u"是"_s, u"药品规格"_s, u"物资规格"_s, u"80"_s, u"是"_s}));
}

TEST_F(FormGridHelpersTest, ErrorTextsShowTheUsersPart)
{
    struct Case
    {
        QString text;
        QString shown;
    };
    // The shown part runs from after the second colon up to the "*", with the blank after the
    // colon and the exclamation mark kept. A text without these marks comes back whole.
    for (const Case& c : {Case {u"ERROR:  P0001: 库存不足!*SP_YF_KC line 12"_s, u" 库存不足!"_s},
             Case {u"无标记的错误"_s, u"无标记的错误"_s}}) {
        EXPECT_EQ(ExtractErrorMessage(c.text), c.shown);
        EXPECT_EQ(ExtractMessageText(c.text), c.shown);
    }
}

TEST_F(FormGridHelpersTest, EmptyFootersCarryTheMakerAndThePageCounter)
{
    CurOperatorName = u"张三"_s;
    CurOperatorCode = u"zs01"_s;
    // A fixed time makes the footer text predictable; 8:09:10 must come out with leading zeros.
    const QDateTime printed(QDate(2024, 3, 5), QTime(8, 9, 10));
    TcxGridPrintParam param;
    param.Title = u"药品清单"_s;
    // The empty left and centre footers are filled in: operator name and code from the globals,
    // then the print time and "page 2 of 3".
    const TcxGridPrintParam texts = GridPrintPageTexts(param, 2, 3, printed);
    EXPECT_EQ(texts.FooterLeft, u"  制表人:张三/zs01      制表日期:2024-03-05 08:09:10"_s);
    EXPECT_EQ(texts.FooterCenter, u"页码:第2页 共3页"_s);
    EXPECT_EQ(texts.Title, u"药品清单"_s);

    // Texts given by the caller win over the defaults.
    param.FooterLeft = u"左"_s;
    param.FooterCenter = u"中"_s;
    param.FooterRight = u"右"_s;
    const TcxGridPrintParam given = GridPrintPageTexts(param, 1, 1, printed);
    EXPECT_EQ(given.FooterLeft, u"左"_s);
    EXPECT_EQ(given.FooterCenter, u"中"_s);
    EXPECT_EQ(given.FooterRight, u"右"_s);
}

TEST_F(FormGridHelpersTest, ThePageMacroOfAFormsTextsBecomesThePagesNumber)
{
    const QDateTime printed(QDate(2024, 3, 5), QTime(8, 9, 10));
    TcxGridPrintParam param;
    param.HeaderRight = u"№A01  第: &[Page] 页"_s;
    // "&[Page]" and "&[Pages]" differ by one letter, and each must get its own number: on page 1
    // of 2 the header shows 1 and this footer 2.
    param.FooterRight = u"共&[Pages]页"_s;
    // A centre text without a macro is passed on as it is, and being non-empty it also keeps the
    // default page counter away.
    param.FooterCenter = u"经办:"_s;
    struct Case
    {
        int page, pages;
        QString right, footer;
    };
    for (const Case& c : {Case {1, 2, u"№A01  第: 1 页"_s, u"共2页"_s}, Case {2, 2, u"№A01  第: 2 页"_s, u"共2页"_s},
             Case {12, 13, u"№A01  第: 12 页"_s, u"共13页"_s}}) {
        const TcxGridPrintParam texts = GridPrintPageTexts(param, c.page, c.pages, printed);
        EXPECT_EQ(texts.HeaderRight, c.right);
        EXPECT_EQ(texts.FooterRight, c.footer);
        EXPECT_EQ(texts.FooterCenter, u"经办:"_s);
    }
}

TEST_F(FormGridHelpersTest, ATwoPagePrintNumbersEachPageInItsHeader)
{
    Query many(u"select n CODE, '药'||n YPMC00 from generate_series(1,60) n"_sql);
    many.Open();
    TDBGridEh grid(&form, u"DBGridEh1"_s);
    grid.SetDataSet(&many);
    grid.AddColumn(u"colCODE"_s, u"CODE"_s, u"编码"_s, 60);
    grid.AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"名称"_s, 200);
    TcxGridPrintParam param;
    param.HeaderRight = u"№RK01  第: &[Page] 页"_s;

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"grid.pdf"_s));
    // Sixty rows do not fit on one page of A5.
    printer.setPageSize(QPageSize(QPageSize::A5));
    PrintGridPages(&printer, &grid, param, QDateTime::currentDateTime());

    const QStringList pages = PdfPages(printer.outputFileName());
    // With a single page the loop below would not show that the number changes from page to page.
    ASSERT_GE(pages.size(), 2);
    // Printed numbers start at 1 while the list of page texts starts at 0, hence page - 1.
    for (int page = 1; page <= pages.size(); ++page) {
        EXPECT_TRUE(pages[page - 1].contains(PreviewText(u"№RK01  第: %1 页"_s.arg(page))))
            << pages[page - 1].toStdString();
        EXPECT_FALSE(pages[page - 1].contains(u"&[Page]"_s));
    }
}

TEST_F(FormGridHelpersTest, GridPagesFollowTheRowCountAndThePreviewShowsThem)
{
    Query many(u"select n CODE, '药'||n YPMC00 from generate_series(1,300) n"_sql);
    many.Open();
    TcxGridDBTableView view(&form, u"cxView"_s);
    view.SetDataSet(&many);
    view.AddColumn(u"colCODE"_s, u"CODE"_s, u"编码"_s, 60);
    view.AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"名称"_s, 200);

    QTemporaryDir dir;
    // Prints the view over the given rows into a PDF and returns its page count. It also leaves
    // the view set to those rows.
    auto pages = [&](Query* data) {
        view.SetDataSet(data);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(u"grid.pdf"_s));
        PrintGridPages(&printer, &view, {}, QDateTime::currentDateTime());
        QFile pdf(printer.outputFileName());
        EXPECT_TRUE(pdf.open(QIODevice::ReadOnly));
        // The line break in the searched text matters: it counts the single page objects and
        // leaves out the "/Type /Pages" node that groups them.
        return int(pdf.readAll().count("/Type /Page\n"));
    };
    EXPECT_EQ(pages(&rows), 1);
    // Called last on purpose: the preview below uses the view as this call leaves it, with 300
    // rows.
    EXPECT_GT(pages(&many), 3);

    // Stays at -1 if the timer finds no preview, so the check after it fails.
    int previewPages = -1;
    // Started before the preview opens, as PreviewCxTableView does not return until the dialog is
    // closed; the reject below does that.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        if (auto* widget = preview->findChild<QPrintPreviewWidget*>())
            previewPages = widget->pageCount();
        preview->reject();
    });
    PreviewCxTableView(&view, {});
    EXPECT_GT(previewPages, 3);
    // A null grid must be ignored instead of opening a window, which no timer would close.
    PreviewCxGrid(nullptr, {});
}

TEST_F(FormGridHelpersTest, RowNumbersAreDrawnOnlyForRows)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // A negative row means there is no row: the result is false and the corner pixel stays white.
    EXPECT_FALSE(DrawIndicatorRowNumber(&painter, image.rect(), -1));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    // Rows are counted from 0 and numbered from 1, so row 6 shows as 7.
    EXPECT_TRUE(DrawIndicatorRowNumber(&painter, image.rect(), 6));
    // Painting is ended before the pixels are read, so that all of it has reached the image.
    painter.end();
    const QPalette palette = QApplication::palette();
    // The cell is drawn with a raised edge: light at the top left, dark at the bottom right.
    EXPECT_EQ(image.pixel(0, 0), palette.color(QPalette::Light).rgb());
    EXPECT_EQ(image.pixel(39, 19), palette.color(QPalette::Dark).rgb());
    // Counts black pixels in the middle of the cell, away from its edges, so that only the number
    // can supply them.
    int black = 0;
    for (int x = 10; x < 30; ++x)
        for (int y = 3; y < 17; ++y)
            black += image.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_GT(black, 0) << "the number 7 is written";

    TDBGridEh grid(&form, u"dbg"_s);
    ShowIndicatorRowNumbers(&grid);
    EXPECT_TRUE(dynamic_cast<TRowNumberHeader*>(grid.verticalHeader()));
}

TEST_F(FormGridHelpersTest, DrugLookupOverACellIsLimitedToThePharmacy)
{
    // The helper takes the pharmacy, the row limit and the search settings from these globals, so
    // they are set before it is called.
    PharmacyDeptNo = 9402;
    LookupRowLimit = 55;
    LookupDirectFlag = false;
    LookupFieldIndex = 1;
    TDBGridEh grid(&form, u"dbgMX"_s);
    grid.setGeometry(0, 0, 500, 300);
    grid.SetDataSet(&rows);
    grid.AddColumn(u"colCODE"_s, u"CODE"_s, u"编码"_s, 80);
    grid.AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"名称"_s, 150);
    form.show();
    // Puts the current cell on 头孢, the name in row 2, which the lookup edit is then laid over.
    rows.SetRecNo(2);
    grid.SetCol(1);
    auto* edit = new TInputEditBDE(&form, u"IEdt_yp"_s);
    edit->QueryOption.FilterStr = u"LBBH00='0'"_sql;

    BeginGridDrugLookup(edit, &grid, u"tou"_s);
    // The condition already set is kept and the pharmacy is added with "and", as a named parameter
    // whose value sits in FilterParams.
    EXPECT_EQ(edit->QueryOption.FilterStr.Text(), u"LBBH00='0' and  YFBMBH=:LOOKUP_YFBMBH"_s);
    EXPECT_EQ(edit->QueryOption.FilterParams.value(u"LOOKUP_YFBMBH"_s).toLongLong(), 9402);
    EXPECT_EQ(edit->QueryOption.RecordNumber, 55);
    EXPECT_EQ(edit->PPFX(), TInputEditBDE::pvXHPP);
    EXPECT_EQ(edit->InputFieldIndex(), TInputEditBDE::svMC);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), u"tou"_s);
    EXPECT_EQ(edit->width(), grid.CurrentCellRect().width() + 3);
    EXPECT_EQ(rows.GetState(), Query::State::Edit);
    // Opening the lookup puts the row into edit state and replaces the old name with a single
    // blank, without leaving row 2.
    EXPECT_EQ(rows.FieldByName(u"YPMC00"_s).AsString(), u" "_s);
    EXPECT_EQ(rows.RecNo(), 2);

    BeginGridDrugLookup(edit, &grid, u"tou"_s);
    EXPECT_EQ(edit->QueryOption.FilterStr.Text().count(u" YFBMBH=:LOOKUP_YFBMBH"_s), 2)
        << "a second call adds the condition again";
}

// A batch list has no spelling columns: a batch typed while the operator searches by pinyin, wubi or all
// fields is still found by its number, where other lists keep their spelling codes.
TEST_F(FormGridHelpersTest, ABatchListIsSearchedByItsNumberWhateverTheSearchField)
{
    TInputEditBDE batches(&form, u"IEdtSCPH"_s);
    // Code field and text field are both the batch number here. In the maker list below they
    // differ, and that list keeps its two spelling fields.
    SetLookupTable(&batches, u"VW_YF_YPTKPHTS  S"_s,
        {u"YPMC00"_s, u"药品名称"_s, u"120"_s, u"是"_s, u"SCPH00"_s, u"批号"_s, u"70"_s, u"是"_s}, u"SCPH00"_s,
        u"SCPH00"_s);
    batches.QueryOption.FilterStr = u"YKBMBH=501 and YPNM00=1101 and YFBMBH=401"_sql;
    TInputEditBDE makers(&form, u"IEdtCJ"_s);
    SetLookupTable(&makers, u"BM_YPSCCJ"_s, {u"SCCJZW"_s, u"厂家"_s, u"160"_s, u"是"_s}, u"SCCJBH"_s, u"SCCJZW"_s);
    EXPECT_EQ(makers.QueryOption.InputFieldPYM, u"PYSM00"_s);
    EXPECT_EQ(makers.QueryOption.InputFieldWBM, u"WBSM00"_s);
    for (const int field : {TInputEditBDE::svPYM, TInputEditBDE::svWBM, TInputEditBDE::svALL, TInputEditBDE::svBM}) {
        SCOPED_TRACE(field);
        batches.SetInputFieldIndex(TInputEditBDE::TSRMValue(field));
        // The statement and its parameters come back separately, so the parameters are bound by
        // name before the query is opened.
        const TLookupStatement statement = batches.BuildPopupSql(u"b24"_s, false, {});
        Query found(statement.sql);
        for (auto it = statement.params.begin(); it != statement.params.end(); ++it)
            found.ParamByName(it.key()).SetValue(it.value());
        found.Open();
        // "b24" must find B2401 under each of the four search fields, whatever its letter case.
        ASSERT_EQ(found.RecordCount(), 1);
        EXPECT_EQ(found.FieldByName(u"SCPH00"_s).AsString(), u"B2401"_s);
    }
}

TEST_F(FormGridHelpersTest, ExpandComboIsFilledFromATableWithPlainNamesOnly)
{
    testDb->Exec(
        u"delete from BM_BMBM00 where BMBH00 in (9701,9702);"
        "insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (9701,'一号药房','2'), (9702,'二号药房','2')"_sql);
    TExpandComboBox combo(&form, u"ECmb"_s);
    EXPECT_FALSE(FillExpandComboFromTable(
        &combo, u"BM_BMBM00"_s, u"BMBH00 in (9701,9702) order by BMBH00"_sql, u"BMMC00"_s, u"BMBH00"_s, 1, true));
    // Two rows were selected and the third item is the blank one in front. Index 1 is therefore
    // the first department, 9701, and it becomes the current one.
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.Values, (QStringList {u""_s, u"9701"_s, u"9702"_s}));
    EXPECT_EQ(combo.currentText(), u"一号药房"_s);
    EXPECT_EQ(combo.CurrentValue(), u"9701"_s);

    // The table name goes into the statement as text, so anything but a plain name is refused with
    // an exception.
    EXPECT_THROW(FillExpandComboFromTable(
                     &combo, u"BM_BMBM00 a; drop table BM_BMBM00"_s, Sql(), u"BMMC00"_s, u"BMBH00"_s, 0, false),
        DbError);
    // An empty table name is no error: the result is false and nothing is thrown.
    EXPECT_FALSE(FillExpandComboFromTable(&combo, QString(), Sql(), u"BMMC00"_s, u"BMBH00"_s, 0, false));
    // Both rows are still there, so the second statement in the refused name did not run.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from BM_BMBM00 where BMBH00 in (9701,9702)"_sql), u"2"_s);
}

} // namespace

TEST_F(FormGridHelpersTest, PrintingAGridWithoutAnOpenDataSetAsksForAQueryFirst)
{
    TDBGridEh grid(&form, u"dbgPrint"_s);
    // Covers a grid that has no data set at all; the call further down covers one whose data set
    // is closed.
    PrintGridChecked(&grid, u"标题"_s);
    grid.SetDataSet(&rows);
    rows.Close();
    PrintGridChecked(&grid, u"标题"_s);
    // One message is expected for each of the two calls. The ASSERT also keeps the loop below from
    // passing on an empty log.
    ASSERT_EQ(prompter.Log().size(), 2u);
    for (const auto& shown : prompter.Log())
        EXPECT_EQ(shown.request.text, u"请先进行数据查询"_s);
}
