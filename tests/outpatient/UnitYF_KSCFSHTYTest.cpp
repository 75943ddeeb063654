// The department return review: waiting returns of the dates whose patient has a department order asking
// for a refund, and their review.

#include "UnitYF_KSCFSHTY.h"
#include "DataGrid.h"
#include "ReturnReviewFixture.h"

#include <QDateEdit>
#include <QToolButton>

namespace {

class DepartmentReturnReviewTest : public ReturnReviewSuite
{
protected:
    // A department order of the patient today with the charge state and the prescription it points to.
    void Order(int id, int patient, const QString& chargeState, const QString& prescription)
    {
        testDb->Exec(u"insert into YJ_YW0000 (YJDJH0, BRID00, MZZYBZ, KDRQ00, SFZT00, ZLDCCF) "
                     "values (:ID, :BR, '0', to_char(sysdate(), 'yyyymmdd'), :ZT, :CF)"_sql,
            {{u"ID"_s, id}, {u"BR"_s, patient}, {u"ZT"_s, chargeState}, {u"CF"_s, prescription}});
    }
};

TEST_F(DepartmentReturnReviewTest, QueryListsTheWaitingReturnsOfTheDatesWithARefundOrder)
{
    const QString today = Return();
    const QString yesterday = Return(Rx {.enteredDaysAgo = 1});
    const QString other = Return(Rx {.patient = 50001});
    const QString done = Return(u"5"_s);
    auto* form = Open<TfrmYF_KSCFSHTY>();
    form->TBtnQuery->click();
    // 陈二's demo order asks for a refund today: the demo's two waiting returns and today's.
    EXPECT_EQ(Listed(), (QStringList {today, u"0000005556"_s, u"0000005552"_s}));

    // 刘一's orders: one paid, one asking without a prescription link, then one with it.
    Order(880001, 50001, u"1"_s, other);
    Order(880002, 50001, u"2"_s, {});
    form->QueryAll();
    EXPECT_FALSE(Listed().contains(other));
    Order(880003, 50001, u"2"_s, u"0000000001"_s);
    form->QueryAll();
    EXPECT_TRUE(Listed().contains(other));

    // Yesterday's return shows once the dates take it in.
    form->dtpFrom->setDate(QDate::currentDate().addDays(-1));
    form->QueryAll();
    EXPECT_TRUE(Listed().contains(yesterday));
    EXPECT_FALSE(Listed().contains(done));
}

TEST_F(DepartmentReturnReviewTest, ReviewAsksForTheReturnSlipAndShowsNoTip)
{
    const QString r = Return(u"0"_s, {{u"D"_s, u"YKT50002"_s, -12}});
    auto* form = Open<TfrmYF_KSCFSHTY>();
    form->LoadList(r, rlmPrescription);
    ASSERT_EQ(Listed(), QStringList {r});
    prompter.PushButton(PromptButton::Yes);
    form->TBtnAdd->click();
    EXPECT_EQ(State(r), u"5"_s);
    EXPECT_EQ(Shown(), QStringList {u"退药开单成功,是否打印退药单?"_s});
    EXPECT_EQ(Reports(), QStringList {QString(u"6 P|"_s + r)});
    EXPECT_EQ(CardCalls(), (QStringList {u"His_mst_querydefaultbalanc"_s, u"His_mst_payreturn"_s}));
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(DepartmentReturnReviewTest, ReviewAsksForTheDispensersIdentityWhenConfigured)
{
    SysParam(u"YF_MZCFSFZQR"_s, u"Y"_s);
    const QString r = Return();
    auto* form = Open<TfrmYF_KSCFSHTY>();
    form->LoadList(r, rlmPrescription);
    prompter.PushButton(PromptButton::Cancel);
    form->Review();
    ASSERT_FALSE(prompter.Log().empty());
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::IdentityCheck);
    EXPECT_EQ(State(r), u"0"_s);
}

} // namespace
