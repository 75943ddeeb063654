// The send-back dialog: the question, the writes on the prescription, the doctor's record and the queue,
// the commit, a missing reason, a remark with quotes, and a failure that keeps nothing.

#include "MZCFFYFixture.h"

#include "ExpandComboBox.h"
#include "UnitYF_CFTHJM.h"
#include "uPrescriptionWrites.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Sends prescriptions back to the doctor, first through the dialog and then through the bare
// service, and checks what each way leaves in the prescription header, the doctor's record and the
// queue. Rows are planted and read back through testDb, a session apart from the one the tested
// code uses, so only committed work is seen. An observer on the tested connection records every
// statement, from which the order of commit and rollback is told. A dialog test plants its rows,
// fills the dialog, queues the prompt's answer and only then clicks, because the question is
// answered during the click.
class CFTHJMTest : public MZCFFYSuite
{
protected:
    void SetUp() override
    {
        MZCFFYSuite::SetUp();
        // Trimmed because LastSent compares whole statements: a blank around Commit would keep it
        // from being found.
        connection->SetStatementObserver([this](const QString& sql) { statements << sql.trimmed(); });
    }
    void TearDown() override
    {
        // The observer holds this fixture's pointer, so it is taken off before the base class
        // tears the rest down.
        connection->SetStatementObserver({});
        MZCFFYSuite::TearDown();
    }
    // Two charged prescriptions of a new patient, each with the doctor's record and a queue row.
    QStringList TwoPrescriptions(int patient)
    {
        Patient(patient, u"退回"_s + QString::number(patient));
        const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
        QStringList numbers;
        for (int i = 1; i <= 2; ++i) {
            // Patient 96003 with i = 2 gives 9600302. The failure tests spell such numbers out in
            // their check constraints, so a change of this pattern must be carried over there.
            const QString no = QString::number(patient) + u"0"_s + QString::number(i);
            Prescription({.no = no, .patient = patient, .entered = today, .charged = today});
            testDb->Exec(u"insert into YS_CFXXB0 (CFLSH0, BRID00, THBZ00) values (:NO, :ID, '0')"_sql,
                {{u"NO"_s, no}, {u"ID"_s, patient}});
            testDb->Exec(
                u"insert into YF_CFDL00 (CFLSH0, YFBMBH, BRID00, ZT0000, THBZ00) values (:NO, 401, :ID, '0', '0')"_sql,
                {{u"NO"_s, no}, {u"ID"_s, patient}});
            numbers << no;
        }
        return numbers;
    }
    // Seen from another session: what was committed.
    QString Header(const QString& no) const
    {
        // Reads as status, reason and remark between bars. An untouched prescription gives Y|0|
        // with nothing after the last bar, since nvl stands in for a missing remark; one sent back
        // for reason 3 gives M|3| and the remark.
        return testDb->Scalar(
            u"select SHBZ00||'|'||THBZ00||'|'||nvl(THYY00,'') from YF_MZCF00 where CFLSH0 = :NO"_sql, {{u"NO"_s, no}});
    }
    QString DoctorRecord(const QString& no) const
    {
        return testDb->Scalar(
            u"select THBZ00||'|'||nvl(THYY00,'') from YS_CFXXB0 where CFLSH0 = :NO"_sql, {{u"NO"_s, no}});
    }
    QString QueueReason(const QString& no) const
    {
        return testDb->Scalar(u"select THBZ00 from YF_CFDL00 where CFLSH0 = :NO"_sql, {{u"NO"_s, no}});
    }
    void Dialog(const QStringList& numbers)
    {
        dialog = std::make_unique<TFrmYF_CFTHJM>();
        // The dialog takes its numbers as one text with a star after each, the last included:
        // 9600101*9600102*.
        dialog->EdtCFLSH->setText(numbers.join(u"*"_s) + u"*"_s);
        dialog->FormShow();
    }

    // Where the statement (a word, any letter case) was sent last; -1 when never.
    int LastSent(const QString& word) const
    {
        // Searching from the end gives the position of the latest match, so two results can be
        // compared to tell which statement came last.
        for (int i = int(statements.size()) - 1; i >= 0; --i)
            if (statements.at(i).compare(word, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    std::unique_ptr<TFrmYF_CFTHJM> dialog;
    QStringList statements;
};

TEST_F(CFTHJMTest, SendingBackTwoWritesReasonAndRemarkEverywhereAndCommits)
{
    const QStringList numbers = TwoPrescriptions(96001);
    Dialog(numbers);
    // The quote, bracket and dashes would break a statement if the text were pasted into it.
    // Reading the same remark back from both tables shows that it travelled as plain data.
    const QString remark = u"O'Brien'); drop table x;--"_s;
    dialog->EcbCFYHYY->setCurrentIndex(dialog->EcbCFYHYY->findText(u"缺药"_s));
    // The blanks around the remark are missing from the expected rows, so the dialog has to trim
    // what was typed.
    dialog->EdtTHBZ->setText(u"  "_s + remark + u" "_s);
    prompter.PushButton(PromptButton::Ok);
    dialog->btnOK->click();

    // The stars of the input have become commas in the question, and the success message follows
    // only after the consent.
    EXPECT_EQ(
        Shown(), (QStringList {u"是否将处方"_s + numbers.join(u","_s) + u"退回医生桌面？"_s, u"处方已退回医生处"_s}));
    for (const QString& no : numbers) {
        SCOPED_TRACE(no.toStdString());
        EXPECT_EQ(Header(no), u"M|3|"_s + remark);
        EXPECT_EQ(DoctorRecord(no), u"3|"_s + remark);
        EXPECT_EQ(QueueReason(no), u"3"_s);
    }
    EXPECT_GE(LastSent(u"Commit"_s), 0);
    EXPECT_TRUE(dialog->EdtTHBZ->text().isEmpty());
}

TEST_F(CFTHJMTest, NoReasonOrNoConsentWritesNothing)
{
    const QStringList numbers = TwoPrescriptions(96002);
    Dialog(numbers);
    // A remark alone is not enough: with no reason chosen the dialog stops before its question.
    dialog->EdtTHBZ->setText(u"剂量有误"_s);
    dialog->btnOK->click();
    EXPECT_EQ(Shown(), QStringList {u"请选择退回原因！"_s});

    // Clears the first message, so that the next comparison sees only the question of the second
    // click.
    prompter.Reset();
    dialog->EcbCFYHYY->setCurrentIndex(0);
    prompter.PushButton(PromptButton::Cancel);
    dialog->btnOK->click();
    EXPECT_EQ(Shown(), QStringList {u"是否将处方"_s + numbers.join(u","_s) + u"退回医生桌面？"_s});
    for (const QString& no : numbers)
        EXPECT_EQ(Header(no), u"Y|0|"_s) << no.toStdString();
}

TEST_F(CFTHJMTest, AFailedSendBackKeepsNothingAndShowsTheDatabaseError)
{
    const QStringList numbers = TwoPrescriptions(96003);
    // The second prescription's queue row refuses the reason: the first one's writes must go too.
    testDb->Exec(
        u"alter table YF_CFDL00 add constraint CK_REVIEW_TEST check (CFLSH0 <> '9600302' or THBZ00 = '0')"_sql);
    Dialog(numbers);
    dialog->EcbCFYHYY->setCurrentIndex(0);
    prompter.PushButton(PromptButton::Ok);
    dialog->btnOK->click();
    // Dropped before the first assertion, because a failing ASSERT leaves the test at once and the
    // constraint would stay in the table.
    testDb->Exec(u"alter table YF_CFDL00 drop constraint CK_REVIEW_TEST"_sql);

    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.at(1).contains(u"CK_REVIEW_TEST"_s, Qt::CaseInsensitive)) << shown.at(1).toStdString();
    EXPECT_FALSE(shown.contains(u"处方已退回医生处"_s));
    EXPECT_GE(LastSent(u"RollBack"_s), 0);
    // LastSent answers -1 for a commit never sent, which also satisfies this comparison.
    EXPECT_LT(LastSent(u"Commit"_s), LastSent(u"RollBack"_s)) << "nothing committed after the rollback";
    for (const QString& no : numbers) {
        SCOPED_TRACE(no.toStdString());
        EXPECT_EQ(Header(no), u"Y|0|"_s);
        EXPECT_EQ(DoctorRecord(no), u"0|"_s);
    }
}

// The send-back service without its dialog: committed for every prescription, or nothing kept and the
// database's own text answered, never shown.
TEST_F(CFTHJMTest, TheServiceSendsBackEveryPrescriptionAndCommits)
{
    const QStringList numbers = TwoPrescriptions(96004);
    // The service takes the reason code and the remark directly, so 2 and 缺货 must come back as
    // M|2|缺货 in the header.
    const TDispensingOutcome outcome = SendBackPrescriptions(numbers, u"2"_s, u"缺货"_s);
    EXPECT_EQ(outcome.Result, TDispensingOutcome::Done);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_GE(LastSent(u"Commit"_s), 0);
    for (const QString& no : numbers) {
        SCOPED_TRACE(no.toStdString());
        EXPECT_EQ(Header(no), u"M|2|缺货"_s);
        EXPECT_EQ(DoctorRecord(no), u"2|缺货"_s);
        EXPECT_EQ(QueueReason(no), u"2"_s);
    }
}

TEST_F(CFTHJMTest, TheServiceAnswersAFailureAndKeepsNothing)
{
    const QStringList numbers = TwoPrescriptions(96005);
    // Existing rows hold 0 and pass the check, so adding it succeeds; only the new reason on the
    // second prescription is refused. This time the doctor's table fails, not the queue.
    testDb->Exec(
        u"alter table YS_CFXXB0 add constraint CK_SENDBACK_TEST check (CFLSH0 <> '9600502' or THBZ00 = '0')"_sql);
    const TDispensingOutcome outcome = SendBackPrescriptions(numbers, u"1"_s, u"剂量"_s);
    testDb->Exec(u"alter table YS_CFXXB0 drop constraint CK_SENDBACK_TEST"_sql);

    EXPECT_EQ(outcome.Result, TDispensingOutcome::Failed);
    EXPECT_TRUE(outcome.Message.contains(u"CK_SENDBACK_TEST"_s, Qt::CaseInsensitive)) << outcome.Message.toStdString();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_GE(LastSent(u"RollBack"_s), 0);
    for (const QString& no : numbers) {
        SCOPED_TRACE(no.toStdString());
        EXPECT_EQ(Header(no), u"Y|0|"_s);
        EXPECT_EQ(QueueReason(no), u"0"_s);
    }
}

} // namespace
