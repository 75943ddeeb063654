#pragma once
// The host context record the host hands to the module, with the storage its texts and lists point
// into. The record stays valid until the next change.

#include "DLL_YF_QPNV.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <deque>
#include <vector>

struct HostLogin
{
    int operatorNo = 0;
    QString operatorCode;
    QString operatorName;
    int deptNo = 0;
    QString deptName;
    QString hospitalId;
    QString hospitalName;
    QString hospitalCode;
    QString systemCode;
};

struct HostSetting
{
    QString section;
    QString key;
    QString value;
};

class HostContextData
{
public:
    using Params = QList<QPair<QString, QString>>;

    HostLogin login;
    Params sysParams;
    Params sysParamsFallback;
    Params userParams;
    QList<HostSetting> settings;
    QString ipAddress = QStringLiteral("127.0.0.1");
    QString macAddress;
    QString computerName;
    QString processId;
    THostCommandSender sender = nullptr;
    void* senderData = nullptr;

    // Builds the record from the fields above.
    const THostContext* Context();

private:
    const char* Text(const QString& text);
    std::deque<QByteArray> texts_;
    std::vector<THostParam> sys_, sysFallback_, user_;
    std::vector<THostSettingItem> items_;
    THostParamSet set_ {};
    THostContext context_ {};
};
