/*
 * Builds a small pharmacy with known stock and opens the stock count window on it. SetUp empties
 * what an earlier test left, enters the department, drugs and batches with zero stock, signs in,
 * and moves the opening stock in by the stock helpers. A test then writes sheets with Sheet and
 * counted quantities with Count, calls Open to load them, and picks one in the tree with Select.
 * Head, Business, Stock and Shown read back what the window's actions did. Sheets have to be
 * written before Open if the tree is to show them from the start.
 */
#pragma once
// A pharmacist (1001 张药师) of a pharmacy of its own, 盘点药房 (9501), on a copy of the demo database: three
// drugs of the class A01 in boxes of 10 tablets (2 blisters of 5): 9501 in two batches P1 (30, expires
// first) and P2 (20), 9502 in one batch (40), 9503 without stock. Every test starts from that stock, no
// sheets and business running; builders of sheets and counts, and readers of what was written.

#include "DbSuite.h"
#include "RecordingHost.h"
#include "SessionSignIn.h"
#include "StockFixture.h"
#include "TreeView.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYK_YPPDGL.h"
#include "uBaseDLLForm.h"
#include "uDLLDM.h"
#include "uModuleGlobals.h"

#include <QCoreApplication>
#include <QDate>

using namespace Qt::StringLiterals;

class StockCountSuite : public DbSuite
{
protected:
    // The SQL texts below spell out 9501 themselves, so changing this constant alone would split
    // the suite over two pharmacies.
    static constexpr int kPharmacy = 9501;

    void SetUp() override
    {
        DbSuite::SetUp();
        CurOperatorNo = 1001;
        CurOperatorCode = u"YF01"_s;
        CurOperatorName = u"张药师"_s;
        CurDeptNo = kPharmacy;
        CurDeptName = u"盘点药房"_s;
        PharmacyDeptNo = kPharmacy;
        CurDeptKind = u"2"_s;
        CurSystemCode = u"2"_s;
        HostContext = host.Context();
        // Built on the suite's connection before the forms, and deleted after them in TearDown.
        DLLDM = new TDLLDM(connection);
        FrmYF_Pub_Components = CreateForm<TFrmYF_Pub_Components>();
        // The stock of the previous test goes through the stock routine; the rows go with nothing in them.
        SetPharmacyStockOfEveryDrug(*testDb, 9501, 0);
        testDb->Exec(u"delete from YF_PCKCMX where YFBMBH = 9501; delete from YF_YPKCXX where YFBMBH = 9501"_sql);
        // Sheet lines are deleted before the heads they are found through. The department is reset
        // to FYBZ00 '0' even if it exists, as a test may have stopped its business, while existing
        // drugs are left alone. Stock rows start at 0 because the quantities come in by the moves
        // below.
        testDb->Exec(
            u"delete from YF_YPPDMX_TEMP where YPPDPC in (select YPPDPC from YF_YPPD00 where YFBMBH = 9501);"
            "delete from YF_YPPDMX where YPPDPC in (select YPPDPC from YF_YPPD00 where YFBMBH = 9501);"
            "delete from YF_PDKCMX where YFBMBH = 9501;"
            "delete from YF_YPPD00 where YFBMBH = 9501;"
            "delete from YF_YPRKD0 where YFBMBH = 9501;"
            "insert into BM_BMBM00 (BMBH00, BMMC00, BH0000, YYID00, BMXZ00, FLAG00, CZBZ00, FYBZ00, SFYX00, PYSM00,"
            " PXXH00) values (9501, '盘点药房', '9501', 1, '2', '1', 1, '0', '1', 'PDYF', 95)"
            " on conflict (BMBH00) do update set FYBZ00 = '0';"
            // The counting pharmacists act for it.
            "insert into XT_YHBMQX (YGBH00, BMBH00) values (1001, 9501), (1002, 9501) on conflict do nothing;"
            "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, YLBH00, KCDW00, K2J000, ZJJLDW, ZJJL2J,"
            " K2ZJJL, JLDW00, LSJ000, GJJ000, PFJ000, QYRQ00) values"
            " (9501, 'PD01', '盘点甲片', '10片', '0', 'A01', '盒', 10, '板', 5, 2, '片', 12, 10, 11, '20200101'),"
            " (9502, 'PD02', '盘点乙片', '10片', '0', 'A01', '盒', 10, '板', 5, 2, '片', 6, 5, 5.5, '20200101'),"
            " (9503, 'PD03', '盘点丙片', '10片', '0', 'A01', '盒', 10, '板', 5, 2, '片', 3, 2, 2.5, '20200101')"
            " on conflict (YPNM00) do nothing;"
            "insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL, QWM000, PDXH00) values"
            " (9501, 9501, 0, 'A-1', 1), (9501, 9502, 0, 'A-2', 2), (9501, 9503, 0, 'A-3', 3);"
            "insert into YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL)"
            " values (9501, 9501, 9501, 'P1', '20270101', 12, 10, 11, 0, 0),"
            " (9502, 9501, 9501, 'P2', '20280101', 12, 10, 11, 0, 0),"
            " (9503, 9501, 9502, 'Q1', '20270601', 6, 5, 5.5, 0, 0),"
            " (9504, 9501, 9503, 'R1', '20270601', 3, 2, 2.5, 0, 0)"_sql);
        // Signed in on the suite's connection for the counting pharmacy too.
        SignInEveryone(*testDb, *connection);
        // Quantities are in tablets, ten to a box, and the last argument is the batch key KCLSH0.
        // 9501 gets 30 + 20 = 50 tablets, or five boxes. Batch 9503 belongs to drug 9502; drug
        // 9503 has batch 9504, which stays at 0.
        MovePharmacyStock(*testDb, 9501, 9501, 30, 9501);
        MovePharmacyStock(*testDb, 9501, 9501, 20, 9502);
        MovePharmacyStock(*testDb, 9501, 9502, 40, 9503);
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp, the window first, since it was created last.
        delete form;
        form = nullptr;
        delete FrmYF_Pub_Components;
        FrmYF_Pub_Components = nullptr;
        delete DLLDM;
        DLLDM = nullptr;
        HostContext = nullptr;
        DbSuite::TearDown();
    }

    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        // Takes the context again so that the globals carry the new value.
        HostContext = host.Context();
    }
    // Same form as the dates stored in the sheets, so it can serve as the default date of Sheet.
    static QString Today() { return QDate::currentDate().toString(u"yyyyMMdd"_s); }

    // A sheet of the pharmacy by drug with the lines of 9501 and 9502 in each counter's sub-sheet (the
    // pharmacy on sub-sheet 1's only).
    void Sheet(const QString& no, const QString& state, int counters, const QString& suspends = u"N"_s,
        const QString& date = Today(), const QString& confirmed = u"N"_s)
    {
        testDb->Exec(u"insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, LBBH00, YLBH00, JXBH00, PDLB00, PDRQ00, PDSJ00,"
                     " PDFS00, PDRS00, PDZT00, SFQR00, SFTZYW, SFQCJZ) values (:N, 9501, 1001, '0', '0', '0', '0', :D,"
                     " '08:00:00', '1', :R, :S, :Q, :T, '0')"_sql,
            {{u"N"_s, no}, {u"D"_s, date}, {u"R"_s, counters}, {u"S"_s, state}, {u"Q"_s, confirmed},
                {u"T"_s, suspends}});
        // The cross join repeats both drugs for each counter: two counters give four lines, 9501
        // and 9502 on sub-sheets 1 and 2. The lines carry no counted quantity until Count writes
        // one.
        testDb->Exec(u"insert into YF_YPPDMX_TEMP (LSH000, YPPDPC, PDZDH0, YFBMBH, YPNM00, YPBM00, YPMC00, YPGG00,"
                     " PDDW00, ZHL000, JLPDDW, JLZHL0, PDXH00, CFWZMC, SCPH00, PDDJ00, GJJ000, PFJ000)"
                     " select nextval('SQ_YF_YPPDMX_TEMP_LSH000'), :N, k, case when k = 1 then 9501 end, d.YPNM00,"
                     " d.YPBM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, d.ZJJLDW, d.ZJJL2J, d.YPNM00 - 9500, ' ', ' ',"
                     " d.LSJ000, d.GJJ000, d.PFJ000 from BM_YD0000 d cross join generate_series(1, :R) k"
                     " where d.YPNM00 in (9501, 9502) order by k, d.YPNM00"_sql,
            {{u"N"_s, no}, {u"R"_s, counters}});
    }
    // A count of a drug on a sub-sheet: whole boxes and blisters.
    void Count(const QString& no, int subSheet, int drug, const QVariant& boxes, const QVariant& blisters = {})
    {
        // An empty value is stored as null, which keeps "not counted" apart from a count of 0.
        // Three boxes and one blister stand for 3 * 10 + 1 * 5 = 35 tablets. A sub-sheet or drug
        // that Sheet did not write matches no row.
        testDb->Exec(u"update YF_YPPDMX_TEMP set SJSL00 = cast(nullif(cast(:W as text), '') as numeric),"
                     " JLSJSL = cast(nullif(cast(:R as text), '') as numeric) where YPPDPC = :N and PDZDH0 = :S"
                     " and YPNM00 = :D"_sql,
            {{u"N"_s, no}, {u"S"_s, subSheet}, {u"D"_s, drug}, {u"W"_s, boxes}, {u"R"_s, blisters}});
    }
    QString Head(const QString& no, const Sql& expr) const
    {
        // The expression is pasted into the statement, so it can be a column or several joined
        // together.
        return testDb->Scalar(u"select "_sql + expr + u" from YF_YPPD00 where YPPDPC = :N"_sql, {{u"N"_s, no}});
    }
    QString Business() const { return testDb->Scalar(u"select FYBZ00 from BM_BMBM00 where BMBH00 = 9501"_sql); }
    void SetBusiness(const QString& flag) const
    {
        // Lets a test start from another state than the '0' that SetUp writes.
        testDb->Exec(u"update BM_BMBM00 set FYBZ00 = :F where BMBH00 = 9501"_sql, {{u"F"_s, flag}});
    }
    double Stock(int drug) const
    {
        // Reads the drug's own row in tablets, not the rows of its batches.
        return testDb->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 9501 and YPNM00 = :D"_sql, {{u"D"_s, drug}})
            .toDouble();
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    void Open()
    {
        // Replaces a window opened earlier, so a test can open again to load afresh; tree nodes
        // taken from the old window are then gone.
        delete form;
        form = CreateForm<TfrmYK_YPPDGL>();
        form->show();
        QCoreApplication::processEvents();
    }
    TTreeNode* Node(const QString& text) const
    {
        // Matches the whole caption, not a part of it.
        return form->cxTVYPPDD->FindNode([&](TTreeNode* n) { return n->Text() == text; });
    }
    // Clicks the sheet's node (level 1).
    void Select(const QString& no)
    {
        TTreeNode* node = form->cxTVYPPDD->FindNode([&](TTreeNode* n) {
            const TPDDInfo* info = n->DataAs<TPDDInfo>();
            // Nodes may come without data, hence the null check, and the level singles out the
            // sheet's own node from others with its number.
            return info && info->SheetNo == no && info->Level == 1;
        });
        // A fatal failure returns from this helper alone; the calling test goes on.
        ASSERT_NE(node, nullptr) << no.toStdString();
        // Calls the click handler directly, without a mouse event.
        form->cxTVYPPDDClick(node);
    }

    RecordingHost host;
    TfrmYK_YPPDGL* form = nullptr;
};
