// Deposit entry: lines from the pharmacy's batches in the unit its kind takes, the checks, save of a new and
// of a loaded slip, delete, and a slip confirmed or retyped after it was loaded.
#include "DataGrid.h"
#include "FocusKeys.h"
#include "InputEditBDE.h"
#include "UnitYF_KSJYHS.h"
#include "UserMaskEdit.h"
#include "WardDepositFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>
#include <functional>

namespace {

// Drives the deposit entry form as a user would and compares the stored slip with what was
// entered. A new slip goes through the add button, a ward, a batch handed over like a lookup
// result, a quantity and save; an existing one is written to the tables, loaded by number, then
// edited or deleted. The form's Mode ties these together: 0 at rest, 1 for a new slip, 2 for a
// change, and back to 0 after a successful save. Messages are caught by the shared prompter, which
// tests reset between steps so that they see just the latest ones.
class DepositEntry : public WardDepositSuite
{
protected:
    void TearDown() override
    {
        // A test may end in the middle of an entry, so a pending slip is cancelled before the form
        // is deleted.
        if (form && form->Mode() != 0)
            form->TBtnCancelClick();
        delete form;
        WardDepositSuite::TearDown();
    }
    void Open()
    {
        form = CreateForm<TfrmYF_KSJYHS>();
        form->show();
        QCoreApplication::processEvents();
    }

    Query& Lines() { return *form->QueryKSJYMX; }
    void Set(const QString& field, const QString& value)
    {
        // Only a line at rest is switched to Edit; one just appended is already open for input and
        // stays in its insert state.
        if (Lines().GetState() == Query::State::Browse)
            Lines().Edit();
        Lines().FieldByName(field).SetAsString(value);
    }
    QString Get(const QString& field) { return Lines().FieldByName(field).AsString(); }

    void Ward()
    {
        // The ward's number travels as the fifth result value, while the text is just the name
        // shown. The saved header is expected to hold 301.
        form->IEdtGHDW->ResultValues = {u"内科病区"_s, {}, {}, {}, u"301"_s};
        form->IEdtGHDW->setText(u"内科病区"_s);
    }
    // The drug lookup's row of a batch of the pharmacy, as the lookup hands it over.
    void ChooseBatch(int batch)
    {
        // The values are handed over by position, without field names, so the order of these
        // columns must stay that of the lookup.
        Query row(u"select CZFLMC, YPMC00, YPGG00, YPBM00, PYSM00, LSJ000, sjkcsl, SCPH00, YPNM00, KCDW00, K2J000,"
                  " ZYFYDW, Z2J000, GJJ000, SPM000, YPMLBZ, YPSXRQ from VW_YF_YPPCKCTS where KCLSH0 = :B"_sql);
        row.ParamByName(u"B"_s).SetAsInteger(batch);
        row.Open();
        ASSERT_FALSE(row.IsEmpty());
        QStringList values;
        for (int i = 0; i < row.FieldCount(); ++i)
            values << row.Fields(i).AsString();
        form->IEdtYPMC->ResultValues = values;
        form->ApplyChosenDrug();
    }
    // A new slip of ward 301 with lines of a batch, the quantity of each.
    void NewSlip(int batch, const QList<QString>& quantities)
    {
        form->TBtnAddClick();
        Ward();
        for (qsizetype i = 0; i < quantities.size(); ++i) {
            // Adding a slip already opens its first line, so only the further quantities append
            // one.
            if (i > 0)
                Lines().Append();
            ChooseBatch(batch);
            Set(u"JCSL00"_s, quantities[i]);
            // Set writes to the dataset and bypasses the grid, so the amounts are calculated by an
            // explicit call, before the line is posted.
            form->CalcLine();
            Lines().Post();
        }
    }
    int Slips() const { return testDb->Scalar(u"select count(*) from YF_KSJY00"_sql).toInt(); }
    void Load(const QString& no)
    {
        form->UMEdtRKDH->setText(no);
        form->LoadSlip();
    }
    QString LinesOf(const QString& no) const
    {
        // One text per line: quantity with unit, factor, retail price, purchase price, batch
        // number, expiry and remainder. A null in a concatenation would make the whole line vanish
        // from the result, hence the dash for a remainder not yet started.
        return testDb->Scalar(u"select string_agg(JCSL00 || DW0000 || ' ' || ZHL000 || ' ' || LSDJ00 || ' ' || GJDJ00"
                              " || ' ' || SCPH00 || ' ' || YPSXRQ || ' ' || coalesce(to_char(SYJCSL), '-'), ', '"
                              " order by JYLSH0) from YF_KSJYMX where JYDH00 = :N"_sql,
            {{u"N"_s, no}});
    }

    TfrmYF_KSJYHS* form = nullptr;
};

// The pharmacy is the fixture's default, 402, and batch 8 is priced by the box but entered in
// vials: 5 times 85 divided by 10 gives 42.5.
TEST_F(DepositEntry, TheInpatientPharmacySavesANewDepositInTheInpatientUnit)
{
    Open();
    const int before = Slips();
    NewSlip(8, {u"5"_s});
    EXPECT_EQ(Get(u"YPMC00"_s), u"西力欣"_s); // the trade name
    EXPECT_EQ(Get(u"DW0000"_s), u"支"_s);
    // Prices per box of ten: five vials at 85.00 a box.
    EXPECT_DOUBLE_EQ(Get(u"C_RKJE"_s).toDouble(), 42.5);
    // F5 keeps the inpatient unit at this pharmacy.
    form->SwitchLineUnit();
    EXPECT_EQ(Get(u"DW0000"_s), u"支"_s);
    // An emptied person is stored as -1, unlike an untouched field, for which the operator is
    // stored.
    form->edt_LRRY->clear(); // no depositing person
    form->E_BZ0000->setText(u"  夜间寄存  "_s);
    form->TBtnSaveClick();

    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(form->Mode(), 0);
    const QString no = form->UMEdtRKDH->text();
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(form->LoadedNumber(), no);
    EXPECT_EQ(Slips(), before + 1);
    // The remark comes back without its surrounding blanks. Date and time are checked by length
    // alone, 8 and 8 making 16.
    EXPECT_EQ(Head(no,
                  u"JYLXBH || ' ' || JYZT00 || ' ' || YFBMBH || ' ' || BQBMBH || ' ' || CZY000 || ' ' || QYR000"
                  " || ' ' || BZ0000 || ' ' || length(CZRQ00 || CZSJ00)"_sql),
        u"0 0 402 301 1011 -1 夜间寄存 16"_s);
    // The remaining deposit starts only when the slip is confirmed.
    EXPECT_EQ(LinesOf(no), u"5支 1 85 70 T2401 20270228 -"_s);
    EXPECT_EQ(Lines().RecordCount(), 1);
}

TEST_F(DepositEntry, TheDepositingPersonIsTheOperatorUnlessAnotherIsChosen)
{
    Open();
    NewSlip(8, {u"1"_s});
    form->TBtnSaveClick();
    EXPECT_EQ(Head(form->UMEdtRKDH->text(), u"QYR000"_sql), u"1011"_s);

    // The second slip is entered on the same form, so the person chosen for it must replace the
    // operator taken for the first.
    form->TBtnAddClick();
    Ward();
    ChooseBatch(8);
    Set(u"JCSL00"_s, u"1"_s);
    form->edt_LRRY->ResultValues = {u"HS01"_s, u"冯护士"_s, {}, {}, u"3001"_s};
    form->edt_LRRY->setText(u"冯护士"_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Head(form->UMEdtRKDH->text(), u"QYR000"_sql), u"3001"_s);
    EXPECT_EQ(form->edt_LRRY->text(), u"冯护士"_s);
}

TEST_F(DepositEntry, AnOutpatientPharmacyDepositsInTheStockUnitAndF5SwitchesIt)
{
    // Both department numbers are switched before the form is created, so that it opens as
    // pharmacy 401.
    PharmacyDeptNo = 401;
    CurDeptNo = 401;
    Open();
    NewSlip(1, {u"2"_s});
    EXPECT_EQ(Get(u"DW0000"_s), u"盒"_s);
    EXPECT_EQ(Get(u"ZHL000"_s), u"24"_s);
    // 2 boxes at 12.00 give 24.00; the factor 24 is that of the box itself and cancels out.
    EXPECT_DOUBLE_EQ(Get(u"C_RKJE"_s).toDouble(), 24.0);
    form->SwitchLineUnit();
    // Another unit of the drug, its factor with it; prices stay per box and the amount follows.
    EXPECT_NE(Get(u"DW0000"_s), u"盒"_s);
    const double factor = Get(u"ZHL000"_s).toDouble();
    EXPECT_NE(factor, 24.0);
    EXPECT_DOUBLE_EQ(Get(u"LSDJ00"_s).toDouble(), 12.0);
    // The quantity stays 2 while its unit changes. With a factor of 1, for instance, 12 times 2
    // times 1 divided by 24 would give 1.00, rounded to two decimals.
    EXPECT_DOUBLE_EQ(Get(u"C_RKJE"_s).toDouble(), std::round(12.0 * 2 * factor / 24 * 100) / 100);
}

TEST_F(DepositEntry, RefusedChecksWriteNothingAndKeepTheMode)
{
    struct Case
    {
        const char* name;
        QString quick; // YF_SFJBSR
        std::function<void()> change;
        QString message; // empty: saved
    };
    // The table is built before the form is opened. That works because the lambdas capture this
    // and read the form pointer only when they are called.
    const Case cases[] = {
        {"no ward", u"N"_s, [this] { form->IEdtGHDW->clear(); }, u"供货部门不能为空!"_s},
        {"no quantity", u"N"_s, [this] { Set(u"JCSL00"_s, {}); }, u"数量不能为空!"_s},
        {"no expiry", u"N"_s, [this] { Set(u"YPSXRQ"_s, {}); }, u"有效期不能为空!"_s},
        {"bad expiry", u"N"_s, [this] { Set(u"YPSXRQ"_s, u"20271332"_s); }, u"有效期错误!"_s},
        {"quantity too big", u"N"_s, [this] { Set(u"JCSL00"_s, u"1000000000"_s); },
            u"数量超过有效范围[0..999999999]!"_s},
        {"purchase price 0", u"N"_s, [this] { Set(u"GJDJ00"_s, u"0"_s); }, u"购进价|单价超过有效范围[0..999999999]!"_s},
        {"no expiry, quick entry", u"Y"_s, [this] { Set(u"YPSXRQ"_s, {}); }, {}},
        {"bad expiry, quick entry", u"Y"_s, [this] { Set(u"YPSXRQ"_s, u"2027"_s); }, {}},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parameter changes while the same form stays open, so the save has to follow its
        // current value: a missing or malformed expiry is refused with N and saved with Y.
        UserParam(u"YF_SFJBSR"_s, c.quick);
        const int before = Slips();
        NewSlip(8, {u"3"_s});
        // The change comes after the line was posted, so where it goes through Set the line is in
        // Edit again and the save meets it unposted.
        c.change();
        prompter.Reset();
        form->TBtnSaveClick();
        if (c.message.isEmpty()) {
            EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
            EXPECT_EQ(Slips(), before + 1);
            continue;
        }
        // This one is an ASSERT because the lines below index the first log entry.
        ASSERT_EQ(prompter.Log().size(), 1u);
        EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Warning);
        EXPECT_EQ(Shown()[0], c.message);
        EXPECT_EQ(form->Mode(), 1);
        EXPECT_EQ(Slips(), before);
        // A refused slip is still in mode 1; it is cancelled so that the next case adds its slip
        // from mode 0. A saved one needs no cancel.
        form->TBtnCancelClick();
    }
}

TEST_F(DepositEntry, ANewSlipWithOnlyAnEmptyLineWritesNothing)
{
    Open();
    const int before = Slips();
    form->TBtnAddClick();
    Ward();
    // The line has no drug, so nothing is left to store: the save ends the entry without a
    // message, a number or a header.
    form->TBtnSaveClick();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(form->Mode(), 0);
    EXPECT_TRUE(form->UMEdtRKDH->text().isEmpty());
    EXPECT_EQ(Slips(), before);
}

TEST_F(DepositEntry, ALoadedSlipIsChangedAndAnEmptiedOneIsDeleted)
{
    Slip(990001, u"0"_s, u"0"_s);
    Line(990011, 990001, 2);
    Line(990012, 990001, 4);
    Open();
    Load(u"990001"_s);
    ASSERT_EQ(form->LoadedNumber(), u"990001"_s);
    EXPECT_EQ(form->IEdtGHDW->text(), u"内科病区"_s);
    EXPECT_EQ(form->edt_LRRY->text(), u"冯护士"_s);
    ASSERT_EQ(Lines().RecordCount(), 2);

    form->TBtnEditClick();
    ASSERT_EQ(form->Mode(), 2);
    Lines().First();
    Set(u"JCSL00"_s, u"3"_s);
    Lines().Post();
    Lines().Last();
    Lines().Delete();
    form->E_BZ0000->setText(u"改"_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // The line keeps the unit it was stored with, boxes of ten, although a new line at this
    // pharmacy would be in vials.
    EXPECT_EQ(LinesOf(u"990001"_s), u"3盒 10 85 70 T2401 20270228 -"_s);
    // Ward and person were not chosen again, so their numbers must have come with the load and
    // survived the save.
    EXPECT_EQ(Head(990001, u"BQBMBH || ' ' || QYR000 || ' ' || BZ0000"_sql), u"301 3001 改"_s);

    prompter.Reset();
    // The slip is still loaded after its save and can be edited again without another load.
    form->TBtnEditClick();
    Lines().First();
    Lines().Delete();
    // Saving with no line left removes the header as well, and neither asks nor reports anything.
    form->TBtnSaveClick();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Head(990001, u"count(*)"_sql), u"0"_s);
    EXPECT_EQ(LinesOf(u"990001"_s), u""_s);
    EXPECT_TRUE(form->UMEdtRKDH->text().isEmpty());
}

TEST_F(DepositEntry, OnlyANewDepositOfThisPharmacyIsLoaded)
{
    Slip(990101, u"0"_s, u"1"_s); // confirmed
    Slip(990102, u"1"_s, u"0"_s); // a pick-up slip
    Slip(990103, u"0"_s, u"0"_s, 301, 401); // another pharmacy's
    // Each slip gets a line, so that an empty line list afterwards shows the refusal and not
    // merely a slip without lines.
    for (int no : {990101, 990102, 990103})
        Line(no + 10, no, 1);
    Open();
    for (const QString& no : {u"990101"_s, u"990102"_s, u"990103"_s, u"12x"_s}) {
        SCOPED_TRACE(no.toStdString());
        prompter.Reset();
        Load(no);
        EXPECT_EQ(Shown(), QStringList {u"该入库单不存在！"_s});
        EXPECT_TRUE(Lines().IsEmpty());
    }
}

TEST_F(DepositEntry, ModifyAndDeleteActOnlyOnTheLoadedNumberWhileTheSlipIsNew)
{
    Slip(990201, u"0"_s, u"0"_s);
    Line(990211, 990201, 2);
    Slip(990202, u"0"_s, u"0"_s);
    Line(990212, 990202, 2);
    Open();

    // Another number typed after loading.
    Load(u"990201"_s);
    form->UMEdtRKDH->setText(u"990202"_s);
    form->TBtnEditClick();
    EXPECT_EQ(Shown(), QStringList {u"该入库单不存在！"_s});
    EXPECT_EQ(form->Mode(), 0);
    prompter.Reset();
    Load(u"990201"_s);
    form->UMEdtRKDH->setText(u"990202"_s);
    // The mismatch is found before the question is asked: the refusal is the only message, and the
    // slip whose number was typed stays.
    form->TBtnDeleteClick();
    EXPECT_EQ(Shown(), QStringList {u"该入库单不存在！"_s});
    EXPECT_EQ(Head(990202, u"count(*)"_sql), u"1"_s);

    // Confirmed by another workstation while it was open here: neither a save nor a delete touches it.
    prompter.Reset();
    Load(u"990201"_s);
    form->TBtnEditClick();
    Set(u"JCSL00"_s, u"9"_s);
    // The state changes behind the open form, so the save has to check it in the database and not
    // rely on what was loaded.
    testDb->Exec(u"update YF_KSJY00 set JYZT00 = '1' where JYDH00 = 990201"_sql);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"该入库单不存在！"_s});
    EXPECT_EQ(LinesOf(u"990201"_s), u"2盒 10 85 70 T2401 20270228 -"_s);

    // The delete of a new slip asks, then removes header and lines.
    prompter.Reset();
    Load(u"990202"_s);
    // The answer is queued before the click, because the question is asked and answered inside it.
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDeleteClick();
    EXPECT_EQ(Shown(), QStringList {u"您真的要删除当前单据吗？"_s});
    EXPECT_EQ(Head(990202, u"count(*)"_sql), u"0"_s);
    EXPECT_EQ(LinesOf(u"990202"_s), u""_s);
}

} // namespace

namespace {

// "5" typed into the quantity cell and Enter: the line's amounts show at once, before the slip is saved.
TEST_F(DepositEntry, AQuantityTypedIntoItsCellShowsTheLinesAmountsAtOnce)
{
    Open();
    form->TBtnAddClick();
    Ward();
    ChooseBatch(8);
    form->DBGridEh1->setFocus();
    // Column 3 has to be the quantity column; if the grid's columns move, this number moves with
    // them.
    form->DBGridEh1->SetCol(3);
    QCoreApplication::processEvents();
    // The keys go through the grid to whatever has the focus, and the test calls no CalcLine
    // itself: the amounts must follow from the input alone.
    TypeWhereFocused(u"5\r"_s);
    EXPECT_EQ(Get(u"JCSL00"_s), u"5"_s);
    // Five vials at 85.00 (retail) and 70.00 (purchase) a box of ten.
    EXPECT_DOUBLE_EQ(Get(u"C_RKJE"_s).toDouble(), 42.5);
    // 5 times 70 divided by 10 gives 35.
    EXPECT_DOUBLE_EQ(Get(u"C_GJJE"_s).toDouble(), 35.0);
}

} // namespace
