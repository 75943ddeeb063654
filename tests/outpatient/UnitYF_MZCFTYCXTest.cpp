// Cancel of a completed outpatient return: the procedure's operation 2 and the window around it.

#include "UnitYF_MZCFTYCX.h"
#include "DataGrid.h"
#include "ReturnReviewFixture.h"
#include "StockFixture.h"
#include "uReturnReview.h"

#include <QToolButton>

namespace {

// Cancels completed outpatient returns, first by calling CancelCompletedReturn directly and then
// through the window. The tests create a return with the fixture, run the cancel and compare the
// return's state, the returned mark of its source and the stock of drug 1001. Success moves the
// return from state 5 to 3, clears the source's mark and takes the quantity out of stock; a
// refusal leaves the return at its state. Tests that lower the stock put the earlier figure back.
class ReturnCancelTest : public ReturnReviewSuite
{
};

TEST_F(ReturnCancelTest, CompletedReturnIsTakenBackAndCommitted)
{
    const QString r = Return(u"5"_s);
    const int stockBefore = Stock();
    // The mark is left pending before the cancel, so its fate shows how the transaction ended:
    // committed along with a success, gone after a refusal.
    PendingMark(r);
    EXPECT_EQ(CancelCompletedReturn(r), TReturnCancel::Done);
    EXPECT_EQ(State(r), u"3"_s);
    EXPECT_EQ(SourceReturned(r), u"0"_s);
    // Completing the return had put 24 units into stock, so taking it back removes the same 24.
    EXPECT_EQ(Stock(), stockBefore - 24);
    EXPECT_TRUE(MarkCommitted(r));
    EXPECT_EQ(testDb->Scalar(u"select to_char(TYCXR0, 'fm9999') from YF_MZCF00 where CFLSH0 = :R"_sql, {{u"R"_s, r}}),
        u"1001"_s);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(ReturnCancelTest, RefusalIsShownOnTwoLinesAndRolledBack)
{
    struct Case
    {
        const char* name;
        QString state;
        double stock; // of drug 1001 before the cancel, -1 as it stands
        QString message;
    };
    const Case cases[] = {
        {"waiting return", u"0"_s, -1, u"处方%1不是已完成的退药处方,不能撤消!"_s},
        {"stock gone", u"5"_s, 10, u"阿莫西林胶囊库存不足,不能撤消退药!"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        const QString r = Return(c.state);
        const int stock = Stock();
        // With 10 units left, the 24 that the cancel must take out cannot be covered, which brings
        // the stock refusal.
        if (c.stock >= 0)
            SetPharmacyStock(*testDb, 401, 1001, c.stock);
        PendingMark(r);
        EXPECT_EQ(CancelCompletedReturn(r), TReturnCancel::Refused);
        ASSERT_EQ(prompter.Log().size(), 1u);
        EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
        // The user reads the plain reason under the heading; the procedure's name appears at the
        // start of the detail.
        EXPECT_EQ(prompter.Log()[0].request.text, u"门诊处方退药撤消操作失败！\r\n"_s + c.message.arg(r));
        EXPECT_TRUE(prompter.Log()[0].request.detail.startsWith(u"SP_YF_MZCF00_FYTY:"_s));
        EXPECT_EQ(State(r), c.state);
        EXPECT_FALSE(MarkCommitted(r));
        // An empty value in the session as well shows a real rollback, not a mark that is still
        // waiting for its commit.
        EXPECT_TRUE(SessionValue(u"select BZ0000 from YF_MZCF00 where CFLSH0 = :R"_sql, {{u"R"_s, r}}).isEmpty());
        // The next case starts from the stock read before this one.
        SetPharmacyStock(*testDb, 401, 1001, stock);
    }
}

TEST_F(ReturnCancelTest, OnlyPrescriptionsThatAreNoReturnAreRefused)
{
    // Lines of a prescription without a source that add up to 0.
    testDb->Exec(
        u"insert into YF_MZCF00 (CFLSH0, YFBMBH, BRID00, CFZT00, CFZJE0) values ('8899000001', 401, 50002, '5', 0)"_sql);
    testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPZSL0) values (889901, '8899000001', 1001, 1), "
                 "(889902, '8899000001', 1001, -1)"_sql);
    const QString r = Return(u"5"_s);
    struct Case
    {
        QString no, source;
        bool refused;
    };
    // The same zero-sum prescription is refused without a source and accepted once a source number
    // is passed. A real return passes even with an empty source, so the argument alone does not
    // decide.
    const Case cases[] = {
        {u"8899000001"_s, {}, true},
        {u"8899000001"_s, u"0000000003"_s, false},
        {r, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.no.toStdString() + "/" + c.source.toStdString());
        prompter.Reset();
        EXPECT_EQ(RefuseNonReturnPrescription(c.no, c.source), c.refused);
        EXPECT_EQ(Shown(), c.refused ? QStringList {u"此处方非冲销处方,请到退药开单处开单!"_s} : QStringList {});
    }
}

TEST_F(ReturnCancelTest, WindowListsCompletedReturnsOnlyAndCancelsOne)
{
    const QString waiting = Return();
    const QString r = Return(u"5"_s);
    auto* form = Open<TfrmYF_MZCFTYCX>();
    form->LoadList(u"50002"_s, rlmPatient);
    EXPECT_TRUE(Listed().contains(r));
    EXPECT_TRUE(Listed().contains(u"0000005554"_s));
    EXPECT_FALSE(Listed().contains(waiting));

    form->LoadList(r, rlmPrescription);
    prompter.PushButton(PromptButton::Yes);
    form->TBtnAdd->click();
    EXPECT_EQ(State(r), u"3"_s);
    EXPECT_EQ(SourceReturned(r), u"0"_s);
    EXPECT_EQ(Shown(), QStringList {u"退药撤消成功,是否打印退药撤消明细单?"_s});
    EXPECT_EQ(Reports(), QStringList {QString(u"14 P|"_s + r)});
    // The list had been narrowed to r, so finding 0000005554 again shows that it was reloaded with
    // a wider selection after the cancel.
    EXPECT_TRUE(Listed().contains(u"0000005554"_s));
    EXPECT_FALSE(Listed().contains(r));
}

TEST_F(ReturnCancelTest, WindowRefusalKeepsTheRowInView)
{
    const QString r = Return(u"5"_s);
    const int stock = Stock();
    SetPharmacyStock(*testDb, 401, 1001, 0);
    auto* form = Open<TfrmYF_MZCFTYCX>();
    form->LoadList(r, rlmPrescription);
    form->CancelReturn();
    SetPharmacyStock(*testDb, 401, 1001, stock);
    EXPECT_EQ(Shown(), QStringList {u"门诊处方退药撤消操作失败！\r\n阿莫西林胶囊库存不足,不能撤消退药!"_s});
    EXPECT_EQ(State(r), u"5"_s);
    EXPECT_EQ(SourceReturned(r), u"1"_s);
    // Unlike after a success, the list stays narrowed to the refused return.
    EXPECT_EQ(Listed(), QStringList {r});
    EXPECT_TRUE(Reports().isEmpty());
}

} // namespace
