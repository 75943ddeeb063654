/*
 * Makes both staff password forms. For the current one, StaffPasswordHash reads the hash key from
 * XT_XTCS00, EncodeOperatorPassword lays out the DES blocks as hexadecimal text, and
 * OperatorPasswordHash takes the MD5 of that text. The older one is a reversible byte shift and
 * shuffle, its key read from the same table. Text turns into GBK bytes before any cipher step, so
 * limits counted in characters are not limits in bytes.
 */
#include "PasswordForms.h"

#include "GbkText.h"
#include "TestDatabase.h"

#include <QCryptographicHash>
#include <nettle/des.h>

using namespace Qt::StringLiterals;

QString DesEcbHex(const QByteArray& key, QByteArray data)
{
    QByteArray k = key.left(DES_KEY_SIZE);
    k.append(QByteArray(DES_KEY_SIZE - k.size(), '\0'));
    // The cipher takes whole blocks only: 10 bytes grow to 16, while empty data stays empty and
    // gives "".
    if (data.size() % DES_BLOCK_SIZE)
        data.append(QByteArray(DES_BLOCK_SIZE - data.size() % DES_BLOCK_SIZE, '\0'));
    des_ctx ctx;
    des_set_key(&ctx, reinterpret_cast<const uint8_t*>(k.constData())); // weak keys are used as they are
    QByteArray out(data.size(), '\0');
    des_encrypt(&ctx, size_t(data.size()), reinterpret_cast<uint8_t*>(out.data()),
        reinterpret_cast<const uint8_t*>(data.constData()));
    return QString::fromLatin1(out.toHex().toUpper());
}

QString Md5Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toUpper());
}

QString EncodeOperatorPassword(const QString& hashKey, const QString& operatorText, const QString& password)
{
    const QString op = operatorText.trimmed();
    if (op.size() > 8)
        return {};
    const QString head = DesEcbHex(ToGbk(hashKey), ToGbk(op));
    QString pass = password.trimmed();
    if (pass.size() > 24)
        pass = pass.left(24).trimmed();
    QStringList pieces;
    // A password of 20 characters gives pieces of 8, 8 and 4; an empty one gives none, so "++++"
    // follows "====" directly.
    for (int i = 0; i < pass.size() && i < 16; i += 8)
        pieces << pass.mid(i, 8);
    if (pass.size() > 16)
        pieces << pass.mid(16);
    const QByteArray key = Md5Hex(ToGbk(op)).left(8).toLatin1();
    QString result = head + u"===="_s;
    for (const QString& piece : pieces)
        result += DesEcbHex(key, ToGbk(piece));
    return result + u"++++"_s;
}

QString OperatorPasswordHash(const QString& hashKey, qint64 operatorNo, const QString& password)
{
    // The remainder keeps a non-negative number within the 8 characters the encoding accepts:
    // 123456789 is encoded as 23456789.
    return Md5Hex(EncodeOperatorPassword(hashKey, QString::number(operatorNo % 100000000), password).toLatin1());
}

QString StoredPasswordForm(const QString& storedKey, const QString& plain)
{
    // The key added from its second byte on, Base64 without the trailing '=', groups shuffled.
    QByteArray bytes = ToGbk(plain);
    const QByteArray key = ToGbk(storedKey);
    // The key needs at least one byte, since its size is the divisor; a one-byte key starts at 0.
    int k = 1 % int(key.size());
    for (char& b : bytes) {
        // The sum wraps at 256: 0xF0 plus 0x20 is stored as 0x10.
        b = char(quint8(b) + quint8(key[k]));
        k = (k + 1) % int(key.size());
    }
    const QString text = QString::fromLatin1(bytes.toBase64(QByteArray::OmitTrailingEquals));
    // Entry i is the place character i moves to: ABCDE becomes BDAEC, ABCD becomes CBDA and ABC
    // becomes BCA.
    static const int p5[5] = {2, 0, 4, 1, 3}, p4[4] = {3, 1, 0, 2}, p3[3] = {2, 0, 1};
    QString out = text;
    const auto shuffle = [&](int start, const int* perm, int n) {
        for (int i = 0; i < n; ++i)
            out[start + perm[i]] = text[start + i];
    };
    int pos = 0;
    for (; pos + 5 <= text.size(); pos += 5)
        shuffle(pos, p5, 5);
    // A tail of one or two characters stays as it is.
    if (text.size() - pos == 4)
        shuffle(pos, p4, 4);
    else if (text.size() - pos == 3)
        shuffle(pos, p3, 3);
    return out;
}

namespace {

QString DatabaseKey(const TestDatabase& db, const QString& name)
{
    return db.Scalar(u"select VALUE0 from XT_XTCS00 where NAME00 = :NAME00"_sql, {{u"NAME00"_s, name}});
}

} // namespace

QString StaffPasswordHash(const TestDatabase& db, qint64 staffNo, const QString& password)
{
    return OperatorPasswordHash(DatabaseKey(db, u"OperatorHashKey"_s), staffNo, password);
}

QString StaffStoredPassword(const TestDatabase& db, const QString& plain)
{
    return StoredPasswordForm(DatabaseKey(db, u"StoredTextKey"_s), plain);
}
