#pragma once
// Maintenance of the dispensing condition sets of the pharmacy: the set tree, the chosen set's header
// and its filter lines, add, edit, save, delete and cancel. Opened by its action as a page, or modally by
// the unit-dose window's "设置".

#include "uBaseDLLForm.h"
#include "uConditionSets.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class Query;
class TDBGridEh;
class TInputEditBDE;
class TTreeNode;
class TTreeView;

// One node of the set tree: the root ('0') or a set ('1').
struct TNodeBYTJInfo
{
    QString SFYX00;
    QString ID0000;
    QString MC0000;
    QString NodeKind;
};

class TfrmYF_ZYBYTJWH : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_ZYBYTJWH(QWidget* parent = nullptr);

    QToolButton *TBtnRefresh, *TBtnIns, *TBtnEdit, *TBtnDel, *TBtnSave, *TBtnCancel, *TBtnExit;
    QToolButton *TBtnIns_ZB, *TBtnIns_MX, *TBtnDel_MX;
    TTreeView* cxTreeView_ZYBYTJ;
    QLineEdit* edtMC0000; // "条件名称"
    QComboBox* cxcbbLB0000; // "类别"
    TInputEditBDE* IEdtBYBM; // the department, by name
    QLineEdit* edtPXXH00; // "排序序号"
    QCheckBox* chkSFYX00; // "有效"
    QComboBox* cxcbbSFBZLC; // "流程"
    QCheckBox *chkDYHZ00, *chkTSDYHZ, *chkDYMX00, *chkTSDYMX, *chkDYLSH0, *chkDYYPBQ, *chkSFDTBY;
    QComboBox* cxcbbMXDYHZ; // "明细格式", the code as item data
    QLineEdit* edtMXDYPX; // "明细打印排序"
    QComboBox* cxcbbHFRXX0; // "核发人选项"
    QComboBox* cxcbbTJRXX0; // "调剂人选项"
    TDBGridEh* DBGridEh_ZYBYMX;
    TInputEditBDE* IEdtGLTJ;
    TInputEditBDE* IEdtTJMC;
    Query* Query_ZYBYTJ;
    Query* Query_ZYBYMX;

    int EditMode = 0; // 0 browsing, 1 adding, 2 editing the loaded set
    QString CurrentSetId;

    void LoadConditionTree();
    void LoadConditionSet(const QString& id);
    void LoadConditionLines();
    void SetEditMode(int mode);
    QString NextGroupNumber() const;
    // Points IEdtTJMC at the value list of the filter item; an unknown item leaves the list as it is.
    void SelectValueTable(const QString& itemName);
    bool ValidateConditionSet(TConditionSet& set, QList<TConditionLine>& lines);

    void cxTreeView_ZYBYTJChange(TTreeNode* node);
    void TBtnRefreshClick();
    void TBtnInsClick();
    void TBtnEditClick();
    void TBtnDelClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnIns_ZBClick();
    void TBtnIns_MXClick();
    void TBtnDel_MXClick();
    // Leaving a lookup with a chosen row takes its values.
    void IEdtBYBMExit();
    void IEdtGLTJExit();
    void IEdtTJMCExit();
    // A typed key in the "过滤条件" or "条件值" cell opens its lookup seeded with it.
    void BeginCellLookup(const QString& typed);
    // Enter in the lines grid.
    void GridEnter();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;

private:
    TConditionSet HeaderFromFields() const;
    QList<TConditionLine> Lines() const;
    void ShowHeader();
    void AppendLine(const QString& group);
    void FocusCheckField(const TConditionCheck& check);
    void EndLookup(TInputEditBDE* edit);

    QString askSummary_, askDetail_; // '1'/'0' once ticked or cleared; empty on a new set until then
    QString deptNo_; // BYBMBH of the set shown
};
