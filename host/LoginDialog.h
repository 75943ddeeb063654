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

private:
    QComboBox* cbOperator;
    QComboBox* cbDept;
    QLineEdit* edtPassword;
};

// The database password, asked when the server wants one that the libpq password file does not give;
// nullopt when cancelled.
std::optional<QString> AskDatabasePassword();
