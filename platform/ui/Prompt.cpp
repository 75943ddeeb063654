/*
 * Chooses which service answers the module's prompts and holds the scripted one's queue. Prompt()
 * prefers the service set by SetPromptService; without one, Fallback tries the environment's
 * script, then the registered dialogs, then a service that cancels. The pointers and the box
 * counter are plain globals without a lock.
 */
#include "Prompt.h"

#include "ListPrompter.h"

#include <memory>

namespace {

class CancellingPrompter : public PromptService
{
public:
    // An empty reply means Cancel, the default button of PromptReply.
    PromptReply Ask(const PromptRequest&) override { return {}; }
};

CancellingPrompter defaultPrompter;
PromptService* current = nullptr;
PromptService* dialogs = nullptr;
quint64 boxesShown = 0;

PromptService& Fallback()
{
    // Built once and kept, so that the answers go on from prompt to prompt instead of starting
    // over. Later changes to the environment variables do not reach it.
    static std::unique_ptr<ListPrompter> scripted;
    if (scripted)
        return *scripted;
    // A variable that is set but empty counts too: the run is then scripted with no answers.
    if (qEnvironmentVariableIsSet("YF_PROMPT_ANSWERS") || qEnvironmentVariableIsSet("YF_PROMPT_LOG")) {
        scripted = std::make_unique<ListPrompter>(qEnvironmentVariable("YF_PROMPT_ANSWERS"),
            qEnvironmentVariable("YF_PROMPT_LOG"), qEnvironmentVariable("YF_PROMPT_PASSWORDS"));
        return *scripted;
    }
    if (dialogs && qEnvironmentVariable("YF_PROMPT_MODE") != QStringLiteral("none"))
        return *dialogs;
    return defaultPrompter;
}

} // namespace

QString PromptKindName(PromptKind kind)
{
    switch (kind) {
    case PromptKind::Information:
        return QStringLiteral("Information");
    case PromptKind::Warning:
        return QStringLiteral("Warning");
    case PromptKind::Error:
        return QStringLiteral("Error");
    case PromptKind::Question:
        return QStringLiteral("Question");
    case PromptKind::Input:
        return QStringLiteral("Input");
    case PromptKind::Choice:
        return QStringLiteral("Choice");
    case PromptKind::IdentityCheck:
        return QStringLiteral("IdentityCheck");
    case PromptKind::Hint:
        return QStringLiteral("Hint");
    }
    return {};
}

quint64 BoxesShown()
{
    return boxesShown;
}

void CountBoxShown()
{
    ++boxesShown;
}

PromptService& Prompt()
{
    return current ? *current : Fallback();
}

void RegisterDialogPromptService(PromptService* service)
{
    dialogs = service;
}

void SetPromptService(PromptService* service)
{
    current = service;
}

PromptReply ScriptedPrompter::Ask(const PromptRequest& request)
{
    // With the script used up, the prompt is cancelled but still recorded, marked as not scripted.
    if (answers_.empty()) {
        shown_.push_back({request, {}, false});
        return {};
    }
    PromptReply reply = answers_.front();
    answers_.pop_front();
    shown_.push_back({request, reply, true});
    return reply;
}
