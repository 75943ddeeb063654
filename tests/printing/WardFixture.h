/*
 * Sets up a ward pharmacy in the test database and catches what the slip code sends out. SetUp
 * enters three patients, two wards and two staff members and installs the preview and print
 * callbacks; a test then adds request lines with Insert and templates with Template and calls a
 * print function. Previewed runs arrive in previews as texts by page, runs to the printer only
 * raise printed, and Told gives the messages. The callbacks capture the fixture, so TearDown takes
 * them out again before the fixture is gone.
 */
#pragma once
// A ward pharmacy workstation printing ward slips: inpatients, request lines of YF_YZYPSQ, stock-out and
// deposit documents, and small print templates whose pages tests read back.

#include "PrintSuite.h"
#include "Unit_TplReport.h"

#include <QPagedPaintDevice>

// One request line; the defaults make an oral line of patient 1 on document LY0001.
struct WardLine
{
    qint64 id = 0; // YPQLPC, 0: the next free number
    QString doc = QStringLiteral("LY0001");
    // Must be a patient in ZY_BRXXB0: Insert selects from that table, so an unknown number enters
    // no line and raises no error.
    qint64 stay = 1; // ZYID00 (patients 1 to 3 exist)
    QString bed = QStringLiteral("01床");
    qint64 order = 1; // YZID00
    qint64 extraction = 1; // TQDJH0
    QString drugClass = QStringLiteral("0");
    QString drug = QStringLiteral("阿莫西林胶囊");
    QString packing = QStringLiteral("0.25g*24");
    double qty = 2;
    QString unit = QStringLiteral("盒");
    double price = 12.5;
    QString dose = QStringLiteral("0.5");
    QString doseUnit = QStringLiteral("g");
    QString frequency = QStringLiteral("tid");
    QString usage = QStringLiteral("口服");
    QString times; // PCSJ00
    QString note; // YFSMMC
    QString returned = QStringLiteral("0"); // THBZ00
    QString takenOn = QStringLiteral("20260304"), takenAt = QStringLiteral("08:00:00");
    QString dispensedOn = QStringLiteral("20260305"), dispensedAt = QStringLiteral("10:20:30");
    int oral = 1; // HZBZ00
    QString state = QStringLiteral("2"); // QLZT00
    QString reversal = QStringLiteral("Z"); // CXBZ00
    QString remark; // BZ0000
    int days = 0; // ZYTS00
    qint64 ward = 990001;
    QString longTerm = QStringLiteral("0"); // CLBZ00
    // The far date stands for a line not reviewed yet; as text it sorts after a real review date
    // such as 20260303.
    QString reviewedOn = QStringLiteral("20991231"), reviewedAt;
    QString taken = QStringLiteral("0"); // FYBZ00
    // 0 is entered as null, a line without a drug number.
    qint64 drugNo = 0;
};

class WardSuite : public PrintSuite
{
protected:
    void SetUp() override
    {
        PrintSuite::SetUp();
        // Insert writes the same 402 as the pharmacy of each line, so the two have to stay equal.
        PharmacyDeptNo = 402;
        CurDeptName = u"住院药房"_s;
        CurSystemCode = u"2"_s;
        OralSlipPrintStyle = u"4"_s;
        OrderLineRoundMode = 0;
        OrderLineAmountDigits = 2;
        WardCheckerName.clear();
        Exec(u"insert into ZY_BRXXB0 (ZYID00, ZYH000, BRXM00, XM0000, XB0000, CSRQ00) values"
             " (1, 'ZY0001', '李明', '李明', '男', '19800101'), (2, 'ZY0002', '王芳', '王芳', '女', '19900515'),"
             " (3, 'ZY0003', '赵小军', '赵小军', '男', '20200301')"_sql);
        Exec(u"insert into BM_BMBM00 (BMBH00, BMMC00, FLAG00, CZBZ00, YYID00) values (990001, '内科病区', '1', 0, 1),"
             " (990002, '外科病区', '1', 0, 1)"_sql);
        Exec(
            u"insert into BM_YGBM00 (YGBH00, ZWXM00, XKH000) values (9901, '孙医生', 'YS01'), (9902, '王发药', 'FY02')"_sql);
        SetTemplatePreviewShower([this](const TTplPageRecorder& pages, const TPrintTemplate&, const TplAfterPrint&) {
            previews.push_back(PageTexts(pages));
        });
        // No device is returned, so a run to the printer is counted but nothing is painted.
        SetTemplatePrintTarget([this]() -> std::unique_ptr<QPagedPaintDevice> {
            ++printed;
            return nullptr;
        });
    }
    void TearDown() override
    {
        // Both lambdas hold this; left in place they would write into a destroyed fixture at the
        // next print.
        SetTemplatePreviewShower({});
        SetTemplatePrintTarget({});
        PrintSuite::TearDown();
    }

    // Taken by value: the number is set on the copy, so a caller can insert the same WardLine
    // again and get a second line with a new number.
    void Insert(WardLine l)
    {
        if (l.id == 0)
            l.id = ++lastLine;
        // :ID fills both YPQLPC and YZMXID, so the two numbers of a line are equal. Patient number
        // and name are copied from the patient row, not taken from WardLine.
        Exec(u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, YFBMBH, YZID00, YZMXID, TQDJH0,"
             " CLBZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, CSL000, JLDW00, PCMC00, PCSJ00,"
             " YFSMMC, YPYFMC, ZYTS00, HZBZ00, QLZT00, CXBZ00, THBZ00, FYBZ00, SHRQ00, SHSJ00, CKDH00, SRRQ00, SRSJ00,"
             " FYRQ00, FYSJ00, BZ0000)"
             " select :ID, Z.ZYID00, Z.ZYH000, Z.BRXM00, :BED, :WARD, 402, :ORD, :ID, :TQ, :CLBZ, 9901, :DRUGNO, :DRUG,"
             " :PACK, :CLASS, :PRICE, :QTY, :UNIT, :DOSE, :DOSEUNIT, :FREQ, :TIMES, :NOTE, :USAGE, :DAYS, :ORAL,"
             " :STATE, :CX, :TH, :FY, :SHRQ, :SHSJ, :DOC, :SRRQ, :SRSJ, :FYRQ, :FYSJ, :BZ"
             " from ZY_BRXXB0 Z where Z.ZYID00 = :STAY"_sql,
            {{u"ID"_s, l.id}, {u"STAY"_s, l.stay}, {u"BED"_s, l.bed}, {u"WARD"_s, l.ward}, {u"ORD"_s, l.order},
                {u"TQ"_s, l.extraction}, {u"CLBZ"_s, l.longTerm},
                {u"DRUGNO"_s, l.drugNo ? QVariant(l.drugNo) : QVariant()}, {u"DRUG"_s, l.drug}, {u"PACK"_s, l.packing},
                {u"CLASS"_s, l.drugClass}, {u"PRICE"_s, l.price}, {u"QTY"_s, l.qty}, {u"UNIT"_s, l.unit},
                {u"DOSE"_s, l.dose}, {u"DOSEUNIT"_s, l.doseUnit}, {u"FREQ"_s, l.frequency}, {u"TIMES"_s, l.times},
                {u"NOTE"_s, l.note}, {u"USAGE"_s, l.usage}, {u"DAYS"_s, l.days}, {u"ORAL"_s, l.oral},
                {u"STATE"_s, l.state}, {u"CX"_s, l.reversal}, {u"TH"_s, l.returned}, {u"FY"_s, l.taken},
                {u"SHRQ"_s, l.reviewedOn}, {u"SHSJ"_s, l.reviewedAt}, {u"DOC"_s, l.doc}, {u"SRRQ"_s, l.takenOn},
                {u"SRSJ"_s, l.takenAt}, {u"FYRQ"_s, l.dispensedOn}, {u"FYSJ"_s, l.dispensedAt}, {u"BZ"_s, l.remark}});
    }

    // A template of system "2": a label with `caption` and one per master field, a grid of the detail
    // fields (none: no grid).
    void Template(int id, const QString& caption, const QStringList& masterFields, const QStringList& detailFields = {})
    {
        Exec(u"insert into t_ctltemp (f_sysid, f_tempid, F_NameCn, F_Width, F_Height, F_Orientation, F_DataSrc,"
             " F_Model, F_ModelColCount, F_ModelRowCount, F_MENUSHOW, F_Zoom)"
             " values ('2', :ID, :CAP, 2100, 2970, 0, 1, 0, 1, 1, 0, 1)"_sql,
            {{u"ID"_s, id}, {u"CAP"_s, caption}});
        // The empty first entry stands for the caption label, so masterFields[0] becomes label 1.
        // Page texts therefore begin with the caption, followed by the master fields in the order
        // given, which tests rely on when they compare the first texts.
        QStringList labels {QString()};
        labels << masterFields;
        // Tops go 50, 110, 170 and so on with labels 50 high. Label 15 runs from 950 to 1000,
        // where the grid starts; one more would overlap it.
        for (int i = 0; i < labels.size(); ++i)
            Exec(u"insert into t_CtlLabel (f_sysid, f_tempid, F_Sequence, F_NameEG, F_Caption, F_Field, F_Print,"
                 " F_Visual, F_FontName, F_FontSize, F_FontStyle, F_FontColor, F_HAlign, F_VAlign, F_Disperse,"
                 " F_Left, F_Top, F_Height, F_Width) values ('2', :ID, :SEQ, :NAME, :CAP, :FIELD, '1', '1', '宋体',"
                 " 10, '00', 0, '0', '2', '0', 100, :TOP, 50, 1800)"_sql,
                {{u"ID"_s, id}, {u"SEQ"_s, i + 1}, {u"NAME"_s, u"lbl%1"_s.arg(i)},
                    {u"CAP"_s, i == 0 ? caption : QString()}, {u"FIELD"_s, labels[i]}, {u"TOP"_s, 50 + 60 * i}});
        if (detailFields.isEmpty())
            return;
        // Header printing is off and detail printing on, so the column captions stay out of the
        // page texts that tests compare.
        Exec(u"insert into t_CtlGrid (f_sysid, f_tempid, F_Sequence, F_NameEG, F_Visual, F_Left, F_Top, F_Width,"
             " F_Height, F_FixHeight, F_DetailHeight, F_FixRows, F_FixColor, F_LineColor, F_FontName1, F_FontSize1,"
             " F_FontColor1, F_FontStyle1, F_FontName2, F_FontSize2, F_FontColor2, F_FontStyle2, F_PrintHeader,"
             " F_PrintDetail, F_PrintVLine, F_PrintHLine, F_Interval, F_BorderStyle, F_BorderColor, F_FillAll)"
             " values ('2', :ID, 1, 'grid', '1', 100, 1000, 1900, 1800, 60, 50, 1, 15790320, 0, '宋体', 9, 0, '00',"
             " '宋体', 9, 0, '00', '0', '1', '0', '0', 0, 0, 0, '0')"_sql,
            {{u"ID"_s, id}});
        // Each column is 400 wide in a grid of 1900: four fit, five would need 2000.
        for (int i = 0; i < detailFields.size(); ++i)
            Exec(u"insert into t_CtlGridCol (f_sysid, f_tempid, F_Sequence, F_ColID, F_ColCaption, F_ColField,"
                 " F_ColAlign, F_ColWidth, F_ColPageType, F_ColDataType, F_ColVisual, F_ColPrint, F_ColFixed)"
                 " values ('2', :ID, 1, :COL, :FIELD, :FIELD, 0, 400, 2, 0, '1', '1', '0')"_sql,
                {{u"ID"_s, id}, {u"COL"_s, i}, {u"FIELD"_s, detailFields[i]}});
    }

    // The texts drawn on each page of a run.
    static std::vector<QStringList> PageTexts(const TTplPageRecorder& pages)
    {
        // A page without text still gets an empty entry, so an index here is the page number less
        // one.
        std::vector<QStringList> out;
        for (int i = 0; i < pages.PageCount(); ++i) {
            QStringList texts;
            for (const TplDrawOp& op : pages.Page(i).ops)
                if (op.kind == TplDrawOp::Text)
                    texts << op.text;
            out.push_back(texts);
        }
        return out;
    }
    // What the user was told, in order.
    QStringList Told() const
    {
        // Reading leaves the log as it is; messages add up until prompter.Reset().
        QStringList texts;
        for (const auto& shown : prompter.Log())
            texts << shown.request.text;
        return texts;
    }

    std::vector<std::vector<QStringList>> previews; // one entry per previewed run
    int printed = 0; // runs sent to the printer
    // Holds the number given last, the first being 9001. Tests use it to name lines they have just
    // inserted; an explicit id does not move it.
    qint64 lastLine = 9000;
};
