/*
 * Converts between Qt strings and GBK bytes through iconv. When a text cannot be converted as a
 * whole, both directions fall back to UTF-8, so a caller gets a text and no error.
 */
#include "uGbkText.h"

#include <iconv.h>

namespace {

// Converts the whole text or fails (no half conversions).
bool Convert(const char* to, const char* from, const QByteArray& in, QByteArray& out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1)
        return false;
    // Going from GBK to UTF-8 a two-byte character grows to three: ten of them take 20 bytes, need
    // 30 and get 44. The other direction does not grow.
    out = QByteArray(in.size() * 2 + 4, '\0');
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    // iconv reports -1 for an invalid or cut-off character. What was converted up to there stays
    // in out, so out counts only when the answer is true.
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(outLeft));
    return ok;
}

} // namespace

QByteArray ToGbkText(const QString& text)
{
    QByteArray out;
    return Convert("GBK", "UTF-8", text.toUtf8(), out) ? out : text.toUtf8();
}

QString FromGbkText(const QByteArray& bytes)
{
    QByteArray out;
    return Convert("UTF-8", "GBK", bytes, out) ? QString::fromUtf8(out) : QString::fromUtf8(bytes);
}
