/*
 * Asks for a reason and a remark, then has the prescriptions listed in the hidden EdtCFLSH sent
 * back through SendBackPrescriptions. Nothing here fills EdtCFLSH, so it must be set from outside
 * before OK; showing the dialog clears the reason and the remark but not that list. The result is
 * Ok after a successful outcome, while a declined question and a failure both close the dialog
 * with Cancel.
 */
#include "UnitYF_CFTHJM.h"

#include "Database.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "UserMessage.h"
#include "uDLLDM.h"
#include "uOutpatientDispensing.h"
#include "uPrescriptionWrites.h"
#include "ufrmMessage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrmYF_CFTHJM::TFrmYF_CFTHJM(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"FrmYF_CFTHJM"_s);
    setWindowTitle(u"处方退回"_s);
    resize(420, 160);

    EdtCFLSH = Named<QLineEdit>(u"EdtCFLSH"_s, this);
    EdtCFLSH->hide();
    EcbCFYHYY = new TExpandComboBox(this, u"EcbCFYHYY"_s);
    EcbCFYHYY->addItems({u"错误"_s, u"缺钱"_s, u"缺药"_s, u"其他"_s});
    // These codes pair with the texts by position, so both lists must keep the same order: the
    // third text, 缺药, gives "3".
    EcbCFYHYY->SetValues({u"1"_s, u"2"_s, u"3"_s, u"4"_s});
    EdtTHBZ = Named<QLineEdit>(u"EdtTHBZ"_s, this);
    btnOK = Named<QPushButton>(u"btnOK"_s, u"确定"_s, this);
    // In a Qt dialog, Enter in a field can press an auto-default button; with that off, Enter is
    // left to FormKeyDown.
    btnOK->setAutoDefault(false);
    btnClose = Named<QPushButton>(u"btnClose"_s, u"退出"_s, this);
    btnClose->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(u"退回原因"_s, this), 0, 0);
    fields->addWidget(EcbCFYHYY, 0, 1);
    fields->addWidget(new QLabel(u"退回备注"_s, this), 1, 0);
    fields->addWidget(EdtTHBZ, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EdtCFLSH);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setTabOrder(EcbCFYHYY, EdtTHBZ);
    setTabOrder(EdtTHBZ, btnOK);
    setTabOrder(btnOK, btnClose);

    connect(btnOK, &QPushButton::clicked, this, Guarded([this] { btnOKClick(); }));
    connect(btnClose, &QPushButton::clicked, this, Guarded([this] { btnCloseClick(); }));
}

void TFrmYF_CFTHJM::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    FormShow();
}

void TFrmYF_CFTHJM::FormShow()
{
    EdtTHBZ->clear();
    // Index -1 leaves no reason chosen, so btnOKClick refuses until the user picks one.
    EcbCFYHYY->setCurrentIndex(-1);
    EcbCFYHYY->setFocus();
}

bool TFrmYF_CFTHJM::FormKeyDown(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter with Ctrl or Alt goes on to the base class; Shift makes no difference.
    if (enter && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (focusWidget() == EcbCFYHYY) {
            EdtTHBZ->setFocus();
            return true;
        }
        if (focusWidget() == EdtTHBZ) {
            btnOK->setFocus();
            return true;
        }
    }
    return TModalDialog::FormKeyDown(event);
}

void TFrmYF_CFTHJM::btnCloseClick()
{
    SetModalResult(ModalResult::Cancel);
}

void TFrmYF_CFTHJM::btnOKClick()
{
    if (EcbCFYHYY->currentText().trimmed().isEmpty() || EcbCFYHYY->CurrentValue().trimmed().isEmpty()) {
        ShowMsg(u"请选择退回原因！"_s);
        EcbCFYHYY->setFocus();
        return;
    }
    const QStringList numbers = SplitPrescriptionList(EdtCFLSH->text());
    // A list text of "12*13*" is asked about as 12,13.
    if (!ConfirmOkCancel(u"是否将处方"_s + numbers.join(u","_s) + u"退回医生桌面？"_s, 0)) {
        SetModalResult(ModalResult::Cancel);
        return;
    }
    const TDispensingOutcome outcome
        = SendBackPrescriptions(numbers, EcbCFYHYY->CurrentValue().trimmed(), EdtTHBZ->text().trimmed());
    if (!outcome.Ok()) {
        // Nothing of the send-back was kept, and the user learns why.
        ShowErrorDetail(outcome.Message, outcome.Detail);
        SetModalResult(ModalResult::Cancel);
        return;
    }
    // Told only once it is kept.
    ShowMsg(u"处方已退回医生处"_s);
    EdtTHBZ->clear();
    SetModalResult(ModalResult::Ok);
}
