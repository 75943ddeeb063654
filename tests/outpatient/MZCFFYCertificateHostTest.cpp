// Outpatient dispensing with the doctor certificate, through yf-host: the QR sign-in fails, so the PIN dialog
// asks; whatever the PIN did, the page opens when the dialog ends with OK, and F3 signs only with a login.

#include "HostRun.h"
#include "TestDatabase.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(MZCFFYCertificateHost, ThePinDialogEndedWithOkOpensThePageAndF3SignsOnlyWithALogin)
{
    const struct
    {
        const char* road;
        QString acts; // in the PIN dialog
        bool opened;
        QString login; // the dialog's answer
        QString atF3; // shown after F3; empty: nothing of the certificate
        bool dispensed;
    } cases[] = {
        {"a wrong PIN", u"type edt1 000000\nclick cxbtnOK\n"_s, true, u"CA认证失败，还有2次重试机会！"_s,
            u"CA认证不成功无法签名,请重新认证！"_s, false},
        {"the right PIN", u"type edt1 123456\nclick cxbtnOK\n"_s, true, u"医师CA认证成功！"_s, QString(), true},
        {"cancelled", u"click btn_Cancel\n"_s, false, QString(), QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        TestDatabase db;
        db.Exec(u"insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values ('YF_WZTCAJK', 'N;Y', '签名接口') "
                "on conflict (NAME00) do update set VALUE0 = excluded.VALUE0;"
                "update SF_BRZHXX set XJYE00 = 1000 where BRID00 = 50001 and JFLBID = '1'"_sql);
        const Sql dispensed = u"select count(*) from YF_MZCF00 where BRID00 = 50001 and CFZT00 = '2'"_sql;
        const QString before = db.Scalar(dispensed);
        HostRun host;
        // The QR sign-in is refused; the PIN 123456 signs in. 刘一's card is in the reader.
        ASSERT_FALSE(host.Write(u"HIS_CAIMG.json"_s, uR"({"login": 0})"_s).isEmpty());
        ASSERT_FALSE(host.Write(u"HISBridge.json"_s, uR"({"seal": "c2VhbA=="})"_s).isEmpty());
        ASSERT_FALSE(
            host.Write(u"ICK_IO.json"_s,
                    uR"({"cards":[{"port":1,"kind":"SLE4442","code":0,"number":"C50001","second":"0000050001"}]})"_s)
                .isEmpty());
        ASSERT_FALSE(host.Write(u"yf-host.ini"_s, u"[ICK]\nCOM=1;\nICKJ=M1;\nBRKL=SLE4442;\n"_s).isEmpty());
        // On the page: the card, the preparer chosen (who signs in the same way: the QR sign-in refused, the same
        // PIN), the newest prescription, F3.
        const QString page = c.opened ? u"key dbgMZCF F2\nwait 300\n"
                                        "type IEdt_pfr L\nwait 200\ntype EditInput TJ\nwait 200\nkey EditInput Enter\n"
                                        "wait 200\n"_s
                + c.acts + u"wait 200\ncell dbgMZCF 1 CFLSH0\nkey dbgMZCF F3\nwait 500\n"_s
                                      : QString();
        const HostResult run = host.Action(db, u"ACT_YF_MZCFFY"_s, c.acts + page, u"ok,ok,ok,ok,yes,ok,ok,ok,ok,ok"_s);
        const std::string seen = QString(run.errors + u"\nprompts:\n"_s + run.prompts.join(u'\n')).toStdString();
        EXPECT_EQ(run.exitCode, 0) << seen;
        EXPECT_TRUE(run.Shown(u"CA扫码认证失败！"_s)) << seen;
        EXPECT_EQ(run.Opened(u"TfrmYF_MZCFFY"_s), c.opened) << seen;
        if (!c.login.isEmpty()) {
            EXPECT_TRUE(run.Shown(c.login)) << seen;
        }
        if (!c.atF3.isEmpty()) {
            EXPECT_TRUE(run.Shown(c.atF3)) << seen;
        } else {
            EXPECT_FALSE(run.Shown(u"CA认证不成功无法签名"_s)) << seen;
        }
        EXPECT_EQ(db.Scalar(dispensed) != before, c.dispensed) << seen;
    }
}

} // namespace
