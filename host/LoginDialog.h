#pragma once
// The host's login until the module's own login routine stands: a demo operator and a department are
// chosen from the database.

#include "HostLogin.h"
#include "ModalDialog.h"

#include <optional>

class QComboBox;

class LoginDialog : public TModalDialog
{
    Q_OBJECT
public:
    LoginDialog(const QList<StaffChoice>& staff, const QList<DeptChoice>& depts, const QString& operatorNo,
        const QString& deptNo);
    QString OperatorNo() const;
    QString DeptNo() const;

private:
    QComboBox* cbOperator;
    QComboBox* cbDept;
};

// The database password, asked when the server wants one that the libpq password file does not give;
// nullopt when cancelled.
std::optional<QString> AskDatabasePassword();
