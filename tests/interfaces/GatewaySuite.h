#pragma once
// A workstation whose services answer through the stand-in general service library: the loopback test
// server behind it (scripted answers by eventid, a record of every request) and the operator's identity.

#include "CardSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "TestPaths.h"
#include "uPubFunction.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

class GatewayServer
{
public:
    GatewayServer()
        : folder_(dir_.path())
    { }
    ~GatewayServer() { Stop(); }

    // Starts the server; the stand-in's scenario then posts to it.
    bool Start()
    {
        Script({});
        const QString portFile = folder_ + QStringLiteral("/gateway.port");
        QFile::remove(portFile);
        process_.setProgram(QStringLiteral("python3"));
        process_.setArguments(
            {QString(yftest::SourceDir() + QStringLiteral("/standins/gateway_server/gateway_server.py")),
                QStringLiteral("--script"), ScriptPath(), QStringLiteral("--record"), RecordPath(),
                QStringLiteral("--port-file"), portFile, QStringLiteral("--lifetime"), QStringLiteral("600")});
        process_.start();
        if (!process_.waitForStarted(10000))
            return false;
        QElapsedTimer waited;
        waited.start();
        // A loaded machine can take many seconds to start the interpreter.
        while (!QFile::exists(portFile) && waited.elapsed() < 60000)
            QThread::msleep(20);
        QFile file(portFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        port_ = file.readAll().trimmed().toInt();
        return port_ > 0;
    }
    void Stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

    // Answers by eventid, given in turn, the last one repeating: {eventid: [{"body": ..., "result": n}]}.
    // Every script starts the answers over, even one like the last.
    void Script(QJsonObject script)
    {
        script.insert(QStringLiteral("_generation"), ++generation_);
        QFile file(ScriptPath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(script).toJson());
    }
    // No script and nothing received: the next test starts afresh.
    void Reset()
    {
        Script({});
        QFile::remove(RecordPath());
    }
    // Every request received: {"eventid": ..., "request": ...}.
    QList<QJsonObject> Received() const
    {
        QList<QJsonObject> requests;
        QFile file(RecordPath());
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    requests << QJsonDocument::fromJson(line).object();
        }
        return requests;
    }
    QStringList ReceivedEvents() const
    {
        QStringList events;
        for (const QJsonObject& request : Received())
            events << request.value(QStringLiteral("eventid")).toString();
        return events;
    }

private:
    QString ScriptPath() const { return folder_ + QStringLiteral("/gateway.script.json"); }
    QString RecordPath() const { return folder_ + QStringLiteral("/gateway.received.jsonl"); }

    QTemporaryDir dir_;
    QString folder_;
    QProcess process_;
    int port_ = 0;
    int generation_ = 0;
};

// An answer text as the services give it: status, message, and the data wrapped twice in "payload".
inline QString ServiceAnswer(const QString& status, const QJsonObject& data = {}, const QString& msg = {})
{
    const QJsonObject payload {
        {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))}};
    return QStringLiteral("<status>%1</status><msg>%2</msg><payload>%3</payload>")
        .arg(status, msg, QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
}

inline QJsonArray Answers(const QStringList& bodies, int result = 0)
{
    QJsonArray answers;
    for (const QString& body : bodies)
        answers.append(QJsonObject {{QStringLiteral("body"), body}, {QStringLiteral("result"), result}});
    return answers;
}

class GatewaySuite : public CardSuite
{
protected:
    void SetUp() override
    {
        CardSuite::SetUp();
        // A host folder of its own: the pictures the services send land here, beside links to the stand-ins.
        const QString hostDir = folder.filePath(QStringLiteral("host"));
        QDir().mkpath(hostDir);
        const QDir bin(yftest::BinDir());
        for (const QString& library : bin.entryList({QStringLiteral("lib*.so")}, QDir::Files))
            QFile::link(bin.filePath(library), hostDir + u'/' + library);
        SetHostProgramFolder(hostDir);
        LoadSettings();
        CurOperatorNo = 1001;
        CurOperatorName = QStringLiteral("张药师");
        CurOperatorCode = QStringLiteral("YF01");
        CurDeptNo = 401;
        PharmacyDeptNo = 401;
        CurSystemCode = QStringLiteral("2");
    }
    static void TearDownTestSuite()
    {
        delete suiteServer;
        suiteServer = nullptr;
        CardSuite::TearDownTestSuite();
    }
    // The suite's test server, started once, afresh for this test; the stand-in posts to it.
    void StartServer()
    {
        if (!suiteServer) {
            suiteServer = new GatewayServer;
            ASSERT_TRUE(suiteServer->Start());
        }
        suiteServer->Reset();
        server = suiteServer;
        Scenario(QStringLiteral("HisGateway"), {{QStringLiteral("url"), server->Url()}});
    }
    // A value of the dictionary, committed (removed again by the suite's fresh database per suite only).
    void Dict(const QString& dict, const QString& code, const QString& value)
    {
        testDb->Exec(u"delete from BM_TYZD00 where ZDMC00 = :D and BH0000 = :C"_sql,
            {{QStringLiteral("D"), dict}, {QStringLiteral("C"), code}});
        testDb->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values (:D, :C, :V, '1')"_sql,
            {{QStringLiteral("D"), dict}, {QStringLiteral("C"), code}, {QStringLiteral("V"), value}});
    }
    void ClearDict(const QString& dict)
    {
        testDb->Exec(u"delete from BM_TYZD00 where ZDMC00 = :D"_sql, {{QStringLiteral("D"), dict}});
    }
    // First value of a query in the module's own session (sees what it has not committed).
    QString HostFile(const QString& name) const { return folder.filePath(QStringLiteral("host/") + name); }
    QString SessionValue(const Sql& sql, const QVariantMap& params = {})
    {
        Query query(sql, connection);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.ParamByName(it.key()).SetAsString(it.value().toString());
        query.Open();
        return query.IsEmpty() ? QString() : query.Fields(0).AsString();
    }

    ModuleGlobalsSnapshot globals;
    GatewayServer* server = nullptr;
    static inline GatewayServer* suiteServer = nullptr;
};
