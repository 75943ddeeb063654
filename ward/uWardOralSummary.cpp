/*
 * Builds the summary and detail statements from shared SQL fragments, together with the values
 * they bind. The summaries join the request lines to two drug tables and so qualify columns with
 * Y, while the details read one table without an alias; the condition helpers serve both through
 * the aliased flag. Each statement starts its Params from Rounding and then adds its own values,
 * and the conditions begin with AND, so they must follow an existing WHERE. Nothing is executed
 * here.
 */
#include "uWardOralSummary.h"

#include "uModuleGlobals.h"

using namespace Qt::StringLiterals;

namespace {

// Amounts as the order lines round them.
QVariantMap Rounding()
{
    // Both column lists contain :CZFS and :SRWS, so every statement needs these two values. Assign
    // them first, because assigning them later would wipe values already added.
    return {{u"CZFS"_s, int(OrderLineRoundMode)}, {u"SRWS"_s, int(OrderLineAmountDigits)}};
}

// Ends in a comma on purpose: each summary supplies its own CKDH00 column before kSummaryAmount
// continues the list.
const Sql kSummaryColumns = u"SELECT Y.YPNM00,Y.YPMC00,Y.YPGG00,Y.LSDJ00,SUM(Y.YPZSL0) AS YPZSL0,"
                            "Y.QLDW00,Y.BQBMBH,Y.YFBMBH,D.DXSYBZ,X.GZDJ00,"_sql;
const Sql kSummaryAmount = u",SF_YF_EXROUND(Y.LSDJ00*SUM(Y.YPZSL0), :CZFS, :SRWS) C_YPJE"
                           " FROM YF_YZYPSQ Y,BM_YD0000 D,YF_YPKCXX X"_sql;
// X is matched on pharmacy as well as drug. On the drug alone, rows of other pharmacies would
// repeat each request line and inflate the sums.
const Sql kSummaryJoin = u" AND Y.YPNM00=D.YPNM00  AND Y.YPNM00=X.YPNM00  AND Y.YFBMBH=X.YFBMBH "_sql;
// Price and unit are part of the group, so one drug at two prices gives two rows. That is why
// FilterDetail needs the price and unit besides the drug.
const Sql kSummaryGroup = u" GROUP BY X.GZDJ00,D.DXSYBZ,D.JXBH00,D.YLBH00,"
                          " Y.YPNM00,Y.YPMC00,Y.YPGG00,Y.LSDJ00,Y.QLDW00,Y.BQBMBH,Y.YFBMBH"_sql;
const Sql kSummaryOrder = u" ORDER BY Y.YPNM00,Y.LSDJ00"_sql;

const Sql kDetailColumns = u" SELECT ZYH000,BRXM00,YPMC00,YPGG00,LSDJ00,sum(YPZSL0) YPZSL0,QLDW00, "
                           " THBZ00,CH0000,SF_YF_EXROUND(LSDJ00*sum(YPZSL0), :CZFS, :SRWS) C_YPJE "
                           " FROM YF_YZYPSQ "
                           " where YPNM00=:YPNM00 "_sql;
const Sql kDetailGroup = u" group by ZYH000,BRXM00,YPMC00,YPGG00,LSDJ00,QLDW00,THBZ00,CH0000 "_sql;
const Sql kDetailOrder = u" ORDER BY CH0000 "_sql;

} // namespace

Sql TWardOralSummary::StateCondition(const QString& state, bool aliased)
{
    // Any other state adds no condition. A line whose CXBZ00 is NULL meets neither comparison in
    // SQL, so it shows up only when all states are asked for.
    if (state == u"2"_s)
        return aliased ? u" AND Y.CXBZ00='-'"_sql : u" AND CXBZ00='-'"_sql;
    if (state == u"1"_s)
        return aliased ? u" AND Y.CXBZ00<>'-'"_sql : u" AND CXBZ00<>'-'"_sql;
    return {};
}

Sql TWardOralSummary::OrderTypeCondition(const QString& orderType, bool aliased)
{
    // The filter value is one higher than the stored one: "1" selects CLBZ00 '0' and "2" selects
    // '1'.
    if (orderType == u"1"_s)
        return aliased ? u" and Y.CLBZ00='0' "_sql : u" and CLBZ00='0' "_sql;
    if (orderType == u"2"_s)
        return aliased ? u" and Y.CLBZ00='1' "_sql : u" and CLBZ00='1' "_sql;
    return {};
}

Sql TWardOralSummary::FilterConditions(const TWardSummaryFilter& f, bool aliased, QVariantMap& params)
{
    Sql sql;
    if (!f.ListNo.isEmpty()) {
        sql += aliased ? u" AND Y.CKDH00=:CKDH00 "_sql : u" AND CKDH00=:CKDH00 "_sql;
        params[u"CKDH00"_s] = f.ListNo;
    }
    sql += aliased ? u" AND Y.BQBMBH=:BQBMBH"_sql : u" AND BQBMBH=:BQBMBH"_sql;
    // The value is bound only together with its placeholder. A class code "01" becomes "01%" and
    // so also takes in "0102".
    if (f.ClassShown) {
        sql += aliased ? u" AND Y.YPDLBH like :YPDLBH"_sql : u" AND YPDLBH like :YPDLBH"_sql;
        params[u"YPDLBH"_s] = QString(f.ClassCode + u'%');
    }
    sql += StateCondition(f.State, aliased);
    if (aliased)
        sql += f.Injection ? u" AND Y.HZBZ00='0'"_sql : u" AND Y.HZBZ00='1'"_sql;
    else
        sql += f.Injection ? u" AND HZBZ00='0'"_sql : u" AND HZBZ00='1'"_sql;
    sql += OrderTypeCondition(f.OrderType, aliased);
    // The pharmacy and date placeholders are not in the text returned here; the caller's WHERE
    // must contain them, as ByFilters and FilterDetail do.
    params[u"YFBMBH"_s] = f.PharmacyId;
    params[u"KSRQ00"_s] = f.From;
    params[u"JSRQ00"_s] = f.To;
    params[u"BQBMBH"_s] = f.WardId;
    return sql;
}

TBoundSql TWardOralSummary::ByFilters(const TWardSummaryFilter& f)
{
    TBoundSql s;
    s.Params = Rounding();
    const bool listed = !f.ListNo.isEmpty();
    // With a list number, one bound value serves both this column and the condition. Without one,
    // a constant of the same type keeps the result's columns alike. Neither form is a table
    // column, so the grouping needs no CKDH00.
    s.Text = kSummaryColumns
        + (listed ? u"cast(:CKDH00 as varchar2(20)) CKDH00"_sql : u"cast('0' as varchar2(20)) CKDH00"_sql)
        + kSummaryAmount
        + u" WHERE Y.YFBMBH=:YFBMBH"
          " AND Y.LYRQ00>=:KSRQ00"
          " AND Y.LYRQ00<=:JSRQ00"_sql;
    s.Text += FilterConditions(f, true, s.Params);
    s.Text += u" AND Y.QLZT00 in ('4','5','6') "_sql + kSummaryJoin + kSummaryGroup;
    s.Order = kSummaryOrder;
    return s;
}

TBoundSql TWardOralSummary::ByList(const TWardSummaryFilter& f)
{
    TBoundSql s;
    s.Params = Rounding();
    s.Params[u"CKDH00"_s] = f.ListNo;
    // CKDH00 is read from the table here, so it has to be added to the end of the grouping too.
    // Dates, ward, drug class and the injection flag play no part.
    s.Text = kSummaryColumns + u"Y.CKDH00"_sql + kSummaryAmount + u" WHERE Y.CKDH00=:CKDH00"_sql + kSummaryJoin
        + StateCondition(f.State, true) + OrderTypeCondition(f.OrderType, true) + kSummaryGroup + u",Y.CKDH00"_sql;
    s.Order = kSummaryOrder;
    return s;
}

TBoundSql TWardOralSummary::OfSlip(const QString& slipNo)
{
    TBoundSql s;
    s.Params = Rounding();
    s.Params[u"CKDH00"_s] = slipNo;
    // Asks for CXBZ00 'Z' exactly, which is narrower than state "1", where everything but '-'
    // passes.
    s.Text = kSummaryColumns + u"Y.CKDH00"_sql + kSummaryAmount + u" WHERE Y.CKDH00=:CKDH00"_sql + kSummaryJoin
        + u" AND Y.CXBZ00='Z'"_sql + kSummaryGroup + u",Y.CKDH00"_sql;
    s.Order = kSummaryOrder;
    return s;
}

TBoundSql TWardOralSummary::ListDetail(const TWardSummaryFilter& f, const QString& drugNo)
{
    TBoundSql s;
    s.Params = Rounding();
    s.Params[u"YPNM00"_s] = drugNo;
    s.Text = kDetailColumns;
    // Condition and value are added together, so the parameters match the placeholders in the
    // text.
    if (!f.ListNo.isEmpty()) {
        s.Text += u" AND CKDH00=:CKDH00 "_sql;
        s.Params[u"CKDH00"_s] = f.ListNo;
    }
    s.Text += StateCondition(f.State, false) + OrderTypeCondition(f.OrderType, false) + kDetailGroup;
    s.Order = kDetailOrder;
    return s;
}

TBoundSql TWardOralSummary::FilterDetail(
    const TWardSummaryFilter& f, const QString& drugNo, const QString& price, const QString& unit)
{
    TBoundSql s;
    s.Params = Rounding();
    s.Text = kDetailColumns
        + u" and LSDJ00=:LSDJ00 "
          " and QLDW00=:QLDW00 "
          " AND YFBMBH=:YFBMBH"
          " AND LYRQ00>=:KSRQ00"
          " AND LYRQ00<=:JSRQ00"_sql;
    // Repeats the conditions of ByFilters, here without the alias, so the patients shown are those
    // summed in the row. A condition changed in one must change in the other, including the QLZT00
    // values below.
    s.Text += FilterConditions(f, false, s.Params);
    s.Text += u" AND QLZT00 in ('4','5','6')  "_sql + kDetailGroup;
    s.Order = kDetailOrder;
    s.Params[u"YPNM00"_s] = drugNo;
    s.Params[u"LSDJ00"_s] = price;
    s.Params[u"QLDW00"_s] = unit;
    return s;
}
