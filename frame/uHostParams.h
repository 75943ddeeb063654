#pragma once
// Readers of the module's configuration: system and user parameters of the host record, general
// dictionaries (BM_TYZD00), host workstation settings, ini files beside the host program.
// Keys of parameters and settings match without regard to letter case; an empty value counts as missing.

#include "DLL_YF_QPNV.h"

#include <QString>
#include <QVariant>

// A text of the host record: UTF-8, nullptr for the empty text.
QString HostText(const char* text);

// The system parameter (first list, then the fallback list), or Default.
QString GetSysParam(const QString& name, const QString& defaultValue = {});
// The operator's parameter, or Default.
QString GetUserParam(const QString& name, const QString& defaultValue = {});

void GetHostParamValue(const THostParamSet* paramSet, const QString& name, const QString& defaultValue, QString& value);
void GetHostParamValue2(
    const THostParamSet* paramSet, const QString& name, const QString& defaultValue, QString& value);

// Every valid value of a dictionary joined by ',' ("" when none).
QString GetDictValueList(const QString& dictName);
// The value under one code; no row gives Default as passed, a blank value the trimmed Default.
QString GetDictValue(const QString& dictName, const QString& code, const QString& defaultValue);

// The host setting as text, integer 0 when missing; left unchanged when there is no host record.
void GetHostSetting(const QString& section, const QString& key, QVariant& value);
// The same as text: "0" when missing, "" when there is no host record.
QString GetHostSettingText(const QString& section, const QString& key);
const THostSettingItem* FindHostSetting(const THostContext* context, const QString& section, const QString& key);
void GetHostSettingValue(const THostContext* context, const QString& section, const QString& key, QVariant& value);

// The folder of the host program with a trailing '/'; SetHostProgramFolder overrides it (tests, a read-only
// install). The environment variable YF_HOST_DIR overrides it as well.
QString HostProgramFolder();
void SetHostProgramFolder(const QString& folder);
// The full path of a file in the host folder, matched without regard to letter case; the exact
// name in that folder when no file matches.
QString HostFilePath(const QString& fileName);

// The ini value under [Section] Key of a file beside the host program, or Default; a missing file
// shows "找不到<path> 文件" and gives Default.
QString ReadExeIni(const QString& iniFile, const QString& section, const QString& key, const QString& defaultValue);
// Asks the host to store a workstation setting ("SETMYPARAMVALUE@"); the module never writes it itself.
void WriteHostIniValue(
    const QString& iniFile, const QString& section, const QString& key, const QString& value, bool flag);
