#include "HostPrompter.h"

#include "HostWindow.h"

#include <QMessageBox>
#include <QPushButton>

PromptReply HostPrompter::Ask(const PromptRequest& request)
{
    QMessageBox box(request.kind == PromptKind::Error ? QMessageBox::Critical
            : request.kind == PromptKind::Warning     ? QMessageBox::Warning
                                                      : QMessageBox::Information,
        request.caption, request.text, QMessageBox::Ok, HostMainWindow());
    // Qt's own caption would be English; the module's boxes say "确定(&Q)".
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定(&Q)"));
    if (!request.detail.trimmed().isEmpty())
        box.setDetailedText(request.detail);
    box.exec();
    return {PromptButton::Ok, {}, -1, {}};
}
