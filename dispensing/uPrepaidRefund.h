#pragma once
// The one-card refund of a reviewed outpatient return, shared by the return review windows.

#include "Database.h"

#include <QList>
#include <QString>

#include <optional>

// The write block of a return's review and its card refund. The card's money is outside the database:
// once the card library gave it back, the work that led there must stand, so each accepted refund commits
// ("Commit") and the work goes on in a new block. Leaving it uncommitted rolls back what came after the last
// refund.
class TRefundWork
{
public:
    TRefundWork() { tx_.emplace(); }
    // Keeps everything so far and goes on in a new block.
    void KeepRefund()
    {
        tx_->Commit(u"Commit"_sql);
        tx_.reset();
        tx_.emplace();
    }
    void Commit(const Sql& text) { tx_->Commit(text); }
    void Rollback(const Sql& text) { tx_->Rollback(text); }

private:
    std::optional<Transaction> tx_;
};

// What the prepaid card paid on the return's own charge document (DJH000), one part per card account,
// and the record that makes the refund happen at most once: before the card library is asked, every part
// is written as asked (YF_MZTYTF) and committed; an accepted refund marks its part paid in the review's
// block; a part the library did not pay is handed to the charge desk's record SP_SF_YBJSFHMST.
class TReturnCardRefund
{
public:
    // Reads the card parts of the return's charge document.
    explicit TReturnCardRefund(const QString& returnNo);

    bool HasCardParts() const { return !parts_.isEmpty(); }
    // Records the parts as asked and commits (call it with no write block open, before the review's): false
    // (nothing written) when the return's refund was asked for before, whatever became of it.
    bool RecordAsked();
    // One balance query before the first part, then a refund per part (each accepted one marked paid and
    // committed with `work`). The balance query's second amount is the refund marker: below 0, or a failed
    // balance query, sends every part to the charge desk's record instead; so does a refused refund, whose
    // answer texts are then shown; that record commits itself. False when it was refused or failed: `work`
    // rolled back and the failure shown, the caller stops. Database errors reach the caller.
    bool Pay(TRefundWork& work);
    // After a failed review: drops, in a block of its own, the records of the parts the card library
    // surely did not pay (never asked, or answered with a refusal); a part whose answer is not known stays
    // asked for the charge desk to reconcile.
    void ForgetUnpaid();

private:
    struct Part
    {
        QString patientId, account, documentNo;
        double amount = 0;
        bool mayBePaid = false; // the library was asked and did not refuse
    };
    bool RecordUnrefunded(const Part& part, TRefundWork& work);
    void SetState(const Part& part, const QString& state);

    QString returnNo_;
    QList<Part> parts_;
    bool recorded_ = false;
};
