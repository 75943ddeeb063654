// Stand-in certificate picture library. Scenario:
//   "result": what FHIS_PNG answers (default 1; 0 writes nothing);
//   "login": what FHIS_PNG_CREATE answers (default 1), "token": the token it hands back (default "QR-TOKEN").
// Pictures are the Base64 data decoded into <path>.jpg.

#include "HIS_CAIMG.h"
#include "StandinSupport.h"

namespace {

// Both exports ask for the scenario on each call, decode their Base64 picture to disk through
// WritePicture, and finish by recording the call with its result. They differ in what a failed
// write means: FHIS_PNG answers 0 for it, while FHIS_PNG_CREATE answers by the scenario alone and
// adds a token. Neither keeps state here between calls.
const QString kName = QStringLiteral("HIS_CAIMG");

// The suffix is added to whatever path comes in, so "out/a" is written as "out/a.jpg". Null data
// counts as empty text. QByteArray::fromBase64 by default skips characters outside the Base64
// alphabet, so the returned bool speaks of the write and not of the picture data.
bool WritePicture(const char* data, const QString& path)
{
    return WriteFileAtomically(path + QStringLiteral(".jpg"), QByteArray::fromBase64(QByteArray(data ? data : "")));
}

} // namespace

YF_STANDIN_EXPORT int32_t FHIS_PNG(const char* data, const char* path, intptr_t window)
{
    const QJsonObject scenario = StandinScenario(kName);
    const QString target = QString::fromUtf8(path ? path : "");
    int32_t result = scenario.value(QStringLiteral("result")).toInt(1);
    // The test on result comes first, so a scenario answer other than 1 leaves no picture at all.
    if (result == 1 && !WritePicture(data, target))
        result = 0;
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("FHIS_PNG")}, {QStringLiteral("path"), target},
            {QStringLiteral("window"), double(window)}, {QStringLiteral("result"), result}});
    return result;
}

YF_STANDIN_EXPORT int32_t FHIS_PNG_CREATE(YfDbSession* session, const char* qrData, const char* path, const char* qrId,
    const char* systemCode, const char* version, const char* qrExt, int32_t zero, int32_t sid, const char* deptNo,
    const char* userCode, intptr_t window, YfShortText token, int32_t tokenSize)
{
    const QJsonObject scenario = StandinScenario(kName);
    const QString target = QString::fromUtf8(path ? path : "");
    WritePicture(qrData, target);
    const int32_t result = scenario.value(QStringLiteral("login")).toInt(1);
    // A login answer other than 1 still sets the token, to an empty text.
    QByteArray tokenText = result == 1
        ? scenario.value(QStringLiteral("token")).toString(QStringLiteral("QR-TOKEN")).toUtf8()
        : QByteArray();
    // YfSetShortText is not told the buffer size, so the cut has to happen before it. The size
    // counts UTF-8 bytes: with tokenSize 4, "QR-TOKEN" becomes "QR-T".
    if (tokenSize >= 0 && tokenText.size() > tokenSize)
        tokenText.truncate(tokenSize);
    YfSetShortText(token, tokenText.constData());
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("FHIS_PNG_CREATE")},
            {QStringLiteral("session"), session != nullptr}, {QStringLiteral("path"), target},
            {QStringLiteral("qrId"), QString::fromUtf8(qrId ? qrId : "")},
            {QStringLiteral("systemCode"), QString::fromUtf8(systemCode ? systemCode : "")},
            {QStringLiteral("version"), QString::fromUtf8(version ? version : "")},
            {QStringLiteral("qrExt"), QString::fromUtf8(qrExt ? qrExt : "")}, {QStringLiteral("zero"), zero},
            {QStringLiteral("sid"), sid}, {QStringLiteral("deptNo"), QString::fromUtf8(deptNo ? deptNo : "")},
            {QStringLiteral("userCode"), QString::fromUtf8(userCode ? userCode : "")},
            {QStringLiteral("window"), double(window)}, {QStringLiteral("result"), result}});
    return result;
}
