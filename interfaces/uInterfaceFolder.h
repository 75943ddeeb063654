#pragma once
// The dispensing machine's interface folder, shared by the outpatient and the ward runs.

#include <QString>

// A name for an interface file made from database values: refuses separators and "..".
bool IsSafeInterfaceFileName(const QString& fileName);
// With the machine interface on ("YK_QYNBFJK" "Y") and a drug of this pharmacy that has an interface code,
// the folder must take a file; false after "接口文件路径不存在!" or "无法连接服务器!". makeFolder creates
// it first when it is missing.
bool CheckInterfaceDirectory(const QString& folder, bool makeFolder);
