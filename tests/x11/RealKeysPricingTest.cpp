// The pricing windows typed into by their pharmacists at a pharmacist's pace (30 ms a key, no pause between the
// steps): the card read by F2, the registration chooser it may open, the doctor, the lines and Alt+S. What was
// priced is read back from the database.

#include "RealKeys.h"

namespace {

class RealKeysPricing : public RealKeys
{
protected:
    // The prescriptions of table the patient had before this test.
    void NotePriced(const Sql& table, const QString& patient)
    {
        before_ = db_->Scalar(u"select coalesce(string_agg(CFLSH0, ','), '') from "_sql + table
                + u" where BRID00 = cast(:BRID00 as numeric)"_sql,
            {{u"BRID00"_s, patient}});
    }
    // 刘一's outpatient prescriptions priced in this test: "registration drug total" a line, in line order.
    QString OutpatientPricedNow() const
    {
        return db_->Scalar(u"select string_agg(h.GHH000 || ' ' || m.YPNM00 || ' ' || m.YPZSL0::float8, ','"
                           " order by m.CFID00) from YF_MZCF00 h join YF_MZCFMX m on m.CFLSH0 = h.CFLSH0"
                           " where h.BRID00 = 50001 and not (h.CFLSH0 = any(string_to_array(:BEFORE, ',')))"_sql,
            {{u"BEFORE"_s, before_}});
    }

    QString before_;
};

// 刘一's card read with F2, Alt+A, the doctor's initials and Enter to the first line; the capsules' initials and
// Enter, then Enter from the dose through usage, frequency and days to the total, "2" typed there and Enter to the
// next line, where the injection's initials, Enter on to its total, "3" and Enter make the second line; Alt+S saves
// both with their typed totals.
TEST_F(RealKeysPricing, AnOutpatientPrescriptionTypedWithoutPausesKeepsItsDoctorLinesAndTotals)
{
    NotePriced(u"YF_MZCF00"_sql, u"50001"_s);
    // No to opening the registration's earlier prescription: a new one is started.
    Open(u"ACT_YF_MZCFGJ"_s, u"TfrmYF_MZCFGJ"_s, u"no,ok,ok,ok"_s);
    Keys({u"F2"_s, u"alt+a"_s});
    Type(u"wys"_s); // 吴医生 2001
    Keys({u"Return"_s});
    TypeDrugLine(u"amxljn"_s, u"2"_s, {u"Return"_s}, 5); // 阿莫西林胶囊
    TypeDrugLine(u"zsytbfxn"_s, u"3"_s, {u"Return"_s, u"alt+s"_s}, 5); // 注射用头孢呋辛钠
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    EXPECT_FALSE(Shown(u"医生不能为空!"_s)) << HostErrors();
    EXPECT_EQ(OutpatientPricedNow(), u"MZ0000060001 1001 2,MZ0000060001 1002 3"_s) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(YSGZH0::text, ',') from YF_MZCF00 where BRID00 = 50001"
                          " and not (CFLSH0 = any(string_to_array(:BEFORE, ',')))"_sql,
                  {{u"BEFORE"_s, before_}}),
        u"2001"_s);
}

// 刘一 registered twice today: the card read with F2 opens the chooser of his registrations, which takes the keys
// straight away: Down and Enter choose the second one, and the prescription typed after it is priced on it.
TEST_F(RealKeysPricing, TheRegistrationChooserOpenedByF2TakesTheKeysAtOnce)
{
    db_->Exec(u"insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, LBBH00, YBZXLB,"
              " THBZ00, GHKS00, GHY000, GHRQ00, GHSJ00, GHYXTS) select 60091, 'MZ0000060091', BRID00, BRBLH0, XM0000,"
              " XB0000, CSRQ00, FBBH00, 0, '0', '0', 102, 1001, to_char(sysdate(), 'yyyymmdd'), '09:00:00', 3"
              " from BM_BRXXB0 where BRID00 = 50001"_sql);
    NotePriced(u"YF_MZCF00"_sql, u"50001"_s);
    Open(u"ACT_YF_MZCFGJ"_s, u"TfrmYF_MZCFGJ"_s, u"ok,ok,ok,ok"_s);
    Keys({u"F2"_s});
    ASSERT_FALSE(ShownWindow(u"选择挂号科室"_s).isEmpty()) << "the registration chooser did not open; " << HostErrors();
    Keys({u"Down"_s, u"Return"_s});
    Type(u"wys"_s); // 吴医生 2001
    Keys({u"Return"_s});
    TypeDrugLine(u"amxljn"_s, u"2"_s, {u"Return"_s, u"alt+s"_s}, 5); // 阿莫西林胶囊
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    EXPECT_FALSE(Shown(u"该挂号号不存在或已经失效！"_s)) << HostErrors();
    EXPECT_EQ(OutpatientPricedNow(), u"MZ0000060091 1001 2"_s) << HostErrors();
}

// At the default card-only setting the inpatient pricing window takes its patient from the card alone: F2 reads
// 黄四's card and starts his prescription at the doctor, whose initials and Enter lead to the first line; the
// capsules' initials, Enter, "2" and Enter, then Alt+S save it.
TEST_F(RealKeysPricing, F2InTheInpatientPricingWindowReadsTheCardAndStartsThePatientsPrescription)
{
    db_->Exec(u"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ICKLB0, ZT0000)"
              " values ('C50004', '0000050004', '50004', 50004, '1', '1')"_sql);
    run_.Write(u"standin/ICK_IO.json"_s,
        uR"({"cards":[{"port":1,"kind":"SLE4442","code":0,"number":"C50004","second":"0000050004"}]})"_s);
    NotePriced(u"YF_ZYCF00"_sql, u"50004"_s);
    Open(u"ACT_YF_ZYCFGJ"_s, u"TfrmYF_ZYCFGJ"_s, u"ok,ok,ok"_s, u"1011"_s, u"402"_s);
    Keys({u"F2"_s});
    Type(u"wys"_s); // 吴医生 2001
    Keys({u"Return"_s});
    TypeDrugLine(u"amxljn"_s, u"2"_s, {u"Return"_s, u"alt+s"_s}); // 阿莫西林胶囊
    ASSERT_TRUE(WaitShown(u"保存成功"_s))
        << "F2 read " << (CardRead() ? "the card" : "no card") << "; " << HostErrors();
    EXPECT_EQ(
        db_->Scalar(u"select string_agg(h.ZYH000 || ' ' || h.YSGZH0 || ' ' || m.YPNM00 || ' ' || m.CSL000::float8,"
                    " ',' order by m.CFID00) from YF_ZYCF00 h join YF_ZYCFMX m on m.CFLSH0 = h.CFLSH0"
                    " where h.BRID00 = 50004 and not (h.CFLSH0 = any(string_to_array(:BEFORE, ',')))"_sql,
            {{u"BEFORE"_s, before_}}),
        u"ZY000002 2001 1001 2"_s)
        << HostErrors();
}

} // namespace
