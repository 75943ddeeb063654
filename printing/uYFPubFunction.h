#pragma once
// Reports of the two report-file print libraries, one wrapper per report, and the links to the granule
// device, the decoction service and the laboratory viewer. A wrapper joins its fields with "|" in the
// report's order and hands them to its library's bridge; the caller never acts on the answer.

#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>

// Bridges: the library is loaded from the host folder for each call and freed after it

// The pharmacy print library DLL_YF_PRNT.dll.
bool ShowPharmacyFR3Report(quint8 reportNo, const QString& params);
// The outpatient-dispensing print library DLL_MZPY_PRNT.dll.
bool ShowDispensingFR3Report(quint8 reportNo, const QString& params);

// A missing library or export, or a report whose print was withdrawn, tells the user once per step (the
// notice comes back after the event loop has run) and writes the log every time.
void ResetReportNoticeShown();

// Reports of the outpatient-dispensing library
void PrintOutpatientPrescriptionReport(const QString& Mode, const QString& CFLSH0, const QString& Mark,
    const QString& P4, const QString& P5, const QString& P6); // 1
void PrintPrescriptionLabelSheetReport(const QString& Mode, const QString& CFLSH0); // 3
void PrintDispensingLabelReport(const QString& Mode, const QString& CFLSH0); // 4
void PrintReturnDetailReport(const QString& Mode, const QString& CFLSH0); // 6
void PrintBgjLabelReport(const QString& Mode, const QString& CFLSH0); // 8
void PrintDeptCollectionDispensingReport(
    const QString& Mode, const QString& P2, const QString& P3, const QString& Flag, const QString& P5); // 10
void PrintDecoctionQrLabelReport(
    const QString& Mode, const QString& CFLSH0, const QString& P3, const QString& Kind); // 11
void PrintExternalPrescriptionReport(const QString& Mode, const QString& LSH000); // 12
// The serial-label printer (Login.ini YF/Print_LSHBQ) goes last.
void PrintExternalPrescriptionLabelReport(const QString& Mode, const QString& LSH000); // 13
void PrintReturnCancelReport(const QString& Mode, const QString& CFLSH0); // 14

// Reports of the pharmacy library
// Always previewed.
void PrintPrescriptionSummaryReport(const QString& A, const QString& B, const QString& C); // 0
void PrintDecoctionVoucherReport(const QString& YJDJH0, const QString& Mode, const QString& P3); // 4
// KeyKind "0": Keys is one sheet number CKDH00; "1" a list of request lines YPQLPC; "2" a list of sheet
// numbers (lists as "a,b" or "'a','b'"). May print the oral medication cards instead (site rules).
void PrintWardDispensingDetailReport(const QString& KeyKind, const QString& Layout, const QString& Keys,
    const QString& Mode, const QString& Flag, const QString& Extra, const QString& SortValue); // 6
void PrintWardDispensingSummaryReport(const QString& KeyKind, const QString& Layout, const QString& Keys,
    const QString& Mode, const QString& SortAndFlag); // 7
void PrintWardReturnDetailReport(const QString& Key, const QString& Mode, const QString& Kind, const QString& DateFrom,
    const QString& DateTo, const QString& OperatorName); // 8
void PrintWardReturnSummaryReport(
    const QString& Key, const QString& Mode, const QString& Kind, const QString& Extra); // 9
void PrintDecoctionRegisterReport(const QString& Mode, const QString& Params); // 10
void PrintInpatientDeliveryRegisterReport(const QString& Mode, const QString& Params); // 11
void PrintDispensingSerialLabelReport(const QString& CKDH00, const QString& Mode, const QString& Extra); // 12
void PrintDecoctionDeliveryLabelReport(const QString& Mode, const QString& Params, const QString& Extra); // 13
void PrintWardDrugLabelAltReport(
    const QString& CKDH00, const QString& Mode, const QString& Kind, const QString& Flag); // 14
void PrintStockOutReport(const QString& CKDH00, const QString& Mode, const QString& OperatorName); // 15
void PrintWardDrugLabelReport(
    const QString& CKDH00, const QString& Mode, const QString& Kind, const QString& Flag); // 16
void PrintDecoctionLabelReport(
    const QString& Key, const QString& Mode, const QString& Kind, const QString& Flag, const QString& Barcode); // 17
void PrintBorrowReturnSummaryReport(
    const QString& Flag, const QString& Mode, const QString& DeptNo, const QString& Kind); // 18
void PrintDecoctionDeliverySheetReport(const QString& Mode); // 19
void PrintWardQrLabelReport(const QString& CKDH00, const QString& Mode); // 20
void PrintStockCountReport(
    const QString& Mode, const QString& YPPDPC, const QString& P3, const QString& P4, const QString& P5); // 22
// The workstation's PrintMode goes first.
void PrintStockInReport(const QString& DocNo, const QString& Extra); // 24
void PrintDeptCollectionSlipReport(const QString& Mode, const QString& LYDH00); // 25
// Mode "P" makes the prescription's PDF original, <host folder>/流转处方PDF/<CFLSH0>.PDF.
void PrintPrescriptionOriginalReport(const QString& CFLSH0, const QString& Mode); // 26
void PrintPharmacyDeliveryLabelReport(const QString& CKDH00, const QString& Mode, const QString& Kind); // 27
void PrintDispensingBarcodeReport(const QString& CKDH00, const QString& Mode, const QString& P3); // 29
void PrintDecoctionSummaryLabelReport(const QString& Mode, const QString& Ids); // 31

// Report prints that were withdrawn: they print nothing and say so
void PrintWardRequisitionFR3(const QString& Text1, const QString& Text2, const QString& Text3);
void PrintWardDispensingFR3(
    const QString& Value1, const QString& Value2, const QString& Value3, const QString& Value4, const QString& Value5);
void PrintWardSummaryFR3(const QString& Text, bool Flag);
void PrintOutpatientPrescriptionFR3(const QString& CFLSH0, QChar Mode, QChar DrugClass);
void PrintDecoctionSlipFR3();
void PrintPrescriptionFR3(
    const QString& CFLSH0, QChar Kind, QChar Reprint, const QString& Text1, const QString& Text2, int Copies);

// Where report 6 sends the oral medication cards when the site's rules say so: the ward slips' template
// cards, unless a recorder is set (nullptr goes back to them).
using TOralMedicationCardPrinter = std::function<void(const QString& Keys, const QString& Ignored1,
    const QString& Ignored2, const QString& Selector, const QString& PatientId, const QString& LineKind,
    const QString& TemplateId, const QString& Mode, const QString& AsNeeded, const QString& KeyKind)>;
void SetOralMedicationCardPrinter(TOralMedicationCardPrinter print);

// Granule device, decoction service, laboratory viewer

// The ward oral dispensing form's step on creation: in the workstation's granule pharmacy (Login.ini
// MZPY/QCFYFBMBH equal to the login department) connects the device database and sets GranuleLinkOn;
// a failed connection warns "连接全成分颗粒服务器失败，请检查配置！".
void ConnectGranuleDevice();
// Copies one extraction into the device database's tables, written through DbFireBird; nothing unless
// GranuleLinkOn. Never reports: a failure is logged and leaves what was committed before it.
void ExportGranulePrescription(const QString& OrderId, const QString& ExtractNo);
// "WRITEINTERFACEQCFKL@" + PrescriptionNo + "," + Extra to the host, when it has a main window.
void RequestGranuleInterfaceWrite(const QString& PrescriptionNo, const QString& Extra);
// "WRITEINTERFACEQCFKL_ZY@" + OrderId + "," + ExtractNo to the host, when it has a main window.
void RequestGranuleInterfaceWriteInpatient(const QString& OrderId, const QString& ExtractNo);
// One inpatient interface request per granule order of the sheet.
void WriteFullIngredientInterface(const QString& SheetNo);
// One call of the decoction service. False when it did not take the prescription (the user was told,
// with the library's message): the caller ends its step.
bool DispatchDecoctionByPrescription(
    const QString& S1, const QString& S2, const QString& S3, const QString& S4, const QString& S5);
// The sheet's decoction orders to the decoction service, one call each; a failure of one is shown and
// the others still go.
void WriteDecoctionInterface(const QString& SheetNo);
// Decoction labels of a dispensing sheet through reports 17 and 13.
void PrintDecoctionLabelsForSheet(const QString& SheetId);
// Shows the laboratory results; texts 3, 4 and 11 as the callers fill them. False when none were found
// or the viewer failed (the user was told).
bool ShowLisResults(intptr_t appHandle, const std::array<QString, 11>& texts, bool flag);
