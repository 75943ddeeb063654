// Borrowing give-back by department and drug: the summed lines, the give-back of the ticked drugs in one
// confirmed stock-in, slips settled when nothing is left, and the conversion into a stock-out.
#include "BorrowingFixture.h"
#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "StockFixture.h"
#include "UnitYF_KSJYGH_HZ.h"
#include "uDBNavigator.h"
#include "uDeptBorrowing.h"

#include <QToolButton>
#include <atomic>
#include <thread>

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
    struct BorrowedLine
    {
        int key;
        int drug;
        double boxes;
    };
    // A slip of 内科 confirmed by its receiver, so its lines left the stock.
    void BookedOut(const QString& no, const QList<BorrowedLine>& lines)
    {
        Slip(no, u"0"_s, 201, 2002, true);
        for (const BorrowedLine& l : lines)
            Line(l.key, no, l.drug, l.boxes);
        ASSERT_EQ(ConfirmBorrowSlip({no, 2002, false, 1011, 402}).Result, TBorrowOutcome::Done);
    }
    // Stock-outs of 内科 of the type, entered, other than those listed (made by earlier tests of the suite).
    QStringList EnteredStockOuts(const QString& type, const QStringList& before = {}) const
    {
        const QString all = testDb->Scalar(u"select string_agg(CKDH00, ' ' order by CKDH00) from YF_YPCKD0"
                                           " where YFBMBH = 402 and CKBMBH = 201 and CKLXBH = :T and CKZT00 = '0'"_sql,
            {{u"T"_s, type}});
        QStringList made = all.isEmpty() ? QStringList() : all.split(u' ');
        for (const QString& no : before)
            made.removeAll(no);
        return made;
    }
    // The stock-out's lines: "borrowing line, quantity, whether it carries that line's batch".
    QString ConvertedLines(const QString& no) const
    {
        return testDb->Scalar(
            u"select string_agg(nvl(to_char(X.JYCKPC), '-') || ' ' || X.CKSL00 || ' ' || case when X.SCPH00 = J.SCPH00"
            " and X.YKRKPC = J.YKRKPC and X.YPSXRQ = J.YPSXRQ then 'batch' else 'no batch' end, ', '"
            " order by X.JYCKPC) from YF_YPCKMX X left join YF_YPCKMX J on J.YPCKPC = X.JYCKPC"
            " where X.CKDH00 = :N"_sql,
            {{u"N"_s, no}});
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
    // The rest converted is settled with its slip.
    EXPECT_EQ(Rest(990204) + Head(u"9900000203"_s, u"JYSFGH"_sql), u"0Y"_s);
}

// The ticked rests become one entered stock-out that carries each borrowed line's batch; the rests are
// settled, so a second click finds nothing to convert, and the drugs leave the stock once: when the
// stock-out is confirmed, not again through a later give-back.
TEST_F(BorrowingSummary, TheTickedRestsTurnIntoOneStockOutOnce)
{
    BookedOut(u"9900000211"_s, {{990211, 1001, 2}, {990212, 1002, 1}});
    BookedOut(u"9900000212"_s, {{990213, 1001, 3}});
    SysParam(u"YF_SFQYJYZCK"_s, u"Y"_s);
    Open();
    ASSERT_EQ(form->ECmbCKLX->CurrentValue(), u"01"_s);
    const double borrowed = Stock(1001);
    const QStringList earlier = EnteredStockOuts(u"01"_s);
    Untick(1002);
    form->TBtnConvertClick();
    const QStringList made = EnteredStockOuts(u"01"_s, earlier);
    ASSERT_EQ(made.size(), 1) << Shown().join(u" | "_s).toStdString();
    const QString no = made[0];
    EXPECT_EQ(Shown(), QStringList {u"转出库成功。生成出库单号："_s + no + u"。"_s});
    EXPECT_EQ(ConvertedLines(no), u"990211 2 batch, 990213 3 batch"_s);
    EXPECT_EQ(Rest(990211) + Rest(990213) + Rest(990212), u"001"_s);
    // The slip with 1002 still out stays open; the other one is settled.
    EXPECT_EQ(Head(u"9900000211"_s, u"JYSFGH"_sql) + Head(u"9900000212"_s, u"JYSFGH"_sql), u"NY"_s);
    // Back in stock until the stock-out is confirmed.
    EXPECT_DOUBLE_EQ(Stock(1001), borrowed + 120);

    // The same lines clicked again: nothing is left to convert.
    prompter.Reset();
    form->TBtnConvertClick();
    EXPECT_EQ(EnteredStockOuts(u"01"_s, earlier), made);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error) << Shown().join(u" | "_s).toStdString();
    EXPECT_TRUE(Shown()[0].startsWith(u"转出库单操作失败！"_s)) << Shown()[0].toStdString();

    {
        Transaction work;
        const TSpResult confirmed = AuditStockOutDoc(no, {}, {}, u"1011"_s, u"402"_s, u"N"_s);
        if (!confirmed.Failed())
            work.Commit();
        EXPECT_EQ(confirmed.Flag, u"1"_s) << confirmed.Message.toStdString();
    }
    EXPECT_DOUBLE_EQ(Stock(1001), borrowed);
    // The whole slip given back later brings back only what was not converted.
    ASSERT_EQ(TSlipGiveBackRun({402, false, 1011, 402}).Run({u"9900000211"_s}).Result, TBorrowOutcome::Done);
    EXPECT_EQ(StockIns(u"9900000211"_s), QStringList {u"0:1"_s});
}

// Two workstations converting the same rests: the second waits for the first and is refused in the
// system's words; one stock-out holds the rest once.
TEST_F(BorrowingSummary, TwoWorkstationsConvertingOneRestMakeOneStockOut)
{
    BookedOut(u"9900000213"_s, {{990214, 1001, 2}});
    SysParam(u"YF_SFQYJYZCK"_s, u"Y"_s);
    Open();
    const double borrowed = Stock(1001);
    const QStringList earlier = EnteredStockOuts(u"01"_s);
    std::atomic<bool> holding {false};
    QString otherAnswer;
    std::thread other([&] {
        try {
            std::unique_ptr<Database> db = testDb->Connect();
            StoredProc call(u"SP_YF_JYHZZCKD"_s, db.get());
            call.ParamByName(u"PYFBMBH"_s).SetAsInteger(402);
            call.ParamByName(u"PCKBMBH"_s).SetAsInteger(201);
            call.ParamByName(u"PCKLXBH"_s).SetAsString(u"01"_s);
            call.ParamByName(u"PCKMXC0"_s).SetAsString(u"990214"_s);
            call.ParamByName(u"PCZY000"_s).SetAsInteger(1011);
            call.ExecProc();
            otherAnswer = call.ParamByName(u"PZXCGBZ"_s).AsString() + u' ' + call.ParamByName(u"PCKDH00"_s).AsString();
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            db->Execute(u"COMMIT"_sql);
        } catch (const std::exception& e) {
            otherAnswer = QString::fromUtf8(e.what());
            holding = true;
        }
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    form->TBtnConvertClick();
    other.join();
    const QStringList made = EnteredStockOuts(u"01"_s, earlier);
    ASSERT_EQ(made.size(), 1) << otherAnswer.toStdString();
    EXPECT_EQ(otherAnswer, u"1 "_s + made[0]);
    EXPECT_EQ(ConvertedLines(made[0]), u"990214 2 batch"_s);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_TRUE(Shown()[0].startsWith(u"转出库单操作失败！"_s)) << Shown()[0].toStdString();
    EXPECT_EQ(Rest(990214), u"0"_s);
    EXPECT_DOUBLE_EQ(Stock(1001), borrowed + 48);
}

// The navigator steps through the departments and the summary follows the department it stops on.
TEST_F(BorrowingSummary, TheNavigatorStepsThroughTheDepartments)
{
    Borrowed(u"9900000221"_s, 990221, 1001, 2);
    Slip(u"9900000222"_s, u"1"_s, 202);
    Line(990222, u"9900000222"_s, 1002, 4);
    Open();
    ASSERT_EQ(form->QueryDept->RecordCount(), 2);
    auto* nav = form->findChild<TDBNavigator*>(u"DBNavigator1"_s);
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ((QStringList {nav->ButtonFirst()->toolTip(), nav->ButtonPrior()->toolTip(), nav->ButtonNext()->toolTip(),
                  nav->ButtonLast()->toolTip()}),
        (QStringList {u"首记录"_s, u"上一记录"_s, u"下一记录"_s, u"末记录"_s}));
    const auto at = [&]() -> QString {
        return form->QueryDept->FieldByName(u"CKBMBH"_s).AsString() + u' ' + Summary().join(u',');
    };
    // Ordered by name: 内科 before 外科.
    ASSERT_EQ(at(), u"201 1001 2 2"_s);
    const struct
    {
        QToolButton* button;
        QString expected;
    } steps[] = {
        {nav->ButtonLast(), u"202 1002 4 4"_s},
        {nav->ButtonPrior(), u"201 1001 2 2"_s},
        {nav->ButtonNext(), u"202 1002 4 4"_s},
        {nav->ButtonFirst(), u"201 1001 2 2"_s},
    };
    for (const auto& step : steps) {
        step.button->click();
        EXPECT_EQ(at(), step.expected) << step.button->objectName().toStdString();
    }
}

} // namespace
