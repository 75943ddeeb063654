/*
 * Checks a print-template engine from stored rows to drawn pages. Most tests write a template
 * through the fixture's helpers, load it into a TPrintTemplate and check its fields; the layout
 * and drawing tests also run a TTplLayout, which draws into a TTplPageRecorder whose texts, fills
 * and lines are compared with worked positions. The variable tests skip the tables and fill a
 * TPrintTemplate by hand. The order matters: template rows and parameter form must be in place
 * before Load, and Load must succeed before a layout is made.
 */
#include "TemplateFixture.h"

#include <QFile>
#include <QPdfWriter>
#include <cmath>

namespace {

// %1 is the row count. Row g holds ID g, NAME Rg, AMT 1.5g and GRP 0 or 1, so row 3 is 3, R3, 4.5,
// 1; expected sums and groups below all follow from this.
const QString kRows = u"select g ID, 'R' || g NAME, g * 1.5 AMT, mod(g, 2) GRP from generate_series(1, %1) g"_s;

} // namespace

// The rows a template's own SQL would give, as the template tables would hold it.
struct ConfiguredSqlForTests
{
    // The row count is put into the text at run time, and the empty second argument fits a text
    // that has no named parameters left.
    static Sql Rows(int n) { return Sql::FromConfiguration(kRows.arg(n), {}); }
};

namespace {

Sql RowsSql(int n)
{
    return ConfiguredSqlForTests::Rows(n);
}

} // namespace

class TemplateLoadTest : public TemplateSuite
{
};

TEST_F(TemplateLoadTest, ReadsElementsInSequenceOrderWithEqualHeaderStacksAndSplitFooters)
{
    Header();
    // The labels go in as 3, 1, 2 and the columns as 1, 0, so a load that kept insertion order
    // would fail the index checks below.
    Label(3, u"third"_s, {});
    Label(1, u"first"_s, {});
    Label(2, u"second"_s, {});
    GridSpec g;
    g.sql = kRows.arg(3);
    g.height = 860; // (860 - 60) / 40 = 20 rows
    Grid(g);
    // This caption has one level while the other column has two, so loading must repeat 金额 to make
    // both stacks equally deep. The bar in the footer divides page footer from total footer; a
    // footer without a bar, as in the next column, serves for both.
    Col(1, u"金额"_s, u"AMT"_s, 300, 2, 2, u"小计|合计"_s);
    Col(0, u"药品|名称"_s, u"NAME"_s, 300, 0, 2, u"合计"_s);

    TPrintTemplate tpl;
    ASSERT_TRUE(tpl.Load(u"T"_s, kId)) << tpl.LastError.toStdString();
    ASSERT_EQ(tpl.Labels.size(), 3);
    EXPECT_EQ(tpl.Labels[0].Caption, u"first"_s);
    // The fixture stores the name as lbl3; the Design ending is added on loading.
    EXPECT_EQ(tpl.Labels[2].Name, u"lbl3Design"_s);
    ASSERT_EQ(tpl.Grids.size(), 1);
    const TxxGrid& grid = tpl.Grids[0];
    ASSERT_EQ(grid.Cols.size(), 2);
    ASSERT_EQ(grid.Cols[1].HeadLevels.size(), 2);
    EXPECT_EQ(grid.Cols[1].HeadLevels[1].Caption, u"金额"_s);
    EXPECT_EQ(grid.Cols[0].PageFooter.Text, u"合计"_s);
    EXPECT_EQ(grid.Cols[0].TotalFooter.Text, u"合计"_s);
    EXPECT_EQ(grid.Cols[1].PageFooter.Text, u"小计"_s);
    EXPECT_EQ(grid.Cols[1].TotalFooter.Text, u"合计"_s);
    EXPECT_EQ(tpl.RowsPerPage, 20);
    ASSERT_NE(tpl.GridData, nullptr);
    EXPECT_EQ(tpl.GridData->RecordCount(), 3);
}

TEST_F(TemplateLoadTest, RowsPerPageFromTheFirstGridAndTwentyWithoutDetailHeight)
{
    struct Case
    {
        int height, fix, detail, expected;
    };
    // Rows per page are (height - header) / detail height: (1060 - 60) / 50 = 20 and (700 - 100) /
    // 50 = 12. A detail height of 0 cannot divide, so the third case expects the default of 20.
    for (const Case c : {Case {1060, 60, 50, 20}, Case {700, 100, 50, 12}, Case {700, 100, 0, 20}}) {
        // Clears the rows of the case before, since each case writes its header and grid under the
        // same template id.
        SetUp();
        Header();
        GridSpec g;
        g.height = c.height;
        g.fixHeight = c.fix;
        g.detailHeight = c.detail;
        Grid(g);
        TPrintTemplate tpl;
        ASSERT_TRUE(tpl.Load(u"T"_s, kId));
        EXPECT_EQ(tpl.RowsPerPage, c.expected) << c.height << "/" << c.detail;
    }
}

TEST_F(TemplateLoadTest, CallerDataSourceRunsNoParametersNorSql)
{
    // The last argument, data source 1, leaves the data to the caller. The header SQL, the
    // parameter and the grid SQL are all present, so the empty results below show that they were
    // passed over, not that there was nothing to run.
    Header(u"select 1 A from dual"_s, 0, 0, 0, 1);
    SqlParam(1, 1, u"NAME"_s, 0);
    GridSpec g;
    g.sql = kRows.arg(3);
    Grid(g);
    ScriptedParamForm form;
    SetTemplateParamForm(&form);
    TPrintTemplate tpl;
    ASSERT_TRUE(tpl.Load(u"T"_s, kId));
    EXPECT_TRUE(tpl.Params.isEmpty());
    EXPECT_EQ(tpl.MainData, nullptr);
    EXPECT_EQ(tpl.GridData, nullptr);
    EXPECT_EQ(form.asked, 0);
}

TEST_F(TemplateLoadTest, ParametersAreBoundNeverSplicedAndNoneIsLost)
{
    // NAME comes before NAMEX (a plain replacement would rewrite :NAMEX), and NAMEX's lowest sequence and
    // lowest id are on different rows.
    Header(u"select cast(:NAME as varchar2(40)) V, cast(:NAMEX as varchar2(40)) W, :NUM + 1 N from dual"_s);
    SqlParam(1, 1, u"NAME"_s, 0);
    SqlParam(2, 5, u"NAMEX"_s, 2);
    SqlParam(3, 2, u"NAMEX"_s, 2);
    // Value type 1 makes the entered text a number: 41 is bound to :NUM and the query adds 1,
    // giving 42.
    SqlParam(4, 3, u"NUM"_s, 1);
    ScriptedParamForm form;
    // Both texts hold a quote that would end an SQL literal if pasted into the statement. As bound
    // values they must come back from the query character for character.
    form.values = {{u"NAME"_s, u"O'Brien"_s}, {u"NAMEX"_s, u"x'); delete from t_ctltemp; --"_s}, {u"NUM"_s, u"41"_s}};
    SetTemplateParamForm(&form);
    TPrintTemplate tpl;
    ASSERT_TRUE(tpl.Load(u"T"_s, kId)) << tpl.LastError.toStdString();
    EXPECT_EQ(form.lastCaption, u"测试模板_参数"_s);
    ASSERT_NE(tpl.MainData, nullptr);
    EXPECT_EQ(tpl.MainData->FieldByName(u"V"_s).AsString(), u"O'Brien"_s);
    EXPECT_EQ(tpl.MainData->FieldByName(u"W"_s).AsString(), u"x'); delete from t_ctltemp; --"_s);
    EXPECT_EQ(tpl.MainData->FieldByName(u"N"_s).AsFloat(), 42);
    // The header row written above must still be there, so the delete inside the parameter text
    // was treated as data.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from t_ctltemp where f_sysid='T'"_sql), u"1"_s);
}

TEST_F(TemplateLoadTest, WritingSqlIsRefusedAndWritesNothing)
{
    // One known row makes any write visible: the count must still be 1 after each statement below.
    testDb->Exec(u"create table if not exists tpl_canary (n integer); delete from tpl_canary;"
                 " insert into tpl_canary values (1)"_sql);
    // Three shapes of write: a plain delete, a delete inside a with clause whose outer statement
    // is a select, and a second statement behind a harmless first one. Looking at the first word
    // alone would catch just the first.
    for (const QString& sql :
        {u"delete from tpl_canary"_s, u"with d as (delete from tpl_canary returning n) select n from d"_s,
            u"select 1 from dual; delete from tpl_canary"_s}) {
        SetUp();
        Header(sql);
        TPrintTemplate tpl;
        EXPECT_FALSE(tpl.Load(u"T"_s, kId)) << sql.toStdString();
        EXPECT_TRUE(tpl.LastError.contains(u"测试模板"_s)) << tpl.LastError.toStdString();
        EXPECT_EQ(testDb->Scalar(u"select count(*) from tpl_canary"_sql), u"1"_s) << sql.toStdString();
    }
}

TEST_F(TemplateLoadTest, CancelledParameterFormAndMissingTemplateLoadNothing)
{
    Header(u"select :NAME V from dual"_s);
    SqlParam(1, 1, u"NAME"_s, 0);
    ScriptedParamForm form;
    // The form answers false, so Load must stop before the header query, whose :NAME has no value
    // yet.
    form.cancel = true;
    SetTemplateParamForm(&form);
    TPrintTemplate tpl;
    EXPECT_FALSE(tpl.Load(u"T"_s, kId));
    EXPECT_EQ(tpl.MainData, nullptr);
    TPrintTemplate missing;
    // No template has this id, and the error text must name it.
    EXPECT_FALSE(missing.Load(u"T"_s, 4711));
    EXPECT_TRUE(missing.LastError.contains(u"4711"_s));
}

class TemplateVariableTest : public TemplateSuite
{
};

TEST_F(TemplateVariableTest, VariablesAndFieldExpressions)
{
    TPrintTemplate tpl;
    // DY_n and a bare number count these values from 1, so DY_1 gives the first without its
    // trailing blanks, the expression 2 gives the second, and DY_3 lies past the end and gives
    // empty text.
    tpl.RowValues = {u"one  "_s, u"two"_s};
    TSqlParamList p;
    // The name is stored in capitals but asked for as CS_ks below, so the lookup ignores case.
    // What comes back is the display text, not the value.
    p.Param.Name = u"KS"_s;
    p.Param.DisplayText = u"内科"_s;
    tpl.Params << p;
    Query data(u"select 10 A, 4 B, 0 Z, 'x ' T, 'abc' N from dual"_sql);
    data.Open();
    const QDate today = QDate::currentDate();
    struct Case
    {
        QString text;
        QString expected;
        // Chooses the evaluator: true reads the text against the query's fields, false treats it
        // as a variable.
        bool expression;
    };
    // Operands are taken from left to right: B/A/A is 4 / 10 / 10 = 0.04. In sums, a text that is
    // no number and a name that is no field count as 0, so A+N+B is 10 + 0 + 4 = 14 and A-B-Q is
    // 10 - 4 - 0 = 6. Dividing by zero leaves the left side, so A/Z stays 10. With ||, an unknown
    // name such as 号 is taken as literal text.
    const Case cases[] = {
        {u"XT_DATE-1"_s, today.addDays(-1).toString(u"yyyy.MM.dd"_s), false},
        {u"XT_DATE+0"_s, QString(), false},
        {u"XT_DATE"_s, today.toString(u"yyyy.MM.dd"_s), false},
        {u"XT_DAY+2"_s, today.addDays(2).toString(u"yyyy年MM月dd日"_s), false},
        {u"CS_ks"_s, u"内科"_s, false},
        {u"CS_NONE"_s, QString(), false},
        {u"DY_1"_s, u"one"_s, false},
        {u"DY_3"_s, QString(), false},
        {u"XT_"_s, QString(), false},
        {u"A+N+B"_s, u"14"_s, true},
        {u"A-B-Q"_s, u"6"_s, true},
        {u"A*B"_s, u"40"_s, true},
        {u"A/B"_s, u"2.5"_s, true},
        {u"A/Z"_s, u"10"_s, true},
        {u"B/A/A"_s, u"0.04"_s, true},
        {u"T||号||N"_s, u"x号abc"_s, true},
        {u"T||'-'||N"_s, u"0"_s, true}, // "-" is looked for before "||"
        {u"T"_s, u"x"_s, true},
        {u"2"_s, u"two"_s, true},
    };
    for (const Case& c : cases) {
        const QString got = c.expression ? tpl.EvaluateFieldExpression(&data, c.text) : tpl.EvaluateVariable(c.text);
        EXPECT_EQ(got, c.expected) << c.text.toStdString();
    }
}

// Texts read as numbers (sums of a column, footer expressions) come out as QString::toDouble reads them,
// plain decimals and everything else alike.
TEST_F(TemplateVariableTest, NumbersAreReadAsQtReadsThem)
{
    // The samples mix plain decimals with signs, bare points, more digits than a double can hold,
    // exponents, full-width digits, blanks and an exponent too large for a double.
    const QString texts[] = {u"12.5"_s, u" -0.25 "_s, u"007"_s, u"-0"_s, u"0.1"_s, u"123456789012345678901234567890"_s,
        u"3.14159265358979323846264338327950288"_s, u"1e3"_s, u"+4"_s, u"1."_s, u".5"_s, u"-"_s, u"1.2.3"_s, u"12a"_s,
        u"１２"_s, u""_s, u"  "_s, u"inf"_s, u"1,5"_s, u"0x10"_s, u"9e999"_s};
    for (const QString& text : texts) {
        bool ok = false;
        const double qt = text.trimmed().toDouble(&ok);
        // None of the samples reads as -7, so this default shows plainly that the text was
        // refused.
        const double got = TextToFloatDef(text, -7);
        if (ok) {
            EXPECT_EQ(got, qt) << text.toStdString();
            // -0 and 0 compare equal, so the sign of a zero needs a check of its own.
            EXPECT_EQ(std::signbit(got), std::signbit(qt)) << text.toStdString();
        } else {
            EXPECT_EQ(got, -7) << text.toStdString();
        }
    }
}

// A grid reads each column through a reader made once for all rows: row by row, and past the last row,
// it gives what GetCellText gives, for fields, expressions, row values and variables.
TEST_F(TemplateVariableTest, CellReaderGivesWhatGetCellTextGivesOnEveryRow)
{
    TPrintTemplate tpl;
    tpl.RowValues = {u"one  "_s, u"two"_s};
    // T is null on row 2 and has trailing blanks on the others, so readers meet both a null and a
    // text to trim.
    Query data(u"select g A, g * 2.5 B, case when g = 2 then null else 'n' || g || '  ' end T"
               " from generate_series(1, 3) g"_sql);
    data.Open();
    tpl.GridData = &data;
    // Besides plain fields the list has other letter case, surrounding blanks, the unknown name Q,
    // a row value by number, two variables, a name with an underscore and an empty field.
    const QString fields[] = {u"A"_s, u"b"_s, u" T "_s, u"A+B"_s, u"B-A-Q"_s, u"A*B"_s, u"B/A"_s, u"T||号||A"_s, u"2"_s,
        u"Q"_s, u"XT_PAGE"_s, u"DY_1"_s, u"A_B"_s, QString()};
    std::vector<TxxGridCol> cols;
    std::vector<TTplCellReader> readers;
    for (const QString& field : fields) {
        TxxGridCol col;
        col.Field = field;
        cols.push_back(col);
    }
    // The readers are made once cols is complete, because push_back may move the columns in memory
    // and invalidate references to them.
    for (const TxxGridCol& col : cols) {
        readers.emplace_back(tpl, col);
    }
    int rows = 0;
    // The loop has no end condition: Eof is tested after the comparison, so the position past row
    // 3 is compared as well.
    for (data.First();; data.Next()) {
        tpl.PageCounter = rows + 1;
        for (size_t i = 0; i < cols.size(); ++i) {
            EXPECT_EQ(readers[i].Text(), tpl.GetCellText(cols[i])) << cols[i].Field.toStdString() << " row " << rows;
        }
        if (data.Eof()) {
            break;
        }
        ++rows;
    }
    EXPECT_EQ(rows, 3);
    data.First();
    // Row 1 has T as n1 with blanks and A as 1; the blanks are cut before joining.
    EXPECT_EQ(readers[7].Text(), u"n1号1"_s);
    // The page counter was last set in the pass past the end, where rows was 3, hence 4.
    EXPECT_EQ(readers[10].Text(), u"第4页"_s);
    // The readers were made while a query was attached. They must notice that it is gone and still
    // agree with GetCellText.
    tpl.GridData = nullptr;
    EXPECT_EQ(readers[0].Text(), tpl.GetCellText(cols[0]));
}

class TemplateLayoutTest : public TemplateSuite
{
};

TEST_F(TemplateLayoutTest, PageNumbersCountPagesAndTotalIsThePagesLaidOut)
{
    Header();
    // Two labels show the page number on one page, so a counter that advanced each time it was
    // read would give them different numbers.
    Label(1, {}, u"XT_PAGE"_s, 100, 50);
    Label(2, {}, u"XT_PAGE"_s, 600, 50);
    Label(3, {}, u"XT_TOTALPAGE"_s, 1100, 50);
    GridSpec g;
    // 41 rows at 20 a page make pages of 20, 20 and 1.
    g.sql = kRows.arg(41);
    g.height = 860; // 20 rows of 40 under a 60 header
    Grid(g);
    Col(0, u"名称"_s, u"NAME"_s);
    TPrintTemplate tpl;
    ASSERT_TRUE(tpl.Load(u"T"_s, kId));
    TTplPageRecorder pages;
    TTplLayout layout(tpl, pages);
    layout.RenderOnce();
    ASSERT_EQ(pages.PageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const QStringList texts = Texts(pages, i);
        EXPECT_EQ(texts.count(u"第%1页"_s.arg(i + 1)), 2) << i;
        // The total has to stand on the first page too, when the later pages are not yet drawn.
        EXPECT_TRUE(texts.contains(u"共3页"_s)) << i;
    }
    EXPECT_TRUE(Texts(pages, 0).contains(u"R20"_s));
    EXPECT_FALSE(Texts(pages, 0).contains(u"R21"_s));
    EXPECT_TRUE(Texts(pages, 2).contains(u"R41"_s));

    // A template that was not loaded has no pages to count and says 0.
    TPrintTemplate noGrid;
    EXPECT_EQ(noGrid.EvaluateVariable(u"XT_TOTALPAGE"_s), u"共0页"_s);
}

TEST_F(TemplateLayoutTest, MatrixOfThreeByTwoTakesSixRecordsAPage)
{
    Header(kRows.arg(7), 1, 3, 2);
    Label(1, {}, u"NAME"_s, 10, 10);
    TPrintTemplate tpl;
    ASSERT_TRUE(tpl.Load(u"T"_s, kId));
    TTplPageRecorder pages;
    TTplLayout layout(tpl, pages);
    layout.ApplyPaperSize();
    layout.BeginDocument();
    // The loop itself leaves col and row alone; RenderRecord moves them on to the next cell, so
    // they must live across all records.
    int col = 0, row = 0;
    for (tpl.MainData->First(); !tpl.MainData->Eof(); tpl.MainData->Next()) {
        layout.RenderRecord(col, row);
    }
    layout.EndDocument();
    ASSERT_EQ(pages.PageCount(), 2);
    EXPECT_EQ(Texts(pages, 0), (QStringList {u"R1"_s, u"R2"_s, u"R3"_s, u"R4"_s, u"R5"_s, u"R6"_s}));
    EXPECT_EQ(Texts(pages, 1), QStringList {u"R7"_s});
    const auto cells = Ops(pages, 0, TplDrawOp::Text);
    // Three columns of 2100 / 3 = 700 and two rows of 2970 / 2 = 1485, filled across and then
    // down. The fifth record, index 4, is thus second in the second row, and the label's own
    // offset of 10 is added.
    EXPECT_DOUBLE_EQ(cells[4].rect.left(), 10 + 700);
    EXPECT_DOUBLE_EQ(cells[4].rect.top(), 10 + 1485);
}

TEST_F(TemplateLayoutTest, MasterDetailRowsArePickedByTheMasterField)
{
    Header({}, 0, 0, 0, 1);
    Label(1, {}, u"NAME"_s, 100, 50);
    GridSpec g;
    g.masterField = u"GRP"_s;
    Grid(g);
    Col(0, u"编号"_s, u"ID"_s);
    std::vector<QStringList> shown;
    // Takes the place of the preview and keeps the texts of each page it is handed.
    SetTemplatePreviewShower([&shown](const TTplPageRecorder& pages, const TPrintTemplate&, const TplAfterPrint&) {
        for (int i = 0; i < pages.PageCount(); ++i) {
            shown.push_back(Texts(pages, i));
        }
    });
    // The masters have GRP 0 and 1. Of the detail rows 1 to 5, the even ones have GRP 0 and the
    // odd ones GRP 1, which gives the two lists below.
    ASSERT_TRUE(PrintTemplateReportMasterDetail(
        u"select g GRP, 'M' || g NAME from generate_series(0, 1) g"_sql, RowsSql(5), u"0"_s, QString::number(kId)));
    ASSERT_EQ(shown.size(), 2u); // one page set per master record
    EXPECT_EQ(shown[0], (QStringList {u"M0"_s, u"编号"_s, u"2"_s, u"4"_s}));
    EXPECT_EQ(shown[1], (QStringList {u"M1"_s, u"编号"_s, u"1"_s, u"3"_s, u"5"_s}));
}

TEST_F(TemplateLayoutTest, ColumnsBeyondTheGridWidthRepeatTheSameRows)
{
    Header();
    GridSpec g;
    g.sql = kRows.arg(3);
    g.width = 700;
    Grid(g);
    // The last argument fixes this column, so it is printed again on the second page. Two columns
    // take 600 of the 700 available; a third would need 900 and moves to that page.
    Col(0, u"编号"_s, u"ID"_s, 300, 0, 2, {}, u"1"_s, u"1"_s);
    Col(1, u"名称"_s, u"NAME"_s, 300);
    Col(2, u"金额"_s, u"AMT"_s, 300, 2, 2, u"合计"_s);
    TPrintTemplate tpl;
    ASSERT_TRUE(tpl.Load(u"T"_s, kId));
    TTplPageRecorder pages;
    TTplLayout layout(tpl, pages);
    layout.RenderOnce();
    ASSERT_EQ(pages.PageCount(), 2);
    EXPECT_EQ(Texts(pages, 0), (QStringList {u"编号"_s, u"名称"_s, u"1"_s, u"R1"_s, u"2"_s, u"R2"_s, u"3"_s, u"R3"_s}));
    // After the three rows come the page footer and the total footer, both 1.5 + 3 + 4.5 = 9. The
    // column sums, so the number is printed instead of the footer text.
    EXPECT_EQ(Texts(pages, 1),
        (QStringList {u"编号"_s, u"金额"_s, u"1"_s, u"1.5"_s, u"2"_s, u"3"_s, u"3"_s, u"4.5"_s, u"9"_s, u"9"_s}));
}

class TemplateDrawingTest : public TemplateSuite
{
protected:
    // Loads the template the test has written and returns just the recorded pages; template and
    // layout end with the call. EXPECT is used because ASSERT needs a function that returns void.
    TTplPageRecorder Lay()
    {
        TTplPageRecorder pages;
        TPrintTemplate tpl;
        EXPECT_TRUE(tpl.Load(u"T"_s, kId)) << tpl.LastError.toStdString();
        TTplLayout layout(tpl, pages);
        layout.RenderOnce();
        return pages;
    }
    // Counts level lines of pen width 1 on the first page at exactly this y. The thicker border of
    // style 2 is left out, so a border at the same height does not add to the count.
    static int HorizontalRulesAt(const TTplPageRecorder& pages, double y)
    {
        int n = 0;
        for (const TplDrawOp& op : Ops(pages, 0, TplDrawOp::Line)) {
            n += op.rect.top() == op.rect.bottom() && op.rect.top() == y && op.penWidth == 1;
        }
        return n;
    }
};

TEST_F(TemplateDrawingTest, EqualTopCaptionsMergeIntoOneCell)
{
    Header();
    GridSpec g;
    g.sql = kRows.arg(1);
    Grid(g);
    Col(0, u"药品|名称"_s, u"NAME"_s, 300);
    Col(1, u"药品|编号"_s, u"ID"_s, 200);
    Col(2, u"金额"_s, u"AMT"_s, 250);
    const TTplPageRecorder pages = Lay();
    const auto fills = Ops(pages, 0, TplDrawOp::Fill);
    // Four fills instead of six cells. Each is its cell less 4 at left and top and 2 at right and
    // bottom: the merged cell is 300 + 200 wide, so 500 - 6 = 494, and one level of 60 leaves 54.
    // The last cell covers two levels, 120 - 6 = 114.
    ASSERT_EQ(fills.size(), 4);
    // The top cell spans both drug columns; 金额 fills both levels.
    EXPECT_EQ(fills[0].rect, QRectF(104, 304, 494, 54));
    EXPECT_EQ(fills[1].rect, QRectF(104, 364, 294, 54));
    EXPECT_EQ(fills[2].rect, QRectF(404, 364, 194, 54));
    EXPECT_EQ(fills[3].rect, QRectF(604, 304, 244, 114));
}

TEST_F(TemplateDrawingTest, IntervalRulesFillRowsFootersAndBorder)
{
    Header();
    GridSpec g;
    g.sql = kRows.arg(6);
    g.printHeader = u"0"_s;
    g.vLine = u"0"_s;
    g.interval = 5;
    g.height = 400; // 6 rows of 40 = 240, then a footer of 40 and 3.0 rows left
    g.fillAll = u"1"_s;
    g.borderStyle = 2;
    Grid(g);
    // Data type 0 prints the footer text, 1 counts the rows and 2 sums them. The last column's
    // footer is an expression over the other footers: count 6 plus sum 31.5 gives 37.5.
    Col(0, u"名称"_s, u"NAME"_s, 300, 0, 2, u"小计|合计"_s);
    Col(1, u"笔数"_s, u"ID"_s, 200, 1, 2);
    Col(2, u"金额"_s, u"AMT"_s, 200, 2, 2);
    Col(3, u"合"_s, u"ID+AMT"_s, 200, 0, 2, u"ID+AMT"_s);
    const TTplPageRecorder pages = Lay();
    // After row 5 (y 300 + 200) a rule; no rule after row 4.
    EXPECT_EQ(HorizontalRulesAt(pages, 500), 1);
    EXPECT_EQ(HorizontalRulesAt(pages, 460), 0);
    // Row 6 ends at 540: (700 - 540) / 40 = 4 fill rows, each ruled, then both footers.
    EXPECT_EQ(HorizontalRulesAt(pages, 580), 1);
    EXPECT_EQ(HorizontalRulesAt(pages, 700), 1);
    const QStringList texts = Texts(pages, 0);
    // Skips the 6 rows of 4 cells. With a single page, page footer and total footer show equal
    // numbers.
    EXPECT_EQ(texts.mid(24),
        (QStringList {u"小计"_s, u"6"_s, u"31.5"_s, u"37.5"_s, u"合计"_s, u"6"_s, u"31.5"_s, u"37.5"_s}));
    int borders = 0;
    for (const TplDrawOp& op : Ops(pages, 0, TplDrawOp::Line)) {
        // Border style 2 draws with pen width 7, which sets its lines apart from the row rules.
        borders += op.penWidth == 7;
    }
    EXPECT_EQ(borders, 2); // top and bottom: no header, no vertical rules
}

TEST_F(TemplateDrawingTest, FillRowsAreWholeRowsOfTheSpaceLeft)
{
    Header();
    GridSpec g;
    g.sql = kRows.arg(2);
    g.printHeader = u"0"_s;
    g.vLine = u"0"_s;
    // The rows end at 380 and the grid at 520. Three fill rows end at 420, 460 and 500; a fourth
    // would reach 540, beyond the grid.
    g.height = 80 + 140; // 2 rows, then 3.5 rows of space
    g.fillAll = u"1"_s;
    Grid(g);
    Col(0, u"名称"_s, u"NAME"_s);
    const TTplPageRecorder pages = Lay();
    for (double y : {420.0, 460.0, 500.0}) {
        EXPECT_EQ(HorizontalRulesAt(pages, y), 1) << y;
    }
    EXPECT_EQ(HorizontalRulesAt(pages, 540), 0);
}

TEST_F(TemplateDrawingTest, GroupRuleWhereTheKeyChanges)
{
    Header();
    GridSpec g;
    g.sql = u"select g ID, case when g < 3 then 'A' else 'B' end K from generate_series(1, 4) g"_s;
    g.printHeader = u"0"_s;
    // With the ordinary row rules off, a line found below can only come from the change of key.
    g.hLine = u"0"_s;
    g.vLine = u"0"_s;
    Grid(g);
    Col(0, u"编号"_s, u"ID"_s);
    // Hidden by its visible flag of 0, this column prints no text but still supplies the key K.
    Col(1, u"打印横线"_s, u"K"_s, 100, 0, 2, {}, u"0"_s);
    const TTplPageRecorder pages = Lay();
    EXPECT_EQ(HorizontalRulesAt(pages, 380), 1); // after row 2, where A turns to B
    EXPECT_EQ(HorizontalRulesAt(pages, 340), 0);
    EXPECT_EQ(HorizontalRulesAt(pages, 420), 0);
}

TEST_F(TemplateDrawingTest, LongTextShrinksTheFontAndRaisesTheRow)
{
    Header();
    GridSpec g;
    g.sql = u"select '短' S, rpad('长', 60, '长') L from dual"_s;
    g.printHeader = u"0"_s;
    g.fontSize = 12;
    Grid(g);
    Col(0, u"S"_s, u"S"_s, 300);
    Col(1, u"L"_s, u"L"_s, 300);
    const TTplPageRecorder pages = Lay();
    const auto texts = Ops(pages, 0, TplDrawOp::Text);
    // The wrapped text is recorded as one operation, so two cells give two texts.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].fontSize, 12);
    EXPECT_GT(texts[1].rect.height(), 40); // the row grew for the wrapped text
}

TEST_F(TemplateDrawingTest, TextTallerThanItsCellShrinksTheFont)
{
    Header();
    GridSpec g;
    g.sql = kRows.arg(1);
    g.fixHeight = 30; // header cells 24 high: a 12 pt line does not fit
    g.detailHeight = 100;
    g.fontSize = 12;
    Grid(g);
    Col(0, u"名称"_s, u"NAME"_s, 300);
    const TTplPageRecorder pages = Lay();
    const auto texts = Ops(pages, 0, TplDrawOp::Text);
    ASSERT_EQ(texts.size(), 2);
    // On paper 2100 wide for 210 mm, 12 pt is about 42 units, more than the 24 of the header cell
    // but well under the 100 of the data row.
    EXPECT_LT(texts[0].fontSize, 12); // the header caption
    EXPECT_EQ(texts[1].fontSize, 12); // the data row is high enough
}

TEST_F(TemplateLayoutTest, DemoStockListAsksForThePharmacyAndListsItsStock)
{
    ScriptedParamForm form;
    form.values = {{u"YFBMBH"_s, u"401"_s}};
    SetTemplateParamForm(&form);
    TPrintTemplate tpl;
    // This template is not written by the test: it belongs to system 2, whose rows SetUp leaves in
    // place.
    ASSERT_TRUE(tpl.Load(u"2"_s, 3)) << tpl.LastError.toStdString();
    EXPECT_EQ(form.asked, 1);
    TTplPageRecorder pages;
    TTplLayout layout(tpl, pages);
    layout.RenderOnce();
    ASSERT_GE(pages.PageCount(), 1);
    // The expected name is read from the stock tables for the same pharmacy, so the check follows
    // the data instead of a fixed name.
    const QString expected = testDb->Scalar(u"select min(D.YPMC00) from YF_YPKCXX K join BM_YD0000 D"
                                            " on D.YPNM00 = K.YPNM00 where K.YFBMBH = 401"_sql);
    // An empty name would mean there is no stock to list and nothing worth looking for on the
    // page.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(Texts(pages, 0).contains(expected));
    EXPECT_TRUE(Texts(pages, pages.PageCount() - 1).contains(u"合计"_s));
}
