#pragma once
// Receipt of the drug store's deliveries: the pharmacy's issued requisitions ("1") of a period with the
// issued lines and store batches; Confirm books one as a pharmacy stock-in. A materials department may
// correct the delivered batches' data first.

#include "uBaseDLLForm.h"

class QAction;
class QDateEdit;
class QLabel;
class QSplitter;
class QToolButton;
class Query;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TInputEditBDE;

class TfrmYF_SLRKQR : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_SLRKQR(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnConfirm;
    QToolButton* TBtnLocate;
    QToolButton* BtnRefresh;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSave;
    QToolButton* TBtnCancel;
    QToolButton* btnFilter;
    QAction* Z1;
    QToolButton* BtnSelect;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    QLabel* LblDate;
    QLabel* LblLines;
    QDateEdit* DTPStart;
    QDateEdit* DTPEnd;
    QSplitter* Splitter1;
    TDBGridEh* DBGridEhSLDH;
    TDBGridEh* DBGridEh1;
    TInputEditBDE* IebdeSCCJ;
    Query* QuerySLDH;
    Query* QuerySLMX;
    TDbGridEhFilter* DbGridEhFilter1;
    TDBgridEhAgent* DBgridEhAgent1;

    int Mode() const { return mode_; }

    void BtnRefreshClick();
    void TBtnConfirmClick();
    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    // The maker lookup's chosen row into the current line.
    void TakeMaker();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    void SetMode(int mode);
    void OpenLines();
    void Locate(const QString& number);
    QString CurrentNumber() const;

    int mode_ = 0;
    QString savedNo_;
};
