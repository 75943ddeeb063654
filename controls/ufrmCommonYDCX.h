#pragma once
// The drug and material lookup: narrows the drugs of VW_BM_YPFLTYYD by code, spell code, wubi code,
// name or national insurance code, by what the login department keeps, and answers the chosen row's
// category code and drug number.

#include "ModalDialog.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QStatusBar;
class Query;
class TDataGrid;

class TfrmCommonYDCX : public TModalDialog
{
    Q_OBJECT
public:
    explicit TfrmCommonYDCX(QWidget* parent = nullptr);

    QLineEdit* cxedtSRM;
    QRadioButton* CKBM;
    QRadioButton* CKPYM;
    QRadioButton* CKWBM;
    QRadioButton* CKYPM;
    QRadioButton* CKGJYBBM;
    QCheckBox* CheckBoxKCSL;
    TDataGrid* cxGrid_CXYP;
    Query* qryYPMX;
    QStatusBar* StatusBar;

    QString CategoryCode;
    QString DrugNo;
    int StockDeptNo = 0;
    int Mode = 0; // 0 ordinary, 1 without stopped items at first, 2 requisition
    int DrugFlag = 0; // 1: a department that is no pharmacy looks up drugs

    // Captions, columns and the stopped box by the department kind, the mode and the drug flag.
    void PrepareForDepartment();
    // Lists the drugs matching the search text; nothing for an empty text.
    void RefreshDrugList();
    // Takes the focused row and closes with OK; nothing while the list is empty.
    void AcceptDrugRow();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString Kind() const;
    bool prepared_ = false;
};

// Shows the lookup seeded with the text; true with the answers when closed with OK.
bool ShowDrugLookup(
    const QString& initialText, QString& categoryCode, QString& drugNo, int stockDeptNo, int mode, int drugFlag);
