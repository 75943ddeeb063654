#pragma once
// What the forms call to read a card. Without the card reader each answers that no card was read.

#include <QString>

class QWidget;

bool ReadSwipedCard(const QString& mode, const QString& kind, QWidget* edit, QChar& key);
bool ReadICCardInfo(const QString& kind, QString& cardNo, int& staffNo, QString& patientId, QString& cardFaceNo,
    bool allowOldCard, const QString& extra);
// The card number of a card read now, or "".
QString ReadPatientCardNo(const QString& kind, int flag, const QString& extra);
