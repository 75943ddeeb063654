// The recording host the module's in-process tests use: its record and the commands it keeps.

#include "RecordingHost.h"
#include "DLL_YF_QPNV.h"
#include "HostWindow.h"
#include "Prompt.h"
#include "TestDatabase.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

// Checks the recording host in two steps: first that its record carries what was set and that
// commands sent through it are kept, then that the module itself can run against it. Commands
// travel through the SendCommand pointer of the record with its HostData, and the host keeps them
// in order and passes them to OnCommand. Text reads the record's C strings, a null one as empty.
QString Text(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

TEST(RecordingHost, TheRecordCarriesItsFieldsAndTheCommandsAreKept)
{
    RecordingHost host;
    EXPECT_EQ(HostMainWindow(), host.MainWindow());
    EXPECT_EQ(host.Parent()->window(), host.MainWindow());
    host.SetSysParam(QStringLiteral("YF_CFFYSFSH"), QStringLiteral("N"));
    // Setting a name again replaces its value, hence one parameter with Y below.
    host.SetSysParam(QStringLiteral("YF_CFFYSFSH"), QStringLiteral("Y"));
    host.SetUserParam(QStringLiteral("RTNRUM"), QStringLiteral("30"));
    host.SetSetting(QStringLiteral("MAIN"), QStringLiteral("LoginType"), QStringLiteral("IC"));
    host.controlRights.append({QStringLiteral("TfrmYF_MZCFFY"), QStringLiteral("TBtnAdd"), {}, {}, {}, false, true});

    const THostContext* c = host.Context();
    EXPECT_EQ(c->OperatorNo, 1001);
    EXPECT_EQ(Text(c->DeptName), QStringLiteral("门诊药房"));
    ASSERT_EQ(c->Params->SysParamCount, 1);
    EXPECT_EQ(Text(c->Params->SysParams[0].Value), QStringLiteral("Y"));
    EXPECT_EQ(Text(c->Params->UserParams[0].Name), QStringLiteral("RTNRUM"));
    ASSERT_EQ(c->Params->ControlRightCount, 1);
    EXPECT_FALSE(c->Params->ControlRights[0].Visible);
    EXPECT_EQ(Text(c->Settings[0].Section), QStringLiteral("MAIN"));
    EXPECT_EQ(c->SettingCount, 1);

    QStringList seen;
    host.OnCommand = [&](const QString& command) { seen << command; };
    c->SendCommand(c->HostData, "SHOWMODULEHINT@就绪");
    c->SendCommand(c->HostData, "NEWDLLCONTAINERFORM@libDLL_YF_QPNV.so,TfrmYF_MZCFFY,1,2");
    EXPECT_EQ(host.Commands().size(), 2);
    EXPECT_EQ(host.LastCommand(), QStringLiteral("NEWDLLCONTAINERFORM@libDLL_YF_QPNV.so,TfrmYF_MZCFFY,1,2"));
    // Selects by the start of the command and returns it whole, prefix included.
    EXPECT_EQ(host.CommandsOf(QStringLiteral("SHOWMODULEHINT@")), QStringList {QStringLiteral("SHOWMODULEHINT@就绪")});
    EXPECT_EQ(seen, host.Commands());
    host.ClearCommands();
    EXPECT_TRUE(host.Commands().isEmpty());

    // Without a main form the record has a null SendCommand, so a caller has to test it before the
    // call.
    host.hasMainForm = false;
    EXPECT_EQ(host.Context()->SendCommand, nullptr);
}

TEST(RecordingHost, TheModuleTalksToIt)
{
    TestDatabase db;
    PGconn* conn = PQconnectdb(db.ConnInfo().toUtf8().constData());
    // PQconnectdb reports a failed connection through its status, so this has to be checked before
    // use.
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    ScriptedPrompter prompter;
    // Set before the module is called, so that its prompts go to the script.
    SetPromptService(&prompter);
    {
        // The inner block ends the host's life while the prompter and the connection still exist.
        RecordingHost host;
        // XYZ is no form the module knows: it returns false and asks the host to close the page.
        EXPECT_FALSE(ShowDLLNormalForm(qApp, host.Parent(), conn, "XYZ", "", host.Context()));
        // linked into this program, the module is named after it
        const QStringList closes = host.CommandsOf(QStringLiteral("CLOSEMAINFORMACTIVEPAGEEX@"));
        ASSERT_EQ(closes.size(), 1) << host.Commands().join('\n').toStdString();
        EXPECT_TRUE(closes.first().endsWith(QStringLiteral(",None,XYZ")));
        OperateDllNormalForm(0, 2, "");
    }
    // The prompter is a local, so the service must let go of it before the test returns.
    SetPromptService(nullptr);
    PQfinish(conn);
}

} // namespace
