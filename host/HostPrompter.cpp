#include "HostPrompter.h"

#include "HostWindow.h"

#include <QMessageBox>

PromptReply HostPrompter::Ask(const PromptRequest& request)
{
    QMessageBox box(request.kind == PromptKind::Error ? QMessageBox::Critical
            : request.kind == PromptKind::Warning     ? QMessageBox::Warning
                                                      : QMessageBox::Information,
        request.caption, request.text, QMessageBox::Ok, HostMainWindow());
    if (!request.detail.trimmed().isEmpty())
        box.setDetailedText(request.detail);
    box.exec();
    return {PromptButton::Ok, {}, -1, {}};
}
