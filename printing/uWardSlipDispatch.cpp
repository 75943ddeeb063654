/*
 * Chooses which slip a ward dispensing prints, from the global report flags and the system
 * parameters, and hands the work to the template or text printers. A template setting of N means
 * that no template is chosen. The summary slip can be routed to the requisition slip, and the flag
 * tests of that one then apply to it as well.
 */
#include "uWardSlipDispatch.h"

#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uWardTemplateSlips.h"
#include "uWardTextSlips.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

namespace {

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
    // The withdrawn report road (also YF_BQLYDSFFR3DY "Y") and a site without a template print nothing, and
    // say nothing: a ward dispensing ends without a box.
    if (CollectListPrintFlag1 == u"Y"_s || (CollectListPrintFlag1 == u"M"_s && ReportSelector == u"1"_s))
        return;
    const QString templateId = CollectionTemplate();
    if (templateId != u"N"_s)
        PrintCustomCollectionSlips(Key, WardName, Collector, Source, PatientId, u"1"_s, templateId, Mode, Kind);
}

void PrintWardSummaryRequisition(const QString& Key, const QString& WardName, const QString& OrderType,
    const QString& Collector, const QString& Source, const QString& Mode, const QString& Kind)
{
    // With the parameter at N the summary goes out as a requisition slip. Source is passed as 0
    // whatever the caller gave, and selector 1 makes a CollectListPrintFlag1 of M print nothing.
    if (GetSysParam(u"YF_ZJLYDDYSFDYHZ"_s, u"Y"_s) == u"N"_s) {
        PrintWardRequisitionSlip(Key, WardName, Collector, u"0"_s, {}, OrderType, Mode, Kind, u"1"_s);
        return;
    }
    if (CollectListPrintFlag3 == u"Y"_s)
        return;
    const QString templateId = CollectionTemplate();
    const QString injection = GetSysParam(u"YF_SFZDYZJDY"_s, u"N"_s);
    // The collection template is used only while YF_SFZDYZJDY is N; any other value except M goes
    // to the custom injection slips. M prints nothing, and neither does N without a collection
    // template.
    if (templateId != u"N"_s && injection == u"N"_s) {
        PrintCustomCollectionSlips(Key, WardName, Collector, Source, {}, u"0"_s, templateId, Mode, Kind);
        return;
    }
    if (injection != u"N"_s && injection != u"M"_s)
        PrintCustomInjectionSlips(Key, Source, OrderType, Mode, Kind);
}

void PrintPatientInjectionDetail(const QString& Key, const QString& WardName, const QString& Collector,
    const QString& Source, const QString& PatientId, const QString& Kind)
{
    if (CollectListPrintFlag1 == u"Y"_s)
        return;
    const QString templateId = CollectionTemplate();
    if (templateId != u"N"_s) {
        // The mode is fixed at 1, as this function takes none from its caller.
        PrintCustomCollectionSlips(Key, WardName, Collector, Source, PatientId, u"0"_s, templateId, u"1"_s, Kind);
        return;
    }
    if (AskConfirm(u"是否打印？"_s, u"询问"_s))
        PrintPatientInjectionDetailText(Key, WardName, Collector, Source, PatientId);
}
