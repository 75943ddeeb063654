// The port printer channel: the road chosen at every open, the terminal library through its stand-in.

#include "GbkText.h"
#include "PrintSuite.h"
#include "TestPaths.h"
#include "uTextPortPrinter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Sends one whole slip through the print-file calls in the order they need: assign, rewrite, one
// write per entry, close. An empty string in the list is still written and makes a line of its
// own. An exception from any step leaves the helper at once, so ClosePrintFile is not reached
// then.
void PrintSlip(const QStringList& lines)
{
    AssignPrintFile(PrintPort);
    RewritePrintFile();
    for (const QString& line : lines)
        WritePrintLine(line);
    ClosePrintFile();
}

} // namespace

// A slip can leave by two roads, and the fixture lets a test look at both: TakePortBytes gives
// what reached the port file, Calls gives what the terminal library was asked to do. Tests set the
// setting first, print with PrintSlip, then compare the two sides.
class PortChannelTest : public PrintSuite
{
protected:
    // Reads the call log afresh, one JSON object per line, skipping blank ones. The log is not
    // emptied here, so the calls of several slips in one test add up in the order they were made.
    QList<QJsonObject> Calls() const
    {
        QList<QJsonObject> calls;
        QFile file(folder.filePath(u"TermPrint.calls.jsonl"_s));
        // A log that does not exist gives an empty list, which is how a test sees that the library
        // was not called.
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    calls << QJsonDocument::fromJson(line).object();
        return calls;
    }
    void Scenario(const QByteArray& json)
    {
        QFile file(folder.filePath(u"TermPrint.json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
};

TEST_F(PortChannelTest, PortFileRoadWhenNotATerminal)
{
    // The null string leaves the setting unwritten, so the first pass covers a missing setting.
    // The lower-case "y" shows that the value is compared with its case.
    for (const QString& value : {QString(), u"N"_s, u"y"_s}) {
        if (!value.isNull())
            Setting(u"打印参数"_s, u"是否终端"_s, value);
        PrintSlip({u"处方"_s, QString(), u"end"_s});
        // Text goes out in GBK with CR LF after each line, so the empty line shows up as a bare CR
        // LF between the two others.
        EXPECT_EQ(QByteArray(ToGbk(u"处方"_s) + "\r\n\r\nend\r\n"), TakePortBytes()) << value.toStdString();
    }
    EXPECT_TRUE(Calls().isEmpty());
}

TEST_F(PortChannelTest, TerminalRoadOneCallPerLine)
{
    Setting(u"打印参数"_s, u"是否终端"_s, u"Y"_s);
    PrintSlip({u"处方"_s, QString(), u"end"_s});
    PrintSlip({u"second"_s});
    EXPECT_TRUE(TakePortBytes().isEmpty());

    // Each call is flattened to its function name plus port and hex where the record has them, so
    // one list comparison checks order, arguments and number of calls.
    QStringList seen;
    for (const QJsonObject& call : Calls()) {
        QString text = call.value(u"function"_s).toString();
        if (call.contains(u"port"_s))
            text += u' ' + call.value(u"port"_s).toString();
        if (call.contains(u"hex"_s))
            text += u' ' + call.value(u"hex"_s).toString();
        seen << text;
    }
    // The library gets GBK bytes without a line ending: "end" arrives as 65 6e 64. The empty line
    // is the exception and arrives as a single 0d.
    const QString gbk = QString::fromLatin1(ToGbk(u"处方"_s).toHex());
    EXPECT_EQ((QStringList {u"ST_Assign LPT1"_s, u"ST_Rewrite"_s, u"ST_WriteLn "_s + gbk, u"ST_WriteLn 0d"_s,
                  u"ST_WriteLn 656e64"_s, u"ST_Close"_s, u"ST_Assign LPT1"_s, u"ST_Rewrite"_s,
                  u"ST_WriteLn 7365636f6e64"_s, u"ST_Close"_s}),
        seen);
    // Each slip writes with the handle its own ST_Assign returned.
    const QList<QJsonObject> calls = Calls();
    // The first slip makes six calls, 0 to 5, for its three lines. Call 6 is therefore the second
    // slip's ST_Assign and call 8 its ST_WriteLn.
    EXPECT_NE(calls[0].value(u"handle"_s), calls[6].value(u"handle"_s));
    EXPECT_EQ(calls[6].value(u"handle"_s), calls[8].value(u"handle"_s));
}

TEST_F(PortChannelTest, SwitchingTheSettingBetweenSlipsSwitchesTheRoad)
{
    Setting(u"打印参数"_s, u"是否终端"_s, u"Y"_s);
    PrintSlip({u"one"_s});
    Setting(u"打印参数"_s, u"是否终端"_s, u"N"_s);
    PrintSlip({u"two"_s});
    Setting(u"打印参数"_s, u"是否终端"_s, u"Y"_s);
    PrintSlip({u"three"_s});
    // The middle slip alone reached the port, so the setting is read again for each slip and not
    // kept from the first one.
    EXPECT_EQ("two\r\n", TakePortBytes());
    int lines = 0;
    // The comparison counts as 0 or 1, so this adds up the ST_WriteLn calls: one each for the
    // first and third slip.
    for (const QJsonObject& call : Calls())
        lines += call.value(u"function"_s).toString() == u"ST_WriteLn"_s;
    EXPECT_EQ(2, lines);
}

TEST_F(PortChannelTest, MissingLibraryIsNamedEachTimeAndNothingPrints)
{
    SetHostProgramFolder(folder.path()); // no libTermPrint.so here
    Setting(u"打印参数"_s, u"是否终端"_s, u"Y"_s);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Empties the prompter's log so that the count of one below belongs to this attempt alone.
        prompter.Reset();
        EXPECT_THROW(PrintSlip({u"line"_s}), SilentAbort);
        ASSERT_EQ(1u, prompter.Log().size()) << attempt;
        EXPECT_EQ(u"不能加载TermPrint.dll，请拷贝该文件到应用程序目录下！"_s, prompter.Log().front().request.text);
    }
    EXPECT_TRUE(TakePortBytes().isEmpty());
    // Once the library is there, the next slip loads it.
    SetHostProgramFolder(yftest::BinDir());
    PrintSlip({u"line"_s});
    // One slip of one line makes four calls: assign, rewrite, write, close. The two failed
    // attempts before it have added none.
    EXPECT_EQ(4, Calls().size());
}

TEST_F(PortChannelTest, TerminalThatIsNotReadyStopsTheSlip)
{
    Scenario(R"({"rewrite": 0})");
    Setting(u"打印参数"_s, u"是否终端"_s, u"Y"_s);
    EXPECT_THROW(PrintSlip({u"line"_s}), SilentAbort);
    ASSERT_EQ(1u, prompter.Log().size());
    EXPECT_TRUE(prompter.Log().front().request.text.contains(u"没有打印"_s));
    QStringList functions;
    for (const QJsonObject& call : Calls())
        functions << call.value(u"function"_s).toString();
    // After the refused rewrite neither a write nor a close follows; the slip ends with these two
    // calls.
    EXPECT_EQ((QStringList {u"ST_Assign"_s, u"ST_Rewrite"_s}), functions);
}

TEST_F(PortChannelTest, RawQueueNameMustBePlain)
{
    Setting(u"打印参数"_s, u"打印端口"_s, u"lp:q; rm -rf /"_s);
    try {
        // The name is checked while the object is built, so the constructor itself must throw. If
        // it does not, FAIL ends the test.
        TPortFile port;
        FAIL() << "a queue name with blanks was taken";
    } catch (const PortIOError& e) {
        EXPECT_TRUE(e.ErrorText().contains(u"打印队列名称无效"_s));
    }
}

TEST_F(PortChannelTest, RawQueueGetsTheWholeSlipOnce)
{
    // A stand-in lp in front of the path records its arguments and what it reads.
    const QString bin = folder.filePath(u"bin"_s);
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile lp(bin + u"/lp"_s);
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    // The script writes to its own folder, found through $0: the arguments go to "args" and
    // everything from standard input to "job".
    lp.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args\"\ncat > \"$(dirname \"$0\")/job\"\n");
    lp.close();
    // Without the execute bit the script would be passed over in the path search.
    lp.setPermissions(lp.permissions() | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front, so this lp is found before any installed one.
    qputenv("PATH", bin.toLocal8Bit() + ':' + path);
    Setting(u"打印参数"_s, u"打印端口"_s, u"lp:slips_2F"_s);
    PrintSlip({u"处方"_s, QString()});
    // The old path is put back before the checks, because a failed ASSERT_TRUE leaves the test at
    // once.
    qputenv("PATH", path);
    QFile args(bin + u"/args"_s), job(bin + u"/job"_s);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    // The part of the setting after "lp:" becomes the queue name, and the raw option asks lp to
    // pass the bytes on unchanged. The line feed at the end comes from echo.
    EXPECT_EQ("-d slips_2F -o raw\n", args.readAll());
    EXPECT_EQ(QByteArray(ToGbk(u"处方"_s) + "\r\n\r\n"), job.readAll());
}
