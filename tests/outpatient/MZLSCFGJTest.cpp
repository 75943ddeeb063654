// The walk-in pricing window on a copy of the demo database: lines in line units, checks, save of a
// prescription without a patient, edit against a charge in between, delete.
#include "DataGrid.h"
#include "DbSuite.h"
#include "HostContextData.h"
#include "InputEditBDE.h"
#include "ModuleGlobalsSnapshot.h"
#include "PricingFaults.h"
#include "StockFixture.h"
#include "UnitYF_MZLSCFGJ.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "WalkInPricingFixture.h"
#include "uFormHosting.h"
#include "uModuleGlobals.h"
#include "uModuleLifetime.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Runs a step of another workstation while the window waits for an answer, then answers from the script.
class PromptWithStep : public PromptService
{
public:
    // Keeps a reference to the inner prompter, which must therefore outlive this object; the step
    // is moved in and owned.
    PromptWithStep(ScriptedPrompter& inner, std::function<void()> step)
        : inner_(inner)
        , step_(std::move(step))
    { }
    PromptReply Ask(const PromptRequest& request) override
    {
        // The step is emptied before it is called, so it runs at the first prompt only. A second
        // prompt, such as the refusal after a question, goes straight to the script.
        if (step_)
            std::exchange(step_, nullptr)();
        return inner_.Ask(request);
    }

private:
    ScriptedPrompter& inner_;
    std::function<void()> step_;
};

TEST_F(WalkInSuite, HerbalLinesStoreDosesTimesQuantityAndTheSumOfRoundedLines)
{
    // Set before Open, because the window opens with the herbal type chosen for this department,
    // as the next check on RBtnZY shows.
    CurDeptName = u"中药房"_s;
    Open();
    ASSERT_TRUE(form->RBtnZY->isChecked());
    StartNew();
    form->UEdtTS->setText(u"5"_s);
    Line(95301, u"10"_s);
    Line(95302, u"20"_s);
    Line(95303, u"30"_s);
    // 5 doses: 1.665, 3.33, 4.995 round to 1.67, 3.33, 5.00; unrounded they would make 9.99.
    EXPECT_EQ(form->QueryCFMX->FieldByName(u"C_YPJE"_s).AsFloat(), 5.0);
    const QString number = form->CurrentNo;
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(form->EditMode, 0);
    // The total adds the rounded lines: 1.67 + 3.33 + 5.00 = 10.00.
    EXPECT_EQ(form->EdtCFJE->text(), u"10.00"_s);
    const QVariantMap n {{u"N"_s, number}};
    // YPZSL0 is the quantity per dose times 5 doses: 10 gives 50, 20 gives 100 and 30 gives 150,
    // while CSL000 keeps the single dose.
    EXPECT_EQ(Scalar(u"select string_agg(YPNM00 || ':' || CSL000 || '/' || YPZSL0 || CFDW00 || '/' || JLDW00, ',' "
                     "order by YPNM00) from YF_MZCFMX where CFLSH0 = :N"_sql,
                  n),
        u"95301:10/50g/g,95302:20/100g/g,95303:30/150g/g"_s);
    // The whole header as one string. "010" is three columns run together, and the closing "---"
    // stands for three null columns, BRID00, GHID00 and GHH000: the prescription has no registered
    // patient behind it.
    EXPECT_EQ(Scalar(u"select CFZJE0 || '/' || CFZT00 || CFSRBZ || CFXZ00 || '/' || YPDLBH || '/' || ZYTS00 || '/' "
                     "|| BRXM00 || '/' || YSGZH0 || '/' || SSKS00 || '/' || GHKS00 || '/' || CZY000 || '/' "
                     "|| coalesce(BRID00::text, '-') || coalesce(GHID00::text, '-') || coalesce(GHH000, '-') "
                     "from YF_MZCF00 where CFLSH0 = :N"_sql,
                  n),
        u"10/010/2/5/王散客/2001/101/102/1001/---"_s);
}

TEST_F(WalkInSuite, LineChecksStopTheSaveWithTheirMessage)
{
    const struct Case
    {
        const char16_t* message;
        // Takes the suite as an argument and runs after Open and StartNew, so it changes the
        // window of its own pass.
        std::function<void(WalkInSuite&)> prepare;
    } cases[] = {
        {u"医生不能为空!", [](WalkInSuite& s) { s.form->IEdtYS->clear(); }},
        {u"科室不能为空!", [](WalkInSuite& s) { s.form->IEdtKS->clear(); }},
        {u"姓名不能为空!", [](WalkInSuite& s) { s.form->EdtXM->clear(); }},
        // Stored so, past the cell, which refuses both.
        {u"数量不能为0!", [](WalkInSuite& s) { s.StoredQuantity(u"0"_s); }},
        {u"数量超过有效范围[0..999999999]!", [](WalkInSuite& s) { s.StoredQuantity(u"1000000000"_s); }},
        // 2 boxes of 10 tablets against 15 tablets in stock.
        {u"药品\"少量片\"库存不足!", [](WalkInSuite& s) { s.Line(95305, u"2"_s); }},
    };
    for (const Case& c : cases) {
        const QString expected = QString::fromUtf16(c.message);
        Open();
        StartNew();
        // Every pass starts from a line that could be saved, so the fault prepare adds is the only
        // reason for a refusal.
        Line(95304, u"1"_s);
        c.prepare(*this);
        // Prompts raised while preparing are dropped; only what the save itself says is compared.
        prompter.Reset();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {expected});
        // EditMode is 1 while adding, 2 while editing a stored prescription and 0 after a
        // successful save. A failed check must leave it at 1 so the user can correct the entry.
        EXPECT_EQ(form->EditMode, 1) << expected.toStdString();
        EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where CFLSH0 = :N"_sql, {{u"N"_s, form->CurrentNo}}), u"0"_s)
            << expected.toStdString();
    }
    // One box of the same drug fits the stock.
    prompter.Reset();
    Open();
    StartNew();
    // One box is 10 tablets, within the 15 in stock, where two boxes would need 20.
    Line(95305, u"1"_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
}

TEST_F(WalkInSuite, OpenedByNumberForEditShowsOnlyPositiveLinesAndSaves)
{
    const QString number = InsertWalkIn(u"9530000001"_s);
    Open();
    form->OpenForEdit(number);
    ASSERT_EQ(form->EditMode, 2);
    EXPECT_EQ(form->EdtXM->text(), u"赵散客"_s);
    EXPECT_EQ(form->IEdtYS->text(), u"吴医生"_s);
    EXPECT_EQ(form->IEdtKS->text(), u"门诊内科"_s);
    // Two lines are stored, one of them with quantity 0; only the positive one is shown.
    ASSERT_EQ(form->QueryCFMX->RecordCount(), 1);
    form->QueryCFMX->First();
    // Goes through the cell's own text handler, as if the quantity had been typed.
    form->QueryCFMXCSL000SetText(u"3"_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    const QVariantMap n {{u"N"_s, number}};
    // The stored total was 24 for a quantity of 2, so 12 a unit; 3 units make 36.
    EXPECT_EQ(Scalar(u"select CFZJE0 || '/' || GHKS00 || '/' || SSKS00 || '/' || YSGZH0 from YF_MZCF00 "
                     "where CFLSH0 = :N"_sql,
                  n),
        u"36/101/101/2001"_s);
    // The zero line that was not shown must survive the save: it is still there as 0/0 beside the
    // changed 3/3.
    EXPECT_EQ(Scalar(u"select string_agg(CSL000 || '/' || YPZSL0, ',' order by CSL000) from YF_MZCFMX "
                     "where CFLSH0 = :N"_sql,
                  n),
        u"0/0,3/3"_s);

    // A registered prescription or an unknown number is not a walk-in one.
    for (const QString& other : {u"0000000001"_s, u"9539999999"_s}) {
        prompter.Reset();
        form->UEdtCFH->setText(other);
        form->UEdtCFH->setFocus();
        Key(form->UEdtCFH, Qt::Key_Return);
        EXPECT_EQ(Shown(), QStringList {u"该处方单不存在！"_s}) << other.toStdString();
        EXPECT_TRUE(form->QueryCFMX->IsEmpty());
    }
}

TEST_F(WalkInSuite, OpenedForEditBeforeItIsShownStaysInEdit)
{
    const QString number = InsertWalkIn(u"9530000004"_s);
    form = CreateForm<TfrmYF_MZLSCFGJ>();
    // Called before show() on purpose: whatever runs when the window is first shown, here during
    // processEvents, must not throw away edit mode or the loaded line.
    form->OpenForEdit(number);
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->EditMode, 2);
    EXPECT_EQ(form->CurrentNo, number);
    EXPECT_EQ(form->QueryCFMX->RecordCount(), 1);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(WalkInSuite, SavingAPrescriptionChargedMeanwhileIsRefused)
{
    const QString number = InsertWalkIn(u"9530000002"_s);
    const QVariantMap n {{u"N"_s, number}};
    Open();
    form->OpenForEdit(number);
    ASSERT_EQ(form->EditMode, 2);
    form->QueryCFMX->First();
    form->QueryCFMXCSL000SetText(u"5"_s);
    // The charging desk charges it meanwhile.
    testDb->Exec(u"update YF_MZCF00 set CFZT00 = '1' where CFLSH0 = :N"_sql, n);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"处方状态已发生变化，不得修改"_s});
    // Unlike a failed field check, this refusal ends the editing, since a charged prescription can
    // no longer be changed.
    EXPECT_EQ(form->EditMode, 0);
    // The total is still 24 and, below, the largest quantity still 2: the typed 5 reached neither
    // header nor lines.
    EXPECT_EQ(Scalar(u"select CFZT00 || '/' || CFZJE0 from YF_MZCF00 where CFLSH0 = :N"_sql, n), u"1/24"_s);
    EXPECT_EQ(Scalar(u"select max(CSL000) from YF_MZCFMX where CFLSH0 = :N"_sql, n), u"2"_s);

    // Deleting it is refused as well: the lines stay with their header.
    testDb->Exec(u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = :N"_sql, n);
    prompter.Reset();
    form->UEdtCFH->setText(number);
    prompter.PushButton(PromptButton::Yes);
    // The charge is made when the question is asked, before Yes is returned, so a check made only
    // before asking would miss it.
    PromptWithStep charging(
        prompter, [&] { testDb->Exec(u"update YF_MZCF00 set CFZT00 = '1' where CFLSH0 = :N"_sql, n); });
    SetPromptService(&charging);
    form->TBtnDeleteClick();
    // charging is a local of this test, so the suite's own prompter is put back before it goes out
    // of scope.
    SetPromptService(&prompter);
    // The outer parentheses are needed: without them the macro would take the comma inside the
    // braces as separating its arguments.
    EXPECT_EQ(Shown(), (QStringList {u"您真的要删除当前处方单吗？"_s, u"处方状态已发生变化，不得修改"_s}));
    EXPECT_EQ(Scalar(u"select count(*) from YF_MZCFMX where CFLSH0 = :N"_sql, n), u"2"_s);
}

TEST_F(WalkInSuite, DeleteRemovesHeaderAndLinesAfterTheQuestion)
{
    const QString number = InsertWalkIn(u"9530000003"_s);
    const QVariantMap n {{u"N"_s, number}};
    Open();
    form->UEdtCFH->setText(number);
    // Answers are queued before the click, because the question is asked and answered inside
    // TBtnDeleteClick.
    prompter.PushButton(PromptButton::No);
    form->TBtnDeleteClick();
    EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where CFLSH0 = :N"_sql, n), u"1"_s);
    form->UEdtCFH->setText(number);
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDeleteClick();
    // The question appears once per attempt and nothing else does, so a completed delete gives no
    // message of its own.
    EXPECT_EQ(Shown(), (QStringList {u"您真的要删除当前处方单吗？"_s, u"您真的要删除当前处方单吗？"_s}));
    // The two counts are added, so 0 proves that header and lines are both gone.
    EXPECT_EQ(Scalar(u"select (select count(*) from YF_MZCF00 where CFLSH0 = :N) + "
                     "(select count(*) from YF_MZCFMX where CFLSH0 = :N)"_sql,
                  n),
        u"0"_s);
}

TEST_F(WalkInSuite, F5WalksEveryUnitOfTheDrugIncludingTheDoseUnit)
{
    Open();
    StartNew();
    Line(95304, u"2"_s);
    ASSERT_EQ(form->QueryCFMX->FieldByName(u"JLDW00"_s).AsString(), u"板"_s);
    QStringList walked;
    // Four presses go once round the units and end on the starting one, which shows that the walk
    // wraps.
    for (int i = 0; i < 4; ++i) {
        form->DBGridEh1->setFocus();
        // Sent as a release, not a press: this is the event on which the grid is expected to
        // change the unit.
        Key(form->DBGridEh1, Qt::Key_F5, QEvent::KeyRelease);
        Query& q = *form->QueryCFMX;
        // The quantity stays 2 while the price follows the conversion factor. At factor 1000 it is
        // 3.3333, giving 6.67; at factor 1 it is 0.0033, and the amount, about 0.0067, rounds to
        // 0.01.
        walked << q.FieldByName(u"JLDW00"_s).AsString() + u"/"_s + q.FieldByName(u"ZHL000"_s).AsString() + u"/"_s
                + QString::number(q.FieldByName(u"LSDJ00"_s).AsFloat(), 'f', 4) + u"/"_s
                + QString::number(q.FieldByName(u"C_YPJE"_s).AsFloat(), 'f', 2);
    }
    EXPECT_EQ(walked,
        (QStringList {
            u"片/10/0.0333/0.07"_s, u"瓶/1000/3.3333/6.67"_s, u"mg/1/0.0033/0.01"_s, u"板/100/0.3333/0.67"_s}));
}

TEST_F(WalkInSuite, SiteFormat4TakesTheDoctorsDepartmentAndABlankName)
{
    // Must be set before Open, since which department field is visible is already checked right
    // after it.
    SysParam(u"YF_ZJKFDDDYGS"_s, u"4"_s);
    Open();
    EXPECT_TRUE(form->IEdtKS->isHidden());
    EXPECT_FALSE(form->EditGHKS->isHidden());
    StartNew();
    form->EdtXM->clear();
    form->IEdtKS->clear();
    // The text and the values behind it are both cleared, so the department can only come from the
    // doctor.
    form->IEdtKS->ResultValues.clear();
    // The doctor picked from the list, then Enter: the department follows the doctor.
    form->IEdtYS->EnterBh = false;
    form->IEdtYS->setFocus();
    Key(form->IEdtYS, Qt::Key_Return);
    EXPECT_EQ(form->EditGHKS->text(), u"门诊内科"_s);
    Line(95304, u"1"_s);
    const QString number = form->CurrentNo;
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // The brackets make the blank visible: the empty name is stored as a single space. Without
    // this setting the same empty name stops the save.
    EXPECT_EQ(Scalar(u"select '[' || BRXM00 || ']' || GHKS00 || '/' || YSGZH0 || '/' || YSXM00 from YF_MZCF00 "
                     "where CFLSH0 = :N"_sql,
                  {{u"N"_s, number}}),
        u"[ ]101/2001/吴医生"_s);
}

// What a person may type into the quantity cell: no sensible quantity is refused there with the field's name
// and the line keeps what it had; a part of a box is taken as typed; what is saved holds positive quantities
// and amounts only.
TEST_F(WalkInSuite, TypedQuantitiesAreRefusedAtTheCell)
{
    const struct Typed
    {
        const char16_t* text;
        const char16_t* fault; // after "数量"; null: taken
        const char16_t* saved;
    } typed[] = {{u"-5", u"必须大于0!", u"2"}, {u"0", u"必须大于0!", u"2"}, {u"abc", u"必须为数字!", u"2"},
        {u"99999999999999999999", u"超过有效范围[0..999999999]!", u"2"}, {u"1e308", u"必须为数字!", u"2"},
        {u"0.5", nullptr, u"0.5"}};
    for (const Typed& t : typed) {
        const QString text = QString::fromUtf16(t.text);
        SCOPED_TRACE(text.toStdString());
        Open();
        StartNew();
        // The quantity 2 is what a refused entry must fall back to, which is why the refused cases
        // all expect "2" to be saved.
        Line(95304, u"2"_s);
        prompter.Reset();
        form->QueryCFMXCSL000SetText(text);
        if (t.fault) {
            EXPECT_EQ(Shown(), QStringList {u"数量"_s + QString::fromUtf16(t.fault)});
        } else {
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
        }
        // Clears the cell's message, so the next check sees only the save. It succeeds even after
        // a refused entry, because the line still holds a valid quantity.
        prompter.Reset();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
        const QVariantMap n {{u"N"_s, form->CurrentNo}};
        EXPECT_EQ(Scalar(u"select YPZSL0 from YF_MZCFMX where CFLSH0 = :N"_sql, n), QString::fromUtf16(t.saved));
        // The join returns a row only if header amount and both line quantities are positive, so
        // "1" means one line was saved and it meets all three.
        EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 h join YF_MZCFMX m on m.CFLSH0 = h.CFLSH0 "
                         "where h.CFLSH0 = :N and h.CFZJE0 > 0 and m.CSL000 > 0 and m.YPZSL0 > 0"_sql,
                      n),
            u"1"_s);
    }
}

// Past the cell (a stored value, a drug's price), the save still refuses a line without a sensible amount.
TEST_F(WalkInSuite, TheSaveRefusesLinesWithoutASensibleAmount)
{
    Open();
    StartNew();
    Line(95304, u"2"_s);
    form->QueryCFMX->Edit();
    // Set on the field itself, so the quantity cell's checks are not involved. With quantity 2 the
    // amount would be 2000000000000000, and the save has to refuse it.
    form->QueryCFMX->FieldByName(u"LSDJ00"_s).SetAsString(u"1000000000000000"_s);
    form->QueryCFMX->Post();
    prompter.Reset();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"金额超过有效范围!"_s});
    EXPECT_EQ(form->EditMode, 1);
    EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where CFLSH0 = :N"_sql, {{u"N"_s, form->CurrentNo}}), u"0"_s);
}

TEST_F(WalkInSuite, QuantityCellTakesNoSignOrExponent)
{
    Open();
    StartNew();
    Line(95304, u"1"_s);
    form->DBGridEh1->setFocus();
    // Column 3 is the quantity, the column these keys are meant for.
    form->DBGridEh1->SetCol(3);
    // A true result means the key was taken and does not reach the cell; the digit below returns
    // false and goes through.
    for (const QString& typed : {u"-"_s, u"E"_s, u"e"_s})
        EXPECT_TRUE(form->DBGridEh1KeyPress(typed)) << typed.toStdString();
    EXPECT_FALSE(form->DBGridEh1KeyPress(u"7"_s));
}

// Enter in the line grid: name to quantity, a read-only column on to the next typed one, and from the
// quantity a new line at the end while adding; under site format "4" a line the stock does not cover stays.
TEST_F(WalkInSuite, EnterWalksTheLineAndStopsOnAShortStockOnlyUnderSiteFormat4)
{
    const struct Case
    {
        const char* format;
        const char* quantity;
        // Two boxes are 20 tablets against 15 in stock, short under both formats, yet only "4"
        // holds the cursor. One box fits, so "4" lets it pass.
        bool stays;
    } cases[] = {{"0", "2", false}, {"4", "2", true}, {"4", "1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.quantity);
        SysParam(u"YF_ZJKFDDDYGS"_s, QString::fromLatin1(c.format));
        Open();
        StartNew();
        Line(95305, QString::fromLatin1(c.quantity));
        // Entering the line may already have prompted, so the log is cleared to check the Enter
        // keys alone.
        prompter.Reset();
        form->DBGridEh1->setFocus();
        form->DBGridEh1->SetCol(0);
        Key(form->DBGridEh1, Qt::Key_Return);
        EXPECT_EQ(form->DBGridEh1->Col(), 3);
        // Column 1 is the read-only one: Enter there must skip on to the quantity and not stop in
        // between.
        form->DBGridEh1->SetCol(1);
        Key(form->DBGridEh1, Qt::Key_Return);
        EXPECT_EQ(form->DBGridEh1->Col(), 3);
        // The deciding Enter, pressed on the quantity: it either stays there with the stock
        // message or opens a new line.
        Key(form->DBGridEh1, Qt::Key_Return);
        Query& q = *form->QueryCFMX;
        if (c.stays) {
            EXPECT_EQ(Shown(), QStringList {u"药品\"少量片\"库存不足!"_s});
            EXPECT_EQ(form->DBGridEh1->Col(), 3);
            EXPECT_EQ(q.FieldByName(u"YPNM00"_s).AsString(), u"95305"_s);
        } else {
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
            EXPECT_EQ(form->DBGridEh1->Col(), 0);
            // The new line is still in Insert state with no drug chosen, and the cursor is back on
            // the name column.
            EXPECT_EQ(q.GetState(), Query::State::Insert);
            EXPECT_EQ(q.FieldByName(u"YPNM00"_s).AsString(), u""_s);
        }
    }
}

// A line the database refuses undoes the whole save, header included, and says so with its detail.
TEST_F(WalkInSuite, ASaveTheDatabaseRefusesIsRolledBackAndShown)
{
    // The trigger fires for drug 95304 only and raises an error whose text the test looks for in
    // the prompt's detail.
    testDb->Exec(u"create function TEST_REFUSE_LINE() returns trigger language plpgsql as $$ begin"
                 " raise exception 'line refused here'; end $$;"
                 "create trigger TEST_REFUSE_LINE before insert on YF_MZCFMX for each row"
                 " when (new.YPNM00 = 95304) execute function TEST_REFUSE_LINE()"_sql);
    Open();
    StartNew();
    Line(95304, u"1"_s);
    const QString number = form->CurrentNo;
    form->TBtnSaveClick();
    // Dropped before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // skip the clean-up.
    testDb->Exec(u"drop trigger TEST_REFUSE_LINE on YF_MZCFMX; drop function TEST_REFUSE_LINE()"_sql);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::Error);
    EXPECT_EQ(prompter.Log().front().request.text, u"保存出错."_s);
    EXPECT_TRUE(prompter.Log().front().request.detail.contains(u"line refused here"_s))
        << prompter.Log().front().request.detail.toStdString();
    // Still adding after the failure, so what was typed is not lost and the save can be tried
    // again.
    EXPECT_EQ(form->EditMode, 1);
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where CFLSH0 = :N"_sql, {{u"N"_s, number}}), u"0"_s);
}

// A save or delete that fails after its first write (or is refused at it) leaves nothing open: no
// transaction on the module's connection, no row locked for another workstation, the lines as stored.
// A save that failed stores the change once the fault is gone.
TEST_F(WalkInSuite, ASaveOrDeleteFailingHalfWayLeavesNothingOpenOrLocked)
{
    enum class Act { Save, Delete };
    enum class Fault { Database, Charged, Exception };
    struct Case
    {
        const char* what;
        Act act;
        Fault fault;
        // Everything shown, in order. The exception cases list no error text, because the
        // exception leaves the click handler and reaches the caller.
        QStringList shown;
    };
    const QString question = u"您真的要删除当前处方单吗？"_s;
    const QString changed = u"处方状态已发生变化，不得修改"_s;
    const QList<Case> cases = {
        {"save, database error", Act::Save, Fault::Database, {u"保存出错."_s}},
        {"save, charged just before it", Act::Save, Fault::Charged, {changed}},
        {"save, exception", Act::Save, Fault::Exception, {}},
        {"delete, database error", Act::Delete, Fault::Database, {question, u"错误"_s}},
        {"delete, charged just before it", Act::Delete, Fault::Charged, {question, changed}},
        {"delete, exception", Act::Delete, Fault::Exception, {question}},
    };
    const Sql lines = u"select string_agg(CSL000 || '/' || YPZSL0, ',' order by CSL000) from YF_MZCFMX"
                      " where CFLSH0 = :N"_sql;
    int serial = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The serial is raised first, so the numbers run 9530000011, 9530000012 and so on; a case
        // never meets rows an earlier one left.
        const QString number = InsertWalkIn(u"95300000"_s + QString::number(++serial));
        const QVariantMap n {{u"N"_s, number}};
        Open();
        prompter.Reset();
        if (c.act == Act::Save) {
            form->OpenForEdit(number);
            ASSERT_EQ(form->EditMode, 2);
            form->QueryCFMX->First();
            form->QueryCFMXCSL000SetText(u"3"_s);
        } else {
            form->UEdtCFH->setText(number);
            prompter.PushButton(PromptButton::Yes);
        }
        // One call for both actions, so each fault below is applied to save and delete in the same
        // way.
        const auto act = [&] { c.act == Act::Save ? form->TBtnSaveClick() : form->TBtnDeleteClick(); };
        {
            // Held in an inner block so that both are destroyed before the checks and the second
            // save, which can succeed only once the fault is gone.
            std::unique_ptr<LinesRefusedByDatabase> refusing;
            std::unique_ptr<ChargedBeforeTheFirstWrite> desk;
            if (c.fault == Fault::Database)
                refusing = std::make_unique<LinesRefusedByDatabase>(*testDb);
            if (c.fault == Fault::Charged)
                desk = std::make_unique<ChargedBeforeTheFirstWrite>(connection, *testDb, number);
            if (c.fault == Fault::Exception) {
                ExceptionBeforeLineWrite failing(connection);
                EXPECT_THROW(act(), std::runtime_error);
                // Shows that the fault was really reached; an error thrown somewhere earlier would
                // also satisfy the check above.
                EXPECT_TRUE(failing.Thrown());
            } else {
                act();
            }
        }
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_FALSE(connection->InTransaction());
        // Both stored lines must be lockable through testDb. A transaction left open after a first
        // write would still hold rows and lower the count.
        EXPECT_EQ(LinesLockableElsewhere(*testDb, number), 2);
        // The lines read as inserted, so neither the typed 3 nor a half-done delete has been kept.
        EXPECT_EQ(Scalar(lines, n), u"0/0,2/2"_s);
        EXPECT_EQ(Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :N"_sql, n),
            c.fault == Fault::Charged ? u"1"_s : u"0"_s);

        // Only a save that failed by a fault can be repeated: after a charge the window has left
        // edit mode.
        if (c.act == Act::Save && c.fault != Fault::Charged) {
            prompter.Reset();
            form->TBtnSaveClick();
            EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
            EXPECT_FALSE(connection->InTransaction());
            // The 3 typed before the failure is stored now without being entered again, so the
            // failed save did not lose it.
            EXPECT_EQ(Scalar(lines, n), u"0/0,3/3"_s);
        }
        // A transaction a failed case left open (its check has failed already) does not stall the next.
        Transaction(connection).Rollback();
    }
}

} // namespace
