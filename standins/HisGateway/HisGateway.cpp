// Stand-in general service library. Scenario:
//   "url": a loopback address; the request text is posted there and the reply body is the answer. The
//          reply header "X-Gateway-Result" gives the result (default 0); a transport failure is -1.
//   "scenes": {eventid: {"answer": text, "result": n}} answers without a server (used when "url" is empty).
//   "default": {"answer": text, "result": n} for a scene without an entry.
// Only loopback addresses are posted to.

#include "HisGateway.h"
#include "StandinSupport.h"

#include <QRegularExpression>
#include <QUrl>
#include <curl/curl.h>

namespace {

const QString kName = QStringLiteral("HisGateway");

size_t CollectBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* target)
{
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.toLower().startsWith("x-gateway-result:"))
        *static_cast<QByteArray*>(target) = line.mid(line.indexOf(':') + 1).trimmed();
    return size * count;
}

bool IsLoopback(const QUrl& url)
{
    const QString host = url.host();
    return url.scheme() == QStringLiteral("http")
        && (host == QStringLiteral("localhost") || host.startsWith(QStringLiteral("127."))
            || host == QStringLiteral("::1"));
}

int32_t Post(const QString& address, const QByteArray& request, QByteArray& answer)
{
    const QUrl url(address);
    if (!IsLoopback(url)) {
        answer = "只允许本机地址:" + address.toUtf8();
        return -1;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        answer = "curl_easy_init";
        return -1;
    }
    QByteArray resultHeader;
    const QByteArray target = url.toEncoded();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/plain; charset=utf-8");
    // No "Expect: 100-continue" wait before a longer body.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, target.constData());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &resultHeader);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        answer = QByteArray("服务连接失败:") + curl_easy_strerror(code);
        return -1;
    }
    if (status != 200) {
        answer = "服务返回HTTP " + QByteArray::number(status);
        return -1;
    }
    return resultHeader.isEmpty() ? 0 : resultHeader.toInt();
}

} // namespace

YF_STANDIN_EXPORT int32_t reqHisGateway(const char* request, char* answer, int32_t answerSize)
{
    const QJsonObject scenario = StandinScenario(kName);
    const QByteArray text(request ? request : "");
    static const QRegularExpression eventTag(QStringLiteral("<eventid>(.*?)</eventid>"));
    const QString eventId = eventTag.match(QString::fromUtf8(text)).captured(1);

    QByteArray reply;
    int32_t result = 0;
    const QString url = scenario.value(QStringLiteral("url")).toString();
    if (!url.isEmpty()) {
        result = Post(url, text, reply);
    } else {
        QJsonObject scene = scenario.value(QStringLiteral("scenes")).toObject().value(eventId).toObject();
        if (scene.isEmpty())
            scene = scenario.value(QStringLiteral("default")).toObject();
        reply = scene.value(QStringLiteral("answer")).toString().toUtf8();
        result = scene.value(QStringLiteral("result")).toInt(0);
    }
    // The caller's buffer holds answerSize bytes and the closing zero.
    const QByteArray cut = answerSize > 0 ? reply.left(answerSize) : QByteArray();
    if (answer) {
        memcpy(answer, cut.constData(), size_t(cut.size()));
        answer[cut.size()] = 0;
    }
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("reqHisGateway")}, {QStringLiteral("eventid"), eventId},
            {QStringLiteral("request"), QString::fromUtf8(text)}, {QStringLiteral("size"), answerSize},
            {QStringLiteral("result"), result}});
    return result;
}
