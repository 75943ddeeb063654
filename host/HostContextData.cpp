/*
 * Turns the host's Qt fields into the plain record of pointers and counts that the module reads.
 * Context() rebuilds everything from the fields: texts go as UTF-8 into texts_, lists into
 * vectors, and the record then points at both. Commands come back the other way through Deliver,
 * which finds its object by the HostData pointer in the record.
 */
#include "HostContextData.h"

namespace {

// Replaces in place, so an existing name keeps its position in the list; a new name goes to the
// end.
void Put(HostContextData::Params& list, const QString& name, const QString& value)
{
    for (auto& entry : list)
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    list.append({name, value});
}

} // namespace

void HostContextData::SetSysParam(const QString& name, const QString& value)
{
    Put(sysParams, name, value);
}

void HostContextData::SetUserParam(const QString& name, const QString& value)
{
    Put(userParams, name, value);
}

// Section and key together identify an entry, so the same key may stand in two sections.
void HostContextData::SetSetting(const QString& section, const QString& key, const QString& value)
{
    for (HostSetting& s : settings)
        if (s.section == section && s.key == key) {
            s.value = value;
            return;
        }
    settings.append({section, key, value});
}

// texts_ owns the bytes. A deque leaves its elements where they are when it grows at the end, so
// pointers handed out earlier in the same build stay good until the next clear().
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
    rights_.clear();
    for (const HostControlRight& r : controlRights)
        rights_.push_back({Text(r.formClassName), Text(r.controlName), Text(r.rightText1), Text(r.rightText2),
            Text(r.rightText3), r.visible, r.enabled});
    items_.clear();
    // The order here is key, value, section, unlike HostSetting, which starts with the section.
    for (const HostSetting& s : settings)
        items_.push_back({Text(s.key), Text(s.value), Text(s.section)});

    // The addresses are taken only now that the vectors are full, because a push_back may move
    // their storage.
    set_ = {};
    set_.UserParams = user_.data();
    set_.UserParamCount = int32_t(user_.size());
    set_.SysParams = sys_.data();
    set_.SysParamCount = int32_t(sys_.size());
    set_.SysParamsFallback = sysFallback_.data();
    set_.SysParamFallbackCount = int32_t(sysFallback_.size());
    set_.ControlRights = rights_.data();
    set_.ControlRightCount = int32_t(rights_.size());

    context_ = {};
    context_.OperatorNo = operatorNo;
    context_.OperatorCode = Text(operatorCode);
    context_.OperatorName = Text(operatorName);
    context_.HospitalId = Text(hospitalId);
    context_.DeptNo = deptNo;
    context_.DeptName = Text(deptName);
    context_.SystemCode = Text(systemCode);
    context_.HospitalCode = Text(hospitalCode);
    context_.HospitalName = Text(hospitalName);
    context_.Params = &set_;
    context_.Settings = items_.data();
    context_.SettingCount = int32_t(items_.size());
    context_.IPAddress = Text(ipAddress);
    context_.MACAddress = Text(macAddress);
    context_.ComputerName = Text(computerName);
    context_.ReportDllContext = reportDllContext;
    context_.ProcessId = Text(processId);
    // Whether there is a callback is settled at build time, so a receiver set later needs another
    // Context(). Clearing it works at once, as Deliver looks at the field on every call.
    context_.SendCommand = commandReceiver ? &HostContextData::Deliver : nullptr;
    context_.HostData = this;
    return &context_;
}

void HostContextData::Deliver(void* hostData, const char* text)
{
    // A copy: the receiver may change the fields, commandReceiver among them, before it returns.
    const auto receiver = static_cast<HostContextData*>(hostData)->commandReceiver;
    if (receiver)
        receiver(QString::fromUtf8(text ? text : ""));
}
