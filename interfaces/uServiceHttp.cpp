/*
 * Sends one HTTP request through libcurl and gathers status, body and error text in an HttpResult.
 * HttpGet and HttpPost both go through Perform, which makes and frees its own curl handle, so
 * nothing is carried from one request to the next. A filled ErrorText marks a result as
 * undelivered: Perform sets it for a bad address or a transport failure, HttpGet also for a status
 * outside 200 to 299.
 */
#include "uServiceHttp.h"

#include "uHostParams.h"

#include <QUrl>
#include <curl/curl.h>

using namespace Qt::StringLiterals;

namespace {

// libcurl calls this for each piece received, so the body grows by appending; returning fewer
// bytes than were handed in would abort the transfer.
size_t CollectBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

HttpResult Perform(const QString& address, const QByteArray* body, const QStringList& headerLines, int timeoutSeconds)
{
    HttpResult result;
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s)) {
        result.ErrorText = u"服务地址无效:"_s + address;
        return result;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.ErrorText = u"无法初始化HTTP连接"_s;
        return result;
    }
    curl_slist* headers = nullptr;
    for (const QString& line : headerLines)
        headers = curl_slist_append(headers, line.toUtf8().constData());
    // No "Expect: 100-continue" wait before a longer body.
    headers = curl_slist_append(headers, "Expect:");
    const QByteArray target = url.toEncoded();
    curl_easy_setopt(curl, CURLOPT_URL, target.constData());
    if (body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy the body, so it must outlive the perform call. The explicit size
        // lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body->size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.Body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // At least 1, because libcurl reads 0 as its default connect limit and, for the whole request,
    // as no limit.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(qMax(1, timeoutSeconds)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(qMax(1, timeoutSeconds)));
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const CURLcode code = curl_easy_perform(curl);
    // Has to be read before the cleanup ends the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.Status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK)
        result.ErrorText = u"服务连接失败:"_s + QString::fromUtf8(curl_easy_strerror(code));
    return result;
}

} // namespace

HttpResult HttpGet(const QString& address, int timeoutSeconds)
{
    HttpResult result = Perform(address, nullptr, {}, timeoutSeconds);
    if (result.Delivered() && (result.Status < 200 || result.Status >= 300))
        result.ErrorText = u"服务返回HTTP "_s + QString::number(result.Status);
    return result;
}

HttpResult HttpPost(const QString& address, const QByteArray& body, const QStringList& headers, int timeoutSeconds)
{
    return Perform(address, &body, headers, timeoutSeconds);
}

int ServiceTimeoutSeconds()
{
    // toInt gives 0 for an empty or non-numeric text, so "", "abc" and "-5" all end at 30.
    const int seconds = GetHostSettingText(u"OTHER"_s, u"SERVICETIMEOUT"_s).trimmed().toInt();
    return seconds > 0 ? seconds : 30;
}
