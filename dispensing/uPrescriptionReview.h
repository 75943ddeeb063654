#pragma once
// The review steps the outpatient dispensing windows share over the prescriptions a user chose: drug-use
// screening of their patients, the pharmacist's review mark, the send-back to the doctor and the line
// flags of a doubtful return. Prescriptions come as plain numbers; each window reloads its own list after.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class Query;
class TDataGrid;

// The chosen prescriptions as the "*"-list the windows pass around ("n1*n2*"): with selectedMode the rows
// selected in the grid (at most YF_YFFYPLFYTS of them), otherwise the rows ticked in its first column,
// otherwise the current row's number. Empty when the grid's data set is closed or empty.
QString ChosenPrescriptionList(TDataGrid* grid, bool selectedMode);

// Called for each prescription whose screening colour code (1 to 5) was stored, so that a window can
// repaint the row's case-number cell.
using ScreeningColourCallback = std::function<void(const QString& prescriptionNo, int colourCode)>;

// "用药审查": each patient of the prescriptions once, with all his lines waiting in VW_YF_GETCFMXFORMKJK,
// through the rational-drug-use client; each line's warning level + 1 is stored in its prescription's
// TSYS00 and committed. Nothing happens while YF_SFSYPASSXT is "N" or the client is not ready; client
// failures are ignored; a failed store rolls back and shows "修改美康提示颜色时出错.".
// Answers the highest colour code stored, 0 when nothing was screened.
int ScreenPrescriptions(const QStringList& numbers, const ScreeningColourCallback& coloured = {});

// The end date of a line ('YYYY-MM-DD'): today plus the usage time in "小时" (whole days, hours / 24 +
// 0.499 rounded), "天" or "周"; today for any other unit or no time.
QString ScreeningEndDate(const QDate& today, const QString& time, const QString& unit);

// "用药审核": the reviewer and 'Y' on each prescription not reviewed yet ('N' or empty); reviewed and
// sent-back ones stay as they are. One "Commit" at the end; a failure sends "RollBack" and answers false,
// without a message.
bool MarkPrescriptionsReviewed(const QStringList& numbers, int reviewerNo);

// "处方退回": the send-back dialog over the "*"-list, modal. An empty list shows "请选择需退回的处方",
// focuses emptyFocus and answers false; otherwise true once the dialog closed (sent back or not).
bool OfferSendBack(const QString& list, QWidget* emptyFocus);

// The writes of one send-back, without commit: 'M', the reason code and the remark on the prescription,
// the code and the remark on the doctor's record (YS_CFXXB0), the code on its queue row.
void WriteSendBack(const QString& prescriptionNo, const QString& code, const QString& remark);

// The line grid's flag column (field THBZ00): shown and picked as "0 正常" … "4 其他", stored as the code;
// every other column of the grid is read-only.
void SetUpLineFlagColumn(TDataGrid* grid);
// Leaving the doubtful-return mode: with lines, posts them, applies and commits their cached updates and
// sends "Commit"; a failure sends "Rollback", shows "修改标志时出错." and answers false (the lines go back
// to what they were).
bool SaveLineFlags(Query* lines);

// "用药审查" of the chosen "*"-list (ChosenPrescriptionList), the grid repainted for each colour stored.
// False when the list is empty: nothing was screened and the window need not reload.
bool ScreenChosenPrescriptions(const QString& list, TDataGrid* grid);

// The links of the dispensing windows' toolbars

// "LIS": the laboratory results of the registration, through the outside viewer (its own messages).
void ShowRegistrationLisResults(const QString& registrationNo);
// "诊疗记录": with the medical-info setting "K" the record viewer over the list's current row, otherwise
// the treatment records of the row's patient (ShowTreatmentRecordsOf). Nothing for a closed or empty list.
void ShowPatientRecords(Query* list, const QString& medicalInfo);
// The treatment records by SQSF_ZLJLDZ and YJ_Medicalinfo: the viewer, the address with the patient or
// the address with its query; only a web address is ever opened ("诊疗记录信息未配置正确" otherwise).
void ShowTreatmentRecordsOf(const QString& patientId);
// "申请单": the electronic application form of the list's current row (outpatient rows only, MZZYBZ "0"),
// by the ordering department's place in KDKSWJZKS, in a modal browser window over parent.
void ShowApplicationForm(Query* list, QWidget* parent);

// The same links for an inpatient (the ward windows)

// "360患者视图"/"诊疗记录" by YJ_Medicalinfo, "address|mode": "N" tells "诊疗记录信息未配置正确"; mode "1"
// the address with the patient's query in the host's browser, "2" in its browser page captioned
// "360患者视图", "3" by the desktop's handler; "4" the record viewer of the patient; the value "K" the record
// viewer over the stay; any other mode the address followed by the patient id by the desktop's handler.
// Only a web address is ever opened: anything else, or a handler that opened nothing, shows
// "查看诊疗记录有误". The patient id and the staff code go into the address percent-encoded.
void ShowInpatientTreatmentRecords(const QString& patientId, const QString& stayId);
// "电子申请单" of an inpatient order line: the examination flow (WBZID0) the record system keeps for the line
// in its interface table BLJK_YZJKB0, in the record system's schema (code "DZBL_SCHEMA" of the dictionary
// "电子病历与电子申请单配置", default DZBL, a plain name only), shown in a modal browser window over parent.
void ShowInpatientApplicationForm(const QString& orderLineId, const QString& stayId, QWidget* parent);
// "LIS": the laboratory results of an inpatient number, through the outside viewer (its own messages).
void ShowInpatientLisResults(const QString& inpatientNo);
// "CA扫码": the certificate QR login of the module's manager, then the seal picture or the sign grant.
void ScanCertificateLogin();
