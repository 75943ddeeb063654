/*
 * Keeps a ward's row in BM_BQFYZT and the FYBZ00 marks of its request lines in YF_YZYPSQ in step.
 * Releasing a ward tests for open requests first and then, in one transaction, sets it to waiting
 * with its marks cleared or to finished; the recompute does similar work in bulk for the whole
 * pharmacy. One shared SQL condition defines an open request, so the single-ward test and the bulk
 * updates use the same rule. The pharmacy comes from the global PharmacyDeptNo.
 */
#include "uWardDispensingState.h"

#include "Database.h"
#include "uDLLDM.h"
#include "uModuleGlobals.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

namespace {

// Open, normal, not returned requests of this pharmacy (:YFBMBH), as a condition on YF_YZYPSQ B.
Sql OpenRequests()
{
    // The text starts with a blank but no AND: the caller writes the joining AND, must alias
    // YF_YZYPSQ as B and must bind :YFBMBH.
    return u" B.YFBMBH=:YFBMBH AND B.QLZT00 IN ('0','1') AND B.CXBZ00='Z' AND B.THBZ00='0'"_sql;
}

QString StateCode(TWardState state)
{
    // The position in the enum is the stored code: Taken is 2, so '0' + 2 gives '2'. Reordering
    // the enumerators would change what is written to the table.
    return QString(QChar(u'0' + int(state)));
}

QVariantMap WardKeys(const QVariant& ward)
{
    return {{u"YFBMBH"_s, PharmacyDeptNo}, {u"BQBMBH"_s, ward}};
}

} // namespace

bool SetWardState(const QVariant& ward, TWardState state, std::optional<TWardState> from)
{
    QVariantMap values = WardKeys(ward);
    values.insert(u"FYZT00"_s, StateCode(state));
    // Bound only when the statement below also gets its FROM_FYZT00 condition; the two tests of
    // from must stay in step.
    if (from)
        values.insert(u"FROM_FYZT00"_s, StateCode(*from));
    return HisDatabase()->Execute(u"UPDATE BM_BQFYZT SET FYZT00=:FYZT00"
                                  " WHERE YFBMBH=:YFBMBH"
                                  "   AND BQBMBH=:BQBMBH"_sql
                   + (from ? u"   AND FYZT00=:FROM_FYZT00"_sql : Sql()),
               values)
        > 0;
}

void SetWardWaiting(const QVariant& ward)
{
    SetWardState(ward, TWardState::Waiting);
    HisDatabase()->Execute(u"UPDATE YF_YZYPSQ SET FYBZ00='0'"
                           " WHERE YFBMBH=:YFBMBH"
                           "   AND BQBMBH=:BQBMBH"
                           "   AND QLZT00 IN ('0','1')"
                           "   AND FYBZ00<>'0'"_sql,
        WardKeys(ward));
}

void RecomputeWardStates()
{
    const QVariantMap pharmacy {{u"YFBMBH"_s, PharmacyDeptNo}};
    HisDatabase()->Execute(u"UPDATE BM_BQFYZT A SET FYZT00='1'"
                           " WHERE YFBMBH=:YFBMBH"
                           " AND FYZT00='0' AND  EXISTS(SELECT 1 FROM YF_YZYPSQ B "
                           " WHERE A.BQBMBH=B.BQBMBH AND"_sql
            + OpenRequests() + u")"_sql,
        pharmacy);
    HisDatabase()->Execute(u"UPDATE BM_BQFYZT A SET FYZT00='0'"
                           " WHERE YFBMBH=:YFBMBH"
                           " AND FYZT00='1'"
                           " AND NOT EXISTS(SELECT 1 FROM YF_YZYPSQ B "
                           " WHERE A.BQBMBH=B.BQBMBH AND"_sql
            + OpenRequests() + u")"_sql,
        pharmacy);
    // The updates above only move wards between '0' and '1', so a ward in '2' keeps its marks
    // here. A ward without a row in BM_BQFYZT keeps them too, because EXISTS finds nothing.
    HisDatabase()->Execute(u"UPDATE YF_YZYPSQ A SET FYBZ00='0'"
                           " WHERE YFBMBH=:YFBMBH"
                           " AND FYBZ00<>'0' AND  EXISTS(SELECT 1 FROM BM_BQFYZT B "
                           " WHERE A.BQBMBH=B.BQBMBH AND  B.FYZT00<>'2'"
                           " AND B.YFBMBH=:YFBMBH)"_sql,
        pharmacy);
}

bool WardHasOpenRequests(const QVariant& ward)
{
    Query q(
        u"SELECT 1 FROM YF_YZYPSQ B WHERE B.BQBMBH=:BQBMBH AND"_sql + OpenRequests() + u" LIMIT 1"_sql, HisDatabase());
    const QVariantMap keys = WardKeys(ward);
    for (auto it = keys.begin(); it != keys.end(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.Open();
    return !q.IsEmpty();
}

void UpdateWardDispensingState(int ward)
{
    const bool open = WardHasOpenRequests(ward);
    try {
        Transaction tx(HisDatabase());
        if (open)
            SetWardWaiting(ward);
        else
            SetWardState(ward, TWardState::Finished);
        tx.Commit();
    } catch (const DbError& e) {
        // The block was rolled back ("ROLLBACK") as it ended, before the box shows.
        if (e.ErrorKind() == DbError::Kind::ConnectionLost)
            throw;
        ShowErr(u"修改病区发药状态时出错!"_s);
    }
}
