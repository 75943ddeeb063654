#pragma once
// The statements of the ward drug summary without a window: drugs the wards collected, summed per drug
// over one collection list or over a ward, a collection-date range and the filters, and the patients
// behind the current drug. Every value is bound; the list number typed by the user never becomes text.

#include "BoundSql.h"

#include <QString>
#include <QVariantMap>

struct TWardSummaryFilter
{
    QString ListNo; // collection list number, trimmed; empty: none
    int PharmacyId = 0;
    int WardId = 0;
    QString From, To; // collection dates 'YYYYMMDD', From not after To
    QString State = QStringLiteral("0"); // "0" all, "1" normal lines, "2" return lines
    bool Injection = false; // HZBZ00 0 when true, 1 otherwise
    QString OrderType = QStringLiteral("0"); // "0" all, "1" long-term, "2" short-term
    bool ClassShown = false; // the drug class filter applies
    QString ClassCode; // empty ("<全部>") matches every line that has a class
};

class TWardOralSummary
{
public:
    // Collected lines (QLZT00 4, 5, 6) by the filters, summed per drug.
    static TBoundSql ByFilters(const TWardSummaryFilter& f);
    // One list's lines by the state and order type, summed per drug.
    static TBoundSql ByList(const TWardSummaryFilter& f);
    // The normal lines of a collection slip summed per drug, whatever their state (the opener's preset).
    static TBoundSql OfSlip(const QString& slipNo);
    // The patients behind a drug of the list (only the list number, state and order type apply).
    static TBoundSql ListDetail(const TWardSummaryFilter& f, const QString& drugNo);
    // The patients behind a summary row found by the filters: the drug at that price and unit.
    static TBoundSql FilterDetail(
        const TWardSummaryFilter& f, const QString& drugNo, const QString& price, const QString& unit);

    // The line-state and order-type conditions (none for "all"), on the columns of Y when aliased.
    static Sql StateCondition(const QString& state, bool aliased);
    static Sql OrderTypeCondition(const QString& orderType, bool aliased);
    // The filter's list, ward, class, state, kind and order type as conditions, its values (with the pharmacy
    // and the dates the caller's text binds) into params.
    static Sql FilterConditions(const TWardSummaryFilter& f, bool aliased, QVariantMap& params);
};
