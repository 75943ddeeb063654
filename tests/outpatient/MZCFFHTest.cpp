// The second check: which prescriptions wait for a checker, the check itself, and two checkers at once.

#include "CheckerSuite.h"
#include "DataGrid.h"
#include "UnitYF_MZCFFH.h"
#include "UserMaskEdit.h"
#include "uPrescriptionWrites.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class MZCFFHTest : public CheckerSuite
{
protected:
    void SetUp() override
    {
        CheckerSuite::SetUp();
        testDb->Exec(u"update YF_MZCF00 set FHR000 = null where CFLSH0 in ('0000515002', '0000515003')"_sql);
    }
    TfrmYF_MZCFFH* Open(const QString& checker)
    {
        form = CreateForm<TfrmYF_MZCFFH>();
        form->show();
        form->SetChecker(checker);
        return form;
    }
    QStringList Listed() const
    {
        QStringList numbers;
        Query* q = form->QueryMZCF;
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            numbers << q->AsStringAt(r, q->FieldIndex(u"CFLSH0"_s));
        return numbers;
    }
    void Check(const QString& no)
    {
        form->UEdtCFH->setText(no);
        form->BtnRefresh->click();
        ASSERT_EQ(Listed(), QStringList {no});
        prompter.Reset();
        form->BtnConfirm->click();
    }
    QString Checker(const QString& no) const { return RxValue(no, u"nvl(to_char(FHR000), '-')"_sql); }

    TfrmYF_MZCFFH* form = nullptr;
};

TEST_F(MZCFFHTest, ListsDispensedAndRefundedPrescriptionsWithoutAChecker)
{
    // Those the other cases left unchecked are out of the way.
    testDb->Exec(u"update YF_MZCF00 set FHR000 = 1001 where CFLSH0 like '262%' and FHR000 is null"_sql);
    Open(u"1003"_s);
    form->BtnRefresh->click();
    // The demo's 0000000003 was checked already; waiting, charged and void ones never wait for a check.
    EXPECT_EQ(Listed(), (QStringList {u"0000515002"_s, u"0000515003"_s}));
    EXPECT_EQ(form->QueryCFMX->FieldByName(u"DJL000"_s).AsString(), u"2粒"_s);
    EXPECT_EQ(form->QueryCFMX->FieldByName(u"YYFF00"_s).AsString(), u"口服"_s);
    EXPECT_EQ(form->QueryCFMX->FieldByName(u"YYTS00"_s).AsString(), u"4天"_s);
    TDBGridEh* list = form->DBGridEh2;
    const auto shown = [list](const QString& field) {
        return list->model()->index(0, list->ColumnIndexOfField(field)).data(Qt::DisplayRole).toString();
    };
    EXPECT_EQ(shown(u"CFZT00"_s), u"已发药"_s);

    form->UEdtCFH->setText(u"0000515003"_s);
    form->BtnRefresh->click();
    EXPECT_EQ(Listed(), QStringList {u"0000515003"_s});
}

TEST_F(MZCFFHTest, ACheckIsRecordedOnceAndCommitted)
{
    Open(u"1003"_s);
    Check(u"0000515002"_s);
    EXPECT_EQ(Shown(), QStringList {u"处方已成功审核."_s});
    EXPECT_EQ(Checker(u"0000515002"_s), u"1003"_s);
    EXPECT_FALSE(connection->InTransaction());

    // Still listed until the next refresh: a second press finds it checked.
    prompter.Reset();
    form->BtnConfirm->click();
    EXPECT_EQ(Shown(), QStringList {u"该处方已复核！"_s});
    EXPECT_EQ(Checker(u"0000515002"_s), u"1003"_s);
}

TEST_F(MZCFFHTest, TheDispenserCannotCheckHisOwnPrescription)
{
    Prescription(u"2620000001"_s, u"2"_s, {}, 1002);
    Open(u"1002"_s);
    Check(u"2620000001"_s);
    EXPECT_EQ(Shown(), QStringList {u"复核人不能是发药人本人!"_s});
    EXPECT_EQ(Checker(u"2620000001"_s), u"-"_s);
}

TEST_F(MZCFFHTest, OfTwoCheckersAtOnceTheFirstStays)
{
    Prescription(u"2620000002"_s, u"2"_s, {}, 1002);
    Open(u"1003"_s);
    form->UEdtCFH->setText(u"2620000002"_s);
    form->BtnRefresh->click();
    // The other workstation checks it after this one read it unchecked, just before this one writes.
    bool raced = false;
    connection->SetStatementObserver([&](const QString& sql) {
        if (!raced && sql.contains(u"SET FHR000"_s, Qt::CaseInsensitive)) {
            raced = true;
            testDb->Exec(u"update YF_MZCF00 set FHR000 = 1001 where CFLSH0 = '2620000002'"_sql);
        }
    });
    prompter.Reset();
    form->BtnConfirm->click();
    connection->SetStatementObserver({});

    ASSERT_TRUE(raced);
    EXPECT_EQ(Shown(), QStringList {u"该处方已复核！"_s});
    EXPECT_EQ(Checker(u"2620000002"_s), u"1001"_s);
    EXPECT_FALSE(connection->InTransaction());
}

// The check without its window: written once, then refused for a later checker, and a failed write keeps
// nothing and shows nothing.
TEST_F(MZCFFHTest, TheServiceRecordsTheFirstCheckerOnlyAndAnswersAFailure)
{
    Prescription(u"2620000003"_s, u"2"_s, {}, 1002);
    EXPECT_EQ(RecordPrescriptionChecker(u"2620000003"_s, u"1003"_s).Result, TDispensingOutcome::Done);
    EXPECT_EQ(RecordPrescriptionChecker(u"2620000003"_s, u"1001"_s).Result, TDispensingOutcome::Refused);
    EXPECT_EQ(Checker(u"2620000003"_s), u"1003"_s);

    Prescription(u"2620000004"_s, u"2"_s, {}, 1002);
    testDb->Exec(
        u"alter table YF_MZCF00 add constraint CK_CHECKER_TEST check (CFLSH0 <> '2620000004' or FHR000 is null)"_sql);
    const TDispensingOutcome failed = RecordPrescriptionChecker(u"2620000004"_s, u"1003"_s);
    testDb->Exec(u"alter table YF_MZCF00 drop constraint CK_CHECKER_TEST"_sql);
    EXPECT_EQ(failed.Result, TDispensingOutcome::Failed);
    EXPECT_TRUE(failed.Detail.contains(u"CK_CHECKER_TEST"_s, Qt::CaseInsensitive)) << failed.Detail.toStdString();
    EXPECT_EQ(Checker(u"2620000004"_s), u"-"_s);
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_TRUE(Shown().isEmpty());
}

} // namespace
