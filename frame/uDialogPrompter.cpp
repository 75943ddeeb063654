/*
 * Answers a prompt request with a window picked by its kind: a window registered through SetWindow
 * comes first, then the built-in input box, hint or message box. The registrations sit in one
 * static map shared by every DialogPrompter, so a window must be set before the Ask it is meant
 * for.
 */
#include "uDialogPrompter.h"

#include "ufrmHintMessage.h"
#include "ufrmInputBox.h"
#include "ufrmMessage.h"

#include <QLineEdit>
#include <map>

namespace {

std::map<PromptKind, DialogPrompter::Window>& Windows()
{
    // Built on first use, so a registration made during another unit's static initialisation finds
    // a live map.
    static std::map<PromptKind, DialogPrompter::Window> windows;
    return windows;
}

// Yes outranks Ok: Yes with Cancel gives 2, Yes without it 3, Ok with Cancel 1, and the rest 0.
int MsgButtonsOf(int mask)
{
    const bool ok = mask & int(PromptButton::Ok);
    const bool cancel = mask & int(PromptButton::Cancel);
    const bool yes = mask & int(PromptButton::Yes);
    if (yes)
        return cancel ? 2 : 3;
    return ok && cancel ? 1 : 0;
}

int MsgDefaultOf(PromptButton button)
{
    switch (button) {
    case PromptButton::Cancel:
        return 2;
    case PromptButton::Yes:
        return 3;
    case PromptButton::No:
        return 4;
    default:
        return 1;
    }
}

PromptReply ShowMessageWindow(const PromptRequest& request)
{
    const int icon = request.kind == PromptKind::Warning ? 1 : request.kind == PromptKind::Error ? 2 : 0;
    const int result = TfrmMessage::Execute(request.text, MsgButtonsOf(request.buttons), icon, request.detail,
        MsgDefaultOf(request.defaultButton), request.scrollBars);
    switch (result) {
    case MsgResult::Ok:
        return {PromptButton::Ok, {}, -1, {}};
    case MsgResult::Yes:
        return {PromptButton::Yes, {}, -1, {}};
    case MsgResult::No:
        return {PromptButton::No, {}, -1, {}};
    // A result outside the three above counts as Cancel.
    default:
        return {PromptButton::Cancel, {}, -1, {}};
    }
}

} // namespace

void DialogPrompter::SetWindow(PromptKind kind, Window window)
{
    Windows()[kind] = std::move(window);
}

PromptReply DialogPrompter::Ask(const PromptRequest& request)
{
    // An empty function counts as no registration, so SetWindow(kind, {}) brings the built-in
    // window back.
    if (auto it = Windows().find(request.kind); it != Windows().end() && it->second)
        return it->second(request);
    switch (request.kind) {
    case PromptKind::Input:
    case PromptKind::Choice:
    case PromptKind::IdentityCheck:
        return TfrmInputBox::Execute(request);
    case PromptKind::Hint:
        TfrmHintMessage::Execute(request.text, request.autoCloseMs, request.showConfirm);
        return {PromptButton::Ok, {}, -1, {}};
    default:
        return ShowMessageWindow(request);
    }
}
