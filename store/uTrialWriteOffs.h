#pragma once
// What the trial-drug write-off windows do without a window: the numbered units a range of trial-drug
// numbers gives, the package row of a new write-off, the save and delete of a write-off, and its
// confirmation, which takes the package quantity and the numbers out of the pharmacy's stock.
// A write-off is a return to a drug store (type "06") with a project and an observed disease.

#include "uStoreReturns.h"

#include <QList>
#include <QString>

class Query;

// Why a range of trial-drug numbers is refused ("" when it is not): texts of differing lengths. Both
// blank is no range and no refusal.
QString TrialRangeRefusal(const QString& lower, const QString& upper);

struct TTrialNumber
{
    qint64 Id = 0; // BHID00
    QString Number; // as typed, padded to the width of the upper bound
};

// The numbers from lower to upper, in order, that the project's observed disease has and the pharmacy
// holds of the drug; none when lower is above upper or the range is refused.
QList<TTrialNumber> HeldTrialNumbers(
    const QString& lower, const QString& upper, qint64 project, qint64 disease, qint64 drug, qint64 pharmacy);

// Fills the (open, cached) package query's new row from the trial drug's package detail of the
// observed disease: quantities 0, units of the drug's outpatient and dose unit. With several package
// details the row takes the last. False when the disease has none.
bool AddTrialPackageRow(Query& package, qint64 disease);

struct TTrialWriteOff
{
    qint64 Store = 0;
    qint64 Project = 0;
    qint64 Disease = 0;
    bool AutoReverseSplit = false; // "自动反拆分"
    QString RemoteLink; // the remote store's name, empty when there is none
};

// Rows of the package query whose two quantities are both 0 (row numbers from 1).
QList<int> EmptyTrialPackageRows(Query& package);

// The writes of a trial write-off's cached lines (marked '退库作废') and of their package rows, applied by
// SaveTrialWriteOff in its transaction.
UpdateSQL TrialWriteOffLineWrites();
UpdateSQL TrialPackageWrites();

// Stores a new write-off (number empty) or changes a loaded one, in one transaction: the package row,
// the header, the lines (with the number; a new one's quantities 0 and the remark "退库作废"), then
// the remote copy. A loaded write-off is written only while it is entered ("0") and of this pharmacy,
// else "该退库单不存在！". A loaded one without lines is deleted. Cached changes stay on failure and
// are committed after success.
TStoreReturnOutcome SaveTrialWriteOff(const QString& number, const TTrialWriteOff& doc, Query& lines, Query& package);

// Why a loaded write-off may not be changed or deleted ("" when it may): no longer entered, or not of
// this pharmacy.
QString TrialWriteOffRefusal(const QString& number);

// Deletes a loaded write-off (lines and header; the package row stays) and its remote copy.
TStoreReturnOutcome DeleteTrialWriteOff(const QString& number, const QString& remoteLink);

// Confirms a write-off of this pharmacy to the store: refused while the store counts ("3") or changes
// prices ("5"); else "3" with date, time and confirmer, SP_YF_YPTKCKQR_ZF, the remote copy "2", and
// "Commit". A write-off no longer entered is refused with nothing written; an error sends "RollBack".
TStoreReturnOutcome ConfirmTrialWriteOff(
    const QString& number, qint64 store, int operatorNo, const QString& remoteLink);
