// The navigator's four buttons move the data set it watches, and do nothing without an open one.

#include "DbSuite.h"
#include "uDBNavigator.h"

#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DBNavigatorTest : public DbSuite
{
};

TEST_F(DBNavigatorTest, ButtonsMoveTheRecordAndAClosedOrMissingDataSetIsLeftAlone)
{
    TDBNavigator nav(nullptr, u"DBNav"_s);
    nav.ButtonNext()->click(); // no data set yet
    Query query("select * from (values (1), (2), (3)) as t(N) order by N"_sql);
    nav.SetDataSet(&query);
    nav.ButtonLast()->click(); // closed
    EXPECT_FALSE(query.Active());
    query.Open();
    struct Step
    {
        QToolButton* button = nullptr;
        int recNo = 0;
    };
    const Step steps[] {{nav.ButtonLast(), 3}, {nav.ButtonPrior(), 2}, {nav.ButtonFirst(), 1}, {nav.ButtonPrior(), 1},
        {nav.ButtonNext(), 2}, {nav.ButtonNext(), 3}, {nav.ButtonNext(), 3}};
    for (const Step& step : steps) {
        step.button->click();
        EXPECT_EQ(query.RecNo(), step.recNo) << step.button->toolTip().toStdString();
    }
    EXPECT_EQ(nav.ButtonFirst()->toolTip(), u"首记录"_s);
    EXPECT_EQ(nav.ButtonLast()->objectName(), u"DBNavLast"_s);
}

} // namespace
