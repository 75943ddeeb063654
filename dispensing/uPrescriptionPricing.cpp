/*
 * Saves or deletes a priced prescription in a single transaction and reports what happened as a
 * TPricingOutcome instead of showing it. A save runs the window's first step, the header, the
 * identity number, the cached lines and the window's last step, then commits. The line query is
 * expected to carry the statements PricedLineWrites builds. Guarding against a prescription
 * processed meanwhile rests on the condition in tables.Unprocessed, which is part of the header's
 * update and delete instead of being checked beforehand.
 */
#include "uPrescriptionPricing.h"

#include "uDLLDM.h"
#include "uPricingShared.h"

using namespace Qt::StringLiterals;

namespace {

// Unprocessed is joined on directly, so it must begin with " and "; left empty, the header goes
// whatever its state.
Sql HeaderDelete(const TPricingTables& tables)
{
    return u"delete from "_sql + tables.HeaderTable + u" where CFLSH0 = :CFLSH0"_sql + tables.Unprocessed;
}

// Returns the number of rows written, which the caller compares with 1. Edit mode 1 inserts, any
// other updates.
int WriteHeaderRow(const TPricingTables& tables, int editMode, const TPricedHeader& header)
{
    if (editMode == 1) {
        QVariantMap all = header.Values;
        // Where both maps hold a column, the InsertOnly value wins. Neither may hold CFSRBZ,
        // CFZT00, SRRQ00 or SRSJ00, which the statement below adds itself.
        all.insert(header.InsertOnly);
        QList<Sql> columns, params;
        for (const QString& column : all.keys()) {
            columns << Sql::PlainName(column);
            params << u":"_sql + Sql::PlainName(column);
        }
        return HisDatabase()->Execute(u"insert into "_sql + tables.HeaderTable + u" ("_sql
                + Sql::Join(columns, u", "_sql) + u", CFSRBZ, CFZT00, SRRQ00, SRSJ00) values ("_sql
                + Sql::Join(params, u", "_sql)
                + u", '1', '0', to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS'))"_sql,
            all);
    }
    // The two key columns are left out of the set list but still bound in the condition, so Values
    // must hold both.
    QList<Sql> set;
    for (const QString& column : header.Values.keys())
        if (column != u"CFLSH0"_s && column != u"YFBMBH"_s)
            set << Sql::PlainName(column) + u" = :"_sql + Sql::PlainName(column);
    // The state is read again by the update itself: a charge in between leaves no row to update.
    return HisDatabase()->Execute(u"update "_sql + tables.HeaderTable + u" set "_sql + Sql::Join(set, u", "_sql)
            + u" where CFLSH0 = :CFLSH0 and YFBMBH = :YFBMBH"_sql + tables.Unprocessed,
        header.Values);
}

// A blank number leaves the patient's stored document as it is; a given one also sets the document
// type to the identity card, whatever it was.
void WriteIdentityNumber(const TPricedHeader& header)
{
    const QString number = header.IdentityNumber.trimmed();
    if (number.isEmpty())
        return;
    HisDatabase()->Execute(u"update BM_BRXXB0 set BRZJLX = '身份证', BRZJBH = :BRZJBH where BRID00 = :BRID00"_sql,
        {{u"BRZJBH"_s, number}, {u"BRID00"_s, header.PatientId}});
}

TPricingOutcome Outcome(TPricingOutcome::Kind kind, const QString& detail = {})
{
    TPricingOutcome out;
    out.Result = kind;
    out.Detail = detail;
    return out;
}

// Runs a window's step; a refusal is rolled back ("Rollback") before the window shows it.
bool StepRefused(const TPricingStep& step, Transaction& tx, TPricingOutcome& out)
{
    if (!step)
        return false;
    TPricingRefusal refusal = step();
    if (!refusal.Refused())
        return false;
    // The step may have ended the transaction itself.
    if (!tx.Ended())
        tx.Rollback(u"Rollback"_sql);
    out = Outcome(TPricingOutcome::Stopped);
    out.Refusal = std::move(refusal);
    return true;
}

// An error other than a lost connection: rolled back ("Rollback") and reported.
TPricingOutcome FailedWith(Transaction& tx, const DbError& e)
{
    tx.Rollback(u"Rollback"_sql);
    return Outcome(TPricingOutcome::Failed, e.ErrorDetail());
}

} // namespace

// Both lists come from one loop, so column and value stay paired: fields A and B give "(CFID00, A,
// B) values (next id, :A, :B)" and "set (A, B) = (:A, :B)".
UpdateSQL PricedLineWrites(const TPricingTables& tables)
{
    QList<Sql> columns, values;
    for (const QString& field : tables.Fields) {
        columns << Sql::PlainName(field);
        values << u":"_sql + Sql::PlainName(field);
    }
    const Sql columnList = Sql::Join(columns, u", "_sql);
    const Sql valueList = Sql::Join(values, u", "_sql);
    UpdateSQL writes;
    writes.InsertSQL = u"insert into "_sql + tables.LineTable + u" (CFID00, "_sql + columnList + u") values ("_sql
        + tables.NextLineId + u", "_sql + valueList + u")"_sql;
    writes.ModifySQL = u"update "_sql + tables.LineTable + u" set ("_sql + columnList + u") = ("_sql + valueList
        + u") where CFID00 = :OLD_CFID00"_sql;
    writes.DeleteSQL = u"delete from "_sql + tables.LineTable + u" where CFID00 = :OLD_CFID00"_sql;
    return writes;
}

TPricingOutcome SavePricedPrescription(const TPricingSave& save, Query& lines)
{
    const TPricingTables& tables = save.Tables;
    Transaction tx;
    TPricingOutcome stopped;
    if (StepRefused(save.BeforeHeader, tx, stopped))
        return stopped;
    try {
        if (lines.IsEmpty()) {
            if (save.EditMode == 2) {
                // The header goes only while unprocessed, and the lines only with it: a charge since the
                // prescription was opened leaves both.
                if (!DeleteUnprocessedPrescription(tx, HeaderDelete(tables), save.Number, tables.LineTable))
                    return Outcome(TPricingOutcome::Processed);
                tx.Commit(u"Commit"_sql);
            } else {
                // For a new prescription no header is tested: lines stored under its number go
                // without a state check. AfterLines does not run when there are no lines.
                HisDatabase()->Execute(u"delete from "_sql + tables.LineTable + u" where CFLSH0 = :CFLSH0"_sql,
                    {{u"CFLSH0"_s, save.Number}});
                tx.Commit(u"commit"_sql);
            }
            return Outcome(TPricingOutcome::Emptied);
        }
        if (WriteHeaderRow(tables, save.EditMode, save.Header) != 1) {
            tx.Rollback(u"Rollback"_sql);
            return Outcome(TPricingOutcome::Processed);
        }
        WriteIdentityNumber(save.Header);
        lines.ApplyUpdates();
        if (StepRefused(save.AfterLines, tx, stopped))
            return stopped;
        // ApplyUpdates has only sent the lines; they count as saved from here on, so an earlier
        // failure leaves them pending for another save.
        CommitSavedLines(tx, lines, u"Commit"_sql);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        return FailedWith(tx, e);
    }
    return Outcome(TPricingOutcome::Done);
}

TPricingOutcome DeletePricedPrescription(const TPricingTables& tables, const QString& number, const TPricingStep& more)
{
    Transaction tx;
    try {
        // Only a prescription still unprocessed goes, lines and header together.
        if (!DeleteUnprocessedPrescription(tx, HeaderDelete(tables), number, tables.LineTable))
            return Outcome(TPricingOutcome::Processed);
        TPricingOutcome stopped;
        // Runs with the rows already gone; a refusal brings them back with the rollback.
        if (StepRefused(more, tx, stopped))
            return stopped;
        tx.Commit(u"commit"_sql);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        return FailedWith(tx, e);
    }
    return Outcome(TPricingOutcome::Done);
}
