/*
 * Writes each line's status by its YPQLPC inside one Transaction; an empty list returns before a
 * transaction is opened, and a null db means HisDatabase().
 */
#include "uWardRequestLines.h"

#include "Database.h"
#include "uChangedRows.h"
#include "uDLLDM.h"

using namespace Qt::StringLiterals;

void SaveRequestLineStatuses(const QList<TLineStatus>& lines, Database* db)
{
    if (lines.isEmpty())
        return;
    db = db ? db : HisDatabase();
    Transaction tx(db);
    for (const TLineStatus& line : lines)
        ExecuteOnOneRow(db, u"update YF_YZYPSQ set THBZ00 = :THBZ00 where YPQLPC = :YPQLPC"_sql,
            {{u"THBZ00"_s, line.Status}, {u"YPQLPC"_s, line.LineId}});
    tx.Commit();
}
