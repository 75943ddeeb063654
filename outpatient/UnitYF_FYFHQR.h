#pragma once
// The checker's sign-in: badge and password of the pharmacist who checks dispensed prescriptions, before
// the second-check list (mode 1) or before dispensing (mode 0).

#include "uBaseDLLForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmYF_FYFHQR : public TBaseDLLForm
{
    Q_OBJECT
    // 1 second check, 0 dispensing; the action sets it each time it opens the page.
    Q_PROPERTY(int CheckMode MEMBER CheckMode)
public:
    explicit TfrmYF_FYFHQR(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* edtUser;
    QLineEdit* edtPasswd;
    QPushButton* btnOK;
    QPushButton* btnExit;

    int CheckMode = 1;

    void btnOKClick();

protected:
    void FormShow() override;

private:
    // The staff number of the badge when the password is right; -1 after the box that says why not.
    qint64 SignIn(const QString& badge, const QString& password);
};
