/*
 * Loads shared libraries from the host program's folder and lends them the module's database
 * connection. A caller builds a TOutsideLibrary, calls Load, fetches exports with Function and
 * uses them only while the object lives, because its destructor closes the library. In the other
 * direction, ModuleDbSession hands out two callbacks that run a library's statements on
 * HisDatabase. Loading errors travel as OutsideLibraryError, while the callbacks turn standard
 * exceptions into -1 and an error text, so that these do not cross into the library.
 */
#include "uOutsideLibrary.h"

#include "YfOutside.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"

#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <dlfcn.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// The base class gets the message as UTF-8, so a handler for std::exception can still read it
// through what().
OutsideLibraryError::OutsideLibraryError(const QString& message, const QString& detail)
    : std::runtime_error(message.toStdString())
    , message_(message)
    , detail_(detail)
{ }

TOutsideLibrary::TOutsideLibrary(const QString& windowsFileName)
    : windowsName_(windowsFileName)
{ }

TOutsideLibrary::~TOutsideLibrary()
{
    Free();
}

QString TOutsideLibrary::LocalFileName(const QString& windowsFileName)
{
    QString mapped;
    if (FindHostSetting(HostContext, u"DLLMAP"_s, windowsFileName))
        mapped = GetHostSettingText(u"DLLMAP"_s, windowsFileName).trimmed();
    if (mapped.isEmpty()) {
        QString base = windowsFileName;
        const int dot = base.lastIndexOf(u'.');
        // For "HisQrnYkt.dll" the dot is at 9, which leaves "HisQrnYkt" and gives
        // "libHisQrnYkt.so". A name whose only dot comes first is not cut, as nothing would be
        // left.
        if (dot > 0)
            base.truncate(dot);
        mapped = u"lib"_s + base + u".so"_s;
    }
    // A setting names a file of the host folder, never another folder.
    if (mapped.contains(u'/') || mapped.contains(u'\\') || mapped == u"."_s || mapped == u".."_s)
        return {};
    return mapped;
}

QString TOutsideLibrary::Path() const
{
    const QString local = LocalFileName(windowsName_);
    return local.isEmpty() ? QString() : HostProgramFolder() + local;
}

bool TOutsideLibrary::FileExists() const
{
    const QString path = Path();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void TOutsideLibrary::Load(const QString& missingMessage, const QString& loadMessage)
{
    // A repeated Load does nothing, so an open handle is not overwritten and each dlopen keeps its
    // one dlclose.
    if (handle_)
        return;
    const QString path = Path();
    if (!FileExists())
        throw OutsideLibraryError(missingMessage, path.isEmpty() ? windowsName_ : path);
    // RTLD_NOW resolves functions at load time, so an unresolved one fails here and not in the
    // middle of a payment. RTLD_LOCAL keeps the library's names from being used by libraries
    // loaded later.
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* error = dlerror();
        throw OutsideLibraryError(loadMessage, QString::fromLocal8Bit(error ? error : ""));
    }
}

void* TOutsideLibrary::Symbol(const char* name)
{
    if (!handle_)
        throw OutsideLibraryError(CannotLoadText(windowsName_), {});
    // Clears any older error, so that the text read after a failed dlsym belongs to this lookup.
    dlerror();
    void* symbol = dlsym(handle_, name);
    if (!symbol) {
        const char* error = dlerror();
        const QString text = QString::fromLocal8Bit(error ? error : name);
        throw OutsideLibraryError(text, text);
    }
    return symbol;
}

// Clearing the handle lets the destructor follow an explicit Free without closing twice, and lets
// Load open the library again.
void TOutsideLibrary::Free()
{
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

QString TOutsideLibrary::CannotLoadText(const QString& windowsFileName)
{
    return u"不能加载"_s + windowsFileName + u"请拷贝该文件到应用程序目录下！"_s;
}

// The statements an outside library runs in the module's session: its own text, its values bound.
struct OutsideLibrarySql
{
    static Sql From(const char* text) { return Sql::FromConfiguration(QString::fromUtf8(text), {}); }
};

namespace {

void CopyError(const char* text, char* error, int32_t errorSize);

int32_t ExecuteInModuleSession(void*, const char* sql, const char* const* names, const char* const* values,
    int32_t count, char* error, int32_t errorSize)
{
    try {
        QVariantMap params;
        // A null value is bound as an empty string, here and in the query callback.
        for (int32_t i = 0; i < count; ++i)
            params.insert(QString::fromUtf8(names[i]), QString::fromUtf8(values[i] ? values[i] : ""));
        // The library's own statement, run as the library ran it on the handle it was given; its
        // values are parameters.
        return HisDatabase()->Execute(OutsideLibrarySql::From(sql), params);
    } catch (const std::exception& e) {
        CopyError(e.what(), error, errorSize);
        return -1;
    }
}

void CopyError(const char* text, char* error, int32_t errorSize)
{
    // One byte is kept for the closing zero: a buffer of 10 takes at most 9 bytes of text.
    if (error && errorSize > 0) {
        const QByteArray bytes = QByteArray(text).left(errorSize - 1);
        memcpy(error, bytes.constData(), size_t(bytes.size()));
        error[bytes.size()] = 0;
    }
}

int32_t QueryInModuleSession(void*, const char* sql, const char* const* names, const char* const* values, int32_t count,
    void (*row)(void* sink, const char* const* columns, int32_t columnCount), void* sink, char* error,
    int32_t errorSize)
{
    try {
        // The library's own query, its values bound as parameters; a failure goes back to the library.
        auto query = std::make_unique<Query>(OutsideLibrarySql::From(sql), HisDatabase());
        for (int32_t i = 0; i < count; ++i)
            query->ParamByName(QString::fromUtf8(names[i])).SetAsString(QString::fromUtf8(values[i] ? values[i] : ""));
        query->Open();
        int32_t rows = 0;
        QList<QByteArray> texts;
        std::vector<const char*> columns;
        for (query->First(); !query->Eof(); query->Next(), ++rows) {
            // The column pointers handed to the sink point into these texts, which are cleared for
            // each row, so a sink must copy what it wants to keep.
            texts.clear();
            columns.clear();
            for (int i = 0; i < query->FieldCount(); ++i)
                texts << query->Fields(i).AsString().toUtf8();
            for (const QByteArray& text : std::as_const(texts))
                columns.push_back(text.constData());
            // Without a row callback the rows are only counted.
            if (row)
                row(sink, columns.data(), int32_t(columns.size()));
        }
        return rows;
    } catch (const std::exception& e) {
        CopyError(e.what(), error, errorSize);
        return -1;
    }
}

// Both callbacks ignore their first argument and reach the connection through HisDatabase, so the
// session carries no state of its own and one static object can serve the libraries.
YfDbSession moduleSession {nullptr, &ExecuteInModuleSession, &QueryInModuleSession};

} // namespace

YfDbSession* ModuleDbSession()
{
    return &moduleSession;
}
