// Outpatient department drug collection: what one collection takes, its one number, the collector, the
// slip report, a failure, and the detail window.

#include "UnitYF_MZKSLY.h"
#include "DeptBatchSuite.h"
#include "StockFixture.h"
#include "UnitYF_MZKSLYMX.h"
#include "uDeptCollection.h"
#include "uYFPubFunction.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

// Collects the waiting prescriptions of an outpatient department, through the window and through
// CollectOutpatientPrescriptions without it. Tests create prescriptions, choose the department,
// press the dispensing button and read each Outcome as state, collection number and collector,
// such as "1/-/-" for one still waiting. The open tab decides between ordinary and narcotic
// prescriptions, and the dates limit them unless the date box is cleared. All prescriptions of one
// collection share one number and one transaction, so a single failure leaves the whole department
// waiting.
class MZKSLYTest : public DeptBatchSuite
{
protected:
    void SetUp() override
    {
        DeptBatchSuite::SetUp();
        // This mode comes back as the P in the report parameters, as in "25 P|number".
        PrintMode = u"P"_s;
        ResetReportNoticeShown();
    }
    TFrmYF_MZKSLY* Open()
    {
        auto* form = CreateForm<TFrmYF_MZKSLY>();
        form->show();
        // Lets the events caused by showing the window run before the test touches its controls.
        QCoreApplication::processEvents();
        return form;
    }
    // The button reloads the lists under the present date setting, so it is pressed before the
    // department is looked up. A failed ASSERT_TRUE ends this helper but not the test that called
    // it.
    void Choose(TFrmYF_MZKSLY* form, int dept)
    {
        form->btnSX->click();
        ASSERT_TRUE(form->qryLYBM->Locate(u"BMBH00"_s, {dept}));
    }
    // Report requests of the pharmacy print library: "report params".
    QStringList Reports() const
    {
        QStringList requests;
        for (const QJsonObject& call : Calls(u"DLL_YF_PRNT"_s))
            requests << QString::number(call.value(u"report"_s).toInt()) + u' ' + call.value(u"params"_s).toString();
        return requests;
    }
};

TEST_F(MZKSLYTest, TheOrdinaryTabCollectsTheDepartmentsOrdinaryPrescriptionsUnderOneNumber)
{
    // With this parameter on, the collector signs in before anything is dispensed. That is the
    // first box expected below, and collector 9541 comes from it.
    SysParam(u"YF_MZCFSFZQR"_s, u"Y"_s);
    // Each prescription tests one rule. L101 is old, L102 is registered at 102 but collected by
    // 101, L103 is the reverse, and L104 is narcotic. For department 101 on the ordinary tab, the
    // first two must be taken.
    Outpatient({.no = u"L101"_s, .daysAgo = 30});
    Outpatient({.no = u"L102"_s, .registeredAt = 102, .collectedBy = 101, .drug = 1101});
    Outpatient({.no = u"L103"_s, .registeredAt = 101, .collectedBy = 102}); // 102 collects it
    Outpatient({.no = u"L104"_s, .kind = u"1"_s, .drug = 1003});
    TFrmYF_MZKSLY* form = Open();
    // Without the date limit, L101 from 30 days ago is included.
    form->CheckBoxSRRQ->setChecked(false);
    Choose(form, 101);
    ASSERT_EQ(form->qryPTYP->RecordCount(), 2);
    CollectorSignsIn(u"LY41"_s);
    prompter.PushButton(PromptButton::Ok);
    prompter.PushButton(PromptButton::Yes);
    form->btnFY->click();

    // The number is the middle part between the slashes. It is given out during the collection, so
    // the test reads it from L101 and expects the same one everywhere else.
    const QString number = Outcome(u"L101"_s).section(u'/', 1, 1);
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(Outcome(u"L101"_s), u"2/"_s + number + u"/9541"_s);
    EXPECT_EQ(Outcome(u"L102"_s), u"2/"_s + number + u"/9541"_s);
    EXPECT_EQ(Outcome(u"L103"_s), u"1/-/-"_s);
    EXPECT_EQ(Outcome(u"L104"_s), u"1/-/-"_s);
    const QStringList calls = CallsOf(u"SP_YF_MZCFCL"_s);
    // The procedure runs once for each prescription taken, and the shared number is its last
    // argument.
    ASSERT_EQ(calls.size(), 2);
    for (const QString& call : calls)
        EXPECT_TRUE(call.endsWith(u';' + number)) << call.toStdString();
    EXPECT_EQ(Shown(), (QStringList {u"领药人"_s, u"发药成功!"_s, u"是否打印领药单?"_s}));
    EXPECT_EQ(Reports(), QStringList {u"25 P|"_s + number});
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(MZKSLYTest, TheNarcoticTabCollectsOnlyNarcoticPrescriptionsAndNoSlipWithoutYes)
{
    Outpatient({.no = u"L201"_s});
    Outpatient({.no = u"L202"_s, .kind = u"1"_s, .drug = 1003});
    TFrmYF_MZKSLY* form = Open();
    Choose(form, 101);
    ASSERT_EQ(form->qryMZYPMX->RecordCount(), 1);
    // The button collects what the open tab shows, so the narcotic tab has to be in front before
    // it is pressed.
    form->cxpgcntrlYPHZ->setCurrentWidget(form->cxtbshtMZYP);
    // No sign-in is set up here: the answers are for the success message and then for the slip
    // question.
    prompter.PushButton(PromptButton::Ok);
    prompter.PushButton(PromptButton::No);
    form->btnFY->click();
    EXPECT_EQ(Outcome(u"L201"_s), u"1/-/-"_s);
    EXPECT_EQ(Outcome(u"L202"_s).left(2), u"2/"_s);
    EXPECT_TRUE(Reports().isEmpty());
}

TEST_F(MZKSLYTest, OneFailureRollsTheWholeCollectionBack)
{
    Outpatient({.no = u"L301"_s, .drug = 1001});
    Outpatient({.no = u"L302"_s, .drug = 1101, .quantity = 5});
    // Leaves too little of drug 1101 for L302, while L301's drug 1001 is well in stock.
    SetPharmacyStock(*testDb, 401, 1101, 10);
    TFrmYF_MZKSLY* form = Open();
    Choose(form, 101);
    form->btnFY->click();
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::Error);
    EXPECT_EQ(prompter.Log().front().request.text, u"错误:板蓝根颗粒库存不足!"_s);
    EXPECT_EQ(Waiting(), u"L301,L302"_s);
    // The stock of drug 1001 is at its full figure, so nothing of L301's dispensing was kept
    // either.
    EXPECT_EQ(testDb->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql), u"100000"_s);
    EXPECT_TRUE(Reports().isEmpty());
    EXPECT_FALSE(connection->InTransaction());
}

// The collection without its window: the department's prescriptions of the dates under one number with the
// collector, and a failure that raises and keeps nothing of the collection.
TEST_F(MZKSLYTest, TheServiceCollectsWithinTheDatesOrRaisesAndKeepsNothing)
{
    Outpatient({.no = u"L601"_s});
    Outpatient({.no = u"L602"_s, .daysAgo = 30});
    Outpatient({.no = u"L603"_s, .kind = u"1"_s, .drug = 1003});
    // L602 from 30 days ago lies outside these dates and L603 is narcotic, which leaves L601 as
    // the one prescription collected.
    const TCollectionDone done = CollectOutpatientPrescriptions(
        {.DeptNo = u"101"_s, .Narcotic = false, .From = Day(1), .To = Day(), .Collector = 9541});
    EXPECT_EQ(done.Collected, 1);
    EXPECT_EQ(Outcome(u"L601"_s), u"2/"_s + done.Number + u"/9541"_s);
    EXPECT_EQ(Outcome(u"L602"_s), u"1/-/-"_s);
    EXPECT_EQ(Outcome(u"L603"_s), u"1/-/-"_s);
    EXPECT_FALSE(connection->InTransaction());

    // L601 is already collected, so the second call finds these two; the shortage for L605 must
    // also hold back L604.
    Outpatient({.no = u"L604"_s, .drug = 1001});
    Outpatient({.no = u"L605"_s, .drug = 1101, .quantity = 5});
    SetPharmacyStock(*testDb, 401, 1101, 10);
    EXPECT_THROW(CollectOutpatientPrescriptions(
                     {.DeptNo = u"101"_s, .Narcotic = false, .From = Day(1), .To = Day(), .Collector = -1}),
        std::exception);
    EXPECT_EQ(Outcome(u"L604"_s), u"1/-/-"_s);
    EXPECT_EQ(Outcome(u"L605"_s), u"1/-/-"_s);
    EXPECT_FALSE(connection->InTransaction());
    // The service reports through its result or an exception and leaves any message to its caller.
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(MZKSLYTest, TheDatesLimitTheListAndTheDetailShowsTheDepartmentsWaitingPrescriptions)
{
    Outpatient({.no = u"L401"_s});
    Outpatient({.no = u"L402"_s, .registeredAt = 102, .collectedBy = 101, .daysAgo = 5});
    TFrmYF_MZKSLY* form = Open();
    Choose(form, 101);
    // L402 is five days old and falls outside the dates the window starts with.
    EXPECT_EQ(form->qryPTYP->RecordCount(), 1);
    form->btnMX->click();
    // The newest window is last in the list. The cast gives null for another class, which the
    // assertion catches before the pointer is used.
    auto* detail = qobject_cast<TFrmYF_MZKSLYMX*>(ModuleForms().last());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->windowTitle(), u"门诊科室领药明细--门诊内科"_s);
    ASSERT_EQ(detail->qryCF->RecordCount(), 1);
    EXPECT_EQ(detail->qryCF->FieldByName(u"CFLSH0"_s).AsString(), u"L401"_s);
    EXPECT_EQ(detail->qryCFMX->RecordCount(), 1);

    form->CheckBoxSRRQ->setChecked(false);
    // Clearing the date box needs a new query before the detail is opened, and Choose runs it.
    Choose(form, 101);
    form->btnMX->click();
    detail = qobject_cast<TFrmYF_MZKSLYMX*>(ModuleForms().last());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->qryCF->RecordCount(), 2);
    // L402 is the last row. It shows the department where the patient registered, although 101
    // collects the drugs.
    detail->qryCF->Last();
    EXPECT_EQ(detail->qryCF->FieldByName(u"GHKSMC"_s).AsString(), u"门诊外科"_s);
}
