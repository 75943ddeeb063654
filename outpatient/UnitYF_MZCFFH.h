#pragma once
// The second check: dispensed prescriptions of the pharmacy without a checker, confirmed one by one by the
// checker who signed in.

#include "uBaseDLLForm.h"

#include <functional>

class TDBNavigator;
class QDateEdit;
class QToolButton;
class Query;
class TDBGridEh;
class TDbGridEhFilter;
class TUserMaskEdit;

// The lines of one prescription as the walk-in and second-check windows show them: dose with its unit
// (DJL000), days (YYTS00), usage (YYFF00) and the rounded line amount (C_YPJE); lines brought by the
// patient are left out.
void OpenPrescriptionLines(Query* query, const QString& prescriptionNo);
// Runs the handler (guarded) on Enter in the edit; masked edits drop the Enter before it reaches the line
// edit, so returnPressed never comes from them.
void OnEnterKey(QWidget* edit, std::function<void()> handler);

class TfrmYF_MZCFFH : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZCFFH(QWidget* parent = nullptr);

    QToolButton* BtnConfirm;
    QToolButton* TBtnLocate;
    QToolButton* BtnRefresh;
    QToolButton* TBtnExit;
    TDBNavigator* DBNavigator1;
    QDateEdit* StartDate;
    QDateEdit* EndDate;
    TUserMaskEdit* UEdtCFH;
    Query* QueryMZCF;
    Query* QueryCFMX;
    TDBGridEh* DBGridEh2;
    TDBGridEh* DBGridEh1;
    TDbGridEhFilter* DbGridEhFilter1;

    // The checker's staff number, given by the sign-in after the window is shown.
    void SetChecker(const QString& staffNo) { CheckerNo = staffNo; }
    QString Checker() const { return CheckerNo; }

    void BtnRefreshClick();
    void BtnConfirmClick();
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void FormActivate() override;

private:
    void OpenLines();
    QString CheckerNo;
};
