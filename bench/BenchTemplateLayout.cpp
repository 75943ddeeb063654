// Laying out a 2,000-row, 10-column print template against fetching the same rows through the data
// layer, side by side in one run (goal: layout / fetch <= 2).
// Usage: yf_bench_template "dbname=... host=..." [rounds]. Needs the template tables (db/load); writes
// its own template under the system id 'BENCH' and removes it at the end.

#include "Database.h"
#include "Unit_TplLayout.h"

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// Reads the clock at the moment of the call, so callers store the result before doing any further
// work that should stay out of the figure.
double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Every value derives from g, so each run handles the same 2,000 rows. For g = 30, C3 is 30 % 30 +
// 1 = 1 and C5 is 12.34; C9 is null on every fourth row, 500 in all, so empty cells are covered
// too.
const Sql kRows = u"select g C0, 'drug name ' || g C1, '0.25g*24' C2, g % 30 + 1 C3, 12.3456 + g % 100 C4,"
                  " round((g % 30 + 1) * 12.34, 2) C5, '盒' C6, 'CF' || lpad(g::text, 10, '0') C7, '20240305' C8,"
                  " case when g % 4 = 0 then null else 'note ' || g end C9 from generate_series(1, 2000) g"_sql;

// Deleting before inserting lets a run start over rows left by one that stopped early: the exits
// in Fetch and Layout skip the deletes at the end of main.
void Setup(Database& db)
{
    db.Execute(u"delete from t_ctltemp where f_sysid = 'BENCH'"_sql);
    db.Execute(u"delete from t_CtlGrid where f_sysid = 'BENCH'"_sql);
    db.Execute(u"delete from t_CtlGridCol where f_sysid = 'BENCH'"_sql);
    db.Execute(u"insert into t_ctltemp (f_sysid, f_tempid, F_NameCn, F_Width, F_Height, F_DataSrc, F_Model)"
               " values ('BENCH', 1, 'bench', 2100, 2970, 1, 0)"_sql);
    db.Execute(u"insert into t_CtlGrid (f_sysid, f_tempid, F_Sequence, F_NameEG, F_Visual, F_Left, F_Top, F_Width,"
               " F_Height, F_FixHeight, F_DetailHeight, F_FixRows, F_FontName1, F_FontSize1, F_FontName2, F_FontSize2,"
               " F_PrintHeader, F_PrintDetail, F_PrintVLine, F_PrintHLine, F_Interval, F_BorderStyle)"
               " values ('BENCH', 1, 1, 'g', '1', 100, 100, 1900, 2700, 60, 50, 1, '宋体', 10, '宋体', 9,"
               " '1', '1', '1', '1', 0, 1)"_sql);
    // F_ColField has to match the aliases C0 to C9 of kRows. Ten columns of 185 take 1850 of the
    // grid's 1900 width. Only column 5 gets data type 2 and only column 0 a footer text.
    for (int c = 0; c < 10; ++c) {
        db.Execute(u"insert into t_CtlGridCol (f_sysid, f_tempid, F_Sequence, F_ColID, F_ColCaption, F_ColField,"
                   " F_ColAlign, F_ColWidth, F_ColPageType, F_ColDataType, F_ColDataName, F_ColVisual, F_ColPrint)"
                   " values ('BENCH', 1, 1, :ID, :CAP, :FIELD, 0, 185, 2, :DT, :FOOT, '1', '1')"_sql,
            {{u"ID"_s, c}, {u"CAP"_s, QVariant(u"列|C"_s + QString::number(c))},
                {u"FIELD"_s, QVariant(u"C"_s + QString::number(c))}, {u"DT"_s, c == 5 ? 2 : 0},
                {u"FOOT"_s, c == 0 ? u"小计|合计"_s : QString()}});
    }
    db.Execute(u"COMMIT"_sql);
}

// The time covers creating the query, opening it and turning each field of each row into text.
// Summing the lengths uses every string, and a sum of 0 ends the run instead of giving a
// meaningless ratio.
double Fetch(Database& db)
{
    const auto t = Clock::now();
    Query q(kRows, &db);
    q.Open();
    int n = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        for (int c = 0; c < q.FieldCount(); ++c) {
            n += int(q.Fields(c).AsString().size());
        }
    }
    const double ms = Ms(t);
    if (n == 0) {
        std::fprintf(stderr, "no rows fetched\n");
        std::exit(1);
    }
    return ms;
}

// The template is loaded and its rows fetched before the clock starts: this is the layout alone.
double Layout(Database& db, int& pages)
{
    Query q(kRows, &db);
    q.Open();
    TPrintTemplate tpl(&db);
    if (!tpl.Load(u"BENCH"_s, 1)) {
        std::fprintf(stderr, "template not loaded: %s\n", qPrintable(tpl.LastError));
        std::exit(1);
    }
    // The template only points at q, which is declared before it and so outlives it; the pointer
    // is cleared again before returning.
    tpl.GridData = &q;
    q.First();
    // Building the recorder and the layout object counts as layout time; reading the page count
    // does not.
    const auto t = Clock::now();
    TTplPageRecorder recorder;
    TTplLayout layout(tpl, recorder);
    layout.RenderOnce();
    const double ms = Ms(t);
    pages = recorder.PageCount();
    tpl.GridData = nullptr;
    return ms;
}

struct Spread
{
    double median, min, max;
};

// Takes a copy, so the caller's order survives the sort. The vector must not be empty. An even
// count gives the upper middle value: of 4 rounds, index 2, the third smallest.
Spread Of(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication, which picks its platform plugin when constructed; a value
    // already set is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CONNINFO [rounds]\n", argv[0]);
        return 2;
    }
    // atoi returns 0 for text that is not a number, so such an argument means one round, and Of
    // never gets an empty vector.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::unique_ptr<Database> db = Database::Open(QString::fromUtf8(argv[1]));
    Setup(*db);
    int pages = 0;
    const double coldFetch = Fetch(*db); // warms the server and the connection
    const double coldLayout = Layout(*db, pages); // warms the fonts and the op lists
    std::vector<double> fetch, layout;
    for (int i = 0; i < rounds; ++i) {
        // The order alternates so that neither side always runs second on what the other has just
        // warmed; with 5 rounds, fetch goes first in three and layout in two.
        if (i % 2 == 0) {
            fetch.push_back(Fetch(*db));
            layout.push_back(Layout(*db, pages));
        } else {
            layout.push_back(Layout(*db, pages));
            fetch.push_back(Fetch(*db));
        }
    }
    const Spread f = Of(fetch), l = Of(layout);
    std::printf("template layout, 2000 rows x 10 columns, %d pages: median (min-max) of %d rounds\n", pages, rounds);
    std::printf("  fetch through the data layer: %8.1f ms (%.1f-%.1f)\n", f.median, f.min, f.max);
    std::printf("  layout of the fetched rows:   %8.1f ms (%.1f-%.1f)\n", l.median, l.min, l.max);
    // This divides the two medians; it is not the median of the per-round ratios.
    std::printf("  ratio layout / fetch:         %8.2f  (goal <= 2.00)\n", l.median / f.median);
    std::printf("  first round of the process:   fetch %.1f ms, layout %.1f ms (fonts and op lists cold)\n", coldFetch,
        coldLayout);
    db->Execute(u"delete from t_ctltemp where f_sysid = 'BENCH'"_sql);
    db->Execute(u"delete from t_CtlGrid where f_sysid = 'BENCH'"_sql);
    db->Execute(u"delete from t_CtlGridCol where f_sysid = 'BENCH'"_sql);
    db->Execute(u"COMMIT"_sql);
    return 0;
}
