/*
 * Builds the scan visit-type dialog in code and ties each button to an action whose handler does
 * the work. The radio buttons' actions set Code at the click, the other two close the dialog with
 * a modal result. Since Cancel leaves Code as it is, the result has to be checked before Code is
 * used.
 */
#include "uVirtualCardManager.h"

#include "Actions.h"
#include "FormWidgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmCommonSMJZLXXZ::TfrmCommonSMJZLXXZ(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"frmCommonSMJZLXXZ"_s);
    setWindowTitle(u"扫码就诊类型选择"_s);
    ACT_XZDZJKK = new TAction(u"ACT_XZDZJKK"_s, u"医保电子凭证或电子健康卡"_s, QString(), this);
    ACT_FACE = new TAction(u"ACT_FACE"_s, u"刷脸就诊（人脸识别）"_s, QString(), this);
    ACT_OK = new TAction(u"ACT_OK"_s, u"确定"_s, QString(), this);
    ACT_CANCEL = new TAction(u"ACT_CANCEL"_s, u"取消"_s, QString(), this);

    rbXZDZJKK = Named<QRadioButton>(u"rbXZDZJKK"_s, ACT_XZDZJKK->Caption(), this);
    rbFACE = Named<QRadioButton>(u"rbFACE"_s, ACT_FACE->Caption(), this);
    btnOK = Named<QPushButton>(u"btnOK"_s, ACT_OK->Caption(), this);
    btnCancel = Named<QPushButton>(u"btnCancel"_s, ACT_CANCEL->Caption(), this);

    // Code is also empty at the start, so OK without a choice gives the same answer as this one.
    ACT_XZDZJKK->OnExecute = [this](TAction&) { Code.clear(); };
    ACT_FACE->OnExecute = [this](TAction&) { Code = u"03"_s; };
    ACT_OK->OnExecute = [this](TAction&) { SetModalResult(ModalResult::Ok); };
    ACT_CANCEL->OnExecute = [this](TAction&) { SetModalResult(ModalResult::Cancel); };
    // clicked, unlike toggled, is not emitted when the button is checked from code with
    // setChecked.
    connect(rbXZDZJKK, &QRadioButton::clicked, ACT_XZDZJKK, &TAction::Execute);
    connect(rbFACE, &QRadioButton::clicked, ACT_FACE, &TAction::Execute);
    connect(btnOK, &QPushButton::clicked, ACT_OK, &TAction::Execute);
    connect(btnCancel, &QPushButton::clicked, ACT_CANCEL, &TAction::Execute);

    auto* layout = new QVBoxLayout(this);
    // Sharing one parent makes the two radio buttons exclude each other.
    layout->addWidget(rbXZDZJKK);
    layout->addWidget(rbFACE);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
}
