// The borrowing windows opened by their actions in the host program, as a pharmacist of the inpatient
// pharmacy does.
#include "HostRun.h"

using namespace Qt::StringLiterals;

namespace {

TEST(BorrowingHost, EachActionOpensItsWindowInThePharmacistsHost)
{
    TestDatabase db;
    const struct
    {
        QString action, form;
    } cases[] = {{u"ACT_YF_KSJYQR"_s, u"TfrmYF_KSJYQR"_s}, {u"ACT_YF_KSJYSH"_s, u"TfrmYF_KSJYQR"_s},
        {u"ACT_YF_KSJY"_s, u"TfrmYF_KSJY"_s}, {u"ACT_YF_JYGH"_s, u"TfrmYF_KSJYGH"_s},
        {u"ACT_YF_KSJYGH_HZ"_s, u"TfrmYF_KSJYGH_HZ"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        HostRun run;
        const HostResult result = run.Run(run.Arguments(db, false)
            << u"--operator"_s << u"1011"_s << u"--dept"_s << u"402"_s << u"--action"_s << c.action);
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_TRUE(result.Opened(c.form)) << result.commands.join(u'\n').toStdString();
        EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
    }
}

} // namespace
