#include "Prompt.h"

namespace {

class CancellingPrompter : public PromptService {
public:
    PromptReply Ask(const PromptRequest&) override { return {}; }
};

CancellingPrompter defaultPrompter;
PromptService* current = nullptr;

} // namespace

PromptService& Prompt()
{
    return current ? *current : defaultPrompter;
}

void SetPromptService(PromptService* service)
{
    current = service;
}

PromptReply ScriptedPrompter::Ask(const PromptRequest& request)
{
    if (answers_.empty()) {
        shown_.push_back({request, {}, false});
        return {};
    }
    PromptReply reply = answers_.front();
    answers_.pop_front();
    shown_.push_back({request, reply, true});
    return reply;
}
