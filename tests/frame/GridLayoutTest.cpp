// Grid layouts remembered per operator: what a save writes, what a new form gets back, restoring the
// designed layout, and a failed save that must not leave a layout twice.

#include "DbSuite.h"
#include "GridLayoutForms.h"
#include "ModuleGlobalsSnapshot.h"
#include "uHisPubClass.h"
#include "uModuleGlobals.h"

#include <QCoreApplication>

namespace {

// Saves grid layouts from probe forms through GridSettingsManager, then checks either the stored
// rows or the layout a newly created form opens with. XT_BGSZJY holds one row per saved grid and
// XT_BGSZMX one row per named column, joined by BGSZID. Freeing and initialising the manager makes
// it read the tables again, which tells a stored layout from one merely remembered in memory.
// Tests that change the tables directly therefore recreate the manager before they open the next
// form. Messages and answers go through prompter, whose log several tests compare.
class GridLayoutTest : public DbSuite
{
protected:
    // The trigger raises its exception for column YPGG00 alone, and just while t_refuse holds a
    // row. A test arms it with one insert and disarms it with a delete.
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        // A column the site's database refuses, to make a save fail half way.
        testDb->Exec("create function t_refuse_column() returns trigger language plpgsql as $$ begin "_sql
                     "if new.CLFDNM = 'YPGG00' and exists (select 1 from t_refuse) then "_sql
                     "raise exception 'P0001: 列被拒绝!*'; end if; return new; end $$; "_sql
                     "create table t_refuse (on_ numeric); "_sql
                     "create trigger t_refuse_column before insert on XT_BGSZMX for each row "_sql
                     "execute function t_refuse_column()"_sql);
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        // Ends a transaction an earlier test may have left open on the connection, before the
        // tables are emptied.
        connection->Rollback();
        // Emptying t_refuse also disarms the trigger. The column rows go before the layout rows
        // they refer to.
        testDb->Exec("delete from t_refuse; delete from XT_BGSZMX; delete from XT_BGSZJY"_sql);
        // These globals must be set before the manager is initialised below; the first test finds
        // them again in MKDLL0, YGBH00 and XTDM00.
        ModuleFileName = u"libDLL_YF_QPNV.so"_s;
        CurOperatorNo = 1001;
        CurSystemCode = u"YF"_s;
        // A manager an earlier suite's first call made knows another module name and operator.
        FreeGridSettingsManager();
        InitGridSettingsManager();
    }
    void TearDown() override
    {
        FreeGridSettingsManager();
        for (auto* form : forms)
            delete form;
        DbSuite::TearDown();
    }

    // The form is kept in the list and deleted by TearDown, so a test must not delete it itself.
    TfrmYF_LayoutProbe* NewForm()
    {
        forms << CreateForm<TfrmYF_LayoutProbe>();
        return forms.last();
    }
    static QString Count(const Sql& sql) { return testDb->Scalar(sql); }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    // As a member it is constructed before SetUp assigns the globals and destroyed after TearDown,
    // so it spans the changes made to them.
    ModuleGlobalsSnapshot saved;
    QList<TfrmYF_LayoutProbe*> forms;
};

TEST_F(GridLayoutTest, SaveWritesOneLayoutRowAndOneRowPerNamedColumn)
{
    TfrmYF_LayoutProbe* form = NewForm();
    form->KeyText = u"KEY1"_s;
    // Column 1 is YPGG00 and column 3 is LSDJ00. Column 2 has no field name but still takes a
    // position, so the stored CLINDX values run 0, 1, 3.
    form->dbgList->Column(1)->SetVisible(false);
    form->dbgList->Column(3)->SetWidth(95);

    ASSERT_TRUE(GridSettingsManager->SaveGridSettings(form, form->dbgList, true));

    EXPECT_EQ(Shown(), QStringList {u"表格设置保存成功"_s});
    EXPECT_EQ(Count("select count(*) from XT_BGSZJY"_sql), u"1"_s);
    // In PostgreSQL one null in a chain of || makes the whole text null, so nvl puts '-' in place
    // of an empty BZ0000.
    EXPECT_EQ(Count("select MKDLL0||'|'||CTNAME||'|'||GDNAME||'|'||GDTYPE||'|'||YGBH00||'|'||BMBH00||'|'||BGSZLB"_sql
                    "||'|'||XTDM00||'|'||MKNBMC||'|'||nvl(BZ0000,'-')||'|'||SFYX00 from XT_BGSZJY"_sql),
        u"libDLL_YF_QPNV.so|frmYF_LayoutProbe|dbgList|1|1001|-1|0|YF|KEY1|-|1"_s);
    // The column without a field name is not stored.
    EXPECT_EQ(
        Count("select string_agg(CLFDNM||':'||SFXS00||':'||CLINDX||':'||CLWDTH||':'||CLCPNM||':'||BDINDX||BDCLDX, "_sql
              "' ' order by CLINDX) from XT_BGSZMX m join XT_BGSZJY j on j.BGSZID = m.BGSZID"_sql),
        u"YPMC00:1:0:120:药品名称:00 YPGG00:0:1:80:规格:00 LSDJ00:1:3:95:零售价:00"_s);
    EXPECT_TRUE(GridSettingsManager->HasGridSettings(form, form->dbgList));
    EXPECT_FALSE(GridSettingsManager->HasGridSettings(form, form->tvList));
}

TEST_F(GridLayoutTest, NewInstanceOfTheFormGetsTheSavedLayout)
{
    // Flat grids: visibility, order and width; a reload from the tables gives the same.
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reloaded" : "in memory");
        // Each pass starts with empty tables and a new manager; otherwise the second pass would
        // open its first form with the layout saved by the first pass.
        testDb->Exec("delete from XT_BGSZMX; delete from XT_BGSZJY"_sql);
        FreeGridSettingsManager();
        InitGridSettingsManager();
        TfrmYF_LayoutProbe* first = NewForm();
        for (TDataGrid* grid : {static_cast<TDataGrid*>(first->dbgList), static_cast<TDataGrid*>(first->tvList)}) {
            grid->ColumnByField(u"LSDJ00"_s)->SetIndex(0);
            grid->ColumnByField(u"YPGG00"_s)->SetVisible(false);
            grid->ColumnByField(u"YPMC00"_s)->SetWidth(150);
            ASSERT_TRUE(GridSettingsManager->SaveGridSettings(first, grid, true));
        }
        // In the second pass the new manager can know the layout from the tables alone; in the
        // first pass the manager that saved it answers.
        if (reload) {
            FreeGridSettingsManager();
            InitGridSettingsManager();
        }
        TfrmYF_LayoutProbe* second = NewForm();
        // Brackets mark a hidden column, and ":30" is the one without a field name. From
        // YPMC00:120 YPGG00:80 :30 LSDJ00:60, moving LSDJ00 to the front, hiding YPGG00 and
        // widening YPMC00 to 150 gives this text.
        EXPECT_EQ(LayoutOf(second->dbgList), u"LSDJ00:60 YPMC00:150 [YPGG00:80] :30"_s);
        EXPECT_EQ(LayoutOf(second->tvList), u"LSDJ00:60 YPMC00:150 [YPGG00:80] :30"_s);
        EXPECT_EQ(LayoutOf(second->bvList), LayoutOf(first->bvList)) << "a grid without a layout keeps its own";
    }

    // Another operator's forms keep the designed layout.
    GridSettingsManager->LoadForOperator(1002);
    EXPECT_EQ(LayoutOf(NewForm()->dbgList), u"YPMC00:120 YPGG00:80 :30 LSDJ00:60"_s);
}

TEST_F(GridLayoutTest, BandedViewGetsBandsPlacesAndHidesAnEmptyBand)
{
    TfrmYF_LayoutProbe* first = NewForm();
    // The wholesale price goes to the first band, in front; the retail price is hidden: its band is empty.
    TGridColumn* wholesale = first->bvList->ColumnByField(u"PFDJ00"_s);
    // The new places are assigned one by one, and ColumnsChanged is called once after all of them.
    // YPMC00 and YPGG00 move to 1 and 2 so that no two columns of band 0 share a place.
    wholesale->BandIndex = 0;
    wholesale->ColIndex = 0;
    first->bvList->ColumnByField(u"YPMC00"_s)->ColIndex = 1;
    first->bvList->ColumnByField(u"YPGG00"_s)->ColIndex = 2;
    first->bvList->ColumnsChanged();
    first->bvList->ColumnByField(u"LSDJ00"_s)->SetVisible(false);
    ASSERT_TRUE(GridSettingsManager->SaveGridSettings(first, first->bvList, true));
    // CLINDX counts on across the bands while BDCLDX starts again at 0 in each, so LSDJ00 is
    // stored as position 3, band 1, place 0, hidden.
    EXPECT_EQ(Count("select string_agg(CLFDNM||':'||CLINDX||':'||BDINDX||':'||BDCLDX||':'||SFXS00, ' ' "_sql
                    "order by CLINDX) from XT_BGSZMX"_sql),
        u"PFDJ00:0:0:0:1 YPMC00:1:0:1:1 YPGG00:2:0:2:1 LSDJ00:3:1:0:0"_s);
    EXPECT_EQ(Count("select GDTYPE from XT_BGSZJY"_sql), u"3"_s);

    FreeGridSettingsManager();
    InitGridSettingsManager();
    TfrmYF_LayoutProbe* second = NewForm();
    EXPECT_EQ(LayoutOf(second->bvList), LayoutOf(first->bvList));
    EXPECT_TRUE(second->bvList->Bands()[0]->Visible());
    EXPECT_FALSE(second->bvList->Bands()[1]->Visible());
}

TEST_F(GridLayoutTest, RestoreAnsweredYesDeletesTheLayoutAndNoKeepsIt)
{
    TfrmYF_LayoutProbe* form = NewForm();
    ASSERT_TRUE(GridSettingsManager->SaveGridSettings(form, form->tvList, true));
    // Drops the message of the save, so that the log later holds exactly three entries: the
    // question answered No, the question answered Yes, and the success message.
    prompter.Reset();

    // The answer is queued beforehand because the question is asked and answered inside the call.
    prompter.PushButton(PromptButton::No);
    EXPECT_FALSE(GridSettingsManager->RestoreDefaults(form, form->tvList));
    EXPECT_EQ(Count("select count(*) from XT_BGSZJY"_sql), u"1"_s);
    EXPECT_EQ(Count("select count(*) from XT_BGSZMX"_sql), u"3"_s);

    prompter.PushButton(PromptButton::Yes);
    EXPECT_TRUE(GridSettingsManager->RestoreDefaults(form, form->tvList));
    EXPECT_EQ(Count("select count(*) from XT_BGSZJY"_sql), u"0"_s);
    EXPECT_EQ(Count("select count(*) from XT_BGSZMX"_sql), u"0"_s);
    EXPECT_FALSE(GridSettingsManager->HasGridSettings(form, form->tvList));
    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0],
        u"确定要删除当前表格设置的记忆信息，还原回表格的初始设置吗？\n（包括表格列的顺序、是否可见、宽度等信息）"_s);
    EXPECT_EQ(shown[2], u"还原初始设置成功，需要重新打开表格对应窗体模块才生效"_s);
    // Nothing stored any more: nothing to restore.
    EXPECT_FALSE(GridSettingsManager->RestoreDefaults(form, form->tvList));
    // The log still has three entries: with no layout stored, the call returns false before
    // asking, and no answer had to be queued.
    EXPECT_EQ(prompter.Log().size(), 3u);
}

TEST_F(GridLayoutTest, FailedSaveLeavesEveryGridWithExactlyOneLayout)
{
    TfrmYF_LayoutProbe* form = NewForm();
    ASSERT_TRUE(GridSettingsManager->SaveGridSettings(form, form->tvList, true));
    testDb->Exec("insert into t_refuse values (1)"_sql);
    prompter.Reset();

    EXPECT_FALSE(GridSettingsManager->SaveGridSettings(form, form->dbgList, true));
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    // The shown text is the raised 'P0001: 列被拒绝!*' without its leading code and its closing
    // asterisk.
    EXPECT_EQ(prompter.Log()[0].request.text, u"保存模板出错\n列被拒绝!"_s);
    EXPECT_TRUE(prompter.Log()[0].request.detail.startsWith(u"错误信息"_s));
    EXPECT_TRUE(prompter.Log()[0].request.detail.contains(u"列被拒绝"_s));
    // The refusal hits a column row, yet no layout row may remain either, or the grid would have a
    // layout without its columns.
    EXPECT_EQ(Count("select count(*) from XT_BGSZJY where GDNAME = 'dbgList'"_sql), u"0"_s);

    // The grid saved before the failure is updated, not inserted again; the failed one is saved once.
    testDb->Exec("delete from t_refuse"_sql);
    // The new width tells whether the second save really reached the stored columns.
    form->tvList->Column(0)->SetWidth(33);
    EXPECT_TRUE(GridSettingsManager->SaveGridSettings(form, form->tvList, true));
    EXPECT_TRUE(GridSettingsManager->SaveGridSettings(form, form->dbgList, true));
    // Counting per grid name exposes a duplicate: a second insert for tvList would read tvList=2.
    EXPECT_EQ(Count("select string_agg(GDNAME||'='||n, ',' order by GDNAME) from "_sql
                    "(select GDNAME, count(*) n from XT_BGSZJY group by GDNAME) g"_sql),
        u"dbgList=1,tvList=1"_s);
    EXPECT_EQ(Count("select CLWDTH from XT_BGSZMX m join XT_BGSZJY j on j.BGSZID = m.BGSZID "_sql
                    "where GDNAME = 'tvList' and CLFDNM = 'YPMC00'"_sql),
        u"33"_s);
    EXPECT_NE(Count("select XGRQSJ from XT_BGSZJY where GDNAME = 'tvList'"_sql), u""_s);
}

TEST_F(GridLayoutTest, StoredColumnMissingFromTheGridIsSkippedAndKept)
{
    TfrmYF_LayoutProbe* first = NewForm();
    ASSERT_TRUE(GridSettingsManager->SaveGridSettings(first, first->dbgList, true));
    // The extra row claims position 0, which YPMC00 also holds, so a load that counted it could
    // shift the real columns.
    testDb->Exec("insert into XT_BGSZMX(MXID00,BGSZID,CLFDNM,SFXS00,CLINDX,CLCPNM,CLWDTH,BDINDX,BDCLDX) "_sql
                 "select 1, BGSZID, 'GONE00', '1', 0, '旧列', 40, 0, 0 from XT_BGSZJY"_sql);
    // The row was inserted without the manager's knowledge, so it takes a new one to read it.
    FreeGridSettingsManager();
    InitGridSettingsManager();

    TfrmYF_LayoutProbe* second = NewForm();
    EXPECT_EQ(LayoutOf(second->dbgList), LayoutOf(first->dbgList));
    ASSERT_TRUE(GridSettingsManager->SaveGridSettings(second, second->dbgList, true));
    // Saving from a grid that lacks the field leaves the stored row alone, and the layout is still
    // updated in place.
    EXPECT_EQ(Count("select count(*) from XT_BGSZMX where CLFDNM = 'GONE00'"_sql), u"1"_s);
    EXPECT_EQ(Count("select count(*) from XT_BGSZJY"_sql), u"1"_s);
}

TEST_F(GridLayoutTest, GridOrFormMissingStoresNothing)
{
    TfrmYF_LayoutProbe* form = NewForm();
    // This grid has no parent and is not part of the form, so it is refused like a null one,
    // without a message.
    TDBGrid plain(nullptr, u"dbgPlain"_s);
    EXPECT_FALSE(GridSettingsManager->SaveGridSettings(nullptr, form->dbgList, true));
    EXPECT_FALSE(GridSettingsManager->SaveGridSettings(form, nullptr, true));
    EXPECT_FALSE(GridSettingsManager->SaveGridSettings(form, &plain, true));
    EXPECT_EQ(Count("select count(*) from XT_BGSZJY"_sql), u"0"_s);
    EXPECT_TRUE(prompter.Log().empty());
}

} // namespace
