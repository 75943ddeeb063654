#include "UnitYF_XZGHKS.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmYF_XZGHKS::TfrmYF_XZGHKS(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"frmYF_XZGHKS"_s);
    setWindowTitle(u"选择挂号科室"_s);
    Label1 = new QLabel(u"姓名"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label2 = new QLabel(u"挂号号"_s, this);
    Label2->setObjectName(u"Label2"_s);
    Label3 = new QLabel(u"挂号科室"_s, this);
    Label3->setObjectName(u"Label3"_s);
    LBox = new QListWidget(this);
    LBox->setObjectName(u"LBox"_s);
    BtnConfirm = new QPushButton(u"确定(&Q)"_s, this);
    BtnConfirm->setObjectName(u"BtnConfirm"_s);
    BtnConfirm->setDefault(true);
    BtnCancel = new QPushButton(u"取消(&C)"_s, this);
    BtnCancel->setObjectName(u"BtnCancel"_s);

    auto* header = new QHBoxLayout;
    header->addWidget(Label1);
    header->addWidget(Label2);
    header->addWidget(Label3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(LBox, 1);
    layout->addLayout(buttons);

    connect(BtnConfirm, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::Ok); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::Cancel); });
    connect(LBox, &QListWidget::itemDoubleClicked, this, [this] { SetModalResult(ModalResult::Ok); });
}

QString TfrmYF_XZGHKS::RegistrationLine(const QString& name, const QString& number, const QString& department)
{
    const QString gap(5, u' ');
    return name.trimmed() + gap + number.trimmed() + gap + department.trimmed();
}

void TfrmYF_XZGHKS::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    LBox->setFocus();
    if (LBox->count() > 0)
        LBox->setCurrentRow(0);
}

bool TfrmYF_XZGHKS::FormKeyDown(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && QApplication::focusWidget() == LBox) {
        SetModalResult(ModalResult::Ok);
        return true;
    }
    return TModalDialog::FormKeyDown(event);
}
