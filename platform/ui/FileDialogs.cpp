#include "FileDialogs.h"

#include "HostWindow.h"

#include <QFileDialog>

namespace {
FileDialogHook hook;
}

void SetFileDialogHook(FileDialogHook h)
{
    hook = std::move(h);
}

bool AskFileName(FileDialogRequest& request)
{
    if (hook) {
        return hook(request);
    }
    QString selected = request.filters.value(request.filterIndex);
    const QString filter = request.filters.join(QStringLiteral(";;"));
    const QString chosen = request.save
        ? QFileDialog::getSaveFileName(DialogOwner(), request.caption, request.fileName, filter, &selected)
        : QFileDialog::getOpenFileName(DialogOwner(), request.caption, request.fileName, filter, &selected);
    if (chosen.isEmpty()) {
        return false;
    }
    request.fileName = chosen;
    request.filterIndex = std::max(0, int(request.filters.indexOf(selected)));
    return true;
}
