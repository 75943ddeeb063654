#pragma once
// GBK, the code page of the printer port and of the files outside programs exchange with us.

#include <QByteArray>
#include <QString>

// The text in GBK; a character GBK lacks becomes '?'.
QByteArray ToGbk(const QString& text);
// A GBK text; bytes that are not valid GBK are read as UTF-8.
QString FromGbk(const QByteArray& bytes);
// The text in GB18030 (every character has a code there).
QByteArray ToGb18030(const QString& text);
