#pragma once
// What the prescription maintenance windows and the clean-up of expired prescriptions share: the list pane of
// the maintenance windows, the columns of their prescription list and line grids, the lines of a prescription
// with their amounts, and what a guarded write shows (the writes are uOutpatientPrescription's).

#include "Sql.h"
#include "uBaseDLLForm.h"
#include "uOutpatientPrescription.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QAction;
class QComboBox;
class QHBoxLayout;
class QDateEdit;
class QToolButton;
class Query;
class TDBGridEh;
class TDBNavigator;
class TDbGridEhFilter;
class TUserMaskEdit;

// A cell editor that offers the texts of a code list and carries the chosen code.
class TCodeListEditor : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Code READ Code WRITE SetCode USER true)
public:
    TCodeListEditor(QWidget* parent, const QList<QPair<QString, QString>>& codes);
    QString Code() const;
    void SetCode(const QString& code);
    QComboBox* Combo;
};

// What the maintenance windows and the clean-up of expired prescriptions share as a window: the toolbar with
// its void, find, refresh, filter, print and exit buttons and the navigator, the period, the pharmacy's
// prescriptions over the lines of the current one with the list's column filter, and both lists closed
// with the window.
class TPrescriptionListForm : public TBaseDLLForm
{
    Q_OBJECT
public:
    QWidget* ToolBar1;
    QToolButton* TBtnRevoke;
    QToolButton* TBtnLocate;
    QToolButton* BtnRefresh;
    QToolButton* btnFilter;
    QAction* Z1;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    TDBNavigator* DBNavigator1;
    QDateEdit* StartDate;
    QDateEdit* EndDate;
    TDBGridEh* DBGridEh2; // the prescriptions
    TDBGridEh* DBGridEh1; // the lines of the current prescription
    Query* QueryCF00;
    Query* QueryCFMX;
    TDbGridEhFilter* DbGridEhFilter1;

    virtual void BtnRefreshClick() = 0;
    virtual void TBtnRevokeClick() = 0;
    virtual void TBtnPrintClick() = 0;

protected:
    // Makes the toolbar; the window puts its own first buttons on it, then calls MakeListButtons.
    explicit TPrescriptionListForm(QWidget* parent);
    // The buttons from "作废(&V)" to exit with their handlers, the two lists, the navigator and the period.
    void MakeListButtons();
    // The list over the lines under the toolbar and the row, and the list's column filter; the window adds
    // the grids' columns.
    void MakeListGrids(QHBoxLayout* row);

    void FormClose(TCloseAction& action) override;
    void FormActivate() override;

    void OpenLines();
    QString Current(const QString& field) const;
    bool ListEmpty() const;
    // The period as 'YYYYMMDD', the earlier first.
    void PeriodTexts(QString& start, QString& end) const;
    // The list back on the prescription numbered keep, else on its first; nothing when keep is empty.
    void ReturnToPrescription(const QString& keep);
};

// The pane both maintenance windows (ordinary and narcotic) share: the period and the registration box,
// the card reads, the list of the pharmacy's unprocessed prescriptions of one kind with the lines of the
// current one, and the keys. Each window adds its columns, its buttons and what they do.
class TPrescriptionMaintenanceForm : public TPrescriptionListForm
{
    Q_OBJECT
    // What the pricing windows hand over when they offer a registration's unprocessed prescriptions.
    Q_PROPERTY(QDate StartDate READ StartDateValue WRITE SetStartDate)
    Q_PROPERTY(QString RegistrationNo READ RegistrationNoText WRITE SetRegistrationNo)
    Q_PROPERTY(QString PatientId MEMBER PatientFilter)
    Q_PROPERTY(int LookupKind MEMBER ReadMode)
public:
    QToolButton* TBtnReadCard;
    QToolButton* TBtnAdd;
    QToolButton* TBtnEdit;
    TUserMaskEdit* UEdtGHH;

    // Form state.
    QString PatientFilter = QStringLiteral("*"); // a patient id, "*" for none
    int ReadMode = 0; // 0 registration number typed, 1 IC card read, 3 magnetic card swiped
    int LastGrid = 1; // 1 the list, 2 the lines

    Q_INVOKABLE void RunQuery() { BtnRefreshClick(); }
    void BtnRefreshClick() override;
    void TBtnReadCardClick();
    void UEdtGHHKeyDown(int key);
    virtual void TBtnAddClick() = 0;
    virtual void TBtnEditClick() = 0;
    void FilterClick();
    void RestoreFilterClick();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    QDate StartDateValue() const;
    void SetStartDate(const QDate& date);
    QString RegistrationNoText() const;
    void SetRegistrationNo(const QString& number);

protected:
    // kindCondition picks the prescriptions' kind from YF_MZCF00 C (" and C.CFXZ00 = '0'" …). The grids
    // come without columns; the window lays out its buttons with PlaceToolButtons.
    TPrescriptionMaintenanceForm(QWidget* parent, const Sql& kindCondition);
    void PlaceToolButtons(const QList<QToolButton*>& buttons);

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The card read again in card mode; false (nothing more to do) when that fails. The card's patient
    // goes into patientId.
    bool CardStillRead(QString& patientId);
    // The card check before a write: in card mode the card's patient becomes the patient filter, so the
    // refresh after the write lists that card's patient. False when the read failed.
    bool CardCheckBeforeWrite();
    // Before the dispensing of the current prescription: the card check, a row, and the prescription charged
    // (not '0' or '4'). False after the warning, if any.
    bool ChargedRowToDispense();
    // Before the current prescription goes to its pricing window: a row not charged yet ('1'). False after
    // the warning, if any.
    bool UnchargedRowToEdit();
    // The current prescription in a window of its own of the class: its number typed into UEdtCFH and
    // Enter pressed there. nullptr when there is no such window.
    TBaseDLLForm* OpenCurrentInPricingWindow(const QString& className);
    // Voids the current prescription ('0', '4' or '5' → '3'), commits, tells the user and refreshes; a
    // prescription moved on meanwhile changes nothing and is reported as a failed write.
    void VoidCurrent();
    // Reprints the current prescription's slip by the print mode, narcotic "1" with the narcotic title.
    void ReprintCurrent(const QString& narcotic);

    QWidget* FocusOnRefresh = nullptr; // what a refresh focuses first (the registration box by default)

private:
    Sql KindCondition;
};

// Line flags, prescription states and insurance classes as the grids name them.
const QList<QPair<QString, QString>>& LineFlagNames();
const QList<QPair<QString, QString>>& PrescriptionStateNames();
const QList<QPair<QString, QString>>& InsuranceClassNames();

// The list columns; the age column shows NL0000, the department column GHKSMC, the entering operator LRY000.
void BuildPrescriptionListColumns(TDBGridEh* grid, Query* list);
// The line columns; the deposit columns (寄药数, 实际数量) only when asked. Insured lines are green.
void BuildPrescriptionLineColumns(TDBGridEh* grid, Query* lines, bool depositColumns);

// The narcotic window's columns: the list with disease and address, no state; the lines with the dose and
// its unit, the days, the maker, the batch and the empties returned.
void BuildNarcoticListColumns(TDBGridEh* grid, Query* list);
void BuildNarcoticLineColumns(TDBGridEh* grid, Query* lines);

// The dispensable lines of the prescription ordered by group, each with its amount C_YPJE rounded by the
// line settings ("" when it cannot be computed); no number gives no lines.
void OpenMaintenanceLines(Query* lines, const QString& number);

// The failure box of a write ("错误" / "操作失败,可能该处方已被处理了.") with the detail.
void ReportFailedWrite(const QString& detail);

// Shows doneMessage after Done. True when the list is to be read again: after Done, and after NothingChanged
// (another workstation moved the prescription on), not after a failure.
bool ShowGuardedWrite(TGuardedWrite outcome, const QString& doneMessage);
// The guards before a void or delete (verb "作废" or "删除"), false with the error shown when one stops it: a
// charged prescription, and a priced one not entered in the pharmacy (entry source other than '1' or '2').
bool MayVoidOrDeleteCharged(bool charged, const QString& verb);
bool MayVoidOrDeleteEntered(double total, const QString& entrySource, const QString& verb);
