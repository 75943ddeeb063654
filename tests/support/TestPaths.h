#pragma once
#include <QString>

// The folders and programs of the build the tests run in. Only the support unit behind these carries the
// build's absolute paths, so the test programs compile alike in every checkout and share the compile cache.
namespace yftest {
QString SourceDir(); // the project's sources
QString BinDir(); // the built host, module and stand-ins
QString HostProgram(); // the built yf-host
QString RoadProgram(); // the built acceptance road program
} // namespace yftest
