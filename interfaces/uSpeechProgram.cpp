/*
 * Has an outside program speak a text, exchanging two files with it and waiting on a timer instead
 * of blocking. The text has to be written with WriteText before TSpeechWait::StartAndWait, which
 * only starts the program and polls for its output file. An output file already lying there counts
 * as the answer at the first poll, so old files have to be deleted before the start. The end of a
 * wait deletes both files and hands the outcome to the callback.
 */
#include "uSpeechProgram.h"

#include "GbkText.h"
#include "HandlerGuard.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString OtherSetting(const QString& key)
{
    const THostSettingItem* item = FindHostSetting(HostContext, u"OTHER"_s, key);
    return item ? HostText(item->Value).trimmed() : QString();
}

} // namespace

// Both paths are configured workstation paths; neither is looked for in the working folder.
TSpeechProgram TSpeechProgram::FromHostSettings(const QString& filePrefix)
{
    TSpeechProgram speech;
    speech.Prefix = filePrefix;
    speech.Folder = OtherSetting(u"SPEAKDIR"_s);
    if (speech.Folder.isEmpty())
        speech.Folder = HostProgramFolder();
    speech.Program = OtherSetting(u"SPEAKEXE"_s);
    if (speech.Program.isEmpty())
        speech.Program = HostFilePath(u"Speak"_s);
    else if (QFileInfo(speech.Program).isRelative())
        speech.Program = HostProgramFolder() + speech.Program;
    bool ok = false;
    // "5" gives 5000 ms; an empty, non-numeric, zero or negative setting keeps the default limit.
    const int seconds = OtherSetting(u"SPEAKWAIT"_s).toInt(&ok);
    if (ok && seconds > 0)
        speech.WaitLimitMs = seconds * 1000;
    return speech;
}

QString TSpeechProgram::InputFilePath() const
{
    return QDir(Folder).filePath(InputFileName());
}

QString TSpeechProgram::OutputFilePath() const
{
    return QDir(Folder).filePath(OutputFileName());
}

void TSpeechProgram::DeleteFiles() const
{
    // QDir takes an empty path as the working folder, so without this check files there would be
    // deleted.
    if (Folder.isEmpty())
        return;
    QFile::remove(InputFilePath());
    QFile::remove(OutputFilePath());
}

bool TSpeechProgram::WriteText(const QString& text) const
{
    QFile file(InputFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray line = ToGbk(text) + "\r\n";
    // Compares bytes of the GBK text with its line end, not characters; a short write counts as a
    // failure.
    return file.write(line) == line.size();
}

bool TSpeechProgram::Start(bool silent) const
{
    if (!QFileInfo(Program).isExecutable()) {
        WriteLog(u"语音程序不存在或不能运行: "_s + Program);
        return false;
    }
    // Bare file names are enough because the program is started with Folder as its working folder.
    QStringList arguments {u"-f"_s, InputFileName(), u"-o"_s, OutputFileName()};
    if (silent)
        arguments << u"-s"_s;
    if (!QProcess::startDetached(Program, arguments, Folder)) {
        WriteLog(u"语音程序启动失败: "_s + Program);
        return false;
    }
    return true;
}

TSpeechWait::TSpeechWait(QObject* parent)
    : QObject(parent)
    , poll_(new QTimer(this))
{
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, [this] { Poll(); });
}

bool TSpeechWait::StartAndWait(const TSpeechProgram& program, bool silent, std::function<void(bool)> then)
{
    // A wait still running is dropped without its callback, even if the new start then fails.
    Cancel();
    if (!program.Start(silent))
        return false;
    // Kept as a copy, so the polls use the paths and the limit of this start whatever the caller
    // does with its own object.
    program_ = program;
    then_ = std::move(then);
    waited_.start();
    poll_->start();
    return true;
}

bool TSpeechWait::Waiting() const
{
    return poll_->isActive();
}

void TSpeechWait::Cancel()
{
    poll_->stop();
    then_ = nullptr;
}

// The input file stays until the answer, so a program slow to start still finds its text.
void TSpeechWait::Poll()
{
    const bool answered = QFile::exists(program_.OutputFilePath());
    // The file is looked for before the time is judged, so an answer found on the poll that passes
    // the limit still counts.
    if (!answered && waited_.elapsed() < program_.WaitLimitMs)
        return;
    poll_->stop();
    if (!answered)
        WriteLog(u"语音程序"_s + QString::number(program_.WaitLimitMs / 1000) + u"秒内没有应答,继续下一个"_s);
    program_.DeleteFiles();
    // Emptied before the call, so the callback can start the next wait from inside without its new
    // callback being lost.
    if (auto then = std::exchange(then_, nullptr))
        RunGuarded([&] { then(answered); });
}
