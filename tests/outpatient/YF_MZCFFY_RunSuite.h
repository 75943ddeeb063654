#pragma once
// A dispensing workstation of the demo pharmacy 401: the data module on the suite's database, the host
// record with its parameters, the stand-ins beside the host program with their scenarios and call logs,
// and builders of outpatient prescriptions committed as the charging side leaves them.

#include "DbSuite.h"
#include "HostContextData.h"
#include "ModuleGlobalsSnapshot.h"
#include "StockFixture.h"
#include "TestPaths.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uYFPubFunction.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class DispensingRunSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        DLLDM = new TDLLDM(connection);
        ASSERT_TRUE(folder.isValid());
        qputenv("YF_STANDIN_DIR", folder.path().toLocal8Bit());
        SetHostProgramFolder(yftest::BinDir());
        SetLogFolder(folder.filePath(QStringLiteral("Log")));
        host.operatorNo = 1001;
        host.operatorName = QStringLiteral("张药师");
        host.deptNo = 401;
        host.deptName = QStringLiteral("门诊西药房");
        host.systemCode = QStringLiteral("2");
        CurOperatorNo = 1001;
        CurDeptNo = 401;
        PharmacyDeptNo = 401;
        PrintMode = QStringLiteral("P");
        ResetReportNoticeShown();
        UseHost();
    }
    void TearDown() override
    {
        HostContext = nullptr;
        delete DLLDM;
        DLLDM = nullptr;
        SetLogFolder({});
        SetHostProgramFolder({});
        qunsetenv("YF_STANDIN_DIR");
        ResetReportNoticeShown();
        DbSuite::TearDown();
        // A transaction a test left open has failed it above; undone now, so that it holds up no later test.
        if (connection->Connected() && connection->InTransaction()) {
            Transaction leftOpen;
            leftOpen.Rollback();
        }
    }

    // The host record as the module reads it on its next call.
    void UseHost() { HostContext = host.Context(); }
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        UseHost();
    }

    void Scenario(const QString& standin, const QJsonObject& scenario)
    {
        QFile file(folder.filePath(standin + QStringLiteral(".json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(scenario).toJson());
    }
    QList<QJsonObject> Calls(const QString& standin) const
    {
        QList<QJsonObject> calls;
        QFile file(folder.filePath(standin + QStringLiteral(".calls.jsonl")));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (!line.trimmed().isEmpty())
                    calls << QJsonDocument::fromJson(line).object();
            }
        }
        return calls;
    }
    // The report requests of the dispensing print library as "<report> <params>".
    QStringList Reports() const
    {
        QStringList requests;
        for (const QJsonObject& call : Calls(QStringLiteral("DLL_MZPY_PRNT")))
            requests << QString::number(call.value(QStringLiteral("report")).toInt()) + u" "_s
                    + call.value(QStringLiteral("params")).toString();
        return requests;
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& shown : prompter.Log())
            texts << shown.request.text;
        return texts;
    }

    // One prescription line; quantities in the line's unit, ZHL000 dose units per unit.
    struct Line
    {
        int drug = 1001;
        double quantity = 1;
        double factor = 24;
        double ownShare = 12;
        double deposit = 0; // JYSL00
        QString depositDept = {}; // JYKS00
        double dose = 2; // CSL000
    };
    struct Rx
    {
        QString no;
        QString state = QStringLiteral("1");
        QString patient = QStringLiteral("50001");
        QString registration = QStringLiteral("60001");
        QString birth = QStringLiteral("19800515");
        QString reviewed = QStringLiteral("Y");
        QString date = {}; // SRRQ00, today when empty
        QList<Line> lines = {Line {}};
    };
    // Committed, as the charging side leaves it.
    void AddRx(const Rx& rx) const
    {
        testDb->Exec(
            u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, "
            "YSXM00, SSKS00, GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0, SRRQ00, "
            "SRSJ00, CZY000, DYCS00, BZ0000) "
            "select :CFLSH0, 401, :GHID00, g.GHH000, :BRID00, b.XM0000, b.XB0000, nullif(:CSRQ00, ''), 2001, '吴医生', "
            "101, 101, '0', '0', '2', :CFZT00, :SHBZ00, 12, 1, 0, "
            "coalesce(nullif(:SRRQ00, ''), to_char(sysdate(), 'yyyymmdd')), '09:00:00', 2001, 0, '饭后' "
            "from BM_BRXXB0 b, SF_BRXXB0 g where b.BRID00 = :BRID00 and g.GHID00 = :GHID00"_sql,
            {{u"CFLSH0"_s, rx.no}, {u"GHID00"_s, rx.registration}, {u"BRID00"_s, rx.patient}, {u"CSRQ00"_s, rx.birth},
                {u"CFZT00"_s, rx.state}, {u"SHBZ00"_s, rx.reviewed}, {u"SRRQ00"_s, rx.date}});
        for (const Line& l : rx.lines) {
            testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, "
                         "ZHL000, CSL000, JLDW00, PCMC00, YPYFMC, ZFBL00, ZFJE00, HJJE00, JYSL00, JYKS00) "
                         "select nextval('SQ_YS_CFMX00_CFID00'), :CFLSH0, d.YPNM00, d.YPMC00, d.YPGG00, 12, :YPZSL0, "
                         "'盒', :ZHL000, :CSL000, d.JLDW00, 'tid', '口服', 1, :ZFJE00, :ZFJE00, :JYSL00, "
                         "cast(nullif(:JYKS00, '') as numeric) "
                         "from BM_YD0000 d where d.YPNM00 = :YPNM00"_sql,
                {{u"CFLSH0"_s, rx.no}, {u"YPNM00"_s, l.drug}, {u"YPZSL0"_s, l.quantity}, {u"ZHL000"_s, l.factor},
                    {u"CSL000"_s, l.dose}, {u"ZFJE00"_s, l.ownShare}, {u"JYSL00"_s, l.deposit},
                    {u"JYKS00"_s, l.depositDept}});
        }
    }
    QString RxValue(const QString& no, const Sql& column) const
    {
        return testDb->Scalar(
            u"select "_sql + column + u" from YF_MZCF00 where CFLSH0 = :CFLSH0"_sql, {{u"CFLSH0"_s, no}});
    }
    double Stock(int drug) const
    {
        return testDb
            ->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = :YPNM00"_sql, {{u"YPNM00"_s, drug}})
            .toDouble();
    }
    void SetStock(int drug, double quantity) const { SetPharmacyStock(*testDb, 401, drug, quantity); }
    // 刘一's demo prescriptions stay out of a run's own fixtures.
    void RemoveDemoPrescriptions() const
    {
        testDb->Exec(u"delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 where BRID00 = 50001);"
                     "delete from YF_MZCF00 where BRID00 = 50001;"
                     "delete from YF_CFDL00 where BRID00 = 50001"_sql);
    }
    // The dispensing window with 刘一's waiting prescriptions listed and 李配药 chosen as the preparer.
    template <typename Form> Form* OpenPatientWindow(int queueMode = 0)
    {
        UseHost();
        auto* form = CreateForm<Form>();
        form->show();
        form->CurrentPatientId = u"50001"_s;
        form->AccountSource = 1;
        form->LoadPatientPrescriptions(u"50001"_s, u"0"_s);
        form->IEdt_pfr->setText(u"李配药"_s);
        form->IEdt_pfr->ResultValues = {u"李配药"_s, u"1002"_s};
        form->CxCbox_PHYX->setCurrentIndex(queueMode);
        return form;
    }

    ModuleGlobalsSnapshot globals;
    QTemporaryDir folder;
    HostContextData host;
};
