#pragma once
// A printing workstation with the report-file print libraries, the decoction service and the laboratory
// viewer beside the host program: their scenarios, their call logs, and builders of ward sheet lines.

#include "PrintSuite.h"
#include "uYFPubFunction.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

class BridgeSuite : public PrintSuite
{
protected:
    void SetUp() override
    {
        PrintSuite::SetUp();
        ResetReportNoticeShown();
    }
    void TearDown() override
    {
        SetOralMedicationCardPrinter(nullptr);
        ResetReportNoticeShown();
        PrintSuite::TearDown();
    }

    void Scenario(const QString& standin, const QJsonObject& scenario)
    {
        QFile file(folder.filePath(standin + u".json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(scenario).toJson());
    }
    QList<QJsonObject> Calls(const QString& standin) const
    {
        QList<QJsonObject> calls;
        QFile file(folder.filePath(standin + u".calls.jsonl"_s));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (!line.trimmed().isEmpty())
                    calls << QJsonDocument::fromJson(line).object();
            }
        }
        return calls;
    }
    // Every report request of both libraries as "library|report|params", in order per library.
    QStringList Requests(const QString& library) const
    {
        QStringList requests;
        for (const QJsonObject& call : Calls(library))
            requests << QString::number(call.value(u"report"_s).toInt()) + u" "_s + call.value(u"params"_s).toString();
        return requests;
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& shown : prompter.Log())
            texts << shown.request.text;
        return texts;
    }
    QString Logged() const
    {
        QString text;
        QDirIterator it(folder.filePath(u"Log"_s), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    // A ward request line of a sheet, in the suite's transaction.
    struct Line
    {
        int id = 0;
        QString sheet = {};
        int drug = 1001;
        int order = 1;
        int extraction = 1;
        QString frequency = u"tid"_s;
        QString longTerm = u"0"_s; // CLBZ00
        int oral = 1; // HZBZ00
        QString drugClass = u"0"_s; // YPDLBH
        int decoctions = 0;
        QString barcode = {};
        int ward = 301;
        QString orderKind = u"0"_s; // YZXZ00
        QString usage = u"口服"_s;
    };
    void AddLine(const Line& l)
    {
        Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, YFBMBH, YZID00, TQDJH0, CLBZ00, "
             "YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, CSL000, PCMC00, YPYFMC, HZBZ00, "
             "ZYDJS0, ZYTS00, TXM000, QLZT00, CKDH00, CZY000) "
             "select :ID, 70001, 'ZY000001', '杨三', 'N01', :WARD, 402, :ORDERID, :EXTRACTION, :CLBZ00, :YZXZ00, 2002, "
             "D.YPNM00, D.YPMC00, D.YPGG00, :YPDLBH, 2.5, 4, D.ZYFYDW, 1, :PCMC00, :USAGE, :ORAL, :DECOCTIONS, 2, "
             ":BARCODE, '2', :SHEET, 3001 from BM_YD0000 D where D.YPNM00 = :DRUG"_sql,
            {{u"ID"_s, l.id}, {u"WARD"_s, l.ward}, {u"ORDERID"_s, l.order}, {u"EXTRACTION"_s, l.extraction},
                {u"CLBZ00"_s, l.longTerm}, {u"YZXZ00"_s, l.orderKind}, {u"YPDLBH"_s, l.drugClass},
                {u"PCMC00"_s, l.frequency}, {u"USAGE"_s, l.usage}, {u"ORAL"_s, l.oral}, {u"DECOCTIONS"_s, l.decoctions},
                {u"BARCODE"_s, l.barcode}, {u"SHEET"_s, l.sheet}, {u"DRUG"_s, l.drug}});
    }
    // A ward sheet with its dispensing condition.
    void AddSheet(const QString& sheet, const QString& condition)
    {
        Exec(u"insert into YF_BYTJ00 (ID0000, MC0000) values (nextval('sq_yf_bytj00_id0000'), :MC0000)"_sql,
            {{u"MC0000"_s, condition}});
        Exec(
            u"insert into YF_YPCKD0 (CKDH00, YFBMBH, BYTJID) values (:CKDH00, 402, currval('sq_yf_bytj00_id0000'))"_sql,
            {{u"CKDH00"_s, sheet}});
    }
    // A drug of the given material class (YPCZFL) and category, copied from the amoxicillin row.
    void AddDrug(int id, const QString& name, const QString& materialClass, const QString& category)
    {
        Exec(u"insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, YPCZFL, JLDW00, ZYFYDW, Z2J000, KCDW00, "
             "K2J000, LSJ000) values (:ID, :CODE, :NAME, '袋', :LBBH00, :YPCZFL, '袋', '袋', 1, '袋', 1, 2.5)"_sql,
            {{u"ID"_s, id}, {u"CODE"_s, QString(u"G"_s + QString::number(id))}, {u"NAME"_s, name},
                {u"LBBH00"_s, category}, {u"YPCZFL"_s, materialClass}});
    }
    // Lets queued work of the event loop run: a new step of the user.
    static void NextStep() { QCoreApplication::processEvents(); }
};
