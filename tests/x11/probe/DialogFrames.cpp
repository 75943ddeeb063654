// The module's boxes and dialogs under the window manager of the display: which window each stands over (its
// owner on the desktop), which buttons its frame offers, whether the window it was opened over stays in front of
// the host's window while it shows, and where it stands. Prints one line a case; the test compares them.
#include "HostWindow.h"
#include "KeyboardHandOver.h"
#include "ModalDialog.h"
#include "Prompt.h"
#include "uModalForm.h"
#include "ufrmInputBox.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QString XProp(const QStringList& args)
{
    QProcess prop;
    prop.start(QStringLiteral("xprop"), args);
    prop.waitForFinished(5000);
    return QString::fromUtf8(prop.readAllStandardOutput());
}

QString Actions(QWidget* window)
{
    return XProp({QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
}

// Waits ms while the window's events are seen (the manager's frame, its moves).
void Pass(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Once the manager has taken the window on (it names its actions): the window's owner, its buttons.
QString Frame(QWidget* window, const QList<QWidget*>& named)
{
    QElapsedTimer waited;
    waited.start();
    while (!Actions(window).contains(QStringLiteral("_NET_WM_ACTION_CLOSE")) && waited.elapsed() < 10000)
        Pass(50);
    Pass(300); // the manager restacks once it has framed the window
    const QString actions = Actions(window);
    const QString transient
        = XProp({QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("WM_TRANSIENT_FOR")});
    QString owner = QStringLiteral("none");
    for (QWidget* w : named)
        if (transient.contains(QStringLiteral("0x") + QString::number(w->winId(), 16)))
            owner = w->windowTitle();
    const auto has = [&](const char* action) {
        return actions.contains(QLatin1String(action)) ? QStringLiteral("yes") : QStringLiteral("no");
    };
    return QStringLiteral("owner=%1 close=%2 minimise=%3 maximise=%4")
        .arg(owner, has("_NET_WM_ACTION_CLOSE"), has("_NET_WM_ACTION_MINIMIZE"), has("_NET_WM_ACTION_MAXIMIZE"));
}

// A window with the frame the display gave it: the widget's own idea of its frame is kept only as it moves.
QRect Framed(QWidget* window)
{
    return window->geometry().marginsAdded(window->windowHandle()->frameMargins());
}

// Whether the window, framed, stands centred over the other's frame (within 3 px); the distance when not.
QString Centred(QWidget* window, QWidget* over)
{
    Pass(500);
    const QRect frame = Framed(window);
    const QRect overFrame = Framed(over);
    const QPoint off = frame.center() - overFrame.center();
    if (std::abs(off.x()) <= 3 && std::abs(off.y()) <= 3)
        return QStringLiteral("centred=yes");
    return QStringLiteral("centred=no (%1,%2 off, %3 over %4)")
        .arg(off.x())
        .arg(off.y())
        .arg(QStringLiteral("%1x%2+%3+%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y()),
            QStringLiteral("%1x%2+%3+%4")
                .arg(overFrame.width())
                .arg(overFrame.height())
                .arg(overFrame.x())
                .arg(overFrame.y()));
}

// A form shown as a dialog that its show step makes larger (it fits its window to its controls then).
class GrowingForm : public QWidget
{
public:
    GrowingForm() { setWindowTitle(QStringLiteral("申领计划单生成")); }
    int result = 0;
    bool shown = false;

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (!event->spontaneous())
            resize(size() + QSize(92, 162));
    }
};

// "yes" when the window stands above the host's window in the manager's stacking order.
QString Above(QWidget* window, QWidget* main)
{
    const QString stacking = XProp({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    const qsizetype at = stacking.indexOf(QStringLiteral("0x") + QString::number(window->winId(), 16));
    const qsizetype mainAt = stacking.indexOf(QStringLiteral("0x") + QString::number(main->winId(), 16));
    return at > mainAt && mainAt >= 0 ? QStringLiteral("yes") : QStringLiteral("no");
}

// Runs the check once the modal window the call shows is up, then closes that window.
void WhenShown(std::function<void(QWidget*)> check)
{
    QTimer::singleShot(300, [check] {
        QWidget* box = QApplication::activeModalWidget();
        QElapsedTimer waited;
        waited.start();
        while (!box && waited.elapsed() < 5000) {
            QCoreApplication::processEvents();
            box = QApplication::activeModalWidget();
        }
        if (!box) {
            std::printf("no modal window came up\n");
            std::fflush(stdout);
            return;
        }
        check(box);
        if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->done(ModalResult::Ok);
        else
            box->hide();
    });
}

void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("药房管理"));
    main.resize(800, 600);
    SetHostMainWindow(&main);
    main.show();
    TakeKeyboardNow(&main);

    QTimer::singleShot(0, [&] {
        // A box over the host's window.
        WhenShown([&](QWidget* box) {
            Say(QStringLiteral("box: ") + Frame(box, {&main}) + QStringLiteral(" ") + Centred(box, &main));
        });
        TfrmMessage::Execute(QStringLiteral("保存成功!"), 0, 0, {}, 0, 0);

        // A box over a form of its own (the ward's run): the form stays in front of the host's window.
        QWidget form(&main, Qt::Window);
        form.setWindowTitle(QStringLiteral("病区口服发药"));
        form.setGeometry(200, 150, 600, 400);
        HandKeyboardOver(&form);
        form.show();
        TakeKeyboardNow(&form);
        WhenShown([&](QWidget* box) {
            Say(QStringLiteral("box over a form: ") + Frame(box, {&main, &form}) + QStringLiteral(" form in front=")
                + Above(&form, &main));
        });
        TfrmMessage::Execute(QStringLiteral("发药成功!"), 0, 0, {}, 0, 0);

        // A form shown as a dialog from a form of its own, once that form has the keyboard back: over that form.
        QElapsedTimer back;
        back.start();
        while (QApplication::activeWindow() != &form && back.elapsed() < 5000)
            Pass(50);
        GrowingForm plan;
        plan.resize(300, 150);
        WhenShown([&](QWidget* shown) {
            // Its buttons are the form's own.
            Say(QStringLiteral("form as a dialog: ") + Frame(shown, {&main, &form}).section(u' ', 0, 0)
                + QStringLiteral(" ") + Centred(shown, &form));
        });
        RunModalForm(&plan, plan.result, plan.shown);
        form.hide();

        // A box over a modal dialog: the dialog stays in front of the host's window.
        TModalDialog dialog;
        dialog.setWindowTitle(QStringLiteral("选择病区"));
        dialog.resize(400, 300);
        WhenShown([&](QWidget* shown) {
            Say(QStringLiteral("dialog: ") + Frame(shown, {&main}) + QStringLiteral(" ") + Centred(shown, &main));
            WhenShown([&](QWidget* box) {
                Say(QStringLiteral("box over a dialog: ") + Frame(box, {&main, &dialog})
                    + QStringLiteral(" dialog in front=") + Above(&dialog, &main));
            });
            TfrmMessage::Execute(QStringLiteral("请选择病区!"), 3, 1, {}, 3, 0);
        });
        dialog.ShowModal();

        // The input box.
        WhenShown([&](QWidget* box) {
            Say(QStringLiteral("input box: ") + Frame(box, {&main}) + QStringLiteral(" ") + Centred(box, &main));
        });
        PromptRequest request;
        request.kind = PromptKind::Input;
        request.text = QStringLiteral("请输入退回原因");
        TfrmInputBox::Execute(request);
        app.quit();
    });
    return app.exec();
}
