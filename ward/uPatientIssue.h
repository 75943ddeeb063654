#pragma once
// The hand-out of a patient's dispensed unit-dose sheets of one condition set straight to the patient:
// the counts the unit-dose window tells after an inpatient-number search, the check of unchecked
// discharge sheets and the issue itself in one transaction.

#include "uUnitDose.h"

#include <QString>

class Database;

// What the patient has in the pharmacy under the set: open orders, dispensed and collected sheets.
struct TIssueCounts
{
    int OpenOrders = 0;
    int DispensedSheets = 0;
    int CollectedSheets = 0;
};

class TPatientIssue
{
public:
    // db nullptr: the module's database.
    TPatientIssue(qint64 pharmacyNo, const QString& setId, const QString& stayId, Database* db = nullptr);

    // Open orders under the window's condition filter; sheets by their lines' state ('2' dispensed,
    // '4' collected).
    TIssueCounts Counts(const TUnitDoseFilter& filter) const;
    int SheetsWithLinesIn(const QString& lineState) const;

    // "该患者已摆药处方里有未核对处方,不能进行发药！" when YF_CYDYSFHDFY asks for checked discharge sheets
    // (exactly "1", or "1|<departments>" naming the login department) and one of the patient's dispensed
    // discharge lines sits on a sheet not checked yet; empty otherwise.
    QString RefusalOf(qint64 loginDeptNo) const;

    // The issue: the sheets '3', the patient's dispensed and collected lines of the set '4' with the
    // operator and the server's time, and an execution record '06' per discharge line unless the patient's
    // discharge orders have one already. One transaction; the lines are locked first, so a second
    // workstation issuing the same patient waits and then finds the records written. Answers the refusal
    // (nothing written) or the database's error (rolled back).
    TActionResult Issue(qint64 loginDeptNo, int operatorNo, const QString& operatorName) const;

private:
    QVariantMap Keys() const;

    qint64 pharmacy_;
    QString set_;
    QString stay_;
    Database* db_;
};
