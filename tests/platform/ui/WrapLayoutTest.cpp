// The row of controls that goes on in a further row when its width runs out.

#include "WrapLayout.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A window with a bar of fixed-size buttons over a stretching part, as the pages lay out their button bars.
struct Bar
{
    QWidget window;
    TWrapLayout* bar = nullptr;
    QWidget* below = nullptr;
    QList<QPushButton*> buttons;

    explicit Bar(int count)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        bar = new TWrapLayout;
        bar->setSpacing(6);
        for (int i = 0; i < count; ++i) {
            auto* button = new QPushButton(QString::number(i), &window);
            button->setFixedSize(100, 24);
            bar->addWidget(button);
            buttons << button;
        }
        layout->addLayout(bar);
        below = new QWidget(&window);
        below->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(below, 1);
    }

    void Show(int width)
    {
        window.resize(width, 300);
        window.show();
        window.layout()->activate();
    }

    // The distinct tops of the shown buttons.
    QList<int> Rows() const
    {
        QList<int> tops;
        for (const QPushButton* b : buttons)
            if (b->isVisible() && !tops.contains(b->y()))
                tops << b->y();
        return tops;
    }
};

TEST(WrapLayout, ButtonsGoOnInARowBelowWhenTheWidthRunsOut)
{
    const struct
    {
        int count, width, rows;
    } cases[] = {
        {5, 600, 1}, // 5 x 100 + 4 x 6 = 524
        {5, 524, 1},
        {5, 523, 2},
        {5, 330, 2}, // three to a row
        {5, 211, 3}, // two to a row
        {5, 150, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Bar bar(c.count);
        bar.Show(c.width);
        EXPECT_EQ(bar.Rows().size(), c.rows);
        for (const QPushButton* b : bar.buttons) {
            EXPECT_EQ(b->size(), QSize(100, 24));
            EXPECT_LE(b->geometry().right(), c.width - 1) << b->text().toStdString();
        }
        // The part below starts under the last row: no button lies over it.
        for (const QPushButton* b : bar.buttons)
            EXPECT_LE(b->geometry().bottom(), bar.below->y() - 1) << b->text().toStdString();
        EXPECT_EQ(bar.below->y(), c.rows * 24 + (c.rows - 1) * 6);
    }
}

TEST(WrapLayout, KeepsTheOrderAndAHiddenButtonTakesNoRoom)
{
    Bar bar(4);
    bar.buttons[1]->hide();
    bar.Show(330);
    // 0, 2, 3 on one row, in their order.
    EXPECT_EQ(bar.Rows().size(), 1);
    EXPECT_EQ(bar.buttons[0]->x(), 0);
    EXPECT_EQ(bar.buttons[2]->x(), 106);
    EXPECT_EQ(bar.buttons[3]->x(), 212);

    bar.buttons[1]->show();
    bar.window.layout()->activate();
    EXPECT_EQ(bar.Rows().size(), 2);
    EXPECT_EQ(bar.buttons[1]->pos(), QPoint(106, 0));
    EXPECT_EQ(bar.buttons[3]->pos(), QPoint(0, 30));
}

TEST(WrapLayout, AsksForOneRowAndAtLeastItsWidestButton)
{
    Bar bar(3);
    EXPECT_EQ(bar.bar->sizeHint(), QSize(312, 24));
    EXPECT_EQ(bar.bar->minimumSize(), QSize(100, 24));
    EXPECT_TRUE(bar.bar->hasHeightForWidth());
    EXPECT_EQ(bar.bar->heightForWidth(312), 24);
    EXPECT_EQ(bar.bar->heightForWidth(311), 54);
    EXPECT_EQ(bar.bar->heightForWidth(100), 84);
}

} // namespace
