#pragma once
// The host context record a host hands to the module, with the storage its texts and lists point
// into: the host program and the test hosts fill the fields and take the record from Context().

#include "DLL_YF_QPNV.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

struct HostSetting
{
    QString section;
    QString key;
    QString value;
};

struct HostControlRight
{
    QString formClassName;
    QString controlName;
    QString rightText1;
    QString rightText2;
    QString rightText3;
    bool visible = true;
    bool enabled = true;
};

class HostContextData
{
public:
    using Params = QList<QPair<QString, QString>>;

    HostContextData() = default;
    // The record points into this object (and hands it to the module as HostData): it never moves.
    HostContextData(const HostContextData&) = delete;
    HostContextData& operator=(const HostContextData&) = delete;

    // Record fields; a change takes effect at the next Context(). An empty text goes as nullptr.
    int32_t operatorNo = 0;
    QString operatorCode;
    QString operatorName;
    QString hospitalId;
    int32_t deptNo = 0;
    QString deptName;
    QString systemCode;
    QString hospitalCode;
    QString hospitalName;
    QString ipAddress = QStringLiteral("127.0.0.1");
    QString macAddress;
    QString computerName;
    QString processId;
    intptr_t reportDllContext = 0; // passed on to the report-file print libraries
    // Lists keep their order; the module takes the first entry of a name.
    Params sysParams;
    Params sysParamsFallback;
    Params userParams;
    QList<HostControlRight> controlRights;
    QList<HostSetting> settings;
    // Gets every host command the module sends. Empty: the record carries no command callback, which
    // the module reads as a host without a main form.
    std::function<void(const QString&)> commandReceiver;

    // Set or replace an entry.
    void SetSysParam(const QString& name, const QString& value);
    void SetUserParam(const QString& name, const QString& value);
    void SetSetting(const QString& section, const QString& key, const QString& value);

    // Builds the record from the fields, always at the same address; the texts and lists of the previous
    // build are freed, so call it between calls into the module.
    const THostContext* Context();

private:
    static void Deliver(void* hostData, const char* text);
    const char* Text(const QString& text);

    std::deque<QByteArray> texts_;
    std::vector<THostParam> sys_, sysFallback_, user_;
    std::vector<THostControlRight> rights_;
    std::vector<THostSettingItem> items_;
    THostParamSet set_ {};
    THostContext context_ {};
};
