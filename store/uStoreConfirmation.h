#pragma once
// The supplying store's confirmation of the requisitions sent to it, without a window: the quantity
// normalisation, each workstation's batch allocation (work rows by login process), the check of an
// allocation, the receiver's password, the confirmation into a stock-out, send-back, acceptance and the
// forwarding to a first-level store.

#include <QList>
#include <QString>
#include <QStringList>

// packs + units / factor as whole packs and the rest in units. Empty texts read "0", an empty or zero
// factor "999999"; Valid is false when packs is no number (both then stay as SplitPackQuantity leaves them).
struct TPackSplit
{
    QString Whole;
    QString Rest;
    bool Valid = true;
};
TPackSplit NormalisePack(const QString& packs, const QString& units, const QString& factor);

// One batch row of a line as the window holds it: the allocation typed (stock and measure units) and the
// batch stock (whole stock units, the rest in measure units).
struct TBatchAllocation
{
    QString YPQLPC;
    QString RKPC00;
    QString Packs; // QLSL00
    QString Units; // JLQLSL
    double StockPacks = 0; // KCSL00
    double StockUnits = 0; // JLKCSL
};

// The first batch refused ("领用数量不能为负!", "领用数量不能超过现有库存!") or the line's issued quantity:
// the normalised sum of the batches.
struct TAllocationCheck
{
    int Row = -1;
    QString Warning;
    TPackSplit Issued;
    bool Passed() const { return Warning.isEmpty(); }
};
TAllocationCheck CheckBatchAllocation(const QList<TBatchAllocation>& batches, const QString& factor);

// An issued quantity typed on a line of the requisition and held in the window's cache.
struct TLineIssue
{
    QString YPQLPC;
    QString Packs; // SFSL00
    QString Units; // JLSFSL
};

// Writes the batches' allocation into the work rows of this process, then, when every batch passes the
// check, the line's issued quantity and the quantities typed on the other lines (the window's line cache);
// committed ("commit") either way. A database error rolls all back and reaches the caller.
TAllocationCheck ApplyBatchAllocation(int sysPid, const QString& requisition, const QString& lineKey,
    const QList<TBatchAllocation>& batches, const QString& factor, const QList<TLineIssue>& typedLines = {});

// The work rows of this process for every line of the requisition, or for one line and a new quantity;
// committed.
void BuildWorkRows(int sysPid, int store, const QString& requisition, const QString& type);
void RebuildLineWorkRows(int sysPid, int store, const QString& drug, const QString& wholePacks, const QString& lineKey,
    const QString& requisition, const QString& type, const QString& restUnits);
// Deletes this process's work rows of the handled types and commits ("Commit").
void DeleteWorkRows(int sysPid);

// The station check of the store: the message that stops every stock movement, or "".
QString StoreStationBlock(int store);

// The staff number of the badge when the password is the person's; -1 otherwise. The password is only
// handed to the sign-in check.
int ReceiverByPassword(const QString& systemCode, const QString& badge, const QString& password);

// An outcome as the window reports it: Ok, or the message and detail of the error box.
struct TStoreOutcome
{
    bool Ok = false;
    QString Message;
    QString Detail;
};

// Records the receiver (when receiverStaff >= 0) and confirms the requisition from this process's work
// rows in one transaction: committed ("commit") on success, rolled back ("RollBack") on a refusal.
TStoreOutcome ConfirmStoreRequisition(
    const QString& requisition, int sysPid, int operatorNo, int store, int receiverStaff = -1);

// Sends the requisition back to its department ("3") or accepts it (SFYJD0 'Y'); "Commit" / "RollBack".
TStoreOutcome SendBackRequisition(const QString& requisition, int operatorNo, int store);
TStoreOutcome AcceptRequisition(const QString& requisition, int operatorNo, int store);

// The stores a requisition may be forwarded to, as "name_number" ("仓库" kind 'c', "药库" kind '6').
QStringList ForwardStores(const QString& storeWord);
// One new requisition to the first-level store from the listed numbers; committed when the flag is "1".
struct TForwardOutcome
{
    QString Flag;
    QString Message;
    QString Detail;
    QString NewNumber;
};
TForwardOutcome ForwardRequisitions(const QStringList& numbers, int firstLevelStore, int operatorNo, int store);
