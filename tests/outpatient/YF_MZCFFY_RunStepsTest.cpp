// The dispensing procedure, the preparation queue and the run's steps that need no window: amounts due,
// the prepaid decision, the deposit document and the dispensing machine's interface file.

#include "GbkText.h"
#include "YF_MZCFFY_RunSuite.h"
#include "uInterfaceFolder.h"
#include "uOutpatientDispensing.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Checks the dispensing steps against the test database without opening a window. The database
// tests lay down stock, a balance and prescriptions, call a stored procedure or a function on the
// module's connection, and read the stored rows back; list splitting and the prepaid decision are
// checked on plain values. Dispense turns a database refusal into returned text, so success and
// refusal can be compared alike. A derived fixture adds an output folder and interface codes for
// two drugs, for the tests that read the written file.
class DispensingStepsTest : public DispensingRunSuite
{
protected:
    // Inserts or overwrites the account of kind '1' of patient 50001, so it can be called again
    // within a test. On an existing row MSTYE0 is set to 0 as well, which leaves XJYE00 as the
    // only one of the two amounts that counts.
    void Account(double balance) const
    {
        testDb->Exec(u"insert into SF_BRZHXX (BRID00, JFLBID, XJYE00) values (50001, '1', :XJYE00) "
                     "on conflict (BRID00, JFLBID) do update set XJYE00 = :XJYE00, MSTYE0 = 0"_sql,
            {{u"XJYE00"_s, balance}});
    }
    // Calls the procedure on the module's connection and commits (inside a caller's transaction: keeps it
    // for that one); "" on success, else the database's message, nothing of it kept.
    QString Dispense(
        const QString& no, double pharmacy = 401, const QString& preparer = u"1002"_s, const QString& collection = {})
    {
        // The transaction lives inside the try block, so it has ended before the handler runs; an
        // error from ExecProc skips the Commit.
        try {
            Transaction tx;
            StoredProc proc(u"SP_YF_MZCFCL"_s, connection);
            proc.ClearParams();
            proc.ParamByName(u"P_CFLSH0"_s).SetAsString(no);
            proc.ParamByName(u"P_CFJSZT"_s).SetAsString(u"2"_s);
            proc.ParamByName(u"P_YFBMBH"_s).SetAsFloat(pharmacy);
            // Operator 1001 is what the tests later read in FYR000, while the preparer shows up in
            // PFR000 and the collection number in LYDH00.
            proc.ParamByName(u"P_CZYBH0"_s).SetAsFloat(1001);
            proc.ParamByName(u"P_DJH000"_s).SetAsFloat(0);
            proc.ParamByName(u"P_SFHY00"_s).SetAsString(u"N"_s);
            proc.ParamByName(u"P_Ppfr00"_s).SetAsString(preparer);
            proc.ParamByName(u"P_LYDH00"_s).SetAsString(collection);
            proc.ExecProc();
            tx.Commit();
            return {};
        } catch (const DbError& e) {
            return e.Message();
        }
    }
};

TEST_F(DispensingStepsTest, DispensingTakesChargedPrescriptionsAndRefusesTheRestWritingNothing)
{
    // Enough for the whole table: the three dispensed cases take 48 each, 144 in all, so no case
    // is refused for stock.
    SetStock(1001, 480);
    Account(100);
    struct Case
    {
        const char* state;
        double pharmacy;
        const char* refusal; // empty: dispensed
        double balanceAfter;
    };
    // State 4 pays like state 0, 100 - 12 = 88, while state 1 leaves the balance alone. The last
    // case has a state that can be dispensed, so only the pharmacy number can cause its refusal.
    const Case cases[] = {
        {"1", 401, "", 100},
        {"0", 401, "", 88}, // its own share charged to the account first
        {"4", 401, "", 88},
        {"2", 401, "已发药,不能再发药", 100},
        {"3", 401, "的状态不允许发药", 100},
        {"5", 401, "的状态不允许发药", 100},
        {"1", 402, "不属于本药房", 100},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString no = u"T25S%1"_s.arg(++n);
        SCOPED_TRACE(no.toStdString() + " state " + c.state);
        // Set again for each case, because a case that charges leaves 88 behind.
        Account(100);
        AddRx({.no = no, .state = QString::fromLatin1(c.state), .lines = {Line {.quantity = 2, .ownShare = 12}}});
        // Read per case, since the dispensed cases before it have already lowered the stock.
        const double stockBefore = Stock(1001);

        const QString error = Dispense(no, c.pharmacy, u"1002"_s, u"LY01"_s);

        const QString account
            = testDb->Scalar(u"select XJYE00 from SF_BRZHXX where BRID00 = 50001 and JFLBID = '1'"_sql);
        EXPECT_DOUBLE_EQ(account.toDouble(), c.balanceAfter);
        if (QString::fromUtf8(c.refusal).isEmpty()) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(RxValue(no, u"CFZT00"_sql), u"2"_s);
            EXPECT_EQ(RxValue(no, u"FYR000"_sql), u"1001"_s);
            EXPECT_EQ(RxValue(no, u"PFR000"_sql), u"1002"_s);
            EXPECT_EQ(RxValue(no, u"LYDH00"_sql), u"LY01"_s);
            // The expected day comes from the database's clock, so the clock and time zone of the
            // test machine do not matter.
            EXPECT_EQ(RxValue(no, u"FYRQ00"_sql), testDb->Scalar(u"select to_char(sysdate(), 'YYYYMMDD')"_sql));
            EXPECT_DOUBLE_EQ(Stock(1001), stockBefore - 48); // 2 boxes of 24
        } else {
            // The fragment is searched for within the message, which may hold more text around it;
            // the closing "!*" is checked on its own.
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
            EXPECT_TRUE(error.endsWith(u"!*"_s)) << error.toStdString();
            EXPECT_EQ(RxValue(no, u"CFZT00"_sql), QString::fromLatin1(c.state));
            EXPECT_DOUBLE_EQ(Stock(1001), stockBefore);
        }
    }
}

TEST_F(DispensingStepsTest, ShortStockOrAnEmptyAccountRefusesTheWholePrescription)
{
    SetStock(1001, 480);
    // One box of 20 units is wanted and 10 are there, while the line of drug 1001 would fit with
    // 24 of 480. Stock of 1001 still at 480 afterwards shows that a line which could be met is not
    // taken out alone.
    SetStock(1002, 10);
    AddRx({.no = u"T25SHORT"_s,
        .lines = {Line {.drug = 1001, .quantity = 1}, Line {.drug = 1002, .quantity = 1, .factor = 20}}});
    EXPECT_TRUE(Dispense(u"T25SHORT"_s).contains(u"库存不足!*"_s));
    EXPECT_DOUBLE_EQ(Stock(1001), 480);
    EXPECT_EQ(RxValue(u"T25SHORT"_s, u"CFZT00"_sql), u"1"_s);

    // In state 0 the own share of 12 has to come from the account first, and 5 does not cover it.
    // Neither the balance nor the stock may move.
    Account(5);
    AddRx({.no = u"T25POOR"_s, .state = u"0"_s, .lines = {Line {.quantity = 1, .ownShare = 12}}});
    EXPECT_TRUE(Dispense(u"T25POOR"_s).contains(u"余额不足"_s));
    EXPECT_EQ(testDb->Scalar(u"select XJYE00 from SF_BRZHXX where BRID00 = 50001 and JFLBID = '1'"_sql), u"5"_s);
    EXPECT_DOUBLE_EQ(Stock(1001), 480);
}

TEST_F(DispensingStepsTest, TwoWorkstationsDispensingOnePrescriptionAtOnceDispenseItOnce)
{
    SetStock(1001, 480);
    AddRx({.no = u"T25RACE"_s, .lines = {Line {.quantity = 1}}});
    // This outer transaction keeps the row locked: the Commit inside Dispense leaves the work
    // pending until holding.Commit() below.
    Transaction holding;
    ASSERT_EQ(Dispense(u"T25RACE"_s), QString()); // holds the prescription, not committed yet

    QString otherError;
    std::thread other([&] {
        // The second workstation needs a connection of its own, because a row lock only holds back
        // other database sessions. It dispenses as 1003, so FYR000 tells which of the two won.
        const std::unique_ptr<Database> second = testDb->Connect();
        try {
            Transaction tx(second.get());
            second->Execute(u"call SP_YF_MZCFCL('T25RACE', '2', 401, 1003, 0, 'N', '1003')"_sql);
            tx.Commit();
        } catch (const DbError& e) {
            otherError = e.Message();
        }
    });
    // The pause only makes it likely that the call is really waiting. If the thread is slower, it
    // finds the prescription already committed as dispensed and is refused just the same.
    QThread::msleep(300); // the other workstation is now waiting for the row
    holding.Commit();
    // Joined before otherError is read, since the thread writes that variable.
    other.join();

    EXPECT_TRUE(otherError.contains(u"已发药"_s)) << otherError.toStdString();
    EXPECT_EQ(RxValue(u"T25RACE"_s, u"FYR000"_sql), u"1001"_s);
    EXPECT_DOUBLE_EQ(Stock(1001), 480 - 24);
}

TEST_F(DispensingStepsTest, QueueingNumbersTheDayAndARefusalIsShownAndRolledBack)
{
    for (const QString& no : {u"T25Q1"_s, u"T25Q2"_s})
        AddRx({.no = no, .state = u"2"_s});
    // Empties the queue of pharmacy 401 so that the numbering of the day starts at 1.
    testDb->Exec(u"delete from YF_CFDL00 where YFBMBH = 401"_sql);

    EXPECT_EQ(QueuePrescriptionForPreparation(u"T25Q1"_s, 1, u"门诊西药房"_s), 1);
    EXPECT_EQ(QueuePrescriptionForPreparation(u"T25Q2"_s, 2, u"门诊西药房"_s), 1);
    // Each entry is the prescription, then FYDLXH, CHECK0, ZT0000 and PHBZ00 run together: 1N04 is
    // number 1, N, 0, 4. Passing 2 instead of 1 as the second argument is what turns CHECK0 into
    // Y.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(CFLSH0 || ':' || FYDLXH || CHECK0 || ZT0000 || PHBZ00, ',' "
                             "order by FYDLXH) from YF_CFDL00 where YFBMBH = 401"_sql),
        u"T25Q1:1N04,T25Q2:2Y04"_s);

    // Queued twice: refused with its own words, and the pending work of the connection goes with it.
    connection->Execute(u"update YF_MZCF00 set THYY00 = 'pending' where CFLSH0 = 'T25Q1'"_sql);
    EXPECT_EQ(QueuePrescriptionForPreparation(u"T25Q1"_s, 1, u"门诊西药房"_s), 0);
    // One prompt in all, so the two successful calls showed nothing. It is an ASSERT because the
    // next lines index the log.
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_TRUE(prompter.Log()[0].request.text.contains(u"已在队列中"_s));
    EXPECT_EQ(RxValue(u"T25Q1"_s, u"THYY00"_sql), QString());
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_CFDL00 where CFLSH0 = 'T25Q1'"_sql), u"1"_s);
}

TEST_F(DispensingStepsTest, TheServiceFeeIsRefusedAsAShortBalanceOnlyForAShortBalance)
{
    // The fee of this item is 3: a balance of 1 is too short for it, and 10 leaves 7.
    testDb->Exec(u"insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, FJDJBZ, ZLXMID, YJKSBH, KDKSBH, KDYS00, "
                 "XMZT00, KDRQ00, KDSJ00) values (925201, 50001, 60099, '0', '8', 77, 401, 101, 2001, 1, "
                 "to_char(sysdate(), 'YYYYMMDD'), '08:00:00');"
                 "insert into YJ_YWJJ00 (YJDJH0, XH0000, ZFJE00) values (925201, 1, 3)"_sql);
    // Another workstation holding the patient's account row for the length of one call.
    std::unique_ptr<Database> other;
    std::unique_ptr<Transaction> holding;
    std::unique_ptr<Query> hold;
    // The lock taken by the call lasts as long as its transaction, so all three objects must
    // outlive this lambda and are kept outside it.
    const auto holdAccount = [&] {
        other = testDb->Connect();
        holding = std::make_unique<Transaction>(other.get());
        hold = std::make_unique<Query>(u"call yf_lock_patient_account(50001, null)"_sql, other.get());
        hold->Open();
    };
    // Released in reverse order: the query and the transaction both use the connection, so it goes
    // last.
    const auto release = [&] {
        hold.reset();
        holding.reset();
        other.reset();
    };
    struct Case
    {
        const char* name;
        double balance;
        std::function<void()> arrange, undo;
        QString answer; // flag|message, or "error " + SQLSTATE
        QString charged; // SFDJH0 set / the balance after
    };
    // Only the first case is a short balance and gets the flag 0 with its text. The two technical
    // failures must surface as database errors with their own SQLSTATE, 55P03 for a lock not
    // available and 42P01 for a missing relation, and leave the 10 untouched.
    const QList<Case> cases {
        {"short balance", 1, [] {}, [] {}, u"0|病人账户余额不足,无法扣费!"_s, u"-/1"_s},
        {"the account row held by another workstation", 10, holdAccount, release, u"error 55P03"_s, u"-/10"_s},
        {"the document numbers missing", 10,
            [] { testDb->Exec(u"alter sequence SQ_YJ_YW0000_SFDJH0 rename to SQ_YJ_SFDJH0_AWAY"_sql); },
            [] { testDb->Exec(u"alter sequence SQ_YJ_SFDJH0_AWAY rename to SQ_YJ_YW0000_SFDJH0"_sql); },
            u"error 42P01"_s, u"-/10"_s},
        {"enough", 10, [] {}, [] {}, u"1|"_s, u"Y/7"_s},
    };
    // Makes the call on the held row give up after 300 ms instead of making the test wait. The
    // setting is for the whole session, not one transaction, so the guard has to put it back.
    connection->Execute(u"select set_config('lock_timeout', '300ms', false)"_sql);
    const auto restore
        = qScopeGuard([] { connection->Execute(u"select set_config('lock_timeout', '15s', false)"_sql); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before arrange(), because once the other workstation holds the account row this
        // update would wait for it.
        testDb->Exec(
            u"update SF_BRZHXX set XJYE00 = :V where BRID00 = 50001 and JFLBID = '1'"_sql, {{u"V"_s, c.balance}});
        c.arrange();
        QString answer, message;
        try {
            Transaction tx;
            StoredProc proc(u"SP_YJ_YWSF00_NEW"_s, connection);
            proc.ParamByName(u"Pyjdjh0"_s).SetAsString(u"925201"_s);
            proc.ParamByName(u"Pzxks00"_s).SetAsString(u"401"_s);
            proc.ParamByName(u"Pzxys00"_s).SetAsString(u"2001"_s);
            proc.ParamByName(u"Pcommit"_s).SetAsString(u"N"_s);
            proc.ExecProc();
            answer = proc.ParamByName(u"Pzxcgbz"_s).AsString() + u"|"_s + proc.ParamByName(u"Ptsxx00"_s).AsString();
            // A refusal comes back as a flag and not as an exception, so the commit depends on it;
            // with 0 the transaction ends uncommitted.
            if (proc.ParamByName(u"Pzxcgbz"_s).AsString() == u"1"_s)
                tx.Commit();
        } catch (const DbError& e) {
            answer = u"error "_s + e.SqlState();
            message = e.Message();
        }
        // Stands after the try block so that it also runs when the call failed, and before the
        // checks so that the lock is gone and the sequence has its name back by then.
        c.undo();

        EXPECT_EQ(answer, c.answer);
        // message is filled only by a database error, so this guards against a technical failure
        // being worded as a lack of money.
        EXPECT_FALSE(message.contains(u"余额不足"_s)) << message.toStdString();
        EXPECT_EQ(testDb->Scalar(u"select case when nvl(o.SFDJH0, 0) = 0 then '-' else 'Y' end || '/' || a.XJYE00 "
                                 "from YJ_YW0000 o, SF_BRZHXX a where o.YJDJH0 = 925201 and a.BRID00 = 50001 "
                                 "and a.JFLBID = '1'"_sql),
            c.charged);
        // Also after an error or a refusal, no transaction may stay open on the shared connection,
        // or the next case would run inside it.
        EXPECT_FALSE(connection->InTransaction());
    }
    testDb->Exec(u"delete from YJ_YWJJ00 where YJDJH0 = 925201; delete from YJ_YW0000 where YJDJH0 = 925201"_sql);
}

TEST_F(DispensingStepsTest, PrescriptionListsSplitAsTheWalkOverStarsDid)
{
    EXPECT_EQ(SplitPrescriptionList(u"A1*B2*"_s), (QStringList {u"A1"_s, u"B2"_s}));
    // The star ends a number rather than separating two, so text after the last star is dropped:
    // "A1*B2" gives only A1. A lone star gives one empty number.
    EXPECT_EQ(SplitPrescriptionList(u"A1*B2"_s), (QStringList {u"A1"_s}));
    EXPECT_EQ(SplitPrescriptionList(u""_s), QStringList());
    EXPECT_EQ(SplitPrescriptionList(u"*"_s), (QStringList {QString()}));
}

TEST_F(DispensingStepsTest, PrepaidCardPaysWhateverTheAccountLacks)
{
    struct Case
    {
        double available, prepaid, due;
        TPrepaidDecision::Kind kind;
        double amount;
        QString message;
    };
    // The card pays due minus available, raised to a whole cent: 8.5 - 8.4999 = 0.0001 becomes
    // 0.01. The shortfall is raised the same way, so 15.0001 against 15.00 is reported as 0.01
    // short although both amounts print as 15.00. The row 0.1, 0.7, 0.8 guards against binary
    // fractions: 0.1 + 0.7 comes out just below 0.8 in doubles, yet must count as enough.
    const Case cases[] = {
        {10.00, 5.00, 15.01, TPrepaidDecision::Short, 0, u"可用余额：15.00,未扣自付金额：15.01\r 余额不足：0.01"_s},
        {10.00, 5.00, 15.00, TPrepaidDecision::Pay, 5.00, {}},
        // The charge refuses a balance a ten-thousandth short, whatever the tolerance of the amounts read.
        {10.00, 5.00, 10.00005, TPrepaidDecision::Pay, 0.01, {}},
        {8.4999, 20.00, 8.5, TPrepaidDecision::Pay, 0.01, {}},
        {100.1234, 20.00, 100.1235, TPrepaidDecision::Pay, 0.01, {}},
        {0.1, 0.7, 0.8, TPrepaidDecision::Pay, 0.70, {}},
        {10.00, 5.00, 15.0001, TPrepaidDecision::Short, 0, u"可用余额：15.00,未扣自付金额：15.00\r 余额不足：0.01"_s},
        {10.00, 5.00, 10.00, TPrepaidDecision::NothingToPay, 0, {}},
        {10.00, 5.00, 0, TPrepaidDecision::NothingToPay, 0, {}},
        // Raised to the next cent, so that the charge finds all of 12.344.
        {0, 20.00, 12.344, TPrepaidDecision::Pay, 12.35, {}},
        {0, 20.00, 3.1, TPrepaidDecision::Pay, 3.10, {}},
        {1.2, 20.00, 4.3, TPrepaidDecision::Pay, 3.10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.available << " " << c.prepaid << " " << c.due);
        const TPrepaidDecision d = DecidePrepaidPayment(c.available, c.prepaid, c.due);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_DOUBLE_EQ(d.amount, c.amount);
        EXPECT_EQ(d.message, c.message);
    }
}

TEST_F(DispensingStepsTest, AmountsDueArePerPrescriptionAndPerRegistration)
{
    // Own shares of 12.5 and 3.25 make the 15.75 expected without fees.
    AddRx({.no = u"T25AMT"_s,
        .state = u"0"_s,
        .lines = {Line {.ownShare = 12.5}, Line {.drug = 1002, .factor = 20, .ownShare = 3.25}}});

    // Item 925001 adds 3.00 to reach 18.75, and 925002 adds 4.50 to reach 23.25. The 9.00 of
    // 925003 belongs to registration 60002 and must not appear. SFDJH0 is null in one row and 0 in
    // the other, and both count as not yet charged.
    testDb->Exec(
        u"insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, FJDJBZ, ZLXMID, YJKSBH, KDKSBH, KDYS00, "
        "XMZT00, SFDJH0, KDRQ00, KDSJ00) values "
        "(925001, 50001, 60001, '0', '8', 77, 401, 101, 2001, 1, null, to_char(sysdate(), 'YYYYMMDD'), '08:00:00'),"
        "(925002, 50001, 60001, '0', null, 88, 401, 101, 2001, 1, 0, to_char(sysdate(), 'YYYYMMDD'), '08:00:00'),"
        "(925003, 50001, 60002, '0', '8', 77, 401, 101, 2001, 1, null, to_char(sysdate(), 'YYYYMMDD'), '08:00:00');"
        "insert into YJ_YWJJ00 (YJDJH0, XH0000, ZFJE00) values (925001, 1, 3.00), (925002, 1, 4.50), "
        "(925003, 1, 9.00);"
        "insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values ('中医辩证论治费', '88', '辨证论治', '1')"_sql);
    // The id comes from the dictionary row inserted above and matches ZLXMID 88 of item 925002,
    // which is how that item is told from the service fee.
    EXPECT_EQ(GetTcmSyndromeFeeItemIds(), u"88"_s);
    // The prescription's own share, then the service fee of its registration (not 60002's), then its TCM fee.
    const QStringList run {u"T25AMT"_s};
    EXPECT_DOUBLE_EQ(RunAmountDue(u"50001"_s, run, TRunFees::None), 15.75);
    EXPECT_DOUBLE_EQ(RunAmountDue(u"50001"_s, run, TRunFees::ServiceFee), 18.75);
    EXPECT_DOUBLE_EQ(RunAmountDue(u"50001"_s, run, TRunFees::ServiceAndTcmFees), 23.25);
    // Another patient's list owes nothing of it.
    EXPECT_DOUBLE_EQ(RunAmountDue(u"50002"_s, run, TRunFees::ServiceAndTcmFees), 0);
}

TEST_F(DispensingStepsTest, DepositIsConfirmedOnItsOwnDocumentWithTheRemainderInDoseUnits)
{
    // Of 3 boxes 2 stay at department 101, so the document line must show 2 boxes and 2 * 24 = 48
    // dose units. The line of drug 1002 has no deposit and must not reach the document.
    AddRx({.no = u"T25DEP"_s,
        .lines = {Line {.quantity = 3, .factor = 24, .deposit = 2, .depositDept = u"101"_s}, Line {.drug = 1002}}});
    {
        Transaction tx;
        RecordDepartmentBorrowing(u"T25DEP"_s);
        tx.Commit();
    }

    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_KSJY00 h join YF_KSJYMX l on l.JYDH00 = h.JYDH00 "
                             "where h.BQBMBH = 101 and h.YFBMBH = 401 and h.JYZT00 = '1' and h.QRR000 = 1001 "
                             "and h.JYLXBH = '0' and l.YPNM00 = 1001 and l.JCSL00 = 2 and l.SYJCSL = 48"_sql),
        u"1"_s);
    // Counts without the filters on drug and quantity, so a second line with other values would be
    // noticed.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_KSJYMX l join YF_KSJY00 h on h.JYDH00 = l.JYDH00 "
                             "where h.BQBMBH = 101"_sql),
        u"1"_s);

    // No line left at a department: no document.
    const QString before = testDb->Scalar(u"select count(*) from YF_KSJY00"_sql);
    // The document of the first part still exists, so the count is compared with the one taken
    // before and not with zero.
    AddRx({.no = u"T25NODEP"_s});
    {
        Transaction tx;
        RecordDepartmentBorrowing(u"T25NODEP"_s);
        tx.Commit();
    }
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_KSJY00"_sql), before);
}

class InterfaceFileTest : public DispensingStepsTest
{
protected:
    void SetUp() override
    {
        DispensingStepsTest::SetUp();
        SysParam(u"YK_QYNBFJK"_s, u"Y"_s);
        OutpatientRxDir = folder.filePath(u"jk"_s);
        // Only drugs 1001 and 1002 get an interface code. The others are set to null, which makes
        // 1003 the drug that the file has to leave out.
        testDb->Exec(u"update BM_YD0000 set JKBH00 = case YPNM00 when 1001 then 'JK1001' when 1002 then 'JK1002' "
                     "else null end"_sql);
    }
    void TearDown() override
    {
        // The codes are cleared before the base class tears down, while the test database is still
        // at hand.
        testDb->Exec(u"update BM_YD0000 set JKBH00 = null"_sql);
        DispensingStepsTest::TearDown();
    }
    QStringList FileLines(const QString& name) const
    {
        QFile file(QDir(OutpatientRxDir).filePath(name));
        // A file that cannot be opened gives an empty list, so the comparison in the test fails
        // instead of the read.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = FromGbk(file.readAll()).split(u"\r\n"_s);
        // The text ends with a line break, so the split leaves an empty last piece that is no line
        // of the file.
        lines.removeLast();
        return lines;
    }
};

TEST_F(InterfaceFileTest, HeaderAndFiveLinesPerInterfaceDrugInTheWorkstationsCodePage)
{
    // Drug 1003 stands between the two coded drugs, so the check also shows that skipping a line
    // neither stops the writing nor leaves a gap.
    AddRx({.no = u"T25JK1"_s,
        .lines = {Line {.drug = 1001, .dose = 2}, Line {.drug = 1003, .factor = 1},
            Line {.drug = 1002, .factor = 20, .dose = 1}}});
    ASSERT_EQ(Dispense(u"T25JK1"_s), QString());
    WriteInterfaceFile(u"T25JK1"_s);

    const QString year = testDb->Scalar(u"select to_char(sysdate(), 'YYYY')"_sql);
    const QString day = testDb->Scalar(u"select to_char(sysdate(), 'YYYY-MM-DD')"_sql);
    const QStringList lines = FileLines(u"60001T25JK1.TXT"_s);
    // The first 14 entries are the header, ending with the age in calendar years counted from
    // 1980. Then come five per drug: code, name, dose and two empty lines, which makes 24 in all.
    const QStringList expected {u"T25JK1"_s, day, u"BL50001"_s, u"刘一"_s, u"2001"_s, u"吴医生"_s, u"0"_s, u"2"_s,
        u"1"_s, u"口服"_s, QString(), u"饭后"_s, u"1"_s, QString::number(year.toInt() - 1980), u"JK1001"_s,
        u"阿莫西林胶囊"_s, u"2"_s, QString(), QString(), u"JK1002"_s,
        testDb->Scalar(u"select YPMC00 from BM_YD0000 where YPNM00 = 1002"_sql), u"1"_s, QString(), QString()};
    EXPECT_EQ(lines, expected);
    // The file is the only one in the folder, so no partial or temporary file may stay beside it.
    // Its name is 60001, the prescription number and .TXT.
    EXPECT_EQ(QDir(OutpatientRxDir).entryList(QDir::Files), QStringList {u"60001T25JK1.TXT"_s});
}

TEST_F(InterfaceFileTest, NoInterfaceDrugNoFileAndNoBirthDateNamesTheFileBeforeWriting)
{
    AddRx({.no = u"T25JK2"_s, .lines = {Line {.drug = 1003, .factor = 1}}});
    WriteInterfaceFile(u"T25JK2"_s);
    // Both outcomes are accepted, a folder that was never created and one that is empty.
    EXPECT_FALSE(QDir(OutpatientRxDir).exists() && !QDir(OutpatientRxDir).isEmpty());

    AddRx({.no = u"T25JK3"_s, .birth = QString()});
    // Puts a real null in the birth date, whatever AddRx stored for the empty string.
    testDb->Exec(u"update YF_MZCF00 set CSRQ00 = null where CFLSH0 = 'T25JK3'"_sql);
    try {
        WriteInterfaceFile(u"T25JK3"_s);
        // Reached only if the call returns normally; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(u"60001T25JK3.TXT"_s)) << e.what();
    }
    // The error has to come before the file is created, so not even an empty one may be found.
    EXPECT_FALSE(QFile::exists(QDir(OutpatientRxDir).filePath(u"60001T25JK3.TXT"_s)));

    // Names with a slash or backslash are refused because they could lead out of the interface
    // folder; a plain number with .TXT passes.
    EXPECT_FALSE(IsSafeInterfaceFileName(u"60001../x.TXT"_s));
    EXPECT_FALSE(IsSafeInterfaceFileName(u"6\\1.TXT"_s));
    EXPECT_TRUE(IsSafeInterfaceFileName(u"60001T25JK3.TXT"_s));
}

} // namespace
