#pragma once
// Every message box, question, input box, identity check and chooser of the module goes through
// the prompt service: the host shows real dialogs, tests and the scripted host answer from a script.

#include <QString>
#include <QStringList>
#include <deque>

enum class PromptKind { Information, Warning, Error, Question, Input, Choice, IdentityCheck, Hint };

enum class PromptButton : int { None = 0, Ok = 1, Cancel = 2, Yes = 4, No = 8, Abort = 16, Retry = 32, Ignore = 64 };

struct PromptRequest
{
    PromptKind kind = PromptKind::Information;
    QString caption;
    QString text;
    QString detail; // shown behind "详情>>"; blank hides the button
    int buttons = int(PromptButton::Ok);
    PromptButton defaultButton = PromptButton::Ok;
    QStringList choices; // Choice: the entries offered
    QString value; // Input: the starting text; Choice: the entry preselected
    int scrollBars = 0; // message boxes: 0 none, 1 both, 2 horizontal, 3 vertical
    bool fixedList = false; // Choice: only an entry of the list can be taken
    int maxLength = 0; // Input: longest text accepted, 0 for the window's own limit
    QString lookup; // Input: where the value is picked from ("staff"); empty for free text
    int autoCloseMs = 0; // Hint: closes itself after this many milliseconds
    bool showConfirm = false; // Hint: shows its OK button
};

struct PromptReply
{
    PromptButton button = PromptButton::Cancel;
    QString text; // Input and IdentityCheck: what was entered
    int choiceIndex = -1; // Choice: the entry picked
    QString secret; // IdentityCheck: the password typed (never logged)
};

// Boxes shown so far (message boxes, error boxes), whoever answered them: a step tells by the count whether what it
// ran was answered with a box, as a cell's text refused while it is handed to its record.
quint64 BoxesShown();
void CountBoxShown();

// "Information", "Warning" ...: the kind as scripts and logs write it.
QString PromptKindName(PromptKind kind);

class PromptService
{
public:
    virtual ~PromptService() = default;
    virtual PromptReply Ask(const PromptRequest& request) = 0;
};

// The service in force. Without one installed: when the host runs scripted (the environment names
// YF_PROMPT_ANSWERS or YF_PROMPT_LOG) a ListPrompter over them and the passwords file YF_PROMPT_PASSWORDS
// names; else the dialog service registered
// below, unless YF_PROMPT_MODE=none (tests: nobody could answer a window), which cancels every prompt.
PromptService& Prompt();
// Not owned; nullptr goes back to the default.
void SetPromptService(PromptService* service);
// The service that shows real windows (not owned).
void RegisterDialogPromptService(PromptService* service);

// Answers from a script in the order asked and records every prompt shown.
class ScriptedPrompter : public PromptService
{
public:
    struct Shown
    {
        PromptRequest request;
        PromptReply reply;
        bool scripted; // false when no answer was left and the prompt was cancelled
    };

    void Push(PromptReply reply) { answers_.push_back(reply); }
    void PushButton(PromptButton button) { answers_.push_back({button, {}, -1, {}}); }
    void PushText(const QString& text) { answers_.push_back({PromptButton::Ok, text, -1, {}}); }
    PromptReply Ask(const PromptRequest& request) override;

    const std::deque<Shown>& Log() const { return shown_; }
    size_t AnswersLeft() const { return answers_.size(); }
    void Reset()
    {
        answers_.clear();
        shown_.clear();
    }

private:
    std::deque<PromptReply> answers_;
    std::deque<Shown> shown_;
};
