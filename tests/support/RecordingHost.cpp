/*
 * Plays the host for the module: it shows a main window, registers it for its own lifetime, and
 * collects the commands that arrive through the record's callback.
 */
#include "RecordingHost.h"

#include "HostWindow.h"

RecordingHost::RecordingHost()
    : main_(std::make_unique<QMainWindow>())
{
    operatorNo = 1001;
    operatorCode = QStringLiteral("YF01");
    operatorName = QStringLiteral("张药师");
    hospitalId = QStringLiteral("1");
    deptNo = 401;
    deptName = QStringLiteral("门诊药房");
    systemCode = QStringLiteral("8");
    hospitalName = QStringLiteral("示范医院");
    computerName = QStringLiteral("TEST-PC");
    processId = QStringLiteral("4321");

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
    // Withdrawn here because main_ is destroyed only after this body, so the registered pointer
    // never outlives the window.
    SetHostMainWindow(nullptr);
}

const THostContext* RecordingHost::Context()
{
    // Chosen anew at each call, so a changed hasMainForm counts from the next record on. The
    // callback holds this object's address.
    if (hasMainForm)
        commandReceiver = [this](const QString& command) { Record(command); };
    else
        commandReceiver = nullptr;
    return HostContextData::Context();
}

void RecordingHost::Record(const QString& command)
{
    // Stored first, so OnCommand already finds the command in LastCommand().
    commands_.append(command);
    if (OnCommand)
        OnCommand(command);
}

QStringList RecordingHost::CommandsOf(const QString& word) const
{
    QStringList found;
    for (const QString& c : commands_)
        if (c.startsWith(word))
            found << c;
    return found;
}
