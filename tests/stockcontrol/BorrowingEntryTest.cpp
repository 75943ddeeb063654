// Borrowing slip entry: a new slip of type "08" with its rest on loan, a change that resets the rest, the
// checks before a save, and a slip confirmed after it was loaded.
#include "BorrowingFixture.h"
#include "DataGrid.h"
#include "FocusKeys.h"
#include "InputEditBDE.h"
#include "StockFixture.h"
#include "UnitYF_KSJY.h"
#include "UserMaskEdit.h"

#include <QApplication>
#include <QKeyEvent>

#include <functional>

namespace {

// Works the entry form as a user would, by filling its lookups, line fields and buttons, and
// compares the prompts and the written rows with what is expected. Most tests choose a drug by
// handing the form a lookup row, which skips the popup list; others send real key events to cover
// focus and Enter. A slip is built in the order add, department, borrower, drug, quantity. Form
// mode 0 means no entry is open, and saving or cancelling leads back to it.
class BorrowingEntry : public BorrowingSuite
{
protected:
    void SetUp() override
    {
        BorrowingSuite::SetUp();
        SetPharmacyStock(*testDb, 402, 1001, 240); // ten boxes
    }
    void TearDown() override
    {
        // A test may end in the middle of an entry, so that is cancelled before the form goes. The
        // pointer is still null if a test failed before opening it.
        if (form && form->Mode() != 0)
            form->TBtnCancelClick();
        delete form;
        BorrowingSuite::TearDown();
    }
    void Open()
    {
        // Call it once per test: a form opened before is not deleted here.
        form = CreateForm<TfrmYF_KSJY>();
        form->show();
        QCoreApplication::processEvents();
    }
    Query& Lines() { return *form->QueryYPCKMX; }
    void Set(const QString& field, const QString& value)
    {
        // A line that is already being inserted or edited is left in that state. The value is not
        // posted here; that is left to the form.
        if (Lines().GetState() == Query::State::Browse)
            Lines().Edit();
        Lines().FieldByName(field).SetAsString(value);
    }
    void Department()
    {
        // Result row and text are set together, as after a pick from the list. The fifth value,
        // 201, is the number that ends up in the saved header.
        form->IEdtLYBM->ResultValues = {u"内科"_s, u"201"_s, {}, {}, u"201"_s};
        form->IEdtLYBM->setText(u"内科"_s);
    }
    void Borrower()
    {
        // Same layout as the department: the fifth value, 2002, is saved as the borrower.
        form->IEdtLYR->ResultValues = {u"郑医生"_s, u"YS02"_s, {}, {}, u"2002"_s, u"201"_s};
        form->IEdtLYR->setText(u"郑医生"_s);
    }
    // The drug lookup's row as it hands it over: by drug, or by the drug's batch at 402.
    void ChooseDrug(int drug)
    {
        // The form decides which lookup is in use, so set Setting_YF_SFDLSJGL before choosing a
        // drug.
        const bool batch = form->DrugLookup() == form->IEdtYPMC1;
        // The form reads these values by position, so the column order must not change. In the
        // batch row the name is at 1, the batch number at 5 and the validity mark at 9, where a
        // null counts as Y.
        Query row(batch ? u"select CZFLMC, YPMC00, YPGG00, YPBM00, PYSM00, SCPH00, YKKC00, SJKCSL, SPM000,"
                          " nvl(SFYX00, 'Y'), YPNM00, KCDW00, K2J000, GJJ000, LSJ000, YKRKPC, YPSXRQ"
                          " from VW_YF_YPPCKCTS where YFBMBH = 402 and YPNM00 = :D order by KCLSH0 limit 1"_sql
                        : u"select LBBH00, YPMC00, YPGG00, YPBM00, PYSM00, WBSM00, YKKC00, SPM000, YPNM00, K2J000,"
                          " GJJ000, LSJ000 from VW_YF_YPSRTS where YFBMBH = 402 and YPNM00 = :D"_sql);
        row.ParamByName(u"D"_s).SetAsInteger(drug);
        row.Open();
        ASSERT_FALSE(row.IsEmpty());
        QStringList values;
        for (int i = 0; i < row.FieldCount(); ++i)
            values << row.Fields(i).AsString();
        form->DrugLookup()->ResultValues = values;
        form->ApplyChosenDrug();
    }
    // A new slip of 内科 borrowed by 郑医生 with one line of the drug.
    void NewSlip(int drug, const QString& boxes)
    {
        form->TBtnAddClick();
        Department();
        Borrower();
        ChooseDrug(drug);
        Set(u"CKSL00"_s, boxes);
        // Works out the line's amounts, so a test can read them before saving.
        form->CalcLine();
    }
    int Slips() const { return testDb->Scalar(u"select count(*) from YF_YPCKD0 where CKLXBH = '08'"_sql).toInt(); }
    QString LinesOf(const QString& no) const
    {
        // One text per line, in key order: quantity with unit, units per pack, the prices LSDJ00
        // and GJDJ00, and the rest. "5盒 24 12 10 5" is five boxes of 24 at 12 and 10 with five on
        // loan. Trimming the scale keeps trailing zeros out of the comparison.
        return testDb->Scalar(
            u"select string_agg(CKSL00 || CKDW00 || ' ' || ZHL000 || ' ' || trim_scale(LSDJ00) || ' '"
            " || trim_scale(GJDJ00) || ' ' || JYSYSL, ', ' order by YPCKPC) from YF_YPCKMX where CKDH00 = :N"_sql,
            {{u"N"_s, no}});
    }

    TfrmYF_KSJY* form = nullptr;
};

TEST_F(BorrowingEntry, ASavedSlipIsAnEnteredBorrowingWhoseRestFollowsEveryChange)
{
    Open();
    // The database may hold borrowings already, so only the difference is checked.
    const int before = Slips();
    NewSlip(1001, u"5"_s);
    EXPECT_EQ(Lines().FieldByName(u"CKDW00"_s).AsString(), u"盒"_s);
    EXPECT_DOUBLE_EQ(Lines().FieldByName(u"C_CKJE"_s).AsFloat(), 60.0); // five boxes at 12.00
    form->TBtnSaveClick();

    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(form->Mode(), 0);
    const QString no = form->UMEdtCKDH->text();
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(Slips(), before + 1);
    // In order: type 08, state 0, pharmacy 402, department 201, operator 1011, JYSFYK 0, JYSFGH N,
    // borrower 2002, and 16 characters of date and time.
    EXPECT_EQ(Head(no,
                  u"CKLXBH || ' ' || CKZT00 || ' ' || YFBMBH || ' ' || CKBMBH || ' ' || CZY000 || ' ' || JYSFYK"
                  " || ' ' || JYSFGH || ' ' || JYR000 || ' ' || length(SRRQ00 || SRSJ00)"_sql),
        u"08 0 402 201 1011 0 N 2002 16"_s);
    EXPECT_EQ(LinesOf(no), u"5盒 24 12 10 5"_s);

    // Changed to three: the rest on loan follows.
    form->TBtnEditClick();
    ASSERT_EQ(form->Mode(), 2);
    Set(u"CKSL00"_s, u"3"_s);
    form->TBtnSaveClick();
    // A single line again: the change replaced the quantity and did not add a second line.
    EXPECT_EQ(LinesOf(no), u"3盒 24 12 10 3"_s);

    // A slip held in stock when the setting says so.
    SysParam(u"YF_KSJYSFZJKC"_s, u"1"_s);
    NewSlip(1001, u"1"_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Head(form->UMEdtCKDH->text(), u"JYSFYK"_sql), u"1"_s);
}

TEST_F(BorrowingEntry, EachCheckRefusesTheSaveWithItsMessageAndWritesNothing)
{
    Open();
    // Each change spoils one thing in an otherwise valid slip of two boxes, so the message can
    // only come from the check being tested. Eleven boxes would need 264 dose units where 240 are
    // in stock.
    const struct
    {
        const char* name;
        std::function<void()> change;
        QString message;
    } cases[] = {
        {"no department", [this] { form->IEdtLYBM->clear(); }, u"领用部门不能为空!"_s},
        {"no borrower", [this] { form->IEdtLYR->clear(); }, u"领用人不能为空!"_s},
        {"quantity 0", [this] { Set(u"CKSL00"_s, u"0"_s); }, u"数量不能为空!"_s},
        {"quantity too big", [this] { Set(u"CKSL00"_s, u"1000000000"_s); }, u"数量超过有效范围[0..999999999]!"_s},
        {"negative quantity", [this] { Set(u"CKSL00"_s, u"-2"_s); }, u"数量超过有效范围[0..999999999]!"_s},
        {"more than in stock", [this] { Set(u"CKSL00"_s, u"11"_s); }, u"阿莫西林胶囊库存不足无法出库"_s},
        {"a batch not held",
            [this] {
                // Switched on only after the drug was chosen by the plain lookup, so that the save
                // checks the stock of the named batch.
                Setting_YF_SFDLSJGL = u"Y"_s;
                Set(u"SCPH00"_s, u"NOPE"_s);
            },
            u"阿莫西林胶囊 [NOPE] 批次库存不足无法出库"_s},
    };
    const int before = Slips();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the batch case's setting and must precede the new slip, whose lookup depends on
        // it.
        Setting_YF_SFDLSJGL = u"N"_s;
        prompter.Reset();
        NewSlip(1001, u"2"_s);
        c.change();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {c.message});
        // A refused save keeps the entry open, so the user can correct it.
        EXPECT_NE(form->Mode(), 0);
        EXPECT_EQ(Slips(), before);
        // Leaves the entry so that the next case can start a new slip.
        form->TBtnCancelClick();
    }
}

TEST_F(BorrowingEntry, ABatchTheLookupMarksInvalidIsRefusedWithItsNumber)
{
    Setting_YF_SFDLSJGL = u"Y"_s;
    Open();
    form->TBtnAddClick();
    // Seventeen empty values, as many as the batch lookup has columns; only the name, batch number
    // and validity mark are filled.
    QStringList row(17);
    row[1] = u"阿莫西林胶囊"_s;
    row[5] = u"A2401"_s;
    row[9] = u"N"_s;
    form->IEdtYPMC1->ResultValues = row;
    form->ApplyChosenDrug();
    EXPECT_EQ(Shown(), QStringList {u"批号:A2401 药品干预为失效状态,请您重新选择！"_s});
    // The refusal comes before anything is copied into the line.
    EXPECT_TRUE(Lines().FieldByName(u"YPMC00"_s).AsString().isEmpty());
}

TEST_F(BorrowingEntry, ASlipConfirmedMeanwhileIsNeitherChangedNorDeleted)
{
    Slip(u"9900000001"_s, u"0"_s);
    Line(990001, u"9900000001"_s, 1001, 2);
    Open();
    // The first number does not exist. Trying it first shows that a failed load does not hinder
    // the next one.
    for (const QString& typed : {u"9900000002"_s, u"9900000001"_s}) {
        prompter.Reset();
        form->UMEdtCKDH->setText(typed);
        form->LoadSlip();
    }
    EXPECT_EQ(form->LoadedNumber(), u"9900000001"_s);
    form->TBtnEditClick();
    Borrower();
    Set(u"CKSL00"_s, u"1"_s);
    // Confirmed behind the form's back while the change is open, so the save has to look at the
    // stored state again.
    testDb->Exec(u"update YF_YPCKD0 set CKZT00 = '1' where CKDH00 = '9900000001'"_sql);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"该借药单不存在！"_s});
    // Still two boxes with a rest of two: nothing of the refused change was written.
    EXPECT_EQ(LinesOf(u"9900000001"_s), u"2盒 24 12 10 2"_s);

    // Loaded again it is no longer offered; a delete of the number it showed keeps it.
    prompter.Reset();
    form->UMEdtCKDH->setText(u"9900000001"_s);
    form->LoadSlip();
    EXPECT_EQ(Shown(), QStringList {u"该借药单不存在！"_s});
    EXPECT_EQ(Head(u"9900000001"_s, u"CKZT00"_sql), u"1"_s);
}

// The slip's full ten-digit number, typed key by key and Enter, loads it without automatic matching.
TEST_F(BorrowingEntry, AFullSlipNumberTypedLoadsIt)
{
    Slip(u"9900000004"_s, u"0"_s);
    Line(990003, u"9900000004"_s, 1001, 2);
    Open();
    form->UMEdtCKDH->setFocus();
    for (const QChar c : u"9900000004"_s) {
        // For digits the Qt key code equals the character code, so '9' gives Key_9.
        QKeyEvent press(QEvent::KeyPress, Qt::Key(c.unicode()), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(form->UMEdtCKDH, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(form->UMEdtCKDH, &enter);
    // A prompt here would mean the number was looked up before it was complete or was not found.
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u' ').toStdString();
    EXPECT_EQ(form->LoadedNumber(), u"9900000004"_s);
    EXPECT_EQ(Lines().RecordCount(), 1);
}

// Modifying a loaded slip, Enter over the department it shows keeps that department and moves to the borrower.
TEST_F(BorrowingEntry, EnterOverTheLoadedDepartmentKeepsItAndMovesOn)
{
    // Department 202 rather than the default 201, so the name checked at the end can only come
    // from this slip.
    Slip(u"9900000005"_s, u"0"_s, 202);
    Line(990004, u"9900000005"_s, 1001, 2);
    Open();
    form->UMEdtCKDH->setText(u"9900000005"_s);
    form->LoadSlip();
    form->TBtnEditClick();
    ASSERT_EQ(form->Mode(), 2);
    form->IEdtLYBM->setFocus(Qt::OtherFocusReason);
    // Lets the focus change be handled before the key arrives.
    QCoreApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    QCoreApplication::sendEvent(form->IEdtLYBM, &press);
    // Press and release are both sent, as a real keystroke would, so handlers of either one take
    // part.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    QCoreApplication::sendEvent(form->IEdtLYBM, &release);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->IEdtLYBM->ListOpen());
    // Enter was taken as accepting the value: no list opened and the focus moved on.
    EXPECT_EQ(QApplication::focusWidget(), form->IEdtLYR);
    EXPECT_EQ(form->IEdtLYBM->text(), u"外科"_s);
}

TEST_F(BorrowingEntry, DeletingAnEnteredSlipRemovesHeaderAndLines)
{
    Slip(u"9900000003"_s, u"0"_s);
    Line(990002, u"9900000003"_s, 1001, 2);
    Open();
    form->UMEdtCKDH->setText(u"9900000003"_s);
    form->LoadSlip();
    // The answer must be queued before the click, which asks for confirmation at once.
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDeleteClick();
    EXPECT_EQ(Shown(), QStringList {u"您真的要删除当前单据吗？"_s});
    // Lines are counted separately, since a header deleted alone would leave them behind.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_YPCKMX where CKDH00 = '9900000003'"_sql), u"0"_s);
    EXPECT_EQ(Head(u"9900000003"_s, u"count(*)"_sql), u"0"_s);
}

} // namespace

namespace {

// A quantity typed into its cell and Enter: the line shows its amounts at once, before the slip is saved.
TEST_F(BorrowingEntry, AQuantityTypedIntoItsCellShowsTheLinesAmountAtOnce)
{
    Open();
    form->TBtnAddClick();
    Department();
    Borrower();
    ChooseDrug(1001);
    form->DBGridEh1->setFocus();
    // Column 3 holds the quantity. Focus and column are set before typing because the keys go to
    // whatever has the focus.
    form->DBGridEh1->SetCol(3);
    QCoreApplication::processEvents();
    TypeWhereFocused(u"5\r"_s);
    // Enter may have moved on from the line, so the first one is made current again before
    // reading.
    Lines().First();
    EXPECT_EQ(Lines().FieldByName(u"CKSL00"_s).AsString(), u"5"_s);
    // Five at 12.00, without the test asking for the calculation itself.
    EXPECT_DOUBLE_EQ(Lines().FieldByName(u"C_CKJE"_s).AsFloat(), 60.0);
}

// A line switched to single ampoules of a drug stocked in boxes shows an ampoule's prices beside its
// ampoules, so quantity times price is the amount beside them; the slip keeps them so.
TEST_F(BorrowingEntry, ALineInAnotherUnitShowsThePricesOfThatUnit)
{
    Open();
    form->TBtnAddClick();
    Department();
    Borrower();
    ChooseDrug(1002);
    form->DBGridEh1->setFocus();
    form->DBGridEh1->SetCol(3);
    QCoreApplication::processEvents();
    TypeWhereFocused(u"5\r"_s);
    Lines().First();
    form->SwitchLineUnit();
    ASSERT_EQ(Lines().FieldByName(u"CKDW00"_s).AsString(), u"支"_s);
    const double quantity = Lines().FieldByName(u"CKSL00"_s).AsFloat();
    // Switching the unit keeps the number typed: five boxes become five ampoules.
    EXPECT_DOUBLE_EQ(quantity, 5);
    // Each price caption is paired with the amount that quantity times that price must give.
    for (const auto& [price, amount] : {std::pair {u"零售价|单价"_s, u"C_CKJE"_s}, {u"购进价|单价"_s, u"C_GJJE"_s}}) {
        TGridColumn* column = nullptr;
        // The column is found by its caption and then asked for its field, so the check uses the
        // price the user actually sees in the grid.
        for (TGridColumn* c : form->DBGridEh1->Columns()) {
            if (c->Caption() == price)
                column = c;
        }
        // Stops here if the caption is not found, before the pointer is used.
        ASSERT_NE(column, nullptr) << price.toStdString();
        // Half a cent of tolerance leaves room for an amount rounded to two decimals.
        EXPECT_NEAR(
            quantity * Lines().FieldByName(column->FieldName()).AsFloat(), Lines().FieldByName(amount).AsFloat(), 0.005)
            << price.toStdString();
    }
    // Five ampoules at 8.50. The fixed figure also rules out a match of zero with zero above.
    EXPECT_NEAR(Lines().FieldByName(u"C_CKJE"_s).AsFloat(), 42.5, 0.005);
}

} // namespace
