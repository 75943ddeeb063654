// Stands in for the speech program: "Speak -f <input file> -o <output file>", both relative to the
// folder it is started in. It reads the line of the input file (GBK), appends it to
// YF_STANDIN_DIR/Speak.transcript.txt (UTF-8, one line a call), records the call, and after a delay
// writes the output file. Scenario (Speak.json): "delay_ms" the time the speaking takes, "silent": true
// never writes the output file, "fail": n exits with n at once.

#include "GbkText.h"
#include "StandinSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString name = QStringLiteral("Speak");
    const QStringList args = app.arguments().mid(1);
    const QJsonObject scenario = StandinScenario(name);
    QString inputName, outputName;
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("-f"))
            inputName = args[i + 1];
        else if (args[i] == QStringLiteral("-o"))
            outputName = args[i + 1];
    }
    const QDir folder = QDir::current();
    QString text;
    QFile input(folder.filePath(inputName));
    if (!inputName.isEmpty() && input.open(QIODevice::ReadOnly))
        text = FromGbk(input.readAll()).section(QStringLiteral("\n"), 0, 0).remove(QLatin1Char('\r'));
    RecordStandinCall(name,
        {{QStringLiteral("arguments"), args.join(QLatin1Char(' '))}, {QStringLiteral("folder"), folder.absolutePath()},
            {QStringLiteral("text"), text}, {QStringLiteral("inputFound"), input.isOpen()}});
    if (scenario.contains(QStringLiteral("fail")))
        return scenario.value(QStringLiteral("fail")).toInt(1);
    const QString standinDir = qEnvironmentVariable("YF_STANDIN_DIR");
    QFile transcript(QDir(standinDir).filePath(name + QStringLiteral(".transcript.txt")));
    if (!standinDir.isEmpty() && transcript.open(QIODevice::Append))
        transcript.write(text.toUtf8() + '\n');
    transcript.close();
    if (scenario.value(QStringLiteral("silent")).toBool() || outputName.isEmpty())
        return 0;
    QThread::msleep(scenario.value(QStringLiteral("delay_ms")).toInt(0));
    return WriteFileAtomically(folder.filePath(outputName), "OK") ? 0 : 1;
}
