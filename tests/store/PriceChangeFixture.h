/*
 * Puts user, settings, host and shared component form into a known state for each price-change
 * test and takes them down again. Tests write batches straight into the tables with Batch, let a
 * window or a save function work on them, and compare short texts read back with Scalar and
 * BatchLines. In YK_YPTJMX the entered lines stand under department 0 and the derived ones under
 * the number of their department.
 */
#pragma once
// A storekeeper of the drug store 501 (1021 孙库管) or a pharmacist of 401 (1001 张药师) on a copy of the
// demo database; builders of price-change batches and readers of what the windows wrote.

#include "DbSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "RecordingHost.h"
#include "UnitYF_Pub_Components.h"
#include "uBaseDLLForm.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

class PriceChangeSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        AsStorekeeper();
        Setting_YF_SFXSGJJ = u"Y"_s;
        Setting_YF_SFDLSJGL = u"N"_s;
        // User, settings and host are in place before the shared form is created; TearDown undoes
        // this in the reverse order.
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

    static void AsStorekeeper()
    {
        CurOperatorNo = 1021;
        CurOperatorCode = u"YK01"_s;
        CurOperatorName = u"孙库管"_s;
        // The windows' department and the pharmacy number are set together, so that both name the
        // same store.
        CurDeptNo = PharmacyDeptNo = 501;
        CurDeptName = u"药库"_s;
        CurDeptKind = u"6"_s;
    }
    static void AsPharmacist()
    {
        CurOperatorNo = 1001;
        CurOperatorCode = u"YF01"_s;
        CurOperatorName = u"张药师"_s;
        CurDeptNo = PharmacyDeptNo = 401;
        CurDeptName = u"门诊药房"_s;
        CurDeptKind = u"2"_s;
    }

    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    struct Line
    {
        int drug;
        double oldRetail, newRetail;
        double oldBuy = 12, newBuy = 12;
    };
    // An unconfirmed batch entered by the department: its entered lines in boxes and the department's lines
    // derived from them, committed.
    QString Batch(const QList<Line>& lines, int dept = 501)
    {
        // The counter is shared by all tests of the run, so numbers do not repeat: T72001, T72002
        // and so on.
        const QString no = u"T72%1"_s.arg(++batches_, 3, 10, QChar(u'0'));
        testDb->Exec(u"insert into YK_YPTJ00 (YPTJPC, YKBMBH, CZYBH0, BZ0000, TJRQ00, TJSJ00, SFQR00)"
                     " values (:N, :D, 1021, '物价文件', '20261201', '09:00:00', 'N')"_sql,
            {{u"N"_s, no}, {u"D"_s, dept}});
        // Names, unit and pack size come from the drug table; a drug missing there adds no line.
        for (const Line& l : lines)
            testDb->Exec(u"insert into YK_YPTJMX (TJMXPC, YPTJPC, YXBMBH, YPNM00, YPMC00, YPGG00, TJDW00, ZHL000,"
                         " ZMKC00, SJKC00, KL0000, YPFDJ0, XPFDJ0, GJPJDJ, YLSDJ0, XLSDJ0)"
                         " select nextval('SQ_YK_YPTJMX_TJMXPC'), :N, 0, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, 0, 0,"
                         " 1, :OB, :NB, :OB, :O, :R from BM_YD0000 where YPNM00 = :D"_sql,
                {{u"N"_s, no}, {u"D"_s, l.drug}, {u"O"_s, l.oldRetail}, {u"R"_s, l.newRetail}, {u"OB"_s, l.oldBuy},
                    {u"NB"_s, l.newBuy}});
        // Derives from the lines just entered, so it has to run after the loop.
        testDb->Exec(u"call SP_YF_YPDPCTJSY(:N, :D)"_sql, {{u"N"_s, no}, {u"D"_s, dept}});
        return no;
    }
    QString Scalar(const Sql& sql, const QString& no = {}) const { return testDb->Scalar(sql, {{u"N"_s, no}}); }
    // The batch's lines of a department: drug, actual stock and new retail price, in drug order.
    QString BatchLines(const QString& no, int dept) const
    {
        // Rounding gives fixed decimals, as in 1101:95.00:17.00, and TJMXPC settles the order if a
        // drug occurs twice.
        return testDb->Scalar(u"select string_agg(YPNM00 || ':' || round(SJKC00, 2) || ':' || round(XLSDJ0, 2), ' '"
                              " order by YPNM00, TJMXPC) from YK_YPTJMX where YPTJPC = :N and YXBMBH = :D"_sql,
            {{u"N"_s, no}, {u"D"_s, dept}});
    }
    QString RetailPrice(int drug) const
    {
        return testDb->Scalar(u"select round(LSJ000, 2) from BM_YD0000 where YPNM00 = :D"_sql, {{u"D"_s, drug}});
    }

    RecordingHost host;
    // As a member it is built before SetUp changes the globals and destroyed after TearDown.
    ModuleGlobalsSnapshot saved;
    static inline int batches_ = 0;
};
