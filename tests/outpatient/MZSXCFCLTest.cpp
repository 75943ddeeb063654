// The clean-up of expired outpatient prescriptions on a copy of the demo database.
#include "DbSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "UnitYF_MZSXCFCL.h"
#include "uModuleGlobals.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Drives the clean-up window through its own controls and checks both what it tells the user and
// what it leaves in the tables. A test writes prescriptions with Add, loads them with Search, puts
// the cursor on one with Select where the list was walked or may hold several, then clicks delete
// or void. Shown gives the messages; Scalar and Flags read the database directly, past the
// window's loaded rows. Each test has its own numbers and its own days back, so the periods do not
// overlap.
class CleanUpSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        CurOperatorNo = 1001;
        // The same pharmacy number that Add writes to YFBMBH; change the two together.
        PharmacyDeptNo = 401;
        form = CreateForm<TfrmYF_MZSXCFCL>();
        form->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The window goes while the base suite is still set up, since its queries belong to that
        // database.
        delete form;
        DbSuite::TearDown();
    }

    // A prescription of pharmacy 401 (days back from today), one line per drug.
    void Add(const QString& no, const QString& state, const QString& kind = u"0"_s, int daysAgo = 0,
        const QString& followed = {}, const QList<int>& drugs = {1001}, const QString& lineFlag = u"Z"_s)
    {
        // SRRQ00 is counted back from the database's date, while Search counts from the client's,
        // so both must be on the same day.
        testDb->Exec(u"insert into YF_MZCF00 (CFLSH0, YFBMBH, BRXM00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, CFZJE0, BCCFH0,"
                     " SRRQ00) values (:CFLSH0, 401, '清理', '0', :CFXZ00, '2', :CFZT00, 12, :BCCFH0,"
                     " to_char(sysdate() - cast(:DAYS as integer), 'yyyymmdd'))"_sql,
            {{u"CFLSH0"_s, no}, {u"CFXZ00"_s, kind}, {u"CFZT00"_s, state}, {u"BCCFH0"_s, followed},
                {u"DAYS"_s, daysAgo}});
        // The line is selected from BM_YD0000: a drug number missing there adds no line and raises
        // no error.
        for (int drug : drugs)
            testDb->Exec(
                u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, LSDJ00, YPZSL0, ZHL000, SFZBY0, CXBZ00)"
                " select nextval('SQ_YS_CFMX00_CFID00'), :CFLSH0, YPNM00, YPMC00, 12, 1, 1, 'N', :CXBZ00"
                " from BM_YD0000 where YPNM00 = :YPNM00"_sql,
                {{u"CFLSH0"_s, no}, {u"YPNM00"_s, drug}, {u"CXBZ00"_s, lineFlag}});
    }

    // The period of the test's prescriptions: far back, so only they are listed.
    void Search(int daysAgoFrom, int daysAgoTo)
    {
        form->StartDate->setDate(QDate::currentDate().addDays(-daysAgoFrom));
        form->EndDate->setDate(QDate::currentDate().addDays(-daysAgoTo));
        form->BtnRefreshClick();
    }

    // Walks the window's own query and leaves it at the end, so a test with several rows calls
    // Select again before a click.
    QStringList Listed() const
    {
        QStringList numbers;
        for (form->QueryCF00->First(); !form->QueryCF00->Eof(); form->QueryCF00->Next())
            numbers << form->QueryCF00->FieldByName(u"CFLSH0"_s).AsString();
        return numbers;
    }

    // Returning from the loop leaves the cursor on the match. FAIL ends only this helper; the test
    // goes on.
    void Select(const QString& no)
    {
        for (form->QueryCF00->First(); !form->QueryCF00->Eof(); form->QueryCF00->Next())
            if (form->QueryCF00->FieldByName(u"CFLSH0"_s).AsString() == no)
                return;
        FAIL() << "not listed: " << no.toStdString();
    }

    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    QString Scalar(const Sql& sql, const QString& no) const { return testDb->Scalar(sql, {{u"N"_s, no}}); }
    // Drug number and CXBZ00 per line, sorted by drug so the text is stable, such as
    // "1001Z,1101+".
    QString Flags(const QString& no) const
    {
        return Scalar(
            u"select string_agg(YPNM00 || CXBZ00, ',' order by YPNM00) from YF_MZCFMX where CFLSH0 = :N"_sql, no);
    }

    // Built with the fixture, before SetUp changes the globals, and destroyed after TearDown.
    ModuleGlobalsSnapshot saved;
    TfrmYF_MZSXCFCL* form = nullptr;
};

TEST_F(CleanUpSuite, ListsUnchargedPrescriptionsOfEveryKindInThePeriod)
{
    Add(u"QL00000001"_s, u"0"_s, u"0"_s, 40);
    Add(u"QL00000002"_s, u"4"_s, u"1"_s, 41); // narcotic, awaiting review
    Add(u"QL00000003"_s, u"1"_s, u"0"_s, 40);
    Add(u"QL00000004"_s, u"2"_s, u"0"_s, 40);
    Add(u"QL00000005"_s, u"3"_s, u"0"_s, 40);
    Add(u"QL00000006"_s, u"0"_s, u"0"_s, 45); // before the period
    Search(40, 42); // the end before the start is taken the other way round
    // States 1, 2 and 3 lie in the period and are still left out; QL00000006 has state 0 and fails
    // on its date alone.
    EXPECT_EQ(Listed(), (QStringList {u"QL00000001"_s, u"QL00000002"_s}));

    // The narcotic one is cleaned up like any other.
    Select(u"QL00000002"_s);
    form->TBtnDelete->click();
    EXPECT_EQ(Shown(), QStringList {u"处方已成功删除!"_s});
    EXPECT_EQ(Scalar(u"select count(*) from YF_MZCF00 where CFLSH0 = :N"_sql, u"QL00000002"_s), u"0"_s);
    // No new Search: the window itself has to drop the deleted row.
    EXPECT_EQ(Listed(), QStringList {u"QL00000001"_s});
}

TEST_F(CleanUpSuite, VoidingAFollowUpGivesItsDrugsBackToTheSource)
{
    Add(u"QL00000011"_s, u"2"_s, u"0"_s, 50, {}, {1001, 1101}, u"+"_s);
    // Carries one of the source's two drugs, so 1101 shows that the other lines stay untouched.
    Add(u"QL00000012"_s, u"0"_s, u"0"_s, 50, u"QL00000011"_s, {1001});
    Search(50, 50);
    ASSERT_EQ(Listed(), QStringList {u"QL00000012"_s});
    form->TBtnRevoke->click();
    EXPECT_EQ(Shown(), QStringList {u"处方已成功作废."_s});
    EXPECT_EQ(Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :N"_sql, u"QL00000012"_s), u"3"_s);
    // 1001 went from + back to Z; 1101 was not in the follow-up and keeps its +.
    EXPECT_EQ(Flags(u"QL00000011"_s), u"1001Z,1101+"_s);
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(CleanUpSuite, APrescriptionChargedMeanwhileKeepsItsLinesAndTheSourceItsDrugs)
{
    Add(u"QL00000021"_s, u"2"_s, u"0"_s, 60, {}, {1001}, u"+"_s);
    Add(u"QL00000022"_s, u"0"_s, u"0"_s, 60, u"QL00000021"_s, {1001});
    for (QToolButton* button : {form->TBtnDelete, form->TBtnRevoke}) {
        // Listed while priced, charged on another workstation before the click.
        testDb->Exec(u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = 'QL00000022'"_sql);
        Search(60, 60);
        Select(u"QL00000022"_s);
        // The loaded row still reads 0, so only the state in the table can cause the refusal.
        testDb->Exec(u"update YF_MZCF00 set CFZT00 = '1' where CFLSH0 = 'QL00000022'"_sql);
        prompter.Reset();
        button->click();
        ASSERT_FALSE(Shown().isEmpty());
        EXPECT_EQ(Shown().first(), u"错误\r\n操作失败,可能该处方已被处理了."_s);
        EXPECT_EQ(Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :N"_sql, u"QL00000022"_s), u"1"_s);
        EXPECT_EQ(Flags(u"QL00000022"_s), u"1001Z"_s);
        // A + turned to Z here would mean the source was updated although the follow-up was
        // refused.
        EXPECT_EQ(Flags(u"QL00000021"_s), u"1001+"_s);
    }
}

TEST_F(CleanUpSuite, AChargedRowIsNeitherVoidedNorDeleted)
{
    Add(u"QL00000031"_s, u"0"_s, u"0"_s, 70);
    Search(70, 70);
    Select(u"QL00000031"_s);
    // The row as loaded before a charge elsewhere.
    form->QueryCF00->Edit();
    form->QueryCF00->FieldByName(u"CFZT00"_s).SetAsString(u"1"_s);
    form->QueryCF00->Post();
    const struct
    {
        QToolButton* button;
        const char16_t* message;
    } cases[] = {{form->TBtnRevoke, u"该处方已记账,不能作废."}, {form->TBtnDelete, u"该处方已记账,不能删除."}};
    for (const auto& c : cases) {
        prompter.Reset();
        c.button->click();
        // The whole log is compared, so a question asked before the refusal would fail too.
        EXPECT_EQ(Shown(), QStringList {QString::fromUtf16(c.message)});
        EXPECT_EQ(Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :N"_sql, u"QL00000031"_s), u"0"_s);
        EXPECT_EQ(Flags(u"QL00000031"_s), u"1001Z"_s);
    }
}

} // namespace
