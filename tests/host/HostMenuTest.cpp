// The host's menu as the keyboard meets it beside the module's pages, and its captions.

#include "HostContextData.h"
#include "HostDatabase.h"
#include "HostLogin.h"
#include "HostMainForm.h"
#include "Prompt.h"
#include "TestDatabase.h"

#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The letter after "&" in a caption, upper-cased; none without one.
QChar AltLetter(const QString& caption)
{
    static const QRegularExpression accelerator(QStringLiteral("&([^&])"));
    const auto m = accelerator.match(caption);
    return m.hasMatch() ? m.captured(1).at(0).toUpper() : QChar();
}

TEST(HostMenu, EachMenuHasItsOwnAltLetterAndLeavesTheWindowsFilterKeyAlone)
{
    TestDatabase testDb;
    HostDatabase db(testDb.ConnInfo());
    ScriptedPrompter prompter;
    SetPromptService(&prompter);
    QTemporaryDir dir;
    HostContextData data;
    LoadHostContext(db, QStringLiteral("1001"), QStringLiteral("401"), {}, data);
    HostMainForm window(db, data, dir.filePath(QStringLiteral("c.log")), false);

    QList<QChar> letters;
    for (QAction* menu : window.menuBar()->actions()) {
        const QChar letter = AltLetter(menu->text());
        if (letter.isNull())
            continue;
        EXPECT_FALSE(letters.contains(letter)) << menu->text().toStdString();
        letters << letter;
    }
    // Every dispensing and return window has "过滤(&F)" on its toolbar.
    EXPECT_FALSE(letters.contains(AltLetter(QStringLiteral("过滤(&F)"))));
    SetPromptService(nullptr);
}

TEST(HostMenu, ActionsReadTheirWindowsCaptionsNotTheirNames)
{
    const QHash<QString, QString> captions {{QStringLiteral("ACT_YF_KSCFSHTY"), QStringLiteral("科室处方审核退药")},
        {QStringLiteral("ACT_YF_WBCFFY"), QStringLiteral("外部处方发药")},
        {QStringLiteral("ACT_YF_WBCFCX"), QStringLiteral("外部处方冲销")}};
    int found = 0;
    for (const HostAction& action : HostMainForm::ActionTable()) {
        if (!captions.contains(action.name))
            continue;
        ++found;
        EXPECT_EQ(action.caption, captions.value(action.name)) << action.name.toStdString();
    }
    EXPECT_EQ(found, int(captions.size()));
}

} // namespace
