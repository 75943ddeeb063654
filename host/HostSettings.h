#pragma once
// The host's own settings file (sections "MAIN", "OTHER", "PRINTER", "ICK", "YBJK", "TLJK", "NHJK", "打印参数",
// "LOGIN", "PASS" (the drug-use client), "DLLMAP" (the outside libraries' files), "FireBirdQCF" and the control
// rights) and the workstation ini files the module asks the host to write.

#include "HostContextData.h"

#include <QList>
#include <QString>

// YF_HOST_SETTINGS when set, else yf-host.ini beside the program when it is there, else
// ~/.config/yf-host/yf-host.ini.
QString HostSettingsPath();
// Every key of those sections, in the order of sections above, each section's keys in file order.
QList<HostSetting> ReadHostSettings(const QString& path);
// The section "CONTROLRIGHTS": a key FormClass.Control per control whose value lists "hidden" and/or
// "disabled" (comma-separated); a control not named keeps its rights.
QList<HostControlRight> ReadControlRights(const QString& path);
QString FindHostSetting(const QList<HostSetting>& settings, const QString& section, const QString& key);

// Writes [section] key=value into the ini file named file (a plain file name; any folder part is
// dropped) beside the program, where the module reads its workstation files. False when it cannot.
bool WriteWorkstationIni(const QString& file, const QString& section, const QString& key, const QString& value);
