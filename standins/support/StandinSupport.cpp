#include "StandinSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <iconv.h>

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
    file.write(bytes);
    return file.commit();
}

QByteArray ToGbk(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == (iconv_t)-1)
        return utf8;
    QByteArray out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1);
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(outLeft));
    return ok ? out : utf8;
}
