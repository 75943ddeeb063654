#pragma once
// The circulated prescription's review row (YF_MZLZCF) as its review window moves it: pre-checked, its
// original stored, uploaded, or dropped again. Each write is kept at once ("Commit"). A failed statement is
// rolled back, told by the data module's statement box and ends the caller's step (SilentAbort); StoreOriginal
// raises its database error instead, without a box.

#include <QString>

// The pre-check by the operator: a new row, or a revoked one pre-checked again (state '1').
void RecordPreCheck(const QString& prescriptionNo, int operatorNo, bool firstTime);
// The pre-check did not pass: the row goes.
void DropPreCheck(const QString& prescriptionNo);
// The original as base64 text of its PDF.
void StoreOriginal(const QString& prescriptionNo, const QString& base64);
// The original was uploaded by the operator (state '2').
void RecordOriginalUploaded(const QString& prescriptionNo, int operatorNo);
