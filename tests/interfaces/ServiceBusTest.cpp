// The service bus over the loopback test server: the WSDL gives the endpoint, ServiceApply's envelope and
// SOAPAction, the answer, the bus's fault and a server that does not answer in time.

#include "ESBServiceEx.h"
#include "GatewaySuite.h"
#include "uServiceHttp.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <gtest/gtest.h>

// Drives the service bus client against a loopback server that each test scripts with the answer
// it wants. SetUp starts that server first, because the address and script helpers go through it.
// A test then gets a port object, either by reading a WSDL or from a direct endpoint, calls
// ServiceApply on it, and checks the returned data, the exception or the request the server
// recorded. Settings have to be stored and loaded before the port is made.
class ServiceBusTest : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        StartServer();
    }
    // Url() ends in a slash, so the path is appended without one.
    QString Wsdl() const { return server->Url() + QStringLiteral("services/Service?wsdl"); }
    void Bus(const QJsonArray& answers) { server->Script({{QStringLiteral("ServiceApply"), answers}}); }
    // Filters the server's log by event, so a size check counts bus calls and not other requests
    // such as the WSDL read.
    QList<QJsonObject> Applied() const
    {
        QList<QJsonObject> applied;
        for (const QJsonObject& request : server->Received())
            if (request.value(QStringLiteral("eventid")).toString() == QStringLiteral("ServiceApply"))
                applied << request;
        return applied;
    }
};

TEST_F(ServiceBusTest, WsdlGivesTheSoap11EndpointOfServiceAndTheCallCarriesAllSixParts)
{
    Bus({QJsonObject {
        {QStringLiteral("code"), QStringLiteral("1")}, {QStringLiteral("message"), QStringLiteral("<a>好</a>")}}});
    // With true the address is a WSDL to read the endpoint from; with false, as in the timeout
    // test, it is the endpoint itself.
    const auto port = GetServicePortType(true, Wsdl());
    EXPECT_EQ(port->Endpoint(), server->Url() + QStringLiteral("services/Service.ServiceHttpSoap11Endpoint"));
    const ReturnData answer
        = port->ServiceApply(QStringLiteral("engineAsync"), QStringLiteral("<req a=\"1\">药&amp;</req>"),
            QStringLiteral("XML"), QString(), QStringLiteral("HIS"), QString());
    EXPECT_EQ(answer.Code, QStringLiteral("1"));
    EXPECT_EQ(answer.Message, QStringLiteral("<a>好</a>"));

    const auto applied = Applied();
    // Must stop the test here, since applied[0] below needs an element.
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0].value(QStringLiteral("soapaction")).toString(),
        QStringLiteral("\"") + ServiceBusNamespace() + QStringLiteral("ServiceApply\""));
    QDomDocument doc;
    // The true turns on namespace processing; without it localName() and namespaceURI() would come
    // back empty.
    ASSERT_TRUE(doc.setContent(applied[0].value(QStringLiteral("request")).toString(), true));
    // Steps from the envelope to its first child, the body, and on to the call. A header written
    // before the body would lead this walk astray.
    const QDomElement apply = doc.documentElement().firstChildElement().firstChildElement();
    EXPECT_EQ(apply.localName(), QStringLiteral("ServiceApply"));
    EXPECT_EQ(apply.namespaceURI(), ServiceBusNamespace());
    QStringList parts, values;
    // Collects in document order, so the sequence of parts is checked too. An empty argument must
    // still send its element, or the lists come out shorter than six.
    for (QDomElement e = apply.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        parts << e.localName();
        values << e.text();
    }
    EXPECT_EQ(parts,
        (QStringList {QStringLiteral("messageName"), QStringLiteral("messageContent"), QStringLiteral("messageType"),
            QStringLiteral("targetMessageName"), QStringLiteral("systemName"), QStringLiteral("reSend")}));
    // The content arrives as the caller gave it, escaped by the writer.
    EXPECT_EQ(values,
        (QStringList {QStringLiteral("engineAsync"), QStringLiteral("<req a=\"1\">药&amp;</req>"),
            QStringLiteral("XML"), QString(), QStringLiteral("HIS"), QString()}));
}

TEST_F(ServiceBusTest, FaultReachesTheCallerWithItsPayload)
{
    Bus({QJsonObject {{QStringLiteral("fault"), QStringLiteral("消息格式错误")},
        {QStringLiteral("faultstring"), QStringLiteral("Server Error")}}});
    const auto port = GetServicePortType(true, Wsdl());
    try {
        port->ServiceApply(
            QStringLiteral("engineAsync"), QStringLiteral("x"), QStringLiteral("XML"), {}, QStringLiteral("HIS"), {});
        // Reached only if the call returns normally; an exception of another type leaves the
        // handler and fails the test as well.
        FAIL() << "no fault";
    } catch (const ServiceApplyFault& fault) {
        EXPECT_EQ(fault.payload, QStringLiteral("消息格式错误"));
        EXPECT_EQ(fault.Message(), QStringLiteral("Server Error"));
    }
}

TEST_F(ServiceBusTest, SilentServerEndsWithinTheConfiguredTimeout)
{
    Setting(QStringLiteral("OTHER"), QStringLiteral("SERVICETIMEOUT"), QStringLiteral("1"));
    LoadSettings();
    Bus({QJsonObject {{QStringLiteral("delay"), 4}, {QStringLiteral("code"), QStringLiteral("1")}}});
    // The direct endpoint keeps a WSDL read out of this test, leaving ServiceApply as the one call
    // that can time out.
    const auto port
        = GetServicePortType(false, server->Url() + QStringLiteral("services/Service.ServiceHttpSoap11Endpoint"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(
        port->ServiceApply(QStringLiteral("engineAsync"), {}, QStringLiteral("XML"), {}, QStringLiteral("HIS"), {}),
        ServiceError);
    // 3500 ms leaves slack above the timeout of 1 second but stays below the 4 second delay, so
    // waiting for the late answer fails.
    EXPECT_LT(clock.elapsed(), 3500);
}

TEST_F(ServiceBusTest, DefaultAddressesComeFromSettingsWithBuiltInPaths)
{
    // Only the path is compared, as the host in front depends on the settings.
    EXPECT_TRUE(ServiceBusDefaultWsdl().endsWith(QStringLiteral("/services/Service?wsdl")));
    EXPECT_TRUE(ServiceBusDefaultEndpoint().endsWith(QStringLiteral("/services/Service.ServiceHttpSoap11Endpoint")));
    // A site's bus server: the empty address then reads its WSDL.
    Setting(QStringLiteral("OTHER"), QStringLiteral("ESBSERVER"), server->Url());
    LoadSettings();
    EXPECT_EQ(ServiceBusDefaultWsdl(), server->Url() + QStringLiteral("services/Service?wsdl"));
    const auto port = GetServicePortType(true, QString());
    EXPECT_EQ(port->Endpoint(), server->Url() + QStringLiteral("services/Service.ServiceHttpSoap11Endpoint"));
}

TEST_F(ServiceBusTest, WsdlWithoutTheEndpointOrNoServerIsAnError)
{
    // Well-formed XML with no service in it gives an empty address, as does unparsable text below;
    // neither throws.
    EXPECT_EQ(SoapAddressFromWsdl("<definitions xmlns='http://schemas.xmlsoap.org/wsdl/'/>"), QString());
    EXPECT_EQ(SoapAddressFromWsdl("not xml"), QString());
    // Nothing is expected to listen on port 1, so the WSDL read fails to connect.
    EXPECT_THROW(GetServicePortType(true, QStringLiteral("http://127.0.0.1:1/services/Service?wsdl")), ServiceError);
    EXPECT_THROW(GetServicePortType(true, QStringLiteral("file:///etc/passwd")), ServiceError);
}
