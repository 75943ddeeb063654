#include "HostPrompter.h"

#include "HostWindow.h"
#include "KeyboardHandOver.h"

#include <QMessageBox>
#include <QPushButton>

PromptReply HostPrompter::Ask(const PromptRequest& request)
{
    // Without a caption of its own a box is titled by its kind, as the module's boxes are.
    QString caption = request.caption;
    if (caption.isEmpty())
        caption = request.kind == PromptKind::Error ? QStringLiteral("错误")
            : request.kind == PromptKind::Warning   ? QStringLiteral("警告")
                                                    : QStringLiteral("提示");
    QMessageBox box(request.kind == PromptKind::Error ? QMessageBox::Critical
            : request.kind == PromptKind::Warning     ? QMessageBox::Warning
                                                      : QMessageBox::Information,
        caption, request.text, QMessageBox::Ok, HostMainWindow());
    // Qt's own caption would be English; the module's boxes say "确定(&Q)".
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定(&Q)"));
    if (!request.detail.trimmed().isEmpty())
        box.setDetailedText(request.detail);
    // Without a window manager the box takes the keyboard itself, and gives it back to the window it came over.
    HandKeyboardOver(&box);
    box.exec();
    return {PromptButton::Ok, {}, -1, {}};
}
