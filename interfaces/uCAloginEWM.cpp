/*
 * Shows the login QR picture and runs two timers until one of them closes the window. One counts
 * the validity down each second and rejects the dialog at zero, the other asks the manager whether
 * the code was scanned and accepts it. Both start in the constructor while the countdown is still
 * 0, so SetCountdown has to be called before the first tick, or that tick rejects the window.
 */
#include "uCAloginEWM.h"

#include "FormWidgets.h"
#include "ModalDialog.h"
#include "uCAManager.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmCAloginEWM::TfrmCAloginEWM(TgtCAManager* manager, QWidget* parent)
    : QDialog(parent)
    , manager_(manager)
{
    UseDialogFrame(this);
    setObjectName(u"frmCAloginEWM"_s);
    setWindowTitle(u"CA认证登录"_s);
    img1 = Named<QLabel>(u"img1"_s, this);
    img1->setAlignment(Qt::AlignCenter);
    img1->setMinimumSize(240, 240);
    lbl_time = Named<QLabel>(u"lbl_time"_s, u"登录二维码有效时间还剩:"_s, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(img1);
    layout->addWidget(lbl_time);

    tm_TimeOut = Named<QTimer>(u"tm_TimeOut"_s, this);
    tm_TimeOut->setInterval(1000);
    connect(tm_TimeOut, &QTimer::timeout, this, &TfrmCAloginEWM::tm_TimeOutTimer);
    Timer1 = Named<QTimer>(u"Timer1"_s, this);
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, &TfrmCAloginEWM::Timer1Timer);
    tm_TimeOut->start();
    Timer1->start();
}

void TfrmCAloginEWM::LoadPicture(const QString& path)
{
    QPixmap picture(path);
    if (!picture.isNull())
        img1->setPixmap(picture.scaled(240, 240, Qt::KeepAspectRatio));
}

void TfrmCAloginEWM::SetCountdown(int seconds)
{
    countdown_ = seconds;
    ShowCountdown();
}

void TfrmCAloginEWM::ShowCountdown()
{
    lbl_time->setText(u"登录二维码有效时间还剩:"_s + QString::number(countdown_) + u" 秒"_s);
}

void TfrmCAloginEWM::tm_TimeOutTimer()
{
    --countdown_;
    ShowCountdown();
    // After SetCountdown(2) the first tick shows 1 and the second shows 0 and rejects. Both timers
    // stop first, so no tick reaches a window that was already answered.
    if (countdown_ <= 0) {
        tm_TimeOut->stop();
        Timer1->stop();
        reject();
    }
}

void TfrmCAloginEWM::Timer1Timer()
{
    // Without a manager there is nothing to poll and the window ends by its countdown.
    if (countdown_ <= 0 || !manager_)
        return;
    // The poll waits for the service; a tick due meanwhile must not poll again.
    Timer1->stop();
    const bool scanned = manager_->PollLoginToken();
    if (scanned) {
        tm_TimeOut->stop();
        accept();
        return;
    }
    // The window may have been closed or the time may have run out while the poll waited; polling
    // then stays stopped.
    if (isVisible() && countdown_ > 0)
        Timer1->start();
}
