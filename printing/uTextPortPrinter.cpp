/*
 * Delivers text slips, already formatted as lines, to the destination the host settings choose.
 * TPortFile carries one slip: its constructor picks a print queue buffer, a device, a shared file
 * or a fresh spool file, and Close finishes it. The free functions drive one channel held in a
 * single static state, in the order open, rewrite, write, close. OpenPortPrinter fixes whether the
 * calls after it go to the terminal library or to a TPortFile.
 */
#include "uTextPortPrinter.h"

#include "Database.h"
#include "GbkText.h"
#include "TermPrint.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uOutsideLibrary.h"
#include "ufrmMessage.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

const QString PrintPort = u"LPT1"_s;

PortIOError::PortIOError(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{ }

QString SlipSpoolFolder()
{
    return QDir::cleanPath(LogFolder() + u"../Spool"_s) + u'/';
}

namespace {

// A setting of "0" counts as not set, so such a slip goes to the spool folder.
QString PortSetting()
{
    const QString value = GetHostSettingText(u"打印参数"_s, u"打印端口"_s).trimmed();
    return value == u"0"_s ? QString() : value;
}

[[noreturn]] void ThrowPortError(const QString& target, const QString& reason)
{
    throw PortIOError(u"打印端口"_s + target + u"输出错误: "_s + reason);
}

} // namespace

TPortFile::TPortFile()
{
    const QString setting = PortSetting();
    if (setting.startsWith(u"lp:"_s)) {
        queue_ = setting.mid(3);
        // The queue name goes to lp as one argument; still, only a plain name is taken.
        static const QRegularExpression plainName(u"^[A-Za-z0-9_.@-]+$"_s);
        if (!plainName.match(queue_).hasMatch())
            ThrowPortError(setting, u"打印队列名称无效"_s);
        target_ = setting;
        // The slip collects in memory, so lp starts only once the whole text is there.
        auto buffer = std::make_unique<QBuffer>();
        buffer->open(QIODevice::WriteOnly);
        out_ = std::move(buffer);
        return;
    }
    // Unbuffered, so a failing device shows at the write that caused it and Write can throw there.
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (setting.isEmpty()) {
        const QString folder = SlipSpoolFolder();
        if (!QDir().mkpath(folder))
            ThrowPortError(folder, u"不能建立文件夹"_s);
        // A slip per file; the sequence keeps two slips of one millisecond apart.
        static int sequence = 0;
        target_ = folder + QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss-zzz"_s)
            + u"-%1.txt"_s.arg(++sequence, 4, 10, QChar(u'0'));
        // NewOnly makes the open fail if the name is taken, for instance by another process,
        // rather than overwrite that slip.
        mode |= QIODevice::NewOnly;
    } else {
        target_ = setting;
        // Without Append, WriteOnly would truncate the file and lose the slips already in it.
        if (!setting.startsWith(u"/dev/"_s))
            mode |= QIODevice::Append;
    }
    auto file = std::make_unique<QFile>(target_);
    if (!file->open(mode))
        ThrowPortError(target_, file->errorString());
    out_ = std::move(file);
}

TPortFile::~TPortFile()
{
    // Left without Close: a slip that failed half-way. A device or file has what was written so far; a
    // queue gets nothing, rather than half a slip.
    if (!queue_.isEmpty())
        out_.reset();
    // An exception leaving a destructor would end the program. After an earlier Close, out_ is
    // empty and this call does nothing.
    try {
        Close();
    } catch (...) {
        // The error that ended the slip is already on its way out.
    }
}

void TPortFile::Write(const QByteArray& bytes)
{
    if (!out_)
        ThrowPortError(target_, u"端口已关闭"_s);
    if (out_->write(bytes) != bytes.size())
        ThrowPortError(target_, out_->errorString());
}

void TPortFile::WriteLine(const QByteArray& gbkLine)
{
    Write(gbkLine + "\r\n");
}

void TPortFile::Feed(int n)
{
    for (int i = 0; i < n; ++i)
        Write("\r\r\n");
}

// Width 5 and margin 2 give six characters, two blanks and four dashes. A margin beyond the line
// blanks all of it without lengthening it.
void TPortFile::Rule(int width, int margin)
{
    QByteArray line(qMax(0, width + 1), '-');
    for (int i = 0; i < margin && i < line.size(); ++i)
        line[i] = ' ';
    Write(line + "\r\r\n");
}

void TPortFile::Close()
{
    if (!out_)
        return;
    // Taken out of the member first, so a slip whose sending fails is not sent again by the
    // destructor.
    std::unique_ptr<QIODevice> out = std::move(out_);
    if (!queue_.isEmpty()) {
        const QByteArray bytes = static_cast<QBuffer*>(out.get())->data();
        QProcess lp;
        lp.start(u"lp"_s, {u"-d"_s, queue_, u"-o"_s, u"raw"_s});
        if (!lp.waitForStarted(10000))
            ThrowPortError(target_, lp.errorString());
        lp.write(bytes);
        // lp reads its input to the end; without this it would keep waiting and the wait below
        // would time out.
        lp.closeWriteChannel();
        if (!lp.waitForFinished(30000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
            ThrowPortError(target_, QString::fromLocal8Bit(lp.readAllStandardError()).trimmed());
        return;
    }
    out->close();
}

// The channel

namespace {

struct TPortPrinterState
{
    bool terminal = false;
    std::unique_ptr<TOutsideLibrary> library;
    decltype(&ST_Assign) assign = nullptr;
    decltype(&ST_Rewrite) rewrite = nullptr;
    decltype(&ST_WriteLn) writeLn = nullptr;
    decltype(&ST_Close) close = nullptr;
    int32_t handle = -1;
    std::unique_ptr<TPortFile> file;
};

TPortPrinterState& State()
{
    static TPortPrinterState state;
    return state;
}

// Looks the entry up on first use and keeps it in the state's own field. The library must be
// loaded before the first lookup.
template <class F> F Entry(F& cached, const char* name)
{
    if (!cached) {
        try {
            cached = State().library->Function<F>(name);
        } catch (const OutsideLibraryError& e) {
            ShowErrorAbort(e.Detail().isEmpty() ? e.Message() : e.Detail());
        }
    }
    return cached;
}

} // namespace

bool OpenPortPrinter()
{
    TPortPrinterState& s = State();
    // A slip still open from before is dropped here: a file keeps what was written, a queue gets
    // nothing.
    s.file.reset();
    s.terminal = GetHostSettingText(u"打印参数"_s, u"是否终端"_s) == u"Y"_s;
    if (!s.terminal)
        return true;
    if (!s.library || !s.library->Loaded()) {
        // Held locally until the load succeeds, so a failed load stores nothing and the next open
        // tries again.
        auto library = std::make_unique<TOutsideLibrary>(u"TermPrint.dll"_s);
        const QString text = u"不能加载TermPrint.dll，请拷贝该文件到应用程序目录下！"_s;
        try {
            library->Load(text, text);
        } catch (const OutsideLibraryError&) {
            ShowErrorAbort(text);
        }
        s.library = std::move(library);
        // Entries found in a former library must not be called once it is replaced.
        s.assign = nullptr;
        s.rewrite = nullptr;
        s.writeLn = nullptr;
        s.close = nullptr;
    }
    auto assign = Entry(s.assign, "ST_Assign");
    s.handle = -1;
    s.handle = assign(PrintPort.toLatin1().constData());
    return true;
}

bool RewritePortPrinter()
{
    TPortPrinterState& s = State();
    if (s.terminal)
        return Entry(s.rewrite, "ST_Rewrite")(s.handle) != 0;
    s.file = std::make_unique<TPortFile>();
    return true;
}

// Answers the library's result on the terminal road and -1 on the file road, which needs
// RewritePortPrinter first.
int WritePortPrinterLine(const QString& line)
{
    TPortPrinterState& s = State();
    if (s.terminal) {
        const QByteArray bytes = line.isEmpty() ? QByteArray("\r") : ToGbk(line);
        return Entry(s.writeLn, "ST_WriteLn")(s.handle, bytes.constData());
    }
    if (!s.file)
        throw PortIOError(u"打印端口"_s + PrintPort + u"没有打开"_s);
    s.file->WriteLine(ToGbk(line));
    return -1;
}

bool ClosePortPrinter()
{
    TPortPrinterState& s = State();
    if (s.terminal)
        return Entry(s.close, "ST_Close")(s.handle) != 0;
    if (s.file) {
        // The state lets go of the slip before Close can throw, so the channel is free for the
        // next one.
        std::unique_ptr<TPortFile> file = std::move(s.file);
        file->Close();
    }
    return true;
}

void AssignPrintFile(const QString&)
{
    OpenPortPrinter();
}

void RewritePrintFile()
{
    // Writing on after a port that is not ready would lose the slip without a word.
    if (!RewritePortPrinter())
        ShowErrorAbort(u"打印端口没有准备好，本单没有打印！"_s);
}

void WritePrintLine(const QString& line)
{
    WritePortPrinterLine(line);
}

void ClosePrintFile()
{
    ClosePortPrinter();
}

void FreePortPrinterLibrary()
{
    TPortPrinterState& s = State();
    s.assign = nullptr;
    s.rewrite = nullptr;
    s.writeLn = nullptr;
    s.close = nullptr;
    s.file.reset();
    s.library.reset();
    // Later calls then take the file road and do not look for entries in a library that is gone.
    s.terminal = false;
}
