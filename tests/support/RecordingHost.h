#pragma once
// A host for in-process tests of the module: a main window with the parent widget pages go into, the
// host context record built from the fields it inherits, and every host command received, in order.

#include "DLL_YF_QPNV.h"
#include "HostContextData.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

using RecordedRight = HostControlRight;

class RecordingHost : public HostContextData
{
public:
    using Setting = HostSetting;

    RecordingHost();
    ~RecordingHost();

    // The host's main window (found by the module as the host's) and the widget pages are embedded in.
    QMainWindow* MainWindow() const { return main_.get(); }
    QWidget* Parent() const { return parent_; }

    // False: the record carries no command callback (a host without a main form).
    bool hasMainForm = true;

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
    void Record(const QString& command);

    std::unique_ptr<QMainWindow> main_;
    QWidget* parent_ = nullptr;
    QStringList commands_;
};
