// IC cards in the readers: the reader loop, blank and illegal cards, card states, old cards and the
// message mode of the reader's failures.

#include "CardSuite.h"
#include "uCardReading.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject CardIn(int port, const QString& kind, int code, const QString& number, const QString& second = {})
{
    // Without a second number the first is repeated. The test is for null and not for empty, so a
    // caller can still pass an empty second number on purpose.
    return {{u"port"_s, port}, {u"kind"_s, kind}, {u"code"_s, code}, {u"number"_s, number},
        {u"second"_s, second.isNull() ? number : second}};
}

class ICCardTest : public CardSuite
{
protected:
    // One card for each state the tests need: 1 can be read, 2 is suspended and 3 is void. Their
    // numbers share the beginning 13501, which the check for another hospital's card relies on.
    static void SetUpTestSuite()
    {
        CardSuite::SetUpTestSuite();
        testDb->Exec(u"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000) values "
                     "('1350100000001', '1350100000001', 'K1', 50001, '1'), "
                     "('1350100000002', '1350100000002', 'K2', 50002, '2'), "
                     "('1350100000003', '1350100000003', 'K3', 50003, '3')"_sql);
    }
    // The three settings are parallel lists, one entry per reader, and each entry ends with a
    // semicolon. Since the settings are loaded here, a test must write any further setting before
    // this call.
    void OneReader(const QString& kinds = u"SLE4442;"_s)
    {
        Setting(u"ICK"_s, u"COM"_s, u"1;"_s);
        Setting(u"ICK"_s, u"ICKJ"_s, u"M1;"_s);
        Setting(u"ICK"_s, u"BRKL"_s, kinds);
        LoadSettings();
    }
    // The sixth argument, false here, keeps old regional cards from being registered; the test for
    // those cards calls ReadICCardInfo directly to switch it on.
    bool ReadCard(QString& card, QString& patient)
    {
        QString face;
        int staff = 0;
        return ReadICCardInfo(u"1"_s, card, staff, patient, face, false, QString());
    }
};

TEST_F(ICCardTest, ValidCardGivesItsAccount)
{
    OneReader();
    // Code 0 means the reader delivered a number. It is found with state 1, so the read goes
    // through to patient 50001.
    Scenario(u"ICK_IO"_s, {{u"cards"_s, QJsonArray {CardIn(1, u"SLE4442"_s, 0, u"1350100000001"_s)}}});
    QString card, patient;
    EXPECT_TRUE(ReadCard(card, patient));
    EXPECT_EQ(card, u"1350100000001"_s);
    EXPECT_EQ(patient, u"50001"_s);
    EXPECT_EQ(ICKParam->KindRead, u"ICK"_s);
    EXPECT_TRUE(Shown().isEmpty());
    const auto calls = Calls(u"ICK_IO"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0][u"port"_s].toInt(), 1);
    EXPECT_EQ(calls[0][u"model"_s].toString(), u"M1"_s);
    EXPECT_EQ(calls[0][u"flag"_s].toString(), u"1"_s);
}

struct ReadCase
{
    const char* name;
    QJsonArray cards;
    QString kinds;
    // "0" shows a failure to the operator, "1" writes it to the log instead, and "2" shows
    // nothing.
    QString displayMode;
    QStringList shown;
    // Left empty where the log is not examined, so an empty text does not claim that nothing was
    // logged.
    QString logged;
};

TEST_F(ICCardTest, FailedReadsShowWhatWentWrong)
{
    // An error text reads model, kind, result. The blank numbers end in 24 although the scenario's
    // code is 0, so that result comes from the check of the number, not from the reader. In
    // 13501a0000001 the letter is the sixth character and is reported as 5, because positions
    // count from 0.
    const QList<ReadCase> cases {
        {"card state 2", {CardIn(1, u"SLE4442"_s, 0, u"1350100000002"_s)}, u"SLE4442;"_s, u"0"_s,
            {u"此卡为暂停使用卡"_s}, {}},
        {"card state 3", {CardIn(1, u"SLE4442"_s, 0, u"1350100000003"_s)}, u"SLE4442;"_s, u"0"_s, {u"此卡为作废卡"_s},
            {}},
        {"fifteen F is no card", {CardIn(1, u"SLE4442"_s, 0, u"FFFFFFFFFFFFFFF"_s)}, u"SLE4442;"_s, u"0"_s,
            {u"读卡发生错误:M1:SLE4442:24"_s}, {}},
        {"9D01 with zeros is no card", {CardIn(1, u"SLE4442"_s, 0, u"9D01AAAAAAAAAA0000000000AB"_s)}, u"SLE4442;"_s,
            u"0"_s, {u"读卡发生错误:M1:SLE4442:24"_s}, {}},
        {"zeros in a long buffer", {CardIn(1, u"SLE4442"_s, 0, u"ABCDEFGHIJKLMN000000000000000XYZ"_s)}, u"SLE4442;"_s,
            u"0"_s, {u"读卡发生错误:M1:SLE4442:24"_s}, {}},
        {"an illegal character names its position", {CardIn(1, u"SLE4442"_s, 0, u"13501a0000001"_s)}, u"SLE4442;"_s,
            u"0"_s, {u"读卡号失败，该卡不是合法卡片！:5"_s}, {}},
        {"the same in the log", {CardIn(1, u"SLE4442"_s, 0, u"13501a0000001"_s)}, u"SLE4442;"_s, u"1"_s, {},
            u"读卡号失败，该卡不是合法卡片！:5"_s},
        {"another hospital's card", {CardIn(1, u"SLE4442"_s, 0, u"1350200000001"_s)}, u"SLE4442;"_s, u"0"_s,
            {u"该卡不是本院合法使用卡片！"_s}, {}},
        {"an unknown card", {CardIn(1, u"SLE4442"_s, 0, u"1350100000099"_s)}, u"SLE4442;"_s, u"0"_s,
            {u"在数据库中不存在此IC卡,请入库登记！"_s}, {}},
        {"an unknown card in the log", {CardIn(1, u"SLE4442"_s, 0, u"1350100000099"_s)}, u"SLE4442;"_s, u"1"_s, {},
            u"在数据库中不存在此IC卡,请入库登记！"_s},
        {"an unknown card, display off", {CardIn(1, u"SLE4442"_s, 0, u"1350100000099"_s)}, u"SLE4442;"_s, u"2"_s, {},
            {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        // Written before OneReader, whose LoadSettings brings the new mode into effect for this
        // case.
        Setting(u"ICK"_s, u"CWXSFS"_s, c.displayMode);
        OneReader(c.kinds);
        Scenario(u"ICK_IO"_s, {{u"cards"_s, c.cards}});
        QString card, patient;
        EXPECT_FALSE(ReadCard(card, patient));
        EXPECT_EQ(Shown(), c.shown);
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(Logged().contains(c.logged));
        }
    }
}

TEST_F(ICCardTest, ReaderSettingsWithoutSemicolonDescribeNoReader)
{
    for (const QString& mode : {u"0"_s, u"1"_s}) {
        prompter.Reset();
        Setting(u"ICK"_s, u"CWXSFS"_s, mode);
        // A lone "1" without its semicolon yields no reader entry, so the read stops at the
        // settings and the library is not called. The message then follows the display mode like
        // any other failure.
        Setting(u"ICK"_s, u"COM"_s, u"1"_s);
        LoadSettings();
        QString card, patient;
        EXPECT_FALSE(ReadCard(card, patient));
        if (mode == u"0"_s) {
            EXPECT_EQ(Shown(), QStringList {u"login.ini中卡参数设置错误！"_s});
        } else {
            EXPECT_TRUE(Shown().isEmpty());
            EXPECT_TRUE(Logged().contains(u"login.ini中卡参数设置错误！"_s));
        }
    }
    EXPECT_TRUE(Calls(u"ICK_IO"_s).isEmpty());
}

TEST_F(ICCardTest, EveryKindOfEveryReaderIsTriedBeforeTheReadFails)
{
    Setting(u"ICK"_s, u"COM"_s, u"1;2;"_s);
    Setting(u"ICK"_s, u"ICKJ"_s, u"M1;M2;"_s);
    // Commas separate the kinds of one reader and semicolons the readers: port 1 has SLE4442 and
    // YB-CPUK, port 2 has SLE4428.
    Setting(u"ICK"_s, u"BRKL"_s, u"SLE4442,YB-CPUK;SLE4428;"_s);
    LoadSettings();
    Scenario(u"ICK_IO"_s,
        {{u"cards"_s,
            QJsonArray {CardIn(1, u"SLE4442"_s, 30, u""_s), CardIn(1, u"YB-CPUK"_s, 30, u""_s),
                CardIn(2, u"SLE4428"_s, 30, u""_s)}}});
    QString card, patient;
    EXPECT_FALSE(ReadCard(card, patient));
    // All three attempts return 30, yet a single message appears, naming the last reader and kind
    // tried.
    EXPECT_EQ(Shown(), QStringList {u"读卡发生错误:M2:SLE4428:30"_s});
    QStringList tried;
    for (const QJsonObject& call : Calls(u"ICK_IO"_s))
        tried << QString::number(call[u"port"_s].toInt()) + u':' + call[u"kind"_s].toString();
    EXPECT_EQ(tried, (QStringList {u"1:SLE4442"_s, u"1:YB-CPUK"_s, u"2:SLE4428"_s}));
}

// With code 21 the first reader gives up its remaining kinds, whereas 30 in the test above lets
// them go on. YB-CPUK is therefore skipped, but the second reader still gets its turn and delivers
// the card, which makes two calls.
TEST_F(ICCardTest, ResultBelowTwentyThreeEndsTheReadersKinds)
{
    Setting(u"ICK"_s, u"COM"_s, u"1;2;"_s);
    Setting(u"ICK"_s, u"ICKJ"_s, u"M1;M2;"_s);
    Setting(u"ICK"_s, u"BRKL"_s, u"SLE4442,YB-CPUK;SLE4442;"_s);
    LoadSettings();
    Scenario(u"ICK_IO"_s,
        {{u"cards"_s,
            QJsonArray {CardIn(1, u"SLE4442"_s, 21, u""_s), CardIn(2, u"SLE4442"_s, 0, u"1350100000001"_s)}}});
    QString card, patient;
    EXPECT_TRUE(ReadCard(card, patient));
    EXPECT_EQ(patient, u"50001"_s);
    EXPECT_EQ(Calls(u"ICK_IO"_s).size(), 2);
}

TEST_F(ICCardTest, InsuranceCardTakesItsKindsPrefix)
{
    OneReader(u"YB-CPUK;"_s);
    // The card is stored under the prefixed number. The reader gives 0000777, and the kind YB-CPUK
    // without its "YB-" is put in front, so the lookup is for CPUK0000777.
    Card(u"CPUK0000777"_s, u"CPUK0000777"_s, u"50004"_s, u"1"_s);
    Scenario(u"ICK_IO"_s, {{u"cards"_s, QJsonArray {CardIn(1, u"YB-CPUK"_s, 0, u"0000777"_s)}}});
    QString card, patient;
    EXPECT_TRUE(ReadCard(card, patient));
    EXPECT_EQ(card, u"CPUK0000777"_s);
    EXPECT_EQ(patient, u"50004"_s);
}

TEST_F(ICCardTest, OldHospitalCardIsRegisteredAsBlankAndMustBeReadAgain)
{
    // Registration depends on this system code; the next test leaves it out and gets the plain
    // unknown-card message.
    host.systemCode = u"4"_s;
    OneReader(u"SLE4428;"_s);
    Scenario(u"ICK_IO"_s, {{u"cards"_s, QJsonArray {CardIn(1, u"SLE4428"_s, 0, u"OLD4711"_s)}}});
    QString card, patient;
    // Registering is not reading: the call returns false even on success, and the new row has
    // state 0, so the caller gets no patient from it.
    EXPECT_FALSE(ReadCard(card, patient));
    EXPECT_EQ(Shown(), QStringList {u"旧卡入库成功！"_s});
    // Committed: another workstation sees the card.
    EXPECT_EQ(testDb->Scalar(u"select ZT0000 || ',' || ICKNBH || ',' || KMH000 || ',' || KLDH00 from IC_YHXX00 "
                             "where ICKH00 = 'OLD4711'"_sql),
        u"0,OLD4711,OLD4711,SLE4442"_s);

    // A second registration of the same card fails and keeps nothing.
    prompter.Reset();
    // With its ICKNBH changed, the card is no longer recognised and the read tries to register it
    // again. The row with the same ICKH00 is still there, so this must fail, and the transaction
    // must be closed afterwards.
    testDb->Exec(u"update IC_YHXX00 set ICKNBH = 'OTHER' where ICKH00 = 'OLD4711'"_sql);
    EXPECT_FALSE(ReadCard(card, patient));
    EXPECT_EQ(Shown(), QStringList {u"旧卡入库失败！"_s});
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(ICCardTest, OldCardOnlyOnTheCardSystemsWorkstation)
{
    OneReader(u"SLE4428;"_s);
    Scenario(u"ICK_IO"_s, {{u"cards"_s, QJsonArray {CardIn(1, u"SLE4428"_s, 0, u"OLD4712"_s)}}});
    QString card, patient;
    EXPECT_FALSE(ReadCard(card, patient));
    EXPECT_EQ(Shown(), QStringList {u"在数据库中不存在此IC卡,请入库登记！"_s});
    // The refusal must leave no trace: no row may be written on this workstation.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from IC_YHXX00 where ICKH00 = 'OLD4712'"_sql), u"0"_s);
}

TEST_F(ICCardTest, OldRegionalCardIsRegisteredWhenAllowed)
{
    // The card number RG0007712345 begins with this setting's value, which marks it as a regional
    // card. The setting and the system parameter below are both written before OneReader loads the
    // settings.
    Setting(u"ICK"_s, u"JKQZ2"_s, u"RG00077"_s);
    testDb->Exec(u"insert into XT_XTCS00 (NAME00, VALUE0) values ('IC_SFDM', '1234567890')"_sql);
    OneReader(u"SLE4428;"_s);
    Scenario(u"ICK_IO"_s, {{u"cards"_s, QJsonArray {CardIn(1, u"SLE4428"_s, 0, u"RG0007712345"_s)}}});
    QString card, patient, face;
    int staff = 0;
    EXPECT_FALSE(ReadICCardInfo(u"1"_s, card, staff, patient, face, false, QString()));
    EXPECT_EQ(Shown(), QStringList {u"在数据库中不存在此IC卡,请入库登记！"_s});
    prompter.Reset();
    // The same card and settings as before; the sixth argument alone turns the refusal into a
    // registration.
    EXPECT_FALSE(ReadICCardInfo(u"1"_s, card, staff, patient, face, true, QString()));
    EXPECT_EQ(Shown(), QStringList {u"旧系统卡入库成功！"_s});
    // The regional card keeps the kind it was read with, unlike the old hospital card above, which
    // is stored as SLE4442.
    EXPECT_EQ(testDb->Scalar(u"select KLDH00 from IC_YHXX00 where ICKH00 = 'RG0007712345'"_sql), u"SLE4428"_s);
    // The parameter would otherwise stay for the suite's later tests, which share the database.
    testDb->Exec(u"delete from XT_XTCS00 where NAME00 = 'IC_SFDM'"_sql);
}

TEST_F(ICCardTest, PatientCardNumberWrapper)
{
    OneReader();
    Scenario(u"ICK_IO"_s, {{u"cards"_s, QJsonArray {CardIn(1, u"SLE4442"_s, 0, u"1350100000001"_s)}}});
    // The wrapper returns just the card number; the patient has to be taken from
    // ICKParam->LastPatientId afterwards. An empty result means the read failed.
    EXPECT_EQ(ReadPatientCardNo(u"1"_s, 0, QString()), u"1350100000001"_s);
    EXPECT_EQ(ICKParam->LastPatientId, u"50001"_s);
    EXPECT_TRUE(Shown().isEmpty());

    Scenario(u"ICK_IO"_s, {{u"cards"_s, QJsonArray {CardIn(1, u"SLE4442"_s, 0, u"1350100000002"_s)}}});
    EXPECT_EQ(ReadPatientCardNo(u"1"_s, 0, QString()), QString());
    // In mode 0 the cause has already been shown, so the wrapper adds no message of its own.
    EXPECT_EQ(Shown(), QStringList {u"此卡为暂停使用卡"_s});

    prompter.Reset();
    // In mode 1 the cause goes to the log and the operator would see nothing, so the wrapper shows
    // its general text instead.
    Setting(u"ICK"_s, u"CWXSFS"_s, u"1"_s);
    OneReader();
    Scenario(u"ICK_IO"_s, {{u"cards"_s, QJsonArray {CardIn(1, u"SLE4442"_s, 0, u"1350100000099"_s)}}});
    EXPECT_EQ(ReadPatientCardNo(u"1"_s, 0, QString()), QString());
    EXPECT_EQ(Shown(), QStringList {u"读卡操作失败,请稍候再试!"_s});
}

} // namespace
