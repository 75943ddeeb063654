// The decoction service over the loopback test server: each operation's envelope, SOAPAction and answer,
// the endpoint from the WSDL or from the settings, and the service's fault or absence as errors.

#include "BMService.h"
#include "GatewaySuite.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Each test scripts the server's answers with Reply, calls the service, and reads back through
// Calls and Parts what went over the wire. Requests and results are thus checked separately.
class BMServiceTest : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        StartServer();
    }
    // The server's URL already ends in a slash, so the path is appended without one.
    QString Endpoint() const { return server->Url() + u"BMService/BMService.asmx"_s; }
    void Reply(const QJsonArray& answers) { server->Script({{u"BMService"_s, answers}}); }
    // Keeps only the requests logged for this service, in the order they arrived. Other traffic to
    // the server, such as fetching the WSDL, does not disturb the counts.
    QList<QJsonObject> Calls() const
    {
        QList<QJsonObject> calls;
        for (const QJsonObject& request : server->Received())
            if (request.value(u"eventid"_s).toString() == u"BMService"_s)
                calls << request;
        return calls;
    }
    // Each part arrives as a pair of name and value and becomes "name=value". The order is kept,
    // so comparing the lists also checks the order of the parameters.
    static QStringList Parts(const QJsonObject& call)
    {
        QStringList parts;
        for (const QJsonValue& part : call.value(u"parts"_s).toArray())
            parts << part.toArray().at(0).toString() + u'=' + part.toArray().at(1).toString();
        return parts;
    }
};

TEST_F(BMServiceTest, EachOperationSendsItsPartsInOrderWithItsSoapActionAndReadsItsResult)
{
    // Each call turns its answer into a string, so operations that return text and the one that
    // returns a bool fit into one table.
    struct Case
    {
        QString operation;
        std::function<QString(BMServiceSoap&)> call;
        QString result;
        QString expected;
        QStringList parts;
    };
    // Contains markup and an entity on purpose. It must arrive character for character, with
    // 林&amp;三 not turned into 林&三, so the envelope has to escape it exactly once.
    const QString prescription = u"<Prescription><BRXM00>林&amp;三</BRXM00></Prescription>"_s;
    const QList<Case> cases {
        {u"AddPrescriptionToHomeDataBase_RetStr"_s,
            [&](BMServiceSoap& s) { return s.AddPrescriptionToHomeDataBase_RetStr(prescription); }, u"收到<1>"_s,
            u"收到<1>"_s, {u"str="_s + prescription}},
        {u"AddPrescriptionToHomeDataBase"_s,
            [&](BMServiceSoap& s) { return s.AddPrescriptionToHomeDataBase(u"x"_s) ? u"yes"_s : u"no"_s; }, u"true"_s,
            u"yes"_s, {u"str=x"_s}},
        {u"AddPrescriptionToHomeDataBase"_s,
            [&](BMServiceSoap& s) { return s.AddPrescriptionToHomeDataBase(u"y"_s) ? u"yes"_s : u"no"_s; }, u"false"_s,
            u"no"_s, {u"str=y"_s}},
        {u"GetDelegateFormId"_s, [](BMServiceSoap& s) { return s.GetDelegateFormId(u"C1"_s, u"城东"_s); }, u"F-9"_s,
            u"F-9"_s, {u"clientId=C1"_s, u"clientName=城东"_s}},
        {u"GetPrescriptionByID"_s, [](BMServiceSoap& s) { return s.GetPrescriptionByID(u"C1"_s, u"EP7"_s); }, u"<p/>"_s,
            u"<p/>"_s, {u"ClientNo=C1"_s, u"EP_NO=EP7"_s}},
    };
    const auto service = GetBMServiceSoap(false, Endpoint());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation.toStdString() + " " + c.result.toStdString());
        // Forgets the requests of the previous case, so the single call expected below is this
        // one's.
        server->Reset();
        Reply({QJsonObject {{u"result"_s, c.result}}});
        EXPECT_EQ(c.call(*service), c.expected);
        const auto calls = Calls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].value(u"operation"_s).toString(), c.operation);
        // The quotation marks are part of the header's value, as SOAP 1.1 writes it.
        EXPECT_EQ(calls[0].value(u"soapaction"_s).toString(), u"\"http://tempuri.org/"_s + c.operation + u"\""_s);
        EXPECT_EQ(Parts(calls[0]), c.parts);
        EXPECT_TRUE(calls[0].value(u"content_type"_s).toString().contains(u"utf-8"_s, Qt::CaseInsensitive));
    }
}

// The first argument of GetBMServiceSoap decides: with true the address is that of a WSDL, from
// which the endpoint is read, and with false it is the endpoint itself. An empty address falls
// back to BMServiceDefaultAddress.
TEST_F(BMServiceTest, WsdlGivesTheBMServiceSoapPortAndAnEmptyAddressTakesTheConfiguredServer)
{
    Reply({QJsonObject {{u"result"_s, u"ok"_s}}});
    EXPECT_EQ(GetBMServiceSoap(true, Endpoint() + u"?wsdl"_s)->Endpoint(), Endpoint());

    // Only the ending is compared, because the server part comes from the settings. The setting
    // written next takes effect through LoadSettings.
    EXPECT_TRUE(BMServiceDefaultAddress().endsWith(u"/BMService/BMService.asmx?wsdl"_s));
    Setting(u"OTHER"_s, u"DJJKSERVER"_s, server->Url());
    LoadSettings();
    EXPECT_EQ(BMServiceDefaultAddress(), server->Url() + u"BMService/BMService.asmx?wsdl"_s);
    // The address with "?wsdl" is used as the endpoint itself, as the service's server accepts it.
    const auto service = GetBMServiceSoap(false, QString());
    EXPECT_EQ(service->AddPrescriptionToHomeDataBase_RetStr(u"t"_s), u"ok"_s);
    ASSERT_EQ(Calls().size(), 1);
    EXPECT_EQ(Calls()[0].value(u"path"_s).toString(), u"/BMService/BMService.asmx?wsdl"_s);
}

TEST_F(BMServiceTest, FaultsUnreadableAnswersAndAnAbsentOrSilentServiceAreErrors)
{
    const auto service = GetBMServiceSoap(false, Endpoint());
    Reply({QJsonObject {{u"fault"_s, u"处方格式错误"_s}}});
    // Caught by hand because the text matters: the service's own fault message must reach the
    // caller inside the ServiceError.
    try {
        service->AddPrescriptionToHomeDataBase_RetStr(u"x"_s);
        FAIL() << "no error";
    } catch (const ServiceError& e) {
        EXPECT_TRUE(e.Message().contains(u"处方格式错误"_s)) << e.Message().toStdString();
    }
    // Neither true nor false. The answer must raise an error and not pass for a plain "no".
    Reply({QJsonObject {{u"result"_s, u"maybe"_s}}});
    EXPECT_THROW(service->AddPrescriptionToHomeDataBase(u"x"_s), ServiceError);

    // Nothing is expected to listen on port 1. Without a WSDL the service object is created first
    // and the error comes with the call, while in the next check fetching the WSDL already fails.
    EXPECT_THROW(GetBMServiceSoap(false, u"http://127.0.0.1:1/BMService/BMService.asmx"_s)
                     ->AddPrescriptionToHomeDataBase_RetStr(u"x"_s),
        ServiceError);
    EXPECT_THROW(GetBMServiceSoap(true, u"http://127.0.0.1:1/BMService/BMService.asmx?wsdl"_s), ServiceError);

    Setting(u"OTHER"_s, u"SERVICETIMEOUT"_s, u"1"_s);
    LoadSettings();
    Reply({QJsonObject {{u"delay"_s, 4}, {u"result"_s, u"late"_s}}});
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(GetBMServiceSoap(false, Endpoint())->AddPrescriptionToHomeDataBase_RetStr(u"x"_s), ServiceError);
    // The server holds its answer back for 4 seconds and the timeout is set to 1. Staying under
    // 3500 ms shows that the client gave up by itself and did not wait for the late answer.
    EXPECT_LT(clock.elapsed(), 3500);
}
