#pragma once
// The template report entry points: a template laid out once per row of a query (or per master row with
// its detail rows), previewed for mode "0" and printed at once for any other mode.

#include "Sql.h"
#include "Unit_TplLayout.h"

#include <QVariantMap>
#include <functional>
#include <memory>

class QPagedPaintDevice;

using TplAfterPrint = std::function<void()>;
// Shows the laid-out pages (mode "0"); printing from it calls `afterPrint` each time.
using TplPreviewShower
    = std::function<void(const TTplPageRecorder& pages, const TPrintTemplate& tpl, const TplAfterPrint& afterPrint)>;
// The device printed pages go to; nullptr when there is no printer.
using TplPrintTarget = std::function<std::unique_ptr<QPagedPaintDevice>()>;

// Empty restores the plain preview / the default printer.
void SetTemplatePreviewShower(TplPreviewShower shower);
void SetTemplatePrintTarget(TplPrintTarget target);

// The device a set print target gives; nullptr when none is set (the printer then is the system's).
bool TemplatePrintTargetSet();
std::unique_ptr<QPagedPaintDevice> TemplatePrintDevice();

// Prints the pages on the print target; false (and a message) when no page could go out.
bool PrintTemplatePages(const TTplPageRecorder& pages);

// True when pages were previewed or printed. A template id that is no whole number other than 0, a
// template that cannot be loaded or a run without content shows why and prints nothing. A failing report
// SQL raises its DbError.
bool PrintTemplateReport(const Sql& sql, const QString& mode, const QString& templateId,
    const TplAfterPrint& onAfterPrint = {}, const QString& sysId = {}, const QVariantMap& params = {});
bool PrintTemplateReportMasterDetail(const Sql& masterSql, const Sql& detailSql, const QString& mode,
    const QString& templateId, const TplAfterPrint& onAfterPrint = {}, const QString& sysId = {},
    const QVariantMap& masterParams = {}, const QVariantMap& detailParams = {});
bool RunTemplateReport(const Sql& sql, const QString& mode, const QString& templateId,
    const TplAfterPrint& onAfterPrint = {}, const QString& sysId = {}, const QVariantMap& params = {});
bool RunMasterDetailTemplateReport(const Sql& masterSql, const Sql& detailSql, const QString& mode,
    const QString& templateId, const TplAfterPrint& onAfterPrint = {}, const QString& sysId = {},
    const QVariantMap& masterParams = {}, const QVariantMap& detailParams = {});

// The template with its own data (parameter form, template SQL, grid SQL), its first record laid out and
// previewed. False when it cannot be loaded.
bool ShowTemplatePreview(int templateId);

// The local master/detail run of the ward slips: an empty master shows "没有内容可以打印！"; the detail is
// opened once per master row with the values `detailParamsFor` gives for that row; page numbers start
// again with every master row when asked.
struct TplMasterDetailRun
{
    Sql MasterSql;
    QVariantMap MasterParams;
    Sql DetailSql;
    std::function<QVariantMap(Query& master)> DetailParamsFor;
    QString Mode;
    QString TemplateId;
    bool RestartPageNumbers = false;
};
bool PrintMasterDetailTemplate(const TplMasterDetailRun& run);
bool PrintMasterDetailTemplate(const Sql& masterSql, const Sql& detailSql, const QString& mode,
    const QString& templateId, const QVariantMap& masterParams = {}, const QVariantMap& detailParams = {});
