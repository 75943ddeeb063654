/*
 * Finds and reads the host's ini file, and writes single keys into ini files beside the program.
 * Both readers go through ReadIniLines, which parses the whole file afresh on each call into
 * section, key and value entries; ReadHostSettings then keeps a fixed list of sections, while
 * ReadControlRights turns one section into rights per control. FindHostSetting searches a list
 * already read, so a change in the file shows there after another read.
 */
#include "HostSettings.h"

#include "uIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString HostSettingsPath()
{
    // The path given here is returned without a look at whether the file exists, and so is the
    // last fallback below; for a missing file ReadIniLines returns an empty list.
    const QString given = qEnvironmentVariable("YF_HOST_SETTINGS");
    if (!given.isEmpty())
        return given;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("yf-host.ini"));
    if (QFileInfo::exists(beside))
        return beside;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("yf-host/yf-host.ini"));
}

namespace {

// Every key=value line of the file with its section, in file order. Values are taken as written, as the
// workstation's ini reader does: commas and semicolons belong to the value (one pair of surrounding
// double quotes is dropped); lines starting with ';' are comments.
QList<HostSetting> ReadIniLines(const QString& path)
{
    QList<HostSetting> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF))) // written by an editor that marks UTF-8
        text.remove(0, 1);
    QString section;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        // The first "=" splits the line, so "A=b=c" gives key A and value "b=c". A line with
        // nothing before "=" or standing above the first section header is skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || section.isEmpty())
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // The length test keeps a value that is one lone quote, which is both its first and its
        // last character.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        entries.push_back({section, line.left(eq).trimmed(), value});
    }
    return entries;
}

bool IsWord(const QString& text, const char* word)
{
    return text.trimmed().compare(QString::fromUtf8(word), Qt::CaseInsensitive) == 0;
}

} // namespace

QList<HostSetting> ReadHostSettings(const QString& path)
{
    const QList<HostSetting> entries = ReadIniLines(path);
    QList<HostSetting> settings;
    // The outer loop over the names sets the order of the result. The spelling stored is the one
    // listed here, so keys under [main] come out under MAIN.
    for (const char* section : {"MAIN", "OTHER", "PRINTER", "ICK", "YBJK", "TLJK", "NHJK", "打印参数", "LOGIN", "PASS",
             "DLLMAP", "FireBirdQCF"})
        for (const HostSetting& e : entries)
            if (IsWord(e.section, section))
                settings.push_back({QString::fromUtf8(section), e.key, e.value});
    return settings;
}

QList<HostControlRight> ReadControlRights(const QString& path)
{
    QList<HostControlRight> rights;
    for (const HostSetting& e : ReadIniLines(path)) {
        // The first dot splits form from control: "TForm.a.b" gives TForm and "a.b". A key with
        // nothing on one side of the dot is skipped.
        const qsizetype dot = e.key.indexOf(QLatin1Char('.'));
        if (!IsWord(e.section, "CONTROLRIGHTS") || dot <= 0 || dot == e.key.size() - 1)
            continue;
        HostControlRight right;
        right.formClassName = e.key.left(dot);
        right.controlName = e.key.mid(dot + 1);
        // Words other than these two change nothing, and IsWord trims, so "hidden, disabled"
        // clears both flags.
        for (const QString& word : e.value.split(QLatin1Char(','))) {
            if (IsWord(word, "hidden"))
                right.visible = false;
            else if (IsWord(word, "disabled"))
                right.enabled = false;
        }
        rights.push_back(right);
    }
    return rights;
}

QString FindHostSetting(const QList<HostSetting>& settings, const QString& section, const QString& key)
{
    // The first match wins. A missing key and a key with an empty value both give an empty string.
    for (const HostSetting& s : settings)
        if (s.section.compare(section, Qt::CaseInsensitive) == 0 && s.key.compare(key, Qt::CaseInsensitive) == 0)
            return s.value;
    return {};
}

bool WriteWorkstationIni(const QString& file, const QString& section, const QString& key, const QString& value)
{
    const QString name = QFileInfo(file.trimmed()).fileName();
    if (name.isEmpty() || name == QStringLiteral("..") || section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return false;
    return TIniFile(QDir(QCoreApplication::applicationDirPath()).filePath(name)).WriteString(section, key, value);
}
