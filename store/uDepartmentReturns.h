#pragma once
// What the department-return and stock-in correction windows do without a window: return line amounts
// and unit prices, the reversal of confirmed stock-in lines and the change of a confirmed stock-in's type.

#include <QString>

// Amount of a return line, its price being per the line's own unit: round(price x quantity x 100 +
// 0.0000499) / 100, ties to the even neighbour.
QString ReturnLineAmount(const QString& price, const QString& quantity);

// The unit-kind counter F5 of the return entry starts from, for the whole module (never reset): 0 the
// inpatient unit, 1 the stock unit, 2 the dose unit, 3 the outpatient unit.
int& ReturnUnitKindCounter();

// A batch's price per stock unit as a price per the line's unit (4 decimals); the price itself when the
// drug has no stock factor.
QString BatchPriceForLine(const QString& stockUnitPrice, const QString& factor, const QString& stockFactor);

// Reverses the listed lines (keys each followed by "*") of a stock-in that left "0", through the reversal
// procedure, and commits; answers the reversal document's number ("" for a sent-back document, whose lines
// are only marked). A refusal raises with the procedure's text and leaves nothing behind.
QString ReverseStockInLines(const QString& number, const QString& lineKeys, int operatorNo);

// The type a stock-in holds now ("" when it is gone).
QString StoredStockInType(const QString& number);

// The name of a stock-in type ("" for an unknown code).
QString StockInTypeName(const QString& code);

// What became of a type change.
enum class TStockInTypeChange { Changed, Unchanged, NotConfirmed };

// Gives a confirmed stock-in of the pharmacy the new type: its header, and its own stock-in ledger rows of the
// confirmation day with the batch records they were booked with (the kind "RK" + type, RCLXMC, and ZY0000 +
// "(原:" + the old name), ended with "Commit". Locks the
// header first and writes only while the document is still "1" and of the pharmacy; the same type writes
// nothing. An error rolls back with "RollBack" and raises.
TStockInTypeChange ChangeStockInType(const QString& number, const QString& newType, qint64 pharmacy);
