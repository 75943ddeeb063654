#pragma once
// One copy of an outpatient prescription by the outpatient print style (YF_MZCFSFTD): the one dispatch the
// dispensing, review and decoction windows share. The withdrawn styles "3", "4" and "7" print nothing and
// say nothing; "5" only tells the user that its style was withdrawn.

#include <QChar>
#include <QString>

struct TStylePrintJob
{
    QString CFLSH0;
    QChar Narcotic = u'0'; // '1': the narcotic slip
    QChar Reprint = u'0'; // '1': a reprint (the template print previews it)
    QChar DrugClass = u'0'; // first character of YPDLBH, '2' herbal
    int DecoctionCount = 0; // ZYDJS0
    int CopyNo = 1; // 2: titled as the second copy by the template print
};

// Prints the job by the style; false for a style it does not know (nothing printed, nothing shown).
bool PrintOutpatientPrescriptionByStyle(const QString& style, const TStylePrintJob& job);
// The print layout table's second-copy switch (its entry 19 counted from 1, default "N").
bool SecondPrescriptionCopyAsked();
