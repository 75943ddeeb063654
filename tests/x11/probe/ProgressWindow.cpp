// The progress window of a long operation on the display: a row added while the operation holds the interface
// thread (it reads no event until it ends) must be on the screen, painted, when the operation goes on, and no timer
// of the window under it may run meanwhile. Prints what the screen showed where the window stands and how many
// timer ticks ran during the call.
#include "HostWindow.h"
#include "ufrmProcessMan.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("药房管理"));
    main.resize(800, 600);
    SetHostMainWindow(&main);
    main.show();
    QElapsedTimer waited;
    waited.start();
    while (!(main.windowHandle() && main.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents();
    // Settled under its window manager.
    while (waited.elapsed() < 1500)
        QCoreApplication::processEvents();

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);

    QTimer::singleShot(50, [&] {
        const int before = ticks;
        TFrmProcessMan* progress = FrmProcessMan();
        const int row = progress->AddProcessRow(QStringLiteral("打印"), 0, QStringLiteral("正在打印摆药单 1/3"));
        const int during = ticks - before;
        // The operation goes on here without reading an event: what does the screen show?
        const QRect at(progress->mapToGlobal(QPoint(0, 0)), progress->size());
        const QImage shot
            = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                colours.insert(shot.pixel(x, y));
        std::printf("painted=%s timer ticks during the call=%d\n", colours.size() > 2 ? "yes" : "no", during);
        std::fflush(stdout);
        progress->RemoveProcessRow(row);
        app.quit();
    });
    return app.exec();
}
