#pragma once
// What the pharmacy's stock-out documents do without a window: the split of a typed quantity into whole
// stock units and a rest in measure units, the save of a new or changed document, its delete, the
// confirmation and review, the import of a workbook and the reversal of booked lines.

#include "uStepOutcome.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Query;
class Sql;

// The first column of the first row as text ("" for no row); a failed read raises.
QString StockOutValue(const Sql& sql, const QVariantMap& params);

// The loss receiver of a loss document (type "04").
inline constexpr int kLossReceiver = 88888;

// A typed quantity split by the drug's units: P whole stock units and R measure units, F measure units a
// stock unit (999999 when the drug has none).
struct TStockOutSplit
{
    double Whole = 0; // W, whole stock units (JJCKSL)
    double Rest = 0; // R', the rest in measure units (JLCKSL)
    QString Text; // CKZSL0: "2盒1板"
    QString Unit; // CKDW00
    double Factor = 0; // ZHL000, dose units a CKDW00
    double Quantity = 0; // CKSL00, in CKDW00
};
// The units of a drug as the split needs them (BM_YD0000): K2ZJJL, ZJJL2J, KCDW00 and ZJJLDW.
struct TStockOutUnits
{
    QString MeasuresPerStock; // K2ZJJL
    QString DosesPerMeasure; // ZJJL2J
    QString StockUnit;
    QString MeasureUnit;
};
// False when either text is not a number (empty counts as 0).
bool SplitStockOutQuantity(const QString& packs, const QString& rest, const TStockOutUnits& units, TStockOutSplit& out);
// round((R'/F + W) x price x 100 + 0.0000499) / 100, ties to the even neighbour.
double StockOutAmount(const TStockOutSplit& split, const QString& measuresPerStock, double stockUnitPrice);

// The header a save writes.
struct TStockOutHeader
{
    QString Number; // empty for a new document
    QString TypeCode;
    QString Receiver;
    QString Person; // LYR000, empty: -1
    QString Remark;
};

// What became of a save, a delete, a confirmation or a review.
struct TStockOutOutcome
{
    enum Kind {
        Done, // written and committed
        Emptied, // a changed document without lines: deleted (or nothing to store for a new one)
        NotEntered, // the document is no longer entered: nothing written
        Refused, // the procedure answered failure: nothing written
        NoRight, // the operator may not confirm a loss: nothing written
        Failed // a database error: nothing written
    };
    Kind Result = Failed;
    QString Number;
    QString Message;
    QString Detail;
};

// Stores a new document (header.Number empty) or changes an entered one in one transaction: the header,
// then the lines through the line procedure (removed ids deleted, changed ids updated, lines without id
// inserted). Lines hold prices per stock unit; the table keeps them per the line's unit. A changed
// transfer loses its unconfirmed receiving stock-in. On success the lines carry the number.
TStockOutOutcome SaveStockOut(
    const TStockOutHeader& header, const QList<double>& removedIds, const QList<double>& changedIds, Query& lines);

// Deletes an entered document with its lines (a transfer also its unconfirmed receiving stock-in).
TStockOutOutcome DeleteStockOut(const QString& number);
// Deletes a document's lines and header inside the caller's transaction, which has locked it entered.
void DeleteStockOutDocument(const QString& number);

// Confirmation of one entered document in its own transaction: the retail prices refreshed from the
// drug when stock is kept by drug total, the loss right (rights: "YF_BSCKSHQXWH"), then the booking.
struct TStockOutConfirmSettings
{
    QString BatchStockControl = QStringLiteral("N");
    QString LossRights = QStringLiteral("N");
    QString OperatorCode;
    int OperatorNo = 0;
    int DeptNo = 0;
};
TStockOutOutcome ConfirmStockOut(const QString& number, const TStockOutConfirmSettings& settings);

// The review of a confirmed document: reviewer and date on the header and the ledger rows, once.
TStockOutOutcome ReviewStockOut(const QString& number, qint64 pharmacy, int operatorNo);

// Reverses the listed lines of a confirmed document (ids each followed by "*"); answers the number of the
// reversal document. Raises the procedure's error.
QString ReverseStockOutLines(const QString& number, const QString& lineIds, int operatorNo);

// One row of an imported workbook: code, name, 规格, unit and quantity by position.
struct TStockOutImportRow
{
    QString Code, Name, Strength, Unit, Quantity;
};
// The rows of the first sheet of a .xls workbook, the first row taken as its header. False with the
// reason in error when the file is no regular readable workbook.
bool ReadStockOutWorkbook(const QString& path, QList<TStockOutImportRow>& rows, QString& error);
// Writes the rows as one entered prescription stock-out ("03") of the pharmacy to the receiver; each code
// must be stocked by the pharmacy (else Refused with "药品：" + name + "未隶属于本药房！", nothing written).
TStockOutOutcome ImportStockOut(
    const QList<TStockOutImportRow>& rows, qint64 pharmacy, const QString& receiver, int operatorNo);
