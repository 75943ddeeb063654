#pragma once
// What the outpatient benchmarks share: waiting prescriptions of the demo's patient 50001 (and of more
// patients made like him, one a workstation), and a pharmacist of pharmacy 401 signed in on a connection of
// his own with the module's globals, as the dispensing window has them.

#include "BenchReplay.h"
#include "Database.h"
#include "HostContextData.h"
#include "Prompt.h"
#include "SqlText.h"
#include "StockFixture.h"
#include "TestDatabase.h"
#include "UnitYF_Pub_Components.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

namespace benchoutpatient {

using namespace Qt::StringLiterals;

// A waiting prescription `no` of the patient at the registration: one line of a box of the drug, reviewed and
// charged as the charging side leaves it.
inline void AddPrescription(const TestDatabase& db, const QString& no, int patient, int registration, int drug)
{
    db.Exec(u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, "
            "YSXM00, SSKS00, GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0, SRRQ00, "
            "SRSJ00, CZY000, DYCS00, BZ0000) "
            "select :CFLSH0, 401, g.GHID00, g.GHH000, b.BRID00, b.XM0000, b.XB0000, '19800515', 2001, '吴医生', "
            "101, 101, '0', '0', '2', '1', 'Y', 12, 1, 0, to_char(sysdate(), 'yyyymmdd'), '09:00:00', 2001, 0, "
            "'饭后' from BM_BRXXB0 b, SF_BRXXB0 g where b.BRID00 = cast(:BRID00 as numeric) "
            "and g.GHID00 = cast(:GHID00 as numeric)"_sql,
        {{u"CFLSH0"_s, no}, {u"BRID00"_s, patient}, {u"GHID00"_s, registration}});
    db.Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZHL000, "
            "CSL000, JLDW00, PCMC00, YPYFMC, ZFBL00, ZFJE00, HJJE00, JYSL00) "
            "select nextval('SQ_YS_CFMX00_CFID00'), :CFLSH0, d.YPNM00, d.YPMC00, d.YPGG00, 12, 1, '盒', 24, 2, "
            "d.JLDW00, 'tid', '口服', 1, 0.5, 0.5, 0 from BM_YD0000 d where d.YPNM00 = :YPNM00"_sql,
        {{u"CFLSH0"_s, no}, {u"YPNM00"_s, drug}});
}

// The patient 50001's `count` waiting prescriptions BENCH001.. (alternately of 1001 and 1002, which pharmacy
// 401 holds 4,800 of each), in place of the demo's.
inline void PreparePrescriptions(const TestDatabase& db, int count)
{
    db.Exec(u"delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 where BRID00 = 50001);"
            "delete from YF_MZCF00 where BRID00 = 50001;"
            "delete from YF_CFDL00 where BRID00 = 50001"_sql);
    SetPharmacyStock(db, 401, 1001, 4800);
    SetPharmacyStock(db, 401, 1002, 4800);
    for (int i = 1; i <= count; ++i)
        AddPrescription(db, u"BENCH%1"_s.arg(i, 3, 10, QChar(u'0')), 50001, 60001, i % 2 ? 1001 : 1002);
}

// The first patient and registration of the workstations' own patients.
constexpr int kFirstPatient = 58001;
constexpr int kFirstRegistration = 68001;

// `patients` patients made like 50001 (numbers from kFirstPatient, each registered today like 60001, from
// kFirstRegistration), each with `count` waiting prescriptions "W<patient>-<k>"; their numbers by patient.
inline std::vector<QStringList> PrepareWorkstationPatients(const TestDatabase& db, int patients, int count)
{
    const QVariantMap range {
        {u"F"_s, kFirstPatient}, {u"L"_s, kFirstPatient + patients - 1}, {u"R"_s, kFirstRegistration - kFirstPatient}};
    // Every column copied from the demo's patient and registration, the keys replaced.
    db.Exec(u"insert into BM_BRXXB0 select (jsonb_populate_record(null::BM_BRXXB0, to_jsonb(b) || jsonb_build_object("
            "'brid00', s, 'brblh0', 'BL' || s, 'brzjbh', '1101011980051' || s))).*"
            " from BM_BRXXB0 b, generate_series(cast(:F as integer), cast(:L as integer)) s where b.BRID00 = 50001"_sql,
        range);
    db.Exec(u"insert into SF_BRXXB0 select (jsonb_populate_record(null::SF_BRXXB0, to_jsonb(g) || jsonb_build_object("
            "'ghid00', s + cast(:R as integer), 'ghh000', 'MZ00000' || (s + cast(:R as integer)), 'brid00', s,"
            " 'brblh0', 'BL' || s))).*"
            " from SF_BRXXB0 g, generate_series(cast(:F as integer), cast(:L as integer)) s where g.GHID00 = 60001"_sql,
        range);
    std::vector<QStringList> numbers(static_cast<size_t>(patients));
    for (int p = 0; p < patients; ++p)
        for (int k = 1; k <= count; ++k) {
            const QString no = u"W%1-%2"_s.arg(kFirstPatient + p).arg(k, 3, 10, QChar(u'0'));
            AddPrescription(db, no, kFirstPatient + p, kFirstRegistration + p, k % 2 ? 1001 : 1002);
            numbers[size_t(p)] << no;
        }
    return numbers;
}

// 张药师 (badge YF01) of the outpatient pharmacy 401, who dispenses and confirms the pharmacy's stock-outs.
inline const benchreplay::Operator kPharmacist {u"YF01"_s, 401, 1001};

// A pharmacist at a workstation of his own: a connection of the data layer made the module's default and signed
// in as the host signs its operator in (`who`, for his department), the module's globals, a host record with the
// given system settings, a log folder and the stand-ins' folder (the prepaid card of 50001 holding 20.00), the
// module's shared components, and a scripted prompter as the module's prompt service. Put back when it ends.
class PharmacistSession
{
public:
    explicit PharmacistSession(const QString& connInfo, const std::vector<std::pair<QString, QString>>& sysParams = {},
        const benchreplay::Operator& who = kPharmacist, const QString& operatorName = u"张药师"_s,
        const QString& deptName = u"门诊西药房"_s)
    {
        const int deptNo = who.dept;
        qputenv("YF_STANDIN_DIR", folder_.path().toLocal8Bit());
        SetLogFolder(folder_.filePath(u"Log"_s));
        QFile scenario(folder_.filePath(u"HisQrnYkt.json"_s));
        if (scenario.open(QIODevice::WriteOnly))
            scenario.write(QJsonDocument(QJsonObject {{u"balances"_s, QJsonObject {{u"50001"_s, 20.0}}}}).toJson());
        scenario.close();
        connection_ = Database::Open(connInfo);
        benchreplay::SignIn(*connection_, who);
        SetDefaultDatabase(connection_.get());
        DLLDM = new TDLLDM(connection_.get());
        host_.operatorNo = who.staffNo;
        host_.operatorName = operatorName;
        host_.deptNo = deptNo;
        host_.deptName = deptName;
        host_.systemCode = u"2"_s;
        for (const auto& [name, value] : sysParams)
            host_.SetSysParam(name, value);
        HostContext = host_.Context();
        CurOperatorNo = who.staffNo;
        CurOperatorCode = who.badge;
        CurOperatorName = operatorName;
        CurDeptNo = deptNo;
        CurDeptName = deptName;
        PharmacyDeptNo = deptNo;
        PrintMode = u"P"_s;
        // The module makes its shared components when it is loaded.
        FrmYF_Pub_Components = CreateForm<TFrmYF_Pub_Components>();
        SetPromptService(&prompter);
    }
    ~PharmacistSession()
    {
        connection_->SetBoundStatementObserver(nullptr);
        SetPromptService(nullptr);
        delete FrmYF_Pub_Components;
        FrmYF_Pub_Components = nullptr;
        HostContext = nullptr;
        delete DLLDM;
        DLLDM = nullptr;
        SetDefaultDatabase(nullptr);
        SetLogFolder({});
        qunsetenv("YF_STANDIN_DIR");
    }
    PharmacistSession(const PharmacistSession&) = delete;
    PharmacistSession& operator=(const PharmacistSession&) = delete;

    Database& Connection() { return *connection_; }
    QString FolderPath() const { return folder_.path(); }

    ScriptedPrompter prompter;

private:
    QTemporaryDir folder_;
    std::unique_ptr<Database> connection_;
    HostContextData host_;
};

} // namespace benchoutpatient
