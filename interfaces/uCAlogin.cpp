/*
 * Takes a user from the staff view, or one preset by badge code, and passes that code with a typed
 * PIN or a QR request to the doctor-certificate login. The code is kept in userCode_, which a
 * preset or the choice of a row sets and both login buttons read. The login's outcome does not
 * come back through the dialog's own result.
 */
#include "uCAlogin.h"

#include "FormWidgets.h"
#include "uDLLDM.h"
#include "uWZTJK.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TfrmCAlogin::TfrmCAlogin(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"frmCAlogin"_s);
    setWindowTitle(u"网证通CA登录"_s);
    IEdt_SHR = Named<QComboBox>(u"IEdt_SHR"_s, this);
    IEdt_SHR->setEditable(true);
    edt1 = Named<QLineEdit>(u"edt1"_s, this);
    edt1->setEchoMode(QLineEdit::Password);
    cxbtnOK = Named<QPushButton>(u"cxbtnOK"_s, u"确定(&Q)"_s, this);
    btn_Cancel = Named<QPushButton>(u"btn_Cancel"_s, u"取消(&C)"_s, this);
    btn_EWM = Named<QPushButton>(u"btn_EWM"_s, u"二维码(&E)"_s, this);
    // An auto-default button is pressed by Enter typed elsewhere in a dialog. With this off, Enter
    // in the PIN field starts no login and cancels nothing.
    for (QPushButton* button : {cxbtnOK, btn_Cancel, btn_EWM})
        button->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(u"CA用户："_s, IEdt_SHR);
    form->addRow(u"CA密码：  "_s, edt1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_EWM);
    buttons->addStretch();
    buttons->addWidget(cxbtnOK);
    buttons->addWidget(btn_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(cxbtnOK, &QPushButton::clicked, this, &TfrmCAlogin::cxbtnOKClick);
    connect(btn_Cancel, &QPushButton::clicked, this, &TfrmCAlogin::btn_CancelClick);
    connect(btn_EWM, &QPushButton::clicked, this, &TfrmCAlogin::btn_EWMClick);
    // activated fires for the user's own choice and not for setCurrentIndex, so loading the list
    // and presetting a user neither move the focus nor touch userCode_.
    connect(IEdt_SHR, &QComboBox::activated, this, &TfrmCAlogin::IEdt_SHRExit);
    LoadUsers();
}

void TfrmCAlogin::LoadUsers()
{
    const auto users = OpenNewQuery(u"select ZWXM00, YGBH00, XKH000 from VW_YF_FHR000 order by XKH000"_sql);
    for (users->First(); !users->Eof(); users->Next())
        IEdt_SHR->addItem(users->FieldByName(u"ZWXM00"_s).AsString(), users->FieldByName(u"XKH000"_s).AsString());
    // Adding the first item to an empty box selects it. Without this reset a name would be shown
    // as chosen while userCode_ is still empty.
    IEdt_SHR->setCurrentIndex(-1);
}

void TfrmCAlogin::SetUserCode(const QString& code)
{
    // The code is kept even when the list does not hold it: findData then gives -1 and the box
    // shows no row, but the login still uses the code.
    userCode_ = code;
    const int index = IEdt_SHR->findData(code);
    IEdt_SHR->setCurrentIndex(index);
}

void TfrmCAlogin::IEdt_SHRExit()
{
    // The third value of the chosen row (the badge code) is the user code.
    if (IEdt_SHR->currentIndex() >= 0)
        userCode_ = IEdt_SHR->currentData().toString();
    edt1->setFocus();
}

void TfrmCAlogin::cxbtnOKClick()
{
    LoginDoctorCAWithPin(userCode_, edt1->text().trimmed());
    SetModalResult(ModalResult::Ok);
}

void TfrmCAlogin::btn_CancelClick()
{
    // Cancel also withdraws an earlier login, such as one by QR code from this same dialog, so the
    // caller finds neither the flag nor a token.
    DoctorCALoggedIn = u"0"_s;
    DoctorCAToken.clear();
    SetModalResult(ModalResult::Cancel);
}

void TfrmCAlogin::btn_EWMClick()
{
    LoginDoctorCAByQrCode(userCode_);
}
