#pragma once
// The writes of the external prescription windows: the dispensing and its write-off by their procedures,
// the print mark, the decoction plan, its sending mark and the decoction's completion. Each runs in a
// transaction of its own; a lost connection reaches the caller as DbError, to be shown once.

#include "uDispensingOutcome.h"

#include <QString>

// SP_YF_WBCFFY_WBCFJK dispensing the external prescription with the operator as dispenser and checker,
// committed by its own "Y". Refused with the procedure's message; Failed with a database error's user text
// and its whole text.
TDispensingOutcome DispenseExternalPrescription(const QString& lsh, int operatorNo, int deptNo);
// SP_YF_CXWBCF_WBCFJK writing off the dispensed external prescription, as the dispensing answers.
TDispensingOutcome WriteOffExternalPrescription(const QString& lsh, int operatorNo, int deptNo);

// The marks below are committed at once; a failed statement is rolled back, told by the data module's
// statement box and ends the caller's step (SilentAbort).

// An entered or charged external prescription is printed ('7'), committed.
void MarkExternalPrescriptionPrinted(const QString& lsh);
// Its decoction is done (DJZT00 '1'), committed.
void ConfirmExternalDecoctionDone(const QString& lsh);

// The decoction plan chosen for a dispensed external prescription.
struct TExternalDecoctionPlan
{
    QString Lsh;
    QString PrescriptionNo; // CFLSH0
    QString Plan; // JYFA00
    QString Remark; // JYFABZ
    QString PackText; // the pack's caption, kept on the prescription
    QString Pack; // the pack's code, kept on the decoction row
    QString TimesPerDay; // MRCS00
    QString Doses; // DJSL00
};
// The plan on the prescription and on its decoction row (made when the sending system gave none),
// committed together; Failed with a database error's user text and its whole text, nothing kept.
TDispensingOutcome SaveExternalDecoctionPlan(const TExternalDecoctionPlan& plan);
// The decoction row was taken by the decoction service: sent, with today's date and time, committed.
void MarkExternalDecoctionSent(const QString& prescriptionNo);
