#pragma once
// Plain text logs of the module: one general log a day and topic logs with a folder per month.
// Each call opens, appends one line and closes, so the files can be read while the module runs.
// Files are UTF-8 text.

#include <QString>

class QDateTime;

// Appends "/*hh:nn:ss:zzz */  " + text + CR LF to <log folder>/yyyymmdd.log.
// A failed write shows "写入日志错误" and returns normally.
void WriteLog(const QString& text);

// Appends "hh:nn:ss:zzz  " + text + CR LF to <log folder>/<subFolder>/yyyymm/yyyymmdd.log; a trailing
// separator on subFolder ('/' or '\') makes no difference. A failed write shows "写入日志信息错误".
void WriteLogEx(const QString& subFolder, const QString& text);

// The log folder with a trailing '/': the setting YF_LOG_DIR (environment) when set, else "Log/" in the
// host program folder (HostProgramFolder).
QString LogFolder();
// Overrides the folder for this process (settings and tests); an empty text goes back to the default.
void SetLogFolder(const QString& folder);

// The local clock the names and lines are read from; nullptr goes back to the real clock (tests pin it).
void SetLogClock(QDateTime (*now)());
