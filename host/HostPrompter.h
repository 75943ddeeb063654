#pragma once
// The host's own messages (a failed connection, a missing module) in plain dialogs.

#include "Prompt.h"

class HostPrompter : public PromptService
{
public:
    PromptReply Ask(const PromptRequest& request) override;
};
