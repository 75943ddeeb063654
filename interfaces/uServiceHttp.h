#pragma once
// Plain HTTP for the SOAP services and the form post: one request with a connect and a whole-request
// timeout. Transport failures and answers other than 2xx (a SOAP fault's 500 excepted, see Post) come back
// as false with the reason in errorText.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct HttpResult
{
    long Status = 0; // HTTP status, 0 when nothing was received
    QByteArray Body; // the answer's body as received
    QString ErrorText; // why the request failed, empty when it was delivered
    bool Delivered() const { return ErrorText.isEmpty(); }
};

// GET address. timeoutSeconds bounds the whole request.
HttpResult HttpGet(const QString& address, int timeoutSeconds);
// POST body with the given header lines ("Content-Type: …", "SOAPAction: …"). Any status is delivered;
// the caller judges it.
HttpResult HttpPost(const QString& address, const QByteArray& body, const QStringList& headers, int timeoutSeconds);
// The seconds a service call may take: host setting OTHER/SERVICETIMEOUT, 30 when not set.
int ServiceTimeoutSeconds();
