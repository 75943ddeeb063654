#pragma once
// What the pricing windows share as a window: the toolbar, the header panel with the number edit, the line
// grid over QueryCFMX with its drug lookup, the edit modes, the line keys (Enter, Ins, Ctrl+Del, F5), the
// save and delete skeletons and the form keys. TRegisteredPricingForm adds what the windows for a registered
// outpatient share: the registration look-up, the card, the usage and frequency lookups and the quantities.

#include "Database.h"
#include "uBaseDLLForm.h"
#include "uCurrency.h"
#include "uPrescriptionPricing.h"
#include "uPricingShared.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QToolButton;
class TDBGridEh;
class TDBNavigator;
class TInputEditBDE;
class TUserMaskEdit;
class QVBoxLayout;

// The parts a pricing window has beyond the common ones, and the line keys it takes.
struct TPricingFormParts
{
    bool ReadCardButton = false; // "读卡(F2)" ahead of the document buttons
    bool FilterButtons = false; // "过滤(&F)" with its "还原(&Z)" item
    bool ColumnButton = false; // "选项(&O)": the line columns shown
    bool ToolPanel = true; // the toolbar inside Panel2
    bool InsertKeyAddsLine = false; // Ins inserts a line, and the entry hint says so
};

// The parts with "读卡(F2)" ahead of the document buttons, as the windows of a registered patient have them.
TPricingFormParts WithCardButton(TPricingFormParts parts);

// The prescription of a window: how its lines are read and written, how its header goes, and its drug lookup.
struct TPricingLineSet
{
    QStringList Fields {}; // the YF_MZCFMX columns read and written besides CFID00
    // Each line also with its drug's class (YPDLBH) and its frequency's times and id (ZQCS00, PCID00).
    bool DoseFields = false;
    Sql Condition {}; // what narrows the lines of :CFLSH0 further
    Sql Unprocessed {}; // what a header still unprocessed is (" and CFZT00 = '0'"), for its update and delete
    QString ProcessedMessage = QStringLiteral("处方已处理,无法修改!"); // a save or delete finding it processed
    QString DrugTable {};
    QStringList DrugColumns {}; // the lookup's values after the common ones of DrugLookupColumns
    int ColumnAfterDrug = 0; // where Enter in the drug lookup goes
    QString QuantityName {}; // what the amount check before a save calls a line's quantity
    int QuantityColumn = 0; // where it puts the cursor
    // Where the prescription lives: header and line tables, the next line id and the number kind.
    Sql HeaderTable = u"YF_MZCF00"_sql;
    Sql LineTable = u"YF_MZCFMX"_sql;
    Sql NextLineId = u"nextval('SQ_YS_CFMX00_CFID00')"_sql;
    QString NumberKind = QStringLiteral("MZYF_MZCFH");
};

// The controlled drugs a doctor may prescribe, as a filter over the narcotic pick list (VW_YF_DMYPSRTS, for an
// insured patient VW_YF_YBDMYPSRTS within the patient's insurance).
struct TGradeFilter
{
    bool Insured = false;
    Sql Condition {}; // ends in " and "
    QVariantMap Params {};
};

// The filter for a doctor's narcotic, toxic and psychotropic grades (the last a number), and for an insured
// patient the insurance categories and fee class.
TGradeFilter DoctorGradeFilter(const QString& narcotic, const QString& toxic, const QString& psychotropic, bool insured,
    const QString& insuranceCategory, const QString& insuredCategory, const QString& feeClass);
// The drug lookup over the drugs of filter.
void NarrowToGrades(TInputEditBDE* lookup, const TGradeFilter& filter);
// Whether the drug (YPNM00) is one of the pharmacy's drugs of filter.
bool DrugWithinGrades(const TGradeFilter& filter, const QString& drug);

// Shows what a step of a save or delete refused, as its kind of box says.
void ShowPricingRefusal(const TPricingRefusal& refusal);

class TPricingFormBase : public TBaseDLLForm
{
    Q_OBJECT
public:
    TPricingFormBase(QWidget* parent, const QString& caption, const TPricingFormParts& parts);
    ~TPricingFormBase() override;

    QWidget* Panel2 = nullptr; // with ToolPanel
    QWidget* ToolBar1;
    QToolButton* TBtnReadCard = nullptr;
    QToolButton* TBtnAdd;
    QToolButton* TBtnDelete;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSave;
    QToolButton* TBtnCancel;
    QToolButton* btnFilter = nullptr;
    QMenu* pmFilter = nullptr;
    QAction* Z1 = nullptr;
    QToolButton* btnShow = nullptr;
    QToolButton* TBtnExit;
    QToolButton* TBtnHelp;
    TDBNavigator* DBNav; // over the lines

    QWidget* Panel1; // the header, laid out by the window
    TUserMaskEdit* UEdtCFH;
    TInputEditBDE* IEdtYS = nullptr; // made by the window in its header

    TDBGridEh* DBGridEh1 = nullptr;
    TInputEditBDE* IEdtYPMC = nullptr;
    TInputEditBDE* IEdtCJ = nullptr; // the maker lookup of a narcotic window's lines (AddMakerLookup)

    Query* QueryCFMX = nullptr; // the lines, cached; the save writes them by UpdateSQL1
    Query* QueryCF00 = nullptr; // the header of a loaded prescription
    UpdateSQL UpdateSQL1;

    int EditMode = 0; // 0 browse, 1 add, 2 edit
    QString CurrentNo;
    // The doctor's narcotic, toxic and psychotropic grades a narcotic window prices within, "0" until a doctor
    // is chosen.
    QString NarcoticGrade = QStringLiteral("0"), ToxicGrade = QStringLiteral("0"),
            PsychotropicGrade = QStringLiteral("0");

    void SetEditMode(int mode);
    // The header of an unprocessed prescription of this pharmacy with this number; false when there is none.
    bool OpenPrescriptionHeader(const QString& number);
    virtual void OpenPrescriptionLines(const QString& number);
    // The current line's amount (C_YPJE) as the module's line rounding gives it.
    void CalcLineAmount();
    // The lines checked in turn, the one being typed posted first: each needs its drug and its quantity (CSL000,
    // a "数量"), then passes more (given the drug's name and the quantity, with total preset to the quantity), and
    // gets total as its whole quantity (YPZSL0) in its dose unit (CFDW00). The first fault is shown with its column
    // current.
    using TLineQuantityCheck
        = std::function<std::pair<QString, int>(const QString& name, const QString& quantity, QString& total)>;
    bool CheckLineQuantities(int nameColumn, int quantityColumn, const TLineQuantityCheck& more);
    // What stops the current line of a controlled drug giving out total (in dose units): the pharmacy's stock short
    // or the drug beyond the doctor's grades; empty when nothing.
    QString ControlledLineFault(const QString& name, const Currency& total, const TGradeFilter& grades);
    // No patient loaded for a new prescription: message shown and the patient's edit focused.
    static bool PatientGiven(const QString& patient, const QString& message, QWidget* edit);
    virtual bool ValidatePrescriptionLines() = 0;
    virtual void ApplyChosenDrug() = 0;
    // F5: the current line on to its drug's next unit, with that unit's prices.
    virtual void SwitchLineUnit();
    // Enter in the grid while a prescription is entered: the next column of the window's Enter table.
    void DBGridEh1Enter();
    // A character typed in the grid; true when it was taken (a lookup opened or the character dropped).
    virtual bool DBGridEh1KeyPress(const QString& typed) = 0;
    // The doctor edit of a narcotic window left: the doctor's grades taken, a doctor without any warned.
    void IEdtYSExit();

    virtual void TBtnAddClick() = 0;
    Q_INVOKABLE void TBtnEditClick();
    void TBtnSaveClick();
    virtual void TBtnCancelClick();
    void TBtnDeleteClick();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    // The queries, UpdateSQL1, the grid (BuildLineGrid) and the drug lookup, made after the window's header.
    void BuildLines(const TPricingLineSet& lines);
    QVBoxLayout* RootLayout() const;
    // The drug lookup's values: drug, strength, codes, number, outpatient unit, factors, prices, store, class and
    // stock (values 0 to 14), then more.
    static QStringList DrugLookupColumns(const QStringList& more);
    virtual void BuildLineGrid() = 0;
    virtual void EnterInLine(int column) = 0;
    // A lookup edit over the current cell: apply takes its choice into the line (and hides it), Enter then
    // returns to the grid at column().
    void AddLineLookup(TInputEditBDE* edit, std::function<void()> apply, std::function<int()> column);
    // The maker lookup IEdtCJ over the lines: apply takes its choice, Enter goes on to column.
    void AddMakerLookup(std::function<void()> apply, int column);
    // A key typed in the maker column: a space opens the maker lookup (true).
    bool MakerKeyPress(QChar key);
    // A character typed in a line of a drug and a quantity while a prescription is entered: "-" and "E" dropped in
    // the quantity column; a letter, digit or space in the name column opens the drug lookup, first narrowed by
    // narrow. True when the character was taken.
    bool DrugOrQuantityKeyPress(
        const QString& typed, int nameColumn, int quantityColumn, const std::function<void()>& narrow);

    void FormCreate() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    virtual Sql HeaderSql() const = 0; // bound :YFBMBH and :CFLSH0
    virtual void HeaderOpened() { }
    // The window's own controls in this mode; browse when true.
    virtual void ShowEditMode(bool browse) = 0;
    // Before the line value is rounded to the line amount.
    virtual Currency LineValue() const;
    // The field of the line's unit that F5 changes.
    virtual QString LineUnitField() const;
    virtual void EditStarted();
    // A new prescription begun: a new number, add mode, the doctor and what was loaded before emptied.
    void StartEntry();
    // Enter in the number edit: while a prescription is entered the focus moves on to next (false); else the
    // number typed opened (true), or the lines emptied and "该处方单不存在！".
    bool OpenTypedPrescription(QWidget* next);
    // The prescription of the header just opened made current with its lines; refused with refusal (the number
    // edit focused) when it is not editable here.
    bool TakeOpenedPrescription(bool editable, const QString& refusal);
    void ClearLines();
    void FocusLine(int column);
    // The next column after column (up to lastColumn) that can be typed into, else the next line.
    void NextColumnOrLine(int column, int lastColumn);
    // Enter in a line of a drug, a quantity in its own unit (CSL000) and a price: the drug goes on to the quantity,
    // the quantity (posted by leaving it) to the next line once stock covers it, the rest to the next column.
    void EnterInQuantityLine(int column, int nameColumn, int quantityColumn, int priceColumn);
    // Enter in a narcotic line: the drug goes on to first, the empties' batch (last) to the next line, the rest
    // to the next column.
    void EnterInNarcoticLine(int column, int nameColumn, int first, int last);
    void GoToNextLine();

    // Save: the checks before the lines, the writes and what the window shows after.
    virtual bool SaveMayStart();
    bool NumberUnchanged();
    virtual bool PatientCardStillMatches() { return true; }
    virtual Currency PrescriptionTotal() = 0;
    virtual bool ReadyToWrite() { return true; }
    // The window's steps inside the save's and the delete's transaction (see TPricingStep).
    virtual TPricingRefusal WriteBeforeHeader() { return {}; }
    // The header row the save writes (inserted in add mode, updated while unprocessed in edit mode).
    virtual TPricedHeader HeaderRow(const Currency& total) = 0;
    virtual TPricingRefusal WriteAfterLines() { return {}; }
    virtual void Saved(const Currency& total) = 0;
    virtual void SaveFailed(const Currency&) { }
    // A save refused because the prescription was processed meanwhile.
    virtual void RefuseProcessedPrescription();
    // A deletion may go on (the window's own guard before the question).
    virtual bool MayDelete() { return true; }
    virtual TPricingRefusal DeleteMore() { return {}; }
    virtual void Deleted() = 0;

    // Keys the window handles before Enter; true when the key is done with. Alt+1 goes to ShortcutEdit.
    virtual bool FormShortcut(int& key, Qt::KeyboardModifiers shift);
    virtual QLineEdit* ShortcutEdit() const { return nullptr; }
    // A shortcut's key taken: the edit focused with its text selected.
    void TakeKeyToEdit(int& key, QLineEdit* edit);
    // Enter in the window's own edits; false when focus is none of them.
    virtual bool EnterInHeader(QWidget* focus) = 0;
    // A watched edit of the window left (not to a lookup list or another window).
    virtual void EditLeft(QObject*) { }

    // The loaded prescription's doctor shown as no choice of the look-up, then his grades read.
    void ShowLoadedDoctor();
    // The grades of the doctor in IEdtYS: those of the look-up's choice, those of the loaded prescription's
    // doctor while an edit keeps him, else none.
    void TakeDoctorGrades();
    // The loaded prescription's doctor's grades, read by the narcotic window's own statement (TakeGradesOf).
    virtual void ReadLoadedDoctorGrades() { }
    // The grades of a doctor row (MZDJ00, DPDJ00, SJDJ00); none without a row.
    void TakeGradesOf(Query& doctor);

    QString LoadedDoctorNo_, LoadedDoctorDept_, LoadedDoctorName_;

private:
    struct LineLookup
    {
        TInputEditBDE* edit;
        std::function<void()> apply;
        std::function<int()> column;
    };
    bool LineKeyPress(QKeyEvent* key);
    QVBoxLayout* root_;
    TPricingFormParts parts_;
    Sql linesSql_;
    TPricingTables tables_;
    QString numberKind_ = QStringLiteral("MZYF_MZCFH");
    QString processedMessage_;
    QString quantityName_;
    int quantityColumn_ = 0;
    QList<LineLookup> lookups_;
};

// A pricing window for a registered outpatient: found by registration number, case number, IC card or a
// swiped card, priced within the patient's insurance.
class TRegisteredPricingForm : public TPricingFormBase
{
    Q_OBJECT
public:
    // With the card button ahead of the others.
    TRegisteredPricingForm(QWidget* parent, const QString& caption, TPricingFormParts parts);
    ~TRegisteredPricingForm() override;

    // The line columns both windows begin with.
    enum DoseColumn {
        cName = 0,
        cStrength,
        cDose,
        cDoseUnit,
        cUsage,
        cFreq,
        cDuration,
        cDurationUnit,
        cTotal,
        cUnit,
        cPrice,
        cAmount
    };

    TUserMaskEdit* UEdtGHH = nullptr; // made by the window in its header
    TUserMaskEdit* UEdtBLH = nullptr;
    TInputEditBDE* IEdtYPYF = nullptr;
    TInputEditBDE* IEdtPC = nullptr;

    int LookupKind = 0; // 0 registration number, 1 IC card, 2 case number, 3 swiped card
    QString PatientId, RegistrationId, RegistrationNo, RegistrationDept, BirthDate, FeeClass;
    QString InsuranceCategory = QStringLiteral("0"), InsuredCategory = QStringLiteral("0");

    void LoadPatientRegistration(int kind, const QString& value);
    void CalcLineTotal(); // the total quantity of the current line, then its amount
    void QueryCFMXCSL000SetText(const QString& text);
    void QueryCFMXYYSJ00SetText(const QString& text);
    void QueryCFMXYPZSL0SetText(const QString& text);
    void IEdtYPYFExit();
    void IEdtPCExit();
    void TBtnReadCardClick();
    void UEdtGHHKeyDown();
    void UEdtBLHKeyDown();
    virtual void UEdtCFHKeyDown() = 0;

protected:
    // The line grid: the columns from the name to the amount with their footers, then the window's own, then
    // FinishLineGrid: the insurance class and the self-pay ratio, and what is typed handed to the window.
    void AddDoseColumns();
    void FinishLineGrid();
    // The usage lookup (Enter going on to column()) and the frequency lookup of the lines, after BuildLines.
    void AddUsageLookup(std::function<int()> column);
    void AddFrequencyLookup();
    // A usage chosen in edit taken into field of the current line; the edit emptied and hidden.
    void TakeChosenUsage(TInputEditBDE* edit, const QString& field);
    // A character typed in the usage column opens usage, in the frequency column the frequency lookup, with it.
    bool PlaceUsageOrFrequency(int column, TInputEditBDE* usage, const QString& typed);
    // The chosen drug (values of the drug lookup, rowClass its class) finished in the current line: its outpatient
    // unit, self-pay ratio, insurance class and class, then its total and amount; the drug lookup emptied.
    void FinishChosenDrug(const QStringList& values, const QString& rowClass);
    void ShowEditMode(bool browse) override;
    // The registration view's rows, as "g", with their where clause open for the search.
    virtual Sql RegistrationSql() const = 0;
    // Kinds the window finds by case number (BRBLH0); the others but 0 by patient.
    virtual bool FindsByCaseNumber(int kind) const = 0;
    virtual void ShowRegistration(Query& row) = 0;
    virtual void ReadInsurance() = 0;
    // The insurance categories and fee class of a patient row (categoryField the insurance category).
    void TakeInsurance(Query& row, const QString& categoryField);
    virtual QStringList UnprocessedPrescriptions() = 0;
    virtual void OpenFoundPrescription(const QString& number) = 0;
    virtual void OpenMaintenanceList() = 0;
    // The maintenance window of the registration, ten days back, as a window of its own.
    TBaseDLLForm* OpenMaintenanceWindow(const QString& className);
    virtual void StartNewPrescription();
    // A case number swiped into the registration edit.
    virtual void LoadSwipedCase(const QString& caseNo);

    // Rule Q: the dose over the factor, times the periods and the times per period, up to a whole line unit.
    virtual QString WholeLineUnits(
        const QString& dose, const QString& factor, const QString& periods, const QString& times) const = 0;
    virtual QString LineTotal(const QString& dose) const;
    virtual QString TotalQuantityName() const = 0;

    bool SaveMayStart() override;
    bool PatientCardStillMatches() override;
    Currency PrescriptionTotal() override;
    bool FormShortcut(int& key, Qt::KeyboardModifiers shift) override;
    bool EnterInHeader(QWidget* focus) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QString ChosenDoctorNo() const;
    QString ChosenDoctorDept() const;
    void FocusRegistration();

private:
    void OfferUnprocessedPrescriptions();
};
