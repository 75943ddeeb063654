// Borrowing give-back by department and drug: the summed lines, the give-back of the ticked drugs in one
// confirmed stock-in, slips settled when nothing is left, and the conversion into a stock-out.
#include "BorrowingFixture.h"
#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "StockFixture.h"
#include "UnitYF_KSJYGH_HZ.h"
#include "uDeptBorrowing.h"

#include <QToolButton>

namespace {

class BorrowingSummary : public BorrowingSuite
{
protected:
    void SetUp() override
    {
        BorrowingSuite::SetUp();
        SetPharmacyStock(*testDb, 402, 1001, 240);
        SetPharmacyStock(*testDb, 402, 1002, 200);
        // Only the tests' own slips are open.
        testDb->Exec(u"update YF_YPCKD0 set JYSFGH = 'Y' where CKLXBH = '08'"_sql);
    }
    void TearDown() override
    {
        delete form;
        BorrowingSuite::TearDown();
    }
    void Open()
    {
        form = CreateForm<TfrmYF_KSJYGH_HZ>();
        form->show();
        QCoreApplication::processEvents();
    }
    void Borrowed(const QString& no, int key, int drug, double boxes)
    {
        if (Head(no, u"count(*)"_sql) == u"0"_s)
            Slip(no, u"1"_s);
        Line(key, no, drug, boxes);
    }
    // The summary lines shown: "drug quantity rest".
    QStringList Summary() const
    {
        QStringList rows;
        Query& q = *form->QuerySummary;
        for (int r = 0; r < q.RecordCount(); ++r)
            rows << q.AsStringAt(r, q.FieldIndex(u"YPNM00"_s)) + u' ' + q.AsStringAt(r, q.FieldIndex(u"CKSL00"_s))
                    + u' ' + q.AsStringAt(r, q.FieldIndex(u"JYSYSL"_s));
        return rows;
    }
    void Untick(int drug)
    {
        Query& q = *form->QuerySummary;
        ASSERT_TRUE(q.Locate(u"YPNM00"_s, QVariantList {drug}));
        q.Edit();
        q.FieldByName(u"CKECK0"_s).SetAsString(u"0"_s);
        q.Post();
    }

    TfrmYF_KSJYGH_HZ* form = nullptr;
};

TEST_F(BorrowingSummary, TheDrugsGivenBackSettleASlipOnlyWhenNothingOfItIsLeft)
{
    Borrowed(u"9900000201"_s, 990201, 1001, 2);
    Borrowed(u"9900000201"_s, 990202, 1002, 1);
    Borrowed(u"9900000202"_s, 990203, 1001, 3);
    Open();
    ASSERT_EQ(form->QueryDept->RecordCount(), 1);
    // Two slips of one drug at one price make one line.
    EXPECT_EQ(Summary(), (QStringList {u"1002 1 1"_s, u"1001 5 5"_s}));

    const double before = Stock(1001);
    Untick(1002);
    prompter.PushButton(PromptButton::Yes);
    form->TBtnConfirmClick();
    // Then report 18 is printed (here the stand-in finds no report library and says so).
    EXPECT_EQ(Shown().mid(0, 2), (QStringList {u"选择的药品将被全部归还,是否继续?"_s, u"确认成功!"_s}));
    const QString first = Head(u"9900000202"_s, u"KSHYDH"_sql);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(testDb->Scalar(u"select RKZT00 || ' ' || RKBMBH || ' ' || RKLXBH || ' ' || (select string_agg("
                             "KSJYDH || ':' || RKSL00, ',' order by KSJYDH) from YF_YPRKMX M where M.RKDH00 = R.RKDH00)"
                             " from YF_YPRKD0 R where RKDH00 = :N"_sql,
                  {{u"N"_s, first}}),
        u"1 201 11 9900000201:2,9900000202:3"_s);
    EXPECT_DOUBLE_EQ(Stock(1001), before + 120);
    EXPECT_EQ(Rest(990201) + u' ' + testDb->Scalar(u"select to_char(ZHGHSL) from YF_YPCKMX where YPCKPC = 990201"_sql),
        u"0 2"_s);
    // The slip with a drug still out stays listed and open.
    EXPECT_EQ(Head(u"9900000201"_s, u"JYSFGH || ' ' || nvl(KSHYDH, '-')"_sql), u"N -"_s);
    EXPECT_EQ(Head(u"9900000202"_s, u"JYSFGH"_sql), u"Y"_s);
    EXPECT_EQ(Summary(), QStringList {u"1002 1 1"_s});

    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    form->TBtnConfirmClick();
    const QString second = Head(u"9900000201"_s, u"KSHYDH"_sql);
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    EXPECT_EQ(Head(u"9900000201"_s, u"JYSFGH"_sql), u"Y"_s);
    EXPECT_EQ(form->QueryDept->RecordCount(), 0);
}

TEST_F(BorrowingSummary, NothingTickedIsRefusedAndTheTicksTurnIntoAStockOut)
{
    Borrowed(u"9900000203"_s, 990204, 1001, 2);
    SysParam(u"YF_SFQYJYZCK"_s, u"Y"_s);
    Open();
    form->TBtnAllClick();
    EXPECT_EQ(form->TBtnAll->text(), u"全选(&X)"_s);
    form->TBtnConfirmClick();
    EXPECT_EQ(Shown(), QStringList {u"请先选择要归还的药品！"_s});

    prompter.Reset();
    form->TBtnConvertClick();
    EXPECT_EQ(Shown(), QStringList {u"请选择要转出库的药品!"_s});

    prompter.Reset();
    form->TBtnAllClick();
    ASSERT_TRUE(form->ECmbCKLX->isVisibleTo(form));
    form->TBtnConvertClick();
    const QString no = testDb->Scalar(u"select max(CKDH00) from YF_YPCKD0 where CKBMBH = 201 and CKZT00 = '0'"
                                      " and CKLXBH = :T"_sql,
        {{u"T"_s, form->ECmbCKLX->CurrentValue()}});
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(Shown(), QStringList {u"转出库成功。生成出库单号："_s + no + u"。"_s});
    EXPECT_EQ(testDb->Scalar(u"select string_agg(YPNM00 || ':' || CKSL00, ',') from YF_YPCKMX where CKDH00 = :N"_sql,
                  {{u"N"_s, no}}),
        u"1001:2"_s);
    // The slips themselves stay open.
    EXPECT_EQ(Rest(990204), u"2"_s);
}

} // namespace
