#pragma once
// The inpatient return request: the patient's dispensed slips of a date range that still hold quantity,
// the chosen slip's lines with the quantity to return typed on them, and the request made of them.

#include "Database.h"
#include "uBaseDLLForm.h"

class QDateEdit;
class QLineEdit;
class QMenu;
class QToolButton;
class TDBGridEh;
class TDBNavigator;
class TUserMaskEdit;

class TfrmYF_ZYBRTY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_ZYBRTY(QWidget* parent = nullptr);

    QToolButton *TBtnCX, *BtnRefresh, *btnFilter, *TBtnExit;
    QMenu* pmFilter;
    TDBNavigator* DBNav;
    TUserMaskEdit* UMEdtZYH;
    QLineEdit* EdtXM;
    QDateEdit *StartDate, *EndDate;
    Query* QueryYPXX; // the slips
    Query* QueryPrint_KF; // the current slip's lines; only BCCXSL is written
    UpdateSQL updKF;
    TDBGridEh* DBGridEh1;
    TDBGridEh* DBGridEh2;

    // "查询(&R)".
    void QuerySlips();
    void LoadLines();
    // "开单(&B)".
    void MakeRequest();
    TDBGridEh* FilterGrid() const { return lastGrid_ ? lastGrid_ : DBGridEh1; }

protected:
    void FormShow() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusQuantity();
    TDBGridEh* lastGrid_ = nullptr;
};
