/*
 * Moves a ward's dispensed request lines to collected with a single update in one transaction, and
 * words the question shown before it. Question and Confirm both read an empty slip list as "all
 * slips", so the same list has to go to both. The default printer only spreads positional argument
 * lists over the ward slip routines.
 */
#include "uWardCollection.h"

#include "Database.h"
#include "uDLLDM.h"
#include "uModuleGlobals.h"
#include "uWardSlipDispatch.h"

using namespace Qt::StringLiterals;

namespace {

// A text array literal of PostgreSQL: every element quoted, so that no value can end it.
QString ArrayLiteral(const QStringList& values)
{
    QStringList quoted;
    for (QString v : values) {
        // Backslashes are doubled before quotes are escaped; the other order would double the
        // backslash just put before a quote. The value a"b becomes "a\"b", and an empty list gives
        // {}.
        v.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
        quoted << u'"' + v + u'"';
    }
    return u'{' + quoted.join(u',') + u'}';
}

} // namespace

TWardCollectionPrinter TWardCollectionPrinter::Default()
{
    TWardCollectionPrinter p;
    // value() yields an empty string for a missing position, so a short list prints with blanks
    // instead of failing on the index.
    p.RequisitionSlip = [](const QStringList& a) {
        PrintWardRequisitionSlip(
            a.value(0), a.value(1), a.value(2), a.value(3), a.value(4), a.value(5), a.value(6), a.value(7), a.value(8));
    };
    p.SummaryRequisition = [](const QStringList& a) {
        PrintWardSummaryRequisition(a.value(0), a.value(1), a.value(2), a.value(3), a.value(4), a.value(5), a.value(6));
    };
    p.InjectionDetail = [](const QStringList& a) {
        PrintPatientInjectionDetail(a.value(0), a.value(1), a.value(2), a.value(3), a.value(4), a.value(5));
    };
    return p;
}

TWardCollection::TWardCollection(int wardId, Database* db)
    : wardId_(wardId)
    , db_(db ? db : HisDatabase())
{ }

QString TWardCollection::SlipListText(const QStringList& slips)
{
    if (slips.isEmpty())
        return {};
    return u"('"_s + slips.join(u"','"_s) + u"')"_s;
}

QString TWardCollection::Question(const QStringList& slips)
{
    if (slips.isEmpty())
        return u"所有单据将被确认:,是否继续?"_s;
    return u"以下单据号将被确认:"_s + SlipListText(slips) + u",是否继续?"_s;
}

int TWardCollection::Confirm(const QString& route, const QStringList& slips, int collectorNo) const
{
    Transaction tx(db_);
    // The status test belongs to the update itself, so a second call for the same slips matches
    // nothing and answers 0.
    Query q(u"UPDATE YF_YZYPSQ SET QLZT00='4',"
            " LYCZY0=:LYCZY0,LYR000=:LYR000"
            " ,LYRQ00=TO_CHAR(SYSDATE,'YYYYMMDD'),LYSJ00=TO_CHAR(SYSDATE,'HH24:MI:SS')"
            " WHERE YFBMBH=:YFBMBH AND BQBMBH=:BQBMBH "
            " AND QLZT00='2'"
            " AND HZBZ00=:HZBZ00"
            // Slips whose dispenser is no staff member are never listed, so "all" leaves them too.
            " AND exists (select 1 from BM_YGBM00 Y1 where Y1.YGBH00=YF_YZYPSQ.FYR000)"_sql
            + (slips.isEmpty() ? Sql() : u" AND CKDH00 = any(cast(:CKDH00 as varchar[]))"_sql),
        db_);
    q.ParamByName(u"LYCZY0"_s).SetValue(CurOperatorNo);
    q.ParamByName(u"LYR000"_s).SetValue(collectorNo);
    q.ParamByName(u"YFBMBH"_s).SetValue(PharmacyDeptNo);
    q.ParamByName(u"BQBMBH"_s).SetValue(wardId_);
    q.ParamByName(u"HZBZ00"_s).SetAsString(route);
    // The statement contains this parameter only when slips were chosen, so it is bound under the
    // same condition.
    if (!slips.isEmpty())
        q.ParamByName(u"CKDH00"_s).SetAsString(ArrayLiteral(slips));
    try {
        q.ExecSQL();
    } catch (...) {
        tx.Rollback(u"RollBack"_sql);
        throw;
    }
    const int moved = q.RowsAffected();
    tx.Commit(u"Commit"_sql);
    return moved;
}
