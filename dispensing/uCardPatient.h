#pragma once
// The patient of the IC card, read again where a window asks for him.

#include <QString>

// The patient of the IC card read now with the read's parameter text, and the card's number where cardNo is
// given: false when no card was read.
bool ReadCardPatientId(QString& patientId, const QString& extra = {}, QString* cardNo = nullptr);
// The read's parameter text of a pharmacy window: the card kind DKLX00 ("2" the electronic health card, any
// other kind "1") and SFDDAJ "1".
QString PatientCardParameter(const QString& kind);
// Before a priced prescription is saved or deleted, the card read again when its patient was found by one:
// false when the read fails or after "处方病人与卡病人不一致,无法保存!".
bool PricingCardStillMatches(bool foundByCard, const QString& patientId);
