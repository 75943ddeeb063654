/*
 * Picks the print call that belongs to a report number, hands it the values by position and
 * answers whether the number was known.
 */
#include "uWardSheetReports.h"

#include "uYFPubFunction.h"

bool PrintWardSheetReport(int reportNo, const QStringList& a)
{
    // value(i) gives an empty string past the end of the list, so a short list prints with empty
    // values instead of failing on a bad index.
    switch (reportNo) {
    case 6:
        PrintWardDispensingDetailReport(
            a.value(0), a.value(1), a.value(2), a.value(3), a.value(4), a.value(5), a.value(6));
        return true;
    case 7:
        PrintWardDispensingSummaryReport(a.value(0), a.value(1), a.value(2), a.value(3), a.value(4));
        return true;
    case 12:
        PrintDispensingSerialLabelReport(a.value(0), a.value(1), a.value(2));
        return true;
    case 14:
        PrintWardDrugLabelAltReport(a.value(0), a.value(1), a.value(2), a.value(3));
        return true;
    case 16:
        PrintWardDrugLabelReport(a.value(0), a.value(1), a.value(2), a.value(3));
        return true;
    case 20:
        PrintWardQrLabelReport(a.value(0), a.value(1));
        return true;
    case 27:
        PrintPharmacyDeliveryLabelReport(a.value(0), a.value(1), a.value(2));
        return true;
    default:
        return false;
    }
}
