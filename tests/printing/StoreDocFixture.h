/*
 * Puts recorders in place of the ways a store document can leave the program, so a test can
 * compare what would have been printed. SetUp installs the hooks and sets the layout and template
 * settings to known values; a test then writes documents with the builders, changes the settings
 * it is about, calls a print function and reads canvas, templates, reports or Shown(). The hooks
 * reach the recorders through the fixture, so they have to be taken out before it goes away. The
 * canvas collects from print to print until it is replaced by a new one.
 */
#pragma once
// A workstation printing store documents: the printer is a recording canvas (or a PDF writer), template
// prints and the stock-in report are recorded instead of run, and builders write the documents.

#include "PrintSuite.h"
#include "SlipBuilders.h"
#include "uPrescriptionTextSlips.h"
#include "uStoreDocPrint.h"

class StoreDocSuite : public PrintSuite
{
protected:
    // One call of the template hook. The fields stand in the order of the hook's arguments,
    // because SetUp fills them by position.
    struct TemplateCall
    {
        Sql master, lines;
        QVariantMap params;
        QString mode, systemId;
        int templateId = 0;
    };
    // One call of the report file hook; extra holds several parts joined by bars, such as
    // "1|示范医院|门诊药房".
    struct ReportCall
    {
        QString number, extra;
    };

    void SetUp() override
    {
        PrintSuite::SetUp();
        InsertPeople();
        canvas = new TRecordingPrintCanvas;
        // The hook reads printerPresent and canvas anew at each print, so a test may change either
        // between two prints without installing it again.
        SetPrintCanvasTarget([this]() -> std::unique_ptr<TPrintCanvas> {
            // The job owns what it gets; the test keeps reading the recording after the job ends.
            if (!printerPresent)
                return nullptr;
            return std::unique_ptr<TPrintCanvas>(new ForwardingCanvas(*canvas));
        });
        SetMasterDetailTemplateReport([this](const Sql& master, const Sql& lines, const QVariantMap& params,
                                          const QString& mode, const QString& systemId, int templateId) {
            templates.append({master, lines, params, mode, systemId, templateId});
        });
        SetStockInReportPrinter([this](const QString& number, const QString& extra) {
            reports.append({number, extra});
        });
        Setting_YF_SFXSGJJ = u"N"_s;
        // The minimum number of detail rows on a requisition; shorter ones are filled up with
        // padding rows.
        Setting_YK_RCKTJDDYHS = 10;
        OralSlipPrintStyle = u"0"_s;
        // With "N" in each entry no template is chosen. A test that wants one writes its id into
        // the entry of that document.
        StoreDocFlags.fill(u"N"_s);
        CustomReportIds.fill(u"N"_s);
    }
    void TearDown() override
    {
        // The hooks go before the canvas is deleted, since they lead to it. An empty function
        // takes the recorder out and leaves the program's own way in force.
        SetPrintCanvasTarget({});
        SetMasterDetailTemplateReport({});
        SetStockInReportPrinter({});
        delete canvas;
        PrintSuite::TearDown();
    }

    // Hands every call on to the test's recording canvas.
    class ForwardingCanvas : public TPrintCanvas
    {
    public:
        explicit ForwardingCanvas(TRecordingPrintCanvas& to)
            : to_(to)
        { }
        bool BeginDoc() override { return to_.BeginDoc(); }
        void NewPage() override { to_.NewPage(); }
        void EndDoc() override { to_.EndDoc(); }
        bool Aborted() const override { return to_.Aborted(); }
        int Resolution() const override { return to_.Resolution(); }
        int PageHeight() const override { return to_.PageHeight(); }
        TCanvasFont Font() const override { return to_.Font(); }
        void SetFont(const TCanvasFont& font) override { to_.SetFont(font); }
        int TextHeight(const QString& text) const override { return to_.TextHeight(text); }
        void TextRect(const QRect& clip, int x, int y, const QString& text) override { to_.TextRect(clip, x, y, text); }
        void FrameRect(const QRect& rect) override { to_.FrameRect(rect); }

    private:
        // Not owned. The recording must outlive the print job, so the canvas may be replaced
        // between prints but not during one.
        TRecordingPrintCanvas& to_;
    };

    // Device widths of cells of these width units on the 600-dpi recording canvas.
    static QList<int> Widths(const QList<int>& units)
    {
        // One unit is 60 dots, so 30 units give 1800.
        QList<int> widths;
        for (int u : units)
            widths.append(u * 60);
        return widths;
    }
    static QStringList Texts(const TCanvasRow& row) { return row.texts; }

    // The receiver whose number, 9801, Requisition writes; call it as well when the signature row
    // is to show the name.
    void Staff() { Exec(u"insert into BM_YGBM00 (YGBH00, ZWXM00) values (9801, '刘领药')"_sql); }

    // A requisition of this pharmacy to the store 501 with `lines` lines, confirmed on 2026-03-04.
    void Requisition(const QString& number, int lines)
    {
        Exec(u"insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, LYRBH0, QLRQ00, QRRQ00, QLZT00)"
             " values (:N, 501, 401, 9801, '20260303', '20260304', '2')"_sql,
            {{u"N"_s, number}});
        // Line i asks for and gets i packs at 12.5 retail and 10 purchase, so three lines total 75
        // and 60. The blanks around the name let a test see them trimmed. Line keys start at
        // 800001 whatever the document number is, so use one requisition per test.
        for (int i = 1; i <= lines; ++i) {
            Exec(u"insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, SFSL00, QLDJ00,"
                 " GJDJ00) values (:P, :N, 1001, ' 阿莫西林胶囊 ', '0.25g*24粒', '盒', :Q, :Q, 12.5, 10)"_sql,
                {{u"P"_s, QString::number(800000 + i)}, {u"N"_s, number}, {u"Q"_s, QString::number(i)}});
        }
    }
    // A pharmacy stock-out (receiver 88888 for a loss) with `lines` lines.
    void StockOut(const QString& number, int lines, int receiver = 990002)
    {
        Exec(u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, SRRQ00, QRRQ00)"
             " values (:N, 401, :R, '04', '20260303', '20260304')"_sql,
            {{u"N"_s, number}, {u"R"_s, QString::number(receiver)}});
        // The line key comes from the last two characters of the number: CK01 gives 1001, 1002 and
        // so on, CK02 starts at 2001. Numbers in one test therefore need different two-digit
        // endings.
        for (int i = 1; i <= lines; ++i) {
            Exec(u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPMC00, YPGG00, CKDW00, CKSL00, GJDJ00, LSDJ00, BZ0000)"
                 " values (:P, :N, '维生素C', '0.1g*100', '瓶', :Q, 3, 3.8, ' 破损 ')"_sql,
                {{u"P"_s, QString::number(number.right(2).toInt() * 1000 + i)}, {u"N"_s, number},
                    {u"Q"_s, QString::number(i)}});
        }
    }
    // A pharmacy stock-in from the store 501 with one line per quantity.
    void StockIn(const QString& number, const QList<int>& quantities)
    {
        Exec(u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKRQ00, QRRQ00)"
             " values (:N, 401, 501, '01', '20260303', '20260304')"_sql,
            {{u"N"_s, number}});
        int i = 0;
        for (int q : quantities) {
            ++i;
            // Same key scheme as in StockOut, counted over the quantities. Drug and prices are
            // equal on each line, which lets a summary merge them into one.
            Exec(u"insert into YF_YPRKMX (YPRKPC, RKDH00, YPMC00, YPGG00, RKSL00, RKDW00, GJDJ00, LSDJ00)"
                 " values (:P, :N, '头孢克洛', '0.25g*6', :Q, '盒', 15, 18.6)"_sql,
                {{u"P"_s, QString::number(number.right(2).toInt() * 1000 + i)}, {u"N"_s, number},
                    {u"Q"_s, QString::number(q)}});
        }
    }

    // Runs a recorded template statement with the values it names; its row count.
    static int RowsOf(const Sql& sql, const QVariantMap& values)
    {
        Query q(sql, HisDatabase());
        // Binds by name without regard to case. Values that the statement does not name are passed
        // over, so one map can serve both the master and the lines statement.
        for (int i = 0; i < q.ParamCount(); ++i) {
            Param& p = q.Params(i);
            for (auto it = values.begin(); it != values.end(); ++it)
                if (it.key().compare(p.Name(), Qt::CaseInsensitive) == 0)
                    p.SetValue(it.value());
        }
        q.Open();
        return q.RecordCount();
    }
    QStringList Shown() const
    {
        // Texts of the prompts logged since the prompter was last reset.
        QStringList texts;
        for (const auto& shown : prompter.Log())
            texts << shown.request.text;
        return texts;
    }

    // Use it between prints whose rows are checked by index. The new canvas also leaves behind an
    // abort or a refusal set on the old one.
    void FreshCanvas()
    {
        delete canvas;
        canvas = new TRecordingPrintCanvas;
    }

    // Owned by the fixture: a test that puts another canvas here has to delete the old one, and
    // TearDown deletes the last.
    TRecordingPrintCanvas* canvas = nullptr;
    // When false, the canvas hook returns null, as if there were no printer.
    bool printerPresent = true;
    QList<TemplateCall> templates;
    QList<ReportCall> reports;
};
