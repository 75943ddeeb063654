#pragma once
// Text and number conversions with the rules every stored text and setting of the system was written
// under: Trim strips every character up to the blank, case folding touches ASCII letters only, integers
// may be '$' hexadecimal, floating-point texts carry 15 significant digits.

#include <QString>
#include <stdexcept>

// A text that does not convert to the number or date asked for.
class ConvertError : public std::runtime_error
{
public:
    explicit ConvertError(const QString& message);
    const QString& Message() const { return message_; }

private:
    QString message_;
};

// Strips every character from U+0000 to U+0020 at both ends (or one end).
QString TrimText(const QString& text);
QString TrimLeftText(const QString& text);
QString TrimRightText(const QString& text);

// Only 'a'..'z' and 'A'..'Z' change; other letters stay as they are.
QString UpperCaseAscii(const QString& text);
QString LowerCaseAscii(const QString& text);
bool SameTextAscii(const QString& a, const QString& b);

// Leading blanks, a sign, decimal digits or hexadecimal after '$' or "0x"; nothing may follow.
// Throws ConvertError on anything else or outside the 32-bit (64-bit) range.
int TextToInt(const QString& text);
qint64 TextToInt64(const QString& text);
bool TryTextToInt64(const QString& text, qint64& value);

// Blanks around, a sign, digits with one '.', an exponent; no thousands separators.
double TextToFloat(const QString& text); // throws ConvertError
bool TryTextToFloat(const QString& text, double& value);

// General format with 15 significant digits: "2", "2.5", "0.0001", "1E-5", "1E15", "-3.25".
QString FloatToText(double value);

// The date separator of the process (the module sets '-' when it loads).
constexpr QChar DateSeparator = u'-';
