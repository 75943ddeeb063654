#include "UnitYF_XZBQ.h"

#include "ExpandComboBox.h"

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
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    Label1 = new QLabel(u"发药病区"_s, GroupBox1);
    Label1->setObjectName(u"Label1"_s);
    ECmb_FYBQ = new TExpandComboBox(GroupBox1, u"ECmb_FYBQ"_s);
    ECmb_FYBQ->setEditable(false);
    RadioButQB = new QRadioButton(u"全部"_s, GroupBox1);
    RadioButQB->setObjectName(u"RadioButQB"_s);
    RadioButQB->setChecked(true);
    RadioButCZ = new QRadioButton(u"长嘱"_s, GroupBox1);
    RadioButCZ->setObjectName(u"RadioButCZ"_s);
    RadioButLZ = new QRadioButton(u"临嘱"_s, GroupBox1);
    RadioButLZ->setObjectName(u"RadioButLZ"_s);
    BtnConfirm = new QPushButton(u"确定(&Q)"_s, this);
    BtnConfirm->setObjectName(u"BtnConfirm"_s);
    BtnConfirm->setDefault(true);
    BtnCancel = new QPushButton(u"取消(&C)"_s, this);
    BtnCancel->setObjectName(u"BtnCancel"_s);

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
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    connect(BtnConfirm, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::Ok); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::Cancel); });
}

bool TfrmYF_XZBQ::FormKeyDown(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || focusWidget() == BtnCancel)
        return TModalDialog::FormKeyDown(event);
    SetModalResult(ModalResult::Ok);
    return true;
}
