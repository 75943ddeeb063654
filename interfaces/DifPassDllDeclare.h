#pragma once
// The client of the drug-use screening component (RXSC_UI): the base and details documents of ward orders
// or of an outpatient prescription, the component call, and the two helpers of the screening over the
// service bus (its request content and the text of its warnings).

#include <QString>

// Scope other than "0": the ward orders of batch batchId, patient by patient; "0": the outpatient
// prescription prescriptionNo with the patient's other prescriptions of the day. The component's last
// result, 0 when no call was made.
int ScreenPrescriptionDrugUse(const QString& scope, const QString& patientId, const QString& dateOverride,
    const QString& prescriptionNo, const QString& batchId);
// The first call since load (of any type but 2) is preceded by the component's sign-in (type 1).
int SubmitDrugUseDocuments(const QString& scope, const QString& hisCode, int type, const QString& baseXml,
    const QString& detailsXml, char** answer);
// -1 without a message when the component file is missing; a failed load ends the step with a message.
int CallDrugUseComponent(int type, const QString& baseXml, const QString& detailsXml, char** answer);
// SF_SQSF_HLYY_ESB_Content of the prescription, trimmed; "" when no row.
QString GetDrugUseEsbContent(const QString& prescriptionNo, const QString& inpatientFlag, double hospitalId);
// "处方流水号:" + recipe_id, then for each info: " " + drug_name + "(等级:" + severity + ")" + " " +
// error_info + advice. "" when the answer has no info.
QString FormatDrugUseWarnings(const QString& answer);

// The base document: one line, values escaped.
QString DrugUseBaseXml(const QString& deptCode, const QString& deptName, const QString& doctorCode,
    const QString& doctorName, const QString& doctorTitle);
