// Print mode "6" through the real template engine: the prescription views in the database, a template in
// the template tables, the pages the engine lays out.

#include "PrintSuite.h"
#include "SlipBuilders.h"
#include "TestDatabase.h"
#include "Unit_TplLayout.h"
#include "Unit_TplReport.h"
#include "uPrescriptionTextSlips.h"

#include <QPdfWriter>
#include <QProcess>

namespace {

// Fills in the fields that pick the prescription, its drug class and the reprint flag. The copy
// number is fixed at 1, which the western outpatient page shows as the first copy.
TPrescriptionPrint Job(const QString& number, QChar drugClass, QChar reprint)
{
    TPrescriptionPrint p;
    p.CFLSH0 = number;
    p.DrugClass = drugClass;
    p.Reprint = reprint;
    p.CopyNo = 1;
    return p;
}

} // namespace

// SetUp stores prescriptions and a small template and switches both print functions to mode 6. A
// test then catches the result at one of two hooks: reprints arrive at the preview shower as
// recorded pages, first prints go to the paint device of the print target.
class PrescriptionTemplatePrintTest : public PrintSuite
{
protected:
    // The same number is written out as text in the template parameter in SetUp and in the work
    // test, so they have to change together.
    static constexpr int kTemplate = 912;

    void SetUp() override
    {
        PrintSuite::SetUp();
        InsertPeople();
        RxLine western {u"头孢克洛"_s, u"0.25g*6"_s, 3, u"盒"_s, 18.6};
        Rx(false, u"MZ0001"_s).Line(western).Insert();
        // The department is changed after the insert because it decides the class line: this
        // prescription prints as a children's one, the others as ordinary ones.
        Exec(u"update YF_MZCF00 set GHKS00 = 990002 where CFLSH0 = 'MZ0001'"_sql); // 儿科
        RxLine herb {u"黄芪"_s, u"克"_s, 10, u"克"_s, 0.35};
        herb.dose = u"10"_s;
        Rx(false, u"MZ0002"_s).Class(u"2"_s).Line(herb).Insert();
        Rx(true, u"ZY0001"_s).Line(western).Insert();
        Template();
        // The parameter holds four template numbers. All are the same here, so it does not matter
        // which place a kind of prescription reads.
        SysParam(u"YF_CFZDYID"_s, u"912,912,912,912"_s);
        // Outpatient mode comes from a global setting and inpatient mode from a system parameter,
        // so both must be set.
        Setting_YF_MZCFSFTD = u"6"_s;
        SysParam(u"YF_ZYCFSFTD"_s, u"6"_s);
    }
    // Both hooks are taken off after each test, because the functions installed in them refer to
    // local variables that are gone by then.
    void TearDown() override
    {
        SetTemplatePreviewShower({});
        SetTemplatePrintTarget({});
        PrintSuite::TearDown();
    }

    // Title, copy, class and patient at the top; the print lines in a grid below. With SQL of its own the
    // template brings its own data (run as the report role).
    void Template(int id = kTemplate, const QString& ownSql = {})
    {
        // F_DataSrc follows from ownSql: 1 without it, so the data comes from the prescription
        // views, and 0 when the template brings its own query.
        Exec(u"insert into t_ctltemp (f_sysid, f_tempid, F_NameCn, F_Sql, F_Width, F_Height, F_Orientation,"
             " F_DataSrc, F_Model, F_ModelColCount, F_ModelRowCount, F_MENUSHOW, F_Zoom)"
             " values ('2', :ID, '处方', :SQL, 2100, 2970, 0, :SRC, 0, 0, 0, 0, 1)"_sql,
            {{u"ID"_s, id}, {u"SQL"_s, ownSql}, {u"SRC"_s, ownSql.isEmpty() ? 1 : 0}});
        const QStringList fields {u"TITLE"_s, u"LS0000"_s, u"CFXZ00"_s, u"BRXM00"_s};
        for (int i = 0; i < fields.size(); ++i) {
            // One label per field, 60 high and 70 apart: the tops are 50, 120, 190 and 260. The
            // last ends at 320, above the grid that starts at 400.
            Exec(u"insert into t_CtlLabel (f_sysid, f_tempid, F_Sequence, F_NameEG, F_Caption, F_Field, F_Print,"
                 " F_Visual, F_FontName, F_FontSize, F_FontStyle, F_FontColor, F_HAlign, F_VAlign, F_Disperse,"
                 " F_Left, F_Top, F_Height, F_Width) values ('2', :ID, :SEQ, :NAME, '', :FIELD, '1', '1', '宋体',"
                 " 10, '10', 0, '0', '2', '0', 100, :TOP, 60, 1200)"_sql,
                {{u"ID"_s, id}, {u"SEQ"_s, i + 1}, {u"NAME"_s, QString(u"lbl"_s + fields[i])}, {u"FIELD"_s, fields[i]},
                    {u"TOP"_s, 50 + 70 * i}});
        }
        Exec(u"insert into t_CtlGrid (f_sysid, f_tempid, F_Sequence, F_NameEG, F_Sql, F_MasterField, F_Visual,"
             " F_Left, F_Top, F_Width, F_Height, F_FixHeight, F_DetailHeight, F_FixRows, F_FixColor, F_LineColor,"
             " F_FontName1, F_FontSize1, F_FontColor1, F_FontStyle1, F_FontName2, F_FontSize2, F_FontColor2,"
             " F_FontStyle2, F_PrintHeader, F_PrintDetail, F_PrintVLine, F_PrintHLine, F_Interval, F_BorderStyle,"
             " F_BorderColor, F_FillAll) values ('2', :ID, 1, 'grid', '', '', '1', 100, 400, 1800, 900, 60, 40, 1,"
             " 12632256, 0, '宋体', 10, 0, '10', '宋体', 10, 0, '00', '1', '1', '1', '1', 0, 1, 0, '0')"_sql,
            {{u"ID"_s, id}});
        // A single column bound to CFMX00, the ready-made print line of a drug. Its 1700 fit into
        // the grid's width of 1800.
        Exec(u"insert into t_CtlGridCol (f_sysid, f_tempid, F_Sequence, F_ColID, F_ColCaption, F_ColField,"
             " F_ColAlign, F_ColWidth, F_ColPageType, F_ColDataType, F_ColDataName, F_ColVisual, F_ColPrint,"
             " F_ColFixed) values ('2', :ID, 1, 0, '药品', 'CFMX00', 0, 1700, 2, 0, '', '1', '1', '0')"_sql,
            {{u"ID"_s, id}});
    }

    // The texts of every page the engine lays out for a reprint shown in the preview.
    QStringList PreviewTexts(const std::function<void()>& print)
    {
        QStringList texts;
        // The shower stands in for the preview window and collects texts from the recorded pages.
        // It writes to the local list by reference, so the pages have to be shown while print()
        // runs. The after-print callback is not called, so nothing is reported as printed.
        SetTemplatePreviewShower([&texts](const TTplPageRecorder& pages, const TPrintTemplate&, const TplAfterPrint&) {
            for (int p = 0; p < pages.PageCount(); ++p) {
                for (const TplDrawOp& op : pages.Page(p).ops) {
                    // Other drawing steps, such as the grid's lines, carry no text to compare.
                    if (op.kind == TplDrawOp::Text)
                        texts << op.text;
                }
            }
        });
        print();
        return texts;
    }
};

TEST_F(PrescriptionTemplatePrintTest, EachKindOfPrescriptionPrintsItsViewsThroughTheEngine)
{
    // The drug class passed to Job must agree with the stored prescription: '0' for western and
    // '2' for herbal. Reprint '1' sends each to the preview and adds the reprint mark to its
    // title.
    struct Case
    {
        const char* what;
        std::function<void()> print;
        QStringList expected;
    } cases[] = {
        {"outpatient western", [] { PrintOutpatientPrescriptionByMode(Job(u"MZ0001"_s, u'0', u'1')); },
            {u"处方笺(补打)"_s, u"第一联"_s, u"儿科处方"_s, u"李明"_s, u"#头孢克洛/0.25g*6  3盒  0.5g tid 口服"_s}},
        {"outpatient herbal", [] { PrintOutpatientPrescriptionByMode(Job(u"MZ0002"_s, u'2', u'1')); },
            {u"门诊处方笺(补打)"_s, u"普通处方"_s, u"李明"_s, u"黄芪 10g"_s}},
        {"inpatient western", [] { PrintInpatientPrescriptionByMode(Job(u"ZY0001"_s, u'0', u'1'), false); },
            {u"处方笺(补打)"_s, u"普通处方"_s, u"李明"_s, u"#头孢克洛/0.25g*6  3盒  0.5g tid 口服"_s}},
    };
    for (const Case& c : cases) {
        const QStringList texts = PreviewTexts(c.print);
        for (const QString& e : c.expected) {
            // Compared by the end of the text, so a title may have words in front of it, such as
            // the hospital's name.
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&e](const QString& t) { return t.endsWith(e); }))
                << c.what << ": " << e.toStdString() << " not among " << texts.join(u" | ").toStdString();
        }
    }
    // A message box does not stop the print, so any that came up is turned into a failure with its
    // text.
    for (const auto& shown : prompter.Log())
        ADD_FAILURE() << "shown: " << shown.request.text.toStdString();
}

TEST_F(PrescriptionTemplatePrintTest, AFirstPrintGoesOutAtOnceWithThePatientOnThePage)
{
    const QString pdf = folder.filePath(u"rx.pdf"_s);
    // The target is a function that makes the device when the print asks for it and hands over
    // ownership. The PDF is complete once the engine has released the writer.
    SetTemplatePrintTarget([&pdf]() -> std::unique_ptr<QPagedPaintDevice> {
        auto writer = std::make_unique<QPdfWriter>(pdf);
        writer->setPageSize(QPageSize(QPageSize::A4));
        return writer;
    });
    // Reprint '0' makes this a first print, which goes to the print target without a preview.
    PrintOutpatientPrescriptionByMode(Job(u"MZ0001"_s, u'0', u'0'));
    QProcess text;
    // Needs the pdftotext program on the machine; the "-" sends the text to standard output.
    text.start(u"pdftotext"_s, {pdf, u"-"_s});
    ASSERT_TRUE(text.waitForFinished(60000));
    // Text taken from a PDF can hold compatibility forms of Chinese characters. Form KC folds them
    // into the usual ones, without which the searches below could miss a name that looks right on
    // the page.
    const QString content = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    for (const QString& expected : {u"处方笺"_s, u"李明"_s, u"头孢克洛"_s})
        EXPECT_TRUE(content.contains(expected)) << expected.toStdString() << "\n" << content.toStdString();
    EXPECT_FALSE(content.contains(u"补打"_s));
}

// Prints on a workstation whose connection holds no work of its own: the suite's rows are committed first.
class TemplatePrintWorkTest : public PrescriptionTemplatePrintTest
{
protected:
    // The templates are added before the commit, so they are part of what is committed and the
    // connection starts the test without open work.
    void SetUp() override
    {
        PrescriptionTemplatePrintTest::SetUp();
        // A template without elements, and one whose own SQL wants to write.
        Exec(u"insert into t_ctltemp (f_sysid, f_tempid, F_NameCn, F_Sql, F_Width, F_Height, F_Orientation,"
             " F_DataSrc, F_Model, F_ModelColCount, F_ModelRowCount, F_MENUSHOW, F_Zoom)"
             " values ('2', 913, '空处方', '', 2100, 2970, 0, 1, 0, 0, 0, 0, 1)"_sql);
        // Brings an UPDATE as its data query; the test later counts the rows it would have marked.
        Template(914, u"update YF_MZCF00 set BZ0000 = 'x' where CFLSH0 = 'MZ0001'"_s);
        // Without this the connection would still hold the rows inserted by SetUp, and
        // InTransaction would be true before the print even began.
        connection->Execute(u"COMMIT"_sql);
    }
};

// The print writes its prescription number into the work table on the module's connection. However the
// print ends, the connection is left as it was found: without work when it held none, with the caller's
// work untouched when the print runs inside it.
TEST_F(TemplatePrintWorkTest, APrintLeavesNoWorkOpenOnTheModulesConnection)
{
    // One print that succeeds and two that end early, for each way the work table has to be
    // emptied again.
    const struct
    {
        const char* what;
        const char* templateId;
        const char* shown; // the start of the one box shown, "" for none
    } cases[] = {
        {"a template with elements", "912", ""},
        {"a template whose own SQL is refused", "914", "自定义报表模板"},
        {"a template without elements", "913", "没有内容可以打印！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.Reset();
        SysParam(u"YF_CFZDYID"_s, QString::fromUtf8(c.templateId));
        // The returned texts are ignored, as this test looks at what the print leaves behind. The
        // helper is used for its preview hook, so that no window is needed.
        PreviewTexts([] { PrintOutpatientPrescriptionByMode(Job(u"MZ0001"_s, u'0', u'1')); });
        EXPECT_FALSE(connection->InTransaction());
        // The number written for the views must be gone again, or the next print could pick up an
        // old prescription.
        EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_CFLSH0_RUN"_sql), u"0"_s);
        QStringList shown;
        for (const auto& box : prompter.Log())
            shown << box.request.text;
        // An empty expected text means no box at all. Otherwise exactly one box must come up,
        // compared by its start because details may follow.
        if (*c.shown)
            EXPECT_TRUE(shown.size() == 1 && shown.front().startsWith(QString::fromUtf8(c.shown)))
                << shown.join(u" | "_s).toStdString();
        else
            EXPECT_TRUE(shown.isEmpty()) << shown.join(u" | "_s).toStdString();
    }
    // No row carries the mark, so the template's UPDATE was refused before it changed anything.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_MZCF00 where BZ0000 = 'x'"_sql), u"0"_s);

    // Work a caller has open stays open, and as the caller left it.
    SysParam(u"YF_CFZDYID"_s, u"912"_s);
    {
        // Opens the caller's work before the print, so the print finds a transaction that it must
        // neither commit nor roll back.
        Transaction caller;
        ExecSQLNoCommit(u"update YF_MZCF00 set BZ0000 = 'caller' where CFLSH0 = 'MZ0002'"_sql);
        PreviewTexts([] { PrintOutpatientPrescriptionByMode(Job(u"MZ0001"_s, u'0', u'1')); });
        EXPECT_TRUE(connection->InTransaction());
        // Read inside the same work: a rollback by the print would have lost this value.
        EXPECT_EQ(QueryFirstValue(u"select BZ0000 from YF_MZCF00 where CFLSH0 = 'MZ0002'"_sql), u"caller"_s);
        caller.Rollback();
    }
    // The caller's rollback ends the work completely, so the print has not left any of its own
    // underneath.
    EXPECT_FALSE(connection->InTransaction());
}
