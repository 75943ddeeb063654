/*
 * Calls the operations of a SOAP web service over HTTP and hands back the text of each answer.
 * GetBMServiceSoap settles the endpoint first, from the given address, the host settings or the
 * WSDL, and builds the client on it. Each operation then goes through Call, which wraps the parts
 * in an envelope, posts it and unwraps the result, or throws ServiceError. The client holds just
 * its endpoint and timeout, so operations need no order among themselves.
 */
#include "BMService.h"

#include "uHostParams.h"
#include "uServiceHttp.h"

#include <QDomDocument>

using namespace Qt::StringLiterals;

namespace {

const QString kSoapEnv = u"http://schemas.xmlsoap.org/soap/envelope/"_s;

// A setting of "0" counts as unset, just like a blank one, so "0" can't be configured as a real
// value here.
QString Setting(const QString& key, const QString& defaultValue)
{
    const QString value = GetHostSettingText(u"OTHER"_s, key).trimmed();
    return value.isEmpty() || value == u"0"_s ? defaultValue : value;
}

// Matches by local name, so the answer may use whatever prefix it likes (soap:Body, s:Body). A
// null parent gives a null element, which lets Call chain lookups and test the last one.
QDomElement Child(const QDomNode& parent, const QString& localName)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName() == localName)
            return e;
    return {};
}

} // namespace

QString BMServiceNamespace()
{
    return u"http://tempuri.org/"_s;
}

QString BMServiceDefaultAddress()
{
    QString server = Setting(u"DJJKSERVER"_s, u"http://127.0.0.1:8080"_s);
    // The default path brings its own leading slash: a server ending in "8080//" is cut to "8080"
    // before the two are joined.
    while (server.endsWith(u'/'))
        server.chop(1);
    return server + Setting(u"DJJKWSDLPATH"_s, u"/BMService/BMService.asmx?wsdl"_s);
}

QByteArray BMServiceEnvelope(const QString& operation, const QList<std::pair<QString, QString>>& parts)
{
    const QString ns = BMServiceNamespace();
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(u"xml"_s, u"version=\"1.0\" encoding=\"utf-8\""_s));
    QDomElement envelope = doc.createElementNS(kSoapEnv, u"soap:Envelope"_s);
    doc.appendChild(envelope);
    QDomElement body = doc.createElementNS(kSoapEnv, u"soap:Body"_s);
    envelope.appendChild(body);
    QDomElement call = doc.createElementNS(ns, operation);
    body.appendChild(call);
    for (const auto& [name, value] : parts) {
        QDomElement part = doc.createElementNS(ns, name);
        // A text node escapes markup on writing, so a value that is itself XML travels as plain
        // text inside its part.
        part.appendChild(doc.createTextNode(value));
        call.appendChild(part);
    }
    return doc.toByteArray(-1);
}

BMServiceSoap::BMServiceSoap(const QString& endpoint, int timeoutSeconds)
    : endpoint_(endpoint)
    , timeout_(timeoutSeconds)
{ }

QString BMServiceSoap::Call(const QString& operation, const QList<std::pair<QString, QString>>& parts)
{
    const HttpResult http = HttpPost(endpoint_, BMServiceEnvelope(operation, parts),
        {u"Content-Type: text/xml; charset=utf-8"_s, u"SOAPAction: \""_s + BMServiceNamespace() + operation + u"\""_s},
        timeout_);
    if (!http.Delivered())
        throw ServiceError(http.ErrorText);
    QDomDocument doc;
    // The true turns on namespace processing, which fills localName(); without it Child would find
    // nothing.
    if (!doc.setContent(http.Body, true))
        throw ServiceError(u"代煎服务应答无法解析(HTTP "_s + QString::number(http.Status) + u")"_s);
    const QDomElement body = Child(doc.documentElement(), u"Body"_s);
    const QDomElement fault = Child(body, u"Fault"_s);
    // Tested before the HTTP status because SOAP 1.1 sends its faults with status 500; the other
    // way round the service's own message would be lost.
    if (!fault.isNull())
        throw ServiceError(u"代煎服务错误:"_s + Child(fault, u"faultstring"_s).text());
    if (http.Status < 200 || http.Status >= 300)
        throw ServiceError(u"服务返回HTTP "_s + QString::number(http.Status));
    const QDomElement response = Child(body, operation + u"Response"_s);
    if (response.isNull())
        throw ServiceError(u"代煎服务应答缺少"_s + operation + u"Response"_s);
    // An operation without a value answers an empty or missing result element.
    return Child(response, operation + u"Result"_s).text();
}

bool BMServiceSoap::AddPrescriptionToHomeDataBase(const QString& str)
{
    const QString answer = Call(u"AddPrescriptionToHomeDataBase"_s, {{u"str"_s, str}}).trimmed();
    // An XML Schema boolean may be written true/false or 1/0. Other text, an empty result
    // included, throws rather than passing for false.
    if (answer.compare(u"true"_s, Qt::CaseInsensitive) == 0 || answer == u"1"_s)
        return true;
    if (answer.compare(u"false"_s, Qt::CaseInsensitive) == 0 || answer == u"0"_s)
        return false;
    throw ServiceError(u"代煎服务应答不是布尔值:"_s + answer);
}

QString BMServiceSoap::AddPrescriptionToHomeDataBase_RetStr(const QString& str)
{
    return Call(u"AddPrescriptionToHomeDataBase_RetStr"_s, {{u"str"_s, str}});
}

QString BMServiceSoap::GetDelegateFormId(const QString& clientId, const QString& clientName)
{
    return Call(u"GetDelegateFormId"_s, {{u"clientId"_s, clientId}, {u"clientName"_s, clientName}});
}

QString BMServiceSoap::GetPrescriptionByID(const QString& ClientNo, const QString& EP_NO)
{
    return Call(u"GetPrescriptionByID"_s, {{u"ClientNo"_s, ClientNo}, {u"EP_NO"_s, EP_NO}});
}

std::unique_ptr<BMServiceSoap> GetBMServiceSoap(bool useWsdl, const QString& address)
{
    const int timeout = ServiceTimeoutSeconds();
    QString target = address.trimmed();
    if (target.isEmpty())
        target = BMServiceDefaultAddress();
    if (!useWsdl)
        return std::make_unique<BMServiceSoap>(target, timeout);
    // With useWsdl this request runs before a client exists, so a failed download already throws
    // here.
    const HttpResult wsdl = HttpGet(target, timeout);
    if (!wsdl.Delivered())
        throw ServiceError(wsdl.ErrorText);
    const QString endpoint = SoapAddressFromWsdl(wsdl.Body, u"BMService"_s, u"BMServiceSoap"_s);
    if (endpoint.isEmpty())
        throw ServiceError(u"WSDL中没有服务地址:"_s + target);
    return std::make_unique<BMServiceSoap>(endpoint, timeout);
}
