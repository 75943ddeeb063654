#include "HandlerGuard.h"

#include "Prompt.h"
#include "UserFacingError.h"
#include "UserMessage.h"

#include <QDebug>

namespace {

void ShowErrorBox(const QString& text, const QString& detail) noexcept
{
    try {
        PromptRequest request;
        request.kind = PromptKind::Error;
        request.caption = QStringLiteral("错误");
        request.text = ExtractUserMessage(text);
        request.detail = detail;
        Prompt().Ask(request);
    } catch (...) {
        qWarning().noquote() << "error box could not be shown:" << text;
    }
}

} // namespace

bool RunGuarded(const std::function<void()>& handler) noexcept
{
    try {
        handler();
        return true;
    } catch (const UserFacingError& e) {
        if (!e.AlreadyShown())
            ShowErrorBox(e.ErrorText(), e.ErrorDetail());
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()), {});
    } catch (...) {
        ShowErrorBox(QStringLiteral("未知错误"), {});
    }
    return false;
}
