#pragma once
// A small indicator lamp, lit, dark or blinking, in one of six shapes. The lamp face is recoloured
// to the lit or unlit colour; colours are the workstation's $00BBGGRR values.

#include <QImage>
#include <QWidget>
#include <functional>

class TTimer;

class TALed : public QWidget
{
    Q_OBJECT
public:
    enum TLEDStyle { LEDSmall, LEDLarge, LEDSqSmall, LEDSqLarge, LEDVertical, LEDHorizontal };
    Q_ENUM(TLEDStyle)

    explicit TALed(QWidget* parent = nullptr, const QString& name = {});
    ~TALed() override;

    quint32 TrueColor() const { return trueColor_; }
    void SetTrueColor(quint32 color);
    quint32 FalseColor() const { return falseColor_; }
    void SetFalseColor(quint32 color);
    bool Blink() const { return blink_; }
    void SetBlink(bool on);
    bool Value() const { return value_; }
    void SetValue(bool on);
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    TLEDStyle LEDStyle() const { return style_; }
    void SetLEDStyle(TLEDStyle style);

    // Whether the lit picture is the one shown now.
    bool ShowsLit() const { return lit_; }
    bool Blinking() const { return timer_ != nullptr; }
    const QImage& LitPicture() const { return litPicture_; }
    const QImage& DarkPicture() const { return darkPicture_; }

    // The picture of a style as drawn before recolouring: a lime ($00FF00) face.
    static QImage StylePicture(TLEDStyle style);

    std::function<void()> OnTimer; // at every blink step
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void BuildPictures();
    void StartTimer();
    void StopTimer();
    void Tick();

    quint32 trueColor_ = 0x00FF00;
    quint32 falseColor_ = 0xC0C0C0;
    bool blink_ = true;
    bool value_ = false;
    int interval_ = 1000;
    TLEDStyle style_ = LEDSmall;
    bool lit_ = false;
    TTimer* timer_ = nullptr;
    QImage litPicture_;
    QImage darkPicture_;
};
