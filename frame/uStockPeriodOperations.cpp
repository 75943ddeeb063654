#include "uStockPeriodOperations.h"

#include "Database.h"
#include "UnitYF_Pub_Components.h"
#include "uDLLDM.h"

using namespace Qt::StringLiterals;

namespace {

// Runs one statement on the shared command query and clears its text for the next.
void RunCommand(Query& query, const Sql& sql, const QVariantMap& params = {})
{
    query.Close();
    query.SetDatabase(HisDatabase());
    query.SetSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        query.ParamByName(it.key()).SetValue(it.value());
    query.ExecSQL();
    query.ClearSQL();
}

// Runs the operation as one write block: a database error is rolled back ("Rollback") and goes on.
template <class Operation> void InWriteBlock(Operation operation)
{
    Transaction tx(HisDatabase());
    try {
        operation(tx);
    } catch (const DbError&) {
        // On a lost connection the server ended the transaction with the session: this does nothing.
        tx.Rollback(u"Rollback"_sql);
        throw;
    }
}

} // namespace

void CancelStockCount(qint64 pharmacyNo, int operatorNo)
{
    const QVariantMap dept {{u"YFBMBH"_s, pharmacyNo}};
    Query& cmd = *DLLDM->qryCmd;
    InWriteBlock([&](Transaction& tx) {
        RunCommand(cmd, u"Update BM_BMBM00 set FYBZ00='0'\n where BMBH00=:YFBMBH"_sql, dept);
        RunCommand(cmd,
            u"insert into YF_YPPDMX_BAK(yppdpc,ypnm00,ypbm00,ypmc00,ypgg00,pddw00,pddj00,zhl000,\n"
            "gjj000,gjpjdj,pfj000,zmsl00,sjsl00,yksl00,pdxh00,bz0000,ykkcsl) Select yppdpc,ypnm00,\n"
            "ypbm00,ypmc00,ypgg00,pddw00,pddj00,zhl000,gjj000,gjpjdj,pfj000,zmsl00,sjsl00,yksl00,\n"
            "pdxh00,bz0000,ykkcsl from YF_YPPDMX\n"
            " where YPPDPC IN (SELECT YPPDPC FROM YF_YPPD00 WHERE YFBMBH=:YFBMBH\n"
            " and SFQR00='N')"_sql,
            dept);
        RunCommand(cmd,
            u"Delete from YF_YPPDMX\n"
            " where YPPDPC IN (SELECT YPPDPC FROM YF_YPPD00 WHERE YFBMBH=:YFBMBH\n"
            " and SFQR00='N')"_sql,
            dept);
        // The canceller and the server's date and time are recorded as the backup's creator.
        RunCommand(cmd,
            u"insert into yf_yppd00_bak (yppdpc,yfbmbh,jbrbh0,qrrbh0,pdrq00,pdsj00,qrrq00,qrsj00,sfqr00,pdlb00,\n"
            "lbbh00,ylbh00,jxbh00,scrbh0,scrq00,scsj00)  select yppdpc,yfbmbh,jbrbh0,\n"
            "qrrbh0,pdrq00,pdsj00,qrrq00,qrsj00,sfqr00,pdlb00,lbbh00,ylbh00,jxbh00,:SCRBH0,\n"
            "to_char(sysdate,'YYYYMMDD'),to_char(SYSDATE,'HH24:MI:SS')  from YF_YPPD00\n"
            " where YFBMBH=:YFBMBH\n"
            " and SFQR00='N'"_sql,
            {{u"YFBMBH"_s, pharmacyNo}, {u"SCRBH0"_s, operatorNo}});
        // The counters' entries go with their sheet, as when a sheet is deleted at the count window: none is left
        // behind without it.
        RunCommand(cmd,
            u"Delete from YF_YPPDMX_TEMP\n"
            " where YPPDPC IN (SELECT YPPDPC FROM YF_YPPD00 WHERE YFBMBH=:YFBMBH\n"
            " and SFQR00='N')"_sql,
            dept);
        RunCommand(cmd, u"Delete from YF_YPPD00\n where YFBMBH=:YFBMBH\n and SFQR00='N'"_sql, dept);
        tx.Commit(u"commit"_sql);
    });
}

void CarryStockOver(qint64 pharmacyNo, int operatorNo)
{
    Query& cmd = *DLLDM->qryCmd;
    InWriteBlock([&](Transaction& tx) {
        cmd.Close();
        cmd.SetDatabase(HisDatabase());
        cmd.SetSQL(u"SELECT TO_CHAR(SYSDATE,'YYYYMMDD') DQRQXT,\n TO_CHAR(SYSDATE,'HH24:MI:SS') DQSJXT FROM DUAL"_sql);
        cmd.Open();
        const QString serverDate = cmd.FieldByName(u"DQRQXT"_s).AsString();
        const QString serverTime = cmd.FieldByName(u"DQSJXT"_s).AsString();
        cmd.Close();
        StoredProc& proc = FrmYF_Pub_Components->SP_YF_YPKCJZ;
        proc.ClearParams();
        proc.ParamByName(u"P_YFBMBH"_s).SetAsInteger(pharmacyNo);
        proc.ParamByName(u"P_CZYBH0"_s).SetAsInteger(operatorNo);
        proc.ParamByName(u"P_DQRQ00"_s).SetAsString(serverDate);
        proc.ParamByName(u"P_DQSJ00"_s).SetAsString(serverTime);
        proc.ExecProc();
        tx.Commit();
    });
}
