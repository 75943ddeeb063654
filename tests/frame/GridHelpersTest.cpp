// Grid and data-set helpers: joined rows, sums, stripes, Tab, stored layouts, sorting the query, the
// focus order file and the form usage log.

#include "DbSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "uDLLDM.h"
#include "uGridHelpers.h"
#include "uHostParams.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Puts a grid over three fixed rows, A, X and B, with amounts 1.5, null and 2.25. The tests
// address columns by position: 0 is CHK, 1 CODE, 2 AMT and 3 N. Helpers work on the grid or its
// query, and prompter records what they would have shown the user.
class GridHelpersTest : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        // Ends any transaction still open on the connection before the fixture starts its own
        // work.
        connection->Rollback();
        dm = std::make_unique<TDLLDM>(connection);
        // Layouts and log rows are committed by the helpers, so they would otherwise be found by
        // later tests that count rows.
        testDb->Exec(u"delete from XT_XSDBSX; delete from XT_CDJCRZ"_sql);
        form.resize(600, 400);
        grid = new TDBGridEh(&form, u"dbgMX"_s);
        grid->setGeometry(0, 0, 500, 300);
        rows.SetSQL(
            u"select * from (values ('A','Y','1.5',1),('X','N',null,2),('B','Y','2.25',3)) t(CODE,CHK,AMT,N)"_sql);
        // A blank second line for the sort helper to fill; the sort test relies on the statement
        // staying two lines long.
        rows.AddSQL(Sql());
        rows.Open();
        grid->SetDataSet(&rows);
        // Y means checked, so rows A and B start checked and X does not.
        grid->AddColumn(u"colCHK"_s, u"CHK"_s, u"选"_s)->SetCheckBox(u"Y"_s, u"N"_s);
        grid->AddColumn(u"colCODE"_s, u"CODE"_s, u"编码"_s);
        grid->AddColumn(u"colAMT"_s, u"AMT"_s, u"金额"_s);
        grid->AddColumn(u"colN"_s, u"N"_s, u"序号"_s);
    }
    void TearDown() override
    {
        // Built on the connection, so it goes before the base class takes its own things down.
        dm.reset();
        DbSuite::TearDown();
    }
    QStringList Fields(TDataGrid* g) const
    {
        QStringList f;
        for (TGridColumn* c : g->Columns())
            f << c->FieldName();
        return f;
    }
    QStringList Codes()
    {
        QStringList codes;
        // Reads by row index, so the order of the result can be checked without stepping the
        // current record.
        for (int r = 0; r < rows.RecordCount(); ++r)
            codes << rows.AsStringAt(r, rows.FieldIndex(u"CODE"_s));
        return codes;
    }

    // Declared first, so it is built before the other members and destroyed after them. Tests here
    // change globals such as StripesOn and CurOperatorNo.
    ModuleGlobalsSnapshot savedGlobals;
    std::unique_ptr<TDLLDM> dm;
    QWidget form;
    // Not deleted here: it is created with form as its parent.
    TDBGridEh* grid;
    Query rows;
};

TEST_F(GridHelpersTest, CheckedRowsAreJoinedWithATrailingSeparator)
{
    struct Case
    {
        int limit;
        QString expected;
    };
    // -1: no limit.
    for (const Case& c : {Case {-1, u"A,B,"_s}, Case {1, u"A,"_s}, Case {9, u"A,B,"_s}, Case {0, u""_s}}) {
        // Starts with old text to show that the helper replaces the result and does not append to
        // it.
        QString result = u"old"_s;
        if (c.limit < 0)
            JoinCheckedRowValues(grid, u"CODE"_s, u","_s, result);
        else
            JoinCheckedRowValuesLimited(grid, u"CODE"_s, u","_s, c.limit, result);
        // A limit above the number of checked rows gives them all, and 0 gives an empty text, not
        // an unlimited one.
        EXPECT_EQ(result, c.expected) << c.limit;
    }
    // Rows 0 and 2 are A and B, the checked ones, so nothing is left to join and the old text must
    // still be cleared.
    grid->SetChecked(0, grid->Column(0), false);
    grid->SetChecked(2, grid->Column(0), false);
    QString none = u"old"_s;
    JoinCheckedRowValues(grid, u"CODE"_s, u","_s, none);
    EXPECT_EQ(none, u""_s);
}

TEST_F(GridHelpersTest, SelectedRowsAreJoinedInSelectionOrderAndThePositionStays)
{
    grid->SetMultiSelect(true);
    rows.SetRecNo(3);
    const Query::Bookmark third = rows.GetBookmark();
    rows.SetRecNo(1);
    const Query::Bookmark first = rows.GetBookmark();
    // Selected against the record order, so "B;A;" can come only from the order of the selection;
    // a limit of 1 then keeps B, not A.
    rows.SelectedRows() = {third, first};
    rows.SetRecNo(2);

    QString all, one;
    JoinSelectedRowValues(grid, u"CODE"_s, u";"_s, all);
    JoinSelectedRowValuesLimited(grid, u"CODE"_s, u";"_s, 1, one);
    EXPECT_EQ(all, u"B;A;"_s);
    EXPECT_EQ(one, u"B;"_s);
    // The helper reads rows 3 and 1, so it must return to record 2 and switch the controls back
    // on, or the window would jump or stop updating.
    EXPECT_EQ(rows.RecNo(), 2);
    EXPECT_FALSE(rows.ControlsDisabled());
}

TEST_F(GridHelpersTest, SumCountsNullAsZeroAndAFailedSumIsNoPartSum)
{
    // 1.5 + 0 + 2.25: the null amount of row X counts as zero.
    EXPECT_DOUBLE_EQ(SumDataSetField(&rows, u"AMT"_s), 3.75);
    EXPECT_TRUE(prompter.Log().empty());

    // CODE exists but holds letters, NOSUCH does not exist; both must show one error and throw, so
    // a caller cannot go on with a partial sum.
    for (const QString& field : {u"CODE"_s, u"NOSUCH"_s}) {
        // Clears the log on each pass, so that the count of 1 below belongs to this field alone.
        prompter.Reset();
        EXPECT_THROW(SumDataSetField(&rows, field), SilentAbort) << field.toStdString();
        ASSERT_EQ(prompter.Log().size(), 1u);
        EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::Error);
        EXPECT_EQ(prompter.Log().front().request.text, u"计算合计金额时出错!"_s);
    }
}

TEST_F(GridHelpersTest, StripesFollowTheRowDrawnNotTheCurrentRecordOnlyWhenSwitchedOn)
{
    // Every row is drawn while the current record stays where it is: each row keeps its own colour.
    struct Case
    {
        bool on;
        int current;
        int row;
        quint32 expected;
    };
    // Rows 0 and 2 share one colour and row 1 has the other, wherever the current record is. With
    // stripes off, the colour passed in comes back unchanged.
    for (const Case& c : {Case {true, 1, 0, 0xFFC4C4}, Case {true, 1, 1, 0xFFDDDD}, Case {true, 1, 2, 0xFFC4C4},
             Case {true, 2, 0, 0xFFC4C4}, Case {true, 3, 1, 0xFFDDDD}, Case {false, 1, 0, 0x123456}}) {
        StripesOn = c.on;
        rows.SetRecNo(c.current);
        quint32 color = 0x123456;
        GetGridEhStripeColor(grid, c.row, color);
        EXPECT_EQ(color, c.expected) << c.on << " " << c.current << " " << c.row;
    }
    StripesOn = true;
    // Without rows there is nothing to stripe, so the colour stays as given although stripes are
    // on.
    Query empty(u"select 1 N where false"_sql);
    empty.Open();
    grid->SetDataSet(&empty);
    quint32 color = 0x123456;
    GetGridEhStripeColor(grid, 0, color);
    EXPECT_EQ(color, 0x123456u);
}

TEST_F(GridHelpersTest, TabMovesThroughVisibleCellsAcrossRecordsOnlyInTheFocusedGrid)
{
    auto* other = new QLineEdit(&form);
    // Leaves positions 0, 1 and 3 to step through.
    grid->Column(2)->SetVisible(false); // AMT
    form.show();
    other->setFocus();
    rows.SetRecNo(1);
    grid->SetCol(1);
    int key = Qt::Key_Tab;
    HandleGridEhTabKey(&form, grid, key, Qt::NoModifier);
    // The key is passed by reference, and 0 tells the caller that it has been dealt with.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(grid->Col(), 1) << "a grid without the focus only swallows the key";

    grid->setFocus();
    struct Step
    {
        Qt::KeyboardModifiers shift;
        int col;
        int recNo;
    };
    // The steps build on each other, starting from column 1 of record 1 and ending there again.
    const Step steps[] = {
        {Qt::NoModifier, 3, 1}, // the hidden AMT is passed over
        {Qt::NoModifier, 0, 2}, // past the last column: next record, first column
        {Qt::ShiftModifier, 3, 1}, // before the first: previous record, last column
        {Qt::ShiftModifier, 1, 1},
    };
    for (const Step& s : steps) {
        // Loaded anew for each step, since the helper sets it to 0.
        key = Qt::Key_Tab;
        HandleGridEhTabKey(&form, grid, key, s.shift);
        EXPECT_EQ(grid->Col(), s.col);
        EXPECT_EQ(rows.RecNo(), s.recNo);
    }
}

TEST_F(GridHelpersTest, SortMarksBecomeTheLastLineOfTheQuery)
{
    // The last argument tells whether a mark joins the earlier ones: false starts a new sort, true
    // adds CODE behind N.
    grid->MarkSort(grid->Column(3), TSortOrder::Descending, false);
    grid->MarkSort(grid->Column(1), TSortOrder::Ascending, true);
    ApplyGridSortToQuery(grid);
    EXPECT_EQ(rows.SQL().last(), u" ORDER BY N Desc,CODE"_s);
    // Still two lines: the order took the place of the blank last line and was not added after it.
    EXPECT_EQ(rows.SQL().size(), 2);
    EXPECT_TRUE(rows.Active());
    // N runs 3, 2, 1 for B, X, A.
    EXPECT_EQ(Codes(), (QStringList {u"B"_s, u"X"_s, u"A"_s}));

    // A null column clears the marks; applying that empties the order line and opens the query
    // again.
    grid->MarkSort(nullptr, TSortOrder::None, false);
    ApplyGridSortToQuery(grid);
    EXPECT_EQ(rows.SQL().last(), u""_s);
    EXPECT_TRUE(rows.Active());
}

// Before a window's first query its grid's query has no statement: a title clicked orders nothing, runs nothing
// and leaves no marker over the rows the query later brings in the window's own order.
TEST_F(GridHelpersTest, ASortBeforeTheFirstQueryRunsNothingAndLeavesNoMarker)
{
    Query empty;
    grid->SetDataSet(&empty);
    grid->SetTitleSort(TTitleSort::Markers);
    int applied = 0;
    // Wired as a window does it: a change of the marks applies the sort at once, so the helper
    // runs inside the signal it may cause again.
    QObject::connect(grid, &TDataGrid::SortMarkingChanged, grid, [&] {
        ++applied;
        ApplyGridSortToQuery(grid);
    });
    grid->MarkSort(grid->Column(3), TSortOrder::Descending, false);
    EXPECT_FALSE(empty.Active());
    EXPECT_EQ(empty.SQLText(), QString());
    EXPECT_TRUE(grid->SortMarkedColumns().isEmpty());
    // At least one, because removing the marker from within the handler may raise the signal once
    // more.
    EXPECT_GE(applied, 1);

    // The window's query comes; a title then orders it.
    empty.SetSQL(u"select * from (values ('A',1),('X',2),('B',3)) t(CODE,N) order by CODE"_sql);
    empty.Open();
    grid->MarkSort(grid->Column(3), TSortOrder::Descending, false);
    ASSERT_TRUE(empty.Active());
    QStringList codes;
    for (int r = 0; r < empty.RecordCount(); ++r)
        codes << empty.AsStringAt(r, empty.FieldIndex(u"CODE"_s));
    // The query's own order would give A, B, X, so this result shows that the title's order
    // replaced it.
    EXPECT_EQ(codes, (QStringList {u"B"_s, u"X"_s, u"A"_s}));
    // The local query is about to be destroyed while the grid lives on, so the grid gets its
    // former data set back.
    grid->SetDataSet(&rows);
}

// However a window wrote its order (inline, on a line of its own, none at all), a sort by a title takes
// its place and the query runs; orders inside brackets or quotes are left alone.
TEST_F(GridHelpersTest, SortByATitleReplacesTheQuerysOwnOrderWhereverItStands)
{
    // The last case holds three traps: an order inside over(...), one inside quotes, and a quoted
    // ')' that would upset a plain count of brackets. Its real order is spread over two lines with
    // extra blanks.
    const struct
    {
        const char* name;
        Sql text;
    } cases[] = {
        {"inline at the end",
            u"select * from (values ('A','Y','1.5',1),('X','N',null,2),('B','Y','2.25',3)) "
            "t(CODE,CHK,AMT,N) ORDER BY CODE"_sql},
        {"no order",
            u"select * from (values ('A','Y','1.5',1),('X','N',null,2),('B','Y','2.25',3)) t(CODE,CHK,AMT,N)"_sql},
        {"a window's order and a quoted one",
            u"select CODE, CHK, AMT, N, row_number() over (order by CODE) R, 'order by N' T from (values "
            "('A','Y','1.5',1),('X','N',null,2),('B','Y','2.25',3)) t(CODE,CHK,AMT,N) where CODE <> ')' "
            "order  by\n  CODE"_sql},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the marks of the previous case before the statement is exchanged.
        grid->MarkSort(nullptr, TSortOrder::None, false);
        rows.Close();
        rows.SetSQL(c.text);
        rows.Open();
        grid->MarkSort(grid->Column(3), TSortOrder::Descending, false);
        ApplyGridSortToQuery(grid);
        ASSERT_TRUE(rows.Active());
        EXPECT_EQ(Codes(), (QStringList {u"B"_s, u"X"_s, u"A"_s}));
        // The title's order stands alone on the last line, whatever form the statement's own order
        // had.
        EXPECT_EQ(rows.SQL().last(), u" ORDER BY N Desc"_s);

        // A second title must replace the first order, which by now the helper itself has written.
        grid->MarkSort(grid->Column(1), TSortOrder::Ascending, false);
        ApplyGridSortToQuery(grid);
        EXPECT_EQ(Codes(), (QStringList {u"A"_s, u"B"_s, u"X"_s}));
        grid->MarkSort(nullptr, TSortOrder::None, false);
        ApplyGridSortToQuery(grid);
        EXPECT_TRUE(rows.Active());
        // With the marks gone the statement must still be valid and bring its three rows; their
        // order is not checked.
        EXPECT_EQ(rows.RecordCount(), 3);
    }
}

TEST_F(GridHelpersTest, SavedLayoutComesBackByFieldNameEvenAfterTheGridChanged)
{
    // Moves N from the end to the front, giving N, CHK, CODE, AMT.
    grid->Column(3)->SetIndex(0); // N first
    grid->ColumnByField(u"AMT"_s)->SetVisible(false);
    grid->ColumnByField(u"CODE"_s)->SetWidth(120);
    grid->ColumnByField(u"CODE"_s)->SetCaption(u"药品编码"_s);
    SaveGridEhLayout(u"TfrmYF_TEST"_s, u"7"_s, grid);
    // Each item reads position, field, visible and width; 64 is the width of a column that was
    // given none.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(LXH000||':'||LZD000||':'||LSFXS0||':'||LKD000, ' ' order by LXH000) "
                             "from XT_XSDBSX where CKMC00='TfrmYF_TEST' and DBMC00='dbgMX' and YGBH00=7"_sql),
        u"0:N:1:64 1:CHK:1:64 2:CODE:1:120 3:AMT:0:64"_s);

    // The same grid as designed gets the stored order, visibility, width and title.
    TDBGridEh same(&form, u"dbgMX"_s);
    // Carries the name dbgMX again, since a layout is found by form name, grid name and operator
    // number.
    same.SetDataSet(&rows);
    for (const char16_t* f : {u"CHK", u"CODE", u"AMT", u"N"})
        same.AddColumn(u"col"_s + QString::fromUtf16(f), QString::fromUtf16(f), QString::fromUtf16(f));
    LoadGridEhLayout(u"TfrmYF_TEST"_s, u"7"_s, &same);
    EXPECT_EQ(Fields(&same), (QStringList {u"N"_s, u"CHK"_s, u"CODE"_s, u"AMT"_s}));
    EXPECT_FALSE(same.ColumnByField(u"AMT"_s)->Visible());
    EXPECT_EQ(same.ColumnByField(u"CODE"_s)->Width(), 120);
    EXPECT_EQ(same.ColumnByField(u"CODE"_s)->Caption(), u"药品编码"_s);
    // The column keeps its object name: the layout moves and restyles columns but does not
    // exchange their identity.
    EXPECT_EQ(same.ColumnByField(u"CODE"_s)->objectName(), u"colCODE"_s);

    // A later version without CHK and with a new column NEW: every column stays on its own field.
    TDBGridEh changed(&form, u"dbgMX"_s);
    changed.SetDataSet(&rows);
    for (const char16_t* f : {u"NEW", u"CODE", u"AMT", u"N"})
        changed.AddColumn(u"col"_s + QString::fromUtf16(f), QString::fromUtf16(f), QString::fromUtf16(f));
    LoadGridEhLayout(u"TfrmYF_TEST"_s, u"7"_s, &changed);
    // Stored order N, CHK, CODE, AMT: the missing CHK is skipped, and NEW, which has no stored
    // place, goes behind the known ones.
    EXPECT_EQ(Fields(&changed), (QStringList {u"N"_s, u"CODE"_s, u"AMT"_s, u"NEW"_s}));
    // Catches a layout applied by position, which would put one column's field on another column's
    // object.
    for (TGridColumn* c : changed.Columns())
        EXPECT_EQ(c->objectName(), u"col"_s + c->FieldName());
    EXPECT_TRUE(changed.ColumnByField(u"NEW"_s)->Visible());

    // Another operator has no layout: the design stays.
    TDBGridEh fresh(&form, u"dbgMX"_s);
    fresh.AddColumn(u"colA"_s, u"CODE"_s, u"A"_s);
    fresh.AddColumn(u"colB"_s, u"N"_s, u"B"_s);
    // Only operator 7 has saved, so for 8 the two columns keep the order in which they were added.
    LoadGridEhLayout(u"TfrmYF_TEST"_s, u"8"_s, &fresh);
    EXPECT_EQ(Fields(&fresh), (QStringList {u"CODE"_s, u"N"_s}));
}

TEST_F(GridHelpersTest, AFailedLayoutSaveWritesNothingAndSaysNothing)
{
    SaveGridEhLayout(u"TfrmYF_TEST"_s, u"7"_s, grid);
    // The refusal comes at AMT, the third of four columns, when part of the new layout has already
    // been written, so the save has to be undone as a whole.
    testDb->Exec(u"create or replace function t_refuse_lzd() returns trigger language plpgsql as $$"
                 " begin if new.LZD000 = 'AMT' then raise exception 'refused'; end if; return new; end $$;"
                 "create trigger t_refuse before insert on XT_XSDBSX for each row execute function t_refuse_lzd()"_sql);
    grid->Column(1)->SetWidth(99);
    SaveGridEhLayout(u"TfrmYF_TEST"_s, u"7"_s, grid);
    testDb->Exec(u"drop trigger t_refuse on XT_XSDBSX"_sql);

    EXPECT_TRUE(prompter.Log().empty());
    // Width 64 and not 99, with one row for CODE: the old rows are neither replaced nor doubled.
    EXPECT_EQ(testDb->Scalar(u"select count(*)||':'||max(LKD000) from XT_XSDBSX where LZD000='CODE'"_sql), u"1:64"_s)
        << "the earlier layout stands";
    EXPECT_EQ(testDb->Scalar(u"select count(*) from XT_XSDBSX"_sql), u"4"_s);
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(GridHelpersTest, UsageLogRowIsWrittenAndClosedWithServerDates)
{
    CurOperatorNo = 7;
    // The apostrophe shows that the value reaches the database without breaking the statement.
    CurComputerName = u"WS'01"_s;
    CurSystemCode = u"YF"_s;
    // A missing process id is stored as a single blank, seen between two bars in the expected
    // text.
    CurProcessId = QString();
    CurIPAddress = u"10.0.0.7"_s;
    form.setWindowTitle(u"门诊发药"_s);
    // Dates and times must come from the database clock, which the test sets to one moment for
    // opening and another for closing.
    testDb->PinClock(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)));
    // The window writes a number the log's sequence handed out.
    testDb->Scalar(u"select setval('sq_xt_cdjcrz_lsh000', 9100)"_sql);
    // "0" inserts the row with the opening date and time; "1" later fills in the closing ones on
    // the row with the same number.
    WriteModuleUsageLog(u"0"_s, &form, u"9001"_s);
    testDb->PinClock(QDateTime(QDate(2024, 3, 6), QTime(17, 0, 1)));
    // The closing date stays null until the window closes; coalesce makes that visible as "-".
    EXPECT_EQ(testDb->Scalar(u"select coalesce(TCRQ00,'-') from XT_CDJCRZ where LSH000=9001"_sql), u"-"_s);
    WriteModuleUsageLog(u"1"_s, &form, u"9001"_s);
    testDb->UnpinClock();

    EXPECT_EQ(testDb->Scalar(u"select YGBH00||'|'||DLJSJ0||'|'||XTDM00||'|'||JCID00||'|'||IP0000||'|'||CDMC00||'|'||"
                             "DLRQ00||' '||DLSJ00||'|'||TCRQ00||' '||TCSJ00 from XT_CDJCRZ where LSH000=9001"_sql),
        u"7|WS'01|YF| |10.0.0.7|门诊发药|20240305 08:09:10|20240306 17:00:01"_s);
    EXPECT_TRUE(prompter.Log().empty());
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(GridHelpersTest, AFailedUsageLogRollsBackAndSaysSo)
{
    testDb->Scalar(u"select setval('sq_xt_cdjcrz_lsh000', 9100)"_sql);
    WriteModuleUsageLog(u"0"_s, &form, u"9002"_s);
    WriteModuleUsageLog(u"0"_s, &form, u"9002"_s); // the number is taken
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.text, u"写日志出错！"_s);
    // The first row was committed by its own call, so undoing the second leaves it in place.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from XT_CDJCRZ"_sql), u"1"_s);
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(GridHelpersTest, FocusFollowsTheWorkstationFile)
{
    QTemporaryDir dir;
    {
        // Lives in its own block so that the file is closed, and its text written out, before the
        // helper reads it.
        QFile ini(dir.filePath(u"yfcksetfocus.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The file maps control names to captions and back, and the GOTO section maps a caption to
        // the next one: edtDrug gives 药品, then 数量, then edtQty.
        ini.write(u"[CAPTION-OBJECT_YPRK]\nedtDrug=药品\n药品=edtDrug\nedtQty=数量\n数量=edtQty\nedtPrice=单价\n"
                  "单价=edtPrice\n[GOTO_YPRK]\n药品=数量\n数量=单价\n单价=换行\n"_s.toUtf8());
    }
    SetHostProgramFolder(dir.path() + u'/');
    auto* drug = new QLineEdit(&form);
    drug->setObjectName(u"edtDrug"_s);
    auto* qty = new QLineEdit(&form);
    // Written in capitals although the file says edtQty: the control must be found whatever the
    // case of its name.
    qty->setObjectName(u"EDTQTY"_s);
    form.show();
    drug->setFocus();

    struct Case
    {
        QString control;
        QString mode;
        QString result;
    };
    // edtPrice leads to 换行, a new line and not a control, and gives "2"; an unknown control gives
    // "0"; a move of the focus gives "1". The moving case stands last so that the focus can be
    // checked after the loop.
    for (const Case& c : {Case {u"edtPrice"_s, u"1"_s, u"2"_s}, Case {u"edtNone"_s, u"1"_s, u"0"_s},
             Case {u"edtDrug"_s, u"2"_s, u"0"_s}, Case {u"edtDrug"_s, u"1"_s, u"1"_s}}) {
        QString result = u"x"_s;
        FocusNextByIniOrder(&form, c.control, QString(), c.mode, result);
        EXPECT_EQ(result, c.result) << c.control.toStdString() << " " << c.mode.toStdString();
    }
    EXPECT_EQ(form.focusWidget(), qty);
    // The folder is a global setting and the temporary directory disappears with this test.
    SetHostProgramFolder(QString());
}

TEST_F(GridHelpersTest, DateRangeGivesTheEarlierOrTheLater)
{
    // The start lies after the end, so returning the pickers in their own order would fail.
    QDateEdit from(QDate(2024, 3, 9)), to(QDate(2024, 2, 28));
    struct Case
    {
        int which;
        QString expected;
    };
    // 0 asks for the earlier date and 1 for the later; another value leaves the result as it was.
    for (const Case& c : {Case {0, u"20240228"_s}, Case {1, u"20240309"_s}, Case {2, u"kept"_s}}) {
        QString result = u"kept"_s;
        GetPickerRangeDate(&from, &to, c.which, result);
        EXPECT_EQ(result, c.expected) << c.which;
    }
}

TEST_F(GridHelpersTest, ComboIsFilledWithTheFirstFieldOfEveryRow)
{
    QComboBox combo;
    combo.addItem(u"old"_s);
    // The last argument puts a blank entry in front. The old entry is dropped, and N serves only
    // to order the rows.
    FillComboFromSql(&combo, u"select CODE, N from (values ('甲',1),('乙',2)) t(CODE,N) order by N"_sql, true);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    EXPECT_EQ(items, (QStringList {u""_s, u"甲"_s, u"乙"_s}));
}

} // namespace
