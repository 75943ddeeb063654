// The checker's sign-in: badge and password (or staff card), the second-check window it opens, and the
// dispensing window whose dispensings record the checker.

#include "CheckerSuite.h"
#include "InputEditBDE.h"
#include "UnitYF_FYFHQR.h"
#include "UnitYF_MZCFFH.h"
#include "UnitYF_MZCFFY.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Drives the checker's sign-in page through its own fields and OK button, then looks at which
// window, if any, the sign-in opened. Mode 1 leads to the second-check window and mode 0 to the
// dispensing window, and both carry the number of the checker who signed in. The fixture gives
// checker 9261 and operator 1001 their passwords, and Open must come before SignIn. The last test
// goes on from the sign-in to a finished dispensing and reads the stored checker back.
class FYFHQRTest : public CheckerSuite
{
protected:
    void SetUp() override
    {
        CheckerSuite::SetUp();
        Staff(9261, u"FH61"_s, u"right pw"_s);
        SetPassword(1001, u"own pw"_s);
    }
    // The mode is set before the page is shown. The prompter is reset last, so that what Shown()
    // returns afterwards belongs to the sign-in and not to the opening.
    TfrmYF_FYFHQR* Open(int mode)
    {
        auto* form = CreateForm<TfrmYF_FYFHQR>();
        form->setProperty("CheckMode", mode);
        form->show();
        prompter.Reset();
        return form;
    }
    void SignIn(TfrmYF_FYFHQR* form, const QString& badge, const QString& password)
    {
        form->edtUser->setText(badge);
        form->edtPasswd->setText(password);
        form->btnOK->click();
    }
};

struct SignInCase
{
    const char* name;
    QString badge;
    QString password;
    QString shown; // empty: signed in
};

TEST_F(FYFHQRTest, TheSecondCheckOpensOnlyForTheRightBadgeAndPassword)
{
    // The first badge has blanks around it and small letters, and still has to find FH61. A wrong
    // password and an unknown badge share one message, so the page does not tell which of the two
    // was wrong.
    const QList<SignInCase> cases {
        {"badge in lower case", u" fh61 "_s, u"right pw"_s, {}},
        {"wrong password", u"FH61"_s, u"wrong"_s, u"输入的用户名或口令不正确"_s},
        {"unknown badge", u"NOBODY"_s, u"right pw"_s, u"输入的用户名或口令不正确"_s},
        {"badge quoting SQL", u"FH61' or '1'='1"_s, u"right pw"_s, u"输入的用户名或口令不正确"_s},
        {"no badge", u"  "_s, u"right pw"_s, u"请输入用户名（胸卡号）！"_s},
    };
    for (const SignInCase& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmYF_FYFHQR* form = Open(1);
        SignIn(form, c.badge, c.password);
        auto* check = Opened<TfrmYF_MZCFFH>();
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();
            // Ends the test here when no window was opened, because the next lines use the
            // pointer.
            ASSERT_NE(check, nullptr);
            EXPECT_TRUE(check->isVisible());
            EXPECT_EQ(check->Checker(), u"9261"_s);
            EXPECT_TRUE(form->isVisible()); // the sign-in page stays
        } else {
            EXPECT_EQ(Shown(), QStringList {c.shown});
            EXPECT_EQ(check, nullptr);
        }
        // Walks a copy of the list, so deleting a form cannot disturb the loop. The windows must
        // be gone before the next case, or Opened would find one left by this case.
        for (TBaseDLLForm* f : QList<TBaseDLLForm*>(ModuleForms()))
            delete f;
    }
}

TEST_F(FYFHQRTest, EachSignInOpensAFurtherSecondCheckWindow)
{
    TfrmYF_FYFHQR* form = Open(1);
    SignIn(form, u"FH61"_s, u"right pw"_s);
    // The same page is used a second time without being reopened, and the count of 2 shows that
    // the first check window is not reused.
    SignIn(form, u"FH61"_s, u"right pw"_s);
    EXPECT_EQ(CountOpened<TfrmYF_MZCFFH>(), 2);
}

TEST_F(FYFHQRTest, CardSignInNeedsAStaffCardInUseAndTakesItsPassword)
{
    // Switches the sign-in to staff cards: the password is now compared with the card's and no
    // longer with the operator's, which is why "right pw" fails below for FH61.
    LoginType = u"IC"_s;
    Staff(9262, u"FH62"_s, u"right pw"_s);
    Staff(9263, u"FH63"_s, u"right pw"_s);
    StaffCard(9261, u"1"_s, u"card pw"_s);
    StaffCard(9262, u"0"_s, u"card pw"_s);
    // No password is given for this card, so an empty entry would match it if the two were simply
    // compared.
    StaffCard(9263, u"1"_s);
    struct Case
    {
        const char* name;
        QString badge, password;
        bool signedIn;
    } cases[] = {
        {"card in use, its password", u"FH61"_s, u"card pw"_s, true},
        {"card in use, the operator password is not the card's", u"FH61"_s, u"right pw"_s, false},
        {"card in use, no password", u"FH61"_s, u""_s, false},
        {"card not in use", u"FH62"_s, u"card pw"_s, false},
        // A card without a password of its own stands for nobody.
        {"card in use without a password", u"FH63"_s, u""_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignIn(Open(1), c.badge, c.password);
        EXPECT_EQ(Opened<TfrmYF_MZCFFH>() != nullptr, c.signedIn);
        EXPECT_EQ(Shown(), c.signedIn ? QStringList {} : QStringList {u"输入的用户名或口令不正确"_s});
        for (TBaseDLLForm* f : QList<TBaseDLLForm*>(ModuleForms()))
            delete f;
    }
}

TEST_F(FYFHQRTest, TheOperatorCannotCheckHisOwnDispensing)
{
    // The password is the operator's own and correct, so the refusal comes from checker and
    // dispenser being the same person, not from a failed sign-in.
    SignIn(Open(0), u"yf01"_s, u"own pw"_s);
    EXPECT_EQ(Shown(), QStringList {u"复核人不能是发药人本人!"_s});
    EXPECT_EQ(Opened<TfrmYF_MZCFFY>(), nullptr);
}

TEST_F(FYFHQRTest, TheDispensingWindowItOpensRecordsTheCheckerOnTheNextDispensing)
{
    // With "Y" the signed-in checker is the one written to the prescription.
    SysParam(u"YF_CFFYSFSH"_s, u"Y"_s);
    // The lines go first because they are found through their headers; once the headers were
    // deleted, the subselect would return nothing and the lines would stay.
    testDb->Exec(u"delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 where BRID00 = 50001);"
                 "delete from YF_MZCF00 where BRID00 = 50001;"
                 "delete from YF_CFDL00 where BRID00 = 50001"_sql);
    SetStock(1001, 4800);
    Scenario(u"HisQrnYkt"_s, QJsonObject {{u"balances"_s, QJsonObject {{u"50001"_s, 20.0}}}});
    AddRx({.no = u"T26C1"_s});

    SignIn(Open(0), u"FH61"_s, u"right pw"_s);
    TfrmYF_MZCFFY* form = Opened<TfrmYF_MZCFFY>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Checker(), u"9261"_s);
    EXPECT_EQ(DispensingCheckerNo, u"9261"_s) << "the walk-in and collection windows write the same checker";
    EXPECT_TRUE(form->isVisible());

    form->CurrentPatientId = u"50001"_s;
    form->AccountSource = 1;
    form->LoadPatientPrescriptions(u"50001"_s, u"0"_s);
    form->IEdt_pfr->setText(u"李配药"_s);
    // The preparer is given twice, as the text in the field and as the result row behind it, with
    // the name first and the number 1002 second.
    form->IEdt_pfr->ResultValues = {u"李配药"_s, u"1002"_s};
    Query* q = form->QueryMZCF;
    // The edit below works on the current row, so the test stops here if the prescription is not
    // in the list.
    ASSERT_TRUE(q->Locate(u"CFLSH0"_s, {u"T26C1"_s}));
    q->Edit();
    q->FieldByName(u"NX"_s).SetAsString(u"Y"_s);
    q->Post();
    prompter.Reset();
    form->DispensePrescriptions(false);

    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
    // Expected is state 2, checker 9261 from the sign-in and dispenser 1001, the operator: two
    // different people on one prescription.
    EXPECT_EQ(
        testDb->Scalar(
            u"select CFZT00 || '/' || nvl(to_char(FHR000), '-') || '/' || nvl(to_char(FYR000), '-') from YF_MZCF00 where CFLSH0 = 'T26C1'"_sql),
        u"2/9261/1001"_s);
}

} // namespace
