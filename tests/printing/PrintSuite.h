#pragma once
// A workstation that prints slips: its host record and settings, the data module on the suite's database,
// the port set to a file of a temporary folder, the stand-ins beside the host program, and builders of
// the prescriptions and borrowing documents the slips read.

#include "DbSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "RecordingHost.h"
#include "TestPaths.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uTextPortPrinter.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class PrintSuite : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        testDb->PinClock(QDateTime(QDate(2026, 3, 5), QTime(9, 30, 15)));
        // The slips' drugs, stock and ledger rows are made in the module's transaction and rolled back.
        testDb->LetModuleWriteForFixtures();
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        DLLDM = new TDLLDM(connection);
        ASSERT_TRUE(folder.isValid());
        qputenv("YF_STANDIN_DIR", folder.path().toLocal8Bit());
        SetHostProgramFolder(yftest::BinDir());
        SetLogFolder(folder.filePath(QStringLiteral("Log")) + u'/');
        host.SetSetting(QStringLiteral("打印参数"), QStringLiteral("打印端口"), PortPath());
        HostContext = host.Context();
        PrintHospitalName = QStringLiteral("示范医院");
        CurDeptName = QStringLiteral("门诊药房");
        CurOperatorName = QStringLiteral("张药师");
        CurDeptNo = 301;
        Setting_YF_LYDQBKGS = 12;
        RxLineRoundMode = 0;
        RxLineAmountDigits = 2;
    }
    void TearDown() override
    {
        FreePortPrinterLibrary();
        HostContext = nullptr;
        connection->Execute(u"ROLLBACK"_sql);
        delete DLLDM;
        DLLDM = nullptr;
        SetLogFolder({});
        SetHostProgramFolder({});
        qunsetenv("YF_STANDIN_DIR");
        DbSuite::TearDown();
    }

    QString PortPath() const { return folder.filePath(QStringLiteral("port.prn")); }
    // What reached the port since the last call.
    QByteArray TakePortBytes()
    {
        QFile file(PortPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        file.close();
        file.remove();
        return bytes;
    }
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }
    void Setting(const QString& section, const QString& key, const QString& value)
    {
        host.SetSetting(section, key, value);
        HostContext = host.Context();
    }
    void Exec(const Sql& sql, const QVariantMap& params = {}) { ExecStatement(sql, params); }

    ModuleGlobalsSnapshot globals;
    RecordingHost host;
    QTemporaryDir folder;
};
