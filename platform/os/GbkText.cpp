/*
 * Converts between QString and GBK or GB18030 bytes through iconv, with UTF-8 as the form on the
 * Qt side. Both encoders share one loop that replaces what the target lacks and goes on, while the
 * decoder takes its input whole or not at all. When no converter opens, the bytes are passed on or
 * read as UTF-8.
 */
#include "GbkText.h"

#include <cerrno>
#include <iconv.h>

namespace {

QByteArray Encode(const QString& text, const char* codePage)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open(codePage, "UTF-8");
    if (cd == (iconv_t)-1)
        return utf8;
    // Twice the UTF-8 length is enough: a two-byte character can take four bytes in GB18030, a
    // longer one at most four.
    QByteArray out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            if (errno != EILSEQ)
                break;
            // A character GBK lacks becomes '?'.
            ++in;
            --inLeft;
            // iconv stops at the lead byte, so its 10xxxxxx followers go too; otherwise each would
            // count as another error and add its own '?'.
            while (inLeft > 0 && (uchar(*in) & 0xC0) == 0x80) {
                ++in;
                --inLeft;
            }
            if (outLeft > 0) {
                *outPtr++ = '?';
                --outLeft;
            }
        }
    }
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

} // namespace

QByteArray ToGbk(const QString& text)
{
    return Encode(text, "GBK");
}

QByteArray ToGb18030(const QString& text)
{
    return Encode(text, "GB18030");
}

QString FromGbk(const QByteArray& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == (iconv_t)-1)
        return QString::fromUtf8(bytes);
    QByteArray out(bytes.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(outLeft));
    return ok ? QString::fromUtf8(out) : QString::fromUtf8(bytes);
}
