/*
 * Serves windows that review prescriptions: it picks the chosen ones, screens them with the Pass
 * check, marks them reviewed or sends them back, flags single lines, and opens a patient's
 * records, application forms and laboratory results. ChosenPrescriptionList yields the
 * "*"-separated text that a screening or a send-back starts from. The review state lives in SHBZ00
 * of YF_MZCF00, where a send-back's 'M' keeps a prescription from being marked reviewed. The
 * record and form functions turn system parameters and dictionary entries into a viewer or a web
 * address, and show a message when the configuration does not serve.
 */
#include "uPrescriptionReview.h"

#include "DataGrid.h"
#include "Database.h"
#include "UnitYF_CFTHJM.h"
#include "uCAManager.h"
#include "uDLLDM.h"
#include "uGridHelpers.h"
#include "uHostBrowser.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPassClient.h"
#include "uPatientRecordViewer.h"
#include "uPubFunction.h"
#include "uYFPubFunction.h"
#include "ufrmCommonHTMLZSY.h"
#include "ufrmMessage.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Texts and codes are paired by position: picking "2 缺药" stores "2". A flag added to one list
// needs its code at the same place in the other.
const QStringList lineFlagTexts {u"0 正常"_s, u"1 错误"_s, u"2 缺药"_s, u"3 缺钱"_s, u"4 其他"_s};
const QStringList lineFlagCodes {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s};

// Opens on DBHis; a database error reaches the caller as it is, without a message box.
std::unique_ptr<Query> Read(const Sql& sql, const QVariantMap& params)
{
    auto query = std::make_unique<Query>(sql, HisDatabase());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query->ParamByName(it.key()).SetValue(it.value());
    query->Open();
    return query;
}

// 'YYYYMMDD' as 'YYYY-MM-DD' (characters 1-4, 5-6, 7-8).
QString DashedDate(const QString& date)
{
    return date.mid(0, 4) + u"-"_s + date.mid(4, 2) + u"-"_s + date.mid(6, 2);
}

const QString applicationFormDictionary = u"电子病历与电子申请单配置"_s;

// Encoding keeps a value inside its own parameter: "A&B" becomes "A%26B" and cannot begin another
// one.
QString UrlValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Whether the ","-list holds the item, both trimmed.
bool ListHoldsItem(const QString& list, const QString& item)
{
    for (const QString& entry : list.split(u','))
        if (entry.trimmed() == item.trimmed())
            return true;
    return false;
}

} // namespace

// Takes the selected rows, with the limit from YF_YFFYPLFYTS, or the checked ones, and falls back
// on the current row when these give nothing. The result is empty only when there is no open list
// with rows.
QString ChosenPrescriptionList(TDataGrid* grid, bool selectedMode)
{
    Query* list = grid ? grid->DataSet() : nullptr;
    if (!list || !list->Active() || list->IsEmpty())
        return {};
    QString chosen;
    if (selectedMode)
        JoinSelectedRowValuesLimited(
            grid, u"CFLSH0"_s, u"*"_s, GetSysParam(u"YF_YFFYPLFYTS"_s, u"0"_s).toInt(), chosen);
    else
        JoinCheckedRowValues(grid, u"CFLSH0"_s, u"*"_s, chosen);
    if (chosen.isEmpty())
        chosen = list->FieldByName(u"CFLSH0"_s).AsString().trimmed() + u"*"_s;
    return chosen;
}

// Adds the length of use to today. A time that is no number, or a unit other than hour, day or
// week, adds nothing and gives today; 2 weeks add 14 days.
QString ScreeningEndDate(const QDate& today, const QString& time, const QString& unit)
{
    bool number = false;
    const double value = time.trimmed().toDouble(&number);
    int days = 0;
    if (number) {
        // Hours are rounded up to whole days. Adding 0.499 and not 0.5 keeps a full day whole: 24
        // hours give 1.499 and so 1 day, 25 hours give 1.541 and so 2.
        if (unit == u"小时"_s)
            days = int(std::lround(value / 24 + 0.499));
        else if (unit == u"天"_s)
            days = int(std::lround(value));
        else if (unit == u"周"_s)
            days = int(std::lround(value * 7));
    }
    return today.addDays(days).toString(u"yyyy-MM-dd"_s);
}

// Screens whole patients, not single prescriptions, and returns the highest code the check gave. 0
// comes back when the system is switched off, nothing was found or no check answered above 0. The
// callback may be empty.
int ScreenPrescriptions(const QStringList& numbers, const ScreeningColourCallback& coloured)
{
    if (GetSysParam(u"YF_SFSYPASSXT"_s, u"N"_s) == u"N"_s)
        return 0;
    const QDate today = QDate::currentDate();
    const QString todayText = today.toString(u"yyyy-MM-dd"_s);
    QSet<QString> screened;
    int highest = 0;
    for (const QString& item : numbers) {
        const QString number = item.trimmed();
        if (number.isEmpty())
            continue;
        auto owner = OpenNewQuery(u"select BRID00 from yf_mzcf00 where cflsh0=:CFLSH0"_sql, {{u"CFLSH0"_s, number}});
        // Unknown numbers share the empty patient: the first finds no lines below, the rest are
        // skipped.
        const QString patient = owner->IsEmpty() ? QString() : owner->FieldByName(u"BRID00"_s).AsString();
        // Each patient once, with all his lines: the first of his prescriptions stands for him.
        if (screened.contains(patient))
            continue;
        screened.insert(patient);

        auto rows = OpenNewQuery(u"select * from VW_YF_GETCFMXFORMKJK a where BRID00= "
                                 u" (select BRID00 from  yf_mzcf00 where cflsh0=:CFLSH0)"
                                 u" order by a.CFLSH0, a.CFID00"_sql,
            {{u"CFLSH0"_s, number}});
        if (rows->IsEmpty())
            continue;
        const auto text
            = [&rows](const char* field) { return rows->FieldByName(QString::fromLatin1(field)).AsString(); };
        rows->First();
        // The positions carry the meaning, so the empty texts must stay to keep the later ones in
        // place.
        const QStringList patientTexts {text("ICKH00"), text("GHH000"), text("BRXM00"), text("XB0000"),
            DashedDate(text("CSRQ00")), QString(), QString(), text("GHKS00") + u"/"_s + text("GHKSMC"),
            text("YSGZH0") + u"/"_s + text("YSXM00"), QString()};

        QList<PassLine> lines;
        for (; !rows->Eof(); rows->Next()) {
            // Lines with a blank YPNM00 take no ordinal, so the numbering sent stays 1, 2, 3
            // without gaps.
            if (text("YPNM00").trimmed().isEmpty())
                continue;
            const QString ordinal = QString::number(lines.size() + 1);
            // Lines of group 3 share "ZB3", while an ungrouped line uses its own ordinal and forms
            // a group of one. The prefix keeps group 3 apart from an ungrouped third line.
            const QString group = text("ZB0000").trimmed();
            lines.append({text("CFLSH0"),
                {ordinal, text("YPNM00"), text("YPMC00"), text("CSL000"), text("JLDW00"),
                    ScreeningFrequency(text("PCID00")), todayText,
                    ScreeningEndDate(today, text("YYSJ00"), text("YYSJDW").trimmed()), text("YPYFMC"),
                    group.isEmpty() ? ordinal : u"ZB"_s + group, u"0"_s, text("YSGZH0") + u"/"_s + text("YSXM00")},
                // Another pharmacy's prescriptions are weighed with the rest; that pharmacy marks its own.
                text("YFBMBH") == QString::number(PharmacyDeptNo)});
        }
        const int code = ScreenLinesWithPass(patientTexts, lines);
        if (code == 0)
            continue;
        highest = qMax(highest, code);
        if (!coloured)
            continue;
        QStringList done;
        for (const PassLine& line : lines) {
            if (done.contains(line.PrescriptionNo))
                continue;
            done << line.PrescriptionNo;
            // The check's code speaks for the patient as a whole, so each prescription's own
            // colour is read back from TSYS00. These may include prescriptions that were not in
            // numbers.
            const QString stored = QueryFirstValue(
                u"select TSYS00 from YF_MZCF00 where CFLSH0=:CFLSH0"_sql, {{u"CFLSH0"_s, line.PrescriptionNo}});
            if (!QueryFirstValueFailed() && stored.toInt() > 0)
                coloured(line.PrescriptionNo, stored.toInt());
        }
    }
    return highest;
}

// The marks share one transaction, so a database error undoes them all. Unknown, already reviewed
// and sent-back prescriptions are passed over and the result is still true.
bool MarkPrescriptionsReviewed(const QStringList& numbers, int reviewerNo)
{
    try {
        Transaction tx;
        for (const QString& item : numbers) {
            const QString number = item.trimmed();
            auto state = Read(
                u"select nvl(SHBZ00,'N') SHBZ00 from YF_MZCF00 where CFLSH0 =:CFLSH0"_sql, {{u"CFLSH0"_s, number}});
            if (state->IsEmpty() || state->FieldByName(u"SHBZ00"_s).AsString() != u"N"_s)
                continue;
            // Still unreviewed when written: a mark set meanwhile elsewhere stays.
            ExecSQLOnNewQuery(u"Update YF_MZCF00 set FHR000=:FHR000,SHBZ00='Y' "
                              u" where CFLSH0=:CFLSH0 and nvl(SHBZ00,'N')='N'"_sql,
                {{u"FHR000"_s, reviewerNo}, {u"CFLSH0"_s, number}});
        }
        tx.Commit(u"Commit"_sql);
        return true;
    } catch (const DbError&) {
        // Rolled back as the block was left.
        return false;
    }
}

// True means the dialog was shown, not that anything was sent back. emptyFocus serves twice: it
// gets the focus when the list is empty, and its window becomes the dialog's parent.
bool OfferSendBack(const QString& list, QWidget* emptyFocus)
{
    if (list.trimmed().isEmpty()) {
        ShowMsg(u"请选择需退回的处方"_s);
        if (emptyFocus)
            emptyFocus->setFocus();
        return false;
    }
    TFrmYF_CFTHJM dialog(emptyFocus ? emptyFocus->window() : nullptr);
    dialog.EdtCFLSH->setText(list);
    dialog.ShowModal();
    return true;
}

// Opens no transaction, so the three updates stand or fall together only inside one held by the
// caller. The state is not checked beforehand: a reviewed prescription goes to 'M' as well.
void WriteSendBack(const QString& prescriptionNo, const QString& code, const QString& remark)
{
    const QVariantMap values {{u"THBZ00"_s, code}, {u"THYY00"_s, remark}, {u"CFLSH0"_s, prescriptionNo}};
    ExecSQLOnNewQuery(
        u"UPDATE YF_MZCF00 SET SHBZ00='M',THBZ00=:THBZ00,THYY00=:THYY00 WHERE  CFLSH0=:CFLSH0 "_sql, values);
    ExecSQLOnNewQuery(u"UPDATE YS_CFXXB0 SET THBZ00=:THBZ00,THYY00=:THYY00 WHERE  CFLSH0=:CFLSH0 "_sql, values);
    ExecSQLOnNewQuery(u"UPDATE YF_CFDL00 SET THBZ00=:THBZ00 WHERE  CFLSH0=:CFLSH0 "_sql,
        {{u"THBZ00"_s, code}, {u"CFLSH0"_s, prescriptionNo}});
}

void SetUpLineFlagColumn(TDataGrid* grid)
{
    TGridColumn* column = grid ? grid->ColumnByField(u"THBZ00"_s) : nullptr;
    if (!column)
        return;
    column->PickList = lineFlagTexts;
    column->KeyList = lineFlagCodes;
    column->PickListOnly = true;
    // Only the flag is ever edited in the line grid: what else is typed there would be shown, never saved.
    for (TGridColumn* other : grid->Columns())
        other->ReadOnly = other != column;
}

// Nothing open or no lines counts as saved. Without cached updates the Post below does the writing
// itself, which is why it already runs inside the transaction.
bool SaveLineFlags(Query* lines)
{
    if (!lines || !lines->Active() || lines->IsEmpty())
        return true;
    try {
        Transaction tx;
        lines->Post();
        if (lines->CachedUpdates())
            lines->ApplyUpdates();
        tx.Commit(u"Commit"_sql);
        // Saved only once committed: a failed commit leaves the flags to be applied again.
        if (lines->CachedUpdates())
            lines->CommitUpdates();
        return true;
    } catch (const DbError&) {
        if (lines->CachedUpdates())
            lines->CancelUpdates();
        ShowError(u"修改标志时出错."_s);
        return false;
    }
}

// The result says only that there was something to screen, not what was found. A reported colour
// just repaints the grid, its number and value being ignored.
bool ScreenChosenPrescriptions(const QString& list, TDataGrid* grid)
{
    if (list.isEmpty())
        return false;
    ScreenPrescriptions(SplitPrescriptionList(list), [grid](const QString&, int) { grid->viewport()->update(); });
    return true;
}

namespace {

// The laboratory results of a visit: kind "0" a registration number, "1" an inpatient number.
void ShowVisitLisResults(const QString& visitNo, const QString& kind)
{
    std::array<QString, 11> texts;
    texts[1] = u"0"_s;
    texts[2] = QString::number(CurOperatorNo);
    texts[8] = visitNo;
    texts[9] = kind;
    ShowLisResults(0, texts, false);
}

// The electronic application form at the address, over the parent's window until closed.
void ShowApplicationFormPage(const QString& url, QWidget* parent)
{
    TfrmCommonHTMLZSY viewer(parent ? parent->window() : nullptr);
    viewer.setWindowTitle(u"电子申请单"_s);
    if (!viewer.Navigate(url)) {
        ShowMsg(u"电子申请单信息未配置正确"_s);
        return;
    }
    viewer.ShowModal();
}

} // namespace

void ShowRegistrationLisResults(const QString& registrationNo)
{
    ShowVisitLisResults(registrationNo, u"0"_s);
}

void ShowPatientRecords(Query* list, const QString& medicalInfo)
{
    if (!list || !list->Active() || list->IsEmpty())
        return;
    const QString patient = list->FieldByName(u"BRID00"_s).AsString().trimmed();
    if (medicalInfo != u"K"_s) {
        ShowTreatmentRecordsOf(patient);
        return;
    }
    bool number = false;
    const double id = patient.toDouble(&number);
    ShowPatientRecordViewer(list, QString(), number ? id : -1, 0);
}

void ShowTreatmentRecordsOf(const QString& patientId)
{
    const QString address = GetSysParam(u"SQSF_ZLJLDZ"_s, u"N"_s).trimmed();
    const QString viewer = GetDelimitedItem(GetSysParam(u"YJ_Medicalinfo"_s, u"N|0"_s), u"|"_s, 2, u"0"_s);
    if (address == u"N"_s && viewer != u"4"_s) {
        ShowMsg(u"诊疗记录信息未配置正确"_s);
        return;
    }
    if (viewer == u"4"_s) {
        ShowPatientRecordViewer(nullptr, QString(), patientId.toDouble(), 0);
        return;
    }
    // Only a web address is ever opened: a configured file or program is not run.
    if (GetDelimitedItem(GetSysParam(u"YF_ZYBYSFSXZLJL"_s, u"Y,0"_s), u","_s, 2, u"0"_s) != u"1"_s) {
        // The number is put straight behind the address: one ending in "id=" with patient 123
        // gives "id=123".
        if (!OpenUrlWithDefaultHandler(address + UrlValue(patientId)))
            ShowMsg(u"诊疗记录信息未配置正确"_s);
        return;
    }
    const QString url = address + u"?patient_index_id="_s + UrlValue(patientId) + u"&patient_index_type=id&staff="_s
        + UrlValue(CurOperatorCode) + u"&dept="_s + QString::number(CurDeptNo) + u"&sys=his"_s;
    if (!IsWebUrl(url)) {
        ShowMsg(u"诊疗记录信息未配置正确"_s);
        return;
    }
    OpenUrlInHostBrowser(url, QString());
}

// A row with MZZYBZ "1" is shown as an inpatient's only when the list also has the YZMXID column;
// without it, and for a value other than "0", nothing opens and no message is shown.
void ShowApplicationForm(Query* list, QWidget* parent)
{
    if (!list || !list->Active() || list->IsEmpty())
        return;
    if (list->FieldByName(u"MZZYBZ"_s).AsString() == u"1"_s && list->FieldIndex(u"YZMXID"_s) >= 0) {
        ShowInpatientApplicationForm(
            list->FieldByName(u"YZMXID"_s).AsString(), list->FieldByName(u"ZYGHID"_s).AsString(), parent);
        return;
    }
    if (list->FieldByName(u"MZZYBZ"_s).AsString() != u"0"_s)
        return;
    const QString department = list->FieldByName(u"KDKSBH"_s).AsString();
    const QString registration = UrlValue(list->FieldByName(u"ZYHGHH"_s).AsString());
    const QString patient = UrlValue(list->FieldByName(u"BRID00"_s).AsString());
    QString url;
    // Parameters are appended without a separator, so the configured address must itself end in
    // "?" or "&". Departments listed under KDKSWJZKS use the other address and also send the
    // patient number.
    if (!ListHoldsItem(GetDictValue(applicationFormDictionary, u"KDKSWJZKS"_s, QString()), department))
        url = GetDictValue(applicationFormDictionary, u"MZDZSQD_URL"_s, QString()).trimmed()
            + u"module=outpord&action=ExamOrder&method=getExamOpenXmlMain&registerSN="_s + registration + u"&isTPL=Y"_s;
    else
        url = GetDictValue(applicationFormDictionary, u"JZDZSQD_URL"_s, QString()).trimmed()
            + u"module=outpord&action=ExamOrder&method=getExamOpenXmlMain&pid="_s + patient + u"&registerSN="_s
            + registration + u"&isTPL=Y"_s;
    ShowApplicationFormPage(url, parent);
}

// The setting is "N", "K", or an address and a mode parted by "|". "K" and mode "4" open the
// viewer. Modes "1" to "3" send the full query, any other just the address with the patient number
// behind it; a setting without "|" counts as mode "0".
void ShowInpatientTreatmentRecords(const QString& patientId, const QString& stayId)
{
    const QString setting = GetSysParam(u"YJ_Medicalinfo"_s, u"N"_s);
    if (setting == u"N"_s) {
        ShowMsg(u"诊疗记录信息未配置正确"_s);
        return;
    }
    bool number = false;
    const double patient = patientId.trimmed().toDouble(&number);
    if (setting == u"K"_s) {
        ShowPatientRecordViewer(nullptr, u"1"_s, number ? patient : -1, stayId.toDouble());
        return;
    }
    const QString address = GetDelimitedItem(setting, u"|"_s, 1, u"1"_s);
    const QString mode = GetDelimitedItem(setting, u"|"_s, 2, u"0"_s);
    if (mode == u"4"_s) {
        ShowPatientRecordViewer(nullptr, u"1"_s, number ? patient : -1, stayId.toDouble());
        return;
    }
    const QString withQuery = address + u"?patient_index_id="_s + UrlValue(patientId.trimmed())
        + u"&patient_index_type=id&staff="_s + UrlValue(CurOperatorCode) + u"&dept="_s + QString::number(CurDeptNo)
        + u"&sys=his"_s;
    const QString url
        = mode == u"1"_s || mode == u"2"_s || mode == u"3"_s ? withQuery : address + UrlValue(patientId.trimmed());
    // A configured file or program is never run.
    if (!IsWebUrl(url)) {
        ShowMsg(u"查看诊疗记录有误"_s);
        return;
    }
    if (mode == u"1"_s)
        OpenUrlInHostBrowser(url, QString());
    else if (mode == u"2"_s)
        OpenUrlInBrowserPage(url, u"360患者视图"_s);
    else if (!OpenUrlWithDefaultHandler(url))
        ShowMsg(u"查看诊疗记录有误"_s);
}

void ShowInpatientApplicationForm(const QString& orderLineId, const QString& stayId, QWidget* parent)
{
    const QString schema = GetDictValue(applicationFormDictionary, u"DZBL_SCHEMA"_s, u"DZBL"_s).trimmed();
    // The schema is one plain name: a dotted or quoted text would name another table.
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    // Checked because a schema name cannot be bound as a parameter and becomes part of the
    // statement, unlike the order line's number.
    if (!plain.match(schema).hasMatch()) {
        ShowMsg(u"电子申请单信息未配置正确"_s);
        return;
    }
    const Sql table = Sql::PlainName(schema) + u".BLJK_YZJKB0"_sql;
    const QString flow = QueryFirstValueByParam(
        u"select WBZID0 from "_sql + table + u" where YZMXID = :YZMXID"_sql, u"YZMXID"_s, orderLineId);
    const QString url = GetDictValue(applicationFormDictionary, u"ZYDZSQD_URL"_s, QString()).trimmed()
        + u"module=inpord&action=ExamApply&method=showExamReportOrApply&examApplyFlow="_s + UrlValue(flow) + u"&ipid="_s
        + UrlValue(stayId) + u"&unDisplay=Y"_s;
    ShowApplicationFormPage(url, parent);
}

void ShowInpatientLisResults(const QString& inpatientNo)
{
    ShowVisitLisResults(inpatientNo, u"1"_s);
}

// Ends quietly when the QR login returns false. Vendors other than "YWX" only have the signature
// picture fetched; for "YWX" a signature is requested once the grant is confirmed.
void ScanCertificateLogin()
{
    TgtCAManager* manager = TheCAManager();
    if (!manager->ShowQrLoginWindow())
        return;
    if (manager->VendorCode != u"YWX"_s) {
        manager->GetSignPicture();
        return;
    }
    const int user = manager->CurrentUser;
    // Order matters: the grant is asked for before GrantStep is read, and the index is checked
    // before the list is entered.
    if (manager->GetGrantResultByOpenId(user) && user >= 0 && user < CAUserList.size()
        && CAUserList.at(user).GrantStep == 0)
        manager->RequestSign(user);
}
