#pragma once
// The patients' narcotic and special-drug cards without a window: the rules a card is saved under, its
// writes (each one transaction, each state change behind the state it starts from) and the read-backs the
// card window asks.

#include <QList>
#include <QString>

// What a node of the card tree stands for: a root (NodeFlag 0, KPZT00 its index) or a card (NodeFlag 1).
struct TMZKInfo
{
    QString BRYPID;
    QString BRID00;
    QString ZYID00;
    QString KPZT00;
    QString KPBZ00;
    int NodeFlag = 0;
};

// A card as entered. Dates 'YYYYMMDD'; ZYID00 empty (or "0") without a stay.
struct TNarcoticCard
{
    QString BRYPID; // empty for a new card
    QString BRID00, ZYID00, BRXM00, BRXB00, BRCSRQ, BRBLH0, BRSFZH;
    QString KPBZ00, MZKH00, SQKSBH, SQYSBH, KSRQ00, JSRQ00, ZDMC00, ZMR000, ZMDW00, DBRXM0, DBRSFZ;
};

// A limit line as entered (YPLB00 and YPNM00 already set from its scope).
struct TCardLimitLine
{
    QString YPLB00, YPNM00, YPMC00, YPGG00, MAXJL0, MAXPC0, MAXTS0, MAXZL0, DW0000, ZHL000, SPH000;
};

namespace NarcoticCards {

// Empty or not a number gives 0.
double TextToNumber(const QString& text);
// Whether another card of kind "0" or "1" (any state, any pharmacy) carries the number; false at once for
// another kind.
bool CardNumberTaken(const QString& number, const QString& kind, const QString& cardId);
// Whether the patient holds another uncancelled card of kind "0"/"1" ending on or after startDate; its
// number in number. False at once for another kind.
bool FindOtherValidCard(
    const QString& patientId, const QString& kind, QString& number, const QString& cardId, const QString& startDate);
bool CardInState(const QString& cardId, const QString& state);

// A new applied card of the pharmacy with its lines, committed; its id.
QString InsertCard(const TNarcoticCard& card, const QList<TCardLimitLine>& lines);
// An applied card rewritten and its lines replaced, committed; false (nothing written) when it is no
// longer applied.
bool UpdateCard(const TNarcoticCard& card, const QList<TCardLimitLine>& lines);

// The state changes, each committed and only from the state it starts from: false when the card was not
// in that state (nothing written).
bool Approve(const QString& cardId);
bool DeleteApplied(const QString& cardId);
bool CancelApproved(const QString& cardId);
bool ApproveInjections(const QString& cardId);
bool ApproveDays(const QString& cardId);

} // namespace NarcoticCards
