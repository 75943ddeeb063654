#include "HostContextData.h"

const char* HostContextData::Text(const QString& text)
{
    if (text.isEmpty())
        return nullptr;
    texts_.push_back(text.toUtf8());
    return texts_.back().constData();
}

const THostContext* HostContextData::Context()
{
    texts_.clear();
    auto fill = [this](const Params& from, std::vector<THostParam>& to) {
        to.clear();
        for (const auto& [name, value] : from)
            to.push_back({Text(name), Text(value)});
    };
    fill(sysParams, sys_);
    fill(sysParamsFallback, sysFallback_);
    fill(userParams, user_);
    items_.clear();
    for (const HostSetting& s : settings)
        items_.push_back({Text(s.key), Text(s.value), Text(s.section)});

    set_ = {};
    set_.UserParams = user_.data();
    set_.UserParamCount = int32_t(user_.size());
    set_.SysParams = sys_.data();
    set_.SysParamCount = int32_t(sys_.size());
    set_.SysParamsFallback = sysFallback_.data();
    set_.SysParamFallbackCount = int32_t(sysFallback_.size());
    set_.ControlRights = nullptr;
    set_.ControlRightCount = 0;

    context_ = {};
    context_.OperatorNo = login.operatorNo;
    context_.OperatorCode = Text(login.operatorCode);
    context_.OperatorName = Text(login.operatorName);
    context_.HospitalId = Text(login.hospitalId);
    context_.DeptNo = login.deptNo;
    context_.DeptName = Text(login.deptName);
    context_.SystemCode = Text(login.systemCode);
    context_.HospitalCode = Text(login.hospitalCode);
    context_.HospitalName = Text(login.hospitalName);
    context_.Params = &set_;
    context_.Settings = items_.data();
    context_.SettingCount = int32_t(items_.size());
    context_.IPAddress = Text(ipAddress);
    context_.MACAddress = Text(macAddress);
    context_.ComputerName = Text(computerName);
    context_.ReportDllContext = 0;
    context_.ProcessId = Text(processId);
    context_.SendCommand = sender;
    context_.HostData = senderData;
    return &context_;
}
