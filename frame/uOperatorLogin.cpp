#include "uOperatorLogin.h"

#include "Database.h"
#include "GbkText.h"
#include "UserFacingError.h"
#include "uHostParams.h"
#include "uTextRules.h"
#include "ufrmMessage.h"

#include <QCryptographicHash>
#include <nettle/des.h>

using namespace Qt::StringLiterals;

namespace {

class MissingLoginSetting : public UserFacingError
{
public:
    explicit MissingLoginSetting(const QString& name)
        : name_(name)
    { }
    QString ErrorText() const override { return u"未设置系统参数"_s + name_ + u"，无法验证密码"_s; }

private:
    QString name_;
};

QString RequiredSetting(const QString& name)
{
    const QString value = GetSysParam(name);
    if (value.isEmpty())
        throw MissingLoginSetting(name);
    return value;
}

} // namespace

QString DesEcbHex(const QByteArray& key, QByteArray data)
{
    QByteArray k = key.left(DES_KEY_SIZE);
    k.append(QByteArray(DES_KEY_SIZE - k.size(), '\0'));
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

namespace {

void Run(Query* q, const Sql& sql, const QVariantMap& params, bool open)
{
    q->Close();
    q->SetSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q->ParamByName(it.key()).SetValue(it.value());
    if (open)
        q->Open();
    else
        q->ExecSQL();
}

// Group permutations of the older stored form: position i of the plain text comes from position
// Pn[i] of the stored group.
constexpr int Perm5[5] = {2, 0, 4, 1, 3};
constexpr int Perm4[4] = {3, 1, 0, 2};
constexpr int Perm3[3] = {2, 0, 1};

QString UnshuffleStoredText(const QString& text)
{
    QString out = text;
    const auto apply = [&](int start, const int* perm, int n) {
        for (int i = 0; i < n; ++i)
            out[start + i] = text[start + perm[i]];
    };
    int pos = 0;
    for (; pos + 5 <= text.size(); pos += 5)
        apply(pos, Perm5, 5);
    const int rest = int(text.size()) - pos;
    if (rest == 4)
        apply(pos, Perm4, 4);
    else if (rest == 3)
        apply(pos, Perm3, 3);
    return out;
}

QByteArray DecodeBase64Text(QString text)
{
    while (text.size() % 4)
        text += u'=';
    return QByteArray::fromBase64(text.toLatin1());
}

QByteArray UnscrambleStoredText(QByteArray bytes, const QByteArray& key)
{
    if (key.isEmpty())
        return bytes;
    int k = 1 % key.size();
    for (char& b : bytes) {
        b = char(quint8(b) - quint8(key[k]));
        k = (k + 1) % key.size();
    }
    return bytes;
}

} // namespace

QString EncodeOperatorPassword(const QString& operatorText, const QString& password)
{
    const QString op = operatorText.trimmed();
    if (op.size() > 8)
        return {};
    const QString head = DesEcbHex(ToGbk(RequiredSetting(u"OperatorHashKey"_s)), ToGbk(op));
    QString pass = password.trimmed();
    if (pass.size() > 24)
        pass = pass.left(24).trimmed();
    QStringList pieces;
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

QString GetOperatorPasswordHash(qint64 operatorNo, const QString& password)
{
    const QString encoded = EncodeOperatorPassword(QString::number(operatorNo % 100000000), password);
    return Md5Hex(encoded.toLatin1());
}

int VerifyOperatorPassword(const QString& userCode, const QString& password)
{
    Query q(u" select YGBH00,YHKL00,DLMM00 from BM_YGBM00 where UPPER(XKH000)=:XKH000 and CZBZ00 in ('0','1') "_sql);
    q.ParamByName(u"XKH000"_s).SetAsString(UpperCaseAscii(userCode.trimmed()));
    q.Open();
    if (q.IsEmpty()) {
        ShowErr(u"找不到该员工编号对应的用户信息"_s);
        return -1;
    }
    const qint64 staffNo = q.FieldByName(u"YGBH00"_s).AsInteger();
    if (q.FieldByName(u"YHKL00"_s).AsString().trimmed() != GetOperatorPasswordHash(staffNo, password).trimmed()) {
        ShowErr(u"用户密码不正确"_s);
        return -1;
    }
    return int(staffNo);
}

QString DecodeStoredPassword(const QString& stored)
{
    if (stored.isEmpty())
        return {};
    const QByteArray key = ToGbk(RequiredSetting(u"StoredTextKey"_s));
    const QByteArray plain = UnscrambleStoredText(DecodeBase64Text(UnshuffleStoredText(stored)), key);
    const QString text = FromGbk(plain);
    return text == RequiredSetting(u"NoPasswordValue"_s) ? QString() : text;
}

int LoginOperator(Query* q, const QString& systemCode, const QString& userCode, const QString& caption,
    const QString& password, LoginRoad road)
{
    const QString user = userCode.trimmed();
    const QString typed = password.trimmed();
    // The workstation keeps the hash of the password (never the password): it is taken only on the host's
    // own automatic road, never as a typed password.
    const QString autoHash = GetHostSettingText(u"LOGIN"_s, u"AUTOPASS"_s).trimmed();
    const bool autoLogin = GetHostSettingText(u"LOGIN"_s, u"AUTOLOGIN"_s) == u"Y"_s
        && GetHostSettingText(u"LOGIN"_s, u"AUTOUSER"_s).trimmed() == user && caption.contains(u"自动登录"_s)
        && autoHash.size() == 32;

    const QVariantMap system {{u"XTDM00"_s, systemCode}};
    try {
        Run(q, u" select DLFS00,MMXSF0 from XT_YYXT00 where XTDM00=:XTDM00"_sql, system, true);
    } catch (const DbError& e) {
        if (e.ErrorKind() == DbError::Kind::ConnectionLost)
            throw;
        // A database without the flag column.
        Run(q, u" select DLFS00,'-1' MMXSF0 from XT_YYXT00 where XTDM00=:XTDM00"_sql, system, true);
    }
    if (q->IsEmpty())
        return -2;
    QString mode = q->FieldByName(u"DLFS00"_s).AsString().trimmed();
    const QString flag = q->FieldByName(u"MMXSF0"_s).AsString().trimmed();
    if (mode == u"Z"_s && !autoLogin)
        mode = u"0"_s;

    if (user == u"0"_s)
        return mode == u"1"_s ? -3 : mode == u"2"_s ? -6 : -1;
    if (mode != u"0"_s && mode != u"1"_s && mode != u"2"_s && mode != u"Z"_s)
        return -1;

    int result = -1;
    const QVariantMap badge {{u"XKH000"_s, UpperCaseAscii(user)}};
    try {
        if (mode == u"0"_s || mode == u"Z"_s) {
            Run(q,
                flag == u"-1"_s
                    ? u" select YGBH00,' ' YHKL00,DLMM00 from BM_YGBM00 where UPPER(XKH000)=:XKH000 and CZBZ00 in ('0','1') "_sql
                    : u" select YGBH00,YHKL00,DLMM00 from BM_YGBM00 where UPPER(XKH000)=:XKH000 and CZBZ00 in ('0','1') "_sql,
                badge, true);
        } else {
            result = mode == u"1"_s ? -3 : -6;
            Run(q,
                u" select b.ICKMM0 DLMM00,a.YHKL00,a.YGBH00 from BM_YGBM00 a,IC_YHXX00 b where UPPER(a.XKH000)=:XKH000"
                " and b.ZT0000='1' and a.YGBH00=b.YGBH00 and a.CZBZ00 in ('0','1') limit 1"_sql,
                badge, true);
        }
    } catch (const DbError& e) {
        if (e.ErrorKind() == DbError::Kind::ConnectionLost)
            throw;
        return result;
    }
    if (q->IsEmpty())
        return result;
    const qint64 staffNo = q->FieldByName(u"YGBH00"_s).AsInteger();
    const QString newForm = q->FieldByName(u"YHKL00"_s).AsString().trimmed();
    const QString stored = q->FieldByName(u"DLMM00"_s).AsString();

    bool olderForm = false;
    if (mode == u"Z"_s) {
        // Only the hash of the current encoding stands for the person; the older form is a password.
        if (flag != u"1"_s || newForm.isEmpty() || newForm != autoHash)
            return -5;
    } else if (mode == u"2"_s) {
        if (road != LoginRoad::CardRead)
            return -6;
    } else {
        // Staff not moved yet keep signing in with the older form whatever the system's flag says.
        olderForm = (mode == u"1"_s && flag != u"1"_s) || newForm.isEmpty();
        QString expected;
        QString given;
        if (olderForm) {
            expected = stored == RequiredSetting(u"EmptyPasswordMarker"_s) ? QString() : DecodeStoredPassword(stored);
            given = typed;
        } else {
            expected = newForm;
            given = GetOperatorPasswordHash(staffNo, typed);
        }
        if (expected.trimmed() != given.trimmed())
            return mode == u"0"_s ? -4 : -5;
    }

    const auto commitOrAbort = [&](const Sql& sql, const QVariantMap& params) {
        Transaction tx(q->GetDatabase());
        try {
            Run(q, sql, params, false);
            tx.Commit();
        } catch (const DbError& e) {
            if (e.ErrorKind() == DbError::Kind::ConnectionLost)
                throw;
            tx.Rollback();
            throw SilentAbort();
        }
    };
    if (flag != u"-1"_s && flag != u"1"_s)
        commitOrAbort(u"UPDATE XT_YYXT00 SET MMXSF0='1' where XTDM00=:XTDM00"_sql, system);

    if (olderForm && flag != u"-1"_s) {
        QString newPassword = typed;
        if (newPassword.isEmpty() && mode == u"0"_s && systemCode != u"8"_s && systemCode != u"Z"_s)
            newPassword = user;
        commitOrAbort(u"UPDATE BM_YGBM00 SET YHKL00=:YHKL00 where YGBH00=:YGBH00 and YHKL00 is null"_sql,
            {{u"YHKL00"_s, GetOperatorPasswordHash(staffNo, newPassword)}, {u"YGBH00"_s, staffNo}});
        // The new password is never shown: when it was empty the person is asked to change it.
        ShowTip(u"用户"_s + userCode + u" 已经启用新密码算法，"_s
            + (mode == u"0"_s && newPassword == user && typed.isEmpty() ? u"原密码为空，请尽快修改密码。"_s
                                                                        : u"密码不变。"_s));
    }
    return int(staffNo);
}
