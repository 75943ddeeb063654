/*
 * Opens numbered reports in two external print libraries and chooses, for the ward dispensing
 * detail, between such a report and the template cards. The thin wrappers join their arguments
 * with "|" in the order each report expects and hand them to ShowFR3Report, which finds the
 * library, looks up its entry point and calls it. The wrappers return nothing, so a failure
 * reaches the user only as a message and is otherwise found in the log. One flag, shared by all
 * reports, keeps a series of failures from raising a message each.
 */
#include "uYFPubFunction.h"

#include "ReportPrint.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uOutsideLibrary.h"
#include "uWardTemplateSlips.h"
#include "ufrmMessage.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString kPharmacyLibrary = u"DLL_YF_PRNT.dll"_s;
const QString kDispensingLibrary = u"DLL_MZPY_PRNT.dll"_s;

// Plain state without locking, shared by both libraries and the withdrawn reports.
bool reportNoticeShown = false;
// Stays empty until a printer is registered; while empty, the cards are printed by
// PrintOralMedicationCards.
TOralMedicationCardPrinter oralCardPrinter;

// The log says what was not printed every time; the user hears it once per step.
void ReportNotPrinted(const QString& logText, const QString& userText)
{
    WriteLog(u"报表没有打印："_s + logText);
    if (reportNoticeShown)
        return;
    // Set before the warning is shown, so a further failure while the message is being handled
    // does not raise another one.
    reportNoticeShown = true;
    // The zero timer fires when the event loop next runs. Three reports failing in one
    // uninterrupted run of code thus give three log entries and one warning. Without an
    // application object there is no timer, and the flag stays set until ResetReportNoticeShown.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { reportNoticeShown = false; });
    ShowWarning(userText);
}

// Each stage that can fail (file, loading, entry point, the call itself) returns false with its
// own log text. Only a nonzero answer from the library counts as success.
bool ShowFR3Report(const QString& library, quint8 reportNo, const QString& params)
{
    const QString what = library + u" 报表"_s + QString::number(reportNo) + u" ["_s + params + u"]"_s;
    TOutsideLibrary lib(library);
    // Checked before loading so that a missing file gets its own message and falls under the
    // once-per-step notice.
    if (!lib.FileExists()) {
        ReportNotPrinted(
            what + u"：找不到文件"_s + lib.Path(), u"缺少文件"_s + library + u",报表没有打印,请与系统管理员联系."_s);
        return false;
    }
    try {
        // A load failure does not go through that notice: it is shown with its detail every time,
        // whatever the flag says.
        lib.Load(u"缺少文件"_s + library, u"无法载入文件"_s + library);
    } catch (const OutsideLibraryError& e) {
        WriteLog(u"报表没有打印："_s + what + u"："_s + e.Detail());
        ShowErrorDetail(e.Message(), e.Detail());
        return false;
    }
    TShowFR3PrintModalForm show = nullptr;
    try {
        show = lib.Function<TShowFR3PrintModalForm>("ShowFR3PrintModalForm");
    } catch (const OutsideLibraryError& e) {
        ReportNotPrinted(
            what + u"："_s + e.Detail(), library + u"中找不到ShowFR3PrintModalForm,报表没有打印,请与系统管理员联系."_s);
        return false;
    }
    // Held in a named variable because the library receives a pointer into it, which has to stay
    // valid for the whole call.
    const QByteArray text = params.toUtf8();
    // Without a host context the library receives 0.
    const intptr_t hostValue = HostContext ? HostContext->ReportDllContext : 0;
    // Empty parameters are passed as a null pointer, not as an empty string. This can only arise
    // for a report given a bare value, since joining two or more fields leaves at least one "|".
    const bool result = show(reinterpret_cast<intptr_t>(QCoreApplication::instance()), ModuleDbSession(), hostValue,
                            reportNo, params.isEmpty() ? nullptr : text.constData())
        != 0;
    // A refusal by the library is logged but raises no message here.
    if (!result)
        WriteLog(what + u"：打印库回答失败"_s);
    return result;
}

// Fields count by position, so an empty one keeps its place: "V", "8", "" and "x" become "V|8||x".
// Nothing is escaped, and a "|" inside a value acts as a further separator.
QString Join(std::initializer_list<QString> fields)
{
    return QStringList(fields).join(u'|');
}

void Withdrawn(const QString& name)
{
    ReportNotPrinted(name + u"：该报表打印已停用"_s, u"该报表打印方式已停用,报表没有打印!"_s);
}

} // namespace

// Makes the next failure visible at once, without waiting for the event loop.
void ResetReportNoticeShown()
{
    reportNoticeShown = false;
}

bool ShowPharmacyFR3Report(quint8 reportNo, const QString& params)
{
    return ShowFR3Report(kPharmacyLibrary, reportNo, params);
}

bool ShowDispensingFR3Report(quint8 reportNo, const QString& params)
{
    return ShowFR3Report(kDispensingLibrary, reportNo, params);
}

// Outpatient-dispensing library

void PrintOutpatientPrescriptionReport(const QString& Mode, const QString& CFLSH0, const QString& Mark,
    const QString& P4, const QString& P5, const QString& P6)
{
    // The report's field order differs from the argument order, and its fourth field is left
    // blank: V, 8, M, a, b, c go out as "V|8|b||M|a|c".
    ShowDispensingFR3Report(1, Join({Mode, CFLSH0, P5, QString(), Mark, P4, P6}));
}

void PrintPrescriptionLabelSheetReport(const QString& Mode, const QString& CFLSH0)
{
    ShowDispensingFR3Report(3, Join({Mode, CFLSH0}));
}

void PrintDispensingLabelReport(const QString& Mode, const QString& CFLSH0)
{
    ShowDispensingFR3Report(4, Join({Mode, CFLSH0}));
}

void PrintReturnDetailReport(const QString& Mode, const QString& CFLSH0)
{
    ShowDispensingFR3Report(6, Join({Mode, CFLSH0}));
}

void PrintBgjLabelReport(const QString& Mode, const QString& CFLSH0)
{
    ShowDispensingFR3Report(8, Join({Mode, CFLSH0}));
}

void PrintDeptCollectionDispensingReport(
    const QString& Mode, const QString& P2, const QString& P3, const QString& Flag, const QString& P5)
{
    ShowDispensingFR3Report(10, Join({Mode, P2, P3, Flag, P5}));
}

void PrintDecoctionQrLabelReport(const QString& Mode, const QString& CFLSH0, const QString& P3, const QString& Kind)
{
    ShowDispensingFR3Report(11, Join({Mode, CFLSH0, P3, Kind}));
}

void PrintExternalPrescriptionReport(const QString& Mode, const QString& LSH000)
{
    ShowDispensingFR3Report(12, Join({Mode, LSH000}));
}

void PrintExternalPrescriptionLabelReport(const QString& Mode, const QString& LSH000)
{
    // The third field comes from the workstation settings, not from the caller.
    ShowDispensingFR3Report(13, Join({Mode, LSH000, SysLocParam.Print_LSHBQ}));
}

void PrintReturnCancelReport(const QString& Mode, const QString& CFLSH0)
{
    ShowDispensingFR3Report(14, Join({Mode, CFLSH0}));
}

// Pharmacy library

void PrintPrescriptionSummaryReport(const QString& A, const QString& B, const QString& C)
{
    // The mode is fixed at "V" here; callers cannot choose it.
    ShowPharmacyFR3Report(0, Join({u"V"_s, A, B, C}));
}

void PrintDecoctionVoucherReport(const QString& YJDJH0, const QString& Mode, const QString& P3)
{
    // The key comes before the mode here, the reverse of the outpatient reports above. The
    // pharmacy reports use both orders, so check each one before adding a field.
    ShowPharmacyFR3Report(4, Join({YJDJH0, Mode, P3}));
}

namespace {

// The keys of a list ("a,b" or "'a','b'") as one comma-separated value for a bound array.
QString KeyList(const QString& keys)
{
    // Turns "'a', 'b',," into "a,b". Blank items must go because the queries may cast the list to
    // numeric[], and an empty element would make that cast fail.
    QStringList items;
    for (QString item : keys.split(u',')) {
        item = item.trimmed();
        item.remove(u'\'');
        if (!item.isEmpty())
            items << item;
    }
    return items.join(u',');
}

// A row of the lines of the keys, read on the general query; false when none (or the read failed).
bool KeysHaveRow(
    const QString& keyKind, const QString& keys, const Sql& byLines, const Sql& bySheets, const Sql& bySheet)
{
    // This is the shared general query: each call replaces whatever an earlier read left in it.
    Query* query = DLLDM->qryGeneral;
    if (keyKind == u"1"_s)
        ReopenQuery(query, byLines, {{u"KEYS"_s, KeyList(keys)}});
    else if (keyKind == u"2"_s)
        ReopenQuery(query, bySheets, {{u"KEYS"_s, KeyList(keys)}});
    else
        ReopenQuery(query, bySheet, {{u"CKDH00"_s, keys}});
    // A failed read looks the same as no rows, so the caller skips that group of cards.
    return query->Active() && !query->IsEmpty();
}

} // namespace

// Two system parameters can divert this slip from library report 6 to the template cards. One row
// of the selection is then read to see whether the diversion applies; if it doesn't, or nothing
// can be read, the library report is used.
void PrintWardDispensingDetailReport(const QString& KeyKind, const QString& Layout, const QString& Keys,
    const QString& Mode, const QString& Flag, const QString& Extra, const QString& SortValue)
{
    // The cards take "0" for mode "V" and "1" for any other mode.
    const QString modeFlag = Mode == u"V"_s ? u"0"_s : u"1"_s;
    // Serves both as a switch and as a value: anything but "N" turns rule A on and is also the
    // template id given to the cards.
    const QString customTemplate = GetSysParam(u"YF_SFZDYKFYK"_s, u"N"_s);
    const bool ruleA = customTemplate != u"N"_s;
    // Template number, then department list: "3|12,15" gives template 3 for departments 12 and 15.
    // A first part that is not a number counts as 0, which turns the split and rule B off.
    const QStringList oralFields = GetSysParam(u"YF_KFFYQNSFDDDY"_s, u"0"_s).split(u'|');
    bool countOk = false;
    const int oralTemplate = oralFields.value(0).trimmed().toInt(&countOk);
    const int oralSplit = countOk ? oralTemplate : 0;
    // The department list is compared item by item: department 1 is not in "12".
    bool ruleB = false;
    // A missing second part yields no matching department, so rule B stays off.
    if (oralSplit > 0) {
        const QString dept = QString::number(CurDeptNo);
        for (const QString& item : oralFields.value(1).split(u','))
            ruleB = ruleB || item.trimmed() == dept;
    }

    // A working copy: quotes are stripped from it for kind "0", while the library report further
    // down still gets Keys as the caller passed it.
    QString keys = Keys;
    bool custom = false;
    if (ruleA || ruleB) {
        if (KeyKind == u"0"_s)
            keys.remove(u'\'');
        // Only one row is read, and it decides for all keys of the list. Its fields are copied out
        // before KeysHaveRow reopens the same query.
        Query* probe = DLLDM->qryGeneral;
        if (KeyKind == u"1"_s)
            ReopenQuery(probe,
                u"select * from VW_YF_ZYBYDYMX where YPQLPC = any(string_to_array(:KEYS, ',')::numeric[]) limit 1"_sql,
                {{u"KEYS"_s, KeyList(keys)}});
        else if (KeyKind == u"2"_s)
            ReopenQuery(probe,
                u"select * from VW_YF_ZYBYDYMX where CKDH00 = any(string_to_array(:KEYS, ',')) limit 1"_sql,
                {{u"KEYS"_s, KeyList(keys)}});
        else
            ReopenQuery(
                probe, u"select * from VW_YF_ZYBYDYMX where  CKDH00=:CKDH00 limit 1 "_sql, {{u"CKDH00"_s, keys}});
        if (probe->Active() && !probe->IsEmpty()) {
            const QString condition = probe->FieldByName(u"BYTJMC"_s).AsString();
            const bool discharge = condition.contains(u"出院带药"_s);
            const QString drugClass = probe->FieldByName(u"YPDLBH"_s).AsString();
            const QString usage = probe->FieldByName(u"YFLBID"_s).AsString();
            const QString narcotic = probe->FieldByName(u"MJBZ00"_s).AsString();
            // Rule A needs a class other than 2, usage "0", a narcotic flag of neither 1 nor 2 and
            // no discharge medication. Rule B asks only for the last. A class 2 row can therefore
            // still go to the cards through rule B.
            custom = (ruleA && drugClass != u"2"_s && usage == u"0"_s && narcotic != u"1"_s && narcotic != u"2"_s
                         && !discharge)
                || (ruleB && !discharge);
        }
    }
    if (!custom) {
        ShowPharmacyFR3Report(6, Join({KeyKind, Layout, Keys, Mode, Flag, Extra, SortValue}));
        return;
    }

    // Both routes take the same ten arguments in the same order. The blanks are the two ignored
    // ones and the patient, so a run is not limited to one patient.
    auto printCards = [&](const QString& lineKind, const QString& templateId, const QString& asNeeded) {
        if (!oralCardPrinter) {
            PrintOralMedicationCards(keys, {}, {}, Flag, {}, lineKind, templateId, modeFlag, asNeeded, KeyKind);
            return;
        }
        oralCardPrinter(keys, {}, {}, Flag, {}, lineKind, templateId, modeFlag, asNeeded, KeyKind);
    };
    // Without a split a single run covers the whole selection, with the line kind left empty.
    if (oralSplit <= 0) {
        printCards({}, customTemplate, {});
        return;
    }
    // With a split there are up to three runs, each started only if its group has a row: long-term
    // lines without "qn", long-term "qn" lines, then temporary lines. A selection holding only
    // temporary lines prints just the third.
    if (KeysHaveRow(KeyKind, keys,
            u"select YPMC00, PCMC00 from vw_yf_kfykzdyst_dsql where  YPQLPC = any(string_to_array(:KEYS, ',')::numeric[])  and CLBZ00 = '0'  and PCMC00<>'qn'"_sql,
            u"select YPMC00, PCMC00 from vw_yf_kfykzdyst_dsql where  CKDH00 = any(string_to_array(:KEYS, ','))  and CLBZ00 = '0'  and PCMC00<>'qn'"_sql,
            u"select YPMC00, PCMC00 from vw_yf_kfykzdyst_dsql where  CKDH00=:CKDH00  and CLBZ00 = '0'  and PCMC00<>'qn'"_sql))
        printCards(u"0"_s, customTemplate, u"0"_s);
    // A null PCMC00 satisfies neither this test nor the one above, so such a line does not start a
    // run by itself.
    if (KeysHaveRow(KeyKind, keys,
            u"select YPMC00, PCMC00 from vw_yf_kfykzdyst_dsql where  YPQLPC = any(string_to_array(:KEYS, ',')::numeric[])   and CLBZ00 = '0'  and PCMC00 = 'qn'"_sql,
            u"select YPMC00, PCMC00 from vw_yf_kfykzdyst_dsql where  CKDH00 = any(string_to_array(:KEYS, ','))   and CLBZ00 = '0'  and PCMC00 = 'qn'"_sql,
            u"select YPMC00, PCMC00 from vw_yf_kfykzdyst_dsql where  CKDH00=:CKDH00   and CLBZ00 = '0'  and PCMC00 = 'qn'"_sql))
        printCards(u"0"_s, customTemplate, u"1"_s);
    // Temporary lines use the template number from the split parameter, whereas the two long-term
    // runs use the one from rule A's parameter.
    if (KeysHaveRow(KeyKind, keys,
            u"select YPMC00, PCMC00 from vw_yf_kfykzdyst_dsql where  YPQLPC = any(string_to_array(:KEYS, ',')::numeric[]) and CLBZ00 = '1' "_sql,
            u"select YPMC00, PCMC00 from vw_yf_kfykzdyst_dsql where  CKDH00 = any(string_to_array(:KEYS, ',')) and CLBZ00 = '1' "_sql,
            u"select YPMC00, PCMC00 from vw_yf_kfykzdyst_dsql where  CKDH00=:CKDH00 and CLBZ00 = '1' "_sql))
        printCards(u"1"_s, QString::number(oralSplit), {});
}

void PrintWardDispensingSummaryReport(
    const QString& KeyKind, const QString& Layout, const QString& Keys, const QString& Mode, const QString& SortAndFlag)
{
    // SortAndFlag travels as one field, so a caller combining several values must supply the
    // separators itself.
    ShowPharmacyFR3Report(7, Join({KeyKind, Layout, Keys, Mode, SortAndFlag}));
}

void PrintWardReturnDetailReport(const QString& Key, const QString& Mode, const QString& Kind, const QString& DateFrom,
    const QString& DateTo, const QString& OperatorName)
{
    ShowPharmacyFR3Report(8, Join({Key, Mode, Kind, DateFrom, DateTo, OperatorName}));
}

void PrintWardReturnSummaryReport(const QString& Key, const QString& Mode, const QString& Kind, const QString& Extra)
{
    ShowPharmacyFR3Report(9, Join({Key, Mode, Kind, Extra}));
}

void PrintDecoctionRegisterReport(const QString& Mode, const QString& Params)
{
    ShowPharmacyFR3Report(10, Join({Mode, Params}));
}

void PrintInpatientDeliveryRegisterReport(const QString& Mode, const QString& Params)
{
    ShowPharmacyFR3Report(11, Join({Mode, Params}));
}

void PrintDispensingSerialLabelReport(const QString& CKDH00, const QString& Mode, const QString& Extra)
{
    ShowPharmacyFR3Report(12, Join({CKDH00, Mode, Extra}));
}

void PrintDecoctionDeliveryLabelReport(const QString& Mode, const QString& Params, const QString& Extra)
{
    ShowPharmacyFR3Report(13, Join({Mode, Params, Extra}));
}

void PrintWardDrugLabelAltReport(const QString& CKDH00, const QString& Mode, const QString& Kind, const QString& Flag)
{
    ShowPharmacyFR3Report(14, Join({CKDH00, Mode, Kind, Flag}));
}

void PrintStockOutReport(const QString& CKDH00, const QString& Mode, const QString& OperatorName)
{
    ShowPharmacyFR3Report(15, Join({CKDH00, Mode, OperatorName}));
}

void PrintWardDrugLabelReport(const QString& CKDH00, const QString& Mode, const QString& Kind, const QString& Flag)
{
    ShowPharmacyFR3Report(16, Join({CKDH00, Mode, Kind, Flag}));
}

void PrintDecoctionLabelReport(
    const QString& Key, const QString& Mode, const QString& Kind, const QString& Flag, const QString& Barcode)
{
    ShowPharmacyFR3Report(17, Join({Key, Mode, Kind, Flag, Barcode}));
}

void PrintBorrowReturnSummaryReport(
    const QString& Flag, const QString& Mode, const QString& DeptNo, const QString& Kind)
{
    ShowPharmacyFR3Report(18, Join({Flag, Mode, DeptNo, Kind}));
}

void PrintDecoctionDeliverySheetReport(const QString& Mode)
{
    // The only report here given a bare value instead of a joined list, so an empty Mode reaches
    // the library as a null pointer.
    ShowPharmacyFR3Report(19, Mode);
}

void PrintWardQrLabelReport(const QString& CKDH00, const QString& Mode)
{
    ShowPharmacyFR3Report(20, Join({CKDH00, Mode}));
}

void PrintStockCountReport(
    const QString& Mode, const QString& YPPDPC, const QString& P3, const QString& P4, const QString& P5)
{
    ShowPharmacyFR3Report(22, Join({Mode, YPPDPC, P3, P4, P5}));
}

void PrintStockInReport(const QString& DocNo, const QString& Extra)
{
    // The mode is the global PrintMode, not an argument, so it has to be set before the call.
    ShowPharmacyFR3Report(24, Join({PrintMode, DocNo, Extra}));
}

void PrintDeptCollectionSlipReport(const QString& Mode, const QString& LYDH00)
{
    ShowPharmacyFR3Report(25, Join({Mode, LYDH00}));
}

void PrintPrescriptionOriginalReport(const QString& CFLSH0, const QString& Mode)
{
    ShowPharmacyFR3Report(26, Join({CFLSH0, Mode}));
}

void PrintPharmacyDeliveryLabelReport(const QString& CKDH00, const QString& Mode, const QString& Kind)
{
    ShowPharmacyFR3Report(27, Join({CKDH00, Mode, Kind}));
}

void PrintDispensingBarcodeReport(const QString& CKDH00, const QString& Mode, const QString& P3)
{
    ShowPharmacyFR3Report(29, Join({CKDH00, Mode, P3}));
}

void PrintDecoctionSummaryLabelReport(const QString& Mode, const QString& Ids)
{
    ShowPharmacyFR3Report(31, Join({Mode, Ids}));
}

// Withdrawn

void PrintWardRequisitionFR3(const QString&, const QString&, const QString&)
{
    // The withdrawn functions keep their signatures so that callers still build, but ignore their
    // arguments. Each logs its name and shares the once-per-step notice.
    Withdrawn(u"PrintWardRequisitionFR3"_s);
}

void PrintWardDispensingFR3(const QString&, const QString&, const QString&, const QString&, const QString&)
{
    Withdrawn(u"PrintWardDispensingFR3"_s);
}

void PrintWardSummaryFR3(const QString&, bool)
{
    Withdrawn(u"PrintWardSummaryFR3"_s);
}

void PrintOutpatientPrescriptionFR3(const QString&, QChar, QChar)
{
    Withdrawn(u"PrintOutpatientPrescriptionFR3"_s);
}

void PrintDecoctionSlipFR3()
{
    Withdrawn(u"PrintDecoctionSlipFR3"_s);
}

void PrintPrescriptionFR3(const QString&, QChar, QChar, const QString&, const QString&, int)
{
    Withdrawn(u"PrintPrescriptionFR3"_s);
}

void SetOralMedicationCardPrinter(TOralMedicationCardPrinter print)
{
    // Replaces any earlier printer. Registering an empty one brings back the built-in cards.
    oralCardPrinter = std::move(print);
}
