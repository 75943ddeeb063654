// The column-layout dialogs: choosing visible columns of a grid and of a banded view, keeping the choice
// for the operator, and restoring the designed layout, which closes the form holding the grid.

#include "ColumnSetForms.h"
#include "DbSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "uHisPubClass.h"
#include "ufrmEhColumnSet.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

// Gives each test empty layout tables, a fresh settings manager for operator 1001 and system YF,
// and one open form. The helpers turn the dialog's list and a grid's columns into plain text that
// can be compared in one step.
class ColumnSetTest : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        // Uncommitted work left on the connection is undone before the layout tables are emptied.
        connection->Rollback();
        testDb->Exec("delete from XT_BGSZMX; delete from XT_BGSZJY"_sql);
        ModuleFileName = u"libDLL_YF_QPNV.so"_s;
        CurOperatorNo = 1001;
        CurSystemCode = u"YF"_s;
        // A manager an earlier suite's first call made knows another module name and operator.
        FreeGridSettingsManager();
        // Made only after the module name, operator and system code are set, and before the first
        // form is created.
        InitGridSettingsManager();
        form = NewForm();
    }
    void TearDown() override
    {
        FreeGridSettingsManager();
        // A form that a test has already closed and destroyed reads as null here, and deleting
        // null does nothing.
        for (const auto& f : forms)
            delete f.data();
        // No event loop runs at this point, so objects waiting in deleteLater are destroyed by
        // hand before the base fixture is taken down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DbSuite::TearDown();
    }
    TfrmYF_ColumnProbe* NewForm()
    {
        auto* f = CreateForm<TfrmYF_ColumnProbe>();
        forms << f;
        return f;
    }
    // Each item becomes its check state and its text, so a checked 规格 reads "+规格" and an unchecked
    // one "-规格".
    static QStringList Items(const TColumnSetForm* d)
    {
        QStringList texts;
        for (int i = 0; i < d->cxClBoxColumn->count(); ++i) {
            const QListWidgetItem* item = d->cxClBoxColumn->item(i);
            texts << (item->checkState() == Qt::Checked ? u"+"_s : u"-"_s) + item->text();
        }
        return texts;
    }
    // The row counts the dialog's items, not the grid's columns; the two differ once a column is
    // left out of the list.
    static void Check(TColumnSetForm* d, int row, bool on)
    {
        d->cxClBoxColumn->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // Joins the field names of the visible columns in the order Columns() gives them; with no
    // column visible the result is empty.
    static QString Shown(const TDataGrid* grid)
    {
        QStringList fields;
        for (const TGridColumn* c : grid->Columns()) {
            if (c->Visible())
                fields << c->FieldName();
        }
        return fields.join(u',');
    }
    // The value comes back as text, so counts are compared with "0" or "1", and a query may return
    // a string as well.
    static QString Count(const Sql& sql) { return testDb->Scalar(sql); }

    ModuleGlobalsSnapshot saved;
    QList<QPointer<TfrmYF_ColumnProbe>> forms;
    TfrmYF_ColumnProbe* form = nullptr;
};

// The first pass cancels and the second confirms on the same form. The second pass again expects
// three checked items, which also proves that the cancelled one left nothing behind.
TEST_F(ColumnSetTest, UncheckedColumnIsHiddenAndCancelChangesNothing)
{
    for (const bool ok : {false, true}) {
        bool ran = false;
        WhenUp<TfrmEhColumnSet>([&](TfrmEhColumnSet* d) {
            ran = true;
            EXPECT_EQ(d->windowTitle(), u"选择列"_s);
            EXPECT_EQ(Items(d), QStringList({u"+药品名称"_s, u"+规格"_s, u"+零售价"_s}));
            EXPECT_FALSE(d->cxcbxSaveSet->isHidden());
            EXPECT_FALSE(d->cxbtnRestore->isEnabled());
            Check(d, 1, false);
            (ok ? d->cxbtnOK : d->cxbtnClose)->click();
        });
        ShowEhColumnSetDialog(form->dbgList, form);
        // The expectations inside the callback count only if it ran; without this, a dialog that
        // never came up could go unnoticed.
        ASSERT_TRUE(ran);
        EXPECT_EQ(Shown(form->dbgList), ok ? u"YPMC00,LSDJ00"_s : u"YPMC00,YPGG00,LSDJ00"_s);
    }
    EXPECT_EQ(Count("select count(*) from XT_BGSZJY"_sql), u"0"_s) << "kept only when asked";
    EXPECT_TRUE(prompter.Log().empty());
}

// A column a right or the site keeps out of sight is not listed, and checking every item leaves it hidden.
TEST_F(ColumnSetTest, AWithheldColumnIsNotListedAndStaysHidden)
{
    // With 规格 withheld, the list has two items and row 1 is 零售价.
    form->dbgList->ColumnByField(u"YPGG00"_s)->Withhold();
    bool ran = false;
    WhenUp<TfrmEhColumnSet>([&](TfrmEhColumnSet* d) {
        ran = true;
        EXPECT_EQ(Items(d), QStringList({u"+药品名称"_s, u"+零售价"_s}));
        Check(d, 1, false);
        d->cxCheckBoxAll->click(); // every item checked
        d->cxbtnOK->click();
    });
    ShowEhColumnSetDialog(form->dbgList, form);
    ASSERT_TRUE(ran);
    EXPECT_EQ(Shown(form->dbgList), u"YPMC00,LSDJ00"_s);
}

// Items follow band and then place, so rows 0 and 1 are band 0 and rows 2 and 3 are band 1.
// Unchecking the last two therefore empties the second band.
TEST_F(ColumnSetTest, BandedViewListsBandByBandAndHidesABandLeftEmpty)
{
    WhenUp<TfrmcxColumnSet>([&](TfrmcxColumnSet* d) {
        EXPECT_EQ(Items(d),
            QStringList({u"+名称--【药品】"_s, u"+规格--【药品】"_s, u"+零售价--【价格】"_s, u"+批发价--【价格】"_s}));
        Check(d, 2, false);
        Check(d, 3, false);
        d->cxbtnOK->click();
    });
    ShowCxColumnSetDialog(form->bvList, form);
    EXPECT_EQ(Shown(form->bvList), u"YPMC00,YPGG00"_s);
    EXPECT_TRUE(form->bvList->Bands()[0]->Visible());
    EXPECT_FALSE(form->bvList->Bands()[1]->Visible());

    // Checking one again brings its band back; bands without a caption show the bare captions.
    form->bvList->Bands()[0]->SetCaption({});
    form->bvList->Bands()[1]->SetCaption({});
    WhenUp<TfrmcxColumnSet>([&](TfrmcxColumnSet* d) {
        EXPECT_EQ(Items(d), QStringList({u"+名称"_s, u"+规格"_s, u"-零售价"_s, u"-批发价"_s}));
        // Row 3 is 批发价; 零售价 stays unchecked, so the band returns with a single column.
        Check(d, 3, true);
        d->cxbtnOK->click();
    });
    ShowCxColumnSetDialog(form->bvList, form);
    EXPECT_EQ(Shown(form->bvList), u"YPMC00,YPGG00,PFDJ00"_s);
    EXPECT_TRUE(form->bvList->Bands()[1]->Visible());
}

// Keeps one choice for each of the three grids, then opens a second form. Its constructor adds the
// columns afresh, so a column missing there can only come from the kept layout.
TEST_F(ColumnSetTest, SavedChoiceIsAppliedToANewInstanceOfTheForm)
{
    WhenUp<TfrmEhColumnSet>([&](TfrmEhColumnSet* d) {
        Check(d, 0, false);
        d->cxcbxSaveSet->setChecked(true);
        d->cxbtnOK->click();
    });
    ShowEhColumnSetDialog(form->dbgList, form);
    EXPECT_EQ(
        Count("select count(*) from XT_BGSZJY where GDNAME = 'dbgList' and CTNAME = 'frmYF_ColumnProbe'"_sql), u"1"_s);
    WhenUp<TfrmcxColumnSet>([&](TfrmcxColumnSet* d) {
        // Row 1 is 规格, the second column of band 0, so YPGG00 is the field missing from the new
        // form's view below.
        Check(d, 1, false);
        d->cxcbxSaveSet->setChecked(true);
        d->cxbtnOK->click();
    });
    ShowCxColumnSetDialog(form->bvList, form);
    // A frame's grid is kept under the frame's name.
    WhenUp<TfrmEhColumnSet>([&](TfrmEhColumnSet* d) {
        Check(d, 1, false);
        d->cxcbxSaveSet->setChecked(true);
        d->cxbtnOK->click();
    });
    ShowEhColumnSetDialog(form->frame->dbgPart, form->frame);
    EXPECT_EQ(
        Count("select count(*) from XT_BGSZJY where GDNAME = 'dbgPart' and CTNAME = 'frameColumnProbe'"_sql), u"1"_s);

    TfrmYF_ColumnProbe* again = NewForm();
    EXPECT_EQ(Shown(again->dbgList), u"YPGG00,LSDJ00"_s);
    EXPECT_EQ(Shown(again->bvList), u"YPMC00,LSDJ00,PFDJ00"_s);
    EXPECT_EQ(Shown(again->frame->dbgPart), u"BM0000"_s);

    // Now there is something to restore.
    bool enabled = false;
    // This step clicks nothing; WhenUp rejects the dialog after the button's state has been read.
    WhenUp<TfrmEhColumnSet>([&](TfrmEhColumnSet* d) { enabled = d->cxbtnRestore->isEnabled(); });
    ShowEhColumnSetDialog(again->dbgList, again);
    EXPECT_TRUE(enabled);
}

// Most forms set no component name: the choice is kept under the name the form's class gives it (the class
// without its T, as a designed form is named), for the form's own grid and a frame's, and the next opening
// shows it.
TEST_F(ColumnSetTest, AFormWithoutAComponentNameKeepsItsChoiceUnderItsClass)
{
    // Not made through NewForm, so TearDown does not know this form and the test deletes it
    // itself.
    auto* unnamed = CreateForm<TfrmYF_UnnamedProbe>();
    QPointer<TfrmYF_UnnamedProbe> guard(unnamed);
    for (TDataGrid* grid : std::initializer_list<TDataGrid*> {unnamed->dbgList, unnamed->frame->dbgPart}) {
        WhenUp<TfrmEhColumnSet>([&](TfrmEhColumnSet* d) {
            Check(d, 0, false);
            d->cxcbxSaveSet->setChecked(true);
            d->cxbtnOK->click();
        });
        // The holder passed along decides the name the choice is kept under: the form for its own
        // grid, the frame for the other. The cast gives both branches of the conditional a common
        // pointer type.
        ShowEhColumnSetDialog(grid, grid == unnamed->dbgList ? static_cast<QWidget*>(unnamed) : unnamed->frame);
    }
    for (const auto& shown : prompter.Log())
        EXPECT_NE(shown.request.kind, PromptKind::Error) << shown.request.text.toStdString();
    // Ordering by GDNAME makes the joined text predictable: dbgList comes before dbgPart.
    EXPECT_EQ(Count("select string_agg(CTNAME || '.' || GDNAME, ',' order by GDNAME) from XT_BGSZJY"_sql),
        u"frmYF_UnnamedProbe.dbgList,frameUnnamedProbe.dbgPart"_s);
    auto* again = CreateForm<TfrmYF_UnnamedProbe>();
    EXPECT_EQ(Shown(again->dbgList), u"YPGG00"_s);
    EXPECT_EQ(Shown(again->frame->dbgPart), u"MC0000"_s);
    delete again;
    delete guard.data();
}

// The choice still takes effect on the grid, but with no holder there is no name to keep it under.
TEST_F(ColumnSetTest, WithoutAFormNothingCanBeKept)
{
    bool hidden = false;
    WhenUp<TfrmEhColumnSet>([&](TfrmEhColumnSet* d) {
        hidden = d->cxcbxSaveSet->isHidden();
        EXPECT_FALSE(d->cxbtnRestore->isEnabled());
        // A hidden box can still be checked from code, so this shows that hiding it is not the
        // only thing that prevents a save.
        d->cxcbxSaveSet->setChecked(true);
        Check(d, 2, false);
        d->cxbtnOK->click();
    });
    ShowEhColumnSetDialog(form->dbgList, nullptr);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(Shown(form->dbgList), u"YPMC00,YPGG00"_s);
    EXPECT_EQ(Count("select count(*) from XT_BGSZJY"_sql), u"0"_s);
}

TEST_F(ColumnSetTest, NoColumnCheckedAsksFirst)
{
    WhenUp<TfrmEhColumnSet>([&](TfrmEhColumnSet* d) {
        d->cxCheckBoxAll->click(); // on: every item checked
        d->cxCheckBoxAll->click(); // off: every item unchecked
        EXPECT_EQ(Items(d), QStringList({u"-药品名称"_s, u"-规格"_s, u"-零售价"_s}));
        // The answer is queued before the click, since the prompt comes up while the click is
        // still being handled.
        prompter.PushButton(PromptButton::Cancel);
        d->cxbtnOK->click();
        EXPECT_TRUE(d->isVisible()) << "Cancel keeps the dialog open";
        prompter.PushButton(PromptButton::Ok);
        d->cxbtnOK->click();
    });
    ShowEhColumnSetDialog(form->dbgList, form);
    ASSERT_EQ(prompter.Log().size(), 2u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Warning);
    EXPECT_EQ(prompter.Log()[0].request.text, u"您未选择一个列，继续吗？"_s);
    // After the second prompt is accepted, the empty choice is applied and the grid shows no
    // column at all.
    EXPECT_EQ(Shown(form->dbgList), u""_s);
}

TEST_F(ColumnSetTest, RestoreDeletesTheLayoutAndClosesTheHoldingForm)
{
    // Saved directly through the manager, so there are layouts to restore without going through
    // the dialog first.
    ASSERT_TRUE(GridSettingsManager->SaveGridSettings(form, form->dbgList, true));
    ASSERT_TRUE(GridSettingsManager->SaveGridSettings(form->frame, form->frame->dbgPart, true));
    // Clears the log, so the counts below cover only prompts raised by the restore.
    prompter.Reset();

    // From the form's own grid: the form closes.
    prompter.PushButton(PromptButton::Yes);
    WhenUp<TfrmEhColumnSet>([&](TfrmEhColumnSet* d) { d->cxbtnRestore->click(); });
    // Taken before the dialog is shown, because the form pointer itself would not reveal that the
    // form has been destroyed.
    QPointer<TfrmYF_ColumnProbe> first(form);
    ShowEhColumnSetDialog(form->dbgList, form);
    // Carries out the form's pending deletion now, so the null check below does not depend on an
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(Count("select count(*) from XT_BGSZJY where GDNAME = 'dbgList'"_sql), u"0"_s);
    ASSERT_EQ(prompter.Log().size(), 2u);
    EXPECT_EQ(prompter.Log()[1].request.text, u"还原初始设置成功，需要重新打开表格对应窗体模块才生效"_s);

    // From a frame's grid, with input not yet saved: asked first; No keeps the form open.
    TfrmYF_ColumnProbe* second = NewForm();
    second->qryEdit->Open();
    second->qryEdit->Edit();
    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::No);
    WhenUp<TfrmEhColumnSet>([&](TfrmEhColumnSet* d) { d->cxbtnRestore->click(); });
    ShowEhColumnSetDialog(second->frame->dbgPart, second->frame);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The layout is gone even though the form stays open: answering No stops the closing, not the
    // restore.
    EXPECT_EQ(Count("select count(*) from XT_BGSZJY"_sql), u"0"_s);
    ASSERT_EQ(prompter.Log().size(), 3u);
    EXPECT_EQ(prompter.Log()[2].request.kind, PromptKind::Question);
    // NewForm appends to the list, so the last entry is the second form.
    ASSERT_FALSE(forms.last().isNull()) << "the unsaved input stays";
    EXPECT_TRUE(second->Created());
}

} // namespace
