/*
 * Works out the amounts and unit prices of return lines, and reverses or retypes confirmed
 * stock-ins in the database. The price helpers take and give text and touch no database. The
 * reversal and the type change each open their own transaction and commit it on success, so the
 * caller needs no commit. The type change compares with the type it reads under a row lock, not
 * with one the caller saw earlier.
 */
#include "uDepartmentReturns.h"

#include "Database.h"
#include "uModuleGlobals.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString ReturnLineAmount(const QString& price, const QString& quantity)
{
    // The addend pushes an exact half over the edge: 1.25 x 0.1 is 12.5 hundredths, becomes
    // 12.5000499 and gives 0.13. Text that is not a number counts as 0 and gives 0.00.
    const double value = price.trimmed().toDouble() * quantity.trimmed().toDouble();
    // nearbyint rounds an exact half to the even neighbour, as the amounts always were.
    return QString::number(std::nearbyint(value * 100 + 0.0000499) / 100, 'f', 2);
}

int& ReturnUnitKindCounter()
{
    static int counter = 0;
    return counter;
}

QString BatchPriceForLine(const QString& stockUnitPrice, const QString& factor, const QString& stockFactor)
{
    bool okFactor = false, okStock = false;
    const double line = factor.trimmed().toDouble(&okFactor);
    const double stock = stockFactor.trimmed().toDouble(&okStock);
    // Without two positive factors there is nothing to convert by; the price text goes back as it
    // came, not brought to 4 decimals.
    if (!okFactor || !okStock || line <= 0 || stock <= 0)
        return stockUnitPrice;
    // With 12 per stock unit, a line factor of 10 and a stock factor of 24 this is 12 x 10 / 24,
    // so 5.0000.
    return QString::number(std::round(stockUnitPrice.trimmed().toDouble() * line / stock * 10000) / 10000, 'f', 4);
}

QString ReverseStockInLines(const QString& number, const QString& lineKeys, int operatorNo)
{
    Transaction tx;
    StoredProc proc(u"SP_YF_RKPCCX"_s);
    proc.ParamByName(u"P_BCRKDH"_s).SetAsString(number);
    proc.ParamByName(u"PS_YPRKPC"_s).SetAsString(lineKeys);
    proc.ParamByName(u"P_SFCP"_s).SetAsInteger(0);
    proc.ParamByName(u"P_CZYBH0"_s).SetAsInteger(operatorNo);
    proc.ParamByName(u"P_OUT_RKDH"_s).SetAsString({});
    proc.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
    proc.ExecProc();
    // An error in ExecProc leaves before this point, so the commit below is not reached for a
    // refused reversal.
    const QString reversal = proc.ParamByName(u"P_OUT_RKDH"_s).AsString();
    tx.Commit();
    return reversal;
}

QString StoredStockInType(const QString& number)
{
    Query q(u"SELECT RKLXBH FROM YF_YPRKD0 WHERE RKDH00=:RKDH00"_sql);
    q.ParamByName(u"RKDH00"_s).SetAsString(number);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(u"RKLXBH"_s).AsString();
}

QString StockInTypeName(const QString& code)
{
    Query q(u"select RKLXMC from BM_YFRKLX where RKLXBH=:RKLXBH"_sql);
    q.ParamByName(u"RKLXBH"_s).SetAsString(code);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(u"RKLXMC"_s).AsString();
}

TStockInTypeChange ChangeStockInType(const QString& number, const QString& newType, qint64 pharmacy)
{
    Transaction tx;
    try {
        Query head(u"select RKLXBH, QRRQ00 from YF_YPRKD0"
                   u" where RKDH00=:RKDH00 and YFBMBH=:YFBMBH and RKZT00='1' for update"_sql);
        head.ParamByName(u"RKDH00"_s).SetAsString(number);
        head.ParamByName(u"YFBMBH"_s).SetAsInteger(pharmacy);
        head.Open();
        // Empty also when the document is gone, belongs to another pharmacy or is not in state 1.
        if (head.IsEmpty()) {
            tx.Rollback(u"RollBack"_sql);
            return TStockInTypeChange::NotConfirmed;
        }
        const QString oldType = head.FieldByName(u"RKLXBH"_s).AsString();
        if (oldType == newType) {
            tx.Rollback(u"RollBack"_sql);
            return TStockInTypeChange::Unchanged;
        }
        // Only the stock-in's own rows, under the kind its confirmation booked them ("RK" + type), move to the
        // new type's kind, batch records, ledger and the type itself together, so that a reversal still finds
        // its batches: numbers of other documents collide with it. The ledger text keeps every earlier name:
        // each change appends the one it replaces.
        const auto kind = [](const QString& type) -> QString { return u"RK"_s + (type.isEmpty() ? u"00"_s : type); };
        Query lines(
            u"select '{'||string_agg(to_char(YPRKPC),',')::varchar2||'}' IDS from YF_YPRKMX where RKDH00=:RKDH00"_sql);
        lines.ParamByName(u"RKDH00"_s).SetAsString(number);
        lines.Open();
        // A type 05 is passed as kind RK05 and an empty one as RK00; the line keys go as one text
        // such as {101,102}.
        DefaultDatabase()->Execute(
            u"call yf_stock_rekind(:YFBMBH,:DJH000,:DJMXID,:JZRQ00,:OLDKIND,:NEWKIND,:NEWMC,:NOTE)"_sql,
            {{u"YFBMBH"_s, pharmacy}, {u"DJH000"_s, number}, {u"DJMXID"_s, lines.FieldByName(u"IDS"_s).AsString()},
                {u"JZRQ00"_s, head.FieldByName(u"QRRQ00"_s).AsString()}, {u"OLDKIND"_s, kind(oldType)},
                {u"NEWKIND"_s, kind(newType)}, {u"NEWMC"_s, StockInTypeName(newType)},
                {u"NOTE"_s, QString(u"(原:"_s + StockInTypeName(oldType))}});
        tx.Commit(u"Commit"_sql);
    } catch (const std::exception&) {
        tx.Rollback(u"RollBack"_sql);
        throw;
    }
    return TStockInTypeChange::Changed;
}
