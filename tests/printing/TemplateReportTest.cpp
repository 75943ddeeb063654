#include "TemplateFixture.h"

#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>

class TemplateReportTest : public TemplateSuite { };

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
    SetTemplatePrintTarget([&file]() -> std::unique_ptr<QPagedPaintDevice> {
        return std::make_unique<QPdfWriter>(file);
    });
    int after = 0;
    SetTemplatePreviewShower([](const TTplPageRecorder&, const TPrintTemplate&, const TplAfterPrint&) {
        ADD_FAILURE() << "mode 1 shows no window";
    });
    ASSERT_TRUE(PrintTemplateReport(
        u"select 'N' || g NAME from generate_series(1, 3) g"_sql, u"1"_s, QString::number(kId), [&after] { ++after; }));
    EXPECT_EQ(after, 1);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 3) << "pages in the PDF";
}

TEST_F(TemplateReportTest, QuotedValueAndWritingTemplateLeaveTheDatabaseAsItWas)
{
    testDb->Exec(u"create table if not exists tpl_canary (n integer); delete from tpl_canary;"
                 " insert into tpl_canary values (1)"_sql);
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
