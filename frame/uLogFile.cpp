/*
 * Appends time-stamped lines to daily log files and creates the folders they need on the way. Both
 * writers take the root from LogFolder and the time from Now, either of which can be replaced
 * through its setter, and pass the finished line to AppendLine. No file stays open between calls,
 * and a failure ends in a message box, not an exception.
 */
#include "uLogFile.h"

#include "uHostParams.h"
#include "ufrmMessage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString& FolderOverride()
{
    static QString folder;
    return folder;
}

// Returns a reference to the stored function pointer, so SetLogClock can assign through it and Now
// can read it. nullptr selects the real clock.
QDateTime (*&Clock())()
{
    static QDateTime (*now)() = nullptr;
    return now;
}

QDateTime Now()
{
    return Clock() ? Clock()() : QDateTime::currentDateTime();
}

QString WithSlash(QString folder)
{
    // Turning backslashes first means "a\" and "a" both end up as "a/", without a doubled
    // separator.
    folder.replace(u'\\', u'/');
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Opens (or creates) the file, appends the line and closes it; false when any step fails.
bool AppendLine(const QString& fileName, const QString& line)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = (line + u"\r\n"_s).toUtf8();
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // write may only fill the buffer and close flushes it, so the error is read after closing to
    // catch a full disk as well.
    return written && file.error() == QFileDevice::NoError;
}

// One level only, as the log tree always was; a failure surfaces as the failed open that follows.
void MakeFolder(const QString& folder)
{
    if (!QFileInfo::exists(folder))
        QDir().mkdir(folder);
}

} // namespace

QString LogFolder()
{
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    const QString fromEnvironment = qEnvironmentVariable("YF_LOG_DIR");
    if (!fromEnvironment.isEmpty())
        return WithSlash(fromEnvironment);
    return WithSlash(HostProgramFolder()) + u"Log/"_s;
}

void SetLogFolder(const QString& folder)
{
    FolderOverride() = folder.isEmpty() ? QString() : WithSlash(folder);
}

void SetLogClock(QDateTime (*now)())
{
    Clock() = now;
}

void WriteLog(const QString& text)
{
    const QString folder = LogFolder();
    MakeFolder(folder);
    // Read once, so a line written around midnight carries a time that belongs to the day in the
    // file name.
    const QDateTime now = Now();
    const QString line = u"/*"_s + now.toString(u"hh:mm:ss:zzz"_s) + u" */  "_s + text;
    if (!AppendLine(folder + now.toString(u"yyyyMMdd"_s) + u".log"_s, line))
        ShowMsg(u"写入日志错误"_s);
}

void WriteLogEx(const QString& subFolder, const QString& text)
{
    // mkdir makes a single level, so root, topic and month must be created in this order.
    const QString root = LogFolder();
    MakeFolder(root);
    const QString topic = root + WithSlash(subFolder);
    MakeFolder(topic);
    const QDateTime now = Now();
    const QString month = topic + now.toString(u"yyyyMM"_s) + u'/';
    MakeFolder(month);
    const QString line = now.toString(u"hh:mm:ss:zzz"_s) + u"  "_s + text;
    if (!AppendLine(month + now.toString(u"yyyyMMdd"_s) + u".log"_s, line))
        ShowMsg(u"写入日志信息错误"_s);
}
