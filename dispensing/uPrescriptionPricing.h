#pragma once
// The save and the delete of a priced prescription (the outpatient and inpatient pricing windows) without a
// window: the header and the cached lines in one transaction with the steps a window adds inside it. A refusal
// or an error leaves all of it rolled back, and the outcome says which.

#include "Database.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// Where a prescription lives; the program chooses these, nothing typed reaches them.
struct TPricingTables
{
    Sql HeaderTable = u"YF_MZCF00"_sql;
    Sql LineTable = u"YF_MZCFMX"_sql;
    Sql NextLineId = u"nextval('SQ_YS_CFMX00_CFID00')"_sql;
    Sql Unprocessed {}; // what a header still unprocessed is (" and CFZT00 = '0'"), for its update and delete
    QStringList Fields {}; // the line columns written besides CFID00
};

// The writes of the cached lines (insert with a new CFID00, update and delete by it) that a save applies.
UpdateSQL PricedLineWrites(const TPricingTables& tables);

// The header row by column: a new prescription's inserted with InsertOnly as well, entered at the pharmacy in
// state '0' at the database's date and time; a loaded one's updated while unprocessed (CFLSH0 and YFBMBH are
// its key). A patient's identity card number, when given, is written with it.
struct TPricedHeader
{
    QVariantMap Values {};
    QVariantMap InsertOnly {};
    QString PatientId {};
    QString IdentityNumber {};
};

// What a window's step inside the transaction refused, for the window to show once it was rolled back.
struct TPricingRefusal
{
    enum Box {
        None, // not refused
        Warning, // the text as a warning
        Error, // the text over the detail as an error
        Message // the text over the detail as a message
    };
    Box Kind = None;
    QString Text;
    QString Detail;
    bool Refused() const { return Kind != None; }
};
// A step of a window inside the transaction: it writes through the services and shows nothing.
using TPricingStep = std::function<TPricingRefusal()>;

struct TPricingSave
{
    TPricingTables Tables;
    int EditMode = 1; // 1 a new prescription, 2 a loaded one
    QString Number;
    TPricedHeader Header;
    TPricingStep BeforeHeader; // before anything of the save is written; may be empty
    TPricingStep AfterLines; // after the header and lines; may be empty
};

// What became of a save or a delete.
struct TPricingOutcome
{
    enum Kind {
        Done, // committed
        Emptied, // saved without lines: a loaded prescription deleted, a new one's lines removed; committed
        Processed, // processed since it was opened: nothing written
        Stopped, // a window's step refused: rolled back, Refusal says why
        Failed // a database error: rolled back
    };
    Kind Result = Failed;
    QString Detail; // Failed: the error's detail
    TPricingRefusal Refusal; // Stopped
};

// One transaction: the window's step before the header, then, with lines, the header and the lines (marked
// saved only after the commit) and the window's step after them; without lines a loaded prescription goes
// while unprocessed. A lost connection, and an error of the step before the header, reach the caller.
TPricingOutcome SavePricedPrescription(const TPricingSave& save, Query& lines);

// Deletes a prescription still unprocessed, header and lines together, then the window's step, ended with
// "commit".
TPricingOutcome DeletePricedPrescription(const TPricingTables& tables, const QString& number, const TPricingStep& more);
