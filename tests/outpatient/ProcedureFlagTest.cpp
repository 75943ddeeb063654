// A procedure's success flag read as each caller's rule has it: the cancel of a completed return fails only
// on "0" and commits any other answer.

#include "ReturnReviewFixture.h"
#include "uReturnReview.h"

namespace {

class ProcedureFlagTest : public ReturnReviewSuite
{
};

TEST_F(ProcedureFlagTest, TheReturnCancelFailsOnlyOnAZeroFlag)
{
    // The cancel as a procedure that answers "2" where it did its work.
    testDb->Exec(u"alter procedure SP_YF_MZCF00_FYTY(numeric, varchar, numeric, numeric, numeric, numeric, varchar, "
                 "varchar, numeric, numeric, varchar, numeric, varchar, varchar) rename to t45_fyty_done;"
                 "create procedure SP_YF_MZCF00_FYTY(POPFLAG numeric, PCFLSH0 varchar, PFYR000 numeric, "
                 "PFHR000 numeric, PPFR000 numeric, PFLAG00 numeric, PFYRQ00 varchar, PFYSJ00 varchar, "
                 "PCZY000 numeric, PCZYKS0 numeric, PCOMMIT varchar, INOUT PZXCGBZ numeric default null, "
                 "INOUT PTSXX00 varchar default null, INOUT PXXXX00 varchar default null) language plpgsql as $$ "
                 "begin "
                 "  call t45_fyty_done(POPFLAG, PCFLSH0, PFYR000, PFHR000, PPFR000, PFLAG00, PFYRQ00, PFYSJ00, "
                 "                     PCZY000, PCZYKS0, PCOMMIT, PZXCGBZ, PTSXX00, PXXXX00); "
                 "  if PZXCGBZ = 1 then PZXCGBZ := 2; end if; "
                 "end $$"_sql);
    struct Case
    {
        const char* name;
        QString state; // of the return before the cancel
        TReturnCancel answer;
        QString stateAfter;
    };
    const Case cases[] = {
        {"answered 2: done and committed", u"5"_s, TReturnCancel::Done, u"3"_s},
        {"answered 0: refused and rolled back", u"0"_s, TReturnCancel::Refused, u"0"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        const QString r = Return(c.state);
        PendingMark(r);

        EXPECT_EQ(CancelCompletedReturn(r), c.answer);

        EXPECT_EQ(State(r), c.stateAfter);
        EXPECT_EQ(MarkCommitted(r), c.answer == TReturnCancel::Done);
        EXPECT_FALSE(connection->InTransaction());
    }
}

} // namespace
