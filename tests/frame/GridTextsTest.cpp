// What grids show of codes and how wide their columns open, and the busy cursor of a slow statement.

#include "DbSuite.h"
#include "uDLLDM.h"
#include "uGridHelpers.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

class GridTextsTest : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        connection->Rollback();
        dm = std::make_unique<TDLLDM>(connection);
        testDb->Exec(u"delete from XT_XSDBSX"_sql);
        form.resize(800, 400);
    }
    void TearDown() override
    {
        dm.reset();
        DbSuite::TearDown();
    }
    // A grid over the rows, a column per field with a narrow design width.
    TDBGridEh* Grid(Query& rows, const QStringList& fields, const QString& name = u"dbgTexts"_s)
    {
        auto* grid = new TDBGridEh(&form, name);
        grid->setGeometry(0, 0, 700, 300);
        grid->SetDataSet(&rows);
        for (const QString& f : fields)
            grid->AddColumn(u"col"_s + f, f, f, 30);
        return grid;
    }
    static QString Text(TDataGrid* grid, int row, const QString& field)
    {
        return grid->model()->index(row, grid->ColumnIndexOfField(field)).data(Qt::DisplayRole).toString();
    }
    QWidget form;
    std::unique_ptr<TDLLDM> dm;
};

TEST_F(GridTextsTest, CodesAndDatesReadByTheirMeaning)
{
    struct Case
    {
        QString field, stored, shown;
    };
    const QList<Case> cases {
        {u"XB0000"_s, u"1"_s, u"男"_s},
        {u"XB0000"_s, u"2"_s, u"女"_s},
        {u"XB0000"_s, u"男"_s, u"男"_s},
        {u"YBLB00"_s, u"4"_s, u"甲类"_s},
        {u"YBLB00"_s, u"7"_s, u"非医保"_s},
        {u"YBLB00"_s, u"X"_s, u"X"_s},
        {u"SRRQ00"_s, u"20261213"_s, u"2026-12-13"_s},
        {u"FYRQ00"_s, u"20991231"_s, QString()},
        {u"FYRQ00"_s, u"20261213"_s, u"2026-12-13"_s},
        {u"CFLSH0"_s, u"20261213"_s, u"20261213"_s},
        // Dates with their times, in whichever order the statement joined them, read in the one style.
        {u"FYRQSJ"_s, u"20261214 08:30:00"_s, u"2026-12-14 08:30:00"_s},
        {u"FYRQSJ"_s, u"08:30:00 20261214"_s, u"2026-12-14 08:30:00"_s},
        {u"TJRQSJ"_s, u" "_s, u" "_s},
        {u"JSRQ00"_s, u"08:30:00 20261214"_s, u"2026-12-14 08:30:00"_s},
        {u"RKRQ00"_s, u"20261214 08:30:00"_s, u"2026-12-14 08:30:00"_s},
        {u"YPSXRQ"_s, u"20281231"_s, u"2028-12-31"_s},
        {u"QRRQSJ"_s, u"2026-12-14 08:30:00"_s, u"2026-12-14 08:30:00"_s},
        {u"LSDJ00"_s, u"12"_s, u"12.0000"_s},
        {u"LSDJ00"_s, u"0.125"_s, u"0.1250"_s},
    };
    const QList<Sql> fields {u"XB0000"_sql, u"YBLB00"_sql, u"SRRQ00"_sql, u"FYRQ00"_sql, u"CFLSH0"_sql, u"LSDJ00"_sql,
        u"FYRQSJ"_sql, u"TJRQSJ"_sql, u"JSRQ00"_sql, u"RKRQ00"_sql, u"YPSXRQ"_sql, u"QRRQSJ"_sql};
    for (const Case& c : cases) {
        // One row with the value under the case's field name; prices as numbers, as the tables keep them.
        const Sql type = c.field == u"LSDJ00"_s ? u"numeric"_sql : u"varchar"_sql;
        Query row(u"select cast(:V as "_sql + type + u") "_sql + Sql::Identifier(c.field, fields), connection);
        row.ParamByName(u"V"_s).SetAsString(c.stored);
        row.Open();
        auto* grid = new TDBGridEh(&form, u"dbgOne"_s);
        grid->SetDataSet(&row);
        grid->AddColumn(u"colOne"_s, c.field, c.field);
        DecodeGridTexts(grid);
        EXPECT_EQ(Text(grid, 0, c.field), c.shown) << c.field.toStdString() << " " << c.stored.toStdString();
        delete grid;
    }
}

TEST_F(GridTextsTest, ColumnsOpenWideEnoughForTheirTextsUnlessTheOperatorSavedWidths)
{
    Query rows(
        u"select * from (values ('WB20001231000001','1'),('MZ0000060001','2')) t(CFLSH0,XB0000)"_sql, connection);
    TDBGridEh* grid = Grid(rows, {u"CFLSH0"_s, u"XB0000"_s});
    DecodeGridTexts(grid);
    FitGridColumnsWhenLoaded(grid);
    rows.Open();
    const QFontMetrics metrics(grid->font());
    EXPECT_GE(grid->ColumnByField(u"CFLSH0"_s)->Width(), metrics.horizontalAdvance(u"WB20001231000001"_s));
    EXPECT_LT(grid->ColumnByField(u"XB0000"_s)->Width(), grid->ColumnByField(u"CFLSH0"_s)->Width());

    // The operator's own width stays, however long the texts.
    SaveGridEhLayout(u"TfrmYF_TEXTS"_s, u"7"_s, grid);
    testDb->Exec(u"update XT_XSDBSX set LKD000 = '40' where LZD000 = 'CFLSH0'"_sql);
    rows.Close();
    TDBGridEh* saved = Grid(rows, {u"CFLSH0"_s, u"XB0000"_s}, u"dbgTexts"_s);
    FitGridColumnsWhenLoaded(saved);
    LoadGridEhLayout(u"TfrmYF_TEXTS"_s, u"7"_s, saved);
    rows.Open();
    EXPECT_EQ(saved->ColumnByField(u"CFLSH0"_s)->Width(), 40);
}

// A column opens to its widest text whatever the order and repetition of the texts down the list, a text
// shared with another column counting for each, and never wider than the limit.
TEST_F(GridTextsTest, ColumnsOpenToTheirWidestTextUpToTheLimit)
{
    Query rows(u"select * from (values ('1', '1', '门诊西药房门诊西药房门诊西药房门诊西药房', '1'),"
               "  ('WB20001231000001', '1', '1', '1'), ('22', 'WB20001231000001', '1', '1'),"
               "  ('1', '1', '1', '1')) t(A, B, C, D)"_sql,
        connection);
    TDBGridEh* grid = Grid(rows, {u"A"_s, u"B"_s, u"C"_s, u"D"_s});
    rows.Open();
    constexpr int limit = 150;
    FitGridColumnsToContent(grid, limit);
    const QFontMetrics cells(grid->font());
    const QFontMetrics titles(grid->horizontalHeader()->font());
    const int longest = cells.horizontalAdvance(u"WB20001231000001"_s) + 12;
    ASSERT_LT(longest, limit);
    ASSERT_GT(cells.horizontalAdvance(u"门诊西药房门诊西药房门诊西药房门诊西药房"_s) + 12, limit);
    struct Case
    {
        QString field;
        int width;
    };
    const QList<Case> cases {
        {u"A"_s, longest},
        {u"B"_s, longest},
        {u"C"_s, limit},
        {u"D"_s, std::max({30, cells.horizontalAdvance(u"1"_s) + 12, titles.horizontalAdvance(u"D"_s) + 12})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid->ColumnByField(c.field)->Width(), c.width) << c.field.toStdString();
        // The widths reach the header the grid shows, not only the columns.
        EXPECT_EQ(grid->horizontalHeader()->sectionSize(grid->ColumnIndexOfField(c.field)), c.width)
            << c.field.toStdString();
    }
}

// A long list opens its columns as wide as laying out each text of the rows a window shows would, though
// past the first texts of a column a text takes the width of one of its shape (digits for digits,
// ideographs for ideographs) where the face allows: the widest text comes late (past the first texts laid
// out, within the first screen) and in a shape of its own, and digits of unlike widths in one face ('1'
// against '0') must not pass for each other.
TEST_F(GridTextsTest, ALongListOpensItsColumnsAsWideAsEachTextLaidOut)
{
    Query rows(u"select 'MZ' || (202612140000 + i * 7919 % 100000) * case when i = 12 then 100 else 1 end A,"
               "  lpad((i * 7 % 24)::text, 2, '0') || ':' || lpad((i * 13 % 60)::text, 2, '0') B,"
               "  substr('刘陈杨张王李赵周吴郑', i % 10 + 1, 1) || substr('一二三四五六七八九十', i * 7 % 10 + 1, 1)"
               "    || case when i = 20 then '欧阳明月' when i % 3 = 0 then '明' else '' end C,"
               "  case when i = 24 then '0000' else '1111' end D,"
               "  case when i = 16 then '8888' else (i * 131 % 1000)::text || '天' end E"
               " from generate_series(1, 160) i order by i"_sql,
        connection);
    const QStringList fields {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
    TDBGridEh* grid = Grid(rows, fields);
    rows.Open();
    FitGridColumnsToContent(grid, 1000);
    const QFontMetrics cells(grid->font());
    for (const QString& field : fields) {
        int widest = QFontMetrics(grid->horizontalHeader()->font()).horizontalAdvance(field);
        for (int row = 0; row < 160; ++row)
            widest = std::max(widest, cells.horizontalAdvance(Text(grid, row, field)));
        EXPECT_EQ(grid->ColumnByField(field)->Width(), std::max(30, widest + 12)) << field.toStdString();
    }
}

// A list longer than any window shows opens its columns to the texts of the rows a window can show, each
// as wide as laying it out gives; a text far below them (150 rows down: past any screen) widens nothing.
TEST_F(GridTextsTest, ALongListOpensItsColumnsToTheRowsAWindowCanShow)
{
    Query rows(u"select case when i = 150 then 'WB20001231000001WB20001231000001' when i = 7 then 'MZ000006000101'"
               "  else 'A' || i end A from generate_series(1, 500) i order by i"_sql,
        connection);
    TDBGridEh* grid = Grid(rows, {u"A"_s});
    form.resize(1280, 800);
    grid->setGeometry(0, 0, 1200, 780);
    form.show();
    rows.Open();
    FitGridColumnsToContent(grid, 1000);

    const QFontMetrics cells(grid->font());
    const int shown = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize() + 1;
    ASSERT_GT(shown, 7);
    int widest = QFontMetrics(grid->horizontalHeader()->font()).horizontalAdvance(u"A"_s);
    for (int row = 0; row < shown; ++row)
        widest = std::max(widest, cells.horizontalAdvance(Text(grid, row, u"A"_s)));
    EXPECT_EQ(widest, cells.horizontalAdvance(u"MZ000006000101"_s));
    EXPECT_EQ(grid->ColumnByField(u"A"_s)->Width(), widest + 12);
}

// A window opened again in the same program lists the same names and numbers: its columns open as the first
// window's did, in the font each has.
TEST_F(GridTextsTest, AWindowOpenedAgainOpensItsColumnsAsTheFirstDid)
{
    Query rows(u"select * from (values ('WB20001231000001', '门诊西药房'), ('22', '1')) t(A, B)"_sql, connection);
    rows.Open();
    for (const int scale : {1, 1, 2}) {
        SCOPED_TRACE(scale);
        TDBGridEh* grid = Grid(rows, {u"A"_s, u"B"_s}, u"dbgAgain"_s);
        if (scale > 1) {
            QFont larger = grid->font();
            larger.setPointSize(larger.pointSize() * scale);
            grid->setFont(larger);
        }
        FitGridColumnsToContent(grid);
        const QFontMetrics cells(grid->font());
        const QList<int> widths {grid->Column(0)->Width(), grid->Column(1)->Width()};
        const QList<int> laidOut {
            cells.horizontalAdvance(u"WB20001231000001"_s) + 12, cells.horizontalAdvance(u"门诊西药房"_s) + 12};
        EXPECT_EQ(widths, laidOut);
        delete grid;
    }
}

// A grid fitted again, its texts known from the last fit, opens its columns as a first fit would: in the
// font it has now, and to the texts it lists now.
TEST_F(GridTextsTest, ARefittedGridMeasuresItsTextsInItsPresentFont)
{
    Query rows(u"select * from (values ('WB20001231000001', '门诊西药房'), ('22', '1')) t(A, B)"_sql, connection);
    TDBGridEh* grid = Grid(rows, {u"A"_s, u"B"_s});
    rows.Open();
    const auto expected = [grid](const QString& a, const QString& b) {
        const QFontMetrics cells(grid->font());
        return QList<int> {cells.horizontalAdvance(a) + 12, cells.horizontalAdvance(b) + 12};
    };
    const auto fitted = [grid] {
        // Columns only widen when fitted: start each fit from narrow columns.
        grid->Column(0)->SetWidth(30);
        grid->Column(1)->SetWidth(30);
        FitGridColumnsToContent(grid);
        return QList<int> {grid->Column(0)->Width(), grid->Column(1)->Width()};
    };
    EXPECT_EQ(fitted(), expected(u"WB20001231000001"_s, u"门诊西药房"_s));
    QFont larger = grid->font();
    larger.setPointSize(larger.pointSize() * 2);
    grid->setFont(larger);
    EXPECT_EQ(fitted(), expected(u"WB20001231000001"_s, u"门诊西药房"_s)) << "the larger font";
    rows.Close();
    rows.SetSQL(u"select * from (values ('22', '1'), ('WB2000', '门诊')) t(A, B)"_sql);
    rows.Open();
    EXPECT_EQ(fitted(), expected(u"WB2000"_s, u"门诊"_s)) << "the new list";
}

TEST_F(GridTextsTest, TwoLevelTitlesMakeOneBandPerRunOfNeighbouringColumns)
{
    Query rows(u"select 1 A, 2 B, 3 C, 4 D, 5 E, 6 F"_sql, connection);
    rows.Open();
    auto* grid = new TDBGridEh(&form, u"dbgBands"_s);
    grid->SetDataSet(&rows);
    grid->AddColumn(u"colA"_s, u"A"_s, u"编码"_s);
    grid->AddColumn(u"colB"_s, u"B"_s, u"每次剂量|数量"_s);
    grid->AddColumn(u"colC"_s, u"C"_s, u"每次剂量|单位"_s);
    grid->AddColumn(u"colD"_s, u"D"_s, u"持续用药|数量"_s);
    grid->AddColumn(u"colE"_s, u"E"_s, u"持续用药|单位"_s);
    grid->AddColumn(u"colF"_s, u"F"_s, u"每次剂量|备注"_s);
    DrawTitleBandsOnce(grid);
    form.show();

    const auto spans = [grid] {
        QStringList out;
        for (const TTitleBand& b : TitleBands(grid))
            out << b.title + u':' + QString::number(b.firstColumn) + u'-' + QString::number(b.lastColumn);
        return out;
    };
    EXPECT_EQ(spans(), (QStringList {u"每次剂量:1-2"_s, u"持续用药:3-4"_s, u"每次剂量:5-5"_s}));
    EXPECT_GE(grid->horizontalHeader()->height(), 2 * grid->horizontalHeader()->fontMetrics().height());

    // A hidden column between two of a band does not split it; a shown one of another band does.
    grid->Column(3)->SetVisible(false);
    grid->Column(4)->SetVisible(false);
    EXPECT_EQ(spans(), (QStringList {u"每次剂量:1-5"_s}));
    grid->Column(4)->SetVisible(true);
    EXPECT_EQ(spans(), (QStringList {u"每次剂量:1-2"_s, u"持续用药:4-4"_s, u"每次剂量:5-5"_s}));
}

TEST_F(GridTextsTest, ASlowStatementShowsTheBusyCursorUntilItsAnswerIsIn)
{
    ASSERT_TRUE(Database::SlowWaitHook()) << "the frame shows the busy cursor";
    const auto frameHook = Database::SlowWaitHook();
    struct Seen
    {
        bool waiting;
        bool busyCursor;
    };
    QList<Seen> seen;
    Database::SetSlowWaitHook([&](bool waiting) {
        frameHook(waiting);
        const QCursor* cursor = QGuiApplication::overrideCursor();
        seen << Seen {waiting, cursor && cursor->shape() == Qt::WaitCursor};
    });
    struct Case
    {
        const char* name;
        Sql sql;
        bool inTransaction;
        int calls;
    };
    const QList<Case> cases {
        {"a quick read", u"select 1"_sql, false, 0},
        {"a slow read", u"select pg_sleep(0.45)"_sql, false, 2},
        {"a slow statement in a transaction", u"select pg_sleep(0.45)"_sql, true, 2},
        {"a quick statement in a transaction", u"select 1"_sql, true, 0},
    };
    for (const Case& c : cases) {
        seen.clear();
        if (c.inTransaction)
            connection->StartTransaction();
        Query q(c.sql, connection);
        q.Open();
        if (c.inTransaction)
            connection->Rollback();
        ASSERT_EQ(seen.size(), c.calls) << c.name;
        if (c.calls == 2) {
            EXPECT_TRUE(seen[0].waiting && seen[0].busyCursor) << c.name;
            EXPECT_TRUE(!seen[1].waiting && !seen[1].busyCursor) << c.name;
        }
    }
    Database::SetSlowWaitHook(frameHook);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
