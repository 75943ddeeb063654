// The one-card refund of a reviewed return: one balance query, a refund per card account of the return's
// own charge document, and the charge desk's record when the card library cannot give the money back.

#include "ReturnReviewFixture.h"
#include "uPrepaidRefund.h"

namespace {

class PrepaidRefundTest : public ReturnReviewSuite
{
protected:
    // The refund of the return as the review runs it: recorded as asked (committed), then paid in the
    // review's block, where a write of the review waits uncommitted.
    bool Pay(const QString& returnNo)
    {
        TReturnCardRefund refund(returnNo);
        EXPECT_TRUE(refund.RecordAsked());
        TRefundWork work;
        PendingMark(returnNo);
        return refund.Pay(work);
    }
    // The refund records of the return: "document/account/amount/state".
    QString Asked(const QString& returnNo) const
    {
        return testDb->Scalar(u"select string_agg(DJH000 || '/' || YKTID0 || '/' || to_char(JE0000, 'fm990.00') || '/' "
                              "|| ZT0000, ',' order by DJH000, YKTID0) from YF_MZTYTF where CFLSH0 = :R"_sql,
            {{u"R"_s, returnNo}});
    }
};

TEST_F(PrepaidRefundTest, EachCardAccountOfTheOwnDocumentIsRefundedAfterOneBalanceQueryAndCommitted)
{
    // Two card accounts on the return's document; the extra-fee document is no drug's money.
    const QString r = Return(u"0"_s, {{u"D"_s, u"YKT-1"_s, -20}, {u"D"_s, u"YKT-2"_s, -3}, {u"F"_s, u"YKT-1"_s, -5}});
    EXPECT_TRUE(Pay(r));
    EXPECT_EQ(
        CardCalls(), (QStringList {u"His_mst_querydefaultbalanc"_s, u"His_mst_payreturn"_s, u"His_mst_payreturn"_s}));
    const QList<QJsonObject> calls = Calls(u"HisQrnYkt"_s);
    EXPECT_EQ(calls[1][u"amount"_s].toDouble(), 20.0);
    EXPECT_EQ(calls[2][u"amount"_s].toDouble(), 3.0);
    for (const QJsonObject& call : calls) {
        EXPECT_EQ(call[u"patientId"_s].toDouble(), 50002.0);
        EXPECT_EQ(call[u"operatorNo"_s].toDouble(), 1001.0);
    }
    EXPECT_EQ(calls[1][u"text"_s].toString(), u"YKT-1"_s);
    EXPECT_EQ(calls[2][u"text"_s].toString(), u"YKT-2"_s);
    EXPECT_TRUE(MarkCommitted(r));
    EXPECT_EQ(Asked(r), QString(u"D%1/YKT-1/20.00/1,D%1/YKT-2/3.00/1"_s.arg(r)));
    EXPECT_TRUE(Recorded(r).isEmpty());
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(PrepaidRefundTest, ARefundAskedForBeforeIsNotRecordedAgain)
{
    const QString r = Return(u"0"_s, {{u"D"_s, u"YKT-1"_s, -20}});
    {
        TReturnCardRefund refund(r);
        ASSERT_TRUE(refund.RecordAsked());
    }
    // Committed at once: another workstation sees the refund asked for.
    EXPECT_EQ(Asked(r), QString(u"D%1/YKT-1/20.00/0"_s.arg(r)));
    TReturnCardRefund again(r);
    EXPECT_FALSE(again.RecordAsked());
    EXPECT_EQ(Asked(r), QString(u"D%1/YKT-1/20.00/0"_s.arg(r)));
    EXPECT_TRUE(CardCalls().isEmpty());
}

TEST_F(PrepaidRefundTest, CardPartsTheLibraryCannotGiveBackGoToTheChargeDesk)
{
    struct Case
    {
        const char* name;
        QJsonObject scenario;
        QString dllmap; // the prepaid library's file, empty for the stand-in
        QStringList calls;
        QStringList shown;
        QString detail {}; // of the first box shown
    };
    const QString missing = u"未找到HisQrnYkt.dll请拷贝该文件到应用程序目录下！"_s;
    const Case cases[] = {
        {"refund refused",
            {{u"balances"_s, QJsonObject {{u"50002"_s, 10.0}}},
                {u"refuse"_s,
                    QJsonObject {{u"code"_s, 9}, {u"message"_s, u"账户冻结"_s}, {u"detail"_s, u"卡已挂失"_s},
                        {u"functions"_s, QJsonArray {u"His_mst_payreturn"_s}}}}},
            {}, {u"His_mst_querydefaultbalanc"_s, u"His_mst_payreturn"_s, u"His_mst_payreturn"_s},
            {u"账户冻结"_s, u"账户冻结"_s}, u"卡已挂失"_s},
        {"marker below 0", {{u"balances"_s, QJsonObject {{u"50002"_s, 10.0}}}, {u"second"_s, -1}}, {},
            {u"His_mst_querydefaultbalanc"_s}, {}},
        {"no card account", {{u"balances"_s, QJsonObject {}}}, {}, {u"His_mst_querydefaultbalanc"_s}, {}},
        {"no library", {}, u"libNoYkt.so"_s, {}, {missing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        QFile::remove(folder.filePath(u"HisQrnYkt.calls.jsonl"_s));
        Scenario(u"HisQrnYkt"_s, c.scenario);
        Setting(u"DLLMAP"_s, u"HisQrnYkt.dll"_s, c.dllmap.isEmpty() ? u"libHisQrnYkt.so"_s : c.dllmap);
        LoadSettings();
        const QString r = Return(u"0"_s, {{u"D"_s, u"YKT-1"_s, -20}, {u"D"_s, u"YKT-2"_s, -5}});
        EXPECT_TRUE(Pay(r));
        EXPECT_EQ(CardCalls(), c.calls);
        EXPECT_EQ(Shown(), c.shown);
        if (!prompter.Log().empty()) {
            EXPECT_EQ(prompter.Log().front().request.detail, c.detail);
        }
        // The charge desk's record is the document's: both card parts.
        EXPECT_EQ(Recorded(r), QString(u"D"_s + r + u"=25.00"_s));
        EXPECT_EQ(Asked(r), QString(u"D%1/YKT-1/20.00/2,D%1/YKT-2/5.00/2"_s.arg(r)));
        EXPECT_TRUE(MarkCommitted(r));
    }
}

TEST_F(PrepaidRefundTest, RefusedRecordIsShownAndRolledBack)
{
    // A document whose card part is a payment, not a return: nothing to give back.
    Setting(u"DLLMAP"_s, u"HisQrnYkt.dll"_s, u"libNoYkt.so"_s);
    LoadSettings();
    const QString r = Return(u"0"_s, {{u"D"_s, u"YKT-1"_s, 8}});
    EXPECT_FALSE(Pay(r));
    ASSERT_EQ(prompter.Log().size(), 2u);
    const auto& refusal = prompter.Log()[1].request;
    EXPECT_EQ(refusal.kind, PromptKind::Error);
    EXPECT_EQ(refusal.text, QString(u"单据D"_s + r + u"没有可退的一卡通金额,不能登记退费!"_s));
    EXPECT_EQ(refusal.detail, u"SP_SF_YBJSFHMST:一卡通金额=8.00"_s);
    EXPECT_FALSE(MarkCommitted(r));
    EXPECT_TRUE(SessionValue(u"select BZ0000 from YF_MZCF00 where CFLSH0 = :R"_sql, {{u"R"_s, r}}).isEmpty());
    EXPECT_TRUE(Recorded(r).isEmpty());
}

TEST_F(PrepaidRefundTest, ReturnWithoutCardPartCallsNothing)
{
    const QString r = Return();
    TReturnCardRefund refund(r);
    EXPECT_FALSE(refund.HasCardParts());
    EXPECT_TRUE(refund.RecordAsked());
    TRefundWork work;
    EXPECT_TRUE(refund.Pay(work));
    work.Commit(u"Commit"_sql);
    EXPECT_TRUE(Asked(r).isEmpty());
    EXPECT_TRUE(CardCalls().isEmpty());
    EXPECT_TRUE(Shown().isEmpty());
}

} // namespace
