/*
 * Gives the card-paid share of a returned outpatient prescription back to its card accounts and
 * keeps the database's refund records in step with the card library, which no rollback reaches.
 * The constructor collects the card parts; RecordAsked must then commit them as asked before Pay
 * works through them inside the caller's write block. Pay sends a part either to the library or to
 * the charge desk. Its mayBePaid flags, together with recorded_, tell ForgetUnpaid after a failed
 * review which records may go.
 */
#include "uPrepaidRefund.h"

#include "UnitYF_Pub_Components.h"
#include "uDLLDM.h"
#include "uKVBPTJKManager.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRecordProc = u"SP_SF_YBJSFHMST"_s;

} // namespace

// Grouping by patient, account and document turns several payments from one account into a single
// refund. The sum is negated, so stored amounts of -10 and -2.5 become one part of 12.5 to pay
// back.
TReturnCardRefund::TReturnCardRefund(const QString& returnNo)
    : returnNo_(returnNo)
{
    // The return's own charge document only: its extra-fee document is no drug's money.
    Query parts(u"select BRID00,YKTID0,DJH000,-sum(MSTZF0) MSTTH0 from SF_DJZFFS where DJH000 in "
                "(select DJH000 from YF_MZCF00 where CFLSH0=:CFLSH0 ) "
                "and DJLX00='2' and MSTZF0<>0  group by BRID00,YKTID0,DJH000 order by DJH000,YKTID0"_sql,
        HisDatabase());
    parts.ParamByName(u"CFLSH0"_s).SetAsString(returnNo);
    parts.Open();
    for (parts.First(); !parts.Eof(); parts.Next())
        parts_.append({parts.FieldByName(u"BRID00"_s).AsString(), parts.FieldByName(u"YKTID0"_s).AsString(),
            parts.FieldByName(u"DJH000"_s).AsString(), parts.FieldByName(u"MSTTH0"_s).AsFloat()});
}

// Without card parts it succeeds and writes nothing, and recorded_ stays false, so ForgetUnpaid
// has nothing to do. An answer other than "Y" leaves before the commit.
bool TReturnCardRefund::RecordAsked()
{
    if (parts_.isEmpty())
        return true;
    Transaction tx(HisDatabase());
    // The database writes the record from the return's charge document; of two reviewers the second is told.
    Query ask(u"select case when yf_return_refund_ask(:CFLSH0, :CZY000, :YFBMBH) then 'Y' else 'N' end ASKED "
              "from dual"_sql,
        HisDatabase());
    ask.ParamByName(u"CFLSH0"_s).SetAsString(returnNo_);
    ask.ParamByName(u"CZY000"_s).SetAsString(QString::number(CurOperatorNo));
    ask.ParamByName(u"YFBMBH"_s).SetAsString(QString::number(PharmacyDeptNo));
    ask.Open();
    if (ask.FieldByName(u"ASKED"_s).AsString() != u"Y"_s)
        return false;
    tx.Commit();
    // Set only after the commit, so a commit that throws leaves nothing for ForgetUnpaid to drop.
    recorded_ = true;
    return true;
}

// Opens no transaction of its own: the mark belongs to the block the caller has open. Pay sets "1"
// for a paid part, RecordUnrefunded "2" for one handed to the charge desk.
void TReturnCardRefund::SetState(const Part& part, const QString& state)
{
    Query mark(u"select yf_return_refund_mark(:CFLSH0, :DJH000, :YKTID0, :ZT0000, :CZY000, :YFBMBH) from dual"_sql,
        HisDatabase());
    mark.ParamByName(u"CFLSH0"_s).SetAsString(returnNo_);
    mark.ParamByName(u"DJH000"_s).SetAsString(part.documentNo);
    mark.ParamByName(u"YKTID0"_s).SetAsString(part.account);
    mark.ParamByName(u"ZT0000"_s).SetAsString(state);
    mark.ParamByName(u"CZY000"_s).SetAsString(QString::number(CurOperatorNo));
    mark.ParamByName(u"YFBMBH"_s).SetAsString(QString::number(PharmacyDeptNo));
    mark.Open();
}

// Hands one charge document's card part to the charge desk; its record is kept at once, as a paid part is.
bool TReturnCardRefund::RecordUnrefunded(const Part& part, TRefundWork& work)
{
    const QString failed = u"过程 "_s + kRecordProc + u" 执行失败"_s;
    TSpResult answer;
    try {
        // Marked in the same block as the procedure's record, so the rollbacks below take both
        // back.
        SetState(part, u"2"_s);
        StoredProc proc(kRecordProc, HisDatabase());
        proc.ClearParams();
        proc.ParamByName(u"PBRID00"_s).SetAsString(part.patientId);
        proc.ParamByName(u"PJZDH00"_s).SetAsString(part.documentNo);
        proc.ParamByName(u"PMZZYBZ"_s).SetAsString(u"0"_s);
        proc.ParamByName(u"PCZY000"_s).SetAsString(QString::number(CurOperatorNo));
        proc.ParamByName(u"PCZYKS0"_s).SetAsString(QString::number(CurDeptNo));
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        proc.ParamByName(u"PFLAG00"_s).SetAsString(u"3"_s);
        proc.ExecProc();
        answer = SpResultOf(proc);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        work.Rollback(u"Rollback"_sql);
        ShowWarningDetail(e.Message(), failed);
        return false;
    }
    if (answer.Flag.trimmed() != u"1"_s) {
        work.Rollback(u"Rollback"_sql);
        ShowErrorDetail(answer.Message, answer.Detail);
        return false;
    }
    work.KeepRefund();
    return true;
}

bool TReturnCardRefund::Pay(TRefundWork& work)
{
    // "-2" means the balance has not been asked yet. A queried amount is written with two
    // decimals, so even -2 becomes "-2.00" and the query is not repeated.
    QString marker = u"-2"_s;
    pTransinf card;
    for (Part& part : parts_) {
        const double patientId = SafeStrToFloat(part.patientId);
        if (marker == u"-2"_s) {
            card = QueryPrepaidCard(patientId);
            marker = card.Result == 0 ? QString::number(card.SecondAmount, 'f', 2) : u"-1"_s;
        }
        // Keeps the balance query's result apart from a refund's: with a negative second amount
        // card.Result is still 0 although nothing was paid.
        bool tried = false;
        if (SafeStrToFloat(marker) >= 0) {
            tried = true;
            // Unknown from here until the library answers.
            part.mayBePaid = true;
            card.Result = RefundToPrepaidCard(QString(), patientId, part.amount, part.account, card.AnswerC, 255,
                card.AnswerA, 255, card.AnswerB, 255);
            part.mayBePaid = card.Result == 0;
        }
        if (tried && card.Result == 0) {
            // Paid: the mark stands or falls with the review.
            SetState(part, u"1"_s);
            work.KeepRefund();
            continue;
        }
        // Kept for the message, which is shown only once the charge desk's record is committed.
        const int refundResult = card.Result;
        const QString answerB = ShortTextToString(card.AnswerB);
        const QString answerA = ShortTextToString(card.AnswerA);
        if (!RecordUnrefunded(part, work))
            return false;
        // -1: the library was not called, its own message was shown.
        if (tried && refundResult != -1)
            ShowErrorDetail(answerB, answerA);
    }
    return true;
}

void TReturnCardRefund::ForgetUnpaid()
{
    if (!recorded_)
        return;
    Transaction tx(HisDatabase());
    Query drop(
        u"select yf_return_refund_forget(:CFLSH0, :DJH000, :YKTID0, :CZY000, :YFBMBH) from dual"_sql, HisDatabase());
    // One query is opened again with each part's values. If the first part was paid and the second
    // never reached, only the second is dropped, as mayBePaid starts out false.
    for (const Part& part : parts_) {
        if (part.mayBePaid)
            continue;
        drop.ParamByName(u"CFLSH0"_s).SetAsString(returnNo_);
        drop.ParamByName(u"DJH000"_s).SetAsString(part.documentNo);
        drop.ParamByName(u"YKTID0"_s).SetAsString(part.account);
        drop.ParamByName(u"CZY000"_s).SetAsString(QString::number(CurOperatorNo));
        drop.ParamByName(u"YFBMBH"_s).SetAsString(QString::number(PharmacyDeptNo));
        drop.Open();
    }
    tx.Commit();
}
