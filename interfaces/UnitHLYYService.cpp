/*
 * Builds the document for one drug-use check, sends it to a review service and hands back the
 * answer text. Run drives the steps: BuildContent first, then PostForm for mode "sqgydll", or
 * CallEsb followed by ExtractQrContent for other modes. The steps share Param, so SetParam has to
 * come before them. Failures end in an empty answer: CallEsb absorbs ServiceError, PostForm shows
 * a message, and CheckDrugUseByService catches whatever else escapes.
 */
#include "UnitHLYYService.h"

#include "DifPassDllDeclare.h"
#include "ESBServiceEx.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uPubFunction.h"
#include "uServiceHttp.h"
#include "ufrmMessage.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// <name><![CDATA[value]]></name>; a "]]>" inside the value is split over two sections.
void Cdata(QString& xml, const QString& name, const QString& value = {})
{
    // A value "a]]>b" leaves "]]" at the end of the first section and ">" at the start of the
    // second, so a parser joins them back unchanged. The name is written as it stands and must be
    // a valid element name.
    QString safe = value;
    safe.replace(u"]]>"_s, u"]]]]><![CDATA[>"_s);
    xml += u'<' + name + u"><![CDATA["_s + safe + u"]]></"_s + name + u'>';
}

QString Col(Query& query, const QString& name)
{
    // A column the query does not return reads as "" instead of failing. Trimming matters because
    // codes are compared exactly further down.
    Field* field = query.FindField(name);
    return field ? field->AsString().trimmed() : QString();
}

} // namespace

void THlyyService::CheckDrugUseByService(const QString& p0, const QString& mzzybz, const QString& mode,
    const QString& hospitalId, const QString& eventNo, QString& answer)
{
    answer.clear();
    try {
        THlyyService service;
        // The values fill THlyyParam by position and all are QString, so a reordered struct would
        // still compile with the values swapped.
        service.SetParam({p0, mzzybz, mode, hospitalId, eventNo, QString(), QString()});
        service.Run(answer);
    } catch (...) {
        answer.clear();
    }
}

void THlyyService::BuildContent(QString& content)
{
    content.clear();
    // A mode other than the two below leaves the content empty. HospitalId goes to the database as
    // a number; text that is not numeric turns into 0.
    if (Param.Mode == u"hj4To3"_s) {
        content = QueryFirstValueByParams(
            u"select SF_SQSF_HLYY_HZJY_ESB_Content(:P0, :MZZYBZ, :YYID00) as content from dual"_sql,
            {{u"P0"_s, Param.P0}, {u"MZZYBZ"_s, Param.MZZYBZ}, {u"YYID00"_s, Param.HospitalId.toDouble()}});
    } else if (Param.Mode == u"sqgydll"_s) {
        // The inpatient document is keyed by EventNo, the other one by P0.
        if (Param.MZZYBZ == u"1"_s)
            BuildInpatientXml(content);
        else
            content = GetDrugUseEsbContent(Param.P0, Param.MZZYBZ, Param.HospitalId.toDouble());
    }
}

void THlyyService::CallEsb(const QString& content, QString& answer)
{
    answer.clear();
    const QString address = GetSysParam(u"YS_JCPTURL"_s);
    // "N" switches the bus off: no request goes out and the answer stays empty. An empty address
    // is passed on and selects the default WSDL.
    if (address == u"N"_s)
        return;
    try {
        const auto port = GetServicePortType(true, address);
        const ReturnData data = port->ServiceApply(Param.Mode, content, u"XML"_s, QString(), u"HIS"_s, QString());
        // Only Code "1" counts as an answer; with any other code the Message is dropped and the
        // caller sees "" as after a failure.
        if (data.Code == u"1"_s)
            answer = data.Message;
    } catch (const ServiceError&) {
        // ServiceApplyFault lands here too, being a ServiceError; other exceptions go on to the
        // caller.
        answer.clear();
    }
}

void THlyyService::ExtractQrContent(const QString& answer, QString& result)
{
    result.clear();
    if (Param.Mode == u"hj4To3"_s && !answer.isEmpty())
        result = GetTagValue(answer, u"qrcode_content"_s);
}

void THlyyService::PostForm(const QString& content, QString& answer)
{
    answer.clear();
    // Percent-encoding keeps "&", "=" and "+" inside the XML from being read as form syntax. Text
    // is encoded as UTF-8 first: "住院" is 6 bytes and becomes 18 characters, so the length logged
    // below is that of the encoded body.
    const QByteArray body = "xml=" + QUrl::toPercentEncoding(content);
    // The body names the patient and the diagnoses: the log keeps which check was posted, not its content.
    WriteLog(u"合理用药审查请求:"_s + (Param.MZZYBZ == u"1"_s ? Param.EventNo : Param.P0) + u" 长度:"_s
        + QString::number(body.size()));
    const HttpResult http = HttpPost(GetSysParam(u"ZYJP_HLYYSTRSERVERIP"_s), body,
        {u"Content-Type: application/x-www-form-urlencoded"_s}, ServiceTimeoutSeconds());
    QString error = http.ErrorText;
    if (error.isEmpty() && (http.Status < 200 || http.Status >= 300))
        error = u"服务返回HTTP "_s + QString::number(http.Status);
    if (!error.isEmpty()) {
        ShowInfo(error);
        return;
    }
    answer = QString::fromUtf8(http.Body);
}

void THlyyService::BuildInpatientXml(QString& xml)
{
    const QString inpatientId = Param.EventNo;
    QString hospitalCode = Param.HospitalId;
    const QString configured = GetSysParam(u"ZYJP_HLYYYYID"_s, u"N"_s);
    // A setting "Y,123" replaces the hospital code with "123"; a value without "Y,", such as "N",
    // keeps HospitalId.
    if (configured.contains(u"Y,"_s))
        hospitalCode = QString(configured).remove(u"Y,"_s);

    xml = u"<root>"_s;
    xml += u"<base>"_s;
    Cdata(xml, u"hospital_code"_s, hospitalCode);
    Cdata(xml, u"event_no"_s, inpatientId);
    Cdata(xml, u"patient_id"_s);
    Cdata(xml, u"source"_s, u"住院"_s);
    xml += u"</base>"_s;

    const auto patient
        = OpenNewQuery(u"select * from VW_IPT_PATIENT where event_no = :ZYID00"_sql, {{u"ZYID00"_s, inpatientId}});
    xml += u"<ipt_patient>"_s;
    // Each name is both the view's column and the element written, so the two must stay equal.
    const QStringList fromView {u"sex"_s, u"name"_s, u"id_type"_s, u"id_no"_s, u"birth_weight"_s, u"birthday"_s,
        u"med_card_no"_s, u"pay_type"_s, u"pregnancy"_s, u"time_of_preg"_s, u"breast_feeding"_s, u"height"_s,
        u"weight"_s, u"dialysis"_s, u"in_dept_id"_s, u"in_dept_name"_s, u"hospitalized_time"_s, u"in_ward_id"_s,
        u"in_ward_name"_s, u"in_ward_bed_no"_s, u"in_condition"_s};
    // With no patient row the elements are still written, only blank. Just the first row is read.
    for (const QString& name : fromView)
        Cdata(xml, name, patient->IsEmpty() ? QString() : Col(*patient, name));
    xml += u"</ipt_patient>"_s;

    // Within one SHRQ00 and CLBZ00 the rows of a YZID00 stand together; that id is sent as
    // group_no in the medical items.
    const auto orders
        = OpenNewQuery(u"select A.* from VW_YF_YZCFLSCFXX A  where A.ZYID00=:ZYID00 and A.QLZT00 in('0','1') and "
                       "A.CXBZ00='Z' and A.THBZ00='0' order by A.SHRQ00 desc,A.CLBZ00,A.YZID00,A.YZMXID"_sql,
            {{u"ZYID00"_s, inpatientId}});
    xml += u"<orders>"_s;
    for (orders->First(); !orders->Eof(); orders->Next()) {
        Query& o = *orders;
        const QString orderTime = Col(o, u"QYRQ00"_s) + u' ' + Col(o, u"QYSJ00"_s);
        // The fields both order layouts begin with. The lambda reads the current row by reference,
        // so it has to run inside the loop, right after the opening tag.
        auto common = [&] {
            Cdata(xml, u"order_id"_s, Col(o, u"YZMXID"_s));
            Cdata(xml, u"order_time"_s, orderTime);
            Cdata(xml, u"order_dept_id"_s, Col(o, u"SSKS00"_s));
            Cdata(xml, u"order_dept_name"_s, Col(o, u"SSKSMC"_s));
            Cdata(xml, u"doc_group"_s);
            Cdata(xml, u"order_doc_name"_s, Col(o, u"KZYSXM"_s));
            Cdata(xml, u"order_doc_id"_s, Col(o, u"KZYS00"_s));
            Cdata(xml, u"order_doc_title"_s);
            Cdata(xml, u"order_type"_s, Col(o, u"CLBZ00"_s));
        };
        // Only "2" selects the herb layout; any other value, and a blank or absent one, takes the
        // medical layout.
        if (Col(o, u"YPDLBH"_s) != u"2"_s) {
            xml += u"<medical_order_item>"_s;
            common();
            Cdata(xml, u"drug_purpose"_s);
            Cdata(xml, u"group_no"_s, Col(o, u"YZID00"_s));
            Cdata(xml, u"drug_id"_s, Col(o, u"YPNM00"_s));
            Cdata(xml, u"drug_name"_s, Col(o, u"YPMC00"_s));
            Cdata(xml, u"count_unit"_s, Col(o, u"YPZSL0"_s));
            Cdata(xml, u"pack_unit"_s, Col(o, u"FYDW00"_s));
            Cdata(xml, u"manufacturer_id"_s);
            Cdata(xml, u"manufacturer_name"_s);
            Cdata(xml, u"drug_dose"_s, Col(o, u"MCSL00"_s) + Col(o, u"JLDW00"_s));
            Cdata(xml, u"drug_admin_route_name"_s, Col(o, u"YPYFMC"_s));
            Cdata(xml, u"drug_using_freq"_s, Col(o, u"PCMC00"_s));
            // Fields without a source here are sent as empty elements instead of being left out.
            for (const QString& name : {u"drug_using_time_point"_s, u"drug_using_aim"_s, u"drug_using_area"_s,
                     u"drug_source"_s, u"duration"_s, u"preparation"_s})
                Cdata(xml, name);
            Cdata(xml, u"specification"_s, Col(o, u"YPGG00"_s));
            Cdata(xml, u"unit_price"_s, Col(o, u"LSDJ00"_s));
            Cdata(xml, u"despensing_num"_s, Col(o, u"YPZSL0"_s));
            for (const QString& name : {u"fee_total"_s, u"check_time"_s, u"check_nurse_id"_s, u"check_nurse_name"_s})
                Cdata(xml, name);
            // The review service reads an open-ended order from a lone apostrophe.
            Cdata(xml, u"end_time"_s, u"'"_s);
            for (const QString& name :
                {u"special_prompt"_s, u"skin_test_flag"_s, u"skin_test_result"_s, u"skin_test_time"_s})
                Cdata(xml, name);
            Cdata(xml, u"drug_return_flag"_s, u"0"_s);
            Cdata(xml, u"urgent_flag"_s, u"0"_s);
            for (const QString& name :
                {u"infusion_speed"_s, u"limit_time"_s, u"therapeutic_regimen"_s, u"exe_dept_id"_s, u"exe_dept_name"_s})
                Cdata(xml, name);
            xml += u"</medical_order_item>"_s;
        } else {
            xml += u"<herb_medical_order_info>"_s;
            common();
            Cdata(xml, u"herb_unit_price"_s, Col(o, u"LSDJ00"_s));
            Cdata(xml, u"herb_packet_count"_s, Col(o, u"YPZSL0"_s));
            Cdata(xml, u"is_cream"_s, u"0"_s);
            for (const QString& name : {u"check_time"_s, u"check_nurse_id"_s, u"check_nurse_name"_s})
                Cdata(xml, name);
            // The order time serves again as the start of validity, and the end is left blank,
            // unlike the apostrophe in the medical layout.
            Cdata(xml, u"order_valid_time"_s, orderTime);
            Cdata(xml, u"order_invalid_time"_s);
            Cdata(xml, u"drug_return_flag"_s, u"0"_s);
            Cdata(xml, u"stop_flag"_s, u"0"_s);
            Cdata(xml, u"urgent_flag"_s, u"0"_s);
            Cdata(xml, u"exe_dept_id"_s);
            Cdata(xml, u"exe_dept_name"_s);
            xml += u"</herb_medical_order_info>"_s;
        }
    }
    xml += u"</orders>"_s;

    // The names come from subselects, so a diagnosis with an unknown department or doctor keeps
    // its row with a blank name, where a plain join would drop it. The join to ZY_BRXXB0 does
    // require a matching row. An empty or "0" ZDFS00 takes the category name from XT_ZD0000, other
    // values from XT_ZDLB00.
    const auto diagnoses = OpenNewQuery(
        u"select a.ID0000,b.DQKS00,(select BMMC00 from BM_BMBM00 where BMBH00=b.DQKS00) as BMMC00,a.LRR000,"
        "(select ZWXM00 from BM_YGBM00 where YGBH00=a.LRR000) as ZWXM00,a.ZDRQ00,a.ZDSJ00,a.ZDLB00,a.ZDFS00,"
        "case when nvl(a.ZDFS00,'0')='0' then (select VALUE0 from XT_ZD0000 where ZDLB00='ZYZDLB' and "
        "CODE00=a.ZDLB00) else (select MC0000 from XT_ZDLB00 where BH0000=a.ZDLB00) end as ZDLBMC,"
        "a.ZDMC00,a.ZDM000 from BQ_BRZDXX a,ZY_BRXXB0 b where a.ZYID00=b.ZYID00 and a.ZYID00=:ZYID00 "
        "order by a.ID0000"_sql,
        {{u"ZYID00"_s, inpatientId}});
    xml += u"<ipt_diagnoses>"_s;
    for (diagnoses->First(); !diagnoses->Eof(); diagnoses->Next()) {
        Query& d = *diagnoses;
        const QString date = Col(d, u"ZDRQ00"_s);
        // An eight-character YYYYMMDD becomes YYYY-MM-DD; any other length is passed on unchanged.
        const QString dashed = date.size() == 8 ? date.left(4) + u'-' + date.mid(4, 2) + u'-' + date.mid(6, 2) : date;
        xml += u"<ipt_diagnosis>"_s;
        Cdata(xml, u"diag_id"_s, Col(d, u"ID0000"_s));
        Cdata(xml, u"diag_dept_id"_s, Col(d, u"DQKS00"_s));
        Cdata(xml, u"diag_dept_name"_s, Col(d, u"BMMC00"_s));
        Cdata(xml, u"diag_doc_id"_s, Col(d, u"LRR000"_s));
        Cdata(xml, u"diag_doc_name"_s, Col(d, u"ZWXM00"_s));
        Cdata(xml, u"diag_doc_title"_s);
        Cdata(xml, u"diag_date"_s, dashed + u' ' + Col(d, u"ZDSJ00"_s));
        Cdata(xml, u"diag_category"_s, Col(d, u"ZDLB00"_s));
        Cdata(xml, u"diag_type"_s, Col(d, u"ZDLBMC"_s));
        Cdata(xml, u"diag_name"_s, Col(d, u"ZDMC00"_s));
        Cdata(xml, u"diag_code"_s, Col(d, u"ZDM000"_s));
        // Blank counts as "0" here, matching the nvl in the query, so the code type and the
        // category name follow the same split.
        Cdata(
            xml, u"diag_code_type"_s, Col(d, u"ZDFS00"_s) == u"0"_s || Col(d, u"ZDFS00"_s).isEmpty() ? u"2"_s : u"1"_s);
        Cdata(xml, u"disease_classification"_s);
        Cdata(xml, u"disease_staging"_s);
        Cdata(xml, u"disease_score"_s);
        xml += u"</ipt_diagnosis>"_s;
    }
    xml += u"</ipt_diagnoses>"_s;
    xml += u"</root>"_s;
}

void THlyyService::Run(QString& answer)
{
    answer.clear();
    QString content;
    BuildContent(content);
    if (Param.Mode == u"sqgydll"_s) {
        PostForm(content, answer);
        return;
    }
    // Kept apart from answer because ExtractQrContent clears its result before it reads the reply;
    // one string for both would always come out empty.
    QString reply;
    CallEsb(content, reply);
    ExtractQrContent(reply, answer);
}
