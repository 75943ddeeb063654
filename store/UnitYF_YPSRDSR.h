#pragma once
// Entry of the pharmacy's requisitions to a drug store: new ones (split by the document line limit), the
// change and deletion of saved ones ("3"), sending, printing, and the plan drawn from the stock limits.
// Opened by the requisition list, which loads a requisition into it.

#include "uBaseDLLForm.h"
#include "uRequisitions.h"

class QCheckBox;
class QFrame;
class QLabel;
class QToolButton;
class Query;
class TDBGridEh;
class TExpandComboBox;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_YPSRDSR : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPSRDSR(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnAdd;
    QToolButton* TBtnDelete;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSave;
    QToolButton* TBtnCancel;
    QToolButton* TBtnSend;
    QToolButton* TBtnSync;
    QToolButton* TBtnTQ;
    QToolButton* TBtnPrint;
    QToolButton* TBtnHelp;
    QToolButton* TBtnExit;
    TUserMaskEdit* UMEdtSLDH;
    TExpandComboBox* CmbYK;
    QCheckBox* ChkShowYKKC;
    TDBGridEh* DBGridEh1;
    TInputEditBDE* IEdtYPMC;
    Query* QuerySLMX;
    QFrame* Panel5;
    QLabel* LblTitle;
    QLabel* LblMessage;
    QToolButton* ImgClose;
    QToolButton* ImgNext;
    QToolButton* ImgNextDisable;

    // 0 browsing, 1 adding, 2 editing a loaded requisition.
    int Mode() const { return mode_; }
    QString LoadedNumber() const { return loadedNo_; }
    QString PendingPlan() const { return pendingPlan_; }
    qint64 StoreNo() const { return storeNo_; }

    // Enter in the number field: in mode 0 the typed requisition is loaded.
    void UMEdtSLDHKeyDown(int key, Qt::KeyboardModifiers shift);
    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnDeleteClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnSendClick();
    void TBtnSyncClick();
    // 提取: the plan dialog, then PickUpPlan with its choices.
    void TBtnTQClick();
    void PickUpPlan(qint64 store, const QString& category, const QString& pharmacologyClass, const QString& form);
    void TBtnPrintClick();
    // The lookup's chosen row into the current line.
    void TakeLookupDrug();
    // F5 on the current line.
    void SwitchLineUnit();
    // A new line at the end (warned past the line limit, added all the same).
    void AppendLine();
    // The store's batches of the current line's drug, a page of five at a time.
    void ShowStoreBatches();
    void GridEnter();
    // The lines as the grid holds them.
    QList<TRequisitionLine> Lines();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetEditMode(int mode);
    bool LoadHeader(const QString& number);
    void LoadLines(const QString& number);
    void LoadRequisition();
    void SendNumbers(const QStringList& numbers);
    void EditLine();
    void CalcLine();
    void SelectColumn(int column);
    int Limit() const;
    QString Site() const;
    QString NumberText() const;

    int mode_ = 0;
    QString loadedNo_;
    qint64 storeNo_ = 0;
    QString pendingPlan_;
    int batchPage_ = 1;
    QString headerStore_;
};
