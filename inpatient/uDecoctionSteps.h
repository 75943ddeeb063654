#pragma once
// The decoction steps without a window: what a scanned text is (a record's barcode or a staff badge),
// one step of a record through SP_YF_ZYDJDJCZ, and the step run over a list of records.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A scanned text: a staff badge when shorter than 6 characters or beginning with "Y", else a record's
// barcode, the kind first and then the prescription number with one leading "0".
struct TDecoctionScan
{
    bool Badge = false;
    QString BadgeNo; // every "Y" removed
    QString Kind; // "1" inpatient, anything else outpatient
    QString Number; // CFLSH0: the rest with one leading "0" removed

    static TDecoctionScan Read(const QString& scanned);
    // "1" for an inpatient record, "0" for any other kind.
    QString MZZYBZ() const { return Kind == QStringLiteral("1") ? QStringLiteral("1") : QStringLiteral("0"); }
};

// What the step procedure is given besides the record: minutes in advance and the five durations, each
// a text passed unchanged, or no value.
struct TDecoctionStepOptions
{
    std::optional<QString> MinutesInAdvance;
    std::optional<QString> Soaking, FirstDecoction, SecondUpTo4, SecondUpTo7, SecondMore;
};

struct TDecoctionStepResult
{
    bool Done = false; // the procedure answered "1"
    QString Flag; // PZXCGBZ as text
    QString Text; // PTSXX00
    bool Failed = false; // a database error; the caller's transaction is rolled back
    QString ErrorText; // its user text
    QString ErrorDetail;
};

// One call of SP_YF_ZYDJDJCZ. Commit "Y" commits the step when it is done; "N" leaves it to the caller.
// A database error is caught and answered, never raised.
TDecoctionStepResult RunDecoctionProcedure(const QString& stepCode, const QString& barcode,
    const QString& executionDate, qint64 stepOperator, const TDecoctionStepOptions& options);

// One record stepped as its own write block: kept when the procedure answered done, rolled back when it
// refused, failed or answered anything else.
TDecoctionStepResult StepDecoctionRecord(const QString& stepCode, const QString& barcode, const QString& executionDate,
    qint64 stepOperator, const TDecoctionStepOptions& options);

// The step over records in turn, as one write block: all of them are committed by one "COMMIT", or, at the
// first record the procedure refuses or fails on, nothing of the run is kept.
class TDecoctionStepRun
{
public:
    struct Row
    {
        QString Barcode;
        QString ExecutionDate;
    };
    struct Outcome
    {
        int Done = 0; // records stepped and committed
        int FailedRow = -1; // index of the record that stopped the run, -1 for none
        TDecoctionStepResult Failure; // what that record answered
    };

    TDecoctionStepRun(QString stepCode, qint64 stepOperator, TDecoctionStepOptions options);
    // Called before each record is stepped (the window makes it current).
    std::function<void(int row)> BeforeRow;
    Outcome Run(const QList<Row>& rows) const;

private:
    QString stepCode_;
    qint64 stepOperator_;
    TDecoctionStepOptions options_;
};
