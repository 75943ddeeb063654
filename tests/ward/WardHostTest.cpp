// The ward windows opened by their actions in the host program itself, on a copy of the demo database.
#include "HostRun.h"

namespace {

TEST(WardHost, TheActionsOpenTheConditionSetsAndTheOrderReview)
{
    TestDatabase db;
    const struct
    {
        const char* action;
        const char* form;
    } cases[] = {{"ACT_YF_ZYBYTJWH", "TfrmYF_ZYBYTJWH"}, {"ACT_YF_YZSH", "TfrmYF_YZSH"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        HostRun run;
        QStringList args = run.Arguments(db, false);
        args << QStringLiteral("--operator") << QStringLiteral("1011") << QStringLiteral("--dept")
             << QStringLiteral("402") << QStringLiteral("--action") << QString::fromLatin1(c.action);
        const HostResult result = run.Run(args);
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_TRUE(result.Opened(QString::fromLatin1(c.form))) << result.commands.join(u'\n').toStdString();
        EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
    }
    // The review window gave its claim back when the host closed it.
    EXPECT_EQ(db.Scalar(u"select count(*) from YF_YZYPSQ where SHRQ00 = '20991231' and SHSJ00 is not null"_sql),
        QStringLiteral("0"));
}

} // namespace
