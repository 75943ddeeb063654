// The stock-control windows at 1280x800, the small screen: each column title listed for a window shows whole.

#include "DeptRequisitionFixture.h"
#include "ScreenFit.h"
#include "StockCountFixture.h"

#include "UnitYF_KSQLGL.h"
#include "UnitYK_YPPDGL.h"
#include "UnitYK_YPPDSC.h"

#include <QFontMetrics>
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

} // namespace
