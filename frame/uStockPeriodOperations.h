#pragma once
// The pharmacy's stock period operations the action menu runs without a window of their own: cancelling an
// open count and carrying the month's stock over. Each is one write block; a database error reaches the
// caller with everything of it rolled back.

#include <QtGlobal>

// The department out of count state, the open sheets' lines and heads moved to the backup tables with the
// canceller and the server's date and time, committed.
void CancelStockCount(qint64 pharmacyNo, int operatorNo);
// SP_YF_YPKCJZ with the server's date and time; the call commits after it succeeds.
void CarryStockOver(qint64 pharmacyNo, int operatorNo);
