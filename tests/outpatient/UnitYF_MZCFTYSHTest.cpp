// The review window of waiting outpatient returns: its list, the review with the one-card refund, the
// print question and the tip after it.

#include "UnitYF_MZCFTYSH.h"
#include "DataGrid.h"
#include "ReturnReviewFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>

namespace {

// Reviews waiting outpatient returns in their window and checks what becomes of the return, the
// stock, the card refund and the boxes shown. A test creates a return, loads it into the list,
// queues the answers to the coming questions and starts the review by F3 or by Review. A review
// moves the return from state 0 to 5 and marks its source as returned; a card part is then
// refunded through the card service, and a refusal there is recorded instead of undoing the
// review. Two more tests cover parameters that hide certain returns from the list.
class ReturnReviewWindowTest : public ReturnReviewSuite
{
protected:
    // Loading by the return's number leaves that one row in the list, and so it is the row that
    // Review and F3 work on.
    TfrmYF_MZCFTYSH* OpenOn(const QString& returnNo)
    {
        auto* form = Open<TfrmYF_MZCFTYSH>();
        form->LoadList(returnNo, rlmPrescription);
        return form;
    }
    // The key goes to the grid, where the user's focus would be. sendEvent returns after the event
    // has been handled, so the result can be checked right away; it does not take over the event,
    // which may therefore live on the stack.
    void PressF3(TfrmYF_MZCFTYSH* form)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(form->DBGridEh2, &press);
    }
};

TEST_F(ReturnReviewWindowTest, ReviewCompletesTheReturnRefundsTheCardAndCommits)
{
    // The extra-fee document's card part is no drug's money: the review leaves it alone.
    const QString r = Return(u"0"_s, {{u"D"_s, u"YKT50002"_s, -20}, {u"F"_s, u"YKT50002"_s, -5}});
    // Read before the review, because completing the return adds its 24 units.
    const int stock = Stock();
    auto* form = OpenOn(r);
    ASSERT_EQ(Listed(), QStringList {r});
    // Answers are queued before the key press, since the review asks its question while PressF3 is
    // still running.
    prompter.PushButton(PromptButton::Yes);
    PressF3(form);

    // All of it seen from a second connection.
    EXPECT_EQ(State(r), u"5"_s);
    EXPECT_EQ(SourceReturned(r), u"1"_s);
    EXPECT_EQ(Stock(), stock + 24);
    EXPECT_EQ(testDb->Scalar(u"select to_char(TYSHR0, 'fm9999') from YF_MZCF00 where CFLSH0 = :R"_sql, {{u"R"_s, r}}),
        u"1001"_s);
    EXPECT_EQ(CardCalls(), (QStringList {u"His_mst_querydefaultbalanc"_s, u"His_mst_payreturn"_s}));
    const QList<QJsonObject> calls = Calls(u"HisQrnYkt"_s);
    // Entry 0 is the balance query and entry 1 the refund, in the order checked above.
    EXPECT_EQ(calls[1][u"patientId"_s].toDouble(), 50002.0);
    // The drug part of -20 is sent as a positive 20. Had the fee part of -5 been taken in, the
    // amount would be 25.
    EXPECT_EQ(calls[1][u"amount"_s].toDouble(), 20.0);
    EXPECT_EQ(calls[1][u"text"_s].toString(), u"YKT50002"_s);
    EXPECT_EQ(Shown(), (QStringList {u"退药审核成功,是否打印退药明细单?"_s, u"请提醒病人到收费处领取退费。"_s}));
    EXPECT_EQ(Reports(), QStringList {QString(u"6 P|"_s + r)});
    // Nothing is left for the charge desk when the card service accepts the refund.
    EXPECT_TRUE(Recorded(r).isEmpty());
    // The list is loaded again by the registration: the reviewed return has left it.
    EXPECT_FALSE(Listed().isEmpty());
    EXPECT_FALSE(Listed().contains(r));
}

TEST_F(ReturnReviewWindowTest, ReturnWithoutCardPartIsCommittedToo)
{
    const QString r = Return();
    auto* form = OpenOn(r);
    prompter.PushButton(PromptButton::No);
    form->Review();
    EXPECT_EQ(State(r), u"5"_s);
    // No card part was given to this return, so not even the balance is asked for.
    EXPECT_TRUE(CardCalls().isEmpty());
    EXPECT_TRUE(Reports().isEmpty());
}

TEST_F(ReturnReviewWindowTest, RefusedRefundIsShownAndHandedToTheChargeDesk)
{
    // The refusal names the refund function alone, so the balance query before it still gets its
    // answer.
    Scenario(u"HisQrnYkt"_s,
        {{u"balances"_s, QJsonObject {{u"50002"_s, 10.0}}},
            {u"refuse"_s,
                QJsonObject {{u"code"_s, 9}, {u"message"_s, u"账户冻结"_s}, {u"detail"_s, u"卡已挂失"_s},
                    {u"functions"_s, QJsonArray {u"His_mst_payreturn"_s}}}}});
    const QString r = Return(u"0"_s, {{u"D"_s, u"YKT50002"_s, -20}});
    auto* form = OpenOn(r);
    prompter.PushButton(PromptButton::No);
    form->Review();
    EXPECT_EQ(State(r), u"5"_s);
    // The record joins the document kind D, the return number and the amount still owed as a
    // positive figure with two decimals: -20 becomes 20.00.
    EXPECT_EQ(Recorded(r), QString(u"D"_s + r + u"=20.00"_s));
    // Further boxes may follow, so the size is a lower bound that guards the two entries read
    // below. The service's refusal has to come before the print question.
    ASSERT_GE(prompter.Log().size(), 2u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"账户冻结"_s);
    EXPECT_EQ(prompter.Log()[0].request.detail, u"卡已挂失"_s);
    EXPECT_EQ(prompter.Log()[1].request.text, u"退药审核成功,是否打印退药明细单?"_s);
}

TEST_F(ReturnReviewWindowTest, SecondReviewerOfTheSameReturnIsRefused)
{
    const QString r = Return();
    auto* first = OpenOn(r);
    // Both windows load the return while it is still waiting, so the second one keeps an outdated
    // row when the first has finished its review.
    auto* second = CreateForm<TfrmYF_MZCFTYSH>();
    second->show();
    second->LoadList(r, rlmPrescription);
    ASSERT_EQ(second->QueryMZCF->RecordCount(), 1);

    prompter.PushButton(PromptButton::No);
    first->Review();
    EXPECT_EQ(State(r), u"5"_s);
    // Clears the first reviewer's boxes, so the single entry expected below belongs to the second.
    prompter.Reset();
    second->Review();
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_EQ(prompter.Log()[0].request.text, QString(u"退药处方"_s + r + u"已不是待审核状态,不能审核!"_s));
    // The refused review has not counted the return a second time at its source.
    EXPECT_EQ(SourceReturned(r), u"1"_s);
    delete second;
}

TEST_F(ReturnReviewWindowTest, ReturnsOfUndispensedSourcesCanBeHidden)
{
    // This return's source is charged but not dispensed; the other return has the fixture's
    // default source and must be listed under both values.
    const QString charged = Return(Rx {.sourceState = u"1"_s});
    const QString dispensed = Return();
    for (const auto& [value, listed] : {std::pair {u"1"_s, true}, std::pair {u"0"_s, false}}) {
        SCOPED_TRACE(value.toStdString());
        // Set before the window is opened, so the list is loaded under the value of this pass.
        SysParam(u"YF_BXSYSFWTYSQ"_s, value);
        auto* form = Open<TfrmYF_MZCFTYSH>();
        form->LoadList(u"50002"_s, rlmPatient);
        EXPECT_EQ(Listed().contains(charged), listed);
        EXPECT_TRUE(Listed().contains(dispensed));
        delete form;
    }
}

TEST_F(ReturnReviewWindowTest, ReturnsADepartmentOrderPointsToAreLeftToTheDepartmentReview)
{
    // The demo's department order of 陈二 points to 0000005556; the card patient is the last card read here.
    for (const auto& [value, listed] : {std::pair {u"0"_s, true}, std::pair {u"1"_s, false}}) {
        SCOPED_TRACE(value.toStdString());
        SysParam(u"YJ_ZLDYPXTYZZXTFQR"_s, value);
        auto* form = Open<TfrmYF_MZCFTYSH>();
        // Two conditions must meet before a return is left out: the parameter is 1 and the listed
        // patient is the one whose card was read.
        form->LookupState().CardPatientId = u"50002"_s;
        form->LoadList(u"50002"_s, rlmPatient);
        EXPECT_EQ(Listed().contains(u"0000005556"_s), listed);
        EXPECT_TRUE(Listed().contains(u"0000005552"_s));
        // Without a card read nothing is left out.
        form->LookupState().CardPatientId.clear();
        form->LoadList(u"50002"_s, rlmPatient);
        EXPECT_TRUE(Listed().contains(u"0000005556"_s));
        delete form;
    }
}

TEST_F(ReturnReviewWindowTest, F3ReviewsOnlyThroughAVisibleEnabledButton)
{
    const QString r = Return();
    auto* form = OpenOn(r);
    // The first press meets a disabled button and the second an enabled but hidden one. Neither
    // may start a review or show a box.
    form->TBtnAdd->setEnabled(false);
    PressF3(form);
    form->TBtnAdd->setEnabled(true);
    form->TBtnAdd->hide();
    PressF3(form);
    EXPECT_EQ(State(r), u"0"_s);
    EXPECT_TRUE(Shown().isEmpty());
    // The same key works once the button is both visible and enabled, so the two presses before
    // failed because of the button and not because of the return.
    form->TBtnAdd->show();
    prompter.PushButton(PromptButton::No);
    PressF3(form);
    EXPECT_EQ(State(r), u"5"_s);
}

} // namespace
