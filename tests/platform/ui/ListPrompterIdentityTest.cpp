// Identity answers of a scripted host run: the badge from the answer list, its password from the passwords
// file, filled in and confirmed; the password never written to the prompt log.

#include "ListPrompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

PromptRequest IdentityCheck(const QString& role)
{
    PromptRequest r;
    r.kind = PromptKind::IdentityCheck;
    r.caption = QStringLiteral("身份验证");
    r.text = role;
    r.buttons = int(PromptButton::Ok) | int(PromptButton::Cancel);
    return r;
}

// A passwords file of the user's own (read and written by its owner only).
QString PasswordsFile(const QTemporaryDir& dir, const char* text)
{
    const QString path = dir.filePath(QStringLiteral("answers.pw"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(text);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

TEST(ListPrompterIdentity, AnIdentityAnswerConfirmsWithTheBadgeAndItsPasswordFromTheFile)
{
    QTemporaryDir dir;
    const QString passwords
        = PasswordsFile(dir, "# badge:password\nZY01:Ward1011\nhs01:a:b:c\n  ZY03 : spaced \nZY04:\n");
    struct Case
    {
        const char* word;
        PromptButton button;
        const char* badge;
        const char* password;
    };
    const Case cases[] = {
        {"identity:ZY01", PromptButton::Ok, "ZY01", "Ward1011"},
        {" IDENTITY:HS01 ", PromptButton::Ok, "HS01", "a:b:c"}, // badges match in any case; colons stay
        {"identity:ZY03", PromptButton::Ok, "ZY03", " spaced "}, // the password as written
        {"identity:ZY04", PromptButton::Ok, "ZY04", ""}, // an empty password
        {"identity:ZY09", PromptButton::Ok, "ZY09", ""}, // not in the file: no password
        {"identity:ZY01:Ward1011", PromptButton::Cancel, "", ""}, // a password in the list is never taken
        {"identity:", PromptButton::Cancel, "", ""},
    };
    for (const Case& c : cases) {
        ListPrompter prompter(QString::fromUtf8(c.word), {}, passwords);
        const PromptReply reply = prompter.Ask(IdentityCheck(QStringLiteral("核对人")));
        EXPECT_EQ(reply.button, c.button) << c.word;
        EXPECT_EQ(reply.text, QString::fromUtf8(c.badge)) << c.word;
        EXPECT_EQ(reply.secret, QString::fromUtf8(c.password)) << c.word;
    }
    // Without a passwords file the badge is confirmed with no password.
    ListPrompter withoutFile(QStringLiteral("identity:ZY01"), {});
    const PromptReply reply = withoutFile.Ask(IdentityCheck(QStringLiteral("核对人")));
    EXPECT_EQ(reply.button, PromptButton::Ok);
    EXPECT_EQ(reply.secret, QString());
}

TEST(ListPrompterIdentity, TheLogNamesTheBadgeButNeverThePassword)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("p.log"));
    ListPrompter prompter(
        QStringLiteral("identity:ZY01,identity:HS01,text:ZY02,cancel"), log, PasswordsFile(dir, "ZY01:Secret77\n"));
    const PromptReply first = prompter.Ask(IdentityCheck(QStringLiteral("核对人")));
    EXPECT_EQ(first.button, PromptButton::Ok);
    EXPECT_EQ(first.text, QStringLiteral("ZY01"));
    EXPECT_EQ(first.secret, QStringLiteral("Secret77"));
    EXPECT_EQ(prompter.Ask(IdentityCheck(QStringLiteral("领药人"))).secret, QString());
    EXPECT_EQ(prompter.Ask(IdentityCheck(QStringLiteral("调剂人"))).text, QStringLiteral("ZY02"));
    EXPECT_EQ(prompter.Ask(IdentityCheck(QStringLiteral("执行人"))).button, PromptButton::Cancel);

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_EQ(text,
        QStringLiteral("IdentityCheck\t身份验证\t核对人\tidentity:ZY01\n"
                       "IdentityCheck\t身份验证\t领药人\tidentity:HS01\n"
                       "IdentityCheck\t身份验证\t调剂人\tidentity:ZY02\n"
                       "IdentityCheck\t身份验证\t执行人\tcancel\n"));
    EXPECT_FALSE(text.contains(QStringLiteral("Secret77")));
    EXPECT_EQ(ListPrompter::AnswerText(first), QStringLiteral("identity:ZY01"));
}

} // namespace
