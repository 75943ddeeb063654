#pragma once
// Staff sign-in: the password encoding kept in BM_YGBM00.YHKL00, the check of a typed password, the
// site's login modes (password, card with password, card only, automatic) with the move of staff from
// the older stored form to the current encoding, and the decoder of that older form.
//
// The keys and markers of both forms are the site's (system parameters OperatorHashKey, StoredTextKey,
// EmptyPasswordMarker, NoPasswordValue): stored passwords are only readable with the values that wrote them.

#include <QString>

class Query;

// DES (electronic-codebook) under the key's first 8 bytes, zero-padded, of the data zero-padded to a
// multiple of 8 bytes; MD5. Both as upper-case hexadecimal.
QString DesEcbHex(const QByteArray& key, QByteArray data);
QString Md5Hex(const QByteArray& data);

// Head (DES of the operator text) + "====" + the password's 8-character pieces enciphered + "++++";
// "" when the trimmed operator text is longer than 8 characters. Throws UserFacingError without the key.
QString EncodeOperatorPassword(const QString& operatorText, const QString& password);
// 32 upper-case hexadecimal digits: MD5 of the encoding under the operator number mod 100000000.
QString GetOperatorPasswordHash(qint64 operatorNo, const QString& password);

// The staff number, or -1 after an error box.
int VerifyOperatorPassword(const QString& userCode, const QString& password);

// How the person reached the sign-in: only a card read lets the card-only mode pass.
enum class LoginRoad { Typed, CardRead };

// The staff number, or -1 ... -6 (see the table of LoginOperator's results in the module's documentation:
// -1 unknown staff in the password mode, -2 unknown system, -3/-6 no staff card, -4/-5 wrong password).
// Runs its statements on query; shows no box but the migration notice.
int LoginOperator(Query* query, const QString& systemCode, const QString& userCode, const QString& caption,
    const QString& password, LoginRoad road = LoginRoad::Typed);

// The plain password of the older stored form; "" for none.
QString DecodeStoredPassword(const QString& stored);
