#pragma once
// The requisition template dialog: named lists of drugs with quantities of one department to one supplier,
// which the requisition window copies into its lines.

#include "uBaseDLLForm.h"
#include "uRequisitionTemplates.h"

class QAction;
class QLineEdit;
class QPushButton;
class Query;
class TDBGridEh;
class TExpandComboBox;
class TInputEditBDE;

class Tfrm_qldmbwh : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit Tfrm_qldmbwh(QWidget* parent = nullptr);

    QPushButton* TBtnAddMast; // 增模板
    QPushButton* TBtnAdd; // 增加
    QPushButton* TBtnDelete;
    QPushButton* TBtnEdit;
    QPushButton* TBtnQuery;
    QPushButton* TBtnFilter;
    QAction* MenuRestore; // 还原
    QPushButton* TBtnSave;
    QPushButton* TBtnCancel;
    QPushButton* TBtnExit;
    TExpandComboBox* Expandmbbh;
    QLineEdit* cxedtmbmc;
    QLineEdit* cxedtpysm;
    QLineEdit* cxedtwbsm;
    QLineEdit* cxedtmbbh;
    TDBGridEh* dbgmbmc;
    Query* qrymbmx;
    TInputEditBDE* iedtFpmc;

    // The template kind from the department and the supplier's kind, the lookup's table and filter, the list.
    void Setup(const TTemplateFilter& filter, const QString& supplierKind, bool storedKind, const QString& supplierNo);
    void LoadTemplateList();
    void TemplateChosen();
    void NameExit(); // the name codes
    void AddMastClick();
    void AddClick();
    void EditClick();
    void SaveClick();
    void CancelClick();
    void DeleteClick();
    void QueryClick();
    // A drug chosen in the lookup goes into the line; the lookup is cleared and hidden.
    void ApplyChosenDrug();
    // A key typed in the grid: dropped, refused, or it opens the drug lookup.
    bool GridKey(int key, const QString& text);

    TTemplateMode Mode() const { return mode_; }
    QString Kind() const { return kind_; }
    QString CurrentNumber() const { return number_; }

    // Shown until a button ends it: 1 OK, 2 Cancel.
    int ShowModal();
    void EndModal(int result) { modalResult_ = result; }

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetEditing(TTemplateMode mode);
    void SetBrowsing();
    void OpenLines(const QString& number);
    void ShowSelected();

    TTemplateFilter filter_;
    QString kind_;
    QString number_;
    TTemplateMode mode_ = TTemplateMode::Browse;
    QList<TTemplateHeader> templates_;
    int modalResult_ = 0;
    bool shownModal_ = false;
};

// Opens the dialog modally: 1 when it ended with OK, else -1 (its own buttons end it with Cancel).
int ShowTemplateMaintenance(
    const TTemplateFilter& filter, const QString& supplierKind, bool storedKind, const QString& supplierNo);
