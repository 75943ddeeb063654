#pragma once
// Returns of patient 50002 (陈二 of the demo) at pharmacy 401 waiting for review or complete, built per
// test on a source prescription of their own, with the one-card parts of their charge documents; the
// prepaid card stand-in beside the host.

#include "GatewaySuite.h"

using namespace Qt::StringLiterals;

class ReturnReviewSuite : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        CurDeptName = u"门诊药房"_s;
        Scenario(u"HisQrnYkt"_s, {{u"balances"_s, QJsonObject {{u"50002"_s, 10.0}}}, {u"second"_s, 0}});
    }

    struct Part
    {
        QString document;
        QString account;
        double paid; // MSTZF0, negative on a return's documents
    };
    // A source prescription dispensed yesterday with one line of drug 1001 (quantity 2, one returned when
    // the return is complete), and its return in the given state; answers the return's number. The
    // return's documents are "D" + its number and "F" + its number (extra fee).
    QString Return(const QString& state = u"0"_s, const QList<Part>& parts = {})
    {
        const int n = ++serial_;
        const QString source = u"88%1"_s.arg(n * 2, 8, 10, QChar(u'0'));
        const QString back = u"88%1"_s.arg(n * 2 + 1, 8, 10, QChar(u'0'));
        const QVariantMap p {{u"S"_s, source}, {u"R"_s, back}, {u"ZT"_s, state},
            {u"DJ"_s, QString(u"D"_s + back)}, {u"FJ"_s, QString(u"F"_s + back)},
            {u"RETURNED"_s, state == u"5"_s ? 1 : 0}, {u"ID"_s, n * 10}};
        testDb->Exec(u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSXM00, "
                     "GHKS00, YPDLBH, CFSRBZ, CFZT00, CFZJE0, SRRQ00, JZRQ00, FYRQ00, FHR000, BCCFH0, DJH000, FJFDJH) "
                     "values (:S, 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', '吴医生', 102, '0', '2', "
                     "'2', 24, to_char(sysdate() - 1, 'yyyymmdd'), to_char(sysdate() - 1, 'yyyymmdd'), "
                     "to_char(sysdate() - 1, 'yyyymmdd'), 1003, null, null, null), "
                     "(:R, 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', '吴医生', 102, '0', '2', "
                     ":ZT, -12, to_char(sysdate(), 'yyyymmdd'), to_char(sysdate(), 'yyyymmdd'), '20991231', 1003, "
                     ":S, :DJ, :FJ)"_sql,
            p);
        testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZHL000, "
                     "ZB0000, ZFBL00, SFZBY0, CXBZ00, ZCXSL0, BCCXSL, BCCFID) values "
                     "(880000 + :ID, :S, 1001, '阿莫西林胶囊', '0.25g*24粒', 12, 2, '盒', 24, 1, 1, 'N', 'Z', :RETURNED, 0, null), "
                     "(880001 + :ID, :R, 1001, '阿莫西林胶囊', '0.25g*24粒', 12, -1, '盒', 24, 1, 1, 'N', '-', 0, 0, "
                     "880000 + :ID)"_sql,
            p);
        for (const Part& part : parts)
            testDb->Exec(u"insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0) "
                         "values (:DJ, '2', 50002, :KT, :JE, :JE)"_sql,
                {{u"DJ"_s, QString(part.document + back)}, {u"KT"_s, part.account}, {u"JE"_s, part.paid}});
        return back;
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
        connection->Execute(u"update YF_MZCF00 set BZ0000 = 'REVIEWED' where CFLSH0 = :R"_sql, {{u"R"_s, returnNo}});
    }
    // Whether a second connection sees that write.
    bool MarkCommitted(const QString& returnNo) const
    {
        return testDb->Scalar(u"select BZ0000 from YF_MZCF00 where CFLSH0 = :R"_sql, {{u"R"_s, returnNo}})
            == u"REVIEWED"_s;
    }

private:
    static inline int serial_ = 0;
};
