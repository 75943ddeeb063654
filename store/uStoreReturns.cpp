/*
 * Checks, saves, deletes and reviews a pharmacy's returns to a drug store, kept as a header in
 * YK_YPRKD0 and lines in YK_YPRKMX. SaveStoreReturn does not validate the lines itself, so
 * CheckStoreReturnLines has to pass first; it also fills in the doses and amounts that are then
 * stored. Saving, deleting and reviewing each use one transaction and turn an exception raised in
 * their try block into a TStoreReturnOutcome. Where a remote link is set, the copy or the remote
 * state is updated before the local commit, so that an error there stops the local change too.
 */
#include "uStoreReturns.h"

#include "Database.h"
#include "UnitYF_Pub_Components.h"
#include "UserFacingError.h"
#include "uHisPrivate.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kConfirmed = u"退库单已确认，不允许修改！"_s;
const QString kReviewed = u"退库单已审核，不允许修改！"_s;
const QString kReviewedNoDelete = u"退库单已审核，药房已扣库存，不允许删除！"_s;
const QString kMissing = u"该退库单不存在！"_s;

QString Line(Query& lines, const QString& field)
{
    return lines.FieldByName(field).AsString();
}

// Empty or unreadable text counts as 0, so a caller that must tell bad input from zero has to look
// at the text, as OutOfRange does.
double Number(Query& lines, const QString& field)
{
    return Line(lines, field).trimmed().toDouble();
}

// Metered units per priced unit; a drug without them never carries metered units over.
double PerPriced(Query& lines)
{
    // With 999999 as the divisor, 5 metered units count as about 0.000005 of a priced unit; at a
    // price of 10 that is 0.00005 and disappears when the amount is rounded to cents.
    const double f = Number(lines, u"K2ZJJL"_s);
    return f == 0 ? 999999 : f;
}

bool Blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool EmptyOrZero(const QString& text)
{
    return Blank(text) || text.trimmed().toDouble() == 0;
}

bool OutOfRange(const QString& text)
{
    // Blank passes because required fields are tested separately. Text that is no number is out of
    // range, while 0 and 999999999 are both still allowed.
    if (Blank(text))
        return false;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return !ok || v < 0 || v > 999999999;
}

bool ReviewedStockOutExists(const QString& number)
{
    // The return's BZ0000 holds the number of its stock-out. While it is empty the comparison
    // matches nothing and the return counts as not reviewed.
    Query q(u" select CKDH00 from YF_YPCKD0 where CKDH00=(select BZ0000 from YK_YPRKD0 where RKDH00=:RKDH00)"
            u" and CKLXBH='05' "_sql);
    q.ParamByName(u"RKDH00"_s).SetAsString(number);
    q.Open();
    return !q.IsEmpty();
}

// The stock check of the current line against the session's work rows of all lines.
QString StockShortage(Query& lines, const TStoreReturnSettings& settings)
{
    const QString name = Line(lines, u"YPMC00"_s);
    // "Y" checks the stock per batch and price, "N" per drug; with any other value no shortage is
    // reported.
    if (settings.BatchStockControl == u"Y"_s) {
        // Lines of the same drug, batch and prices are added up, so two lines of 6 are refused
        // against a stock of 10 although each would fit alone. Prices are compared to the cent and
        // then divided by K2J000 for the stock call.
        Query sum(u"SELECT nvl(SUM(A.CKSL00*A.ZHL000),0) RKSL00,round(A.LSDJ00/b.K2J000,20) LSDJ00,"
                  u"round(A.GJDJ00/b.K2J000,20) GJDJ00 FROM YF_YPCKMX_TEMP A,BM_YD0000 B WHERE A.YPNM00=B.YPNM00"
                  u" AND A.YPNM00=:YPNM00 AND A.SCPH00=:SCPH00 AND ROUND(A.LSDJ00,2)=ROUND(cast(:LSDJ00 as numeric),2)"
                  u" AND ROUND(A.GJDJ00,2)=ROUND(cast(:GJDJ00 as numeric),2)"
                  u" GROUP BY A.YPNM00,A.SCPH00,round(A.LSDJ00/b.K2J000,20),round(A.GJDJ00/b.K2J000,20)"_sql);
        sum.ParamByName(u"YPNM00"_s).SetAsString(Line(lines, u"YPNM00"_s));
        sum.ParamByName(u"SCPH00"_s).SetAsString(Line(lines, u"SCPH00"_s));
        sum.ParamByName(u"LSDJ00"_s).SetAsString(QString::number(Number(lines, u"LSDJ00"_s), 'g', 15));
        sum.ParamByName(u"GJDJ00"_s).SetAsString(QString::number(Number(lines, u"FPGJDJ"_s), 'g', 15));
        sum.Open();
        // No matching work row counts as a shortage, not as a demand of zero.
        const bool enough = !sum.IsEmpty()
            && HasEnoughBatchStock(Line(lines, u"YPNM00"_s), sum.FieldByName(u"RKSL00"_s).AsString(), u"1"_s,
                Line(lines, u"SCPH00"_s), sum.FieldByName(u"LSDJ00"_s).AsString(),
                sum.FieldByName(u"GJDJ00"_s).AsString());
        return enough ? QString() : name + u" ["_s + Line(lines, u"SCPH00"_s).trimmed() + u"] 批次库存不足无法出库"_s;
    }
    if (settings.BatchStockControl == u"N"_s) {
        Query sum(u"SELECT SUM(A.CKSL00*A.ZHL000) RKSL00 FROM YF_YPCKMX_TEMP A,BM_YD0000 B"
                  u" WHERE A.YPNM00=B.YPNM00 AND A.YPNM00=:YPNM00 GROUP BY A.YPNM00"_sql);
        sum.ParamByName(u"YPNM00"_s).SetAsString(Line(lines, u"YPNM00"_s));
        sum.Open();
        const QString total = sum.IsEmpty() ? u"0"_s : sum.FieldByName(u"RKSL00"_s).AsString();
        // AutoReverseSplit lets a shortage pass in this branch only; under batch control it has no
        // effect.
        if (!HasEnoughStock(Line(lines, u"YPNM00"_s), total, u"1"_s) && !settings.AutoReverseSplit)
            return name + u"库存不足无法出库"_s;
    }
    return {};
}

// The work rows of the stock check: this session's rows replaced by one row per line, committed.
void WriteWorkRows(Query& lines, const TStoreReturnSettings& settings)
{
    // StockShortage reads these rows after the commit and without a session key, so the table must
    // keep them across a commit and show a session only its own.
    Transaction tx;
    DefaultDatabase()->Execute(u"delete from  YF_YPCKMX_TEMP "_sql);
    for (lines.First(); !lines.Eof(); lines.Next()) {
        // The whole quantity in metered units: 3 priced units of 10 plus 5 give 35. The work row's
        // ZHL000 therefore takes the line's JLZHL0, the factor that belongs to metered units, and
        // not the line's own ZHL000.
        const double metered = Number(lines, u"RKSL00"_s) * Number(lines, u"K2ZJJL"_s) + Number(lines, u"JLRKSL"_s);
        DefaultDatabase()->Execute(
            u"insert into YF_YPCKMX_TEMP (YPNM00,LSDJ00,CKSL00,ZHL000,SCPH00,GJDJ00) values (cast(:YPNM00 as numeric),"
            u"cast(:LSDJ00 as numeric),cast(:CKSL00 as numeric),cast(:ZHL000 as numeric),:SCPH00,"
            u"cast(:GJDJ00 as numeric))"_sql,
            {{u"YPNM00"_s, Blank(Line(lines, u"YPNM00"_s)) ? QVariant() : QVariant(Line(lines, u"YPNM00"_s).trimmed())},
                {u"LSDJ00"_s, Number(lines, u"LSDJ00"_s)}, {u"CKSL00"_s, metered},
                {u"ZHL000"_s, Number(lines, u"JLZHL0"_s)},
                {u"SCPH00"_s, settings.BatchStockControl == u"Y"_s ? QVariant(Line(lines, u"SCPH00"_s)) : QVariant()},
                {u"GJDJ00"_s, Number(lines, u"FPGJDJ"_s)}});
    }
    tx.Commit();
}

} // namespace

TStoreReturnOutcome StoreReturnFailure(const std::exception& e, const QString& number)
{
    return FailedOutcome<TStoreReturnOutcome>(e, number);
}

TStoreReturnOutcome StoreReturnRefusal(const QString& message, const QString& number)
{
    TStoreReturnOutcome out;
    out.Result = TStoreReturnOutcome::Refused;
    out.Number = number;
    out.Message = message;
    return out;
}

TStoreReturnOutcome StoreReturnDone(const QString& number)
{
    TStoreReturnOutcome out;
    out.Result = TStoreReturnOutcome::Done;
    out.Number = number;
    return out;
}

// The lines are tested before a number is drawn, so an empty return uses none up. On true only
// out.Number has been set; the result is left to the caller.
bool TakeNewStoreReturnNumber(Query& lines, qint64 store, TStoreReturnOutcome& out)
{
    if (lines.IsEmpty()) {
        out.Result = TStoreReturnOutcome::Emptied;
        return false;
    }
    out.Number = NextDocumentNo(u"YKRKDH"_s, QString::number(store)).trimmed();
    return true;
}

// The link only decides whether the procedure runs and is not passed to it. No transaction is
// opened here, so the call belongs inside the caller's, after the rows it concerns were written or
// deleted.
void SendStoreReturnCopy(const QString& link, const QString& number)
{
    if (link.isEmpty())
        return;
    StoredProc send(u"SP_YF_FSTKD0"_s);
    send.ParamByName(u"P_RKDH00"_s).SetAsString(number.trimmed());
    send.ExecProc();
}

// Runs in the caller's transaction and commits nothing. The copy is sent after both deletes, so
// the procedure finds the return already gone.
void DeleteStoreReturnRows(const QString& link, const QString& number)
{
    const QVariantMap key {{u"RKDH00"_s, number}};
    DefaultDatabase()->Execute(u"delete from yk_yprkmx where rkdh00=:RKDH00"_sql, key);
    DefaultDatabase()->Execute(u"delete from yk_yprkd0 where rkdh00=:RKDH00"_sql, key);
    SendStoreReturnCopy(link, number);
}

// refusal is called inside the transaction, so a row it locks stays locked until the delete is
// committed or rolled back. An empty text from it means the delete may go on.
TStoreReturnOutcome DeleteStoreReturnUnless(
    const QString& number, const QString& link, const std::function<QString()>& refusal)
{
    Transaction tx;
    try {
        const QString refused = refusal();
        if (!refused.isEmpty()) {
            tx.Rollback(u"Rollback"_sql);
            return StoreReturnRefusal(refused, number);
        }
        DeleteStoreReturnRows(link, number);
        tx.Commit(u"commit"_sql);
    } catch (const std::exception& e) {
        tx.Rollback(u"Rollback"_sql);
        return StoreReturnFailure(e, number);
    }
    return StoreReturnDone(number);
}

// Errors are not turned into an outcome here; they reach the caller before anything is committed.
void PullStoreReturnStates(const QString& link)
{
    if (link.isEmpty())
        return;
    StoredProc sync(u"SP_YF_TBDYTKD"_s);
    sync.ParamByName(u"P_YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    Transaction tx;
    sync.ExecProc();
    tx.Commit();
}

void MarkRemoteStoreReturnConfirmed(const QString& link, const QString& number)
{
    if (link.isEmpty())
        return;
    // A table prefix cannot be a bound parameter, so the link becomes part of the statement
    // through Sql::PlainName. State '2' is the one StoreReturnModifyRefusal reads as confirmed.
    DefaultDatabase()->Execute(
        u"UPDATE "_sql + Sql::PlainName(link) + u".YK_YPRKD0 SET RKZT00='2'  WHERE RKDH00=:RKDH00"_sql,
        {{u"RKDH00"_s, number.trimmed()}});
}

// ConfirmByStore "Y" gives "4" whatever ReviewFirst says. State "5" needs ReviewFirst "1" and
// exactly "N", so an empty ConfirmByStore gives "0" even with ReviewFirst "1".
QString NewStoreReturnState(const TStoreReturnSettings& settings)
{
    if (settings.ConfirmByStore == u"Y"_s)
        return u"4"_s;
    if (settings.ReviewFirst == u"1"_s && settings.ConfirmByStore == u"N"_s)
        return u"5"_s;
    return u"0"_s;
}

// Turns both quantities into priced units and splits the sum again: priced 2, metered 37 and 12
// per unit make 5.0833, so whole is 5 and rest 1. A blank quantity counts as 0. When either text
// is no number the answer is false and whole and rest are left untouched.
bool SplitReturnQuantity(
    const QString& priced, const QString& metered, const QString& perPriced, QString& whole, QString& rest)
{
    bool okP = true, okM = true;
    const double p = Blank(priced) ? 0 : priced.trimmed().toDouble(&okP);
    const double m = Blank(metered) ? 0 : metered.trimmed().toDouble(&okM);
    if (!okP || !okM)
        return false;
    double f = perPriced.trimmed().toDouble();
    // Without a factor the metered units stay in the rest: 0 priced and 5 metered give whole 0 and
    // rest 5.
    if (f == 0)
        f = 999999;
    const double total = p + m / f;
    const double w = std::trunc(total);
    // Rounded to 6 places so 25/10 + 3 gives 5 metered units, not 4.9999…
    const double r = std::round((total - w) * f * 1e6) / 1e6;
    whole = QString::number(w, 'g', 15);
    rest = QString::number(r, 'g', 15);
    return true;
}

double ReturnR2(double x)
{
    // nearbyint by default rounds a half to the even neighbour; the small addend lifts it over the
    // half first. So 0.125 becomes 12.5000499, then 13 and 0.13 instead of 0.12. The retail amount
    // in the return list's query uses the same addend, which keeps both amounts alike.
    return std::nearbyint(x * 100 + 0.0000499) / 100;
}

double ReturnR3(double x)
{
    return std::nearbyint(x * 1000 + 0.0000499) / 1000;
}

double ReturnR4(double x)
{
    return std::nearbyint(x * 10000 + 0.0000499) / 10000;
}

// Price 8.50, KL0000 1, 3 priced units and 5 metered of 10 give 8.50 * 3.5 = 29.75. The retail
// step has to follow because the margin subtracts the GJJE00 just written. Fields are set but not
// posted, so the caller puts the row into edit state and posts it.
void RecalcReturnPurchaseAmount(Query& lines)
{
    const double amount = ReturnR2(Number(lines, u"FPGJDJ"_s) * Number(lines, u"KL0000"_s)
        * (Number(lines, u"JLRKSL"_s) / PerPriced(lines) + Number(lines, u"RKSL00"_s)));
    lines.FieldByName(u"GJJE00"_s).SetAsString(QString::number(amount, 'f', 2));
    RecalcReturnRetailAmounts(lines);
}

void RecalcReturnRetailAmounts(Query& lines)
{
    const double perPriced = Number(lines, u"K2ZJJL"_s);
    // Here a missing factor empties both amounts instead of using PerPriced's substitute, just as
    // the list query yields null for them.
    if (perPriced == 0) {
        lines.FieldByName(u"LSJE00"_s).SetAsString({});
        lines.FieldByName(u"JXCJ00"_s).SetAsString({});
        return;
    }
    const double retail = ReturnR2(Number(lines, u"KL0000"_s) * Number(lines, u"LSDJ00"_s)
        * (Number(lines, u"JLRKSL"_s) / perPriced + Number(lines, u"RKSL00"_s)));
    lines.FieldByName(u"LSJE00"_s).SetAsString(QString::number(retail, 'f', 2));
    lines.FieldByName(u"JXCJ00"_s).SetAsString(QString::number(retail - Number(lines, u"GJJE00"_s), 'f', 2));
}

// Stops at the first refused line and answers with its row, counted from 0, the field and the
// message; the cursor stays on that line, and the lines before it are already posted with new
// doses and amounts. The work rows of all lines must be written before the loop, since the stock
// check of the first line already adds up the later ones.
TLineRefusal CheckStoreReturnLines(Query& lines, const TStoreReturnSettings& settings)
{
    WriteWorkRows(lines, settings);
    const bool obliged = settings.SiteCode != u"8"_s;
    int row = 0;
    for (lines.First(); !lines.Eof(); lines.Next(), ++row) {
        // A line with YPTHPC filled may lack batch number and expiry date, and so may every line
        // at site "8". An expiry date that is given must still be valid.
        const bool storeBatch = !Blank(Line(lines, u"YPTHPC"_s));
        if (Blank(Line(lines, u"YPMC00"_s)))
            return {row, u"YPMC00"_s, u"药品名称不能为空!"_s};
        // One quantity is enough: 0 priced and 5 metered units pass. Text that is no number counts
        // as zero here, so two such texts are reported as missing and not as out of range.
        if (EmptyOrZero(Line(lines, u"RKSL00"_s)) && EmptyOrZero(Line(lines, u"JLRKSL"_s)))
            return {row, u"RKSL00"_s, u"计价数量不能为空!"_s};
        if (Blank(Line(lines, u"FPGJDJ"_s)))
            return {row, u"FPGJDJ"_s, u"购进价|单价不能为空!"_s};
        if (Blank(Line(lines, u"SCPH00"_s)) && !storeBatch && obliged)
            return {row, u"SCPH00"_s, u"批号不能为空!"_s};
        if (Blank(Line(lines, u"YPSXRQ"_s)) && !storeBatch && obliged)
            return {row, u"YPSXRQ"_s, u"失效日期不能为空!"_s};
        if (!Blank(Line(lines, u"YPSXRQ"_s)) && !IsValidYYYYMMDD(Line(lines, u"YPSXRQ"_s).trimmed()))
            return {row, u"YPSXRQ"_s, u"失效日期错误!"_s};
        for (const auto& [field, label] :
            {std::pair {u"RKSL00"_s, u"计价数量"_s}, {u"JLRKSL"_s, u"计量数量"_s}, {u"FPGJDJ"_s, u"购进价|单价"_s}}) {
            if (OutOfRange(Line(lines, field)))
                return {row, field, label + u"超过有效范围!"_s};
        }
        const QString shortage = StockShortage(lines, settings);
        if (!shortage.isEmpty())
            return {row, u"SCPH00"_s, shortage};
        // Each quantity uses its own factor: 3 * 100 + 5 * 10 = 350, kept to three decimals.
        const double doses = ReturnR3(Number(lines, u"RKSL00"_s) * Number(lines, u"ZHL000"_s)
            + Number(lines, u"JLRKSL"_s) * Number(lines, u"JLZHL0"_s));
        // A line already being edited or inserted keeps its state; only a browsed one has to be
        // opened before its fields are set.
        if (lines.GetState() == Query::State::Browse)
            lines.Edit();
        lines.FieldByName(u"PCKCSL"_s).SetAsString(QString::number(doses, 'g', 15));
        // The stored purchase amount follows the stored quantity, also when the quantity cell was left
        // without Enter.
        RecalcReturnPurchaseAmount(lines);
        lines.Post();
    }
    return {};
}

// An unknown number also gets an empty answer, so the caller has to establish that the return
// exists, as SaveStoreReturn does with its locking query.
QString StoreReturnModifyRefusal(const QString& number)
{
    Query confirmed(u" select RKDH00 from YK_YPRKD0 where RKDH00=:RKDH00 and RKZT00='2' "_sql);
    confirmed.ParamByName(u"RKDH00"_s).SetAsString(number);
    confirmed.Open();
    if (!confirmed.IsEmpty())
        return kConfirmed;
    return ReviewedStockOutExists(number) ? kReviewed : QString();
}

QString StoreReturnDeleteRefusal(const QString& number, const TStoreReturnSettings& settings)
{
    // The stock-out matters only when ConfirmByStore is exactly "N"; with other values nothing is
    // refused here.
    return settings.ConfirmByStore == u"N"_s && ReviewedStockOutExists(number) ? kReviewedNoDelete : QString();
}

// An empty number means a new return. The edits in lines are applied inside the transaction but
// marked as done only after the commit, so a failed save keeps them for another attempt. Emptied
// means that nothing is left to store, either because a new return had no lines or because the
// existing one was deleted.
TStoreReturnOutcome SaveStoreReturn(
    const QString& number, qint64 store, const TStoreReturnSettings& settings, Query& lines)
{
    TStoreReturnOutcome out;
    out.Number = number;
    try {
        Transaction tx;
        if (number.isEmpty()) {
            if (!TakeNewStoreReturnNumber(lines, store, out))
                return out;
            // Type '06' and the pharmacy in GHDWNM are what the later locking queries look for, so
            // both must be written here. Date and time come from the database server, not the
            // workstation.
            DefaultDatabase()->Execute(
                u"insert into YK_YPRKD0 (RKDH00,YKBMBH,CZYBH0,GHDWNM,RKLXBH,ZDFCF0,JHRQ00,JHSJ00,RKZT00)"
                u" values (:RKDH00,:YKBMBH,:CZYBH0,:GHDWNM,'06',:ZDFCF0,TO_CHAR(SYSDATE,'YYYYMMDD'),"
                u"TO_CHAR(SYSDATE,'HH24:MI:SS'),:RKZT00)"_sql,
                {{u"RKDH00"_s, out.Number}, {u"YKBMBH"_s, store}, {u"CZYBH0"_s, CurOperatorNo},
                    {u"GHDWNM"_s, PharmacyDeptNo}, {u"ZDFCF0"_s, settings.AutoReverseSplit ? u"1"_s : u"0"_s},
                    {u"RKZT00"_s, NewStoreReturnState(settings)}});
        } else {
            // Locked, so a review elsewhere waits for this save or this save sees its stock-out.
            Query state(u"select RKZT00 from YK_YPRKD0 where RKDH00=:RKDH00 and GHDWNM=:GHDWNM and RKLXBH='06'"
                        u" for update"_sql);
            state.ParamByName(u"RKDH00"_s).SetAsString(number);
            state.ParamByName(u"GHDWNM"_s).SetAsInteger(PharmacyDeptNo);
            state.Open();
            // A return of another pharmacy or of another type is reported as missing too.
            if (state.IsEmpty())
                return StoreReturnRefusal(kMissing, number);
            // Has to follow the lock; tested earlier, the state could still change before the
            // update.
            const QString refusal = StoreReturnModifyRefusal(number);
            if (!refusal.isEmpty())
                return StoreReturnRefusal(refusal, number);
            // An existing return whose lines were all removed is deleted as a whole. The cached
            // line deletions are then dropped, because their rows are already gone from the table.
            if (lines.IsEmpty()) {
                DeleteStoreReturnRows(settings.RemoteLink, number);
                tx.Commit(u"Commit"_sql);
                lines.CancelUpdates();
                out.Result = TStoreReturnOutcome::Emptied;
                return out;
            }
            DefaultDatabase()->Execute(
                u"update YK_YPRKD0 set CZYBH0=:CZYBH0,GHDWNM=:GHDWNM,RKLXBH='06',RKZT00=:RKZT00 where RKDH00=:RKDH00"_sql,
                {{u"CZYBH0"_s, CurOperatorNo}, {u"GHDWNM"_s, PharmacyDeptNo},
                    {u"RKZT00"_s, settings.ConfirmByStore == u"Y"_s ? u"4"_s : u"0"_s}, {u"RKDH00"_s, number}});
        }
        // Lines that already carry the number are skipped, so they are not edited without need.
        // After a failed first save the lines may still hold the abandoned number, which this loop
        // replaces with the newly drawn one.
        for (lines.First(); !lines.Eof(); lines.Next()) {
            if (Line(lines, u"RKDH00"_s) == out.Number)
                continue;
            lines.Edit();
            lines.FieldByName(u"RKDH00"_s).SetAsString(out.Number);
            lines.Post();
        }
        lines.ApplyUpdates();
        // Sent after the lines reached the table and before the commit, so the procedure can read
        // them and an error in it stops the save.
        SendStoreReturnCopy(settings.RemoteLink, out.Number);
        tx.Commit();
    } catch (const std::exception& e) {
        // Passes the caller's number and not out.Number: a new return that was not saved still has
        // none.
        return StoreReturnFailure(e, number);
    }
    lines.CommitUpdates();
    out.Result = TStoreReturnOutcome::Done;
    return out;
}

TStoreReturnOutcome DeleteStoreReturn(const QString& number, const TStoreReturnSettings& settings)
{
    return DeleteStoreReturnUnless(number, settings.RemoteLink, [&] {
        // The lock is taken in the callback and so within the delete's transaction; the return
        // cannot change between this check and the delete.
        Query lock(u"select RKZT00 from YK_YPRKD0 where RKDH00=:RKDH00 and GHDWNM=:GHDWNM and RKLXBH='06'"
                   u" for update"_sql);
        lock.ParamByName(u"RKDH00"_s).SetAsString(number);
        lock.ParamByName(u"GHDWNM"_s).SetAsInteger(PharmacyDeptNo);
        lock.Open();
        return lock.IsEmpty() ? kMissing : StoreReturnDeleteRefusal(number, settings);
    });
}

TStoreReturnOutcome ReviewStoreReturn(const QString& number, int operatorNo, int deptNo)
{
    TStoreReturnReviewRun::Settings settings;
    settings.OperatorNo = operatorNo;
    settings.DeptNo = deptNo;
    // An empty number yields no outcome at all, and value(0) then answers with a default one.
    return TStoreReturnReviewRun(settings).Run({number}).value(0);
}

TStoreReturnReviewRun::TStoreReturnReviewRun(const Settings& settings)
    : settings_(settings)
{ }

// Each number has its own transaction, so returns already reviewed stay so when a later one is
// refused. A refusal is reported through OnDocument before it ends the run: with A done and B
// refused, C is not tried and the list holds two outcomes. Empty numbers are passed over without
// one.
QList<TStoreReturnOutcome> TStoreReturnReviewRun::Run(const QStringList& numbers)
{
    QList<TStoreReturnOutcome> outcomes;
    for (const QString& number : numbers) {
        if (number.isEmpty())
            continue;
        outcomes << ReviewOne(number);
        if (OnDocument)
            OnDocument(outcomes.last());
        if (outcomes.last().Result == TStoreReturnOutcome::Refused)
            break;
    }
    return outcomes;
}

TStoreReturnOutcome TStoreReturnReviewRun::ReviewOne(const QString& number)
{
    TStoreReturnOutcome out;
    out.Number = number;
    Transaction tx;
    try {
        StoredProc review(u"SP_YF_YPTKCKQR"_s);
        review.ParamByName(u"p_RKDH00"_s).SetAsString(number.trimmed());
        review.ParamByName(u"P_QRRBH0"_s).SetAsInteger(settings_.OperatorNo);
        review.ParamByName(u"Pczyks0"_s).SetAsInteger(settings_.DeptNo);
        review.ExecProc();
        // The procedure reports a refusal through its flag and not by an exception; anything but
        // "1" undoes its work and passes its text on.
        if (review.ParamByName(u"PZXCGBZ"_s).AsString().trimmed() != u"1"_s) {
            tx.Rollback(u"RollBack"_sql);
            return StoreReturnRefusal(review.ParamByName(u"PTSXX00"_s).AsString(), number);
        }
        // Marked before the commit, so a remote update that fails takes the local review back as
        // well.
        MarkRemoteStoreReturnConfirmed(settings_.RemoteLink, number);
        tx.Commit(u"COMMIT"_sql);
    } catch (const std::exception& e) {
        tx.Rollback(u"Rollback"_sql);
        return StoreReturnFailure(e, number);
    }
    out.Result = TStoreReturnOutcome::Done;
    return out;
}

QStringList SplitReturnNumbers(const QString& joined)
{
    // Expects a comma after the last number: "12,34," gives 12 and 34. The last character is
    // dropped whatever it is, so "12,34" would end in 3. An empty text gives an empty list.
    QString list = joined;
    list.chop(1);
    return list.split(u',', Qt::SkipEmptyParts);
}

// An insert draws its key YPRKPC from the sequence, while update and delete find the row by
// :OLD_YPRKPC, the key as it was loaded. :FPGJDJ fills GJDJ00 as well, which keeps the two prices
// equal. A new column has to be added to both the insert and the update, or it is lost in one of
// them.
UpdateSQL StoreReturnLineWrites()
{
    UpdateSQL writes;
    writes.InsertSQL
        = u"insert into YK_YPRKMX (YPRKPC,RKDH00,FPH000,FPFLH0,YPNM00,YPMC00,YPGG00,RKDW00,ZHL000,RKSL00,JLRKDW,"
          u"JLZHL0,JLRKSL,FPGJDJ,KL0000,LSDJ00,PFDJ00,GJDJ00,GJJE00,PCKCSL,SCPH00,YPSXRQ,XXLSDJ,YPTHPC,CXRKPC,"
          u"SCCJBH,SCCJZW,CFWZBH,CFWZMC,BZ0000,SFZBYP) values (SQ_YK_YPRKMX_YPRKPC.NEXTVAL,:RKDH00,:FPH000,"
          u":FPFLH0,:YPNM00,:YPMC00,:YPGG00,:RKDW00,:ZHL000,:RKSL00,:JLRKDW,:JLZHL0,:JLRKSL,:FPGJDJ,:KL0000,"
          u":LSDJ00,:PFDJ00,:FPGJDJ,:GJJE00,:PCKCSL,:SCPH00,:YPSXRQ,:XXLSDJ,:YPTHPC,:CXRKPC,:SCCJBH,:SCCJZW,"
          u":CFWZBH,:CFWZMC,:BZ0000,:SFZBYP)"_sql;
    writes.ModifySQL
        = u"update YK_YPRKMX set YPRKPC=:YPRKPC,RKDH00=:RKDH00,FPH000=:FPH000,FPFLH0=:FPFLH0,YPNM00=:YPNM00,"
          u"YPMC00=:YPMC00,YPGG00=:YPGG00,RKDW00=:RKDW00,ZHL000=:ZHL000,RKSL00=:RKSL00,JLRKDW=:JLRKDW,"
          u"JLZHL0=:JLZHL0,JLRKSL=:JLRKSL,FPGJDJ=:FPGJDJ,KL0000=:KL0000,LSDJ00=:LSDJ00,PFDJ00=:PFDJ00,"
          u"GJDJ00=:FPGJDJ,GJJE00=:GJJE00,PCKCSL=:PCKCSL,SCPH00=:SCPH00,YPSXRQ=:YPSXRQ,XXLSDJ=:XXLSDJ,"
          u"YPTHPC=:YPTHPC,CXRKPC=:CXRKPC,SCCJBH=:SCCJBH,SCCJZW=:SCCJZW,CFWZBH=:CFWZBH,CFWZMC=:CFWZMC,"
          u"BZ0000=:BZ0000,SFZBYP=:SFZBYP,YGJDJ0=:FPGJDJ where YPRKPC=:OLD_YPRKPC"_sql;
    writes.DeleteSQL = u"delete from YK_YPRKMX where YPRKPC=:OLD_YPRKPC"_sql;
    return writes;
}
