#pragma once
// What the outpatient pricing windows share: quantities as fixed-point values, a drug's price in a line
// unit, the pharmacy's stock, the herbal surcharge item, the class a window
// starts with, the set-up of their lookup edits, and the handling of the prescription lines (QueryCFMX
// with its cached updates): opening, the Enter table, the checks before a save and the save itself.

#include "Sql.h"
#include "uCurrency.h"
#include "uDrugUnits.h"
#include "uGridLookupHelpers.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <utility>

class DbError;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWidget;
class TDBGridEh;
class TGridColumn;
class Query;
class Transaction;
class TDataGrid;
class TInputEditBDE;
class TUserMaskEdit;

// A typed or stored quantity or price as a fixed-point value (4 decimals); a value money cannot hold
// raises CurrencyRangeError.
Currency FixedValue(const QString& text);
// The value without trailing zeros ("1.5", "3").
QString FixedText(Currency value);

// A price per stock unit as the price of a line unit of lineFactor dose units (stockFactor dose units
// make a stock unit), half up to 4 decimals. Empty and false when stockFactor is no positive number.
bool LineUnitPrice(const QString& perStockUnit, const QString& stockFactor, const QString& lineFactor, QString& price);

// The pharmacy's stock of the drug in dose units; a drug without a stock row holds nothing.
Currency PharmacyStock(const QString& drug);

// The class a pricing window starts with for the operator's department name.
QString ClassOfDepartmentName(const QString& departmentName);

// A drug of rowClass chosen for a prescription of class cls (empty before its first drug): false when it is of
// another class and classes may not be mixed (YF_CFSFYXLBHK "N"); else true, with cls taken from it when empty.
bool TakeDrugClass(QString& cls, const QString& rowClass);

// The herbal surcharge item of YF_ZYFJF_YPNM00 ("0": none, all empty).
struct TZYFJXM
{
    QString Name, Strength, Unit;
    Currency Factor, BuyPrice, RetailPrice;
};
TZYFJXM ReadSurchargeItem();

// A column of a lookup edit; a width of 0 hides it.
struct TLookupColumn
{
    QString Field, Caption;
    int Width = 0;
};
// A lookup edit over a table by its name and its code, then the pinyin and wubi codes (PYSM00, WBSM00, 60 wide,
// captioned by spellCaptions), then more columns.
void SetSpelledLookup(TInputEditBDE* edit, const QString& table, const TLookupColumn& name, const TLookupColumn& code,
    const QStringList& spellCaptions, const QList<TLookupColumn>& more = {});
// The doctor lookup on VW_YF_CFYS: name, badge, pinyin, wubi, then hidden YGBH00 and BMBH00.
void SetDoctorLookup(TInputEditBDE* edit);
// The doctor lookup of the narcotic windows on VW_YF_CFYS: name, badge, pinyin, wubi, number, department, then the
// prescription, costly-drug, narcotic, toxic and psychotropic grades (values 6 to 10).
void SetGradedDoctorLookup(TInputEditBDE* edit);
// The disease lookup of the narcotic windows on BM_DMZD00: name, number, pinyin, wubi, then the hidden id.
void SetNarcoticDiseaseLookup(TInputEditBDE* edit);
// A label of a window's header showing a value, at least 60 wide.
QLabel* NewValueLabel(QWidget* parent, const QString& name);
// The prescribing department lookup on VW_YF_CFKS: name, number, pinyin, wubi, then the hidden BMBH00.
void SetPrescribingDeptLookup(TInputEditBDE* edit);
// The usage lookup of a line on VW_BM_YPYF00: name, code, pinyin, wubi.
void SetUsageLookup(TInputEditBDE* edit);
// The frequency lookup of a line on VW_BM_PC0000, with its hidden period, unit and times (values 5-7).
void SetFrequencyLookup(TInputEditBDE* edit);

// The first column of the first row of a statement with one bound value ("" for none).
QString FirstValue(const Sql& sql, const QString& name, const QString& value);

// Typed numbers

// The most a line's quantity, dose or day count may be.
inline constexpr qint64 MaxLineQuantity = 999999999;

// What is wrong with a quantity, day count or price typed into the field called fieldName, "" when nothing:
// it must be a plain decimal number above 0 (0 too when zeroAllowed, an empty text then counting as 0), at
// most 999999999, with at most the 4 decimals the program keeps.
QString TypedNumberFault(const QString& text, const QString& fieldName, bool zeroAllowed = false);
// At the cell: a fault of the typed text is shown as a warning naming the field, and the answer is false
// (the caller stores nothing).
bool AcceptTypedNumber(const QString& text, const QString& fieldName, bool zeroAllowed = false);
// The herbal dose count as typed: a whole number from 1 to 999999999; else the message, "" when fine.
QString HerbalDoseCountFault(const QString& text);
// A quantity worked out from typed values, up to a whole unit, as text; beyond what a line holds the figure
// itself, which TypedNumberFault then refuses.
QString RoundedUpQuantity(double exact);
// A quantity worked out from typed values (RoundedUpQuantity) within what a line holds; else the warning
// "<fieldName>超过有效范围[0..999999999]!" and false. An empty one (nothing worked out) fits.
bool WorkedOutQuantityFits(const QString& quantity, const QString& fieldName);
// Before a save, every line once more: its quantity (qtyField, called quantityName) above 0 and within
// range, its price not below 0, and quantity x price x factor and the lines' sum held by money. The first
// fault is shown as a warning with the cursor on that line's quantity column, and the answer is false.
bool LinesHoldSaneAmounts(Query& lines, TDataGrid* grid, const QString& qtyField, const QString& priceField,
    Currency factor, const QString& quantityName, int qtyColumn);

// Prescription lines

// The current line put in edit state unless it is already being edited or inserted.
void EditCurrentLine(Query& lines);
// Opens the prescription's lines by sql (bound :CFLSH0) with each line's amount set by lineAmount, as if
// stored so: nothing is pending after it.
void OpenLinesWithAmounts(Query& lines, const Sql& sql, const QString& number, const std::function<void()>& lineAmount);
// Enter on a line's last column: the line posted, then a new line at the end when appendAtEnd, else the next.
void MoveToNextLine(Query& lines, TDataGrid* grid, bool appendAtEnd, int firstColumn);
// The next column after column, up to lastColumn, that can be typed into; -1 when there is none.
int NextEntryColumn(TDataGrid* grid, int column, int lastColumn);
// Under site format "4" (YF_ZJKFDDDYGS) the stock must cover a line as it is entered: when it does not, the
// warning, the cursor back on column, and false.
bool StockAllowsNextLine(Query& lines, TDataGrid* grid, const Currency& quantity, int column);
// The pharmacy's stock covers quantity of the current line's unit (ZHL000 dose units each).
bool StockCoversLine(Query& lines, const Currency& quantity);
// "药品"name"库存不足!".
QString StockShortText(const QString& drugName);
// The drug chosen in a drug lookup (its values: 1 strength, 5 drug, 7 stock factor, 8 retail price, 10 line
// factor, 11 buy price) taken into the current line, or a new one on an empty list, with its line-unit prices.
// False, with "系统出错!", when the prices cannot be made.
bool TakeChosenDrug(Query& lines, const QStringList& values, const QString& number);
// The herbal surcharge item written into the current line, one of its unit.
void FillSurchargeLine(Query& lines, const TZYFJXM& item, const QString& number);
// What is wrong with a line's name or quantity, "" when nothing; quantityName is what the message calls it.
QString LineEntryFault(const QString& name, const QString& quantity, const QString& quantityName);
// Runs check on each line from the first; the first message it answers is shown as a warning with the cursor
// on its column, and the answer is false.
bool CheckEachLine(Query& lines, TDataGrid* grid, const std::function<std::pair<QString, int>()>& check);
// The last line dropped when it holds no drug.
void DropEmptyLastLine(Query& lines);
// The prescription's total rounded as YF_CFZJE_CZFS says for a self-paying patient.
Currency RoundedPrescriptionTotal(const Currency& lines);

// A line grid's column over field; one the user cannot type into when readOnly.
TGridColumn* AddLineColumn(TDBGridEh* grid, const QString& field, const QString& caption, int width, bool readOnly);
// The insurance class and self-pay rate columns that close a line grid, its footer and stripes, the lines shown
// and insured drugs' lines in green.
void FinishInsuredLineGrid(TDBGridEh* grid, Query* lines);
// Lines of insured drugs (an insurance class other than "7") in green.
void MarkInsuredLines(TDBGridEh* grid);
// The field list of a drug lookup over columns, 60 wide each; the ones with a caption are shown.
QStringList DrugLookupFields(const QStringList& columns, const QHash<QString, QString>& captions);
// Ctrl+Del in the line grid: the current line goes while a prescription is being entered.
void DeleteCurrentLine(Query& lines, bool entering);

// Header, save and delete

// Header items placed row by row, columns cells a row: an item's caption (when it has one) as a label in a cell
// of its own, then the item in the next cell.
void LayOutHeader(QGridLayout* grid, int columns, const QList<std::pair<QString, QWidget*>>& items);
// A header edit that shows what the window fills in.
QLineEdit* ReadOnlyEdit(QWidget* parent, const QString& name);
// A header edit that takes digits only.
TUserMaskEdit* DigitsEdit(QWidget* parent, const QString& name);
// The edit keeps room for sample whole, however narrow the header's other columns leave it: a number read
// back to a patient must not lose its first digits.
void KeepRoomFor(QLineEdit* edit, const QString& sample);
// The class group "类别" with its western, patent and herbal buttons (RadioGroup1, RBtnXY, RBtnCY, RBtnZY).
QGroupBox* ClassRadioGroup(QWidget* parent, QRadioButton*& western, QRadioButton*& patent, QRadioButton*& herbal);

// The class buttons choose the class (western "0", patent "1", herbal "2") for form.
void ConnectClassButtons(QWidget* form, QRadioButton* western, QRadioButton* patent, QRadioButton* herbal,
    const std::function<void(const QString&)>& choose);
// A count typed or stepped: the label (caption), a digits edit starting at "1" and its up-down from minimum to
// 999 writing into it; names are the three object names.
void MakeCountInputs(QWidget* parent, const QString& caption, const QStringList& names, int minimum, QLabel*& label,
    TUserMaskEdit*& edit, QSpinBox*& upDown);
// The herbal surcharge box "附加费" (ckBoxFJF).
QCheckBox* SurchargeBox(QWidget* parent);
// A herbal prescription's dose count is a count; else the warning, the edit focused and false.
bool HerbalDoseCountGiven(const QString& cls, QLineEdit* doseCount);
// A new dose count taken into every line by recount (the current line kept after); a dose count that is no
// count leaves the lines as they are (leaving the edit and the save name it), as does a grid not being edited.
void RecountForDoseCount(
    const QLineEdit* doseCount, Query& lines, const TDataGrid* grid, const std::function<void()>& recount);
// The class as stored, patent '1' and herbal '2' kept, anything else western '0'.
QString KnownClass(const QString& cls);
// The class shown by its three radio buttons, and the herbal surcharge box shown (and ticked by the user's
// YF_ZYFJF) only for a herbal class while YF_ZYFJF_YPNM00 names the item.
void ShowClassChoice(
    const QString& cls, QRadioButton* western, QRadioButton* patent, QRadioButton* herbal, QCheckBox* surcharge);
// A new herbal prescription starts with the surcharge line: ticked, and an item set.
bool SurchargeLineWanted(const QString& cls, const QCheckBox* surcharge);
// The number in the edit is the prescription open in the window.
bool IsOpenPrescription(const QLineEdit* numberEdit, const QString& currentNo);
// A window entering a prescription closes only when the user gives it up ("还未保存,您真的要退出吗？").
bool MayCloseUnsaved(int editMode);

// "该处方单不存在！", then the number edit focused with its text selected.
void ShowPrescriptionNotFound(QLineEdit* numberEdit);
// The number typed completed as the operator's setting says (OperatorAutoMatch), among kind's numbers.
void ExpandTypedPrescriptionNo(QLineEdit* numberEdit, const QString& kind = QStringLiteral("MZYF_MZCFH"));
// A doctor was chosen; else the warning and the doctor edit focused.
bool DoctorGiven(TInputEditBDE* doctorEdit);
// The herbal dose count when leaving its edit: a warning (and the text selected) when empty or not positive.
void CheckHerbalDoseCount(QLineEdit* doseCountEdit);
// Deletes a prescription still unprocessed within tx: its header by headerDelete (bound :CFLSH0), then its
// lines in lineTable. When no header went (it was processed meanwhile) tx is rolled back ("Rollback") and the
// answer is false. The caller commits.
bool DeleteUnprocessedPrescription(
    Transaction& tx, const Sql& headerDelete, const QString& number, const Sql& lineTable = u"YF_MZCFMX"_sql);
// Ends a save: tx committed with text, and only then the cached lines marked saved, so that lines of a save
// refused or rolled back are written again by the next one.
void CommitSavedLines(Transaction& tx, Query& lines, const Sql& text);
// Inside the catch block of a write: a lost connection goes on up; any other error rolls tx back
// ("Rollback") and is shown under caption.
void RollbackAndShow(Transaction& tx, const DbError& e, const QString& caption);

// The cells of field in grid hand what is typed to setText (TSetTextDelegate); the hand-over follows the
// field when the grid's columns move (an operator's stored layout).
void HandTypedTextToForm(TDataGrid* grid, const QString& field, std::function<void(const QString&)> setText,
    QRegularExpression allowed = {});
// A return quantity typed into the current line (field BCCXSL, called fieldName in the message): a number
// from 0 (the line is not returned; empty counts as 0) as TypedNumberFault checks it, stored only when it
// passes.
void SetTypedReturnQuantity(Query& lines, const QString& text, const QString& fieldName);

// Hands what was typed into a cell to the form instead of storing it as it stands. With a pattern the
// cell's editor takes only text that matches it.
class TSetTextDelegate : public QStyledItemDelegate
{
public:
    TSetTextDelegate(QObject* parent, std::function<void(const QString&)> setText, QRegularExpression allowed = {});
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override;

private:
    std::function<void(const QString&)> setText_;
    QRegularExpression allowed_;
};
