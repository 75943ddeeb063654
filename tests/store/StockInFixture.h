#pragma once
// A pharmacist of pharmacy 401 (1001 张药师) with the module's shared components, on a copy of the demo
// database; builders of entered stock-in documents and readers of what a window showed and booked.

#include "DbSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "RecordingHost.h"
#include "UnitYF_Pub_Components.h"
#include "uBaseDLLForm.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

class StockInSuite : public DbSuite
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
    }
    void TearDown() override
    {
        delete FrmYF_Pub_Components;
        FrmYF_Pub_Components = nullptr;
        HostContext = nullptr;
        DbSuite::TearDown();
    }

    void UserParam(const QString& name, const QString& value)
    {
        host.SetUserParam(name, value);
        HostContext = host.Context();
    }

    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    // An entered stock-in of pharmacy 401 from supplier 9001, lines of batch A2401 of 1001 in boxes (prices
    // per box as the table keeps them for a box line).
    void Entered(const QString& no, const QList<double>& boxes, const QString& type = u"01"_s, int pharmacy = 401)
    {
        testDb->Exec(u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00, LYR000)"
                     " values (:N, :P, 9001, :T, '0', 1001, '20261201', '08:00:00', 1001)"_sql,
            {{u"N"_s, no}, {u"P"_s, pharmacy}, {u"T"_s, type}});
        for (double q : boxes)
            testDb->Exec(u"insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000,"
                         " GJDJ00, LSDJ00, SCPH00, YPSXRQ, YKRKPC) values (nextval('SQ_YF_YPRKMX_YPRKPC'), :N, 1001,"
                         " '阿莫西林胶囊', '0.25g*24粒', :Q, '盒', 24, 10, 12, 'A2401', '20270228', 1)"_sql,
                {{u"N"_s, no}, {u"Q"_s, q}});
    }

    QString Scalar(const Sql& sql, const QString& no = {}) const { return testDb->Scalar(sql, {{u"N"_s, no}}); }
    QString State(const QString& no) const { return Scalar(u"select RKZT00 from YF_YPRKD0 where RKDH00 = :N"_sql, no); }
    QString DrugStock(int drug) const
    {
        return testDb->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = :D"_sql, {{u"D"_s, drug}});
    }
    QString BatchStock(int batch) const
    {
        return testDb->Scalar(u"select YKKCSL from YF_PCKCMX where KCLSH0 = :B"_sql, {{u"B"_s, batch}});
    }
    // The document's ledger rows: kind, batch, dose units and movement type.
    QString Ledger(const QString& no) const
    {
        return Scalar(u"select string_agg(JZXZ00 || ' ' || KCLSH0 || ' ' || SL0000 || ' ' || RCLXBH || ' ' || RCLXMC,"
                      " ', ' order by MXZID0) from YF_YPMXZ0 where DJH000 = :N and YFBMBH = 401"_sql,
            no);
    }

    RecordingHost host;
    ModuleGlobalsSnapshot saved;
};
