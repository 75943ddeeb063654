#pragma once
// Entry of a ward's pick-up slips: the drugs it takes back from what it deposited with the pharmacy, each
// line checked against the ward's remaining deposit. A slip is changed and deleted only while it is new;
// the pick-up confirmation confirms it. The header is written once, when the slip is made.

#include "Database.h"
#include "uBaseDLLForm.h"

class QLabel;
class QToolButton;
class TDBGridEh;
class TDBgridEhAgent;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_YPQYCK : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPQYCK(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnAdd;
    QToolButton* TBtnDelete;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSelect;
    QToolButton* TBtnPrint;
    QToolButton* TBtnSave;
    QToolButton* TBtnCancel;
    QToolButton* TBtnExit;
    QToolButton* TBtnHelp;
    QToolButton* TBtnFirst;
    QToolButton* TBtnPrior;
    QToolButton* TBtnNext;
    QToolButton* TBtnLast;
    QLabel* Panel1; // the title
    TUserMaskEdit* UMEdtCKDH;
    TInputEditBDE* IEdtLYBM;
    TDBGridEh* DBGridEh1;
    TInputEditBDE* IEdtYPMC;
    Query* QueryKSJYMX;
    TDBgridEhAgent* DBgridEhAgent1;
    UpdateSQL UpdateSQL1;

    // 0 browsing, 1 adding, 2 modifying.
    int Mode() const { return mode_; }
    QString LoadedNumber() const { return loadedNo_; }

    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnDeleteClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnPrintClick();
    // Enter in the number field while browsing.
    void LoadSlip();
    // The chosen balance row of the drug lookup into the current line.
    void ApplyChosenDrug();
    // A key typed into the grid while editing: a department first, then the drug lookup in the name column.
    // True when the key was taken.
    bool GridTyped(const QString& text);
    void GridEnter();
    // The checks before a save; the first failure is shown and selects its line and column.
    bool CheckSlip();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMode(int mode);
    void OpenLines(const QString& number);
    void EditLine();
    void SelectColumn(int column);
    void CalcLine();
    QString Ward() const;
    void SaveNew();
    void SaveLoaded();

    int mode_ = 0;
    QString loadedNo_;
    QString loadedWard_;
};
