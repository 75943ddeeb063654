/*
 * Gives back the card-paid part of an outpatient return, one patient, card and document at a time.
 * RefundReturnCardPayments reads these parts and asks the card library for the balance once. It
 * then either refunds a part through the library and commits at once, or has
 * RecordUnrefundedCardPart book it for the charge desk. PrepaidCardTrans and the SpResult
 * variables live outside both functions, so each call overwrites what an earlier one left there.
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

// Hands one charge document's card part to the charge desk; the procedure commits its own record.
bool RecordUnrefundedCardPart(const QString& patientId, const QString& documentNo, TRefundWork& work)
{
    const QString failed = u"过程 "_s + kRecordProc + u" 执行失败"_s;
    try {
        StoredProc proc(kRecordProc, HisDatabase());
        proc.ClearParams();
        proc.ParamByName(u"PBRID00"_s).SetAsString(patientId);
        proc.ParamByName(u"PJZDH00"_s).SetAsString(documentNo);
        proc.ParamByName(u"PMZZYBZ"_s).SetAsString(u"0"_s);
        proc.ParamByName(u"PCZY000"_s).SetAsString(QString::number(CurOperatorNo));
        proc.ParamByName(u"PCZYKS0"_s).SetAsString(QString::number(CurDeptNo));
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"Y"_s);
        proc.ParamByName(u"PFLAG00"_s).SetAsString(u"3"_s);
        proc.ExecProc();
        SpResultFlag = proc.ParamByName(u"PZXCGBZ"_s).AsString().trimmed();
        SpResultMessage = proc.ParamByName(u"PTSXX00"_s).AsString();
        SpResultDetail = proc.ParamByName(u"PXXXX00"_s).AsString();
    } catch (const DbError& e) {
        // A lost connection goes up to the caller as it is, since a rollback could no longer reach
        // the database.
        if (IsConnectionLost(e))
            throw;
        // The shared result takes the form of a refusal, so a reader of SpResultFlag finds "0" and
        // not the outcome of an earlier call.
        SpResultFlag = u"0"_s;
        SpResultMessage = failed;
        SpResultDetail = e.Message();
        work.Rollback(u"Rollback"_sql);
        ShowWarningDetail(e.Message(), failed);
        return false;
    }
    if (SpResultFlag != u"1"_s) {
        work.Rollback(u"Rollback"_sql);
        ShowErrorDetail(SpResultMessage, SpResultDetail);
        return false;
    }
    return true;
}

} // namespace

bool RefundReturnCardPayments(const QString& returnNo, TRefundWork& work)
{
    // The return's own charge document and its extra-fee document.
    Query parts(u"select BRID00,YKTID0,DJH000,-sum(MSTZF0) MSTTH0 from SF_DJZFFS where DJH000 in "
                "(select DJH000 from YF_MZCF00 where CFLSH0=:CFLSH0 "
                "union all select FJFDJH from YF_MZCF00 where CFLSH0=:CFLSH0) "
                "and DJLX00='2' and MSTZF0<>0  group by BRID00,YKTID0,DJH000 order by DJH000,YKTID0"_sql,
        HisDatabase());
    // MSTTH0 is the negated sum: payments of -20.00 and -10.00 with one card on one document come
    // out as one refund of 30.00.
    parts.ParamByName(u"CFLSH0"_s).SetAsString(returnNo);
    parts.Open();

    // "-2" means the balance was not asked for yet. A second amount of -2 is stored as "-2.00",
    // which differs from this text and so causes no second query.
    QString marker = u"-2"_s;
    for (parts.First(); !parts.Eof(); parts.Next()) {
        const QString patientId = parts.FieldByName(u"BRID00"_s).AsString();
        const QString documentNo = parts.FieldByName(u"DJH000"_s).AsString();
        if (marker == u"-2"_s) {
            PrepaidCardTrans.Reset();
            PrepaidCardTrans.Result = QueryPrepaidCardBalance(QString(), SafeStrToFloat(patientId),
                PrepaidCardTrans.Balance, PrepaidCardTrans.SecondAmount, PrepaidCardTrans.AnswerA, 255,
                PrepaidCardTrans.AnswerB, 255);
            marker = PrepaidCardTrans.Result == 0 ? QString::number(PrepaidCardTrans.SecondAmount, 'f', 2) : u"-1"_s;
        }
        bool tried = false;
        if (SafeStrToFloat(marker) >= 0) {
            tried = true;
            PrepaidCardTrans.Result = RefundToPrepaidCard(QString(), SafeStrToFloat(patientId),
                parts.FieldByName(u"MSTTH0"_s).AsFloat(), parts.FieldByName(u"YKTID0"_s).AsString(),
                PrepaidCardTrans.AnswerC, 255, PrepaidCardTrans.AnswerA, 255, PrepaidCardTrans.AnswerB, 255);
        }
        // Without tried, a marker of "-5.00" would pass for an accepted refund, because Result
        // still holds the 0 of the balance query.
        if (tried && PrepaidCardTrans.Result == 0) {
            work.KeepRefund();
            continue;
        }
        // Copied out of the shared PrepaidCardTrans first, so the message after the record step
        // shows this refund's answer.
        const int refundResult = PrepaidCardTrans.Result;
        const QString answerB = ShortTextToString(PrepaidCardTrans.AnswerB);
        const QString answerA = ShortTextToString(PrepaidCardTrans.AnswerA);
        if (!RecordUnrefundedCardPart(patientId, documentNo, work))
            return false;
        // -1: the library was not called, its own message was shown.
        if (tried && refundResult != -1)
            ShowErrorDetail(answerB, answerA);
    }
    return true;
}
