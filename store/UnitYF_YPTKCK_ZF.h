#pragma once
// Entry of trial-drug write-offs: returns to a drug store of numbered trial-drug units of one drug of an
// observed disease of a research project, lines by number range, with the package quantities written
// off. A write-off is changed or deleted only while it is entered.

#include "Database.h"
#include "uStoreReturnEntryForm.h"
#include "uTrialWriteOffs.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QKeyEvent;
class TDBGridEh;
class TDBNavigator;
class TDBgridEhAgent;
class TExpandComboBox;
class TInputEditBDE;

class TfrmYF_YPTKCK_ZF : public TStoreReturnEntryForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPTKCK_ZF(QWidget* parent = nullptr);

    QToolButton* TBtnOption;
    QToolButton* TBtnHelp; // hidden
    TDBNavigator* DBNavigator1; // over the lines
    QLabel* Panel1;
    TInputEditBDE* Iedtkyxm; // projects
    TExpandComboBox* EcomGCBZ; // observed diseases of the project, ids as values
    TInputEditBDE* IEdtYPMC1; // drugs of the disease the pharmacy stocks
    QLineEdit* edtyybh1; // lowest trial-drug number
    QLineEdit* edtyybh2; // highest
    TDBGridEh* DBGridEh3; // package detail
    TDBgridEhAgent* DBgridEhAgent1;
    TInputEditBDE* IEdtCJ; // makers
    TInputEditBDE* IEdtCFWZ; // storage places
    Query* QueryHSMX;
    UpdateSQL UpdateSQL1;
    UpdateSQL UpdateSQL2;

    qint64 ProjectId() const { return projectId_; }

    void TBtnAddClick() override;
    void TBtnEditClick() override;
    void TBtnDeleteClick() override;
    void TBtnSaveClick() override;
    void TBtnCancelClick() override;
    void TBtnPrintClick() override;
    // Leaving the project lookup with its chosen row: the project and its diseases.
    void ApplyProjectChoice();
    // Entering the drug lookup: the drugs of the chosen disease.
    void PrepareDrugLookup();
    // The lines of the numbers in the two number fields.
    void GenerateNumberedLines();
    // Typing in the batch column: the serving batch lookup, or nullptr.
    TInputEditBDE* OpenBatchLookup(const QString& text);
    void ApplyBatchChoice(TInputEditBDE* lookup);
    // Leaving the maker or storage-place lookup: its name and code into the line.
    // F5: the current line in the drug's next unit, from the module's unit-kind counter.
    void SwitchUnit();
    void GridEnter() override;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool GridKey(const QKeyEvent& key) override;
    void ShowMode(int mode) override;
    QString EntryHint(int mode) const override;

private:
    void SetUpQueries();
    // The lookups that open over the lines' grid.
    void SetUpGridLookups();
    void FillStores() override;
    void TakeStore();
    void FillDiseases(const Sql& sql, qint64 project);
    void OpenLines(const QString& number) override;
    bool LoadHeader(const QString& number) override;
    bool CheckDocument() override;
    void ClearChoices();
    qint64 DiseaseId() const;

    qint64 projectId_ = 0;
};
