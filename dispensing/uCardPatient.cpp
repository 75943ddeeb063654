/*
 * Reads the IC card again and compares its patient with the one a window holds.
 * PricingCardStillMatches reads through ReadCardPatientId, without an extra parameter text.
 */
#include "uCardPatient.h"

#include "uCardReading.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

bool ReadCardPatientId(QString& patientId, const QString& extra, QString* cardNo)
{
    QString number, faceNo;
    int staffNo = 0;
    const bool read = ReadICCardInfo(u"1"_s, number, staffNo, patientId, faceNo, false, extra);
    // Handed over even after a failed read, so callers must go by the return value.
    if (cardNo)
        *cardNo = number;
    return read;
}

QString PatientCardParameter(const QString& kind)
{
    return MakeTag(MakeTag(QString(), u"DKLX00"_s, kind == u"2"_s ? u"2"_s : u"1"_s), u"SFDDAJ"_s, u"1"_s);
}

bool PricingCardStillMatches(bool foundByCard, const QString& patientId)
{
    // A patient not found by card passes without any read.
    if (!foundByCard)
        return true;
    QString cardPatientId;
    if (!ReadCardPatientId(cardPatientId))
        return false;
    // Another patient's card does not save or delete this patient's prescription.
    if (cardPatientId.trimmed() != patientId.trimmed()) {
        ShowWarning(u"处方病人与卡病人不一致,无法保存!"_s);
        return false;
    }
    return true;
}
