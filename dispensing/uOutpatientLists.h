#pragma once
// What the outpatient dispensing windows' prescription lists share: the clause of the prescriptions still
// waiting for a patient, the pharmacies of the lamps, the allergy line and the module rights asked before a step;
// and the parts the outpatient and the department collection windows build and show alike.

#include "Sql.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>
#include <tuple>

// A day count of a setting: the whole number it holds, else the default.
int DayCount(const QString& text, int defaultValue);

// The waiting condition of one patient's prescriptions C, with :BLTS and, when the charge-date window
// applies, :YJZBLTS to bind (AddPendingParams). A charged one waits unless a priced follow-up points to it;
// a priced or review-waiting one only within the days and when it is no follow-up itself.
Sql PendingCondition(bool chargeWindow, const Sql& patient);
// The same over the dispensing list (VW_YF_MZCFFY), which leaves out by itself a prescription returned in
// full in each state the condition lets through: testing the returns again cost a call a row.
Sql PendingListCondition(bool chargeWindow, const Sql& patient);
// " AND …" leaving out a prescription (alias C) returned in full: the dispensing would refuse it.
Sql HasSomethingToHandOut();
void AddPendingParams(QVariantMap& params, bool chargeWindow);
// Charged prescriptions count only within YF_MZCFYJZBLTS days of their charge.
bool ChargeWindowApplies();
// Sent-back prescriptions leave the lists while the pharmacist review is on.
bool ExcludesSentBack();

// The pharmacies of the lamps: number and name in display order.
QList<QPair<QString, QString>> PharmacyList();

// "药物过敏史：…非药物过敏史：…" of the registration's outpatient record.
QString AllergyLineText(const QString& registrationNo);

// The operator holds the module right of the pharmacy system through one of his groups.
bool OperatorHoldsModuleRight(const QString& moduleCode);

// What the patient still has to pay within his valid registrations: priced prescriptions, unpaid service
// items, and the cash balance of his account ("" when he has none).
struct TPendingCharges
{
    double prescriptions = 0;
    double items = 0;
    QString cash;
};
TPendingCharges PendingCharges(const QString& patientId);

// What the outpatient and the department collection dispensing windows build and show alike

class QAction;
class QCheckBox;
class QColor;
class QDateEdit;
class QEvent;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QObject;
class QToolButton;
class QWidget;
class Query;
class TALed;
class TDBGridEh;
class TGridColumn;
class TInputEditBDE;
class UpdateSQL;

// Closes the query, sets the statement and its values, opens it; errors reach the caller.
void OpenListQuery(Query* query, const Sql& sql, const QVariantMap& params);
// Whether the ","-list holds the item.
bool CommaListHolds(const QString& list, const QString& item);

QToolButton* NewToolButtonNamed(QWidget* parent, const QString& name, const QString& caption);
// A menu item with its object name.
QAction* NewMenuItem(QMenu* menu, const QString& name, const QString& caption);
// The review menu of a dispensing window: "用药审查" (N1), "用药审核" (N2) and "处方退回" (N3).
QMenu* NewReviewMenu(QWidget* owner, const QString& name, QAction*& screen, QAction*& review, QAction*& sendBack);
// The print menu of a dispensing window: print (mniDY_MZCF_DY), preview (mniDY_MZCF_YL) and design (N4) of the
// outpatient prescription.
QMenu* NewPrescriptionPrintMenu(
    QWidget* owner, const QString& name, QAction*& print, QAction*& preview, QAction*& design);
// The edit looks up the preparers and checkers (VW_YF_FHR000) by card number, name or its initials.
void LookUpPreparers(TInputEditBDE* edit);
QDateEdit* NewDayEdit(QWidget* parent, const QString& name);
QLineEdit* NewReadOnlyLine(QWidget* parent, const QString& name);

// The 18 lamps AL1..AL18 with their labels LB1..LB18 in a row (silver off, yellow on).
QHBoxLayout* BuildLampRow(QWidget* parent, std::array<TALed*, 18>& lamps, std::array<QLabel*, 18>& labels);

// The lamps of the pharmacies (PharmacyList) as the window is shown: each off, with its pharmacy's name and
// number ("Tag"); lamps of no pharmacy leave the panel, hidden. The lamps in use and their labels are appended.
void SetUpPharmacyLamps(QWidget* form, const std::array<TALed*, 18>& lamps, const std::array<QLabel*, 18>& labels,
    QList<TALed*>& lampsInUse, QList<QLabel*>& labelsInUse);
// The "天内处方" panel: its switch and the day count edit, as the window's own members.
QFrame* BuildDaysPanel(QWidget* parent, QCheckBox*& check, QLineEdit*& days);

// The "待记账金额" switch and its amounts, as the window's own members: prescriptions, service items, the
// difference and the hidden cash balance.
struct TPendingChargesPanel
{
    QCheckBox*& check;
    QFrame*& amounts;
    QLineEdit*& prescriptions;
    QLineEdit*& items;
    QLineEdit*& difference;
    QLineEdit*& cash;
};
// Makes them in the panel.
void BuildPendingChargesPanel(QFrame* panel, const TPendingChargesPanel& parts);
// Fills the amounts of the patient (PendingCharges); the difference is what the prescriptions and items
// exceed the cash shown, never below 0.
void ShowPendingChargesIn(const TPendingChargesPanel& panel, const QString& patientId);

// The list shows its SRRQ00 and JZRQ00 texts as dates.
void ShowListDatesAsDates(TDBGridEh* grid, Query* list);
// A prescription grid's footers, shown: "合  计" under captionField, the count of countField, the sum of sumField
// with two decimals; the sum's column returned.
TGridColumn* SetUpTotalFooters(
    TDBGridEh* grid, const QString& captionField, const QString& countField, const QString& sumField);
// The prescription list's footers: "合  计", the count of doctors' rows, the sum of amounts with two decimals.
void SetUpListFooters(TDBGridEh* list);
// The line grid's footers: "合  计", the count of lines, the sum of amounts; amounts with two decimals and
// the insurance classes as picked texts.
void SetUpLineFooters(TDBGridEh* lines);
// The line grid's quantity columns as the settings want them: the real quantity instead of the quantity
// while deposits are on, "剂量" or "次数量" for the dose column.
void SetUpLineQuantityColumns(TDBGridEh* lines);
// The line amount C_YPJE: quantity × price rounded as the workstation rounds prescription lines; empty
// where it cannot be worked out. Leaves the lines at their first row.
void FillLineAmounts(Query* lines);

// The dates of the list when the window is shown: YF_MZCFBLTS days back (the first of them) to today.
QPair<QDate, QDate> PrescriptionDateRange();
// The review button and its menu as the pharmacist review and the drug-use screening are on.
void ShowReviewCommands(
    QToolButton* button, TGridColumn* reviewColumn, QAction* screen, QAction* review, QAction* sendBack);
// The "天内处方" panel shown, ticked and filled while YF_MZCFFYYJZCFBLTS is set; false when hidden.
bool SetUpDaysPanel(QFrame* panel, QCheckBox* check, QLineEdit* days);
// The operator as the preparer while YF_YFCFFYSFMRPYR says so.
void SetDefaultPreparer(TInputEditBDE* preparer);

// The patient's registrations with his account (VW_YF_MZBRZH), newest first; only one with a number.
void OpenPatientAccount(Query* account, const QString& patientId, const QString& registrationNo = {});
// The prepaid card balance of a patient whose account holds the card (YBSBK0 '1') while SF_SFQYMST is on,
// asked once per patient.
void AskPrepaidBalanceOnce(Query& account, const QString& patientId, QString& askedPatientId, double& balance);
// "name card-or-case sex age balance department fee-class" of the account's first row; the card number
// instead of the case number while YF_MZCFFYBRXXSFXSKH is on; the usable balance only for a card read.
QString PatientLineText(Query& account, const QString& readCardNo, bool trimName, bool cardRead, double balance);
// " 挂号次数:n": the patient's registrations with the same registrar on the same day as the account's first row.
QString RegistrationCountText(const QString& patientId, Query& account);

// After the list moved: dispense and print buttons by the row's state, the emergency note of site 3.
void ShowRowState(Query* list, QToolButton* dispense, QToolButton* print, QLabel* note);
// "特殊病种病人！" for the current row's patient under site code 2.
void NoticeSpecialDiseasePatient(Query* list);

// How the list paints its rows, as read when the window was shown.
struct TListColouring
{
    QString serverDate; // 'YYYYMMDD'
    bool passColours = false; // the drug-use client colours the case numbers
    bool narcoticColours = false;
};
// The colours over a row's base: older ones of site 3, dispensed ones silver, the screening colour of the
// case number, the narcotic classes. True when a narcotic class colour applies.
bool ApplyRowColours(const std::function<QString(const QString&)>& field, const TGridColumn* column,
    const TListColouring& colouring, QColor& background);
// A line cell: the grid's stripe, insured drugs green, silver while the prescription is dispensed.
void LineCellColours(TDBGridEh* grid, Query* lines, Query* list, int record, QColor& background, QColor& text);

// A key into the days edit other than a digit or an editing key is dropped: true when it is.
bool RejectsNonDigitKey(QEvent* event);
// The wheel over the list is swallowed and Up/Down go to it once (forwarding guards against the echo):
// true when handled.
bool ForwardListScroll(TDBGridEh* list, QObject* watched, QEvent* event, bool& forwarding);
// A run key acts only while its button is shown on the form and enabled; a button marked below runs by its key while
// hidden, unless the host's rights hide it.
bool RunKeyAllowedOn(QWidget* form, QWidget* button);
// The button is hidden by the window's design and its key is the way to it.
void LetKeyRunWhileHidden(QWidget* button);
// Hands the events of the widgets it watches to a window's handler; true from it swallows the event.
class TEventForwarder : public QObject
{
public:
    TEventForwarder(QObject* parent, std::function<bool(QObject*, QEvent*)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QObject*, QEvent*)> handler_;
};

// The patient's prescriptions still waiting (PendingCondition) of one kind of window, by pharmacy.
class TWaitingPrescriptions
{
public:
    TWaitingPrescriptions(const QString& patientId, const Sql& kind);
    // The pharmacies' names (with "【麻精处方】"), one a line or the only one, "" when none.
    QString PharmacyText() const;
    bool WaitsIn(const QString& pharmacyNo) const;
    // "该病人在:…还有处方未领，请提醒病人及时领药." once, while shown is false.
    void Remind(bool& shown) const;
    // The lamps of the pharmacies where the patient waits lit while YF_WFYCFTSXS is "1", else Remind.
    void RemindOrLight(const QList<TALed*>& lamps, bool& reminderShown) const;

private:
    QVariantMap params_;
    Sql pending_;
};

// The keys of a dispensing window: Alt+2 and Alt+3 focus the list and the lines, F2 reads a card, F3 and F5
// run while their buttons allow; the key is used up either way.
struct TDispensingKeys
{
    TDBGridEh* list = nullptr;
    TDBGridEh* lines = nullptr;
    QToolButton* dispense = nullptr;
    QToolButton* dispenseAll = nullptr;
    std::function<void()> readCard;
    std::function<void()> runOne;
    std::function<void()> runAll;
};
void HandleDispensingKeys(QWidget* form, int& key, Qt::KeyboardModifiers shift, const TDispensingKeys& keys);

// The patient of the registration number; false after "该挂号号不存在！" when there is none (patientId kept).
bool FindRegistrationPatient(const QString& registrationNo, QString& patientId);

// The prescription list: many rows selectable, "紫色为以前处方", the tick column NX first, then the columns
// (field, caption, width) named by the grid's name and the field.
using TColumnList = QList<std::tuple<QString, QString, int>>;
TDBGridEh* NewPrescriptionGrid(QWidget* parent, Query* list, const QString& tickCaption, const TColumnList& columns);
void AddGridColumns(TDBGridEh* grid, const TColumnList& columns);
// The prescription number of the list's current row; "" for a closed or empty list.
QString CurrentPrescriptionNo(Query* list);
// True once for each row the list moves to (handledKey remembers the last); never for no row.
bool TakeNewRow(Query* list, QString& handledKey);
// On a screen of 800 points or less the list keeps 120 points: true when it was so.
bool FitListToSmallScreen(QWidget* form, TDBGridEh* list);
// " AND C.YFBMBH=:YFBMBH" with this pharmacy bound.
void AddThisPharmacy(Sql& sql, QVariantMap& params);
// Opens the lines of the list's current prescription (sql takes :CFLSH0) with their amounts (FillLineAmounts);
// the update object comes back after, so that filling them writes nothing.
void OpenPrescriptionLinesOf(Query* list, Query* lines, UpdateSQL& update, const Sql& sql);
// The registration number of the list's current row goes into the edit; the patient of a known one is found.
enum class TRowRegistration { None, Unknown, Found };
TRowRegistration FindRowRegistration(Query* list, QLineEdit* registrationEdit, QString& patientId);
// The run's buttons: "发药(F3)", the hidden "全部发药(F5)" and "疑退(&B)", the disabled "补打(&P)".
void BuildRunButtons(
    QWidget* toolbar, QToolButton*& dispense, QToolButton*& dispenseAll, QToolButton*& back, QToolButton*& print);
// The events a dispensing window watches: only digits into the days edit, the grid last focused (1 the list,
// 2 the lines), the list's scroll (ForwardListScroll, scrolled then true). True when the event is swallowed.
struct TListEvents
{
    TDBGridEh* list;
    TDBGridEh* lines;
    QLineEdit* days;
    int& lastFocusedGrid;
    bool& forwarding;
};
bool HandleListEvents(QObject* watched, QEvent* event, const TListEvents& parts, bool& scrolled);
