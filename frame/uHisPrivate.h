#pragma once
// Money and quantity rules shared by pricing, dispensing and stock documents: rounding of amounts,
// rounded totals, ages, card accounts and balances, stock sufficiency, whole packs.

#include "uCurrency.h"

#include <QString>

class Query;

// Rounds to `digits` decimals with exact halves away from zero, on the floating-point value as stored
// (so 1.005, held slightly below, gives 1.00).
double RoundHalfUp(int digits, double value);

// 10^digits as money (raw 10000 multiplied by 10 digits times).
Currency CurrencyPowerOfTen(quint8 digits);

// Rounds the magnitude to `digits` decimals and puts the sign back: mode 0 half up (a scaled fraction from
// 0.4999501 rounds up), mode 1 up, away from zero. A result money cannot hold (rounding up next to the
// limit) raises CurrencyRangeError.
Currency RoundAmount(quint8 mode, int digits, Currency value);

// The sum over all rows of qty x price x factor, each line rounded with the prescription-line mode and
// decimals of the module settings. Position and controls of the data set are restored. A row that cannot
// be read shows "计算合计金额时出错!" and ends the caller's step (SilentAbort): no partial total is returned.
// A line or sum money cannot hold raises CurrencyRangeError.
Currency SumRoundedAmounts(Query& query, const QString& qtyField, const QString& priceField, Currency factor);

// The age text of a birth date ('YYYYMMDD') from the database function SF_BQ_CSRQTONL; "" for "".
QString GetAgeText(const QString& birthDate);
// The patient has a card in use (IC_YHXX00, state '1').
bool HasActiveCardAccount(const QString& patientId);
// The available balance of the patient's account (SF_SF_GETKYJE).
double GetAvailableBalance(const QString& patientId);

// The pharmacy (CurDeptNo) holds at least qty of the drug, qty in the unit `factor` stock units make one
// of. A drug without any stock row is not enough.
bool HasEnoughStock(const QString& drugNo, const QString& qty, const QString& factor);
// The same for one batch at the given retail and buying prices (per unit of qty); a shortfall of up to
// 0.001 still passes; no matching batch row is not enough.
bool HasEnoughBatchStock(const QString& drugNo, const QString& qty, const QString& factor, const QString& batchNo,
    const QString& retailPrice, const QString& buyPrice);

// packs + units/factor split into whole packs and the rest in units; a text that is not a number or a
// zero factor leaves both as given.
void SplitPackQuantity(
    const QString& packs, const QString& units, const QString& factor, QString& wholePacks, QString& restUnits);

// The ward's bed-number prefix (BM_BMBM00.CHQZ00); "" when there is none or on any error.
QString GetWardBedPrefix(const QString& wardNo);
