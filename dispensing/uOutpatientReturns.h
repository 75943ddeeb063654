#pragma once
// What the outpatient return windows share: the look-up bar (prescription, registration and case
// numbers, swiped and read cards), the list of prescriptions over their lines with the return quantity
// BCCXSL as the only column written, the look-up state kept per window class, keys and the grid filter.

#include "Database.h"
#include "uBaseDLLForm.h"
#include "uReturnOrder.h"

#include <QHash>
#include <QString>

#include <optional>

class TDBNavigator;
class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TDBGridEh;
class TExpandComboBox;
class TGridColumn;
class TUserMaskEdit;

// How a return window last found its patient, kept per window class for the module's life (also after
// the window closes): LookupFlag 0 typed, 1 card read (the operations read the card again), 3 swiped;
// CardPatientId the patient of the last card read or swipe.
struct TReturnLookupState
{
    quint8 LookupFlag = 0;
    QString CardPatientId;
};
struct TReturnLookupStates
{
    QHash<QString, TReturnLookupState> ByClass;

    void Reset() { *this = TReturnLookupStates(); }
};
extern TReturnLookupStates ReturnLookupStates;

// The "退药人" choice: the pharmacy's staff by name, their staff numbers as values, the first chosen.
void FillReturnerChoice(TExpandComboBox* box);

// Every line's return quantity (BCCXSL) set to what remains of it (SYSL00); the current line stays current.
void ReturnWholeRemainders(Query& lines);

// Look-up modes of the list loaders.
enum TReturnLookupMode { rlmPrescription = 0, rlmRegistration = 1, rlmPatient = 2, rlmSwipedPatient = 3 };

class TfrmYF_MZCFTYBase : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZCFTYBase(QWidget* parent = nullptr);
    ~TfrmYF_MZCFTYBase() override;

    // Toolbar: derived windows put their own buttons in with AddToolButton.
    QWidget* pnlToolbar;
    QToolButton* TBtnReadCard; // "读卡(F2)"
    QToolButton* btnElectricCard; // "电子健康卡"
    QToolButton* btnFilter; // "过滤(&F)", drop-down "还原(&Z)"
    QMenu* pm1;
    QAction* miRestore;
    QToolButton* TBtnExit; // "退出(&X)"
    TDBNavigator* DBNavigator1; // over the list, after "退出(&X)"

    // Look-up bar: derived windows put their own fields in with AddLookupWidget.
    QWidget* pnlLookup;
    QLineEdit* EdtGHH; // registration number, or a swiped card
    TUserMaskEdit* UEdtCFH; // prescription number
    QWidget* pnlBLH; // hidden unless the window shows the case number
    QLineEdit* EdtBLH; // case number

    Query* QueryMZCF; // the list
    Query* QueryCFMX; // the current list row's lines (cached; only BCCXSL is typed, the order writes it)
    TDBGridEh* DBGridEh2; // the list grid
    TDBGridEh* DBGridEh1; // the line grid
    TGridColumn* colBCCXSL; // the return quantity, captioned by each window
    TGridColumn* colAmount; // "金额", C_YPJE unless a window shows another field

    // The look-up state of this window class.
    TReturnLookupState& LookupState() const;
    quint8 LookupFlag() const { return LookupState().LookupFlag; }
    QString CardPatientId() const { return LookupState().CardPatientId; }

    QString ReadKind = QStringLiteral("1"); // "2" for the next read after the health card button
    TDBGridEh* ActiveGrid = nullptr; // the grid that last had the focus; none counts as the list

    // The look-up bar's actions, as the user triggers them.
    void PrescriptionNoEntered();
    void RegistrationNoEntered(const QString& typed);
    void PatientSwiped();
    void CaseNoEntered();
    void ReadCardClick();
    void ElectricCardClick();
    void FilterClick();
    void RestoreFilterClick();

    // Loads the list by key and mode (the window's loader) and reopens the lines.
    void LoadList(const QString& key, int mode);
    // After an operation: by the card patient when the card was read (flag 1), else by EdtGHH's text.
    void ReloadAfterOperation();
    void ReopenLines();

    bool HasRows() const;
    bool HasLines() const;
    QString Current(const QString& field) const;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    // What each window gives
    // Opens QueryMZCF for the key by the mode; OpenList does the common part.
    virtual void OpenPrescriptionList(const QString& key, int mode) = 0;
    // The line query, with the parameters :CFLSH0, :CZFS and :SRWS (line amount rounding) available.
    virtual Sql LineSql() const;
    // The return windows' list: the prescriptions of YF_MZCF00 C with their department's name M.BMMC00 and
    // more columns, of this pharmacy (:YFBMBH); the window adds its conditions.
    static Sql ReturnListSql(const Sql& more);
    // The prescription's lines (CFLSH0) with what is left of each and the amount; narrowing picks some of them.
    static Sql PrescriptionLineSql(const Sql& narrowing);
    // The swipe read's mode of the registration number edit.
    virtual QString SwipeMode() const { return QStringLiteral("2"); }
    // The card read's parameter text; empty for a read without one.
    virtual QString CardReadParameter() const;
    // The card read with that parameter, the kind back to "1"; false when it failed. The card's patient goes
    // into patientId.
    bool ReadPatientCard(QString& patientId);
    // F2 and F3; F3 by default does nothing.
    virtual void F2Pressed();
    virtual void F3Pressed() { }
    // The list moved to another row: the return quantity and remaining columns only for a source.
    virtual void ListRowChanged();
    // The list's current values were shown in the look-up bar.
    virtual void ListRowShown() { }

    // Opens the list: clears the list's filter, opens, and for a registration number (mode 1) refuses
    // a card holder's prescriptions when cardHolderRule is set.
    void OpenList(const Sql& sql, const QVariantMap& params, int mode, bool cardHolderRule);
    // The condition on the key by mode, bound as :LOOKUPKEY.
    static Sql KeyCondition(int mode);
    // Reads the card again and compares its patient with the row's; false stops the operation.
    bool CardMatchesRow();
    // The lines whose return quantity was typed (also those a filter hides), for the return order to write.
    QList<TReturnLine> ChangedReturnQuantities();
    // Ends an edit in the line grid and puts the cursor on the return quantity.
    void FocusReturnQuantity();
    // The grid the filter and "还原(&Z)" act on.
    TDBGridEh* FilterGrid() const;
    // The order's controls as the settings want them when shown: "退药人" where the returner is chosen
    // (YF_ZJKFDDDYGS "9"), the order button hidden where YF_MZTYSFXSKDAN is not "Y".
    void ShowOrderControls(TExpandComboBox* returnerChoice, QToolButton* orderButton);
    // Who orders and who checks: the operator, after an identity check where YF_MZCFSFZQR is "Y", or the
    // returner given in his place; the chosen returner orders where YF_ZJKFDDDYGS is "9", else the row's
    // checker checks unless YF_MZCFSFZQR is "N". False when the identity check failed.
    bool SetOrderSigners(TReturnOrder& order, TExpandComboBox* returnerChoice, std::optional<int> returner = {});
    // Places the order: a refusal is shown and the list reloaded, a lost connection shown (false); once
    // placed the typed quantities count as written and returnNo holds the return prescription.
    bool SubmitReturnOrder(const TReturnOrder& order, QString& returnNo);

    void AddToolButton(QToolButton* button);
    void AddLookupWidget(QWidget* widget, const QString& caption = {});
    static QToolButton* NewToolButton(QWidget* parent, const QString& name, const QString& caption);

    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QHBoxLayout* toolbarLayout_;
    QHBoxLayout* lookupLayout_;
};
