// The checker's sign-in page as a page of a wide host window: keys, size, and where the window it opens stands.

#include "CheckerSuite.h"
#include "TestPaths.h"
#include "UnitYF_FYFHQR.h"
#include "UnitYF_MZCFFH.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

class CheckerScreensTest : public CheckerSuite
{
protected:
    void SetUp() override
    {
        // The base has to run first, because Staff writes through testDb.
        CheckerSuite::SetUp();
        Staff(9271, u"FH71"_s, u"right pw"_s);
    }
    void TearDown() override
    {
        CheckerSuite::TearDown();
        // The base deletes the module forms before this, and a Qt child deleted first leaves its
        // parent, so the page does not delete it again. The pointer is null when a test stopped
        // before making the page, and deleting null does nothing.
        delete page.data();
    }
    static void Enter(QWidget* target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(target, &press);
    }
    QPointer<QWidget> page;
};

TEST_F(CheckerScreensTest, SignInGoesOnByEnterKeepsItsSizeAndCentresTheCheckingWindow)
{
    page = new QWidget;
    page->resize(1280, 800);
    page->move(100, 50);
    auto* signIn = CreateForm<TfrmYF_FYFHQR>(page.data());
    // Qt hides a widget when its parent is changed, which is why signIn needs its own show()
    // below.
    signIn->setParent(page.data(), Qt::Widget); // embedded as the host's pages are
    signIn->CheckMode = 1;
    signIn->setGeometry(page->rect());
    page->show();
    signIn->show();

    EXPECT_EQ(signIn->focusWidget(), signIn->edtUser);
    // The page is 1280 wide, so an edit that stretched with it would go well past 300.
    EXPECT_LE(signIn->edtUser->width(), 300);
    EXPECT_LE(signIn->edtPasswd->width(), 300);
    const QString screens = QDir(yftest::BinDir()).absoluteFilePath(u"../screens"_s);
    QDir().mkpath(screens);
    page->grab().save(QDir(screens).filePath(u"sign-in.png"_s));

    // Enter in each edit, then Enter on the button it leads to.
    signIn->edtUser->setText(u"fh71"_s);
    // The badge is stored as FH71 and typed here as fh71, so the sign-in has to accept either
    // case.
    Enter(signIn->edtUser);
    signIn->edtPasswd->setText(u"right pw"_s);
    Enter(signIn->edtPasswd);
    ASSERT_EQ(signIn->focusWidget(), signIn->btnOK);
    Enter(signIn->btnOK);

    ASSERT_EQ(CountOpened<TfrmYF_MZCFFH>(), 1) << Shown().join(u'|').toStdString();
    TfrmYF_MZCFFH* checking = nullptr;
    for (TBaseDLLForm* form : ModuleForms())
        if (auto* f = qobject_cast<TfrmYF_MZCFFH*>(form))
            checking = f;
    ASSERT_NE(checking, nullptr);
    const QPoint middle = page->frameGeometry().center();
    // The distance is the horizontal and vertical offsets added together: 2 and 2 pass, 3 and 2 do
    // not.
    EXPECT_LE((checking->frameGeometry().center() - middle).manhattanLength(), 4)
        << checking->frameGeometry().x() << "," << checking->frameGeometry().y();
}

} // namespace
