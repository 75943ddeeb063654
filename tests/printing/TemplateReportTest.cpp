/*
 * Drives template printing end to end against the test database and reads back what came out. A
 * test that needs a template stores it through the fixture's Header, Label, Grid and Col, replaces
 * the print target or the preview shower with a lambda, and calls a print function with SQL and a
 * mode. Mode "1" asks the print target for a paint device, mode "0" hands the recorded pages to
 * the preview shower. The lambdas write into locals captured by reference, so they must not be
 * called once their test has ended.
 */
#include "TemplateFixture.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

class TemplateReportTest : public TemplateSuite
{
};

TEST_F(TemplateReportTest, InvalidTemplateIdShowsWhyAndPrintsNothing)
{
    int printed = 0;
    SetTemplatePrintTarget([&printed]() -> std::unique_ptr<QPagedPaintDevice> {
        ++printed;
        return nullptr;
    });
    for (const QString& id : {u""_s, u"abc"_s, u"0"_s}) {
        prompter.Reset();
        EXPECT_FALSE(PrintTemplateReport(u"select 1 A from dual"_sql, u"1"_s, id));
        ASSERT_EQ(prompter.Log().size(), 1u) << id.toStdString();
        EXPECT_EQ(prompter.Log()[0].request.text, u"自定义报表的模板ID设置有错，请与系统管理员联系！"_s);
    }
    prompter.Reset();
    // 4711 is a number above zero, so it gets past the id check and fails at the lookup; the
    // message then names the id, unlike the fixed text above.
    EXPECT_FALSE(PrintTemplateReport(u"select 1 A from dual"_sql, u"1"_s, u"4711"_s)); // no such template
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_TRUE(prompter.Log()[0].request.text.contains(u"4711"_s));
    EXPECT_EQ(printed, 0);
}

TEST_F(TemplateReportTest, ModeOnePrintsAPdfOfTheRecordedPagesAndNotifiesOnce)
{
    Header({}, 0, 0, 0, 1);
    Label(1, {}, u"NAME"_s, 100, 100);
    Label(2, u"固定"_s, {}, 100, 200, true);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"slip.pdf"_s);
    SetTemplatePrintTarget(
        [&file]() -> std::unique_ptr<QPagedPaintDevice> { return std::make_unique<QPdfWriter>(file); });
    int after = 0;
    // ADD_FAILURE marks the test failed without leaving it, so a wrongly shown window is reported
    // and the PDF checks still run.
    SetTemplatePreviewShower([](const TTplPageRecorder&, const TPrintTemplate&, const TplAfterPrint&) {
        ADD_FAILURE() << "mode 1 shows no window";
    });
    ASSERT_TRUE(PrintTemplateReport(
        u"select 'N' || g NAME from generate_series(1, 3) g"_sql, u"1"_s, QString::number(kId), [&after] { ++after; }));
    EXPECT_EQ(after, 1);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // A page object's name is followed by a line break or a blank. Matching that character keeps
    // the page tree node, /Type /Pages, out of the count, which would otherwise be 4 for three
    // records.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 3) << "pages in the PDF";
}

TEST_F(TemplateReportTest, QuotedValueAndWritingTemplateLeaveTheDatabaseAsItWas)
{
    // Emptied and refilled with one row, so a count of 1 later on means that neither the
    // template's SQL nor the bound value has deleted anything.
    testDb->Exec(u"create table if not exists tpl_canary (n integer); delete from tpl_canary;"
                 " insert into tpl_canary values (1)"_sql);
    // The template's own SQL is a delete. Loading has to refuse it, both directly through Load and
    // inside PrintTemplateReport, which also tells the user.
    Header(u"delete from tpl_canary"_s);
    Label(1, {}, u"N"_s);
    int printed = 0;
    SetTemplatePrintTarget([&printed]() -> std::unique_ptr<QPagedPaintDevice> {
        ++printed;
        return nullptr;
    });
    TPrintTemplate tpl;
    EXPECT_FALSE(tpl.Load(u"T"_s, kId));
    EXPECT_FALSE(PrintTemplateReport(u"select 1 N from dual"_sql, u"1"_s, QString::number(kId)));
    ASSERT_FALSE(prompter.Log().empty());
    EXPECT_TRUE(prompter.Log().back().request.text.contains(u"测试模板"_s));
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from tpl_canary"_sql), u"1"_s);

    // A value with a quote as a bound parameter of the caller's SQL.
    testDb->Exec(u"update t_ctltemp set F_Sql = null, F_DataSrc = 1 where f_sysid = 'T'"_sql);
    std::vector<QStringList> shown;
    SetTemplatePreviewShower([&shown](const TTplPageRecorder& pages, const TPrintTemplate&, const TplAfterPrint&) {
        shown.push_back(Texts(pages, 0));
    });
    // The value closes a quote and carries a delete. Bound to :V it stays one piece of text, the
    // select returns the single canary row, and the label bound to N draws 1; no label shows
    // column T.
    ASSERT_TRUE(PrintTemplateReport(u"select n, cast(:V as varchar2(40)) T from tpl_canary"_sql, u"0"_s,
        QString::number(kId), {}, {}, {{u"V"_s, u"a'; delete from tpl_canary; --"_s}}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QStringList {u"1"_s});
    EXPECT_EQ(testDb->Scalar(u"select count(*) from tpl_canary"_sql), u"1"_s);
}

TEST_F(TemplateReportTest, EmptyRunPrintsNothing)
{
    Header({}, 0, 0, 0, 1);
    Label(1, {}, u"NAME"_s);
    int printed = 0;
    SetTemplatePrintTarget([&printed]() -> std::unique_ptr<QPagedPaintDevice> {
        ++printed;
        return nullptr;
    });
    EXPECT_FALSE(PrintTemplateReport(u"select 'x' NAME from dual where 1 = 0"_sql, u"1"_s, QString::number(kId)));
    EXPECT_EQ(printed, 0);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"没有内容可以打印！"_s);
}

TEST_F(TemplateReportTest, ModelZeroGivesEachRecordItsOwnPageAndAnInvisibleGridDrawsNothing)
{
    Header({}, 0, 0, 0, 1);
    Label(1, {}, u"NAME"_s);
    std::vector<std::vector<QStringList>> runs;
    SetTemplatePreviewShower([&runs](const TTplPageRecorder& pages, const TPrintTemplate&, const TplAfterPrint&) {
        runs.emplace_back();
        for (int i = 0; i < pages.PageCount(); ++i) {
            runs.back().push_back(Texts(pages, i));
        }
    });
    const Sql three = u"select 'N' || g NAME from generate_series(1, 3) g"_sql;
    ASSERT_TRUE(PrintTemplateReport(three, u"0"_s, QString::number(kId)));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (std::vector<QStringList> {{u"N1"_s}, {u"N2"_s}, {u"N3"_s}}));

    GridSpec g;
    // With the grid switched off, three master rows and their detail rows count as nothing to
    // print, though the label alone could have filled pages.
    g.visible = u"0"_s;
    Grid(g);
    Col(0, u"名称"_s, u"NAME"_s);
    EXPECT_FALSE(PrintTemplateReportMasterDetail(three, three, u"0"_s, QString::number(kId)));
    EXPECT_EQ(runs.size(), 1u); // not even the labels: nothing to show
    ASSERT_FALSE(prompter.Log().empty());
    EXPECT_EQ(prompter.Log().back().request.text, u"没有内容可以打印！"_s);
}

// Each master row's pages are numbered among themselves, and so are they counted: a one-page slip reads 共1页 in a
// run of five pages.
TEST_F(TemplateReportTest, LocalMasterDetailRunBindsEachMasterRowAndRestartsPageNumbers)
{
    Header({}, 0, 0, 0, 1);
    Label(1, {}, u"XT_PAGE"_s, 100, 50);
    Label(2, {}, u"XT_TOTALPAGE"_s, 600, 50);
    GridSpec g;
    g.height = 140; // two rows of 40 under the header
    Grid(g);
    Col(0, u"编号"_s, u"ID"_s);
    std::vector<QStringList> pages;
    SetTemplatePreviewShower([&pages](const TTplPageRecorder& p, const TPrintTemplate&, const TplAfterPrint&) {
        for (int i = 0; i < p.PageCount(); ++i) {
            pages.push_back(Texts(p, i));
        }
    });
    TplMasterDetailRun run;
    // N comes out as 3, 1 and 4, and the detail query yields that many rows. At two rows a page
    // the slips take 2, 1 and 2 pages, which makes the 5 expected below.
    run.MasterSql = u"select case g when 1 then 3 when 2 then 1 else 4 end N from generate_series(1, 3) g"_sql;
    run.DetailSql = u"select g ID from generate_series(1, :N) g"_sql;
    // Called with the master query standing on the current row; the map it returns is bound to :N
    // of the detail SQL.
    run.DetailParamsFor = [](Query& master) { return QVariantMap {{u"N"_s, master.FieldByName(u"N"_s).AsInteger()}}; };
    run.Mode = u"0"_s;
    run.TemplateId = QString::number(kId);
    run.RestartPageNumbers = true;
    ASSERT_TRUE(PrintMasterDetailTemplate(run));
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_EQ(pages[0], (QStringList {u"第1页"_s, u"共2页"_s, u"编号"_s, u"1"_s, u"2"_s}));
    EXPECT_EQ(pages[1], (QStringList {u"第2页"_s, u"共2页"_s, u"编号"_s, u"3"_s}));
    EXPECT_EQ(pages[2], (QStringList {u"第1页"_s, u"共1页"_s, u"编号"_s, u"1"_s}));
    EXPECT_EQ(pages[3], (QStringList {u"第1页"_s, u"共2页"_s, u"编号"_s, u"1"_s, u"2"_s}));
    EXPECT_EQ(pages[4], (QStringList {u"第2页"_s, u"共2页"_s, u"编号"_s, u"3"_s, u"4"_s}));

    prompter.Reset();
    run.MasterSql = u"select 1 N from dual where 1 = 0"_sql;
    pages.clear();
    EXPECT_FALSE(PrintMasterDetailTemplate(run));
    EXPECT_TRUE(pages.empty());
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"没有内容可以打印！"_s);
}

TEST_F(TemplateReportTest, PagesRenderOntoAnImage)
{
    Header({}, 0, 0, 0, 1);
    Label(1, {}, u"NAME"_s, 100, 100);
    std::unique_ptr<TTplPageRecorder> kept;
    SetTemplatePreviewShower([&kept](const TTplPageRecorder& p, const TPrintTemplate&, const TplAfterPrint&) {
        // Copied because the pages are drawn after the callback has returned.
        kept = std::make_unique<TTplPageRecorder>(p);
    });
    ASSERT_TRUE(PrintTemplateReport(u"select '药品' NAME from dual"_sql, u"0"_s, QString::number(kId)));
    ASSERT_TRUE(kept);
    QImage image(1050, 1485, QImage::Format_RGB32); // half a pixel per 0.1 mm
    image.fill(Qt::white);
    QPainter painter(&image);
    // The target rectangle is the whole image, so a label placed at 100, 100 lands at pixel 50,
    // 50, where the first dark count begins.
    RenderTplPage(*kept, 0, painter, QRectF(0, 0, 1050, 1485));
    painter.end();
    auto darkIn = [&image](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                // The comparison adds 1 or 0. The limit of 200 also counts many grey edge pixels
                // of smoothed text, while the white background is 255.
                n += qGray(image.pixel(x, y)) < 200;
            }
        }
        return n;
    };
    EXPECT_GT(darkIn(QRect(50, 50, 200, 30)), 20); // the label's text, 10 mm from the top-left corner
    EXPECT_EQ(darkIn(QRect(300, 300, 600, 1000)), 0);
}
