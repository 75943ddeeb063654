#include "HandlerGuard.h"

#include "Database.h"

#include "Prompt.h"
#include "ShownMessage.h"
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
        request.text = ShownMessageText(text, detail);
        request.detail = detail;
        CountBoxShown();
        Prompt().Ask(request);
    } catch (...) {
        qWarning().noquote() << "error box could not be shown:" << text;
    }
}

bool OpenOn(Database* db) noexcept
{
    return db && db->Connected() && db->InTransaction();
}

// What a failed handler began and left open is undone before its error shows: no row stays locked
// behind the box, and the next window's "COMMIT" cannot keep half of it. Work open before the handler
// (the host's, an outer handler's) is not the guard's to end.
void RollBackLeftOpen(Database* db, bool openBefore) noexcept
{
    if (openBefore || !OpenOn(db))
        return;
    try {
        db->Rollback();
    } catch (...) {
        qWarning("the transaction a failed handler left open could not be rolled back");
    }
}

} // namespace

bool RunGuarded(const std::function<void()>& handler) noexcept
{
    Database* db = DefaultDatabase();
    const bool openBefore = OpenOn(db);
    try {
        handler();
        return true;
    } catch (const UserFacingError& e) {
        RollBackLeftOpen(db, openBefore);
        if (!e.AlreadyShown())
            ShowErrorBox(e.ErrorText(), e.ErrorDetail());
    } catch (const std::exception& e) {
        RollBackLeftOpen(db, openBefore);
        ShowErrorBox(QString::fromUtf8(e.what()), {});
    } catch (...) {
        RollBackLeftOpen(db, openBefore);
        ShowErrorBox(QStringLiteral("未知错误"), {});
    }
    return false;
}
