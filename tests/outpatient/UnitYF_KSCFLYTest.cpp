// Department collection by drug summary: the query, deposits, partial collection, the procedure's call and
// what the collection leaves in the database.

#include "UnitYF_KSCFLY.h"
#include "DataGrid.h"
#include "DeptBatchSuite.h"
#include "StockFixture.h"
#include "UnitYF_KSCFMX.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTabWidget>
#include <QToolButton>

// Runs the department collection window from planted prescriptions to the stored result. A test
// sets its system parameters and prescriptions, opens the window, refreshes and picks a
// department, may change ticks or deposit quantities in the drug summary, and clicks the collect
// button. The result is then read from the recorded procedure calls, the state of each
// prescription, the deposit documents, the prompts and the slips. Prompt answers have to be queued
// before the click, which runs the whole collection.
class KSCFLYTest : public DeptBatchSuite
{
protected:
    TfrmYF_KSCFLY* Open()
    {
        auto* form = CreateForm<TfrmYF_KSCFLY>();
        form->show();
        QCoreApplication::processEvents();
        return form;
    }
    // Queries and moves to the department.
    void Choose(TfrmYF_KSCFLY* form, int dept)
    {
        // The refresh brings in prescriptions planted after the window was opened. A failed ASSERT
        // below leaves only this helper, and the calling test goes on.
        form->TBtnRefresh->click();
        ASSERT_TRUE(form->qryKS->Locate(u"BMBH00"_s, {dept}));
    }
    static void SetDrugField(Query* drugs, int drug, const QString& field, const QString& value)
    {
        // Locate makes the drug's row current before Edit; without it the value would land on
        // whichever drug happened to be selected.
        ASSERT_TRUE(drugs->Locate(u"YPNM00"_s, {drug}));
        drugs->Edit();
        drugs->FieldByName(field).SetAsString(value);
        drugs->Post();
    }
    QString DepositDocuments() const
    {
        // One entry for each document line, in drug order. A missing QRR000 shows as a dash, and
        // with no lines at all the outer coalesce turns null into an empty text, which compares
        // equal to QString(). The inner join leaves out a header that has no lines.
        return testDb->Scalar(
            u"select coalesce(string_agg(h.BQBMBH || ':' || h.JYZT00 || ':' || coalesce(h.QRR000::text, '-')"
            " || ':' || m.YPNM00 || ':' || m.JCSL00 || ':' || m.SYJCSL, ',' order by m.YPNM00), '')"
            " from YF_KSJY00 h join YF_KSJYMX m on m.JYDH00 = h.JYDH00"_sql);
    }
};

TEST_F(KSCFLYTest, AllDaysGoToTheProcedureAndTheBatchIsCommittedUnderOneNumberBeforeMessageAndSlip)
{
    Outpatient({.no = u"K101"_s});
    // Registered at 102 and 40 days old, yet it belongs to this batch: the collecting department
    // 101 decides, and no date limit is set.
    Outpatient({.no = u"K102"_s, .registeredAt = 102, .collectedBy = 101, .drug = 1101, .daysAgo = 40});
    Outpatient({.no = u"K103"_s, .kind = u"1"_s, .drug = 1003}); // narcotic: another collection
    Outpatient({.no = u"K104"_s, .registeredAt = 102}); // another department
    WatchingPrompter watching(this);
    SetPromptService(&watching);
    CollectorSignsIn(u"LY41"_s);
    TfrmYF_KSCFLY* form = Open();
    Choose(form, 101);
    // One row each for drugs 1001 and 1101; the narcotic 1003 is not in this list.
    ASSERT_EQ(form->qryPTYP->RecordCount(), 2);
    form->TBtnFY->click();

    ASSERT_EQ(CallsOf(u"SP_YF_KSCFLY"_s).size(), 1);
    // With no date range ticked, the call carries the lowest and highest eight-digit texts as its
    // bounds, so the 40-day-old K102 is included.
    const QStringList args = CallsOf(u"SP_YF_KSCFLY"_s).front().split(u';');
    EXPECT_TRUE(args.contains(u"00000000"_s) && args.contains(u"99999999"_s)) << args.join(u';').toStdString();
    // The batch number is made during the run, so it is taken from the middle part of K101's
    // outcome and K102 is then required to carry the same one.
    const QString number = Outcome(u"K101"_s).section(u'/', 1, 1);
    EXPECT_EQ(Outcome(u"K101"_s), u"2/"_s + number + u"/9541"_s);
    EXPECT_EQ(Outcome(u"K102"_s), u"2/"_s + number + u"/9541"_s);
    EXPECT_EQ(Outcome(u"K103"_s), u"1/-/-"_s);
    EXPECT_EQ(Outcome(u"K104"_s), u"1/-/-"_s);
    // The message and the slip came after the commit: the batch had left the waiting list for everyone.
    EXPECT_EQ(watching.seen, QStringList {u"发药成功! @K103,K104"_s});
    // The slip's last part is the waiting list at the moment of printing; K101 and K102 are
    // already gone from it.
    EXPECT_EQ(slips, QStringList {number + u"|101|1|2|25|K103,K104"_s});
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(form->qryKS->RecordCount(), 2); // 101 (narcotic left) and 102
}

TEST_F(KSCFLYTest, DepositQuantitiesWriteOneConfirmedDocumentInDoseUnits)
{
    // With this setting at N the click asks for no collector, so no sign-in has to be queued.
    SysParam(u"YF_SFXYLYRQR"_s, u"N"_s);
    SysParam(u"YF_SFZJKSJYGN"_s, u"Y"_s);
    const struct
    {
        QString no;
        QString quantity;
        // The second case reads as department 101, JYZT00 1, QRR000 1001, drug 1001, deposit 2 and
        // 20 dose units, so one unit counts as ten. A deposit of 0 must write no document.
        QString documents;
    } cases[] {{u"K201"_s, u"0"_s, QString()}, {u"K202"_s, u"2"_s, u"101:1:1001:1001:2:20"_s}};
    for (const auto& c : cases) {
        // Removes the documents of the previous round, since DepositDocuments reads the whole
        // table.
        testDb->Exec(u"delete from YF_KSJYMX; delete from YF_KSJY00"_sql);
        Outpatient({.no = c.no});
        TfrmYF_KSCFLY* form = Open();
        Choose(form, 101);
        SetDrugField(form->qryPTYP, 1001, u"JCSL00"_s, c.quantity);
        form->TBtnFY->click();
        EXPECT_EQ(DepositDocuments(), c.documents) << c.quantity.toStdString();
        EXPECT_EQ(Outcome(c.no).left(1), u"2"_s);
        delete form;
    }
}

TEST_F(KSCFLYTest, PartialCollectionTakesThePrescriptionsOfTheTickedDrugsOnly)
{
    SysParam(u"YF_SFXYLYRQR"_s, u"N"_s);
    SysParam(u"YF_KSCFLYSFYXBFFY"_s, u"Y"_s);
    testDb->Exec(u"insert into YF_KSCFLY_TEMP (SYSID0, YPNM00) values (4242, 1101)"_sql); // left by a crash
    Outpatient({.no = u"K301"_s, .drug = 1001});
    Outpatient({.no = u"K302"_s, .drug = 1101});
    TfrmYF_KSCFLY* form = Open();
    Choose(form, 101);
    // FLAG00 at 0 clears the tick of drug 1101, so K302 has to stay waiting while K301 is
    // collected.
    SetDrugField(form->qryPTYP, 1101, u"FLAG00"_s, u"0"_s);
    form->TBtnFY->click();
    EXPECT_EQ(Outcome(u"K301"_s).left(1), u"2"_s);
    EXPECT_EQ(Outcome(u"K302"_s), u"1/-/-"_s);
    // Sections count from zero, so this is the tenth part of the recorded call: 1 for a partial
    // collection, 0 otherwise.
    EXPECT_EQ(CallsOf(u"SP_YF_KSCFLY"_s).front().section(u';', 9, 9), u"1"_s);
    // Neither the rows of this run nor the leftover planted above may remain.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_KSCFLY_TEMP"_sql), u"0"_s);

    // With every tick cleared the procedure is told it is no partial collection.
    Outpatient({.no = u"K303"_s, .drug = 1101});
    // Forgets the first click's call, so that the count and front() below speak of the second one.
    statements.clear();
    Choose(form, 101);
    SetDrugField(form->qryPTYP, 1101, u"FLAG00"_s, u"0"_s);
    form->TBtnFY->click();
    ASSERT_EQ(CallsOf(u"SP_YF_KSCFLY"_s).size(), 1);
    EXPECT_EQ(CallsOf(u"SP_YF_KSCFLY"_s).front().section(u';', 9, 9), u"0"_s);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_KSCFLY_TEMP"_sql), u"0"_s);
}

// In partial mode each drug grid shows the tick column first with a blank title, then its captions.
TEST_F(KSCFLYTest, TheDrugGridsTickColumnHasABlankTitle)
{
    // The first setting brings the tick column and the second the deposit column 寄存数量; the
    // expected titles need both.
    SysParam(u"YF_KSCFLYSFYXBFFY"_s, u"Y"_s);
    SysParam(u"YF_SFZJKSJYGN"_s, u"Y"_s);
    Outpatient({.no = u"K351"_s});
    TfrmYF_KSCFLY* form = Open();
    Choose(form, 101);
    for (TDataGrid* grid : {static_cast<TDataGrid*>(form->DBGridEh1), static_cast<TDataGrid*>(form->DBGridEh3)}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        QStringList titles;
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            if (!grid->isColumnHidden(i))
                titles << grid->model()->headerData(i, Qt::Horizontal).toString();
        EXPECT_EQ(titles,
            (QStringList {
                QString(), u"药品名称"_s, u"规格"_s, u"单位"_s, u"单价"_s, u"数量"_s, u"金额"_s, u"寄存数量"_s}));
    }
}

TEST_F(KSCFLYTest, AFailingProcedureShowsTheErrorAndKeepsNothing)
{
    SysParam(u"YF_SFXYLYRQR"_s, u"N"_s);
    SysParam(u"YF_SFZJKSJYGN"_s, u"Y"_s);
    SysParam(u"YF_KSCFLYSFYXBFFY"_s, u"Y"_s);
    Outpatient({.no = u"K401"_s, .drug = 1001});
    Outpatient({.no = u"K402"_s, .drug = 1101, .quantity = 5});
    // Too little stock for K402, while K401's drug has plenty. One shortage must undo the whole
    // batch, K401 included.
    SetPharmacyStock(*testDb, 401, 1101, 10);
    TfrmYF_KSCFLY* form = Open();
    Choose(form, 101);
    // Gives the collection a deposit to write, so the check for no documents covers work that was
    // really asked for.
    SetDrugField(form->qryPTYP, 1001, u"JCSL00"_s, u"1"_s);
    form->TBtnFY->click();

    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::Error);
    // The prompt shows only the readable sentence; the name of the procedure that raised it stays
    // in the detail.
    EXPECT_EQ(prompter.Log().front().request.text, u"错误:板蓝根颗粒库存不足!"_s);
    EXPECT_TRUE(prompter.Log().front().request.detail.contains(u"SP_YF_MZCFCL"_s));
    EXPECT_EQ(Waiting(), u"K401,K402"_s);
    EXPECT_EQ(DepositDocuments(), QString());
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_KSCFLY_TEMP"_sql), u"0"_s);
    EXPECT_EQ(testDb->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql), u"100000"_s);
    EXPECT_TRUE(slips.isEmpty());
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(KSCFLYTest, ADepartmentWithoutOrdinaryDrugsOpensOnTheNarcoticTab)
{
    Outpatient({.no = u"K501"_s, .kind = u"1"_s, .drug = 1003});
    Outpatient({.no = u"K502"_s, .registeredAt = 102});
    TfrmYF_KSCFLY* form = Open();
    Choose(form, 101);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TAB_MZ);
    // Moving to another department is enough to change the tab back; no refresh or click is
    // needed.
    ASSERT_TRUE(form->qryKS->Locate(u"BMBH00"_s, {102}));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TAB_PT);
}

TEST_F(KSCFLYTest, ARefusedCollectorWritesNothing)
{
    SysParam(u"YF_SFZJKSJYGN"_s, u"Y"_s);
    Outpatient({.no = u"K601"_s});
    TfrmYF_KSCFLY* form = Open();
    Choose(form, 101);
    SetDrugField(form->qryPTYP, 1001, u"JCSL00"_s, u"1"_s);
    // The collector of another department, then a wrong password, then no one.
    prompter.Push({PromptButton::Ok, u"LY42"_s, -1, u"ly42"_s});
    // Answers the refusal message that follows the first sign-in, so the next queued sign-in is
    // left for the second click.
    prompter.PushButton(PromptButton::Ok);
    prompter.Push({PromptButton::Ok, u"LY41"_s, -1, u"wrong"_s});
    prompter.PushButton(PromptButton::Ok);
    for (int attempt = 0; attempt < 3; ++attempt)
        form->TBtnFY->click();
    // Five prompts for three clicks: the first two attempts each show the sign-in and a refusal,
    // while the third has no queued answer and ends at the sign-in without a message.
    EXPECT_EQ(
        Shown(), (QStringList {u"领药人"_s, u"对不起，您的权限不够!"_s, u"领药人"_s, u"密码不对!"_s, u"领药人"_s}));
    EXPECT_EQ(Waiting(), u"K601"_s);
    EXPECT_EQ(DepositDocuments(), QString());
    EXPECT_TRUE(CallsOf(u"SP_YF_KSCFLY"_s).isEmpty());
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(KSCFLYTest, TheDetailOpensUnderTheWindowForTheDepartmentAndDates)
{
    Outpatient({.no = u"K701"_s});
    Outpatient({.no = u"K702"_s, .daysAgo = 3});
    TfrmYF_KSCFLY* form = Open();
    // The dates count only with this box ticked.
    form->CheckBSRRQ->setChecked(true);
    form->StartDate->setDate(QDate::currentDate());
    form->EndDate->setDate(QDate::currentDate().addDays(-1)); // reversed: swapped
    Choose(form, 101);
    form->TBtnMX->click();
    auto* detail = form->findChild<TfrmYF_KSCFMX*>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->windowTitle(), u"科室处方明细--门诊内科"_s);
    // Yesterday comes first although it was entered as the end date. K702, three days old, falls
    // outside the range, which leaves K701 as the only record.
    EXPECT_EQ(detail->DateFrom + u'-' + detail->DateTo, Day(1) + u'-' + Day(0));
    ASSERT_EQ(detail->qryMZCF->RecordCount(), 1);
    EXPECT_EQ(detail->qryMZCF->FieldByName(u"CFLSH0"_s).AsString(), u"K701"_s);
    form->TBtnMX->click();
    // A second click must not leave two detail windows under the form.
    EXPECT_EQ(form->findChildren<TfrmYF_KSCFMX*>().size(), 1);
}
