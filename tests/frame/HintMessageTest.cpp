// The hint window closes itself; through the prompt service it is a Hint request.

#include "MessageTestModal.h"

#include "Prompt.h"
#include "ufrmHintMessage.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the hint window left to its timer and closed by button or key, then checks the request made
// through the prompt service. Execute blocks until the window closes, so WhenModal is given its
// action beforehand. The last test installs a ScriptedPrompter and reads the logged request
// instead.
TEST(HintMessage, ClosesByItselfAfterItsInterval)
{
    ModalWatchdog watchdog;
    // Shows that the callback ran; without it, checks that were never reached would pass
    // unnoticed.
    bool seen = false;
    WhenModal([&](QWidget* w) {
        auto* form = qobject_cast<TfrmHintMessage*>(w);
        ASSERT_NE(form, nullptr);
        seen = true;
        EXPECT_EQ(form->cxmMsgContent->toPlainText(), QStringLiteral("已发药"));
        EXPECT_FALSE(form->pnlConfirm->isVisible());
    });
    TfrmHintMessage::Execute(QStringLiteral("已发药"), 300, false); // returns without any key
    EXPECT_TRUE(seen);
}

TEST(HintMessage, OkOrEscCloseItBeforeTheTimer)
{
    ModalWatchdog watchdog;
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TfrmHintMessage*>(w);
        ASSERT_TRUE(form->pnlConfirm->isVisible());
        form->cxbtnOK->click();
    });
    // The interval is ten minutes, so a prompt return means the click closed the window.
    TfrmHintMessage::Execute(QStringLiteral("请确认"), 600000, true);

    WhenModal([](QWidget* w) { SendKey(w, Qt::Key_Escape); });
    TfrmHintMessage::Execute(QStringLiteral("请确认"), 600000, false);

    // an interval of 0 never ticks: the note stays until OK
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TfrmHintMessage*>(w);
        QTimer::singleShot(100, form, [form] {
            EXPECT_TRUE(form->isVisible());
            form->cxbtnOK->click();
        });
    });
    TfrmHintMessage::Execute(QStringLiteral("请确认"), 0, true);
}

TEST(HintMessage, GoesThroughThePromptService)
{
    ScriptedPrompter prompter;
    SetPromptService(&prompter);
    ShowAutoCloseHint(QStringLiteral("打印完成"), 1000, false);
    // The prompter is a local object, so the service must let go of it before the test ends.
    SetPromptService(nullptr);
    ASSERT_EQ(prompter.Log().size(), 1u);
    const PromptRequest& r = prompter.Log().front().request;
    EXPECT_EQ(r.kind, PromptKind::Hint);
    EXPECT_EQ(r.text, QStringLiteral("打印完成"));
    EXPECT_EQ(r.autoCloseMs, 1000);
    EXPECT_FALSE(r.showConfirm);
}

} // namespace
