#pragma once
// The identity check of a second person: the badge-and-password dialog, and the routines that drive it
// or the staff card and check the person's rights on the department or the system.

#include "ModalDialog.h"
#include "Prompt.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmYF_UserCheck : public TModalDialog
{
    Q_OBJECT
public:
    explicit TfrmYF_UserCheck(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* LbUser;
    QLabel* Label3;
    QLineEdit* EdtUser;
    QLineEdit* EdtPasswd;
    QPushButton* BtnConfirm;
    QPushButton* BtnCancel;

    // The identity window of the dialog prompter: caption and role from the request; Ok with the badge
    // as text and the password as secret when confirmed.
    static PromptReply Execute(const PromptRequest& request);

protected:
    void showEvent(QShowEvent* event) override;
    bool FormKeyDown(QKeyEvent* event) override;
};

// Caption "身份验证" and a role ("发药人", "领药人", "复核人" ...); DeptList one department number, a comma
// list, or "0" for any. On true StaffNo and Name are the person's.
bool VerifyStaffIdentity(
    const QString& caption, const QString& roleLabel, const QString& deptList, int& staffNo, QString& name);
bool VerifyStaffByDeptRight(
    const QString& caption, const QString& roleLabel, const QString& deptNo, int& staffNo, QString& name);
// The person signed in holds rights in the current system; the third argument is not used.
bool VerifySystemRight(const QString& caption, const QString& roleLabel, const QString& reserved);
