/*
 * Picks the way a patient's medical record is opened from one system parameter and builds the
 * address for it. "N" ends with a hint, "K" leads to the hospital pages configured in the
 * dictionary, and another value is split into address, mode and token for the patient view. The
 * ids come from the query's current row or from the caller, depending on the branch, and a branch
 * without the row or id it needs returns silently. The query is only read, and its current row is
 * not moved.
 */
#include "uPatientRecordViewer.h"

#include "Database.h"
#include "uDLLDM.h"
#include "uHostBrowser.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "ufrmCommonHTMLZSY.h"
#include "ufrmHintMessage.h"
#include "ufrmMessage.h"

#include <QFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString recordDict = u"电子病历与电子申请单配置"_s;
const QString patientViewCaption = u"360患者视图"_s;

bool HasRows(Query* query)
{
    return query && query->Active() && !query->IsEmpty();
}

// An absent field and a null query both give an empty text, so callers cannot tell them from an
// empty value.
QString FieldText(Query* query, const QString& name)
{
    const Field* field = query ? query->FindField(name) : nullptr;
    return field ? field->AsString() : QString();
}

// Record values go into the address as data: a "&" or "#" in them cannot add or cut a parameter.
QString UrlValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Fifteen significant digits keep an id held as a double whole: 1234567 stays "1234567", where
// Qt's default of six would give "1.23457e+06". An id of 16 digits or more would turn to exponent
// form.
QString NumberText(double value)
{
    return QString::number(value, 'g', 15);
}

void RecordFailed()
{
    ShowAutoCloseHint(u"查看病历有误"_s, 1000, false);
}

// Navigate comes first, so a refused address shows the hint and the modal window is not put up.
void ShowInViewer(const QString& url)
{
    TfrmCommonHTMLZSY viewer;
    viewer.setWindowTitle(u"电子病历"_s);
    if (!viewer.Navigate(url)) {
        RecordFailed();
        return;
    }
    viewer.ShowModal();
}

void OpenWithDesktop(const QString& url)
{
    if (!OpenUrlWithDefaultHandler(url))
        RecordFailed();
}

// Hospital record pages configured in the dictionary.
void ShowHospitalRecord(Query* query, QString inOutFlag, double patientId, double visitId)
{
    // With "1" the address is the configured prefix followed directly by patientId; otherwise it
    // is built from the current row or from visitId.
    const QString outpatientDirect = GetDictValue(recordDict, u"MZDZBL_CJ"_s, u"0"_s).trimmed();
    const QString inpatientDirect = GetDictValue(recordDict, u"ZYDZBL_CJ"_s, u"0"_s).trimmed();
    if (inOutFlag.isEmpty()) {
        if (!HasRows(query))
            return;
        // An absent MZZYBZ leaves the flag empty, which is not "0" and so takes the inpatient
        // branch.
        inOutFlag = FieldText(query, u"MZZYBZ"_s);
    }

    QString url;
    if (inOutFlag == u"0"_s) {
        if (outpatientDirect != u"1"_s) {
            if (!HasRows(query))
                return;
            const QString registerNo = FieldText(query, u"ZYHGHH"_s);
            const QString dept = FieldText(query, u"KDKSBH"_s);
            const QString patient = FieldText(query, u"BRID00"_s);
            // Commas around both the list and the department make the match whole: ",2," is not
            // found in ",12,34,", while a bare "2" would be. A listed department gets the
            // JZDZBL_URL page by patient, another the MZDZBL_URL page by registration number.
            const QString otherDepts = GetDictValue(recordDict, u"KDKSWJZKS"_s, QString());
            if (!QString(u","_s + otherDepts + u","_s).contains(QString(u","_s + dept + u","_s)))
                url = GetDictValue(recordDict, u"MZDZBL_URL"_s, QString())
                    + u"isCloseBtn=N&isPrintBtn=Y&printView=1&reportTitle=门诊病历&registerSN="_s
                    + UrlValue(registerNo);
            else
                url = GetDictValue(recordDict, u"JZDZBL_URL"_s, QString()) + u"pid="_s + UrlValue(patient);
        } else {
            url = GetDictValue(recordDict, u"MZDZBL_URL"_s, QString()) + NumberText(patientId);
        }
    } else if (inpatientDirect != u"1"_s) {
        QString visit;
        // A positive visitId wins over the row's ZYGHID; zero or less counts as not given.
        if (visitId > 0)
            visit = NumberText(visitId);
        else if (HasRows(query))
            visit = FieldText(query, u"ZYGHID"_s);
        else
            return;
        url = GetDictValue(recordDict, u"ZYDZBL_URL"_s, QString()) + u"ipid="_s + UrlValue(visit);
    } else {
        url = GetDictValue(recordDict, u"ZYDZBL_URL"_s, QString()) + NumberText(patientId);
    }
    ShowInViewer(url);
}

// The sign-on token of LocalSet.ini is used only while the file is the operator's alone.
bool ReadLocalToken(QString& token)
{
    const QString path = HostFilePath(u"LocalSet.ini"_s);
    // A file that does not exist passes this check, and the read below then has "0" as its
    // default.
    if (QFile::exists(path) && (QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther))) {
        ShowWarning(u"LocalSet.ini 其他用户可以读取，不能使用其中的单点登录令牌"_s);
        return false;
    }
    token = ReadExeIni(u"LocalSet.ini"_s, u"LocalConfig"_s, u"TDYSSO_TOKEN"_s, u"0"_s);
    return true;
}

void ShowPatientView(Query* query, const QString& setting, double patientId)
{
    // A part that is missing comes back empty, so a setting without "|" is all address with no
    // mode, and the patient id is simply appended to it at the end.
    const QString base = setting.section(u'|', 0, 0);
    const QString mode = setting.section(u'|', 1, 1);
    QString token = setting.section(u'|', 2, 2);

    QString identityNo;
    // Mode 4 looks the identity number up by the caller's patientId. In the other modes the row's
    // BRID00 replaces patientId whenever a query is given.
    if (mode == u"4"_s) {
        if (patientId <= 0)
            return;
        identityNo = QueryFirstValueByParam(
            u"select BRZJBH from BM_BRXXB0 a where BRID00 = :BRID00"_sql, u"BRID00"_s, NumberText(patientId));
        if (QueryFirstValueFailed())
            return;
    } else if (query) {
        if (!HasRows(query))
            return;
        patientId = query->FieldByName(u"BRID00"_s).AsFloat();
    }

    if (mode == u"1"_s || mode == u"2"_s || mode == u"3"_s) {
        const QString url = base + u"?patient_index_id="_s + NumberText(patientId) + u"&patient_index_type=id&staff="_s
            + UrlValue(CurOperatorCode) + u"&dept="_s + QString::number(CurDeptNo) + u"&sys=his"_s;
        // Tested once, before the modes part, so the host browser, the browser page and the
        // desktop share the check.
        if (!IsWebUrl(url)) {
            RecordFailed();
            return;
        }
        if (mode == u"1"_s)
            OpenUrlInHostBrowser(url, patientViewCaption);
        else if (mode == u"2"_s)
            OpenUrlInBrowserPage(url, patientViewCaption);
        else
            OpenWithDesktop(url);
        return;
    }
    if (mode == u"4"_s) {
        if (!IsWebUrl(base)) {
            RecordFailed();
            return;
        }
        // A token in the setting's third part wins; the local file is read only when that part is
        // empty, and its refusal has already shown a warning.
        if (token.isEmpty() && !ReadLocalToken(token))
            return;
        const QString domain = GetDictValue(u"集成平台关联配置"_s, CurSystemCode + u"_TDY_YID"_s, u" "_s);
        OpenUrlInHostBrowser(base + u"?token="_s + UrlValue(token) + u"&readDomainId="_s + UrlValue(domain)
                + u"&identifyId="_s + UrlValue(identityNo),
            patientViewCaption);
        return;
    }
    OpenWithDesktop(base + NumberText(patientId));
}

} // namespace

void ShowPatientRecordViewer(Query* query, QString inOutFlag, double patientId, double visitId)
{
    const QString setting = GetSysParam(u"YJ_Medicalinfo"_s, u"N"_s);
    if (setting == u"N"_s) {
        ShowAutoCloseHint(u"还未开通查看病历功能"_s, 1000, false);
        return;
    }
    if (setting == u"K"_s) {
        ShowHospitalRecord(query, std::move(inOutFlag), patientId, visitId);
        return;
    }
    // The patient view goes by the patient alone: inOutFlag and visitId play no part in it.
    ShowPatientView(query, setting, patientId);
}
