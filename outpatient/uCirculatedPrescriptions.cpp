/*
 * Moves one YF_MZLZCF row, found by CFLSH0, through its stages: the pre-check sets CFZTBZ to '1',
 * the upload sets it to '2', and a failed pre-check deletes the row. RecordPreCheck with firstTime
 * creates the row, and the other writes need it to exist. Days and times come from the database's
 * sysdate, not from the workstation.
 */
#include "uCirculatedPrescriptions.h"

#include "Database.h"
#include "uDLLDM.h"

using namespace Qt::StringLiterals;

namespace {

// If the statement throws, Commit is not reached and the transaction object goes out of scope
// uncommitted.
void ExecCommitted(const Sql& sql, const QVariantMap& params)
{
    Transaction tx;
    ExecStatement(sql, params);
    tx.Commit(u"Commit"_sql);
}

} // namespace

// firstTime must fit the table, since the update changes nothing when no row has this number.
// Operator and time go into both the YHSC and the SF columns.
void RecordPreCheck(const QString& prescriptionNo, int operatorNo, bool firstTime)
{
    const QVariantMap params {{u"CFLSH0"_s, prescriptionNo}, {u"SFCZY0"_s, operatorNo}};
    if (firstTime) {
        ExecCommitted(u"insert into YF_MZLZCF (CFLSH0, CFZTBZ, YHSCRQ, YHSCSJ, YHSCRY, SFRQ00, SFSJ00, SFRY00) "
                      "values (:CFLSH0, '1', to_char(sysdate, 'yyyymmdd'), to_char(sysdate, 'hh24:mi:ss'), :SFCZY0, "
                      "to_char(sysdate, 'yyyymmdd'), to_char(sysdate, 'hh24:mi:ss'), :SFCZY0)"_sql,
            params);
        return;
    }
    ExecCommitted(u"update YF_MZLZCF set CFZTBZ = '1', YHSCRQ = to_char(sysdate, 'yyyymmdd'), "
                  "YHSCSJ = to_char(sysdate, 'hh24:mi:ss'), YHSCRY = :SFCZY0, SFRQ00 = to_char(sysdate, 'yyyymmdd'), "
                  "SFSJ00 = to_char(sysdate, 'hh24:mi:ss'), SFRY00 = :SFCZY0 where CFLSH0 = :CFLSH0"_sql,
        params);
}

void DropPreCheck(const QString& prescriptionNo)
{
    ExecCommitted(u" delete from YF_MZLZCF where cflsh0 = :CFLSH0"_sql, {{u"CFLSH0"_s, prescriptionNo}});
}

void StoreOriginal(const QString& prescriptionNo, const QString& base64)
{
    Transaction tx;
    ExecSQLOnNewQuery(u" update YF_MZLZCF set PDF000 = :PDF000 where CFLSH0 = :CFLSH0 "_sql,
        {{u"PDF000"_s, base64}, {u"CFLSH0"_s, prescriptionNo}});
    tx.Commit();
}

void RecordOriginalUploaded(const QString& prescriptionNo, int operatorNo)
{
    ExecCommitted(u"update YF_MZLZCF set CFZTBZ = '2', YJSCRQ = to_char(sysdate, 'yyyymmdd'), "
                  "YJSCSJ = to_char(sysdate, 'hh24:mi:ss'), YJSCRY = :YJSCRY where CFLSH0 = :CFLSH0"_sql,
        {{u"YJSCRY"_s, operatorNo}, {u"CFLSH0"_s, prescriptionNo}});
}
