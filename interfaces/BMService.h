#pragma once
// The outside decoction provider's web service: SOAP 1.1 document/literal in the default namespace of
// its kind of server, SOAPAction = namespace + operation, UTF-8. Envelopes are written and read with
// Qt Xml; the endpoint is given directly or read from the WSDL (service "BMService", port "BMServiceSoap").

#include "ESBServiceEx.h"

#include <QString>
#include <memory>

// The namespace of the service's operations.
QString BMServiceNamespace();
// The built-in address of the service, a site value: host settings in section OTHER, DJJKSERVER
// (default "http://127.0.0.1:8080") + DJJKWSDLPATH (default "/BMService/BMService.asmx?wsdl").
QString BMServiceDefaultAddress();

class BMServiceSoap
{
public:
    BMServiceSoap(const QString& endpoint, int timeoutSeconds);
    const QString& Endpoint() const { return endpoint_; }

    // Each throws ServiceError when no answer came (transport failure, the service's fault, an
    // unreadable answer).
    bool AddPrescriptionToHomeDataBase(const QString& str);
    QString AddPrescriptionToHomeDataBase_RetStr(const QString& str);
    QString GetDelegateFormId(const QString& clientId, const QString& clientName);
    QString GetPrescriptionByID(const QString& ClientNo, const QString& EP_NO);

private:
    // Posts the operation with its parts in order and answers the text of <operation>Result.
    QString Call(const QString& operation, const QList<std::pair<QString, QString>>& parts);
    QString endpoint_;
    int timeout_;
};

// The decoction service. An empty address takes BMServiceDefaultAddress(). With useWsdl the address is the
// WSDL, read for its soap:address (ServiceError when it has none); otherwise it is the endpoint itself.
std::unique_ptr<BMServiceSoap> GetBMServiceSoap(bool useWsdl, const QString& address);

// The SOAP request of one operation (what goes on the wire).
QByteArray BMServiceEnvelope(const QString& operation, const QList<std::pair<QString, QString>>& parts);
