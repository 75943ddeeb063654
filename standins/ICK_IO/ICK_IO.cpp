// Stand-in card reader driver. Scenario:
//   "valid": magnetic numbers CK_DKH accepts (absent: every number),
//   "cards": [{"port": 1, "kind": "SLE4442", "code": 0, "number": "…", "second": "…"}, …]
// A reader and kind without an entry answers 24 (no card).

#include "ICK_IO.h"
#include "StandinSupport.h"

#include <QJsonArray>
#include <cstring>

namespace {

// Answers two kinds of card request from the scenario: CK_DKH accepts or rejects a typed number,
// and ICK_DKH looks up the card lying in a given reader. Both record the call before working out
// the answer, so the records hold the inputs and no result. The only state kept is the pair of
// texts ICK_DKH hands out.
const QString kName = QStringLiteral("ICK_IO");
// Kept at file scope because ICK_DKH returns pointers into them. A call that finds a card replaces
// both; one that answers 24 leaves them alone.
QByteArray answer1, answer2;

} // namespace

YF_STANDIN_EXPORT int32_t CK_DKH(const char* flag, const char* kind, const char* typed, char* number, int32_t size)
{
    const QJsonObject scenario = StandinScenario(kName);
    const QString text = QString::fromUtf8(typed ? typed : "");
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("CK_DKH")},
            {QStringLiteral("flag"), QString::fromUtf8(flag ? flag : "")},
            {QStringLiteral("kind"), QString::fromUtf8(kind ? kind : "")}, {QStringLiteral("typed"), text}});
    const QJsonValue valid = scenario.value(QStringLiteral("valid"));
    // Without an array every number passes, but an empty array rejects them all. A rejected number
    // returns 1 and leaves the output buffer untouched.
    if (valid.isArray() && !valid.toArray().contains(text))
        return 1;
    if (number && size > 0) {
        // Here the size includes the closing zero: with size 5, "123456" is stored as "1234".
        const QByteArray bytes = text.toUtf8().left(size - 1);
        std::memcpy(number, bytes.constData(), size_t(bytes.size()));
        number[bytes.size()] = 0;
    }
    return 0;
}

YF_STANDIN_EXPORT uint8_t ICK_DKH(
    const char* flag, int32_t port, const char* model, const char* kind, char** number, char** second)
{
    const QString kindText = QString::fromUtf8(kind ? kind : "");
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("ICK_DKH")},
            {QStringLiteral("flag"), QString::fromUtf8(flag ? flag : "")}, {QStringLiteral("port"), port},
            {QStringLiteral("model"), QString::fromUtf8(model ? model : "")}, {QStringLiteral("kind"), kindText}});
    const QJsonArray cards = StandinScenario(kName).value(QStringLiteral("cards")).toArray();
    // Reader and kind must both match, and the first such entry wins. An entry without a port
    // counts as port 0.
    for (const QJsonValue& value : cards) {
        const QJsonObject card = value.toObject();
        if (card.value(QStringLiteral("port")).toInt() != port
            || card.value(QStringLiteral("kind")).toString() != kindText)
            continue;
        answer1 = card.value(QStringLiteral("number")).toString().toUtf8();
        answer2 = card.value(QStringLiteral("second")).toString().toUtf8();
        // The answers are the driver's own texts, valid until its next call.
        *number = answer1.data();
        *second = answer2.data();
        // The code is narrowed to one byte, so it should lie between 0 and 255. Both texts are
        // handed over even when the code is not 0.
        return uint8_t(card.value(QStringLiteral("code")).toInt());
    }
    // On this path number and second are not written, so the caller must not rely on them.
    return 24;
}
