// The password encoding, the sign-in modes and the move of staff from the older stored form.

#include "BoundaryTestHost.h"
#include "PasswordForms.h"
#include "uOperatorLogin.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

// Sixteen characters, of which the first eight, "Ward Key", are the DES key of an encoding's head.
// EncodingCutsThePasswordIntoEightCharacterPieces spells those eight out, so a change here has to
// be made there too.
const QString HashKey = u"Ward Keys 451!?#"_s;
const QString StoredKey = u"Kq7#p2Z"_s;

// Gives each test staff 9101 to 9105 and systems 91 to 96 in the database, then drives the sign-in
// through Login and the database's own password functions through DbEncoding, DbHash and
// DbDecoded. Expected values come from the C++ functions, called with the same keys that SetUp
// stores as site parameters, so the two sides can only agree while constants and parameters match.
class OperatorLogin : public HostRecordSuite
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the steps below already work through testDb.
        HostRecordSuite::SetUp();
        // The site's keys, which the database's sign-in reads.
        Key(u"OperatorHashKey"_s, HashKey);
        Key(u"StoredTextKey"_s, StoredKey);
        // Staff LG03 carries this marker as its old password, and LG05 the encoded form of the ten
        // zeros below; both stand for "no password". Tests repeat the two values literally.
        Key(u"EmptyPasswordMarker"_s, u"NoPw7Marker123"_s);
        Key(u"NoPasswordValue"_s, u"0000000000"_s);
        // Old rows go before the inserts so that leftovers cannot collide. Clearing
        // yf_password_held matters as well: a staff row that is deleted and made again keeps its
        // password history. DLFS00 is the sign-in mode: "0" asks for the password, "1" needs a
        // staff card, "2" needs a card read, "Z" is automatic. Systems 95 and 96 start with MMXSF0
        // at "0", which the first successful sign-in turns to "1".
        testDb->Exec(u"delete from IC_YHXX00 where YGBH00 between 9101 and 9109;"
                     "delete from BM_YGBM00 where YGBH00 between 9101 and 9109;"
                     "delete from yf_password_held where YGBH00 between 9101 and 9109;"
                     "delete from XT_YYXT00 where XTDM00 in ('91','92','93','94','95','96');"
                     "insert into XT_YYXT00(XTDM00,DLFS00,MMXSF0) values ('91','0','1'),('92','1','1'),"
                     "('93','2','1'),('94','Z','1'),('95','0','0'),('96','1','0')"_sql);
        // The five staff cover the starting points: LG01 has the new form, LG02 only the older
        // one, LG03 the empty marker, LG04 the new form but a cancelled state (2), and LG05 the
        // older form of the no-password value.
        Staff(9101, u"LG01"_s, Hash(9101, u"pw1"_s), {}, 1);
        Staff(9102, u"LG02"_s, {}, StoredForm(u"old2"_s), 1);
        Staff(9103, u"LG03"_s, {}, u"NoPw7Marker123"_s, 0);
        Staff(9104, u"LG04"_s, Hash(9104, u"pw4"_s), {}, 2);
        Staff(9105, u"LG05"_s, {}, StoredForm(u"0000000000"_s), 1);
        // Only LG01 and LG02 get a card; the "no staff card" cases rely on LG03 having none.
        Card(u"C9101"_s, 9101, StoredForm(u"card1"_s));
        Card(u"C9102"_s, 9102, StoredForm(u"card2"_s));
    }
    // Inserts or overwrites, so a test can replace a key that SetUp has already stored.
    void Key(const QString& name, const QString& value)
    {
        testDb->Exec(u"insert into XT_XTCS00 (NAME00, VALUE0) values (:NAME00, :VALUE0)"
                     " on conflict (NAME00) do update set VALUE0 = excluded.VALUE0"_sql,
            {{u"NAME00"_s, name}, {u"VALUE0"_s, value}});
    }
    // Uses the HashKey constant and not the parameter now in the database, so it keeps giving the
    // old result after a test has changed OperatorHashKey.
    static QString Hash(qint64 no, const QString& password) { return OperatorPasswordHash(HashKey, no, password); }
    static QString StoredForm(const QString& plain) { return StoredPasswordForm(StoredKey, plain); }
    // An empty newForm or stored has to arrive as a database null: the count of "YHKL00 is not
    // null" in ResultCodesOfEveryMode would be wrong otherwise.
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
    // Gives the staff number on success and a negative code on failure. The defaults stand for
    // somebody typing a password without a window caption; the automatic login needs the caption,
    // and card-only mode the CardRead road.
    int Login(const QString& system, const QString& user, const QString& password, const QString& caption = {},
        LoginRoad road = LoginRoad::Typed)
    {
        Query q;
        return LoginOperator(&q, system, user, caption, password, road);
    }
    QString Scalar(const Sql& sql, const QVariantMap& params = {}) { return testDb->Scalar(sql, params); }
    // What the database makes of an operator text and a password, and of a stored text.
    QString DbEncoding(const QString& op, const QString& password)
    {
        return Scalar(u"select yf_operator_password_encoding(:OP, :PW)"_sql, {{u"OP"_s, op}, {u"PW"_s, password}});
    }
    QString DbHash(qint64 no, const QString& password)
    {
        return Scalar(u"select yf_operator_password_hash(:NO, :PW)"_sql, {{u"NO"_s, no}, {u"PW"_s, password}});
    }
    // A text that cannot be decoded comes back as null and is turned into "<unreadable>", which
    // keeps it apart from a password that decodes to the empty text.
    QString DbDecoded(const QString& stored)
    {
        return Scalar(u"select coalesce(yf_decode_stored_password(:S), '<unreadable>')"_sql, {{u"S"_s, stored}});
    }
};

// Needs no database, hence no fixture. It pins the C++ functions to known results first, because
// the tests below use them as the reference for the database.
TEST(PasswordPrimitives, PublishedVectors)
{
    EXPECT_EQ(DesEcbHex(QByteArray::fromHex("133457799BBCDFF1"), QByteArray::fromHex("0123456789ABCDEF")),
        u"85E813540F0AB405"_s);
    EXPECT_EQ(DesEcbHex(QByteArray::fromHex("0123456789ABCDEF"), "Now is t"), u"3FA40E8A984D4815"_s);
    EXPECT_EQ(Md5Hex(""), u"D41D8CD98F00B204E9800998ECF8427E"_s);
    EXPECT_EQ(Md5Hex("abc"), u"900150983CD24FB0D6963F7D28E17F72"_s);
    EXPECT_EQ(Md5Hex("message digest"), u"F96B697D7CB7938D525A2F31AAF161D0"_s);
}

TEST_F(OperatorLogin, TheDatabasesDesAgreesWithTheReference)
{
    // Key and data travel as hex text, so zero bytes and bytes above 127 reach the database
    // unchanged.
    const auto des = [this](const QByteArray& key, const QByteArray& data) {
        return Scalar(u"select yf_des_ecb_hex(decode(:K, 'hex'), decode(:D, 'hex'))"_sql,
            {{u"K"_s, QString::fromLatin1(key.toHex())}, {u"D"_s, QString::fromLatin1(data.toHex())}});
    };
    EXPECT_EQ(
        des(QByteArray::fromHex("133457799BBCDFF1"), QByteArray::fromHex("0123456789ABCDEF")), u"85E813540F0AB405"_s);
    EXPECT_EQ(des(QByteArray::fromHex("0123456789ABCDEF"), "Now is t"), u"3FA40E8A984D4815"_s);
    // Short and long keys, data of every length up to three blocks, weak keys and bytes with the top bit set.
    QRandomGenerator random(4711);
    // The generator has a fixed seed, so each run draws the same bytes and a failing case can be
    // repeated.
    const auto bytes = [&random](int n) {
        QByteArray b(n, '\0');
        for (char& c : b)
            c = char(random.bounded(256));
        return b;
    };
    QList<std::pair<QByteArray, QByteArray>> cases {{QByteArray::fromHex("0101010101010101"), bytes(8)},
        {QByteArray::fromHex("FEFEFEFEFEFEFEFE"), bytes(16)}, {"", "x"}, {"k", ""}, {"Ward Keys 451!?#", "1001"}};
    // The upper limit of bounded is exclusive: keys get 1 to 16 bytes, data 0 to 24, which is
    // three DES blocks of eight.
    for (int i = 0; i < 40; ++i)
        cases.append({bytes(random.bounded(1, 17)), bytes(random.bounded(0, 25))});
    for (const auto& [key, data] : cases) {
        SCOPED_TRACE(QByteArray(key.toHex() + " / " + data.toHex()).toStdString());
        EXPECT_EQ(des(key, data), DesEcbHex(key, data));
    }
}

TEST_F(OperatorLogin, TheDatabasesEncodingAndHashAgreeWithTheReference)
{
    // The lengths sit on both sides of the eight-character borders: 8 and 9, 16 and 17, 24 and 25.
    // In "abcdefghijklmnopqrstuvw xyz" the space is the 24th character, so it ends up last once
    // the rest is cut off. Others have blanks at the ends, among them a tab, a wide space and a
    // no-break space.
    const QString passwords[] = {u""_s, u"a"_s, u"abcdefgh"_s, u"abcdefghi"_s, u"abcdefghijklmnop"_s,
        u"abcdefghijklmnopq"_s, u"abcdefghijklmnopqrstuvwx"_s, u"abcdefghijklmnopqrstuvwxy"_s,
        u"abcdefghijklmnopqrstuvw xyz"_s, u" pw1 "_s, u"\t\u3000pw\u00a0"_s, u"药房密码"_s, u"药房密码药房密码药"_s,
        u"Ab1!@#$%^&*()_+-={}[]|\\:;\"'<>,.?/~`"_s, u"价格€"_s, u"x\u0E01y"_s};
    // 100001001 shares its last eight digits with 1001, and 99999999 is the largest number that
    // the modulo leaves alone.
    const qint64 operators[] = {1001, 9101, 0, 99999999, 100001001, 123456789};
    for (const qint64 no : operators) {
        for (const QString& password : passwords) {
            SCOPED_TRACE(QString(QString::number(no) + u" / "_s + password).toStdString());
            // The encoding takes the operator as text that is already reduced, 100001001 becoming
            // "1001", while the hash below takes the full number and reduces it itself.
            EXPECT_EQ(DbEncoding(QString::number(no % 100000000), password),
                EncodeOperatorPassword(HashKey, QString::number(no % 100000000), password));
            EXPECT_EQ(DbHash(no, password), Hash(no, password));
        }
    }
    // Another key, one with characters outside ASCII among them.
    Key(u"OperatorHashKey"_s, u"密钥Keys 7!"_s);
    EXPECT_EQ(DbHash(1001, u"pw"_s), OperatorPasswordHash(u"密钥Keys 7!"_s, 1001, u"pw"_s));
    // Hash still works with the HashKey constant, so a difference here shows that the database
    // used the changed parameter.
    EXPECT_NE(DbHash(1001, u"pw"_s), Hash(1001, u"pw"_s));
}

TEST_F(OperatorLogin, EncodingCutsThePasswordIntoEightCharacterPieces)
{
    // An encoding is the head (the operator text under the site key, 16 hex digits), "====", 16
    // hex digits for each password piece, and "++++".
    const QString head = DesEcbHex("Ward Key", "1001");
    // The piece key is the first eight hex digits of the MD5 text, used as eight characters and
    // not turned back into four bytes.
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
        // The blanks around the number must not count: the head expected below is that of plain
        // "1001".
        const QString encoded = DbEncoding(u" 1001 "_s, c.password);
        ASSERT_TRUE(encoded.startsWith(head + u"===="_s));
        ASSERT_TRUE(encoded.endsWith(u"++++"_s));
        // Nine characters make two pieces, so the length is 16 + 4 + 32 + 4 = 56; an empty
        // password gives 24.
        EXPECT_EQ(encoded.size(), 16 + 4 + 16 * c.pieces + 4);
        // Without a piece, position 20 already holds the closing "++++", so there is nothing to
        // compare.
        if (c.pieces > 0) {
            EXPECT_EQ(encoded.mid(20, 16), DesEcbHex(pieceKey, c.password.left(8).toLatin1()));
        }
        const QString hash = DbHash(1001, c.password);
        EXPECT_EQ(hash.size(), 32);
        EXPECT_EQ(hash, hash.toUpper());
    }
    // The 25th character is dropped.
    EXPECT_EQ(
        DbEncoding(u"1001"_s, u"abcdefghijklmnopqrstuvwxy"_s), DbEncoding(u"1001"_s, u"abcdefghijklmnopqrstuvwx"_s));
    // An operator text of nine digits gives an empty encoding, so a caller has to reduce the
    // number first, as the hash does.
    EXPECT_EQ(DbEncoding(u"123456789"_s, u"pw"_s), u""_s);
    // Operator numbers above eight digits count modulo 100000000.
    EXPECT_EQ(DbHash(123456789, u"pw"_s), DbHash(23456789, u"pw"_s));
    // The staff number goes into the hash, so the same password gives two people different values.
    EXPECT_NE(DbHash(1001, u"pw"_s), DbHash(1002, u"pw"_s));
}

TEST_F(OperatorLogin, TheStoredFormDecodes)
{
    // Every length of the last group of five, characters outside ASCII, and the no-password value.
    const QString plains[] = {u"o"_s, u"ol"_s, u"old"_s, u"old2"_s, u"old22"_s, u"old222"_s, u"old2222"_s,
        u"a longer secret 9"_s, u"药房12"_s, u"card1"_s};
    for (const QString& plain : plains) {
        SCOPED_TRACE(plain.toStdString());
        EXPECT_EQ(DbDecoded(StoredForm(plain)), plain);
    }
    // The ten zeros match the NoPasswordValue parameter, so they decode to an empty password and
    // not to themselves.
    EXPECT_EQ(DbDecoded(StoredForm(u"0000000000"_s)), u""_s);
    EXPECT_EQ(DbDecoded(u""_s), u""_s);
    EXPECT_EQ(DbDecoded(u"#not base64#"_s), u"<unreadable>"_s);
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
    // The code depends on the mode. An unknown user gives -1, -3 or -6 in modes "0", "1" and "2",
    // a wrong password -4 in mode "0" and -5 in mode "1", and an unknown system -2. The user code
    // ignores case, and blanks around the password are dropped. System 92 accepts pw1 for LG01
    // although the card holds card1, because a staff member's new form takes precedence.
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
    // The same empty password that gave -6 when typed is accepted here, because the road says that
    // a card was read.
    EXPECT_EQ(Login(u"93"_s, u"LG01"_s, {}, {}, LoginRoad::CardRead), 9101);
    // LG01 and LG04 had the new form from the start; LG03 and LG05 never signed in above and must
    // still be null.
    EXPECT_EQ(Scalar(u"select count(*) from BM_YGBM00 where YGBH00 between 9101 and 9109 and YHKL00 is not null"_sql),
        u"3"_s); // LG02 was moved to the new form on its way
}

TEST_F(OperatorLogin, AMovedStaffMemberSignsInWithTheNewFormAndOthersStillSignIn)
{
    EXPECT_EQ(Login(u"95"_s, u"LG02"_s, u"old2"_s), 9102);
    // Stops the test here if no notice was shown, since front() on an empty log is undefined.
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.text, u"用户LG02 已经启用新密码算法，密码不变。"_s);
    EXPECT_EQ(Scalar(u"select MMXSF0 from XT_YYXT00 where XTDM00='95'"_sql), u"1"_s);
    EXPECT_EQ(Scalar(u"select YHKL00 from BM_YGBM00 where YGBH00=9102"_sql), Hash(9102, u"old2"_s));
    // The next sign-in reads the new form only.
    testDb->Exec(u"update BM_YGBM00 set DLMM00=null where YGBH00=9102"_sql);
    // With DLMM00 gone, only the hash stored by the first sign-in can let LG02 in.
    EXPECT_EQ(Login(u"95"_s, u"LG02"_s, u"old2"_s), 9102);
    EXPECT_EQ(Login(u"95"_s, u"LG02"_s, u"bad"_s), -4);

    // A staff member without a password gets the user code, and the notice names it.
    prompter.Reset();
    // The empty password fits LG03's marker. The sign-in then stores the user code as the new
    // password, which the hash check below confirms.
    EXPECT_EQ(Login(u"95"_s, u"LG03"_s, u""_s), 9103);
    EXPECT_EQ(prompter.Log().front().request.text, u"用户LG03 已经启用新密码算法，原密码为空，新密码为LG03。"_s);
    EXPECT_EQ(Scalar(u"select YHKL00 from BM_YGBM00 where YGBH00=9103"_sql), Hash(9103, u"LG03"_s));
    EXPECT_EQ(Login(u"95"_s, u"LG05"_s, u""_s), 9105); // the no-password value of the older form
}

TEST_F(OperatorLogin, TheFirstCardSignInDoesNotLockOutStaffNotMovedYet)
{
    EXPECT_EQ(Login(u"96"_s, u"LG02"_s, u"card2"_s), 9102);
    EXPECT_EQ(Scalar(u"select MMXSF0 from XT_YYXT00 where XTDM00='96'"_sql), u"1"_s);
    // Puts LG01 back among the staff not yet moved, while system 96 already has MMXSF0 at "1"; the
    // card's password must still be accepted.
    testDb->Exec(u"update BM_YGBM00 set YHKL00=null where YGBH00=9101"_sql);
    EXPECT_EQ(Login(u"96"_s, u"LG01"_s, u"card1"_s), 9101);
    // LG02 now has the new form, made from card2 at the first sign-in, so the same password goes
    // on working.
    EXPECT_EQ(Login(u"96"_s, u"LG02"_s, u"card2"_s), 9102);
    EXPECT_EQ(Login(u"96"_s, u"LG02"_s, u"bad"_s), -5);
}

// A password in the current form that went blank (here by the owner: the module's role cannot write it) is no
// first sign-in: without an old password to check, nobody gets to set the next one.
TEST_F(OperatorLogin, ABlankedPasswordLetsNobodyChooseTheNextOne)
{
    // Blanks the card's password too, so that the case on system 92 finds nothing there to check
    // against.
    testDb->Exec(u"update IC_YHXX00 set ICKMM0 = null where YGBH00 = 9101"_sql);
    struct Case
    {
        const char* what;
        QString stored; // DLMM00 left beside the blanked YHKL00
        const char* system;
        const char* password;
        int expected;
    };
    // LG03 and LG05 got in with an empty password from the same marker and no-password value. LG01
    // must not, because it has already had a password in the new form. An old form that cannot be
    // read must not count as empty either.
    const Case cases[] = {
        {"no old password, empty typed", {}, "91", "", -4},
        {"no old password, the user code typed", {}, "91", "LG01", -4},
        {"no old password, anything typed", {}, "91", "mine", -4},
        {"the empty marker", u"NoPw7Marker123"_s, "91", "", -4},
        {"the no-password value", StoredForm(u"0000000000"_s), "91", "", -4},
        {"an unreadable old form", u"#junk#"_s, "91", "", -4},
        {"a system not yet moved", {}, "95", "", -4},
        {"a card without a password", {}, "92", "", -5},
        {"the old password, but a wrong one", StoredForm(u"old1"_s), "91", "mine", -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both columns are set anew for each case, so no case depends on the one before it.
        testDb->Exec(
            u"update BM_YGBM00 set YHKL00 = null, DLMM00 = :OLD where YGBH00 = 9101"_sql, {{u"OLD"_s, c.stored}});
        prompter.Reset();
        EXPECT_EQ(Login(QString::fromUtf8(c.system), u"LG01"_s, QString::fromUtf8(c.password)), c.expected);
        // "-" stands for null: a refused sign-in must not have stored a new hash, nor shown the
        // notice about one.
        EXPECT_EQ(Scalar(u"select coalesce(YHKL00, '-') from BM_YGBM00 where YGBH00 = 9101"_sql), u"-"_s);
        EXPECT_TRUE(prompter.Log().empty());
    }
    // The old password itself still signs the person in, and keeps it.
    testDb->Exec(u"update BM_YGBM00 set DLMM00 = :OLD where YGBH00 = 9101"_sql, {{u"OLD"_s, StoredForm(u"old1"_s)}});
    EXPECT_EQ(Login(u"91"_s, u"LG01"_s, u"old1"_s), 9101);
    EXPECT_EQ(Scalar(u"select YHKL00 from BM_YGBM00 where YGBH00 = 9101"_sql), Hash(9101, u"old1"_s));
    // Staff deleted and made again keep their history.
    testDb->Exec(u"delete from IC_YHXX00 where YGBH00 = 9101; delete from BM_YGBM00 where YGBH00 = 9101"_sql);
    // The new row has neither form of password, yet the empty one is refused: the history of
    // number 9101 outlives its staff row.
    Staff(9101, u"LG01"_s, {}, {}, 1);
    EXPECT_EQ(Login(u"91"_s, u"LG01"_s, u""_s), -4);
}

TEST_F(OperatorLogin, AutomaticLoginTakesTheWorkstationsHashOnlyOnItsOwnRoad)
{
    // The workstation's settings hold the finished hash and not the password, so the sign-in below
    // can pass an empty password.
    host.Setting(u"LOGIN"_s, u"AUTOLOGIN"_s, u"Y"_s)
        .Setting(u"LOGIN"_s, u"AUTOUSER"_s, u"LG01"_s)
        .Setting(u"LOGIN"_s, u"AUTOPASS"_s, Hash(9101, u"pw1"_s));
    EXPECT_EQ(Login(u"94"_s, u"LG01"_s, {}, u"自动登录"_s), 9101);
    // Typed as a password the hash is only a wrong password.
    EXPECT_EQ(Login(u"94"_s, u"LG01"_s, Hash(9101, u"pw1"_s)), -4);
    // The caption alone is not enough: system 91 is in mode "0", so the text is checked as a typed
    // password.
    EXPECT_EQ(Login(u"91"_s, u"LG01"_s, Hash(9101, u"pw1"_s), u"自动登录"_s), -4);
    // The hash in the settings is now out of date, which gives -5 on the automatic road where a
    // wrong typed password gives -4.
    testDb->Exec(u"update BM_YGBM00 set YHKL00=:H where YGBH00=9101"_sql, {{u"H"_s, Hash(9101, u"other"_s)}});
    EXPECT_EQ(Login(u"94"_s, u"LG01"_s, {}, u"自动登录"_s), -5);
}

TEST_F(OperatorLogin, VerifyOperatorPasswordSaysWhatFailed)
{
    EXPECT_EQ(VerifyOperatorPassword(u"lg01"_s, u"pw1"_s), 9101);
    EXPECT_EQ(VerifyOperatorPassword(u"LG01"_s, u"bad"_s), -1);
    EXPECT_EQ(VerifyOperatorPassword(u"NOBODY"_s, u"pw1"_s), -1);
    // Both failures return -1, so only the message tells them apart. The list also shows that the
    // successful call displayed nothing.
    EXPECT_EQ(ShownTexts(prompter), (QStringList {u"用户密码不正确"_s, u"找不到该员工编号对应的用户信息"_s}));
}

TEST_F(OperatorLogin, TheCheckersPasswordByBadgeOrByCard)
{
    struct Case
    {
        const char* badge;
        const char* password;
        bool byCard;
        int expected;
    };
    // By card only the card's own password counts, so LG01's pw1 fails there although sign-in on
    // system 92 accepts it. A missing card, a cancelled state and an unknown badge all give -1, a
    // wrong password -4.
    const Case cases[] = {
        {"LG01", "pw1", false, 9101},
        {"lg01", "pw1", false, 9101},
        {"LG01", "bad", false, -4},
        {"LG01", "card1", true, 9101},
        {"LG01", "pw1", true, -4},
        {"LG03", "", true, -1}, // no staff card
        {"LG04", "pw4", false, -1}, // left the hospital
        {"NOBODY", "pw1", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.badge) + "/" + c.password + (c.byCard ? "/card" : ""));
        EXPECT_EQ(
            CheckCheckerPassword(QString::fromUtf8(c.badge), QString::fromUtf8(c.password), c.byCard), c.expected);
    }
    // Unlike VerifyOperatorPassword, this check reports through its result alone and shows no
    // message.
    EXPECT_TRUE(prompter.Log().empty());
}

TEST_F(OperatorLogin, WithoutTheSitesKeyNoPasswordIsChecked)
{
    testDb->Exec(u"delete from XT_XTCS00 where NAME00 = 'OperatorHashKey'"_sql);
    QString refusal;
    // If nothing is thrown, refusal stays empty and the check below fails, so a sign-in that goes
    // through without the key is noticed as well.
    try {
        Login(u"91"_s, u"LG01"_s, u"pw1"_s);
    } catch (const DbError& e) {
        refusal = e.Message();
    }
    EXPECT_TRUE(refusal.contains(u"未设置系统参数OperatorHashKey，无法验证密码"_s)) << refusal.toStdString();
    // The exception must not leave a transaction open on the connection.
    EXPECT_FALSE(connection->InTransaction());
}

} // namespace
