/*
 * Runs a print template through a report, catches the recorded pages in the preview shower, and
 * drives the preview window over them. The shower is called from within the report run, so a test
 * either copies the pages and builds its window afterwards, as FivePages does, or builds the
 * window inside the shower while the report waits. Printing goes to a PDF writer that looks back
 * at the window at each page break. Exports are saved under the name given by a file dialog hook
 * and read back as xlsx. Hooks and shower must be set before the action that reaches them.
 */
#include "FileDialogs.h"
#include "FrmTpl_Preview.h"
#include "SheetBook.h"
#include "TemplateFixture.h"
#include "XlsxReader.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace {

// A PDF writer that notes, at every new page, what the preview window shows meanwhile.
class WatchingPdf : public QPdfWriter
{
public:
    WatchingPdf(const QString& file, std::function<void()> watch)
        : QPdfWriter(file)
        , watch_(std::move(watch))
    { }
    // Called between pages, not before the first one: five pages make four calls, and a single
    // page makes none.
    bool newPage() override
    {
        // Raised before watch_ runs, so a count read inside the watcher already includes the
        // current break.
        ++pages;
        watch_();
        return QPdfWriter::newPage();
    }
    // Static because the writer is handed over to the printing code and the test keeps no pointer
    // to it. It runs on across writers, so a test sets it back before each print it counts.
    static inline int pages = 0;

private:
    std::function<void()> watch_;
};

// Queues an action for the next modal dialog. A modal dialog holds its caller until it closes, so
// this must be called before the trigger that opens it; the dialog's own event loop then delivers
// the timer ticks.
void WhenDialogShown(std::function<void(QDialog*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // A tick that finds no modal widget, another kind of widget or a dialog not yet visible
        // does nothing, and the next tick looks again 10 ms later.
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            // Stopped before act runs: the action may click a button that starts further event
            // handling, and a second tick would run it twice.
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

} // namespace

// Keeps what the report hands to the shower, so that windows can be built after the run has
// returned. A window is a local of its test and is gone before these members are.
class PreviewTest : public TemplateSuite
{
protected:
    void TearDown() override
    {
        // The hooks set by these tests capture locals of the test by reference, so they must not
        // outlive it.
        SetFileDialogHook({});
        TemplateSuite::TearDown();
    }

    // A run of five records, one page each, kept for the window the test builds.
    void FivePages()
    {
        Header({}, 0, 0, 0, 1);
        Label(1, {}, u"N"_s);
        SetTemplatePreviewShower(
            [this](const TTplPageRecorder& p, const TPrintTemplate& tpl, const TplAfterPrint& after) {
                // A copy, because the recorder is lent by reference for the length of the call.
                pages = std::make_unique<TTplPageRecorder>(p);
                tplId = tpl.TempId;
                afterPrint = after;
            });
        // generate_series gives g = 1 to 5, so the records read N1 to N5. The callback is not run
        // here but travels with the pages in afterPrint, and a window given it calls it after
        // printing.
        ASSERT_TRUE(PrintTemplateReport(u"select 'N' || g N from generate_series(1, 5) g"_sql, u"0"_s,
            QString::number(kId), [this] { ++printedRuns; }));
        ASSERT_TRUE(pages);
        ASSERT_EQ(pages->PageCount(), 5);
    }

    // Empty until the shower has run, hence the check in FivePages before the page count is read.
    std::unique_ptr<TTplPageRecorder> pages;
    int tplId = 0;
    TplAfterPrint afterPrint;
    int printedRuns = 0;
    QTemporaryDir dir;
};

// One page number shows in three places: the preview, the page box and the thumbnail list. The
// list counts from 0, so page 4 is row 3.
TEST_F(PreviewTest, PageMovesAndThePageBoxAgree)
{
    FivePages();
    TPrintTemplate tpl;
    TFrm_Tpl_Preview form(*pages, tpl, afterPrint);
    form.show();
    EXPECT_EQ(form.windowTitle(), u"打印预览"_s);
    struct Step
    {
        QAction* action;
        int page;
    };
    // The steps build on each other, starting at page 1. Next on page 5 stays at 5 and prior on
    // page 1 stays at 1, so both ends are tried without wrapping round.
    for (const Step& s : {Step {form.actNext, 2}, Step {form.actNext, 3}, Step {form.actLast, 5},
             Step {form.actNext, 5}, Step {form.actPrior, 4}, Step {form.actFirst, 1}, Step {form.actPrior, 1}}) {
        s.action->trigger();
        EXPECT_EQ(form.PrintPreview->CurrentPage(), s.page) << s.action->objectName().toStdString();
        EXPECT_EQ(form.EdtPage->text(), QString::number(s.page));
        EXPECT_EQ(form.ThumbnailPreview1->currentRow(), s.page - 1);
    }
    struct Typed
    {
        const char16_t* text;
        int page;
    };
    // Typed numbers are held within 1 to 5: 99 becomes 5 and 0 becomes 1. Text that is no number
    // also leads to page 1, and the box is rewritten with the page really shown.
    for (const Typed& t : {Typed {u"3", 3}, Typed {u"99", 5}, Typed {u"abc", 1}, Typed {u"0", 1}}) {
        form.EdtPage->setText(QString::fromUtf16(t.text));
        // setText does not emit editingFinished, so the end of typing is signalled by hand.
        Q_EMIT form.EdtPage->editingFinished();
        EXPECT_EQ(form.PrintPreview->CurrentPage(), t.page) << QString::fromUtf16(t.text).toStdString();
        EXPECT_EQ(form.EdtPage->text(), QString::number(t.page));
    }
    // The other direction: picking a thumbnail moves the page box too.
    form.ThumbnailPreview1->setCurrentRow(3);
    EXPECT_EQ(form.EdtPage->text(), u"4"_s);
}

// The zoom box and the preview drive each other. The first three entries are modes, in the order
// whole page, page width, page height; the percentages are matched by their text.
TEST_F(PreviewTest, ZoomBoxFollowsThePreviewsZoom)
{
    FivePages();
    TPrintTemplate tpl;
    TFrm_Tpl_Preview form(*pages, tpl, afterPrint);
    EXPECT_EQ(form.cbbZoomComboBox->currentText(), u"100%"_s) << "100 % at the start";
    form.actFullPage->trigger();
    EXPECT_EQ(form.PrintPreview->Zoom(), TPrintPreview::ZoomMode::WholePage);
    EXPECT_EQ(form.cbbZoomComboBox->currentIndex(), 0);
    form.actPageWidth->trigger();
    EXPECT_EQ(form.cbbZoomComboBox->currentIndex(), 1);
    // From here the box leads and the preview follows, the reverse of the two actions above.
    form.cbbZoomComboBox->setCurrentIndex(2);
    EXPECT_EQ(form.PrintPreview->Zoom(), TPrintPreview::ZoomMode::PageHeight);
    form.cbbZoomComboBox->setCurrentText(u"40%"_s);
    EXPECT_EQ(form.PrintPreview->ZoomPercent(), 40);
    form.PrintPreview->SetZoomPercent(33); // the preview's own zoom, not in the list
    // With no entry for 33 % the box must select nothing, rather than keep the page height or 40 %
    // it showed before.
    EXPECT_EQ(form.cbbZoomComboBox->currentIndex(), -1);
    form.actOrg->trigger();
    EXPECT_EQ(form.cbbZoomComboBox->currentText(), u"100%"_s);
}

TEST(PrintPageRange, TypedRanges)
{
    struct Case
    {
        const char16_t* text;
        int first, last;
    };
    // Blank text gives 0, 0, which the print test below shows to mean the whole run. Otherwise a
    // part that is no number becomes 1: "x-4" is 1 to 4, while "7-y" is 7 to 1, as the parser does
    // not put the ends in order.
    for (const Case& c : {Case {u"", 0, 0}, Case {u"  ", 0, 0}, Case {u"3", 3, 3}, Case {u"x-4", 1, 4},
             Case {u"2-5", 2, 5}, Case {u"7-y", 7, 1}, Case {u"abc", 1, 1}}) {
        const TplPageRange r = ParsePrintPageRange(QString::fromUtf16(c.text));
        EXPECT_EQ(r.first, c.first) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(r.last, c.last) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST_F(PreviewTest, PrintingShowsProgressRefusesWhileBusyAndPrintsTheRangeAsked)
{
    FivePages();
    TPrintTemplate tpl;
    // The print target is set before the window exists, so its lambda captures this pointer by
    // reference. It must be filled in before the first print, since the watcher reads through it.
    TFrm_Tpl_Preview* form = nullptr;
    QStringList captions;
    QList<bool> enabled;
    const QString file = dir.filePath(u"out.pdf"_s);
    SetTemplatePrintTarget([&]() -> std::unique_ptr<QPagedPaintDevice> {
        // A new writer for each print, all to the same file; the assertions use the watcher's
        // notes and not the file.
        return std::make_unique<WatchingPdf>(file, [&] {
            captions << form->windowTitle();
            enabled << form->actPrint->isEnabled();
            // A print asked while one runs does nothing.
            const int before = WatchingPdf::pages;
            // Asks for a second print from inside the first. Had the window accepted it, its own
            // page breaks would have raised the count above the value just read.
            form->actPrintAll->trigger();
            EXPECT_EQ(WatchingPdf::pages, before);
        });
    });
    TFrm_Tpl_Preview window(*pages, tpl, afterPrint);
    form = &window;
    QApplication::setApplicationDisplayName(u"药房"_s);
    ASSERT_TRUE(window.actPrintAll->isEnabled());

    WatchingPdf::pages = 0;
    window.actPrintAll->trigger();
    EXPECT_EQ(WatchingPdf::pages, 4) << "five pages: four page breaks";
    ASSERT_EQ(captions.size(), 4);
    // The caption is already set for the coming page when the break is made: the first break
    // announces page 2, and 2 of 5 is 40 %. The fourth announces page 5, which is 100 %.
    EXPECT_EQ(captions[0], u"药房 - 打印共5页，当前正在打印第2页。（完成%40）..."_s);
    EXPECT_EQ(captions[3], u"药房 - 打印共5页，当前正在打印第5页。（完成%100）..."_s);
    EXPECT_EQ(enabled, QList<bool>(4, false));
    EXPECT_EQ(window.windowTitle(), u"打印预览"_s);
    EXPECT_TRUE(window.actPrint->isEnabled());
    // The callback runs once for a whole print, not once a page.
    EXPECT_EQ(printedRuns, 1);

    struct RangeCase
    {
        const char* button;
        const char16_t* range;
        int pagesPrinted;
    };
    window.PrintPreview->SetCurrentPage(2);
    // The typed range counts only with rbPrintPage: "x-4" prints pages 1 to 4 and an empty range
    // all five. With rbAllPage the "2" is ignored and five pages come out.
    for (const RangeCase& c : {RangeCase {"rbPrintPage", u"3", 1}, RangeCase {"rbPrintPage", u"x-4", 4},
             RangeCase {"rbPrintPage", u"", 5}, RangeCase {"rbCurPage", u"", 1}, RangeCase {"rbAllPage", u"2", 5}}) {
        captions.clear();
        WatchingPdf::pages = 0;
        WhenDialogShown([&c, &window](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u"指定打印页码范围"_s);
            // The window's own panel is moved into the dialog while it is open, so its buttons are
            // looked up from the dialog.
            EXPECT_EQ(window.pnlPrintPage->parentWidget(), d);
            d->findChild<QRadioButton*>(QString::fromLatin1(c.button))->setChecked(true);
            d->findChild<QLineEdit*>(u"edtPageRange"_s)->setText(QString::fromUtf16(c.range));
            d->findChild<QPushButton*>(u"btnPrint"_s)->click();
        });
        window.actPrintNo->trigger();
        // Breaks plus one gives the pages: the single page of range "3" makes no break, 0 + 1 = 1.
        EXPECT_EQ(WatchingPdf::pages + 1, c.pagesPrinted) << c.button << QString::fromUtf16(c.range).toStdString();
        EXPECT_EQ(window.pnlPrintPage->parentWidget(), &window) << "the panel comes back";
        EXPECT_FALSE(window.pnlPrintPage->isVisibleTo(&window));
    }
    WatchingPdf::pages = -1;
    // Leaves the dialog without printing; the panel has to return to the window on this path as
    // well.
    WhenDialogShown([](QDialog* d) { d->findChild<QPushButton*>(u"Button1"_s)->click(); });
    window.actPrintNo->trigger();
    EXPECT_EQ(WatchingPdf::pages, -1) << "cancel prints nothing";
    EXPECT_EQ(window.pnlPrintPage->parentWidget(), &window);
}

TEST_F(PreviewTest, WithoutPrinterThePrintActionsWait)
{
    // The result depends on the machine: with a printer installed the actions may rightly be on,
    // so there is nothing to check.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        GTEST_SKIP() << "this machine has a printer";
    }
    FivePages();
    TPrintTemplate tpl;
    TFrm_Tpl_Preview form(*pages, tpl, afterPrint);
    EXPECT_FALSE(form.actPrint->isEnabled());
    EXPECT_FALSE(form.actPrintAll->isEnabled());
    EXPECT_FALSE(form.actPrintNo->isEnabled());
    EXPECT_TRUE(form.actPrinter->isEnabled());
    // Triggering a disabled action does nothing, so no message may appear either.
    form.actPrintAll->trigger();
    EXPECT_TRUE(prompter.Log().empty());
}

// Expected sheet: row 1 the two title labels joined by four spaces, row 2 the column titles, rows
// 3 to 5 the records, row 6 the total and row 7 the label below the grid.
TEST_F(PreviewTest, SpreadsheetCopySavedAsXlsxHoldsTitlesHeaderRowsAndFooters)
{
    Header();
    Label(1, u"药品清单"_s, {}, 100, 100);
    Label(2, u"2026年"_s, {}, 600, 115); // within 2 mm: the same line
    Label(3, u"制表人"_s, {}, 100, 2600); // below the grid
    GridSpec g;
    // Quantities 1.5, 3 and 4.5; their sum 9 is the total looked for in B6.
    g.sql = u"select 'D' || n NAME, n * 1.5 QTY from generate_series(1, 3) n"_s;
    Grid(g);
    Col(0, u"名称"_s, u"NAME"_s, 300);
    Col(1, u"数量"_s, u"QTY"_s, 200, 2, 1); // a sum in the total footer
    bool exportShown = false;
    QString error;
    const QString file = dir.filePath(u"copy.xlsx"_s);
    SetFileDialogHook([&file](FileDialogRequest& r) {
        EXPECT_TRUE(r.save);
        r.fileName = file;
        return true;
    });
    SetTemplatePreviewShower([&](const TTplPageRecorder& p, const TPrintTemplate& tpl, const TplAfterPrint& after) {
        TFrm_Tpl_Preview form(p, tpl, after);
        // The button counts as visible only while its window is shown, so the window is shown
        // before the button is read.
        form.show();
        exportShown = form.TlBtnExport->isVisible();
        form.TlBtnExport->click();
        form.hide();
    });
    // The shower, the click and the save all run inside this call, so the file is complete when it
    // returns.
    ASSERT_TRUE(PrintTemplateReport(u"select 1 X from dual"_sql, u"0"_s, QString::number(kId)));
    ASSERT_TRUE(exportShown);
    EXPECT_TRUE(prompter.Log().empty());
    const XlsxContent x = ReadXlsx(file);
    ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
    EXPECT_EQ(x.Text(u"A1"_s), u"药品清单    2026年"_s);
    EXPECT_EQ(x.Attr(u"A1"_s, "bold"), u"true"_s);
    EXPECT_EQ(x.Attr(u"A1"_s, "h"), u"center"_s);
    EXPECT_EQ(x.Attr(u"A1"_s, "font"), u"宋体"_s);
    EXPECT_EQ(x.Text(u"A2"_s), u"名称"_s);
    EXPECT_EQ(x.Text(u"B2"_s), u"数量"_s);
    EXPECT_EQ(x.Attr(u"A2"_s, "bold"), u"true"_s) << "the header font";
    EXPECT_EQ(x.Text(u"A3"_s), u"D1"_s);
    EXPECT_EQ(x.Text(u"B5"_s), u"4.5"_s);
    EXPECT_EQ(x.Text(u"A5"_s), u"D3"_s);
    EXPECT_EQ(x.Text(u"B6"_s), u"9"_s) << "the total footer";
    EXPECT_EQ(x.Attr(u"B6"_s, "l"), u"thin"_s);
    EXPECT_EQ(x.Attr(u"A2"_s, "t"), u"thin"_s);
    EXPECT_EQ(x.Text(u"A7"_s), u"制表人"_s);
    EXPECT_EQ(x.Attr(u"A7"_s, "h"), u"center"_s) << "a bold line is centred";
    EXPECT_TRUE(x.merges.contains(u"A1:B1"_s)) << x.merges.join(u' ').toStdString();
    EXPECT_TRUE(x.merges.contains(u"A7:B7"_s)) << x.merges.join(u' ').toStdString();
    EXPECT_FALSE(x.cells.contains(u"A8"_s));
}

TEST_F(PreviewTest, MenuShowZeroHidesExportAndWritesNoCopy)
{
    struct Case
    {
        int menuShow;
        bool exported;
    };
    for (const Case& c : {Case {0, false}, Case {1, true}}) {
        // Both passes write the same template id, so the records of the pass before are removed
        // first.
        testDb->Exec(u"delete from t_ctltemp where f_sysid='T'; delete from t_CtlLabel where f_sysid='T'"_sql);
        Header({}, 0, 0, 0, 1);
        Label(1, u"标题"_s, {});
        testDb->Exec(u"update t_ctltemp set F_MENUSHOW = :M where f_sysid = 'T'"_sql, {{u"M"_s, c.menuShow}});
        bool shown = false, visible = false, copied = false;
        SetTemplatePreviewShower([&](const TTplPageRecorder& p, const TPrintTemplate& tpl, const TplAfterPrint& after) {
            shown = true;
            // The copy may be absent altogether, so the pointer is tested before its rows are
            // counted.
            copied = p.SheetCopy() && p.SheetCopy()->LastRow() > 0;
            TFrm_Tpl_Preview form(p, tpl, after);
            // Read on the shown window: a tool bar shows its buttons as it lays itself out.
            form.show();
            visible = form.TlBtnExport->isVisible();
            EXPECT_TRUE(form.TlBtnRefresh->isVisible());
            form.hide();
        });
        ASSERT_TRUE(ShowTemplatePreview(kId));
        ASSERT_TRUE(shown);
        EXPECT_EQ(visible, c.exported) << c.menuShow;
        EXPECT_EQ(copied, c.exported) << c.menuShow;
    }
}

TEST_F(PreviewTest, CancelledOrFailedExportSaysSo)
{
    Header({}, 0, 0, 0, 1);
    Label(1, u"标题"_s, {});
    struct Case
    {
        bool chosen;
        QString file;
        const char16_t* message;
    };
    // The first case refuses the dialog. The second accepts a name in a folder that does not
    // exist, so the failure comes from the save itself.
    for (const Case& c :
        {Case {false, {}, u"没有保存文件。"}, Case {true, u"/no/such/folder/x.xlsx"_s, u"文件保存失败"}}) {
        // Emptied for each case, so that exactly one message belongs to it.
        prompter.Reset();
        SetFileDialogHook([&c](FileDialogRequest& r) {
            r.fileName = c.file;
            return c.chosen;
        });
        SetTemplatePreviewShower([](const TTplPageRecorder& p, const TPrintTemplate& tpl, const TplAfterPrint& after) {
            TFrm_Tpl_Preview form(p, tpl, after);
            form.TlBtnExport->click();
        });
        ASSERT_TRUE(PrintTemplateReport(u"select 1 X from dual"_sql, u"0"_s, QString::number(kId)));
        ASSERT_EQ(prompter.Log().size(), 1u);
        EXPECT_TRUE(prompter.Log()[0].request.text.startsWith(QString::fromUtf16(c.message)))
            << prompter.Log()[0].request.text.toStdString();
    }
}

TEST_F(PreviewTest, TwoLevelHeaderCopiesAsTwoRowsMergedAsDrawnAndEveryPageFollows)
{
    Header();
    Label(1, u"清单"_s, {}, 100, 100);
    GridSpec g;
    // Thirty rows at fourteen a page: (700 - 2 x 60) / 40 = 14.5, of which 14 fit. The pages hold
    // 14, 14 and 2 rows.
    g.sql = u"select 'D' || n NAME, 'S' || n GG from generate_series(1, 30) n"_s;
    g.height = 700; // two header rows of 60 and rows of 40: fourteen rows a page
    Grid(g);
    // The bar splits a title into band and column. Equal bands side by side become one merged cell
    // above the two column titles.
    Col(0, u"药品|名称"_s, u"NAME"_s);
    Col(1, u"药品|规格"_s, u"GG"_s);
    std::shared_ptr<SheetBook> copy;
    // The shared pointer keeps the sheet alive after the recorder it came from is gone.
    SetTemplatePreviewShower(
        [&copy](const TTplPageRecorder& p, const TPrintTemplate&, const TplAfterPrint&) { copy = p.SheetCopy(); });
    ASSERT_TRUE(PrintTemplateReport(u"select 1 X from dual"_sql, u"0"_s, QString::number(kId)));
    ASSERT_TRUE(copy);
    const SheetBook& b = *copy;
    EXPECT_EQ(b.Text(1, 1), u"清单"_s);
    EXPECT_EQ(b.Text(2, 1), u"药品"_s);
    // Asked at the second column, and answered with the whole range starting at the first.
    EXPECT_EQ(b.MergeAt(2, 2), (SheetRange {2, 1, 2, 2})) << "the band over both columns";
    EXPECT_EQ(b.Text(3, 1), u"名称"_s);
    EXPECT_EQ(b.Text(3, 2), u"规格"_s);
    EXPECT_EQ(b.Text(4, 1), u"D1"_s);
    // Each page repeats title, header and its rows below the previous page's, one blank row between.
    QStringList firsts;
    for (int r = 1; r <= b.LastRow(); ++r) {
        if (b.Text(r, 1) == u"清单"_s) {
            // Three rows below a title, past the two header rows, lies the page's first record:
            // D1, D15 and D29.
            firsts << b.Text(r + 3, 1);
        }
    }
    EXPECT_EQ(firsts.size(), 3);
    EXPECT_EQ(firsts.value(0), u"D1"_s);
    EXPECT_EQ(b.Text(b.LastRow(), 1), u"D30"_s);
    int rows = 0;
    for (int r = 1; r <= b.LastRow(); ++r) {
        rows += b.Text(r, 1).startsWith(u'D') ? 1 : 0;
    }
    EXPECT_EQ(rows, 30) << "every row once";
}
