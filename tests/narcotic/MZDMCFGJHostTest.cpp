// The narcotic pricing action in the host program itself, on a copy of the demo database: a pharmacist
// reads 刘一's card, picks 吴医生 and 盐酸吗啡注射液 from the lookup lists, types the quantities and saves: two
// 支 of 2.50.
#include "HostRun.h"

using namespace Qt::StringLiterals;

namespace {

TEST(NarcoticPricingHost, APrescriptionTypedInTheHostIsSavedAsANarcoticOne)
{
    TestDatabase db;
    HostRun run;
    // 刘一's card in the reader, and the reader's settings of the workstation.
    ASSERT_FALSE(
        run.Write(u"ICK_IO.json"_s,
               uR"({"cards":[{"port":1,"kind":"SLE4442","code":0,"number":"C50001","second":"0000050001"}]})"_s)
            .isEmpty());
    ASSERT_FALSE(run.Write(u"yf-host.ini"_s, u"[ICK]\nCOM=1;\nICKJ=M1;\nBRKL=SLE4442;\n"_s).isEmpty());
    const QString before = db.Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 50001"_sql);
    const HostResult result = run.Action(db, u"ACT_YF_MZDMCFGJ"_s,
        u"key UEdtGHH F2\nwait 200\n"
        "type IEdtYS W\nwait 200\ntype EditInput YS\nwait 200\nkey EditInput Enter\nwait 200\n"
        "type DBGridEh1 Y\ntype IEdtYPMC S\nwait 200\ntype EditInput MF\nwait 200\nkey EditInput Enter\nwait 200\n"
        "cell DBGridEh1 1 CSL000\ntype DBGridEh1 1\nwait 100\n"
        "cell DBGridEh1 1 YPZSL0\ntype DBGridEh1 2\nwait 100\ncell DBGridEh1 1 YPSCPH\nwait 100\n"
        "click TBtnSave\nwait 300\n"_s,
        u"ok"_s);
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(result.Opened(u"TfrmYF_MZDMCFGJ"_s)) << result.commands.join(u'\n').toStdString();
    EXPECT_TRUE(result.Shown(u"保存成功!"_s)) << result.prompts.join(u'\n').toStdString();

    const QString number = db.Scalar(u"select max(CFLSH0) from YF_MZCF00 where BRID00 = 50001 and CFXZ00 = '1' "
                                     "and CFZT00 = '0' and SRRQ00 = to_char(sysdate(), 'YYYYMMDD')"_sql);
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(db.Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 50001"_sql).toInt(), before.toInt() + 1);
    EXPECT_EQ(db.Scalar(u"select CFSRBZ || '/' || YSGZH0 || '/' || YSXM00 || '/' || to_char(CFZJE0, 'FM990.00') "
                        "from YF_MZCF00 where CFLSH0 = :N"_sql,
                  {{u"N"_s, number}}),
        u"1/2001/吴医生/5.00"_s);
    EXPECT_EQ(db.Scalar(u"select count(*) || ' ' || min(YPNM00) || ' ' || min(CSL000) || ' ' || min(YPZSL0) "
                        "from YF_MZCFMX where CFLSH0 = :N"_sql,
                  {{u"N"_s, number}}),
        u"1 1003 1 2"_s);
}

} // namespace
