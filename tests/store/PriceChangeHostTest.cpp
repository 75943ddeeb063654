// The price-change windows opened by their actions in the host program.
#include "HostRun.h"

using namespace Qt::StringLiterals;

namespace {

// Starts the host once per table row, each time through a fresh HostRun but on one shared
// TestDatabase, with the operator, department and action given as command-line arguments. A row
// passes when the host exits with 0, reports the expected form as opened and has shown no prompt.
TEST(PriceChangeHost, EachActionOpensItsWindowForItsDepartment)
{
    TestDatabase db;
    const struct
    {
        QString action, form, operatorNo, dept;
    } cases[] = {{u"ACT_YF_TJLR"_s, u"TfrmYF_YPTJ"_s, u"1021"_s, u"501"_s},
        {u"ACT_YF_TJSH"_s, u"TfrmYF_YPTJSH"_s, u"1021"_s, u"501"_s},
        {u"ACT_YF_YPTJQR"_s, u"TfrmYF_YPTJQR"_s, u"1001"_s, u"401"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        HostRun run;
        QStringList args = run.Arguments(db, false);
        args << u"--operator"_s << c.operatorNo << u"--dept"_s << c.dept << u"--action"_s << c.action;
        const HostResult result = run.Run(args);
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_TRUE(result.Opened(c.form)) << result.commands.join(u'\n').toStdString();
        EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
    }
}

} // namespace
