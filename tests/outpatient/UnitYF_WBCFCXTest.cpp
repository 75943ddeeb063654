// The write-off window of external prescriptions, and both external prescription actions opened by the
// host program on the demo database.

#include "UnitYF_WBCFCX.h"
#include "HostRun.h"
#include "WBCFSuite.h"

#include <QDateEdit>
#include <QToolButton>

// Writes off dispensed external prescriptions in their window, and opens this window and the
// dispensing one in the host program. The window tests create rows, list them by date, write one
// off with the button and read the result through testDb as another workstation would. A write-off
// leaves the source at state 2 and adds a row of state 5 whose CXLSH0 holds the source's LSH000.
// The list then drops that source, and a second write-off of it is refused.
class WBCFCXTest : public WBCFSuite
{
protected:
    // Walking through the rows leaves the query at its end, so a test has to locate its row again
    // before pressing a button.
    static QStringList Listed(TfrmYF_WBCFCX* form)
    {
        QStringList keys;
        Query* q = form->qryWBCF00;
        for (q->First(); !q->Eof(); q->Next())
            keys << q->FieldByName(u"LSH000"_s).AsString() + u':' + q->FieldByName(u"CFZTMC"_s).AsString();
        return keys;
    }
};

TEST_F(WBCFCXTest, AWriteOffPointsToTheDispensedRowWhichLeavesTheList)
{
    const QString yesterday = QDate::currentDate().addDays(-1).toString(u"yyyyMMdd"_s);
    // Rows 91 and 92 were dispensed today and 93 yesterday. Row 94 is charged but not dispensed,
    // so it stays out of the list whatever the dates.
    Rx(91, u"2"_s, Today(), Today());
    Rx(92, u"2"_s, Today(), Today());
    Rx(93, u"2"_s, yesterday, yesterday);
    Rx(94, u"1"_s);
    TfrmYF_WBCFCX* form = Open<TfrmYF_WBCFCX>();
    form->btnQuery->click();
    EXPECT_EQ(Listed(form), (QStringList {u"91:发药"_s, u"92:发药"_s}));
    form->StartDate->setDate(QDate::currentDate().addDays(-1));
    form->btnQuery->click();
    ASSERT_EQ(Listed(form), (QStringList {u"91:发药"_s, u"92:发药"_s, u"93:发药"_s}));

    ASSERT_TRUE(form->qryWBCF00->Locate(u"LSH000"_s, {92}));
    form->TBtnCX->click();
    EXPECT_EQ(Shown(), QStringList {u"外部处方已冲销成功！"_s});
    EXPECT_EQ(Listed(form), (QStringList {u"91:发药"_s, u"93:发药"_s}));
    EXPECT_FALSE(connection->InTransaction());
    // Seen from another workstation: one write-off row of the negative amount and lines, the source kept.
    EXPECT_EQ(testDb->Scalar(u"select count(*) || '|' || min(CFZJE0) || '|' || min(CFLSH0) || '|' || min(FYRQ00)"
                             " from YF_WBCFB0 where CFZT00 = '5' and CXLSH0 = 92"_sql),
        u"1|-42|WB92|"_s + Today());
    // The lines are negated like the amount, so the quantities under the write-off row add up to
    // -60.
    EXPECT_EQ(testDb->Scalar(u"select sum(M.YPZSL0) from YF_WBCFMX M join YF_WBCFB0 A on A.LSH000 = M.LSH000"
                             " where A.CXLSH0 = 92"_sql),
        u"-60"_s);
    EXPECT_EQ(State(92), u"2"_s);
}

TEST_F(WBCFCXTest, ASecondWriteOffIsRefusedWithTheReasonAndWritesNothing)
{
    Rx(95, u"2"_s, Today(), Today());
    TfrmYF_WBCFCX* form = Open<TfrmYF_WBCFCX>();
    form->btnQuery->click();
    // The row is selected while it can still be written off. The window does not see the change
    // made next, so the refusal has to come from the procedure.
    ASSERT_TRUE(form->qryWBCF00->Locate(u"LSH000"_s, {95}));
    // Another workstation wrote it off meanwhile.
    testDb->Exec(u"call SP_YF_CXWBCF_WBCFJK('95', 1002, 401, 'Y', null, null, null)"_sql);
    form->TBtnCX->click();

    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::Error);
    // The box itself carries a general text; the procedure's reason is in its detail.
    EXPECT_EQ(prompter.Log().front().request.text, u"出错!"_s);
    EXPECT_TRUE(prompter.Log().front().request.detail.contains(u"该外部处方已冲销,不能重复冲销!"_s));
    // The one row counted is the other workstation's write-off.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_WBCFB0 where CXLSH0 = 95"_sql), u"1"_s);
    EXPECT_FALSE(connection->InTransaction());
}

// The host program opens both windows from its actions on the demo database, without a message.
TEST(WBCFHostTest, BothActionsOpenTheirWindowsInTheHost)
{
    TestDatabase db;
    HostRun host;
    // Both actions go into a single run of the host, so the second window is opened in a program
    // that already has the first.
    const HostResult run
        = host.Run(host.Arguments(db) << u"--action"_s << u"ACT_YF_WBCFFY"_s << u"--action"_s << u"ACT_YF_WBCFCX"_s);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Joined into one text so that each command can be searched for wherever it occurs in the run.
    const QString sent = run.commands.join(u'\n');
    EXPECT_TRUE(sent.contains(u"NEWDLLCONTAINERFORM@libDLL_YF_QPNV.so,TfrmYF_WBCFFY"_s)) << sent.toStdString();
    EXPECT_TRUE(sent.contains(u"NEWDLLCONTAINERFORM@libDLL_YF_QPNV.so,TfrmYF_WBCFCX"_s)) << sent.toStdString();
    EXPECT_TRUE(run.prompts.isEmpty()) << run.prompts.join(u'\n').toStdString();
}
