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
    const QString once = u"03 拆分组入库 申领入库 RKT0006911(原:申领入库"_s;
    EXPECT_EQ(LedgerText(u"RKT0006911"_s), once + u", "_s + once);
    // The list is read again with the document current.
    EXPECT_EQ(form->QueryYPRKD->FieldByName(u"RKDH00"_s).AsString(), u"RKT0006911"_s);
    EXPECT_EQ(form->QueryYPRKD->FieldByName(u"RKLXBH"_s).AsString(), u"03"_s);

    prompter.Reset();
    Choose(u"RKT0006911"_s, u"11"_s);
    Answer({PromptButton::Yes});
    form->TBtnConfirm->click();
    EXPECT_EQ(Shown(), (QStringList {u"入库单:RKT0006911,入库类型改为借药归还"_s, u"修改成功!"_s}));
    const QString twice = u"11 借药归还 申领入库 RKT0006911(原:申领入库(原:拆分组入库"_s;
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

} // namespace
