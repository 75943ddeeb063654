// Insurance cards held by an outside reader program that answers through Request.txt and reply.txt.

#include "CardSuite.h"
#include "TestPaths.h"
#include "uCardReading.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

class ReaderProgramTest : public CardSuite
{
protected:
    void SetUp() override
    {
        CardSuite::SetUp();
        exchange = folder.filePath(u"ybjk"_s);
        QDir().mkpath(exchange);
        Setting(u"ICK"_s, u"COM"_s, u"1;"_s);
        Setting(u"ICK"_s, u"ICKJ"_s, u"YKT-1;"_s);
        Setting(u"ICK"_s, u"BRKL"_s, u"YB-FZYB;"_s);
        Setting(u"YBJK"_s, u"DIR"_s, exchange);
        // The workstation names the Windows program; its process is found by that name.
        Setting(u"YBJK"_s, u"YBEXE"_s, u"D:\\YBJK\\ybreader.exe"_s);
    }
    void TearDown() override
    {
        // A program still running is ended and waited for, so it cannot go on working in the
        // folder while the base fixture tears down.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
        CardSuite::TearDown();
    }
    void StartProgram(const QJsonObject& scenario)
    {
        // The scenario must be in place before the process starts.
        Scenario(u"ybreader"_s, scenario);
        // Taken at the moment of the start, so variables set by this process up to now reach the
        // program.
        program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        program.start(yftest::BinDir() + u"/ybreader"_s, {exchange});
        // A failed ASSERT in a helper leaves the helper alone; the calling test goes on.
        ASSERT_TRUE(program.waitForStarted());
    }
    bool Read(QString& card, QString& patient)
    {
        // Loaded here and not in SetUp, so a test may change settings right up to the read.
        LoadSettings();
        QString face;
        int staff = 0;
        return ReadICCardInfo(u"1"_s, card, staff, patient, face, false, QString());
    }

    QString exchange;
    QProcess program;
};

TEST_F(ReaderProgramTest, CardNumberComesFromTheProgramsReply)
{
    // The program replies with the bare 778899, while the card is stored as FZYB778899: the prefix
    // of the card kind is put in front before the lookup.
    Card(u"FZYB778899"_s, u"FZYB778899"_s, u"50002"_s, u"1"_s);
    StartProgram({{u"reply"_s, QJsonArray {u"[mzghsk]"_s, u"reply=TRUE"_s, u"success=TRUE"_s, u"cardno=778899"_s}}});
    QString card, patient;
    EXPECT_TRUE(Read(card, patient));
    EXPECT_EQ(card, u"FZYB778899"_s);
    EXPECT_EQ(patient, u"50002"_s);
    EXPECT_TRUE(Shown().isEmpty());
    const auto requests = Calls(u"ybreader"_s);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][u"request"_s].toString(), u"[mzghsk]\r\nrequest=true\r\n"_s);
    // The request file must be gone once the read is over.
    EXPECT_FALSE(QFile::exists(exchange + u"/Request.txt"_s));
    // The driver is not asked when the program holds the card.
    EXPECT_TRUE(Calls(u"ICK_IO"_s).isEmpty());
}

TEST_F(ReaderProgramTest, InvalidCardGivesCodeTwentyOne)
{
    StartProgram({{u"reply"_s, QJsonArray {u"[mzghsk]"_s, u"reply=TRUE"_s, u"success=FALSE"_s, u"valid0=FALSE"_s}}});
    QString card, patient;
    EXPECT_FALSE(Read(card, patient));
    // Two dialogs come in order: the program's own line, then the general error made of reader,
    // card kind and code. valid0=FALSE gives 21; the other failures in these tests give 24.
    EXPECT_EQ(Shown(), (QStringList {u"医保读卡失败,valid0=FALSE"_s, u"读卡发生错误:YKT-1:YB-FZYB:21"_s}));
}

TEST_F(ReaderProgramTest, ProgramsErrorTextIsReadAsGbk)
{
    StartProgram({{u"reply"_s, QJsonArray {u"[mzghsk]"_s, u"reply=TRUE"_s, u"success=FALSE"_s, u"卡已挂失"_s}}});
    QString card, patient;
    EXPECT_FALSE(Read(card, patient));
    EXPECT_EQ(Shown(), (QStringList {u"医保读卡失败,卡已挂失"_s, u"读卡发生错误:YKT-1:YB-FZYB:24"_s}));
}

TEST_F(ReaderProgramTest, CardNumberWithAQuoteIsOnlyAValue)
{
    StartProgram(
        {{u"reply"_s, QJsonArray {u"[mzghsk]"_s, u"reply=TRUE"_s, u"success=TRUE"_s, u"cardno=1' or '1'='1"_s}}});
    QString card, patient;
    EXPECT_FALSE(Read(card, patient));
    // The quoted text is looked up as one card number and finds nothing. Had it become part of the
    // statement, its condition would have matched some card.
    EXPECT_EQ(Shown(), QStringList {u"在数据库中不存在此IC卡,请入库登记！"_s});
    EXPECT_TRUE(patient.isEmpty());
}

TEST_F(ReaderProgramTest, FifteenDigitIdentityNumberFindsTheCardThroughThePatient)
{
    testDb->Exec(u"insert into IC_KLDM00 (KLDH00, KLMC00, KLLB00, KHQZBH, SYBZ00) "
                 "values ('YB-SFZH', '身份证医保', '1', 'YBSF', 6)"_sql);
    // The reply's X350102800101123 without its X is the 15-digit number stored here, which leads
    // to patient 50005 and so to that patient's card. The card itself carries the 18-digit form:
    // 350102, 19800101, 123 and a check digit 4. The reply's cardno C0001 plays no part in the
    // result.
    testDb->Exec(u"update BM_BRXXB0 set YBID00 = '350102800101123' where BRID00 = 50005"_sql);
    Card(u"YBSF350102198001011234"_s, u"YBSF350102198001011234"_s, u"50005"_s, u"1"_s);
    Setting(u"ICK"_s, u"BRKL"_s, u"YB-SFZH;"_s);
    Setting(u"ICK"_s, u"ICKJ"_s, u"M1;"_s);
    Setting(u"ICK"_s, u"AUTOO"_s, u"1"_s);
    StartProgram({{u"reply"_s,
        QJsonArray {
            u"[mzghsk]"_s, u"reply=TRUE"_s, u"success=TRUE"_s, u"cardno=C0001"_s, u"id0000=X350102800101123"_s}}});
    QString card, patient;
    EXPECT_TRUE(Read(card, patient));
    EXPECT_EQ(card, u"YBSF350102198001011234"_s);
    EXPECT_EQ(patient, u"50005"_s);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_TRUE(Calls(u"ICK_IO"_s).isEmpty());
}

TEST_F(ReaderProgramTest, WithoutTheProgramTheDriverReads)
{
    // StartProgram is not called, so code 24 in the dialog comes from the driver's scenario.
    Scenario(u"ICK_IO"_s,
        {{u"cards"_s, QJsonArray {QJsonObject {{u"port"_s, 1}, {u"kind"_s, u"YB-FZYB"_s}, {u"code"_s, 24}}}}});
    Setting(u"ICK"_s, u"ICKJ"_s, u"M1;"_s);
    QString card, patient;
    EXPECT_FALSE(Read(card, patient));
    EXPECT_EQ(Shown(), QStringList {u"读卡发生错误:M1:YB-FZYB:24"_s});
    EXPECT_EQ(Calls(u"ICK_IO"_s).size(), 1);
    EXPECT_FALSE(QFile::exists(exchange + u"/Request.txt"_s));
}

TEST_F(ReaderProgramTest, SilentProgramEndsTheReadAfterTheWaitWithoutFreezingTheWindow)
{
    StartProgram({{u"silent"_s, true}});
    int ticks = 0;
    QTimer painter;
    QObject::connect(&painter, &QTimer::timeout, [&ticks] { ++ticks; });
    // These ticks arrive just when events are processed, so they measure whether the read keeps
    // the event loop running while it waits.
    painter.start(100);
    QElapsedTimer clock;
    clock.start();
    QString card, patient;
    EXPECT_FALSE(Read(card, patient));
    // 600 ms, then 100 waits of 200 ms, then two more tries to load the reply.
    EXPECT_GE(clock.elapsed(), 20600 + 1200);
    // The wait lasts at least 600 + 100 × 200 + 1200 = 21800 ms, enough for some 218 ticks; asking
    // for more than 100 leaves room for a slow machine.
    EXPECT_GT(ticks, 100);
    EXPECT_EQ(Shown(), (QStringList {u"医保读卡失败,请重试"_s, u"读卡发生错误:YKT-1:YB-FZYB:24"_s}));
    // The retries load the reply again; they do not send a second request.
    EXPECT_EQ(Calls(u"ybreader"_s).size(), 1);
}

} // namespace
