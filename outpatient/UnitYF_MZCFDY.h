#pragma once
// The reprint list: finds the pharmacy's charged and dispensed outpatient prescriptions again (by
// registration number, patient card, or day of charging or dispensing) and prints their slips again.

#include "Database.h"
#include "uBaseDLLForm.h"

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QRadioButton;
class QToolButton;
class TDBGridEh;
class TExpandComboBox;
class TUserMaskEdit;

// What the last search found; kept while the module is loaded, across uses of the window.
struct TMZCFDYSearchState
{
    QString PatientId;
    QString RegistrationNo;
    bool CardRead = false; // set by a card read, cleared at the end of every refresh
    bool RegistrationLookup = false; // set after a look-up by registration number

    void Reset() { *this = TMZCFDYSearchState(); }
};
extern TMZCFDYSearchState MZCFDYSearchState;

class TfrmYF_MZCFDY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZCFDY(QWidget* parent = nullptr);
    ~TfrmYF_MZCFDY() override;

    QWidget* ToolBar1;
    QToolButton* TBtnReadCard;
    QToolButton* TBtnSearch;
    QToolButton* BtnRefresh;
    QToolButton* btnFilter;
    QMenu* pmFilter;
    QAction* Z1;
    QToolButton* btnShow;
    QToolButton* TBtnPrint;
    QToolButton* TBtnPrint1;
    QToolButton* ToolButton1;
    QToolButton* TBtnExit;

    QWidget* Panel1;
    TExpandComboBox* ECmbCFKS;
    TExpandComboBox* ECmb_YPLB;
    TExpandComboBox* ECmbRQ;
    QRadioButton* RBtnFY;
    QRadioButton* RBtnJZ;
    TUserMaskEdit* UEdtGHH;

    TDBGridEh* DBGridEh2; // the prescriptions
    TDBGridEh* DBGridEh1; // the lines of the current one
    Query* QueryMZCF;
    Query* QueryCFMX;

    // Form state: the configured departments (numbers; an entry that is no number stays as a null), the
    // number of days offered, the grid that had the focus last (1 list, 2 lines).
    QList<qint64> ConfiguredDepts;
    bool ConfiguredDeptsValid = true;
    int DayCount = 0;
    int LastFocusedGrid = 1;

    void BtnRefreshClick();
    void UEdtGHHKeyDown();
    void TBtnReadCardClick();
    void TBtnPrintClick();
    void TBtnPrint1Click();
    void ToolButton1Click();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildGrids();
    void ReadConfiguration();
    void FillCombos();
    void OpenLines();
    // The reprint of the current prescription by the print style; false when it has no lines to show.
    bool PrintCurrent();
    bool shown_ = false;
};
