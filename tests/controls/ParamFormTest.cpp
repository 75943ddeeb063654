/*
 * Tests the template parameter form: which control each edit type gets and where it stands, what
 * ReadValues writes back, and how a template uses the answers. Most tests build the form over a
 * local list of TSqlParamList and read the results from that same list, so the list is declared
 * first and outlives the form. The last test goes through TPrintTemplate::Load instead, where a
 * polling timer started before the call works the modal form from inside its event loop. The
 * fixture puts a RecordingHost behind the global HostContext for each test, and failures of a
 * list's SQL are read from the prompter's log.
 */
#include "../printing/TemplateFixture.h"
#include "ExpandComboBox.h"
#include "FrmTpl_ParamValue.h"
#include "InputEditBDE.h"
#include "RecordingHost.h"
#include "uModuleGlobals.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>

namespace {

// What combo holds depends on the edit type: for 2 and 6 it is a select statement, for 3 it is the
// codes and then the captions, split by ||. With 1|2||男|女 the caption 女 stands for the code 2.
TSqlParamList ParamOf(const QString& name, int editType, int valueType = 0, const QString& combo = {})
{
    TSqlParamList p;
    p.Param.Name = name;
    p.Param.EditType = editType;
    p.Param.ValueType = valueType;
    p.Param.ComboStr = combo;
    return p;
}

// Runs act on the parameter form once it is shown modally.
void WhenParamFormShown(std::function<void(TFrm_Tpl_ParamValue*)> act)
{
    // The form blocks its caller in its own event loop, so the caller cannot work it directly. A
    // timer started beforehand fires inside that loop and looks every 10 ms for a visible form.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The timer and act are captured by value because this function has returned long before the
    // first tick.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* form = qobject_cast<TFrm_Tpl_ParamValue*>(w); form && form->isVisible()) {
                // Stopped before act runs: if act lets events through, another tick would call it
                // a second time on the same form.
                timer->stop();
                timer->deleteLater();
                act(form);
                // A failed ASSERT inside act returns from it early and leaves the form open.
                // Cancelling here lets the modal call return, so the test fails instead of
                // hanging.
                if (form->isVisible()) {
                    form->SetModalResult(ModalResult::Cancel);
                }
                return;
            }
        }
    });
    timer->start();
}

} // namespace

class ParamFormTest : public TemplateSuite
{
protected:
    void SetUp() override
    {
        TemplateSuite::SetUp();
        HostContext = host.Context();
    }
    void TearDown() override
    {
        // The host is a member and dies with the fixture after TearDown, so the global is cleared
        // while the host still exists.
        HostContext = nullptr;
        TemplateSuite::TearDown();
    }
    RecordingHost host;
};

TEST_F(ParamFormTest, EachEditTypeGetsItsControlPlacedInColumns)
{
    // A parameter's index here is also its index for ControlOf and LabelOf, even when it gets no
    // control. XT_DATE keeps index 2 and P9 index 6, so Q0 to Q5 are 7 to 12.
    QList<TSqlParamList> params {ParamOf(u"P0"_s, 0), ParamOf(u"P1"_s, 1), ParamOf(u"XT_DATE"_s, 4),
        ParamOf(u"P3"_s, 3, 0, u"1|2||男|女"_s), ParamOf(u"P4"_s, 4), ParamOf(u"P5"_s, 5), ParamOf(u"P9"_s, 9)};
    for (int i = 0; i < 6; ++i) {
        params << ParamOf(u"Q"_s + QString::number(i), 0);
    }
    TFrm_Tpl_ParamValue form(u"模板_参数"_s, params, {}, 1);
    EXPECT_EQ(form.windowTitle(), u"模板_参数"_s);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(form.ControlOf(0)));
    EXPECT_TRUE(qobject_cast<QSpinBox*>(form.ControlOf(1)));
    // XT_DATE has edit type 4 just as P4 has, and P4 does get a date edit: the name decides here,
    // not the type.
    EXPECT_EQ(form.ControlOf(2), nullptr) << "a template variable gets no control";
    EXPECT_TRUE(qobject_cast<TExpandComboBox*>(form.ControlOf(3)));
    EXPECT_TRUE(qobject_cast<QDateEdit*>(form.ControlOf(4)));
    EXPECT_TRUE(form.ControlOf(5)->findChild<QTimeEdit*>());
    EXPECT_EQ(form.ControlOf(6), nullptr) << "an unknown edit type gets neither control nor label";
    EXPECT_EQ(form.LabelOf(6), nullptr);

    // Placement: 140 x 21 from (100, 15), 36 apart; the date-and-time panel 240 x 57 at x - 98, 72 apart;
    // a new column 240 to the right when the next control would not fit the panel (330 high).
    EXPECT_EQ(form.ControlOf(0)->geometry(), QRect(100, 15, 140, 21));
    // The label's last pixel is x 91 (52 + 40 - 1), 9 before the control at 100, and it sits 3
    // lower than the control.
    EXPECT_EQ(form.LabelOf(0)->geometry(), QRect(52, 18, 40, 21));
    // 87 follows directly on 51: XT_DATE, which has no control, takes up no row either.
    EXPECT_EQ(form.ControlOf(1)->geometry(), QRect(100, 51, 140, 21));
    EXPECT_EQ(form.ControlOf(3)->geometry(), QRect(100, 87, 140, 21));
    EXPECT_EQ(form.ControlOf(4)->geometry(), QRect(100, 123, 140, 21));
    // The row is the usual 123 + 36 = 159, the left edge 100 - 98 = 2. The next control follows at
    // 159 + 72 = 231, with nothing left free for P9.
    EXPECT_EQ(form.ControlOf(5)->geometry(), QRect(2, 159, 240, 57));
    EXPECT_EQ(form.ControlOf(7)->geometry(), QRect(100, 231, 140, 21));
    EXPECT_EQ(form.ControlOf(8)->geometry(), QRect(100, 267, 140, 21));
    EXPECT_EQ(form.ControlOf(9)->geometry(), QRect(100, 303, 140, 21)) << "fits: 303 + 21 <= 330";
    // The next row would be 303 + 36 = 339, and 339 + 21 is beyond 330, so Q3 goes to x 100 + 240
    // = 340 and back to the top at 15.
    EXPECT_EQ(form.ControlOf(10)->geometry(), QRect(340, 15, 140, 21)) << "the next column";
    EXPECT_EQ(form.ControlOf(11)->geometry(), QRect(340, 51, 140, 21));
    // The form is not shown in this test, so isVisible() would be false for every child.
    // isVisibleTo tells whether the box would appear along with the form.
    EXPECT_FALSE(form.EcmbOtherSQLs->isVisibleTo(&form)) << "no t_SQLlist rows";
}

TEST_F(ParamFormTest, LabelShowsTheWholeParameterNameBeforeItsControl)
{
    QList<TSqlParamList> params {ParamOf(u"开始日期"_s, 4), ParamOf(u"送达时间"_s, 5), ParamOf(u"药品名称关键字"_s, 0)};
    TFrm_Tpl_ParamValue form(u"模板_参数"_s, params, {}, 1);
    for (int i = 0; i < params.size(); ++i) {
        const QLabel* label = form.LabelOf(i);
        ASSERT_TRUE(label);
        const QRect control = form.ControlOf(i)->geometry();
        // The date-and-time panel starts 98 left of its column, so 98 is added back to get the
        // edge its label is measured from.
        const int controlLeft = params[i].Param.EditType == 5 ? control.left() + 98 : control.left();
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
        // QRect::right() is left + width - 1. The right end stays fixed, so a long name widens its
        // label to the left, and the next check keeps it from leaving the form.
        EXPECT_EQ(label->geometry().right(), controlLeft - 9) << "ends where a label of 40 ends";
        EXPECT_GE(label->x(), 0);
    }
}

TEST_F(ParamFormTest, ReadsEveryKindOfValue)
{
    // DEPT is not touched below: the only row of its select is chosen from the start, the first
    // column giving the value and the second the text.
    QList<TSqlParamList> params {ParamOf(u"NAME"_s, 0), ParamOf(u"N"_s, 1, 1), ParamOf(u"SEX"_s, 3, 0, u"1|2||男|女"_s),
        ParamOf(u"DAY"_s, 4), ParamOf(u"AT"_s, 5), ParamOf(u"DEPT"_s, 2, 0, u"select '301', '门诊药房' from dual"_s)};
    TFrm_Tpl_ParamValue form(u"c"_s, params, {}, 1);
    static_cast<QLineEdit*>(form.ControlOf(0))->setText(u"阿莫西林"_s);
    static_cast<QSpinBox*>(form.ControlOf(1))->setValue(7);
    auto* sex = static_cast<TExpandComboBox*>(form.ControlOf(2));
    EXPECT_EQ(sex->currentText(), u"男"_s) << "the first item is chosen";
    sex->setCurrentIndex(1);
    static_cast<QDateEdit*>(form.ControlOf(3))->setDate(QDate(2026, 3, 5));
    form.ControlOf(4)->findChild<QDateEdit*>()->setDate(QDate(2026, 3, 6));
    form.ControlOf(4)->findChild<QTimeEdit*>()->setTime(QTime(8, 5, 9));
    // Starts with text to show that ReadValues overwrites it: without another SQL to choose it
    // must come back empty.
    QString other = u"left over"_s;
    form.ReadValues(other);
    // Each pair is the display text and the value. The value of a date drops the characters
    // between its parts, and a date with a time is joined without a blank: 20260306 and 08:05:09
    // give 2026030608:05:09.
    const QList<QPair<QString, QString>> expected {{u"阿莫西林"_s, u"阿莫西林"_s}, {u"7"_s, u"7"_s}, {u"女"_s, u"2"_s},
        {u"2026年03月05日"_s, u"20260305"_s}, {u"2026年03月06日 08:05:09"_s, u"2026030608:05:09"_s},
        {u"门诊药房"_s, u"301"_s}};
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(params[i].Param.DisplayText, expected[i].first) << i;
        EXPECT_EQ(params[i].Param.Value, expected[i].second) << i;
    }
    EXPECT_EQ(other, QString());
}

TEST_F(ParamFormTest, YesterdayRuleListsSystemCodeAndTemplateId)
{
    CurSystemCode = u"YF"_s;
    host.SetSysParam(u"XT_ZDYBBMRRQWQYTDDBBID"_s, u"YF12,YF15"_s);
    HostContext = host.Context();
    struct Case
    {
        int templateId;
        int daysBack;
    };
    // The system code and the template id are joined and compared with whole entries: 12 gives
    // YF12, which is listed. YF1 is only the start of an entry and YF125 only begins with one, so
    // both keep today's date.
    for (const Case& c : {Case {12, 1}, Case {15, 1}, Case {1, 0}, Case {125, 0}}) {
        QList<TSqlParamList> params {ParamOf(u"D"_s, 4), ParamOf(u"DT"_s, 5)};
        TFrm_Tpl_ParamValue form(u"c"_s, params, {}, c.templateId);
        const QDate expected = QDate::currentDate().addDays(-c.daysBack);
        EXPECT_EQ(static_cast<QDateEdit*>(form.ControlOf(0))->date(), expected) << c.templateId;
        EXPECT_EQ(form.ControlOf(1)->findChild<QDateEdit*>()->date(), expected) << c.templateId;
        EXPECT_EQ(form.ControlOf(1)->findChild<QTimeEdit*>()->time(), QTime(0, 0, 0));
    }
}

TEST_F(ParamFormTest, LookupOfFiveColumnsHidesTheFifthAndReadsItsChoice)
{
    QList<TSqlParamList> params {ParamOf(u"YP"_s, 6, 0, u"select NO_SUCH_COLUMN from BM_YD0000"_s)};
    // A list SQL that fails says so; the control stays empty and the form is still shown.
    {
        TFrm_Tpl_ParamValue form(u"c"_s, params, {}, 1);
        ASSERT_EQ(prompter.Log().size(), 1u);
        EXPECT_TRUE(prompter.Log()[0].request.text.startsWith(u"无效的SQL语句："_s));
        EXPECT_TRUE(static_cast<TInputEditBDE*>(form.ControlOf(0))->QueryOption.FieldList.isEmpty());
    }
    // Drops the message of the first form, so that an empty log below speaks for the second select
    // alone.
    prompter.Reset();
    // No row comes back, which is enough here: the lookup is set up from the columns of the
    // select.
    params[0].Param.ComboStr = u"select YPMC00, YPNM00, PYSM00, WBSM00, YPGG00 from BM_YD0000 D where 1 = 0"_s;
    TFrm_Tpl_ParamValue form(u"c"_s, params, {}, 1);
    EXPECT_TRUE(prompter.Log().empty());
    auto* edit = static_cast<TInputEditBDE*>(form.ControlOf(0));
    const TQueryOption& o = edit->QueryOption;
    EXPECT_EQ(o.TableName, u"BM_YD0000"_s);
    EXPECT_EQ(o.FieldNumber, 5);
    // Each column takes four strings: field, caption, width and whether it is shown. Five columns
    // make 20, and the fifth starts at index 16.
    EXPECT_EQ(o.FieldList.size(), 20);
    EXPECT_EQ(o.FieldList.mid(0, 4), (QStringList {u"YPMC00"_s, u"名称"_s, u"180"_s, u"是"_s}));
    EXPECT_EQ(o.FieldList.mid(16, 4), (QStringList {u"YPGG00"_s, QString(), u"80"_s, u"否"_s}));
    EXPECT_EQ(o.InputFieldMC, u"YPMC00"_s);
    EXPECT_EQ(o.InputFieldBM, u"YPNM00"_s);
    EXPECT_EQ(o.InputFieldPYM, u"PYSM00"_s);
    EXPECT_EQ(o.InputFieldWBM, u"WBSM00"_s);
    EXPECT_EQ(edit->InputFieldIndex(), TInputEditBDE::svPYM);
    EXPECT_EQ(edit->DataBaseName(), u"His_DB"_s);

    QString other;
    form.ReadValues(other);
    EXPECT_EQ(params[0].Param.DisplayText, QString());
    EXPECT_EQ(params[0].Param.Value, u"0"_s) << "nothing chosen";
    // The choice follows the column order of the select: index 0 is read as the display text,
    // index 1 as the value.
    edit->ResultValues = QStringList {u"阿莫西林"_s, u"1001"_s, u"amxl"_s};
    form.ReadValues(other);
    EXPECT_EQ(params[0].Param.DisplayText, u"阿莫西林"_s);
    EXPECT_EQ(params[0].Param.Value, u"1001"_s);
}

TEST_F(ParamFormTest, ListSqlThatWritesIsRefusedAndNotRun)
{
    // Leaves exactly one row whatever an earlier run left behind, so the count at the end tells
    // whether the parameter's delete was run.
    testDb->Exec(u"create table if not exists tpl_param_canary (n integer); delete from tpl_param_canary;"
                 " insert into tpl_param_canary values (1)"_sql);
    QList<TSqlParamList> params {ParamOf(u"A"_s, 2, 0, u"delete from tpl_param_canary"_s)};
    TFrm_Tpl_ParamValue form(u"c"_s, params, {}, 1);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"无效的SQL语句：delete from tpl_param_canary"_s);
    EXPECT_EQ(static_cast<TExpandComboBox*>(form.ControlOf(0))->count(), 0);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from tpl_param_canary"_sql).toInt(), 1);
}

TEST_F(ParamFormTest, TemplateTakesTheFormsValuesAsBoundParametersAndItsOtherSql)
{
    // The header selects the parameter itself, so the code that was bound can be read back as
    // SEXCODE.
    Header(u"select :SEX SEXCODE from dual"_s);
    Label(1, {}, u"SEXCODE"_s);
    Grid({u"select 'grid' WHAT from dual"_s});
    Col(0, u"内容"_s, u"WHAT"_s);
    testDb->Exec(u"insert into t_sqlparams (f_sysid, f_tempid, F_Sequence, F_ParamID, F_ParamName, F_EditType,"
                 " F_ValueType, F_ComboStr) values ('T', :ID, 1, 1, 'SEX', 3, 0, '1|2||男|女')"_sql,
        {{u"ID"_s, kId}});
    // The doubled quotes are inside an SQL literal; the text stored is select 'other' WHAT from
    // dual.
    testDb->Exec(u"insert into t_SQLlist (f_sysid, f_tempid, F_Sequence, F_NAMECN, F_SQL) values"
                 " ('T', :ID, 1, '另一种', 'select ''other'' WHAT from dual')"_sql,
        {{u"ID"_s, kId}});
    UseTemplateParamForm();

    struct Case
    {
        bool cancel;
        int otherIndex;
        const char16_t* gridSql;
    };
    // A cancel, then an OK with the empty entry, which keeps the grid's own SQL, then an OK with
    // the stored entry, which takes its place.
    for (const Case& c : {Case {true, 0, u""}, Case {false, 0, u"select 'grid' WHAT from dual"},
             Case {false, 1, u"select 'other' WHAT from dual"}}) {
        // Has to be set up before Load, which does not return until the form is closed. The
        // callback runs within that call, so c can be captured by reference.
        WhenParamFormShown([&c](TFrm_Tpl_ParamValue* form) {
            EXPECT_EQ(form->windowTitle(), u"测试模板_参数"_s);
            ASSERT_TRUE(form->EcmbOtherSQLs->isVisible());
            EXPECT_EQ(form->EcmbOtherSQLs->count(), 2) << "an empty entry first";
            form->EcmbOtherSQLs->setCurrentIndex(c.otherIndex);
            // Index 1 is not the item chosen at the start, so the code 2 read back below can only
            // come from this choice.
            static_cast<TExpandComboBox*>(form->ControlOf(0))->setCurrentIndex(1);
            if (c.cancel) {
                form->BtnCancel->click();
            } else {
                form->BtnOk->click();
            }
        });
        TPrintTemplate tpl;
        const bool loaded = tpl.Load(u"T"_s, kId);
        EXPECT_EQ(loaded, !c.cancel);
        if (!loaded) {
            EXPECT_EQ(tpl.LastError, QString()) << "a cancel is no error";
            continue;
        }
        EXPECT_EQ(tpl.Params.first().Param.Value, u"2"_s);
        EXPECT_EQ(tpl.Params.first().Param.DisplayText, u"女"_s);
        ASSERT_TRUE(tpl.MainData);
        EXPECT_EQ(tpl.MainData->FieldByName(u"SEXCODE"_s).AsString(), u"2"_s) << "bound as text";
        EXPECT_EQ(tpl.Grids.first().SqlText, QString::fromUtf16(c.gridSql));
        ASSERT_TRUE(tpl.GridData);
        EXPECT_EQ(tpl.GridData->FieldByName(u"WHAT"_s).AsString(), c.otherIndex ? u"other"_s : u"grid"_s);
    }
}
