// Simulates an insurance reader program: "ybreader <folder>" watches the folder for Request.txt, records
// the request, writes reply.txt from its scenario and removes Request.txt. Scenario (ybreader.json):
//   "reply": the lines of reply.txt, "delay_ms": a wait before answering, "silent": true never answers.
// Runs until it is stopped.

#include "GbkText.h"
#include "StandinSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QThread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString name = QStringLiteral("ybreader");
    const QString requestPath = folder.filePath(QStringLiteral("Request.txt"));
    bool seen = false;
    for (;;) {
        QThread::msleep(50);
        QFile request(requestPath);
        if (!request.exists()) {
            seen = false;
            continue;
        }
        if (seen || !request.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(request.readAll());
        request.close();
        seen = true;
        const QJsonObject scenario = StandinScenario(name);
        RecordStandinCall(name, {{QStringLiteral("request"), text}});
        if (scenario.value(QStringLiteral("silent")).toBool())
            continue;
        QThread::msleep(scenario.value(QStringLiteral("delay_ms")).toInt(0));
        QByteArray reply;
        for (const QJsonValue& line : scenario.value(QStringLiteral("reply")).toArray())
            reply += ToGbk(line.toString()) + "\r\n";
        WriteFileAtomically(folder.filePath(QStringLiteral("reply.txt")), reply);
        QFile::remove(requestPath);
        seen = false;
    }
}
