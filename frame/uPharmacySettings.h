#pragma once
// The pharmacy settings every form and slip reads (globals in uModuleGlobals.h): read once per first
// call from system parameters, the operator's settings, Login.ini beside the host program and dictionaries.

#include <QString>

// Needs the host record and the database. Each ini file is read once per load. The three dictionary
// lists start from empty on every load; every other setting keeps its value where the sources give
// none (close-all gives back the defaults before the next load).
void LoadPharmacySettings();
// Section "YF" of Login.ini: the printer names and the circulated-prescription refresh settings.
void LoadWorkstationPrintSettings();
// Writes [Section] Key of login.ini beside the host program when that file exists; the first
// argument is not used.
void WriteLoginIniValue(const QString& ignored, const QString& section, const QString& key, const QString& value);
