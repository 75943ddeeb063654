/*
 * Gives the stock alarm tests a pharmacy in which no limit is crossed, and the means to create
 * alarms in it. A test first writes limits, stock and use to the database, then either runs the
 * alarm's statement through Open on a plain Query or opens the real window with OpenForm. Results
 * are read back as short strings: Drugs for a list, Made and LineOf for the requisitions, Shown
 * for the prompts. Window and queries share the module globals that SetUp fills and TearDown
 * clears, so parameters are to be set with Param before the window opens.
 */
#pragma once
// The outpatient pharmacy 401 (1001 张药师) with limits, stock and last period's use each test sets; its
// drugs: 1001, 1002, 1003 western, 1101 patent, 1201, 1202 herbal pieces, 1299 the herbal fee.

#include "DbSuite.h"
#include "RecordingHost.h"
#include "StockFixture.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_YFKCYJ.h"
#include "uDepartmentRequisitions.h"
#include "uModuleGlobals.h"
#include "uStockAlarm.h"

#include <QCoreApplication>
#include <QDate>

using namespace Qt::StringLiterals;

class StockAlarmSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        CurOperatorNo = 1001;
        CurOperatorName = u"张药师"_s;
        CurDeptNo = 401;
        CurDeptName = u"门诊药房"_s;
        PharmacyDeptNo = 401;
        CurDeptKind = u"2"_s;
        PendingRequisitionNo.clear();
        HostContext = host.Context();
        FrmYF_Pub_Components = CreateForm<TFrmYF_Pub_Components>();
        // Nothing alarms until a test says so.
        testDb->Exec(u"update YF_YPKCXX set KCXX00 = 0, KCSX00 = 1000000, BZKCSL = 0, ZTBZ00 = '0'"
                     " where YFBMBH = 401"_sql);
        // Clears the marks for in-house preparations (ZJBZ00) and for who may decoct a drug
        // (BZCZ00), which some tests set.
        testDb->Exec(u"update BM_YD0000 set ZJBZ00 = '0', BZCZ00 = '0'"_sql);
        testDb->Exec(u"delete from YF_DJPCMX where BMBH00 = 401 and DJLX00 in ('MZFY', 'MZTY', 'ZYFY')"_sql);
        // Decoction records are cleared by this prefix, so prescription numbers passed to Decocted
        // have to begin with CF96.
        testDb->Exec(u"delete from YF_JYXXB0 where CFLSH0 like 'CF96%'"_sql);
        // Lines go before their heads, because they are found through the heads. YKBMBH -1 is what
        // the requisitions made from the alarm carry.
        testDb->Exec(u"delete from YK_YPQLMX where YPQLDH in (select YPQLDH from YK_YPQLD0 where YKBMBH = -1)"_sql);
        testDb->Exec(u"delete from YK_YPQLD0 where YKBMBH = -1"_sql);
    }
    void TearDown() override
    {
        // The window goes before the components and host context it may use; deleting null is fine
        // for tests that opened none.
        delete form;
        form = nullptr;
        delete FrmYF_Pub_Components;
        FrmYF_Pub_Components = nullptr;
        HostContext = nullptr;
        PendingRequisitionNo.clear();
        DbSuite::TearDown();
    }

    // Limits in the stock unit.
    void Limits(int drug, double lower, double upper, double standard) const
    {
        // Updates an existing row; a drug that 401 does not stock gets no limits.
        testDb->Exec(
            u"update YF_YPKCXX set KCXX00 = :L, KCSX00 = :U, BZKCSL = :S where YFBMBH = 401 and YPNM00 = :D"_sql,
            {{u"L"_s, lower}, {u"U"_s, upper}, {u"S"_s, standard}, {u"D"_s, drug}});
    }
    // Stock in the stock unit.
    void Stock(int drug, double units) const
    {
        // K2J000 is the number of dose units in a stock unit. For 1201 it is 1000, so a stock of 7
        // is stored as 7000.
        const double factor
            = testDb->Scalar(u"select K2J000 from BM_YD0000 where YPNM00 = :D"_sql, {{u"D"_s, drug}}).toDouble();
        SetPharmacyStock(*testDb, 401, drug, units * factor);
    }
    // Use dispensed today in dose units; a prescription number with a decoction record was decocted.
    void Use(int drug, double doseUnits, const QString& prescription = u"CF9600"_s) const
    {
        // Dispensing takes stock out, so the quantity is stored negative: Use(1201, 3000) writes
        // -3000. Dated today, it falls inside the period of Conditions.
        testDb->Exec(u"insert into YF_DJPCMX (KCDD00, BMBH00, YPNM00, KCLSH0, DJLX00, DJH000, SL0000, SYSL00, JZRQ00)"
                     " values ('YF', 401, :D, 1, 'MZFY', :N, :Q, 0, to_char(sysdate(), 'YYYYMMDD'))"_sql,
            {{u"D"_s, drug}, {u"N"_s, prescription}, {u"Q"_s, -doseUnits}});
    }
    void Decocted(const QString& prescription) const
    {
        // The number must match the one given to Use, as it is what ties the dispensed quantity to
        // its decoction. Coalesce lets numbering start at 1 in an empty table.
        testDb->Exec(u"insert into YF_JYXXB0 (JYDH00, TXM000, MZZYBZ, CFLSH0) values"
                     " ((select coalesce(max(JYDH00), 0) + 1 from YF_JYXXB0), :N, '0', :N)"_sql,
            {{u"N"_s, prescription}});
    }
    TAlarmConditions Conditions() const
    {
        // Fields not set here keep their defaults, which list the drugs below their lower limit.
        TAlarmConditions c;
        c.Pharmacy = 401;
        c.Begin = QDate::currentDate().addDays(-30).toString(u"yyyyMMdd"_s);
        c.End = QDate::currentDate().toString(u"yyyyMMdd"_s);
        return c;
    }
    static void Open(Query& q, const TBoundSql& sql)
    {
        // Closed first, so a test can load a second list into the same query.
        q.Close();
        q.SetSQL(sql.Text);
        for (auto it = sql.Params.cbegin(); it != sql.Params.cend(); ++it)
            q.ParamByName(it.key()).SetValue(it.value());
        // Switched on before opening, so that marks and moved rows stay in the query instead of
        // going to the database.
        q.SetCachedUpdates(true);
        q.Open();
    }
    // The drugs of a list in its order, and one field per drug.
    static QString Drugs(Query& q, const QString& field = u"YPNM00"_s)
    {
        QStringList out;
        // A query not yet opened reads like an empty list.
        if (!q.Active())
            return {};
        // Reads by row index, leaving the current row alone; several tests check or toggle that
        // row afterwards.
        for (int r = 0; r < q.RecordCount(); ++r)
            out << q.AsStringAt(r, q.FieldIndex(field));
        return out.join(u' ');
    }
    // The requisitions the alarm made: "number:lines" in order, and their lines.
    QStringList Made() const
    {
        // Without requisitions string_agg yields null, which becomes an empty list here.
        return testDb
            ->Scalar(
                u"select string_agg(h.YPQLDH || ':' || (select count(*) from YK_YPQLMX m where m.YPQLDH = h.YPQLDH),"
                " ' ' order by h.YPQLDH) from YK_YPQLD0 h where h.YKBMBH = -1 and h.CKQXBH = 401"_sql)
            .split(u' ', Qt::SkipEmptyParts);
    }
    QString LineOf(int drug, const Sql& columns) const
    {
        // The columns are pasted into the statement, so a name found in both tables needs its
        // prefix m or h. One value comes back, so the drug should stand in a single requisition.
        return testDb->Scalar(u"select "_sql + columns
                + u" from YK_YPQLMX m join YK_YPQLD0 h on h.YPQLDH = m.YPQLDH where h.YKBMBH = -1 and m.YPNM00 = :D"_sql,
            {{u"D"_s, drug}});
    }
    void Param(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        // The context is taken again after the change, so that the module globals carry the new
        // value.
        HostContext = host.Context();
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }
    void OpenForm()
    {
        // Meant for one call per test, as TearDown deletes the one form this pointer holds.
        form = CreateForm<TfrmYF_YPKCYJ>();
        form->show();
        QCoreApplication::processEvents();
    }

    RecordingHost host;
    TfrmYF_YPKCYJ* form = nullptr;
};
