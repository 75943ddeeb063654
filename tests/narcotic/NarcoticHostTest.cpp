// The narcotic road in the host program itself, on a copy of the demo database: 刘一's narcotic prescription
// priced in "门诊毒麻处方划价", charged at the desk, and dispensed in "门诊毒麻处方发药" after his card is read,
// with the narcotic prescription number and his identity number the site asks for.
#include "HostRun.h"

using namespace Qt::StringLiterals;

namespace {

class NarcoticRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 刘一's card in the reader, and the reader's settings of the workstation.
        ASSERT_FALSE(
            run.Write(u"ICK_IO.json"_s,
                   uR"({"cards":[{"port":1,"kind":"SLE4442","code":0,"number":"C50001","second":"0000050001"}]})"_s)
                .isEmpty());
        ASSERT_FALSE(run.Write(u"yf-host.ini"_s, u"[ICK]\nCOM=1;\nICKJ=M1;\nBRKL=SLE4442;\n"_s).isEmpty());
    }

    QString Rx(const Sql& columns) const
    {
        return db.Scalar(u"select "_sql + columns + u" from YF_MZCF00 where CFLSH0 = :N"_sql, {{u"N"_s, number}});
    }
    QString Stock() const
    {
        return db.Scalar(u"select to_char(sum(YKKCSL), 'FM999999990.####') from YF_YPKCXX where YFBMBH = 401"
                         " and YPNM00 = 1003"_sql);
    }

    TestDatabase db;
    HostRun run;
    QString number;
};

TEST_F(NarcoticRoad, PricedChargedAndDispensedWithTheNumbersTheSiteAsksFor)
{
    // Priced: the card read, 吴医生 and 盐酸吗啡注射液 picked from the lookup lists, one dose, two 支.
    const HostResult pricing = run.Action(db, u"ACT_YF_MZDMCFGJ"_s,
        u"key UEdtGHH F2\nwait 200\n"
        "type IEdtYS W\nwait 200\ntype EditInput YS\nwait 200\nkey EditInput Enter\nwait 200\n"
        "type DBGridEh1 Y\ntype IEdtYPMC S\nwait 200\ntype EditInput MF\nwait 200\nkey EditInput Enter\nwait 200\n"
        "cell DBGridEh1 1 CSL000\ntype DBGridEh1 1\nwait 100\n"
        "cell DBGridEh1 1 YPZSL0\ntype DBGridEh1 2\nwait 100\ncell DBGridEh1 1 YPSCPH\nwait 100\n"
        "click TBtnSave\nwait 300\n"_s,
        u"ok"_s);
    ASSERT_EQ(pricing.exitCode, 0) << pricing.errors.toStdString();
    ASSERT_TRUE(pricing.Shown(u"保存成功!"_s)) << pricing.prompts.join(u'\n').toStdString();
    number = db.Scalar(u"select max(CFLSH0) from YF_MZCF00 where BRID00 = 50001 and CFXZ00 = '1' and CFZT00 = '0'"
                       " and SRRQ00 = to_char(sysdate(), 'YYYYMMDD')"_sql);
    ASSERT_FALSE(number.isEmpty());

    // Charged at the desk, in cash.
    db.Exec(u"select DEMO_SF_CFJZ(:N)"_sql, {{u"N"_s, number}});
    ASSERT_EQ(Rx(u"CFZT00"_sql), u"1"_s);

    // Dispensed where the site asks for the narcotic prescription number and the identity number.
    db.Exec(u"update XT_XTCS00 set VALUE0 = '24' where NAME00 = 'YF_ZJKFDDDYGS'"_sql);
    const QString stock = Stock();
    const QString taken = db.Scalar(u"select to_char(sum(YPZSL0 * ZHL000), 'FM999999990.####') from YF_MZCFMX"
                                    " where CFLSH0 = :N"_sql,
        {{u"N"_s, number}});
    // The card lists every waiting narcotic prescription of 刘一, each ticked: the others are unticked.
    const QStringList listed = db.Scalar(u"select string_agg(C.CFLSH0, ',' order by C.CFLSH0) from YF_MZCF00 C"
                                         " join BM_YGBM00 G on C.CZY000 = G.YGBH00 where C.BRID00 = 50001"
                                         " and C.YFBMBH = 401 and C.CFXZ00 <> '0' and C.SFKSLY = 'N'"
                                         " and ((C.CFZT00 = '1' and C.JZRQ00 = to_char(sysdate(), 'YYYYMMDD'))"
                                         " or (C.CFZT00 in ('0','4')"
                                         " and C.SRRQ00 >= to_char(sysdate() - interval '6 hours' - interval '2 days',"
                                         " 'YYYYMMDD')))"_sql)
                                   .split(u',');
    ASSERT_TRUE(listed.contains(number));
    QString untick;
    for (int row = 1; row <= listed.size(); ++row)
        if (listed.at(row - 1) != number)
            untick += u"cell DBGridEh2 %1 NX\nkey DBGridEh2 Space\n"_s.arg(row);
    const HostResult dispensing = run.Action(db, u"ACT_YF_MZDMCFFY"_s,
        u"key UEdtGHH F2\nwait 300\n"_s + untick
            + u"type IEdt_pfr L\nwait 200\ntype EditInput TJ\nwait 200\nkey EditInput Enter\nwait 200\n"
              "key EditSFZBH Ctrl+A\ntype EditSFZBH 110101198005150025\n"
              "type Editdmcfbh DM'2026-0001\nkey Editdmcfbh F3\nwait 500\n"_s,
        u"ok,no"_s);
    EXPECT_EQ(dispensing.exitCode, 0) << dispensing.errors.toStdString();
    EXPECT_TRUE(dispensing.Opened(u"TfrmYF_MZDMCFFY"_s)) << dispensing.commands.join(u'\n').toStdString();
    // "发药成功!", then no slip.
    EXPECT_TRUE(dispensing.Shown(u"发药成功!"_s)) << dispensing.prompts.join(u'\n').toStdString();
    EXPECT_TRUE(dispensing.Shown(u"是否打印处方?"_s)) << dispensing.prompts.join(u'\n').toStdString();
    EXPECT_EQ(Rx(u"CFZT00 || '/' || nvl(DMCFBH, '-')"_sql), u"2/DM'2026-0001"_s);
    EXPECT_FALSE(Rx(u"KFPC00"_sql).isEmpty());
    EXPECT_EQ(db.Scalar(u"select BRZJBH from BM_BRXXB0 where BRID00 = 50001"_sql), u"110101198005150025"_s);
    ASSERT_FALSE(taken.isEmpty());
    EXPECT_DOUBLE_EQ(Stock().toDouble(), stock.toDouble() - taken.toDouble());
    // The unticked ones wait on.
    for (const QString& other : listed) {
        if (other != number) {
            EXPECT_NE(db.Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :N"_sql, {{u"N"_s, other}}), u"2"_s)
                << other.toStdString();
        }
    }
}

} // namespace
