#pragma once
// What the price-change windows share without a window: the rounding of differences and adjustment
// amounts, the checks of entered lines, the lock every write to a batch takes, and the confirmations of
// the entering department and of each pharmacy.

#include "uDocumentLines.h"

#include <QList>
#include <QString>

#include <optional>

// Positions of the sixteen columns of a price-change line grid (entry and review).
enum TPriceChangeColumn {
    pcName = 0,
    pcSpec,
    pcUnit,
    pcOldBuy,
    pcNewBuy,
    pcDiscount,
    pcBuyDiff,
    pcOldRetail,
    pcNewRetail,
    pcRetailDiff,
    pcBookStock,
    pcActualStock,
    pcBuyGain,
    pcRetailGain,
    pcRemark,
    pcCatalogueRemark
};

// round((new - old) x 10000 + 0.0000449) / 10000, ties to the even neighbour.
double PriceChangeDifference(double newPrice, double oldPrice);
// round(stock x difference x 100 + addend) / 100, ties to the even neighbour; the entry and the review
// add 0.0000449, the pharmacy's confirmation nothing.
double PriceChangeGain(double stock, double difference, double addend = 0.0000449);

// One entered line as the checks see it: texts as typed, and what the database says of its drug.
struct TPriceChangeLine
{
    QString Name;
    QString Drug;
    QString OldRetail;
    QString NewRetail;
    QString ActualStock;
    double Ceiling = 0; // government ceiling per the line's unit, 0 none
    bool NoBatch = false; // no batch of the department at the old retail price (checked only when asked)
};

// The first refused check: the message, the line (0-based) and the grid column to select.
struct TPriceChangeRefusal
{
    QString Message;
    int Line = 0;
    int Column = pcName;
};

// Reads each line's ceiling and, when batchRule, whether the department holds a batch of the drug at the
// line's old retail price.
void ReadPriceChangeFacts(QList<TPriceChangeLine>& lines, qint64 dept, bool batchRule);

// The checks in order, line by line; a repeated drug is refused only after every line passed.
std::optional<TPriceChangeRefusal> CheckPriceChangeLines(const QList<TPriceChangeLine>& lines);

// Inside the caller's transaction: locks the batch header and answers whether it is an unconfirmed batch
// of the department. Every write to an entered batch takes it first.
bool LockOpenPriceChange(const QString& number, qint64 dept);

// Deletes an unconfirmed batch of the department, every department's lines and the header, in one
// transaction; false (nothing written) when there is no such batch any more.
bool DeleteOpenPriceChange(const QString& number, qint64 dept);

// A batch as its entering department saves it: the lines it shows (its own derived lines when loaded) become the
// entered lines (YXBMBH 0), and SP_YF_YPDPCTJSY derives the department's lines from them again.
struct TPriceChangeSave
{
    QString Number; // empty: a new batch, numbered from "YKYPTJDH"
    qint64 Dept = 0;
    int OperatorNo = 0;
    QString Remark;
    QList<TDocumentLine> Lines; // YK_YPTJMX lines keyed by TJMXPC
};
enum class TPriceChangeSaved { Saved, Emptied, Gone };
struct TPriceChangeSaveOutcome
{
    TPriceChangeSaved Result = TPriceChangeSaved::Gone;
    QString Number;
};
// In one transaction: a new batch is inserted with its lines; a loaded one is written only while it is an
// unconfirmed batch of the department (Gone otherwise, nothing written), and without lines it is deleted.
TPriceChangeSaveOutcome SavePriceChange(const TPriceChangeSave& batch);

// Confirms the batch for the department through SP_YF_YPTJ and commits; raises the database's error (the
// batch already confirmed, by another workstation too) with nothing written.
void ConfirmPriceChange(const QString& number, qint64 dept, int operatorNo);

// The pharmacy confirms all its unconfirmed lines of a confirmed batch at once and commits; answers how
// many lines it confirmed (0 the second time).
int ConfirmPharmacyPriceLines(const QString& number, qint64 pharmacy, int operatorNo);

// Saves the actual stocks the pharmacy corrected on its unconfirmed lines of the batch (lines keyed by YPNM00)
// in one transaction; a line confirmed or gone meanwhile raises "Update failed" and nothing is written.
void SavePharmacyPriceStocks(const QString& number, qint64 pharmacy, const QList<TDocumentLine>& lines);
