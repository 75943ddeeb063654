/*
 * Carries pharmacy stock-outs (YF_YPCKD0, lines in YF_YPCKMX) from entry to reversal and splits
 * quantities into whole stock units and a rest. Saving an existing document and deleting one first
 * lock the header through LockStockOut and go on only in state "0". A transfer, type "11", can
 * have a receiving stock-in in YF_YPRKD0, removed while unconfirmed when its stock-out is saved
 * again or deleted. Errors inside the transactions come back as a failed TStockOutOutcome, except
 * in ReverseStockOutLines, which lets them through. ReadStockOutWorkbook supplies the rows that
 * ImportStockOut books as a new document.
 */
#include "uStockOutBooking.h"

#include "Database.h"
#include "UnitYF_Pub_Components.h"
#include "UserFacingError.h"
#include "XlsSheet.h"
#include "uDLLDM.h"
#include "uPubFunction.h"
#include "uTextRules.h"

#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kNotEntered = u"所操作的出库单已经被确认,不能再次进行操作！"_s;

// A measure count with float noise taken off (the split divides by the factor and multiplies back).
double Clean(double value)
{
    // Six decimals are kept: 2.9999999999 becomes 3, which std::trunc would otherwise cut to 2.
    return std::nearbyint(value * 1e6) / 1e6;
}

// Blank counts as 0 and is accepted; false means there is text that can't be read as a number.
bool NumberOrZero(const QString& text, double& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    return TryTextToFloat(t, value);
}

QString Text(double value)
{
    return QString::number(value, 'g', 15);
}

// Lines show prices per stock unit; the line procedure stores them per the line's unit. The swap lasts
// for the call and puts the shown values back whatever happens.
class LineUnitPrices
{
public:
    explicit LineUnitPrices(Query& lines)
        : lines_(lines)
    {
        for (lines_.First(); !lines_.Eof(); lines_.Next()) {
            QStringList shown;
            const double factor = lines_.FieldByName(u"ZHL000"_s).AsFloat();
            const double stock = lines_.FieldByName(u"K2J000"_s).AsFloat();
            lines_.Edit();
            for (const QString& field : kPrices) {
                // Kept for each price, converted or not, so that shown_ has one entry per row and
                // its positions match kPrices.
                shown << lines_.FieldByName(field).AsString();
                // A price of 10 per stock unit with ZHL000 1 and K2J000 3 becomes 3.3333. A blank
                // price, or a K2J000 that isn't positive, leaves the field as it is.
                if (stock > 0 && !shown.last().trimmed().isEmpty())
                    lines_.FieldByName(field).SetAsString(
                        Text(std::nearbyint(shown.last().toDouble() * factor / stock * 10000) / 10000));
            }
            lines_.Post();
            shown_ << shown;
        }
    }
    // The saved texts are put back rather than computed back: 3.3333 x 3 would give 9.9999, not
    // 10. Rows are matched by position, so the query must keep its rows and their order while this
    // object lives.
    ~LineUnitPrices()
    {
        int row = 0;
        for (lines_.First(); !lines_.Eof() && row < shown_.size(); lines_.Next(), ++row) {
            lines_.Edit();
            for (int i = 0; i < kPrices.size(); ++i)
                lines_.FieldByName(kPrices[i]).SetAsString(shown_[row][i]);
            lines_.Post();
        }
    }
    LineUnitPrices(const LineUnitPrices&) = delete;
    LineUnitPrices& operator=(const LineUnitPrices&) = delete;

private:
    inline static const QStringList kPrices {u"GJDJ00"_s, u"LSDJ00"_s, u"PFDJ00"_s};
    Query& lines_;
    QList<QStringList> shown_;
};

// The receiving stock-in of a transfer while it is unconfirmed; a confirmed one stays.
void DeleteReceivingStockIn(const QString& number)
{
    // YPQLDH on the receiving stock-in holds the stock-out's number. The lines go first because
    // their delete finds the document through the header row that the second delete removes.
    const QVariantMap key {{u"YPQLDH"_s, number}};
    DefaultDatabase()->Execute(u"delete from YF_YPRKMX where RKDH00 in (select RKDH00 from YF_YPRKD0"
                               u" where YPQLDH=:YPQLDH and RKLXBH='08' and RKZT00='0')"_sql,
        key);
    DefaultDatabase()->Execute(u"delete from YF_YPRKD0 where YPQLDH=:YPQLDH and RKLXBH='08' and RKZT00='0'"_sql, key);
}

struct LockedHeader
{
    bool Found = false;
    QString State, Type, Remark;
};

LockedHeader LockStockOut(const QString& number)
{
    // The row stays locked until the caller's transaction ends. State, type and remark are the
    // stored ones, which may differ from what the caller is about to save.
    Query q(u"select CKZT00, CKLXBH, BZ0000 from YF_YPCKD0 where CKDH00 = :CKDH00 for update"_sql);
    q.ParamByName(u"CKDH00"_s).SetAsString(number);
    q.Open();
    LockedHeader h;
    if (q.IsEmpty())
        return h;
    h.Found = true;
    h.State = q.FieldByName(u"CKZT00"_s).AsString();
    h.Type = q.FieldByName(u"CKLXBH"_s).AsString();
    h.Remark = q.FieldByName(u"BZ0000"_s).AsString();
    return h;
}

TStockOutOutcome FailedWith(const std::exception& e)
{
    return FailedOutcome<TStockOutOutcome>(e);
}

} // namespace

// Neither checks the state nor commits: SaveStockOut and DeleteStockOut call it after
// LockStockOut, inside their own transaction.
void DeleteStockOutDocument(const QString& number)
{
    const QVariantMap key {{u"CKDH00"_s, number}};
    DefaultDatabase()->Execute(u"delete from YF_YPCKMX where CKDH00=:CKDH00"_sql, key);
    DefaultDatabase()->Execute(u"delete from YF_YPCKD0 where CKDH00=:CKDH00"_sql, key);
}

QString StockOutValue(const Sql& sql, const QVariantMap& params)
{
    Query q(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.ParamByName(it.key()).SetAsString(it.value().toString());
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

bool SplitStockOutQuantity(const QString& packs, const QString& rest, const TStockOutUnits& units, TStockOutSplit& out)
{
    double p = 0, r = 0;
    if (!NumberOrZero(packs, p) || !NumberOrZero(rest, r))
        return false;
    double perStock = 0;
    NumberOrZero(units.MeasuresPerStock, perStock);
    // Without a factor the rest is divided by 999999, so an ordinary rest doesn't add up to a
    // whole stock unit: 0 packs and 5 stay Whole 0, Rest 5.
    const double f = perStock == 0 ? 999999 : perStock;
    double perMeasure = 0;
    NumberOrZero(units.DosesPerMeasure, perMeasure);

    // With 10 measures per stock unit, 2 packs and 15 make 2 + 15 / 10 = 3.5: Whole 3, Rest 5.
    // Typing 2.5 packs gives Whole 2, Rest 5. trunc cuts toward zero, so a negative quantity has
    // two negative parts: -2.5 gives -2 and -5.
    out.Whole = std::trunc(Clean(p + r / f));
    out.Rest = Clean((p + r / f - out.Whole) * f);
    out.Text.clear();
    if (out.Whole != 0)
        out.Text += Text(out.Whole) + units.StockUnit.trimmed();
    if (out.Rest != 0)
        out.Text += Text(out.Rest) + units.MeasureUnit.trimmed();
    // With a rest the line is kept in measure units: Whole 3 and Rest 5 make Quantity 5 + 3 x 10 =
    // 35, with the factor of one measure. Without a rest it stays in stock units: 2 packs and 10
    // give Quantity 3, with a factor of 10 times the doses per measure.
    if (out.Rest != 0) {
        out.Factor = perMeasure;
        out.Unit = units.MeasureUnit;
        out.Quantity = Clean(out.Rest + out.Whole * perStock);
    } else {
        out.Factor = perStock * perMeasure;
        out.Unit = units.StockUnit;
        out.Quantity = std::nearbyint(out.Rest * 1000 / f) / 1000 + out.Whole;
    }
    return true;
}

double StockOutAmount(const TStockOutSplit& split, const QString& measuresPerStock, double stockUnitPrice)
{
    double perStock = 0;
    NumberOrZero(measuresPerStock, perStock);
    // Must match the fallback in SplitStockOutQuantity, or the rest would be weighed differently
    // here than when it was split.
    const double f = perStock == 0 ? 999999 : perStock;
    // Whole 3 and Rest 5 of 10 at 12 per stock unit give 3.5 x 12 = 42. The small addition lifts
    // an exact half cent over the tie: 0.125 is 12.5 cents, becomes 12.5000499 and rounds to 0.13.
    return std::nearbyint((split.Rest / f + split.Whole) * stockUnitPrice * 100 + 0.0000499) / 100;
}

TStockOutOutcome SaveStockOut(
    const TStockOutHeader& header, const QList<double>& removedIds, const QList<double>& changedIds, Query& lines)
{
    TStockOutOutcome out;
    out.Number = header.Number;
    try {
        Transaction tx;
        const QString person = header.Person.trimmed().isEmpty() ? u"-1"_s : header.Person;
        if (header.Number.isEmpty()) {
            // Leaves before a document number is drawn, so an empty new document uses none up.
            if (lines.IsEmpty()) {
                out.Result = TStockOutOutcome::Emptied;
                return out;
            }
            out.Number = NextDocumentNo(u"YF_CKDH00"_s).trimmed();
            DefaultDatabase()->Execute(
                u"INSERT INTO YF_YPCKD0 (CKDH00,YFBMBH,CKBMBH,CKLXBH,CZY000,CKZT00,SRRQ00,SRSJ00,LYR000,BZ0000)"
                u" VALUES (:CKDH00,:YFBMBH,:CKBMBH,:CKLXBH,:CZY000,'0',TO_CHAR(SYSDATE,'YYYYMMDD'),"
                u"TO_CHAR(SYSDATE,'HH24:MI:SS'),:LYR000,:BZ0000)"_sql,
                {{u"CKDH00"_s, out.Number}, {u"YFBMBH"_s, PharmacyDeptNo}, {u"CKBMBH"_s, header.Receiver},
                    {u"CKLXBH"_s, header.TypeCode}, {u"CZY000"_s, CurOperatorNo}, {u"LYR000"_s, person},
                    {u"BZ0000"_s, header.Remark}});
        } else {
            const LockedHeader stored = LockStockOut(header.Number);
            if (!stored.Found || stored.State != u"0"_s) {
                out.Result = TStockOutOutcome::NotEntered;
                out.Message = kNotEntered;
                return out;
            }
            if (lines.IsEmpty()) {
                if (stored.Remark.contains(u"调拨未确认"_s) || stored.Type == u"11"_s)
                    DeleteReceivingStockIn(header.Number);
                DeleteStockOutDocument(header.Number);
                tx.Commit();
                out.Result = TStockOutOutcome::Emptied;
                return out;
            }
            // The stored type counts as well as the new one: a document changed from "11" to
            // another type would otherwise leave its unconfirmed stock-in behind.
            if (header.TypeCode == u"11"_s || stored.Type == u"11"_s)
                DeleteReceivingStockIn(header.Number);
            // replace takes the marker 调拨未确认, which the emptied case above tests for, out of the
            // remark. SRRQ00 and SRSJ00 move to the time of this save.
            DefaultDatabase()->Execute(
                u"UPDATE YF_YPCKD0 SET CZY000=:CZY000,CKBMBH=:CKBMBH,CKLXBH=:CKLXBH,LYR000=:LYR000,"
                u"BZ0000=replace(:BZ0000,'调拨未确认',''),SRRQ00=TO_CHAR(SYSDATE,'YYYYMMDD'),"
                u"SRSJ00=TO_CHAR(SYSDATE,'HH24:MI:SS') WHERE CKDH00=:CKDH00 and CKZT00='0'"_sql,
                {{u"CZY000"_s, CurOperatorNo}, {u"CKBMBH"_s, header.Receiver}, {u"CKLXBH"_s, header.TypeCode},
                    {u"LYR000"_s, person}, {u"BZ0000"_s, header.Remark}, {u"CKDH00"_s, header.Number}});
        }
        TSpResult saved;
        {
            // The inner block ends before the result is looked at, so the prices shown per stock
            // unit are back after a refusal or an exception as well as after success.
            const LineUnitPrices perLineUnit(lines);
            saved = SaveStockOutLines(out.Number, removedIds, changedIds, lines);
        }
        if (saved.Failed()) {
            tx.Rollback();
            out.Result = TStockOutOutcome::Refused;
            out.Message = saved.Message;
            out.Detail = saved.Detail;
            return out;
        }
        tx.Commit();
    } catch (const std::exception& e) {
        TStockOutOutcome failed = FailedWith(e);
        // The number the caller came with, not one drawn above: a new document that failed stays
        // without a number.
        failed.Number = header.Number;
        return failed;
    }
    // Done only after the commit, so a refused or failed save doesn't put a number into the shown
    // lines.
    for (lines.First(); !lines.Eof(); lines.Next()) {
        lines.Edit();
        lines.FieldByName(u"CKDH00"_s).SetAsString(out.Number);
        lines.Post();
    }
    out.Result = TStockOutOutcome::Done;
    return out;
}

TStockOutOutcome DeleteStockOut(const QString& number)
{
    TStockOutOutcome out;
    out.Number = number;
    try {
        Transaction tx;
        const LockedHeader stored = LockStockOut(number);
        if (!stored.Found || stored.State != u"0"_s) {
            out.Result = TStockOutOutcome::NotEntered;
            out.Message = kNotEntered;
            return out;
        }
        DeleteStockOutDocument(number);
        if (stored.Type == u"11"_s)
            DeleteReceivingStockIn(number);
        tx.Commit();
    } catch (const std::exception& e) {
        return FailedWith(e);
    }
    out.Result = TStockOutOutcome::Done;
    return out;
}

TStockOutOutcome ConfirmStockOut(const QString& number, const TStockOutConfirmSettings& settings)
{
    TStockOutOutcome out;
    out.Number = number;
    try {
        Transaction tx;
        // An unknown number gives an empty type, which passes the rights check below and leaves
        // the decision to the audit.
        const QString type
            = StockOutValue(u"select CKLXBH from YF_YPCKD0 where CKDH00 = :CKDH00"_sql, {{u"CKDH00"_s, number}});
        // For type "04" an entry "Y" switches the restriction on, and the other entries name the
        // operators let through: "Y,101,102" admits 101 and 102, while a list without "Y"
        // restricts nobody.
        QStringList rights;
        for (const QString& entry : settings.LossRights.split(u','))
            rights << entry.trimmed();
        // Checked before anything is written, so a refusal leaves the prices as they were.
        if (type == u"04"_s && rights.contains(u"Y"_s) && !rights.contains(settings.OperatorCode.trimmed())) {
            out.Result = TStockOutOutcome::NoRight;
            out.Message = u"用户没有权限，确认失败！"_s;
            return out;
        }
        // Each line at its drug's retail price per its unit, by the database's routine, which holds the document
        // while it writes and refuses as the lines' guard does; a document no longer entered keeps its prices.
        if (settings.BatchStockControl == u"N"_s)
            DefaultDatabase()->Execute(u"select yf_stock_out_retail_prices(:CKDH00)"_sql, {{u"CKDH00"_s, number}});
        const TSpResult audit
            = AuditStockOutDoc(number, GetServerDateText(u"YYYYMMDD"_s), GetServerDateText(u"HH24:MI:SS"_s),
                QString::number(settings.OperatorNo), QString::number(settings.DeptNo), u"N"_s);
        if (audit.Failed()) {
            // Covers the retail prices written just before the audit as well.
            tx.Rollback();
            out.Result = TStockOutOutcome::Refused;
            out.Message = audit.Message;
            out.Detail = audit.Detail;
            return out;
        }
        tx.Commit();
    } catch (const std::exception& e) {
        return FailedWith(e);
    }
    out.Result = TStockOutOutcome::Done;
    return out;
}

TStockOutOutcome ReviewStockOut(const QString& number, qint64 pharmacy, int operatorNo)
{
    TStockOutOutcome out;
    out.Number = number;
    try {
        Transaction tx;
        // Read once, so the document and its ledger rows carry the same review date and time.
        const QString day = GetServerDateText(u"YYYYMMDD"_s);
        const QString time = GetServerDateText(u"HH24:MI:SS"_s);
        const QVariantMap values {{u"SFR000"_s, operatorNo}, {u"SHRQ00"_s, day}, {u"SHSJ00"_s, time},
            {u"CKDH00"_s, number}, {u"YFBMBH"_s, pharmacy}};
        // Once: a document reviewed meanwhile keeps its first reviewer.
        const int rows = DefaultDatabase()->Execute(
            u"update YF_YPCKD0 set SFR000=:SFR000,SHRQ00=:SHRQ00,SHSJ00=:SHSJ00 where CKDH00=:CKDH00"
            u" and YFBMBH=:YFBMBH and CKZT00='1' and SFR000 is null"_sql,
            values);
        // An unconfirmed document, or one of another pharmacy, changes no row either and gets the
        // same answer.
        if (rows != 1) {
            out.Result = TStockOutOutcome::NotEntered;
            out.Message = u"所操作的出库单已经被审核,不能再次进行操作！"_s;
            return out;
        }
        // Only the stock-out's own ledger rows: stock-ins, price changes and prescriptions have numbers of
        // their own that collide with it. A stock-out's stock moves under its type's kind, a reversal
        // document's under CKCX and a borrowing's conversion under JYZC.
        DefaultDatabase()->Execute(u"update YF_YPMXZ0 set SHRQ00=:SHRQ00,SHSJ00=:SHSJ00 where DJH000=:CKDH00"
                                   u" and YFBMBH=:YFBMBH and RCLXBH in (select 'CK'||CKLXBH from YF_YPCKD0"
                                   u" where CKDH00=:CKDH00 union all select 'CKCX' union all select 'JYZC')"_sql,
            values);
        tx.Commit();
    } catch (const std::exception& e) {
        return FailedWith(e);
    }
    out.Result = TStockOutOutcome::Done;
    return out;
}

// An error leaves this function as an exception, so the caller has to catch it. The signature fits
// the reverse argument of TReversalFormBase::ReverseSelected, whose line keys come joined by "*".
QString ReverseStockOutLines(const QString& number, const QString& lineIds, int operatorNo)
{
    Transaction tx;
    StoredProc proc(u"SP_YF_CKPCCX"_s);
    proc.ParamByName(u"P_BCCKDH"_s).SetAsString(number);
    proc.ParamByName(u"PS_YPCKPC"_s).SetAsString(lineIds);
    proc.ParamByName(u"P_SFCP"_s).SetAsInteger(0);
    proc.ParamByName(u"P_CZYBH0"_s).SetAsInteger(operatorNo);
    proc.ParamByName(u"P_OUT_CKDH"_s).SetAsString({});
    proc.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
    proc.ExecProc();
    const QString reversal = proc.ParamByName(u"P_OUT_CKDH"_s).AsString();
    // The procedure's own commit.
    tx.Commit();
    return reversal;
}

bool ReadStockOutWorkbook(const QString& path, QList<TStockOutImportRow>& rows, QString& error)
{
    rows.clear();
    const QFileInfo info(path);
    // A regular file ending in .xls passes, in any letter case; .xlsx and symbolic links are
    // refused.
    if (!info.exists() || info.isSymLink() || !info.isFile()
        || info.suffix().compare(u"xls"_s, Qt::CaseInsensitive) != 0) {
        error = u"文件"_s + path + u"不是有效的xls文件!"_s;
        return false;
    }
    QList<QStringList> sheet;
    switch (ReadXlsFirstSheet(info.absoluteFilePath(), 5, sheet)) {
    case TXlsRead::NotOpened:
        error = u"无法打开文件"_s + path + u"!"_s;
        return false;
    case TXlsRead::NoSheet:
        error = u"无法读取文件"_s + path + u"的第一个工作表!"_s;
        return false;
    case TXlsRead::Done:
        break;
    }
    for (const QStringList& cells : sheet) {
        // Rows with nothing but blanks are dropped. The others must have at least five cells, as
        // the indexes below take them directly.
        if (cells.join(QString()).trimmed().isEmpty())
            continue;
        rows << TStockOutImportRow {cells[0], cells[1], cells[2], cells[3], cells[4]};
    }
    return true;
}

TStockOutOutcome ImportStockOut(
    const QList<TStockOutImportRow>& rows, qint64 pharmacy, const QString& receiver, int operatorNo)
{
    TStockOutOutcome out;
    // All rows are checked before the transaction starts, so one bad row stops the import with no
    // number drawn and nothing written. The first bad row is the one reported.
    for (const TStockOutImportRow& row : rows) {
        Query stocked(u"SELECT COUNT(*) RECORD FROM VW_YF_YPKCXX WHERE YFBMBH=:YFBMBH AND YPBM00=:YPBM00"_sql);
        stocked.ParamByName(u"YFBMBH"_s).SetAsInteger(pharmacy);
        stocked.ParamByName(u"YPBM00"_s).SetAsString(row.Code.trimmed());
        stocked.Open();
        if (stocked.FieldByName(u"RECORD"_s).AsFloat() <= 0) {
            out.Result = TStockOutOutcome::Refused;
            out.Message = u"药品："_s + row.Name + u"未隶属于本药房！"_s;
            return out;
        }
        double quantity = 0;
        if (!TryTextToFloat(row.Quantity.trimmed(), quantity) || quantity <= 0) {
            out.Result = TStockOutOutcome::Refused;
            out.Message = u"药品："_s + row.Name + u"的数量无效！"_s;
            return out;
        }
    }
    try {
        Transaction tx;
        out.Number = NextDocumentNo(u"YF_CKDH00"_s).trimmed();
        DefaultDatabase()->Execute(u"INSERT INTO YF_YPCKD0 (CKDH00,YFBMBH,CKBMBH,CKLXBH,CZY000,CKZT00,SRRQ00,SRSJ00)"
                                   u" VALUES (:CKDH00,:YFBMBH,:CKBMBH,'03',:CZY000,'0',TO_CHAR(SYSDATE,'YYYYMMDD'),"
                                   u"TO_CHAR(SYSDATE,'HH24:MI:SS'))"_sql,
            {{u"CKDH00"_s, out.Number}, {u"YFBMBH"_s, pharmacy}, {u"CKBMBH"_s, receiver}, {u"CZY000"_s, operatorNo}});
        for (const TStockOutImportRow& row : rows) {
            // GJDJ00, LSDJ00 and ZHL000 go in as 1 and are replaced for all lines by the update
            // that follows.
            DefaultDatabase()->Execute(
                u"insert into YF_YPCKMX (YPCKPC,CKDH00,YPNM00,YPMC00,YPGG00,CKDW00,GJDJ00,LSDJ00,CKSL00,ZHL000)"
                u" values (SQ_YF_YPCKMX_YPCKPC.NEXTVAL,:CKDH00,SF_YF_GETYPNM(:YPBM00),:YPMC00,:YPGG00,:CKDW00,1,1,"
                u":CKSL00,1)"_sql,
                {{u"CKDH00"_s, out.Number}, {u"YPBM00"_s, row.Code.trimmed()}, {u"YPMC00"_s, row.Name.trimmed()},
                    {u"YPGG00"_s, row.Strength.trimmed()}, {u"CKDW00"_s, row.Unit.trimmed()},
                    {u"CKSL00"_s, row.Quantity.trimmed()}});
        }
        // Takes the buy price from BM_YD0000, and the retail price and factor from the pharmacy's
        // stock. A line without a match in both tables gets nulls in the three columns, not the 1
        // it was inserted with; more than one match for a line makes the statement fail.
        DefaultDatabase()->Execute(u"Update YF_YPCKMX C SET (GJDJ00,LSDJ00,ZHL000)=(SELECT B.GJJ000,A.LSDJ00,A.ZHL000"
                                   u" FROM BM_YD0000 B,YF_YPKCXX A WHERE A.YPNM00=C.YPNM00 AND A.YFBMBH=:YFBMBH"
                                   u" and A.YPNM00=B.YPNM00) WHERE CKDH00=:CKDH00"_sql,
            {{u"YFBMBH"_s, pharmacy}, {u"CKDH00"_s, out.Number}});
        tx.Commit();
    } catch (const std::exception& e) {
        return FailedWith(e);
    }
    out.Result = TStockOutOutcome::Done;
    return out;
}
