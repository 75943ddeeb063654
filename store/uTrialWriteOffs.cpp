/*
 * Handles write-offs of trial drugs, kept as returns to the store of type '06' in YK_YPRKD0, with
 * lines in YK_YPRKMX and package rows in YF_CFHSMX. The window's cached lines and packages reach
 * the database through SaveTrialWriteOff, using the statements of TrialWriteOffLineWrites and
 * TrialPackageWrites. State '0' is the gate for everything: saving a loaded write-off, deleting
 * and confirming each need it, and ConfirmTrialWriteOff moves it to '3', after which all three
 * refuse. Numbering, remote copies and row deletion are shared with the ordinary returns.
 */
#include "uTrialWriteOffs.h"

#include "Database.h"
#include "UnitYF_Pub_Components.h"
#include "uModuleGlobals.h"

using namespace Qt::StringLiterals;

namespace {

const QString kMissing = u"该退库单不存在！"_s;
const QString kRemark = u"退库作废"_s;

// The limit of 127 shuts out digits of other scripts, which isDigit accepts but the casts to
// numeric are not meant to get. An empty text passes, so callers test for that themselves.
bool Digits(const QString& text)
{
    for (QChar c : text) {
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    return true;
}

// Locks a write-off that may still change; false when there is none.
bool LockOpenWriteOff(const QString& number)
{
    // The row lock lasts until the transaction ends, so call this inside the one that does the
    // writing; the state then cannot change between check and write.
    Query lock(u"select RKZT00 from YK_YPRKD0 where RKDH00=:RKDH00 and GHDWNM=:GHDWNM and RKLXBH='06'"
               u" and RKZT00='0' for update"_sql);
    lock.ParamByName(u"RKDH00"_s).SetAsString(number);
    lock.ParamByName(u"GHDWNM"_s).SetAsInteger(PharmacyDeptNo);
    lock.Open();
    return !lock.IsEmpty();
}

// Rows that already hold the value are skipped, so they are not posted as changes for
// ApplyUpdates. The cursor is left at the end of rows.
void SetEach(Query& rows, const QString& field, const QString& value)
{
    for (rows.First(); !rows.Eof(); rows.Next()) {
        if (rows.FieldByName(field).AsString() == value)
            continue;
        rows.Edit();
        rows.FieldByName(field).SetAsString(value);
        rows.Post();
    }
}

} // namespace

// Compares lengths only: "12" with an empty upper bound is refused, "12" with "AB" is not.
// HeldTrialNumbers answers such non-digit bounds with an empty list.
QString TrialRangeRefusal(const QString& lower, const QString& upper)
{
    const QString l = lower.trimmed(), u = upper.trimmed();
    if (l.isEmpty() && u.isEmpty())
        return {};
    if (l.size() != u.size())
        return u"用药编号输入的范围不正确,请保持前后位数一致！"_s;
    return {};
}

// Bounds "0098" and "0102" give width 4 and the numeric range 98 to 102, so "0099" is found while
// "099" fails on its width. The equal width also makes the text order of the result the numeric
// order. A lower bound above the upper finds nothing. In the query, coalesce keeps a missing
// prefix or suffix from emptying the whole number.
QList<TTrialNumber> HeldTrialNumbers(
    const QString& lower, const QString& upper, qint64 project, qint64 disease, qint64 drug, qint64 pharmacy)
{
    const QString l = lower.trimmed(), u = upper.trimmed();
    if (l.isEmpty() || !TrialRangeRefusal(l, u).isEmpty() || !Digits(l) || !Digits(u))
        return {};
    // One read for the whole range: a number of the width of the bounds, all digits, between them.
    Query q(u"select N.BHID00,N.NO0000 from (select BHID00,"
            u"coalesce(trim(QZ0000)::varchar2,'')||BH0000||coalesce(trim(HZ0000)::varchar2,'') NO0000 from VW_KY_YYBH00"
            u" where XMID00=:XMID00 and GCBZID=:GCBZID) N"
            u" where length(N.NO0000)=:WIDTH and N.NO0000 ~ '^[0-9]+$'"
            u" and cast(N.NO0000 as numeric) between cast(:LOWER as numeric) and cast(:UPPER as numeric)"
            u" and exists (select 1 from VW_YF_KYYPKCCX K where K.YPNM00=:YPNM00 and K.BHID00=N.BHID00"
            u" and K.YFBMBH=:YFBMBH)"
            u" order by N.NO0000,N.BHID00"_sql);
    q.ParamByName(u"XMID00"_s).SetAsInteger(project);
    q.ParamByName(u"GCBZID"_s).SetAsInteger(disease);
    q.ParamByName(u"WIDTH"_s).SetAsInteger(u.size());
    q.ParamByName(u"LOWER"_s).SetAsString(l);
    q.ParamByName(u"UPPER"_s).SetAsString(u);
    q.ParamByName(u"YPNM00"_s).SetAsInteger(drug);
    q.ParamByName(u"YFBMBH"_s).SetAsInteger(pharmacy);
    q.Open();
    QList<TTrialNumber> found;
    for (q.First(); !q.Eof(); q.Next())
        found << TTrialNumber {
            q.FieldByName(u"BHID00"_s).AsString().toLongLong(), q.FieldByName(u"NO0000"_s).AsString()};
    return found;
}

bool AddTrialPackageRow(Query& package, qint64 disease)
{
    // HSID00 is drawn from the sequence by this read, so a number is used up even if the row is
    // never saved. Both quantities start at 0, which is what EmptyTrialPackageRows looks for
    // later.
    Query detail(u"SELECT SQ_YF_CFHSMX_HSID00.NEXTVAL HSID00,A.BZMXID,A.XMID00,A.YPID00,A.MXYPBM,A.MXYPMC,"
                 u"A.YFID00,A.PCID00,0 HSSL00,F.MZFYDW HSDW00,0 HSSL01,F.JLDW00 HSDW01"
                 u" FROM KY_YPBZMX A,KY_GCBZBM B,KY_SYYP00 E,BM_YD0000 F"
                 u" WHERE A.YPID00=B.YPID00 AND A.YPID00=E.YPID00 AND E.YPNM00=F.YPNM00 AND B.GCBZID=:GCBZID"
                 u" ORDER BY A.BZMXID"_sql);
    detail.ParamByName(u"GCBZID"_s).SetAsInteger(disease);
    detail.Open();
    // Checked before Append, so package stays untouched when the disease has no package details.
    if (detail.IsEmpty())
        return false;
    package.Append();
    for (detail.First(); !detail.Eof(); detail.Next()) {
        for (const QString& field : {u"HSID00"_s, u"BZMXID"_s, u"XMID00"_s, u"YPID00"_s, u"MXYPBM"_s, u"MXYPMC"_s,
                 u"YFID00"_s, u"PCID00"_s, u"HSSL00"_s, u"HSDW00"_s, u"HSSL01"_s, u"HSDW01"_s})
            package.FieldByName(field).SetAsString(detail.FieldByName(field).AsString());
    }
    package.FieldByName(u"BZ0000"_s).SetAsString(kRemark);
    package.Post();
    return true;
}

// Answers row positions counted from 1. A row is listed only when both quantities are 0, and a
// blank or non-numeric text counts as 0: "" with "0" is listed, "0" with "2" is not.
QList<int> EmptyTrialPackageRows(Query& package)
{
    QList<int> rows;
    if (!package.Active())
        return rows;
    // A row still being edited is posted first, so its typed quantities are counted and moving the
    // cursor starts from a settled row.
    if (package.GetState() != Query::State::Browse)
        package.Post();
    int row = 1;
    for (package.First(); !package.Eof(); package.Next(), ++row) {
        if (package.FieldByName(u"HSSL00"_s).AsString().trimmed().toDouble() == 0
            && package.FieldByName(u"HSSL01"_s).AsString().trimmed().toDouble() == 0)
            rows << row;
    }
    return rows;
}

QString TrialWriteOffRefusal(const QString& number)
{
    // Reads without a lock, so the answer may be outdated by the time of a save; SaveTrialWriteOff
    // therefore checks again under LockOpenWriteOff.
    Query open(u"select RKDH00 from YK_YPRKD0 where RKDH00=:RKDH00 and GHDWNM=:GHDWNM and RKLXBH='06'"
               u" and RKZT00='0'"_sql);
    open.ParamByName(u"RKDH00"_s).SetAsString(number);
    open.ParamByName(u"GHDWNM"_s).SetAsInteger(PharmacyDeptNo);
    open.Open();
    return open.IsEmpty() ? kMissing : QString();
}

// An empty number stores a new write-off, any other changes the loaded one. Header, lines,
// packages and the remote copy share one transaction, and the cached changes are settled only
// after it has committed.
TStoreReturnOutcome SaveTrialWriteOff(const QString& number, const TTrialWriteOff& doc, Query& lines, Query& package)
{
    TStoreReturnOutcome out;
    out.Number = number;
    try {
        Transaction tx;
        if (number.isEmpty()) {
            // Without lines nothing has been written yet, and out already says Emptied.
            if (!TakeNewStoreReturnNumber(lines, doc.Store, out))
                return out;
            // Only a new write-off has its RKSL00 set to 0; changing a loaded one leaves the
            // quantities as the lines hold them.
            SetEach(lines, u"RKSL00"_s, u"0"_s);
            SetEach(lines, u"BZ0000"_s, kRemark);
            // The state is the column's default, entered.
            DefaultDatabase()->Execute(
                u"insert into YK_YPRKD0 (RKDH00,YKBMBH,CZYBH0,GHDWNM,RKLXBH,ZDFCF0,JHRQ00,JHSJ00,XMID00,GCBZID)"
                u" values (:RKDH00,:YKBMBH,:CZYBH0,:GHDWNM,'06',:ZDFCF0,TO_CHAR(SYSDATE,'YYYYMMDD'),"
                u"TO_CHAR(SYSDATE,'HH24:MI:SS'),:XMID00,:GCBZID)"_sql,
                {{u"RKDH00"_s, out.Number}, {u"YKBMBH"_s, doc.Store}, {u"CZYBH0"_s, CurOperatorNo},
                    {u"GHDWNM"_s, PharmacyDeptNo}, {u"ZDFCF0"_s, doc.AutoReverseSplit ? u"1"_s : u"0"_s},
                    {u"XMID00"_s, doc.Project}, {u"GCBZID"_s, doc.Disease}});
            // The header first: the lines and packages belong to the pharmacy and the store through it.
            SetEach(lines, u"RKDH00"_s, out.Number);
            lines.ApplyUpdates();
            SetEach(package, u"CFLSH0"_s, out.Number);
            package.ApplyUpdates();
        } else {
            if (!LockOpenWriteOff(number))
                return StoreReturnRefusal(kMissing, number);
            if (lines.IsEmpty()) {
                DeleteStoreReturnRows(doc.RemoteLink, number);
                tx.Commit(u"Commit"_sql);
                // The rows are gone, so the cached changes are dropped; applied later, they would
                // aim at a deleted write-off.
                lines.CancelUpdates();
                package.CancelUpdates();
                out.Result = TStoreReturnOutcome::Emptied;
                return out;
            }
            // Store, project and disease stay as first stored; only the operator is really
            // renewed, as the lock has already matched pharmacy and type.
            DefaultDatabase()->Execute(
                u"update YK_YPRKD0 set CZYBH0=:CZYBH0,GHDWNM=:GHDWNM,RKLXBH='06' where RKDH00=:RKDH00"_sql,
                {{u"CZYBH0"_s, CurOperatorNo}, {u"GHDWNM"_s, PharmacyDeptNo}, {u"RKDH00"_s, number}});
            SetEach(lines, u"RKDH00"_s, number);
            lines.ApplyUpdates();
            SetEach(package, u"CFLSH0"_s, number);
            package.ApplyUpdates();
        }
        SendStoreReturnCopy(doc.RemoteLink, out.Number);
        tx.Commit();
    } catch (const std::exception& e) {
        // Reports the number passed in, so a failed new write-off still counts as new. A retry
        // takes another number, and SetEach replaces the one left in the rows.
        return StoreReturnFailure(e, number);
    }
    // After the commit only: had it failed, the cached changes would still be there for another
    // try.
    lines.CommitUpdates();
    package.CommitUpdates();
    out.Result = TStoreReturnOutcome::Done;
    return out;
}

TStoreReturnOutcome DeleteTrialWriteOff(const QString& number, const QString& remoteLink)
{
    // The check runs inside the delete's transaction, so its row lock holds until the rows are
    // deleted.
    return DeleteStoreReturnUnless(number, remoteLink, [&] { return LockOpenWriteOff(number) ? QString() : kMissing; });
}

TStoreReturnOutcome ConfirmTrialWriteOff(const QString& number, qint64 store, int operatorNo, const QString& remoteLink)
{
    // Declared outside the try so that the handler can still roll it back.
    Transaction tx;
    try {
        Query state(u"Select FYBZ00 from BM_BMBM00 where BMBH00=:BMBH00"_sql);
        state.ParamByName(u"BMBH00"_s).SetAsInteger(store);
        state.Open();
        const QString business = state.IsEmpty() ? QString() : state.FieldByName(u"FYBZ00"_s).AsString().trimmed();
        // A store without a row in BM_BMBM00 gives an empty state and is let through, like any
        // value other than 3 and 5.
        if (business == u"3"_s)
            return StoreReturnRefusal(u"药库正在盘点状态,不能进行任何出入库操作."_s, number);
        if (business == u"5"_s)
            return StoreReturnRefusal(u"药库正在调价状态,不能进行任何出入库操作."_s, number);
        // Only an entered write-off of this pharmacy: a second confirmation waits for the first and
        // then finds nothing to confirm.
        const int changed = DefaultDatabase()->Execute(
            u"UPDATE YK_YPRKD0 SET RKZT00='3',QRRQ00=TO_CHAR(SYSDATE,'YYYYMMDD'),QRSJ00=TO_CHAR(SYSDATE,'HH24:MI:SS'),"
            u"QRRBH0=:QRRBH0 WHERE RKDH00=:RKDH00 AND GHDWNM=:GHDWNM AND RKLXBH='06' AND RKZT00='0'"_sql,
            {{u"QRRBH0"_s, operatorNo}, {u"RKDH00"_s, number}, {u"GHDWNM"_s, PharmacyDeptNo}});
        if (changed == 0) {
            tx.Rollback(u"RollBack"_sql);
            return StoreReturnRefusal(kMissing, number);
        }
        // Runs after the state change and in the same transaction, so an error here or in the
        // remote update below also takes the confirmation back.
        StoredProc confirm(u"SP_YF_YPTKCKQR_ZF"_s);
        confirm.ParamByName(u"p_RKDH00"_s).SetAsString(number);
        confirm.ParamByName(u"P_QRRBH0"_s).SetAsInteger(operatorNo);
        confirm.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
        confirm.ExecProc();
        MarkRemoteStoreReturnConfirmed(remoteLink, number);
        tx.Commit(u"Commit"_sql);
    } catch (const std::exception& e) {
        tx.Rollback(u"RollBack"_sql);
        return StoreReturnFailure(e, number);
    }
    return StoreReturnDone(number);
}

UpdateSQL TrialWriteOffLineWrites()
{
    UpdateSQL writes;
    // The key comes from the sequence and the remark is a literal, so neither is taken from the
    // cached row.
    writes.InsertSQL
        = u"insert into YK_YPRKMX (YPRKPC,RKDH00,FPH000,FPFLH0,YPNM00,YPMC00,YPGG00,RKDW00,ZHL000,RKSL00,FPGJDJ,"
          u"KL0000,LSDJ00,PFDJ00,GJJE00,PCKCSL,SCPH00,YPSXRQ,XXLSDJ,YPTHPC,CXRKPC,SCCJBH,SCCJZW,CFWZBH,CFWZMC,"
          u"BZ0000,SFZBYP,BHID00,BH0000) values (SQ_YK_YPRKMX_YPRKPC.NEXTVAL,:RKDH00,:FPH000,:FPFLH0,:YPNM00,"
          u":YPMC00,:YPGG00,:RKDW00,:ZHL000,:RKSL00,:FPGJDJ,:KL0000,:LSDJ00,:PFDJ00,:GJJE00,:PCKCSL,:SCPH00,"
          u":YPSXRQ,:XXLSDJ,:YPTHPC,:CXRKPC,:SCCJBH,:SCCJZW,:CFWZBH,:CFWZMC,'退库作废',:SFZBYP,:BHID00,:BH0000)"_sql;
    // BHID00 and BH0000 are not in the list: a line keeps the trial number it was inserted with.
    // The remark, unlike in the insert, comes from the row.
    writes.ModifySQL
        = u"update YK_YPRKMX set RKDH00=:RKDH00,FPH000=:FPH000,FPFLH0=:FPFLH0,YPNM00=:YPNM00,YPMC00=:YPMC00,"
          u"YPGG00=:YPGG00,RKDW00=:RKDW00,ZHL000=:ZHL000,RKSL00=:RKSL00,FPGJDJ=:FPGJDJ,KL0000=:KL0000,"
          u"LSDJ00=:LSDJ00,PFDJ00=:PFDJ00,GJJE00=:GJJE00,PCKCSL=:PCKCSL,SCPH00=:SCPH00,YPSXRQ=:YPSXRQ,"
          u"XXLSDJ=:XXLSDJ,YPTHPC=:YPTHPC,CXRKPC=:CXRKPC,SCCJBH=:SCCJBH,SCCJZW=:SCCJZW,CFWZBH=:CFWZBH,"
          u"CFWZMC=:CFWZMC,BZ0000=:BZ0000,SFZBYP=:SFZBYP where YPRKPC=:OLD_YPRKPC"_sql;
    // A write-off is a return to the store: its lines go as a return's do.
    writes.DeleteSQL = StoreReturnLineWrites().DeleteSQL;
    return writes;
}

UpdateSQL TrialPackageWrites()
{
    UpdateSQL writes;
    writes.InsertSQL
        = u"INSERT INTO YF_CFHSMX(HSID00,CFLSH0,BZMXID,XMID00,YPID00,MXYPBM,MXYPMC,YFID00,PCID00,HSSL00,HSDW00,"
          u"HSSL01,HSDW01,BZ0000) values (:HSID00,:CFLSH0,:BZMXID,:XMID00,:YPID00,:MXYPBM,:MXYPMC,:YFID00,:PCID00,"
          u":HSSL00,:HSDW00,:HSSL01,:HSDW01,'退库作废')"_sql;
    // Only the two quantities can change after the insert; edits to other package fields are not
    // written.
    writes.ModifySQL = u"update YF_CFHSMX set HSSL00=:HSSL00,HSSL01=:HSSL01 where HSID00=:OLD_HSID00"_sql;
    writes.DeleteSQL = u"delete from YF_CFHSMX where HSID00=:OLD_HSID00"_sql;
    return writes;
}
