#pragma once
// Clean-up of the pharmacy's expired outpatient prescriptions: the uncharged ones ('0' and '4', of every
// kind) of a date range, voided or deleted one at a time; a follow-up gives its source the drugs back.

#include "uBaseDLLForm.h"

class TDBNavigator;
class QAction;
class QDateEdit;
class QToolButton;
class Query;
class TDBGridEh;
class TDbGridEhFilter;

class TfrmYF_MZSXCFCL : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZSXCFCL(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnDelete;
    QToolButton* TBtnRevoke;
    QToolButton* TBtnLocate;
    QToolButton* BtnRefresh;
    QToolButton* btnFilter;
    QAction* Z1;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    TDBNavigator* DBNavigator1;
    QDateEdit* StartDate;
    QDateEdit* EndDate;
    TDBGridEh* DBGridEh2; // the prescriptions
    TDBGridEh* DBGridEh1; // the lines of the current prescription
    Query* QueryCF00;
    Query* QueryCFMX;
    TDbGridEhFilter* DbGridEhFilter1;

    void BtnRefreshClick();
    void TBtnRevokeClick();
    void TBtnDeleteClick();
    void TBtnPrintClick();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool event(QEvent* event) override;

private:
    void OpenLines();
    QString Current(const QString& field) const;
    bool ListEmpty() const;
};
