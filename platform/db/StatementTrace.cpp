// With YF_STATEMENT_TRACE naming a file, every statement a program runs through the layer is appended to it,
// one JSON object a line: the program, the text as sent, the values in the server's text form (null for
// NULL) and the server types known for them (0: the server infers). Tools read it to replay what a window
// ran, e.g. to see the plans its statements get on a large database.

#include "DbInternal.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace dbi {

void TraceStatement(const QByteArray& text, const Values& values, const std::vector<Oid>& types)
{
    static const QString path = qEnvironmentVariable("YF_STATEMENT_TRACE");
    if (path.isEmpty()) {
        return;
    }
    static QMutex lock;
    static QFile file(path);
    const QMutexLocker hold(&lock);
    if (!file.isOpen() && !file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        return;
    }
    QJsonArray vals;
    for (const Value& v : values) {
        vals.append(v ? QJsonValue(QString::fromUtf8(*v)) : QJsonValue(QJsonValue::Null));
    }
    QJsonArray oids;
    for (size_t i = 0; i < values.size(); ++i) {
        oids.append(qint64(i < types.size() ? types[i] : 0));
    }
    const QString program
        = QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : QString();
    const QJsonObject line {{QStringLiteral("program"), program}, {QStringLiteral("sql"), QString::fromUtf8(text)},
        {QStringLiteral("values"), vals}, {QStringLiteral("types"), oids}};
    file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    file.flush();
}

} // namespace dbi
