#include "HostSettings.h"

#include "uIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString HostSettingsPath()
{
    const QString given = qEnvironmentVariable("YF_HOST_SETTINGS");
    if (!given.isEmpty())
        return given;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("yf-host.ini"));
    if (QFileInfo::exists(beside))
        return beside;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("yf-host/yf-host.ini"));
}

QList<HostSetting> ReadHostSettings(const QString& path)
{
    QList<HostSetting> settings;
    if (!QFileInfo::exists(path))
        return settings;
    QSettings file(path, QSettings::IniFormat);
    for (const char* section : {"MAIN", "OTHER", "PRINTER", "ICK", "YBJK"}) {
        file.beginGroup(QLatin1String(section));
        for (const QString& key : file.childKeys())
            settings.push_back({QLatin1String(section), key, file.value(key).toString()});
        file.endGroup();
    }
    return settings;
}

QString FindHostSetting(const QList<HostSetting>& settings, const QString& section, const QString& key)
{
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
