// The two inpatient pricing actions opened in the host program itself, as the inpatient pharmacy's pharmacist.
#include "HostRun.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Starts the host anew for each action against one shared database. A clean exit alone is not
// enough: the expected form must be among those opened, and a window that opens but shows a prompt
// fails too.
TEST(InpatientPricingHost, EachActionOpensItsWindow)
{
    const std::pair<QString, QString> actions[]
        = {{u"ACT_YF_ZYCFGJ"_s, u"TfrmYF_ZYCFGJ"_s}, {u"ACT_YF_ZYBRMZCFHJ"_s, u"TfrmYF_ZYDMCFGJ"_s}};
    TestDatabase db;
    for (const auto& [action, form] : actions) {
        // Names the action in a failure, since both pass through the same expectations.
        SCOPED_TRACE(action.toStdString());
        HostRun run;
        QStringList args = run.Arguments(db, false);
        args << u"--operator"_s << u"1011"_s << u"--dept"_s << u"402"_s << u"--action"_s << action;
        const HostResult road = run.Run(args);
        EXPECT_EQ(road.exitCode, 0) << road.errors.toStdString();
        EXPECT_TRUE(road.Opened(form)) << road.commands.join(u'\n').toStdString();
        EXPECT_TRUE(road.prompts.isEmpty()) << road.prompts.join(u'\n').toStdString();
    }
}

// Drives the window by script: the short number is typed, Enter loads the prescription, the delete
// button is clicked, and the single prepared answer "yes" confirms it.
TEST(InpatientPricingHost, TheDemoPrescriptionIsTypedOpenedAndDeleted)
{
    TestDatabase db;
    HostRun road;
    QStringList args = road.Arguments(db, false);
    args << u"--operator"_s << u"1011"_s << u"--dept"_s << u"402"_s << u"--action"_s << u"ACT_YF_ZYCFGJ"_s
         << u"--script"_s << road.Write(u"script.txt"_s, u"type UEdtCFH 6301\nkey UEdtCFH Enter\nclick TBtnDelete\n"_s)
         << u"--answers"_s << u"yes"_s;
    const HostResult run = road.Run(args);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The short number completed and found, the question asked once, nothing else shown.
    EXPECT_EQ(run.prompts.size(), 1) << run.prompts.join(u'\n').toStdString();
    // Header and line rows are added together, so "0" means that neither table kept anything under
    // the completed number 0000006301.
    EXPECT_EQ(db.Scalar("select (select count(*) from YF_ZYCF00 where CFLSH0 = '0000006301') + "
                        "(select count(*) from YF_ZYCFMX where CFLSH0 = '0000006301')"_sql),
        u"0"_s);
}

} // namespace
