#include "TestPaths.h"

namespace yftest {
QString SourceDir()
{
    return QStringLiteral(YF_TEST_SOURCE_DIR);
}
QString BinDir()
{
    return QStringLiteral(YF_TEST_BIN_DIR);
}
QString HostProgram()
{
    return QStringLiteral(YF_TEST_HOST_PROGRAM);
}
QString RoadProgram()
{
    return QStringLiteral(YF_TEST_ROAD_PROGRAM);
}
} // namespace yftest
