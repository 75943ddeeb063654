/*
 * Builds the dialog's widgets and layouts in the constructor and turns Enter into an OK result in
 * the key handler. The ward list and the reading of the choice are left to the caller, through the
 * public widget pointers.
 */
#include "UnitYF_XZBQ.h"

#include "ExpandComboBox.h"
#include "FormWidgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmYF_XZBQ::TfrmYF_XZBQ(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"frmYF_XZBQ"_s);
    setWindowTitle(u"选择病区"_s);
    GroupBox1 = Named<QGroupBox>(u"GroupBox1"_s, this);
    Label1 = Named<QLabel>(u"Label1"_s, u"发药病区"_s, GroupBox1);
    ECmb_FYBQ = new TExpandComboBox(GroupBox1, u"ECmb_FYBQ"_s);
    ECmb_FYBQ->setEditable(false);
    RadioButQB = Named<QRadioButton>(u"RadioButQB"_s, u"全部"_s, GroupBox1);
    // The three radio buttons share GroupBox1 as parent, so Qt keeps them exclusive; checking one
    // here means a kind is set from the start.
    RadioButQB->setChecked(true);
    RadioButCZ = Named<QRadioButton>(u"RadioButCZ"_s, u"长嘱"_s, GroupBox1);
    RadioButLZ = Named<QRadioButton>(u"RadioButLZ"_s, u"临嘱"_s, GroupBox1);
    BtnConfirm = Named<QPushButton>(u"BtnConfirm"_s, u"确定(&Q)"_s, this);
    BtnConfirm->setDefault(true);
    BtnCancel = Named<QPushButton>(u"BtnCancel"_s, u"取消(&C)"_s, this);

    auto* ward = new QHBoxLayout;
    ward->addWidget(Label1);
    ward->addWidget(ECmb_FYBQ, 1);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(RadioButQB);
    kinds->addWidget(RadioButCZ);
    kinds->addWidget(RadioButLZ);
    auto* group = new QVBoxLayout(GroupBox1);
    group->addLayout(ward);
    group->addLayout(kinds);
    auto* buttons = new QHBoxLayout;
    AddOkCancel(buttons, BtnConfirm, BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
}

bool TfrmYF_XZBQ::FormKeyDown(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Ctrl or Alt with Enter, and Enter on Cancel, go to the base class; Shift+Enter still
    // accepts.
    if (!enter || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || focusWidget() == BtnCancel)
        return TModalDialog::FormKeyDown(event);
    // The combo is not consulted, so Ok does not tell whether a ward is selected.
    SetModalResult(ModalResult::Ok);
    return true;
}
