/*
 * Points the module at the test server and hands tests a database with no external prescriptions
 * in it. A test plants its own with Rx, opens a window with Open, and reads the outcome from three
 * places: the stored state through State, the print requests through Reports and the server's log
 * through DecoctionCalls. The server has to be running before its address is stored, and the
 * address before the settings are loaded.
 */
#pragma once
// A pharmacy workstation with external prescriptions: none but the suite's own, the report libraries
// beside the host program, and the decoction service answering from the loopback test server.

#include "GatewaySuite.h"
#include "UnitYF_Pub_Components.h"
#include "uFormHosting.h"
#include "uYFPubFunction.h"

#include <QCoreApplication>
#include <QDate>

using namespace Qt::StringLiterals;

class WBCFSuite : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        StartServer();
        testDb->Exec(u"delete from YF_WBCFMX; delete from YF_WBCFB0; delete from YF_ZYDJJK;"
                     " delete from BM_TYZD00 where ZDMC00 = '代煎接口参数'"_sql);
        DecoctionAddress(server->Url() + u"BMService/BMService.asmx?wsdl"_s);
        PrintMode = u"P"_s;
        ResetReportNoticeShown();
        LoadSettings();
    }
    void TearDown() override
    {
        // deleteLater only queues each deletion, so no form disappears while the list is being
        // walked.
        for (TBaseDLLForm* form : ModuleForms())
            form->deleteLater();
        // No event loop runs here to carry out the queued deletions, so they are delivered by
        // hand; the forms are gone before the base suite tears down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetReportNoticeShown();
        GatewaySuite::TearDown();
    }

    void DecoctionAddress(const QString& address)
    {
        // The old row goes first, so a test that calls this again replaces the address instead of
        // adding a second one.
        testDb->Exec(u"delete from BM_TYZD00 where ZDMC00 = '代煎接口参数'"_sql);
        testDb->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, BZ0000, YXBZ00)"
                     " values ('代煎接口参数', '01', 'WSDL地址', :BZ0000, '1')"_sql,
            {{u"BZ0000"_s, address}});
    }

    static QString Today() { return QDate::currentDate().toString(u"yyyyMMdd"_s); }

    // An external prescription of the pharmacy with two herb lines, committed; the key is lsh.
    void Rx(int lsh, const QString& state, const QString& entered = Today(), const QString& dispensed = {})
    {
        const QString number = u"WB"_s + QString::number(lsh);
        const QString name = u"病人"_s + QString::number(lsh);
        testDb->Exec(u"insert into YF_WBCFB0 (LSH000, WBYYMC, CFLSH0, BRXM00, YFBMBH, ZYTS00, CFZJE0, SFDJ00,"
                     " CZRQ00, CZSJ00, FYRQ00, CFZT00) values (:LSH000, '城东社区', :CFLSH0, :BRXM00, 401, 3, 42,"
                     " '1', :CZRQ00, '08:00:00', :FYRQ00, :CFZT00)"_sql,
            {{u"LSH000"_s, lsh}, {u"CFLSH0"_s, number}, {u"BRXM00"_s, name}, {u"CZRQ00"_s, entered},
                {u"FYRQ00"_s, dispensed}, {u"CFZT00"_s, state}});
        testDb->Exec(u"insert into YF_WBCFMX (CFID00, LSH000, CFLSH0, YPNM00, YPMC00, CSL000, YPZSL0)"
                     " select 10 * :LSH000 + n, :LSH000, :CFLSH0, 1200 + n, m, 10, 30"
                     " from (values (1, '黄芪'), (2, '当归')) v(n, m)"_sql,
            {{u"LSH000"_s, lsh}, {u"CFLSH0"_s, number}});
    }
    QString State(int lsh) const
    {
        return testDb->Scalar(u"select CFZT00 from YF_WBCFB0 where LSH000 = :L"_sql, {{u"L"_s, lsh}});
    }

    template <class T> T* Open()
    {
        T* form = CreateForm<T>();
        form->show();
        QCoreApplication::processEvents();
        return form;
    }

    // The report requests of the outpatient-dispensing library: "report params".
    QStringList Reports() const
    {
        QStringList requests;
        // A call with report 3 and params "x" is listed as "3 x"; one whose report is missing or
        // not a number is listed with 0.
        for (const QJsonObject& call : CardSuite::Calls(u"DLL_MZPY_PRNT"_s))
            requests << QString::number(call.value(u"report"_s).toInt()) + u' ' + call.value(u"params"_s).toString();
        return requests;
    }
    // What the decoction service received.
    QList<QJsonObject> DecoctionCalls() const
    {
        QList<QJsonObject> calls;
        for (const QJsonObject& request : server->Received())
            if (request.value(u"eventid"_s).toString() == u"BMService"_s)
                calls << request;
        return calls;
    }
};
