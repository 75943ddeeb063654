#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The paths reach this unit relative to the build folder, so that it compiles alike in every checkout; the
// build folder is the nearest folder above the running program that holds the build's CMakeCache.txt.
namespace yftest {
namespace {
QString BuildDir()
{
    static const QString found = [] {
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        for (QDir dir = QFileInfo(program).absoluteDir();;) {
            if (QFile::exists(dir.filePath(QStringLiteral("CMakeCache.txt"))))
                return dir.absolutePath();
            if (!dir.cdUp())
                return QString();
        }
    }();
    return found;
}

QString InBuild(const char* relative)
{
    return QDir::cleanPath(BuildDir() + u'/' + QString::fromUtf8(relative));
}
} // namespace

QString SourceDir()
{
    return InBuild(YF_TEST_SOURCE_DIR);
}
QString BinDir()
{
    return InBuild(YF_TEST_BIN_DIR);
}
QString HostProgram()
{
    return InBuild(YF_TEST_HOST_PROGRAM);
}
QString RoadProgram()
{
    return InBuild(YF_TEST_ROAD_PROGRAM);
}
} // namespace yftest
