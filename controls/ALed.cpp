/*
 * Draws a small LED indicator that is on, off or blinking, and passes mouse events to optional
 * handlers. A lit and a dark picture are rendered ahead from the style and the two colours, and
 * painting shows the one lit_ selects. The setters keep a timer running while value_ and blink_
 * both hold; each tick flips lit_, the phase on screen, and leaves value_ alone. A change of style
 * or colour has to rebuild the pictures before the repaint.
 */
#include "ALed.h"

#include "HandlerGuard.h"
#include "Timer.h"
#include "WinColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPoint>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QRgb lime = qRgb(0, 255, 0);

QSize StyleSize(TALed::TLEDStyle style)
{
    switch (style) {
    case TALed::LEDLarge:
    case TALed::LEDSqLarge:
        return {22, 22};
    case TALed::LEDVertical:
        return {14, 22};
    case TALed::LEDHorizontal:
        return {22, 14};
    case TALed::LEDSmall:
    case TALed::LEDSqSmall:
        break;
    }
    return {16, 16};
}

// Fills the area of the start pixel's colour that holds the start pixel (four neighbours).
void FloodFill(QImage& image, QPoint start, QRgb colour)
{
    if (!image.rect().contains(start))
        return;
    const QRgb from = image.pixel(start);
    // Without this return the loop would never end: a repainted pixel would still match `from` and
    // push its neighbours again.
    if (from == colour)
        return;
    std::vector<QPoint> todo {start};
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        // Neighbours are pushed unchecked, so points outside the image and pixels already filled
        // are dropped here.
        if (!image.rect().contains(p) || image.pixel(p) != from)
            continue;
        image.setPixel(p, colour);
        todo.push_back({p.x() + 1, p.y()});
        todo.push_back({p.x() - 1, p.y()});
        todo.push_back({p.x(), p.y() + 1});
        todo.push_back({p.x(), p.y() - 1});
    }
}

} // namespace

TALed::TALed(QWidget* parent, const QString& name)
    : QWidget(parent)
{
    setObjectName(name);
    resize(16, 16);
    BuildPictures();
}

TALed::~TALed()
{
    // The lambda in the timer captures this, so the timer goes before the members do instead of
    // waiting for QObject to delete its children.
    StopTimer();
}

QImage TALed::StylePicture(TLEDStyle style)
{
    const QSize size = StyleSize(style);
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(192, 192, 192));
    const int w = size.width();
    const int h = size.height();
    QPainter p(&image);
    // Smoothed edges would blend lime with black, and FloodFill, which matches one exact colour,
    // would leave a fringe of them.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Raised frame: white top row and left column, grey bottom row and right column.
    p.setPen(Qt::white);
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, 0, 0, h - 1);
    p.setPen(QColor(128, 128, 128));
    p.drawLine(1, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, 1, w - 1, h - 1);
    // Grey bevel, black rim, lime face.
    const QRect bevel(2, 2, w - 5, h - 5);
    const QRect face = bevel.adjusted(1, 1, -1, -1);
    const bool round = style == LEDSmall || style == LEDLarge;
    p.setPen(QColor(128, 128, 128));
    p.setBrush(Qt::NoBrush);
    if (round)
        p.drawEllipse(bevel);
    else
        p.drawRect(bevel);
    p.setPen(Qt::black);
    p.setBrush(QColor(lime));
    if (round)
        p.drawEllipse(face);
    else
        p.drawRect(face);
    p.end();
    // A small white highlight at the upper left of the face.
    const QPoint spot(face.left() + face.width() / 4 + 1, face.top() + face.height() / 4 + 1);
    // The highlight must stay off the centre, where BuildPictures starts its fill. At 16x16 the
    // face starts at 3 and is 9 wide, so the spot is 3 + 9/4 + 1 = 6 and the centre 8.
    image.setPixel(spot, qRgb(255, 255, 255));
    image.setPixel(spot + QPoint(1, 0), qRgb(255, 255, 255));
    image.setPixel(spot + QPoint(0, 1), qRgb(255, 255, 255));
    return image;
}

void TALed::BuildPictures()
{
    const QSize size = StyleSize(style_);
    resize(size);
    setFixedSize(size);
    const QPoint centre(size.width() / 2, size.height() / 2);
    litPicture_ = StylePicture(style_);
    // The fill starts on the lime face and stops at its black rim, so the frame, bevel and
    // highlight keep their colours.
    FloodFill(litPicture_, centre, ColorFromWin(trueColor_).rgb());
    darkPicture_ = StylePicture(style_);
    FloodFill(darkPicture_, centre, ColorFromWin(falseColor_).rgb());
}

void TALed::StartTimer()
{
    // A timer already running keeps its phase and is not doubled.
    if (timer_)
        return;
    timer_ = new TTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->SetInterval(interval_);
    timer_->OnTimer = [this] { Tick(); };
    timer_->SetEnabled(true);
}

void TALed::StopTimer()
{
    delete timer_;
    timer_ = nullptr;
}

void TALed::Tick()
{
    lit_ = !lit_;
    update();
    if (OnTimer)
        OnTimer();
}

void TALed::SetValue(bool on)
{
    if (on == value_)
        return;
    value_ = on;
    if (on) {
        // Lit at once, so a blinking LED shows its on phase for the first interval instead of
        // waiting for a tick.
        lit_ = true;
        update();
        if (blink_)
            StartTimer();
    } else {
        StopTimer();
        lit_ = false;
        update();
    }
}

void TALed::SetBlink(bool on)
{
    if (on == blink_)
        return;
    // Blinking may stop in a dark phase; with value_ true and lit_ false, this brings the LED back
    // to steadily lit.
    lit_ = value_;
    update();
    blink_ = on;
    if (blink_ && value_)
        StartTimer();
    else
        StopTimer();
}

void TALed::SetTrueColor(quint32 color)
{
    if (color == trueColor_)
        return;
    const bool blink = blink_;
    // Blinking is suspended while the pictures change and then restarts from the lit phase with a
    // full interval. If it was off, both SetBlink calls return early.
    SetBlink(false);
    trueColor_ = color;
    BuildPictures();
    SetBlink(blink);
    update();
}

void TALed::SetFalseColor(quint32 color)
{
    if (color == falseColor_)
        return;
    const bool blink = blink_;
    SetBlink(false);
    falseColor_ = color;
    BuildPictures();
    SetBlink(blink);
    update();
}

void TALed::SetLEDStyle(TLEDStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    BuildPictures();
    update();
}

void TALed::SetInterval(int ms)
{
    // Kept even with no timer running, since StartTimer reads it when it creates the next one.
    interval_ = ms;
    if (timer_)
        timer_->SetInterval(ms);
}

void TALed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(rect(), lit_ ? litPicture_ : darkPicture_);
}

void TALed::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (OnMouseEnter)
        RunGuarded(OnMouseEnter);
}

void TALed::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        RunGuarded(OnMouseLeave);
}

void TALed::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // dragging off the LED cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        RunGuarded(OnClick);
}
