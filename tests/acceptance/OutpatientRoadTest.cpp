// One outpatient prescription from pricing to a return refunded to the card (whose cancel is then refused),
// driven through yf-host as a pharmacist drives it, on a fresh copy of the demo database: each step is one
// host run of scripted key strokes, checked from a second connection and from the stand-ins' logs. The road
// stops at the first difference and says in which step and what it saw.

#include "RoadCheck.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// 刘一 (patient 50001, card C50001, registration MZ0000060001) at the outpatient pharmacy 401.
class Road : public RoadCheck
{
public:
    explicit Road(const TestDatabase& db)
        : RoadCheck(db, u"1001"_s, u"401"_s)
    {
        // The card in the reader, and the reader's settings of the workstation.
        host_.Write(u"standin/ICK_IO.json"_s,
            uR"({"cards":[{"port":1,"kind":"SLE4442","code":0,"number":"C50001","second":"0000050001"}]})"_s);
        host_.Write(u"yf-host.ini"_s, u"[ICK]\nCOM=1;\nICKJ=M1;\nBRKL=SLE4442;\n"_s);
    }

    // What the road expects where a test may plant another value.
    QString total = u"24.00"_s;
    // The pharmacist signs in to his doctor certificate by QR code before dispensing, and each dispensing is
    // signed with it (system parameter YF_WZTCAJK "N;Y").
    bool certificate = false;

    // Every step in order; "" when all matched, else the first difference. After each step the stock still
    // adds up: every drug row equals its batches.
    QString Run()
    {
        Prepare();
        int n = 0;
        for (const auto& step : {&Road::Pricing, &Road::Charging, &Road::Dispensing, &Road::ReturnOrder,
                 &Road::ReturnReview, &Road::ReturnCancel}) {
            (this->*step)();
            ++n;
            ExpectStockAddsUp(u"after step %1"_s.arg(n));
            if (!failure_.isEmpty())
                return failure_;
        }
        return {};
    }

private:
    // The patient's money as the road starts: 10.00 available in the account, 20.00 on the prepaid card.
    void Prepare()
    {
        failure_.clear();
        db_.Exec(u"update SF_BRZHXX set XJYE00 = 10.00, MSTYE0 = 0 where BRID00 = 50001 and JFLBID = '1'"_sql);
        db_.Exec(u"insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values ('YF_WZTCAJK', :V, '签名接口') "
                 "on conflict (NAME00) do update set VALUE0 = excluded.VALUE0"_sql,
            {{u"V"_s, certificate ? u"N;Y"_s : u"N;N"_s}});
        QFile::remove(QDir(standins_).filePath(u"HisQrnYkt.state.json"_s));
        host_.Write(u"standin/HisQrnYkt.json"_s, uR"({"balances": {"50001": 20.0}, "second": 0})"_s);
    }

    QString Rx(const Sql& column) const
    {
        return Scalar(u"select "_sql + column + u" from YF_MZCF00 where CFLSH0 = :N"_sql, {{u"N"_s, source_}});
    }
    QString Stock() const
    {
        return Scalar(u"select to_char(YKKCSL, 'FM999999990') from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql);
    }

    void Pricing()
    {
        const QString step = u"step 1 (pricing)"_s;
        // The card, No to the priced prescription on the registration, the doctor and the drug picked from the
        // lookup lists as a person types into them, and 5 days of 2 capsules three times a day: 2 boxes.
        const QStringList shown = Host(step, u"ACT_YF_MZCFGJ"_s, u"TfrmYF_MZCFGJ"_s,
            u"key UEdtGHH F2\n"
            "type IEdtYS W\nwait 200\ntype EditInput YS\nwait 200\nkey EditInput Enter\nwait 200\n"
            "type DBGridEh1 A\ntype IEdtYPMC M\nwait 200\ntype EditInput XLJN\nwait 200\nkey EditInput Enter\nwait "
            "200\n"
            "cell DBGridEh1 1 YYSJ00\ntype DBGridEh1 5\nkey DBGridEh1 Enter\nwait 200\n"
            "click TBtnSave\nwait 300\n"_s,
            u"no,ok"_s);
        if (!failure_.isEmpty() || !ExpectShown(step, shown, u"保存成功!"_s))
            return;
        // The clock is pinned: the new prescription is the one entered at this moment.
        source_ = Scalar(u"select CFLSH0 from YF_MZCF00 where BRID00 = 50001 and CFSRBZ = '1' "
                         "and SRRQ00 || SRSJ00 = to_char(sysdate(), 'YYYYMMDDHH24:MI:SS')"_sql);
        if (source_.isEmpty()) {
            Fail(step, u"no new prescription of 刘一"_s);
            return;
        }
        Expect(step, u"CFZT00"_s, Rx(u"CFZT00"_sql), u"0"_s) && Expect(step, u"CFSRBZ"_s, Rx(u"CFSRBZ"_sql), u"1"_s)
            && Expect(step, u"CFXZ00"_s, Rx(u"CFXZ00"_sql), u"0"_s)
            && Expect(step, u"SFKSLY"_s, Rx(u"SFKSLY"_sql), u"N"_s)
            && Expect(step, u"CFZJE0"_s, Rx(u"to_char(CFZJE0, 'FM999990.00')"_sql), total)
            && Expect(step, u"the lines"_s,
                Scalar(u"select count(*) || ' ' || min(YPZSL0) || ' ' || min(SFZBY0) || ' ' || min(CXBZ00) || ' ' || "
                       "min(ZCXSL0) from YF_MZCFMX where CFLSH0 = :N"_sql,
                    {{u"N"_s, source_}}),
                u"1 2 N Z 0"_s)
            && Expect(step, u"the line id drawn from its sequence"_s,
                Scalar(u"select (max(CFID00) <= (select last_value from SQ_YS_CFMX00_CFID00))::text from YF_MZCFMX "
                       "where CFLSH0 = :N"_sql,
                    {{u"N"_s, source_}}),
                u"true"_s);
    }

    void Charging()
    {
        const QString step = u"step 2 (charging)"_s;
        db_.Exec(u"select DEMO_SF_CFJZ(:N, 14.00, 'YKT50001')"_sql, {{u"N"_s, source_}});
        Expect(step, u"CFZT00"_s, Rx(u"CFZT00"_sql), u"1"_s)
            && Expect(step, u"the one-card part"_s,
                Scalar(u"select to_char(sum(MSTZF0), 'FM999990.00') from SF_DJZFFS where DJLX00 = '2' and DJH000 = "
                       "(select DJH000 from YF_MZCF00 where CFLSH0 = :N)"_sql,
                    {{u"N"_s, source_}}),
                u"14.00"_s)
            && Expect(step, u"刘一's available account"_s,
                Scalar(u"select to_char(SF_SF_GETKYJE(50001), 'FM999990.00')"_sql), u"10.00"_s);
    }

    void Dispensing()
    {
        const QString step = u"step 3 (dispensing)"_s;
        const int stock = Stock().toInt();
        // The newest prescription heads the list.
        const QStringList shown = Host(step, u"ACT_YF_MZCFFY"_s, u"TfrmYF_MZCFFY"_s,
            u"key dbgMZCF F2\nwait 300\n"
            "type IEdt_pfr L\nwait 200\ntype EditInput TJ\nwait 200\nkey EditInput Enter\nwait 200\n"
            "cell dbgMZCF 1 CFLSH0\nkey dbgMZCF F3\nwait 500\n"_s,
            certificate ? u"ok,ok,yes,ok,ok,ok"_s : u"yes,ok,ok,ok"_s);
        if (!failure_.isEmpty() || !ExpectShown(step, shown, u"发药成功!"_s))
            return;
        // The certificate service's answers of the login and the signature of the dispensed prescription
        // (the dispenser's and the preparer's) are on record for every workstation.
        if (certificate
            && !(ExpectShown(step, shown, u"医师CA扫码认证成功！"_s)
                && Expect(step, u"the logins' answers"_s,
                    Scalar(u"select (count(*) > 0)::text from JK_WZTJK0 where SCCJ00 = 'YF00_DR00_0001'"_sql),
                    u"true"_s)
                && Expect(step, u"the signatures"_s,
                    Scalar(u"select count(*) from JK_WZTJK0 where SCCJ00 = 'YF00_DR00_0008' "
                           "and SIGN64 = 'SIGNED-' || :N"_sql,
                        {{u"N"_s, source_}}),
                    u"2"_s)))
            return;
        const QJsonObject pay = LastCall(u"HisQrnYkt"_s, u"His_mst_pay"_s);
        Expect(step, u"CFZT00"_s, Rx(u"CFZT00"_sql), u"2"_s)
            && Expect(step, u"FYRQ00"_s, Rx(u"FYRQ00"_sql), Scalar(u"select to_char(sysdate(), 'YYYYMMDD')"_sql))
            && Expect(step, u"a dispensing run"_s, Rx(u"(KFPC00 is not null)::text"_sql), u"true"_s)
            && Expect(step, u"the stock"_s, Stock(), QString::number(stock - 48))
            // The desk took the one-card part when it charged the prescription: nothing is paid again here.
            && Expect(step, u"a prepaid payment"_s,
                pay.isEmpty() ? u"none"_s : pay.value(u"amount"_s).toVariant().toString(), u"none"_s)
            && Expect(step, u"the printed report"_s, LastReport(), u"1"_s);
    }

    void ReturnOrder()
    {
        const QString step = u"step 4 (return order)"_s;
        db_.Exec(u"insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values ('YF_TYSFFCKDYSH', 'Y', '退药是否需要审核') "
                 "on conflict (NAME00) do update set VALUE0 = excluded.VALUE0"_sql);
        const QStringList shown = Host(step, u"ACT_YF_MZCFTYKD"_s, u"TfrmYF_MZCFTYKD"_s,
            u"type UEdtCFH "_s + source_
                + u"\nkey UEdtCFH Enter\nwait 300\n"
                  "cell DBGridEh1 1 BCCXSL\ntype DBGridEh1 1\nkey DBGridEh1 Enter\nwait 200\n"
                  "type edtTHYY YSTY\nkey DBGridEh1 F3\nwait 500\n"_s,
            u"yes,ok,ok,ok"_s);
        if (!failure_.isEmpty() || !ExpectShown(step, shown, u"退药后还需审核！"_s))
            return;
        return_ = Scalar(u"select CFLSH0 from YF_MZCF00 where BCCFH0 = :N and CFZT00 = '0'"_sql, {{u"N"_s, source_}});
        const QVariantMap r {{u"R"_s, return_}};
        Expect(step, u"the return"_s,
            Scalar(u"select CFZT00 || ' ' || to_char(CFZJE0, 'FM999990.00') from YF_MZCF00 where CFLSH0 = :R"_sql, r),
            u"0 -12.00"_s)
            && Expect(step, u"its lines"_s,
                Scalar(
                    u"select count(*) || ' ' || min(CXBZ00) || ' ' || min(YPZSL0) from YF_MZCFMX where CFLSH0 = :R"_sql,
                    r),
                u"1 - -1"_s)
            && Expect(step, u"its one-card refund part"_s,
                Scalar(u"select to_char(sum(MSTZF0), 'FM999990.00') from SF_DJZFFS where DJLX00 = '2' and DJH000 = "
                       "(select DJH000 from YF_MZCF00 where CFLSH0 = :R)"_sql,
                    r),
                u"-12.00"_s)
            && Expect(step, u"the source's reason"_s, Rx(u"THYY00"_sql), u"YSTY"_s);
    }

    // The last report the print library of the outpatient pharmacy was asked for.
    QString LastReport() const { return QString::number(LastCall(u"DLL_MZPY_PRNT"_s, {}).value(u"report"_s).toInt()); }
    QString SourceReturned() const
    {
        return Scalar(
            u"select to_char(sum(ZCXSL0), 'FM999990') from YF_MZCFMX where CFLSH0 = :N"_sql, {{u"N"_s, source_}});
    }

    void ReturnReview()
    {
        const QString step = u"step 5 (return review)"_s;
        const int stock = Stock().toInt();
        const QStringList shown = Host(step, u"ACT_YF_MZCFTYSH"_s, u"TfrmYF_MZCFTYSH"_s,
            u"type UEdtCFH "_s + return_ + u"\nkey UEdtCFH Enter\nwait 300\nkey DBGridEh2 F3\nwait 500\n"_s,
            u"yes,ok,ok"_s);
        if (!failure_.isEmpty() || !ExpectShown(step, shown, u"退药审核成功,是否打印退药明细单?"_s))
            return;
        const QJsonObject refund = LastCall(u"HisQrnYkt"_s, u"His_mst_payreturn"_s);
        Expect(step, u"the return"_s,
            Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :R"_sql, {{u"R"_s, return_}}), u"5"_s)
            && Expect(step, u"the source's returned quantity"_s, SourceReturned(), u"1"_s)
            && Expect(step, u"the stock"_s, Stock(), QString::number(stock + 24))
            && Expect(step, u"the refund to the card"_s,
                QString::number(refund.value(u"amount"_s).toDouble(), 'f', 2) + u" "_s
                    + refund.value(u"text"_s).toString(),
                u"12.00 YKT50001"_s)
            && Expect(step, u"the printed report"_s, LastReport(), u"6"_s);
    }

    // The review gave the card its money back: the return cannot be taken back any more, and stays whole.
    void ReturnCancel()
    {
        const QString step = u"step 6 (return cancel)"_s;
        const int stock = Stock().toInt();
        const QStringList shown = Host(step, u"ACT_YF_MZCFTYCX"_s, u"TfrmYF_MZCFTYCX"_s,
            u"type UEdtCFH "_s + return_ + u"\nkey UEdtCFH Enter\nwait 300\nkey DBGridEh2 F3\nwait 500\n"_s,
            u"yes,yes,ok,ok"_s);
        if (!failure_.isEmpty() || !ExpectShown(step, shown, u"门诊处方退药撤消操作失败！"_s)
            || !ExpectShown(step, shown, u"退药处方"_s + return_ + u"的退费已退到一卡通,不能撤消!"_s))
            return;
        Expect(step, u"the return stays '5'"_s,
            Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :R"_sql, {{u"R"_s, return_}}), u"5"_s)
            && Expect(step, u"the source's returned quantity"_s, SourceReturned(), u"1"_s)
            && Expect(step, u"the stock"_s, Stock(), QString::number(stock));
    }

    QString source_; // the prescription priced on this road
    QString return_; // the return made of it
};

class OutpatientRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Later than the demo's own prescriptions of the day, so the new one heads the dispensing list.
        db.PinClock(QDateTime(QDate::currentDate(), QTime(15, 0)));
    }
    TestDatabase db;
};

TEST_F(OutpatientRoad, FromPricingToAReturnRefundedToTheCardTwiceOnOneDatabase)
{
    Road road(db);
    EXPECT_EQ(road.Run().toStdString(), "") << "first run";
    db.PinClock(QDateTime(QDate::currentDate(), QTime(15, 30)));
    EXPECT_EQ(road.Run().toStdString(), "") << "second run";
}

TEST_F(OutpatientRoad, WithTheDoctorCertificateTheDispensingIsSignedAndDone)
{
    Road road(db);
    road.certificate = true;
    EXPECT_EQ(road.Run().toStdString(), "");
}

TEST_F(OutpatientRoad, AWrongExpectationNamesItsStepAndWhatItSaw)
{
    Road road(db);
    road.total = u"25.00"_s;
    EXPECT_EQ(road.Run(), u"step 1 (pricing): CFZJE0 is \"24.00\", expected \"25.00\""_s);
}

TEST_F(OutpatientRoad, AScriptLineNamingNoComponentEndsTheHostNamingThatLine)
{
    HostRun host;
    const QString script = host.Write(u"road.txt"_s, u"key UEdtGHH F2\nclick TBtnNoSuch\n"_s);
    ASSERT_FALSE(script.isEmpty());
    const HostResult run
        = host.Run(host.Arguments(db) << u"--action"_s << u"ACT_YF_MZCFGJ"_s << u"--script"_s << script);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(u"road.txt:2: no component named TBtnNoSuch"_s)) << run.errors.toStdString();
}

} // namespace
