#pragma once
// The writes the outpatient dispensing windows ask for over chosen prescriptions: the send-back to the
// doctor, the check after dispensing and the dispensing of a single walk-in prescription. Each runs in a
// transaction of its own and answers an outcome; none shows a box.

#include "uDispensingOutcome.h"

#include <QString>
#include <QStringList>
#include <optional>

class Query;
struct UpdateSQL;

// The send-back of each prescription (WriteSendBack) in one transaction ended with "Commit". A database
// error sends "RollBack": Failed with its user text and its detail, nothing kept.
TDispensingOutcome SendBackPrescriptions(const QStringList& numbers, const QString& code, const QString& remark);

// The checker of a dispensed prescription, only while nobody checked it (of two checkers at once the first
// stays), with "Commit". Refused when another came first; Failed with a database error's whole text (a lost
// connection is raised).
TDispensingOutcome RecordPrescriptionChecker(const QString& prescriptionNo, const QString& checkerNo);

// One charged prescription dispensed on its own by SP_YF_MZCFCL (state "2") in this pharmacy, with the
// checker written first when one is given, committed at once. Failed with a database error's user text and
// its whole text, nothing kept; a lost connection is raised.
TDispensingOutcome DispenseSinglePrescription(
    const QString& prescriptionNo, const std::optional<QString>& checkerNo, int operatorNo);

// The cached line flags (THBZ00) of a prescription's lines are written by this update's text.
void PrepareLineFlagUpdate(UpdateSQL& update);

// The maker and batch number (YPSCCJ, YPSCPH) the pharmacy corrects on a prescription's cached lines are
// written by this update's text.
void PrepareLineBatchUpdate(UpdateSQL& update);
// Posts a line being edited and applies the cached corrections in one transaction; they count as saved
// only once committed. Failed with a database error's whole text, the corrections still pending; a lost
// connection is raised.
TDispensingOutcome SaveLineCorrections(Query* lines);

// The pharmacy's preparer on the prescription before its print, committed.
void RecordPreparer(const QString& prescriptionNo, int preparerNo);

// One unit of the service order of the row (YJDJH0, XKH000, YJKSBH) carried out by SP_YJ_YWZX00 and
// committed. Failed with a database error's user text and its whole text, nothing kept; a lost connection
// is raised.
TDispensingOutcome CarryOutServiceOrderNow(Query& order);

// One prescription of a department collection dispensing run, as the run has decided it.
struct TCollectedDispensing
{
    QString No;
    QString Batch; // KFPC00 of the run
    std::optional<QString> Checker; // written as FHR000 with the batch when given (empty: no checker)
    bool RecordDeposit = false; // the lines left at a department become their deposit document
    int Dispenser = 0;
    QString Conversion; // the patient's conversion flag, "Y" or "N"
    QString Preparer;
};
// The batch (and checker), the deposit and SP_YF_MZCFCL in one transaction, committed. False when the deposit
// could not be written: nothing kept. Any other failure is raised with nothing kept.
bool DispenseCollectedPrescription(const TCollectedDispensing& rx);
