// A window test stands on a workstation: once a window of the module shows, the suite's connection is signed in
// as the workstation's operator for its department only, as the host signs in, so a road the database refuses a
// workstation is refused in the test too.

#include "CardSuite.h"
#include "Refusal.h"
#include "uBaseDLLForm.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class WorkstationRights : public CardSuite
{
protected:
    // The screening colour written on the prescription in the module's connection: "" when it went through
    // (undone), else the refusal.
    static QString Colour(const QString& prescription)
    {
        Transaction tx(connection);
        try {
            connection->Execute(
                u"update YF_MZCF00 set TSYS00 = 2 where CFLSH0 = :CFLSH0"_sql, {{u"CFLSH0"_s, prescription}});
        } catch (const DbError& e) {
            return CodedRefusal(e);
        }
        tx.Rollback();
        return {};
    }
    static QString SignedIn()
    {
        return testDb->Scalar(u"select string_agg(YGBH00 || '@' || coalesce(BMBH00::text, '-'), ',' order by 1)"
                              " from yf_signed_in where pid = :PID"_sql,
            {{u"PID"_s, connection->BackendPid()}});
    }
};

TEST_F(WorkstationRights, AWindowShownTakesTheWorkstationsRightsForTheRestOfTheTest)
{
    CurOperatorNo = 1001;
    CurDeptNo = 401;
    // Before a window shows, the fixtures' connection books as anyone: 403's prescription takes the colour.
    EXPECT_EQ(Colour(u"0000000008"_s), QString());

    auto form = std::make_unique<TBaseDLLForm>();
    form->show();
    EXPECT_EQ(SignedIn(), u"1001@401"_s);
    // This pharmacy's prescription, yes; another pharmacy's is refused as at the workstation.
    EXPECT_EQ(Colour(u"0000000002"_s), QString());
    EXPECT_TRUE(Colour(u"0000000008"_s).startsWith(u"YF004 "_s)) << Colour(u"0000000008"_s).toStdString();

    // The test moves to another workstation: its next window signs in there, and only there.
    CurOperatorNo = 1011;
    CurDeptNo = 402;
    auto next = std::make_unique<TBaseDLLForm>();
    next->show();
    EXPECT_EQ(SignedIn(), u"1011@402"_s);
    EXPECT_TRUE(Colour(u"0000000002"_s).startsWith(u"YF004 "_s)) << Colour(u"0000000002"_s).toStdString();
}

TEST_F(WorkstationRights, TheNextTestHasEveryoneAgain)
{
    EXPECT_GT(SignedIn().count(u','), 10);
    EXPECT_EQ(Colour(u"0000000008"_s), QString());
}

} // namespace
