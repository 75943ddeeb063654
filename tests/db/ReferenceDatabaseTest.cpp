// The reference schema and the demo hospital: defaults of new rows, column types that accept the
// module's statements as they are written, views that answer what the forms read, and a demo on
// which the dispensing, ward and stock roads find their data.

#include "Database.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// Read-only checks share one copy of the template.
class DemoHospital : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { db = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    static QString Scalar(const Sql& sql) { return db->Scalar(sql); }
    static inline TestDatabase* db = nullptr;
};

// Checks that change rows get a copy of their own.
class ReferenceSchema : public ::testing::Test
{
protected:
    void SetUp() override { db = std::make_unique<TestDatabase>(); }
    QString Scalar(const Sql& sql) const { return db->Scalar(sql); }
    void Exec(const Sql& sql) const { db->Exec(sql); }
    std::unique_ptr<TestDatabase> db;
};

TEST_F(DemoHospital, HoldsAnOutpatientPrescriptionInEveryStateAndAnInpatientOne)
{
    // '5': 陈二's completed return.
    EXPECT_EQ(Scalar("select string_agg(distinct CFZT00, ',' order by CFZT00) from YF_MZCF00 where YFBMBH = 401"_sql),
        "0,1,2,3,4,5,6");
    // The inpatient one, one a department collects and a narcotic one.
    EXPECT_EQ(Scalar("select count(*) from YF_ZYCF00 where YFBMBH = 402 and CFZT00 = '1'"_sql), "3");
    // Every header carries lines whose amounts add up to its total, as the pricing forms write them.
    EXPECT_EQ(
        Scalar(
            "select count(*) from YF_MZCF00 h "_sql
            "where h.CFZJE0 <> (select sum(round(m.YPZSL0 * m.LSDJ00, 2)) from YF_MZCFMX m where m.CFLSH0 = h.CFLSH0)"_sql),
        "0");
    // Only the dispensed ones (of 401 with the refunded return of one, and 刘一's herbal one of yesterday in 403) have
    // left the "not dispensed" date: with 陈二's prescriptions that can come back (28xx), the sources of the returns
    // (5551, 5553, 5555) and the completed return (5554), those waiting for a second check (5150x), a
    // department collection of today (5303), the herbal ones of the decoction room (630x) and those of the
    // decoction prints (640x).
    EXPECT_EQ(Scalar("select string_agg(CFLSH0, ',' order by CFLSH0) from YF_MZCF00 where FYRQ00 <> '20991231'"_sql),
        "0000000003,0000000009,0000002801,0000002802,0000005303,0000005551,0000005553,0000005554,0000005555,"
        "0000006301,0000006302,0000006303,0000006304,0000006305,0000006306,0000006401,0000006402,0000006403,"
        "0000006404,0000515002,0000515003");
}

// A ward return line carries a refund time (退费时间, "20991231" while none) only once it is refunded ('6'): the
// return queries find the lines refunded in a range by that time.
TEST_F(DemoHospital, AWardReturnLineHasARefundTimeOnlyOnceRefunded)
{
    EXPECT_EQ(Scalar("select nvl(string_agg(YPQLPC || ' ' || QLZT00, ',' order by YPQLPC), '') from YF_YZYPSQ "
                     "where CXBZ00 = '-' and nvl(JZRQ00, '20991231') <> '20991231' and QLZT00 <> '6'"_sql),
        "");
}

// Every sequence says what it numbers, and each one's next number is above every number its rows hold: the
// first service fee charged, the first service order or narcotic card made on the demo takes a new number.
TEST_F(DemoHospital, EverySequenceDrawsANumberNoRowHolds)
{
    EXPECT_EQ(Scalar(u"select string_agg(c.relname, ',' order by c.relname) from pg_class c "
                     "join pg_namespace n on n.oid = c.relnamespace where c.relkind = 'S' and n.nspname = 'public' "
                     "and c.relname not in (select SEQNAME from yf_sequence_rows())"_sql),
        QString());
    EXPECT_EQ(
        Scalar(
            u"select string_agg(r.SEQNAME || ':' || coalesce(r.TABNAME, '') || '.' || coalesce(r.COLNAME, ''), ',') "
            "from yf_sequence_rows() r where r.KIND not in ('rows', 'passes', 'none') "
            "or (r.KIND = 'rows') <> exists (select 1 from information_schema.columns c "
            "where 'public.' || c.table_name = r.TABNAME and c.table_schema = 'public' and c.column_name = r.COLNAME)"_sql),
        QString());
    EXPECT_EQ(Scalar(u"select string_agg(SEQNAME || ' holds ' || HELD || ', draws ' || NEXT, '; ' order by SEQNAME) "
                     "from (select s.SEQNAME, yf_sequence_rows_max(s.SEQNAME) HELD, "
                     "(xpath('/row/n/text()', query_to_xml(format('select case when is_called then last_value + 1 "
                     "else last_value end n from %I', s.SEQNAME), false, true, '')))[1]::text::numeric NEXT "
                     "from (select distinct SEQNAME from yf_sequence_rows() where KIND = 'rows') s) t "
                     "where HELD >= NEXT"_sql),
        QString());
}

TEST_F(DemoHospital, RightsViewGivesEachPharmacyStaffMemberTheirDepartments)
{
    // The identity check's statements, once by badge and once by staff number (quoted as it sends it).
    EXPECT_EQ(Scalar("select string_agg(a.BMBH00::text || b.ZWXM00, ',' order by a.BMBH00) "
                     "from VW_XT_YHBMQX a, BM_YGBM00 b "_sql
                     "where UPPER(a.XKH000) = 'YF03' and a.BMBH00 in (401, 402) and a.YGBH00 = b.YGBH00"_sql),
        "401王复核,402王复核");
    EXPECT_EQ(Scalar("select count(*) from VW_XT_YHBMQX where YGBH00 = '1002' and BMBH00 = '402'"_sql), "0");
    EXPECT_EQ(
        Scalar("select count(*) from BM_YGBM00 y where y.BMBH00 in (401, 402, 501, 502) and y.CZBZ00 <> '2' "_sql
               "and not exists (select 1 from VW_XT_YHBMQX q where q.YGBH00 = y.YGBH00 and q.BMBH00 = y.BMBH00)"_sql),
        "0")
        << "every active pharmacy or store member may act for his own department";
}

TEST_F(DemoHospital, StockOutDocumentsFindTheirReceiverAndType)
{
    // The printed stock-out document joins the receiver list and the type; a loss goes to 88888.
    EXPECT_EQ(Scalar("select string_agg(R.CKDH00 || ':' || G.BMMC00 || ':' || L.CKLXMC, ',' order by R.CKDH00) "
                     "from YF_YPCKD0 R, VW_YF_YPCKFX G, BM_YFCKLX L "_sql
                     "where R.CKBMBH = G.BMBH00 and R.CKLXBH = L.CKLXBH"_sql),
        "0000000001:报损出库:报损出库,0000000002:内科:科室借药,0000000003:药库:退库出库,0000008701:内科:科室借药,"
        "0000008702:个人借药:科室借药,0000008711:外科:科室借药,0000008901:内科病区:科室领药,"
        "0000008902:内科病区:科室领药,0000008903:内科病区:科室领药,0000008904:内科病区:科室领药,"
        "88010001:内科病区:处方出库,"
        "88010002:内科病区:处方出库,88010003:内科病区:处方出库,98000001:内科病区:处方出库,"
        "CK00006601:门诊药房:退库出库,"
        "RQ99000001:内科病区:科室领药,RQ99000002:内科病区:科室领药,RQ99000003:内科病区:科室领药,"
        "RQ99000004:内科病区:科室领药");
    EXPECT_EQ(
        Scalar(
            "select G.BMMC00 from YF_YPRKD0 R, VW_YF_YPGHDW G where R.RKBMBH = G.BMBH00 and R.RKDH00 = '0000000001'"_sql),
        "药库");
    EXPECT_EQ(Scalar("select BMMC00 from VW_YF_YPGHDW where BMBH00 = 9001"_sql), "示范医药公司");
    EXPECT_EQ(Scalar("select count(*) from VW_YK_YPCKFX where BMXZ00 <> '6' and BMBH00 in (501, 88888)"_sql), "0");
}

TEST_F(DemoHospital, StockOfADrugIsTheSumOfItsBatches)
{
    EXPECT_EQ(
        Scalar("select count(*) from YF_YPKCXX k "
               "where k.YKKCSL <> (select sum(p.YKKCSL) from YF_PCKCMX p where p.YFBMBH = k.YFBMBH and p.YPNM00 "_sql
               "= k.YPNM00)"_sql),
        "0");
    // The stock checks, with the conversion factor put into the text: boxes of 24 left after taking one.
    EXPECT_EQ(
        Scalar("SELECT ROUND(sum(NVL(SJKCSL,0)/24),3)-1 SJKCSL FROM YF_YPKCXX WHERE YFBMBH=401 AND YPNM00=1001"_sql),
        "19.000");
    EXPECT_EQ(
        Scalar("SELECT ROUND(sum(NVL(YKKCSL,0)/24),3)-1 YKKCSL FROM YF_PCKCMX WHERE YFBMBH=401 AND YPNM00=1001 "_sql
               "AND SCPH00='A2401' AND Round(LSDJ00,2)=12.00 AND  Round(GJDJ00,2)=10.00"_sql),
        "9.000");
    // Two outpatient drugs come in two batches with different expiry dates.
    EXPECT_EQ(
        Scalar(
            "select string_agg(YPNM00 || ':' || n, ',' order by YPNM00) from (select YPNM00, count(distinct YPSXRQ) n"
            " from YF_PCKCMX where YFBMBH = 401 group by YPNM00 having count(distinct YPSXRQ) > 1) x"_sql),
        "1001:2,1101:2");
    EXPECT_EQ(Scalar("select count(*) from YK_YPKCXX k where k.KCSL00 <> (select sum(p.KCSL00) from YK_PCKCMX p"
                     " where p.YKBMBH = k.YKBMBH and p.YPNM00 = k.YPNM00)"_sql),
        "0");
    EXPECT_EQ(Scalar("select KCSL00 from VW_YK_YPKCXX where YKBMBH = 502 and YPNM00 = 1901"_sql), "5000");
}

TEST_F(DemoHospital, EveryDrugKindCarriesAllFourUnits)
{
    EXPECT_EQ(Scalar("select string_agg(distinct LBBH00, ',' order by LBBH00) from BM_YD0000"_sql), "0,1,2,9");
    EXPECT_EQ(Scalar("select count(*) from BM_YD0000 where JLDW00 is null or ZYFYDW is null or Z2J000 is null "
                     "or KCDW00 is null or K2J000 is null or MZFYDW is null or M2J000 is null "_sql
                     "or ZJJLDW is null or ZJJL2J is null or LSJ000 is null or GJJ000 is null"_sql),
        "0");
    // A prescription line's factor is the drug's factor of the unit it is written in.
    EXPECT_EQ(
        Scalar(
            "select count(*) from YF_MZCFMX m join BM_YD0000 d on d.YPNM00 = m.YPNM00 "_sql
            "where m.ZHL000 is distinct from case m.CFDW00 when d.MZFYDW then d.M2J000 when d.JLDW00 then 1 end"_sql),
        "0");
}

TEST_F(DemoHospital, OutpatientAccountShowsTheRegistration)
{
    EXPECT_EQ(
        Scalar(
            "SELECT X.XM0000||'|'||X.FBMC00||'|'||B.BMMC00||'|'||X.GHH000||'|'||X.YBSBK0 "_sql
            "FROM VW_YF_MZBRZH X,BM_BMBM00 B WHERE X.BRID00= 50001 AND X.GHKS00=B.BMBH00 ORDER BY X.GHID00 DESC"_sql),
        "刘一|自费|门诊内科|MZ0000060001|1");
    EXPECT_EQ(Scalar("select count(*) from IC_YHXX00 where BRID00='50002' and ZT0000='1'"_sql), "1");
}

TEST_F(DemoHospital, WardsWaitingForTheOralAndTheInjectionRoads)
{
    const Sql oral
        = "SELECT string_agg(BQBMBH::text, ',' order by BQBMBH) FROM BM_BQFYZT A WHERE YFBMBH=402 AND FYZT00='1' "_sql
          "AND EXISTS(SELECT 1 FROM YF_YZYPSQ B WHERE YFBMBH=402 AND QLZT00 IN ('0','1')AND THBZ00='0' "_sql
          "AND A.BQBMBH=B.BQBMBH AND HZBZ00='1')"_sql;
    const Sql injection
        = "SELECT string_agg(BQBMBH::text, ',' order by BQBMBH) FROM BM_BQFYZT A WHERE YFBMBH=402 AND FYZT00='1' "_sql
          "AND EXISTS(SELECT 1 FROM YF_YZYPSQ B WHERE B.YFBMBH=402 AND B.QLZT00 IN ('0','1')AND B.THBZ00='0' "_sql
          "AND A.BQBMBH=B.BQBMBH AND B.HZBZ00='0')"_sql;
    EXPECT_EQ(Scalar(oral), "301,302");
    EXPECT_EQ(Scalar(injection), "301");
    // The injection line and the two oral lines of the third inpatient wait for their review.
    EXPECT_EQ(
        Scalar("select string_agg(YPQLPC::text, ',' order by YPQLPC) from YF_YZYPSQ where SHRQ00 = '20991231'"_sql),
        "2,7001,7002");
}

TEST_F(DemoHospital, DictionariesAndSettingsAreAtTheirDefaults)
{
    EXPECT_EQ(
        Scalar("select BH0000||MC0000 from BM_TYZD00 where ZDMC00 = '取药队列字典' and BH0000 = 'DSFBYJK_ZY'"_sql),
        "DSFBYJK_ZY0");
    EXPECT_EQ(
        Scalar("select string_agg(MC0000, '|' order by XSXH00) from BM_TYZD00 where ZDMC00 = '审方退回原因' and "_sql
               "LBBZ00='0'"_sql),
        "用法用量不适宜|重复用药|配伍禁忌");
    EXPECT_EQ(Scalar("select VALUE0 from XT_XTCS00 where NAME00 = 'YF_RCKZDYGS'"_sql), "N;N;N;N;N;N;N;N;N;N;N;N;N;N");
    EXPECT_EQ(Scalar("select SFDM00 || SFXMMC from BM_YPLB00 where LBBH00 = '2'"_sql), "9999999999中药费");
}

struct DefaultCase
{
    const char* name;
    Sql insert;
    Sql read;
    const char* expected;
};

void PrintTo(const DefaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class NewRowDefaults : public ReferenceSchema, public ::testing::WithParamInterface<DefaultCase>
{
};

TEST_P(NewRowDefaults, StandWhenTheWriterLeavesThemOut)
{
    const DefaultCase& c = GetParam();
    Exec(c.insert);
    EXPECT_EQ(Scalar(c.read), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(LineTablesAndStepDates, NewRowDefaults,
    ::testing::Values(DefaultCase {"OutpatientLine", "insert into YF_MZCFMX (CFID00, CFLSH0) values (-1, 'x')"_sql,
                          "select CXBZ00 || SFZBY0 || ZCXSL0 from YF_MZCFMX where CFID00 = -1"_sql, "ZN0"},
        DefaultCase {"InpatientLine", "insert into YF_ZYCFMX (CFID00, CFLSH0) values (-1, 'x')"_sql,
            "select CXBZ00 from YF_ZYCFMX where CFID00 = -1"_sql, "Z"},
        DefaultCase {"WardRequest", "insert into YF_YZYPSQ (YPQLPC, QLZT00) values (-1, '0')"_sql,
            "select CXBZ00 || THBZ00 || FYBZ00 || SHRQ00 from YF_YZYPSQ where YPQLPC = -1"_sql, "Z0020991231"},
        DefaultCase {"StockOutLine", "insert into YF_YPCKMX (YPCKPC, CKDH00) values (-1, 'x')"_sql,
            "select CXBZ00 from YF_YPCKMX where YPCKPC = -1"_sql, "Z"},
        DefaultCase {"StockInLine", "insert into YF_YPRKMX (YPRKPC, RKDH00) values (-1, 'x')"_sql,
            "select CXBZ00 from YF_YPRKMX where YPRKPC = -1"_sql, "Z"},
        DefaultCase {"RequisitionLine", "insert into YK_YPQLMX (YPQLPC, YPQLDH) values (-1, 'x')"_sql,
            "select CXBZ00 from YK_YPQLMX where YPQLPC = -1"_sql, "Z"},
        DefaultCase {"StoreReceiptLine", "insert into YK_YPRKMX (YPRKPC, RKDH00) values (-1, 'x')"_sql,
            "select CXBZ00 from YK_YPRKMX where YPRKPC = -1"_sql, "Z"},
        DefaultCase {"OutpatientPrescription",
            "insert into YF_MZCF00 (CFLSH0, YFBMBH, CFZT00) values ('x', 401, '0')"_sql,
            "select FYRQ00 || CFXZ00 || THBZ00 from YF_MZCF00 where CFLSH0 = 'x'"_sql, "2099123100"},
        DefaultCase {"WardOrder", "insert into BQ_YPYZ00 (YZID00) values (-1)"_sql,
            "select SFRQ00 from BQ_YPYZ00 where YZID00 = -1"_sql, "20991231"},
        DefaultCase {"Department", "insert into BM_BMBM00 (BMBH00, BMMC00) values (-1, 'x')"_sql,
            "select FYBZ00 from BM_BMBM00 where BMBH00 = -1"_sql, "0"},
        DefaultCase {"PharmacyStock", "insert into YF_YPKCXX (YFBMBH, YPNM00) values (401, -1)"_sql,
            "select YKKCSL || '|' || SJKCSL || '|' || ZTBZ00 from YF_YPKCXX where YPNM00 = -1"_sql, "0|0|0"}),
    [](const ::testing::TestParamInfo<DefaultCase>& param) { return std::string(param.param.name); });

TEST_F(DemoHospital, CodesComparedQuotedOrBareFindTheSameRows)
{
    // The module's statements compare some codes both ways; the column types accept both. The demo has two
    // outpatient pharmacies (门诊药房, 门诊中药房).
    EXPECT_EQ(
        Scalar("select count(*) from BM_BMBM00 B where B.BMXZ00 IN('2') AND B.FLAG00='1' AND CZBZ00<>2"_sql), "2");
    EXPECT_EQ(
        Scalar("select count(*) from BM_BMBM00 B where B.BMXZ00 IN('2') AND B.FLAG00='1' AND CZBZ00<>'2'"_sql), "2");
    EXPECT_EQ(Scalar("select count(*) from YF_YZYPSQ where YFBMBH=402 and HZBZ00=1"_sql), "22");
    EXPECT_EQ(Scalar("select count(*) from YF_YZYPSQ where YFBMBH='402' and HZBZ00='1'"_sql), "22");
    EXPECT_EQ(Scalar("select count(*) from SF_BRXXB0 where GHH000='MZ0000060001' and LBBH00='0'"_sql), "1");
    EXPECT_EQ(Scalar("select count(*) from SF_BRXXB0 where lbbh00 in (2,4,6,8)"_sql), "0");
    EXPECT_EQ(Scalar("select count(*) from VW_YF_DMYPSRTS where YFBMBH=401 and (MZDJ00<='1' and DPDJ00<='0' "_sql
                     "and ((SJDJ00>=0 and 0>0)or(SJDJ00=0))) AND YPNM00='1003'"_sql),
        "1");
}

TEST_F(DemoHospital, NvlOnTextColumnsTreatsEmptyTextAsNull)
{
    EXPECT_EQ(
        Scalar("select nvl(SHRQ00, '20991231') || '|' || nvl(SHSJ00, ' ') || '|' from YF_YZYPSQ where YPQLPC = 2"_sql),
        "20991231| |");
    EXPECT_EQ(Scalar("select count(*) from YF_YZYPSQ where nvl(SHRQ00,'20991231')<>'20991231'"_sql), "34");
    EXPECT_EQ(Scalar("select nvl('', ' ') || '|'"_sql), " |");
    EXPECT_EQ(
        Scalar("select to_char(wm_concat(MC0000)) MC0000 from BM_TYZD00 where YXBZ00= '1' and ZDMC00 = '费别'"_sql)
            .split(',')
            .size(),
        2);
}

// The age a window shows beside a birth date, asked as a workstation asks it (the values bound): the age on a
// day; nothing, never a server's own text, for a birth date or a day that is none.
TEST_F(DemoHospital, TheAgeOfABirthDateIsNothingForADateThatIsNone)
{
    const std::unique_ptr<Database> module = db->Connect();
    const struct
    {
        const char* what;
        QString birth, day;
        QString age; // "" for NULL
        bool null;
    } cases[] = {
        {"years", u"20000101"_s, u"20261216"_s, u"26岁"_s, false},
        {"months, a day with dashes", u"2026-01-01"_s, u"2026-12-16"_s, u"11月"_s, false},
        {"days", u"20261201"_s, u"20261216"_s, u"15天"_s, false},
        {"day empty", u"20000101"_s, u""_s, {}, true},
        {"day huge", u"20000101"_s, u"99999999999999999999"_s, {}, true},
        {"day NaN", u"20000101"_s, u"NaN"_s, {}, true},
        {"day infinity", u"20000101"_s, u"infinity"_s, {}, true},
        {"day 1e20", u"20000101"_s, u"1e20"_s, {}, true},
        {"day long", u"20000101"_s, QString(20000, u'x'), {}, true},
        {"day long of digits", u"20000101"_s, QString(20000, u'9'), {}, true},
        {"day no calendar day", u"20000101"_s, u"20260230"_s, {}, true},
        {"day quote-laden", u"20000101"_s, u"x'); delete from YF_YPKCXX; --"_s, {}, true},
        {"birth empty", u""_s, u"20261216"_s, {}, true},
        {"birth huge", u"99999999999999999999"_s, u"20261216"_s, {}, true},
        {"birth NaN", u"NaN"_s, u"20261216"_s, {}, true},
        {"birth long", QString(20000, u'x'), u"20261216"_s, {}, true},
        {"birth after the day", u"20261217"_s, u"20261216"_s, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Query q(u"select SF_BQ_CSRQTONL(:CSRQ00, :DAY) NL from dual"_sql, module.get());
        q.ParamByName(u"CSRQ00"_s).SetAsString(c.birth);
        q.ParamByName(u"DAY"_s).SetAsString(c.day);
        try {
            q.Open();
            EXPECT_EQ(q.FieldByName(u"NL"_s).IsNull(), c.null);
            EXPECT_EQ(q.FieldByName(u"NL"_s).AsString(), c.age);
        } catch (const DbError& e) {
            ADD_FAILURE() << e.SqlState().toStdString() << " " << e.Message().left(120).toStdString();
        }
    }
    // On the clock's day, as the windows ask it.
    for (const QString& birth : {u""_s, u"99999999999999999999"_s, u"NaN"_s, QString(20000, u'x')}) {
        Query q(u"select SF_BQ_CSRQTONL(:CSRQ00) NL from dual"_sql, module.get());
        q.ParamByName(u"CSRQ00"_s).SetAsString(birth);
        try {
            q.Open();
            EXPECT_TRUE(q.FieldByName(u"NL"_s).IsNull()) << q.FieldByName(u"NL"_s).AsString().toStdString();
        } catch (const DbError& e) {
            ADD_FAILURE() << birth.left(20).toStdString() << ": " << e.Message().left(120).toStdString();
        }
    }
}

// The ward dispensing's clean-up of a discharged patient's open requests (the discharge medication stays).
const Sql kDischargeCleanUp
    = "UPDATE YF_YZYPSQ a SET qlzt00='3' WHERE a.YFBMBH=402 AND a.BQBMBH=301 AND a.QLZT00 IN ('0') AND a.CXBZ00='Z' "
      "and exists (select 1 from zy_brxxb0 where a.zyid00=zyid00 "_sql
      "and ((nvl(cyrq00,'20991231')<>'20991231') and (brzt00 in ('4','5')))) "_sql
      "and not exists(select 1 from bq_ypyzmx where a.yzmxid=yzmxid and trim(yzcllb)='出院带药')"_sql;

TEST_F(ReferenceSchema, DischargeCleanUpVoidsOnlyTheDischargedPatientsOpenLine)
{
    Exec(kDischargeCleanUp);
    EXPECT_EQ(Scalar("select string_agg(YPQLPC || QLZT00, ',' order by YPQLPC) from YF_YZYPSQ"_sql),
        "11,21,31,43,61011,68211,68221,70011,70021,82011,82021,88012,88022,88032,88042,89012,89022,89032,89042,"
        "89052,89064,89074,89085,92012,92022,92035,"
        "92042,92052,92062,98012,98022,99012,99022,99032,99042,99052,99060");
}

TEST_F(ReferenceSchema, DischargeMedicationIsKeptByTheCleanUp)
{
    Exec("update BQ_YPYZMX set YZCLLB = '出院带药' where YZMXID = 4"_sql);
    Exec(kDischargeCleanUp);
    EXPECT_EQ(Scalar("select QLZT00 from YF_YZYPSQ where YPQLPC = 4"_sql), "0");
}

TEST_F(ReferenceSchema, CancelledDepartmentLeavesTheReceiverLists)
{
    Exec("update BM_BMBM00 set CZBZ00 = 2 where BMBH00 = 201"_sql);
    EXPECT_EQ(Scalar("select count(*) from VW_YF_YPCKFX where BMBH00 = 201"_sql), "0");
    EXPECT_EQ(Scalar("select count(*) from VW_YK_YPCKFX where BMBH00 = 201"_sql), "0");
    EXPECT_EQ(Scalar("select count(*) from VW_YF_YPGHDW where BMBH00 = 201"_sql), "0");
    EXPECT_EQ(Scalar("select count(*) from VW_YF_YPCKFX where BMBH00 = 202"_sql), "1");
}

TEST_F(ReferenceSchema, RightsViewFollowsTheRightsRows)
{
    Exec("insert into XT_YHBMQX (YGBH00, BMBH00) values (1002, 402)"_sql);
    Exec("update BM_YGBM00 set XKH000 = 'NEW02' where YGBH00 = 1002"_sql);
    EXPECT_EQ(
        Scalar("select string_agg(BMBH00 || XKH000, ',' order by BMBH00) from VW_XT_YHBMQX where YGBH00 = 1002"_sql),
        "401NEW02,402NEW02");
}

TEST_F(ReferenceSchema, SuspendedStockAndLinesNotDispensedLeaveThePickAndPrintLists)
{
    // A suspended stock row is no longer offered for narcotic entry, to ordinary or insured patients.
    Exec("update YF_YPKCXX set ZTBZ00 = '1' where YFBMBH = 401 and YPNM00 = 1003"_sql);
    EXPECT_EQ(Scalar("select string_agg(YFBMBH::text, ',') from VW_YF_DMYPSRTS where YPNM00 = 1003"_sql), "402");
    EXPECT_EQ(Scalar("select count(*) from VW_YF_YBDMYPSRTS where YFBMBH = 401"_sql), "0");
    // A line the patient brings along (SFZBY0 'Y') is not dispensed, so it is not printed either.
    Exec("update YF_MZCFMX set SFZBY0 = 'Y' where CFID00 = 8"_sql);
    EXPECT_EQ(Scalar("select string_agg(CFMX00, ',') from VW_YF_MZZYDY where CFLSH0 = '0000000006'"_sql), "黄芪 30g");
}

TEST_F(ReferenceSchema, BatchStockIsWrittenOnlyThroughItsStockColumn)
{
    Exec("call SP_YF_KCBD00(401, 1001, -24, 1, 'MZFY', 'T', 1, 1001, 'T')"_sql);
    EXPECT_EQ(Scalar("select SJKCSL from YF_PCKCMX where KCLSH0 = 1"_sql), "216");
    EXPECT_EQ(Scalar("select SJKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql), "456");
    EXPECT_THROW(Exec("update YF_YPKCXX set SJKCSL = 0 where YFBMBH = 401 and YPNM00 = 1001"_sql), std::runtime_error);
    // No stock quantity can go below zero.
    for (const Sql negative : {"update YF_YPKCXX set YKKCSL = -1 where YFBMBH = 401 and YPNM00 = 1001"_sql,
             "update YF_PCKCMX set YKKCSL = -1 where KCLSH0 = 1"_sql,
             "update YK_YPKCXX set KCSL00 = -1 where YKBMBH = 501 and YPNM00 = 1001"_sql,
             "update YK_PCKCMX set KCSL00 = -1 where KCLSH0 = 1"_sql}) {
        EXPECT_THROW(Exec(negative), std::runtime_error) << negative.Text().toStdString();
    }
}

// The dispensing list shows a registration's diagnoses joined with ",", the main ones ('3') first and each
// group in the order entered, a diagnosis without a name by its description, none without either; and
// nothing (NULL, not an empty text) for a registration without diagnoses.
TEST_F(ReferenceSchema, DispensingListJoinsTheDiagnosesMainFirst)
{
    const Sql shown = "select case when ZZDMC0 is null then 'NULL' else ZZDMC0 end from VW_YF_MZCFFY "_sql
                      "where CFLSH0 = '0000000003'"_sql;
    Exec("delete from YS_BRZDXX where GHH000 = (select GHH000 from YF_MZCF00 where CFLSH0 = '0000000003')"_sql);
    EXPECT_EQ(Scalar(shown), "NULL");
    Exec("insert into YS_BRZDXX (ZDXXID, GHH000, ZZDBZ0, ZDMC00, ZDMSMC) "_sql
         "select v.id, m.GHH000, v.kind, v.name, v.description from YF_MZCF00 m, (values "_sql
         "  (-1, '1', '高血压', null), (-2, '3', '糖尿病', null), (-3, null, null, '头痛待查'),"_sql
         "  (-4, '1', null, null), (-5, '3', '冠心病', '不用')) v(id, kind, name, description) "_sql
         "where m.CFLSH0 = '0000000003'"_sql);
    EXPECT_EQ(Scalar(shown), "冠心病,糖尿病,头痛待查,高血压");
}

} // namespace
