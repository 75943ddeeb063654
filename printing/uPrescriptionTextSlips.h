#pragma once
// Prescription slips on the text printer port (outpatient plain and form slips, the inpatient slip, their
// decoction slips), the department borrowing slip, and the choice of print road by the print mode.

#include "Sql.h"

#include <QString>
#include <QVariantMap>
#include <functional>

// Outpatient slip on plain paper. Narcotic "1": narcotic title and lines; Reprint "1"/"2": a reprint.
void PrintOutpatientPrescriptionText(
    const QString& CFLSH0, const QString& Narcotic, const QString& Reprint, const QString& unused = {});
// Outpatient slip on pre-printed forms of YF_MZCFTDHS lines; PageFlag "0": one page without marks.
// A line count that is not a whole number stops the slip before anything is printed.
void PrintOutpatientPrescriptionOnForm(
    const QString& CFLSH0, const QString& Narcotic, const QString& Reprint, const QString& PageFlag);
// Inpatient slip. FeedFlag "0": the short end feeds; CollectorName follows "领药人:".
void PrintInpatientPrescriptionText(const QString& CFLSH0, const QString& Narcotic, const QString& Reprint,
    const QString& FeedFlag, const QString& CollectorName);
// The borrowing document CKDH00 as a slip, after "是否打印？"; Reprint adds "(补打)".
void PrintDeptBorrowingSlip(const QString& CKDH00, bool Reprint);

// One prescription to print through the print mode.
struct TPrescriptionPrint
{
    QString CFLSH0;
    QChar Narcotic = u'0'; // '1' narcotic
    QChar Reprint = u'0'; // '1' reprint (template: preview), '2' reprint printed at once
    QChar DrugClass = u'0'; // first character of YPDLBH, '2' herbal
    int DecoctionCount = 0; // ZYDJS0
    int CopyNo = 1; // any other value: the second copy
    QString PageFlag = QStringLiteral("1");
    QString FeedFlag = QStringLiteral("1");
    QString CollectorName;
};

// Prints by the outpatient print mode YF_MZCFSFTD. A mode that prints nothing tells the user so.
void PrintOutpatientPrescriptionByMode(const TPrescriptionPrint& job);
// Prints by the inpatient print mode YF_ZYCFSFTD; the department form does not use templates at site code 1.
void PrintInpatientPrescriptionByMode(const TPrescriptionPrint& job, bool departmentForm = false);

// Through a template; Kind '0' outpatient, '1' inpatient. False when no template is set for the kind
// (nothing printed).
bool PrintPrescriptionByTemplate(
    const QString& CFLSH0, QChar Kind, QChar Narcotic, QChar Reprint, QChar DrugClass, int DecoctionCount, int CopyNo);
void PrintDecoctionSlipBySetting(const QString& CFLSH0, const QString& Reprint, int Kind);
// Modes whose prints were withdrawn: they print nothing.
void PrintOutpatientPrescriptionMode3(const QString& CFLSH0, const QString& text, QChar Reprint);
void PrintOutpatientPrescriptionMode4(
    const QString& CFLSH0, QChar Kind, QChar Narcotic, QChar Reprint, QChar DrugClass, int DecoctionCount, int CopyNo);
void PrintPrescriptionFR3(
    const QString& CFLSH0, QChar Kind, QChar Narcotic, QChar Reprint, QChar DrugClass, int DecoctionCount, int CopyNo);
// Shows "该打印模式代码已经拿掉，请切换打印模式！".
void ReportPrintModeRemoved(
    const QString& CFLSH0, QChar Kind, QChar Narcotic, QChar Reprint, QChar DrugClass, int DecoctionCount, int CopyNo);

// The master/detail template print of the template engine: master and line SQL with their bound values
// (each statement gets the ones it names), mode "0" preview or "1" print at once, the system id and the
// template id. Tests set another; empty restores the engine.
using TMasterDetailTemplateReport = std::function<void(const Sql& masterSql, const Sql& lineSql,
    const QVariantMap& params, const QString& mode, const QString& systemId, int templateId)>;
void SetMasterDetailTemplateReport(TMasterDetailTemplateReport report);
void PrintMasterDetailTemplateReport(const Sql& masterSql, const Sql& lineSql, const QVariantMap& params,
    const QString& mode, const QString& systemId, int templateId);
