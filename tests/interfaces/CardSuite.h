#pragma once
// A workstation with a card reader: its host record and settings, the data module on the suite's database,
// the stand-ins beside the host program and a folder for their scenarios and call logs.

#include "DbSuite.h"
#include "HostContextData.h"
#include "TestPaths.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <utility>

class CardSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        DLLDM = new TDLLDM(connection);
        ASSERT_TRUE(folder.isValid());
        qputenv("YF_STANDIN_DIR", folder.path().toLocal8Bit());
        SetHostProgramFolder(yftest::BinDir());
        SetLogFolder(folder.filePath(QStringLiteral("Log")));
        host.operatorNo = 1001;
        host.operatorName = QStringLiteral("张药师");
        host.deptNo = 301;
        host.hospitalCode = QStringLiteral("350100");
        host.systemCode = QStringLiteral("2");
        delete ICKParam;
        ICKParam = new TgtICKParam;
        qApp->installEventFilter(&workstation_);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&workstation_);
        HostContext = nullptr;
        connection->Execute(u"ROLLBACK"_sql);
        delete DLLDM;
        DLLDM = nullptr;
        SetLogFolder({});
        SetHostProgramFolder({});
        qunsetenv("YF_STANDIN_DIR");
        DbSuite::TearDown();
    }

    // The reader's settings as the next call of the module reads them.
    void Setting(const QString& section, const QString& key, const QString& value)
    {
        host.SetSetting(section, key, value);
    }
    void LoadSettings()
    {
        HostContext = host.Context();
        ICKParam->LoadCardReaderSettings(HostContext);
    }
    void Scenario(const QString& standin, const QJsonObject& scenario)
    {
        QFile file(folder.filePath(standin + QStringLiteral(".json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(scenario).toJson());
    }
    QList<QJsonObject> Calls(const QString& standin) const
    {
        QList<QJsonObject> calls;
        QFile file(folder.filePath(standin + QStringLiteral(".calls.jsonl")));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (!line.trimmed().isEmpty())
                    calls << QJsonDocument::fromJson(line).object();
            }
        }
        return calls;
    }
    // Every text the prompt service showed, in order.
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& shown : prompter.Log())
            texts << shown.request.text;
        return texts;
    }
    // Everything the module wrote to its logs.
    QString Logged() const
    {
        QString text;
        QDirIterator it(folder.filePath(QStringLiteral("Log")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    // A card in IC_YHXX00, committed.
    void Card(const QString& cardNo, const QString& internalNo, const QString& patientId, const QString& state,
        const QString& faceNo = QString())
    {
        testDb->Exec(u"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000) "
                     "values (:ICKH00, :ICKNBH, :KMH000, :BRID00, :ZT0000)"_sql,
            {{QStringLiteral("ICKH00"), cardNo}, {QStringLiteral("ICKNBH"), internalNo},
                {QStringLiteral("KMH000"), faceNo}, {QStringLiteral("BRID00"), patientId},
                {QStringLiteral("ZT0000"), state}});
    }

    QTemporaryDir folder;
    HostContextData host;

private:
    // Once a window of the module shows, the suite's connection has the rights of the workstation it stands
    // on: its operator signed in for its department, as the host signs in, not every person of the hospital. A
    // test that moves to another workstation's operator or department signs in again as its next window shows.
    class WorkstationOnShow : public QObject
    {
    public:
        explicit WorkstationOnShow(CardSuite* suite)
            : suite_(suite)
        { }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            const std::pair<int, int> now {int(CurOperatorNo), int(CurDeptNo)};
            if (event->type() == QEvent::Show && now != signedIn_ && watched->inherits("TBaseDLLForm") && now.first > 0
                && now.second > 0) {
                signedIn_ = now;
                suite_->WorkstationRights(now.first, now.second);
            }
            return false;
        }

    private:
        CardSuite* suite_;
        std::pair<int, int> signedIn_ {0, 0};
    };
    WorkstationOnShow workstation_ {this};
};
