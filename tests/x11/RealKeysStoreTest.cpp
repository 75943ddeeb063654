// The store and stock-control windows typed into at speed: the trial-drug write-off, the count entry of a
// stock count, the store's requisition confirmation and the loss entry.

#include "RealKeys.h"

namespace {

class RealKeysStore : public RealKeys
{
};

// A write-off typed through its header: the project's pinyin initials and Enter (to the disease), Enter (to the
// drug), the drug's initials and Enter (to the numbers), "08" Enter "11" Enter adds the numbered lines the
// pharmacy holds; "2" Enter in the package quantity, Alt+S.
TEST_F(RealKeysStore, AWriteOffTypedThroughItsHeaderKeepsItsNumbersAndPackageQuantity)
{
    Script(u"type Iedtkyxm t\nwait 60000\n"_s);
    Open(u"ACT_YF_TKDZF"_s, u"TfrmYF_YPTKCK_ZF"_s, u"ok,ok,ok"_s);
    WaitForScript();
    Type(u"bfx"_s); // 头孢呋辛临床观察, its first letter typed as the edit took the focus
    Keys({u"Return"_s, u"Return"_s});
    Type(u"zsytb"_s); // 注射用头孢呋辛钠
    Keys({u"Return"_s});
    Type(u"08"_s);
    Keys({u"Return"_s});
    Type(u"11"_s);
    Keys({u"Return"_s});
    Type(u"2"_s);
    Keys({u"Return"_s, u"alt+s"_s});
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    const QString no
        = db_->Scalar(u"select max(RKDH00) from YK_YPRKD0 where RKLXBH = '06' and XMID00 = 7101 and GHDWNM = 401"_sql);
    EXPECT_EQ(db_->Scalar(u"select string_agg(BH0000 || ' ' || BZ0000, ',' order by BH0000) from YK_YPRKMX"
                          " where RKDH00 = :N"_sql,
                  {{u"N"_s, no}}),
        u"08 退库作废,09 退库作废,11 退库作废"_s)
        << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(HSSL00::float8 || ' ' || HSSL01::float8, ',') from YF_CFHSMX"
                          " where CFLSH0 = :N"_sql,
                  {{u"N"_s, no}}),
        u"2 0"_s)
        << HostErrors();
}

// A counter on the one sub-sheet of an entered count: "3" Enter "1" on the first line moves from the whole
// boxes to the rest and on to the drug search; the second drug's initials and Enter come back to its line,
// where "2" Enter and Alt+S save both counts.
TEST_F(RealKeysStore, CountsTypedWithEnterAndTheDrugSearchAreSavedOnTheirLines)
{
    db_->Exec(u"insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, LBBH00, YLBH00, JXBH00, PDLB00, PDRQ00, PDSJ00,"
              " PDFS00, PDRS00, PDZT00, SFQR00, SFTZYW, SFQCJZ) values (7601, 401, 1001, '0', '0', '0', '0',"
              " to_char(sysdate(), 'yyyymmdd'), '08:00:00', '1', 1, '1', 'N', 'N', '0');"
              "insert into YF_YPPDMX_TEMP (LSH000, YPPDPC, PDZDH0, YFBMBH, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00,"
              " ZHL000, JLPDDW, JLZHL0, PDXH00, CFWZMC, SCPH00, PDDJ00, GJJ000, PFJ000)"
              " select nextval('SQ_YF_YPPDMX_TEMP_LSH000'), 7601, 1, 401, d.YPNM00, d.YPBM00, d.YPMC00, d.YPGG00,"
              " d.KCDW00, d.K2J000, d.ZJJLDW, d.ZJJL2J, d.YPNM00, ' ', ' ', d.LSJ000, d.GJJ000, d.PFJ000"
              " from BM_YD0000 d where d.YPNM00 in (1001, 1101) order by d.YPNM00"_sql);
    Script(u"cell cxGrid_PDMX 1 PDJJSL\nwait 60000\n"_s);
    Open(u"ACT_YF_YPZLPD"_s, u"TfrmYK_YPPDGL"_s, u"ok,ok,ok"_s);
    // The script's act has put the cursor into the first line before the counter types.
    WaitForScript();
    Type(u"3"_s);
    Keys({u"Return"_s});
    Type(u"1"_s);
    Keys({u"Return"_s});
    ASSERT_FALSE(FocusDialog().isEmpty()) << "the drug search did not open; " << HostErrors();
    Type(u"blg"_s); // 板蓝根颗粒
    Keys({u"Return"_s});
    ASSERT_NO_FATAL_FAILURE(BackToTheWindow());
    Type(u"2"_s);
    Keys({u"Return"_s, u"alt+s"_s});
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(YPNM00 || ':' || coalesce(SJSL00::float8::text, '-') || ':' ||"
                          " coalesce(JLSJSL::float8::text, '-'), ',' order by YPNM00) from YF_YPPDMX_TEMP"
                          " where YPPDPC = 7601"_sql),
        u"1001:3:1,1101:2:0"_s)
        << HostErrors();
}

// The store keeper on the requisition of the inpatient pharmacy (two lines): "2" Enter on the first line's
// issued quantity goes down to the second, "1" Enter, Alt+Q confirms. Each line is issued what was typed on it.
TEST_F(RealKeysStore, IssuedQuantitiesTypedDownTheLinesAreConfirmedOnTheirLines)
{
    Script(u"cell DBGridLines 1 SFSL00\nwait 60000\n"_s);
    Open(u"ACT_YF_QLDCKQR"_s, u"TfrmYK_SLDCL"_s, u"yes,ok,ok,no,ok,ok"_s, u"1021"_s, u"501"_s);
    WaitForScript();
    Type(u"2"_s);
    Keys({u"Return"_s});
    Type(u"1"_s);
    Keys({u"Return"_s, u"alt+q"_s});
    ASSERT_TRUE(WaitShown(u"确认成功!"_s)) << HostErrors();
    EXPECT_FALSE(Shown(u"实发数不能为空"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select QLZT00 from YK_YPQLD0 where YPQLDH = '0000009701'"_sql), u"1"_s);
    EXPECT_EQ(db_->Scalar(u"select string_agg(YPQLPC || ':' || coalesce(SFSL00::float8::text, '-') || ':' ||"
                          " coalesce(JLSFSL::float8::text, '-'), ',' order by YPQLPC) from YK_YPQLMX"
                          " where YPQLDH = '0000009701'"_sql),
        u"9701:2:0,9702:1:0"_s)
        << HostErrors();
}

// A loss typed from the keyboard: Alt+A, the drug's initials and Enter (to the reason), Space drops the
// reason list, Down Down Enter picks "破损" and returns to the line, Enter goes on to the quantity, "1" and
// Alt+S at once: the line is saved with its reason and the quantity still in the cell.
TEST_F(RealKeysStore, ALossReasonIsChosenFromTheKeyboardAndTheTypedQuantitySavedByItsButtonsKey)
{
    Open(u"ACT_YF_BSDJ"_s, u"TfrmYF_YPBSDJ"_s, u"ok,no,ok,ok"_s);
    const QString before
        = db_->Scalar(u"select coalesce(max(CKDH00), '') from YF_YPCKD0 where CKLXBH = '04' and YFBMBH = 401"_sql);
    Keys({u"alt+a"_s});
    Type(u"amxl"_s); // 阿莫西林胶囊
    Keys({u"Return"_s});
    Keys({u"space"_s});
    Keys({u"Down"_s, u"Down"_s, u"Return"_s, u"Return"_s});
    Type(u"1"_s);
    Keys({u"alt+s"_s});
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(X.YPNM00 || ' ' || X.BZ0000 || ' ' || X.CKSL00::float8, ',')"
                          " from YF_YPCKD0 D join YF_YPCKMX X on X.CKDH00 = D.CKDH00"
                          " where D.CKLXBH = '04' and D.YFBMBH = 401 and D.CKDH00 > :B"_sql,
                  {{u"B"_s, before}}),
        u"1001 破损 1"_s)
        << HostErrors();
}

// The same loss with a second drug: Enter after the first quantity opens the next line at the drug's name, where
// the granules' initials, their reason (Up to "失效", the first of the list) and "2" make the second line; Alt+S
// saves both.
TEST_F(RealKeysStore, ALossTypedWithoutPausesKeepsItsSecondLine)
{
    Open(u"ACT_YF_BSDJ"_s, u"TfrmYF_YPBSDJ"_s, u"ok,no,ok,ok"_s);
    const QString before
        = db_->Scalar(u"select coalesce(max(CKDH00), '') from YF_YPCKD0 where CKLXBH = '04' and YFBMBH = 401"_sql);
    Keys({u"alt+a"_s});
    Type(u"amxl"_s); // 阿莫西林胶囊
    Keys({u"Return"_s});
    Keys({u"space"_s});
    Keys({u"Down"_s, u"Down"_s, u"Return"_s, u"Return"_s});
    Type(u"1"_s);
    Keys({u"Return"_s});
    Type(u"blgkl"_s); // 板蓝根颗粒
    Keys({u"Return"_s});
    Keys({u"space"_s});
    Keys({u"Up"_s, u"Up"_s, u"Return"_s, u"Return"_s});
    Type(u"2"_s);
    Keys({u"Return"_s, u"alt+s"_s});
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(X.YPNM00 || ' ' || X.BZ0000 || ' ' || X.CKSL00::float8, ','"
                          " order by X.YPNM00) from YF_YPCKD0 D join YF_YPCKMX X on X.CKDH00 = D.CKDH00"
                          " where D.CKLXBH = '04' and D.YFBMBH = 401 and D.CKDH00 > :B"_sql,
                  {{u"B"_s, before}}),
        u"1001 破损 1,1101 失效 2"_s)
        << HostErrors();
}

// A stock-in from the store typed through: Alt+A, the store's initials and Enter (to the type), Enter over the
// type, the receiver and the remark to the first line, where the capsules' initials and Enter choose their first
// batch; "2" and Enter over the price, the batch and the expiry open the next line, where the granules follow
// with "1"; Alt+S saves both lines.
TEST_F(RealKeysStore, AStockInTypedWithoutPausesKeepsItsSecondLine)
{
    Open(u"ACT_YF_RKDSR"_s, u"TfrmYF_YPRK"_s, u"ok,no,ok,ok"_s);
    const QString before = db_->Scalar(u"select coalesce(string_agg(RKDH00, ','), '') from YF_YPRKD0"_sql);
    Keys({u"alt+a"_s});
    Type(u"yk"_s); // 药库 501
    Keys({u"Return"_s, u"Return"_s, u"Return"_s, u"Return"_s});
    TypeDrugLine(u"amxljn"_s, u"2"_s, {u"Return"_s, u"Return"_s, u"Return"_s, u"Return"_s}); // 阿莫西林胶囊
    TypeDrugLine(u"blgkl"_s, u"1"_s, {u"Return"_s, u"alt+s"_s}); // 板蓝根颗粒
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(D.RKBMBH || ' ' || M.YPNM00 || ' ' || M.RKSL00::float8, ','"
                          " order by M.YPNM00) from YF_YPRKD0 D join YF_YPRKMX M on M.RKDH00 = D.RKDH00"
                          " where D.YFBMBH = 401 and not (D.RKDH00 = any(string_to_array(:B, ',')))"_sql,
                  {{u"B"_s, before}}),
        u"501 1001 2,501 1101 1"_s)
        << HostErrors();
}

// A department's borrowing typed through: Alt+A, the department's number and Enter, the borrower's initials and
// Enter to the first line; the capsules' initials, Enter, "2" and Enter open the next line, where the granules
// follow with "1"; Alt+S saves both lines.
TEST_F(RealKeysStore, ABorrowingTypedWithoutPausesKeepsItsSecondLine)
{
    Open(u"ACT_YF_KSJY"_s, u"TfrmYF_KSJY"_s, u"ok,no,ok,ok"_s);
    const QString before = db_->Scalar(u"select coalesce(string_agg(CKDH00, ','), '') from YF_YPCKD0"_sql);
    Keys({u"alt+a"_s});
    Type(u"201"_s); // 内科
    Keys({u"Return"_s});
    Type(u"wys"_s); // 吴医生 2001
    Keys({u"Return"_s});
    TypeDrugLine(u"amxljn"_s, u"2"_s, {u"Return"_s}); // 阿莫西林胶囊
    TypeDrugLine(u"blgkl"_s, u"1"_s, {u"Return"_s, u"alt+s"_s}); // 板蓝根颗粒
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(D.CKBMBH || ' ' || D.JYR000 || ' ' || M.YPNM00 || ' ' ||"
                          " round(M.CKSL00 * M.ZHL000 / Y.K2J000), ',' order by M.YPNM00) from YF_YPCKD0 D"
                          " join YF_YPCKMX M on M.CKDH00 = D.CKDH00 join BM_YD0000 Y on Y.YPNM00 = M.YPNM00"
                          " where D.CKLXBH = '08' and not (D.CKDH00 = any(string_to_array(:B, ',')))"_sql,
                  {{u"B"_s, before}}),
        u"201 2001 1001 2,201 2001 1101 1"_s)
        << HostErrors();
}

// A requisition typed through: Alt+N opens a new one for the first store, Alt+I the drug list, where the capsules'
// initials and Enter make the first line at its quantity; "2" and Enter, Alt+I again, the granules' initials,
// Enter, "1" and Enter make the second line; Alt+S saves both.
TEST_F(RealKeysStore, ARequisitionTypedWithoutPausesKeepsItsSecondLine)
{
    Open(u"ACT_YF_YPSL"_s, u"TfrmYF_KSQLGL"_s, u"ok,ok,ok"_s);
    const QString before = db_->Scalar(u"select coalesce(string_agg(YPQLDH, ','), '') from YK_YPQLD0"_sql);
    Keys({u"alt+n"_s});
    Keys({u"alt+i"_s});
    TypeDrugLine(u"amxljn"_s, u"2"_s, {u"Return"_s, u"alt+i"_s}); // 阿莫西林胶囊
    TypeDrugLine(u"blgkl"_s, u"1"_s, {u"Return"_s, u"alt+s"_s}); // 板蓝根颗粒
    ASSERT_TRUE(WaitShown(u"保存成功"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(M.YPNM00 || ' ' || M.QLSL00::float8, ',' order by M.YPNM00)"
                          " from YK_YPQLD0 D join YK_YPQLMX M on M.YPQLDH = D.YPQLDH"
                          " where not (D.YPQLDH = any(string_to_array(:B, ',')))"_sql,
                  {{u"B"_s, before}}),
        u"1001 2,1101 1"_s)
        << HostErrors();
}

// A ward's deposit taken back, typed through: Alt+A, the ward's number and Enter, Enter over the person to the
// first line; the capsules' initials and Enter choose their first batch, "2" and Enter over the price, the batch,
// the expiry and the remark open the next line, where the granules follow with "1"; Alt+S saves both lines.
TEST_F(RealKeysStore, ADepositTakenBackTypedWithoutPausesKeepsItsSecondLine)
{
    Open(u"ACT_YF_KSJYHS"_s, u"TfrmYF_KSJYHS"_s, u"ok,no,ok,ok"_s);
    const QString before = db_->Scalar(u"select coalesce(string_agg(JYDH00::text, ','), '') from YF_KSJY00"_sql);
    Keys({u"alt+a"_s});
    Type(u"201"_s); // 内科
    Keys({u"Return"_s, u"Return"_s});
    TypeDrugLine(
        u"amxljn"_s, u"2"_s, {u"Return"_s, u"Return"_s, u"Return"_s, u"Return"_s, u"Return"_s}); // 阿莫西林胶囊
    TypeDrugLine(u"blgkl"_s, u"1"_s, {u"Return"_s, u"alt+s"_s}); // 板蓝根颗粒
    ASSERT_TRUE(WaitShown(u"保存成功"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(D.BQBMBH || ' ' || M.YPNM00 || ' ' || M.JCSL00::float8, ','"
                          " order by M.YPNM00) from YF_KSJY00 D join YF_KSJYMX M on M.JYDH00 = D.JYDH00"
                          " where not (D.JYDH00::text = any(string_to_array(:B, ',')))"_sql,
                  {{u"B"_s, before}}),
        u"201 1001 2,201 1101 1"_s)
        << HostErrors();
}

// A price change typed through: Alt+A to the first line, the capsules' initials and Enter choose them (to the
// purchase price), Enter to the new retail price, "11.5" and Enter to the remark, Enter opens the next line, where
// the granules follow with "17"; Alt+S saves both lines.
TEST_F(RealKeysStore, APriceChangeTypedWithoutPausesKeepsItsSecondLine)
{
    Open(u"ACT_YF_TJLR"_s, u"TfrmYF_YPTJ"_s, u"ok,ok,ok"_s);
    const QString before = db_->Scalar(u"select coalesce(string_agg(YPTJPC, ','), '') from YK_YPTJ00"_sql);
    Keys({u"alt+a"_s});
    Type(u"amxljn"_s); // 阿莫西林胶囊
    Keys({u"Return"_s});
    Keys({u"Return"_s});
    Type(u"11.5"_s);
    Keys({u"Return"_s, u"Return"_s});
    Type(u"blgkl"_s); // 板蓝根颗粒
    Keys({u"Return"_s});
    Keys({u"Return"_s});
    Type(u"17"_s);
    Keys({u"Return"_s, u"alt+s"_s});
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(M.YPNM00 || ' ' || M.XLSDJ0::float8, ',' order by M.YPNM00)"
                          " from YK_YPTJ00 D join YK_YPTJMX M on M.YPTJPC = D.YPTJPC where M.YXBMBH = 0"
                          " and not (D.YPTJPC = any(string_to_array(:B, ',')))"_sql,
                  {{u"B"_s, before}}),
        u"1001 11.5,1101 17"_s)
        << HostErrors();
}

} // namespace
