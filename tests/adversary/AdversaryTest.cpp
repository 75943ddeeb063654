// The adversary over each routine that moves stock or money: RapidCheck's RC_PARAMS (seed, max_success) set
// the run; ctest runs a short one with a fixed seed, scripts/adversary (YF_ADVERSARY_PARAMS) as long as one likes.

#include "Adversary.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

namespace adversary {

// A routine shown by its name in the test's output.
void PrintTo(const Routine& routine, std::ostream* os)
{
    *os << routine.name.toStdString();
}

} // namespace adversary

namespace {

class Adversary : public ::testing::TestWithParam<adversary::Routine>
{
protected:
    static void SetUpTestSuite() { adversary::TakeLongRunSettings(); }
};

TEST_P(Adversary, TamperedRowsBookNothingTheHonestRoadDoesNot)
{
    // Each routine books from its own fixture: a copy of its own, so one routine's fixture is not another's.
    TestDatabase own;
    const QStringList failures = adversary::Attack(own, GetParam());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u"\n\n"_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Routines, Adversary, ::testing::ValuesIn(adversary::Routines()),
    [](const ::testing::TestParamInfo<adversary::Routine>& p) { return p.param.name.toStdString(); });

} // namespace
