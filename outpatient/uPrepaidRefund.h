#pragma once
// The one-card refund of a reviewed outpatient return, shared by the return review windows.

#include <QString>

// Gives back what the prepaid card paid on the return's charge documents: one balance query before the
// first card account, then a refund per card account of each document (each accepted refund commits).
// The balance query's second amount is the refund marker: below 0, or a failed balance query, sends every
// card part to the charge desk's record SP_SF_YBJSFHMST instead; so does a refused refund, whose answer
// texts are then shown. False when that record was refused or failed: shown and rolled back, the caller
// stops. Database errors of the look-up reach the caller.
bool RefundReturnCardPayments(const QString& returnNo);
