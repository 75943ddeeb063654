/*
 * Sends ServiceApply requests to a SOAP service and turns each reply into a ReturnData or an
 * exception. GetServicePortType comes first: it settles the endpoint, taken directly or read out
 * of a downloaded WSDL, and returns a ServicePortType that keeps only that endpoint and a timeout.
 * Each ServiceApply call then builds the envelope, posts it and reads the reply by local element
 * names, so the prefixes the other side picks do not matter.
 */
#include "ESBServiceEx.h"

#include "uHostParams.h"
#include "uServiceHttp.h"

#include <QDomDocument>

using namespace Qt::StringLiterals;

namespace {

const QString kSoapEnv = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
const QString kWsdlSoap = u"http://schemas.xmlsoap.org/wsdl/soap/"_s;
const QString kWsdl = u"http://schemas.xmlsoap.org/wsdl/"_s;

QString Setting(const QString& key, const QString& defaultValue)
{
    const QString value = GetHostSettingText(u"OTHER"_s, key).trimmed();
    // A setting of "0" counts as unset, just like blank text: " 0 " trims to "0" and yields the
    // default.
    return value.isEmpty() || value == u"0"_s ? defaultValue : value;
}

QString ServerAddress()
{
    QString server = Setting(u"ESBSERVER"_s, u"http://127.0.0.1:8080"_s);
    // The default paths bring their own leading slash, so "host:8080//" is cut to "host:8080"
    // here. No slash is inserted at the join; a configured path needs one too.
    while (server.endsWith(u'/'))
        server.chop(1);
    return server;
}

// The first child element with the local name, in any namespace.
QDomElement Child(const QDomNode& parent, const QString& localName)
{
    // A null parent has no children, so a null element comes back and callers can chain lookups
    // without checking each step. Elements parsed without namespaces have an empty local name and
    // are matched by tag name.
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName() == localName || (e.localName().isEmpty() && e.tagName() == localName))
            return e;
    return {};
}

QDomElement Descendant(const QDomNode& parent, const QString& localName)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.localName() == localName)
            return e;
        const QDomElement inner = Descendant(e, localName);
        if (!inner.isNull())
            return inner;
    }
    return {};
}

} // namespace

QString ServiceBusNamespace()
{
    return Setting(u"ESBNAMESPACE"_s, u"http://esb.hospital/"_s);
}

QString ServiceBusDefaultWsdl()
{
    return ServerAddress() + Setting(u"ESBWSDLPATH"_s, u"/services/Service?wsdl"_s);
}

QString ServiceBusDefaultEndpoint()
{
    return ServerAddress() + Setting(u"ESBENDPOINTPATH"_s, u"/services/Service.ServiceHttpSoap11Endpoint"_s);
}

QByteArray ServiceApplyEnvelope(const QString& messageName, const QString& messageContent, const QString& messageType,
    const QString& targetMessageName, const QString& systemName, const QString& reSend)
{
    const QString ns = ServiceBusNamespace();
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(u"xml"_s, u"version=\"1.0\" encoding=\"UTF-8\""_s));
    QDomElement envelope = doc.createElementNS(kSoapEnv, u"SOAP-ENV:Envelope"_s);
    doc.appendChild(envelope);
    QDomElement body = doc.createElementNS(kSoapEnv, u"SOAP-ENV:Body"_s);
    envelope.appendChild(body);
    QDomElement apply = doc.createElementNS(ns, u"ServiceApply"_s);
    body.appendChild(apply);
    const std::pair<QString, QString> parts[]
        = {{u"messageName"_s, messageName}, {u"messageContent"_s, messageContent}, {u"messageType"_s, messageType},
            {u"targetMessageName"_s, targetMessageName}, {u"systemName"_s, systemName}, {u"reSend"_s, reSend}};
    for (const auto& [name, value] : parts) {
        QDomElement part = doc.createElementNS(ns, name);
        // The writer escapes the value; the content is itself an XML text.
        part.appendChild(doc.createTextNode(value));
        apply.appendChild(part);
    }
    // Indent -1 adds no line breaks or spaces between elements. The bytes are UTF-8, as the
    // declaration above says.
    return doc.toByteArray(-1);
}

QString SoapAddressFromWsdl(const QByteArray& wsdl)
{
    return SoapAddressFromWsdl(wsdl, u"Service"_s, u"ServiceHttpSoap11Endpoint"_s);
}

QString SoapAddressFromWsdl(const QByteArray& wsdl, const QString& serviceName, const QString& portName)
{
    QDomDocument doc;
    // Namespace processing must be on: without it localName() is empty and no service would match.
    if (!doc.setContent(wsdl, true))
        return {};
    const QDomElement root = doc.documentElement();
    for (QDomElement service = root.firstChildElement(); !service.isNull(); service = service.nextSiblingElement()) {
        if (service.localName() != u"service"_s || service.attribute(u"name"_s) != serviceName)
            continue;
        for (QDomElement port = service.firstChildElement(); !port.isNull(); port = port.nextSiblingElement()) {
            if (port.localName() != u"port"_s || port.attribute(u"name"_s) != portName)
                continue;
            // Only an address in the SOAP 1.1 binding's namespace counts. The first match wins,
            // even with a blank location, which looks to the caller like no match.
            for (QDomElement a = port.firstChildElement(); !a.isNull(); a = a.nextSiblingElement())
                if (a.localName() == u"address"_s && a.namespaceURI() == kWsdlSoap)
                    return a.attribute(u"location"_s).trimmed();
        }
    }
    return {};
}

ServicePortType::ServicePortType(const QString& endpoint, int timeoutSeconds)
    : endpoint_(endpoint)
    , timeout_(timeoutSeconds)
{ }

// The checks run in a fixed order: delivery, XML, fault, status, return value. ServiceApplyFault
// derives from ServiceError, so a handler that wants the payload must stand before the one for
// ServiceError.
ReturnData ServicePortType::ServiceApply(const QString& messageName, const QString& messageContent,
    const QString& messageType, const QString& targetMessageName, const QString& systemName, const QString& reSend)
{
    const QByteArray request
        = ServiceApplyEnvelope(messageName, messageContent, messageType, targetMessageName, systemName, reSend);
    // Namespace and operation name are joined directly, so a configured namespace has to end with
    // its own separator, as the default does with "/".
    const QString action = ServiceBusNamespace() + u"ServiceApply"_s;
    const HttpResult http = HttpPost(endpoint_, request,
        {u"Content-Type: text/xml; charset=UTF-8"_s, u"SOAPAction: \""_s + action + u"\""_s}, timeout_);
    if (!http.Delivered())
        throw ServiceError(http.ErrorText);
    QDomDocument doc;
    if (!doc.setContent(http.Body, true))
        throw ServiceError(u"服务总线应答无法解析(HTTP "_s + QString::number(http.Status) + u")"_s);
    const QDomElement body = Child(doc.documentElement(), u"Body"_s);
    const QDomElement fault = Child(body, u"Fault"_s);
    // SOAP 1.1 sends faults with HTTP 500, so the fault is read before the status is judged;
    // otherwise its text and payload would be lost behind a bare status number.
    if (!fault.isNull()) {
        const QString faultString = Child(fault, u"faultstring"_s).text();
        const QDomElement applyFault = Descendant(fault, u"ServiceApplyFault"_s);
        const QString payload = applyFault.isNull() ? QString() : Child(applyFault, u"payload"_s).text();
        throw ServiceApplyFault(faultString.isEmpty() ? payload : faultString, payload);
    }
    if (http.Status < 200 || http.Status >= 300)
        throw ServiceError(u"服务返回HTTP "_s + QString::number(http.Status));
    const QDomElement response = body.firstChildElement();
    // Prefers a child named return, else takes the first child whatever its name. Null elements
    // pass through both lookups and are caught below.
    QDomElement data = Child(response, u"return"_s);
    if (data.isNull())
        data = response.firstChildElement();
    if (response.isNull() || data.isNull())
        throw ServiceError(u"服务总线应答缺少返回值"_s);
    return {Child(data, u"Code"_s).text(), Child(data, u"Message"_s).text()};
}

std::unique_ptr<ServicePortType> GetServicePortType(bool useWsdl, const QString& address)
{
    const int timeout = ServiceTimeoutSeconds();
    QString target = address.trimmed();
    if (target.isEmpty())
        target = useWsdl ? ServiceBusDefaultWsdl() : ServiceBusDefaultEndpoint();
    if (!useWsdl)
        return std::make_unique<ServicePortType>(target, timeout);
    const HttpResult wsdl = HttpGet(target, timeout);
    if (!wsdl.Delivered())
        throw ServiceError(wsdl.ErrorText);
    // A reply that is not a WSDL, such as an error page, gives no address either and ends in the
    // same exception.
    const QString endpoint = SoapAddressFromWsdl(wsdl.Body);
    if (endpoint.isEmpty())
        throw ServiceError(u"WSDL中没有服务地址:"_s + target);
    return std::make_unique<ServicePortType>(endpoint, timeout);
}
