/*
 * Decides how a stock count is shown and moves counted quantities into the sheet's lines in
 * YF_YPPDMX_TEMP. The two entry fields of a line are turned into parameter texts, and the save
 * sends them to one update that keeps, replaces or adds. The cabinet and granule reads bring in
 * counts that nobody typed. Each works in a transaction of its own, so an outer one must be open
 * before they run if the counter is to be able to drop them; TPendingCountReads holds that outer
 * one.
 */
#include "uCountEntry.h"

#include "Database.h"
#include "UnitYF_Pub_Components.h"
#include "UserMessage.h"
#include "uStockCounts.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

bool Blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// The branches are tried in order and the first match sets the view. State "3" with method "0"
// gives Snapshot at level 2 and FinalByBatch at other levels, because the snapshot test comes
// first.
TCountViewChoice ChooseCountView(
    const QString& state, int level, int counters, int subSheet, const QString& method, const QString& confirmed)
{
    // The defaults serve the cases no branch takes: state "2" at level 1 keeps FinalLines and
    // sub-sheet 1, and ends up read-only without entry columns.
    TCountViewChoice c;
    c.PreConfirm = level == 2 && state == u"2" && confirmed == u"M";
    if (state == u"0" || state == u"4" || (state == u"1" && counters <= 1)) {
        c.View = TCountView::OneSubSheet;
    } else if (state == u"1" && level == 2) {
        c.View = TCountView::OneSubSheet;
        c.SubSheet = subSheet;
        c.SubSheetView = true;
    } else if (state == u"1") {
        // The sheet node, and a row listed under the group node: the sums of every sub-sheet.
        c.View = TCountView::AllSubSheets;
    } else if ((state == u"3" && level == 1 && (method == u"1" || method == u"2")) || (level == 2 && method == u"0")
        || c.PreConfirm) {
        c.View = TCountView::Snapshot;
    } else if (state == u"3" && method == u"0") {
        c.View = TCountView::FinalByBatch;
    }
    // Of a sheet awaiting confirmation only the pre-confirmed batches are corrected.
    c.Editable = (state == u"1" && (counters <= 1 || level == 2)) || c.PreConfirm;
    c.BookFigures = state == u"3" || c.PreConfirm;
    c.EntryColumns = !(state == u"3" || (state == u"2" && !c.PreConfirm));
    return c;
}

QString CountEntryTotal(const QString& whole, const QString& rest, double measurePerStock)
{
    if (Blank(whole) && Blank(rest))
        return {};
    const double total = measurePerStock * whole.trimmed().toDouble() + rest.trimmed().toDouble();
    return QString::number(total, 'g', 15);
}

// Called twice per line with the fields swapped. Whole "3" with an empty rest sends "3" and "0",
// so replacing clears an old remainder; two empty fields send the marker twice and both stored
// figures stay.
QString CountEntryParam(const QString& typed, const QString& other)
{
    if (!Blank(typed))
        return typed.trimmed();
    return Blank(other) ? QString::fromUtf16(kCountKeepValue) : u"0"_s;
}

// Checks first, then locks, then writes. Refusals and database errors come back in Result and
// Message and not as a DbError, so the caller must look at Result.
TCountSave SaveCountEntries(
    const QList<TCountEntry>& lines, int pharmacy, bool replace, bool everyCounted, Database* db)
{
    TCountSave save;
    // Every line is checked before any is written, so a refused save leaves nothing to count twice.
    if (everyCounted) {
        for (const TCountEntry& line : lines) {
            // A count stored by an earlier save is enough, so only a line with neither a new total
            // nor a stored count stops the save.
            if (Blank(line.Total) && Blank(line.Counted)) {
                save.Result = TCountSave::Uncounted;
                save.Message = QString::fromUtf16(kCountUncounted);
                return save;
            }
        }
    }
    Transaction tx(db);
    try {
        QSet<QString> sheets;
        for (const TCountEntry& line : lines)
            sheets.insert(line.SheetNo);
        // The share lock keeps the sheets in counting until the commit; other counters' saves share it.
        for (const QString& sheet : sheets) {
            Query state(u"select nvl(PDZT00,'0') from YF_YPPD00 where YPPDPC=:YPPDPC for share"_sql, db);
            state.ParamByName(u"YPPDPC"_s).SetAsString(sheet);
            state.Open();
            // A sheet that is gone counts as locked too. Returning here leaves tx uncommitted,
            // with no update run yet.
            if (state.IsEmpty() || state.Fields(0).AsString() != u"1") {
                save.Result = TCountSave::Locked;
                save.Message = QString::fromUtf16(kCountSheetLocked);
                return save;
            }
        }
        // Both quantities follow the same rule: the marker keeps the stored figure, MODE '1'
        // overwrites it, and the other mode adds to it with null as 0. Stored 5 and typed 3 give 3
        // when replacing and 8 when adding. A line bound to another pharmacy isn't touched.
        Query update(u"update YF_YPPDMX_TEMP set YKSL00=null, PDLRSX=:PDLRSX,"
                     " SJSL00=case when cast(:PDJJSL as numeric)=-999999999 then SJSL00"
                     " when :MODE='1' then cast(:PDJJSL as numeric) else nvl(SJSL00,0)+cast(:PDJJSL as numeric) end,"
                     " JLSJSL=case when cast(:PDYSSL as numeric)=-999999999 then JLSJSL"
                     " when :MODE='1' then cast(:PDYSSL as numeric) else nvl(JLSJSL,0)+cast(:PDYSSL as numeric) end"
                     " where YPPDPC=:YPPDPC and LSH000=:LSH000 and (YFBMBH is null or YFBMBH=:YFBMBH)"_sql,
            db);
        for (const TCountEntry& line : lines) {
            // An empty total means nothing was typed, so skipping the line keeps its stored count
            // and order.
            if (Blank(line.Total))
                continue;
            update.ParamByName(u"PDLRSX"_s).SetAsString(line.Order);
            update.ParamByName(u"PDJJSL"_s).SetAsString(CountEntryParam(line.Whole, line.Rest));
            update.ParamByName(u"PDYSSL"_s).SetAsString(CountEntryParam(line.Rest, line.Whole));
            update.ParamByName(u"MODE"_s).SetAsString(replace ? u"1"_s : u"0"_s);
            update.ParamByName(u"YPPDPC"_s).SetAsString(line.SheetNo);
            update.ParamByName(u"LSH000"_s).SetAsString(line.LineKey);
            update.ParamByName(u"YFBMBH"_s).SetAsInteger(pharmacy);
            update.ExecSQL();
            save.Written += update.RowsAffected();
        }
        tx.Commit(u"commit"_sql);
    } catch (const DbError& e) {
        tx.Rollback(u"rollback"_sql);
        save.Result = TCountSave::Failed;
        save.Message = e.Message();
        save.Written = 0;
        return save;
    }
    save.Result = TCountSave::Saved;
    return save;
}

// Places A and AB become ",A,AB,". The outer commas let the first and last place match like the
// others, and A can't match inside AB.
QString CabinetPlacesText(const QStringList& places)
{
    return u","_s + places.join(u',') + u',';
}

QString CabinetCaption(const QString& sheetNo, const QString& subSheetNo, const QList<QStringList>& readPairs)
{
    QString caption = u"艾隆盘点明细  盘点单号 "_s + sheetNo + u"  盘点子单 "_s + subSheetNo;
    if (readPairs.isEmpty())
        return caption;
    caption += u"  已读取: "_s;
    for (qsizetype i = 0; i < readPairs.size(); ++i) {
        if (i > 0)
            caption += u';';
        caption += readPairs[i].value(0) + u"--子单:"_s + readPairs[i].value(1);
    }
    return caption + u"  已读取的只能使用原子单进行再次读取！"_s;
}

// Stamps, asks, then copies, all within tx, so a No or a DbError takes the stamps back as well.
TCabinetRead ReadCabinetCounts(StoredProc& procedure, int pharmacy, const QString& sheetNo, const QString& subSheetNo,
    const QList<qint64>& rows, const QString& placesText, int operatorNo,
    const std::function<bool(const QString& question)>& confirm, Database* db)
{
    TCabinetRead read;
    if (rows.isEmpty()) {
        read.Result = TCabinetRead::NothingMarked;
        read.Message = QString::fromUtf16(kCabinetNothingMarked);
        return read;
    }
    Query clock(u"select to_char(sysdate,'YYYYMMDDHH24:MI:SS') from dual"_sql, db);
    clock.Open();
    // Read once so that the stamped rows and the procedure's PDQRQSJ carry the same text; a second
    // reading could differ by a second.
    const QString now = clock.Fields(0).AsString();
    Transaction tx(db);
    try {
        // A row is taken only while unread or read by this same sheet and sub-sheet, so two sub-sheets
        // never read one row.
        Query stamp(
            u"update IRON_YPPDXX set SFDQ00='Y', YPPDPC=:YPPDPC, PDZDH0=:PDZDH0, DQRQSJ=:DQRQSJ"
            " where MXID00=:MXID00 and YFBMBH=:YFBMBH"
            " and (YPPDPC is null or (YPPDPC=cast(:YPPDPC as numeric) and PDZDH0=cast(:PDZDH0 as numeric)))"_sql,
            db);
        for (const qint64 row : rows) {
            stamp.ParamByName(u"YPPDPC"_s).SetAsString(sheetNo);
            stamp.ParamByName(u"PDZDH0"_s).SetAsString(subSheetNo);
            stamp.ParamByName(u"DQRQSJ"_s).SetAsString(now);
            stamp.ParamByName(u"MXID00"_s).SetAsInteger(row);
            stamp.ParamByName(u"YFBMBH"_s).SetAsInteger(pharmacy);
            stamp.ExecSQL();
            // Can end below the number of marked rows, as a row held by another sub-sheet isn't
            // updated.
            read.Stamped += stamp.RowsAffected();
        }
        if (!confirm(u"是否读取艾隆: "_s + placesText + u" 选中的盘点药品？"_s)) {
            tx.Rollback(u"RollBack"_sql);
            read.Result = TCabinetRead::Declined;
            read.Stamped = 0;
            return read;
        }
        procedure.SetDatabase(db ? db : DefaultDatabase());
        // The procedure object belongs to the caller, so values from an earlier run must go before
        // the new ones are set.
        procedure.ClearParams();
        procedure.ParamByName(u"PYFBMBH"_s).SetAsInteger(pharmacy);
        procedure.ParamByName(u"PYPPDPC"_s).SetAsString(sheetNo);
        procedure.ParamByName(u"PPDZDH0"_s).SetAsString(subSheetNo);
        procedure.ParamByName(u"PDQRQSJ"_s).SetAsString(now);
        procedure.ParamByName(u"PCZY000"_s).SetAsInteger(operatorNo);
        procedure.ParamByName(u"PCZYKS0"_s).SetAsInteger(pharmacy);
        procedure.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        procedure.ExecProc();
        read.Message = procedure.ParamByName(u"PTSXX00"_s).AsString();
        // Nested in the caller's transaction this only keeps the work for the caller's commit.
        tx.Commit();
    } catch (const DbError& e) {
        tx.Rollback(u"RollBack"_sql);
        read.Result = TCabinetRead::Failed;
        read.Message = ExtractUserMessage(e.Message());
        read.Detail = e.ErrorDetail();
        read.Stamped = 0;
        return read;
    }
    read.Result = TCabinetRead::Read;
    return read;
}

void DeleteCountLine(const QString& sheetNo, const QString& lineKey)
{
    Transaction tx;
    Query del(u"Delete from yf_yppdmx_temp where LSH000=:LSH000 and YPPDPC=:YPPDPC"_sql);
    del.ParamByName(u"LSH000"_s).SetAsString(lineKey);
    del.ParamByName(u"YPPDPC"_s).SetAsString(sheetNo);
    del.ExecSQL();
    tx.Commit(u"Commit"_sql);
}

bool ReadGranuleStock(const QString& sheetNo, const QString& subSheetNo, const QString& kind, int pharmacy)
{
    Transaction tx;
    try {
        // A line without a sub-sheet number belongs to sub-sheet 1. Both statements repeat this
        // test and the kind test, so the lines cleared are the lines filled and other drugs keep
        // their counts.
        Query clear(u"update YF_YPPDMX_temp a set SJSL00=null,JLSJSL=null where a.YPPDPC=:YPPDPC"
                    " and coalesce(a.PDZDH0,1)=:PDZDH0 and exists (select 1 from BM_YD0000 where YPCZFL=:YPCZFL"
                    " and YPNM00=a.YPNM00)"_sql);
        clear.ParamByName(u"YPPDPC"_s).SetAsString(sheetNo);
        clear.ParamByName(u"PDZDH0"_s).SetAsString(subSheetNo);
        clear.ParamByName(u"YPCZFL"_s).SetAsString(kind);
        clear.ExecSQL();
        // The inner select s sums the pharmacy's stock of the drug, 0 when it has none, and the
        // same function is called twice to derive the two stored figures from that sum.
        Query fill(u"update YF_YPPDMX_temp a set (SJSL00,JLSJSL)=(select"
                   " to_number(SF_YF_GETYPKCZLXX(s.SL,15,d.K2J000,d.ZJJL2J,d.KCDW00,d.ZJJLDW,d.JLDW00)),"
                   " to_number(SF_YF_GETYPKCZLXX(s.SL,14,d.K2J000,d.ZJJL2J,d.KCDW00,d.ZJJLDW,d.JLDW00))"
                   " from BM_YD0000 d cross join lateral (select coalesce(sum(b.SJKCSL),0) SL from YF_PCKCMX b"
                   " where b.YFBMBH=:YFBMBH and b.YPNM00=a.YPNM00) s where d.YPNM00=a.YPNM00)"
                   " where a.YPPDPC=:YPPDPC and coalesce(a.PDZDH0,1)=:PDZDH0 and exists (select 1 from BM_YD0000"
                   " where YPCZFL=:YPCZFL and YPNM00=a.YPNM00)"_sql);
        fill.ParamByName(u"YFBMBH"_s).SetAsInteger(pharmacy);
        fill.ParamByName(u"YPPDPC"_s).SetAsString(sheetNo);
        fill.ParamByName(u"PDZDH0"_s).SetAsString(subSheetNo);
        fill.ParamByName(u"YPCZFL"_s).SetAsString(kind);
        fill.ExecSQL();
        tx.Commit();
    } catch (const DbError&) {
        tx.Rollback(u"RollBack"_sql);
        return false;
    }
    return true;
}

// Opens the transaction at once, so the object has to exist before the read whose rows it should
// hold.
TPendingCountReads::TPendingCountReads()
    : tx_(std::make_unique<Transaction>())
{ }

// Defined here because the header only forward-declares Transaction, and unique_ptr needs the
// complete type to delete it.
TPendingCountReads::~TPendingCountReads() = default;

void TPendingCountReads::Save()
{
    tx_->Commit(u"commit"_sql);
}

void TPendingCountReads::Drop()
{
    tx_->Rollback(u"RollBack"_sql);
}
