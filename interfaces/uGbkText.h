#pragma once
// Files exchanged with outside programs are GBK texts.

#include <QByteArray>
#include <QString>

QByteArray ToGbkText(const QString& text);
// A text that is not valid GBK is read as UTF-8.
QString FromGbkText(const QByteArray& bytes);
