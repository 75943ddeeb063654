#pragma once
// A host for in-process tests of the module: a main window with the parent widget pages go into, the
// host context record built from the fields below, and every host command received, in order.

#include "DLL_YF_QPNV.h"

#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct RecordedRight
{
    QString formClassName;
    QString controlName;
    QString rightText1;
    QString rightText2;
    QString rightText3;
    bool visible = true;
    bool enabled = true;
};

class RecordingHost
{
public:
    RecordingHost();
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // The host's main window (found by the module as the host's) and the widget pages are embedded in.
    QMainWindow* MainWindow() const { return main_.get(); }
    QWidget* Parent() const { return parent_; }

    // Record fields; a change takes effect at the next Context().
    int32_t operatorNo = 1001;
    QString operatorCode = QStringLiteral("YF01");
    QString operatorName = QStringLiteral("张药师");
    QString hospitalId = QStringLiteral("1");
    int32_t deptNo = 401;
    QString deptName = QStringLiteral("门诊药房");
    QString systemCode = QStringLiteral("8");
    QString hospitalCode;
    QString hospitalName = QStringLiteral("示范医院");
    QString ipAddress = QStringLiteral("127.0.0.1");
    QString macAddress;
    QString computerName = QStringLiteral("TEST-PC");
    QString processId = QStringLiteral("4321");
    QList<QPair<QString, QString>> sysParams;
    QList<QPair<QString, QString>> sysParamsFallback;
    QList<QPair<QString, QString>> userParams;
    QList<RecordedRight> controlRights;
    struct Setting
    {
        QString section, key, value;
    };
    QList<Setting> settings;
    // False: the record carries no command callback (a host without a main form).
    bool hasMainForm = true;

    // Sets or replaces a parameter.
    void SetSysParam(const QString& name, const QString& value);
    void SetUserParam(const QString& name, const QString& value);
    void SetSetting(const QString& section, const QString& key, const QString& value);

    // The record built from the fields; it stays valid (and unchanged) until the next call.
    const THostContext* Context();

    const QStringList& Commands() const { return commands_; }
    QString LastCommand() const { return commands_.isEmpty() ? QString() : commands_.last(); }
    // Commands starting with the word (e.g. "NEWDLLCONTAINERFORM@").
    QStringList CommandsOf(const QString& word) const;
    void ClearCommands() { commands_.clear(); }
    // Called with each command after it is recorded (a test may answer "OPENDLLFORMBYACTION@" ...).
    std::function<void(const QString&)> OnCommand;

private:
    static void Receive(void* hostData, const char* text);
    const char* Text(const QString& text);

    std::unique_ptr<QMainWindow> main_;
    QWidget* parent_ = nullptr;
    QStringList commands_;
    std::deque<QByteArray> texts_;
    std::vector<THostParam> sys_, sysFallback_, user_;
    std::vector<THostControlRight> rights_;
    std::vector<THostSettingItem> items_;
    THostParamSet set_ {};
    THostContext context_ {};
};
