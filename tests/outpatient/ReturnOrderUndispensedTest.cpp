// The return order of a prescription charged but not yet handed out: with such prescriptions offered
// (YF_TYSFXSJZCF "1") it may be ordered without quantities, and then all of it comes back.

#include "ReturnsSuite.h"
#include "UnitYF_MZCFTYKD.h"

namespace {

class ReturnOrderUndispensedTest : public ReturnsSuite
{
};

TEST_F(ReturnOrderUndispensedTest, NoQuantityReturnsAnUndispensedPrescriptionWholeAndIsRefusedOtherwise)
{
    SysParam(u"YF_TYSFXSJZCF"_s, u"1"_s);
    struct Case
    {
        QString no;
        QString state;
        QString shown; // the message that ends the order
        QString returned; // the source line's ZCXSL0 afterwards
        QString refund; // the return's refund document, empty for no return
    };
    const Case cases[] = {
        {u"0000009611"_s, u"1"_s, u"退药完成，无需审核！"_s, u"4"_s, u"1:-48.00"_s},
        {u"0000009612"_s, u"2"_s, u"请输入冲销数量!"_s, u"0"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state.toStdString());
        prompter.Reset();
        Prescription({.no = c.no, .quantity = 4, .state = c.state});
        auto* window = Open<TfrmYF_MZCFTYKD>();
        Enter(window->UEdtCFH, c.no);
        ASSERT_TRUE(window->QueryMZCF->Locate(u"CFLSH0"_s, {c.no})) << Listed().join(u',').toStdString();
        window->edtTHYY->setText(u"医生停药"_s);
        if (c.state == u"1"_s)
            prompter.PushButton(PromptButton::Yes); // "...属于未发药处方，请问是否继续退费申请?"
        window->TBtnAdd->click();

        EXPECT_TRUE(Shown().contains(c.shown)) << Shown().join(u'|').toStdString();
        EXPECT_EQ(Committed(u"select ZCXSL0 || '/' || BCCXSL from YF_MZCFMX where CFLSH0 = :NO"_sql, c.no),
            c.returned + u"/0"_s);
        EXPECT_EQ(
            Committed(u"select string_agg(z.DJLX00 || ':' || to_char(z.ZFJE00, 'fm990.00'), ',') from YF_MZCF00 r "
                      "join SF_DJZFFS z on z.DJH000 = r.DJH000 where r.BCCFH0 = :NO"_sql,
                c.no),
            c.refund);
        delete window;
    }
}

} // namespace
