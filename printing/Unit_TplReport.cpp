/*
 * Runs print templates against queries and hands the result to a preview or a printer. A run opens
 * its main query, loads the template, lets LayOutRecords draw onto a local page recorder and
 * passes that to Deliver, which picks preview or print by mode. ShowTemplatePreview takes a
 * shorter way, with one layout and no check for content. The two replaceable hooks at the top are
 * shared by all runs, and expected failures show a message and return false.
 */
#include "Unit_TplReport.h"

#include "FrmTpl_Preview.h"
#include "SheetBook.h"

#include "uDLLDM.h"
#include "uModuleGlobals.h"
#include "ufrmMessage.h"

#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace {

// An empty function means the built-in way: ShowTemplatePreviewWindow here, the default printer
// for the print target.
TplPreviewShower previewShower;
TplPrintTarget printTarget;

std::unique_ptr<QPagedPaintDevice> DefaultPrinter()
{
    // Checked before a QPrinter is built; a null result reaches PrintTemplatePages, which reports
    // it.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return printer->isValid() ? std::move(printer) : nullptr;
}

bool TemplateIdOf(const QString& text, int& id)
{
    bool ok = false;
    // Blanks around the number are accepted: " 12 " gives 12, while "", "12a" and "0" are refused
    // with the message. A negative number passes.
    id = text.trimmed().toInt(&ok);
    if (!ok || id == 0) {
        ShowMsg(u"自定义报表的模板ID设置有错，请与系统管理员联系！"_s);
        return false;
    }
    return true;
}

void BindValues(Query& q, const QVariantMap& params)
{
    // Values are matched by parameter name, so map order does not matter. Callers bind before they
    // open the query.
    for (auto it = params.begin(); it != params.end(); ++it) {
        q.ParamByName(it.key()).SetValue(it.value());
    }
}

bool ShowLoadFailure(const TPrintTemplate& tpl)
{
    // A failure without text stays silent. The result is false in either case, so callers can
    // return it directly.
    if (!tpl.LastError.isEmpty()) {
        if (tpl.LastErrorDetail.isEmpty()) {
            ShowError(tpl.LastError);
        } else {
            ShowErrorDetail(tpl.LastError, tpl.LastErrorDetail);
        }
    }
    return false;
}

bool HasContent(const TTplPageRecorder& pages)
{
    // A recorder has a page as soon as its document begins, so the page count cannot tell an empty
    // run; one operation on any page is enough.
    for (int i = 0; i < pages.PageCount(); ++i) {
        if (!pages.Page(i).ops.empty()) {
            return true;
        }
    }
    return false;
}

// Shows or prints a finished run; an empty run goes nowhere.
bool Deliver(const TTplPageRecorder& pages, const TPrintTemplate& tpl, const QString& mode, const TplAfterPrint& after)
{
    if (!HasContent(pages)) {
        ShowError(u"没有内容可以打印！"_s);
        return false;
    }
    // The preview receives `after` to call when it prints, so true here means shown, not printed.
    // Pages and template are locals of the callers; a shower that outlives this call needs its own
    // copies.
    if (mode == u"0") {
        (previewShower ? previewShower : ShowTemplatePreviewWindow)(pages, tpl, after);
        return true;
    }
    if (!PrintTemplatePages(pages)) {
        return false;
    }
    if (after) {
        after();
    }
    return true;
}

// A previewed run keeps a spreadsheet copy of what it draws, for the preview's export.
void OfferSheetCopy(TTplPageRecorder& pages, bool offered)
{
    // Has to be set before the layout draws, because the copy is written along with the pages.
    pages.SetSheetCopy(offered ? std::make_shared<SheetBook>() : nullptr);
}

QString SystemOf(const QString& sysId)
{
    return sysId.isEmpty() ? CurSystemCode : sysId;
}

} // namespace

void SetTemplatePreviewShower(TplPreviewShower shower)
{
    previewShower = std::move(shower);
}

void SetTemplatePrintTarget(TplPrintTarget target)
{
    printTarget = std::move(target);
}

bool TemplatePrintTargetSet()
{
    return bool(printTarget);
}

std::unique_ptr<QPagedPaintDevice> TemplatePrintDevice()
{
    return printTarget ? printTarget() : nullptr;
}

bool PrintTemplatePages(const TTplPageRecorder& pages)
{
    // The device is made for this one print and owned here, so it is destroyed on return. A null
    // device is caught before it is dereferenced.
    std::unique_ptr<QPagedPaintDevice> device = printTarget ? printTarget() : DefaultPrinter();
    if (!device || !PrintTplPages(pages, *device)) {
        ShowError(u"打印机不可用，没有打印！"_s);
        return false;
    }
    return true;
}

namespace {

// Lays every record of the main data set out on `pages`; with a detail data set, the detail is opened again
// for each record with the values `detailParamsFor` gives for it.
void LayOutRecords(TPrintTemplate& tpl, TTplPageRecorder& pages, Query& main, Query* detail,
    const std::function<QVariantMap(Query&)>& detailParamsFor = {}, bool restartPageNumbers = false)
{
    // The template borrows the caller's queries for the length of the layout. Without a detail
    // query GridData is left as it was, here and at the end.
    tpl.MainData = &main;
    if (detail) {
        tpl.GridData = detail;
    }
    TTplLayout layout(tpl, pages);
    layout.ApplyPaperSize();
    layout.BeginDocument();
    tpl.RowValues = QStringList(5, QString());
    int col = 0, row = 0;
    for (main.First(); !main.Eof(); main.Next()) {
        if (detail) {
            // Closing, binding and reopening in this order gives the detail rows for the current
            // main record. Without a parameter function it reopens with the values it already has.
            detail->Close();
            if (detailParamsFor) {
                BindValues(*detail, detailParamsFor(main));
            }
            detail->Open();
            detail->First();
        }
        layout.RenderRecord(col, row);
        // The last row's pages are counted as the document ends.
        if (restartPageNumbers && main.RecNo() < main.RecordCount()) {
            // With three records this runs after the first and second but not after the third.
            layout.RestartPageNumbers();
        }
    }
    layout.EndDocument();
    // The template goes on to the preview or printer after this, so it must not keep pointers to
    // queries that belong to the caller.
    tpl.MainData = nullptr;
    if (detail) {
        tpl.GridData = nullptr;
    }
}

} // namespace

bool PrintTemplateReport(const Sql& sql, const QString& mode, const QString& templateId,
    const TplAfterPrint& onAfterPrint, const QString& sysId, const QVariantMap& params)
{
    int id = 0;
    if (!TemplateIdOf(templateId, id)) {
        return false;
    }
    Query main(sql, HisDatabase());
    BindValues(main, params);
    main.Open();
    TPrintTemplate tpl(HisDatabase());
    // Set before Load, so the template already has its main data while loading. The query is
    // declared before the template and therefore outlives it.
    tpl.MainData = &main;
    if (!tpl.Load(SystemOf(sysId), id)) {
        return ShowLoadFailure(tpl);
    }
    TTplPageRecorder pages;
    OfferSheetCopy(pages, mode == u"0");
    LayOutRecords(tpl, pages, main, nullptr);
    return Deliver(pages, tpl, mode, onAfterPrint);
}

bool PrintTemplateReportMasterDetail(const Sql& masterSql, const Sql& detailSql, const QString& mode,
    const QString& templateId, const TplAfterPrint& onAfterPrint, const QString& sysId, const QVariantMap& masterParams,
    const QVariantMap& detailParams)
{
    int id = 0;
    if (!TemplateIdOf(templateId, id)) {
        return false;
    }
    Query master(masterSql, HisDatabase());
    BindValues(master, masterParams);
    master.Open();
    Query detail(detailSql, HisDatabase());
    TPrintTemplate tpl(HisDatabase());
    if (!tpl.Load(SystemOf(sysId), id)) {
        return ShowLoadFailure(tpl);
    }
    TTplPageRecorder pages;
    OfferSheetCopy(pages, mode == u"0");
    // The master row is ignored: the detail gets the same values for each record. Capturing by
    // reference is enough because the layout finishes within this call.
    LayOutRecords(tpl, pages, master, &detail, [&detailParams](Query&) { return detailParams; });
    return Deliver(pages, tpl, mode, onAfterPrint);
}

bool RunTemplateReport(const Sql& sql, const QString& mode, const QString& templateId,
    const TplAfterPrint& onAfterPrint, const QString& sysId, const QVariantMap& params)
{
    // Passes its arguments on unchanged, so a change to PrintTemplateReport shows here too.
    return PrintTemplateReport(sql, mode, templateId, onAfterPrint, sysId, params);
}

bool RunMasterDetailTemplateReport(const Sql& masterSql, const Sql& detailSql, const QString& mode,
    const QString& templateId, const TplAfterPrint& onAfterPrint, const QString& sysId, const QVariantMap& masterParams,
    const QVariantMap& detailParams)
{
    return PrintTemplateReportMasterDetail(
        masterSql, detailSql, mode, templateId, onAfterPrint, sysId, masterParams, detailParams);
}

bool ShowTemplatePreview(int templateId)
{
    TPrintTemplate tpl(HisDatabase());
    if (!tpl.Load(CurSystemCode, templateId)) {
        return ShowLoadFailure(tpl);
    }
    TTplPageRecorder pages;
    // There is no mode here, so the template's own MenuShow decides whether a sheet copy is kept.
    // Deliver is not used, and a page without content is still shown.
    OfferSheetCopy(pages, tpl.MenuShow == 1);
    TTplLayout layout(tpl, pages);
    layout.RenderOnce();
    (previewShower ? previewShower : ShowTemplatePreviewWindow)(pages, tpl, {});
    return true;
}

bool PrintMasterDetailTemplate(const TplMasterDetailRun& run)
{
    Query master(run.MasterSql, HisDatabase());
    BindValues(master, run.MasterParams);
    master.Open();
    // An empty master ends the run before the template is loaded, so this message wins over a bad
    // template id.
    if (master.IsEmpty()) {
        ShowErrorWithDetail({}, u"没有内容可以打印！"_s, {});
        return false;
    }
    bool ok = false;
    const int id = run.TemplateId.trimmed().toInt(&ok);
    TPrintTemplate tpl(HisDatabase());
    // Unlike TemplateIdOf, a bad id gets no message of its own: "x12" becomes 0 and the outcome is
    // left to Load.
    if (!tpl.Load(CurSystemCode, ok ? id : 0)) {
        return ShowLoadFailure(tpl);
    }
    Query detail(run.DetailSql, HisDatabase());
    TTplPageRecorder pages;
    OfferSheetCopy(pages, run.Mode == u"0");
    LayOutRecords(tpl, pages, master, &detail, run.DetailParamsFor, run.RestartPageNumbers);
    return Deliver(pages, tpl, run.Mode, {});
}

bool PrintMasterDetailTemplate(const Sql& masterSql, const Sql& detailSql, const QString& mode,
    const QString& templateId, const QVariantMap& masterParams, const QVariantMap& detailParams)
{
    // The values are listed in the order of the struct's fields, which has to stay in step. The
    // function keeps its own copy of detailParams, and the closing false lets page numbers run on
    // across master rows.
    TplMasterDetailRun run {
        masterSql, masterParams, detailSql, [detailParams](Query&) { return detailParams; }, mode, templateId, false};
    return PrintMasterDetailTemplate(run);
}
