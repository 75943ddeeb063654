/*
 * Asks for a number of copies in a modal dialog and hands the result back by value. Execute resets
 * answer_, shows the dialog and returns what the button handlers left in answer_. The edit is
 * narrowed to digits by eventFilter, so btn_QRClick converts its text without a format check of
 * its own.
 */
#include "UnitYK_DYFS00.h"
#include "FormWidgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmYK_DYFS00::TfrmYK_DYFS00(bool allowZero, QWidget* parent)
    : TModalDialog(parent)
    , allowZero_(allowZero)
{
    setObjectName(u"frmYK_DYFS00"_s);
    setWindowTitle(u"打印份数设置"_s);
    Label1 = Named<QLabel>(u"Label1"_s, u"打印份数"_s, this);
    edt_DYFS = Named<QLineEdit>(u"edt_DYFS"_s, u"1"_s, this);
    // Three digits: a count the printer can take, never a number that does not fit.
    edt_DYFS->setMaxLength(3);
    // An input method commits text without a plain key press, and a context menu can paste; either
    // would bypass the digit check in eventFilter.
    edt_DYFS->setAttribute(Qt::WA_InputMethodEnabled, false);
    edt_DYFS->setContextMenuPolicy(Qt::NoContextMenu);
    edt_DYFS->installEventFilter(this);
    Label2 = Named<QLabel>(u"Label2"_s, u"打印份数若为空，默认打印一份"_s, this);
    btn_QR = Named<QPushButton>(u"btn_QR"_s, u"确认"_s, this);
    btn_QX = Named<QPushButton>(u"btn_QX"_s, u"取消"_s, this);
    btn_QX->hide();

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(edt_DYFS, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_QR);
    buttons->addWidget(btn_QX);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(Label2);
    layout->addLayout(buttons);

    connect(btn_QR, &QPushButton::clicked, this, [this] { btn_QRClick(); });
    connect(btn_QX, &QPushButton::clicked, this, [this] { btn_QXClick(); });
}

TPrintCopiesAnswer TfrmYK_DYFS00::Execute()
{
    // Without the reset, closing the dialog by other means than its buttons would give back the
    // answer of an earlier call.
    answer_ = TPrintCopiesAnswer();
    ShowModal();
    return answer_;
}

void TfrmYK_DYFS00::btn_QRClick()
{
    const QString t = edt_DYFS->text().trimmed();
    // A blank edit counts as 1, "012" gives 12 and "Y", and "0" gives "N" although the dialog
    // closes with Ok.
    answer_.Count = t.isEmpty() ? 1 : t.toInt();
    answer_.Answer = answer_.Count == 0 ? u"N"_s : u"Y"_s;
    SetModalResult(ModalResult::Ok);
}

void TfrmYK_DYFS00::btn_QXClick()
{
    answer_.Count = 0;
    SetModalResult(ModalResult::Cancel);
}

bool TfrmYK_DYFS00::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edt_DYFS && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Keys without text, such as the arrows, go on to the edit; 0 is let through at any
        // position or at none, as allowZero_ says.
        if (!typed.isEmpty()) {
            const QChar c = typed.at(0);
            const bool passes
                = c == u'\b' || c == u'\r' || c == u'\x1b' || (c >= u'1' && c <= u'9') || (c == u'0' && allowZero_);
            if (!passes || typed.size() != 1)
                return true;
        }
    }
    return TModalDialog::eventFilter(watched, event);
}
