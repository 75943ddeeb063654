#pragma once
// The open and save file dialogs of the module's windows. Tests and scripted runs answer them through a
// hook instead of a window.

#include <QString>
#include <QStringList>
#include <functional>

struct FileDialogRequest
{
    bool save = true;
    QString caption;
    QString fileName; // proposed; the chosen file on return
    QStringList filters; // "Excel文件 (*.xlsx)" …
    int filterIndex = 0; // preset; the chosen filter on return
};

// True with the chosen file (and filter) in the request; false when cancelled.
using FileDialogHook = std::function<bool(FileDialogRequest& request)>;
// Empty goes back to the real dialogs.
void SetFileDialogHook(FileDialogHook hook);
bool AskFileName(FileDialogRequest& request);

class QFileDialog;
// Readies a file dialog of the module's: the dates of its list written as the pharmacy writes them.
void PrepareFileDialog(QFileDialog& dialog);
