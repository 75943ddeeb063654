#pragma once
// A pharmacist of the inpatient pharmacy 402 (1011 赵药师) with the module's shared components, on a copy of
// the demo database; builders of borrowing slips of 内科 (201) and of personal borrowings, and readers of
// what was written. Slip numbers of the tests start with 99.

#include "DbSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "PasswordForms.h"
#include "RecordingHost.h"
#include "UnitYF_Pub_Components.h"
#include "uBaseDLLForm.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

class BorrowingSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        CurOperatorNo = 1011;
        CurOperatorCode = u"ZY01"_s;
        CurOperatorName = u"赵药师"_s;
        CurDeptNo = 402;
        PharmacyDeptNo = 402;
        CurDeptKind = u"3"_s;
        CurSystemCode = u"2"_s;
        Setting_YF_SFXSGJJ = u"Y"_s;
        Setting_YF_SFDLSJGL = u"N"_s;
        HostContext = host.Context();
        FrmYF_Pub_Components = CreateForm<TFrmYF_Pub_Components>();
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
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    // A borrowing slip of the pharmacy entered today: "0" entered, "1" confirmed (received by the borrower);
    // reviewed slips wait for their receiver (LYR000 -1).
    void Slip(const QString& no, const QString& state, int dept = 201, int borrower = 2002, bool reviewed = false)
    {
        const bool confirmed = state == u"1"_s;
        testDb->Exec(
            u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, JYSFYK, JYSFGH,"
            " JYR000, HDR000, HDRQ00, HDSJ00, LYR000, QRR000, QRRQ00, QRSJ00) values (:N, 402, :D, '08', 1011, :S,"
            " to_char(sysdate(), 'YYYYMMDD'), '08:00:00', '0', 'N', :B,"
            " case when cast(:R as int) = 1 then 1011 end,"
            " case when cast(:R as int) = 1 then to_char(sysdate(), 'YYYYMMDD') end,"
            " case when cast(:R as int) = 1 then '08:10:00' end,"
            " case when cast(:C as int) = 1 then cast(:B as numeric) when cast(:R as int) = 1 then -1 end,"
            " case when cast(:C as int) = 1 then 1011 end,"
            " case when cast(:C as int) = 1 then to_char(sysdate(), 'YYYYMMDD') end,"
            " case when cast(:C as int) = 1 then '08:20:00' end)"_sql,
            {{u"N"_s, no}, {u"D"_s, dept}, {u"S"_s, state}, {u"B"_s, borrower}, {u"R"_s, reviewed || confirmed ? 1 : 0},
                {u"C"_s, confirmed ? 1 : 0}});
    }
    // A line of the drug's fullest batch at 402 in boxes (prices per box); rest as given, or the quantity.
    void Line(int key, const QString& no, int drug, double boxes, double rest = -1)
    {
        testDb->Exec(
            u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00,"
            " YKRKPC, SCPH00, YPSXRQ, CXBZ00, JYSYSL) select :K, :N, D.YPNM00, D.YPMC00, D.YPGG00, D.KCDW00, D.K2J000,"
            " :Q, P.GJDJ00, P.LSDJ00, P.YKRKPC, P.SCPH00, P.YPSXRQ, 'Z', :R from BM_YD0000 D join YF_PCKCMX P"
            " on P.YPNM00 = D.YPNM00 and P.YFBMBH = 402 where D.YPNM00 = :D order by P.YKKCSL desc, P.KCLSH0 limit 1"_sql,
            {{u"K"_s, key}, {u"N"_s, no}, {u"D"_s, drug}, {u"Q"_s, boxes}, {u"R"_s, rest < 0 ? boxes : rest}});
    }
    QString Head(const QString& no, const Sql& columns) const
    {
        return testDb->Scalar(u"select "_sql + columns + u" from YF_YPCKD0 where CKDH00 = :N"_sql, {{u"N"_s, no}});
    }
    QString Rest(int key) const
    {
        return testDb->Scalar(u"select to_char(JYSYSL) from YF_YPCKMX where YPCKPC = :K"_sql, {{u"K"_s, key}});
    }
    // The pharmacy's stock of the drug in dose units.
    double Stock(int drug) const
    {
        return testDb->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 402 and YPNM00 = :D"_sql, {{u"D"_s, drug}})
            .toDouble();
    }
    // Give-back stock-ins of the slip: "number state" per stock-in.
    QStringList StockIns(const QString& slip) const
    {
        const QString all = testDb->Scalar(
            u"select string_agg(RKZT00 || ':' || (select string_agg(to_char(RKSL00), ',' order by YPRKPC)"
            " from YF_YPRKMX M where M.RKDH00 = R.RKDH00), ' ' order by RKDH00) from YF_YPRKD0 R"
            " where RKLXBH = '11' and YPQLDH = :N"_sql,
            {{u"N"_s, slip}});
        return all.isEmpty() ? QStringList() : all.split(u' ');
    }
    // Staff with a password the identity checks accept.
    void Password(int staff, const QString& password)
    {
        HostContext = host.Context();
        testDb->Exec(u"update BM_YGBM00 set YHKL00 = :H where YGBH00 = :S"_sql,
            {{u"H"_s, StaffPasswordHash(*testDb, staff, password)}, {u"S"_s, staff}});
    }

    RecordingHost host;
    ModuleGlobalsSnapshot saved;
};
