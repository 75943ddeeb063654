// The inpatient dispensing and list actions opened in the host program itself, as the inpatient pharmacy's
// pharmacist.
#include "HostRun.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(InpatientDispensingHost, EachActionOpensItsWindow)
{
    const std::pair<QString, QString> actions[]
        = {{u"ACT_YF_ZYCFFY"_s, u"TfrmYF_ZYCFFY"_s}, {u"ACT_YF_ZYDMCFFY"_s, u"TfrmYF_ZYDMCFFY"_s},
            {u"ACT_YF_ZYCFXG"_s, u"TfrmYF_ZYCFXG"_s}, {u"ACT_YF_ZYDMCFXG"_s, u"TfrmYF_ZYDMCFXG"_s}};
    TestDatabase db;
    for (const auto& [action, form] : actions) {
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

// Typed in the host: 黄四's inpatient number lists his prescriptions, F3 dispenses the first.
TEST(InpatientDispensingHost, AnInpatientNumberTypedAndF3Dispenses)
{
    TestDatabase db;
    // The site lets inpatient numbers be typed; 黄四's entered prescription was billed since.
    db.Exec("update YF_ZYCF00 set CFZT00 = '1' where CFLSH0 = '0000006301'"_sql);
    db.Exec("insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values ('XT_ZYXTSFSYZLK', '0', '住院号可输入')"_sql);
    HostRun road;
    QStringList args = road.Arguments(db, false);
    args << u"--operator"_s << u"1011"_s << u"--dept"_s << u"402"_s << u"--action"_s << u"ACT_YF_ZYCFFY"_s
         << u"--script"_s
         << road.Write(u"script.txt"_s, u"type UEdtZYH ZY000002\nkey UEdtZYH Enter\nkey DBGridEh2 F3\n"_s);
    const HostResult run = road.Run(args);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.prompts.join(u'\n').contains(u"发药成功!"_s)) << run.prompts.join(u'\n').toStdString();
    EXPECT_EQ(db.Scalar("select CFZT00 from YF_ZYCF00 where CFLSH0 = '0000006301'"_sql), u"2"_s);
}

} // namespace
