// Stand-in screening component. Each call writes the two documents it got, byte for byte, to
// RXSC_UI.<type>.base.xml and RXSC_UI.<type>.details.xml in the stand-in folder and is logged with its
// type. Scenario: "result": the number every call answers (default 0).

#include "RXSC_UI.h"
#include "StandinSupport.h"

#include <QDir>

namespace {

const QString kName = QStringLiteral("RXSC_UI");

void Keep(int32_t type, const QString& part, const char* text)
{
    const QString path = QDir(qEnvironmentVariable("YF_STANDIN_DIR"))
                             .filePath(QStringLiteral("%1.%2.%3.xml").arg(kName).arg(type).arg(part));
    WriteFileAtomically(path, QByteArray(text ? text : ""));
}

} // namespace

YF_STANDIN_EXPORT int32_t RXSC_UI(int32_t type, const char* base, const char* details, char** answer)
{
    const int result = StandinScenario(kName).value(QStringLiteral("result")).toInt(0);
    Keep(type, QStringLiteral("base"), base);
    Keep(type, QStringLiteral("details"), details);
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("RXSC_UI")}, {QStringLiteral("type"), type},
            {QStringLiteral("answer"), answer != nullptr}, {QStringLiteral("result"), result}});
    return result;
}
