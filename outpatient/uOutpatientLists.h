#pragma once
// What the outpatient dispensing windows' prescription lists share: the clause of the prescriptions still
// waiting for a patient, the pharmacies of the lamps, the allergy line and the module rights asked before a step.

#include "Sql.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// A day count of a setting: the whole number it holds, else the default.
int DayCount(const QString& text, int defaultValue);

// The waiting condition of one patient's prescriptions C, with :BLTS and, when the charge-date window
// applies, :YJZBLTS to bind (AddPendingParams). A charged one waits unless a priced follow-up points to it;
// a priced or review-waiting one only within the days and when it is no follow-up itself.
Sql PendingCondition(bool chargeWindow, const Sql& patient);
void AddPendingParams(QVariantMap& params, bool chargeWindow);
// Charged prescriptions count only within YF_MZCFYJZBLTS days of their charge.
bool ChargeWindowApplies();
// Sent-back prescriptions leave the lists while the pharmacist review is on.
bool ExcludesSentBack();

// The pharmacies of the lamps: number and name in display order.
QList<QPair<QString, QString>> PharmacyList();

// "药物过敏史：…非药物过敏史：…" of the registration's outpatient record.
QString AllergyLineText(const QString& registrationNo);

// The operator holds the module right of the pharmacy system through one of his groups.
bool OperatorHoldsModuleRight(const QString& moduleCode);

// What the patient still has to pay within his valid registrations: priced prescriptions, unpaid service
// items, and the cash balance of his account ("" when he has none).
struct TPendingCharges
{
    double prescriptions = 0;
    double items = 0;
    QString cash;
};
TPendingCharges PendingCharges(const QString& patientId);
