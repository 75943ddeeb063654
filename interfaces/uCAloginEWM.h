#pragma once
// The QR login window of the certificate service: the QR picture, a countdown of its validity, and a
// poll of the service every three seconds until the code was scanned.

#include <QDialog>

class QLabel;
class QTimer;
class TgtCAManager;

class TfrmCAloginEWM : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCAloginEWM(TgtCAManager* manager, QWidget* parent = nullptr);

    void LoadPicture(const QString& path);
    // Seconds left; the label shows them.
    void SetCountdown(int seconds);
    int Countdown() const { return countdown_; }

    QLabel* img1;
    QLabel* lbl_time;
    QTimer* tm_TimeOut;
    QTimer* Timer1;

    void tm_TimeOutTimer();
    void Timer1Timer();

private:
    void ShowCountdown();
    TgtCAManager* manager_;
    int countdown_ = 0;
};
