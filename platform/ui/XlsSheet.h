#pragma once
// The rows of an old-style .xls workbook's first sheet as texts, read with libfreexl.

#include <QList>
#include <QString>
#include <QStringList>

enum class TXlsRead { Done, NotOpened, NoSheet };

// The rows below the first (the captions) of the first sheet, each with the texts of its first columns
// cells: a number with up to 15 significant digits, any other value trimmed, an empty text where the sheet
// has no such cell or it cannot be read.
TXlsRead ReadXlsFirstSheet(const QString& file, int columns, QList<QStringList>& rows);
