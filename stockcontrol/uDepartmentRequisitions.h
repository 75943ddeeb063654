#pragma once
// A department's requisitions to a supplying store or pharmacy without a window: the department's kind,
// its suppliers, the state tree, saving with the supplier stock check, the state changes (each only from
// the state it expects), the drug list of a supplier, line amounts, templates, the spreadsheet import,
// last period's use and the plan drawn from the stock limits.

#include "BoundSql.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class Query;
struct TSpResult;

// The first column of the first row, trimmed; empty when there is none.
QString FirstValue(const Sql& sql, const QVariantMap& params = {});

// The requisition the requisition window selects when it is next activated (set by the stock alarm after
// it has made requisitions); the window clears it once read.
extern QString PendingRequisitionNo;

struct TDeptRequisitionKind
{
    bool StoreKind = false; // the department is a drug store (BMXZ00 '6')
    bool Materials = false; // a materials-using department (kind "k", "j" or "kj")
};
// The department's kind read from its record; `curDeptKind` is the host's kind of the department.
TDeptRequisitionKind ReadDeptRequisitionKind(qint64 dept, const QString& curDeptKind);

struct TBMInfo
{
    QString BMBH; // department number
    QString BMMC; // name
};
// The departments this department may request from, in the order the list offers them.
QList<TBMInfo> ReadRequisitionSuppliers(qint64 dept, const TDeptRequisitionKind& kind, const QString& hospitalId);

struct TRequisitionTreeDocument
{
    QString Number;
    QString Date; // QLRQ00
    QString Caption;
};
struct TRequisitionTreeGroup
{
    QString Code; // "3", "0", "J" (sent and accepted by the supplier), "1", "2", "5"
    QString Caption;
    QList<TRequisitionTreeDocument> Documents;
};
// The six state groups with the department's requisitions below each, newest first; `from`/`to`
// ('YYYYMMDD') narrow every group, the done and void ones always.
QList<TRequisitionTreeGroup> ReadRequisitionTree(qint64 dept, bool materials, const QString& from, const QString& to);

// The header rows of a tree node: the statement with its parameters. Empty for the root.
TBoundSql RequisitionHeaderSql(
    qint64 dept, bool materials, const QString& code, const QString& number, const QString& from, const QString& to);
// The lines of a requisition as the line grid shows them; `supplierStock` reads the supplier's current
// stock per line, else a zero in the drug's stock unit.
TBoundSql RequisitionLineSql(qint64 dept, const QString& number, bool supplierStock);

// A line as the window holds it; quantities as typed, QLSL00 in QLDW00 and the rest JLQLSL in JLQLDW.
struct TDeptRequisitionLine
{
    QString Drug; // YPNM00
    QString Name;
    QString Strength;
    QString Unit;
    QString Quantity;
    QString Remainder;
    QString RemainderUnit;
    QString Factor; // ZHL000: dose units per QLDW00
    QString RemainderFactor; // JLZHL0
    QString Purchase;
    QString Retail;
    QString Wholesale;
    QString Use; // SYHL00, last period's use in dose units
};

// The answer of a save: the refusal with the line it names, or the number and whether lines without a
// quantity were saved.
struct TDeptSaveOutcome
{
    QString Refusal;
    int Row = -1;
    QString Number;
    bool ZeroLines = false;
    bool Saved() const { return Refusal.isEmpty(); }
};

struct TDeptSaveRequest
{
    QString Number; // empty: a new requisition
    qint64 Supplier = 0;
    qint64 Dept = 0;
    bool StoreKind = false;
    int HeaderOperator = 0; // CZYBH0
    int OperatorNo = 0; // LYRBH0 of a new one
    bool CheckStock = true;
    int FocusedRow = 0; // a saved requisition checks this line only
};
// Saves the requisition in one transaction ("commit"; "rollback" when a step fails, which raises). Lines
// without a drug are left out. A line asking more than the supplier keeps is refused and nothing is written.
TDeptSaveOutcome SaveDeptRequisition(const TDeptSaveRequest& request, const QList<TDeptRequisitionLine>& lines);

// The supplier's stock of a drug in the unit of `factor` dose units.
double SupplierStock(const QString& drug, qint64 supplier, double factor);
// The refusal of a line whose quantity is above the supplier's stock (a stock of exactly 0 refuses any).
QString StockRefusal(const TDeptRequisitionLine& line, qint64 supplier);

// Lines of a saved requisition without a requested quantity.
int ZeroQuantityLines(const QString& number);
// Deletes the lines of a requisition in "3" whose quantity is 0; committed.
void DeleteZeroQuantityLines(const QString& number);
// The header's supplier of a requisition still in "3"; committed. False when it is no longer in "3".
bool ChangeRequisitionSupplier(const QString& number, qint64 supplier);

enum class TRequisitionChange { Done, StateChanged, Accepted };
// "3" → "0" (accepted at once, issued = requested, when `acceptAtOnce`).
TRequisitionChange SendDeptRequisition(const QString& number, bool acceptAtOnce);
// "0" → "5".
TRequisitionChange VoidDeptRequisition(const QString& number);
// "0" not accepted by the supplier, or "5" → "3". One statement decides, so a supplier accepting at the
// same moment either comes first (Accepted) or finds the requisition taken back.
TRequisitionChange TakeBackDeptRequisition(const QString& number);
// Deletes a requisition in "3" with its lines.
TRequisitionChange DeleteDeptRequisition(const QString& number);
// The state of a requisition, empty when there is none.
QString RequisitionState(const QString& number);

// The drug list of a supplier for the picker (or for one drug, for templates and the import).
struct TDrugListRequest
{
    qint64 Dept = 0;
    bool StoreKind = false;
    QString Supplier;
    QString SupplierKind; // BMXZ00 of the supplier
    int SearchKind = 0; // 0 pinyin, 1 wubi, 2 name, 3 code
    QString Search; // empty: no search condition
    QString Drug; // one drug only
    bool OnlyStock = false;
};
TBoundSql DrugListSql(const TDrugListRequest& request);
// The kind of a supplier (BMXZ00).
QString SupplierKindOf(const QString& supplier);

// Amounts of a line, two decimals: false (nothing set) when they cannot be computed (a factor of 0).
bool LineAmounts(const QString& quantity, const QString& remainder, const QString& remainderFactor,
    const QString& factor, const QString& purchase, const QString& retail, double& purchaseAmount,
    double& retailAmount);

// The largest number of lines a requisition may hold; 0 for no limit.
int RequisitionLineLimit(bool materials);

// The template kind for the supplier: A01 a drug-store department, A02 kind "k", A03 "c", A04 a pharmacy,
// A05 any other.
QString TemplateKind(bool storeKind, const QString& supplierKind);
struct TTemplateLine
{
    QString Drug;
    double Quantity = 0;
};
QList<TTemplateLine> ReadTemplateLines(const QString& kind, const QString& number);

// The rows of a workbook's first sheet from row 2 until column 1 is empty: code and quantity texts.
// False with the reason when the file cannot be read.
struct TImportRow
{
    QString Code;
    QString Quantity;
};
bool ReadRequisitionWorkbook(const QString& file, QList<TImportRow>& rows, QString& error);
// Whether the file is of a kind the import reads (".xls", ".xlsx" as written).
bool IsRequisitionWorkbookName(const QString& file);

// Last period's use of a drug by the department in dose units, and as text; `remark` narrows it to the
// decoction kind a stock-alarm line names.
struct TConsumption
{
    QString Use;
    QString Text;
};
TConsumption ReadConsumption(
    const QString& drug, qint64 dept, const QString& begin, const QString& end, const QString& remark);

// Draws a requisition in "3" of the drugs below their lower limit: its number, "0" when none is short.
// Committed when it succeeds.
QString DrawDeptRequisitionPlan(qint64 store, qint64 dept, int operatorNo, const QString& category,
    const QString& pharmacologyClass, const QString& form);

// A requisition copied as one write block: kept when the copy succeeded, undone when it failed; a refusal at the
// commit comes out as its DbError, with nothing kept.
TSpResult CopyDeptRequisition(
    const QString& number, const QString& operatorNo, const QString& deptNo, QString& newNumber);
