// Stand-in common interface library of the doctor certificate service. Each scene writes one JK_WZTJK0
// row through the session handed over (in the caller's transaction) and hands back its sid. Scenario:
//   "pin": the PIN that logs in (default "123456"); "token": the login's token (default "TOKEN-1");
//   "certId": the certificate id of scene 0001 (default "CERT-" + user code; "" none, "-1" refused);
//   "authorised": the number scene 0002 answers (default 1); "attempts": the remaining tries (default "2");
//   "seal": the Base64 seal picture of scene 0007; "sign": the signed data of scene 0008 (default
//   "SIGNED-" + the data id); "message": the answer text of every scene; "fail": [scene codes] that
//   answer 0 and write nothing.

#include "HISBridge.h"
#include "StandinSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Plays the certificate service from a scenario. CallCommonF takes the scene code and data id from
// the request's tags, picks the answer columns for that scene, draws a sid from a sequence and
// inserts one row through the caller's session. The answer lies in that row, which the returned
// sid identifies; WZTCAParseJson then takes a single key out of a JSON text such as the ones
// stored there. Both exports record their calls under this name, which also selects the scenario.
const QString kName = QStringLiteral("HISBridge");

// Returns the content of the first matching tag pair, or an empty text when there is none. The dot
// does not match line breaks, so a value spread over several lines counts as absent. The name
// enters the pattern unescaped and must hold no regex characters.
QString Tag(const QString& request, const QString& name)
{
    const QRegularExpression re(QStringLiteral("<%1>(.*?)</%1>").arg(name));
    return re.match(request).captured(1);
}

QString Json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

YF_STANDIN_EXPORT int32_t CallCommonF(YfDbSession* session, intptr_t window, const char* requestText,
    YfShortText result, int32_t resultSize, YfShortText sid, int32_t sidSize)
{
    const QJsonObject scenario = StandinScenario(kName);
    const QString request = QString::fromUtf8(requestText ? requestText : "");
    const QString scene = Tag(request, QStringLiteral("SceneCode"));
    const QString dataId = Tag(request, QStringLiteral("DataID"));
    QJsonObject call {{QStringLiteral("function"), QStringLiteral("CallCommonF")},
        {QStringLiteral("window"), double(window)}, {QStringLiteral("scene"), scene},
        {QStringLiteral("request"), request},
        {QStringLiteral("sizes"), QStringLiteral("%1,%2").arg(resultSize).arg(sidSize)}};
    // Both outputs are blanked first, so every failure below returns empty texts instead of the
    // caller's old content.
    AnswerShortText(result, resultSize, QString());
    AnswerShortText(sid, sidSize, QString());
    // A null session is handled like a scene set to fail: the call is recorded, but no sid is
    // drawn.
    if (scenario.value(QStringLiteral("fail")).toArray().contains(scene) || !session) {
        RecordStandinCall(kName, call);
        return 0;
    }

    QMap<QString, QString> columns;
    if (scene == QStringLiteral("YF00_DR00_0001")) {
        // Testing with contains keeps an absent certId, which gets the default, apart from one
        // deliberately set to an empty text.
        columns[QStringLiteral("CERTID")] = scenario.contains(QStringLiteral("certId"))
            ? scenario.value(QStringLiteral("certId")).toString()
            : QStringLiteral("CERT-") + dataId;
    } else if (scene == QStringLiteral("YF00_DR00_0002")) {
        // Takes off the five-character prefix that scene 0001 adds by default: "CERT-1001" gives
        // user "1001" and the JSON {"1001":1}. An id without the prefix is used whole.
        const QString user = dataId.startsWith(QStringLiteral("CERT-")) ? dataId.mid(5) : dataId;
        columns[QStringLiteral("JASON2")] = Json({{user, scenario.value(QStringLiteral("authorised")).toInt(1)}});
    } else if (scene == QStringLiteral("YF00_DR00_0003")) {
        // The PIN arrives as Base64: "MTIzNDU2" decodes to the default "123456".
        const QString pin
            = QString::fromUtf8(QByteArray::fromBase64(Tag(request, QStringLiteral("userPin")).toLatin1()));
        const bool right = pin == scenario.value(QStringLiteral("pin")).toString(QStringLiteral("123456"));
        // A wrong PIN is not a failed call: the row is still written and 1 returned, and only the
        // empty userToken shows the refusal.
        call.insert(QStringLiteral("pinRight"), right);
        columns[QStringLiteral("JASON3")] = Json({{QStringLiteral("userToken"),
            right ? scenario.value(QStringLiteral("token")).toString(QStringLiteral("TOKEN-1")) : QString()}});
    } else if (scene == QStringLiteral("YF00_DR00_0004")) {
        columns[QStringLiteral("QRC640")] = scenario.value(QStringLiteral("seal")).toString(QStringLiteral("UVI="));
        columns[QStringLiteral("QRCID0")] = QStringLiteral("QR-1");
        columns[QStringLiteral("QRCEXT")] = QStringLiteral("EXT-1");
    } else if (scene == QStringLiteral("YF00_DR00_0006")) {
        columns[QStringLiteral("JASON6")] = Json(
            {{QStringLiteral("contents"), scenario.value(QStringLiteral("attempts")).toString(QStringLiteral("2"))}});
    } else if (scene == QStringLiteral("YF00_DR00_0007")) {
        columns[QStringLiteral("PIC640")] = scenario.value(QStringLiteral("seal")).toString();
    } else if (scene == QStringLiteral("YF00_DR00_0008")) {
        columns[QStringLiteral("SIGN64")]
            = scenario.value(QStringLiteral("sign")).toString(QStringLiteral("SIGNED-") + dataId);
    }
    // Set outside the scene branches, so an unknown scene still yields a row with its code and
    // message.
    columns[QStringLiteral("FHXX00")] = scenario.value(QStringLiteral("message")).toString();
    columns[QStringLiteral("SCCJ00")] = scene;

    char sidError[256] = {};
    QString newSid;
    // The lambda captures nothing; the string to fill reaches it through the sink pointer.
    auto keepFirst = [](void* sink, const char* const* row, int32_t count) {
        if (count > 0)
            *static_cast<QString*>(sink) = QString::fromUtf8(row[0]);
    };
    // The sid is drawn before the insert because it is both a column of the row and the caller's
    // answer. Anything but exactly one row ends the call.
    if (session->query(session->context, "select nextval('SQ_JK_WZTJK0_SID000')", nullptr, nullptr, 0, keepFirst,
            &newSid, sidError, int32_t(sizeof sidError))
        != 1) {
        call.insert(QStringLiteral("error"), QString::fromUtf8(sidError));
        RecordStandinCall(kName, call);
        return 0;
    }
    columns[QStringLiteral("SID000")] = newSid;
    QByteArray sqlText = "insert into JK_WZTJK0 (";
    QByteArray valuesText;
    QList<QByteArray> names, values;
    // The map is walked once in key order, so names and values stay paired by index.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key().toUtf8();
        values << it.value().toUtf8();
    }
    // These pointers refer to bytes owned by names and values, which must stay alive and unchanged
    // until execute returns.
    QList<const char*> namePtrs, valuePtrs;
    for (int i = 0; i < names.size(); ++i) {
        // FHXX00, SCCJ00 and SID000 become "(FHXX00, SCCJ00, SID000) values (:FHXX00, :SCCJ00,
        // :SID000)". Only column names enter the SQL text; the values are bound.
        sqlText += (i ? ", " : "") + names[i];
        valuesText += (i ? ", :" : ":") + names[i];
        namePtrs << names[i].constData();
        valuePtrs << values[i].constData();
    }
    sqlText += ") values (" + valuesText + ")";
    char error[512] = {};
    const int32_t rows = session->execute(session->context, sqlText.constData(), namePtrs.constData(),
        valuePtrs.constData(), int32_t(names.size()), error, int32_t(sizeof error));
    call.insert(QStringLiteral("sid"), newSid);
    if (rows != 1) {
        call.insert(QStringLiteral("error"), QString::fromUtf8(error));
        RecordStandinCall(kName, call);
        return 0;
    }
    // Filled only once the row is in, so a sid handed back belongs to an inserted row.
    AnswerShortText(result, resultSize, QStringLiteral("1"));
    AnswerShortText(sid, sidSize, newSid);
    RecordStandinCall(kName, call);
    return 1;
}

YF_STANDIN_EXPORT int32_t WZTCAParseJson(YfShortText out, const char* json, const char* sceneCode, const char* key)
{
    const QJsonObject object = QJsonDocument::fromJson(QByteArray(json ? json : "")).object();
    const QJsonValue value = object.value(QString::fromUtf8(key ? key : ""));
    // Numbers are cut to whole ones, so 1 gives "1"; strings pass unchanged, and a missing key
    // gives an empty text.
    QString text = value.isDouble() ? QString::number(qint64(value.toDouble())) : value.toString();
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("WZTCAParseJson")},
            {QStringLiteral("scene"), QString::fromUtf8(sceneCode ? sceneCode : "")},
            {QStringLiteral("key"), QString::fromUtf8(key ? key : "")}});
    AnswerShortText(out, 255, text);
    // Tells whether the JSON held a non-empty object, not whether the key was found: unreadable
    // text and {} both give 0.
    return object.isEmpty() ? 0 : 1;
}
