// The status of ward 301's request lines 7001 and 7002 written without a window.

#include "WardSuite.h"

#include "uWardRequestLines.h"

namespace {

// Both lines are put back to status '0' before a case and read back as one text in number order,
// so '2,4' means 7001 holds 2 and 7002 holds 4.
class WardRequestLinesTest : public WardSuite
{
protected:
    void SetUp() override
    {
        WardSuite::SetUp();
        testDb->Exec(u"update YF_YZYPSQ set THBZ00 = '0' where YPQLPC in (7001, 7002)"_sql);
    }
    QString Statuses() const
    {
        return Value(u"select string_agg(THBZ00, ',' order by YPQLPC) from YF_YZYPSQ where YPQLPC in (7001, 7002)"_sql);
    }
};

// In the second case 7001 could be updated but 987654321 matches no row, so the save throws. The
// expected '0,0' proves that 7001 was undone too.
TEST_F(WardRequestLinesTest, StatusesAreCommittedTogetherOrNotAtAll)
{
    const struct
    {
        const char* name;
        QList<TLineStatus> lines;
        bool refused;
        QString statuses;
    } cases[] = {
        {"both lines", {{7001, u"2"_s}, {7002, u"4"_s}}, false, u"2,4"_s},
        {"a line that is gone", {{7001, u"2"_s}, {987654321, u"1"_s}}, true, u"0,0"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testDb->Exec(u"update YF_YZYPSQ set THBZ00 = '0' where YPQLPC in (7001, 7002)"_sql);
        bool refused = false;
        try {
            SaveRequestLineStatuses(c.lines);
        } catch (const DbError& e) {
            refused = true;
            EXPECT_EQ(e.Message(), u"Update failed"_s);
        }
        EXPECT_EQ(refused, c.refused);
        // A refused save must close its transaction as well.
        EXPECT_FALSE(HisDatabase()->InTransaction());
        EXPECT_EQ(Statuses(), c.statuses);
    }
}

} // namespace
