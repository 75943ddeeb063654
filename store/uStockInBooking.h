#pragma once
// What the pharmacy's stock-in documents share without a window: the rules of store-document lines
// (amounts, prices per stock unit on screen and per line unit in the tables), the state lock every write
// takes, and the confirmation of a run of documents.

#include "uDocumentLines.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// A department whose kind is a non-empty part of "kj" keeps materials: its windows say "物资" for "药品".
bool IsMaterialsDept(const QString& kind);

// Amount of a line: round(price x quantity x factor / stock factor x 100 + 0.0000499) / 100, ties to the
// even neighbour; prices per stock unit. Empty when the stock factor is no positive number.
QString StoreLineAmount(
    const QString& stockUnitPrice, const QString& quantity, const QString& factor, const QString& stockFactor);

// A stock-in line A's amounts as the windows show them, from its own prices and quantity: retail C_RKJE, buy
// C_GJJE and their difference C_JXCJ, each rounded up from 0.0000499 to the cent.
inline const Sql kStockInLineAmounts
    = u" round(A.LSDJ00*A.RKSL00*100+0.0000499)/100 C_RKJE,round(A.GJDJ00*A.RKSL00*100+0.0000499)/100 C_GJJE,"
      u" round(A.LSDJ00*A.RKSL00*100+0.0000499)/100-round(A.GJDJ00*A.RKSL00*100+0.0000499)/100 C_JXCJ"_sql;

// The state of a stock-in document read with a row lock, inside the caller's transaction: "" when it is gone.
// Every write to a document takes it first and writes only while it is "0".
QString LockStockInState(const QString& number);

// Deletes an entered document, lines and header, in one transaction; false (nothing written) when it is no
// longer in "0". A summary give-back is withdrawn by its routine for the operator, its loans' rests given back.
bool DeleteEnteredStockIn(const QString& number, int operatorNo);

// What saving an entered document came to.
enum class TStockInSaved { Saved, Emptied, NotEntered };

// Which entry writes a stock-in: the ordinary entry shows prices per stock unit (stored per the line's unit),
// the return entry per the line's unit as stored.
enum class TStockInEntry { Ordinary, Return };

// A stock-in as its entry window saves it.
struct TStockInSave
{
    TStockInEntry Entry = TStockInEntry::Ordinary;
    QString Number; // empty: a new document, numbered from "YFYPRKDH"
    qint64 Pharmacy = 0;
    int OperatorNo = 0;
    QString Source; // RKBMBH
    QString Type; // RKLXBH
    QString Receiver; // LYR000 of a new ordinary document, "-1" none
    QString Remark; // BZ0000 of an ordinary document
    QList<TDocumentLine> Lines; // YF_YPRKMX lines keyed by YPRKPC
};
struct TStockInSaveOutcome
{
    TStockInSaved Result = TStockInSaved::NotEntered;
    QString Number;
};
// In one transaction: a new document is entered ("0") with its lines; a loaded one is written only while it is
// still entered, and without lines it is deleted. A document no longer entered keeps what was booked.
TStockInSaveOutcome SaveStockIn(const TStockInSave& doc);

// Sends an entered document back ("4"); false when it changed no row (confirmed or sent back meanwhile).
bool SendBackStockIn(const QString& number);

// What became of one document of a confirmation run.
struct TStockInOutcome
{
    enum Kind { Confirmed, Refused, Failed };
    QString Number;
    Kind Result = Failed;
    QString Message; // the procedure's message (Refused) or the error text (Failed)
    QString Detail;
};

// Confirms stock-in documents one by one, each in its own transaction ended with "Commit" or "RollBack":
// a split-group document (type "03") is split first, then SP_YF_YPRKD0_AUDIT books it. A refusal of the
// procedure stops the run; an error skips only its document.
class TStockInConfirmRun
{
public:
    struct Settings
    {
        qint64 Pharmacy = 0;
        int OperatorNo = 0;
        int DeptNo = 0;
        bool Print = false; // the voucher of each confirmed document
    };
    explicit TStockInConfirmRun(const Settings& settings);

    // Told of each document as soon as it is done, in list order.
    std::function<void(const TStockInOutcome&)> OnDocument;

    QList<TStockInOutcome> Run(const QStringList& numbers);

private:
    TStockInOutcome ConfirmOne(const QString& number);
    Settings settings_;
};
