// Store documents on the printer canvas: layouts, padding, totals, signatures, the template and report
// roads, page breaks, an aborted job, and a PDF a person can read.

#include "StoreDocFixture.h"
#include "Unit_TplReport.h"

#include <QDir>
#include <QPdfWriter>
#include <QProcess>

namespace {

// A row of empty cells, in which a test fills the one that should show something.
QStringList Blanks(int count)
{
    return QStringList(count, QString());
}

} // namespace

class StoreDocumentTest : public StoreDocSuite
{
};

TEST_F(StoreDocumentTest, RequisitionRetailAndFullLayouts)
{
    Staff();
    // Quantities 1, 2 and 3 make 6 packs: 6 x 12.5 = 75.00 retail, 6 x 10 = 60.00 purchase, and
    // 15.00 between them. These are the totals expected below.
    Requisition(u"QL01"_s, 3);
    struct Case
    {
        // Value of Setting_YF_SFXSGJJ: "N" gives eight columns with retail prices, "Y" eleven,
        // with purchase price, purchase amount and price difference added.
        QString setting;
        QStringList headings;
        QList<int> widths;
        QStringList firstRow;
        QStringList totals;
    } cases[] = {
        {u"N"_s,
            {u"     品    名"_s, u"  规  格"_s, u"单位"_s, u" 请领数"_s, u" 实发数"_s, u"零 售 价"_s, u" 零售金额"_s,
                u"  备   注"_s},
            {15, 10, 5, 7, 7, 8, 9, 10},
            {u"阿莫西林胶囊"_s, u"0.25g*24粒"_s, u"盒"_s, u"  1.00"_s, u"  1.00"_s, u"   12.50"_s, u"    12.50"_s, {}},
            {u"合 计"_s, {}, {}, {}, {}, {}, u"    75.00"_s, {}}},
        {u"Y"_s,
            {u"     品    名"_s, u"  规  格"_s, u"单位"_s, u" 请领数"_s, u" 实发数"_s, u" 购进价"_s, u"  金  额"_s,
                u"零 售 价"_s, u" 零售金额"_s, u" 进销差价"_s, u"  备   注"_s},
            {12, 7, 3, 5, 5, 6, 7, 6, 7, 7, 7},
            {u"阿莫西林胶囊"_s, u"0.25g*24粒"_s, u"盒"_s, u"  1.00"_s, u"  1.00"_s, u"   10.00"_s, u"    10.00"_s,
                u"   12.50"_s, u"    12.50"_s, u"     2.50"_s, {}},
            {u"合 计"_s, {}, {}, {}, {}, {}, u"    60.00"_s, {}, u"    75.00"_s, u"    15.00"_s, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        // Row indexes below count from the title, so each case needs an empty recording.
        FreshCanvas();
        Setting_YF_SFXSGJJ = c.setting;
        PrintRequisitionSlip(u"QL01"_s, false);
        const QList<TCanvasRow> rows = canvas->Rows();
        // Title, sub-heading, column headings, ten detail or padding rows, total, a spacing row
        // and the signatures: 3 + 10 + 3.
        ASSERT_EQ(16, rows.size());
        EXPECT_EQ(QStringList {PadLeft(50, u"示范医院药库药品领用单"_s)}, rows[0].texts);
        EXPECT_EQ(14, rows[0].font.Size);
        // The date is the requisition's QRRQ00, 4 March; its other date is a day earlier, so a
        // mix-up would show.
        EXPECT_EQ((QStringList {u"  日期:2026-03-04"_s, u"领用部门:门诊药房"_s, u"№QL01"_s}), rows[1].texts);
        EXPECT_EQ(Widths({30, 30, 12}), rows[1].widths);
        EXPECT_EQ(c.headings, rows[2].texts);
        EXPECT_EQ(Widths(c.widths), rows[2].widths);
        EXPECT_EQ(c.firstRow, rows[3].texts);
        // The third line, with quantity 3, is at index 5 because three heading rows come before
        // the details.
        EXPECT_EQ(u"  3.00"_s, rows[5].texts[3]);
        // Three lines, then seven "   ---" rows up to the minimum of ten.
        for (int i = 6; i < 13; ++i) {
            // A padding row is empty but for the dashes in the requested quantity, and has as many
            // cells as the layout has columns.
            QStringList pad = Blanks(int(c.widths.size()));
            pad[3] = u"   ---"_s;
            EXPECT_EQ(pad, rows[i].texts) << i;
        }
        EXPECT_EQ(c.totals, rows[13].texts);
        // The frame runs from the column headings to the total row; the spacing row after it has
        // no frame and no width.
        for (int i = 2; i <= 13; ++i)
            EXPECT_TRUE(rows[i].framed) << i;
        EXPECT_EQ(QList<int> {0}, rows[14].widths);
        EXPECT_FALSE(rows[14].framed);
        // The signature row carries the day of printing, 5 March, and not the date of the
        // document.
        EXPECT_EQ(
            (QStringList {u"  药品会计:"_s, u"仓管员:"_s, u"经领:刘领药"_s, u"打印日期:2026-03-05"_s}), rows[15].texts);
        EXPECT_EQ(11, rows[15].font.Size);
        EXPECT_TRUE(canvas->Ended());
    }
    FreshCanvas();
    // The second argument marks a reprint, which adds (补打) to the title.
    PrintRequisitionSlip(u"QL01"_s, true);
    EXPECT_EQ(QStringList {PadLeft(50, u"示范医院药库药品领用单(补打)"_s)}, canvas->Rows()[0].texts);
}

TEST_F(StoreDocumentTest, MinimumRowsBySettingOrAlwaysTen)
{
    Staff();
    Requisition(u"QL01"_s, 2);
    StockOut(u"CK01"_s, 12);
    StockOut(u"CK02"_s, 2);
    // A value other than ten tells the two rules apart: the requisition follows the setting and
    // pads 2 lines to 3, while the stock-out and the loss report still pad 2 lines to 10.
    Setting_YK_RCKTJDDYHS = 3;
    struct Case
    {
        std::function<void()> print;
        // Details are the document's lines, padding the rows added after them. Twelve lines are
        // above the minimum, so nothing is added.
        int details, padding;
    } cases[] = {
        {[] { PrintRequisitionSlip(u"QL01"_s, false); }, 2, 1},
        {[] { PrintStockOutSlip(u"CK01"_s, false); }, 12, 0},
        {[] { PrintStockOutSlip(u"CK02"_s, false); }, 2, 8},
        {[] { PrintLossReport(u"CK02"_s, false); }, 2, 8},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        FreshCanvas();
        c.print();
        const QList<TCanvasRow> rows = canvas->Rows();
        // Three rows stand before the details and three after: 9 rows for the requisition, 18 for
        // CK01 and 16 for each print of CK02.
        ASSERT_EQ(3 + c.details + c.padding + 3, rows.size());
        int padding = 0;
        // Padding is known by the dashes in the fourth cell; the blanks before them differ between
        // layouts, so just the end is compared. The size check passes over rows with fewer cells,
        // such as the title.
        for (const TCanvasRow& row : rows)
            padding += row.texts.size() > 3 && row.texts[3].endsWith(u"---"_s);
        EXPECT_EQ(c.padding, padding);
        // The total has to follow directly on the last detail or padding row.
        EXPECT_EQ(u"合 计"_s, rows[3 + c.details + c.padding].texts[0]);
    }
}

TEST_F(StoreDocumentTest, StockOutAndLossReportRows)
{
    // Two lines with quantities 1 and 2, each pack at 3 purchase and 3.8 retail.
    StockOut(u"CK01"_s, 2);
    OralSlipPrintStyle = u"1"_s;
    PrintStockOutSlip(u"CK01"_s, true);
    QList<TCanvasRow> rows = canvas->Rows();
    EXPECT_EQ(QStringList {PadLeft(50, u"示范医院门诊药房出库单(补打)"_s)}, rows[0].texts);
    EXPECT_EQ((QStringList {u"  日期:2026-03-04"_s, u"领用部门:儿科"_s, u"№CK01"_s}), rows[1].texts);
    // Index 4 is the second line: 2 x 3.8 = 7.60. The remark in the database is not shown on this
    // slip; the last cell stays empty.
    EXPECT_EQ((QStringList {u"维生素C"_s, u"0.1g*100"_s, u"瓶"_s, u"       2"_s, u"     3.8"_s, u"    7.60"_s, {}}),
        rows[4].texts);
    // 3 packs x 3.8 = 11.40.
    EXPECT_EQ((QStringList {u"合 计"_s, {}, {}, {}, {}, u"   11.40"_s, {}}), rows[13].texts);
    EXPECT_EQ((QStringList {u"主任:"_s, u"院领导:"_s, u"经办人:"_s, u"科室负责人:"_s, u"打印日期:2026-03-05"_s}),
        rows[15].texts);

    FreshCanvas();
    Setting_YF_SFXSGJJ = u"Y"_s;
    // The loss report reads the same kind of document, so the stock-out written above serves for
    // it too.
    PrintLossReport(u"CK01"_s, false);
    rows = canvas->Rows();
    EXPECT_EQ(QStringList {PadLeft(50, u"示范医院药品报损单"_s)}, rows[0].texts);
    EXPECT_EQ((QStringList {u"  日期:2026-03-04"_s, u"报损部门:门诊药房"_s, u"№CK01"_s}), rows[1].texts);
    // The first line: 1 x 3 = 3.00 purchase, 1 x 3.8 = 3.80 retail, 0.80 between them. The remark
    // is printed here, without the blanks it is stored with.
    EXPECT_EQ((QStringList {u"维生素C"_s, u"0.1g*100"_s, u"瓶"_s, u"     1"_s, u"     3"_s, u"     3.00"_s, u"   3.8"_s,
                  u"     3.80"_s, u"    0.80"_s, u"破损"_s, {}}),
        rows[3].texts);
    EXPECT_EQ(Widths({11, 6, 3, 5, 7, 7, 6, 7, 6, 7, 7}), rows[2].widths);
    // This layout has two blanks before the dashes, where the requisition has three.
    QStringList pad = Blanks(11);
    pad[3] = u"  ---"_s;
    EXPECT_EQ(pad, rows[5].texts);
    // Both lines together: 3 x 3 = 9.00, 3 x 3.8 = 11.40 and a difference of 2.40.
    EXPECT_EQ((QStringList {u"合 计"_s, {}, {}, {}, {}, u"     9.00"_s, {}, u"    11.40"_s, u"    2.40"_s, {}, {}}),
        rows[13].texts);
}

TEST_F(StoreDocumentTest, LossReportSignatureHasSixCellsOnlyForStyleThree)
{
    StockOut(u"CK01"_s, 1, 88888);
    struct Case
    {
        // Value of OralSlipPrintStyle. "0" and "1" are both listed to show that they share the
        // four-cell row.
        QString style;
        QStringList texts;
        QList<int> widths;
    } cases[] = {
        {u"3"_s,
            {u"院领导:"_s, u"药剂科负责人:"_s, u"财务负责人:"_s, u"经办:"_s, u"药品会计:"_s, u"打印日期:2026-03-05"_s},
            {11, 14, 14, 10, 10, 16}},
        {u"0"_s, {u"院领导:"_s, u"药剂科负责人:"_s, u"经办:"_s, u"打印日期:2026-03-05"_s}, {18, 22, 14, 18}},
        {u"1"_s, {u"院领导:"_s, u"药剂科负责人:"_s, u"经办:"_s, u"打印日期:2026-03-05"_s}, {18, 22, 14, 18}},
    };
    for (const Case& c : cases) {
        FreshCanvas();
        OralSlipPrintStyle = c.style;
        PrintLossReport(u"CK01"_s, false);
        // The signatures are the last row printed, whatever comes before them.
        const TCanvasRow signature = canvas->Rows().last();
        EXPECT_EQ(c.texts, signature.texts) << c.style.toStdString();
        EXPECT_EQ(Widths(c.widths), signature.widths) << c.style.toStdString();
    }
}

TEST_F(StoreDocumentTest, ReturnToStoreSlipFromTheStoresReceipt)
{
    // The demo return 0000000003: one line of 板蓝根颗粒 received by the store 药库.
    PrintReturnToStoreSlip(u"0000000003"_s, false);
    const QList<TCanvasRow> rows = canvas->Rows();
    ASSERT_EQ(16, rows.size());
    EXPECT_EQ(QStringList {PadLeft(50, u"示范医院门诊药房退库单"_s)}, rows[0].texts);
    EXPECT_EQ(u"退库部门:药库"_s, rows[1].texts[1]);
    EXPECT_EQ(Widths({17, 10, 7, 10, 8, 10, 10}), rows[2].widths);
    // One pack at 15, so price and amount agree.
    EXPECT_EQ((QStringList {u"板蓝根颗粒"_s, u"10g*20袋"_s, u"盒"_s, u"       1"_s, u"      15"_s, u"   15.00"_s, {}}),
        rows[3].texts);
    // With the style "0" from SetUp two of the five signature cells stay empty, but they keep
    // their places in the row.
    EXPECT_EQ((QStringList {u"主任:"_s, {}, u"经办人:"_s, {}, u"打印日期:2026-03-05"_s}), rows[15].texts);
}

TEST_F(StoreDocumentTest, TemplateRoads)
{
    Staff();
    Requisition(u"QL01"_s, 2);
    StockOut(u"CK01"_s, 2, 88888);
    StockIn(u"RK01"_s, {1, 2});
    // Each kind of document has its own entry: StoreDocFlags 3 and 1 for requisition and stock-in,
    // CustomReportIds 7, 2 and 4 for return, stock-out and loss report. The ids all differ, so a
    // print that reads the wrong entry shows up as a wrong templateId.
    StoreDocFlags[3] = u"31"_s;
    StoreDocFlags[1] = u"21"_s;
    CustomReportIds[7] = u"37"_s;
    CustomReportIds[2] = u"22"_s;
    CustomReportIds[4] = u"44"_s;
    struct Case
    {
        std::function<void()> print;
        int templateId;
        QString mode;
        // The stock-out's reprint mark has full-width brackets, the others plain ones, and a first
        // print passes a single blank. One return is printed with blanks around its number and
        // must still find its row.
        QVariantMap marks; // values the master is given besides the document number
        int masterRows, lineRows;
    } cases[] = {
        {[] { PrintRequisitionSlip(u"QL01"_s, true); }, 31, u"0"_s, {}, 1, 2},
        {[] { PrintReturnToStoreSlip(u" 0000000003 "_s, false); }, 37, u"1"_s, {{u"BDBZ00"_s, u" "_s}}, 1, 1},
        {[] { PrintReturnToStoreSlip(u"0000000003"_s, true); }, 37, u"0"_s, {{u"BDBZ00"_s, u"(补打)"_s}}, 1, 1},
        {[] { PrintStockOutByTemplate(u"CK01"_s, true); }, 22, u"0"_s, {{u"BDBZ00"_s, u"（补打）"_s}}, 1, 2},
        {[] { PrintStockInVoucher(u"RK01"_s, 1); }, 21, u"0"_s, {{u"BDBZ00"_s, u"(补打)"_s}}, 1, 2},
        {[] { PrintStockInByTemplate(u"RK01"_s, false); }, 21, u"0"_s, {{u"BDBZ00"_s, u" "_s}}, 1, 2},
        {[] { PrintLossReport(u"CK01"_s, true); }, 44, u"0"_s,
            {{u"BT0000"_s, u"示范医院药品报损单(补打)"_s}, {u"DYRQ00"_s, u"2026-03-05"_s},
                {u"BSBMMC"_s, u"门诊药房"_s}},
            1, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        // Empties the record, so that the count of one below belongs to this case alone.
        templates.clear();
        FreshCanvas();
        c.print();
        ASSERT_EQ(1, templates.size());
        const TemplateCall& call = templates.front();
        EXPECT_EQ(c.templateId, call.templateId);
        EXPECT_EQ(c.mode, call.mode);
        EXPECT_EQ(u"2"_s, call.systemId);
        // Just the values listed in the case are compared; a key the print left out gives an empty
        // value and fails.
        for (auto it = c.marks.begin(); it != c.marks.end(); ++it)
            EXPECT_EQ(it.value(), call.params.value(it.key())) << it.key().toStdString();
        // The statements run against the template views with the values bound.
        EXPECT_EQ(c.masterRows, RowsOf(call.master, call.params));
        EXPECT_EQ(c.lineRows, RowsOf(call.lines, call.params));
        // A print that goes by template must not reach the canvas or the report file as well.
        EXPECT_TRUE(canvas->Ops().isEmpty());
        EXPECT_TRUE(reports.isEmpty());
    }
}

TEST_F(StoreDocumentTest, StockInSummaryTemplateBindsTheDocumentList)
{
    // RK01 and RK02 hold 1 + 2 + 4 = 7 packs. The 8 of RK03, which is not in the list, would make
    // 15 if the filter failed.
    StockIn(u"RK01"_s, {1, 2});
    StockIn(u"RK02"_s, {4});
    StockIn(u"RK03"_s, {8});
    StoreDocFlags[1] = u"21"_s;
    // Mode 2 takes several numbers at once, in quotes and parted by commas, here with a blank
    // after the comma.
    PrintStockInVoucher(u"'RK01', 'RK02'"_s, 2);
    ASSERT_EQ(1, templates.size());
    const TemplateCall& call = templates.front();
    Query lines(call.lines, HisDatabase());
    // The whole list is bound as one value, so the statement itself stays the same for any number
    // of documents.
    lines.ParamByName(u"RKDH_LIST"_s).SetValue(call.params.value(u"RKDH_LIST"_s));
    lines.Open();
    // One drug at one price: the two listed documents summed, the third left out.
    ASSERT_EQ(1, lines.RecordCount());
    EXPECT_EQ(7, lines.FieldByName(u"RKSL00"_s).AsInteger());
    // The master needs no document: its title is made from the two names bound here.
    Query master(call.master, HisDatabase());
    master.ParamByName(u"HOSPITAL"_s).SetValue(call.params.value(u"HOSPITAL"_s));
    master.ParamByName(u"DEPT"_s).SetValue(call.params.value(u"DEPT"_s));
    master.Open();
    EXPECT_EQ(u"示范医院门诊药房药品验收入库凭证(汇总)"_s, master.FieldByName(u"TITLE0"_s).AsString());
}

TEST_F(StoreDocumentTest, StockInReportFileRoad)
{
    // The report file is looked for below the program folder, so the test points that folder at
    // its own temporary one.
    SetHostProgramFolder(folder.path() + u'/');
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"FR3/YF"_s));
    QFile report(folder.filePath(u"FR3/YF/药房药品入库单.fr3"_s));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    // The file may stay empty: it has to exist for this road to be taken, and the hook records the
    // call instead of running the report.
    report.close();
    StockIn(u"RK01"_s, {1});

    PrintStockInVoucher(u"RK01"_s, 1);
    PrintStockInByTemplate(u"RK01"_s, false);
    ASSERT_EQ(2, reports.size());
    EXPECT_EQ(u"RK01"_s, reports[0].number);
    // The first part of extra is 1 for the voucher printed with mode 1 and 0 for the print that is
    // not marked as a reprint.
    EXPECT_EQ(u"1|示范医院|门诊药房"_s, reports[0].extra);
    EXPECT_EQ(u"0|示范医院|门诊药房"_s, reports[1].extra);
    EXPECT_TRUE(canvas->Ops().isEmpty());

    // A template set for the stock-in comes before the report file.
    StoreDocFlags[1] = u"21"_s;
    // The file is still there, so the unchanged count of two reports shows that the template was
    // chosen first.
    PrintStockInVoucher(u"RK01"_s, 0);
    EXPECT_EQ(2, reports.size());
    EXPECT_EQ(1, templates.size());
}

TEST_F(StoreDocumentTest, StockInCanvasVoucherOfAllListedDocuments)
{
    StockIn(u"RK01"_s, {1, 2});
    StockIn(u"RK02"_s, {4});
    StockIn(u"RK03"_s, {8});
    // With neither a template nor a report file, the voucher is drawn on the canvas.
    PrintStockInVoucher(u"'RK01','RK02'"_s, 2);
    const QList<TCanvasRow> rows = canvas->Rows();
    ASSERT_EQ(16, rows.size());
    EXPECT_EQ(QStringList {PadLeft(50, u"示范医院门诊药房入库单"_s)}, rows[0].texts);
    EXPECT_EQ((QStringList {u"  日期:2026-03-04"_s, u"供货部门:药库"_s, u"入库类型：申领入库"_s, u"№'RK01','RK02'"_s}),
        rows[1].texts);
    EXPECT_EQ((QStringList {u"        品    名"_s, u"   规  格"_s, u"  单 位"_s, u"   数  量"_s, u" 零 售 价"_s,
                  u"  零售金额"_s, u"   备  注"_s}),
        rows[2].texts);
    QStringList quantities;
    // The two lines of RK01 come first, then the one of RK02. They are not merged as in the
    // summary template, and RK03 is missing.
    for (int i = 3; i < 6; ++i)
        quantities << rows[i].texts[3].trimmed();
    EXPECT_EQ((QStringList {u"1"_s, u"2"_s, u"4"_s}), quantities);
    // 7 packs x 18.6 = 130.20.
    EXPECT_EQ(u"  130.20"_s, rows[13].texts[5]);
    EXPECT_EQ(u"   ---"_s, rows[6].texts[3]);

    // Nothing set up for a print through a template or a report file: the user is told.
    prompter.Reset();
    // Unlike PrintStockInVoucher, this function does not fall back to the canvas; it tells the
    // user instead. The log was emptied first, so just this message is compared.
    PrintStockInByTemplate(u"RK01"_s, false);
    EXPECT_EQ(QStringList {u"入库单没有打印：系统参数YF_RCKZDYGS没有设置入库单的打印模板，也没有入库单报表文件！"_s},
        Shown());
}

TEST_F(StoreDocumentTest, RowsNeverRunOffThePage)
{
    StockOut(u"CK01"_s, 12);
    delete canvas;
    // A page 1500 dots high holds few rows, so the 18 rows of this slip need more than two pages.
    canvas = new TRecordingPrintCanvas(1500);
    PrintStockOutSlip(u"CK01"_s, false);
    const QList<TCanvasRow> rows = canvas->Rows();
    ASSERT_EQ(18, rows.size());
    EXPECT_GT(canvas->PageCount(), 2);
    // The height taken for a row below: one line of text plus 120 dots.
    const int rowHeight = canvas->TextHeight(u"X"_s) + 120;
    QStringList quantities;
    for (const TCanvasRow& row : rows) {
        EXPECT_LE(row.top + rowHeight, 1500) << row.texts.join(u'|').toStdString();
        // Picks the detail rows by frame, cell count and drug name. Finding all twelve, the last
        // with quantity 12, shows that no line is lost at a page break.
        if (row.framed && row.texts.size() == 7 && row.texts[0] == u"维生素C"_s)
            quantities << row.texts[3].trimmed();
    }
    EXPECT_EQ(12, quantities.size());
    EXPECT_EQ(u"12"_s, quantities.last());
    // A detail row that fills a page sends the next row to the top of a new one.
    bool restarted = false;
    // Looks for a row one page further than the row before it that starts at 20, the top of a
    // page.
    for (qsizetype i = 1; i < rows.size(); ++i)
        restarted = restarted || (rows[i].page == rows[i - 1].page + 1 && rows[i].top == 20);
    EXPECT_TRUE(restarted);
}

TEST_F(StoreDocumentTest, AbortedJobStopsEndsAndTellsTheUser)
{
    Staff();
    Requisition(u"QL01"_s, 5);
    // Title 1 text, sub-heading 3, column headings 8, then two detail rows of 8.
    canvas->AbortAfterTexts(1 + 3 + 8 + 2 * 8);
    PrintRequisitionSlip(u"QL01"_s, false);
    const QList<TCanvasRow> rows = canvas->Rows();
    // Title, sub-heading, headings and two details were drawn; the other three lines, the padding,
    // the total and the signatures are left out once the job is aborted.
    ASSERT_EQ(5, rows.size());
    EXPECT_EQ(u"  2.00"_s, rows[4].texts[3]);
    // The document is closed even though the job was aborted.
    EXPECT_TRUE(canvas->Ended());
    EXPECT_EQ(QStringList {u"打印作业已中止，单据没有打印完整！"_s}, Shown());
}

TEST_F(StoreDocumentTest, NoPrinterOrARefusedJobPrintsNothingAndSaysSo)
{
    StockOut(u"CK01"_s, 1);
    // The hook now returns no canvas at all, which is the first of the two ways a print can fail
    // to start.
    printerPresent = false;
    PrintStockOutSlip(u"CK01"_s, false);
    EXPECT_EQ(QStringList {u"打印机不可用，没有打印！"_s}, Shown());

    printerPresent = true;
    prompter.Reset();
    // The second way: there is a canvas, but it refuses to begin the document. The user gets the
    // same message, and nothing is drawn.
    canvas->RefuseToBegin();
    PrintLossReport(u"CK01"_s, false);
    EXPECT_TRUE(canvas->Ops().isEmpty());
    EXPECT_EQ(QStringList {u"打印机不可用，没有打印！"_s}, Shown());
}

TEST_F(StoreDocumentTest, DocumentNumbersAreValuesNotSql)
{
    StockOut(u"CK01"_s, 1);
    // A quote in a number finds no document; it neither breaks nor widens the statement.
    PrintStockOutSlip(u"CK01' or '1'='1"_s, false);
    const QList<TCanvasRow> rows = canvas->Rows();
    // A number that is not found still gives the whole form: ten padding rows between the headings
    // and the total, and no message.
    ASSERT_EQ(16, rows.size());
    EXPECT_EQ(u"   ---"_s, rows[3].texts[3]);
    EXPECT_TRUE(Shown().isEmpty());

    FreshCanvas();
    StockIn(u"RK01"_s, {1});
    // The list mixes a bare number with entries that hold quotes, a double quote and backslashes.
    // RK01 is the one entry that names a document.
    PrintStockInVoucher(u"RK01,'x\"y\\\\z','RK01'' or ''1''=''1'"_s, 2);
    // One line with quantity 1, then padding: the odd entries add no rows and do not spoil the
    // search for the good one.
    EXPECT_EQ(u"1"_s, canvas->Rows()[3].texts[3].trimmed());
    EXPECT_EQ(u"   ---"_s, canvas->Rows()[4].texts[3]);
}

TEST_F(StoreDocumentTest, PdfOfARequisitionShowsItsChineseTexts)
{
    Staff();
    Requisition(u"QL01"_s, 3);
    Setting_YF_SFXSGJJ = u"Y"_s;
    const QString pdf = folder.filePath(u"requisition.pdf"_s);
    // Takes the place of the recording hook, so the print goes to a real PDF. The hook refers to
    // the local path and is meant for the print in this test; TearDown takes it out.
    SetPrintCanvasTarget([&pdf]() -> std::unique_ptr<TPrintCanvas> {
        auto writer = std::make_unique<QPdfWriter>(pdf);
        // 600 dpi, the resolution the recording canvas works with as well.
        writer->setResolution(600);
        writer->setPageSize(QPageSize(QPageSize::A4));
        writer->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        return std::make_unique<TPainterPrintCanvas>(std::move(writer));
    });
    PrintRequisitionSlip(u"QL01"_s, false);
    // The print function has returned by now, and the file must be written.
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);

    QProcess ppm;
    // Needs pdftoppm on the search path. It draws the pages at 60 dpi and names them after the
    // given prefix, page-1.png for the first.
    ppm.start(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"60"_s, pdf, folder.filePath(u"page"_s)});
    // Waits up to 60 seconds; a program that cannot be started fails here as well.
    ASSERT_TRUE(ppm.waitForFinished(60000));
    EXPECT_EQ(0, ppm.exitCode()) << ppm.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(u"page-1.png"_s)));

    QProcess text;
    // The "-" sends the text to standard output, where it is read as UTF-8.
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    ASSERT_TRUE(text.waitForFinished(60000));
    // The text layer names some characters by their radical forms (⽤ for 用): compare in NFKC.
    const QString content = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    for (const QString& expected :
        {u"示范医院药库药品领用单"_s, u"阿莫西林"_s, u"12.50"_s, u"经领:刘领药"_s, u"打印日期:2026-03-05"_s})
        EXPECT_TRUE(content.contains(expected)) << expected.toStdString() << "\n" << content.toStdString();
    // Set YF_KEEP_PRINTS to an existing folder to look at the result after the run. QFile::copy
    // does not overwrite, so remove older copies first.
    const QString keep = qEnvironmentVariable("YF_KEEP_PRINTS");
    if (!keep.isEmpty()) {
        QFile::copy(pdf, keep + u"/requisition.pdf"_s);
        QFile::copy(folder.filePath(u"page-1.png"_s), keep + u"/requisition.png"_s);
    }
}

TEST_F(StoreDocumentTest, TemplateRoadReachesTheTemplateEngine)
{
    // Takes the recorder out, so the print runs through the template engine itself.
    SetMasterDetailTemplateReport({});
    Exec(u"insert into t_ctltemp (f_sysid, f_tempid, F_NameCn, F_Width, F_Height, F_Orientation, F_DataSrc, F_Model,"
         " F_ModelColCount, F_ModelRowCount, F_MENUSHOW, F_Zoom) values ('2', 931, '退库单', 2100, 2970, 0, 1, 0, 0, 0,"
         " 0, 1)"_sql);
    // Fields of the master row that the two labels show: the document number and the reprint mark.
    const QStringList fields {u"RKDH00"_s, u"BDBZ00"_s};
    // The labels stand at 100 and 200 with a height of 60, so they do not overlap.
    for (int seq = 1; seq <= 2; ++seq) {
        Exec(u"insert into t_CtlLabel (f_sysid, f_tempid, F_Sequence, F_NameEG, F_Field, F_Print, F_Visual,"
             " F_FontName, F_FontSize, F_FontStyle, F_FontColor, F_HAlign, F_VAlign, F_Disperse, F_Left, F_Top,"
             " F_Height, F_Width) values ('2', 931, :SEQ, :NAME, :FIELD, '1', '1', '宋体', 10, '10', 0, '0', '2', '0',"
             " 100, :TOP, 60, 400)"_sql,
            {{u"SEQ"_s, seq}, {u"NAME"_s, QVariant(u"lbl"_s + QString::number(seq))}, {u"FIELD"_s, fields[seq - 1]},
                {u"TOP"_s, seq * 100}});
    }
    QStringList texts;
    // Receives the finished pages in place of a preview window and keeps each text drawn on them.
    SetTemplatePreviewShower([&texts](const TTplPageRecorder& pages, const TPrintTemplate&, const TplAfterPrint&) {
        for (int i = 0; i < pages.PageCount(); ++i)
            for (const TplDrawOp& op : pages.Page(i).ops)
                if (op.kind == TplDrawOp::Text)
                    texts << op.text;
    });
    // Entry 7 belongs to the return slip, and 931 is the template inserted above.
    CustomReportIds[7] = u"931"_s;
    PrintReturnToStoreSlip(u"0000000003"_s, true);
    // Taken out directly after the print, because the hook refers to the local list.
    SetTemplatePreviewShower({});
    // No prompt means that the engine reported no trouble; otherwise its messages are shown with
    // the failure.
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"0000000003"_s)) << texts.join(u'|').toStdString();
    // The mark shows that a value passed as a parameter comes through the master statement and a
    // label onto the page.
    EXPECT_TRUE(texts.contains(u"(补打)"_s)) << texts.join(u'|').toStdString();
}
