#pragma once
// A stand-in for the host program in boundary tests: it fills a host context record (parameters,
// settings, control rights), keeps the parent widget pages are embedded in, records every command the
// module sends and calls the two exports as the host does.

#include "DLL_YF_QPNV.h"
#include "DbSuite.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <deque>
#include <functional>
#include <vector>

class BoundaryTestHost {
public:
    BoundaryTestHost()
    {
        parent.resize(1000, 700);
        parent.show();
        Rebuild();
    }
    BoundaryTestHost(const BoundaryTestHost&) = delete;
    BoundaryTestHost& operator=(const BoundaryTestHost&) = delete;

    BoundaryTestHost& SysParam(const QString& name, const QString& value) { return Add(sysParams, name, value); }
    BoundaryTestHost& FallbackParam(const QString& name, const QString& value) { return Add(fallback, name, value); }
    BoundaryTestHost& UserParam(const QString& name, const QString& value) { return Add(userParams, name, value); }
    BoundaryTestHost& Setting(const QString& section, const QString& key, const QString& value)
    {
        settings.push_back({Text(key), Text(value), Text(section)});
        return Rebuild();
    }
    BoundaryTestHost& Right(const QString& formClass, const QString& control, bool visible, bool enabled)
    {
        rights.push_back({Text(formClass), Text(control), Text(QStringLiteral("r1")), Text(QStringLiteral("r2")), Text(QStringLiteral("r3")), visible, enabled});
        return Rebuild();
    }
    BoundaryTestHost& Operator(int32_t no, const QString& code, const QString& name)
    {
        context.OperatorNo = no;
        context.OperatorCode = Text(code);
        context.OperatorName = Text(name);
        return *this;
    }
    BoundaryTestHost& Dept(int32_t no, const QString& name)
    {
        context.DeptNo = no;
        context.DeptName = Text(name);
        return *this;
    }
    BoundaryTestHost& ProcessId(const QString& id)
    {
        context.ProcessId = Text(id);
        return *this;
    }
    // The host without a main form: no command callback.
    BoundaryTestHost& WithoutMainForm()
    {
        context.SendCommand = nullptr;
        return *this;
    }

    const THostContext* Context() const { return &context; }

    // Calls the module on the host's connection.
    bool Show(const QString& action, const QString& param = {}) { return ShowOn(connectionHandle, action, param); }
    bool ShowOn(void* databaseHandle, const QString& action, const QString& param = {})
    {
        const QByteArray name = action.toUtf8();
        const QByteArray p = param.toUtf8();
        return ShowDLLNormalForm(QCoreApplication::instance(), &parent, databaseHandle,
                                 action.isNull() ? nullptr : name.constData(), param.isEmpty() ? nullptr : p.constData(),
                                 &context);
    }
    void Operate(intptr_t handle, int32_t operation, const QString& param = {})
    {
        const QByteArray p = param.toUtf8();
        OperateDllNormalForm(handle, operation, param.isEmpty() ? nullptr : p.constData());
    }

    void* connectionHandle = nullptr;   // the host's PGconn
    QStringList commands;
    std::function<void(const QString&)> onCommand;   // the host's reaction (may call the module again)
    QWidget parent;

private:
    static void Receive(void* hostData, const char* text)
    {
        auto* host = static_cast<BoundaryTestHost*>(hostData);
        const QString command = QString::fromUtf8(text);
        host->commands << command;
        if (host->onCommand)
            host->onCommand(command);
    }

    const char* Text(const QString& value)
    {
        texts.push_back(value.toUtf8());
        return texts.back().constData();
    }
    BoundaryTestHost& Add(std::vector<THostParam>& list, const QString& name, const QString& value)
    {
        list.push_back({Text(name), value.isNull() ? nullptr : Text(value)});
        return Rebuild();
    }
    BoundaryTestHost& Rebuild()
    {
        paramSet = {userParams.data(), int32_t(userParams.size()), sysParams.data(),   int32_t(sysParams.size()),
                    fallback.data(),   int32_t(fallback.size()),   rights.data(),      int32_t(rights.size())};
        context.Params = &paramSet;
        context.Settings = settings.data();
        context.SettingCount = int32_t(settings.size());
        if (!context.HostData) {
            context.SendCommand = &Receive;
            context.HostData = this;
            context.OperatorCode = Text(QStringLiteral("0001"));
            context.OperatorName = Text(QStringLiteral("张药师"));
            context.DeptName = Text(QStringLiteral("门诊西药房"));
            context.HospitalName = Text(QStringLiteral("测试医院"));
            context.ProcessId = Text(QStringLiteral("4711"));
        }
        return *this;
    }

    std::deque<QByteArray> texts;
    std::vector<THostParam> userParams, sysParams, fallback;
    std::vector<THostSettingItem> settings;
    std::vector<THostControlRight> rights;
    THostParamSet paramSet{};
    THostContext context{};
};

// The texts of the prompts shown so far, in order.
inline QStringList ShownTexts(const ScriptedPrompter& prompter)
{
    QStringList texts;
    for (const auto& shown : prompter.Log())
        texts << shown.request.text;
    return texts;
}

// Base of the suites that drive the module through its exports: a test host per test, the ini folder
// of the host program in a temporary folder, and every module form closed after each test.
class BoundarySuite : public DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        SetHostProgramFolder(hostFolder.path());
        host.connectionHandle = connection->Handle();
    }
    void TearDown() override
    {
        OperateDllNormalForm(0, 2, nullptr);
        FlushClosedForms();
        HostContext = nullptr;
        HostParentControl = nullptr;
        SetHostProgramFolder({});
        SetDefaultDatabase(connection);
        DbSuite::TearDown();
    }
    static void FlushClosedForms() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QStringList Shown() const { return ShownTexts(prompter); }

    QTemporaryDir hostFolder;
    BoundaryTestHost host;
};
