#pragma once
// The staff password forms made in C++, for fixtures and for comparing with the database's sign-in routines,
// which alone make and check them in the product: the current encoding kept in BM_YGBM00.YHKL00 and the older
// stored form of DLMM00 and IC_YHXX00.ICKMM0.

#include <QByteArray>
#include <QString>

class TestDatabase;

// DES (electronic-codebook) under the key's first 8 bytes, zero-padded, of the data zero-padded to a
// multiple of 8 bytes; MD5. Both as upper-case hexadecimal.
QString DesEcbHex(const QByteArray& key, QByteArray data);
QString Md5Hex(const QByteArray& data);

// Head (DES of the operator text under the hash key) + "====" + the password's 8-character pieces enciphered
// + "++++"; "" when the trimmed operator text is longer than 8 characters.
QString EncodeOperatorPassword(const QString& hashKey, const QString& operatorText, const QString& password);
// 32 upper-case hexadecimal digits: MD5 of the encoding under the operator number mod 100000000.
QString OperatorPasswordHash(const QString& hashKey, qint64 operatorNo, const QString& password);
// The older stored form of a password under the stored-text key (the inverse of what the sign-in decodes).
QString StoredPasswordForm(const QString& storedKey, const QString& plain);

// Under the keys the database holds (read as the owner).
QString StaffPasswordHash(const TestDatabase& db, qint64 staffNo, const QString& password);
QString StaffStoredPassword(const TestDatabase& db, const QString& plain);
