// Identity answers of a scripted host run: the badge and the password filled in and confirmed, the password
// never written to the prompt log.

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

TEST(ListPrompterIdentity, AnIdentityAnswerConfirmsWithTheBadgeAndThePassword)
{
    struct Case
    {
        const char* word;
        PromptButton button;
        const char* badge;
        const char* password;
    };
    const Case cases[] = {
        {"identity:ZY01:Ward1011", PromptButton::Ok, "ZY01", "Ward1011"},
        {" IDENTITY:hs01:a:b:c ", PromptButton::Ok, "hs01", "a:b:c"}, // the password keeps its colons
        {"identity:ZY02", PromptButton::Ok, "ZY02", ""}, // an empty password
        {"identity:ZY02:", PromptButton::Ok, "ZY02", ""},
        {"identity::secret", PromptButton::Cancel, "", ""}, // no badge: nobody confirms
        {"identity:", PromptButton::Cancel, "", ""},
    };
    for (const Case& c : cases) {
        const PromptReply reply = ListPrompter::ParseAnswer(QString::fromUtf8(c.word));
        EXPECT_EQ(reply.button, c.button) << c.word;
        EXPECT_EQ(reply.text, QString::fromUtf8(c.badge)) << c.word;
        EXPECT_EQ(reply.secret, QString::fromUtf8(c.password)) << c.word;
    }
}

TEST(ListPrompterIdentity, TheLogNamesTheBadgeButNeverThePassword)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("p.log"));
    ListPrompter prompter(QStringLiteral("identity:ZY01:Secret77,identity:HS01,text:ZY02,cancel"), log);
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
