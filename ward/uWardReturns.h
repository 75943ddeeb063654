#pragma once
// Ward returns without a window: the checks and the save of a return order, the ticking and the
// borrowed-drug summary of the return execution and its call, and the save of an admixture return order
// (each line's return made and executed in one transaction).

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// A line of a return order: its row number on the order, the line, its total and what was returned or
// waits to be, and the quantity typed (none: the cell is empty).
struct TReturnOrderLine
{
    QString RowNo;
    qint64 LineId = 0;
    double Total = 0;
    double Returned = 0;
    std::optional<double> Quantity;
};

// "请输入退药原因!" for an empty reason, "退药原因输入长度超过100,请重新输入!" above 100 GBK bytes, else empty.
QString ReturnReasonProblem(const QString& reason);
// The message of the first failing kind (empty or 0, above what is left, negative), naming every failing
// row of that kind; empty when all pass. Quantities are compared exactly.
QString ReturnQuantityProblem(const QList<TReturnOrderLine>& lines);

class TWardReturnOrder
{
public:
    explicit TWardReturnOrder(Database* db = nullptr);
    // Writes each line's BCCXSL and makes its return line, in order, then " commit ". A database error
    // reaches the caller with everything rolled back. Answers the return lines made.
    QList<qint64> Save(const QList<TReturnOrderLine>& lines, const QString& reason) const;

private:
    Database* db_;
};

// The lines chosen for a return order, kept in YF_BQTYKD_TEMP (this connection's own rows) while the order
// window is open; each change is committed at once.
class TWardReturnDraft
{
public:
    explicit TWardReturnDraft(Database* db = nullptr);
    void Clear() const;
    // Lines already in the draft are not added twice.
    void Add(const QStringList& lineIds) const;
    void Remove(const QStringList& lineIds) const;

private:
    Database* db_;
};

// The three pages of the return execution.
enum class TReturnPage { Ward, Admixture, Narcotic };

// A waiting return line as the execution sees it.
struct TPendingReturn
{
    qint64 LineId = 0;
    bool Ticked = false;
    bool Admixed = false; // "代配": it comes from an admixture line
    QString Batch; // PSPC00
    QString Order; // YZID00
    QString Day; // YYRQ00
    QString Ward; // BQBMMC
    QString Drug, Name, Strength, Unit;
    double Quantity = 0;
    QString NarcoticLine; // SFDM00
    QString OrderKind; // YZXZ00
    QString Category; // LBBH00
};

// A drug of the borrowed-drug question with its total as the question shows it.
struct TBorrowedDrug
{
    QString Drug, Name, Strength, Unit, Total;
};

class TWardReturnExecution
{
public:
    explicit TWardReturnExecution(Database* db = nullptr);

    static constexpr int MaxLines = 180;

    // Flips a row; on the admixture page, and for admixed rows on the narcotic page, the whole bag (same
    // batch, order and day) takes the new tick, and a row without a batch cannot be ticked there.
    static void Toggle(QList<TPendingReturn>& rows, int index, TReturnPage page);
    // The ticked ordinary lines that count as borrowed drugs, one entry per drug in the order met. A drug
    // met again is stored as its rounded sum, and a later line adds to that rounded total.
    static QList<TBorrowedDrug> BorrowedDrugs(const QList<TPendingReturn>& rows, bool herbalCounts);
    // The question text: ward + the heading by booking + one line per drug.
    static QString BorrowedText(const QString& ward, const QList<TBorrowedDrug>& drugs, bool booking, bool giveBack);

    // Those of the lines that come from an admixture line whose label went on past '2'.
    QStringList AdmixedReturnLines(const QStringList& ids) const;
    // The names of the herbal sources of the lines still holding a deposit.
    QStringList ChargedHerbalNames(const QStringList& ids) const;
    // SP_YF_ZYBRTY_JP over the lines, committing; a refusal raises.
    void Execute(const QStringList& ids, int executor, bool booking) const;

private:
    Database* db_;
};

// One ticked admixture line: the request line and the admixture line.
struct TAdmixtureReturnLine
{
    qint64 LineId = 0;
    qint64 AdmixtureId = 0;
};

class TAdmixtureReturnOrder
{
public:
    explicit TAdmixtureReturnOrder(Database* db = nullptr);
    // The label's id for a scanned text (trimmed, matched whole), 0 when there is none.
    qint64 LabelId(const QString& scanned) const;
    // For each line its return line (with the admixture line) and at once its execution, then one
    // " commit ". A database error reaches the caller with all lines of the save rolled back.
    QList<qint64> Save(const QList<TAdmixtureReturnLine>& lines, const QString& reason, bool booking) const;

private:
    Database* db_;
};
