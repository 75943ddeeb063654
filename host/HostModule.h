#pragma once
// The module library in the program's folder, loaded once for the process: the login and the main window
// take their exports from the same copy.

#include <QString>

// The library handle, nullptr with a message in error.
void* LoadHostModule(QString* error);
// An export of the loaded module; nullptr with a message in error when the module lacks it.
void* HostModuleExport(void* library, const char* name, QString* error);
