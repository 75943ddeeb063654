// Department return entry: a return saved as a type "04" stock-in of the returning department, lines priced
// per their own unit (F5 converts the prices), the batch lookups, the checks, and loading and changing an
// entered return.
#include "DataGrid.h"
#include "DepartmentReturnFixture.h"
#include "InputEditBDE.h"
#include "UnitYF_YPTYRK.h"
#include "UserMaskEdit.h"
#include "uDepartmentReturns.h"

#include <QLabel>
#include <QToolButton>

namespace {

// Drives the return entry window through its own handlers and checks the prompts, the mode and the
// rows stored. The builders stand in for the user: they put a row into a lookup's ResultValues,
// call the step that applies it, set the quantity and post the line. Mode() is 0 outside entry, 1
// for a new return and 2 while a loaded one is changed. Shown() compares the whole prompt log, so
// a test that goes through several rounds resets the prompter between them.
class DepartmentReturnEntry : public DepartmentReturnSuite
{
protected:
    void TearDown() override
    {
        // A test can end, or stop at a failed assertion, while a return is still being entered;
        // cancelling ends that mode before the form is deleted. The pointer is null if the test
        // never reached Open().
        if (form && form->Mode() != 0)
            form->TBtnCancelClick();
        delete form;
        DepartmentReturnSuite::TearDown();
    }
    void Open()
    {
        // Overwrites the pointer without deleting an earlier form, so a test that opens a second
        // window deletes the first itself.
        form = CreateForm<TfrmYF_YPTYRK>();
        form->show();
        QCoreApplication::processEvents();
    }

    Query& Lines() { return *form->QueryYPRKMX; }
    void Set(const QString& field, const QString& value)
    {
        // Only a line at rest needs Edit(); after Append() or an earlier Set() the line is already
        // open. Posting is left to the caller, so several fields can be set in one go.
        if (Lines().GetState() == Query::State::Browse)
            Lines().Edit();
        Lines().FieldByName(field).SetAsString(value);
    }
    QString Get(const QString& field) { return Lines().FieldByName(field).AsString(); }

    void Department()
    {
        // The fifth position carries the department number that the save writes to RKBMBH; the
        // name alone in the box would not supply it.
        form->IEdtGHDW->ResultValues = {u"内科"_s, {}, {}, {}, u"201"_s};
        form->IEdtGHDW->setText(u"内科"_s);
    }
    // The drug lookup's row of a batch of the pharmacy, in the lookup's positions.
    void ChooseDrug(int batch)
    {
        // The values are handed over by position, not by name, so the order of these columns must
        // stay that of the lookup.
        Query row(u"select YPMC00, YPGG00, YPBM00, PYSM00, SCPH00, YPNM00, KCDW00, K2J000, LSJ000, Z2J000, M2J000,"
                  " GJJ000, YKBMBH, YKKC00, SJKCSL, SPM000, YPSXRQ, YKRKPC from VW_YF_YPPCKCTS where KCLSH0 = :B"_sql);
        row.ParamByName(u"B"_s).SetAsInteger(batch);
        row.Open();
        ASSERT_FALSE(row.IsEmpty());
        QStringList values;
        for (int i = 0; i < row.FieldCount(); ++i)
            values << row.Fields(i).AsString();
        form->IEdtYPMC1->ResultValues = values;
        form->ApplyChosenDrug();
    }
    // A new return of 内科 with a line of batch A2401 of 1001 per quantity of boxes.
    void NewReturn(const QList<QString>& boxes)
    {
        form->TBtnAddClick();
        Department();
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            // TBtnAddClick already provides the first line, so Append() is needed from the second
            // quantity on: two quantities, one Append(), two records.
            if (i > 0)
                Lines().Append();
            ChooseDrug(1);
            Set(u"RKSL00"_s, boxes[i]);
            form->CalcLine();
            Lines().Post();
        }
    }
    int Documents() const { return testDb->Scalar(u"select count(*) from YF_YPRKD0"_sql).toInt(); }
    void Load(const QString& no)
    {
        form->UMEdtRKDH->setText(no);
        form->LoadDocument();
    }

    TfrmYF_YPTYRK* form = nullptr;
};

TEST_F(DepartmentReturnEntry, AReturnIsSavedAsAnEnteredStockInOfTheDepartmentWithoutReceiverOrRemark)
{
    Open();
    const int before = Documents();
    // The cursor stays on the line entered last, so the amounts read below belong to the one box,
    // not to the two.
    NewReturn({u"2"_s, u"1"_s});
    EXPECT_EQ(Get(u"YPMC00"_s), u"阿莫仙"_s);
    EXPECT_EQ(Get(u"RKDW00"_s), u"盒"_s);
    // Prices per the line's unit, so 1 box at 12.00 / 10.00 makes 12.00 / 10.00.
    EXPECT_DOUBLE_EQ(Get(u"C_RKJE"_s).toDouble(), 12.0);
    // Retail amount less purchase amount: 1 × 12.00 − 1 × 10.00.
    EXPECT_DOUBLE_EQ(Get(u"C_JXCJ"_s).toDouble(), 2.0);
    form->TBtnSaveClick();

    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(form->Mode(), 0);
    const QString no = form->UMEdtRKDH->text();
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(Documents(), before + 1);
    // Read by another connection: committed.
    EXPECT_EQ(
        Scalar(u"select RKZT00 || ' ' || RKLXBH || ' ' || RKBMBH || ' ' || CZY000 || ' '"
               " || coalesce(LYR000::text, '-') || ' ' || coalesce(BZ0000, '-') from YF_YPRKD0 where RKDH00 = :N"_sql,
            no),
        u"0 04 201 1001 - -"_s);
    // Sorted by quantity, so the one-box line comes first although it was entered second. The 1
    // after the expiry is the stock batch the line was chosen from.
    EXPECT_EQ(
        Scalar(u"select string_agg(RKSL00 || RKDW00 || ' ' || ZHL000 || ' ' || round(LSDJ00, 2) || ' ' || "
               u"round(GJDJ00, 2) || ' '"
               " || SCPH00 || ' ' || YPSXRQ || ' ' || YKRKPC || ' ' || coalesce(BZ0000, '-'), ', ' order by RKSL00)"
               " from YF_YPRKMX where RKDH00 = :N"_sql,
            no),
        u"1盒 24 12.00 10.00 A2401 20270228 1 -, 2盒 24 12.00 10.00 A2401 20270228 1 -"_s);
    EXPECT_EQ(Lines().RecordCount(), 2);
}

// The key label "(&1)" stands between the number's caption and the number it leads to, as the other entries
// place it, never after the number where it reads as a stray "(1)".
TEST_F(DepartmentReturnEntry, TheNumbersKeyLabelStandsBeforeTheNumber)
{
    Open();
    QLabel* key = nullptr;
    QLabel* caption = nullptr;
    for (QLabel* l : form->findChildren<QLabel*>()) {
        if (l->text() == u"(&1)"_s)
            key = l;
        if (l->text() == u"退药单号"_s)
            caption = l;
    }
    ASSERT_NE(key, nullptr);
    ASSERT_NE(caption, nullptr);
    // The ampersand makes 1 the label's shortcut key, and Qt passes the focus to the buddy;
    // without it the key would lead nowhere.
    EXPECT_EQ(key->buddy(), form->UMEdtRKDH);
    // x() is relative to the parent widget; mapped to the window, the positions compare even if
    // the widgets have different parents.
    const auto left = [](QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)).x(); };
    EXPECT_LT(left(caption), left(key));
    EXPECT_LT(left(key), left(form->UMEdtRKDH));
}

TEST_F(DepartmentReturnEntry, RefusedChecksWriteNothingAndKeepTheMode)
{
    Open();
    struct Case
    {
        const char* name;
        std::function<void()> change;
        QString message;
    };
    // Each change spoils one thing in an otherwise complete return. 1000000000 is one above the
    // upper bound, and 20261332 has the right length but names month 13 and day 32.
    const Case cases[] = {
        {"no department", [this] { form->IEdtGHDW->clear(); }, u"供货部门不能为空!"_s},
        {"quantity 0", [this] { Set(u"RKSL00"_s, u"0"_s); }, u"数量不能为空!"_s},
        {"no quantity", [this] { Set(u"RKSL00"_s, {}); }, u"数量不能为空!"_s},
        {"purchase price 0", [this] { Set(u"GJDJ00"_s, u"0"_s); }, u"购进价|单价超过有效范围[0..999999999]!"_s},
        {"no batch", [this] { Set(u"SCPH00"_s, {}); }, u"生产批号不能为空!"_s},
        {"no expiry", [this] { Set(u"YPSXRQ"_s, {}); }, u"有效期不能为空!"_s},
        {"bad expiry", [this] { Set(u"YPSXRQ"_s, u"20261332"_s); }, u"有效期错误!"_s},
        {"quantity too big", [this] { Set(u"RKSL00"_s, u"1000000000"_s); }, u"数量超过有效范围[0..999999999]!"_s},
    };
    const int before = Documents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        NewReturn({u"2"_s});
        c.change();
        // Clearing the department touches no line and leaves the query in Browse; the other
        // changes leave the line open, and it must be posted before the save.
        if (Lines().GetState() != Query::State::Browse)
            Lines().Post();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {c.message});
        EXPECT_EQ(form->Mode(), 1);
        EXPECT_EQ(Documents(), before);
        // The refused return is still in entry; cancelling it lets the next case start with a
        // fresh one.
        form->TBtnCancelClick();
    }
}

TEST_F(DepartmentReturnEntry, ABatchLookupLeftWithoutAChoiceLeavesABlankThatPasses)
{
    Open();
    NewReturn({u"1"_s});
    Lines().First();
    form->BeginBatchLookup(u"A"_s);
    EXPECT_TRUE(form->BatchLookup()->isVisible());
    // Empty ResultValues stand for a lookup closed without picking a row.
    form->BatchLookup()->ResultValues.clear();
    form->ApplyChosenBatch();
    EXPECT_FALSE(form->BatchLookup()->isVisible());
    // The batch becomes one space, not an empty text. The save refuses an empty batch, as the "no
    // batch" case above shows, but accepts the space.
    EXPECT_EQ(Get(u"SCPH00"_s), u" "_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // The brackets make the stored space visible and tell it from an empty text.
    EXPECT_EQ(
        Scalar(u"select '[' || SCPH00 || ']' from YF_YPRKMX where RKDH00 = :N"_sql, form->UMEdtRKDH->text()), u"[ ]"_s);
}

TEST_F(DepartmentReturnEntry, F5SwitchesTheUnitWithItsPrices)
{
    Open();
    // The counter lives outside the form and outlasts it; starting from 0 makes the first switch
    // below give the capsule whatever ran before.
    ReturnUnitKindCounter() = 0;
    NewReturn({u"48"_s});
    Lines().First();
    form->SwitchLineUnit();
    // The inpatient unit of 1001 is the capsule: the box prices divided by 24.
    EXPECT_EQ(Get(u"RKDW00"_s), u"粒"_s);
    EXPECT_EQ(Get(u"ZHL000"_s).toDouble(), 1.0);
    EXPECT_EQ(Get(u"LSDJ00"_s).toDouble(), 0.5);
    // 10.00 / 24 = 0.41666…, kept to four decimals.
    EXPECT_EQ(Get(u"GJDJ00"_s).toDouble(), 0.4167);
    // The quantity stays 48 but now counts capsules: 48 × 0.5 = 24. On the purchase side 48 ×
    // 0.4167 = 20.0016, which has to come out as 20.00.
    EXPECT_DOUBLE_EQ(Get(u"C_RKJE"_s).toDouble(), 24.0);
    EXPECT_DOUBLE_EQ(Get(u"C_GJJE"_s).toDouble(), 20.0);
    // A batch chosen now gives its box prices per capsule.
    form->BeginBatchLookup(u"A"_s);
    form->BatchLookup()->ResultValues = {u"阿莫西林胶囊"_s, u"12.00"_s, u"A2312"_s, u"20270131"_s, u"10.000"_s,
        u"10.000"_s, u"10.00"_s, u"1001"_s, u"0"_s};
    form->ApplyChosenBatch();
    EXPECT_EQ(Get(u"SCPH00"_s), u"A2312"_s);
    EXPECT_EQ(Get(u"LSDJ00"_s).toDouble(), 0.5);
    EXPECT_EQ(Get(u"GJDJ00"_s).toDouble(), 0.4167);
    // The next kind is the stock unit again: the box prices come back.
    form->SwitchLineUnit();
    EXPECT_EQ(Get(u"RKDW00"_s), u"盒"_s);
    EXPECT_EQ(Get(u"LSDJ00"_s).toDouble(), 12.0);
    // Multiplying the rounded 0.4167 by 24 would give 10.0008; the box price has to return
    // exactly.
    EXPECT_EQ(Get(u"GJDJ00"_s).toDouble(), 10.0);
}

TEST_F(DepartmentReturnEntry, TheBatchLookupIsTheViewTheSettingNames)
{
    struct Case
    {
        QString setting;
        Sql view; // the view's row as the lookup hands it over
    };
    // The two views differ in layout: the first has two quantities, YKSL00 and SJSL00, before
    // GJDJ00, so its purchase price stands at index 6 and that of the second at index 4.
    const Case cases[] = {
        {u"N"_s,
            u"select YPMC00, LSDJ00, SCPH00, YPSXRQ, YKSL00, SJSL00, GJDJ00, YPNM00, YPRKPC from VW_YF_PCKCMX"_sql
            u" where YFBMBH = 401 and YPNM00 = 1001 and SCPH00 = 'A2312'"_sql},
        {u"Y"_s,
            u"select YPMC00, LSDJ00, SCPH00, YPSXRQ, GJDJ00, YPNM00, YPRKPC from VW_YF_RKMXSCPH"_sql
            u" where YFBMBH = 401 and YPNM00 = 1201"_sql},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        SysParam(u"YF_SCPHSFQRKMX"_s, c.setting);
        // The window is built anew after each change of the setting, so that it starts with the
        // value under test. In the first round the pointer is null and delete does nothing.
        delete form;
        Open();
        EXPECT_EQ(form->BatchLookup(), c.setting == u"Y"_s ? form->IEdtRKMXSCPH : form->IEdtSCPH_DJG);
        NewReturn({u"1"_s});
        Lines().First();
        form->BeginBatchLookup(u"A"_s);
        Query row(c.view);
        row.Open();
        ASSERT_FALSE(row.IsEmpty());
        QStringList values;
        for (int i = 0; i < row.FieldCount(); ++i)
            values << row.Fields(i).AsString();
        form->BatchLookup()->ResultValues = values;
        form->ApplyChosenBatch();
        // The row went in by position and is compared by field name, so a value taken from the
        // wrong column shows up here.
        EXPECT_EQ(Get(u"SCPH00"_s), row.FieldByName(u"SCPH00"_s).AsString());
        EXPECT_EQ(Get(u"YPSXRQ"_s), row.FieldByName(u"YPSXRQ"_s).AsString());
        EXPECT_EQ(Get(u"YKRKPC"_s), row.FieldByName(u"YPRKPC"_s).AsString());
        // A box line: the batch's prices per stock unit are the line's.
        EXPECT_DOUBLE_EQ(Get(u"LSDJ00"_s).toDouble(), row.FieldByName(u"LSDJ00"_s).AsFloat());
        EXPECT_DOUBLE_EQ(Get(u"GJDJ00"_s).toDouble(), row.FieldByName(u"GJDJ00"_s).AsFloat());
        form->TBtnCancelClick();
    }
}

TEST_F(DepartmentReturnEntry, OnlyEnteredReturnsOfThePharmacyLoadAndAnEditKeepsTheDepartment)
{
    Open();
    Entered(u"RKT0006801"_s, {1}); // an ordinary stock-in
    Return(u"RKT0006802"_s, 201, {1});
    Return(u"RKT0006803"_s, 201, {1});
    // Only the state is set, without booking anything; that is enough to make the return no longer
    // an entered one.
    testDb->Exec(u"update YF_YPRKD0 set RKZT00 = '1' where RKDH00 = 'RKT0006803'"_sql);
    // A document of another type, a confirmed return and an unknown number all get the same
    // answer.
    for (const QString& no : {u"RKT0006801"_s, u"RKT0006803"_s, u"RKT0009999"_s}) {
        SCOPED_TRACE(no.toStdString());
        prompter.Reset();
        Load(no);
        EXPECT_EQ(Shown(), QStringList {u"该退药单不存在！"_s});
        EXPECT_TRUE(Lines().IsEmpty());
    }

    prompter.Reset();
    Load(u"RKT0006802"_s);
    EXPECT_TRUE(Shown().isEmpty());
    // Only the number 201 is stored; loading has to find the department's name for it.
    EXPECT_EQ(form->IEdtGHDW->text(), u"内科"_s);
    ASSERT_EQ(Lines().RecordCount(), 1);
    form->TBtnEditClick();
    ASSERT_EQ(form->Mode(), 2);
    // The batch chosen again brings its store batch into the stored line.
    form->BeginBatchLookup(u"A"_s);
    // The last position is the store batch: 7 replaces the 1 the line was stored with.
    form->BatchLookup()->ResultValues = {u"阿莫西林胶囊"_s, u"12.00"_s, u"A2312"_s, u"20270131"_s, u"10.000"_s,
        u"10.000"_s, u"10.00"_s, u"1001"_s, u"7"_s};
    form->ApplyChosenBatch();
    Set(u"RKSL00"_s, u"3"_s);
    Lines().Post();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // The department was not chosen again in this edit, so 201 must survive from the loaded
    // return.
    EXPECT_EQ(Scalar(u"select RKBMBH || ' ' || RKLXBH || ' ' || CZY000 from YF_YPRKD0 where RKDH00 = :N"_sql,
                  u"RKT0006802"_s),
        u"201 04 1001"_s);
    EXPECT_EQ(Scalar(u"select RKSL00 || ' ' || SCPH00 || ' ' || YPSXRQ || ' ' || YKRKPC from YF_YPRKMX"
                     " where RKDH00 = :N"_sql,
                  u"RKT0006802"_s),
        u"3 A2312 20270131 7"_s);
}

TEST_F(DepartmentReturnEntry, AReturnConfirmedMeanwhileIsNeitherChangedNorDeleted)
{
    Open();
    Return(u"RKT0006811"_s, 201, {1});
    Load(u"RKT0006811"_s);
    form->TBtnEditClick();
    Set(u"RKSL00"_s, u"5"_s);
    Lines().Post();
    // The confirmation is committed while the window still holds the return as entered, so the
    // save has to go by the state in the database, not by the one it loaded.
    ConfirmElsewhere(u"RKT0006811"_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"所操作的入库单已经被确认,不能再次进行操作！"_s});
    // Still the stored 1, not the 5 typed in the window.
    EXPECT_EQ(Scalar(u"select RKSL00 from YF_YPRKMX where RKDH00 = :N"_sql, u"RKT0006811"_s), u"1"_s);

    prompter.Reset();
    Return(u"RKT0006812"_s, 201, {1});
    Load(u"RKT0006812"_s);
    ConfirmElsewhere(u"RKT0006812"_s);
    // The answer is queued before the click, because the question is asked inside it.
    Answer({PromptButton::Yes});
    form->TBtnDeleteClick();
    EXPECT_EQ(Shown(), (QStringList {u"您真的要删除当前单据吗？"_s, u"所操作的入库单已经被确认,不能删除！"_s}));
    EXPECT_EQ(State(u"RKT0006812"_s), u"1"_s);
}

} // namespace
