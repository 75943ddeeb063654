#pragma once
// A pharmacist of the inpatient pharmacy 402 (1011 赵药师) with the module's shared components, on a copy of
// the demo database; builders of deposit and pick-up slips of wards and readers of what was written.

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

class WardDepositSuite : public DbSuite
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
        CurSystemCode = u"2"_s; // the pharmacy system of the demo hospital
        Setting_YF_SFXSGJJ = u"Y"_s;
        HostContext = host.Context();
        FrmYF_Pub_Components = CreateForm<TFrmYF_Pub_Components>();
        // Each test sees only its own slips: the demo's and an earlier test's are gone.
        testDb->Exec(u"delete from YF_KSJYMX"_sql);
        testDb->Exec(u"delete from YF_KSJY00"_sql);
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

    // A slip of the pharmacy: kind "0" deposit, "1" pick-up; entered today at the given time.
    void Slip(int no, const QString& kind, const QString& state, int ward = 301, int pharmacy = 402,
        const QString& remark = {}, const QString& time = u"08:00:00"_s)
    {
        // A slip past "0" was confirmed by the pharmacist at the time it was entered.
        const bool confirmed = state != u"0"_s;
        testDb->Exec(
            u"insert into YF_KSJY00 (JYDH00, YFBMBH, BQBMBH, JYLXBH, JYZT00, CZY000, CZRQ00, CZSJ00, QYR000,"
            " BZ0000, QRR000, QRRQ00, QRSJ00) values (:N, :P, :W, :K, :S, 1011, to_char(sysdate(), 'YYYYMMDD'),"
            " :T, 3001, :B, cast(nullif(cast(:QR as text), '') as numeric),"
            " case when cast(:C as int) = 1 then to_char(sysdate(), 'YYYYMMDD') end, nullif(cast(:QT as text), ''))"_sql,
            {{u"N"_s, no}, {u"P"_s, pharmacy}, {u"W"_s, ward}, {u"K"_s, kind}, {u"S"_s, state}, {u"B"_s, remark},
                {u"T"_s, time}, {u"QR"_s, confirmed ? u"1011"_s : QString()}, {u"C"_s, confirmed ? 1 : 0},
                {u"QT"_s, confirmed ? time : QString()}});
    }
    // A line of 注射用头孢呋辛钠 (1002, ten vials a box; 85 a box) in boxes; remaining in vials (dose units) or null.
    void Line(int key, int no, double boxes, const QString& remaining = {}, int drug = 1002)
    {
        testDb->Exec(
            u"insert into YF_KSJYMX (JYLSH0, JYDH00, YPNM00, YPMC00, YPGG00, DW0000, ZHL000, GJDJ00, LSDJ00,"
            " JCSL00, SYJCSL, SCPH00, YPSXRQ) select :L, :N, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, trunc(GJJ000),"
            " trunc(LSJ000), :Q, cast(nullif(cast(:R as text), '') as numeric), 'T2401', '20270228' from BM_YD0000 where YPNM00 = :D"_sql,
            {{u"L"_s, key}, {u"N"_s, no}, {u"Q"_s, boxes}, {u"R"_s, remaining}, {u"D"_s, drug}});
    }
    // The ward's remaining deposit of the drug at the pharmacy, in boxes, as the balance view reads it.
    QString Balance(int pharmacy, int drug = 1002, int ward = 301) const
    {
        return testDb->Scalar(u"select KSJCSL from VW_YF_KSJCXX where YFBMBH = :P and BQBMBH = :W and YPNM00 = :D"_sql,
            {{u"P"_s, pharmacy}, {u"W"_s, ward}, {u"D"_s, drug}});
    }
    QString Head(int no, const Sql& columns) const
    {
        return testDb->Scalar(u"select "_sql + columns + u" from YF_KSJY00 where JYDH00 = :N"_sql, {{u"N"_s, no}});
    }
    QString Head(const QString& no, const Sql& columns) const { return Head(no.toInt(), columns); }
    // The nurse 冯护士 (3001, badge HS01) of ward 301 with a password.
    void NursePassword(const QString& password = u"pw3001"_s)
    {
        // The site's keys of stored passwords.
        HostContext = host.Context();
        testDb->Exec(u"update BM_YGBM00 set YHKL00 = :H where YGBH00 = 3001"_sql,
            {{u"H"_s, StaffPasswordHash(*testDb, 3001, password)}});
    }
    void Nurse(const QString& password = u"pw3001"_s) { prompter.Push({PromptButton::Ok, u"HS01"_s, -1, password}); }

    RecordingHost host;
    ModuleGlobalsSnapshot saved;
};
