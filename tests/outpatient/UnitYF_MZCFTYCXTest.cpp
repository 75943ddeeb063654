// Cancel of a completed outpatient return: the procedure's operation 2 and the window around it.

#include "ReturnReviewFixture.h"
#include "uReturnReview.h"

namespace {

class ReturnCancelTest : public ReturnReviewSuite
{
protected:
    QString State(const QString& no) const
    {
        return testDb->Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :R"_sql, {{u"R"_s, no}});
    }
    QString SourceReturned(const QString& returnNo) const
    {
        return testDb->Scalar(u"select to_char(m.ZCXSL0, 'fm990') from YF_MZCFMX m join YF_MZCF00 c "
                              "on c.BCCFH0 = m.CFLSH0 where c.CFLSH0 = :R"_sql,
            {{u"R"_s, returnNo}});
    }
    QString Stock() const
    {
        return testDb->Scalar(u"select to_char(YKKCSL, 'fm99990') from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql);
    }
};

TEST_F(ReturnCancelTest, CompletedReturnIsTakenBackAndCommitted)
{
    const QString r = Return(u"5"_s);
    const int stockBefore = Stock().toInt();
    PendingMark(r);
    EXPECT_TRUE(CancelCompletedReturn(r));
    EXPECT_EQ(State(r), u"3"_s);
    EXPECT_EQ(SourceReturned(r), u"0"_s);
    EXPECT_EQ(Stock().toInt(), stockBefore - 24);
    EXPECT_TRUE(MarkCommitted(r));
    EXPECT_EQ(testDb->Scalar(u"select to_char(TYCXR0, 'fm9999') from YF_MZCF00 where CFLSH0 = :R"_sql, {{u"R"_s, r}}),
        u"1001"_s);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(ReturnCancelTest, RefusalIsShownOnTwoLinesAndRolledBack)
{
    struct Case
    {
        const char* name;
        QString state;
        double stock; // of drug 1001 before the cancel, -1 as it stands
        QString message;
    };
    const Case cases[] = {
        {"waiting return", u"0"_s, -1, u"处方%1不是已完成的退药处方,不能撤消!"_s},
        {"stock gone", u"5"_s, 10, u"阿莫西林胶囊库存不足,不能撤消退药!"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        const QString r = Return(c.state);
        const QString stock = Stock();
        if (c.stock >= 0)
            testDb->Exec(u"update YF_YPKCXX set YKKCSL = :N where YFBMBH = 401 and YPNM00 = 1001"_sql, {{u"N"_s, c.stock}});
        PendingMark(r);
        EXPECT_FALSE(CancelCompletedReturn(r));
        ASSERT_EQ(prompter.Log().size(), 1u);
        EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
        EXPECT_EQ(prompter.Log()[0].request.text, u"门诊处方退药撤消操作失败！\r\n"_s + c.message.arg(r));
        EXPECT_TRUE(prompter.Log()[0].request.detail.startsWith(u"SP_YF_MZCF00_FYTY:"_s));
        EXPECT_EQ(State(r), c.state);
        EXPECT_FALSE(MarkCommitted(r));
        EXPECT_TRUE(SessionValue(u"select BZ0000 from YF_MZCF00 where CFLSH0 = :R"_sql, {{u"R"_s, r}}).isEmpty());
        testDb->Exec(u"update YF_YPKCXX set YKKCSL = :N where YFBMBH = 401 and YPNM00 = 1001"_sql, {{u"N"_s, stock}});
    }
}

TEST_F(ReturnCancelTest, OnlyPrescriptionsThatAreNoReturnAreRefused)
{
    // Lines of a prescription without a source that add up to 0.
    testDb->Exec(u"insert into YF_MZCF00 (CFLSH0, YFBMBH, BRID00, CFZT00, CFZJE0) values ('8899000001', 401, 50002, '5', 0)"_sql);
    testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPZSL0) values (889901, '8899000001', 1001, 1), "
                 "(889902, '8899000001', 1001, -1)"_sql);
    const QString r = Return(u"5"_s);
    struct Case
    {
        QString no, source;
        bool refused;
    };
    const Case cases[] = {
        {u"8899000001"_s, {}, true},
        {u"8899000001"_s, u"0000000003"_s, false},
        {r, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.no.toStdString() + "/" + c.source.toStdString());
        prompter.Reset();
        EXPECT_EQ(RefuseNonReturnPrescription(c.no, c.source), c.refused);
        EXPECT_EQ(Shown(), c.refused ? QStringList {u"此处方非冲销处方,请到退药开单处开单!"_s} : QStringList {});
    }
}

} // namespace
