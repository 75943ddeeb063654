/*
 * Rounds price differences and gains, checks the lines of a price change, and writes its header to
 * YK_YPTJ00 and its lines to YK_YPTJMX. ReadPriceChangeFacts has to fill Ceiling and NoBatch
 * before CheckPriceChangeLines, which reads no database itself. Saving and deleting a stored batch
 * both go through LockOpenPriceChange, so a confirmed batch or one of another department stays
 * untouched. In the lines, YXBMBH 0 marks the entered ones, and a department's number marks those
 * that belong to it.
 */
#include "uPriceChanges.h"

#include "Database.h"
#include "UnitYF_Pub_Components.h"
#include "uPubFunction.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A product of prices and stock carries binary noise below the eighth decimal; the addend sits above it.
double RoundHalfEven(double value)
{
    // Snapping to 8 decimals first turns 2.4999999999 into 2.5, which then goes to the even 2;
    // without it, noise would decide which way a half falls. An addend such as 0.0000449 survives
    // the snap, being 4490 units of the eighth decimal.
    return std::nearbyint(std::round(value * 1e8) / 1e8);
}

bool IsNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

double PriceChangeDifference(double newPrice, double oldPrice)
{
    // A rise of 0.00005 is half a unit of the fourth decimal: 0.5 plus the addend is over the half
    // and gives 0.0001.
    return RoundHalfEven((newPrice - oldPrice) * 10000 + 0.0000449) / 10000;
}

double PriceChangeGain(double stock, double difference, double addend)
{
    // Stock 1 at a difference of 0.125 is 12.5 hundredths: addend 0 gives the even 0.12, addend
    // 0.0000499 gives 0.13.
    return RoundHalfEven(stock * difference * 100 + addend) / 100;
}

void ReadPriceChangeFacts(QList<TPriceChangeLine>& lines, qint64 dept, bool batchRule)
{
    Query ceiling(u"select ZFZGDJ from BM_YD0000 where YPNM00=:YPNM00"_sql);
    // A pharmacy's batches, or a store's.
    Query batch(u"SELECT 1 FROM YF_PCKCMX WHERE YPNM00=:YPNM00 AND YFBMBH=:BMBH00 AND LSDJ00=:LSDJ00"
                u" UNION ALL SELECT 1 FROM YK_PCKCMX WHERE YPNM00=:YPNM00 AND YKBMBH=:BMBH00 AND LSDJ00=:LSDJ00"_sql);
    for (TPriceChangeLine& line : lines) {
        ceiling.Close();
        ceiling.ParamByName(u"YPNM00"_s).SetAsString(line.Drug.trimmed());
        ceiling.Open();
        // 0 stands for no ceiling; CheckPriceChangeLines compares only with one above 0.
        line.Ceiling = ceiling.IsEmpty() ? 0 : ceiling.Fields(0).AsFloat();
        line.NoBatch = false;
        if (!batchRule)
            continue;
        batch.Close();
        batch.ParamByName(u"YPNM00"_s).SetAsString(line.Drug.trimmed());
        batch.ParamByName(u"BMBH00"_s).SetAsInteger(dept);
        batch.ParamByName(u"LSDJ00"_s).SetAsString(line.OldRetail.trimmed());
        batch.Open();
        // True when neither table holds the drug for this department at the old retail price.
        line.NoBatch = batch.IsEmpty();
    }
}

// Lines are checked top to bottom and the first refusal is returned, so one problem is reported at
// a time. Repeated drugs are looked for only when every line passes on its own.
std::optional<TPriceChangeRefusal> CheckPriceChangeLines(const QList<TPriceChangeLine>& lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        const TPriceChangeLine& line = lines[i];
        const auto refuse = [i](const QString& message, int column) {
            return std::optional<TPriceChangeRefusal>(TPriceChangeRefusal {message, i, column});
        };
        double newRetail = 0, oldRetail = 0, stock = 0;
        if (line.NewRetail.trimmed().isEmpty())
            return refuse(u"零售价|现价"_s + u"不能为空!"_s, pcNewRetail);
        // Kept for two tests, as the same-price test runs before the validity test: 0 against an
        // old price of 0 is reported as unchanged, not as invalid.
        const bool newIsNumber = IsNumber(line.NewRetail, newRetail);
        // Compared as prices, so "15" and "15.00" are the same price.
        if (newIsNumber && IsNumber(line.OldRetail, oldRetail) && std::abs(newRetail - oldRetail) < 0.00005)
            return refuse(u"药品:"_s + line.Name.trimmed() + u"现零售价与原零售价相同!"_s, pcNewRetail);
        if (!newIsNumber || newRetail <= 0 || newRetail > 999999999)
            return refuse(u"零售价|现价"_s + u"为无效数据!"_s, pcNewRetail);
        if (line.Ceiling > 0 && newRetail > line.Ceiling)
            return refuse(u"零售价|现价"_s + u"不能高于政府最高定价!"_s, pcNewRetail);
        if (line.ActualStock.trimmed().isEmpty())
            return refuse(u"实际库存"_s + u"不能为空!"_s, pcNewRetail);
        if (!IsNumber(line.ActualStock, stock) || stock < 0 || stock > 999999999)
            return refuse(u"实际库存"_s + u"为无效数据!"_s, pcNewRetail);
        if (line.NoBatch)
            return refuse(line.Name + u"在本药房无批次库存!"_s, pcName);
    }
    QStringList drugs;
    for (const TPriceChangeLine& line : lines)
        drugs << line.Drug.trimmed();
    QString repeated;
    // FindDuplicateText answers false when it finds a repeat, and puts it in repeated.
    if (!FindDuplicateText(drugs, repeated)) {
        // The list has one entry per line in the same order, so this index is also the row; it
        // points to the first of the repeated lines.
        const int at = int(drugs.indexOf(repeated));
        return TPriceChangeRefusal {u"药品\""_s + lines[at].Name + u"\"重复输入!"_s, at, pcName};
    }
    return std::nullopt;
}

// Needs a transaction opened by the caller, since the row lock lasts only until its end; both
// callers here open one first. True means the batch exists, has SFQR00 N and belongs to the
// department.
bool LockOpenPriceChange(const QString& number, qint64 dept)
{
    Query q(u"select SFQR00, YKBMBH from YK_YPTJ00 where YPTJPC=:YPTJPC for update"_sql);
    q.ParamByName(u"YPTJPC"_s).SetAsString(number);
    q.Open();
    return !q.IsEmpty() && q.FieldByName(u"SFQR00"_s).AsString() == u"N"_s
        && q.FieldByName(u"YKBMBH"_s).AsString() == QString::number(dept);
}

bool DeleteOpenPriceChange(const QString& number, qint64 dept)
{
    Transaction tx;
    if (!LockOpenPriceChange(number, dept))
        return false;
    const QVariantMap key {{u"YPTJPC"_s, number}};
    DefaultDatabase()->Execute(u"delete from yk_yptjmx where YPTJPC=:YPTJPC"_sql, key);
    DefaultDatabase()->Execute(u"delete from YK_YPTJ00 where YPTJPC=:YPTJPC"_sql, key);
    tx.Commit();
    return true;
}

// Locks or creates the header, moves the shown lines to the entered ones, then runs a procedure on
// the result. One commit at the end covers it all, and an exception reaches the caller before
// that.
TPriceChangeSaveOutcome SavePriceChange(const TPriceChangeSave& batch)
{
    const TDocumentLineSql sql {
        u"insert into YK_YPTJMX (TJMXPC,YPTJPC,YXBMBH,YPNM00,YPMC00,YPGG00,TJDW00,ZHL000,ZMKC00,SJKC00,KL0000,"
        u"YPFDJ0,XPFDJ0,GJPJDJ,YLSDJ0,XLSDJ0,BZ0000) values (SQ_YK_YPTJMX_TJMXPC.NEXTVAL,:YPTJPC,:YXBMBH,:YPNM00,"
        u":YPMC00,:YPGG00,:TJDW00,:ZHL000,:ZMKC00,:SJKC00,:KL0000,:YPFDJ0,:XPFDJ0,:GJPJDJ,:YLSDJ0,:XLSDJ0,:BZ0000)"_sql,
        u"update YK_YPTJMX set TJMXPC=:TJMXPC,YPTJPC=:YPTJPC,YXBMBH=:YXBMBH,YPNM00=:YPNM00,YPMC00=:YPMC00,"
        u"YPGG00=:YPGG00,TJDW00=:TJDW00,ZHL000=:ZHL000,ZMKC00=:ZMKC00,SJKC00=:SJKC00,KL0000=:KL0000,"
        u"YPFDJ0=:YPFDJ0,XPFDJ0=:XPFDJ0,GJPJDJ=:GJPJDJ,YLSDJ0=:YLSDJ0,XLSDJ0=:XLSDJ0,BZ0000=:BZ0000"
        u" where TJMXPC=:OLD_TJMXPC and YPTJPC=:YPTJPC"_sql,
        u"delete from YK_YPTJMX where TJMXPC=:OLD_TJMXPC and YPTJPC=:YPTJPC"_sql};
    TPriceChangeSaveOutcome outcome;
    Transaction tx;
    outcome.Number = batch.Number;
    QStringList stored;
    if (outcome.Number.isEmpty()) {
        outcome.Number = NextDocumentNo(u"YKYPTJDH"_s).trimmed();
        DefaultDatabase()->Execute(u"INSERT INTO YK_YPTJ00 (YPTJPC,YKBMBH,CZYBH0,BZ0000,TJRQ00,TJSJ00)"
                                   u" VALUES(:YPTJPC,:YKBMBH,:CZYBH0,:BZ0000"
                                   u",TO_CHAR(SYSDATE,'YYYYMMDD'),TO_CHAR(SYSDATE,'HH24:MI:SS'))"_sql,
            {{u"YPTJPC"_s, outcome.Number}, {u"YKBMBH"_s, batch.Dept}, {u"CZYBH0"_s, batch.OperatorNo},
                {u"BZ0000"_s, batch.Remark}});
    } else {
        if (!LockOpenPriceChange(outcome.Number, batch.Dept)) {
            outcome.Result = TPriceChangeSaved::Gone;
            return outcome;
        }
        const QVariantMap key {{u"YPTJPC"_s, outcome.Number}};
        // A loaded batch saved with no lines is deleted whole, the department's own lines
        // included.
        if (batch.Lines.isEmpty()) {
            DefaultDatabase()->Execute(u"delete from yk_yptjmx where YPTJPC=:YPTJPC"_sql, key);
            DefaultDatabase()->Execute(u"delete from YK_YPTJ00 where YPTJPC=:YPTJPC"_sql, key);
            tx.Commit();
            outcome.Result = TPriceChangeSaved::Emptied;
            return outcome;
        }
        // The shown lines become the entered lines; the earlier entered ones would be copied twice.
        DefaultDatabase()->Execute(u"delete from YK_YPTJMX where YPTJPC=:YPTJPC and YXBMBH=0"_sql, key);
        DefaultDatabase()->Execute(u"UPDATE YK_YPTJ00 SET BZ0000=:BZ0000 WHERE YPTJPC=:YPTJPC"_sql,
            {{u"BZ0000"_s, batch.Remark}, {u"YPTJPC"_s, outcome.Number}});
        Query keys(u"select TJMXPC from YK_YPTJMX where YPTJPC=:YPTJPC and YXBMBH=:YXBMBH"_sql);
        keys.ParamByName(u"YPTJPC"_s).SetAsString(outcome.Number);
        keys.ParamByName(u"YXBMBH"_s).SetAsInteger(batch.Dept);
        keys.Open();
        for (keys.First(); !keys.Eof(); keys.Next())
            stored << keys.Fields(0).AsString();
    }
    // Every shown line is written: each one moves to the entered lines.
    QList<TDocumentLine> lines = batch.Lines;
    for (TDocumentLine& line : lines)
        if (line.State == TDocumentLine::Unchanged)
            line.State = TDocumentLine::Changed;
    // YXBMBH 0 is shared by all the lines, and this is what moves one: the update finds it by
    // TJMXPC and rewrites its department number to 0.
    WriteDocumentLines(lines, u"TJMXPC"_s, stored, sql, {{u"YPTJPC"_s, outcome.Number}, {u"YXBMBH"_s, u"0"_s}});
    // Runs after the lines are written and before the commit, so it sees the new lines, and its
    // failure keeps them from being committed.
    StoredProc derive(u"SP_YF_YPDPCTJSY"_s);
    derive.ParamByName(u"P_YPTJPC"_s).SetAsString(outcome.Number);
    derive.ParamByName(u"P_YFBMBH"_s).SetAsInteger(batch.Dept);
    derive.ExecProc();
    tx.Commit();
    outcome.Result = TPriceChangeSaved::Saved;
    return outcome;
}

void ConfirmPriceChange(const QString& number, qint64 dept, int operatorNo)
{
    Transaction tx;
    StoredProc proc(u"SP_YF_YPTJ"_s);
    proc.ParamByName(u"P_YPTJPC"_s).SetAsString(number);
    proc.ParamByName(u"P_YFBMBH"_s).SetAsInteger(dept);
    proc.ParamByName(u"P_QRRBH0"_s).SetAsInteger(operatorNo);
    proc.ExecProc();
    tx.Commit();
}

// Answers how many lines changed: a second call finds none with SFQR00 N, returns 0 and leaves the
// first operator and time in place.
int ConfirmPharmacyPriceLines(const QString& number, qint64 pharmacy, int operatorNo)
{
    Transaction tx;
    // Only the pharmacy's own unconfirmed lines, and only of a batch its department confirmed.
    const int rows = DefaultDatabase()->Execute(
        u"UPDATE YK_YPTJMX SET SFQR00='Y',QRRQ00=TO_CHAR(SYSDATE,'YYYYMMDD'),QRSJ00=TO_CHAR(SYSDATE,'HH24:MI:SS'),"
        u"QRRBH0=:QRRBH0 WHERE YXBMBH=:YXBMBH AND YPTJPC=:YPTJPC AND SFQR00='N'"
        u" AND EXISTS (SELECT 1 FROM YK_YPTJ00 T WHERE T.YPTJPC=YK_YPTJMX.YPTJPC AND T.SFQR00='Y')"_sql,
        {{u"QRRBH0"_s, operatorNo}, {u"YXBMBH"_s, pharmacy}, {u"YPTJPC"_s, number}});
    tx.Commit();
    return rows;
}

void SavePharmacyPriceStocks(const QString& number, qint64 pharmacy, const QList<TDocumentLine>& lines)
{
    // Only the update is filled, so just the stock and remark of existing lines can change. The
    // drug identifies the line within the pharmacy's part of the batch, and a line already
    // confirmed matches no row.
    const TDocumentLineSql sql {{},
        u"update YK_YPTJMX set SJKC00=:SJKC00,BZ0000=:BZ0000"
        u" where YPTJPC=:YPTJPC and YXBMBH=:YXBMBH and YPNM00=:OLD_YPNM00 and SFQR00='N'"_sql,
        {}};
    Transaction tx;
    WriteDocumentLines(lines, u"YPNM00"_s, {}, sql, {{u"YPTJPC"_s, number}, {u"YXBMBH"_s, pharmacy}});
    tx.Commit();
}
