#pragma once
// The ward's collection of its dispensed slips without a window: the question that names the slips,
// the move of their request lines from dispensed to collected with the collector, and where the
// reprints of slips and details go.

#include <QString>
#include <QStringList>
#include <functional>

class Database;

// Where the collection windows' reprints go; by default the ward slip routines.
struct TWardCollectionPrinter
{
    // PrintWardRequisitionSlip: key, ward name, collector, source, patient, order kind, mode, kind, selector.
    std::function<void(const QStringList& args)> RequisitionSlip;
    // PrintWardSummaryRequisition: key, ward name, order kind, collector, source, mode, kind.
    std::function<void(const QStringList& args)> SummaryRequisition;
    // PrintPatientInjectionDetail: key, ward name, collector, source, patient, kind.
    std::function<void(const QStringList& args)> InjectionDetail;

    static TWardCollectionPrinter Default();
};

class TWardCollection
{
public:
    explicit TWardCollection(int wardId, Database* db = nullptr);

    // "('A','B')" as the question names the slips; empty for none.
    static QString SlipListText(const QStringList& slips);
    // The question before a confirmation: the chosen slips, or all of them when none is chosen.
    static QString Question(const QStringList& slips);

    // Moves the dispensed lines ('2') of the route ("1" oral, "0" injection) on the chosen slips (none:
    // every slip of the ward the window lists, whose dispenser is a staff member) to collected ('4') with
    // the operator, the collector and the database's date and time, and commits ("Commit"). A line another
    // workstation collected meanwhile is left as it is. Answers the number of lines moved; a database
    // error is rolled back ("RollBack") and reaches the caller.
    int Confirm(const QString& route, const QStringList& slips, int collectorNo) const;

private:
    int wardId_;
    Database* db_;
};
