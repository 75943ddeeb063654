#pragma once
// The walk-in pricing window: prices a prescription for a buyer without a registration or patient
// record (no BRID00, GHID00, GHH000) and saves it in state '0' for the charging desk.

#include "Database.h"
#include "uBaseDLLForm.h"
#include "uCurrency.h"
#include "uPricingShared.h"

#include <QString>

class TDBNavigator;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TDBGridEh;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_MZLSCFGJ : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZLSCFGJ(QWidget* parent = nullptr);
    ~TfrmYF_MZLSCFGJ() override;

    QWidget* Panel2;
    QWidget* ToolBar1;
    QToolButton* TBtnAdd;
    QToolButton* TBtnDelete;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSave;
    QToolButton* TBtnCancel;
    QToolButton* btnFilter;
    QMenu* pmFilter;
    QAction* Z1;
    QToolButton* TBtnExit;
    QToolButton* TBtnHelp;
    TDBNavigator* DBNav;

    QWidget* Panel1;
    TUserMaskEdit* UEdtCFH;
    QLineEdit* EdtXM;
    TInputEditBDE* IEdtYS;
    TInputEditBDE* IEdtKS;
    QLineEdit* EditGHKS;
    QLineEdit* EdtCFJE;
    QGroupBox* RadioGroup1;
    QRadioButton* RBtnXY;
    QRadioButton* RBtnCY;
    QRadioButton* RBtnZY;
    QLabel* LBTS;
    TUserMaskEdit* UEdtTS;
    QSpinBox* UpDown1;
    QCheckBox* ckBoxFJF;

    TDBGridEh* DBGridEh1;
    TInputEditBDE* IEdtYPMC;

    Query* QueryCFMX;   // the lines, cached updates written by UpdateSQL1
    Query* QueryCF00;   // the header of a loaded prescription
    UpdateSQL UpdateSQL1;

    // Form state.
    int EditMode = 0;                                  // 0 browse, 1 add, 2 edit
    QString CurrentNo;
    QString PrescriptionClass = QStringLiteral("0");   // '0' western, '1' patent, '2' herbal
    QString RememberedClass;
    QString RememberedDept;                            // the department under site format "4"
    TZYFJXM SurchargeItem;

    void SetEditMode(int mode);
    bool OpenPrescriptionHeader(const QString& number);
    void OpenPrescriptionLines(const QString& number);
    void ApplyChosenDrug();
    bool ValidatePrescriptionLines();
    void SetPrescriptionClass(const QString& cls);
    void CalcLineAmount();
    void SwitchLineUnit();
    // Enter in the grid: the next column or line.
    void DBGridEh1Enter();
    // A character typed in the grid; true when it was taken (a lookup opened or the character dropped).
    bool DBGridEh1KeyPress(const QString& typed);
    void QueryCFMXCSL000SetText(const QString& text);

    Q_INVOKABLE void UEdtCFHKeyDown();
    Q_INVOKABLE void TBtnEditClick();
    // Another window's road into an edit: the number typed, Enter, then edit.
    Q_INVOKABLE void OpenForEdit(const QString& number);
    void TBtnAddClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnDeleteClick();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLineGrid();
    void ClearLines();
    void InsertSurchargeLine();
    void UEdtTSChange();
    bool SiteFormat4() const;
    int DoseFactor() const;
    Currency PrescriptionTotal();
    QString ChosenDoctorNo() const;
    QString ChosenDoctorDept() const;
    QString ChosenDept() const;
    void StateChangedMeanwhile();
    QString LoadedDoctorNo_, LoadedDoctorDept_, LoadedDept_;
};
