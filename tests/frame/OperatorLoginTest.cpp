// The password encoding, the sign-in modes and the move of staff from the older stored form.

#include "BoundaryTestHost.h"
#include "uOperatorLogin.h"

using namespace Qt::StringLiterals;

namespace {

const QString StoredKey = u"Kq7#p2Z"_s;

// The older stored form as the system that wrote it: key added from its second byte, Base64 without
// the trailing '=', groups shuffled (the inverse of what the decoder undoes).
QString StoredForm(const QString& plain)
{
    QByteArray bytes = plain.toUtf8();
    const QByteArray key = StoredKey.toLatin1();
    int k = 1;
    for (char& b : bytes) {
        b = char(quint8(b) + quint8(key[k]));
        k = (k + 1) % key.size();
    }
    const QString text = QString::fromLatin1(bytes.toBase64(QByteArray::OmitTrailingEquals));
    static const int p5[5] = {2, 0, 4, 1, 3}, p4[4] = {3, 1, 0, 2}, p3[3] = {2, 0, 1};
    QString out = text;
    const auto shuffle = [&](int start, const int* perm, int n) {
        for (int i = 0; i < n; ++i)
            out[start + perm[i]] = text[start + i];
    };
    int pos = 0;
    for (; pos + 5 <= text.size(); pos += 5)
        shuffle(pos, p5, 5);
    if (text.size() - pos == 4)
        shuffle(pos, p4, 4);
    else if (text.size() - pos == 3)
        shuffle(pos, p3, 3);
    return out;
}

class OperatorLogin : public HostRecordSuite
{
protected:
    void SetUp() override
    {
        HostRecordSuite::SetUp();
        host.SysParam(u"OperatorHashKey"_s, u"Ward Keys 451!?#"_s)
            .SysParam(u"StoredTextKey"_s, StoredKey)
            .SysParam(u"EmptyPasswordMarker"_s, u"NoPw7Marker123"_s)
            .SysParam(u"NoPasswordValue"_s, u"0000000000"_s);
        testDb->Exec(u"delete from IC_YHXX00 where YGBH00 between 9101 and 9109;"
                     "delete from BM_YGBM00 where YGBH00 between 9101 and 9109;"
                     "delete from XT_YYXT00 where XTDM00 in ('91','92','93','94','95','96');"
                     "insert into XT_YYXT00(XTDM00,DLFS00,MMXSF0) values ('91','0','1'),('92','1','1'),"
                     "('93','2','1'),('94','Z','1'),('95','0','0'),('96','1','0')"_sql);
        Staff(9101, u"LG01"_s, Hash(9101, u"pw1"_s), {}, 1);
        Staff(9102, u"LG02"_s, {}, StoredForm(u"old2"_s), 1);
        Staff(9103, u"LG03"_s, {}, u"NoPw7Marker123"_s, 0);
        Staff(9104, u"LG04"_s, Hash(9104, u"pw4"_s), {}, 2);
        Staff(9105, u"LG05"_s, {}, StoredForm(u"0000000000"_s), 1);
        Card(u"C9101"_s, 9101, StoredForm(u"card1"_s));
        Card(u"C9102"_s, 9102, StoredForm(u"card2"_s));
    }
    QString Hash(qint64 no, const QString& password) { return GetOperatorPasswordHash(no, password); }
    void Staff(int no, const QString& badge, const QString& newForm, const QString& stored, int state)
    {
        testDb->Exec(u"insert into BM_YGBM00(YGBH00,ZWXM00,BMBH00,XKH000,YHKL00,DLMM00,CZBZ00) "
                     "values (:NO,'测试员',401,:BADGE,:NEW,:OLD,:STATE)"_sql,
            {{u"NO"_s, no}, {u"BADGE"_s, badge}, {u"NEW"_s, newForm}, {u"OLD"_s, stored}, {u"STATE"_s, state}});
    }
    void Card(const QString& cardNo, int staffNo, const QString& stored)
    {
        testDb->Exec(u"insert into IC_YHXX00(ICKH00,YGBH00,ICKMM0,ZT0000) values (:C,:S,:P,'1')"_sql,
            {{u"C"_s, cardNo}, {u"S"_s, staffNo}, {u"P"_s, stored}});
    }
    int Login(const QString& system, const QString& user, const QString& password, const QString& caption = {},
        LoginRoad road = LoginRoad::Typed)
    {
        Query q;
        return LoginOperator(&q, system, user, caption, password, road);
    }
    QString Scalar(const Sql& sql) { return testDb->Scalar(sql); }
};

TEST(PasswordPrimitives, PublishedVectors)
{
    EXPECT_EQ(DesEcbHex(QByteArray::fromHex("133457799BBCDFF1"), QByteArray::fromHex("0123456789ABCDEF")),
        u"85E813540F0AB405"_s);
    EXPECT_EQ(DesEcbHex(QByteArray::fromHex("0123456789ABCDEF"), "Now is t"), u"3FA40E8A984D4815"_s);
    EXPECT_EQ(Md5Hex(""), u"D41D8CD98F00B204E9800998ECF8427E"_s);
    EXPECT_EQ(Md5Hex("abc"), u"900150983CD24FB0D6963F7D28E17F72"_s);
    EXPECT_EQ(Md5Hex("message digest"), u"F96B697D7CB7938D525A2F31AAF161D0"_s);
}

TEST_F(OperatorLogin, EncodingCutsThePasswordIntoEightCharacterPieces)
{
    const QString head = DesEcbHex("Ward Key", "1001");
    const QByteArray pieceKey = Md5Hex("1001").left(8).toLatin1();
    struct Case
    {
        QString password;
        int pieces;
    };
    const Case cases[] = {{u""_s, 0}, {u"abcdefgh"_s, 1}, {u"abcdefghi"_s, 2}, {u"abcdefghijklmnop"_s, 2},
        {u"abcdefghijklmnopq"_s, 3}, {u"abcdefghijklmnopqrstuvwxy"_s, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        const QString encoded = EncodeOperatorPassword(u" 1001 "_s, c.password);
        ASSERT_TRUE(encoded.startsWith(head + u"===="_s));
        ASSERT_TRUE(encoded.endsWith(u"++++"_s));
        EXPECT_EQ(encoded.size(), 16 + 4 + 16 * c.pieces + 4);
        if (c.pieces > 0) {
            EXPECT_EQ(encoded.mid(20, 16), DesEcbHex(pieceKey, c.password.left(8).toLatin1()));
        }
        const QString hash = GetOperatorPasswordHash(1001, c.password);
        EXPECT_EQ(hash.size(), 32);
        EXPECT_EQ(hash, hash.toUpper());
    }
    // The 25th character is dropped.
    EXPECT_EQ(EncodeOperatorPassword(u"1001"_s, u"abcdefghijklmnopqrstuvwxy"_s),
        EncodeOperatorPassword(u"1001"_s, u"abcdefghijklmnopqrstuvwx"_s));
    EXPECT_EQ(EncodeOperatorPassword(u"123456789"_s, u"pw"_s), u""_s);
    // Operator numbers above eight digits count modulo 100000000.
    EXPECT_EQ(GetOperatorPasswordHash(123456789, u"pw"_s), GetOperatorPasswordHash(23456789, u"pw"_s));
    EXPECT_NE(GetOperatorPasswordHash(1001, u"pw"_s), GetOperatorPasswordHash(1002, u"pw"_s));
}

TEST_F(OperatorLogin, TheStoredFormDecodes)
{
    EXPECT_EQ(DecodeStoredPassword(StoredForm(u"old2"_s)), u"old2"_s);
    EXPECT_EQ(DecodeStoredPassword(StoredForm(u"a longer secret 9"_s)), u"a longer secret 9"_s);
    EXPECT_EQ(DecodeStoredPassword(StoredForm(u"0000000000"_s)), u""_s);
    EXPECT_EQ(DecodeStoredPassword(u""_s), u""_s);
}

TEST_F(OperatorLogin, ResultCodesOfEveryMode)
{
    struct Case
    {
        const char* system;
        const char* user;
        const char* password;
        int expected;
    };
    const Case cases[] = {
        {"99", "LG01", "pw1", -2},
        {"91", "0", "pw1", -1},
        {"92", "0", "pw1", -3},
        {"93", "0", "pw1", -6},
        {"91", "NOBODY", "pw1", -1},
        {"91", "LG04", "pw4", -1}, // cancelled staff
        {"91", "lg01", " pw1 ", 9101},
        {"91", "LG01", "bad", -4},
        {"91", "LG02", "old2", 9102}, // not moved yet: the older form
        {"92", "LG01", "pw1", 9101},
        {"92", "LG01", "bad", -5},
        {"92", "LG03", "", -3}, // no staff card
        {"93", "LG01", "", -6}, // card-only mode without a card read
        {"94", "LG01", "pw1", 9101}, // automatic mode without the automatic login: mode "0"
        {"91", "X' or '1'='1", "pw1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + "/" + c.user + "/" + c.password);
        EXPECT_EQ(
            Login(QString::fromUtf8(c.system), QString::fromUtf8(c.user), QString::fromUtf8(c.password)), c.expected);
    }
    EXPECT_EQ(Login(u"93"_s, u"LG01"_s, {}, {}, LoginRoad::CardRead), 9101);
    EXPECT_EQ(Scalar(u"select count(*) from BM_YGBM00 where YGBH00 between 9101 and 9109 and YHKL00 is not null"_sql),
        u"3"_s); // LG02 was moved to the new form on its way
}

TEST_F(OperatorLogin, AMovedStaffMemberSignsInWithTheNewFormAndOthersStillSignIn)
{
    EXPECT_EQ(Login(u"95"_s, u"LG02"_s, u"old2"_s), 9102);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.text, u"用户LG02 已经启用新密码算法，密码不变。"_s);
    EXPECT_EQ(Scalar(u"select MMXSF0 from XT_YYXT00 where XTDM00='95'"_sql), u"1"_s);
    EXPECT_EQ(Scalar(u"select YHKL00 from BM_YGBM00 where YGBH00=9102"_sql), Hash(9102, u"old2"_s));
    // The next sign-in reads the new form only.
    testDb->Exec(u"update BM_YGBM00 set DLMM00=null where YGBH00=9102"_sql);
    EXPECT_EQ(Login(u"95"_s, u"LG02"_s, u"old2"_s), 9102);
    EXPECT_EQ(Login(u"95"_s, u"LG02"_s, u"bad"_s), -4);

    // A staff member without a password gets the user code, and the notice does not show it.
    prompter.Reset();
    EXPECT_EQ(Login(u"95"_s, u"LG03"_s, u""_s), 9103);
    EXPECT_EQ(prompter.Log().front().request.text, u"用户LG03 已经启用新密码算法，原密码为空，请尽快修改密码。"_s);
    EXPECT_EQ(Scalar(u"select YHKL00 from BM_YGBM00 where YGBH00=9103"_sql), Hash(9103, u"LG03"_s));
    EXPECT_EQ(Login(u"95"_s, u"LG05"_s, u""_s), 9105); // the no-password value of the older form
}

TEST_F(OperatorLogin, TheFirstCardSignInDoesNotLockOutStaffNotMovedYet)
{
    EXPECT_EQ(Login(u"96"_s, u"LG02"_s, u"card2"_s), 9102);
    EXPECT_EQ(Scalar(u"select MMXSF0 from XT_YYXT00 where XTDM00='96'"_sql), u"1"_s);
    testDb->Exec(u"update BM_YGBM00 set YHKL00=null where YGBH00=9101"_sql);
    EXPECT_EQ(Login(u"96"_s, u"LG01"_s, u"card1"_s), 9101);
    EXPECT_EQ(Login(u"96"_s, u"LG02"_s, u"card2"_s), 9102);
    EXPECT_EQ(Login(u"96"_s, u"LG02"_s, u"bad"_s), -5);
}

TEST_F(OperatorLogin, AutomaticLoginTakesTheWorkstationsHashOnlyOnItsOwnRoad)
{
    host.Setting(u"LOGIN"_s, u"AUTOLOGIN"_s, u"Y"_s)
        .Setting(u"LOGIN"_s, u"AUTOUSER"_s, u"LG01"_s)
        .Setting(u"LOGIN"_s, u"AUTOPASS"_s, Hash(9101, u"pw1"_s));
    EXPECT_EQ(Login(u"94"_s, u"LG01"_s, {}, u"自动登录"_s), 9101);
    // Typed as a password the hash is only a wrong password.
    EXPECT_EQ(Login(u"94"_s, u"LG01"_s, Hash(9101, u"pw1"_s)), -4);
    EXPECT_EQ(Login(u"91"_s, u"LG01"_s, Hash(9101, u"pw1"_s), u"自动登录"_s), -4);
    testDb->Exec(u"update BM_YGBM00 set YHKL00=:H where YGBH00=9101"_sql, {{u"H"_s, Hash(9101, u"other"_s)}});
    EXPECT_EQ(Login(u"94"_s, u"LG01"_s, {}, u"自动登录"_s), -5);
}

TEST_F(OperatorLogin, VerifyOperatorPasswordSaysWhatFailed)
{
    EXPECT_EQ(VerifyOperatorPassword(u"lg01"_s, u"pw1"_s), 9101);
    EXPECT_EQ(VerifyOperatorPassword(u"LG01"_s, u"bad"_s), -1);
    EXPECT_EQ(VerifyOperatorPassword(u"NOBODY"_s, u"pw1"_s), -1);
    EXPECT_EQ(ShownTexts(prompter), (QStringList {u"用户密码不正确"_s, u"找不到该员工编号对应的用户信息"_s}));
}

TEST_F(OperatorLogin, WithoutTheSitesKeyNothingIsEncoded)
{
    ResetLoadedModuleGlobals();
    BoundaryTestHost bare;
    HostContext = bare.Context();
    EXPECT_ANY_THROW(GetOperatorPasswordHash(1001, u"pw"_s));
    HostContext = host.Context();
}

} // namespace
