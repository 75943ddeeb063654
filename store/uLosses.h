#pragma once
// What the loss windows and the older stock-out window do without a window: the line checks, the save of a
// new or loaded entered stock-out, the confirmation of a loss by its state, the transfer a database plan
// draws up, and the stock-out of a requisition a department sent to the pharmacy.

#include "uStockOutBooking.h"

#include <QString>

class Query;
struct UpdateSQL;

// The first line check that failed: its row (0-based), the field to select and the message.
struct TLineRefusal
{
    int Row = -1;
    QString Field; // a line field, or "receiver" for the header's receiver
    QString Message;
    bool Refused() const { return !Message.isEmpty(); }
};

// The checks of a loss document's lines, first line to last. batchStockControl "N" checks the drug's
// total stock, any other value the line's batch at its prices.
TLineRefusal CheckLossLines(Query& lines, const QString& batchStockControl);

// What the older stock-out's checks read from its header and settings.
struct TOlderStockOutHeader
{
    QString ReceiverText; // the receiver lookup's text
    QString Receiver; // the receiving department's number
    QString TypeCode;
    QString TypeName;
    QString BatchLookup = QStringLiteral("N"); // YF_SFDLSJGL: "N" by drug total, "Y" by batch, else none
    QString DeptDrugStockCheck = QStringLiteral("Y"); // YF_KSLYCKSFJXKCPD
    qint64 Pharmacy = 0;
};
TLineRefusal CheckOlderStockOut(const TOlderStockOutHeader& header, Query& lines);

// An entered stock-out as a save writes it. A new one (Number empty) gets its number from "YF_CKDH00";
// a loaded one is written only while it is still entered.
struct TEnteredStockOut
{
    QString Number;
    QString Receiver;
    QString TypeCode;
    QString Person; // LYR000 of a new document, empty: -1
    bool Loss = false; // a loss changes only its operator; another document also receiver and type
};
// The lines of an entered stock-out (:CKDH00) as its entry windows edit them: prices per the line's own unit as
// the table keeps them, amounts quantity times price; cached, written by update.
void PrepareEnteredStockOutLines(Query& lines, UpdateSQL& update);
// One transaction: the header, then the cached line changes (the lines' update object). A document
// without lines is deleted (a new one stores nothing): Emptied. NotEntered when it was confirmed
// meanwhile. The cached changes are kept on every failure and committed after success.
TStockOutOutcome SaveEnteredStockOut(const TEnteredStockOut& doc, Query& lines);

// Confirms an entered loss of the pharmacy by its state alone (the database books it on that change),
// ended with "Commit"; a failure sends "RollBack". NotEntered when it was no longer entered.
TStockOutOutcome ConfirmLoss(const QString& number, qint64 pharmacy, int operatorNo);

// The choices of the transfer plan: the receiving pharmacy and the codes the drugs are narrowed by.
struct TTransferPlan
{
    QString Receiving;
    QString Category, PharmacologyClass, DosageForm;
    QString TypeCode;
};
// The entered transfer the database draws up from the receiving pharmacy's lower limits; "0" when no
// drug is short. Raises the procedure's error.
QString GenerateTransfer(const TTransferPlan& plan, qint64 pharmacy, int operatorNo);
// The entered stock-out made of a requisition sent to the pharmacy. Raises the procedure's error.
QString ProcessRequisition(const QString& requisition, qint64 pharmacy, int operatorNo);
// Deletes a requisition sent to the pharmacy while it is unprocessed; false when it was processed or
// is gone. Raises a database error.
bool DeleteSentRequisition(const QString& requisition, qint64 pharmacy);
