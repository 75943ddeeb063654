/*
 * Takes a drug requisition through the store: batch quantities are checked and written, then the
 * requisition is booked as a stock-out, or it is sent back, accepted or forwarded to another
 * store. The process id sysPid ties the steps together: the work-row procedures receive it,
 * ApplyBatchAllocation updates the YK_YPQLMX_TEMP rows carrying it, confirmation hands it to the
 * booking and DeleteWorkRows clears by it. Work rows must exist before an allocation is applied,
 * since that step only updates. The writing functions open their own transactions, and a
 * procedure's refusal is rolled back and returned as an outcome.
 */
#include "uStoreConfirmation.h"

#include "Database.h"
#include "UnitYF_Pub_Components.h"
#include "uDLLDM.h"
#include "uHisPrivate.h"
#include "uOperatorLogin.h"
#include "uTextRules.h"

using namespace Qt::StringLiterals;

namespace {

QString OrZero(const QString& text)
{
    return text.trimmed().isEmpty() ? u"0"_s : text.trimmed();
}

// Blank text counts as 0 and the parse result is dropped, so a caller that must tell bad text from
// a number has to test it itself, as NormalisePack does for the packs.
double Number(const QString& text)
{
    double value = 0;
    TryTextToFloat(OrZero(text), value);
    return value;
}

// A refusal of a workflow procedure as the window shows it: the routine's reason as message, the step's own
// words, the message and the detail as detail.
TStoreOutcome Refused(const TSpResult& answer, const QString& step)
{
    return {false, answer.Reason(step), step + u"\n"_s + answer.Message + answer.Detail};
}

// Shared by SendBackRequisition and AcceptRequisition, which differ in the state and accepted
// values they pass: 3 with N against 0 with Y. A refusal is rolled back before it is returned, so
// the caller has no transaction to end.
TStoreOutcome EditHeader(const QString& requisition, int operatorNo, int store, const QString& state,
    const QString& accepted, const QString& failedStep)
{
    Transaction tx;
    const TSpResult answer
        = EditStoreRequisition(u"1"_s, requisition.trimmed(), QString::number(store), {}, {}, {}, state, {}, {}, u"N"_s,
            {}, {}, {}, QString::number(operatorNo), QString::number(store), u"N"_s, {}, {}, {}, {}, {}, accepted);
    if (answer.Failed()) {
        tx.Rollback(u"RollBack"_sql);
        return Refused(answer, failedStep);
    }
    tx.Commit(u"Commit"_sql);
    return {true, {}, {}};
}

} // namespace

// Valid speaks only for the packs text, with blank tested as 0; the split runs even when it is
// false.
TPackSplit NormalisePack(const QString& packs, const QString& units, const QString& factor)
{
    TPackSplit split;
    const QString p = OrZero(packs);
    double unused = 0;
    split.Valid = TryTextToFloat(p, unused);
    // A blank or zero factor becomes 999999, which keeps a zero factor away from the split.
    QString f = factor.trimmed();
    if (f.isEmpty() || Number(f) == 0)
        f = u"999999"_s;
    SplitPackQuantity(p, OrZero(units), f, split.Whole, split.Rest);
    return split;
}

// Stops at the first batch that fails and gives its index in Row with the warning. Issued is
// filled only when the loop gets through, from the sums: 2 packs 3 units and 1 pack 4 units go to
// NormalisePack as 3 and 7.
TAllocationCheck CheckBatchAllocation(const QList<TBatchAllocation>& batches, const QString& factor)
{
    TAllocationCheck check;
    double packs = 0;
    double units = 0;
    for (int row = 0; row < batches.size(); ++row) {
        const TBatchAllocation& b = batches[row];
        const double p = Number(b.Packs);
        const double u = Number(b.Units);
        if (p < 0 && u < 0) {
            check.Row = row;
            check.Warning = u"领用数量不能为负!"_s;
            return check;
        }
        // Units decide only when the packs are equal: against a stock of 5 packs and 3 units, 5
        // and 4 is refused while 5 and 3 passes.
        if (p > b.StockPacks || (p == b.StockPacks && u > b.StockUnits)) {
            check.Row = row;
            check.Warning = u"领用数量不能超过现有库存!"_s;
            return check;
        }
        packs += p;
        units += u;
    }
    check.Issued = NormalisePack(FloatToText(packs), FloatToText(units), factor);
    return check;
}

// Writes the batch quantities to the work rows first and commits them whatever the check says; the
// requisition lines in YK_YPQLMX change only after a passed check. The caller has to read the
// returned check to know whether the lines were stored.
TAllocationCheck ApplyBatchAllocation(int sysPid, const QString& requisition, const QString& lineKey,
    const QList<TBatchAllocation>& batches, const QString& factor, const QList<TLineIssue>& typedLines)
{
    Transaction tx;
    Query write(u"update YK_YPQLMX_TEMP set PCLYSL = :PCLYSL, JLQLSL = :JLQLSL"
                u" where SYSPID = :SYSPID and YPQLPC = :YPQLPC and RKPC00 = :RKPC00"_sql);
    for (const TBatchAllocation& b : batches) {
        write.ParamByName(u"PCLYSL"_s).SetAsFloat(Number(b.Packs));
        write.ParamByName(u"JLQLSL"_s).SetAsFloat(Number(b.Units));
        write.ParamByName(u"SYSPID"_s).SetAsInteger(sysPid);
        write.ParamByName(u"YPQLPC"_s).SetAsString(b.YPQLPC);
        write.ParamByName(u"RKPC00"_s).SetAsString(b.RKPC00);
        write.ExecSQL();
    }
    const TAllocationCheck check = CheckBatchAllocation(batches, factor);
    if (check.Passed()) {
        Query line(u"update YK_YPQLMX set SFSL00 = :SFSL00, JLSFSL = :JLSFSL"
                   u" where YPQLPC = :YPQLPC and YPQLDH = :YPQLDH"_sql);
        line.ParamByName(u"SFSL00"_s).SetAsFloat(Number(check.Issued.Whole));
        line.ParamByName(u"JLSFSL"_s).SetAsFloat(Number(check.Issued.Rest));
        line.ParamByName(u"YPQLPC"_s).SetAsString(lineKey);
        line.ParamByName(u"YPQLDH"_s).SetAsString(requisition.trimmed());
        line.ExecSQL();
        for (const TLineIssue& typed : typedLines) {
            // This line already holds the sum of its batches, which its typed text would
            // overwrite.
            if (typed.YPQLPC == lineKey)
                continue;
            // Blank text is stored as null here, whereas Number would turn it into 0. YPQLDH stays
            // bound from the first update, so the loop sets just the other three parameters.
            const auto set = [&line](const QString& name, const QString& text) {
                if (text.trimmed().isEmpty())
                    line.ParamByName(name).Clear();
                else
                    line.ParamByName(name).SetAsFloat(Number(text));
            };
            set(u"SFSL00"_s, typed.Packs);
            set(u"JLSFSL"_s, typed.Units);
            line.ParamByName(u"YPQLPC"_s).SetAsString(typed.YPQLPC);
            line.ExecSQL();
        }
    }
    tx.Commit(u"commit"_sql);
    return check;
}

// No answer is read back from the procedure, so only a raised error keeps the commit from being
// reached.
void BuildWorkRows(int sysPid, int store, const QString& requisition, const QString& type)
{
    Transaction tx;
    StoredProc proc(u"SP_YF_YPCKLSSJSC"_s);
    proc.ParamByName(u"P_SYSPROCESSID"_s).SetAsInteger(sysPid);
    proc.ParamByName(u"P_YFBMBH"_s).SetAsInteger(store);
    proc.ParamByName(u"P_YPQLDH"_s).SetAsString(requisition.trimmed());
    proc.ParamByName(u"P_CKLXBH"_s).SetAsString(type.trimmed());
    proc.ExecProc();
    tx.Commit();
}

// The counterpart of BuildWorkRows for a single line: drug, line key and issued quantity narrow
// the call, and a blank quantity is passed as 0.
void RebuildLineWorkRows(int sysPid, int store, const QString& drug, const QString& wholePacks, const QString& lineKey,
    const QString& requisition, const QString& type, const QString& restUnits)
{
    Transaction tx;
    StoredProc proc(u"SP_YF_YPCKLSSJDSC"_s);
    proc.ParamByName(u"P_SYSPROCESSID"_s).SetAsInteger(sysPid);
    proc.ParamByName(u"P_YFBMBH"_s).SetAsInteger(store);
    proc.ParamByName(u"P_YPNM00"_s).SetAsString(drug);
    proc.ParamByName(u"P_SFSL00"_s).SetAsFloat(Number(wholePacks));
    proc.ParamByName(u"P_YPQLPC"_s).SetAsString(lineKey);
    proc.ParamByName(u"P_YPQLDH"_s).SetAsString(requisition.trimmed());
    proc.ParamByName(u"P_CKLXBH"_s).SetAsString(type.trimmed());
    proc.ParamByName(u"P_JLSFSL"_s).SetAsFloat(Number(restUnits));
    proc.ExecProc();
    tx.Commit();
}

// Rows of the same sysPid stay when their CKLXBH is not among the types marked CKDLX0 = 'Y'.
void DeleteWorkRows(int sysPid)
{
    Transaction tx;
    Query del(u"delete from YK_YPQLMX_TEMP where SYSPID = :SYSPID"
              u" and CKLXBH in (select CKLXBH from BM_YKCKLX where CKDLX0 = 'Y')"_sql);
    del.ParamByName(u"SYSPID"_s).SetAsInteger(sysPid);
    del.ExecSQL();
    tx.Commit(u"Commit"_sql);
}

// An empty answer means nothing blocks the store, which also covers a store number without a row;
// otherwise the text is the message for a stocktaking (3) or a price change (5).
QString StoreStationBlock(int store)
{
    Query q(u"select FYBZ00 from BM_BMBM00 where BMBH00 = :BMBH00"_sql);
    q.ParamByName(u"BMBH00"_s).SetAsInteger(store);
    q.Open();
    const QString flag = q.IsEmpty() ? QString() : q.Fields(0).AsString().trimmed();
    if (flag == u"3"_s)
        return u"药库正在盘点状态,不能进行任何出入库操作."_s;
    if (flag == u"5"_s)
        return u"药库正在调价状态,不能进行任何出入库操作."_s;
    return {};
}

// Answers the staff number, or -1 for an unknown badge, a failed login or a login that yields
// someone other than the badge's holder. The badge is matched without regard to case, and staff
// with CZBZ00 = 2 are left out.
int ReceiverByPassword(const QString& systemCode, const QString& badge, const QString& password)
{
    Query q(u"select YGBH00 from BM_YGBM00 where upper(XKH000) = upper(:XKH000) and nvl(CZBZ00, 0) <> 2"_sql);
    q.ParamByName(u"XKH000"_s).SetAsString(badge.trimmed());
    q.Open();
    if (q.IsEmpty())
        return -1;
    const QString staff = q.Fields(0).AsString();
    Query login;
    const int answer = LoginOperator(&login, systemCode, badge.trimmed(), u"经领人确认"_s, password.trimmed());
    // The numbers are compared as text, so a stored 0012 would not match an answer of 12.
    return answer >= 0 && QString::number(answer) == staff.trimmed() ? answer : -1;
}

// The receiver change and the booking share one transaction, so a refused booking also undoes the
// new receiver. A negative receiverStaff skips the change; the -1 of ReceiverByPassword therefore
// has to be handled by the caller before this call.
TStoreOutcome ConfirmStoreRequisition(
    const QString& requisition, int sysPid, int operatorNo, int store, int receiverStaff)
{
    const QString number = requisition.trimmed();
    Transaction tx;
    if (receiverStaff >= 0) {
        const TSpResult answer = EditStoreRequisition(u"1"_s, number, QString::number(store), {}, {},
            QString::number(receiverStaff), {}, {}, {}, u"N"_s, {}, {}, {}, QString::number(operatorNo),
            QString::number(store), u"N"_s, {}, {}, {}, {}, {}, u"N"_s);
        if (answer.Failed()) {
            tx.Rollback(u"RollBack"_sql);
            return Refused(answer, u"对申领单领药人修改操作失败！"_s);
        }
    }
    const TSpResult answer = ConfirmRequisitionStockOut(number, QString::number(sysPid), QString::number(operatorNo),
        QString::number(operatorNo), QString::number(store), u"N"_s);
    // An empty flag counts as a refusal too, so the booking is committed only on an explicit
    // answer.
    if (answer.Failed() || answer.Flag.isEmpty()) {
        tx.Rollback(u"RollBack"_sql);
        return Refused(answer, u"对申领单确认操作失败！"_s);
    }
    tx.Commit(u"commit"_sql);
    return {true, {}, {}};
}

TStoreOutcome SendBackRequisition(const QString& requisition, int operatorNo, int store)
{
    return EditHeader(requisition, operatorNo, store, u"3"_s, u"N"_s, u"对申领单退回操作失败！"_s);
}

TStoreOutcome AcceptRequisition(const QString& requisition, int operatorNo, int store)
{
    return EditHeader(
        requisition, operatorNo, store, u"0"_s, u"Y"_s, u"对申领单 "_s + requisition.trimmed() + u" 接单操作失败！"_s);
}

// Entries read name_number, such as X_12; a name may itself hold an underscore, so the number is
// what follows the last one.
QStringList ForwardStores(const QString& storeWord)
{
    Query q(u"select BMMC00, BMBH00 from BM_BMBM00 where FLAG00 = '1' and CZBZ00 = 1 and BMXZ00 = :BMXZ00"
            u" order by BH0000"_sql);
    q.ParamByName(u"BMXZ00"_s).SetAsString(storeWord == u"仓库"_s ? u"c"_s : u"6"_s);
    q.Open();
    QStringList stores;
    for (q.First(); !q.Eof(); q.Next())
        stores << q.FieldByName(u"BMMC00"_s).AsString().trimmed() + u"_"_s + q.FieldByName(u"BMBH00"_s).AsString();
    return stores;
}

// The numbers travel as one comma-separated text and are forwarded together or not at all: any
// flag other than 1 rolls back. The procedure gets N for Pcommit, and the commit is made here once
// its flag has been read.
TForwardOutcome ForwardRequisitions(const QStringList& numbers, int firstLevelStore, int operatorNo, int store)
{
    TForwardOutcome outcome;
    Transaction tx;
    try {
        StoredProc proc(u"SP_YF_QLDTOYJCKQLD"_s);
        proc.ParamByName(u"Pypqldh"_s).SetAsString(numbers.join(u','));
        proc.ParamByName(u"Pyjckbm"_s).SetAsInteger(firstLevelStore);
        proc.ParamByName(u"Pczy000"_s).SetAsInteger(operatorNo);
        proc.ParamByName(u"Pczyks0"_s).SetAsInteger(store);
        proc.ParamByName(u"Pcommit"_s).SetAsString(u"N"_s);
        proc.ExecProc();
        const TSpResult answer = SpResultOf(proc);
        outcome = {answer.Flag.trimmed(), answer.Message, answer.Detail, proc.ParamByName(u"Pnewqld"_s).AsString()};
        if (outcome.Flag != u"1"_s)
            tx.Rollback(u"RollBack"_sql);
        else
            tx.Commit();
    } catch (const DbError& e) {
        // A lost connection is passed on to the caller, as there is no session left to roll back;
        // other database errors become an outcome with flag 0.
        if (IsConnectionLost(e))
            throw;
        tx.Rollback(u"RollBack"_sql);
        outcome = {u"0"_s, u"过程 SP_YF_QLDTOYJCKQLD 执行失败"_s, e.Message(), {}};
    }
    return outcome;
}
