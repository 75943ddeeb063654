// The review's road from the host: yf-host opens the action on a copy of the demo database, the general
// service library answering from the demo scenario.

#include "HostRun.h"
#include "TestDatabase.h"
#include "TestPaths.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(LZCFSHHostTest, TheActionOpensTheReviewOnTheDemoDatabase)
{
    TestDatabase db;
    HostRun host;
    ASSERT_TRUE(QFile::copy(QString(yftest::SourceDir() + QStringLiteral("/db/demo/490_demo_circulated_gateway.json")),
        host.File(QStringLiteral("HisGateway.json"))));
    // An uploaded prescription makes the list ask the platform for its state.
    db.Exec("insert into YF_MZLZCF (CFLSH0, CFZTBZ) values ('LZ00000001', '2')"_sql);
    const HostResult run = host.Action(db, QStringLiteral("ACT_YF_LZCFSH"));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(run.commands.filter(QStringLiteral("NEWDLLCONTAINERFORM@libDLL_YF_QPNV.so,TfrmYF_LZCFSH,")).isEmpty())
        << run.commands.join('\n').toStdString();
    EXPECT_TRUE(run.prompts.isEmpty()) << run.prompts.join('\n').toStdString();
    // The demo scenario answered the state question of the uploaded one.
    QFile calls(host.File(QStringLiteral("HisGateway.calls.jsonl")));
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    const QString called = QString::fromUtf8(calls.readAll());
    EXPECT_TRUE(called.contains(QStringLiteral("<cflsh0>LZ00000001</cflsh0><eventid>YF_RX_QUERY</eventid>")))
        << called.toStdString();
}

} // namespace
