#pragma once
// The host's login: an operator (by badge) and a department chosen from the database, and the password.

#include "HostLogin.h"
#include "ModalDialog.h"

#include <optional>

class QComboBox;
class QLineEdit;

class LoginDialog : public TModalDialog
{
    Q_OBJECT
public:
    LoginDialog(const QList<StaffChoice>& staff, const QList<DeptChoice>& depts, const QString& operatorNo,
        const QString& deptNo);
    QString OperatorNo() const;
    QString DeptNo() const;
    QString Badge() const;
    QString Password() const;
    // Shown until OK or Cancel, as ShowModal; after OK the dialog stays on the screen with the keyboard while the
    // operator is signed in and the main window made: the keys typed on at once wait there for the main window
    // (PassKeyboardOn), and the dialog must live on until they are read.
    int AskAndHold();
    // After a refused password: the password emptied and its edit given the focus, for the next AskAndHold.
    void AskPasswordAgain();
    void done(int result) override;

private:
    class QEventLoop* asking_ = nullptr;
    int answer_ = 0;
    QComboBox* cbOperator;
    QComboBox* cbDept;
    QLineEdit* edtPassword;
};

// The database password, asked when the server wants one that the libpq password file does not give;
// nullopt when cancelled.
std::optional<QString> AskDatabasePassword();
