// Stand-in decoction service library. Scenario: "fail": a message makes the call fail with it.
// Every call is logged with its five texts and the operator.

#include "DecoctPost.h"
#include "StandinSupport.h"

namespace {

// Answers the decoction call from a scenario: DecoctSendByCF reads the scenario, records the call,
// then returns 0 for accepted or 1 with the configured message. The same name keys the scenario
// and the call record.
const QString kName = QStringLiteral("DecoctPost");

} // namespace

YF_STANDIN_EXPORT int32_t DecoctSendByCF(const YfShortText department, const YfShortText prescription,
    const YfShortText kind, const YfShortText order, const YfShortText extraction, int32_t operatorNo,
    YfDbSession* session, intptr_t window, char* error, int32_t errorSize)
{
    const QString fail = StandinScenario(kName).value(QStringLiteral("fail")).toString();
    // Recorded before the outcome is returned, so refused calls appear too. Session and window are
    // kept only as present or absent.
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("DecoctSendByCF")},
            {QStringLiteral("department"), ShortTextString(department)},
            {QStringLiteral("prescription"), ShortTextString(prescription)},
            {QStringLiteral("kind"), ShortTextString(kind)}, {QStringLiteral("order"), ShortTextString(order)},
            {QStringLiteral("extraction"), ShortTextString(extraction)}, {QStringLiteral("operatorNo"), operatorNo},
            {QStringLiteral("session"), session != nullptr}, {QStringLiteral("window"), window != 0},
            {QStringLiteral("failed"), !fail.isEmpty()}});
    if (fail.isEmpty())
        return 0;
    if (error && errorSize > 0) {
        // One byte is kept for the terminator: an errorSize of 1024 leaves room for 1023 bytes of
        // text.
        const QByteArray bytes = fail.toUtf8().left(errorSize - 1);
        memcpy(error, bytes.constData(), size_t(bytes.size()));
        error[bytes.size()] = 0;
    }
    return 1;
}
