// The demo hospital as it is loaded: every document whose state says it booked has the ledger rows of its
// booking, and every line that names a drug carries what its window shows of it.

#include "Books.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

class DemoAsLoaded : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { db = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    static inline TestDatabase* db = nullptr;
};

TEST_F(DemoAsLoaded, EveryBookedDocumentHoldsItsLedgerRows)
{
    // Judged as one booking since the first ledger row: a document confirmed without its ledger, or a give-back
    // of a loan that never left, is named. The mark holds the money as it stands, so the rules of balances and
    // refunds, which ask what money moved, are not asked here.
    Books books(*db);
    books.MarkBeforeTheLedger();
    static const QStringList moneyRules {u"a balance moves only with its record"_s,
        u"an account rises only by what a return or a cancelled fee brought back"_s,
        u"a refund is at most what came back"_s, u"a cancelled fee gives back what it was charged"_s,
        u"a fee's refund gives back what it charged"_s};
    // The ward's collection slips of db/demo/616 are still written as a run had booked them, before the ledger:
    // their booking is the ward oral run's over their requests, which the demo does not make yet.
    static const QStringList handWritten {u"0000008901"_s, u"0000008902"_s, u"0000008903"_s, u"0000008904"_s};
    QStringList breaches;
    for (const QString& breach : books.Breaches()) {
        const bool money = std::any_of(
            moneyRules.cbegin(), moneyRules.cend(), [&](const QString& rule) { return breach.startsWith(rule); });
        const bool slip = std::any_of(handWritten.cbegin(), handWritten.cend(),
            [&](const QString& no) { return breach.contains(u"stock-out "_s + no + u' '); });
        if (!money && !slip)
            breaches << breach;
    }
    EXPECT_TRUE(breaches.isEmpty()) << breaches.join(u'\n').toStdString();
}

TEST_F(DemoAsLoaded, EveryLineOfADrugCarriesItsNameAndUnit)
{
    // Each table of lines or templates that names a drug (YPNM00) beside its name, and the unit columns it has.
    const QString missing = db->Scalar(u"select string_agg(hit, E'\\n' order by hit) from ("
                                       " select c.table_name || '.' || u.column_name hit"
                                       "   from information_schema.columns c"
                                       "   join information_schema.columns n on n.table_schema = c.table_schema"
                                       "    and n.table_name = c.table_name and n.column_name = 'ypnm00'"
                                       "   join information_schema.tables t on t.table_schema = c.table_schema"
                                       "    and t.table_name = c.table_name and t.table_type = 'BASE TABLE'"
                                       "   join information_schema.columns u on u.table_schema = c.table_schema"
                                       "    and u.table_name = c.table_name"
                                       "    and u.column_name in ('ypmc00', 'ypdw00', 'ckdw00', 'rkdw00', 'qldw00',"
                                       "                          'dw0000', 'cfdw00')"
                                       "  where c.table_schema = 'public' and c.column_name = 'ypmc00'"
                                       "    and xpath_exists('/row/c[text() > 0]', query_to_xml(format("
                                       "      'select count(*) c from %I x where %I is null"
                                       "        and exists (select 1 from BM_YD0000 d where d.YPNM00 = x.YPNM00)',"
                                       "      c.table_name, u.column_name), false, true, ''))) h"_sql);
    EXPECT_TRUE(missing.isEmpty()) << "lines without what their window shows:\n" << missing.toStdString();
}

} // namespace
