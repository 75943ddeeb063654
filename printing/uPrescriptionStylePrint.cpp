/*
 * Turns a style code into a call of the matching outpatient print routine. A true result means the
 * code was recognised, not that anything reached the printer: styles "3", "4" and "7", and a
 * template print that finds no template, also give true. Routines that serve inpatients as well
 * are given '0' as the kind.
 */
#include "uPrescriptionStylePrint.h"

#include "uModuleGlobals.h"
#include "uPrescriptionTextSlips.h"

using namespace Qt::StringLiterals;

bool PrintOutpatientPrescriptionByStyle(const QString& style, const TStylePrintJob& job)
{
    const QString narcotic(job.Narcotic), reprint(job.Reprint);
    if (style == u"Y"_s)
        PrintOutpatientPrescriptionOnForm(job.CFLSH0, narcotic, reprint, u"1"_s);
    else if (style == u"N"_s)
        PrintOutpatientPrescriptionText(job.CFLSH0, narcotic, reprint, u"1"_s);
    else if (style == u"3"_s)
        PrintOutpatientPrescriptionMode3(job.CFLSH0, narcotic, job.Reprint);
    else if (style == u"4"_s)
        PrintOutpatientPrescriptionMode4(
            job.CFLSH0, u'0', job.Narcotic, job.Reprint, job.DrugClass, job.DecoctionCount, job.CopyNo);
    else if (style == u"5"_s)
        ReportPrintModeRemoved(
            job.CFLSH0, u'0', job.Narcotic, job.Reprint, job.DrugClass, job.DecoctionCount, job.CopyNo);
    else if (style == u"6"_s)
        PrintPrescriptionByTemplate(
            job.CFLSH0, u'0', job.Narcotic, job.Reprint, job.DrugClass, job.DecoctionCount, job.CopyNo);
    else if (style == u"7"_s)
        PrintPrescriptionFR3(
            job.CFLSH0, u'0', job.Narcotic, job.Reprint, job.DrugClass, job.DecoctionCount, job.CopyNo);
    else
        return false;
    return true;
}

bool SecondPrescriptionCopyAsked()
{
    // Trimmed first, so a padded "Y " counts; a lower-case "y" does not.
    return RxSlipLayout[18].trimmed() == u"Y"_s;
}
