// The host's operator sign-in through the module's login export (the module linked in), on the demo hospital.

#include "HostSignIn.h"
#include "HostContextData.h"
#include "HostDatabase.h"
#include "Prompt.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace {

TEST(HostSignIn, DemoStaffSignInMoveToTheNewFormAndLeaveNoTransactionOpen)
{
    TestDatabase testDb;
    HostDatabase db(testDb.ConnInfo());
    ScriptedPrompter prompter;
    SetPromptService(&prompter);
    HostContextData context;

    // Demo staff have no password yet: the first sign-in sets the badge as password.
    EXPECT_EQ(HostSignIn(&LoginDllOperator, db, context, u"YF01"_s, {}), 1001);
    EXPECT_EQ(PQtransactionStatus(db.Handle()), PQTRANS_IDLE);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.text, u"用户YF01 已经启用新密码算法，原密码为空，新密码为YF01。"_s);
    EXPECT_EQ(HostSignIn(&LoginDllOperator, db, context, u"YF01"_s, u"wrong"_s), -4);
    EXPECT_EQ(HostSignIn(&LoginDllOperator, db, context, u"yf01"_s, u"YF01"_s), 1001);
    EXPECT_EQ(HostSignIn(&LoginDllOperator, db, context, u"YF99"_s, {}), -1); // a cancelled staff member
    EXPECT_EQ(PQtransactionStatus(db.Handle()), PQTRANS_IDLE);

    // Automatic login with the hash the workstation keeps.
    const QString hash = testDb.Scalar(u"select YHKL00 from BM_YGBM00 where YGBH00=1001"_sql);
    db.Value("update XT_YYXT00 set DLFS00='Z' where XTDM00='2' returning 1"_sql);
    context.settings = {{u"LOGIN"_s, u"AUTOLOGIN"_s, u"Y"_s}, {u"LOGIN"_s, u"AUTOUSER"_s, u"YF01"_s},
        {u"LOGIN"_s, u"AUTOPASS"_s, hash}};
    EXPECT_EQ(HostSignIn(&LoginDllOperator, db, context, u"YF01"_s, {}, u"自动登录"_s), 1001);
    EXPECT_EQ(HostSignIn(&LoginDllOperator, db, context, u"YF01"_s, hash), -4);
    SetPromptService(nullptr);
}

} // namespace
