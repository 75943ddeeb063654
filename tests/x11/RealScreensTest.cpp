// The host on the small screens of hospital workstations (1024x768 and 1280x800), on a bare display and under a
// window manager: its window, title bar and status line stay on the screen whatever page it opens. Each run leaves
// a picture of the whole screen in the build's tests/screens folder.

#include "RealKeys.h"
#include "TestPaths.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// A virtual X display of its own at a size, its screen kept in a file as an X window dump.
class SizedDisplay
{
public:
    // Ends with exactly one of name and noServer filled in, so a caller has to look at name before
    // using the display.
    SizedDisplay(int width, int height)
    {
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        if (xvfb.isEmpty()) {
            noServer = u"Xvfb is not installed (scripts/setup installs it)"_s;
            return;
        }
        // With -displayfd 1 the server picks a free display number itself and writes it to its
        // standard output once it takes connections. That output is therefore both the sign that
        // it is ready and the source of the name: a line "99" becomes ":99".
        server_.start(xvfb,
            {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"%1x%2x24"_s.arg(width).arg(height), u"-fbdir"_s,
                frames_.path(), u"-nolisten"_s, u"tcp"_s});
        if (!server_.waitForStarted(10000) || !server_.waitForReadyRead(10000)) {
            noServer = u"Xvfb did not start: "_s + QString::fromUtf8(server_.readAllStandardError()).trimmed();
            return;
        }
        name = u":"_s + QString::fromUtf8(server_.readLine()).trimmed();
    }
    ~SizedDisplay()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(5000);
        }
    }

    // What the screen shows now, read from the server's dump (32 bits a pixel, in the order the dump names).
    QImage Screen() const
    {
        // Xvfb keeps screen 0 under this name in the -fbdir folder and draws into it as it runs,
        // so each call reads the picture of that moment.
        QFile dump(QDir(frames_.path()).filePath(u"Xvfb_screen0"_s));
        if (!dump.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = dump.readAll();
        // The dump opens with 25 header fields of 4 bytes, 100 bytes in all; a shorter file would
        // let the field reads below run past its end.
        if (data.size() < 100)
            return {};
        // Header fields are stored with the high byte first, whatever order the pixels have.
        const auto field = [&](int i) { return qFromBigEndian<quint32>(data.constData() + 4 * i); };
        const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                      bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
        // The pixels follow the header and a colour table of 12 bytes an entry. A header of 160
        // bytes with 256 colours puts the first pixel at 160 + 3072 = 3232.
        const qsizetype start = qsizetype(headerSize) + 12 * qsizetype(colours);
        // The copy below reads 4 bytes a pixel without checking, so another depth or a dump cut
        // short gives a null image instead.
        if (bitsPerPixel != 32 || data.size() < start + qsizetype(bytesPerLine) * height)
            return {};
        QImage image(int(width), int(height), QImage::Format_RGB32);
        for (quint32 y = 0; y < height; ++y) {
            // Steps by the dump's own line length, since a line may be padded beyond width * 4
            // bytes.
            const uchar* line = reinterpret_cast<const uchar*>(data.constData() + start + qsizetype(bytesPerLine) * y);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
            for (quint32 x = 0; x < width; ++x)
                out[x]
                    = byteOrder == 0 ? qFromLittleEndian<quint32>(line + 4 * x) : qFromBigEndian<quint32>(line + 4 * x);
        }
        return image;
    }

    QString name;
    QString noServer;

private:
    // Declared before server_ so that it is destroyed after it: the folder outlives the process
    // that has its screen file open there.
    QTemporaryDir frames_;
    QProcess server_;
};

// Returns standard output only. A program that cannot start, or has nothing to say, gives an empty
// string, which the polling callers below take as "not yet". The display is set for the child
// alone; the test's own environment stays as it is.
QString RunOn(const QString& display, const QString& program, const QStringList& args)
{
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, display);
    run.setProcessEnvironment(env);
    run.start(program, args);
    run.waitForFinished(20000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

// Where a top-level window stands on the screen, with the frame the window manager put around it.
QRect FramedGeometry(const QString& display, const QString& window)
{
    const QString info = RunOn(display, u"xwininfo"_s, {u"-id"_s, window});
    // A label that is missing counts as 0, so with no answer from xwininfo the rectangle is null,
    // and a null rectangle does not count as inside the screen.
    const auto number = [&](const QString& label) {
        const QRegularExpressionMatch m = QRegularExpression(label + u":\\s*(-?\\d+)"_s).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    QRect client(number(u"Absolute upper-left X"_s), number(u"Absolute upper-left Y"_s), number(u"Width"_s),
        number(u"Height"_s));
    // left, right, top, bottom
    const QStringList extents
        = RunOn(display, u"xprop"_s, {u"-id"_s, window, u"_NET_FRAME_EXTENTS"_s}).section(u'=', 1).split(u',');
    // Without the property the split yields a single piece and the client area is returned as it
    // is. With extents 1, 1, 20, 5, a client of 1000x700 at 1,20 becomes 1002x725 at 0,0.
    if (extents.size() == 4)
        client.adjust(-extents[0].trimmed().toInt(), -extents[2].trimmed().toInt(), extents[1].trimmed().toInt(),
            extents[3].trimmed().toInt());
    return client;
}

class RealScreens : public RealKeys
{
};

// Twelve host runs: two screen sizes, each bare and then managed, with three pages in each pass.
// One display serves all six runs of a size.
TEST_F(RealScreens, TheHostsWindowStaysOnTheScreenWithItsStatusLine)
{
    const struct
    {
        const char* name;
        QString action, form;
    } windows[] = {
        {"requisition-entry", u"ACT_YF_YPSL"_s, u"TfrmYF_KSQLGL"_s},
        {"stock-out-review", u"ACT_YF_CKDSH"_s, u"TfrmYF_YPCKQR"_s},
        {"requisition-list", u"ACT_YF_SLDXG"_s, u"TfrmYF_SLDXG"_s},
    };
    const QString shots = QDir(yftest::BinDir()).absoluteFilePath(u"../tests/screens"_s);
    QDir().mkpath(shots);
    for (const QSize size : {QSize(1024, 768), QSize(1280, 800)}) {
        SizedDisplay display(size.width(), size.height());
        if (display.name.isEmpty())
            GTEST_SKIP() << "no X server can start here: " << display.noServer.toStdString();
        for (const bool windowManager : {false, true}) {
            // Lives for one pass, so the three pages share a manager; the bare pass goes first,
            // before a manager has touched the display.
            std::unique_ptr<WindowManager> wm;
            if (windowManager) {
                wm = std::make_unique<WindowManager>(display.name);
                ASSERT_TRUE(wm->error.isEmpty()) << wm->error.toStdString();
            }
            for (const auto& w : windows) {
                // Names both the trace and the picture, for example
                // stock-out-review-1280x800-openbox, so no run overwrites another's picture.
                const QString config = u"%1-%2x%3-%4"_s.arg(QString::fromLatin1(w.name))
                                           .arg(size.width())
                                           .arg(size.height())
                                           .arg(windowManager ? u"openbox"_s : u"bare"_s);
                SCOPED_TRACE(config.toStdString());
                NextCase();
                // The host has to be started between the two platform settings: it shows real
                // windows through xcb, while the test process goes back to offscreen.
                qputenv("DISPLAY", display.name.toUtf8());
                qputenv("QT_QPA_PLATFORM", "xcb");
                host_ = run_.Start({u"--db"_s, db_->ConnInfo(), u"--operator"_s, u"1001"_s, u"--dept"_s, u"401"_s,
                    u"--passwords"_s, WritePasswords(*db_, run_.File(u"answers.pw"_s)), u"--prompt-log"_s,
                    run_.PromptLog(), u"--commands-log"_s, run_.CommandsLog(), u"--answers"_s, u"ok,ok,ok,ok"_s,
                    u"--action"_s, w.action});
                qputenv("QT_QPA_PLATFORM", "offscreen");
                ASSERT_TRUE(host_->waitForStarted(10000));
                ASSERT_TRUE(WaitFor(
                    [&] {
                        // The form's name is matched with its commas, so a longer name containing
                        // it does not count.
                        for (const QString& line : HostRun::Lines(run_.CommandsLog()))
                            if (line.startsWith(u"NEWDLLCONTAINERFORM@"_s) && line.contains(u',' + w.form + u','))
                                return true;
                        // A host that has ended also stops the wait, rather than using up the full
                        // minute; the state check after it tells the two outcomes apart.
                        return host_->state() != QProcess::Running;
                    },
                    60000))
                    << "the host never opened " << w.form.toStdString();
                ASSERT_EQ(host_->state(), QProcess::Running) << HostErrors();
                const QString pid = QString::number(host_->processId());
                QString window;
                ASSERT_TRUE(WaitFor(
                    [&] {
                        // With --all a window must match both the process and the title; the first
                        // match is taken.
                        window = RunOn(display.name, u"xdotool"_s,
                            {u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s, pid, u"--name"_s, u"药房管理"_s})
                                     .section(u'\n', 0, 0)
                                     .trimmed();
                        return !window.isEmpty();
                    },
                    60000))
                    << "the host's window is not shown; the display's windows:\n"
                    << RunOn(display.name, u"xwininfo"_s, {u"-root"_s, u"-tree"_s}).toStdString();
                // Its title bar, edges and status line (the window's last rows) on the screen; under a window
                // manager once the manager has framed it.
                const QRect screen(QPoint(0, 0), size);
                QRect framed;
                const bool fits = WaitFor(
                    [&] {
                        // Read afresh on each try, because the manager may still move or resize
                        // the window; the last reading goes into the failure message.
                        framed = FramedGeometry(display.name, window);
                        // For a property that is not set xprop prints a line without "=", so the
                        // sign shows that the extents are there.
                        const bool framedByManager
                            = RunOn(display.name, u"xprop"_s, {u"-id"_s, window, u"_NET_FRAME_EXTENTS"_s})
                                  .contains(u'=');
                        return (!windowManager || framedByManager) && screen.contains(framed);
                    },
                    10000);
                // A moment for the page to paint before its picture is taken.
                QThread::msleep(500);
                // Saved before the verdict, so a window that does not fit leaves its picture too,
                // and the expectation after it lets the remaining runs go on.
                display.Screen().save(QDir(shots).filePath(config + u".png"_s));
                EXPECT_TRUE(fits) << "the window stands at " << framed.x() << "," << framed.y() << " " << framed.width()
                                  << "x" << framed.height() << " on a screen of " << size.width() << "x"
                                  << size.height();
            }
        }
    }
}

} // namespace
