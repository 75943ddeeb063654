// The dispensing run tells the outpatient dispensing machine of every prescription it dispensed, through
// the general service library to the loopback test server.

#include "GatewaySuite.h"
#include "InputEditBDE.h"
#include "UnitYF_MZCFFY.h"
#include "uBYJJKManager.h"
#include "uFormHosting.h"

using namespace Qt::StringLiterals;

namespace {

// Drives the dispensing window over two ticked prescriptions while a scripted loopback server
// answers code 0, then compares the announcements the server received with the prescriptions now
// in state 2. The fixture writes its switches for pharmacy 401 into the dictionary under this key
// before a window exists, and clears the key before and after the test so that no other row of it
// takes part.
const QString kQueue = u"取药队列字典"_s;

class DispensingMachineTest : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        ClearDict(kQueue);
        Dict(kQueue, u"DSFBYJK_MZ"_s, u"1"_s);
        Dict(kQueue, u"DSFBYJK_MZFY"_s, u"1"_s);
        Dict(kQueue, u"DSFBYJK_MZFY_YFBMBH"_s, u"401"_s);
        StartServer();
    }
    void TearDown() override
    {
        ClearDict(kQueue);
        GatewaySuite::TearDown();
    }
};

TEST_F(DispensingMachineTest, EachDispensedPrescriptionIsAnnouncedToTheMachine)
{
    server->Script({{u"YF00_MZFY_0001"_s, Answers({u"<code>0</code>"_s})}});
    // Leaves patient 50001 with two prescriptions, 0000000002 and its copy T25MA2. The rows are
    // parked in temporary tables because the deletes take the original too. Lines are deleted
    // before their headers and inserted after them, and the copied lines get CFID00 raised by
    // 900000 to keep them apart from the originals.
    testDb->Exec(u"create temporary table t25_rx as select * from YF_MZCF00 where CFLSH0 = '0000000002';"
                 "create temporary table t25_line as select * from YF_MZCFMX where CFLSH0 = '0000000002';"
                 "delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 where BRID00 = 50001);"
                 "delete from YF_MZCF00 where BRID00 = 50001;"
                 "insert into YF_MZCF00 select * from t25_rx;"
                 "update t25_rx set CFLSH0 = 'T25MA2';"
                 "insert into YF_MZCF00 select * from t25_rx;"
                 "insert into YF_MZCFMX select * from t25_line;"
                 "update t25_line set CFLSH0 = 'T25MA2', CFID00 = CFID00 + 900000;"
                 "insert into YF_MZCFMX select * from t25_line;"
                 "drop table t25_rx, t25_line"_sql);

    HostContext = host.Context();
    TfrmYF_MZCFFY* form = CreateForm<TfrmYF_MZCFFY>();
    form->show();
    ASSERT_TRUE(form->OutpatientMachineManager);
    form->CurrentPatientId = u"50001"_s;
    form->AccountSource = 1;
    form->LoadPatientPrescriptions(u"50001"_s, u"0"_s);
    form->IEdt_pfr->setText(u"李配药"_s);
    form->IEdt_pfr->ResultValues = {u"李配药"_s, u"1002"_s};
    Query* q = form->QueryMZCF;
    // Ticks both rows, so the run takes the whole list and not just the current row.
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        q->FieldByName(u"NX"_s).SetAsString(u"Y"_s);
        q->Post();
    }
    // Drops the prompts and requests that came from opening the window, so the exact comparisons
    // below see the run alone. The script is given again after the reset.
    prompter.Reset();
    server->Reset();
    server->Script({{u"YF00_MZFY_0001"_s, Answers({u"<code>0</code>"_s})}});

    form->DispensePrescriptions(false);

    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
    QStringList announced;
    for (const QJsonObject& request : server->Received()) {
        EXPECT_EQ(request[u"eventid"_s].toString(), u"YF00_MZFY_0001"_s);
        announced << GetTagValue(request[u"request"_s].toString(), u"CFLSH0"_s);
    }
    // Sorted because the order in which the announcements arrive is not part of what is checked.
    announced.sort();
    EXPECT_EQ(announced, (QStringList {u"0000000002"_s, u"T25MA2"_s}));
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_MZCF00 where CFLSH0 in ('0000000002', 'T25MA2') "
                             "and CFZT00 = '2'"_sql),
        u"2"_s);
    delete form;
}

} // namespace
