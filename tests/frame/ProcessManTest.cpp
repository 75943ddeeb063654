// The progress window: rows added, redrawn and removed; the host window waits while rows remain.

#include "HostWindow.h"
#include "ufrmProcessMan.h"

#include <QApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, so counting does not stop it from painting.
        return false;
    }
};

class ProcessManTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.setObjectName(QStringLiteral("HostMain"));
        host.resize(800, 600);
        host.show();
        // The window disables and enables the registered host window, so the host is made known
        // before any row is added. TearDown frees the progress window first and withdraws the host
        // afterwards.
        SetHostMainWindow(&host);
        window = FrmProcessMan();
    }
    void TearDown() override
    {
        FreeFrmProcessMan();
        SetHostMainWindow(nullptr);
    }
    // A cell without an item reads as empty text, so a wrong index shows up as a failed comparison
    // and not as a crash.
    QString Cell(int row, int column) const
    {
        auto* item = window->cxgrdtblvwProcessList->item(row, column);
        return item ? item->text() : QString();
    }
    QMainWindow host;
    TFrmProcessMan* window = nullptr;
};

TEST_F(ProcessManTest, TheHostWaitsUntilTheLastRowIsGone)
{
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->AddProcessRow(QStringLiteral("打印"), 0, QStringLiteral("第1页")), 0);
    EXPECT_EQ(window->AddProcessRow(QStringLiteral("发送"), 0, QStringLiteral("等待")), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(host.isEnabled());
    EXPECT_EQ(window->cxgrdtblvwProcessList->rowCount(), 2);

    // Removing row 0 moves the second row up, so 发送 is found at index 0 from here on and the last
    // removal uses index 0 again.
    window->RemoveProcessRow(0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->cxgrdtblvwProcessList->rowCount(), 1);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("发送"));
    EXPECT_EQ(window->height(), 19);
    EXPECT_FALSE(host.isEnabled()) << "an operation is still running";

    window->RemoveProcessRow(5); // out of range: nothing
    EXPECT_EQ(window->RowCount(), 1);

    window->RemoveProcessRow(0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(host.isEnabled());
}

TEST_F(ProcessManTest, TextRowsShowTheirValue)
{
    const int row = window->AddProcessRow(QStringLiteral("打印"), 0, QStringLiteral("第1页"));
    EXPECT_EQ(Cell(row, 2), QStringLiteral("第1页"));
    // Handles the paints still pending from adding the row, so the counter installed next sees
    // those of the update alone.
    QApplication::processEvents();
    PaintCounter counter;
    window->cxgrdtblvwProcessList->viewport()->installEventFilter(&counter);
    // Not posted, so the repaint has to happen inside the call: no events are processed before the
    // count is read. A text row answers 100, and an index out of range answers 0.
    EXPECT_EQ(window->UpdateProcessRow(row, QStringLiteral("第2页"), false), 100);
    EXPECT_EQ(Cell(row, 2), QStringLiteral("第2页"));
    EXPECT_GT(counter.paints, 0) << "drawn at once, while the operation still holds the interface thread";
    EXPECT_EQ(window->UpdateProcessRow(7, QStringLiteral("x"), false), 0); // index out of range
    window->RemoveProcessRow(row);
}

TEST_F(ProcessManTest, AProgressRowRepaintsOnlyWhenThePercentageChanges)
{
    const int row = window->AddProcessRow(QStringLiteral("摆药"), 1, 100);
    auto* bar = qobject_cast<QProgressBar*>(window->cxgrdtblvwProcessList->cellWidget(row, 2));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 100);
    QApplication::processEvents();
    PaintCounter counter;
    bar->installEventFilter(&counter);

    EXPECT_EQ(window->UpdateProcessRow(row, 10, false), 10);
    EXPECT_EQ(bar->value(), 10);
    const int afterTen = counter.paints;
    EXPECT_GT(afterTen, 0);

    // The percentage is rounded before it is compared: 10.4 gives 10, which is already on the bar,
    // so nothing is painted. 11 differs and is drawn, and 250 of 100 is capped at 100.
    EXPECT_EQ(window->UpdateProcessRow(row, 10.4, false), 10);
    EXPECT_EQ(counter.paints, afterTen) << "10.4 rounds to the same percentage";

    EXPECT_EQ(window->UpdateProcessRow(row, 11, false), 11);
    EXPECT_EQ(bar->value(), 11);
    EXPECT_GT(counter.paints, afterTen);

    EXPECT_EQ(window->UpdateProcessRow(row, 250, false), 100); // capped
    window->RemoveProcessRow(row);
}

TEST_F(ProcessManTest, TheLastPositionGivenNotTheBarsWholeStepDecidesTheRedraw)
{
    const int row = window->AddProcessRow(QStringLiteral("称量"), 1, 100);
    auto* bar = qobject_cast<QProgressBar*>(window->cxgrdtblvwProcessList->cellWidget(row, 2));
    ASSERT_NE(bar, nullptr);
    QApplication::processEvents();
    PaintCounter counter;
    bar->installEventFilter(&counter);

    // 10.5 rounds up to 11. The comparison for the next update therefore needs the rounded
    // percentage; one against a value cut to 10 would repaint for 10.6.
    EXPECT_EQ(window->UpdateProcessRow(row, 10.5, false), 11);
    EXPECT_EQ(bar->value(), 11);
    const int drawn = counter.paints;
    EXPECT_GT(drawn, 0);
    // 10.6 is 11 percent as 10.5 was: no redraw, though a bar cut to whole steps would read 10
    EXPECT_EQ(window->UpdateProcessRow(row, 10.6, false), 11);
    EXPECT_EQ(counter.paints, drawn);
    window->RemoveProcessRow(row);
}

TEST_F(ProcessManTest, PostedUpdatesRunLaterAndSkipRemovedRows)
{
    const int first = window->AddProcessRow(QStringLiteral("甲"), 0, QStringLiteral("0"));
    const int second = window->AddProcessRow(QStringLiteral("乙"), 0, QStringLiteral("0"));

    // A posted update answers 0 at once, because nothing has been drawn yet, and the cell changes
    // when the events are processed.
    EXPECT_EQ(window->UpdateProcessRow(first, QStringLiteral("已更新"), true), 0);
    EXPECT_EQ(Cell(0, 2), QStringLiteral("0")) << "the redraw waits for the interface thread";
    QApplication::processEvents();
    EXPECT_EQ(Cell(0, 2), QStringLiteral("已更新"));

    // posted for the second row, which is gone before the update arrives
    EXPECT_EQ(window->UpdateProcessRow(second, QStringLiteral("迟到"), true), 0);
    window->RemoveProcessRow(second);
    QApplication::processEvents();
    EXPECT_EQ(window->RowCount(), 1);
    EXPECT_EQ(Cell(0, 2), QStringLiteral("已更新"));

    // posted for the first row, which is removed and replaced by a new one at the same index
    EXPECT_EQ(window->UpdateProcessRow(first, QStringLiteral("旧行"), true), 0);
    window->RemoveProcessRow(first);
    // The new row takes index 0, for which the old update was posted. It must still read 新行, so a
    // pending update has to belong to the row it was posted for and not to whatever sits at its
    // index.
    window->AddProcessRow(QStringLiteral("丙"), 0, QStringLiteral("新行"));
    QApplication::processEvents();
    EXPECT_EQ(Cell(0, 2), QStringLiteral("新行"));
    window->RemoveProcessRow(0);
}

TEST_F(ProcessManTest, RemovingARowDrawsTheUpdatesStillPending)
{
    const int first = window->AddProcessRow(QStringLiteral("甲"), 0, QStringLiteral("0"));
    const int second = window->AddProcessRow(QStringLiteral("乙"), 0, QStringLiteral("0"));
    window->UpdateProcessRow(second, QStringLiteral("已到"), true);
    // The pending update was posted for index 1, and this removal moves its row to index 0. No
    // events are processed before the check, so the removal itself must have drawn 已到 in the right
    // row.
    window->RemoveProcessRow(first);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("乙"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("已到")) << "drawn during the removal, not left for later";
    window->RemoveProcessRow(0);
}

TEST_F(ProcessManTest, UpdatesPostedFromAnotherThreadAreDrawnOnTheInterfaceThread)
{
    const int row = window->AddProcessRow(QStringLiteral("导出"), 0, QStringLiteral("0"));
    std::thread worker([&] { window->UpdateProcessRow(row, QStringLiteral("完成"), true); });
    // The interface thread is blocked here and handles no events, so a posted update must return
    // without waiting for it, or the join would never end. The text appears once events are
    // processed.
    worker.join();
    QApplication::processEvents();
    EXPECT_EQ(Cell(row, 2), QStringLiteral("完成"));
    window->RemoveProcessRow(row);
}

} // namespace
