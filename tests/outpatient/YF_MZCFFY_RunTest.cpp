// The dispensing run of the outpatient dispensing window on the demo pharmacy: its stops, the dispensing
// of ticked prescriptions with queue, prints and payment, the failure of one prescription in the middle,
// the reprint button by print style, and the keys that start the run.

#include "UnitYF_MZCFFY.h"
#include "UserMessage.h"
#include "YF_MZCFFY_RunSuite.h"
#include "uFormHosting.h"
#include "uICKManager.h"

#include "InputEditBDE.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class DispensingRunTest : public DispensingRunSuite
{
protected:
    void SetUp() override
    {
        DispensingRunSuite::SetUp();
        // The patient's demo prescriptions stay out of these runs.
        RemoveDemoPrescriptions();
        // Both drugs start far above what a run takes from them (24 or 40 dose units a line here),
        // so stock runs short only where a test lowers it.
        SetStock(1001, 4800);
        SetStock(1002, 4800);
        Scenario(u"HisQrnYkt"_s, QJsonObject {{u"balances"_s, QJsonObject {{u"50001"_s, 20.0}}}});
    }
    void TearDown() override
    {
        // The window goes before the base clears HostContext and deletes DLLDM, which it was
        // opened on. This also frees the window of a test that a failed ASSERT ended early; after
        // a normal loop the pointer is null and the delete does nothing.
        delete form;
        form = nullptr;
        DispensingRunSuite::TearDown();
    }

    // The window showing the patient's waiting prescriptions, the given ones ticked, a preparer chosen.
    void Open(const QStringList& ticked = {}, int queueMode = 0)
    {
        form = OpenPatientWindow<TfrmYF_MZCFFY>(queueMode);
        Tick(ticked);
        prompter.Reset();
        for (const QString& standin : {u"HisQrnYkt"_s, u"DLL_MZPY_PRNT"_s, u"ICK_IO"_s})
            QFile::remove(folder.filePath(standin + u".calls.jsonl"_s));
    }
    // An IC card of patient 50002 in reader 1.
    void CardOfAnotherPatient()
    {
        // The conflict clause lets the card be added again when an earlier run has left it in the
        // table.
        testDb->Exec(u"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000) values "
                     "('1350100009902', '1350100009902', 'K9902', 50002, '1') on conflict do nothing"_sql);
        host.hospitalCode = u"350100"_s;
        host.SetSetting(u"ICK"_s, u"COM"_s, u"1;"_s);
        host.SetSetting(u"ICK"_s, u"ICKJ"_s, u"M1;"_s);
        host.SetSetting(u"ICK"_s, u"BRKL"_s, u"SLE4442;"_s);
        UseHost();
        // The reader settings are taken from the host record at load, so the object is rebuilt
        // after UseHost has published the settings above; the old object would not know the
        // reader.
        delete ICKParam;
        ICKParam = new TgtICKParam;
        ICKParam->LoadCardReaderSettings(HostContext);
        Scenario(u"ICK_IO"_s,
            {{u"cards"_s,
                QJsonArray {QJsonObject {{u"port"_s, 1}, {u"kind"_s, u"SLE4442"_s}, {u"code"_s, 0},
                    {u"number"_s, u"1350100009902"_s}, {u"second"_s, u"1350100009902"_s}}}}});
    }
    // Writes the mark on each listed row, Y for the given numbers and N for the others, so no
    // earlier mark survives. A number that is not listed is passed over without an error.
    void Tick(const QStringList& numbers)
    {
        Query* q = form->QueryMZCF;
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            q->FieldByName(u"NX"_s).SetAsString(
                numbers.contains(q->FieldByName(u"CFLSH0"_s).AsString()) ? u"Y"_s : u"N"_s);
            q->Post();
        }
        // Leaves the first row as the current one; the F5 test reads it as the prescription to
        // expect.
        q->First();
    }
    void PressF3() { Press(Qt::Key_F3); }
    // The event is delivered synchronously: a run started by the key has ended when this returns,
    // and the checks can follow directly. If no widget has the focus, the form itself receives the
    // key.
    void Press(int key)
    {
        // Key preview: the key goes where the focus is, the form sees it first.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
    // The prescriptions the window lists, in its order.
    QStringList Listed() const
    {
        QStringList numbers;
        Query* q = form->QueryMZCF;
        if (!q->Active())
            return numbers;
        // Rows are read by index, which leaves the window's current row where it is.
        const int field = q->FieldIndex(u"CFLSH0"_s);
        for (int r = 0; r < q->RecordCount(); ++r)
            numbers << q->AsStringAt(r, field);
        return numbers;
    }
    // What the run left: state, batch, dispenser, preparer and print count, read by another workstation.
    QString Dispensed(const QString& no) const
    {
        // A null in one part would turn the whole concatenation null, so each nullable column
        // falls back to a dash. Batch 17 dispensed by 1001, prepared by 1002 and printed once
        // reads "2/17/1001/1002/1"; an untouched one reads "1/-/-/-/0".
        return testDb->Scalar(u"select CFZT00 || '/' || nvl(to_char(KFPC00), '-') || '/' || nvl(to_char(FYR000), '-') "
                              "|| '/' || nvl(to_char(PFR000), '-') || '/' || nvl(to_char(DYCS00), '-') "
                              "from YF_MZCF00 where CFLSH0 = :CFLSH0"_sql,
            {{u"CFLSH0"_s, no}});
    }

    TfrmYF_MZCFFY* form = nullptr;
};

// Each case puts one obstacle in the way after two good prescriptions were loaded and ticked. The
// run must show that case's message first and write nothing, not even for the ticked prescription
// that has no fault of its own.
TEST_F(DispensingRunTest, EveryStopComesBeforeAnyWrite)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        QString text;
    };
    const QList<Case> cases {
        {"no preparer", [this] { form->IEdt_pfr->setText(QString()); }, u"请选择一个配药人！"_s},
        {"card of another patient",
            [this] {
                form->CardWasRead = true;
                CardOfAnotherPatient();
            },
            u"发药病人与卡病人不一致,请重新读卡!"_s},
        {"priced without a card",
            [this] {
                form->AccountSource = 0;
                // The state changes behind the window, whose loaded rows still say 1. The message
                // can be expected only if the run looks at the database again.
                testDb->Exec(u"update YF_MZCF00 set CFZT00 = '0' where CFLSH0 = 'T25R2'"_sql);
            },
            u"非读卡发药,请先到收费处记账"_s},
        {"one already dispensed",
            [this] { testDb->Exec(u"update YF_MZCF00 set CFZT00 = '2' where CFLSH0 = 'T25R2'"_sql); },
            u"已发药处方无法再发药!"_s},
        {"not reviewed",
            [this] {
                SysParam(u"YF_YFSFSHGNXZ"_s, u"Y"_s);
                testDb->Exec(u"update YF_MZCF00 set SHBZ00 = 'N' where CFLSH0 = 'T25R2'"_sql);
            },
            u"处方T25R2未审核不允许发药,请先审核！"_s},
        {"unpaid items with the flag exactly N",
            [this] {
                SysParam(u"YF_YWKFYJDSFYXFY"_s, u"N"_s);
                // One item with an own share of 8 for the same patient and registration. It lies
                // outside the prescription tables, so the end of the round deletes it by its
                // number.
                testDb->Exec(u"insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, ZLXMID, YJKSBH, KDKSBH, "
                             "KDYS00, XMZT00, KDRQ00, KDSJ00) values (925101, 50001, 60001, '0', 66, 101, 101, "
                             "2001, 1, to_char(sysdate(), 'YYYYMMDD'), '08:00:00');"
                             "insert into YJ_YWJJ00 (YJDJH0, XH0000, ZFJE00) values (925101, 1, 8)"_sql);
            },
            u"余额不足，有收费项目未执行扣费，请至收费处缴费"_s},
        {"screening without the bus address", [this] { SysParam(u"YF_MZCFFYSFHLYY"_s, u"1"_s); },
            u"未配置集成平台合理用药服务器地址"_s},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first number is new in each round (T25R11, T25R21, T25R31), since the earlier ones
        // stay behind waiting and unticked. The second stays T25R2 because the cases name it in
        // their SQL, so it is deleted and added afresh.
        const QString a = u"T25R%1"_s.arg(++n * 10 + 1), b = u"T25R2"_s;
        testDb->Exec(u"delete from YF_MZCFMX where CFLSH0 = 'T25R2'; delete from YF_MZCF00 where CFLSH0 = 'T25R2'"_sql);
        AddRx({.no = a});
        AddRx({.no = b});
        Open({a, b});
        c.arrange();
        const double stock = Stock(1001);

        form->DispensePrescriptions(false);

        // value(0) gives an empty text when nothing was shown, so a missing message fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(Shown().value(0), c.text);
        // Two dashes mean that neither a batch nor a dispenser was written.
        for (const QString& no : {a, b})
            EXPECT_EQ(RxValue(no, u"nvl(to_char(KFPC00), '-') || nvl(to_char(FYR000), '-')"_sql), u"--"_s)
                << no.toStdString();
        EXPECT_DOUBLE_EQ(Stock(1001), stock);
        EXPECT_TRUE(Calls(u"HisQrnYkt"_s).isEmpty());
        EXPECT_TRUE(Reports().isEmpty());
        EXPECT_FALSE(form->DispenseAllMode);
        delete form;
        form = nullptr;
        // The parameters set by one case would stop the next one for the wrong reason. UseHost
        // must follow, as the module reads the context built from the record.
        host.sysParams.clear();
        UseHost();
        testDb->Exec(u"delete from YJ_YWJJ00 where YJDJH0 = 925101; delete from YJ_YW0000 where YJDJH0 = 925101"_sql);
    }
}

// Runs once with print mode P and once with V. Both dispense and request the same slips, but the
// print count rises to 1 only with P and stays 0 with V.
TEST_F(DispensingRunTest, TwoTickedWithoutQueueAreDispensedInOneBatchPrintedAndCounted)
{
    for (const QString& mode : {u"P"_s, u"V"_s}) {
        SCOPED_TRACE(mode.toStdString());
        const QString a = u"T25H"_s + mode + u"1"_s, b = u"T25H"_s + mode + u"2"_s, other = u"T25H"_s + mode + u"3"_s;
        AddRx({.no = a, .lines = {Line {.quantity = 1}}});
        AddRx({.no = b, .lines = {Line {.drug = 1002, .quantity = 2, .factor = 20}}});
        // A third prescription is listed but not ticked; it must still be in state 1 afterwards.
        AddRx({.no = other});
        PrintMode = mode;
        Open({a, b});
        const double stock1 = Stock(1001), stock2 = Stock(1002);
        QFile::remove(folder.filePath(u"DLL_MZPY_PRNT.calls.jsonl"_s));

        form->DispensePrescriptions(false);

        EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
        // The batch is read from the first prescription and then required of the second too, which
        // proves that both share it.
        const QString batch = RxValue(a, u"KFPC00"_sql);
        EXPECT_FALSE(batch.isEmpty());
        const QString counted = mode == u"P"_s ? u"1"_s : u"0"_s;
        EXPECT_EQ(Dispensed(a), u"2/"_s + batch + u"/1001/1002/"_s + counted);
        EXPECT_EQ(Dispensed(b), u"2/"_s + batch + u"/1001/1002/"_s + counted);
        EXPECT_EQ(RxValue(other, u"CFZT00"_sql), u"1"_s);
        // Stock falls by quantity times factor: 1 x 24 for drug 1001 and 2 x 20 = 40 for drug
        // 1002.
        EXPECT_DOUBLE_EQ(Stock(1001), stock1 - 24);
        EXPECT_DOUBLE_EQ(Stock(1002), stock2 - 40);
        // One request for each ticked prescription, in list order, told apart by the prescription
        // number and the last number, 1 and 2.
        EXPECT_EQ(Reports(),
            (QStringList {u"1 "_s + mode + u"|"_s + a + u"| ||2|1| "_s, u"1 "_s + mode + u"|"_s + b + u"| ||2|2| "_s}));
        EXPECT_EQ(
            testDb->Scalar(u"select count(*) from YF_CFDL00 where CFLSH0 in (:A, :B)"_sql, {{u"A"_s, a}, {u"B"_s, b}}),
            u"0"_s);
        EXPECT_FALSE(connection->InTransaction());
        delete form;
        form = nullptr;
    }
}

// With queue mode 1 the run leaves a queue row for each prescription and requests no slip. The
// second half lets the queueing fail after the dispensing and checks that the two are undone
// separately.
TEST_F(DispensingRunTest, NormalQueueQueuesEachAndCountsTheQueuePrintAtTheEnd)
{
    AddRx({.no = u"T25PQ1"_s});
    AddRx({.no = u"T25PQ2"_s});
    Open({u"T25PQ1"_s, u"T25PQ2"_s}, 1);

    form->DispensePrescriptions(false);

    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
    // Four queue columns are joined behind the number, the queue's print count last. The pattern
    // would also bring up a surplus or doubled row, and the ordering keeps the text stable.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(CFLSH0 || ':' || CHECK0 || ZT0000 || PHBZ00 || PHDYCS, ',' "
                             "order by CFLSH0) from YF_CFDL00 where CFLSH0 like 'T25PQ%'"_sql),
        u"T25PQ1:N041,T25PQ2:N041"_s);
    EXPECT_EQ(RxValue(u"T25PQ1"_s, u"CFZT00"_sql), u"2"_s);
    EXPECT_TRUE(Reports().isEmpty()); // queued: the slips print at the preparation desk

    // Another workstation queues it while it is dispensed here: the queueing is refused and rolled back,
    // the dispensing stays.
    AddRx({.no = u"T25PQ3"_s});
    // The trigger fires when the state turns to 2, so the foreign queue row appears after the
    // dispensing update and before the run comes to queue the prescription itself.
    testDb->Exec(u"create or replace function t25_queued_elsewhere() returns trigger language plpgsql as $$ "
                 "begin insert into YF_CFDL00 (CFLSH0, YFBMBH, BRID00, FYDLXH, ZT0000) "
                 "values (new.CFLSH0, 401, 50001, 99, '0'); return new; end $$;"
                 "create trigger t25_queued_elsewhere after update of CFZT00 on YF_MZCF00 for each row "
                 "when (new.CFLSH0 = 'T25PQ3' and new.CFZT00 = '2') execute function t25_queued_elsewhere()"_sql);
    delete form;
    form = nullptr;
    Open({u"T25PQ3"_s}, 1);
    form->DispensePrescriptions(false);
    // Dropped before the checks, because a failed ASSERT leaves the test at once and the trigger
    // would stay on the table.
    testDb->Exec(u"drop trigger t25_queued_elsewhere on YF_MZCF00"_sql);

    ASSERT_GE(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_TRUE(prompter.Log()[0].request.text.contains(u"已在队列中"_s))
        << prompter.Log()[0].request.text.toStdString();
    // The error comes first and the success message still closes the run, as the dispensing itself
    // held.
    EXPECT_EQ(Shown().constLast(), u"发药成功!"_s);
    EXPECT_EQ(RxValue(u"T25PQ3"_s, u"CFZT00"_sql), u"2"_s);
}

TEST_F(DispensingRunTest, ShortMoneyStopsAndAPaidDifferenceIsCommitted)
{
    struct Case
    {
        double due;
        QString shown;
        double paid; // 0: no payment
    };
    const Case cases[] = {
        {15.01, u"可用余额：15.00,未扣自付金额：15.01\r 余额不足：0.01"_s, 0},
        {15.00, u"发药成功!"_s, 5.00},
        {10.00, u"发药成功!"_s, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.due);
        // Put back in each round, since a case that was dispensed may have drawn on the account.
        testDb->Exec(u"update SF_BRZHXX set XJYE00 = 10, MSTYE0 = 0 where BRID00 = 50001 and JFLBID = '1'"_sql);
        const QString no = u"T25M%1"_s.arg(++n);
        // Priced, not charged: what it owes is due now.
        AddRx({.no = no, .state = u"0"_s, .lines = {Line {.ownShare = c.due}}});
        QFile::remove(folder.filePath(u"HisQrnYkt.calls.jsonl"_s));
        Open({no});
        form->AvailableBalance = 10.00;
        form->PrepaidCardBalance = 5.00;

        form->DispensePrescriptions(false);

        EXPECT_EQ(Shown().value(0), c.shown);
        QList<QJsonObject> pays;
        for (const QJsonObject& call : Calls(u"HisQrnYkt"_s))
            if (call[u"function"_s].toString() == u"His_mst_pay"_s)
                pays << call;
        if (c.paid > 0) {
            ASSERT_EQ(pays.size(), 1);
            EXPECT_DOUBLE_EQ(pays[0][u"amount"_s].toDouble(), c.paid);
        } else {
            EXPECT_TRUE(pays.isEmpty());
        }
        // A stopped run must leave the prescription priced, in state 0, while a dispensed one is
        // in state 2.
        EXPECT_EQ(RxValue(no, u"CFZT00"_sql), c.shown == u"发药成功!"_s ? u"2"_s : u"0"_s);
        delete form;
        form = nullptr;
        // One left waiting would be the next case's current row.
        testDb->Exec(u"update YF_MZCF00 set CFZT00 = '3' where CFLSH0 = :NO and CFZT00 = '0'"_sql, {{u"NO"_s, no}});
    }
}

// The middle prescription needs 1 x 20 of drug 1002 with 5 in stock. Its failure is shown and
// undone, and the run goes on to the third, unlike the locked row in the next test, which ends the
// run.
TEST_F(DispensingRunTest, AFailingPrescriptionInTheMiddleIsRolledBackAndTheOthersAreDispensed)
{
    AddRx({.no = u"T25F1"_s});
    AddRx({.no = u"T25F2"_s, .lines = {Line {.drug = 1002, .quantity = 1, .factor = 20}}});
    AddRx({.no = u"T25F3"_s});
    SetStock(1002, 5);
    Open({u"T25F1"_s, u"T25F2"_s, u"T25F3"_s});

    form->DispensePrescriptions(false);

    ASSERT_EQ(prompter.Log().size(), 2u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_EQ(ExtractUserMessage(prompter.Log()[0].request.text),
        testDb->Scalar(u"select YPMC00 from BM_YD0000 where YPNM00 = 1002"_sql) + u"库存不足!"_s);
    EXPECT_EQ(prompter.Log()[1].request.text, u"发药成功!"_s);
    EXPECT_EQ(RxValue(u"T25F1"_s, u"CFZT00"_sql), u"2"_s);
    // State 1 with a dash shows that the batch number was undone together with the state.
    EXPECT_EQ(RxValue(u"T25F2"_s, u"CFZT00 || nvl(to_char(KFPC00), '-')"_sql), u"1-"_s);
    EXPECT_EQ(RxValue(u"T25F3"_s, u"CFZT00"_sql), u"2"_s);
    EXPECT_DOUBLE_EQ(Stock(1002), 5);
}

TEST_F(DispensingRunTest, ARowHeldByAnotherWorkstationStopsTheRunWhichSaysWhatItDispensedBeforeAndReloads)
{
    for (const QString& no : {u"T25W1"_s, u"T25W2"_s, u"T25W3"_s})
        AddRx({.no = no});
    Open({u"T25W1"_s, u"T25W2"_s, u"T25W3"_s});
    // The window's own order decides which prescription is reached second, so the lock is put on
    // listed[1] and not on a fixed number.
    const QStringList listed = Listed();
    ASSERT_EQ(listed.size(), 3);
    // Taken before the run, to show that one prescription's 24 units left the stock and not three
    // times that.
    const double stock = Stock(1001);
    // A short wait for the test; the module's connection waits 15 s.
    connection->Execute(u"select set_config('lock_timeout', '300ms', false)"_sql);
    // The connection is used beyond this block and the setting holds for its whole session, so the
    // guard puts the wait back even when an ASSERT leaves the test early.
    const auto restore
        = qScopeGuard([] { connection->Execute(u"select set_config('lock_timeout', '15s', false)"_sql); });
    {
        // The lock needs a session of its own, since a session never waits for its own row locks.
        // Query and transaction are declared after the connection and so are destroyed before it.
        const std::unique_ptr<Database> other = testDb->Connect();
        Transaction holding(other.get());
        Query hold(u"select CFLSH0 from YF_MZCF00 where CFLSH0 = :CFLSH0 for update"_sql, other.get());
        hold.ParamByName(u"CFLSH0"_s).SetAsString(listed[1]);
        hold.Open();

        form->DispensePrescriptions(false);
    }

    // Exactly one message: the error also says what was dispensed before, and no success message
    // follows.
    ASSERT_EQ(prompter.Log().size(), 1u) << Shown().join(u'|').toStdString();
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_EQ(prompter.Log()[0].request.text,
        u"已发药1张处方,处方"_s + listed[1] + u"发药失败:记录正被另一个工作站使用，请稍后再试"_s);
    EXPECT_TRUE(prompter.Log()[0].request.detail.contains(u"lock timeout"_s))
        << prompter.Log()[0].request.detail.toStdString();
    EXPECT_EQ(RxValue(listed[0], u"CFZT00"_sql), u"2"_s);
    for (const QString& no : {listed[1], listed[2]})
        EXPECT_EQ(RxValue(no, u"CFZT00 || nvl(to_char(KFPC00), '-')"_sql), u"1-"_s) << no.toStdString();
    EXPECT_DOUBLE_EQ(Stock(1001), stock - 24);
    // The reloaded list no longer holds the dispensed prescription, but still has the locked one
    // and the one never reached.
    EXPECT_EQ(Listed(), (QStringList {listed[1], listed[2]}));
    EXPECT_FALSE(connection->InTransaction());
    // NOWAIT fails at once if another session still holds one of the patient's rows, so this shows
    // that the stopped run kept no lock.
    EXPECT_NO_THROW(testDb->Exec(u"select 1 from YF_MZCF00 where BRID00 = 50001 for update nowait"_sql));
}

// Style and button caption together decide the outcome: 7 reprints with the reprint mark and no
// count, 8 prints and counts only under the print caption, and 5 shows a message instead of
// printing.
TEST_F(DispensingRunTest, ReprintFollowsThePrintStyle)
{
    AddRx({.no = u"T25P1"_s});
    struct Case
    {
        QString style, caption;
        QStringList reports;
        QString shown;
    };
    const Case cases[] = {
        {u"7"_s, u"补打(&P)"_s, {u"1 P|T25P1| ||(补打)| | "_s}, {}},
        {u"8"_s, u"补打(&P)"_s, {}, {}},
        {u"8"_s, u"打印(&P)"_s, {u"1 P|T25P1| || | | "_s}, {}},
        {u"5"_s, u"补打(&P)"_s, {}, u"该打印模式代码已经拿掉，请切换打印模式！"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.style + c.caption).toStdString());
        QFile::remove(folder.filePath(u"DLL_MZPY_PRNT.calls.jsonl"_s));
        Setting_YF_MZCFSFTD = c.style;
        Open();
        form->TBtnPrint->setText(c.caption);
        // Read anew in each round, because the counted print of the third case raises the number
        // that the fourth must find unchanged.
        const QString count = RxValue(u"T25P1"_s, u"nvl(DYCS00, 0)"_sql);

        form->TBtnPrintClick();

        EXPECT_EQ(Reports(), c.reports);
        EXPECT_EQ(Shown().value(0), c.shown);
        const bool counted = c.style == u"8"_s && c.caption == u"打印(&P)"_s;
        EXPECT_EQ(RxValue(u"T25P1"_s, u"nvl(DYCS00, 0)"_sql), QString::number(count.toInt() + (counted ? 1 : 0)));
        delete form;
        form = nullptr;
    }
}

// Nothing is ticked. With limit 0, F5 dispenses the current prescription alone; with limit 5 it
// takes both that are waiting.
TEST_F(DispensingRunTest, F5TakesTheSelectedRowsUpToTheLimitElseTheCurrentOne)
{
    SysParam(u"YF_CFFYSFYXQBFY"_s, u"Y"_s); // shows "全部发药(F5)"
    struct Case
    {
        QString limit;
        int dispensed;
    };
    const Case cases[] = {{u"0"_s, 1}, {u"5"_s, 2}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit.toStdString());
        ++n;
        const QString a = u"T25A%1A"_s.arg(n), b = u"T25A%1B"_s.arg(n);
        AddRx({.no = a});
        AddRx({.no = b});
        SysParam(u"YF_YFFYPLFYTS"_s, c.limit);
        Open();
        const QString current = form->QueryMZCF->FieldByName(u"CFLSH0"_s).AsString();
        Press(Qt::Key_F5);

        EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
        const QString done = testDb->Scalar(u"select string_agg(CFLSH0, ',' order by CFLSH0) from YF_MZCF00 "
                                            "where CFLSH0 in (:A, :B) and CFZT00 = '2'"_sql,
            {{u"A"_s, a}, {u"B"_s, b}});
        EXPECT_EQ(done.split(u',').size(), c.dispensed) << done.toStdString();
        // Splitting an empty text still gives one element, so a count of 1 alone would not prove a
        // dispensing; the comparison with the current number does.
        if (c.dispensed == 1) {
            EXPECT_EQ(done, current);
        }
        EXPECT_FALSE(form->DispenseAllMode);
        delete form;
        form = nullptr;
        // The first case leaves one prescription waiting, which F5 would take along in the second
        // and make three.
        testDb->Exec(u"delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 where BRID00 = 50001);"
                     "delete from YF_MZCF00 where BRID00 = 50001"_sql);
    }
}

// The key has to respect the button: hidden, then visible but disabled, it does nothing, and the
// state stays 1. The log is not emptied in between, so the single message at the end also shows
// that the refused presses said nothing.
TEST_F(DispensingRunTest, F3StartsTheRunOnlyWhileItsButtonIsShownAndEnabled)
{
    AddRx({.no = u"T25K1"_s});
    Open({u"T25K1"_s});
    form->TBtnAdd->setVisible(false);
    PressF3();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(RxValue(u"T25K1"_s, u"CFZT00"_sql), u"1"_s);

    form->TBtnAdd->setVisible(true);
    form->TBtnAdd->setEnabled(false);
    PressF3();
    EXPECT_EQ(RxValue(u"T25K1"_s, u"CFZT00"_sql), u"1"_s);

    form->TBtnAdd->setEnabled(true);
    PressF3();
    EXPECT_EQ(Shown(), QStringList {u"发药成功!"_s});
    EXPECT_EQ(RxValue(u"T25K1"_s, u"CFZT00"_sql), u"2"_s);
}

} // namespace
