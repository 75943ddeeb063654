#pragma once
// A row of controls that goes on in a further row when the width runs out: a button bar whose buttons a site's
// settings show stays on the screen. Each control keeps the width it asks for; rows run left to right, hidden
// controls take no room, and the layout asks its parent for the height its rows need at the width it gets.

#include <QLayout>
#include <QList>

class TWrapLayout : public QLayout
{
public:
    explicit TWrapLayout(QWidget* parent = nullptr);
    ~TWrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in rows within rect (only measured when place is false); the height the rows take.
    int Arrange(const QRect& rect, bool place) const;
    int Gap(Qt::Orientation orientation) const;

    QList<QLayoutItem*> items_;
};
