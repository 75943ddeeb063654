#include "uBrowserEngine.h"

#include "UserFacingError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace {

class EngineNotLoaded : public UserFacingError
{
public:
    explicit EngineNotLoaded(const QString& detail)
        : detail_(detail)
    { }
    QString ErrorText() const override { return u"浏览器组件加载失败，不能打开网页"_s; }
    QString ErrorDetail() const override { return detail_; }

private:
    QString detail_;
};

// Beside the file that holds this code (the module, or a test program linking it in), else in the build's
// own folder of programs, bin/ of the build folder the program runs in (found at run time rather than built
// in, so that this unit compiles alike in every checkout).
QStringList EngineCandidates()
{
    QStringList paths;
    Dl_info info {};
    if (dladdr(reinterpret_cast<const void*>(&EngineCandidates), &info) && info.dli_fname)
        paths << QFileInfo(QFile::decodeName(info.dli_fname)).absoluteDir().filePath(u"libyf_browser.so"_s);
    QDir dir = QFileInfo(QFileInfo(u"/proc/self/exe"_s).canonicalFilePath()).absoluteDir();
    do {
        if (QFile::exists(dir.filePath(u"CMakeCache.txt"_s))) {
            paths << dir.filePath(u"bin/libyf_browser.so"_s);
            break;
        }
    } while (dir.cdUp());
    return paths;
}

TBrowserEngine* LoadEngine(QString* detail)
{
    for (const QString& path : EngineCandidates()) {
        if (!QFileInfo::exists(path))
            continue;
        void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            *detail = QString::fromLocal8Bit(dlerror());
            return nullptr;
        }
        using Export = TBrowserEngine* (*)();
        auto engine = reinterpret_cast<Export>(dlsym(library, BrowserEngineExport));
        if (!engine) {
            *detail = path + u" lacks "_s + QString::fromLatin1(BrowserEngineExport);
            return nullptr;
        }
        return engine();
    }
    *detail = u"libyf_browser.so not found: "_s + EngineCandidates().join(u", "_s);
    return nullptr;
}

} // namespace

TBrowserEngine& BrowserEngine()
{
    // Kept for the process once loaded: the engine's threads outlive any one window.
    static TBrowserEngine* engine = nullptr;
    if (!engine) {
        QString detail;
        engine = LoadEngine(&detail);
        if (!engine)
            throw EngineNotLoaded(detail);
    }
    return *engine;
}
