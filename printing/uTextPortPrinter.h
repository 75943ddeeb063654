#pragma once
// The text printer port. Slips are GBK lines with CR LF ends and nothing else (no form feed, no escape).
// Where the bytes go is the workstation's setting "打印参数"/"打印端口":
//   a device path ("/dev/usb/lp0"), "lp:QUEUE" for a raw print queue (lp -d QUEUE -o raw), or the path of
//   a file the slips are appended to; missing, each slip becomes a file of its own in the spool folder
//   beside the logs, so a site without a slip printer still sees what would have printed.
// On a terminal workstation ("打印参数"/"是否终端" = "Y") the slip-file operations send the lines through
// the terminal printing library instead.

#include <QByteArray>
#include <QString>
#include <memory>

#include "UserFacingError.h"

#include <stdexcept>

class QIODevice;

// The port could not be opened, written or closed: the message names the port and the system's reason.
class PortIOError : public std::runtime_error, public UserFacingError
{
public:
    explicit PortIOError(const QString& message);
    QString ErrorText() const override { return message_; }

private:
    QString message_;
};

// The module's print port name; every slip prints to it.
extern const QString PrintPort;

// The folder a slip goes to when no port is set: "Spool/" beside the log folder.
QString SlipSpoolFolder();

// One slip on the port-file road: opened when constructed, closed (and sent) by Close or the destructor.
// Throws UserFacingError when the port cannot be opened or written.
class TPortFile
{
public:
    TPortFile();
    ~TPortFile();
    TPortFile(const TPortFile&) = delete;
    TPortFile& operator=(const TPortFile&) = delete;

    void WriteLine(const QByteArray& gbkLine); // adds CR LF
    // n lines that each hold one CR.
    void Feed(int n);
    // width + 1 characters: margin blanks, then "-"; then CR and the line end.
    void Rule(int width, int margin);
    void Close();

private:
    void Write(const QByteArray& bytes);
    std::unique_ptr<QIODevice> out_;
    QString queue_; // raw print queue: the slip is sent whole on close
    QString target_;
};

// The port printer channel: one slip at a time, road chosen at every open.
bool OpenPortPrinter();
bool RewritePortPrinter();
int WritePortPrinterLine(const QString& line);
bool ClosePortPrinter();

// What a slip printer that follows the terminal setting calls. A start that fails stops the slip:
// the user is told and the step ends (SilentAbort).
void AssignPrintFile(const QString& port);
void RewritePrintFile();
void WritePrintLine(const QString& line);
void ClosePrintFile();

// Frees the terminal printing library (module unload, tests).
void FreePortPrinterLibrary();
