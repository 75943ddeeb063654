#pragma once
// The hospital service bus: one SOAP 1.1 document/literal operation, ServiceApply, that carries any
// message. Envelopes are written and read with Qt Xml; the endpoint comes from the bus's WSDL
// (service "Service", port "ServiceHttpSoap11Endpoint") or is given directly.

#include <QString>
#include <memory>
#include <stdexcept>

// The answer of ServiceApply.
struct ReturnData
{
    QString Code;
    QString Message;
};

// A call that did not give an answer: transport failure, a missing WSDL address, an unreadable answer.
class ServiceError : public std::runtime_error
{
public:
    explicit ServiceError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    { }
    const QString& Message() const { return message_; }

private:
    QString message_;
};

// The bus's own fault of ServiceApply, with its payload.
class ServiceApplyFault : public ServiceError
{
public:
    ServiceApplyFault(const QString& faultString, const QString& faultPayload)
        : ServiceError(faultString)
        , payload(faultPayload)
    { }
    QString payload;
};

// Site values of the bus, host settings in section OTHER with the built-in defaults.
QString ServiceBusNamespace(); // ESBNAMESPACE
QString ServiceBusDefaultWsdl(); // ESBSERVER + ESBWSDLPATH ("/services/Service?wsdl")
QString ServiceBusDefaultEndpoint(); // ESBSERVER + ESBENDPOINTPATH ("/services/Service.ServiceHttpSoap11Endpoint")

class ServicePortType
{
public:
    ServicePortType(const QString& endpoint, int timeoutSeconds);
    const QString& Endpoint() const { return endpoint_; }
    // Throws ServiceApplyFault for the bus's fault and ServiceError when there is no answer.
    ReturnData ServiceApply(const QString& messageName, const QString& messageContent, const QString& messageType,
        const QString& targetMessageName, const QString& systemName, const QString& reSend);

private:
    QString endpoint_;
    int timeout_;
};

// The bus port. An empty address takes the default WSDL (useWsdl) or endpoint. With useWsdl the address is
// the WSDL, read for its soap:address; a WSDL without one throws ServiceError.
std::unique_ptr<ServicePortType> GetServicePortType(bool useWsdl, const QString& address);

// The SOAP body of a ServiceApply request (what goes on the wire).
QByteArray ServiceApplyEnvelope(const QString& messageName, const QString& messageContent, const QString& messageType,
    const QString& targetMessageName, const QString& systemName, const QString& reSend);
// The soap:address of service "Service", port "ServiceHttpSoap11Endpoint" ("" when none).
QString SoapAddressFromWsdl(const QByteArray& wsdl);
// The soap:address of the named service and port ("" when none).
QString SoapAddressFromWsdl(const QByteArray& wsdl, const QString& serviceName, const QString& portName);
