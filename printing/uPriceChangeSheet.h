#pragma once
// The pharmacy's price-change sheet "药品调价单" on the printer: configurable start and font size, and on
// continuous paper sections of a fixed number of rows, each with its heading, subtotal and signature.

#include <QString>

// YXBMBH: the pharmacy's number as text; DeptName is shown on the sheet. Reprint changes nothing. A
// setting that is no whole number, or a section length below 1, stops before anything is printed and
// names the setting.
void PrintPriceChangeSheet(const QString& YPTJPC, const QString& YXBMBH, const QString& DeptName, bool Reprint);
