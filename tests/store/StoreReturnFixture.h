#pragma once
// Returns of pharmacy 401 to store 501, made by the entry window or written as rows, and what a review
// booked; on the stock-out suite's pharmacist and settings.

#include "InputEditBDE.h"
#include "StockOutFixture.h"
#include "UnitYF_YPTKCK.h"
#include "UserMaskEdit.h"
#include "uStoreReturns.h"

#include <QCoreApplication>

class StoreReturnSuite : public StockOutSuite
{
protected:
    void TearDown() override
    {
        delete entry;
        entry = nullptr;
        StockOutSuite::TearDown();
    }

public:
    void OpenEntry()
    {
        entry = CreateForm<TfrmYF_YPTKCK>();
        entry->show();
        QCoreApplication::processEvents();
    }
    QString Line(const QString& field) const { return entry->QueryYPRKMX->FieldByName(field).AsString(); }
    void SetLine(const QString& field, const QString& value)
    {
        if (entry->QueryYPRKMX->GetState() == Query::State::Browse)
            entry->QueryYPRKMX->Edit();
        entry->QueryYPRKMX->FieldByName(field).SetAsString(value);
    }
    // 板蓝根颗粒 chosen in the drug lookup: a 盒 of 20 袋 at 15.00, bought at 12.00.
    void ChooseGranules()
    {
        entry->IEdtYPMC1->ResultValues = {u"板蓝根颗粒"_s, u"10g*20袋"_s, u"Z0001"_s, u"BLGKL"_s, {}, u"15.00"_s,
            u"1101"_s, u"盒"_s, u"20"_s, u"20"_s, u"板蓝根颗粒"_s, u"12.00"_s, u"13.50"_s, {}};
        entry->IEdtYPMC1->show();
        entry->ApplyDrugChoice();
    }
    // Store batch 4 (B2401) in the requisition batch lookup.
    void ChooseStoreBatch(const QString& valid = u"Y"_s)
    {
        entry->IEdtSCPH->ResultValues = {u"板蓝根颗粒"_s, u"15.00"_s, u"B2401"_s, {}, u"20270228"_s, u"4"_s, u"SC001"_s,
            u"华北制药"_s, {}, u"12.00"_s, {}, u"10"_s, u"0"_s, valid};
        entry->IEdtSCPH->show();
        entry->ApplyBatchChoice(entry->IEdtSCPH);
    }
    // A line of the granules from store batch 4, priced quantity as given.
    void GranulesLine(const QString& boxes)
    {
        ChooseGranules();
        ChooseStoreBatch();
        ASSERT_TRUE(entry->EnterPricedQuantity(boxes));
        entry->QueryYPRKMX->Post();
    }
    // Adds a return of one line and saves it; its number ("" when the save failed).
    QString SaveNewReturn(const QString& boxes = u"1"_s)
    {
        entry->TBtnAddClick();
        GranulesLine(boxes);
        entry->TBtnSaveClick();
        return entry->Mode() == 0 ? entry->LoadedNumber() : QString();
    }
    void Load(const QString& no)
    {
        entry->UMEdtRKDH->setText(no);
        entry->LoadDocument();
    }

    struct ReturnLine
    {
        double boxes = 1;
        int storeBatch = 4;
        int drug = 1101;
    };
    // A return of 401 to 501 written as rows; batch number and prices of the pharmacy's batch of the store
    // batch.
    void Return(const QString& no, const QString& state, const QList<ReturnLine>& lines = {{}}, int pharmacy = 401)
    {
        testDb->Exec(u"insert into YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, RKLXBH, CZYBH0, JHRQ00, JHSJ00, ZDFCF0, RKZT00)"
                     " values (:N, 501, :P, '06', 1001, to_char(sysdate(), 'YYYYMMDD'), '08:00:00', '0', :S)"_sql,
            {{u"N"_s, no}, {u"P"_s, pharmacy}, {u"S"_s, state}});
        for (const ReturnLine& l : lines)
            testDb->Exec(
                u"insert into YK_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, JLRKDW, "
                u"JLZHL0,"
                " JLRKSL, FPGJDJ, KL0000, LSDJ00, XXLSDJ, PFDJ00, GJDJ00, GJJE00, PCKCSL, SCPH00, YPSXRQ, YPTHPC, "
                "CXBZ00)"
                " select nextval('SQ_YK_YPRKMX_YPRKPC'), :N, D.YPNM00, D.YPMC00, D.YPGG00, D.KCDW00, D.K2J000,"
                " cast(:Q as numeric), D.ZJJLDW, D.ZJJL2J, 0, D.GJJ000, 1, D.LSJ000, D.LSJ000, D.PFJ000, D.GJJ000,"
                " D.GJJ000 * cast(:Q as numeric), D.K2J000 * cast(:Q as numeric),"
                " (select SCPH00 from YF_PCKCMX where YFBMBH = 401 and YKRKPC = cast(:B as numeric) limit 1),"
                " '20270228', cast(:B as numeric), 'Z' from BM_YD0000 D where D.YPNM00 = cast(:D as numeric)"_sql,
                {{u"N"_s, no}, {u"Q"_s, l.boxes}, {u"B"_s, l.storeBatch}, {u"D"_s, l.drug}});
    }
    QString ReturnState(const QString& no) const
    {
        return Scalar(u"select RKZT00 from YK_YPRKD0 where RKDH00 = :N"_sql, no);
    }
    // The confirmed stock-outs "05" that name the return, and the stock-out the return names.
    QString StockOutsOf(const QString& no) const
    {
        return Scalar(u"select string_agg(CKDH00 || ' ' || CKZT00 || ' ' || CKBMBH, ', ' order by CKDH00)"
                      " from YF_YPCKD0 where CKLXBH = '05' and trim(BZ0000) = :N"_sql,
            no);
    }
    QString LinkOf(const QString& no) const
    {
        return Scalar(u"select BZ0000 from YK_YPRKD0 where RKDH00 = :N"_sql, no);
    }
    // Dose units of 1101 in 401.
    double Granules() const
    {
        return Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1101"_sql).toDouble();
    }

    TfrmYF_YPTKCK* entry = nullptr;
};
