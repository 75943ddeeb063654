/*
 * Runs a modal chooser over a list that the caller fills through LBox. Showing the dialog puts the
 * focus and the selection on the first line, so the keyboard alone is enough to choose, and a
 * double click or Enter in the list closes it with Ok. The caller then reads the chosen row from
 * LBox.
 */
#include "UnitYF_XZGHKS.h"
#include "FormWidgets.h"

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
    Label1 = Named<QLabel>(u"Label1"_s, u"姓名"_s, this);
    Label2 = Named<QLabel>(u"Label2"_s, u"挂号号"_s, this);
    Label3 = Named<QLabel>(u"Label3"_s, u"挂号科室"_s, this);
    LBox = Named<QListWidget>(u"LBox"_s, this);
    // The department ends each line: the list is as wide and as tall as its lines.
    LBox->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    BtnConfirm = Named<QPushButton>(u"BtnConfirm"_s, u"确定(&Q)"_s, this);
    BtnConfirm->setDefault(true);
    BtnCancel = Named<QPushButton>(u"BtnCancel"_s, u"取消(&C)"_s, this);

    auto* header = new QHBoxLayout;
    header->addWidget(Label1);
    header->addWidget(Label2);
    header->addWidget(Label3);
    auto* buttons = new QHBoxLayout;
    AddOkCancel(buttons, BtnConfirm, BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(LBox, 1);
    layout->addLayout(buttons);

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
    // An empty list gets no current row, so a caller can meet a row of -1 together with Ok.
    if (LBox->count() > 0)
        LBox->setCurrentRow(0);
}

bool TfrmYF_XZGHKS::FormKeyDown(QKeyEvent* event)
{
    // Enter is taken here only while the list has the focus; with the focus on a button it goes to
    // the base class, so Enter on Cancel is not turned into Ok here.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && QApplication::focusWidget() == LBox) {
        SetModalResult(ModalResult::Ok);
        return true;
    }
    return TModalDialog::FormKeyDown(event);
}
