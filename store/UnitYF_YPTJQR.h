#pragma once
// The pharmacy confirms its lines of price changes its entering department has confirmed: a batch box,
// the entering department and the effective time, the lines with their adjustment amounts. The actual
// stock of a line may be corrected only when the host's control rights show the hidden edit buttons.

#include "Database.h"
#include "uBaseDLLForm.h"

class QComboBox;
class QLabel;
class QToolButton;
class TDBGridEh;

class TfrmYF_YPTJQR : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPTJQR(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSave;
    QToolButton* TBtnCancel;
    QToolButton* TBtnConfirm;
    QToolButton* TBtnPrint;
    QToolButton* TBtnRefresh;
    QToolButton* TBtnHelp;
    QToolButton* TBtnExit;
    QComboBox* CmbTJPC;
    QLabel* StaticTextBM; // the entering department
    QLabel* StaticTextSJ; // the effective date and time
    QLabel* Label1; // "(&1)"
    TDBGridEh* DBGridEh1;
    Query* QueryTJMX;

    // 0 browsing, 2 editing the actual stock.
    int Mode() const { return mode_; }
    QString Batch() const { return batch_; }

    void TBtnRefreshClick();
    void TBtnConfirmClick();
    void TBtnPrintClick();
    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    // The box's batch: its department, effective time and lines.
    void ChooseBatch();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMode(int mode);
    bool LinesShown() const;

    int mode_ = 0;
    QString batch_;
    QString effective_;
};
