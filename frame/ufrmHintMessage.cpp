/*
 * Shows a short note that closes by timer, OK or Esc. ShowAutoCloseHint and ShowHintMessage only
 * fill a request for the prompt service, while Execute builds the window and runs it modally. Each
 * of the three ways out ends in accept, and Execute returns nothing that tells them apart.
 */
#include "ufrmHintMessage.h"

#include "HostWindow.h"
#include "KeyboardHandOver.h"
#include "ModalDialog.h"
#include "Prompt.h"
#include "WinColor.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <memory>

TfrmHintMessage::TfrmHintMessage(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHintMessage"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ShowOverActiveWindow(this);
    SetWidgetColor(this, 0xFFFBF0); // the memo shares the pale blue

    cxmMsgContent = new QPlainTextEdit(this);
    cxmMsgContent->setObjectName(QStringLiteral("cxmMsgContent"));
    cxmMsgContent->setReadOnly(true);
    cxmMsgContent->setFrameShape(QFrame::NoFrame);
    cxmMsgContent->setGeometry(0, 0, 515, 124);

    pnlConfirm = new QWidget(this);
    pnlConfirm->setObjectName(QStringLiteral("pnlConfirm"));
    pnlConfirm->setGeometry(0, 124, 515, 36);
    cxbtnOK = new QPushButton(QStringLiteral("确  定"), pnlConfirm);
    cxbtnOK->setObjectName(QStringLiteral("cxbtnOK"));
    // Centred in the 515 by 36 panel with whole-number division: x = (515 - 90) / 2 = 212, y = (36
    // - 25) / 2 = 5.
    cxbtnOK->setGeometry((515 - 90) / 2, (36 - 25) / 2, 90, 25);
    connect(cxbtnOK, &QPushButton::clicked, this, &QDialog::accept);

    tmrAutoClose = new QTimer(this);
    tmrAutoClose->setObjectName(QStringLiteral("tmrAutoClose"));
    connect(tmrAutoClose, &QTimer::timeout, this, [this] {
        // A QTimer repeats by default; stopping it first lets a single tick close the note once.
        tmrAutoClose->stop();
        accept();
    });
    setFixedSize(515, 160);
}

// Esc would make QDialog reject; here it accepts, the same as OK.
void TfrmHintMessage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmHintMessage::Execute(const QString& text, int intervalMs, bool showConfirm)
{
    auto form = std::make_unique<TfrmHintMessage>(HostMainWindow());
    form->cxmMsgContent->setPlainText(text);
    // Alignment belongs to each paragraph, so every block is centred in turn. This has to follow
    // setPlainText, which replaces the blocks.
    for (QTextBlock block = form->cxmMsgContent->document()->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(format);
    }
    form->tmrAutoClose->setInterval(intervalMs);
    // A workstation timer of interval 0 never ticks: such a note waits for OK or Esc.
    if (intervalMs > 0)
        form->tmrAutoClose->start();
    form->pnlConfirm->setVisible(showConfirm);
    CentreOnHostMainWindow(form.get());
    // Closed by its timer or by a key, the note gives the keyboard back to the window that had it.
    HandKeyboardOver(form.get());
    form->exec();
}

void TfrmHintMessage::ShowHintMessage(const QString& text, int intervalMs, bool showConfirm)
{
    PromptRequest request;
    request.kind = PromptKind::Hint;
    request.text = text;
    // The buttons and showConfirm both come from the same argument and must agree; without OK the
    // note is left to its timer or Esc.
    request.buttons = showConfirm ? int(PromptButton::Ok) : int(PromptButton::None);
    request.autoCloseMs = intervalMs;
    request.showConfirm = showConfirm;
    Prompt().Ask(request);
}

void ShowAutoCloseHint(const QString& text, int intervalMs, bool showConfirm)
{
    TfrmHintMessage::ShowHintMessage(text, intervalMs, showConfirm);
}
