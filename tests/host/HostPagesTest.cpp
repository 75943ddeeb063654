// The host's pages as the module opens, reuses, renames and closes them (the module linked in).

#include "DLL_YF_QPNV.h"
#include "HostContextData.h"
#include "HostDatabase.h"
#include "HostFont.h"
#include "HostLogin.h"
#include "HostMainForm.h"
#include "HostPagesTestForms.h"
#include "Prompt.h"
#include "TestDatabase.h"
#include "uFormHosting.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

TEST(HostPages, APagePerEmbeddedFormReusedRenamedAndClosed)
{
    TestDatabase testDb;
    HostDatabase db(testDb.ConnInfo());
    ScriptedPrompter prompter;
    SetPromptService(&prompter);
    RegisterForm<TfrmYF_YPRKQR>();

    QTemporaryDir dir;
    HostContextData data;
    LoadHostContext(db, QStringLiteral("1001"), QStringLiteral("401"), {}, data);
    UseCjkFont(); // as the program does
    {
        HostMainForm window(db, data, dir.filePath(QStringLiteral("c.log")), false);
        window.UseModule(&ShowDLLNormalForm, &OperateDllNormalForm);
        window.show();
        QTabWidget* pages = window.Pages();

        ASSERT_TRUE(window.RunAction(QStringLiteral("ACT_YF_RKSH"), {}));
        ASSERT_EQ(pages->count(), 1);
        EXPECT_EQ(pages->tabText(0), QStringLiteral("入库单审核"));
        auto* form = pages->widget(0)->findChild<TfrmYF_YPRKQR*>();
        ASSERT_NE(form, nullptr) << "the form sits in its page";
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(window.LastFormHandle(), form->WindowHandle());
        EXPECT_EQ(pages->tabToolTip(0), QStringLiteral("TfrmYF_YPRKQR"));

        // the page's Chinese text is drawn in a CJK font
        auto* title = form->findChild<QLabel*>(QStringLiteral("lblTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(QFontInfo(title->font()).family().contains(QStringLiteral("CJK")))
            << QFontInfo(title->font()).family().toStdString();
        const QImage shot = window.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(dir.filePath(QStringLiteral("host-page.png"))));

        // an unknown action: its page goes again
        EXPECT_FALSE(window.RunAction(QStringLiteral("XYZ"), {}));
        EXPECT_EQ(pages->count(), 1);
        Settle();

        // the same action again shows the open form in its own page; no second page
        pages->setCurrentIndex(0);
        ASSERT_TRUE(window.RunAction(QStringLiteral("ACT_YF_RKSH"), {}));
        Settle();
        EXPECT_EQ(pages->count(), 1);
        EXPECT_EQ(pages->currentWidget()->findChild<TfrmYF_YPRKQR*>(), form);

        window.HandleCommand(QStringLiteral("CHANGEACTIVEPAGECAPTION@libDLL_YF_QPNV.so,None,ACT_YF_RKSH,审核(2)"));
        EXPECT_EQ(pages->tabText(0), QStringLiteral("审核(2)"));

        // a form asks for another function: the host opens it (a page that the module then closes)
        window.HandleCommand(QStringLiteral("OPENDLLFORMBYACTION@ACT_YF_SRSYPPD,"));
        Settle();
        EXPECT_EQ(pages->count(), 1);
        EXPECT_EQ(window.Calls(), 4);

        // closing the tab closes the form, whose end closes the page
        Q_EMIT pages->tabCloseRequested(0);
        Settle();
        EXPECT_EQ(pages->count(), 0);
        EXPECT_TRUE(ModuleForms().isEmpty() || !ModuleForms().contains(form));
        window.CloseModuleForms();
        Settle();
    }
    SetPromptService(nullptr);
}

// Two pages among the host's tabs: each time one is brought to the front again, by its tab or by its action run
// again, the status line shows its hint, and what was typed on it is still there (it is not shown anew); closed,
// it takes its hint away.
TEST(HostPages, APageBroughtToTheFrontAgainShowsItsHintAndKeepsItsWorkAndTakesItsHintWhenClosed)
{
    TestDatabase testDb;
    HostDatabase db(testDb.ConnInfo());
    ScriptedPrompter prompter;
    SetPromptService(&prompter);
    RegisterForm<TfrmYF_YPCKD>();
    RegisterForm<TfrmYF_ZYDMCFFY>();
    QTemporaryDir dir;
    HostContextData data;
    LoadHostContext(db, QStringLiteral("1001"), QStringLiteral("401"), {}, data);
    {
        HostMainForm window(db, data, dir.filePath(QStringLiteral("c.log")), false);
        window.UseModule(&ShowDLLNormalForm, &OperateDllNormalForm);
        window.show();
        QTabWidget* pages = window.Pages();
        ASSERT_TRUE(window.RunAction(QStringLiteral("ACT_YF_CKDSR"), {}));
        ASSERT_TRUE(window.RunAction(QStringLiteral("ACT_YF_ZYDMCFFY"), {}));
        Settle();
        ASSERT_EQ(pages->count(), 2);
        auto* stockOut = pages->widget(0)->findChild<TfrmYF_YPCKD*>();
        auto* narcotic = pages->widget(1)->findChild<TfrmYF_ZYDMCFFY*>();
        ASSERT_NE(stockOut, nullptr);
        ASSERT_NE(narcotic, nullptr);
        stockOut->typed->setText(QStringLiteral("阿莫西林"));
        narcotic->typed->setText(QStringLiteral("王复核"));

        const auto hint = [&] { return window.statusBar()->currentMessage(); };
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            pages->setCurrentIndex(0);
            Settle();
            EXPECT_EQ(hint(), QString::fromUtf16(kStockOutHint));
            pages->setCurrentIndex(1);
            Settle();
            EXPECT_EQ(hint(), QString::fromUtf16(kNarcoticHint));
        }
        // The action of an open form brings its page forward.
        ASSERT_TRUE(window.RunAction(QStringLiteral("ACT_YF_CKDSR"), {}));
        Settle();
        EXPECT_EQ(pages->currentWidget()->findChild<TfrmYF_YPCKD*>(), stockOut);
        EXPECT_EQ(hint(), QString::fromUtf16(kStockOutHint));

        EXPECT_EQ(stockOut->shows, 1);
        EXPECT_EQ(narcotic->shows, 1);
        EXPECT_EQ(stockOut->typed->text(), QStringLiteral("阿莫西林"));
        EXPECT_EQ(narcotic->typed->text(), QStringLiteral("王复核"));

        // A page closed takes its hint with it: the page left in front shows its own, with none left the line is
        // empty.
        Q_EMIT pages->tabCloseRequested(0);
        Settle();
        ASSERT_EQ(pages->count(), 1);
        EXPECT_EQ(hint(), QString::fromUtf16(kNarcoticHint));
        Q_EMIT pages->tabCloseRequested(0);
        Settle();
        ASSERT_EQ(pages->count(), 0);
        EXPECT_EQ(hint(), QString());
        window.CloseModuleForms();
        Settle();
    }
    SetPromptService(nullptr);
}

TEST(HostPages, AFormThatStaysOpenKeepsItsPageAndTheWindow)
{
    TestDatabase testDb;
    HostDatabase db(testDb.ConnInfo());
    ScriptedPrompter prompter;
    SetPromptService(&prompter);
    RegisterForm<TfrmYF_YPRKQR>();
    QTemporaryDir dir;
    HostContextData data;
    LoadHostContext(db, QStringLiteral("1001"), QStringLiteral("401"), {}, data);
    TfrmYF_YPRKQR::keepOpen = true;
    {
        HostMainForm window(db, data, dir.filePath(QStringLiteral("c.log")), false);
        window.UseModule(&ShowDLLNormalForm, &OperateDllNormalForm);
        window.show();
        ASSERT_TRUE(window.RunAction(QStringLiteral("ACT_YF_RKSH"), {}));
        Settle();
        // Its tab closed: the form says No and keeps its page, with the work on it.
        auto* form = window.Pages()->widget(0)->findChild<TfrmYF_YPRKQR*>();
        ASSERT_NE(form, nullptr);
        Q_EMIT window.Pages()->tabCloseRequested(0);
        Settle();
        ASSERT_EQ(window.Pages()->count(), 1) << "the form said No: its page stays";
        EXPECT_EQ(window.Pages()->widget(0)->findChild<TfrmYF_YPRKQR*>(), form);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(ModuleForms().contains(form));
        EXPECT_FALSE(window.close()) << "the form said No: the host stays";
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.Pages()->count(), 1);
        // the person closes again and the form lets go this time
        TfrmYF_YPRKQR::keepOpen = false;
        EXPECT_TRUE(window.close());
        Settle();
        EXPECT_EQ(window.Pages()->count(), 0);
    }
    TfrmYF_YPRKQR::keepOpen = false;
    SetPromptService(nullptr);
}

} // namespace
