// The inpatient dispensing windows of pharmacy 402 typed into by its pharmacist (1011) at speed, 黄四's card in
// the reader.

#include "RealKeys.h"

namespace {

class RealKeysInpatient : public RealKeys
{
protected:
    void SetUp() override
    {
        RealKeys::SetUp();
        if (IsSkipped())
            return;
        db_->Exec(u"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ICKLB0, ZT0000)"
                  " values ('C50004', '0000050004', '50004', 50004, '1', '1')"_sql);
        run_.Write(u"standin/ICK_IO.json"_s,
            uR"({"cards":[{"port":1,"kind":"SLE4442","code":0,"number":"C50004","second":"0000050004"}]})"_s);
    }
    // F2 at once, as the window opens: the card read and its patient listed.
    void ReadTheCardAtOnce()
    {
        Keys({u"F2"_s});
        ASSERT_TRUE(WaitFor([&] { return CardRead(); }, 20000)) << "F2 read no card; " << HostErrors();
    }
};

// 黄四's billed morphine with a second line. F2 lists it with the focus on the reviewer: his initials and Enter
// choose him and go on to the first line's maker, where Space opens the maker lookup; initials and Enter put the
// maker in and go on to the batch, Enter on through the empties to the next line's maker, where Space opens the
// lookup again. On the last line Insert, Ctrl+Delete, Down and Tab on its last column are kept by the lines: what
// is typed after them replaces the empties' batch of that line. F3 writes it all with the dispensing.
TEST_F(RealKeysInpatient, TheNarcoticWindowsKeysLeadThroughTheReviewerAndTheLinesEntries)
{
    db_->Exec(u"insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00,"
              " ZHL000, CSL000, JLDW00, PCMC00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00, SFZBY0,"
              " CXBZ00, ZCXSL0) select 8303, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, 1, CFDW00, ZHL000,"
              " CSL000, JLDW00, PCMC00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, 25, SFZBY0, CXBZ00, ZCXSL0"
              " from YF_ZYCFMX where CFID00 = 8302;"
              "update YF_ZYCF00 set CFZJE0 = 75 where CFLSH0 = '0000008302'"_sql);
    Open(u"ACT_YF_ZYDMCFFY"_s, u"TfrmYF_ZYDMCFFY"_s, u"ok,ok,ok"_s, u"1011"_s, u"402"_s);
    ASSERT_NO_FATAL_FAILURE(ReadTheCardAtOnce());
    Type(u"wfh"_s); // 王复核 1003
    Keys({u"Return"_s});
    Keys({u"space"_s});
    Type(u"dbzy"_s); // 东北制药
    Keys({u"Return"_s});
    Type(u"B01"_s);
    Keys({u"Return"_s});
    Type(u"2"_s);
    Keys({u"Return"_s});
    Type(u"K01"_s);
    Keys({u"Return"_s});
    Keys({u"space"_s});
    Type(u"hbzy"_s); // 华北制药
    Keys({u"Return"_s});
    Type(u"B02"_s);
    Keys({u"Return"_s});
    Type(u"1"_s);
    Keys({u"Return"_s});
    Type(u"K02"_s);
    Keys({u"Return"_s});
    Keys({u"Insert"_s, u"ctrl+Delete"_s, u"Down"_s});
    // On to the last column (insurance, own share) and Tab there; back to the empties' batch.
    Keys({u"Tab"_s, u"Tab"_s, u"Tab"_s, u"shift+Tab"_s, u"shift+Tab"_s});
    Type(u"K09"_s);
    Keys({u"Return"_s, u"F3"_s});
    ASSERT_TRUE(WaitShown(u"发药成功!"_s)) << HostErrors();
    EXPECT_EQ(
        db_->Scalar(u"select CFZT00 || ' ' || FHR000 from YF_ZYCF00 where CFLSH0 = '0000008302'"_sql), u"2 1003"_s);
    EXPECT_EQ(db_->Scalar(u"select string_agg(CFID00 || ' ' || YPSCCJ || ' ' || YPSCPH || ' ' || KPHSS0::float8 ||"
                          " ' ' || HSKPPH, ',' order by CFID00) from YF_ZYCFMX where CFLSH0 = '0000008302'"_sql),
        u"8302 东北制药 B01 2 K01,8303 华北制药 B02 1 K09"_s)
        << HostErrors();
}

// 黄四's two billed prescriptions (0000006301 and a copy, 0000006302). F2 at the default card-only setting lists
// them with the focus where the pharmacist goes on: Down moves to the second and F3 dispenses it alone.
TEST_F(RealKeysInpatient, AfterF2TheKeysGoOnInTheListOfTheCardsPrescriptions)
{
    db_->Exec(u"update YF_ZYCF00 set CFZT00 = '1' where CFLSH0 = '0000006301';"
              "insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, ZYH000, BRID00, BRXM00, XB0000, CSRQ00, CH0000, DQBQ00,"
              " DQKS00, SSKS00, YSGZH0, YSXM00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, CFZJE0, ZYTS00, ZYDJS0, CZY000,"
              " SRRQ00, SRSJ00) select '0000006302', YFBMBH, ZYID00, ZYH000, BRID00, BRXM00, XB0000, CSRQ00,"
              " CH0000, DQBQ00, DQKS00, SSKS00, YSGZH0, YSXM00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, CFZJE0, ZYTS00,"
              " ZYDJS0, CZY000, SRRQ00, '10:40:00' from YF_ZYCF00 where CFLSH0 = '0000006301';"
              "insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, YPZSL0, CFDW00, ZHL000,"
              " CSL000, JLDW00, YBLB00, ZFBL00, SFZBY0, CXBZ00, ZCXSL0) select 6302, '0000006302', YPNM00, YPMC00,"
              " YPGG00, LSDJ00, GJDJ00, YPZSL0, CFDW00, ZHL000, CSL000, JLDW00, YBLB00, ZFBL00, SFZBY0, CXBZ00, ZCXSL0"
              " from YF_ZYCFMX where CFID00 = 6301"_sql);
    Open(u"ACT_YF_ZYCFFY"_s, u"TfrmYF_ZYCFFY"_s, u"ok,ok,ok"_s, u"1011"_s, u"402"_s);
    ASSERT_NO_FATAL_FAILURE(ReadTheCardAtOnce());
    Keys({u"Down"_s, u"F3"_s});
    ASSERT_TRUE(WaitShown(u"发药成功!"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(CFLSH0 || ':' || CFZT00, ',' order by CFLSH0) from YF_ZYCF00"
                          " where CFLSH0 in ('0000006301', '0000006302')"_sql),
        u"0000006301:1,0000006302:2"_s)
        << HostErrors();
}

// An inpatient prescription priced from the keyboard: 黄四's number and Enter, Alt+A, the doctor's initials and
// Enter to the first line; the capsules' initials, Enter, "2" and Enter open the next line, where the
// injection's initials, Enter, "1" and Enter make the second; Alt+S saves both lines.
TEST_F(RealKeysInpatient, AnInpatientPrescriptionPricedWithoutPausesKeepsItsSecondLine)
{
    db_->Exec(u"insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values ('XT_ZYXTSFSYZLK', '0', '住院号可输入')"_sql);
    const QString before = db_->Scalar(u"select coalesce(string_agg(CFLSH0, ','), '') from YF_ZYCF00"_sql);
    Open(u"ACT_YF_ZYCFGJ"_s, u"TfrmYF_ZYCFGJ"_s, u"ok,ok,ok"_s, u"1011"_s, u"402"_s);
    Type(u"ZY000002"_s);
    Keys({u"Return"_s});
    Keys({u"alt+a"_s});
    Type(u"wys"_s); // 吴医生 2001
    Keys({u"Return"_s});
    TypeDrugLine(u"amxljn"_s, u"2"_s, {u"Return"_s}); // 阿莫西林胶囊
    TypeDrugLine(u"zsytbfxn"_s, u"1"_s, {u"Return"_s, u"alt+s"_s}); // 注射用头孢呋辛钠
    ASSERT_TRUE(WaitShown(u"保存成功"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(C.ZYH000 || ' ' || M.YPNM00 || ' ' || M.CSL000::float8, ','"
                          " order by M.YPNM00) from YF_ZYCF00 C join YF_ZYCFMX M on M.CFLSH0 = C.CFLSH0"
                          " where not (C.CFLSH0 = any(string_to_array(:B, ',')))"_sql,
                  {{u"B"_s, before}}),
        u"ZY000002 1001 2,ZY000002 1002 1"_s)
        << HostErrors();
}

} // namespace
