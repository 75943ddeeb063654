#pragma once
// The sheet reports the unit-dose run and the sheet re-make both print, by their report number.

#include <QStringList>

// Detail 6, summary 7, serial labels 12, drug labels 14 and 16, QR labels 20 and delivery labels 27, with
// the values in the report's order; false (nothing printed) for another number.
bool PrintWardSheetReport(int reportNo, const QStringList& a);
