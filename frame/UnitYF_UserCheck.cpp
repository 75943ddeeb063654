/*
 * Checks who a second person is and what rights they hold, then hands the staff number and name to
 * the caller. Typed input goes from AskIdentity through the prompter to Execute and comes back as
 * a Typed, which the queries and SignIn use. The two staff checks read a card instead when
 * LoginType is "IC", and then no password is asked. Rights are looked up before the password is
 * tried, and the output arguments are written only once every check has passed. Database errors
 * are not caught here and reach the caller.
 */
#include "UnitYF_UserCheck.h"

#include "Database.h"
#include "FormWidgets.h"
#include "uDLLDM.h"
#include "uDialogPrompter.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uModuleHooks.h"
#include "uOperatorLogin.h"
#include "uTextRules.h"
#include "ufrmMessage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmYF_UserCheck::TfrmYF_UserCheck(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"frmYF_UserCheck"_s);
    setWindowTitle(u"身份验证"_s);
    GroupBox1 = Named<QGroupBox>(u"GroupBox1"_s, this);
    LbUser = Named<QLabel>(u"LbUser"_s, u"领药人"_s, GroupBox1);
    Label3 = Named<QLabel>(u"Label3"_s, u"口  令"_s, GroupBox1);
    EdtUser = Named<QLineEdit>(u"EdtUser"_s, GroupBox1);
    EdtUser->setFixedWidth(130);
    EdtPasswd = Named<QLineEdit>(u"EdtPasswd"_s, GroupBox1);
    EdtPasswd->setEchoMode(QLineEdit::Password);
    EdtPasswd->setFixedWidth(130);
    BtnConfirm = Named<QPushButton>(u"BtnConfirm"_s, u"确定(&Q)"_s, this);
    BtnConfirm->setFixedSize(76, 25);
    BtnCancel = Named<QPushButton>(u"BtnCancel"_s, u"取消(&C)"_s, this);
    BtnCancel->setFixedSize(76, 25);

    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(LbUser, 0, 0);
    grid->addWidget(EdtUser, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(EdtPasswd, 1, 1);
    auto* buttons = new QHBoxLayout;
    AddOkCancel(buttons, BtnConfirm, BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
}

// Both fields are emptied at each showing, so no badge or password is left from an earlier one,
// and typing starts at the badge.
void TfrmYF_UserCheck::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    EdtUser->clear();
    EdtPasswd->clear();
    EdtUser->setFocus();
}

// Enter, on the main keys or the keypad, goes from the badge to the password and from there
// presses the confirm button. True means the key is used up; with the focus elsewhere the base
// class decides.
bool TfrmYF_UserCheck::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == EdtUser) {
            EdtPasswd->setFocus();
            return true;
        }
        if (focusWidget() == EdtPasswd) {
            BtnConfirm->click();
            return true;
        }
    }
    return TModalDialog::FormKeyDown(event);
}

// The dialog lives on the stack, so its texts are copied into the reply before it goes. They are
// returned as typed; AskIdentity does the trimming. The request's button set is not read, because
// the window has its own fixed pair.
PromptReply TfrmYF_UserCheck::Execute(const PromptRequest& request)
{
    TfrmYF_UserCheck dialog;
    dialog.setWindowTitle(request.caption);
    dialog.LbUser->setText(request.text);
    // Confirmed only by its confirm button: every other way of closing answers Cancel.
    if (dialog.ShowModal() != ModalResult::Ok)
        return {PromptButton::Cancel, {}, -1, {}};
    return {PromptButton::Ok, dialog.EdtUser->text(), -1, dialog.EdtPasswd->text()};
}

namespace {

// The bool exists so that the registration runs during static initialisation, before the first
// identity prompt. The order between source files is not fixed at that stage, so SetWindow must
// not rely on another file's initialised statics.
const bool identityWindowSet = [] {
    DialogPrompter::SetWindow(PromptKind::IdentityCheck, &TfrmYF_UserCheck::Execute);
    return true;
}();

struct Typed
{
    QString badge;
    QString password;
};

// The dialog step: false when it was not confirmed.
bool AskIdentity(const QString& caption, const QString& roleLabel, Typed& typed)
{
    PromptRequest request;
    request.kind = PromptKind::IdentityCheck;
    request.caption = caption;
    request.text = roleLabel;
    request.buttons = int(PromptButton::Ok) | int(PromptButton::Cancel);
    const PromptReply reply = Prompt().Ask(request);
    if (reply.button != PromptButton::Ok)
        return false;
    // The queries compare with UPPER(XKH000), so the badge must be in capitals: " ab12 " becomes
    // "AB12". The password keeps its case and loses only its outer blanks.
    typed.badge = UpperCaseAscii(reply.text.trimmed());
    typed.password = reply.secret.trimmed();
    return true;
}

// Answers false so that a check can end with "return Refuse()". The one text does not tell whether
// the department, the badge or the right was at fault.
bool Refuse()
{
    ShowWarning(u"对不起，您的权限不够!"_s);
    return false;
}

// The sign-in: LoginOperator must answer the staff number of the row found.
bool SignIn(const Typed& typed, qint64 staffNo)
{
    Query q(Sql(), HisDatabase());
    // Comparing numbers ties the password to the person whose rights were just checked: a valid
    // sign-in that answers another staff number is refused too.
    if (LoginOperator(&q, CurSystemCode, typed.badge, {}, typed.password) != staffNo) {
        ShowWarning(u"密码不对!"_s);
        return false;
    }
    return true;
}

// Department numbers of the list as one bound text: nothing but digits and commas reaches the statement.
bool DeptListParam(const QString& deptList, QString& param)
{
    QStringList numbers;
    // split keeps empty parts, so "3,,5" puts an empty text to the number test as well instead of
    // skipping it.
    for (const QString& part : deptList.split(u',')) {
        qint64 no = 0;
        if (!TryTextToInt64(part.trimmed(), no))
            return false;
        // Written anew from the number, so " 12, 7" gives "12,7". The card check relies on this
        // form when it looks for a department among the items.
        numbers << QString::number(no);
    }
    param = numbers.join(u',');
    return true;
}

// Each key of the map must name a placeholder of the statement. The query comes back already open
// and belongs to the caller, who must keep it while reading fields.
std::unique_ptr<Query> Open(const Sql& sql, const QVariantMap& params)
{
    auto q = std::make_unique<Query>(sql, HisDatabase());
    for (auto it = params.begin(); it != params.end(); ++it)
        q->ParamByName(it.key()).SetValue(it.value());
    q->Open();
    return q;
}

} // namespace

bool VerifyStaffIdentity(
    const QString& caption, const QString& roleLabel, const QString& deptList, int& staffNo, QString& name)
{
    // Only a lone "0" means any department; in "0,5" the zero is an ordinary list item.
    const bool anyDept = deptList.trimmed() == u"0"_s;
    QString depts;
    // A bad list is noted here and refused after the dialog or card step, so cancelling the dialog
    // ends without a refusal message.
    const bool deptsValid = DeptListParam(deptList, depts);
    // "1" takes the departments from the rights view; any other value goes by the person's own
    // department in the staff table.
    const bool byRights = GetSysParam(u"YF_SFYZQXSZFS"_s, u"0"_s) == u"1"_s;
    const bool icLogin = LoginType == u"IC"_s;

    if (!icLogin) {
        Typed typed;
        if (!AskIdentity(caption, roleLabel, typed))
            return false;
        if (!deptsValid)
            return Refuse();
        std::unique_ptr<Query> q;
        if (byRights) {
            // The list travels as one bound text whatever its length: "12,7" becomes the array
            // {12,7}, and a row matches on either number. Someone with rights in both gives two
            // rows, of which the first is read.
            q = Open(u"Select a.YGBH00,a.BMBH00,a.XKH000,b.ZWXM00 from VW_XT_YHBMQX a,BM_YGBM00 b where "
                     "  UPPER(a.XKH000)=:XKH000 and a.BMBH00 = any(string_to_array(:DEPTS, ',')::numeric[])"
                     " and a.YGBH00=b.YGBH00 "_sql,
                {{u"XKH000"_s, typed.badge}, {u"DEPTS"_s, depts}});
        } else {
            // The department condition and its DEPTS value are added or left out together; the two
            // choices on anyDept must stay in step. Rows whose CZBZ00 is '2' drop out, and by
            // SQL's rules so do those where it is null.
            q = Open(u"Select YGBH00,ZWXM00 from BM_YGBM00 where UPPER(XKH000)=:XKH000 and CZBZ00<>'2'"_sql
                    + (anyDept ? Sql() : u" and BMBH00 = any(string_to_array(:DEPTS, ',')::numeric[])"_sql),
                anyDept ? QVariantMap {{u"XKH000"_s, typed.badge}}
                        : QVariantMap {{u"XKH000"_s, typed.badge}, {u"DEPTS"_s, depts}});
        }
        if (q->IsEmpty())
            return Refuse();
        const qint64 found = q->FieldByName(u"YGBH00"_s).AsInteger();
        const QString foundName = q->FieldByName(u"ZWXM00"_s).AsString();
        // Someone without the right is turned away above, before LoginOperator runs.
        if (!SignIn(typed, found))
            return false;
        // Narrowed to int after SignIn has compared the full 64-bit number.
        staffNo = int(found);
        name = foundName;
        return true;
    }

    // The card supplies the staff number, so neither the dialog nor SignIn takes part from here
    // on.
    int cardStaff = 0;
    if (!ReadStaffCard(cardStaff))
        return false;
    if (!deptsValid)
        return Refuse();
    if (byRights) {
        auto rights = Open(u"Select BMBH00,YGBH00 from VW_XT_YHBMQX where "
                           "  YGBH00=:YGBH00 and BMBH00 = any(string_to_array(:DEPTS, ',')::numeric[])"_sql,
            {{u"YGBH00"_s, cardStaff}, {u"DEPTS"_s, depts}});
        if (rights->IsEmpty())
            return Refuse();
    }
    // Needed even after the rights query, which tests no CZBZ00 and yields no name. The department
    // is matched below as a whole list item: with "12,7" department 7 passes and 2 does not.
    auto staff = Open(
        u"SELECT BMBH00,ZWXM00 FROM BM_YGBM00 WHERE CZBZ00<>'2' AND YGBH00=:YGBH00"_sql, {{u"YGBH00"_s, cardStaff}});
    if (staff->IsEmpty())
        return Refuse();
    // Without the rights view the person's own department must be one of the list ("0": any).
    if (!byRights && !anyDept
        && !depts.split(u',').contains(QString::number(staff->FieldByName(u"BMBH00"_s).AsInteger())))
        return Refuse();
    staffNo = cardStaff;
    name = staff->FieldByName(u"ZWXM00"_s).AsString();
    return true;
}

// Unlike VerifyStaffIdentity, this takes one department number, gives "0" no special meaning and
// uses the rights view whatever the site parameter says.
bool VerifyStaffByDeptRight(
    const QString& caption, const QString& roleLabel, const QString& deptNo, int& staffNo, QString& name)
{
    qint64 dept = 0;
    const bool deptValid = TryTextToInt64(deptNo.trimmed(), dept);
    if (LoginType != u"IC"_s) {
        Typed typed;
        if (!AskIdentity(caption, roleLabel, typed))
            return false;
        if (!deptValid)
            return Refuse();
        auto rights = Open(u"Select BMBH00,XKH000 from VW_XT_YHBMQX where "
                           "  UPPER(XKH000)=:XKH000 and BMBH00=:BMBH00"_sql,
            {{u"XKH000"_s, typed.badge}, {u"BMBH00"_s, dept}});
        if (rights->IsEmpty())
            return Refuse();
        // The rights row has no name and no CZBZ00 test, so the staff row is fetched separately by
        // the same badge.
        auto staff = Open(u"Select YGBH00,ZWXM00 from BM_YGBM00 where UPPER(XKH000)=:XKH000 and CZBZ00<>'2'"_sql,
            {{u"XKH000"_s, typed.badge}});
        // A badge that has the right but no usable staff row gets the password text, not the
        // refusal about rights.
        if (staff->IsEmpty()) {
            ShowWarning(u"密码不对!"_s);
            return false;
        }
        const qint64 found = staff->FieldByName(u"YGBH00"_s).AsInteger();
        if (!SignIn(typed, found))
            return false;
        staffNo = int(found);
        name = staff->FieldByName(u"ZWXM00"_s).AsString();
        return true;
    }
    int cardStaff = 0;
    if (!ReadStaffCard(cardStaff))
        return false;
    if (!deptValid)
        return Refuse();
    // The same right as in the typed branch, looked up by the card's staff number instead of the
    // badge.
    auto rights = Open(u"Select BMBH00,YGBH00 from VW_XT_YHBMQX where   YGBH00=:YGBH00 and BMBH00=:BMBH00"_sql,
        {{u"YGBH00"_s, cardStaff}, {u"BMBH00"_s, dept}});
    if (rights->IsEmpty())
        return Refuse();
    auto staff = Open(
        u"SELECT BMBH00,ZWXM00 FROM BM_YGBM00 WHERE CZBZ00<>'2' AND YGBH00=:YGBH00"_sql, {{u"YGBH00"_s, cardStaff}});
    if (staff->IsEmpty())
        return Refuse();
    staffNo = cardStaff;
    name = staff->FieldByName(u"ZWXM00"_s).AsString();
    return true;
}

// Asks through the dialog even when LoginType is "IC", and tells the caller only yes or no, not
// who signed in.
bool VerifySystemRight(const QString& caption, const QString& roleLabel, const QString& /*reserved*/)
{
    Typed typed;
    if (!AskIdentity(caption, roleLabel, typed))
        return false;
    // The site's administrator login holds the right without a user group; its use is logged.
    const QString admin = GetSysParam(u"AdminLoginName"_s).trimmed();
    // An empty parameter means there is no such login; without the first test an empty badge would
    // equal it.
    const bool isAdmin = !admin.isEmpty() && SameTextAscii(typed.badge, admin);
    if (isAdmin) {
        WriteLog(u"系统管理员"_s + admin + u"通过权限验证"_s);
    } else {
        // Read from the inside out: the badge gives the staff number, that gives the person's
        // groups, and one of those groups must hold the current system's code.
        auto right = Open(u" Select XTDM00 from XT_ZBQX00 where XTDM00=:XTDM00 and ZBDM00 in ("
                          " Select ZBDM00 from VW_XT_YHZB00 where YGBH00 in (select YGBH00 "
                          " from BM_YGBM00 where Upper(XKH000)=:XKH000))"_sql,
            {{u"XTDM00"_s, CurSystemCode}, {u"XKH000"_s, typed.badge}});
        if (right->IsEmpty())
            return Refuse();
    }
    // Both branches come through here: the administrator login skips the group right, not the
    // password.
    auto staff = Open(u"Select YGBH00,ZWXM00 from BM_YGBM00 where UPPER(XKH000)=:XKH000 and CZBZ00<>'2'"_sql,
        {{u"XKH000"_s, typed.badge}});
    // With no staff row the expected number is 0, and LoginOperator must answer just that for
    // SignIn to pass.
    const qint64 found = staff->IsEmpty() ? 0 : staff->FieldByName(u"YGBH00"_s).AsInteger();
    return SignIn(typed, found);
}
