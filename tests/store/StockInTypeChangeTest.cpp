// Type change of a confirmed stock-in: the list by confirmation date, the question, header and ledger rows
// changed together, the same type or No changing nothing, and only a confirmed document of the pharmacy.
#include "DataGrid.h"
#include "DepartmentReturnFixture.h"
#include "UnitYF_YPRKQR_XG.h"
#include "uDepartmentReturns.h"

#include <QDateEdit>
#include <QToolButton>

namespace {

class StockInTypeChange : public DepartmentReturnSuite
{
protected:
    void TearDown() override
    {
        delete form;
        DepartmentReturnSuite::TearDown();
    }
    // A confirmed stock-in of two lines, and the day it was confirmed.
    QDate Confirmed(const QString& no)
    {
        Entered(no, {1, 2});
        ConfirmElsewhere(no);
        return QDate::fromString(Scalar(u"select QRRQ00 from YF_YPRKD0 where RKDH00 = :N"_sql, no), u"yyyyMMdd"_s);
    }
    void Open(QDate from, QDate to)
    {
        form = CreateForm<TfrmYF_YPRKQR_XG>();
        form->show();
        QCoreApplication::processEvents();
        form->StartDate->setDate(from);
        form->EndDate->setDate(to);
        form->BtnRefreshClick();
    }
    QStringList Listed() const
    {
        QStringList numbers;
        for (int r = 0; r < form->QueryYPRKD->RecordCount(); ++r)
            numbers << form->QueryYPRKD->AsStringAt(r, form->QueryYPRKD->FieldIndex(u"RKDH00"_s));
        return numbers;
    }
    // The type typed into the list's type cell of the document.
    void Choose(const QString& no, const QString& type)
    {
        ASSERT_TRUE(form->QueryYPRKD->Locate(u"RKDH00"_s, {no}));
        form->QueryYPRKD->Edit();
        form->QueryYPRKD->FieldByName(u"RKLXBH"_s).SetAsString(type);
    }
    QString Header(const QString& no) const
    {
        return Scalar(u"select RKLXBH || ' ' || RKZT00 from YF_YPRKD0 where RKDH00 = :N"_sql, no);
    }
    QString LedgerText(const QString& no) const
    {
        return Scalar(u"select string_agg(RCLXBH || ' ' || RCLXMC || ' ' || ZY0000, ', ' order by MXZID0)"
                      " from YF_YPMXZ0 where DJH000 = :N"_sql,
            no);
    }

    TfrmYF_YPRKQR_XG* form = nullptr;
};

TEST_F(StockInTypeChange, YesWritesHeaderAndLedgerAndEachChangeAppendsTheOldName)
{
    const QDate day = Confirmed(u"RKT0006911"_s);
    Open(day, day);
    ASSERT_TRUE(Listed().contains(u"RKT0006911"_s));

    Choose(u"RKT0006911"_s, u"03"_s);
    Answer({PromptButton::Yes});
    form->TBtnConfirm->click();
    EXPECT_EQ(Shown(), (QStringList {u"入库单:RKT0006911,入库类型改为拆分组入库"_s, u"修改成功!"_s}));
    EXPECT_EQ(Header(u"RKT0006911"_s), u"03 1"_s);
    const QString once = u"RK03 拆分组入库 申领入库 RKT0006911(原:申领入库"_s;
    EXPECT_EQ(LedgerText(u"RKT0006911"_s), once + u", "_s + once);
    // The list is read again with the document current.
    EXPECT_EQ(form->QueryYPRKD->FieldByName(u"RKDH00"_s).AsString(), u"RKT0006911"_s);
    EXPECT_EQ(form->QueryYPRKD->FieldByName(u"RKLXBH"_s).AsString(), u"03"_s);

    prompter.Reset();
    Choose(u"RKT0006911"_s, u"01"_s);
    Answer({PromptButton::Yes});
    form->TBtnConfirm->click();
    EXPECT_EQ(Shown(), (QStringList {u"入库单:RKT0006911,入库类型改为申领入库"_s, u"修改成功!"_s}));
    const QString twice = u"RK01 申领入库 申领入库 RKT0006911(原:申领入库(原:拆分组入库"_s;
    EXPECT_EQ(LedgerText(u"RKT0006911"_s), twice + u", "_s + twice);

    // A give-back's type belongs to a give-back made against its loan: no stock-in is retyped into one.
    prompter.Reset();
    Choose(u"RKT0006911"_s, u"11"_s);
    Answer({PromptButton::Yes});
    form->TBtnConfirm->click();
    EXPECT_EQ(Shown(),
        (QStringList {
            u"入库单:RKT0006911,入库类型改为借药归还"_s, u"错误\n由调拨、申领或归还生成的入库单不能修改入库类型!"_s}));
    EXPECT_EQ(Header(u"RKT0006911"_s), u"01 1"_s);
    EXPECT_EQ(LedgerText(u"RKT0006911"_s), twice + u", "_s + twice);
}

TEST_F(StockInTypeChange, TheSameTypeOrNoChangesNothing)
{
    const QDate day = Confirmed(u"RKT0006921"_s);
    const QString ledger = LedgerText(u"RKT0006921"_s);
    Open(day, day);

    Choose(u"RKT0006921"_s, u"01"_s);
    form->TBtnConfirm->click();
    EXPECT_TRUE(Shown().isEmpty());

    Choose(u"RKT0006921"_s, u"03"_s);
    Answer({PromptButton::No});
    form->TBtnConfirm->click();
    EXPECT_EQ(Shown(), QStringList {u"入库单:RKT0006921,入库类型改为拆分组入库"_s});
    EXPECT_EQ(Header(u"RKT0006921"_s), u"01 1"_s);
    EXPECT_EQ(LedgerText(u"RKT0006921"_s), ledger);
    // The list shows the old type again.
    ASSERT_TRUE(form->QueryYPRKD->Locate(u"RKDH00"_s, {u"RKT0006921"_s}));
    EXPECT_EQ(form->QueryYPRKD->FieldByName(u"RKLXBH"_s).AsString(), u"01"_s);
}

TEST_F(StockInTypeChange, TheRangeOfConfirmationDatesIsInclusive)
{
    const QDate day = Confirmed(u"RKT0006931"_s);
    const struct
    {
        QDate from, to;
        bool listed;
    } cases[] = {{day, day, true}, {day.addDays(-3), day, true}, {day, day.addDays(2), true},
        {day.addDays(1), day.addDays(2), false}, {day.addDays(-2), day.addDays(-1), false}};
    Open(day, day);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " " + c.to.toString(Qt::ISODate).toStdString());
        form->StartDate->setDate(c.from);
        form->EndDate->setDate(c.to);
        form->BtnRefreshClick();
        EXPECT_EQ(Listed().contains(u"RKT0006931"_s), c.listed);
    }
}

TEST_F(StockInTypeChange, OnlyAConfirmedDocumentOfThePharmacyIsChanged)
{
    Confirmed(u"RKT0006941"_s);
    Entered(u"RKT0006942"_s, {1}); // entered
    Entered(u"RKT0006943"_s, {1}, u"01"_s, 402);
    testDb->Exec(u"update YF_YPRKD0 set RKZT00 = '1' where RKDH00 = 'RKT0006943'"_sql); // another pharmacy's
    Entered(u"RKT0006944"_s, {1});
    testDb->Exec(u"update YF_YPRKD0 set RKZT00 = '4' where RKDH00 = 'RKT0006944'"_sql); // sent back
    const struct
    {
        QString no;
        TStockInTypeChange result;
        QString header;
    } cases[] = {{u"RKT0006942"_s, TStockInTypeChange::NotConfirmed, u"01 0"_s},
        {u"RKT0006943"_s, TStockInTypeChange::NotConfirmed, u"01 1"_s},
        {u"RKT0006944"_s, TStockInTypeChange::NotConfirmed, u"01 4"_s},
        {u"RKT0006941"_s, TStockInTypeChange::Unchanged, u"01 1"_s},
        {u"RKT0009999"_s, TStockInTypeChange::NotConfirmed, {}}};
    const QString ledger = LedgerText(u"RKT0006941"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no.toStdString());
        const QString type = c.result == TStockInTypeChange::Unchanged ? u"01"_s : u"03"_s;
        EXPECT_EQ(ChangeStockInType(c.no, type, 401), c.result);
        EXPECT_EQ(Header(c.no), c.header);
    }
    EXPECT_EQ(LedgerText(u"RKT0006941"_s), ledger);
    EXPECT_EQ(ChangeStockInType(u"RKT0006941"_s, u"03"_s, 401), TStockInTypeChange::Changed);
    EXPECT_EQ(Header(u"RKT0006941"_s), u"03 1"_s);
}

// Last of the suite: its reversal leaves a confirmed stock-in of today in the list.
// Numbers of different kinds collide: the demo's stock-in 0000000001 and a return of prescription 0000000001
// booked the same day at 401 both leave inward ledger rows under that number. The change takes the stock-in's
// rows only, under the kind its batch records carry, so a later reversal still leaves the batch the stock-in
// filled rather than the one that expires first.
TEST_F(StockInTypeChange, TheChangeKeepsToTheStockInsOwnRowsAndItsBatches)
{
    const QString no = u"0000000001"_s;
    // From the supplier: typed by hand from the store it would book nothing.
    testDb->Exec(u"update YF_YPRKD0 set RKBMBH = 9001 where RKDH00 = :N"_sql, {{u"N"_s, no}});
    ConfirmElsewhere(no);
    // The return names the dispensing line it brings back.
    testDb->Exec(u"call SP_YF_KCBD00(401, 1001, -24, null, 'MZFY', :N, 999000, 1001, 'test')"_sql, {{u"N"_s, no}});
    testDb->Exec(u"call SP_YF_KCBD00(401, 1001, 24, null, 'MZTY', :N, 999001, 1001, 'test', 'MZFY', 999000)"_sql,
        {{u"N"_s, no}});
    const auto others = [this, &no] {
        return Scalar(u"select string_agg(MXZID0 || ' ' || JZXZ00 || ' ' || RCLXBH || ' ' || RCLXMC || ' ' || ZY0000,"
                      " ', ' order by MXZID0) from YF_YPMXZ0 where DJH000 = :N and RCLXBH not like 'RK%'"_sql,
            no);
    };
    const QString before = others();
    ASSERT_TRUE(before.contains(u" R MZTY 门诊退药 "_s)) << before.toStdString();
    const QDate day
        = QDate::fromString(Scalar(u"select QRRQ00 from YF_YPRKD0 where RKDH00 = :N"_sql, no), u"yyyyMMdd"_s);

    Open(day, day);
    Choose(no, u"03"_s);
    Answer({PromptButton::Yes});
    form->TBtnConfirm->click();
    EXPECT_EQ(Shown(), (QStringList {u"入库单:0000000001,入库类型改为拆分组入库"_s, u"修改成功!"_s}));
    EXPECT_EQ(Header(no), u"03 1"_s);
    EXPECT_EQ(others(), before);
    EXPECT_EQ(Scalar(u"select string_agg(JZXZ00 || ' ' || RCLXBH || ' ' || RCLXMC || ' ' || ZY0000, ', ')"
                     " from YF_YPMXZ0 where DJH000 = :N and RCLXBH like 'RK%'"_sql,
                  no),
        u"R RK03 拆分组入库 申领入库 0000000001(原:申领入库"_s);
    // Each ledger row of the stock-in still names the batch record it was booked with.
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPMXZ0 x where DJH000 = :N and RCLXBH like 'RK%' and not exists"
                     " (select 1 from YF_DJPCMX b where b.DJLX00 = x.RCLXBH and b.DJH000 = x.DJH000"
                     " and b.DJMXID = x.DJMXID and b.KCLSH0 = x.KCLSH0 and b.SL0000 = x.SL0000)"_sql,
                  no),
        u"0"_s);

    // 1001 at 401: the stock-in filled batch 1 (A2401); batch 11 (A2312) expires first.
    const QString filled = BatchStock(1), first = BatchStock(11);
    ReverseStockInLines(no, LineKeys(no).join(u'*') + u'*', 1001);
    EXPECT_EQ(filled.toDouble() - BatchStock(1).toDouble(), 48);
    EXPECT_EQ(BatchStock(11), first);
}

} // namespace
