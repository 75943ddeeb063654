#pragma once
// The prompt service of the module in a host that shows dialogs: every request becomes the module's
// own window. It is registered as the dialog service (Prompt.h); tests switch it off with
// YF_PROMPT_MODE=none, so a test never meets a window it cannot answer.

#include "Prompt.h"

#include <functional>

class DialogPrompter : public PromptService
{
public:
    using Window = std::function<PromptReply(const PromptRequest&)>;

    PromptReply Ask(const PromptRequest& request) override;
    // A window of another unit for a kind (the identity check, a chooser); replaces the built-in one.
    static void SetWindow(PromptKind kind, Window window);
};
