/*
 * Builds two XML documents for the drug-use screening component, one about the doctor and
 * department and one about the patient and medicines, and passes them to its library.
 * ScreenPrescriptionDrugUse chooses the outpatient or the ward path; both read the database, fill
 * the same header and medicine writers and end in SubmitDrugUseDocuments. That function signs in
 * first when the shared flag DrugUseComponentReady is still unset, then calls the library through
 * CallDrugUseComponent. Two separate helpers fetch a request content from the database and turn an
 * XML answer into readable warnings.
 */
#include "DifPassDllDeclare.h"

#include "GbkText.h"
#include "RXSC_UI.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOutsideLibrary.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

namespace {

const QString kComponent = u"RXSC_UI.dll"_s;

// HTML escaping replaces <, >, & and the double quote with entities that XML predefines too, so
// the result is valid as element text.
QString Escaped(const QString& value)
{
    return value.toHtmlEscaped();
}

// Elements written one after the other, no indentation.
class XmlText
{
public:
    // Names go in unescaped and nothing checks nesting: callers must pass plain element names and
    // pair each Open with a Close in reverse order. Leaf values are escaped.
    void Open(const QString& name) { text_ += u'<' + name + u'>'; }
    void Close(const QString& name) { text_ += u"</"_s + name + u'>'; }
    void Leaf(const QString& name, const QString& value = {})
    {
        Open(name);
        text_ += Escaped(value);
        Close(name);
    }
    const QString& Text() const { return text_; }

private:
    QString text_;
};

// 'YYYYMMDD' as "YYYY-MM-DD"; any other text as it is.
QString DashedDate(const QString& date)
{
    const QString d = date.trimmed();
    // "20240305" becomes "2024-03-05". The dash test is for eight-character texts such as
    // "2024-3-5", which would otherwise be cut in the wrong places.
    if (d.size() == 8 && !d.contains(u'-'))
        return d.left(4) + u'-' + d.mid(4, 2) + u'-' + d.mid(6, 2);
    return d;
}

// A column the query doesn't have reads as empty, the same as a blank one. A misspelt name
// therefore raises no error; it just yields an empty element.
QString Value(Query& query, const QString& name)
{
    Field* field = query.FindField(name);
    return field ? field->AsString().trimmed() : QString();
}

// Taken from the database clock, so his_time doesn't depend on the workstation's own time.
QString ServerTimeText()
{
    return QueryFirstValue(u"select to_char(sysdate,'YYYY-MM-DD HH24:MI:SS') from dual"_sql);
}

// What both kinds of visit put in the header. A ward stay leaves treatType and cardType empty, an
// outpatient visit leaves bedNo empty; their elements are written all the same.
struct DetailsHeader
{
    QString hospFlag, treatType, treatCode, bedNo;
    QString name, sex, birth, idCard, medicalRecord, cardType, cardCode;
};

// An element of a type, a name and a code; the component wants the empty ones present too.
void CodedItem(
    XmlText& xml, const QString& element, const QString& type = {}, const QString& name = {}, const QString& code = {})
{
    xml.Open(element);
    xml.Leaf(u"type"_s, type);
    xml.Leaf(u"name"_s, name);
    xml.Leaf(u"code"_s, code);
    xml.Close(element);
}

// The patient's part of the header from the patient's row; only the name's column differs between the visits.
void ReadPatient(DetailsHeader& d, Query& patient, const QString& nameField)
{
    d.name = Value(patient, nameField);
    d.sex = Value(patient, u"XB0000"_s);
    d.birth = Value(patient, u"CSRQ00"_s);
    d.idCard = Value(patient, u"BRZJBH"_s);
    d.medicalRecord = Value(patient, u"BRBLH0"_s);
    d.cardCode = Value(patient, u"KMH000"_s);
}

// Walks the diagnoses from the first row to the last, so the query is left at its end. codeField
// names the column of the diagnosis code: ICD900 for outpatients, ZDM000 on the ward.
void WritePatient(XmlText& xml, const DetailsHeader& h, Query& diagnoses, const QString& codeField)
{
    xml.Open(u"patient"_s);
    xml.Leaf(u"name"_s, h.name);
    xml.Leaf(u"sex"_s, h.sex);
    xml.Leaf(u"birth"_s, DashedDate(h.birth));
    xml.Leaf(u"weight"_s);
    xml.Leaf(u"height"_s);
    xml.Leaf(u"id_card"_s, h.idCard);
    xml.Leaf(u"medical_record"_s, h.medicalRecord);
    xml.Leaf(u"card_type"_s, h.cardType);
    xml.Leaf(u"card_code"_s, h.cardCode);
    xml.Leaf(u"pregnant_unit"_s);
    xml.Leaf(u"pregnant"_s);
    xml.Open(u"allergic_data"_s);
    CodedItem(xml, u"allergic"_s);
    xml.Close(u"allergic_data"_s);
    xml.Open(u"diagnose_data"_s);
    bool any = false;
    for (diagnoses.First(); !diagnoses.Eof(); diagnoses.Next()) {
        any = true;
        CodedItem(xml, u"diagnose"_s, Value(diagnoses, u"diagnose_type"_s), Value(diagnoses, u"ZDMC00"_s),
            Value(diagnoses, codeField));
    }
    // Without a diagnosis one blank diagnose element is still written, so diagnose_data is never
    // empty.
    if (!any) {
        CodedItem(xml, u"diagnose"_s);
    }
    xml.Close(u"diagnose_data"_s);
    xml.Close(u"patient"_s);
}

void WriteHeader(XmlText& xml, const DetailsHeader& h)
{
    xml.Leaf(u"his_time"_s, ServerTimeText());
    xml.Leaf(u"hosp_flag"_s, h.hospFlag);
    xml.Leaf(u"treat_type"_s, h.treatType);
    xml.Leaf(u"treat_code"_s, h.treatCode);
    xml.Leaf(u"bed_no"_s, h.bedNo);
}

// The medicine values that the two paths obtain differently. Outpatient lines set group, days and
// approval; ward lines set group, beginTime and endTime. What stays unset goes out as an empty
// element.
struct MedicineLine
{
    QString group, beginTime, endTime, days, approval;
};

// The line query must name its columns as read here, with the aliases FREQ_CODE and ADMIN_CODE;
// Value would turn a missing one into an empty element.
void WriteMedicine(XmlText& xml, Query& line, const MedicineLine& m)
{
    xml.Open(u"medicine"_s);
    xml.Leaf(u"name"_s, Value(line, u"YPMC00"_s));
    xml.Leaf(u"his_code"_s, Value(line, u"YPNM00"_s));
    xml.Leaf(u"insur_code"_s);
    xml.Leaf(u"approval"_s, m.approval);
    xml.Leaf(u"spec"_s, Value(line, u"YPGG00"_s));
    xml.Leaf(u"group"_s, m.group);
    xml.Leaf(u"reason"_s);
    xml.Leaf(u"dose_unit"_s, Value(line, u"JLDW00"_s));
    xml.Leaf(u"dose"_s, Value(line, u"CSL000"_s));
    xml.Leaf(u"freq"_s, Value(line, u"FREQ_CODE"_s));
    xml.Leaf(u"administer"_s, Value(line, u"ADMIN_CODE"_s));
    xml.Leaf(u"begin_time"_s, m.beginTime);
    xml.Leaf(u"end_time"_s, m.endTime);
    xml.Leaf(u"days"_s, m.days);
    xml.Close(u"medicine"_s);
}

// The details document as the component reads it: no declaration, no CR LF, the upload flag on the root.
QString DetailsDocument(const QString& body)
{
    QString text = u"<details_xml is_upload=\"0\">"_s + body + u"</details_xml>"_s;
    // Escaping leaves line breaks alone, so this also takes out a CR LF inside a value, such as a
    // diagnosis name. A lone LF stays.
    text.remove(u"\r\n"_s);
    return text;
}

// A prescription element opened up to its medicine list: "is_current" is always "1".
void OpenPrescription(XmlText& xml, const QString& id, const QString& type, const QString& day, const QString& time)
{
    // Leaves prescription and medicine_data open: the caller writes the medicines next and must
    // finish with ClosePrescription before opening another.
    xml.Open(u"prescription"_s);
    xml.Leaf(u"id"_s, id);
    xml.Leaf(u"reason"_s);
    xml.Leaf(u"is_current"_s, u"1"_s);
    xml.Leaf(u"pres_type"_s, type);
    xml.Leaf(u"pres_time"_s, DashedDate(day) + u' ' + time);
    xml.Open(u"medicine_data"_s);
}

void ClosePrescription(XmlText& xml)
{
    xml.Close(u"medicine_data"_s);
    xml.Close(u"prescription"_s);
}

// The screening of one patient's documents, in the component's scope.
int SubmitScreening(const QString& scope, const QString& base, const XmlText& xml)
{
    // The answer pointer ends with this function; callers get only the component's integer result.
    char* answer = nullptr;
    return SubmitDrugUseDocuments(scope, QString(), 6, base, DetailsDocument(xml.Text()), &answer);
}

int OutpatientScreening(
    const QString& scope, const QString& patientId, const QString& dateOverride, const QString& prescriptionNo)
{
    // KMH000 and CARD_TYPE are separate subqueries with the same filter and order, so both
    // describe the patient's first card in state '1'. Changing one without the other could pair a
    // number with another card's type. treat_type is 200 for lbbh00 2, 4, 6 or 8, 102 for 9 and
    // 100 for other values.
    const auto header = OpenNewQuery(
        u"select a.*,(select ZYJSZC from bm_ygbm00 where ygbh00=a.YSGZH0) as ZYJSZC,"
        "(select case when lbbh00 in (2,4,6,8) then 200 when lbbh00 in (9) then 102 else 100 end "
        "from sf_brxxb0 where GHID00=a.GHID00) as treat_type,b.BRZJBH,b.BRBLH0,"
        "(select KMH000 from IC_YHXX00 where BRID00=a.BRID00 and ZT0000='1' order by ICKH00 limit 1) as KMH000, "
        "(select case when (KLDH00='YB-SBK') and (length(KMH000)=9) then '社保卡' "
        "when (KLDH00='YB-SBK') and (length(KMH000)<>9) then '医保卡' else '其他' end "
        "from ic_yhxx00 where brid00=a.BRID00 and ZT0000='1' order by ICKH00 limit 1) as CARD_TYPE "
        "from VW_PY_CFCX00 a left join bm_brxxb0 b on a.brid00=b.brid00 where a.CFLSH0=:CFLSH0"_sql,
        {{u"CFLSH0"_s, prescriptionNo}});
    // An unknown prescription number ends here with 0, before the component is called.
    if (header->IsEmpty())
        return 0;
    Query& h = *header;
    const QString base = DrugUseBaseXml(Value(h, u"GHKS00"_s), Value(h, u"KDKS00"_s), Value(h, u"YSGZH0"_s),
        Value(h, u"KDYS00"_s), Value(h, u"ZYJSZC"_s));
    // A given dateOverride replaces both this day and the prescription day below. Without one the
    // diagnoses go by the entry day SRRQ00, the prescriptions by dispenseDay.
    const QString diagnoseDay = dateOverride.isEmpty() ? Value(h, u"SRRQ00"_s) : dateOverride;
    // An undispensed prescription carries the far-future placeholder date: its day is the entry day.
    QString dispenseDay = Value(h, u"FYRQ00"_s);
    if (dispenseDay.isEmpty() || dispenseDay == u"20991231"_s)
        dispenseDay = Value(h, u"SRRQ00"_s);
    const QString prescriptionDay = dateOverride.isEmpty() ? dispenseDay : dateOverride;

    DetailsHeader d;
    d.hospFlag = u"op"_s;
    d.treatType = Value(h, u"treat_type"_s);
    d.treatCode = Value(h, u"GHH000"_s);
    ReadPatient(d, h, u"BRXM00"_s);
    d.cardType = Value(h, u"CARD_TYPE"_s);

    XmlText xml;
    WriteHeader(xml, d);
    // diagnose_type is 2 where SFXYZD is '1', otherwise 0. Only diagnoses of visits with a
    // prescription in state 0, 1 or 2 on that day are taken.
    const auto diagnoses = OpenNewQuery(
        u"select a.*,decode(SFXYZD,'1',2,0) as diagnose_type from ys_brzdxx a,yf_mzcf00 b "
        "where b.brid00=:BRID00 and b.SRRQ00=:SRRQ00 and a.GHID00=b.GHID00 and b.CFZT00 in ('0','1','2')"_sql,
        {{u"BRID00"_s, patientId}, {u"SRRQ00"_s, diagnoseDay}});
    WritePatient(xml, d, *diagnoses, u"ICD900"_s);

    xml.Open(u"prescription_data"_s);
    // The Exists test uses the same cxbz00='Z' condition as the line query below, so a
    // prescription without such a line doesn't appear with an empty medicine list.
    const auto prescriptions = OpenNewQuery(
        u"select a.CFLSH0,a.SRRQ00,a.SRSJ00 from yf_mzcf00 a where BRID00=:BRID00 and SRRQ00=:SRRQ00 "
        "and CFZT00 in ('0','1','2')  and Exists (select 1 from yf_mzcfmx where cflsh0=a.cflsh0 and cxbz00='Z') "
        "order by a.CFLSH0"_sql,
        {{u"BRID00"_s, patientId}, {u"SRRQ00"_s, prescriptionDay}});
    for (prescriptions->First(); !prescriptions->Eof(); prescriptions->Next()) {
        const QString number = Value(*prescriptions, u"CFLSH0"_s);
        OpenPrescription(
            xml, number, QString(), Value(*prescriptions, u"SRRQ00"_s), Value(*prescriptions, u"SRSJ00"_s));
        // The lines hold frequency and usage as names, so their codes are looked up by name; where
        // a name occurs twice the lowest id wins. medicine_days takes YYSJ00, then the database
        // function's value, then '1'.
        const auto lines = OpenNewQuery(
            u"select (select PCID00 from bm_pc0000 where PCMC00=a.PCMC00 order by PCID00 limit 1) as FREQ_CODE,"
            "(select YFID00 from bm_ypyf00 where YPYFMC=a.YPYFMC order by YFID00 limit 1) as ADMIN_CODE, "
            "nvl(to_char(a.YYSJ00),nvl(SF_SF_GETYYTS(a.CFID00,b.ZYTS00),'1')) as medicine_days, c.PZWH00,a.* "
            "from yf_mzcfmx a,yf_mzcf00 b,bm_yd0000 c where a.cflsh0=:CFLSH0 and a.CFLSH0=b.CFLSH0 "
            "and a.YPNM00=c.YPNM00 and a.cxbz00='Z' order by a.CFID00"_sql,
            {{u"CFLSH0"_s, number}});
        for (lines->First(); !lines->Eof(); lines->Next()) {
            MedicineLine m;
            m.approval = Value(*lines, u"PZWH00"_s);
            m.group = Value(*lines, u"ZB0000"_s);
            m.days = Value(*lines, u"medicine_days"_s);
            WriteMedicine(xml, *lines, m);
        }
        ClosePrescription(xml);
    }
    xml.Close(u"prescription_data"_s);
    return SubmitScreening(scope, base, xml);
}

// Sends one pair of documents per patient row of the batch, ordered by bed. A batch without
// patients gives 0 and no call.
int WardScreening(const QString& scope, const QString& batchId)
{
    // distinct folds a patient's many order rows into one, but CH0000 is among the columns, so
    // rows with different beds stay apart. A ybkh00 of '0' means the card number comes from the
    // patient's cards in state '1', the highest one; otherwise ybkh00 itself is used.
    const auto patients = OpenNewQuery(
        u"select distinct a.CH0000,c.zyid00,c.zyh000,c.xm0000,c.xb0000,c.csrq00,d.brzjbh,d.brblh0,c.SXYS00,"
        "c.DQKS00, decode(c.ybkh00,'0',(select max(kmh000) from ic_yhxx00 where brid00=d.brid00 and "
        "zt0000='1'),c.ybkh00) KMH000,(select ZYJSZC from bm_ygbm00 where ygbh00=c.SXYS00) as ZYJSZC  "
        "From yf_yzypsq a,YF_YZYPSQ_TEMP b,zy_brxxb0 c,bm_brxxb0 d  where a.ypqlpc=b.YZID00 and "
        "a.zyid00=c.zyid00 and c.brid00=d.brid00 and b.id0000=:ID0000 order by a.CH0000 "_sql,
        {{u"ID0000"_s, batchId}});
    int result = 0;
    for (patients->First(); !patients->Eof(); patients->Next()) {
        Query& p = *patients;
        const QString inpatientId = Value(p, u"zyid00"_s);
        // The ward query reads no department or doctor names, so both are passed empty and only
        // the codes identify them.
        const QString base
            = DrugUseBaseXml(Value(p, u"DQKS00"_s), QString(), Value(p, u"SXYS00"_s), QString(), Value(p, u"ZYJSZC"_s));
        DetailsHeader d;
        d.hospFlag = u"ip"_s;
        d.treatCode = Value(p, u"zyh000"_s);
        d.bedNo = Value(p, u"CH0000"_s);
        ReadPatient(d, p, u"xm0000"_s);
        XmlText xml;
        WriteHeader(xml, d);
        const auto diagnoses = OpenNewQuery(
            u"select a.*,decode(a.ZDFS00,'1',2,0) as diagnose_type from bq_brzdxx a where a.zyid00=:ZYID00"_sql,
            {{u"ZYID00"_s, inpatientId}});
        WritePatient(xml, d, *diagnoses, u"ZDM000"_s);
        xml.Open(u"prescription_data"_s);
        // An order appears once however many of its lines are in the batch. CLBZ00 '0' gives
        // pres_type "L", other values "T"; outpatient prescriptions leave that type empty.
        const auto orders
            = OpenNewQuery(u"select distinct a.YZID00,a.SRRQ00,a.SRSJ00,a.CLBZ00,decode(a.CLBZ00,'0','L','T') CLBZMC "
                           "from yf_yzypsq a,YF_YZYPSQ_TEMP b where a.ypqlpc=b.yzid00 and a.zyid00=:ZYID00 and "
                           "b.ID0000=:ID0000 order by a.YZID00"_sql,
                {{u"ZYID00"_s, inpatientId}, {u"ID0000"_s, batchId}});
        for (orders->First(); !orders->Eof(); orders->Next()) {
            const QString orderId = Value(*orders, u"YZID00"_s);
            OpenPrescription(
                xml, orderId, Value(*orders, u"CLBZMC"_s), Value(*orders, u"SRRQ00"_s), Value(*orders, u"SRSJ00"_s));
            // Restricted to the batch again by ID0000: the order may have lines outside it, and
            // those must not be screened here.
            const auto lines
                = OpenNewQuery(u"select PCID00 as FREQ_CODE,YFID00 as ADMIN_CODE, null medicine_days,null PZWH00, a.* "
                               "from yf_yzypsq a,YF_YZYPSQ_TEMP b where a.ypqlpc=b.yzid00 and a.yzid00=:YZID00 and "
                               "b.ID0000=:ID0000 and a.cxbz00='Z' order by a.YZMXID"_sql,
                    {{u"YZID00"_s, orderId}, {u"ID0000"_s, batchId}});
            for (lines->First(); !lines->Eof(); lines->Next()) {
                MedicineLine m;
                // The order id serves as the group, so all medicines of one order share it;
                // outpatient lines take ZB0000 instead.
                m.group = Value(*lines, u"YZID00"_s);
                // Each line covers its one day of use: YYRQ00 "20240305" gives "2024-03-05
                // 00:00:01" to "2024-03-05 23:59:59".
                const QString day = DashedDate(Value(*lines, u"YYRQ00"_s));
                m.beginTime = day + u" 00:00:01"_s;
                m.endTime = day + u" 23:59:59"_s;
                WriteMedicine(xml, *lines, m);
            }
            ClosePrescription(xml);
        }
        xml.Close(u"prescription_data"_s);
        // Overwritten on each pass, so the result returned is the last patient's; earlier ones
        // don't stop the loop.
        result = SubmitScreening(scope, base, xml);
    }
    return result;
}

} // namespace

// Leaves doct and base_xml open in the builder and closes them in the literal at the end; adding
// Close calls would double the tags.
QString DrugUseBaseXml(const QString& deptCode, const QString& deptName, const QString& doctorCode,
    const QString& doctorName, const QString& doctorTitle)
{
    XmlText xml;
    xml.Open(u"base_xml"_s);
    xml.Leaf(u"source"_s, u"HIS"_s);
    xml.Leaf(u"hosp_code"_s, GetUserParam(u"YS_HLYYHOSCODE"_s, u"40"_s));
    xml.Leaf(u"dept_code"_s, deptCode);
    xml.Leaf(u"dept_name"_s, deptName);
    xml.Open(u"doct"_s);
    xml.Leaf(u"code"_s, doctorCode);
    xml.Leaf(u"name"_s, doctorName);
    xml.Leaf(u"type"_s, doctorTitle);
    // The component expects this closing tag with its blank.
    return xml.Text() + u"<type_name></type_name ></doct></base_xml>"_s;
}

int ScreenPrescriptionDrugUse(const QString& scope, const QString& patientId, const QString& dateOverride,
    const QString& prescriptionNo, const QString& batchId)
{
    // The ward path needs just batchId; the patient, date and prescription arguments matter for
    // scope "0" alone.
    if (scope != u"0"_s)
        return WardScreening(scope, batchId);
    if (prescriptionNo.isEmpty())
        return 0;
    return OutpatientScreening(scope, patientId, dateOverride, prescriptionNo);
}

int SubmitDrugUseDocuments(const QString& scope, const QString& hisCode, int type, const QString& baseXml,
    const QString& detailsXml, char** answer)
{
    Q_UNUSED(scope);
    Q_UNUSED(hisCode);
    // Type 2 goes straight through and leaves the flag as it is, so the next call of another type
    // still signs in first.
    if (!DrugUseComponentReady && type != 2) {
        // Remembered also when it failed: the sign-in is tried once per load.
        DrugUseComponentReady = true;
        // The sign-in uses the same base document as the call it precedes. Its result isn't
        // examined: the requested call follows either way.
        CallDrugUseComponent(1, baseXml, u"<details_xml><doct_pwd></doct_pwd></details_xml>"_s, answer);
    }
    return CallDrugUseComponent(type, baseXml, detailsXml, answer);
}

int CallDrugUseComponent(int type, const QString& baseXml, const QString& detailsXml, char** answer)
{
    // A missing file is an ordinary case, answered with -1 before loading is tried. That -1 comes
    // from here, not from the component.
    TOutsideLibrary library(kComponent);
    if (!library.FileExists())
        return -1;
    try {
        const QString message = u"不能加载RXSC_UI.dll，请拷贝该文件到应用程序目录下！"_s;
        library.Load(message, message);
    } catch (const OutsideLibraryError& e) {
        // The lines below need a loaded library, so they rely on this call not returning.
        ShowErrorAbort(e.Message());
    }
    auto call = library.Function<TRXSC_UI>("RXSC_UI");
    // The component takes GB18030 bytes, not Qt's UTF-16. The two arrays are named variables so
    // that the pointers from constData() stay valid throughout the call.
    const QByteArray base = ToGb18030(baseXml);
    const QByteArray details = ToGb18030(detailsXml);
    return call(type, base.constData(), details.constData(), answer);
}

QString GetDrugUseEsbContent(const QString& prescriptionNo, const QString& inpatientFlag, double hospitalId)
{
    const auto query
        = OpenNewQuery(u"select SF_SQSF_HLYY_ESB_Content(:CFLSH0, :MZZYBZ, :YYID00) as content from dual"_sql,
            {{u"CFLSH0"_s, prescriptionNo}, {u"MZZYBZ"_s, inpatientFlag}, {u"YYID00"_s, hospitalId}});
    // Both a missing row and a blank value come back as an empty string, so callers can't tell
    // them apart.
    return query->IsEmpty() ? QString() : query->FieldByName(u"content"_s).AsString().trimmed();
}

// Consumes the infos block one info at a time. Recipe 15 with one info of drug A, severity 2,
// error_info x and advice y gives "处方流水号:15 A(等级:2) xy".
QString FormatDrugUseWarnings(const QString& answer)
{
    QString result;
    QString infos = GetTagValue(answer, u"infos"_s);
    if (!infos.contains(u"<info>"_s))
        return result;
    result = u"处方流水号:"_s + GetTagValue(answer, u"recipe_id"_s);
    while (true) {
        const qsizetype start = infos.indexOf(u"<info>"_s);
        const qsizetype end = infos.indexOf(u"</info>"_s, start);
        // An info that is never closed ends the loop; the warnings gathered so far are kept.
        if (start < 0 || end < 0)
            break;
        // 7 is the length of "</info>", so the piece includes its closing tag. With start 0 and
        // end 50 it is 57 characters long.
        const QString info = infos.mid(start, end + 7 - start);
        result += u' ' + GetTagValue(info, u"drug_name"_s) + u"(等级:"_s + GetTagValue(info, u"severity"_s) + u')'
            + u' ' + GetTagValue(info, u"error_info"_s) + GetTagValue(info, u"advice"_s);
        // Removing the piece just read is what moves the loop on; otherwise indexOf would find the
        // same info forever.
        infos.remove(start, end + 7 - start);
    }
    return result;
}
