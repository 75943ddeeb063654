#pragma once
// Entry of a ward's pick-up slips: the drugs it takes back from what it deposited with the pharmacy, each
// line checked against the ward's remaining deposit. A slip is changed and deleted only while it is new;
// the pick-up confirmation confirms it. The header is written once, when the slip is made.

#include "Database.h"
#include "uWardSlipEntryForm.h"

class QLabel;
class QToolButton;
class QKeyEvent;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_YPQYCK : public TWardSlipEntryForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPQYCK(QWidget* parent = nullptr);

    QToolButton* TBtnHelp;
    QToolButton* TBtnFirst;
    QToolButton* TBtnPrior;
    QToolButton* TBtnNext;
    QToolButton* TBtnLast;
    QLabel* Panel1; // the title
    TUserMaskEdit* UMEdtCKDH;
    TInputEditBDE* IEdtLYBM;

    void TBtnAddClick() override;
    void TBtnSaveClick() override;
    void TBtnPrintClick() override;
    // Enter in the number field while browsing.
    void LoadSlip();
    // The chosen balance row of the drug lookup into the current line.
    void ApplyChosenDrug();
    // A key typed into the grid while editing: a department first, then the drug lookup in the name column.
    // True when the key was taken.
    bool GridTyped(const QString& text);
    void GridEnter() override;
    // The checks before a save; the first failure is shown and selects its line and column.
    bool CheckDocument() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool GridKey(const QKeyEvent& key) override;
    void ShowMode(int mode) override;
    void ForgetHeader() override;
    void CalcLine() override;

private:
    QString Ward() const;
    void SaveNew() override;
    void SaveLoaded() override;

    QString loadedWard_;
};
