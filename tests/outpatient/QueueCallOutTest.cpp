// The queue call-out window over six prepared prescriptions of pharmacy 9405, with the stand-in speech
// program speaking into its transcript; and the window opened by its action in the host program.

#include "DataGrid.h"
#include "DbSuite.h"
#include "GbkText.h"
#include "HostContextData.h"
#include "HostRun.h"
#include "ModuleGlobalsSnapshot.h"
#include "TestPaths.h"
#include "UnitYF_BRPDJH.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QStringList FileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class QueueCallOutTest : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        // Six prepared prescriptions, 9401 the first prepared; one only printed; windows 91 and 92.
        testDb->Exec(
            u"insert into BM_CKBM00 (CKBH00, CKMC00, YFBMBH) values ('91', '九一', 9405), ('92', '九二', 9405);"
            "insert into YF_MZCF00 (CFLSH0, YFBMBH, BRID00, BRXM00, XB0000, CFZT00, CFZJE0, SRRQ00, JZRQ00) "
            "select '000000940' || n, 9405, 50001, '病人' || n, '1', '1', n, '20240301', '20240301' "
            "from generate_series(1, 7) n;"
            "insert into YF_CFDL00 (CFLSH0, YFBMBH, FYDLXH, FYCKBH, ZT0000, PYRQ00, PYSJ00) "
            "select '000000940' || n, 9405, 10 + n, case when n % 2 = 0 then '92' else '91' end, "
            "case when n = 7 then '1' else '2' end, '20240301', '10:0' || n || ':00' "
            "from generate_series(1, 7) n;"
            "insert into YF_MZCFMX (CFID00, CFLSH0, YPMC00, YPGG00, CSL000, JLDW00, YYSJ00, YYSJDW, YPYFMC, "
            "PSLBID, ZB0000, YBLB00, SFZBY0, CXBZ00) values "
            "(94031, '0000009403', '阿莫西林胶囊', '0.25g', 2, '粒', 4, ' 天 ', ' 口服 ', 1, 1, '5', 'N', 'Z'),"
            "(94032, '0000009403', '停用药', '1g', 1, '粒', 1, '天', '口服', null, 2, '7', 'Y', 'Z')"_sql);
    }

    void SetUp() override
    {
        DbSuite::SetUp();
        exchange = dir.filePath(u"exchange"_s);
        QDir().mkpath(exchange);
        speechDir = dir.path();
        qputenv("YF_STANDIN_DIR", speechDir.toUtf8());
        SetLogFolder(dir.filePath(u"Log"_s));
        host.SetSetting(u"OTHER"_s, u"SPEAKDIR"_s, exchange);
        host.SetSetting(u"OTHER"_s, u"SPEAKEXE"_s, QString(yftest::BinDir() + QStringLiteral("/Speak")));
        host.SetSysParam(u"MZPY_MCSL"_s, u"4"_s);
        HostContext = host.Context();
        CurDeptNo = 9405;
    }
    void TearDown() override
    {
        Close();
        SetLogFolder({});
        qunsetenv("YF_STANDIN_DIR");
        connection->Execute(u"ROLLBACK"_sql);
        DbSuite::TearDown();
    }

    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }
    void SpeechScenario(const QJsonObject& scenario)
    {
        QFile file(dir.filePath(u"Speak.json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(scenario).toJson());
    }
    // Closed as the host closes a page: the window's close step runs, then it is freed.
    void Close()
    {
        if (form)
            form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
    }
    TfrmYF_BRPDJH* Open()
    {
        form = CreateForm<TfrmYF_BRPDJH>();
        form->show();
        return form;
    }
    QStringList Transcript() const { return FileLines(QDir(speechDir).filePath(u"Speak.transcript.txt"_s)); }
    // Lets the window run (timers, the speech program) until done() holds or the time is up.
    static bool RunUntil(const std::function<bool()>& done, int milliseconds = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return done();
    }
    static QStringList Numbers(Query* list)
    {
        QStringList numbers;
        for (int r = 0; r < list->RecordCount(); ++r)
            numbers << list->AsStringAt(r, list->FieldIndex(u"CFLSH0"_s));
        return numbers;
    }
    QString InputFile() const { return QDir(exchange).filePath(u"InPutFile.txt"_s); }
    QString OutputFile() const { return QDir(exchange).filePath(u"OutPutFile.txt"_s); }

    ModuleGlobalsSnapshot savedGlobals;
    HostContextData host;
    QTemporaryDir dir;
    QString exchange;
    QString speechDir; // the speech program's scenario, calls and transcript
    QPointer<TfrmYF_BRPDJH> form;
};

TEST_F(QueueCallOutTest, TheLatestPreparedAreCalledInTurnAgainAndAgain)
{
    struct Case
    {
        QString kind;
        QStringList spoken;
    };
    // 9403 to 9406 are the four latest prepared; windows 91 and 92 by their names.
    const QList<Case> cases {
        {u"0"_s,
            {u"请13号到九一窗口取药"_s, u"请14号到九二窗口取药"_s, u"请15号到九一窗口取药"_s, u"请16号到九二窗口取药"_s,
                u"请13号到九一窗口取药"_s, u"请14号到九二窗口取药"_s}},
        {u"1"_s, {u"请病人3到九一窗口取药"_s, u"请病人4到九二窗口取药"_s}},
    };
    for (const Case& test : cases) {
        // A folder of its own: a program still speaking for the window before cannot write into it.
        speechDir = dir.filePath(u"speech"_s + test.kind);
        QDir().mkpath(speechDir);
        qputenv("YF_STANDIN_DIR", speechDir.toUtf8());
        SysParam(u"MZPY_JHLX"_s, test.kind);
        Open();
        EXPECT_EQ(Numbers(form->QueryJHZ),
            (QStringList {u"0000009403"_s, u"0000009404"_s, u"0000009405"_s, u"0000009406"_s}));
        EXPECT_EQ(Numbers(form->QueryWJH), (QStringList {u"0000009401"_s, u"0000009402"_s}));
        ASSERT_TRUE(RunUntil([&] { return Transcript().size() >= test.spoken.size(); }))
            << Transcript().join(u'|').toStdString();
        EXPECT_EQ(Transcript().mid(0, test.spoken.size()), test.spoken);
        Close();
        // Closing takes the text away; only a program still speaking may answer after it.
        EXPECT_FALSE(QFile::exists(InputFile()));
    }
    // The program was started in the exchange folder with the input and output file names.
    const QStringList calls = FileLines(dir.filePath(u"speech0/Speak.calls.jsonl"_s));
    ASSERT_FALSE(calls.isEmpty());
    const QJsonObject call = QJsonDocument::fromJson(calls.first().toUtf8()).object();
    EXPECT_EQ(call[u"arguments"_s].toString(), u"-f InPutFile.txt -o OutPutFile.txt"_s);
    EXPECT_EQ(QDir(call[u"folder"_s].toString()).canonicalPath(), QDir(exchange).canonicalPath());
    EXPECT_TRUE(call[u"inputFound"_s].toBool());
}

TEST_F(QueueCallOutTest, ListsShowTheirLinesAndCallingAgainSpeaksTheWindowNumber)
{
    // A minute between ticks: nothing is called by itself while the test runs.
    SysParam(u"MZPY_JHSJJG"_s, u"60000"_s);
    Open();
    // The lines of the first called prescription: usage with the skin test, days with the unit trimmed.
    ASSERT_EQ(form->QueryJHZMX->RecordCount(), 1);
    EXPECT_EQ(form->QueryJHZMX->FieldByName(u"YYFF00"_s).AsString(), u"口服(皮试)"_s);
    EXPECT_EQ(form->QueryJHZMX->FieldByName(u"YYTS00"_s).AsString(), u"4天"_s);
    EXPECT_EQ(form->DBGridEh2->CellText(0, form->DBGridEh2->ColumnIndexOfField(u"YBLBMC"_s)), u"乙类"_s);
    EXPECT_FALSE(form->TBtnRECALL->isEnabled());

    form->PageControl1->setCurrentWidget(form->TabSheetWJH);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_FALSE(form->Timer2->isActive());
    ASSERT_TRUE(form->TBtnRECALL->isEnabled());
    form->QueryWJH->SetRecNo(2);
    form->TBtnRECALL->click();
    EXPECT_FALSE(form->TBtnRECALL->isEnabled());
    ASSERT_TRUE(RunUntil([&] { return form->TBtnRECALL->isEnabled(); }));
    EXPECT_EQ(Transcript(), QStringList {u"请12号到92窗口取药"_s});
    EXPECT_EQ(form->QueryWJH->RecNo(), 2);
    EXPECT_FALSE(QFile::exists(InputFile()));
    EXPECT_FALSE(QFile::exists(OutputFile()));

    // Back on the calling tab the button is off and the cycle runs again.
    form->PageControl1->setCurrentWidget(form->TabSheetJHZ);
    EXPECT_FALSE(form->TBtnRECALL->isEnabled());
    EXPECT_TRUE(form->Timer1->isActive());
}

TEST_F(QueueCallOutTest, ASpeechProgramThatNeverAnswersHoldsNeitherTheWindowNorTheCycle)
{
    host.SetSetting(u"OTHER"_s, u"SPEAKWAIT"_s, u"1"_s);
    HostContext = host.Context();
    SpeechScenario({{u"silent"_s, true}});
    Open();
    ASSERT_TRUE(RunUntil([&] { return form->WaitingForSpeech(); }));
    // While it waits the window goes on taking events: a refresh runs at once.
    QElapsedTimer clock;
    clock.start();
    form->TBtnRefresh->click();
    EXPECT_TRUE(form->WaitingForSpeech());
    EXPECT_LT(clock.elapsed(), 1000);
    // After the wait the cycle moves on to the next prescription, and the log says why.
    ASSERT_TRUE(RunUntil([&] { return Transcript().size() >= 2; }, 15000));
    EXPECT_EQ(Transcript().mid(0, 2), (QStringList {u"请13号到九一窗口取药"_s, u"请14号到九二窗口取药"_s}));
    QString log;
    for (const QFileInfo& file : QDir(dir.filePath(u"Log"_s)).entryInfoList(QDir::Files))
        log += FileLines(file.filePath()).join(u'\n');
    EXPECT_TRUE(log.contains(u"秒内没有应答"_s)) << log.toStdString();
}

TEST_F(QueueCallOutTest, LeftOverFilesGoOnShowAndTabChangeAndABadIntervalTakesTheDefault)
{
    SysParam(u"MZPY_JHSJJG"_s, u"abc"_s);
    SpeechScenario({{u"silent"_s, true}});
    for (const QString& path : {InputFile(), OutputFile()}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ToGbk(u"请99号到九九窗口取药"_s));
    }
    Open();
    EXPECT_FALSE(QFile::exists(InputFile()));
    EXPECT_FALSE(QFile::exists(OutputFile()));
    EXPECT_EQ(form->Timer1->interval(), 5);
    EXPECT_TRUE(form->Timer1->isActive());

    form->PageControl1->setCurrentWidget(form->TabSheetWJH);
    QFile file(InputFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    form->PageControl1->setCurrentWidget(form->TabSheetJHZ);
    EXPECT_FALSE(QFile::exists(InputFile()));
    // The left-over text was never spoken.
    ASSERT_TRUE(RunUntil([&] { return !Transcript().isEmpty(); }));
    EXPECT_EQ(Transcript().constFirst(), u"请13号到九一窗口取药"_s);
    EXPECT_FALSE(Transcript().contains(u"请99号到九九窗口取药"_s));
}

TEST(QueueCallOutHost, TheActionOpensTheWindowAndItCallsTheDemoQueue)
{
    TestDatabase db;
    // The call speaks the window's name before "窗口".
    db.Exec(u"update BM_CKBM00 set CKMC00 = '一号' where CKBH00 = 1"_sql);
    HostRun host;
    const QString exchange = host.File(u"exchange"_s);
    QDir().mkpath(exchange);
    ASSERT_FALSE(host.Write(u"yf-host.ini"_s,
                         u"[OTHER]\nSPEAKDIR="_s + exchange + u"\nSPEAKEXE="_s
                             + QString(yftest::BinDir() + QStringLiteral("/Speak")) + u"\n"_s)
                     .isEmpty());
    const HostResult run
        = host.Run(host.Arguments(db) << u"--action"_s << u"ACT_YF_BRPDJH"_s << u"--pause"_s << u"4"_s);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(run.commands.filter(u"NEWDLLCONTAINERFORM@"_s).isEmpty());
    // The demo pharmacy's four prepared prescriptions, the first prepared called first.
    const QStringList spoken = FileLines(host.File(u"Speak.transcript.txt"_s));
    ASSERT_GE(spoken.size(), 2);
    EXPECT_EQ(spoken.mid(0, 2), (QStringList {u"请2号到一号窗口取药"_s, u"请3号到一号窗口取药"_s}));
}

} // namespace
