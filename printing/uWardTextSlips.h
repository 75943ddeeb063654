#pragma once
// Ward slips on the text printer port: the collection (or return) slip of ward drug requests, the
// per-patient injection detail and the list of patients a dispensing run could not serve.

#include <QString>

// The collection slip of a document (Source "2": of a ward, Key its department number). It always goes
// to the port file, whatever the terminal setting. SummaryFilter "0"/"1" keeps lines of that HZBZ00.
// A feed count YF_KFDBRJKHS that is not a whole number stops the slip before anything is printed.
void PrintWardRequisitionSlipLayout2(const QString& Key, const QString& WardName, const QString& Collector,
    const QString& Source, const QString& PatientId, const QString& OrderType, const QString& SummaryFilter);

// The injection detail, one section per patient; Source "0" selects by ward (Key its department number).
// Follows the workstation's terminal setting.
void PrintPatientInjectionDetailText(const QString& Key, const QString& WardName, const QString& Collector,
    const QString& Source, const QString& PatientId);

// The patients of PatientList (entries separated by ","), two to a line, under the ward's title.
void PrintUndispensedPatients(const QString& PatientList, const QString& WardName);
