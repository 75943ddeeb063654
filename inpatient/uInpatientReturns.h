#pragma once
// What the inpatient return order and the return review share: the look-ups by prescription number,
// inpatient number, card, ward and bed, the list over the current prescription's lines, the keys and the
// print of a return prescription.

#include "Database.h"
#include "uBaseDLLForm.h"

#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;
class TDBGridEh;
class TExpandComboBox;
class TUserMaskEdit;

// How a list was found.
enum class TInpatientReturnLoad { Prescription, InpatientNo, Card, WardBed };

// One line as entered in the line grid: what it holds (negative on a return), what is left, what comes back.
struct TReturnQuantity
{
    double ordered = 0; // YPZSL0
    double remaining = 0; // SYSL00
    double returned = 0; // BCCXSL
};
enum class TReturnQuantityCheck { Ok, AboveRemainder, Negative };
// Checks the entered quantities before anything is written; `at` gets the first line at fault. A return
// line (negative quantity) is not checked.
TReturnQuantityCheck CheckReturnQuantities(const QList<TReturnQuantity>& lines, int& at);

// Prints a return prescription as the workstation's inpatient print settings want it (nothing unless the
// user parameter "YF_PrintZYCF" is "Y"). reviewWindow: print mode "7" alone selects the withdrawn print.
void PrintInpatientReturn(const QString& returnNo, const QString& drugClass, bool reviewWindow);

class TInpatientReturnForm : public TBaseDLLForm
{
    Q_OBJECT
public:
    QWidget* ToolBar1;
    QToolButton* ToolButton1; // "读卡(&F2)"
    QToolButton* TBtnAdd; // "开单(&K)" or "审核(&K)"
    QToolButton* btnFilter; // "过滤(&F)", drop-down "还原(&Z)"
    QAction* miRestore;
    QToolButton* TBtnPrint; // hidden
    QToolButton* TBtnHelp; // hidden
    QToolButton* TBtnExit;
    QWidget* Panel1;
    TUserMaskEdit* UEdtCFH;
    TUserMaskEdit* UEdtZYH;
    QLineEdit* EdtXM;
    QLineEdit* EdtXB;
    QLineEdit* EdtNL;
    TExpandComboBox* EcombBQ;
    QLineEdit* EDtCH;
    Query* QueryMZCF; // the list
    Query* QueryCFMX; // the current prescription's lines (cached; only BCCXSL is written)
    TDBGridEh* DBGridEh2;
    TDBGridEh* DBGridEh1;

    // Form state.
    QString CurrentNo; // the list's current prescription
    QString CardPatientId;
    bool ListedByInpatientNo = false;
    TDBGridEh* LastGrid = nullptr;

    // The look-ups as the user starts them.
    void PrescriptionNoEntered();
    void InpatientNoEntered();
    void ReadCardClick();
    void WardOrBedChanged();

    bool HasRows() const;
    bool HasLines() const;
    QString Current(const QString& field) const;
    // The lines' return quantities as entered.
    QList<TReturnQuantity> EnteredQuantities() const;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    TInpatientReturnForm(QWidget* parent, const QString& actionCaption);

    // Each window's end of every list statement, and its message for an empty list.
    virtual Sql LoadCondition(TInpatientReturnLoad load) const = 0;
    virtual QString EmptyMessage(TInpatientReturnLoad load) const = 0;
    virtual void F3Pressed() = 0;
    // The review keeps a shown inpatient number as a condition of the ward and bed load; the order
    // empties it.
    virtual bool WardLoadKeepsInpatientNo() const { return false; }

    // Opens the list by the way it was found with its restriction (values bound); false when empty.
    bool OpenList(TInpatientReturnLoad load, const Sql& restriction, const QVariantMap& params, bool message = true);
    void ReopenLines();
    void ListRowChanged();
    void FocusReturnQuantity();
    void FocusAfterEmptyWardList();
    QString WardValue() const;
    // The box of a failed order or review: "错误" over the user text, the whole text as the detail; a lost
    // connection is reported as such.
    static void ShowStepError(const DbError& e);

    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool fillingWards_ = false;
    bool bedFirst_ = false;
};
