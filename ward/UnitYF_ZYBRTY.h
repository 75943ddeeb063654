#pragma once
// The inpatient return request: the patient's dispensed slips of a date range that still hold quantity,
// the chosen slip's lines with the quantity to return typed on them, and the request made of them.

#include "Database.h"
#include "uWardRequestForm.h"

class QDateEdit;
class QLineEdit;
class QToolButton;
class TUserMaskEdit;

class TfrmYF_ZYBRTY : public TWardRequestForm
{
    Q_OBJECT
public:
    explicit TfrmYF_ZYBRTY(QWidget* parent = nullptr);

    QToolButton* TBtnCX;
    TUserMaskEdit* UMEdtZYH;
    QLineEdit* EdtXM;
    QDateEdit *StartDate, *EndDate;
    // QueryYPXX the slips, QueryPrint_KF the current slip's lines, of which only BCCXSL is written.

    // "查询(&R)".
    void QuerySlips();
    void LoadLines() override;
    // "开单(&B)".
    void MakeRequest();

protected:
    void FormShow() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

private:
    void FocusQuantity();
};
