// Prepaid card payment through the prepaid library and the city card's balance download through the
// unified prepayment platform.

#include "GatewaySuite.h"
#include "uKVBPTJKManager.h"

using namespace Qt::StringLiterals;

namespace {

// Checks payments from two database sessions. PendingWrite changes a row on connection, the
// module's session, and CommittedMark reads the same row through testDb, so the mark becomes
// visible there just when the module's session has committed. Patient 50001 starts with a balance
// of 100 and a second amount of 7.5; a patient without an entry, such as 50002, has no card.
class PrepaidCardTest : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        Scenario(u"HisQrnYkt"_s, {{u"balances"_s, QJsonObject {{u"50001"_s, 100.0}}}, {u"second"_s, 7.5}});
    }
    // A write of the module not yet committed, as a dispensing run leaves it before paying.
    void PendingWrite(const QString& mark)
    {
        // Left without a commit on purpose: whether the mark survives shows what the payment did
        // with the transaction.
        connection->Execute(u"update YF_MZCF00 set BZ0000 = :BZ where CFLSH0 = '0000000001'"_sql, {{u"BZ"_s, mark}});
    }
    QString CommittedMark() const
    {
        return testDb->Scalar(u"select BZ0000 from YF_MZCF00 where CFLSH0 = '0000000001'"_sql);
    }
};

TEST_F(PrepaidCardTest, MissingLibraryIsToldAndNothingIsCalled)
{
    Setting(u"DLLMAP"_s, u"HisQrnYkt.dll"_s, u"libNoYkt.so"_s);
    LoadSettings();
    const QString text = u"未找到HisQrnYkt.dll请拷贝该文件到应用程序目录下！"_s;
    // The balance is a plain amount with no room for an error code, so a missing library gives 0;
    // the other three calls report -1 in Result.
    EXPECT_EQ(PrepaidCardBalance(50001), 0.0);
    EXPECT_EQ(QueryPrepaidCard(50001).Result, -1);
    EXPECT_EQ(PayDueFromPrepaidCard(50001, 10).Result, -1);
    EXPECT_EQ(RefundPrepaidCardPayment(50001, 10, u"A1"_s).Result, -1);
    EXPECT_EQ(Shown(), (QStringList {text, text, text, text}));
}

TEST_F(PrepaidCardTest, BalanceQueryAnswersBothAmountsWithTheCallPrefix)
{
    // Nine digits, the form in which the code is passed on unchanged as terminal.
    Setting(u"OTHER"_s, u"YKTZDBM"_s, u"350100123"_s);
    LoadSettings();
    EXPECT_EQ(PrepaidCardBalance(50001), 100.0);
    const pTransinf answer = QueryPrepaidCard(50001);
    EXPECT_EQ(answer.Result, 0);
    EXPECT_EQ(answer.Balance, 100.0);
    EXPECT_EQ(answer.SecondAmount, 7.5);
    // The last call is the one made by QueryPrepaidCard; the checks below cover the prefix sent
    // ahead of the patient.
    const QJsonObject call = Calls(u"HisQrnYkt"_s).constLast();
    EXPECT_EQ(call[u"function"_s].toString(), u"His_mst_querydefaultbalanc"_s);
    EXPECT_EQ(call[u"version"_s].toString(), u"9.0"_s);
    EXPECT_EQ(call[u"zero"_s].toString(), u"0"_s);
    EXPECT_EQ(call[u"terminal"_s].toString(), u"350100123"_s);
    EXPECT_EQ(call[u"flag"_s].toInt(), 0);
    EXPECT_TRUE(call[u"session"_s].toBool());
    EXPECT_EQ(call[u"operatorNo"_s].toDouble(), 1001.0);
    EXPECT_EQ(call[u"deptNo"_s].toDouble(), 401.0);
    EXPECT_EQ(call[u"patientId"_s].toDouble(), 50001.0);

    // A terminal code that is not nine digits is not sent as it stands.
    Setting(u"OTHER"_s, u"YKTZDBM"_s, u"12;drop"_s);
    LoadSettings();
    PrepaidCardBalance(50001);
    // The whole code is replaced by nine zeros; its digits 12 are not picked out and padded.
    EXPECT_EQ(Calls(u"HisQrnYkt"_s).constLast()[u"terminal"_s].toString(), u"000000000"_s);

    // No card: the library's code, a balance of 0, nothing shown.
    EXPECT_EQ(PrepaidCardBalance(50002), 0.0);
    EXPECT_EQ(QueryPrepaidCard(50002).Result, 2);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(PrepaidCardTest, PaymentCommitsTheModulesWorkOnlyWhenPaid)
{
    PendingWrite(u"PAID"_s);
    // The amount goes to the library rounded to two decimals: 30.004 is sent as 30.00, which
    // leaves 100 - 30 = 70.00 on the card.
    const pTransinf paid = PayDueFromPrepaidCard(50001, 30.004);
    EXPECT_EQ(paid.Result, 0);
    // The mark was written before the payment, so seeing it here means the successful payment
    // committed the earlier work along with its own.
    EXPECT_EQ(CommittedMark(), u"PAID"_s);
    EXPECT_EQ(Calls(u"HisQrnYkt"_s).constLast()[u"amount"_s].toDouble(), 30.0);
    EXPECT_EQ(GetDelimitedItem(ShortTextToString(paid.AnswerC), u","_s, 3, u"0"_s), u"70.00"_s);
    EXPECT_EQ(PrepaidCardBalance(50001), 70.0);

    // More than the balance: refused, shown with the library's two texts, nothing committed.
    PendingWrite(u"UNPAID"_s);
    // 80 exceeds the remaining 70, so the library's code 4 comes back unchanged.
    const pTransinf refused = PayDueFromPrepaidCard(50001, 80);
    EXPECT_EQ(refused.Result, 4);
    EXPECT_EQ(ShortTextToString(refused.AnswerB), u"余额不足"_s);
    // The count also shows that the successful payment above put up no dialog, and it guards the
    // [0] below.
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_EQ(prompter.Log()[0].request.text, u"余额不足"_s);
    EXPECT_EQ(prompter.Log()[0].request.detail, u"余额70.00,需付80.00"_s);
    // UNPAID is still pending on the module's session; the other session goes on seeing the
    // earlier mark.
    EXPECT_EQ(CommittedMark(), u"PAID"_s);
    // The refusal leaves the transaction to the caller, so the pending write is undone here.
    connection->Execute(u"ROLLBACK"_sql);
}

TEST_F(PrepaidCardTest, InsideAWriteBlockThePaymentIsKeptForTheBlockToCommit)
{
    {
        // While a block is open, a successful payment leaves the commit to it. The mark is checked
        // before and after block.Commit() to tell the two apart.
        Transaction block;
        PendingWrite(u"BLOCK"_s);
        EXPECT_EQ(PayDueFromPrepaidCard(50001, 10).Result, 0);
        EXPECT_TRUE(connection->InTransaction());
        EXPECT_NE(CommittedMark(), u"BLOCK"_s) << "the payment's commit is the block's to make";
        block.Commit();
    }
    EXPECT_EQ(CommittedMark(), u"BLOCK"_s);

    // Refused inside a block the caller then leaves uncommitted: nothing stays open or written.
    {
        // This block goes out of scope without Commit, which undoes the pending write and closes
        // the transaction.
        Transaction block;
        PendingWrite(u"REFUSED"_s);
        EXPECT_EQ(PayDueFromPrepaidCard(50001, 1000).Result, 4);
    }
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(CommittedMark(), u"BLOCK"_s);
}

TEST_F(PrepaidCardTest, RefundGoesBackToTheCardAndCommits)
{
    PendingWrite(u"REFUND"_s);
    // The third argument reaches the library as text, and 12.5 goes back on the card: 100 + 12.5 =
    // 112.5.
    EXPECT_EQ(RefundPrepaidCardPayment(50001, 12.5, u"YKT-9"_s).Result, 0);
    EXPECT_EQ(CommittedMark(), u"REFUND"_s);
    const QJsonObject call = Calls(u"HisQrnYkt"_s).constLast();
    EXPECT_EQ(call[u"function"_s].toString(), u"His_mst_payreturn"_s);
    EXPECT_EQ(call[u"text"_s].toString(), u"YKT-9"_s);
    EXPECT_EQ(PrepaidCardBalance(50001), 112.5);

    // From here on the library refuses with code 9. Its message becomes the dialog's text and its
    // detail the dialog's detail.
    Scenario(u"HisQrnYkt"_s,
        {{u"refuse"_s, QJsonObject {{u"code"_s, 9}, {u"message"_s, u"账户冻结"_s}, {u"detail"_s, u"卡已挂失"_s}}}});
    PendingWrite(u"NOREFUND"_s);
    EXPECT_EQ(RefundPrepaidCardPayment(50001, 1, u"YKT-9"_s).Result, 9);
    // A refused refund commits nothing, so the mark of the successful one stays.
    EXPECT_EQ(CommittedMark(), u"REFUND"_s);
    EXPECT_EQ(prompter.Log().back().request.text, u"账户冻结"_s);
    EXPECT_EQ(prompter.Log().back().request.detail, u"卡已挂失"_s);
    connection->Execute(u"ROLLBACK"_sql);
}

// Runs balance downloads against a scripted platform library. The dictionary entries written in
// SetUp open the platform and switch the limit check off; a test picks the return code with
// Platform, calls DownloadBalance and compares the result, the dialogs and the number of library
// calls.
class CityCardPlatformTest : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        Dict(u"澄岭预交金统一平台"_s, u"Open_MZ"_s, u"Y"_s);
        Dict(u"澄岭预交金统一平台"_s, u"SFQYSYXZJC"_s, u"0"_s);
    }
    void TearDown() override
    {
        ClearDict(u"澄岭预交金统一平台"_s);
        GatewaySuite::TearDown();
    }
    void Platform(const QString& code, const QString& message = {})
    {
        // Order and amount are the same whatever the code, so a failure is told by the code and
        // not by a missing amount.
        Scenario(u"HisQrnPayPublic"_s,
            {{u"code"_s, code}, {u"message"_s, message}, {u"order"_s, u"DD-1"_s}, {u"amount"_s, 50.0}});
    }
    // Built with the fixture, before SetUp writes its entries, and used on while
    // PlatformSwitchAndLimitCheck changes them. The switches therefore have to be read when a
    // download runs.
    TgtKVBPTJKManager manager {u"0"_s};
};

TEST_F(CityCardPlatformTest, PatientWithoutAnInsuredCardMakesNoCall)
{
    Platform(u"00"_s);
    // Both calls are refused before the library is reached; the last argument decides whether the
    // user is told.
    EXPECT_FALSE(manager.DownloadBalance(false, QString(), 50001, 0, false));
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_FALSE(manager.DownloadBalance(false, QString(), 50001, 0, true));
    EXPECT_EQ(Shown(), QStringList {u"非医保病人不能进行澜禾操作！"_s});
    EXPECT_TRUE(Calls(u"HisQrnPayPublic"_s).isEmpty());
}

TEST_F(CityCardPlatformTest, ReturnCodesAndTheirMessages)
{
    struct Case
    {
        QString code;
        bool ok;
        QStringList shown;
    };
    // The message is the same for all four codes: 07 shows it with the code, 98 and 11 fail
    // silently, and 00 succeeds without a dialog because the first argument is false.
    const Case cases[] = {
        {u"07"_s, false, {u"澜禾余额下载失败！接口返回信息：返回码=07 返回说明=账户不存在"_s}},
        {u"98"_s, false, {}},
        {u"11"_s, false, {}},
        {u"00"_s, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        prompter.Reset();
        Platform(c.code, u"账户不存在"_s);
        EXPECT_EQ(manager.DownloadBalance(false, QString(), 50002, 0, false), c.ok);
        EXPECT_EQ(Shown(), c.shown);
        // Clears whatever the download left open on the module's connection before the next code
        // is tried.
        connection->Execute(u"ROLLBACK"_sql);
    }
    const QJsonObject call = Calls(u"HisQrnPayPublic"_s).constLast();
    EXPECT_EQ(call[u"funcCode"_s].toDouble(), 1002.0);
    EXPECT_EQ(call[u"kind"_s].toString(), u"0"_s);
    EXPECT_EQ(call[u"flag"_s].toString(), u"Y"_s);
    EXPECT_EQ(call[u"version"_s].toString(), u"9.0"_s);
    EXPECT_EQ(call[u"operatorName"_s].toString(), u"张药师"_s);
    EXPECT_EQ(call[u"sizes"_s].toString(), u"255,255,255"_s);
}

TEST_F(CityCardPlatformTest, SuccessShowsTheDownloadedTopUp)
{
    Platform(u"00"_s);
    // With true as the first argument a success is announced together with the amount.
    EXPECT_TRUE(manager.DownloadBalance(true, QString(), 50002, 0, false));
    EXPECT_EQ(Shown(), QStringList {u"澜禾余额下载成功！下载金额：50"_s});
    EXPECT_EQ(manager.DownloadedAmount, 50.0);
    // The platform's top-up row is kept as it comes back: no transaction stays open on the connection.
    EXPECT_FALSE(connection->InTransaction());
    // Read through the other session, so the row is there because it was committed.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from VW_BM_KVBCZRZ where DDLSH0 = 'DD-1'"_sql), u"1"_s);
    // A committed row outlives any rollback, so it is deleted by hand.
    testDb->Exec(u"delete from BM_KVBCZRZ where DDLSH0 = 'DD-1'"_sql);
}

TEST_F(CityCardPlatformTest, PlatformSwitchAndLimitCheck)
{
    Platform(u"00"_s);
    // The counts are running totals: M makes the first call, N makes none and leaves it at 1, Y
    // brings it to 2.
    for (const auto& [open, calls] : {std::pair {u"M"_s, 1}, std::pair {u"N"_s, 1}, std::pair {u"Y"_s, 2}}) {
        Dict(u"澄岭预交金统一平台"_s, u"Open_MZ"_s, open);
        EXPECT_EQ(manager.DownloadBalance(false, QString(), 50002, 0, false), open != u"N"_s);
        EXPECT_EQ(Calls(u"HisQrnPayPublic"_s).size(), calls);
        connection->Execute(u"ROLLBACK"_sql);
    }
    prompter.Reset();
    // Turns the limit check on with a limit of 100. 150 is refused before the library is called;
    // 80 passes and makes the third call.
    Dict(u"澄岭预交金统一平台"_s, u"SFQYSYXZJC"_s, u"1|"_s);
    Dict(u"澄岭预交金统一平台"_s, u"ZGXE00"_s, u"100"_s);
    EXPECT_FALSE(manager.DownloadBalance(false, QString(), 50002, 150, true));
    EXPECT_EQ(Shown(), QStringList {u"超出单笔限额"_s});
    EXPECT_TRUE(manager.DownloadBalance(false, QString(), 50002, 80, true));
    EXPECT_EQ(Calls(u"HisQrnPayPublic"_s).size(), 3);
    connection->Execute(u"ROLLBACK"_sql);
}

TEST_F(CityCardPlatformTest, FrameMakesThePlatformManager)
{
    std::unique_ptr<TNeighbourService> made(NewNeighbourService(u"TgtKVBPTJKManager"_s, u"0"_s));
    auto* platform = dynamic_cast<TgtKVBPTJKManager*>(made.get());
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->Kind, u"0"_s);
    EXPECT_EQ(platform->EnabledFlag, u"Y"_s);
}

} // namespace
