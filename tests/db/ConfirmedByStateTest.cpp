// A stock document confirmed by a plain statement at the workstation, as the loss review confirms a loss: a
// stock-out books its lines whatever state it leaves for confirmed, and a stock-in, which books only through its
// confirmation, is not confirmed so. As the module's role, signed in at pharmacy 401, whose entered loss
// 0000000001 takes a box of 1001 (batch A2401) and whose entered stock-in 0000008401 takes one in from 201.

#include "Books.h"
#include "WorkstationTest.h"

using namespace Qt::StringLiterals;

namespace confirmed_by_state {

class ConfirmedByState : public WorkstationTest
{
protected:
    QString Stock() const
    {
        return db->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql);
    }
};

TEST_F(ConfirmedByState, AStockOutBooksItsLinesWhateverStateItLeaves)
{
    const struct
    {
        const char* what;
        Sql draft;
    } cases[] = {
        {"entered", {}},
        {"its state cleared", u"update YF_YPCKD0 set CKZT00 = null where CKDH00 = '0000000001'"_sql},
        {"its state another letter", u"update YF_YPCKD0 set CKZT00 = 'X' where CKDH00 = '0000000001'"_sql},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        db->Exec(u"call SP_YF_KCBD00(401, 1001, 240, null, 'P', 'FIXTURE', null, 0, 'books')"_sql);
        SignIn(u"YF01"_s, 401);
        if (!c.draft.IsEmpty()) {
            ASSERT_EQ(Run({c.draft}), u""_s);
        }
        const Books books(*db);
        const double before = Stock().toDouble();
        EXPECT_EQ(Run({u"update YF_YPCKD0 set CKZT00 = '1', QRR000 = 1001 where CKDH00 = '0000000001'"_sql}), u""_s);
        EXPECT_EQ(Stock().toDouble(), before - 24);
        EXPECT_EQ(BooksReport(books), QString());
    }
}

TEST_F(ConfirmedByState, AStockInIsConfirmedOnlyByItsConfirmation)
{
    const QString refused = u"YF005 入库单只能通过入库审核确认!"_s;
    SignIn(u"YF01"_s, 401);
    // One typed by hand, and a give-back typed by hand.
    ASSERT_EQ(Run({u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000)"
                   " values ('HAND000009', 401, 201, '11', '0', 1001)"_sql}),
        u""_s);
    const Books books(*db);
    for (const QString& number : {u"0000008401"_s, u"HAND000009"_s}) {
        SCOPED_TRACE(number.toStdString());
        EXPECT_EQ(
            RunAll({{u"update YF_YPRKD0 set RKZT00 = '1', QRR000 = 1001 where RKDH00 = :N"_sql, {{u"N"_s, number}}}}),
            refused);
        EXPECT_EQ(db->Scalar(u"select RKZT00 from YF_YPRKD0 where RKDH00 = :N"_sql, {{u"N"_s, number}}), u"0"_s);
    }
    // Sent back by hand it is still the workstation's own.
    EXPECT_EQ(Run({u"update YF_YPRKD0 set RKZT00 = '4' where RKDH00 = '0000008401'"_sql}), u""_s);
    EXPECT_EQ(BooksReport(books), QString());
}

} // namespace confirmed_by_state
