#include "RecordingHost.h"

#include "HostWindow.h"

namespace {

void Put(QList<QPair<QString, QString>>& list, const QString& name, const QString& value)
{
    for (auto& entry : list)
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    list.append({name, value});
}

} // namespace

RecordingHost::RecordingHost()
    : main_(std::make_unique<QMainWindow>())
{
    main_->setObjectName(QStringLiteral("RecordingHostMain"));
    main_->resize(1024, 768);
    parent_ = new QWidget(main_.get());
    parent_->setObjectName(QStringLiteral("RecordingHostPage"));
    main_->setCentralWidget(parent_);
    main_->show();
    SetHostMainWindow(main_.get());
}

RecordingHost::~RecordingHost()
{
    SetHostMainWindow(nullptr);
}

void RecordingHost::SetSysParam(const QString& name, const QString& value)
{
    Put(sysParams, name, value);
}

void RecordingHost::SetUserParam(const QString& name, const QString& value)
{
    Put(userParams, name, value);
}

void RecordingHost::SetSetting(const QString& section, const QString& key, const QString& value)
{
    for (Setting& s : settings)
        if (s.section == section && s.key == key) {
            s.value = value;
            return;
        }
    settings.append({section, key, value});
}

const char* RecordingHost::Text(const QString& text)
{
    if (text.isEmpty())
        return nullptr;
    texts_.push_back(text.toUtf8());
    return texts_.back().constData();
}

const THostContext* RecordingHost::Context()
{
    // Call it between module calls: the lists of the previous record are rebuilt in place.
    auto fill = [this](const QList<QPair<QString, QString>>& from, std::vector<THostParam>& to) {
        to.clear();
        for (const auto& [name, value] : from)
            to.push_back({Text(name), Text(value)});
    };
    fill(sysParams, sys_);
    fill(sysParamsFallback, sysFallback_);
    fill(userParams, user_);
    rights_.clear();
    for (const RecordedRight& r : controlRights)
        rights_.push_back({Text(r.formClassName), Text(r.controlName), Text(r.rightText1), Text(r.rightText2),
            Text(r.rightText3), r.visible, r.enabled});
    items_.clear();
    for (const Setting& s : settings)
        items_.push_back({Text(s.key), Text(s.value), Text(s.section)});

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
    context_.ProcessId = Text(processId);
    context_.SendCommand = hasMainForm ? &RecordingHost::Receive : nullptr;
    context_.HostData = this;
    return &context_;
}

void RecordingHost::Receive(void* hostData, const char* text)
{
    auto* host = static_cast<RecordingHost*>(hostData);
    const QString command = QString::fromUtf8(text ? text : "");
    host->commands_.append(command);
    if (host->OnCommand)
        host->OnCommand(command);
}

QStringList RecordingHost::CommandsOf(const QString& word) const
{
    QStringList found;
    for (const QString& c : commands_)
        if (c.startsWith(word))
            found << c;
    return found;
}
