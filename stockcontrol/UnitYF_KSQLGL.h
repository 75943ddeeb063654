#pragma once
// A department's requisitions to a supplying store or pharmacy: the state tree, the header and its lines,
// new, save with the supplier stock check, send, void, take back, delete, copy, print and export; the
// lines from the supplier's drug list, templates, a workbook, the plan from the stock limits, and last
// period's use.

#include "uBaseDLLForm.h"
#include "uDepartmentRequisitions.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class Query;
class TDBGridEh;
class TInputEditBDE;
class TcxGridDBTableView;

class TfrmYF_KSQLGL : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_KSQLGL(QWidget* parent = nullptr);

    QGroupBox* grpQLRQ;
    QDateEdit* cxdtQLDWB;
    QDateEdit* cxdtQLDWE;
    QTreeWidget* cxtwQLD;
    TcxGridDBTableView* TvSLDZB; // the header ("申领单信息")
    TcxGridDBTableView* TvTmpCGD; // the lines ("申领单明细")
    Query* qrySLDZB;
    Query* qrySLDMC;
    QLabel* cxlblFYFKCHint;

    QPushButton* cxBtRefresh;
    QPushButton* cxBtXK;
    QPushButton* cxBtBC;
    QPushButton* cxBtXZ;
    QPushButton* cxBtSD;
    QPushButton* cxBtSC;
    QPushButton* cxBtFS;
    QPushButton* cxBtNoDo;
    QPushButton* cxBtCopy;
    QPushButton* TBtnPrint;
    QPushButton* TBtnExp;
    QPushButton* cxBtTBtnIns;
    QPushButton* CxBtDQKC;
    QPushButton* btnLXZ;
    QPushButton* btn_DR;
    QPushButton* cxbtnPickup;
    QPushButton* cxbtnFilter;
    QPushButton* cxbtnRestore;
    QPushButton* cxBtTBtnCancel;

    // The drug picker.
    QFrame* rpYPXX;
    QLineEdit* edtGJZ;
    QRadioButton* rbPYSM;
    QRadioButton* rbWBSM;
    QRadioButton* rbYPMC;
    QRadioButton* rbYPBM;
    QCheckBox* checkYKC;
    QPushButton* cxBtQD;
    QPushButton* cxBtQX;
    TDBGridEh* dbgYPSelect;
    Query* qryYPSelect;

    // Templates and last period's use.
    TInputEditBDE* EditMBXZ; // templates by code, pinyin and wubi
    QLineEdit* cxedtFS;
    QPushButton* TBtnMB;
    QPushButton* TBtnYY;
    QCheckBox* cxCbox_SYSYL;
    QDateEdit* cxdtBeginDate;
    QDateEdit* cxdtEndDate;

    void RefreshClick();
    void NodeClick(QTreeWidgetItem* node);
    void NewClick();
    void SaveClick();
    void AddLineClick();
    void RepickClick();
    // Enter in the line grid: drug name to the quantity, the quantity to the next line's quantity, the remainder
    // to the next line's drug name (on the last line 增加), any other column to the next editable one right of it.
    void LineGridEnter();
    void DeleteDocumentClick(); // 删单 / 取回
    void DeleteLineClick();
    void SendButtonClick(); // 发送 / 作废 / 取回
    void CancelClick();
    void CopyClick();
    void PrintClick();
    void ExportClick();
    void StockAlarmClick();
    void ChooseSupplier(const QString& name);
    void RebuildDrugList();
    void PickClick(); // 确定
    void PickCancelClick();
    void TemplateKindClick();
    void UseTemplateClick();
    // The template the lookup was left with becomes the one to use.
    void TemplateChosen();
    void TemplateMaintainClick();
    void ImportClick();
    void ImportFile(const QString& path);
    void PickupClick();
    void PickUpPlan(
        const QString& store, const QString& category, const QString& pharmacologyClass, const QString& form);
    void ConsumptionClick();
    // Activation selects a requisition the stock alarm handed over.
    void FormActivate() override;

    bool NewMode() const { return newMode_; }
    QString CurrentNumber() const { return currentNumber_; }
    QString SelectedCode() const;
    const QList<TBMInfo>& Suppliers() const { return suppliers_; }
    TDeptRequisitionKind DeptKind() const { return kind_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpQueries();
    // Widens the tree to its widest node, within a third of the page, and gives each document its full text
    // as a tip.
    void FitTreeToDocuments();
    // The drug picker that opens beside the lines.
    void SetUpDrugPicker();
    QWidget* SetUpButtonStrip();
    void WireActions();
    void SetButtons(const QString& code);
    void SetDocumentControls(bool on);
    void HeaderRowChanged();
    void OpenLines(const QString& number);
    void LineChanged();
    bool CheckSelected();
    bool HasSupplier(bool hidePicker);
    // The search text emptied before a pick; false where no document is chosen or it has no supplier.
    bool ReadyToPick();
    // The drug list shown for picking, the search text focused.
    void ShowDrugList();
    QString HeaderField(const QString& name) const;
    QString LineField(const QString& name) const;
    QString SupplierNumberOf(const QString& name) const;
    QString SupplierKind() const;
    QList<TDeptRequisitionLine> Lines() const;
    int LineLimitReached();
    bool HasDrug(const QString& drug, int* row = nullptr) const;
    void FillLineFromList(bool append);
    void FocusLineColumn(int row, const QString& field);
    void UpdateStockHint();
    void Send(const QString& number);
    void TakeBack(const QString& number);
    bool SaveChangesFirst();
    void ApplySavedState(const QString& number);

    TDeptRequisitionKind kind_;
    QList<TBMInfo> suppliers_;
    bool newMode_ = false;
    bool headerChanged_ = false;
    bool linesChanged_ = false;
    bool justSaved_ = false;
    bool pickAppends_ = false;
    bool loading_ = false;
    QString currentNumber_;
    QString numberToSelect_;
    QString nodeCode_;
    QString templateKind_;
    QString templateNumber_;
    QString shownNumber_;
    QString shownSupplier_;
};
