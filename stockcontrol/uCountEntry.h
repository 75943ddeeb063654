#pragma once
// What count entry does without a window: the line view a tree node and sheet state call for, the
// entry arithmetic, the save of the counters' entries, and the counts read from the automated cabinets.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Database;
class StoredProc;
class Transaction;

inline constexpr char16_t kCountUncounted[] = u"存在没有录入实盘数量的药品，保存失败！";
inline constexpr char16_t kCabinetNothingMarked[] = u"没有选择要读取的药品盘点记录！";
// An entry field left empty keeps the stored value.
inline constexpr char16_t kCountKeepValue[] = u"-999999999";

// The line views: one sub-sheet (E), every sub-sheet summed (T), the merged lines (F), the merged lines
// summed per batch number (G), the stock taken at the merge (S).
enum class TCountView { OneSubSheet, AllSubSheets, FinalLines, FinalByBatch, Snapshot };

struct TCountViewChoice
{
    TCountView View = TCountView::FinalLines;
    int SubSheet = 1; // of the one-sub-sheet view
    bool SubSheetView = false; // one counter's sub-sheet of a several-counter sheet
    bool Editable = false; // counts are typed here
    bool PreConfirm = false; // the pre-confirmation node: the snapshot with consumption
    bool BookFigures = false; // book quantity, difference and book amounts shown
    bool EntryColumns = true; // 计价数量/余数 and their units shown (else the measure-unit figures may be)
};

// The node's level (0 group, 1 sheet, 2 under a sheet), counters, sub-sheet and method (PDFS00) with the
// sheet's state and its pre-confirmation flag (SFQR00).
TCountViewChoice ChooseCountView(
    const QString& state, int level, int counters, int subSheet, const QString& method, const QString& confirmed);

// 数量 in measure units: measurePerStock × whole + rest (empty as 0); "" when both are empty.
QString CountEntryTotal(const QString& whole, const QString& rest, double measurePerStock);
// The value a save sends for an entry field: as typed, "0" when empty while the other is typed, else the
// keep marker.
QString CountEntryParam(const QString& typed, const QString& other);

// A line of the shown sub-sheet as the save reads it.
struct TCountEntry
{
    QString LineKey; // LSH000
    QString SheetNo; // YPPDPC
    QString Whole; // 计价数量, stock units
    QString Rest; // 余数, measure units
    QString Total; // 数量 (empty: nothing typed)
    QString Counted; // 实点数量 as stored
    QString Order; // PDLRSX
};

struct TCountSave
{
    enum Kind {
        Saved, // written and committed
        Uncounted, // a line without any count while every line must be counted: nothing written
        Locked, // the sheet is no longer being counted: nothing written
        Failed // a statement failed: rolled back
    };
    Kind Result = Failed;
    QString Message;
    int Written = 0;
};

// Writes the typed counts of the lines (those with 数量) in one transaction, "commit" at the end: replace
// stores them, else they are added to what is stored. With everyCounted a line without 数量 and 实点数量
// refuses the whole save before anything is written. Nested in a transaction of the caller only the
// caller's commit ends the work.
TCountSave SaveCountEntries(
    const QList<TCountEntry>& lines, int pharmacy, bool replace, bool everyCounted, Database* db = nullptr);

// "," + places + "," (the list statement finds a place by ",place,").
QString CabinetPlacesText(const QStringList& places);
// The dialog's caption: sheet, sub-sheet and the place and sub-sheet pairs already read.
QString CabinetCaption(const QString& sheetNo, const QString& subSheetNo, const QList<QStringList>& readPairs);

struct TCabinetRead
{
    enum Kind {
        Read, // stamped and copied; waits for the caller's commit
        NothingMarked, // no row marked: nothing written
        Declined, // No at the question: the stamps undone
        Failed // the procedure refused or a statement failed: undone
    };
    Kind Result = Failed;
    QString Message; // the procedure's list of items to check by hand, or the error
    QString Detail;
    int Stamped = 0; // rows this read took
};

// Stamps the marked cabinet rows with the sheet, sub-sheet and server time (a row only while unread or read
// by the same sheet and sub-sheet), asks, and has the procedure add their counts to the sub-sheet's lines.
// Commits nothing: the stamps and the counts stay in the caller's transaction.
TCabinetRead ReadCabinetCounts(StoredProc& procedure, int pharmacy, const QString& sheetNo, const QString& subSheetNo,
    const QList<qint64>& rows, const QString& placesText, int operatorNo,
    const std::function<bool(const QString& question)>& confirm, Database* db = nullptr);

// "删除药品": the one line of one sub-sheet, committed ("Commit"). A key of 0 (a summed row) deletes nothing.
void DeleteCountLine(const QString& sheetNo, const QString& lineKey);

// The sub-sheet's lines of granule drugs of the kind ("1" herbal, "2" full-component) get the pharmacy's
// stock as their count. Commits nothing; false after a failure, which undid only this read.
bool ReadGranuleStock(const QString& sheetNo, const QString& subSheetNo, const QString& kind, int pharmacy);

// A cabinet or granule read waiting for the counter's save: its rows stay in this open work until Save
// ends it ("commit") or Drop takes it back ("RollBack"); left alone it is taken back.
class TPendingCountReads
{
public:
    TPendingCountReads();
    ~TPendingCountReads();
    void Save();
    void Drop();

private:
    std::unique_ptr<Transaction> tx_;
};
