// Keys X gave a box that the program destroyed before it read them (typed on straight after the Enter that
// closed it, on a busy workstation) go on to the window that has the keyboard next. On the display of the
// environment: a page with a line, a box over it with the keyboard; the keys are typed while the program reads
// nothing, the box gives the keyboard back and is destroyed, and then the program reads its events. Prints what
// the page's line took. With "nobody" the page goes too: no window takes the keys, and the program prints what
// it logged of them instead.
#include "KeyboardHandOver.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TEXT [nobody]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const QString text = QString::fromLocal8Bit(argv[1]);
    const bool nobody = argc > 2 && qstrcmp(argv[2], "nobody") == 0;
    static QStringList logged;
    SetKeyboardLog([](const QString& line) { logged << line; });
    QWidget page;
    auto* line = new QLineEdit(&page);
    page.resize(300, 80);
    HandKeyboardOver(&page);
    page.show();
    TakeKeyboardNow(&page);
    line->setFocus();

    auto box = std::make_unique<QDialog>(&page);
    HandKeyboardOver(box.get());
    box->show();
    TakeKeyboardNow(box.get());
    if (!box->isActiveWindow()) {
        std::fprintf(stderr, "the box never took the keyboard\n");
        return 1;
    }
    // Typed while the program reads no event: X hands every key to the box.
    if (QProcess::execute(
            QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), text})
        != 0) {
        std::fprintf(stderr, "xdotool failed\n");
        return 1;
    }
    QThread::msleep(100);
    GiveKeyboardBack(box.get());
    box.reset();
    if (nobody)
        page.hide();

    QElapsedTimer waited;
    waited.start();
    while ((nobody ? logged.isEmpty() : line->text() != text) && waited.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    std::printf("%s\n", qPrintable(nobody ? logged.join(u'\n') : line->text()));
    return 0;
}
