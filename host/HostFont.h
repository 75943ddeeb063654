#pragma once
// The host shows Chinese text: the application font is a CJK family the machine has.

#include <QString>
#include <QStringList>

// The first CJK family of our preference that is among families; empty when none is.
QString ChooseCjkFamily(const QStringList& families);
// Sets the application font to that family and stands the workstation's Chinese face names ("宋体",
// "黑体" ...) in for CJK families of this machine (the default font stays when there is none).
void UseCjkFont();
