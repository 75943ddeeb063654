#pragma once
// A stand-in for the host program in boundary tests: it fills a host context record (parameters,
// settings, control rights) through the host's own record builder, keeps the parent widget pages are
// embedded in, records every command the module sends and calls the two exports as the host does.

#include "DLL_YF_QPNV.h"
#include "DbSuite.h"
#include "HostContextData.h"
#include "ModuleGlobalsSnapshot.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>

class BoundaryTestHost
{
public:
    BoundaryTestHost()
    {
        parent.resize(1000, 700);
        parent.show();
        data.operatorCode = QStringLiteral("0001");
        data.operatorName = QStringLiteral("张药师");
        data.deptName = QStringLiteral("门诊西药房");
        data.hospitalName = QStringLiteral("测试医院");
        data.processId = QStringLiteral("4711");
        data.ipAddress.clear();
        data.commandReceiver = [this](const QString& command) {
            commands << command;
            if (onCommand)
                onCommand(command);
        };
        Rebuild();
    }
    BoundaryTestHost(const BoundaryTestHost&) = delete;
    BoundaryTestHost& operator=(const BoundaryTestHost&) = delete;

    // Parameters and settings are appended: of two entries of one name the module takes the first.
    BoundaryTestHost& SysParam(const QString& name, const QString& value) { return Add(data.sysParams, name, value); }
    BoundaryTestHost& FallbackParam(const QString& name, const QString& value)
    {
        return Add(data.sysParamsFallback, name, value);
    }
    BoundaryTestHost& UserParam(const QString& name, const QString& value) { return Add(data.userParams, name, value); }
    BoundaryTestHost& Setting(const QString& section, const QString& key, const QString& value)
    {
        data.settings.append({section, key, value});
        return Rebuild();
    }
    BoundaryTestHost& Right(const QString& formClass, const QString& control, bool visible, bool enabled)
    {
        data.controlRights.append(
            {formClass, control, QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"), visible, enabled});
        return Rebuild();
    }
    BoundaryTestHost& Operator(int32_t no, const QString& code, const QString& name)
    {
        data.operatorNo = no;
        data.operatorCode = code;
        data.operatorName = name;
        return Rebuild();
    }
    BoundaryTestHost& Dept(int32_t no, const QString& name)
    {
        data.deptNo = no;
        data.deptName = name;
        return Rebuild();
    }
    BoundaryTestHost& ProcessId(const QString& id)
    {
        data.processId = id;
        return Rebuild();
    }
    // The host without a main form: no command callback.
    BoundaryTestHost& WithoutMainForm()
    {
        data.commandReceiver = nullptr;
        return Rebuild();
    }

    // The same record throughout the host's life, rebuilt in place by each change above.
    const THostContext* Context() const { return context; }

    // Calls the module on the host's connection.
    bool Show(const QString& action, const QString& param = {}) { return ShowOn(connectionHandle, action, param); }
    bool ShowOn(void* databaseHandle, const QString& action, const QString& param = {})
    {
        const QByteArray name = action.toUtf8();
        const QByteArray p = param.toUtf8();
        return ShowDLLNormalForm(QCoreApplication::instance(), &parent, databaseHandle,
            action.isNull() ? nullptr : name.constData(), param.isEmpty() ? nullptr : p.constData(), context);
    }
    void Operate(intptr_t handle, int32_t operation, const QString& param = {})
    {
        const QByteArray p = param.toUtf8();
        OperateDllNormalForm(handle, operation, param.isEmpty() ? nullptr : p.constData());
    }

    void* connectionHandle = nullptr; // the host's PGconn
    QStringList commands;
    std::function<void(const QString&)> onCommand; // the host's reaction (may call the module again)
    QWidget parent;

private:
    BoundaryTestHost& Add(HostContextData::Params& list, const QString& name, const QString& value)
    {
        list.append({name, value});
        return Rebuild();
    }
    BoundaryTestHost& Rebuild()
    {
        context = data.Context();
        return *this;
    }

    HostContextData data;
    const THostContext* context = nullptr;
};

// Answers from a script and runs a step of the test as a prompt comes up: the moment a user would, for
// instance, see the server stop.
class PromptWithStep : public PromptService
{
public:
    explicit PromptWithStep(PromptService& answers)
        : answers_(answers)
    { }
    PromptReply Ask(const PromptRequest& request) override
    {
        if (onPrompt)
            onPrompt(request);
        return answers_.Ask(request);
    }
    std::function<void(const PromptRequest&)> onPrompt;

private:
    PromptService& answers_;
};

// Ends a server session from another connection: to the session's client it looks like a stopped server.
inline void EndSession(const TestDatabase& db, const Database& session)
{
    db.Exec("select pg_terminate_backend(:PID, 5000)"_sql, {{QStringLiteral("PID"), session.BackendPid()}});
}

// The message a lost connection gives: the module's words, the server's behind the detail button.
inline void ExpectConnectionLostBox(const PromptRequest& shown)
{
    EXPECT_EQ(shown.kind, PromptKind::Error);
    EXPECT_EQ(shown.text, QStringLiteral("与数据库的连接已断开"));
    EXPECT_TRUE(shown.detail.contains(QStringLiteral("connection"))) << shown.detail.toStdString();
}

// The texts of the prompts shown so far, in order.
inline QStringList ShownTexts(const ScriptedPrompter& prompter)
{
    QStringList texts;
    for (const auto& shown : prompter.Log())
        texts << shown.request.text;
    return texts;
}

// Base of the suites that drive the module through its exports: a test host per test, the ini folder
// of the host program in a temporary folder, the module globals of a fresh library, and every module
// form closed and the globals given back after each test.
class BoundarySuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        ResetLoadedModuleGlobals();
        SetHostProgramFolder(hostFolder.path());
        host.connectionHandle = connection->Handle();
    }
    void TearDown() override
    {
        OperateDllNormalForm(0, 2, nullptr);
        FlushClosedForms();
        SetHostProgramFolder({});
        SetDefaultDatabase(connection);
        DbSuite::TearDown();
    }
    static void FlushClosedForms() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QStringList Shown() const { return ShownTexts(prompter); }

    ModuleGlobalsSnapshot savedGlobals;
    QTemporaryDir hostFolder;
    BoundaryTestHost host;
};

// Base of the suites that call the readers directly: the test host's record in force, its program
// folder in a temporary folder, a data module on the suite's connection and the module globals of a
// fresh library, given back after each test.
class HostRecordSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        ResetLoadedModuleGlobals();
        HostContext = host.Context();
        SetHostProgramFolder(folder.path());
        dataModule = new TDLLDM(connection);
    }
    void TearDown() override
    {
        delete dataModule;
        SetDefaultDatabase(connection);
        SetHostProgramFolder({});
        DbSuite::TearDown();
    }
    // A file beside the host program.
    void WriteFile(const QString& name, const QByteArray& text)
    {
        QFile file(folder.path() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    ModuleGlobalsSnapshot savedGlobals;
    BoundaryTestHost host;
    QTemporaryDir folder;
    TDLLDM* dataModule = nullptr;
};
