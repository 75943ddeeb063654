// The writes of the external prescription windows without a window: each is committed, or refused in the
// procedure's words and rolled back, and none shows a box.

#include "WBCFSuite.h"
#include "uExternalPrescriptions.h"

// Runs the external prescription writes directly, with no window, and compares two things: the
// outcome handed back and the row as testDb reads it afterwards. The first test takes dispensing
// and write-off through success and refusal, and the second saves a decoction plan, once with
// success and once with a planted constraint in its way. Both end by checking that no transaction
// is open on the module's connection and that no box was shown.
class ExternalPrescriptionServiceTest : public WBCFSuite
{
protected:
    // Nulls come back as "-", so 2|1001|- reads as state 2, dispenser 1001 and no plan.
    QString Row(int lsh) const
    {
        return testDb->Scalar(
            u"select CFZT00 || '|' || nvl(to_char(FYR000), '-') || '|' || nvl(JYFA00, '-') from YF_WBCFB0 where LSH000 = :L"_sql,
            {{u"L"_s, lsh}});
    }
};

TEST_F(ExternalPrescriptionServiceTest, DispensingAndWriteOffCommitOrAnswerTheProceduresRefusal)
{
    Rx(81, u"1"_s);
    Rx(82, u"3"_s);
    Rx(83, u"2"_s, Today(), Today());
    const struct
    {
        int lsh;
        bool writeOff;
        TDispensingOutcome::Kind result;
        QString refusal; // contained in the message
        QString row; // afterwards, seen from another session
    } cases[] = {
        {81, false, TDispensingOutcome::Done, {}, u"2|1001|-"_s},
        {82, false, TDispensingOutcome::Refused, u"该外部处方不是未发药状态,不能发药!"_s, u"3|-|-"_s},
        {83, true, TDispensingOutcome::Done, {}, u"2|-|-"_s},
        {83, true, TDispensingOutcome::Refused, u"该外部处方已冲销,不能重复冲销!"_s, u"2|-|-"_s},
    };
    // The order of the cases matters: 83 is written off by the third one, and only that makes the
    // fourth a repeated write-off that is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lsh);
        const QString lsh = QString::number(c.lsh);
        const TDispensingOutcome outcome
            = c.writeOff ? WriteOffExternalPrescription(lsh, 1001, 401) : DispenseExternalPrescription(lsh, 1001, 401);
        EXPECT_EQ(outcome.Result, c.result);
        if (c.refusal.isEmpty())
            EXPECT_TRUE(outcome.Message.isEmpty()) << outcome.Message.toStdString();
        else
            EXPECT_TRUE(outcome.Message.contains(c.refusal)) << outcome.Message.toStdString();
        EXPECT_EQ(Row(c.lsh), c.row);
        EXPECT_FALSE(connection->InTransaction());
    }
    // One row points back to 83 after two attempts, so the refused write-off added none of its
    // own.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_WBCFB0 where CXLSH0 = 83"_sql), u"1"_s);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(ExternalPrescriptionServiceTest, ThePlanMakesTheMissingDecoctionRowOrFailsWithNothingKept)
{
    Rx(84, u"2"_s, Today(), Today());
    Rx(85, u"2"_s, Today(), Today());
    const auto plan = [](int lsh) {
        // The quote at the end of the remark has to arrive in the table as plain text, which the
        // read of JYBZ00 below checks.
        return TExternalDecoctionPlan {.Lsh = QString::number(lsh),
            .PrescriptionNo = u"WB"_s + QString::number(lsh),
            .Plan = u"03"_s,
            .Remark = u"忌口'"_s,
            .PackText = u"150"_s,
            .Pack = u"150"_s,
            .TimesPerDay = u"2"_s,
            .Doses = u"3"_s};
    };
    EXPECT_EQ(SaveExternalDecoctionPlan(plan(84)).Result, TDispensingOutcome::Done);
    EXPECT_EQ(Row(84), u"2|-|03"_s);
    EXPECT_EQ(
        testDb->Scalar(u"select JYBZ00 || '|' || MRCS00 || '|' || FSCGBZ from YF_ZYDJJK where CFLSH0 = 'WB84'"_sql),
        u"忌口'|2|0"_s);

    // Only WB85 breaks this constraint, so it can be added while the WB84 row is already stored,
    // and the save for 85 then fails at its decoction row. It is dropped straight after the call,
    // before the results are compared.
    testDb->Exec(u"alter table YF_ZYDJJK add constraint CK_PLAN_TEST check (CFLSH0 <> 'WB85')"_sql);
    const TDispensingOutcome failed = SaveExternalDecoctionPlan(plan(85));
    testDb->Exec(u"alter table YF_ZYDJJK drop constraint CK_PLAN_TEST"_sql);
    EXPECT_EQ(failed.Result, TDispensingOutcome::Failed);
    EXPECT_TRUE(failed.Message.contains(u"CK_PLAN_TEST"_s, Qt::CaseInsensitive)) << failed.Message.toStdString();
    // The plan column is still empty, although the same call for 84 left 03 there: the
    // prescription's row and its decoction row are kept together or not at all.
    EXPECT_EQ(Row(85), u"2|-|-"_s);
    EXPECT_FALSE(connection->InTransaction());

    MarkExternalDecoctionSent(u"WB84"_s);
    EXPECT_EQ(testDb->Scalar(u"select FSCGBZ || FSRQ00 from YF_ZYDJJK where CFLSH0 = 'WB84'"_sql), u"1"_s + Today());
    EXPECT_TRUE(Shown().isEmpty());
}
