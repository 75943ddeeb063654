#include "uDecoctionSpeech.h"

#include "GbkText.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString kInputFile = u"ZYDJInPutFile.txt"_s;
const QString kOutputFile = u"ZYDJOutPutFile.txt"_s;

QString OtherSetting(const QString& key)
{
    const THostSettingItem* item = FindHostSetting(HostContext, u"OTHER"_s, key);
    return item ? HostText(item->Value).trimmed() : QString();
}

} // namespace

TDecoctionSpeech::TDecoctionSpeech(QObject* parent)
    : QObject(parent)
    , poll_(new QTimer(this))
{
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, &TDecoctionSpeech::Poll);
}

void TDecoctionSpeech::Configure()
{
    folder_ = OtherSetting(u"SPEAKDIR"_s);
    if (folder_.isEmpty())
        folder_ = HostProgramFolder();
    program_ = OtherSetting(u"SPEAKEXE"_s);
    if (program_.isEmpty())
        program_ = HostFilePath(u"Speak"_s);
    else if (QFileInfo(program_).isRelative())
        program_ = HostProgramFolder() + program_;
    bool ok = false;
    const int seconds = OtherSetting(u"SPEAKWAIT"_s).toInt(&ok);
    waitLimitMs_ = ok && seconds > 0 ? seconds * 1000 : 30000;
}

QString TDecoctionSpeech::InputFilePath() const
{
    return QDir(folder_).filePath(kInputFile);
}

QString TDecoctionSpeech::OutputFilePath() const
{
    return QDir(folder_).filePath(kOutputFile);
}

void TDecoctionSpeech::DeleteFiles()
{
    if (folder_.isEmpty())
        return;
    QFile::remove(InputFilePath());
    QFile::remove(OutputFilePath());
}

bool TDecoctionSpeech::Speak(const QString& text)
{
    poll_->stop();
    Configure();
    DeleteFiles();
    QFile input(InputFilePath());
    const QByteArray line = ToGbk(text) + "\r\n";
    if (!input.open(QIODevice::WriteOnly | QIODevice::Truncate) || input.write(line) != line.size()) {
        WriteLog(u"无法创建语音文件: "_s + InputFilePath());
        return false;
    }
    input.close();
    if (!QFileInfo(program_).isExecutable()) {
        WriteLog(u"语音程序不存在或不能运行: "_s + program_);
        return false;
    }
    if (!QProcess::startDetached(program_, {u"-f"_s, kInputFile, u"-o"_s, kOutputFile, u"-s"_s}, folder_)) {
        WriteLog(u"语音程序启动失败: "_s + program_);
        return false;
    }
    waited_.start();
    poll_->start();
    return true;
}

void TDecoctionSpeech::Poll()
{
    if (!QFile::exists(OutputFilePath()) && waited_.elapsed() < waitLimitMs_)
        return;
    poll_->stop();
    DeleteFiles();
}
