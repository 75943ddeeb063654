#pragma once
// The automatic print of decoction prescriptions and their compounding confirmation, without a window:
// the refresh interval kept in XT_XTCS00, the claim that marks a prescription printed, the print run over
// the listed prescriptions, and the confirmation stamped on the decoction records.

#include "Sql.h"
#include "uPrescriptionStylePrint.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The refresh interval of the automatic print, the row "YF_DJZYCFDYSXSJJG" of XT_XTCS00, in seconds.
struct TDecoctionPrintInterval
{
    static constexpr int ShownWithoutRow = 3;
    static constexpr int TimerWithoutRowMs = 30000;
    bool Stored = false; // the row exists
    QString Text; // its value as stored

    static TDecoctionPrintInterval Read();
    // A whole number of seconds from 0 to 9999, blanks around allowed; nothing for any other text.
    static std::optional<int> Parse(const QString& text);
    // Writes the value into the row and commits; false when there is no row (nothing written).
    static bool Store(int seconds);
};

// Marks the prescription printed for decoction and commits, only while no workstation has marked it:
// true when this workstation won it and is the one to print it.
bool ClaimDecoctionPrint(const QString& number);

// Claims and prints the listed prescriptions in turn, each by the outpatient print style with the
// decoction doses, and a second copy where the print layout asks for one.
class TDecoctionPrintRun
{
public:
    struct Item
    {
        QString CFLSH0;
        QString YPDLBH;
        int ZYDJS0 = 0;
    };
    struct Settings
    {
        QString Style = QStringLiteral("N"); // YF_MZCFSFTD
        bool SecondCopy = false;
    };

    explicit TDecoctionPrintRun(Settings settings);
    // Called before each item is claimed (the window makes it current).
    std::function<void(int index)> BeforeItem;
    // The numbers this workstation claimed and printed, in order. A print that raises an error ends the run
    // with that error: its prescription stays marked and is not printed again; the rest wait for the next run.
    QStringList Run(const QList<Item>& items) const;

private:
    void Print(const Item& item) const;
    Settings settings_;
};

// Stamps the compounding confirmation (today, now, the operator) on the outpatient decoction records of
// the prescriptions that the decoction room has not received yet, and commits with "Commit". Records
// already received, and inpatient records, are left as they are. Answers the numbers confirmed, in the
// order given.
QStringList ConfirmCompounding(const QStringList& numbers, qint64 operatorNo);

// The lines of a prescription (:CFLSH0) the decoction lists show: single dose with its unit, usage, days,
// and the quantity actually given (less what was left deposited).
Sql DecoctionLinesSql();
