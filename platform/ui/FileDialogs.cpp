/*
 * Asks for a file to open or save, either through an installed hook or through a Qt dialog run
 * modally. The request travels both ways: it presets the dialog and, on acceptance, takes back the
 * chosen name and filter. When the dialog is cancelled the request stays untouched.
 */
#include "FileDialogs.h"

#include "HostWindow.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

FileDialogHook hook;

// The modification time of the dialog's list in the pharmacy's way of writing dates: Qt writes it in the
// language of the system, which on a workstation set to another shows "18 Dec".
class ChineseDates : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Column 3 is the modification time in QFileSystemModel; other columns, roles and source
        // models pass through unchanged.
        if (role != Qt::DisplayRole || index.column() != 3 || !files)
            return QIdentityProxyModel::data(index, role);
        // The index belongs to the proxy, so it is mapped back before the file model can use it.
        const QDateTime modified = files->lastModified(mapToSource(index));
        return modified.isValid() ? QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat)
                                  : QVariant(QString());
    }
};

} // namespace

void PrepareFileDialog(QFileDialog& dialog)
{
    // A proxy already set stays, so a second call changes nothing.
    if (!dialog.proxyModel())
        dialog.setProxyModel(new ChineseDates(&dialog));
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
    QFileDialog dialog(DialogOwner(), request.caption, request.fileName, request.filters.join(QStringLiteral(";;")));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.filterIndex));
    PrepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty()) {
        return false;
    }
    request.fileName = chosen;
    // A filter missing from the list gives -1, which becomes 0.
    request.filterIndex = std::max(0, int(request.filters.indexOf(dialog.selectedNameFilter())));
    return true;
}
