/*
 * Opens the module library by its full path in the program's folder and looks up names in it. Both
 * steps answer null on failure, with a message only when the caller passed a place for it.
 */
#include "HostModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <dlfcn.h>

namespace {

QString ModulePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libDLL_YF_QPNV.so"));
}

} // namespace

void* LoadHostModule(QString* error)
{
    static void* library = nullptr;
    // Only a successful load is kept, so a call after a failed one tries again.
    if (library)
        return library;
    library = dlopen(QFile::encodeName(ModulePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library && error)
        *error = QStringLiteral("cannot load %1: %2").arg(ModulePath(), QString::fromLocal8Bit(dlerror()));
    return library;
}

void* HostModuleExport(void* library, const char* name, QString* error)
{
    void* found = library ? dlsym(library, name) : nullptr;
    if (!found && error)
        *error = QStringLiteral("%1 lacks %2").arg(ModulePath(), QString::fromLatin1(name));
    return found;
}
