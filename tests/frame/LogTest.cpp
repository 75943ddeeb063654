/*
 * Runs the log writers against a temporary folder and a fixed clock, and compares the exact bytes
 * on disk. Folder, clock and prompt service are process-wide settings: the fixture points them at
 * its own objects before a test and puts the defaults back afterwards. General lines go into a
 * dated file in the folder itself, topic lines into a month folder below the topic. A failed write
 * ends in a message box, not in an exception, so the tests read both the files and the boxes
 * shown.
 */
#include "Prompt.h"
#include "uLogFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QDateTime PinnedNow()
{
    // Single digits in each part make missing zero padding visible: the stamp must read
    // 08:05:09:007, the file 20260301.log and the month folder 202603.
    return QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9, 7));
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that was never written apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class LogFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + u"/Log/"_s;
        SetLogFolder(root);
        SetLogClock(&PinnedNow);
        SetPromptService(&prompter);
    }
    void TearDown() override
    {
        SetPromptService(nullptr);
        SetLogClock(nullptr);
        // An empty name returns to the default folder.
        SetLogFolder({});
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& shown : prompter.Log())
            texts << shown.request.text;
        return texts;
    }

    QTemporaryDir dir;
    QString root;
    ScriptedPrompter prompter;
};

TEST_F(LogFiles, GeneralLineHasTheExactBytesAndLaterWritesAppend)
{
    WriteLog(u"发药成功 CFLSH0=12"_s);
    WriteLog(u"second"_s);

    const QByteArray expected = QByteArray("/*08:05:09:007 */  ") + u"发药成功 CFLSH0=12"_s.toUtf8() + "\r\n"
        + "/*08:05:09:007 */  second\r\n";
    EXPECT_EQ(ReadAll(root + u"20260301.log"_s), expected);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(LogFiles, TopicFolderIsTheSameWithOrWithoutTrailingSeparator)
{
    WriteLogEx(u"BYJJK\\"_s, u"first"_s);
    WriteLogEx(u"BYJJK"_s, u"second"_s);
    WriteLogEx(u"BYJJK/"_s, u"third"_s);

    // One file with three lines proves that all three spellings lead to the same folder.
    EXPECT_EQ(ReadAll(root + u"BYJJK/202603/20260301.log"_s),
        QByteArray("08:05:09:007  first\r\n08:05:09:007  second\r\n08:05:09:007  third\r\n"));
    EXPECT_EQ(QDir(root + u"BYJJK"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList {u"202603"_s});
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(LogFiles, UnwritableFolderShowsTheMessageAndTheCallerGoesOn)
{
    // A plain file where the folder should be: no folder can be made below it.
    QFile blocker(dir.path() + u"/blocked"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetLogFolder(dir.path() + u"/blocked/Log"_s);

    bool reached = false;
    WriteLog(u"lost"_s);
    WriteLogEx(u"CAlog"_s, u"lost too"_s);
    reached = true;

    EXPECT_TRUE(reached);
    ASSERT_EQ(prompter.Log().size(), 2u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Information);
    EXPECT_EQ(Shown(), (QStringList {u"写入日志错误"_s, u"写入日志信息错误"_s}));
}

TEST_F(LogFiles, TopicOfTwoLevelsFailsWhenTheFirstLevelIsMissing)
{
    // Only the last level of a topic is created; a missing parent makes the write fail.
    WriteLogEx(u"missing\\deeper"_s, u"x"_s);
    EXPECT_EQ(Shown(), QStringList {u"写入日志信息错误"_s});

    // Once the first level exists, the same topic works.
    ASSERT_TRUE(QDir().mkpath(root + u"missing"_s));
    prompter.Reset();
    WriteLogEx(u"missing\\deeper"_s, u"y"_s);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(ReadAll(root + u"missing/deeper/202603/20260301.log"_s), QByteArray("08:05:09:007  y\r\n"));
}

TEST(LogFolderSetting, EnvironmentMovesTheFolder)
{
    SetLogFolder({});
    // Given without a trailing separator, which LogFolder adds.
    qputenv("YF_LOG_DIR", "/var/tmp/yf-logs");
    EXPECT_EQ(LogFolder(), u"/var/tmp/yf-logs/"_s);
    qunsetenv("YF_LOG_DIR");
    EXPECT_TRUE(LogFolder().endsWith(u"/Log/"_s));
}

} // namespace
