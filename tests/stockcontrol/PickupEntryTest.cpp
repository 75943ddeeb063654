// Pick-up entry: a department before any drug, each line against the ward's remaining deposit, save of a new
// and of a loaded slip (lines only), delete.
#include "DataGrid.h"
#include "FocusKeys.h"
#include "InputEditBDE.h"
#include "PreviewPages.h"
#include "UnitYF_YPQYCK.h"
#include "UserMaskEdit.h"
#include "WardDepositFixture.h"
#include "uPubFunction.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>

namespace {

class PickupEntry : public WardDepositSuite
{
protected:
    void SetUp() override
    {
        WardDepositSuite::SetUp();
        // Five boxes of 1002 deposited by ward 301 and confirmed.
        Slip(990801, u"0"_s, u"1"_s);
        Line(990811, 990801, 5, u"50"_s);
        form = CreateForm<TfrmYF_YPQYCK>();
        form->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (form && form->Mode() != 0)
            form->TBtnCancelClick();
        delete form;
        WardDepositSuite::TearDown();
    }

    Query& Lines() { return *form->QueryKSJYMX; }
    void Ward(const QString& no = u"301"_s)
    {
        form->IEdtLYBM->ResultValues = {u"内科病区"_s, {}, {}, {}, no};
        form->IEdtLYBM->setText(u"内科病区"_s);
    }
    // The balance lookup's row of the ward's drug, as the lookup hands it over.
    void ChooseDrug(int drug = 1002)
    {
        Query row(u"select YPMC00, YPGG00, YPBM00, PYSM00, WBSM00, KCDW00, KSJCSL, YPNM00, K2J000, LSJ000"
                  " from VW_YF_KSJCXX where YFBMBH = 402 and BQBMBH = 301 and YPNM00 = :D"_sql);
        row.ParamByName(u"D"_s).SetAsInteger(drug);
        row.Open();
        ASSERT_FALSE(row.IsEmpty());
        QStringList values;
        for (int i = 0; i < row.FieldCount(); ++i)
            values << row.Fields(i).AsString();
        form->IEdtYPMC->ResultValues = values;
        form->ApplyChosenDrug();
    }
    void NewSlip(const QList<QString>& quantities)
    {
        form->TBtnAddClick();
        Ward();
        for (qsizetype i = 0; i < quantities.size(); ++i) {
            if (i > 0)
                Lines().Append();
            ChooseDrug();
            Lines().FieldByName(u"JCSL00"_s).SetAsString(quantities[i]);
            Lines().Post();
        }
    }
    int Pickups() const { return testDb->Scalar(u"select count(*) from YF_KSJY00 where JYLXBH = '1'"_sql).toInt(); }
    QString LinesOf(const QString& no) const
    {
        return testDb->Scalar(u"select string_agg(YPNM00 || ' ' || JCSL00 || DW0000 || ' ' || ZHL000 || ' ' || LSDJ00,"
                              " ', ' order by JYLSH0) from YF_KSJYMX where JYDH00 = :N"_sql,
            {{u"N"_s, no}});
    }

    TfrmYF_YPQYCK* form = nullptr;
};

TEST_F(PickupEntry, TypingIntoTheGridAsksForTheDepartmentFirst)
{
    form->TBtnAddClick();
    EXPECT_TRUE(form->GridTyped(u"x"_s));
    EXPECT_EQ(Shown(), QStringList {u"请选择取药部门!"_s});
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Warning);
    EXPECT_FALSE(form->IEdtYPMC->isVisible());

    prompter.Reset();
    Ward();
    EXPECT_TRUE(form->GridTyped(u"x"_s));
    EXPECT_TRUE(Shown().isEmpty());
    // The lookup offers the ward's balances at this pharmacy only.
    EXPECT_TRUE(form->IEdtYPMC->QueryOption.FilterStr.Text().contains(u"BQBMBH"_s));
    EXPECT_EQ(form->IEdtYPMC->QueryOption.FilterParams.value(u"LOOKUP_BQBMBH"_s).toString(), u"301"_s);
    EXPECT_EQ(form->IEdtYPMC->QueryOption.FilterParams.value(u"LOOKUP_YFBMBH"_s).toLongLong(), 402);
}

// Enter in the grid while adding, as a person presses it: from the name to the quantity, from the quantity (typed
// into its cell) to a new line's name; from another column to the next one that can be typed into, past the last
// to a new line's name.
TEST_F(PickupEntry, EnterInTheGridMovesAsTheLinesAreEntered)
{
    QApplication::setActiveWindow(form);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(); // the window's activation done before the cells are typed into
    form->TBtnAddClick();
    Ward();
    ChooseDrug();
    TDBGridEh* grid = form->DBGridEh1;
    // The grid's columns: name, strength, unit, quantity, retail price and amount.
    enum { cName, cSpec, cUnit, cQty };
    const auto enter = [](QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(target, &press);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    const struct
    {
        const char* name;
        int from;
        bool typed;
        int lines;
        int to;
    } steps[] = {
        {"the name to the quantity", cName, false, 1, cQty},
        {"the strength to the quantity", cSpec, false, 1, cQty},
        {"the unit to the quantity", cUnit, false, 1, cQty},
        {"a typed quantity to a new line", cQty, true, 2, cName},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Lines().SetRecNo(1);
        grid->setFocus();
        grid->SetCol(step.from);
        QWidget* target = grid;
        if (step.typed) {
            QKeyEvent two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, u"2"_s);
            QApplication::sendEvent(grid, &two);
            QCoreApplication::processEvents();
            target = QApplication::focusWidget();
            ASSERT_NE(target, grid);
            ASSERT_TRUE(grid->isAncestorOf(target));
        }
        enter(target);
        EXPECT_EQ(Lines().RecordCount(), step.lines);
        EXPECT_EQ(grid->Col(), step.to);
    }
    Lines().SetRecNo(1);
    EXPECT_EQ(Lines().FieldByName(u"JCSL00"_s).AsString(), u"2"_s);
}

TEST_F(PickupEntry, EachLineIsHeldAgainstTheWardsRemainingDeposit)
{
    const struct
    {
        const char* name;
        QList<QString> quantities;
        bool saved;
    } cases[] = {
        {"beyond the deposit", {u"6"_s}, false},
        {"beyond by a vial", {u"5.1"_s}, false},
        {"all of it", {u"5"_s}, true},
        // Each line alone: the confirmation holds the drug's total against the deposit.
        {"two lines together beyond", {u"3"_s, u"3"_s}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        const int before = Pickups();
        NewSlip(c.quantities);
        form->TBtnSaveClick();
        if (!c.saved) {
            EXPECT_EQ(Shown(), QStringList {u"病区寄存数不足,无法保存!"_s});
            EXPECT_EQ(form->Mode(), 1);
            EXPECT_EQ(Pickups(), before);
            form->TBtnCancelClick();
            continue;
        }
        EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
        EXPECT_EQ(Pickups(), before + 1);
        const QString no = form->UMEdtCKDH->text();
        EXPECT_EQ(Head(no, u"YFBMBH || ' ' || BQBMBH || ' ' || JYLXBH || ' ' || JYZT00 || ' ' || CZY000"_sql),
            u"402 301 1 0 1011"_s);
        EXPECT_EQ(LinesOf(no).split(u", "_s).first(), u"1002 "_s + c.quantities.first() + u"盒 10 85"_s);
    }
    // Nothing is taken from the deposit before a confirmation.
    EXPECT_DOUBLE_EQ(Balance(402).toDouble(), 5.0);
}

TEST_F(PickupEntry, AModifiedSlipKeepsItsHeaderAndAnEmptiedOneIsDeleted)
{
    Slip(990901, u"1"_s, u"0"_s, 301, 402, u"夜班"_s);
    Line(990911, 990901, 2);
    form->UMEdtCKDH->setText(u"990901"_s);
    form->LoadSlip();
    ASSERT_EQ(form->LoadedNumber(), u"990901"_s);
    EXPECT_EQ(form->IEdtLYBM->text(), u"内科病区"_s);
    CurOperatorNo = 1012;
    form->TBtnEditClick();
    ASSERT_EQ(form->Mode(), 2);
    Lines().Edit();
    Lines().FieldByName(u"JCSL00"_s).SetAsString(u"4"_s);
    Lines().Post();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(LinesOf(u"990901"_s), u"1002 4盒 10 85"_s);
    EXPECT_EQ(Head(990901, u"CZY000 || ' ' || BZ0000"_sql), u"1011 夜班"_s);

    prompter.Reset();
    form->TBtnEditClick();
    Lines().Delete();
    form->TBtnSaveClick();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Head(990901, u"count(*)"_sql), u"0"_s);
    EXPECT_EQ(LinesOf(u"990901"_s), u""_s);
}

TEST_F(PickupEntry, ThePrintHeadsThePageWithTheSlipAndThePageNumber)
{
    Slip(990951, u"1"_s, u"0"_s);
    Line(990961, 990951, 2);
    form->UMEdtCKDH->setText(u"990951"_s);
    form->LoadSlip();
    ASSERT_EQ(form->LoadedNumber(), u"990951"_s);
    const QString today = GetServerDateDashed();
    const QStringList pages = PreviewPages([this] { form->TBtnPrintClick(); });
    ASSERT_EQ(pages.size(), 1);
    for (const QString& part : QStringList {u"出库类型： 领用部门：内科病区"_s, u"日期:"_s + today,
             u"编号:990951  第: 1 页"_s, u"主任：         科主管："_s, u"经办:"_s, u"打印日期："_s + today})
        EXPECT_TRUE(pages[0].contains(PreviewText(part))) << part.toStdString() << "\n" << pages[0].toStdString();
}

TEST_F(PickupEntry, OnlyANewPickupSlipIsLoadedChangedOrDeleted)
{
    Slip(991001, u"1"_s, u"0"_s);
    Line(991011, 991001, 1);
    // A deposit slip and a confirmed pick-up are not this window's.
    for (const QString& no : {u"990801"_s, u"991002"_s}) {
        if (no == u"991002"_s)
            Slip(991002, u"1"_s, u"1"_s);
        prompter.Reset();
        form->UMEdtCKDH->setText(no);
        form->LoadSlip();
        EXPECT_EQ(Shown(), QStringList {u"该出库单不存在！"_s});
    }

    // Confirmed elsewhere after it was loaded: the delete asks, then removes nothing.
    prompter.Reset();
    form->UMEdtCKDH->setText(u"991001"_s);
    form->LoadSlip();
    testDb->Exec(u"update YF_KSJY00 set JYZT00 = '1' where JYDH00 = 991001"_sql);
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDeleteClick();
    EXPECT_EQ(Shown(), (QStringList {u"您真的要删除当前单据吗？"_s, u"该出库单不存在！"_s}));
    EXPECT_EQ(LinesOf(u"991001"_s), u"1002 1盒 10 85"_s);

    testDb->Exec(u"update YF_KSJY00 set JYZT00 = '0' where JYDH00 = 991001"_sql);
    prompter.Reset();
    form->UMEdtCKDH->setText(u"991001"_s);
    form->LoadSlip();
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDeleteClick();
    EXPECT_EQ(Shown(), QStringList {u"您真的要删除当前单据吗？"_s});
    EXPECT_EQ(Head(991001, u"count(*)"_sql), u"0"_s);
    EXPECT_EQ(LinesOf(u"991001"_s), u""_s);
}

} // namespace

namespace {

// "2" typed into the quantity cell and Enter: the line's amount shows at once, before the slip is saved.
TEST_F(PickupEntry, AQuantityTypedIntoItsCellShowsTheLinesAmountAtOnce)
{
    form->TBtnAddClick();
    Ward();
    ChooseDrug();
    form->DBGridEh1->setFocus();
    form->DBGridEh1->SetCol(3);
    QCoreApplication::processEvents();
    TypeWhereFocused(u"2\r"_s);
    Lines().First();
    EXPECT_EQ(Lines().FieldByName(u"JCSL00"_s).AsString(), u"2"_s);
    EXPECT_DOUBLE_EQ(Lines().FieldByName(u"C_CKJE"_s).AsFloat(), 170.0); // two boxes at 85.00
}

} // namespace
