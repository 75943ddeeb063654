#pragma once
// The pharmacist's doctor-certificate login: a user picked from the staff with a badge, the PIN, or the
// QR code login. OK closes the dialog whatever the login answered: the caller reads DoctorCALoggedIn.

#include "ModalDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmCAlogin : public TModalDialog
{
    Q_OBJECT
public:
    explicit TfrmCAlogin(QWidget* parent = nullptr);

    // Presets the user (a badge code of VW_YF_FHR000).
    void SetUserCode(const QString& code);
    QString UserCode() const { return userCode_; }

    QComboBox* IEdt_SHR;
    QLineEdit* edt1;
    QPushButton* cxbtnOK;
    QPushButton* btn_Cancel;
    QPushButton* btn_EWM;

    void IEdt_SHRExit();
    void cxbtnOKClick();
    void btn_CancelClick();
    void btn_EWMClick();

private:
    void LoadUsers();
    QString userCode_;
};
