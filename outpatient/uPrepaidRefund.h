#pragma once
// The one-card refund of a reviewed outpatient return, shared by the return review windows.

#include "Database.h"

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

// Gives back what the prepaid card paid on the return's charge documents: one balance query before the
// first card account, then a refund per card account of each document (each accepted refund commits `work`).
// The balance query's second amount is the refund marker: below 0, or a failed balance query, sends every
// card part to the charge desk's record SP_SF_YBJSFHMST instead; so does a refused refund, whose answer
// texts are then shown; that record commits itself. False when it was refused or failed: `work` rolled back
// and the failure shown, the caller stops. Database errors of the look-up reach the caller.
bool RefundReturnCardPayments(const QString& returnNo, TRefundWork& work);
