#pragma once
// Ward and department slips laid out by print templates: the injection collection slip of a stock-out
// document, the custom injection slips per document and per patient, the oral medication cards, the
// custom collection slips, and the take-drug, deposit and borrowing slips.
// Each answers true when something was previewed or printed; when it answers false the user was told why
// (by the template run or by the slip itself).

#include <QString>

// Template "2" of system "2", previewed. Print style "11" gives two slips (the large infusions apart).
bool PrintInjectionCollectionSlip(const QString& CKDH00, const QString& Ignored, const QString& OrderType);

// Kind "1" return slips, otherwise collection slips; the templates are the items of YF_SFZDYZJDY
// (per document, per patient; "N" none).
bool PrintCustomInjectionSlips(
    const QString& Key, const QString& Source, const QString& OrderType, const QString& Mode, const QString& Kind);

// One card per patient from the request reviewed last. Selector "2": Keys is a ward; otherwise KeyKind "1":
// Keys is a list of request numbers (YPQLPC), else a document number. Selector "1" marks a reprint.
// LineKind "0" long-term lines (AsNeeded "0" without, otherwise only the "qn" ones), "1" temporary lines.
bool PrintOralMedicationCards(const QString& Keys, const QString& Ignored1, const QString& Ignored2,
    const QString& Selector, const QString& PatientId, const QString& LineKind, const QString& TemplateId,
    const QString& Mode, const QString& AsNeeded, const QString& KeyKind);

// A page set per patient, doctor, drug class and extraction date, after the title page of
// YF_KFLYDBTMBID. Source "2" selects by ward (Key its department number); Source "3" prints oral slips.
bool PrintCustomCollectionSlips(const QString& Key, const QString& WardName, const QString& Collector,
    const QString& Source, const QString& PatientId, const QString& DrugForm, const QString& TemplateId,
    const QString& Mode, const QString& Kind);

// Department documents of YF_KSJY00 and YF_YPCKD0 by template. The take-drug slip prints only when entry 3
// of YF_ZDYBBDYID names a template; Source '0' previews the borrowing slip as a reprint.
bool PrintWardTakeDrugSlip(const QString& JYDH00);
bool PrintDeptDepositSlip(const QString& JYDH00);
bool PrintBorrowSlipByTemplate(const QString& CKDH00, QChar Source);
