/*
 * Reads scenarios from one folder named by an environment variable, appends call records there,
 * and converts length-prefixed texts. The folder is looked up afresh on each use; without it
 * scenarios come back empty and calls go unrecorded.
 */
#include "StandinSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

QString StandinDir()
{
    return qEnvironmentVariable("YF_STANDIN_DIR");
}

} // namespace

QJsonObject StandinScenario(const QString& name)
{
    QFile file(QDir(StandinDir()).filePath(name + QStringLiteral(".json")));
    if (StandinDir().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // Malformed JSON gives an empty object, so callers fall back to their own defaults.
    return QJsonDocument::fromJson(file.readAll()).object();
}

void RecordStandinCall(const QString& name, const QJsonObject& call)
{
    if (StandinDir().isEmpty())
        return;
    QFile file(QDir(StandinDir()).filePath(name + QStringLiteral(".calls.jsonl")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + '\n');
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile remembers a failed write and makes commit return false.
    file.write(bytes);
    return file.commit();
}

QString ShortTextString(const YfShortText text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text + 1), text[0]);
}

void AnswerShortText(YfShortText target, int32_t size, const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (size >= 0 && bytes.size() > size)
        bytes.truncate(size);
    YfSetShortText(target, bytes.constData());
}
