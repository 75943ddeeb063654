#include "uWardSlipDispatch.h"

#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uWardTemplateSlips.h"
#include "uWardTextSlips.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

namespace {

// The report-library road of the ward slips was withdrawn; its setting values stay valid.
void TellReportRoadWithdrawn(const QString& slip, const QString& parameter)
{
    ShowMsg(slip + u"没有打印：报表打印方式已经拿掉，请修改系统参数"_s + parameter + u"！"_s);
}

QString CollectionTemplate()
{
    return GetSysParam(u"YF_SFZYDRDY"_s, u"N"_s);
}

} // namespace

void PrintWardRequisitionSlip(const QString& Key, const QString& WardName, const QString& Collector,
    const QString& Source, const QString& PatientId, const QString& OrderType, const QString& Mode, const QString& Kind,
    const QString& ReportSelector)
{
    Q_UNUSED(OrderType);
    if (CollectListPrintFlag1 == u"Y"_s || (CollectListPrintFlag1 == u"M"_s && ReportSelector == u"1"_s)) {
        TellReportRoadWithdrawn(u"领药单"_s, u"YF_LYDSFFR3DY"_s);
        return;
    }
    const QString templateId = CollectionTemplate();
    if (templateId != u"N"_s) {
        PrintCustomCollectionSlips(Key, WardName, Collector, Source, PatientId, u"1"_s, templateId, Mode, Kind);
        return;
    }
    if (GetSysParam(u"YF_BQLYDSFFR3DY"_s, u"N"_s) == u"Y"_s)
        TellReportRoadWithdrawn(u"领药单"_s, u"YF_BQLYDSFFR3DY"_s);
    else
        ShowMsg(u"领药单没有打印：系统参数YF_SFZYDRDY没有设置领药单的打印模板！"_s);
}

void PrintWardSummaryRequisition(const QString& Key, const QString& WardName, const QString& OrderType,
    const QString& Collector, const QString& Source, const QString& Mode, const QString& Kind)
{
    if (GetSysParam(u"YF_ZJLYDDYSFDYHZ"_s, u"Y"_s) == u"N"_s) {
        PrintWardRequisitionSlip(Key, WardName, Collector, u"0"_s, {}, OrderType, Mode, Kind, u"1"_s);
        return;
    }
    if (CollectListPrintFlag3 == u"Y"_s) {
        TellReportRoadWithdrawn(u"汇总领药单"_s, u"YF_LYDSFFR3DY"_s);
        return;
    }
    const QString templateId = CollectionTemplate();
    const QString injection = GetSysParam(u"YF_SFZDYZJDY"_s, u"N"_s);
    if (templateId != u"N"_s && injection == u"N"_s) {
        PrintCustomCollectionSlips(Key, WardName, Collector, Source, {}, u"0"_s, templateId, Mode, Kind);
        return;
    }
    if (injection != u"N"_s && injection != u"M"_s) {
        PrintCustomInjectionSlips(Key, Source, OrderType, Mode, Kind);
        return;
    }
    ShowMsg(injection == u"M"_s ? u"汇总领药单没有打印：系统参数YF_SFZDYZJDY为“M”，不打印汇总领药单！"_s
                                : u"汇总领药单没有打印：系统参数YF_SFZYDRDY和YF_SFZDYZJDY没有设置打印模板！"_s);
}

void PrintPatientInjectionDetail(const QString& Key, const QString& WardName, const QString& Collector,
    const QString& Source, const QString& PatientId, const QString& Kind)
{
    if (CollectListPrintFlag1 == u"Y"_s) {
        TellReportRoadWithdrawn(u"针剂明细单"_s, u"YF_LYDSFFR3DY"_s);
        return;
    }
    const QString templateId = CollectionTemplate();
    if (templateId != u"N"_s) {
        PrintCustomCollectionSlips(Key, WardName, Collector, Source, PatientId, u"0"_s, templateId, u"1"_s, Kind);
        return;
    }
    if (AskConfirm(u"是否打印？"_s, u"询问"_s))
        PrintPatientInjectionDetailText(Key, WardName, Collector, Source, PatientId);
}
