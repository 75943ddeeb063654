#pragma once
// The four entry points the ward dispensing forms print their slips through: each chooses, from the
// system parameters and the module's report settings, between a print template, the text port and
// nothing. A choice that prints nothing tells the user once.

#include <QString>

// The collection or return slip of one dispensing document (ReportSelector "1": the report road when
// the ward-slip report mode is "M").
void PrintWardRequisitionSlip(const QString& Key, const QString& WardName, const QString& Collector,
    const QString& Source, const QString& PatientId, const QString& OrderType, const QString& Mode, const QString& Kind,
    const QString& ReportSelector);
// The summary collection slip of a ward dispensing.
void PrintWardSummaryRequisition(const QString& Key, const QString& WardName, const QString& OrderType,
    const QString& Collector, const QString& Source, const QString& Mode, const QString& Kind);
// The per-patient injection detail; the text road asks "是否打印？" first.
void PrintPatientInjectionDetail(const QString& Key, const QString& WardName, const QString& Collector,
    const QString& Source, const QString& PatientId, const QString& Kind);
