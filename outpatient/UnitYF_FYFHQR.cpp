/*
 * Signs in the pharmacist who checks, then opens the page that CheckMode asks for. Enter leads
 * from badge to password to the OK button, whose click runs btnOKClick; that has SignIn turn badge
 * and password into a staff number and goes on only when it is not negative. Mode 1 hands the
 * number to the second-check list; any other mode first refuses the current operator, then keeps
 * the number in the shared DispensingCheckerNo and opens the dispensing page. CheckMode is read at
 * the click, so it must be set before OK is pressed.
 */
#include "UnitYF_FYFHQR.h"

#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "UnitYF_MZCFFH.h"
#include "UnitYF_MZCFFY.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uModuleGlobals.h"
#include "uOperatorLogin.h"
#include "ufrmMessage.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_FYFHQR = RegisterForm<TfrmYF_FYFHQR>();

// Both failures in SignIn show this one text; only the field that gets the focus differs.
const QString WrongSignIn = u"输入的用户名或口令不正确"_s;

// A window of its own opened from the page: in the middle of the window the page is in.
void CentreOn(QWidget* window, const QWidget* over)
{
    // window() climbs to the top-level window, so a page embedded in a larger window is centred
    // over the whole of it.
    const QWidget* host = over ? over->window() : nullptr;
    if (!host || host == window)
        return;
    const QRect area = host->frameGeometry();
    QSize size = window->frameGeometry().size();
    if (size.width() > area.width() || size.height() > area.height()) {
        // The window's frame, not only its inside, within the host's.
        const QSize chrome = (size - window->size()).expandedTo(QSize(16, 40));
        // With a host of 1000x700 and a border of 16x40, the inside is cut to at most 984x660,
        // which makes the frame 1000x700.
        window->resize(window->size().boundedTo(area.size() - chrome));
        size = window->frameGeometry().size();
    }
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

// Enter on a button of the page presses it, as it does in a dialog.
class EnterPresses : public QObject
{
public:
    using QObject::QObject;

protected:
    // Outside a dialog a push button does not react to Enter by itself. Returning true ends the
    // key here, so no parent handles it a second time; a disabled button lets it pass on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (auto* button = qobject_cast<QAbstractButton*>(watched); button && button->isEnabled()) {
                    button->click();
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TfrmYF_FYFHQR::TfrmYF_FYFHQR(QWidget* parent)
    : TBaseDLLForm(parent, u"系统友好登陆"_s, {360, 200})
{
    Label1 = Named<QLabel>(u"Label1"_s, u"请输入发药复核人姓名与口令"_s, pnlBaseFormContainer);
    edtUser = Named<QLineEdit>(u"edtUser"_s, pnlBaseFormContainer);
    edtPasswd = Named<QLineEdit>(u"edtPasswd"_s, pnlBaseFormContainer);
    edtPasswd->setEchoMode(QLineEdit::Password);
    btnOK = Named<QPushButton>(u"btnOK"_s, u"确定(&Y)"_s, pnlBaseFormContainer);
    btnExit = Named<QPushButton>(u"btnExit"_s, u"取消(&N)"_s, pnlBaseFormContainer);

    // The sign-in keeps its own size on a wide page.
    for (QLineEdit* edit : {edtUser, edtPasswd})
        edit->setFixedWidth(180);
    auto* enterPresses = new EnterPresses(this);
    for (QPushButton* button : {btnOK, btnExit})
        button->installEventFilter(enterPresses);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(u"用户名"_s, pnlBaseFormContainer), 0, 0);
    fields->addWidget(edtUser, 0, 1);
    fields->addWidget(new QLabel(u"口  令"_s, pnlBaseFormContainer), 1, 0);
    fields->addWidget(edtPasswd, 1, 1);
    fields->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(Label1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(edtUser, &QLineEdit::returnPressed, this, [this] { edtPasswd->setFocus(); });
    // Enter in the password only moves the focus; the sign-in starts with the next Enter, which
    // the filter turns into a click.
    connect(edtPasswd, &QLineEdit::returnPressed, this, [this] { btnOK->setFocus(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOKClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, [this] { CloseForm(); });
}

void TfrmYF_FYFHQR::FormShow()
{
    edtUser->setFocus();
}

// Folds every negative result of CheckCheckerPassword into -1, so the caller needs only one test.
// A result of -1 sends the user back to the badge, other negative ones to the password.
qint64 TfrmYF_FYFHQR::SignIn(const QString& badge, const QString& password)
{
    // Staff who left (CZBZ00 '2') check nothing any more.
    const int staffNo = CheckCheckerPassword(badge, password, LoginType == u"IC"_s);
    if (staffNo == -1) {
        ShowTip(WrongSignIn);
        edtUser->setFocus();
        edtUser->selectAll();
        return -1;
    }
    if (staffNo < 0) {
        ShowTip(WrongSignIn);
        edtPasswd->setFocus();
        return -1;
    }
    return staffNo;
}

void TfrmYF_FYFHQR::btnOKClick()
{
    const QString badge = edtUser->text().trimmed().toUpper();
    if (badge.isEmpty()) {
        ShowError(u"请输入用户名（胸卡号）！"_s);
        return;
    }
    const qint64 staffNo = SignIn(badge, edtPasswd->text().trimmed());
    if (staffNo < 0)
        return;
    // This page stays open behind the form opened next, so the password is emptied once it has
    // served.
    edtPasswd->clear();

    if (CheckMode == 1) {
        auto* form = CreateForm<TfrmYF_MZCFFH>();
        form->show();
        // Centred after show(), because the frame's real size is known only once the window is on
        // screen.
        CentreOn(form, this);
        form->SetChecker(QString::number(staffNo));
        return;
    }
    // A checker who dispenses himself checks nothing.
    if (staffNo == CurOperatorNo) {
        ShowError(u"复核人不能是发药人本人!"_s);
        edtUser->setFocus();
        edtUser->selectAll();
        return;
    }
    // Replaced only after the sign-in and the test against the operator have passed; a refused
    // attempt leaves the earlier number standing.
    DispensingCheckerNo = QString::number(staffNo);
    auto* form = CreateForm<TfrmYF_MZCFFY>();
    form->SetChecker(DispensingCheckerNo);
    form->show();
    CentreOn(form, this);
}
