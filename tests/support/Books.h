#pragma once
// The books of a test database checked across a booking: made before it, asked after it. Per pharmacy or store
// and drug, the drug row equals its batches and nothing is negative; stock moved exactly as the ledger moved; and
// each movement is backed by what it books against (a patient's stock out by the charge of its retail value, a
// return by the batches its source line took, a refund by the value that came back, a balance by its record).
// Each breach names the row and the rule; Booked() tells what the booking did, comparable between two runs.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "Sql.h"
#include <functional>

class Database;
class TestDatabase;

class Books
{
public:
    // First column of the first row of a statement with bound values, "" for none or NULL.
    using Reader = std::function<QString(const Sql& sql, const QVariantMap& params)>;

    // What the owner's connection sees (committed work).
    explicit Books(const TestDatabase& db);
    // What a connection of the data layer sees: what it committed and its own open work.
    explicit Books(Database& db);
    explicit Books(Reader read);

    // The books now become the "before" of the next question.
    void Mark();
    // The books as they stood before the first ledger row: every ledger row, stock document and count sheet is
    // asked for as booked since, each drug row from what it holds less what its ledger moved (the stock it
    // opened with); money as it stands. For a database loaded with its documents, such as the demo.
    void MarkBeforeTheLedger();
    // The store keepers' work rows as they stand now become the mark's: a delivery then books what they issue.
    // Before a delivery, once the keeper has written what he issues.
    void MarkWork();
    // Every broken rule since the mark, one line each ("rule: row: what"); empty when the books hold.
    QStringList Breaches() const;
    // What was booked since the mark: the ledger's movements by place, department, drug and kind (quantity and
    // retail value), each balance, fee and charge sum that moved, each drug price and count of batches at a price
    // that changed, and the ledgers' and batch records' row counts; one line each, in a fixed order. "" for
    // nothing.
    QString Booked() const;

private:
    Reader read_;
    QString mark_;
};

// The books' breaches since the mark as one message for a test's failure ("" when they hold).
QString BooksReport(const Books& books);
