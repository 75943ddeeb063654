/*
 * Books pharmacy stock-in documents, a header in YF_YPRKD0 with its lines in YF_YPRKMX, and works
 * out a line's amount. An existing document may change only in state "0": SaveStockIn and
 * DeleteEnteredStockIn lock its header row through LockStockInState before they write, while
 * SendBackStockIn puts the condition into its update. TStockInConfirmRun::Run hands numbers one at
 * a time to ConfirmOne, which opens a transaction of its own, so documents already confirmed stay
 * booked when a later one fails.
 */
#include "uStockInBooking.h"

#include "Database.h"
#include "UnitYF_Pub_Components.h"
#include "uPubFunction.h"
#include "uStoreDocPrint.h"
#include "uTextRules.h"

#include <cmath>

using namespace Qt::StringLiterals;

bool IsMaterialsDept(const QString& kind)
{
    // contains() is true for an empty text, hence the first test. "k", "j" and "kj" pass; "jk"
    // does not, being no substring.
    return !kind.isEmpty() && u"kj"_s.contains(kind);
}

QString StoreLineAmount(
    const QString& stockUnitPrice, const QString& quantity, const QString& factor, const QString& stockFactor)
{
    // Only the stock factor is checked for being a number, because it is the divisor. The other
    // three count as 0 when they can't be read, so a blank quantity gives "0.00" while a blank
    // stock factor gives an empty text.
    bool ok = false;
    const double stock = stockFactor.trimmed().toDouble(&ok);
    if (!ok || stock <= 0)
        return {};
    // Price 12 per stock unit, quantity 3, factor 10 and stock factor 100 give 12 x 3 x 10 / 100 =
    // 3.6, returned as "3.60".
    const double value
        = stockUnitPrice.trimmed().toDouble() * quantity.trimmed().toDouble() * factor.trimmed().toDouble() / stock;
    // nearbyint rounds an exact half to the even neighbour, as the amounts always were.
    return QString::number(std::nearbyint(value * 100 + 0.0000499) / 100, 'f', 2);
}

QString LockStockInState(const QString& number)
{
    // The row stays locked until the caller's transaction ends, so the state read here still holds
    // when the caller writes. A missing document gives an empty text, which fails the callers'
    // comparison with "0" just as a confirmed one does.
    Query q(u"select RKZT00 from YF_YPRKD0 where RKDH00 = :RKDH00 for update"_sql);
    q.ParamByName(u"RKDH00"_s).SetAsString(number);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(u"RKZT00"_s).AsString();
}

bool DeleteEnteredStockIn(const QString& number, int operatorNo)
{
    Transaction tx;
    if (LockStockInState(number) != u"0"_s)
        return false;
    const QVariantMap key {{u"RKDH00"_s, number}};
    // A department's summary give-back took its loans' rests when it was written: its routine gives them back.
    Query summary(u"select count(*) from YF_YPRKMX where RKDH00 = :RKDH00 and KSJYDH is not null"_sql);
    summary.ParamByName(u"RKDH00"_s).SetAsString(number);
    summary.Open();
    if (summary.Fields(0).AsString() != u"0"_s) {
        // The routine does the whole withdrawal, so the plain deletes below are not run for a
        // summary give-back.
        StoredProc withdraw(u"yf_borrow_give_back_withdraw"_s);
        withdraw.ParamByName(u"P_RKDH00"_s).SetAsString(number);
        withdraw.ParamByName(u"P_CZY000"_s).SetAsInteger(operatorNo);
        withdraw.ExecProc();
        tx.Commit();
        return true;
    }
    DefaultDatabase()->Execute(u"delete from YF_YPRKMX where RKDH00 = :RKDH00"_sql, key);
    DefaultDatabase()->Execute(u"delete from YF_YPRKD0 where RKDH00 = :RKDH00"_sql, key);
    tx.Commit();
    return true;
}

namespace {

// The ordinary entry's prices are per stock unit; the table keeps them per the line's unit.
const TDocumentLineSql kOrdinaryLineSql {
    u"insert into YF_YPRKMX (YPRKPC,RKDH00,YPNM00,YPMC00,YPGG00,RKSL00,RKDW00,ZHL000,GJDJ00,LSDJ00,SCPH00,"
    u"YPSXRQ,BZ0000,YKRKPC) values (SQ_YF_YPRKMX_YPRKPC.NEXTVAL,:RKDH00,:YPNM00,:YPMC00,:YPGG00,:RKSL00,"
    u":RKDW00,:ZHL000,"
    u"round(cast(:GJDJ00 as numeric)*cast(:ZHL000 as numeric)/(select nullif(K2J000,0) from BM_YD0000"
    u" where YPNM00=cast(:YPNM00 as numeric)),4),"
    u"round(cast(:LSDJ00 as numeric)*cast(:ZHL000 as numeric)/(select nullif(K2J000,0) from BM_YD0000"
    u" where YPNM00=cast(:YPNM00 as numeric)),4),"
    u":SCPH00,:YPSXRQ,:BZ0000,:YKRKPC)"_sql,
    u"update YF_YPRKMX set RKDH00=:RKDH00,YPNM00=:YPNM00,YPMC00=:YPMC00,YPGG00=:YPGG00,RKSL00=:RKSL00,"
    u"RKDW00=:RKDW00,ZHL000=:ZHL000,"
    u"GJDJ00=round(cast(:GJDJ00 as numeric)*cast(:ZHL000 as numeric)/(select nullif(K2J000,0) from BM_YD0000"
    u" where YPNM00=cast(:YPNM00 as numeric)),4),"
    u"LSDJ00=round(cast(:LSDJ00 as numeric)*cast(:ZHL000 as numeric)/(select nullif(K2J000,0) from BM_YD0000"
    u" where YPNM00=cast(:YPNM00 as numeric)),4),"
    u"SCPH00=:SCPH00,YPSXRQ=:YPSXRQ,BZ0000=:BZ0000,YKRKPC=:YKRKPC where YPRKPC=:OLD_YPRKPC and RKDH00=:RKDH00"_sql,
    u"delete from YF_YPRKMX where YPRKPC=:OLD_YPRKPC and RKDH00=:RKDH00"_sql};

// A batch chosen again on a return line brings its store batch along.
const TDocumentLineSql kReturnLineSql {
    u"insert into YF_YPRKMX (YPRKPC,RKDH00,YPNM00,YPMC00,YPGG00,RKSL00,RKDW00,ZHL000,GJDJ00,LSDJ00,SCPH00,"
    u"YPSXRQ,YKRKPC) values (SQ_YF_YPRKMX_YPRKPC.NEXTVAL,:RKDH00,:YPNM00,:YPMC00,:YPGG00,:RKSL00,:RKDW00,"
    u":ZHL000,:GJDJ00,:LSDJ00,:SCPH00,:YPSXRQ,:YKRKPC)"_sql,
    u"update YF_YPRKMX set RKDH00=:RKDH00,YPNM00=:YPNM00,YPMC00=:YPMC00,YPGG00=:YPGG00,RKSL00=:RKSL00,"
    u"RKDW00=:RKDW00,ZHL000=:ZHL000,GJDJ00=:GJDJ00,LSDJ00=:LSDJ00,SCPH00=:SCPH00,YPSXRQ=:YPSXRQ,"
    u"YKRKPC=:YKRKPC where YPRKPC=:OLD_YPRKPC and RKDH00=:RKDH00"_sql,
    u"delete from YF_YPRKMX where YPRKPC=:OLD_YPRKPC and RKDH00=:RKDH00"_sql};

} // namespace

TStockInSaveOutcome SaveStockIn(const TStockInSave& doc)
{
    const bool ordinary = doc.Entry == TStockInEntry::Ordinary;
    // Starts as NotEntered, the result that the refusal below returns unchanged.
    TStockInSaveOutcome outcome;
    Transaction tx;
    outcome.Number = doc.Number;
    QStringList stored;
    if (outcome.Number.isEmpty()) {
        outcome.Number = NextDocumentNo(u"YFYPRKDH"_s).trimmed();
        DefaultDatabase()->Execute(
            u"INSERT INTO YF_YPRKD0 (RKDH00,YFBMBH,RKBMBH,RKLXBH,RKZT00,CZY000,RKRQ00,RKSJ00,LYR000,BZ0000)"
            u" VALUES (:RKDH00,:YFBMBH,:RKBMBH,:RKLXBH,'0',:CZY000,TO_CHAR(SYSDATE,'YYYYMMDD'),"
            u"TO_CHAR(SYSDATE,'HH24:MI:SS'),:LYR000,:BZ0000)"_sql,
            {{u"RKDH00"_s, outcome.Number}, {u"YFBMBH"_s, doc.Pharmacy}, {u"RKBMBH"_s, doc.Source},
                {u"RKLXBH"_s, doc.Type}, {u"CZY000"_s, doc.OperatorNo},
                {u"LYR000"_s, ordinary ? doc.Receiver : QString()}, {u"BZ0000"_s, ordinary ? doc.Remark : QString()}});
    } else {
        if (LockStockInState(outcome.Number) != u"0"_s)
            return outcome;
        const QVariantMap key {{u"RKDH00"_s, outcome.Number}};
        // An existing document saved with no lines is removed altogether, and the caller learns it
        // from Emptied, not Saved.
        if (doc.Lines.isEmpty()) {
            DefaultDatabase()->Execute(u"delete from YF_YPRKMX where RKDH00=:RKDH00"_sql, key);
            DefaultDatabase()->Execute(u"delete from YF_YPRKD0 where RKDH00=:RKDH00"_sql, key);
            tx.Commit();
            outcome.Result = TStockInSaved::Emptied;
            return outcome;
        }
        QVariantMap values {{u"RKDH00"_s, outcome.Number}, {u"CZY000"_s, doc.OperatorNo}, {u"RKBMBH"_s, doc.Source},
            {u"RKLXBH"_s, doc.Type}};
        // BZ0000 is bound and written for the ordinary entry alone; a return keeps the remark it
        // has. Neither update touches the receiver LYR000, which is set when the document is
        // created.
        if (ordinary) {
            values.insert(u"BZ0000"_s, doc.Remark);
            DefaultDatabase()->Execute(u"UPDATE YF_YPRKD0 SET CZY000=:CZY000,RKBMBH=:RKBMBH,RKLXBH=:RKLXBH,"
                                       u"BZ0000=:BZ0000 WHERE RKDH00=:RKDH00 AND RKZT00='0'"_sql,
                values);
        } else {
            DefaultDatabase()->Execute(u"UPDATE YF_YPRKD0 SET CZY000=:CZY000,RKBMBH=:RKBMBH,RKLXBH=:RKLXBH"
                                       u" WHERE RKDH00=:RKDH00 AND RKZT00='0'"_sql,
                values);
        }
        // Read after the lock, so another save that takes the same lock can't change the set of
        // lines before these are written.
        Query keys(u"select YPRKPC from YF_YPRKMX where RKDH00=:RKDH00"_sql);
        keys.ParamByName(u"RKDH00"_s).SetAsString(outcome.Number);
        keys.Open();
        for (keys.First(); !keys.Eof(); keys.Next())
            stored << keys.Fields(0).AsString();
    }
    // The ordinary statements convert prices on the way in: 24 per stock unit with ZHL000 10 and
    // K2J000 100 is stored as 24 x 10 / 100 = 2.4, to four decimals. A K2J000 of 0 becomes null
    // through nullif, giving a null price instead of a division error. The return statements store
    // prices as they come, so the two sets must not be swapped.
    WriteDocumentLines(
        doc.Lines, u"YPRKPC"_s, stored, ordinary ? kOrdinaryLineSql : kReturnLineSql, {{u"RKDH00"_s, outcome.Number}});
    tx.Commit();
    outcome.Result = TStockInSaved::Saved;
    return outcome;
}

bool SendBackStockIn(const QString& number)
{
    Transaction tx;
    // Test and change are one statement, so no lock is needed beforehand: of two callers sending
    // the same document back, one changes a row and the other changes none and gets false.
    const int rows = DefaultDatabase()->Execute(
        u"update YF_YPRKD0 set RKZT00 = '4' where RKDH00 = :RKDH00 and RKZT00 = '0'"_sql, {{u"RKDH00"_s, number}});
    tx.Commit();
    return rows == 1;
}

TStockInConfirmRun::TStockInConfirmRun(const Settings& settings)
    : settings_(settings)
{ }

// The result can be shorter than numbers: with A, B, C and B refused it holds A and B, and C is
// not tried. A Failed document doesn't stop the loop.
QList<TStockInOutcome> TStockInConfirmRun::Run(const QStringList& numbers)
{
    QList<TStockInOutcome> outcomes;
    for (const QString& number : numbers) {
        outcomes << ConfirmOne(number);
        if (OnDocument)
            OnDocument(outcomes.last());
        if (outcomes.last().Result == TStockInOutcome::Refused)
            break;
    }
    return outcomes;
}

TStockInOutcome TStockInConfirmRun::ConfirmOne(const QString& number)
{
    TStockInOutcome outcome;
    outcome.Number = number;
    Transaction tx;
    try {
        Query kind(u"select RKLXBH from YF_YPRKD0 where RKDH00 = :RKDH00"_sql);
        kind.ParamByName(u"RKDH00"_s).SetAsString(number);
        kind.Open();
        if (!kind.IsEmpty() && kind.FieldByName(u"RKLXBH"_s).AsString() == u"03"_s) {
            const qint64 asNumber = TextToInt64(number.trimmed());
            StoredProc split(u"SP_YF_YPCFCL"_s);
            split.ParamByName(u"P_YFBMBH"_s).SetAsInteger(settings_.Pharmacy);
            split.ParamByName(u"P_RKDH00"_s).SetAsInteger(asNumber);
            split.ParamByName(u"P_QRR000"_s).SetAsInteger(settings_.OperatorNo);
            split.ParamByName(u"P_MESSAGE"_s).SetAsString({});
            // Split and audit share one transaction, so the rollback after a refused audit covers
            // the split too.
            split.ExecProc();
        }
        const TSpResult audit
            = AuditStockInDoc(number, GetServerDateText(u"YYYYMMDD"_s), GetServerDateText(u"HH24:MI:SS"_s),
                QString::number(settings_.OperatorNo), QString::number(settings_.DeptNo), u"N"_s);
        // Flag "0" is a refusal that comes back without an exception, so it has to be rolled back
        // here; the catch block doesn't see it.
        if (audit.Flag == u"0"_s) {
            tx.Rollback(u"RollBack"_sql);
            outcome.Result = TStockInOutcome::Refused;
            outcome.Message = audit.Message;
            outcome.Detail = audit.Detail;
            return outcome;
        }
        tx.Commit(u"Commit"_sql);
    } catch (const std::exception& e) {
        tx.Rollback(u"RollBack"_sql);
        const auto* shown = dynamic_cast<const UserFacingError*>(&e);
        outcome.Result = TStockInOutcome::Failed;
        outcome.Message = shown ? shown->ErrorText() : QString::fromUtf8(e.what());
        outcome.Detail = shown ? shown->ErrorDetail() : QString();
        return outcome;
    }
    outcome.Result = TStockInOutcome::Confirmed;
    // Printed after the commit and outside the try, so trouble while printing can't undo a booked
    // document or mark it Failed.
    if (settings_.Print)
        PrintStockInVoucher(number.trimmed(), 0);
    return outcome;
}
