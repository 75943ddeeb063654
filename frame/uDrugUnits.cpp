/*
 * Reads a drug's four units with their prices from one BM_YD0000 row and picks the unit a line
 * changes to next. DrugUnitCycle fills the list that both pickers walk. The pointers they return
 * lead into the caller's list and live no longer than it.
 */
#include "uDrugUnits.h"

#include "Database.h"

using namespace Qt::StringLiterals;

QList<TDrugUnit> DrugUnitCycle(const QString& drug)
{
    // Prices stand for K2J000 dose units, so each is divided by that and multiplied by the unit's
    // factor: 20.00 for 10 becomes 10.0000 at factor 5.
    Query q(u"select ZYFYDW, Z2J000, ROUND(LSJ000/K2J000*Z2J000,4) LS0, ROUND(GJJ000/K2J000*Z2J000,4) GJ0, "
            u"KCDW00, K2J000, LSJ000 LS1, GJJ000 GJ1, "
            u"JLDW00, 1 F2, ROUND(LSJ000/K2J000,4) LS2, ROUND(GJJ000/K2J000,4) GJ2, "
            u"MZFYDW, M2J000, ROUND(LSJ000/K2J000*M2J000,4) LS3, ROUND(GJJ000/K2J000*M2J000,4) GJ3 "
            u"from BM_YD0000 where YPNM00 = :YPNM00"_sql);
    q.ParamByName(u"YPNM00"_s).SetAsString(drug);
    q.Open();
    QList<TDrugUnit> units;
    if (q.IsEmpty())
        return units;
    for (int step = 0; step < 4; ++step)
        units << TDrugUnit {q.Fields(step * 4).AsString(), q.Fields(step * 4 + 1).AsString(),
            q.Fields(step * 4 + 2).AsString(), q.Fields(step * 4 + 3).AsString()};
    return units;
}

const TDrugUnit* NextLineUnit(
    const QList<TDrugUnit>& units, const QString& unit, const Currency& factor, const QString& otherUnit)
{
    const auto isLineUnit = [&](const TDrugUnit& u) {
        return u.Unit == unit && Currency::FromDouble(u.Factor.trimmed().toDouble()) == factor;
    };
    const int count = int(units.size());
    int at = -1;
    for (int step = 0; step < count && at < 0; ++step)
        if (isLineUnit(units[step]))
            at = step;
    for (int n = 1; n <= count; ++n) {
        // Without a match at is -1 and the walk starts at 0; from 1 of four it tries 2, 3, 0, 1.
        const TDrugUnit& candidate = units[(at + n + count) % count];
        if (candidate.Unit.isEmpty() || candidate.Unit == otherUnit || isLineUnit(candidate))
            continue;
        return &candidate;
    }
    return nullptr;
}

const TDrugUnit* NextCycledUnit(const QList<TDrugUnit>& units, const QString& lineUnit, int& cursor)
{
    if (units.size() < 4)
        return nullptr;
    // cursor must come in as 0 to 3. From 3, with the line's own name there, it reads 3 and 0 and
    // leaves 1.
    for (int read = 0; read < 4; ++read) {
        const TDrugUnit& candidate = units[cursor];
        cursor = (cursor + 1) % 4;
        if (candidate.Unit.trimmed() != lineUnit.trimmed())
            return &candidate;
    }
    return nullptr;
}
