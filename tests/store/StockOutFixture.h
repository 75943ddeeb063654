#pragma once
// A pharmacist of pharmacy 401 (1001 张药师, login YF01) with the module's shared components, on a copy of
// the demo database; builders of stock-out documents and readers of what they booked.

#include "DbSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "RecordingHost.h"
#include "UnitYF_Pub_Components.h"
#include "uBaseDLLForm.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

class StockOutSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        CurOperatorNo = 1001;
        CurOperatorCode = u"YF01"_s;
        CurOperatorName = u"张药师"_s;
        CurDeptNo = 401;
        PharmacyDeptNo = 401;
        CurDeptKind = u"2"_s;
        Setting_YF_SFXSGJJ = u"Y"_s;
        HostContext = host.Context();
        FrmYF_Pub_Components = CreateForm<TFrmYF_Pub_Components>();
        // Documents of the demo and of earlier tests are not this test's. An entered one is put out of every
        // list without confirming it: confirmation books its stock.
        testDb->Exec(u"update YF_YPCKD0 set CKZT00 = '9' where CKZT00 = '0'"_sql);
        testDb->Exec(u"update YF_YPCKD0 set SFR000 = 1001 where SFR000 is null"_sql);
    }
    void TearDown() override
    {
        delete FrmYF_Pub_Components;
        FrmYF_Pub_Components = nullptr;
        HostContext = nullptr;
        DbSuite::TearDown();
    }

    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }
    void Answer(std::initializer_list<PromptButton> buttons)
    {
        for (PromptButton b : buttons)
            prompter.PushButton(b);
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    // A stock-out of pharmacy 401, lines of 1001 as (quantity, unit, factor, price per that unit), by variety
    // unless a store batch is given.
    struct LineRow
    {
        double quantity;
        QString unit = u"盒"_s;
        int factor = 24;
        double retail = 12;
        int storeBatch = 0;
        int drug = 1001;
    };
    void Document(const QString& no, const QString& type, int receiver, const QList<LineRow>& lines,
        const QString& state = u"0"_s)
    {
        testDb->Exec(u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000)"
                     " values (:N, 401, :R, :T, 1001, :S, '20261201', '08:00:00', -1)"_sql,
            {{u"N"_s, no}, {u"R"_s, receiver}, {u"T"_s, type}, {u"S"_s, state}});
        for (const LineRow& l : lines)
            testDb->Exec(u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKSL00, CKDW00, ZHL000,"
                         " GJDJ00, LSDJ00, CKJE00, YKRKPC, SCPH00, CXBZ00) select nextval('SQ_YF_YPCKMX_YPCKPC'), :N,"
                         " YPNM00, YPMC00, YPGG00, cast(:Q as numeric), :U, cast(:F as numeric),"
                         " round(GJJ000 * cast(:F as numeric) / K2J000, 4), cast(:P as numeric),"
                         " cast(:Q as numeric) * cast(:P as numeric), cast(:B as numeric),"
                         " case when cast(:B as numeric) = 0 then null else (select SCPH00 from YF_PCKCMX"
                         " where YFBMBH = 401 and YPNM00 = cast(:D as numeric) and YKRKPC = cast(:B as numeric)"
                         " limit 1) end, 'Z' from BM_YD0000 where YPNM00 = cast(:D as numeric)"_sql,
                {{u"N"_s, no}, {u"Q"_s, l.quantity}, {u"U"_s, l.unit}, {u"F"_s, l.factor}, {u"P"_s, l.retail},
                    {u"B"_s, l.storeBatch}, {u"D"_s, l.drug}});
    }

    QString Scalar(const Sql& sql, const QString& no = {}) const { return testDb->Scalar(sql, {{u"N"_s, no}}); }
    QString State(const QString& no) const { return Scalar(u"select CKZT00 from YF_YPCKD0 where CKDH00 = :N"_sql, no); }
    int Stock(int pharmacy, int drug) const
    {
        return testDb
            ->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = :P and YPNM00 = :D"_sql,
                {{u"P"_s, pharmacy}, {u"D"_s, drug}})
            .toInt();
    }
    // The document's ledger rows of 401: kind and dose units.
    QString Ledger(const QString& no) const
    {
        return Scalar(u"select string_agg(JZXZ00 || ' ' || SL0000, ', ' order by MXZID0) from YF_YPMXZ0"
                      " where DJH000 = :N and YFBMBH = 401"_sql,
            no);
    }
    QStringList LineIds(const QString& no) const
    {
        return Scalar(u"select string_agg(YPCKPC::text, ',' order by YPCKPC) from YF_YPCKMX where CKDH00 = :N"_sql, no)
            .split(u',', Qt::SkipEmptyParts);
    }

    RecordingHost host;
    ModuleGlobalsSnapshot saved;
};
