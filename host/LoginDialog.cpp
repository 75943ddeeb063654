/*
 * Asks for operator, department and password, and separately for the database password. AskAndHold
 * shows the login dialog and waits in an event loop of its own; on OK it returns with the dialog
 * still on the screen, so the caller can check the password and either ask again or take the
 * dialog down. While that loop runs, done only notes the answer and ends the loop; at other times
 * it closes the dialog in the usual way. The getters read the controls directly and so follow what
 * is chosen at the time.
 */
#include "LoginDialog.h"

#include "HostWindow.h"
#include "KeyboardHandOver.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

LoginDialog::LoginDialog(
    const QList<StaffChoice>& staff, const QList<DeptChoice>& depts, const QString& operatorNo, const QString& deptNo)
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QStringLiteral("登录"));
    auto* layout = new QFormLayout(this);
    cbOperator = new QComboBox(this);
    cbOperator->setObjectName(QStringLiteral("cbOperator"));
    for (const StaffChoice& s : staff) {
        cbOperator->addItem(QStringLiteral("%1  %2").arg(s.badge, s.name), s.no);
        // Each item carries two values: the staff number under the default role, read by
        // OperatorNo, and the badge one role further, read by Badge.
        cbOperator->setItemData(cbOperator->count() - 1, s.badge, Qt::UserRole + 1);
    }
    cbDept = new QComboBox(this);
    cbDept->setObjectName(QStringLiteral("cbDept"));
    for (const DeptChoice& d : depts)
        cbDept->addItem(QStringLiteral("%1  %2").arg(d.no, d.name), d.no);
    // When the number is not in the list, findData gives -1 and the box keeps its current item.
    if (int i = cbOperator->findData(operatorNo); i >= 0)
        cbOperator->setCurrentIndex(i);
    if (int i = cbDept->findData(deptNo); i >= 0)
        cbDept->setCurrentIndex(i);
    layout->addRow(QStringLiteral("操作员"), cbOperator);
    layout->addRow(QStringLiteral("部门"), cbDept);
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtLoginPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("密码"), edtPassword);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定(&Q)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancel"));
    // Both buttons go through SetModalResult, so the answer is a ModalResult and not one of
    // QDialog's own codes.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { SetModalResult(ModalResult::Ok); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { SetModalResult(ModalResult::Cancel); });
    layout->addRow(buttons);
    edtPassword->setFocus();
}

int LoginDialog::AskAndHold()
{
    // Starts as a cancel, so that a loop ended by something other than done does not count as OK.
    answer_ = ModalResult::Cancel;
    setResult(ModalResult::None);
    // Cleared for each round, since an earlier OK left it set.
    setProperty(kKeysForTheNextWindow, false);
    // Nothing else is up yet: as no modal window it blocks nothing, and the main window can take the keyboard.
    setWindowModality(Qt::NonModal);
    CentreOnHostMainWindow(this);
    show();
    QEventLoop asking;
    // Set while the loop runs, as this is how done tells a held dialog from an ordinary one. The
    // loop is a local object, so the pointer must be cleared once exec returns.
    asking_ = &asking;
    asking.exec(QEventLoop::DialogExec);
    asking_ = nullptr;
    // Anything but OK closes the dialog here. The base class is called directly because the
    // override had only noted the answer.
    if (answer_ != ModalResult::Ok)
        TModalDialog::done(answer_);
    return answer_;
}

void LoginDialog::AskPasswordAgain()
{
    // The rejected password's Enter had handed the keys on; they belong to this dialog again.
    // Operator and department stay as chosen.
    setProperty(kKeysForTheNextWindow, false);
    edtPassword->clear();
    edtPassword->setFocus(Qt::OtherFocusReason);
}

void LoginDialog::done(int result)
{
    // Without a waiting loop there is nothing to hold the dialog for, and the base class finishes
    // it.
    if (!asking_) {
        TModalDialog::done(result);
        return;
    }
    answer_ = result;
    setResult(result);
    // What he types on from here is for the main window, the keys read with this Enter too.
    if (result == ModalResult::Ok)
        setProperty(kKeysForTheNextWindow, true);
    // This ends the loop but does not hide the dialog; AskAndHold decides that from answer_.
    asking_->quit();
}

QString LoginDialog::Badge() const
{
    return cbOperator->currentData(Qt::UserRole + 1).toString();
}

QString LoginDialog::Password() const
{
    return edtPassword->text();
}

QString LoginDialog::OperatorNo() const
{
    return cbOperator->currentData().toString();
}

QString LoginDialog::DeptNo() const
{
    return cbDept->currentData().toString();
}

std::optional<QString> AskDatabasePassword()
{
    TModalDialog dialog;
    dialog.setObjectName(QStringLiteral("PasswordDialog"));
    dialog.setWindowTitle(QStringLiteral("登录数据库"));
    auto* layout = new QFormLayout(&dialog);
    auto* password = new QLineEdit(&dialog);
    password->setObjectName(QStringLiteral("edtPassword"));
    password->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("数据库密码"), password);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("确定(&Q)"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] { dialog.SetModalResult(ModalResult::Ok); });
    QObject::connect(
        buttons, &QDialogButtonBox::rejected, &dialog, [&] { dialog.SetModalResult(ModalResult::Cancel); });
    layout->addRow(buttons);
    password->setFocus();
    // Cancelling gives nullopt, whereas OK on an empty field gives an empty string, so a caller
    // can tell the two apart. The text is copied out before the dialog and its children are
    // destroyed.
    if (dialog.ShowModal() != ModalResult::Ok)
        return std::nullopt;
    return password->text();
}
