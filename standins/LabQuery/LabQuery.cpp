// Stand-in laboratory result viewer. Scenario: "result": 1 results shown (default), 0 none found;
// "fail": a message makes the call fail with it. Every call is logged with its eleven texts.

#include "LabQuery.h"
#include "StandinSupport.h"

#include <QJsonArray>

namespace {

const QString kName = QStringLiteral("LabQuery");

} // namespace

YF_STANDIN_EXPORT int32_t QueryJgFromLis7(
    intptr_t window, YfDbSession* session, const YfShortText texts[11], uint8_t flag, char* error, int32_t errorSize)
{
    const QJsonObject scenario = StandinScenario(kName);
    const QString fail = scenario.value(QStringLiteral("fail")).toString();
    QJsonArray values;
    for (int i = 0; i < 11; ++i)
        values.append(ShortTextString(texts[i]));
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("QueryJgFromLis7")}, {QStringLiteral("texts"), values},
            {QStringLiteral("flag"), int(flag)}, {QStringLiteral("session"), session != nullptr},
            {QStringLiteral("window"), window != 0}});
    if (!fail.isEmpty()) {
        if (error && errorSize > 0) {
            const QByteArray bytes = fail.toUtf8().left(errorSize - 1);
            memcpy(error, bytes.constData(), size_t(bytes.size()));
            error[bytes.size()] = 0;
        }
        return -1;
    }
    return scenario.value(QStringLiteral("result")).toInt(1) ? 1 : 0;
}
