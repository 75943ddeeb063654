// yf-host shown on a virtual X display and typed into with real key events at a person's speed (30 ms a
// key, xdotool), on a fresh copy of the demo database: the dispensing window as a pharmacist meets it.
// What the keys did is read from the database, the prompt log and the card stand-in's calls.

#include "RealKeys.h"

namespace {

TEST_F(RealKeys, F2StraightAfterTheDispensingWindowOpensReadsTheCard)
{
    Open(u"ACT_YF_MZCFFY"_s, u"TfrmYF_MZCFFY"_s, u"ok"_s);
    Keys({u"F2"_s});
    EXPECT_TRUE(WaitFor([&] { return CardRead(); }, 15000)) << "F2 read no card; " << HostErrors();
    EXPECT_FALSE(Shown(u"卡参数设置错误"_s)) << HostErrors();
}

// The preparer's pinyin initials typed at typing speed, Enter, F3: the prescription records that preparer
// (周物资 1031, the one row "zwz" finds; "z" alone finds others first).
TEST_F(RealKeys, APreparerTypedFastThenF3IsThePrescriptionsPreparer)
{
    Open(u"ACT_YF_MZCFFY"_s, u"TfrmYF_MZCFFY"_s, u"ok,ok,ok,ok,ok,ok"_s);
    ReadTheCard();
    NoteDispensed();
    // F3 without a preparer puts the focus in the preparer's edit.
    Keys({u"F3"_s});
    ASSERT_TRUE(WaitShown(u"请选择一个配药人！"_s)) << HostErrors();
    Type(u"zwz"_s);
    Keys({u"Return"_s, u"F3"_s});
    ASSERT_TRUE(WaitFor([&] { return !DispensedNow().isEmpty(); }, 30000)) << "nothing was dispensed; " << HostErrors();
    for (const QString& row : DispensedNow().split(u'\n'))
        EXPECT_EQ(row.section(u':', 1, 1), u"1031"_s) << row.toStdString() << "; " << HostErrors();
}

// With the checker typed in the window: from the preparer's edit Shift+Tab reaches the checker's, and
// Tab after the checker's choice reaches the preparer's again; each keeps what was typed into it.
TEST_F(RealKeys, TabLeavesALookupEditForTheNextOne)
{
    db_->Exec(u"insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values ('YF_CFFYSFSH', 'M', '发药是否审核') "
              "on conflict (NAME00) do update set VALUE0 = excluded.VALUE0"_sql);
    Open(u"ACT_YF_MZCFFY"_s, u"TfrmYF_MZCFFY"_s, u"ok,ok,ok,ok,ok,ok"_s);
    ReadTheCard();
    NoteDispensed();
    Keys({u"F3"_s});
    ASSERT_TRUE(WaitShown(u"请选择一个配药人！"_s)) << HostErrors();
    Keys({u"shift+Tab"_s});
    Type(u"wfh"_s); // 王复核 1003
    Keys({u"Return"_s, u"Tab"_s});
    Type(u"zwz"_s); // 周物资 1031
    Keys({u"Return"_s, u"F3"_s});
    ASSERT_TRUE(WaitFor([&] { return !DispensedNow().isEmpty(); }, 30000)) << "nothing was dispensed; " << HostErrors();
    EXPECT_FALSE(Shown(u"复核人不能为空！"_s)) << HostErrors();
    for (const QString& row : DispensedNow().split(u'\n')) {
        EXPECT_EQ(row.section(u':', 1, 1), u"1031"_s) << row.toStdString() << "; " << HostErrors();
        EXPECT_EQ(row.section(u':', 2, 2), u"1003"_s) << row.toStdString() << "; " << HostErrors();
    }
}

// The grid filter of the dispensing window is a modal dialog; its value box is a lookup over the
// prescription numbers. "1231" typed fast into it picks 0000001231, the filter keeps that row, and F3
// dispenses it.
TEST_F(RealKeys, ALookupInsideAModalDialogTakesTheKeysTypedIntoIt)
{
    db_->Exec(u"insert into XT_ZDZDDZ (ZDM000, ZDBMC0, SYXT00, SFYX00) values ('CFLSH0', 'DICT_X11_CFLSH', null, '1'); "
              "insert into BM_SRF000 (SRFID0, ZDBMC0, SRZDB0, SRBM00, SRMC00, SRPYM0, SRWBM0, GLTJ00) values "
              "(9101, 'DICT_X11_CFLSH', 'VW_YF_MZCFFY', 'CFLSH0', 'CFLSH0', 'CFLSH0', 'CFLSH0', 'BRID00 = 50001'); "
              "insert into BM_SRFMX0 (SRFID0, ZDM000, XXBT00, XXKD00, SFKJ00, XH0000) values "
              "(9101, 'CFLSH0', '处方号', 120, '是', 1); "
              // The window's default filter: one row on the prescription number, its value to be chosen.
              "insert into XT_GLMB00 (MBID00, MBMC00, MBLB00, MKDLL0, CTNAME, GDNAME, BMBH00) values "
              "(9101, '默认查询条件', 0, 'libDLL_YF_QPNV.so', 'frmYF_MZCFFY', 'dbgMZCF', 401), "
              "(9102, '默认查询条件', 0, 'libDLL_YF_QPNV.so', 'TfrmYF_MZCFFY', 'dbgMZCF', 401); "
              "insert into XT_GLMBMX (MXID00, MBID00, MXXH00, MXZDID, MXZDMC, YXF000, ZDZ000, GXF000) values "
              "(9101, 9101, 1, 'CFLSH0', '处方号', '等于', null, '并且'), "
              "(9102, 9102, 1, 'CFLSH0', '处方号', '等于', null, '并且')"_sql);
    // The card is read and the filter opened as a click would; the dialog stays open for the keys.
    const QString script
        = run_.Write(u"open-filter.txt"_s, u"key dbgMZCF F2\nwait 1000\nclick btnFilter\nwait 60000\n"_s);
    extraArgs_ = {u"--script"_s, script};
    // The preparer's warning; yes to dispensing a prescription already prepared; the success.
    Open(u"ACT_YF_MZCFFY"_s, u"TfrmYF_MZCFFY"_s, u"ok,yes,ok,ok,ok"_s);
    NoteDispensed();
    const QString pid = QString::number(host_->processId());
    QString dialog;
    ASSERT_TRUE(WaitFor(
        [&] {
            const QStringList shown = Xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, pid}).split(u'\n');
            dialog = shown.size() > 1 ? shown.last() : QString();
            return !dialog.isEmpty();
        },
        30000))
        << "the filter dialog did not open; " << HostErrors();
    Xdo({u"windowfocus"_s, u"--sync"_s, dialog});
    // The value box of the first row, then Space opens its list.
    Xdo({u"mousemove"_s, u"--window"_s, dialog, u"404"_s, u"79"_s, u"click"_s, u"1"_s});
    Keys({u"space"_s});
    Type(u"1231"_s);
    Keys({u"Return"_s});
    // 确定
    Xdo({u"mousemove"_s, u"--window"_s, dialog, u"437"_s, u"335"_s, u"click"_s, u"1"_s});
    ASSERT_TRUE(WaitFor(
        [&] {
            return Xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, pid}).split(u'\n').size() == 1;
        },
        10000))
        << "the filter dialog is still open";
    Xdo({u"windowfocus"_s, u"--sync"_s, window_});
    Keys({u"F3"_s});
    ASSERT_TRUE(WaitShown(u"请选择一个配药人！"_s)) << HostErrors();
    Type(u"zwz"_s);
    Keys({u"Return"_s, u"F3"_s});
    ASSERT_TRUE(WaitFor([&] { return !DispensedNow().isEmpty(); }, 30000)) << "nothing was dispensed; " << HostErrors();
    EXPECT_EQ(DispensedNow(), u"0000001231:1031:"_s) << HostErrors();
}

// A stock-out document typed as a store keeper does, without a pause: Alt+A opens the new document before
// the keys behind it arrive, the receiver's number and the drug's pinyin initials land in the lookups their
// first keys open, the quantity follows the drug, Alt+S saves.
TEST_F(RealKeys, AStockOutTypedWithoutPausesKeepsItsReceiverDrugAndQuantity)
{
    const QString before = db_->Scalar(u"select coalesce(max(CKDH00), '') from YF_YPCKD0 where YFBMBH = 401"_sql);
    Open(u"ACT_YF_CKDSR"_s, u"TfrmYF_YPCKD"_s, u"ok,ok,ok"_s);
    Keys({u"alt+a"_s, u"Return"_s});
    Type(u"201"_s); // 内科
    // The receiver chosen, on through the remark and the collector to the drug.
    Keys({u"Return"_s, u"Return"_s, u"Return"_s, u"Return"_s, u"Return"_s});
    Type(u"amxljn"_s); // 阿莫西林胶囊
    Keys({u"Return"_s});
    Type(u"2"_s);
    Keys({u"Return"_s, u"alt+s"_s});
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select D.CKBMBH || ' ' || M.YPNM00 || ' ' || round(M.CKSL00 * M.ZHL000 / 24)"
                          " from YF_YPCKD0 D join YF_YPCKMX M on M.CKDH00 = D.CKDH00"
                          " where D.YFBMBH = 401 and D.CKDH00 > :BEFORE"_sql,
                  {{u"BEFORE"_s, before}}),
        u"201 1001 2"_s)
        << HostErrors();
}

// The same stock-out with a second drug: Enter after the first quantity opens the next line at the drug's
// name, where the granules' initials, Enter, "1" and Enter make the second line; Alt+S saves both.
TEST_F(RealKeys, AStockOutTypedWithoutPausesKeepsItsSecondLine)
{
    const QString before = db_->Scalar(u"select coalesce(max(CKDH00), '') from YF_YPCKD0 where YFBMBH = 401"_sql);
    Open(u"ACT_YF_CKDSR"_s, u"TfrmYF_YPCKD"_s, u"ok,ok,ok"_s);
    Keys({u"alt+a"_s, u"Return"_s});
    Type(u"201"_s); // 内科
    Keys({u"Return"_s, u"Return"_s, u"Return"_s, u"Return"_s, u"Return"_s});
    Type(u"amxljn"_s); // 阿莫西林胶囊
    Keys({u"Return"_s});
    Type(u"2"_s);
    Keys({u"Return"_s});
    Type(u"blgkl"_s); // 板蓝根颗粒
    Keys({u"Return"_s});
    Type(u"1"_s);
    Keys({u"Return"_s, u"alt+s"_s});
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(M.YPNM00 || ' ' || round(M.CKSL00 * M.ZHL000 / D.K2J000), ','"
                          " order by M.YPCKPC) from YF_YPCKD0 H join YF_YPCKMX M on M.CKDH00 = H.CKDH00"
                          " join BM_YD0000 D on D.YPNM00 = M.YPNM00"
                          " where H.YFBMBH = 401 and H.CKDH00 > :BEFORE"_sql,
                  {{u"BEFORE"_s, before}}),
        u"1001 2,1101 1"_s)
        << HostErrors();
}

// The inpatient pharmacist types a stay's number straight after Alt+1 and presses Enter and F3 without a
// pause: 黄四's billed prescription is dispensed.
TEST_F(RealKeys, AnInpatientNumberTypedAfterAlt1ThenF3Dispenses)
{
    db_->Exec(u"update YF_ZYCF00 set CFZT00 = '1' where CFLSH0 = '0000006301'"_sql);
    db_->Exec(u"insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values ('XT_ZYXTSFSYZLK', '0', '住院号可输入')"_sql);
    Open(u"ACT_YF_ZYCFFY"_s, u"TfrmYF_ZYCFFY"_s, u"ok,ok,ok"_s, u"1011"_s, u"402"_s);
    Keys({u"alt+1"_s});
    Type(u"ZY000002"_s);
    Keys({u"Return"_s, u"F3"_s});
    ASSERT_TRUE(WaitShown(u"发药成功!"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select CFZT00 from YF_ZYCF00 where CFLSH0 = '0000006301'"_sql), u"2"_s) << HostErrors();
}

// A scanner types a unit-dose sheet's number and Enter far faster than a person: the sheet waiting for
// preparation is prepared (a pharmacy of kind "2" takes the persons from its combos and asks nothing).
TEST_F(RealKeys, ASheetNumberScannedIntoThePreparationWindowPreparesTheSheet)
{
    db_->Exec(u"update BM_BMBM00 set BMXZ00 = '2' where BMBH00 = 402"_sql);
    Open(u"ACT_YF_BYDPY"_s, u"TfrmYF_BYDPY"_s, u"ok,ok"_s, u"1011"_s, u"402"_s);
    Xdo({u"type"_s, u"--delay"_s, u"5"_s, u"88010001"_s});
    Keys({u"Return"_s});
    EXPECT_TRUE(WaitFor(
        [&] { return db_->Scalar(u"select DJZT00 from YF_YPCKD0 where CKDH00 = '88010001'"_sql) == u"1"_s; }, 20000))
        << HostErrors();
}

// A return to the store typed without a pause: Alt+A opens the new line, the granules' pinyin initials land in
// the drug lookup, a letter opens the store batch list, the quantity follows, Alt+S saves one line.
TEST_F(RealKeys, AStoreReturnTypedWithoutPausesKeepsItsDrugBatchAndQuantity)
{
    const QString before
        = db_->Scalar(u"select coalesce(string_agg(RKDH00, ','), '') from YK_YPRKD0 where RKLXBH = '06'"_sql);
    Open(u"ACT_YF_THDSR"_s, u"TfrmYF_YPTKCK"_s, u"ok,ok,ok"_s);
    Keys({u"alt+a"_s});
    Type(u"blgkl"_s); // 板蓝根颗粒
    Keys({u"Return"_s});
    Type(u"b"_s);
    Keys({u"Return"_s});
    Type(u"2"_s);
    Keys({u"Return"_s, u"alt+s"_s});
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select D.GHDWNM || ' ' || M.YPNM00 || ' ' || M.SCPH00 || ' ' || M.RKSL00"
                          " from YK_YPRKD0 D join YK_YPRKMX M on M.RKDH00 = D.RKDH00"
                          " where D.RKLXBH = '06' and not (D.RKDH00 = any(string_to_array(:BEFORE, ',')))"_sql,
                  {{u"BEFORE"_s, before}}),
        u"401 1101 B2401 2"_s)
        << HostErrors();
}

// The same return with a second drug: Enter goes from the priced quantity over the metered quantity, the
// expiry and the maker to a new line, where the capsules' initials, "a" for their store batch, "1" and Enter
// make the second line; Alt+S saves both.
TEST_F(RealKeys, AStoreReturnTypedWithoutPausesKeepsItsSecondLine)
{
    const QString before
        = db_->Scalar(u"select coalesce(string_agg(RKDH00, ','), '') from YK_YPRKD0 where RKLXBH = '06'"_sql);
    Open(u"ACT_YF_THDSR"_s, u"TfrmYF_YPTKCK"_s, u"ok,ok,ok"_s);
    Keys({u"alt+a"_s});
    Type(u"blgkl"_s); // 板蓝根颗粒
    Keys({u"Return"_s});
    Type(u"b"_s);
    Keys({u"Return"_s});
    Type(u"2"_s);
    Keys({u"Return"_s, u"Return"_s, u"Return"_s, u"Return"_s});
    Type(u"amxljn"_s); // 阿莫西林胶囊
    Keys({u"Return"_s});
    Type(u"a"_s);
    Keys({u"Return"_s});
    Type(u"1"_s);
    Keys({u"Return"_s, u"alt+s"_s});
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(M.YPNM00 || ' ' || M.SCPH00 || ' ' || M.RKSL00, ',' order by M.YPNM00)"
                          " from YK_YPRKD0 D join YK_YPRKMX M on M.RKDH00 = D.RKDH00"
                          " where D.RKLXBH = '06' and not (D.RKDH00 = any(string_to_array(:BEFORE, ',')))"_sql,
                  {{u"BEFORE"_s, before}}),
        u"1001 A2401 1,1101 B2401 2"_s)
        << HostErrors();
}

// A stock-in's header walked with Enter: the store's initials, then Enter over the type, the receiving person (preset
// with the pharmacist himself) and the remark to the first line. The Enter that leaves the type comes up in the
// person's lookup, which opens no list for it, and Enter over the pharmacist's name keeps him: the stock-in records
// 张药师 (1001) as its receiver.
TEST_F(RealKeys, EnterOverAStockInsPresetReceiverKeepsThePharmacist)
{
    Open(u"ACT_YF_RKDSR"_s, u"TfrmYF_YPRK"_s, u"ok,no,ok,ok"_s);
    const QString before = db_->Scalar(u"select coalesce(string_agg(RKDH00, ','), '') from YF_YPRKD0"_sql);
    Keys({u"alt+a"_s});
    Type(u"yk"_s); // 药库 501
    Keys({u"Return"_s, u"Return"_s, u"Return"_s, u"Return"_s});
    TypeDrugLine(u"amxljn"_s, u"2"_s, {u"Return"_s, u"alt+s"_s}); // 阿莫西林胶囊
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    EXPECT_EQ(db_->Scalar(u"select string_agg(D.RKBMBH || ' ' || coalesce(D.LYR000::text, '-') || ' ' || M.YPNM00 ||"
                          " ' ' || M.RKSL00::float8, ',') from YF_YPRKD0 D join YF_YPRKMX M on M.RKDH00 = D.RKDH00"
                          " where D.YFBMBH = 401 and not (D.RKDH00 = any(string_to_array(:B, ',')))"_sql,
                  {{u"B"_s, before}}),
        u"501 1001 1001 2"_s)
        << HostErrors();
}

// An entered borrowing of 外科 modified: its number and Enter load it, Alt+E, Alt+1 and Enter reach the department,
// Enter over "外科" keeps it and goes on to the borrower, whose initials and Enter lead to the lines; Alt+S saves the
// slip still for 外科 (202), now borrowed by 吴医生 (2001).
TEST_F(RealKeys, EnterOverALoadedBorrowingsDepartmentKeepsIt)
{
    db_->Exec(u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, JYSFYK, JYSFGH,"
              " JYR000) values ('9900000674', 401, 202, '08', 1001, '0', to_char(sysdate(), 'YYYYMMDD'), '08:00:00',"
              " '0', 'N', 2002);"
              "insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00,"
              " YKRKPC, SCPH00, YPSXRQ, CXBZ00, JYSYSL) values (96741, '9900000674', 1001, '阿莫西林胶囊',"
              " '0.25g*24粒', '盒', 24, 2, 10.00, 12.00, 1, 'A2401', '20270228', 'Z', 2)"_sql);
    Open(u"ACT_YF_KSJY"_s, u"TfrmYF_KSJY"_s, u"ok,no,ok,ok"_s);
    Keys({u"alt+1"_s});
    Type(u"9900000674"_s);
    Keys({u"Return"_s, u"alt+e"_s, u"alt+1"_s, u"Return"_s, u"Return"_s});
    Type(u"wys"_s); // 吴医生 2001
    Keys({u"Return"_s, u"alt+s"_s});
    ASSERT_TRUE(WaitShown(u"保存成功!"_s)) << HostErrors();
    EXPECT_EQ(
        db_->Scalar(u"select D.CKBMBH || ' ' || D.JYR000 || ' ' || string_agg(M.YPNM00 || ' ' || M.CKSL00::float8,"
                    " ',') from YF_YPCKD0 D join YF_YPCKMX M on M.CKDH00 = D.CKDH00"
                    " where D.CKDH00 = '9900000674' group by D.CKBMBH, D.JYR000"_sql),
        u"202 2001 1001 2"_s)
        << HostErrors();
}

} // namespace
