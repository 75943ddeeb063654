#pragma once
// Returns of patient 50002 (陈二 of the demo) at pharmacy 401 waiting for review or complete, built per
// test on a source prescription of their own, with the one-card parts of their charge documents; the
// prepaid card stand-in beside the host.

#include "GatewaySuite.h"
#include "uOutpatientReturns.h"

#include <QPointer>

using namespace Qt::StringLiterals;

class ReturnReviewSuite : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        CurDeptName = u"门诊药房"_s;
        Scenario(u"HisQrnYkt"_s, {{u"balances"_s, QJsonObject {{u"50002"_s, 10.0}}}, {u"second"_s, 0}});
        ReturnLookupStates.Reset();
    }
    void TearDown() override
    {
        delete window.data();
        GatewaySuite::TearDown();
    }

    // The window shown, as the host embeds it.
    template <class T> T* Open()
    {
        T* form = CreateForm<T>();
        window = form;
        form->resize(1200, 800);
        form->show();
        return form;
    }
    // The numbers the list shows.
    QStringList Listed() const
    {
        QStringList numbers;
        Query* q = window->QueryMZCF;
        if (!q->Active())
            return numbers;
        const int field = q->FieldIndex(u"CFLSH0"_s);
        for (int r = 0; r < q->RecordCount(); ++r)
            numbers << q->AsStringAt(r, field);
        return numbers;
    }

    struct Part
    {
        QString document; // "D" the return's charge document, "F" its extra-fee document
        QString account;
        double paid; // MSTZF0, negative on a return's documents
    };
    struct Rx
    {
        QString state = u"0"_s; // of the return
        QList<Part> parts {};
        int patient = 50002; // 50001 (registration 60001) or 50002 (60002) of the demo
        QString sourceState = u"2"_s;
        int enteredDaysAgo = 0; // the return's SRRQ00
    };
    // A source prescription dispensed yesterday with one line of drug 1001 (quantity 2, one returned when
    // the return is complete), and its return of one; answers the return's number. The return's
    // documents are "D" + its number and "F" + its number (extra fee).
    QString Return(const QString& state = u"0"_s, const QList<Part>& parts = {}) { return Return(Rx {state, parts}); }
    QString Return(const Rx& rx)
    {
        const int n = ++serial_;
        const QString source = u"88%1"_s.arg(n * 2, 8, 10, QChar(u'0'));
        const QString back = u"88%1"_s.arg(n * 2 + 1, 8, 10, QChar(u'0'));
        const QVariantMap p {{u"S"_s, source}, {u"R"_s, back}, {u"ZT"_s, rx.state}, {u"SZT"_s, rx.sourceState},
            {u"DJ"_s, QString(u"D"_s + back)}, {u"FJ"_s, QString(u"F"_s + back)},
            {u"RETURNED"_s, rx.state == u"5"_s ? 1 : 0}, {u"ID"_s, n * 10}, {u"BR"_s, rx.patient},
            {u"GH"_s, rx.patient + 10000}, {u"AGO"_s, rx.enteredDaysAgo}};
        testDb->Exec(u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSXM00, "
                     "GHKS00, YPDLBH, CFSRBZ, CFZT00, CFZJE0, SRRQ00, JZRQ00, FYRQ00, FHR000, BCCFH0, DJH000, FJFDJH) "
                     "select :S, 401, g.GHID00, g.GHH000, g.BRID00, g.XM0000, '2', '19920820', '吴医生', g.GHKS00, "
                     "'0', '2', :SZT, 24, to_char(sysdate() - 1, 'yyyymmdd'), to_char(sysdate() - 1, 'yyyymmdd'), "
                     "to_char(sysdate() - 1, 'yyyymmdd'), 1003, null, null, null from SF_BRXXB0 g where g.GHID00 = :GH "
                     "union all "
                     "select :R, 401, g.GHID00, g.GHH000, g.BRID00, g.XM0000, '2', '19920820', '吴医生', g.GHKS00, "
                     "'0', '2', :ZT, -12, to_char(sysdate() - cast(:AGO as integer), 'yyyymmdd'), to_char(sysdate(), "
                     "'yyyymmdd'), "
                     "'20991231', 1003, :S, :DJ, :FJ from SF_BRXXB0 g where g.GHID00 = :GH"_sql,
            p);
        testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZHL000, "
                     "ZB0000, ZFBL00, SFZBY0, CXBZ00, ZCXSL0, BCCXSL, BCCFID) values "
                     "(880000 + :ID, :S, 1001, '阿莫西林胶囊', '0.25g*24粒', 12, 2, '盒', 24, 1, 1, 'N', 'Z', "
                     ":RETURNED, 0, null), "
                     "(880001 + :ID, :R, 1001, '阿莫西林胶囊', '0.25g*24粒', 12, -1, '盒', 24, 1, 1, 'N', '-', 0, 0, "
                     "880000 + :ID)"_sql,
            p);
        // The batch the dispensed source's box came from and, for a complete return, went back into.
        testDb->Exec(
            u"with taken as (insert into YF_DJPCMX (KCDD00, BMBH00, YPNM00, KCLSH0, DJLX00, DJH000, DJMXID, "
            "SL0000, SYSL00) select 'YF', 401, 1001, b.KCLSH0, 'MZFY', :S, 880000 + cast(:ID as numeric), -48, "
            "48 - 24 * cast(:RETURNED as numeric) from (select KCLSH0 from YF_PCKCMX where YFBMBH = 401 and "
            "YPNM00 = 1001 order by YPSXRQ, KCLSH0 limit 1) b where :SZT = '2' returning PCMXID, KCLSH0) "
            "insert into YF_DJPCMX (KCDD00, BMBH00, YPNM00, KCLSH0, DJLX00, DJH000, DJMXID, SL0000, SYSL00, YPCMID) "
            "select 'YF', 401, 1001, KCLSH0, 'MZTY', :R, 880001 + cast(:ID as numeric), 24, 24, PCMXID from taken "
            "where cast(:RETURNED as numeric) = 1"_sql,
            p);
        for (const Part& part : rx.parts)
            testDb->Exec(u"insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0) "
                         "values (:DJ, '2', :BR, :KT, :JE, :JE)"_sql,
                {{u"DJ"_s, QString(part.document + back)}, {u"BR"_s, rx.patient}, {u"KT"_s, part.account},
                    {u"JE"_s, part.paid}});
        return back;
    }
    QString State(const QString& no) const
    {
        return testDb->Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :R"_sql, {{u"R"_s, no}});
    }
    // The returned quantity of the return's source line.
    QString SourceReturned(const QString& returnNo) const
    {
        return testDb->Scalar(u"select to_char(m.ZCXSL0, 'fm990') from YF_MZCFMX m join YF_MZCF00 c "
                              "on c.BCCFH0 = m.CFLSH0 where c.CFLSH0 = :R"_sql,
            {{u"R"_s, returnNo}});
    }
    int Stock() const
    {
        return testDb
            ->Scalar(u"select to_char(YKKCSL, 'fm99990') from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql)
            .toInt();
    }
    // A system parameter as the host passes it from the next call on.
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }
    // What the report library was asked for: report number, a blank, the parameter text.
    QStringList Reports() const
    {
        QStringList requests;
        for (const QJsonObject& call : Calls(u"DLL_MZPY_PRNT"_s))
            requests << QString::number(call.value(u"report"_s).toInt()) + u" "_s + call.value(u"params"_s).toString();
        return requests;
    }

    // The functions the prepaid card stand-in was called with, in order.
    QStringList CardCalls() const
    {
        QStringList functions;
        for (const QJsonObject& call : Calls(u"HisQrnYkt"_s))
            functions << call[u"function"_s].toString();
        return functions;
    }
    // The charge documents recorded for the charge desk to refund, with their amounts ("D88...=12.00").
    QString Recorded(const QString& returnNo) const
    {
        return testDb->Scalar(u"select string_agg(JZDH00 || '=' || to_char(JE0000, 'fm990.00'), ',' order by JZDH00) "
                              "from SF_YBJSFHMST where substr(JZDH00, 2) = :R"_sql,
            {{u"R"_s, returnNo}});
    }
    // A write of the module's session not yet committed, as the review leaves it before the refund.
    void PendingMark(const QString& returnNo)
    {
        connection->Execute(u"update YF_MZCF00 set THYY00 = 'REVIEWED' where CFLSH0 = :R"_sql, {{u"R"_s, returnNo}});
    }
    // Whether a second connection sees that write.
    bool MarkCommitted(const QString& returnNo) const
    {
        return testDb->Scalar(u"select THYY00 from YF_MZCF00 where CFLSH0 = :R"_sql, {{u"R"_s, returnNo}})
            == u"REVIEWED"_s;
    }

    QPointer<TfrmYF_MZCFTYBase> window;

private:
    static inline int serial_ = 0;
};
