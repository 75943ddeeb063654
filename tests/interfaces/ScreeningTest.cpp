// Drug-use screening: the component's documents and calls, the warnings text, the service client's two
// modes over the loopback test server, and the rational-drug-use client's colour codes.

#include "DifPassDllDeclare.h"
#include "ESBServiceEx.h"
#include "GatewaySuite.h"
#include "GbkText.h"
#include "UnitHLYYService.h"
#include "uPassClient.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

// Bytes decoded strictly from GB18030: fails (empty) on bytes that are not.
QString FromGb18030(const QByteArray& bytes, bool& ok)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    // Four bytes per input byte are always enough: a two-byte character takes at most three bytes
    // in UTF-8, a four-byte one at most four.
    QByteArray out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    // iconv answers -1 on a byte sequence that is not GB18030, and inLeft tells whether the input
    // was used up; ok needs both to be right.
    ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    // outLeft is the unused part of the buffer. For 10 input bytes the buffer has 44; if 30 are
    // left over, the text is the first 14.
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

} // namespace

// Gives each screening test a component that has not signed in and an unbound client. Changes
// reach the database in two ways: Exec writes on the module's own connection, and Beforehand
// writes through the owner's session and keeps the old rows, which TearDown puts back. Kept and
// ComponentTypes read what the scripted component recorded.
class ScreeningTest : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        // This flag outlives a test. Left true, it would make the next test's first screening skip
        // the sign-in call of type 1.
        DrugUseComponentReady = false;
        // Drops a client bound by an earlier test, so that the PASS setting of this one takes
        // effect.
        PassUnbind();
    }
    void TearDown() override
    {
        PassUnbind();
        // After the module's own work is rolled back, which may hold these rows.
        GatewaySuite::TearDown();
        // Puts rows back in two steps: delete those whose key is among the saved ones, then insert
        // the saved rows. jsonb_populate_recordset turns the saved JSON back into rows of the
        // table's own type.
        for (const KeptRows& k : keptRows_) {
            // Rows are found again by their key column, so a change passed to Beforehand must
            // leave that column as it was. The key also has to be unique to the saved rows, since
            // any other row sharing it would be deleted and not inserted again.
            testDb->Exec(u"delete from "_sql + k.table + u" where "_sql + k.key + u" in (select "_sql + k.key
                    + u" from jsonb_populate_recordset(null::"_sql + k.table + u", cast(:ROWS as jsonb)))"_sql,
                {{QStringLiteral("ROWS"), k.rows}});
            testDb->Exec(u"insert into "_sql + k.table + u" select * from jsonb_populate_recordset(null::"_sql + k.table
                    + u", cast(:ROWS as jsonb))"_sql,
                {{QStringLiteral("ROWS"), k.rows}});
        }
        keptRows_.clear();
    }
    // Rows of a charged or dispensed document as the desk or the ward wrote them before the test: changed by
    // the owner (the module's role may not), put back as they were when the test ends.
    void Beforehand(const Sql& table, const Sql& key, const Sql& where, const Sql& change)
    {
        // The rows are saved before the change runs; in the other order the changed values would
        // be put back. They are kept as one JSON text, so the same code serves tables of any
        // shape.
        keptRows_.append({table, key,
            testDb->Scalar(u"select jsonb_agg(to_jsonb(t))::text from "_sql + table + u" t where "_sql + where)});
        testDb->Exec(change);
    }
    // Table and key are Sql because they become part of the statement; the rows are data and
    // travel as a bound parameter.
    struct KeptRows
    {
        Sql table, key;
        QString rows;
    };
    QList<KeptRows> keptRows_;
    QByteArray Kept(int type, const QString& part) const
    {
        // The scripted component leaves the documents of a call in files named after the call's
        // type and part, such as RXSC_UI.6.details.xml. A missing file gives an empty array, so
        // the content check fails instead of the helper.
        QFile file(folder.filePath(QStringLiteral("RXSC_UI.%1.%2.xml").arg(type).arg(part)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QList<int> ComponentTypes() const
    {
        // The types stand in the order of the calls, which lets a test check the sequence and not
        // just the number.
        QList<int> types;
        for (const QJsonObject& call : Calls(QStringLiteral("RXSC_UI")))
            types << call.value(QStringLiteral("type")).toInt();
        return types;
    }
    void Exec(const Sql& sql, const QVariantMap& params = {})
    {
        // The module sees this change on its own connection without a commit, and the rollback at
        // the end of the test takes it away. A change that another session must see goes through
        // testDb instead.
        Query query(sql, connection);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.ParamByName(it.key()).SetValue(it.value());
        query.ExecSQL();
    }
};

TEST_F(ScreeningTest, FirstScreeningSignsInThenScreensAndLaterOnesOnlyScreen)
{
    // The component's result of 7 has to come back unchanged as the result of the screening.
    Scenario(QStringLiteral("RXSC_UI"), {{QStringLiteral("result"), 7}});
    EXPECT_EQ(
        ScreenPrescriptionDrugUse(QStringLiteral("0"), QStringLiteral("50001"), {}, QStringLiteral("0000000002"), {}),
        7);
    // Type 1 signs in, type 6 screens.
    EXPECT_EQ(ComponentTypes(), (QList<int> {1, 6}));
    EXPECT_EQ(Kept(1, QStringLiteral("details")), QByteArray("<details_xml><doct_pwd></doct_pwd></details_xml>"));
    // Both calls describe the same sender, so they must carry the same base document.
    EXPECT_EQ(Kept(1, QStringLiteral("base")), Kept(6, QStringLiteral("base")));

    ScreenPrescriptionDrugUse(QStringLiteral("0"), QStringLiteral("50001"), {}, QStringLiteral("0000000002"), {});
    // The second screening adds a single 6: the sign-in is remembered between calls.
    EXPECT_EQ(ComponentTypes(), (QList<int> {1, 6, 6}));
}

TEST_F(ScreeningTest, DetailsDocumentIsGb18030WithoutDeclarationOrLineBreaks)
{
    // A line break inside a value goes as well.
    Beforehand(u"YF_MZCFMX"_sql, u"CFID00"_sql, u"CFLSH0 = '0000000002'"_sql,
        u"update YF_MZCFMX set YPGG00 = '0.25g' || chr(13) || chr(10) || '*24粒' where CFLSH0 = '0000000002'"_sql);
    // The specification was just stored with CR LF in the middle, as 0.25g, line break, *24粒. It
    // must come out joined as 0.25g*24粒.
    ScreenPrescriptionDrugUse(QStringLiteral("0"), QStringLiteral("50001"), {}, QStringLiteral("0000000002"), {});
    const QByteArray bytes = Kept(6, QStringLiteral("details"));
    ASSERT_TRUE(bytes.startsWith("<details_xml is_upload=\"0\">"));
    EXPECT_FALSE(bytes.contains("<?xml"));
    EXPECT_FALSE(bytes.contains("\r\n"));
    EXPECT_NE(bytes, ToGbk(QString::fromUtf8(bytes))); // not UTF-8 passed through
    bool ok = false;
    const QString text = FromGb18030(bytes, ok);
    // Stops here if the bytes are not GB18030, since the text checks below would then compare
    // garbage.
    ASSERT_TRUE(ok);
    EXPECT_TRUE(text.contains(QStringLiteral("<name>刘一</name>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<hosp_flag>op</hosp_flag><treat_type>100</treat_type>"
                                             "<treat_code>MZ0000060001</treat_code><bed_no></bed_no>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<birth>1980-05-15</birth>")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("<diagnose><type>2</type><name>急性上呼吸道感染</name><code>J06.900</code></diagnose>")));
    // The patient's prescriptions of the day, not another patient's.
    EXPECT_TRUE(text.contains(QStringLiteral("<prescription><id>0000000001</id>")));
    // This is the prescription asked for; 0000000001 above comes along because it belongs to the
    // same patient.
    EXPECT_TRUE(text.contains(QStringLiteral("<prescription><id>0000000002</id>")));
    EXPECT_FALSE(text.contains(QStringLiteral("<id>0000000003</id>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<name>板蓝根颗粒</name><his_code>1101</his_code>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<spec>0.25g*24粒</spec>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<freq>3</freq>")));
    const QString base = FromGb18030(Kept(6, QStringLiteral("base")), ok);
    EXPECT_TRUE(base.startsWith(QStringLiteral("<base_xml><source>HIS</source><hosp_code>40</hosp_code>")));
    // The blank in </type_name > is part of the expected text. XML allows white space before the
    // closing bracket.
    EXPECT_TRUE(base.endsWith(QStringLiteral("<type_name></type_name ></doct></base_xml>")));
    EXPECT_TRUE(base.contains(QStringLiteral("<name>吴医生</name>")));
}

TEST_F(ScreeningTest, PatientWithoutDiagnosesHasOneEmptyDiagnose)
{
    // Deleted on the module's connection, so the screening sees the gap while the rows return with
    // the rollback.
    Exec(u"delete from YS_BRZDXX where GHID00 = 60001"_sql);
    ScreenPrescriptionDrugUse(QStringLiteral("0"), QStringLiteral("50001"), {}, QStringLiteral("0000000002"), {});
    bool ok = false;
    const QString text = FromGb18030(Kept(6, QStringLiteral("details")), ok);
    EXPECT_TRUE(text.contains(
        QStringLiteral("<diagnose_data><diagnose><type></type><name></name><code></code></diagnose></diagnose_data>")));
}

TEST_F(ScreeningTest, ValuesAreEscapedInTheDocuments)
{
    Beforehand(u"YF_MZCFMX"_sql, u"CFID00"_sql, u"CFLSH0 = '0000000002' and CFID00 = 3"_sql,
        u"update YF_MZCFMX set YPMC00 = 'A&B<C>' where CFLSH0 = '0000000002' and CFID00 = 3"_sql);
    ScreenPrescriptionDrugUse(QStringLiteral("0"), QStringLiteral("50001"), {}, QStringLiteral("0000000002"), {});
    // Checked on the raw bytes, which works because ASCII characters have the same bytes in
    // GB18030.
    const QByteArray bytes = Kept(6, QStringLiteral("details"));
    EXPECT_TRUE(bytes.contains("<name>A&amp;B&lt;C&gt;</name>"));
}

TEST_F(ScreeningTest, MissingComponentIsSilentAndUnknownPrescriptionMakesNoCall)
{
    // Points the program folder at a place without the component: the call gives -1 and stays
    // silent.
    SetHostProgramFolder(folder.filePath(QStringLiteral("empty")));
    EXPECT_EQ(CallDrugUseComponent(6, QStringLiteral("<base_xml/>"), QStringLiteral("<details_xml/>"), nullptr), -1);
    EXPECT_TRUE(Shown().isEmpty());
    // The real folder has to be back before the second half. Otherwise the missing component, and
    // not the unknown prescription, could explain why no call was made.
    SetHostProgramFolder(folder.filePath(QStringLiteral("host")));
    EXPECT_EQ(
        ScreenPrescriptionDrugUse(QStringLiteral("0"), QStringLiteral("50001"), {}, QStringLiteral("NONE"), {}), 0);
    EXPECT_TRUE(Calls(QStringLiteral("RXSC_UI")).isEmpty());
}

TEST_F(ScreeningTest, WarningsListEveryInfoInOrder)
{
    // The first entry has an advice and the second has none. Error and advice are joined without a
    // separator, so the first reads 剂量过大请减量 and the second ends with 重复用药; the entries themselves
    // are parted by a blank.
    const QString answer = QStringLiteral(
        "<root><recipe_id>0000000002</recipe_id><infos>"
        "<info><drug_name>阿莫西林胶囊</drug_name><severity>3</severity><error_info>剂量过大</error_info>"
        "<advice>请减量</advice></info>"
        "<info><drug_name>板蓝根颗粒</drug_name><severity>1</severity><error_info>重复用药</error_info>"
        "<advice></advice></info></infos></root>");
    EXPECT_EQ(FormatDrugUseWarnings(answer),
        QStringLiteral("处方流水号:0000000002 阿莫西林胶囊(等级:3) 剂量过大请减量 板蓝根颗粒(等级:1) 重复用药"));
    // Without any info the result is empty; the heading with the prescription number does not
    // appear alone.
    EXPECT_EQ(FormatDrugUseWarnings(QStringLiteral("<infos></infos>")), QString());
    EXPECT_EQ(FormatDrugUseWarnings(QString()), QString());
}

TEST_F(ScreeningTest, EsbContentComesFromTheDatabase)
{
    const QString content = GetDrugUseEsbContent(QStringLiteral("0000000002"), QStringLiteral("0"), 1);
    EXPECT_TRUE(content.contains(QStringLiteral("<recipe_id>0000000002</recipe_id>")));
    // An unknown prescription gives an empty text and not an empty document.
    EXPECT_EQ(GetDrugUseEsbContent(QStringLiteral("NONE"), QStringLiteral("0"), 1), QString());
}

TEST_F(ScreeningTest, BusCheckOfAPrescriptionGivesTheWarningsText)
{
    StartServer();
    // Unlike the answer in the formatting test, this one has no common root: recipe_id and infos
    // stand side by side, and the formatter has to read both.
    const QString findings = QStringLiteral(
        "<recipe_id>0000000002</recipe_id><infos><info><drug_name>甲</drug_name>"
        "<severity>2</severity><error_info>e1</error_info><advice>a1</advice></info><info><drug_name>乙</drug_name>"
        "<severity>4</severity><error_info>e2</error_info><advice>a2</advice></info></infos>");
    server->Script({{QStringLiteral("ServiceApply"),
        QJsonArray {
            QJsonObject {{QStringLiteral("code"), QStringLiteral("1")}, {QStringLiteral("message"), findings}}}}});
    const auto port = GetServicePortType(true, server->Url() + QStringLiteral("services/Service?wsdl"));
    // The content is built from the database and sent as it is, so this test joins the three steps
    // of content, bus call and warnings text.
    const ReturnData data = port->ServiceApply(QStringLiteral("engineAsync"),
        GetDrugUseEsbContent(QStringLiteral("0000000002"), QStringLiteral("0"), 1), QStringLiteral("XML"), {},
        QStringLiteral("HIS"), {});
    // The message is worth formatting just when the code is 1, so the test stops on any other.
    ASSERT_EQ(data.Code, QStringLiteral("1"));
    EXPECT_EQ(
        FormatDrugUseWarnings(data.Message), QStringLiteral("处方流水号:0000000002 甲(等级:2) e1a1 乙(等级:4) e2a2"));
}

TEST_F(ScreeningTest, FormPostSendsUrlEncodedUtf8AndGivesTheReplyUnchanged)
{
    StartServer();
    // The address has to be set before LoadSettings for the post to go to the loopback server.
    host.SetSysParam(QStringLiteral("ZYJP_HLYYSTRSERVERIP"), server->Url() + QStringLiteral("form/check"));
    LoadSettings();
    // The bare & makes this reply invalid as XML. Getting it back unchanged shows that it is
    // handed over as text and not parsed.
    const QString reply = QStringLiteral("<result><error_info>剂量 & 频次</error_info></result>");
    server->Script({{QStringLiteral("form"), QJsonArray {QJsonObject {{QStringLiteral("body"), reply}}}}});
    QString answer;
    THlyyService::CheckDrugUseByService(
        QStringLiteral("0000000002"), QStringLiteral("0"), QStringLiteral("sqgydll"), QStringLiteral("1"), {}, answer);
    EXPECT_EQ(answer, reply);
    const auto received = server->Received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].value(QStringLiteral("content_type")).toString(),
        QStringLiteral("application/x-www-form-urlencoded"));
    const QString raw = received[0].value(QStringLiteral("request")).toString();
    // %3Crequest%3E is <request> percent-encoded; the document travels as the form field xml.
    EXPECT_TRUE(raw.startsWith(QStringLiteral("xml=%3Crequest%3E")));
    EXPECT_FALSE(raw.contains(QStringLiteral("阿莫西林")));
    // Once decoded, the field has to equal the content built from the database, character for
    // character.
    EXPECT_EQ(received[0].value(QStringLiteral("xml")).toString(),
        GetDrugUseEsbContent(QStringLiteral("0000000002"), QStringLiteral("0"), 1));
    // Shows that the drug name is in the document, so its absence from the raw body above is due
    // to the encoding and not to missing data.
    EXPECT_TRUE(received[0].value(QStringLiteral("xml")).toString().contains(QStringLiteral("阿莫西林胶囊")));
    // The document's drug names must stay out of the log.
    EXPECT_FALSE(Logged().contains(QStringLiteral("阿莫西林")));
}

TEST_F(ScreeningTest, FormPostFailureShowsTheErrorAndAnswersNothing)
{
    StartServer();
    host.SetSysParam(QStringLiteral("ZYJP_HLYYSTRSERVERIP"), server->Url() + QStringLiteral("form/check"));
    LoadSettings();
    server->Script({{QStringLiteral("form"),
        QJsonArray {QJsonObject {{QStringLiteral("body"), QStringLiteral("x")}, {QStringLiteral("status"), 500}}}}});
    // Starts with a value, so an empty answer afterwards shows that the failed call cleared it.
    QString answer = QStringLiteral("old");
    THlyyService::CheckDrugUseByService(
        QStringLiteral("0000000002"), QStringLiteral("0"), QStringLiteral("sqgydll"), QStringLiteral("1"), {}, answer);
    EXPECT_EQ(answer, QString());
    EXPECT_EQ(Shown(), QStringList {QStringLiteral("服务返回HTTP 500")});
}

TEST_F(ScreeningTest, PlatformModeAsksTheBusAndGivesTheQrContent)
{
    StartServer();
    host.SetSysParam(QStringLiteral("YS_JCPTURL"), server->Url() + QStringLiteral("services/Service?wsdl"));
    LoadSettings();
    server->Script({{QStringLiteral("ServiceApply"),
        QJsonArray {QJsonObject {{QStringLiteral("code"), QStringLiteral("1")},
            {QStringLiteral("message"), QStringLiteral("<qrcode_content>QR-42</qrcode_content>")}}}}});
    QString answer;
    // The third argument picks the mode: hj4To3 goes over the bus, while sqgydll in the tests
    // above posts a form.
    THlyyService::CheckDrugUseByService(
        QStringLiteral("0000000002"), QStringLiteral("0"), QStringLiteral("hj4To3"), QStringLiteral("1"), {}, answer);
    // Just the text inside qrcode_content is handed over, without its element.
    EXPECT_EQ(answer, QStringLiteral("QR-42"));
    QStringList requests;
    for (const QJsonObject& r : server->Received())
        requests << r.value(QStringLiteral("eventid")).toString();
    // The client fetches the service description first and then makes one call.
    EXPECT_EQ(requests, (QStringList {QStringLiteral("wsdl"), QStringLiteral("ServiceApply")}));
    EXPECT_TRUE(server->Received()
                    .last()
                    .value(QStringLiteral("request"))
                    .toString()
                    .contains(QStringLiteral(">hj4To3</messageName>")));

    // A code other than "1" and a fault both give nothing.
    server->Script({{QStringLiteral("ServiceApply"),
        QJsonArray {QJsonObject {{QStringLiteral("code"), QStringLiteral("0")},
            {QStringLiteral("message"), QStringLiteral("<qrcode_content>QR-42</qrcode_content>")}}}}});
    // answer still holds QR-42 at this point, so the call has to clear it and not merely leave it
    // alone. The reply carries the same QR element, which shows that code 0 alone rejects it.
    THlyyService::CheckDrugUseByService(
        QStringLiteral("0000000002"), QStringLiteral("0"), QStringLiteral("hj4To3"), QStringLiteral("1"), {}, answer);
    EXPECT_EQ(answer, QString());
    // A fault takes the place of the regular reply, and it too must end as an empty answer without
    // an exception reaching the test.
    server->Script(
        {{QStringLiteral("ServiceApply"), QJsonArray {QJsonObject {{QStringLiteral("fault"), QStringLiteral("x")}}}}});
    THlyyService::CheckDrugUseByService(
        QStringLiteral("0000000002"), QStringLiteral("0"), QStringLiteral("hj4To3"), QStringLiteral("1"), {}, answer);
    EXPECT_EQ(answer, QString());
}

TEST_F(ScreeningTest, PlatformModeWithoutBusMakesNoCall)
{
    StartServer();
    // N instead of an address means that there is no bus.
    host.SetSysParam(QStringLiteral("YS_JCPTURL"), QStringLiteral("N"));
    // This setting names a live server with an answer ready, so receiving nothing proves that it
    // is not used in place of the bus address.
    Setting(QStringLiteral("OTHER"), QStringLiteral("ESBSERVER"), server->Url());
    LoadSettings();
    server->Script({{QStringLiteral("ServiceApply"),
        QJsonArray {QJsonObject {{QStringLiteral("code"), QStringLiteral("1")},
            {QStringLiteral("message"), QStringLiteral("<qrcode_content>Q</qrcode_content>")}}}}});
    QString answer = QStringLiteral("old");
    THlyyService::CheckDrugUseByService(
        QStringLiteral("0000000002"), QStringLiteral("0"), QStringLiteral("hj4To3"), QStringLiteral("1"), {}, answer);
    EXPECT_EQ(answer, QString());
    EXPECT_TRUE(server->Received().isEmpty());
}

TEST_F(ScreeningTest, PassAbsentScreensNothingAndShowsNothing)
{
    // Written through testDb and thereby committed, so the module's session starts from a stored
    // 0.
    testDb->Exec(u"update YF_MZCF00 set TSYS00 = 0 where CFLSH0 = '0000000002'"_sql);
    LoadSettings();
    // No client is named in the settings here, and starting it gives 0 instead of an error.
    EXPECT_EQ(PassStart(QStringLiteral("0")), 0);
    const QList<PassLine> lines {{QStringLiteral("0000000002"), {QStringLiteral("1")}}};
    EXPECT_EQ(ScreenLinesWithPass({}, lines), 0);
    EXPECT_TRUE(Shown().isEmpty());
    // A screened line is stored as its level plus one, at least 1, so a 0 means that nothing was
    // written.
    EXPECT_EQ(testDb->Scalar(u"select TSYS00 from YF_MZCF00 where CFLSH0 = '0000000002'"_sql).toInt(), 0);
    // Named but missing: the same.
    PassUnbind();
    // The binding was dropped just before, so this name is tried afresh.
    Setting(QStringLiteral("PASS"), QStringLiteral("DLL"), QStringLiteral("NoSuchClient.dll"));
    LoadSettings();
    EXPECT_EQ(ScreenLinesWithPass({}, lines), 0);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(ScreeningTest, PassLevelsAreStoredPlusOneAndCommittedLineByLine)
{
    Setting(QStringLiteral("PASS"), QStringLiteral("DLL"), QStringLiteral("PassClient.dll"));
    LoadSettings();
    // Levels 2 and 0 are stored as 3 and 1. The shift keeps a line screened without a finding (1)
    // apart from one never screened (0).
    Scenario(QStringLiteral("PassClient"), {{QStringLiteral("levels"), QJsonArray {2, 0}}});
    QStringList patient {QStringLiteral("C50001"), QStringLiteral("MZ0000060001"), QStringLiteral("刘一")};
    const QList<PassLine> lines {{QStringLiteral("0000000001"), {QStringLiteral("1"), QStringLiteral("1001")}},
        {QStringLiteral("0000000002"), {QStringLiteral("2"), QStringLiteral("1101")}}};
    // The result is the highest stored value: 3 out of 3 and 1.
    EXPECT_EQ(ScreenLinesWithPass(patient, lines), 3);
    // Committed: another session sees both.
    EXPECT_EQ(testDb->Scalar(u"select TSYS00 from YF_MZCF00 where CFLSH0 = '0000000001'"_sql).toInt(), 3);
    EXPECT_EQ(testDb->Scalar(u"select TSYS00 from YF_MZCF00 where CFLSH0 = '0000000002'"_sql).toInt(), 1);
    QStringList sequence;
    for (const QJsonObject& call : Calls(QStringLiteral("PassClient"))) {
        QString entry = call.value(QStringLiteral("function")).toString();
        // A command's code is appended to its name, so PassRunCommand with code 402 reads
        // PassRunCommand402 and the two commands can be told apart.
        if (call.contains(QStringLiteral("code")))
            entry += QString::number(call.value(QStringLiteral("code")).toInt());
        sequence << entry;
    }
    // The order matters to the check: command 402 comes before the patient, command 3 after the
    // last drug, and then one warning is asked for per line.
    EXPECT_EQ(sequence,
        (QStringList {QStringLiteral("PassStart"), QStringLiteral("PassRunCommand402"),
            QStringLiteral("PassSetPatient"), QStringLiteral("PassAddDrug"), QStringLiteral("PassAddDrug"),
            QStringLiteral("PassRunCommand3"), QStringLiteral("PassLineWarning"), QStringLiteral("PassLineWarning")}));
    const auto calls = Calls(QStringLiteral("PassClient"));
    // The patient was given with three texts but the client gets ten, so the list is filled up to
    // the number of parameters. The drug below is filled from two to twelve in the same way.
    EXPECT_EQ(calls[2].value(QStringLiteral("texts")).toArray().size(), 10);
    EXPECT_EQ(calls[2].value(QStringLiteral("texts")).toArray().at(2).toString(), QStringLiteral("刘一"));
    EXPECT_EQ(calls[3].value(QStringLiteral("texts")).toArray().size(), 12);
    // The module committed these values, so no rollback removes them; they are set back by hand.
    testDb->Exec(u"update YF_MZCF00 set TSYS00 = 0 where CFLSH0 in ('0000000001', '0000000002')"_sql);
}

TEST_F(ScreeningTest, PassColoursOnlyThisPharmacysPrescriptionsOfThePatient)
{
    // The patient's lines of another pharmacy go to the client too; their colour is that pharmacy's to keep.
    Setting(QStringLiteral("PASS"), QStringLiteral("DLL"), QStringLiteral("PassClient.dll"));
    LoadSettings();
    // Both prescriptions start from a stored 0, so any value found later comes from this
    // screening.
    testDb->Exec(u"update YF_MZCF00 set TSYS00 = 0 where CFLSH0 in ('0000000002', '0000000008')"_sql);
    Scenario(QStringLiteral("PassClient"), {{QStringLiteral("levels"), QJsonArray {3, 2}}});
    const QList<PassLine> lines {{QStringLiteral("0000000008"), {QStringLiteral("1"), QStringLiteral("1201")}},
        {QStringLiteral("0000000002"), {QStringLiteral("2"), QStringLiteral("1101")}}};
    // The result counts the other pharmacy's line too: its level 3 gives 3 + 1 = 4, although that
    // value is not stored.
    EXPECT_EQ(ScreenLinesWithPass({QStringLiteral("C50001")}, lines), 4);
    EXPECT_TRUE(Shown().isEmpty());
    // Level 2 of this pharmacy's own line is stored as 2 + 1 = 3.
    EXPECT_EQ(testDb->Scalar(u"select TSYS00 from YF_MZCF00 where CFLSH0 = '0000000002'"_sql).toInt(), 3);
    EXPECT_EQ(testDb->Scalar(u"select TSYS00 from YF_MZCF00 where CFLSH0 = '0000000008'"_sql).toInt(), 0);
    // Eight calls, as many as in the test above with its two lines, so both lines did go to the
    // client.
    EXPECT_EQ(Calls(QStringLiteral("PassClient")).size(), 8);
    testDb->Exec(u"update YF_MZCF00 set TSYS00 = 0 where CFLSH0 = '0000000002'"_sql);
}

TEST_F(ScreeningTest, PassColourCodes)
{
    EXPECT_EQ(PassWarningColour(1), QColor(Qt::blue));
    EXPECT_EQ(PassWarningColour(3), QColor(Qt::red));
    EXPECT_EQ(PassWarningColour(5), QColor(243, 215, 12));
    // Code 0 gives an invalid QColor, which a caller can tell from black with isValid().
    EXPECT_FALSE(PassWarningColour(0).isValid());
}

TEST_F(ScreeningTest, InpatientDocumentCarriesOrdersAndDiagnosesInCdata)
{
    StartServer();
    host.SetSysParam(QStringLiteral("ZYJP_HLYYSTRSERVERIP"), server->Url() + QStringLiteral("form/check"));
    // The part after the comma becomes the document's hospital code, in place of the 1 the caller
    // passes below.
    host.SetSysParam(QStringLiteral("ZYJP_HLYYYYID"), QStringLiteral("Y,H0042"));
    LoadSettings();
    // The name ends in ]]> on purpose, the one sequence that would close a CDATA section early.
    Exec(u"insert into BQ_BRZDXX (ID0000, ZYID00, ZDFS00, ZDLB00, ZDM000, ZDMC00, LRR000, ZDRQ00, ZDSJ00) "
         "values (9001, 70001, '1', 'A', 'J18.900', '肺炎]]>', 2002, '20260101', '09:00:00')"_sql);
    // Gives category A its name, which the document has to show instead of the letter.
    Exec(u"insert into XT_ZDLB00 (BH0000, MC0000) values ('A', '入院诊断')"_sql);
    server->Script(
        {{QStringLiteral("form"), QJsonArray {QJsonObject {{QStringLiteral("body"), QStringLiteral("ok")}}}}});
    QString answer;
    THlyyService::CheckDrugUseByService(
        {}, QStringLiteral("1"), QStringLiteral("sqgydll"), QStringLiteral("1"), QStringLiteral("70001"), answer);
    EXPECT_EQ(answer, QStringLiteral("ok"));
    const QString xml = server->Received().value(0).value(QStringLiteral("xml")).toString();
    // An ASSERT, because an empty or foreign document would make the checks below meaningless.
    ASSERT_TRUE(xml.startsWith(QStringLiteral("<root><base><hospital_code><![CDATA[H0042]]></hospital_code>"
                                              "<event_no><![CDATA[70001]]></event_no>")));
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</ipt_diagnoses></root>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<name><![CDATA[杨三]]></name>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<drug_name><![CDATA[阿莫西林胶囊]]></drug_name>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<drug_dose><![CDATA[2粒]]></drug_dose>")));
    // Each order's end time is one apostrophe, and no other element takes it.
    const qsizetype orderItems = xml.count(QStringLiteral("<medical_order_item>"));
    // Without this guard the comparison below would also hold for a document with no orders, as 0
    // = 0.
    EXPECT_GT(orderItems, 0);
    EXPECT_EQ(xml.count(QStringLiteral("<end_time><![CDATA[']]></end_time>")), orderItems);
    // Counts the apostrophe in any element. Since the total equals the number of orders, the end
    // times account for all of them.
    EXPECT_EQ(xml.count(QStringLiteral("[CDATA[']]")), orderItems);
    EXPECT_TRUE(xml.contains(QStringLiteral("<diag_type><![CDATA[入院诊断]]></diag_type>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<diag_code_type><![CDATA[1]]></diag_code_type>")));
    // The value 肺炎]]> is split over two sections: the first ends after ]] and the second starts
    // with >, so the closing sequence never appears inside one section. A parser joins both back
    // into the stored name.
    EXPECT_TRUE(xml.contains(QStringLiteral("<diag_name><![CDATA[肺炎]]]]><![CDATA[>]]></diag_name>")));
    // The eight-digit date gets its hyphens and is joined with the time from the second column.
    EXPECT_TRUE(xml.contains(QStringLiteral("<diag_date><![CDATA[2026-01-01 09:00:00]]></diag_date>")));
}

TEST_F(ScreeningTest, InpatientWithoutOrdersStillSendsEmptyOrdersAndTheCallersHospital)
{
    StartServer();
    host.SetSysParam(QStringLiteral("ZYJP_HLYYSTRSERVERIP"), server->Url() + QStringLiteral("form/check"));
    LoadSettings();
    // Dispensed request lines are never deleted: the patient's lines go to no patient instead.
    Beforehand(u"YF_YZYPSQ"_sql, u"YPQLPC"_sql, u"ZYID00 = 70001"_sql,
        u"update YF_YZYPSQ set ZYID00 = -ZYID00 where ZYID00 = 70001"_sql);
    server->Script(
        {{QStringLiteral("form"), QJsonArray {QJsonObject {{QStringLiteral("body"), QStringLiteral("ok")}}}}});
    // The patient's request lines now carry the negated number -70001, so the document finds no
    // orders while the rows still exist.
    QString answer;
    THlyyService::CheckDrugUseByService(
        {}, QStringLiteral("1"), QStringLiteral("sqgydll"), QStringLiteral("77"), QStringLiteral("70001"), answer);
    const QString xml = server->Received().value(0).value(QStringLiteral("xml")).toString();
    // No hospital code is set in the parameters here, so the caller's 77 is used, unlike in the
    // test above.
    EXPECT_TRUE(xml.contains(QStringLiteral("<hospital_code><![CDATA[77]]></hospital_code>")));
    // The empty element must stay in its place directly before the diagnoses.
    EXPECT_TRUE(xml.contains(QStringLiteral("<orders></orders><ipt_diagnoses>")));
}

TEST_F(ScreeningTest, WardBatchIsScreenedPatientByPatient)
{
    Exec(u"insert into YF_YZYPSQ_TEMP (ID0000, YZID00) values (900, 1), (900, 2)"_sql);
    Exec(u"update YF_YZYPSQ set PCID00 = '3', YFID00 = 'PO' where YPQLPC = 1"_sql);
    Exec(
        u"insert into BQ_BRZDXX (ID0000, ZYID00, ZDFS00, ZDM000, ZDMC00) values (9002, 70001, '1', 'J18.900', '肺炎')"_sql);
    ScreenPrescriptionDrugUse(QStringLiteral("1"), {}, {}, {}, QStringLiteral("900"));
    // The two lines lead to one screening call, because it is made per patient and not per line.
    EXPECT_EQ(ComponentTypes(), (QList<int> {1, 6}));
    bool ok = false;
    const QString text = FromGb18030(Kept(6, QStringLiteral("details")), ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(text.contains(QStringLiteral("<hosp_flag>ip</hosp_flag><treat_type></treat_type>"
                                             "<treat_code>ZY000001</treat_code><bed_no>N01</bed_no>")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("<diagnose><type>2</type><name>肺炎</name><code>J18.900</code></diagnose>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<is_current>1</is_current><pres_type>L</pres_type>")));
    // Together with the check above, this shows that orders of both types, L and T, are in the
    // same document.
    EXPECT_TRUE(text.contains(QStringLiteral("<is_current>1</is_current><pres_type>T</pres_type>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<freq>3</freq><administer>PO</administer>")));
    // The day is taken from the database and not from this machine, so differing clocks or time
    // zones cannot upset the comparison.
    const QString day = testDb->Scalar(u"select to_char(sysdate(), 'YYYY-MM-DD')"_sql);
    EXPECT_TRUE(
        text.contains(QStringLiteral("<begin_time>%1 00:00:01</begin_time><end_time>%1 23:59:59</end_time>").arg(day)));
    const QString base = FromGb18030(Kept(6, QStringLiteral("base")), ok);
    // The department and the doctor go out with their codes, while the elements for their names
    // are present but empty.
    EXPECT_TRUE(base.contains(
        QStringLiteral("<dept_code>201</dept_code><dept_name></dept_name><doct><code>2002</code><name></name>")));
}
