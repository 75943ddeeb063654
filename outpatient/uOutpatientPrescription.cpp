/*
 * Changes outpatient prescriptions under a condition on their current state, so that a
 * prescription another user has moved on is left alone. The small writes report whether a row
 * changed and leave the commit to their caller; the guarded runner wraps such a write, commits on
 * true, and rolls back and reports on false or a database error. Dispensing and the return flags
 * manage their own transactions because they hand errors back in other ways.
 */
#include "uOutpatientPrescription.h"

#include "Database.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPrescriptionMaintenance.h"
#include "uPubFunction.h"

using namespace Qt::StringLiterals;

void GiveBackTakenOverLines(const QString& number, const QString& source)
{
    // Reads the follow-up's own lines, so it must run before they are deleted. If the source has
    // '+' lines for drugs A and B and the follow-up holds only A, only A's line turns to 'Z'.
    HisDatabase()->Execute(u"UPDATE YF_MZCFMX A SET CXBZ00='Z' WHERE A.CFLSH0 = :BCCFH0 AND A.CXBZ00='+'"
                           u" AND A.YPNM00 IN (SELECT B.YPNM00 FROM YF_MZCFMX B WHERE B.CFLSH0 = :CFLSH0)"_sql,
        {{u"BCCFH0"_s, source.trimmed()}, {u"CFLSH0"_s, number}});
}

bool DeleteUnchargedPrescription(const QString& number)
{
    const QVariantMap params {{u"CFLSH0"_s, number}};
    // The state is tested in the DELETE itself, so a prescription charged since the window read it
    // matches no row and keeps its lines.
    if (HisDatabase()->Execute(u"DELETE FROM YF_MZCF00 WHERE CFLSH0 = :CFLSH0 AND CFZT00 IN ('0','4')"_sql, params)
        == 0)
        return false;
    HisDatabase()->Execute(u"DELETE FROM YF_MZCFMX WHERE CFLSH0 = :CFLSH0"_sql, params);
    return true;
}

// The lines stay in place. A second call finds state '3', changes nothing and returns false.
bool VoidUnchargedPrescription(const QString& number, bool alsoState5)
{
    const QVariantMap params {{u"CFLSH0"_s, number}};
    const Sql sql = alsoState5
        ? u"UPDATE YF_MZCF00 SET CFZT00='3' WHERE CFLSH0 = :CFLSH0 AND CFZT00 IN ('0','4','5')"_sql
        : u"UPDATE YF_MZCF00 SET CFZT00='3' WHERE CFLSH0 = :CFLSH0 AND CFZT00 IN ('0','4')"_sql;
    return HisDatabase()->Execute(sql, params) > 0;
}

// A lost connection is not passed on here: like any other DbError it is reported and becomes
// Failed.
TGuardedWrite RunGuardedWrite(const std::function<bool()>& write)
{
    try {
        Transaction tx;
        if (!write()) {
            // Undoes whatever the write did before it answered false, and ends the transaction
            // before the report is made.
            tx.Rollback(u"Rollback"_sql);
            ReportFailedWrite({});
            return TGuardedWrite::NothingChanged;
        }
        tx.Commit(u"Commit"_sql);
    } catch (const DbError& e) {
        // Rolled back as the write left its scope.
        ReportFailedWrite(e.Message());
        return TGuardedWrite::Failed;
    }
    return TGuardedWrite::Done;
}

TGuardedWrite DeleteGivingBack(const QString& number, const QString& followed)
{
    return RunGuardedWrite([&] {
        // Giving back comes first because it needs the follow-up's lines. If the delete then finds
        // the prescription no longer uncharged, its false answer rolls the giving back away as
        // well.
        if (!followed.isEmpty())
            GiveBackTakenOverLines(number, followed);
        return DeleteUnchargedPrescription(number);
    });
}

QString DispenseChargedPrescription(const QString& number, const QString& feeCode, const QString& feeName)
{
    try {
        Transaction tx;
        StoredProc proc(u"SP_YF_MZCFFY"_s, HisDatabase());
        proc.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
        proc.ParamByName(u"P_CFLSH0"_s).SetValue(number);
        proc.ParamByName(u"P_CZYBH0"_s).SetValue(CurOperatorNo);
        proc.ParamByName(u"P_FHRBH0"_s).Clear();
        proc.ParamByName(u"P_SFXMBH"_s).SetValue(feeCode);
        proc.ParamByName(u"P_SFXMMC"_s).SetValue(feeName);
        proc.ParamByName(u"P_CFMXJE_SRWS"_s).SetValue(int(RxLineAmountDigits));
        proc.ParamByName(u"P_CFZJE_SRWS"_s).SetValue(int(RxTotalAmountDigits));
        proc.ParamByName(u"P_CFMXJE_CZFS"_s).SetValue(int(RxLineRoundMode));
        // The total's rounding mode is read from the settings on each call, unlike the line's,
        // which is a module value. Text that is no number becomes 0.
        proc.ParamByName(u"P_CFZJE_CZFS"_s).SetValue(GetSysParam(u"YF_CFZJE_CZFS"_s, u"0"_s).trimmed().toInt());
        proc.ExecProc();
        // Charged and dispensed: kept at once rather than by some later commit.
        tx.Commit(u"Commit"_sql);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        return e.Message();
    }
    return {};
}

// DrugClass and Decoctions may be used only when Outcome is Done: they are filled before the
// commit, so a failed commit can leave them set.
TReviewedPrescription ReviewWaitingPrescription(const QString& number)
{
    TReviewedPrescription reviewed;
    reviewed.Outcome = RunGuardedWrite([&] {
        if (HisDatabase()->Execute(
                u"UPDATE YF_MZCF00 SET CFZT00='0' WHERE CFLSH0 = :CFLSH0 AND CFZT00='4'"_sql, {{u"CFLSH0"_s, number}})
            == 0)
            return false;
        // Read inside the same transaction, after the update has matched the row, so the values
        // belong to the prescription just reviewed.
        auto again
            = OpenNewQuery(u"select YPDLBH, ZYDJS0 from YF_MZCF00 where CFLSH0 = :CFLSH0"_sql, {{u"CFLSH0"_s, number}});
        reviewed.DrugClass = again->FieldByName(u"YPDLBH"_s).AsString();
        reviewed.Decoctions = again->FieldByName(u"ZYDJS0"_s).AsInteger();
        return true;
    });
    return reviewed;
}

// Any standard exception, a lost connection included, becomes false, and no message is reported
// here. A line id that matches no row is not an error, and an empty list returns true.
bool WriteDoubtfulReturnFlags(const QString& number, const QList<TLineFlag>& flags)
{
    try {
        Transaction tx;
        for (const TLineFlag& line : flags)
            HisDatabase()->Execute(
                u"UPDATE YF_MZCFMX SET THBZ00 = :THBZ00 WHERE CFID00 = :CFID00 AND CFLSH0 = :CFLSH0"_sql,
                {{u"THBZ00"_s, line.Flag}, {u"CFID00"_s, line.LineId}, {u"CFLSH0"_s, number}});
        tx.Commit(u"Commit"_sql);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
