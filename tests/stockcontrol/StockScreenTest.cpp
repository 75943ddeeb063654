// The stock-control windows at 1280x800, the small screen: each column title listed for a window shows whole.

#include "DeptRequisitionFixture.h"
#include "ScreenFit.h"
#include "StockCountFixture.h"

#include "UnitYF_KSQLGL.h"
#include "UnitYK_YPPDGL.h"
#include "UnitYK_YPPDSC.h"

#include "TestPaths.h"
#include "uFormHosting.h"

#include <QDir>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

template <class T> void ExpectWholeTitlesOf(const QStringList& titles)
{
    T* form = CreateForm<T>();
    form->resize(1280, 800);
    form->show();
    QCoreApplication::processEvents();
    ExpectWholeTitles(form, titles);
    delete form;
}

class CountScreenTest : public StockCountSuite
{
};

TEST_F(CountScreenTest, ListedTitlesShowWholeAtTheSmallScreen)
{
    {
        SCOPED_TRACE("count management");
        ExpectWholeTitlesOf<TfrmYK_YPPDGL>({u"购进金额"_s, u"实盘"_s, u"账面"_s});
    }
    {
        SCOPED_TRACE("count sheet making");
        ExpectWholeTitlesOf<TfrmYK_YPPDSC>({u"药品编码"_s});
    }
}

class DeptRequisitionScreenTest : public DeptRequisitionSuite
{
};

TEST_F(DeptRequisitionScreenTest, ListedTitlesShowWholeAtTheSmallScreen)
{
    ExpectWholeTitlesOf<TfrmYF_KSQLGL>({u"国家医保编码"_s, u"国家医保名称"_s, u"购进金额"_s});
}

// At the small screen, with the host's menu, tabs and status line about it, each requisition's node in the tree
// shows its date and its number whole; a long name of who made it may be cut after the number.
TEST_F(DeptRequisitionScreenTest, TheTreeShowsEachRequisitionsNumberWhole)
{
    testDb->Exec(u"update BM_YGBM00 set ZWXM00 = '欧阳长名字药剂师' where YGBH00 = 1001"_sql);
    for (const QSize size : {QSize(1280, 800), QSize(1270, 720)}) {
        SCOPED_TRACE(size.width());
        delete form;
        form = CreateForm<TfrmYF_KSQLGL>();
        form->resize(size);
        form->show();
        QCoreApplication::processEvents();
        QTreeWidget* tree = form->cxtwQLD;
        tree->expandAll();
        QCoreApplication::processEvents();
        const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
        QStringList seen;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QString number = (*it)->data(0, Qt::UserRole + 1).toString();
            if (number.isEmpty())
                continue;
            const QString text = (*it)->text(0);
            const qsizetype end = text.indexOf(u"】"_s);
            ASSERT_GT(end, 0) << text.toStdString();
            seen << number;
            const QRect rect = tree->visualItemRect(*it);
            const int room = std::min(rect.right() + 1, tree->viewport()->width()) - rect.left() - 2 * margin;
            EXPECT_LE(QFontMetrics((*it)->font(0)).horizontalAdvance(text.left(end + 1)), room) << text.toStdString();
        }
        seen.sort();
        EXPECT_EQ(seen, (QStringList {u"0000008601"_s, u"0000008602"_s, u"0000008603"_s}));
    }
}

// The window as a page of the host on the small screens: 1024x768 and 1280x800, less the host's menu, tabs, status
// line and a window manager's frame. The template bar's edits, captions, buttons and dates keep the room they need
// and stand apart; where the page is too small for the window it scrolls. A picture of each goes to the build's
// tests/screens folder.
TEST_F(DeptRequisitionScreenTest, TheTemplateBarFitsThePageOfASmallScreen)
{
    const QString shots = QDir(yftest::BinDir()).absoluteFilePath(u"../tests/screens"_s);
    QDir().mkpath(shots);
    for (const QSize page : {QSize(1020, 660), QSize(1276, 690)}) {
        SCOPED_TRACE(page.width());
        QWidget hostPage;
        hostPage.resize(page);
        hostPage.show();
        delete form;
        form = ShowFormInHost<TfrmYF_KSQLGL>(&hostPage, {}, {});
        ASSERT_NE(form, nullptr);
        QCoreApplication::processEvents();
        QWidget* bar = form->cxedtFS->parentWidget();
        QList<QWidget*> parts;
        for (QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                parts << w;
        ASSERT_GE(parts.size(), 9);
        for (QWidget* w : parts) {
            const QString name = w->objectName().isEmpty() ? w->property("text").toString() : w->objectName();
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name.toStdString() << " is cut";
            EXPECT_TRUE(bar->rect().contains(w->geometry())) << name.toStdString() << " leaves the bar";
            for (QWidget* other : parts) {
                if (other != w) {
                    EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                        << name.toStdString() << " runs into " << other->objectName().toStdString();
                }
            }
            // The bar itself is on the page (scrolled into view where the page is too small).
            const QRect shown(w->mapTo(form, QPoint()), w->size());
            EXPECT_TRUE(form->rect().contains(shown) || form->findChild<QScrollArea*>() != nullptr);
        }
        // The captions stand with their fields.
        EXPECT_EQ(CaptionFaults(bar), QStringList()) << CaptionFaults(bar).join(u"; "_s).toStdString();
        // No control of the window is squeezed below what it needs: a page smaller than that scrolls.
        auto* scroll = form->findChild<QScrollArea*>(u"BaseFormScroll"_s);
        ASSERT_NE(scroll, nullptr);
        QWidget* panel = scroll->widget();
        EXPECT_GE(panel->width(), panel->minimumSizeHint().width());
        EXPECT_GE(panel->height(), panel->minimumSizeHint().height());
        if (panel->width() > scroll->viewport()->width()) {
            EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
        }
        if (panel->height() > scroll->viewport()->height()) {
            EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
        }
        hostPage.grab().save(
            QDir(shots).filePath(u"requisition-entry-page-%1x%2.png"_s.arg(page.width()).arg(page.height())));
        delete form;
        form = nullptr;
    }
}

} // namespace
