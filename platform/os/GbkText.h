#pragma once
// GBK, the code page of the printer port and of the files outside programs exchange with us.

#include <QByteArray>
#include <QString>

// The text in GBK; a character GBK lacks becomes '?'.
QByteArray ToGbk(const QString& text);
// The GBK bytes as text; a byte sequence that is not GBK becomes '?'.
QString FromGbk(const QByteArray& bytes);
