// The unit-dose sheet chooser: the date tree with its counts, the print-form filter, and the
// confirmation of a sheet's next step as one transaction.

#include "SheetSuite.h"

#include "DataGrid.h"
#include "TreeView.h"
#include "UnitYF_BYDXZ.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <functional>
#include <utility>

namespace {

// A test pins its day, makes sheets in chosen states, opens the chooser on that day and presses
// the confirm button. The states run from 0, waiting for preparation, over 1, waiting for the
// check, and 2, waiting for hand-out, to 3, handed out. One button serves the steps between them,
// so the state of the current sheet decides which step a click performs.
class SheetConfirmationTest : public SheetSuite
{
protected:
    // Sheets made on a day of their own, so the counts of one test are its own.
    void Day(int day) { testDb->PinClock(QDateTime(QDate(2031, 5, day), QTime(9, 30))); }
    // Sorted, so the list's own order is not tested; expected lists have to be in ascending order
    // too.
    static QStringList Sheets(Query* list)
    {
        QStringList sheets;
        for (int r = 0; r < list->RecordCount(); ++r)
            sheets << list->AsStringAt(r, list->FieldIndex(u"CKDH00"_s));
        sheets.sort();
        return sheets;
    }
    // Compares the whole text including the count, so a node is found only while its number of
    // sheets is the expected one.
    static TTreeNode* Node(TfrmYF_BYDXZ* form, const QString& text)
    {
        return form->cxtwBYD->FindNode([&](TTreeNode* n) { return n->Text() == text; });
    }
    static void Choose(TfrmYF_BYDXZ* form, TTreeNode* node)
    {
        form->cxtwBYD->SetSelected(node);
        // Reads the list for the chosen node at once, so the caller can compare it straight away.
        form->LoadSheetList();
    }
    // The days are in May 2031, the month in which Day pins the clock.
    TfrmYF_BYDXZ* OpenOn(int from, int to)
    {
        auto* form = Open<TfrmYF_BYDXZ>();
        form->cxKSRQ->setDate(QDate(2031, 5, from));
        form->cxJSRQ->setDate(QDate(2031, 5, to));
        form->btnRefreshClick();
        return form;
    }
    // Gives preparer/date/checker for each line, such as 8801/20310507/ after preparation. Nulls
    // become empty parts, so an unstamped line reads as //.
    QString LineStamps(const QString& sheet) const
    {
        return Value(u"select string_agg(coalesce(TJR000::text, '') || '/' || coalesce(TJRQ00, '') || '/' || "
                     "coalesce(HDR000::text, ''), ',' order by YPQLPC) from YF_YZYPSQ where CKDH00 = :CK"_sql,
            {{u"CK"_s, sheet}});
    }
};

TEST_F(SheetConfirmationTest, TheTreeCountsSheetsByDayAndState)
{
    Day(2);
    const QString earlier = Sheet(u"1"_s);
    Day(3);
    const QString a = Sheet();
    const QString b = Sheet();
    const QString c = Sheet(u"2"_s);
    auto* form = OpenOn(2, 3);

    // Each text is indented by one blank per level: the pharmacy and the days stand at the top
    // level, the states one below their day.
    QStringList texts;
    for (TTreeNode* n : form->cxtwBYD->Nodes())
        texts << QString(n->Level(), u' ') + n->Text();
    // The latest day comes first, and a day's count is the sum of its states: 2 and 1 make the 3
    // of 2031-05-03.
    EXPECT_EQ(texts,
        (QStringList {u"住院药房"_s, u"2031-05-03 (3)"_s, u" 待调剂 (2)"_s, u" 待发药 (1)"_s, u"2031-05-02 (1)"_s,
            u" 待核对 (1)"_s}))
        << texts.join(u'|').toStdString();
    // The first state of the latest day is chosen.
    EXPECT_EQ(form->cxtwBYD->Selected()->Text(), u"待调剂 (2)"_s);
    EXPECT_EQ(Sheets(form->qryBYD), (QStringList {a, b}));
    Choose(form, Node(form, u"2031-05-03 (3)"_s));
    EXPECT_EQ(Sheets(form->qryBYD), (QStringList {a, b, c}));
    // The pharmacy's node spans the whole date range, so the sheet of the earlier day joins the
    // list.
    Choose(form, Node(form, u"住院药房"_s));
    EXPECT_EQ(Sheets(form->qryBYD), (QStringList {earlier, a, b, c}));
}

TEST_F(SheetConfirmationTest, ThePrintFormKeepsTheSheetsOfItsConditionSets)
{
    Day(5);
    const QString oral = Sheet(u"0"_s, 1); // 打印剂型 非注射剂
    const QString injection = Sheet(u"0"_s, 3); // 打印剂型 注射剂
    const QString other = Sheet(u"0"_s, 2); // no print form
    auto* form = OpenOn(5, 5);
    Choose(form, Node(form, u"住院药房"_s));
    // Index 0 filters nothing; 1 keeps injections and 2 the other forms. The sheet without a print
    // form therefore appears only under 0.
    const struct
    {
        int index;
        QStringList sheets;
    } cases[] = {{0, {oral, injection, other}}, {1, {injection}}, {2, {oral}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        form->CxCbox_DYJX->setCurrentIndex(c.index);
        QStringList expected = c.sheets;
        expected.sort();
        EXPECT_EQ(Sheets(form->qryBYD), expected);
    }
}

TEST_F(SheetConfirmationTest, ConfirmingPreparationStampsEveryLineAndMovesTheSheet)
{
    Day(7);
    const QString sheet = Sheet(u"0"_s, 1, 2);
    auto* form = OpenOn(7, 7);
    ASSERT_EQ(Sheets(form->qryBYD), QStringList {sheet});
    EXPECT_TRUE(form->btnConfirm->isEnabled());
    prompter.PushButton(PromptButton::Yes);
    // The answers are queued in the order they are asked for: first the question, then the
    // signature.
    PharmacistSigns();
    form->btnConfirm->click();

    EXPECT_EQ(State(sheet), u"1"_s);
    // The sheet has two lines, and both carry the signer's stamp.
    EXPECT_EQ(LineStamps(sheet), u"8801/20310507/,8801/20310507/"_s);
    // The header keeps no person: the lines carry the step.
    EXPECT_EQ(Header(sheet), u"1||||||"_s);
    EXPECT_TRUE(Shown().contains(u"是否对 内科病区 ' 待调剂 ' 单据 ' "_s + sheet + u" ' 进行审核？"_s))
        << Shown().join(u'|').toStdString();
    EXPECT_EQ(Shown().last(), u"单据审核成功！"_s);
    // The window must end its transaction before the click returns.
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(SheetConfirmationTest, ASheetMovedMeanwhileIsLeftAlone)
{
    Day(9);
    const QString sheet = Sheet();
    auto* form = OpenOn(9, 9);
    // Another workstation prepares it after the list was read.
    testDb->Exec(u"call SP_YF_BYDPFYCZ('7', :CK, '1012', 1011, 402)"_sql, {{u"CK"_s, sheet}});
    // No answer is queued: the changed state is noticed before any question, so the message is the
    // only prompt.
    form->btnConfirm->click();
    EXPECT_EQ(Shown(), QStringList {u"所选的单据状态已经发生改变，请刷新后再操作！"_s});
    EXPECT_EQ(LineStamps(sheet), u"//"_s);
    // The header still holds the other workstation's preparer, 1012.
    EXPECT_EQ(Header(sheet), u"1|1012|20310509||||"_s);
}

TEST_F(SheetConfirmationTest, ASheetMovedDuringTheIdentityCheckIsLeftAlone)
{
    Day(10);
    const QString sheet = Sheet(u"1"_s);
    auto* form = OpenOn(10, 10);
    // The other workstation releases it while this one's checker signs in.
    class MovingPrompter : public PromptService
    {
    public:
        // Passes requests on to the scripted prompter, but runs the given move just before the
        // first identity check is answered. That places the other workstation's step after the
        // window's question and before its own step.
        MovingPrompter(ScriptedPrompter& inner, std::function<void()> move)
            : inner_(inner)
            , move_(std::move(move))
        { }
        PromptReply Ask(const PromptRequest& request) override
        {
            if (request.kind == PromptKind::IdentityCheck && move_)
                std::exchange(move_, nullptr)();
            return inner_.Ask(request);
        }

    private:
        // Only borrowed: the suite's prompter has to outlive this object.
        ScriptedPrompter& inner_;
        std::function<void()> move_;
    } moving(prompter, [&] {
        testDb->Exec(u"call SP_YF_BYDPFYCZ('2', :CK, '1012', 1011, 402)"_sql, {{u"CK"_s, sheet}});
    });
    SetPromptService(&moving);
    prompter.PushButton(PromptButton::Yes);
    PharmacistSigns();
    form->btnConfirm->click();
    // The service is a local object, so the suite's prompter must be back in place before the test
    // ends.
    SetPromptService(&prompter);
    EXPECT_EQ(Shown().last(), u"所选的单据状态已经发生改变，请刷新后再操作！"_s);
    EXPECT_EQ(LineStamps(sheet), u"//"_s);
    EXPECT_EQ(Header(sheet), u"2|1012|20310510|1012|20310510||"_s);
    // The step that was given up must not leave a notice either.
    EXPECT_EQ(Value(u"select count(*) from YF_XTTSXX where DJH000 = :CK"_sql, {{u"CK"_s, sheet}}), u"0"_s);
}

TEST_F(SheetConfirmationTest, AReleaseLeavesANoticeAndAFailingNoticeLeavesNothing)
{
    Day(12);
    const QString released = Sheet(u"1"_s);
    const QString failing = Sheet(u"1"_s);
    auto* form = OpenOn(12, 12);
    for (const QString& sheet : {released, failing}) {
        SCOPED_TRACE(sheet.toStdString());
        const bool fails = sheet == failing;
        // The notice is written within the step's transaction, so a trigger refusing its insert
        // shows whether the release is undone with it.
        if (fails)
            testDb->Exec(u"create function yf_test_refuse_notice() returns trigger language plpgsql as "
                         "$$ begin raise exception 'notice store is down'; end $$;"
                         "create trigger yf_test_refuse_notice before insert on YF_XTTSXX for each row "
                         "execute function yf_test_refuse_notice()"_sql);
        ASSERT_TRUE(form->qryBYD->Locate(u"CKDH00"_s, {sheet}));
        prompter.Reset();
        prompter.PushButton(PromptButton::Yes);
        PharmacistSigns();
        form->btnConfirm->click();
        // Dropped before the checks, so the refusal stays limited to this one click.
        if (fails)
            testDb->Exec(u"drop trigger yf_test_refuse_notice on YF_XTTSXX;"
                         "drop function yf_test_refuse_notice()"_sql);
        // On failure the sheet stays in state 1, its line unstamped and its notice absent; on
        // success all three change together.
        EXPECT_EQ(State(sheet), fails ? u"1"_s : u"2"_s);
        EXPECT_EQ(LineStamps(sheet), fails ? u"//"_s : u"//8801"_s);
        EXPECT_EQ(Value(u"select count(*) from YF_XTTSXX where DJH000 = :CK and CZY000 = 8801"_sql, {{u"CK"_s, sheet}}),
            fails ? u"0"_s : u"1"_s);
        EXPECT_TRUE(Shown().last().contains(fails ? u"notice store is down"_s : u"单据审核成功！"_s))
            << Shown().join(u'|').toStdString();
        EXPECT_FALSE(connection->InTransaction());
    }
}

TEST_F(SheetConfirmationTest, AHandedOutSheetCannotBeConfirmed)
{
    Day(14);
    const QString waiting = Sheet(u"2"_s);
    const QString collected = Sheet(u"3"_s);
    auto* form = OpenOn(14, 14);
    // The day's node lists both states, so the button can be tested by moving the current record
    // from one sheet to the other.
    Choose(form, Node(form, u"2031-05-14 (2)"_s));
    ASSERT_TRUE(form->qryBYD->Locate(u"CKDH00"_s, {collected}));
    EXPECT_FALSE(form->btnConfirm->isEnabled());
    ASSERT_TRUE(form->qryBYD->Locate(u"CKDH00"_s, {waiting}));
    EXPECT_TRUE(form->btnConfirm->isEnabled());
    // The collector of the ward signs for a sheet waiting for him.
    prompter.PushButton(PromptButton::Yes);
    // The hand-out is signed by the collector, where the earlier steps were signed by the
    // pharmacist.
    NurseSigns();
    form->btnConfirm->click();
    EXPECT_EQ(State(waiting), u"3"_s);
}

} // namespace
