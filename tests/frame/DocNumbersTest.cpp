/*
 * Checks the drawing and completing of ten-digit document numbers against a real database.
 * NextDocumentNo and ExpandDocumentNo run on the fixture's connection, while testDb prepares and
 * inspects rows and sequences beside it. The sequences outlive a test, so the checks compare a
 * number with one drawn just before, or first set the sequence to a known place and put it back
 * afterwards. Transactions matter throughout: several tests end with an explicit ROLLBACK or
 * COMMIT so that the next one starts on an idle session.
 */
#include "Refusal.h"
#include "SharedComponentsSuite.h"

#include <QSet>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using DocNumbers = SharedComponentsForm;

TEST_F(DocNumbers, EveryKindDrawsIncreasingNumbers)
{
    for (const QString& kind :
        {u"MZYF_MZCFH"_s, u"ZYYF_ZYCFH"_s, u"YFYPRKDH"_s, u"YF_CKDH00"_s, u"YKRKDH"_s, u"YKYPQLDH"_s, u"YKYPTJDH"_s}) {
        SCOPED_TRACE(kind.toStdString());
        const QString first = NextDocumentNo(kind, u"9901"_s);
        // Leaves out the second argument, so the short form must continue the same series as the
        // full one.
        const QString second = NextDocumentNo(kind);
        EXPECT_EQ(first.size(), 10);
        // Ten digits padded with zeros sort the same as text and as numbers: "0000000009" comes
        // before "0000000010" both ways.
        EXPECT_LT(first, second);
        EXPECT_LT(first.toLongLong(), second.toLongLong());
    }
    // The function also answers inside a statement with the kind alone.
    Query direct(u"select SF_YK_GETLSH('YF_CKDH00') CKDH00 from dual"_sql);
    direct.Open();
    EXPECT_EQ(direct.FieldByName(u"CKDH00"_s).AsString().size(), 10);
}

TEST_F(DocNumbers, TypedShortNumbersAreCompletedForEveryKind)
{
    for (const QString& kind : {u"MZYF_MZCFH"_s, u"MZYF_MZCFH_CX"_s, u"ZYYF_ZYCFH"_s, u"ZYYF_ZYCFH_CX"_s, u"YFYPRKDH"_s,
             u"YFYPRKDH_CX"_s, u"YF_YPCKDH"_s, u"YF_YPCKDH_CX"_s, u"YKRKDH"_s, u"YKYPQLDH"_s}) {
        SCOPED_TRACE(kind.toStdString());
        // The blanks are trimmed before padding; a number that already has ten digits comes back
        // unchanged.
        EXPECT_EQ(ExpandDocumentNo(kind, u" 123 "_s), u"0000000123"_s);
        EXPECT_EQ(ExpandDocumentNo(kind, u"0000000456"_s), u"0000000456"_s);
    }
    // Text that is no number is handed back as typed instead of being padded.
    EXPECT_EQ(ExpandDocumentNo(u"YKRKDH"_s, u"A-7"_s), u"A-7"_s);
}

TEST_F(DocNumbers, ANumberCallEndsOnlyTheTransactionItBegan)
{
    NextDocumentNo(u"YFYPRKDH"_s);
    ExpandDocumentNo(u"YFYPRKDH"_s, u"12"_s);
    EXPECT_FALSE(connection->InTransaction()) << "typing a number holds the session in no transaction";

    // The window's own open work stays open, and is not lost by a draw in the middle of it.
    connection->Execute(u"insert into XT_CDJCRZ (LSH000) values (-5)"_sql);
    NextDocumentNo(u"YFYPRKDH"_s);
    ExpandDocumentNo(u"YFYPRKDH"_s, u"12"_s);
    EXPECT_TRUE(connection->InTransaction());
    // Read before the rollback: a draw that rolled back would give 0 here, and one that committed
    // would have failed the InTransaction check above.
    Query mine(u"select count(*) from XT_CDJCRZ where LSH000 = -5"_sql);
    mine.Open();
    EXPECT_EQ(mine.Fields(0).AsString(), u"1"_s);
    connection->Execute(u"ROLLBACK"_sql);

    // A draw that opens a write block is kept with it.
    {
        Transaction tx;
        EXPECT_EQ(NextDocumentNo(u"YFYPRKDH"_s).size(), 10);
        connection->Execute(u"insert into XT_CDJCRZ (LSH000) values (-6)"_sql);
        tx.Commit();
    }
    // This row was committed, so unlike the -5 row no rollback removes it and it has to be deleted
    // by hand.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from XT_CDJCRZ where LSH000 = -6"_sql), u"1"_s);
    testDb->Exec(u"delete from XT_CDJCRZ where LSH000 = -6"_sql);
}

TEST_F(DocNumbers, AnUnknownKindFailsWithAClearMessage)
{
    try {
        NextDocumentNo(u"NOSUCHKIND"_s);
        ADD_FAILURE() << "a number was drawn";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Message(), u"SF_YK_GETLSH:未定义的单据号类型NOSUCHKIND!*"_s);
    }
    // Ends whatever transaction the refused statement left, so the next test does not inherit an
    // aborted one.
    connection->Execute(u"ROLLBACK"_sql);
}

struct LastNumberCase
{
    // Becomes the end of the test's name, where googletest accepts letters, digits and
    // underscores.
    const char* name;
    bool lastNumberHeld; // a document entered by hand already holds 9999999999
};

// Runs a sequence to its end and puts it back. The two saved values are read while the fixture is
// constructed, which is before SetUp and the test body can move the sequence.
class DocNumbersAtTheEnd : public SharedComponentsForm, public ::testing::WithParamInterface<LastNumberCase>
{
protected:
    void TearDown() override
    {
        testDb->Exec(u"delete from YK_YPTJ00 where YPTJPC = '9999999999'"_sql);
        // Both values are needed: with last_value 5, is_called false makes the next number 5, and
        // true makes it 6.
        testDb->Exec(u"select setval('sq_yk_yptj00_yptjpc', :AT, :CALLED)"_sql,
            {{u"AT"_s, restartAt}, {u"CALLED"_s, restartCalled}});
        SharedComponentsForm::TearDown();
    }
    const QString restartAt = testDb->Scalar(u"select last_value from sq_yk_yptj00_yptjpc"_sql);
    const QString restartCalled = testDb->Scalar(u"select is_called from sq_yk_yptj00_yptjpc"_sql);
};

TEST_P(DocNumbersAtTheEnd, AKindThatRanOutFailsWithItsMessageAndNeverRepeatsANumber)
{
    // Two-argument setval marks the value as used, so the next number is 9999999999, the last that
    // fits ten digits.
    testDb->Exec(u"select setval('sq_yk_yptj00_yptjpc', 9999999998)"_sql);
    // With the last number held, the first draw must pass over it and already finds nothing;
    // otherwise one draw succeeds and the next ones fail.
    if (GetParam().lastNumberHeld)
        testDb->Exec(u"insert into YK_YPTJ00 (YPTJPC) values ('9999999999')"_sql);
    else
        EXPECT_EQ(NextDocumentNo(u"YKYPTJDH"_s), u"9999999999"_s);

    // Every later draw fails the same way: the sequence has gone past the last number.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // No rollback stands between the attempts, so the second also shows that a refused draw
        // leaves the session able to give the same message.
        SCOPED_TRACE(attempt);
        try {
            const QString drawn = NextDocumentNo(u"YKYPTJDH"_s);
            ADD_FAILURE() << "drawn: " << drawn.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.ErrorKind(), DbError::Kind::Statement);
            // P0001 is PostgreSQL's code for an exception raised by a function. The text compared
            // here stops at "!", so the "!*" ending is checked on the raw message.
            EXPECT_EQ(CodedRefusal(e), u"P0001 单据号类型YKYPTJDH的单据号已用完,请与系统管理员联系!"_s);
            EXPECT_TRUE(e.Message().endsWith(u"!*"_s));
        }
    }
    connection->Execute(u"ROLLBACK"_sql);
}

INSTANTIATE_TEST_SUITE_P(LastNumber, DocNumbersAtTheEnd,
    ::testing::Values(LastNumberCase {"free", false}, LastNumberCase {"held", true}),
    [](const ::testing::TestParamInfo<LastNumberCase>& param) { return std::string(param.param.name); });

TEST_F(DocNumbers, NumbersAreNeverReusedAfterRollbackOrByExistingDocuments)
{
    const qint64 first = NextDocumentNo(u"YFYPRKDH"_s).toLongLong();
    connection->Execute(u"ROLLBACK"_sql);
    const qint64 afterRollback = NextDocumentNo(u"YFYPRKDH"_s).toLongLong();
    // A PostgreSQL sequence does not go back on rollback, so a gap is accepted and a repeat is
    // not.
    EXPECT_GT(afterRollback, first);
    connection->Execute(u"COMMIT"_sql);

    // Documents already holding the next two numbers (entered by hand) are passed over.
    for (qint64 n : {afterRollback + 1, afterRollback + 2})
        testDb->Exec(u"insert into YF_YPRKD0 (RKDH00, YFBMBH) values (:RKDH00, 9901)"_sql,
            {{u"RKDH00"_s, u"%1"_s.arg(n, 10, 10, QChar(u'0'))}});
    // If afterRollback is 41, the rows hold 0000000042 and 0000000043, and the draw must give 44.
    EXPECT_EQ(NextDocumentNo(u"YFYPRKDH"_s).toLongLong(), afterRollback + 3);
    connection->Execute(u"COMMIT"_sql);
}

TEST_F(DocNumbers, TwoWorkstationsDrawingAtOnceNeverShareANumber)
{
    constexpr int perStation = 100;
    // One connection per thread, so the draws compete as two separate database sessions.
    std::unique_ptr<Database> stations[2] = {testDb->Connect(), testDb->Connect()};
    QStringList drawn[2];
    // An exception leaving a thread would end the whole program, so its text is kept here and
    // checked after the join.
    std::string failure[2];
    std::atomic<int> ready {0};
    auto draw = [&](int station) {
        try {
            StoredProc getNumber(u"SF_YK_GETLSH"_s, stations[station].get());
            getNumber.Prepare();
            ++ready;
            // Holds each thread until both are prepared, so that the draws overlap instead of
            // running one after the other.
            while (ready.load() < 2) { }
            // Both keep their transaction open while drawing, as a document save does.
            for (int i = 0; i < perStation; ++i) {
                getNumber.ParamByName(u"P_LSH"_s).SetAsString(u"YF_CKDH00"_s);
                getNumber.ExecProc();
                drawn[station] << getNumber.ParamByName(u"Result"_s).AsString();
            }
            stations[station]->Execute(u"COMMIT"_sql);
        } catch (const std::exception& e) {
            failure[station] = e.what();
            // Counted on failure too, or the other station would wait forever. A failure after the
            // first count makes 3, which still ends the wait.
            ++ready;
        }
    };
    std::thread first(draw, 0), second(draw, 1);
    first.join();
    second.join();
    ASSERT_EQ(failure[0], "");
    ASSERT_EQ(failure[1], "");

    QSet<QString> distinct;
    for (const QStringList& numbers : drawn) {
        ASSERT_EQ(numbers.size(), perStation);
        for (int i = 1; i < numbers.size(); ++i)
            EXPECT_LT(numbers[i - 1], numbers[i]);
        for (const QString& n : numbers)
            distinct.insert(n);
    }
    // Each list holds 100 numbers, so a single shared one would bring the set below 200.
    EXPECT_EQ(distinct.size(), 2 * perStation);
}

} // namespace
