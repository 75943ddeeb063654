#pragma once
// Requisitions of the pharmacy to a drug store without a window: checks and saving of the lines (split by
// the document line limit), send, delete, the plan drawn from the stock limits, the take-back sync with a
// remote store, the booking of a delivery and the correction of a delivered store batch.

#include <QList>
#include <QString>
#include <QStringList>

class StoredProc;

// A line as the entry window holds it: quantity in the line's unit, prices per that unit.
struct TRequisitionLine
{
    QString Drug; // YPNM00
    QString Name;
    QString Strength;
    QString Unit;
    QString Quantity; // as typed
    QString Factor; // ZHL000, dose units per line unit
    QString Retail;
    QString Purchase;
    QString Wholesale;
    QString Remark;
};

// The first refusal of a check: the message, the line and the grid column it names; empty when it passes.
struct TRequisitionRefusal
{
    QString Message;
    int Row = -1;
    int Column = -1;
    bool Passed() const { return Message.isEmpty(); }
};

// Checks before a save. Mode 2 (a loaded requisition) refuses more lines than the limit; a new one is split.
TRequisitionRefusal CheckRequisition(const QList<TRequisitionLine>& lines, int mode, int limit);

// Inserts new requisitions ("3", kind "05") of the lines, `limit` lines each, with numbers drawn per
// store, in one transaction ended with "Commit". When `plan` names a saved plan of this pharmacy still in
// "3", it is replaced (deleted in the same transaction). Returns the numbers in order.
QStringList SaveNewRequisitions(const QList<TRequisitionLine>& lines, qint64 store, qint64 pharmacy, int operatorNo,
    int limit, const QString& plan);

// Replaces the lines of a saved requisition of this pharmacy and its operator; false (nothing written)
// when it is no longer this pharmacy's requisition in "3".
bool SaveLoadedRequisition(
    const QString& number, const QList<TRequisitionLine>& lines, qint64 pharmacy, int operatorNo);

// Deletes the lines of a saved requisition of this pharmacy in "3"; its header stays.
void EmptySavedRequisition(const QString& number, qint64 pharmacy);

// Deletes a saved requisition of this pharmacy, lines and header; false when it is not one in "3".
bool DeleteSavedRequisition(const QString& number, qint64 pharmacy);

// Inside the caller's transaction, which has locked the requisition in the state it may change: its lines
// deleted (the header stays), or the whole requisition, lines and header.
void DeleteRequisitionLines(const QString& number);
void DeleteRequisitionDocument(const QString& number);

// Sends every listed requisition ("0"), each passed to the remote store too when `link` is set, in one
// transaction ended with "Commit"; an error sends nothing.
void SendRequisitions(const QStringList& numbers, const QString& link);

// The remote store's schema for a site that reaches its store directly ("YF_DBLINK" with the site code "8");
// empty when none. A name that cannot be a schema raises.
QString RemoteStoreLink(const QString& siteCode);

// Requisitions of this pharmacy that were sent but that the remote store has taken back ("3" there) are
// "3" here again; `start`/`end` ('YYYYMMDD') narrow them to a period when given. Committed by itself.
int TakeBackSync(const QString& link, qint64 pharmacy, const QString& start = {}, const QString& end = {});

// Draws a requisition plan of the pharmacy's drugs below their lower limit: its number, "0" when none
// is short. Committed when it succeeds.
QString GenerateRequisitionPlan(qint64 store, qint64 pharmacy, int operatorNo, const QString& category,
    const QString& pharmacologyClass, const QString& form);
// The parameters of the plan procedure (SP_YF_YPSLJHSC) for dept's drugs from store, drawn by operatorNo and
// narrowed to a category, a pharmacology class and a dosage form (empty: any).
void SetRequisitionPlanParams(StoredProc& plan, qint64 store, qint64 dept, int operatorNo, const QString& category,
    const QString& pharmacologyClass, const QString& form);

// Brings the remote store's deliveries of the period ('YYYYMMDD') into the pharmacy through SP_YF_GXSFSL, in
// one transaction; raises the database's error with nothing written.
void SyncRemoteDeliveries(qint64 pharmacy, const QString& start, const QString& end);

// Brings the pharmacies' store assignments up to date through SP_YF_FYYKLSTB, in one transaction; raises the
// database's error with nothing written.
void SyncStoreAssignments();

// What follows a booked delivery: SP_YF_YPCFZDCL splits the stock-in's drugs as the pharmacy keeps them, in one
// transaction; raises the database's error with nothing written (the booking stands).
void SplitReceivedStockIn(qint64 pharmacy, const QString& stockIn, int operatorNo);

// The names of the requisition's drugs suspended in the pharmacy, joined with "、" in line order.
QString SuspendedRequisitionDrugs(const QString& number, qint64 pharmacy);

// What booking a delivery answered: the new stock-in number, or the error shown.
struct TReceiptOutcome
{
    QString StockIn;
    QString Error;
    QString Detail;
    bool Ok() const { return Error.isEmpty(); }
};

// Books a delivered requisition as a pharmacy stock-in ("RollBack" on an error, "Commit" on success); with
// a remote store its copy becomes "2".
TReceiptOutcome ConfirmRequisitionReceipt(const QString& number, qint64 pharmacy, int operatorNo, const QString& link);

// Corrected data of a delivered store batch.
struct TBatchCorrection
{
    QString Batch; // YPRKPC
    QString Drug;
    QString Number; // PH0000
    QString Sterilised; // SCRQ00
    QString Expiry; // YPSXRQ
    QString MakerCode;
    QString MakerName;
};

// The first correction refused: the message (a warning when `Warning`), its line and the field it names.
struct TBatchRefusal
{
    QString Message;
    QString Field;
    int Row = -1;
    bool Warning = false;
    bool Passed() const { return Message.isEmpty(); }
};
TBatchRefusal CheckBatchCorrections(const QList<TBatchCorrection>& lines);

// Writes the corrections (store batch, a material's maker, the store ledger's batch data) in one
// transaction ended with "Commit".
void SaveBatchCorrections(const QList<TBatchCorrection>& lines);
