#pragma once
// The writes the prescription maintenance windows make on an outpatient prescription, without a window: each
// in a transaction of its own, guarded by the state the prescription is expected in.

#include <QList>
#include <QString>

#include <functional>

// The lines the follow-up took over from its source (the source's '+' lines of the follow-up's drugs) go
// back to 'Z'. Does not commit.
void GiveBackTakenOverLines(const QString& number, const QString& source);
// Removes an uncharged prescription ('0' or '4'): the header under its state condition first, its lines
// only when the header went. False when nothing was removed. Does not commit.
bool DeleteUnchargedPrescription(const QString& number);
// Voids the prescription when it is '0' or '4', or also '5' when asked. False when nothing changed. Does
// not commit.
bool VoidUnchargedPrescription(const QString& number, bool alsoState5);

// How a guarded write on one prescription ended.
enum class TGuardedWrite { Done, NothingChanged, Failed };
// One guarded write in a transaction of its own: write answers false when the prescription was no longer in
// the state it expects. Done: "Commit" sent. Otherwise rolled back ("Rollback") and ReportFailedWrite, with
// the database's message when the write failed; any other exception leaves it rolled back too.
TGuardedWrite RunGuardedWrite(const std::function<bool()>& write);
// Deletes an uncharged prescription after the lines its follow-up took over went back to the source
// (followed: the source's number, "" for none).
TGuardedWrite DeleteGivingBack(const QString& number, const QString& followed);

// A charged prescription ('1' or '5') dispensed at once through SP_YF_MZCFFY with the fee item of its drug
// class and the module's amount rounding, ended with "Commit". Empty when done, else the error's whole text (all
// rolled back). A lost connection reaches the caller.
QString DispenseChargedPrescription(const QString& number, const QString& feeCode, const QString& feeName);

// Reviews a prescription waiting for its review ('4' to '0') as a guarded write; its drug class and decoctions
// read again after the review.
struct TReviewedPrescription
{
    TGuardedWrite Outcome = TGuardedWrite::Failed;
    QString DrugClass;
    int Decoctions = 0;
};
TReviewedPrescription ReviewWaitingPrescription(const QString& number);

// A line's doubtful-return flag (THBZ00) by its id (CFID00).
struct TLineFlag
{
    QString LineId;
    QString Flag;
};
// The lines' flags of the prescription in one transaction, ended with "Commit"; false (all rolled back) when
// one could not be written.
bool WriteDoubtfulReturnFlags(const QString& number, const QList<TLineFlag>& flags);
