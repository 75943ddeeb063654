#pragma once
// The circulated prescription review on a workstation of pharmacy 401 whose services answer through the
// stand-ins: the general service platform (loopback test server), the report library that makes the
// originals and the insurance library; small builders of circulated prescriptions (committed).

#include "DataGrid.h"
#include "GatewaySuite.h"
#include "UnitYF_LZCFSH.h"
#include "UnitYF_Pub_Components.h"
#include "uBaseDLLForm.h"
#include "uIniFile.h"
#include "uModuleLifetime.h"
#include "uXYBJKPTManager.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

inline const QString kInsuranceLib = QStringLiteral("HisQrnNationalMedical");

inline QString Ok(const QString& msg = QStringLiteral("成功"))
{
    return QStringLiteral("<status>200</status><msg>") + msg + QStringLiteral("</msg>");
}
inline QString Refused(const QString& msg)
{
    return QStringLiteral("<status>500</status><msg>") + msg + QStringLiteral("</msg>");
}
inline QJsonArray One(const QString& body)
{
    return Answers(QStringList {body});
}

class LZCFSHSuite : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        CreateSharedComponents();
        StartServer();
        Scenario(u"DLL_YF_PRNT"_s, {});
        // The host stores the workstation settings the insurance manager asks for.
        host.commandReceiver = [this](const QString& command) {
            if (!command.startsWith(u"SETMYPARAMVALUE@"_s))
                return;
            const QStringList a = command.mid(16).split(u',');
            TIniFile(HostFile(QFileInfo(a.at(0)).fileName()))
                .WriteString(a.at(1), a.at(2), a.mid(3, a.size() - 4).join(u','));
        };
        TIniFile(HostFile(u"login.ini"_s)).WriteString(u"NEWYBJK"_s, u"MZNewYBJK_OPEN"_s, u"Y"_s);
        TIniFile(HostFile(u"LocalSet.ini"_s)).WriteString(u"LocalConfig"_s, u"Created"_s, u"1"_s);
        Mode(u"0"_s);
        YBJKAnswers.Reset();
        testDb->Exec(u"delete from YF_MZLZCF"_sql);
    }
    void TearDown() override
    {
        delete form;
        form = nullptr;
        delete InsurancePlatformManager;
        InsurancePlatformManager = nullptr;
        FreeSharedComponents();
        GatewaySuite::TearDown();
    }
    // "0" the general service platform, "1" the insurance platform.
    void Mode(const QString& mode, const QString& restrictions = u"0"_s)
    {
        host.SetSysParam(u"YF_YBWGCFJKFS"_s, mode);
        host.SetSysParam(u"YF_YHYTCYBXZXX"_s, restrictions);
        LoadSettings();
    }
    // The insurance platform's mode on a workstation signed in to it, the visit of 陈二 registered with it.
    void InsuranceWorkstation()
    {
        Mode(u"1"_s);
        CurProcessId = u"P77"_s;
        Scenario(kInsuranceLib, {});
        ClearDict(u"医保新接口参数设置"_s);
        testDb->Exec(u"update SF_BRXXB0 set YBGHH0 = 'YBGH0001' where GHID00 = 60002"_sql);
    }
    // The request text of the last call of an insurance function.
    QString InsuranceRequest(const QString& function) const
    {
        QString request;
        for (const QJsonObject& call : Calls(kInsuranceLib))
            if (call[u"function"_s].toString() == function)
                request = call[u"request"_s].toString();
        return request;
    }
    // A circulated prescription of today with one line of amoxicillin, committed; its review state when given.
    void Prescription(const QString& number, const QString& state = {}, const QString& name = u"陈二"_s,
        int pharmacy = 401, int regId = 60002, const QString& regNo = u"MZ0000060002"_s, int patient = 50002)
    {
        testDb->Exec(u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, GHKS00, "
                     "YPDLBH, CFZT00, CFZJE0, SRRQ00, SRSJ00, WGCFBZ) values (:N, :YF, :GHID, :GHH, :BRID, :XM, '2', "
                     "'19920820', 102, '0', '0', 24, to_char(sysdate, 'yyyymmdd'), '10:00:00', '2')"_sql,
            {{u"N"_s, number}, {u"YF"_s, pharmacy}, {u"GHID"_s, regId}, {u"GHH"_s, regNo}, {u"XM"_s, name},
                {u"BRID"_s, patient}});
        testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZFBL00, "
                     "ZB0000) values (nextval('SQ_YS_CFMX00_CFID00'), :N, 1001, '阿莫西林胶囊', '0.25g*24粒', 12, 2, "
                     "'盒', 1, 1)"_sql,
            {{u"N"_s, number}});
        if (!state.isEmpty())
            testDb->Exec(
                u"insert into YF_MZLZCF (CFLSH0, CFZTBZ) values (:N, :S)"_sql, {{u"N"_s, number}, {u"S"_s, state}});
    }
    void Open()
    {
        form = CreateForm<TfrmYF_LZCFSH>();
        form->show();
    }
    void Select(const QString& number)
    {
        ASSERT_TRUE(form->QueryMZCF->Locate(u"CFLSH0"_s, {number})) << number.toStdString();
    }
    QStringList Listed() const
    {
        QStringList numbers;
        Query* q = form->QueryMZCF;
        for (int r = 0; r < q->RecordCount(); ++r)
            numbers << q->AsStringAt(r, q->FieldIndex(u"CFLSH0"_s));
        return numbers;
    }
    // What another workstation sees: only what was committed.
    QString Committed(const QString& column, const QString& number) const
    {
        const Sql value = Sql::Identifier(column,
            {u"CFZTBZ"_sql, u"YHSCRY"_sql, u"SFRY00"_sql, u"YJSCRY"_sql, u"YHSCRQ"_sql, u"SFRQ00"_sql, u"YJSCRQ"_sql,
                u"PDF000"_sql, u"count(*)"_sql});
        return testDb->Scalar(u"select "_sql + value + u" from YF_MZLZCF where CFLSH0 = :N"_sql, {{u"N"_s, number}});
    }
    QList<QJsonObject> Received(const QString& event) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& r : server->Received())
            if (r[u"eventid"_s].toString() == event)
                found << r;
        return found;
    }
    QStringList InsuranceCodes() const
    {
        QStringList codes;
        for (const QJsonObject& call : Calls(kInsuranceLib))
            codes << call[u"function"_s].toString();
        return codes;
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { form->FormKeyDown(key, modifiers); }

    TfrmYF_LZCFSH* form = nullptr;
};
