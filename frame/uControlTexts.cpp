/*
 * Keeps a map of widget texts by resource identifier and offers helpers that act on module forms,
 * grid columns and tab pages. LocalizeDevExpressStrings copies the fixed table into the map and
 * ControlText reads only the map, so a text fetched before that copy is the caller's fallback and
 * does not change later by itself. The other functions share no state with the texts: they test
 * what they are given and leave anything unsuitable alone, or return nullptr where a column was
 * sought.
 */
#include "uControlTexts.h"

#include "DataGrid.h"
#include "uBaseDLLForm.h"
#include "uFormHosting.h"

#include "uTextRules.h"
#include <QGroupBox>
#include <QHash>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// The map is built on the first call, so it does not depend on the order in which static objects
// of other units are initialised. Access to it is not locked once it exists.
QHash<QString, QString>& TextsInForce()
{
    static QHash<QString, QString> texts;
    return texts;
}

} // namespace

// Built once and returned by reference, so the reference stays good while the module is loaded. An
// identifier entered twice would end with its later text, because the copy into the map runs in
// table order.
const QList<QPair<QString, QString>>& ControlTextTable()
{
    static const QList<QPair<QString, QString>> table {
        {u"scxGridNoDataInfoText"_s, u""_s},
        {u"scxGridGroupByBoxCaption"_s, u"拖放列到这里以便按该列进行分组"_s},
        {u"cxSGridSortColumnAsc"_s, u"升序排列"_s},
        {u"cxSGridSortColumnDesc"_s, u"降序排列"_s},
        {u"cxSGridClearSorting"_s, u"清除排列"_s},
        {u"cxSGridGroupByThisField"_s, u"按本列分组"_s},
        {u"cxSGridGroupByBox"_s, u"分组箱"_s},
        {u"cxSGridShowFooter"_s, u"合计栏"_s},
        {u"cxSGridShowGroupFooter"_s, u"分组合计栏"_s},
        {u"cxSGridRemoveColumn"_s, u"移除本列"_s},
        {u"cxSGridFieldChooser"_s, u"列选择"_s},
        {u"cxSGridBestFit"_s, u"最佳列宽(本列)"_s},
        {u"cxSGridBestFitAllColumns"_s, u"最佳列宽(所有列)"_s},
        {u"scxGridCustomizationFormColumnsPageCaption"_s, u"列选项"_s},
        {u"scxGridCustomizationFormCaption"_s, u"个性化设置"_s},
        {u"sdxMenuView"_s, u"视图"_s},
        {u"sdxPrintPreview"_s, u"打印预览"_s},
        {u"sdxMenuViewMargins"_s, u"边际线"_s},
        {u"sdxMenuViewFlatToolBarButtons"_s, u"小工具栏图标"_s},
        {u"sdxMenuViewLargeToolBarButtons"_s, u"大工具栏图标"_s},
        {u"sdxMenuViewMarginsStatusBar"_s, u"边际栏"_s},
        {u"sdxMenuViewPagesStatusBar"_s, u"状态栏"_s},
        {u"sdxMenuViewPagesHeaders"_s, u"页头"_s},
        {u"sdxMenuViewPagesFooters"_s, u"页脚"_s},
        {u"sdxMenuViewThumbnails"_s, u"缩略图"_s},
        {u"sdxMenuFile"_s, u"文件"_s},
        {u"sdxMenuFileRebuild"_s, u"复原"_s},
        {u"sdxMenuFileDesign"_s, u"设计..."_s},
        {u"sdxMenuFilePrint"_s, u"打印..."_s},
        {u"sdxMenuFileLoad"_s, u"加载..."_s},
        {u"sdxMenuFileClose"_s, u"卸载"_s},
        {u"sdxMenuFileSave"_s, u"保存"_s},
        {u"sdxMenuFilePageSetup"_s, u"页面设置"_s},
        {u"sdxMenuToolsOptions"_s, u"选项"_s},
        {u"sdxMenuFileExit"_s, u"关闭"_s},
        {u"sdxMenuZoom"_s, u"缩放"_s},
        {u"sdxMenuFormat"_s, u"格式"_s},
        {u"sdxMenuGotoPage"_s, u"前往"_s},
        {u"cxSFilterDialogCaption"_s, u"自定义过滤"_s},
        {u"cxSFilterDialogRows"_s, u"过滤条件"_s},
        {u"cxSFilterDialogOperationAnd"_s, u"且"_s},
        {u"cxSFilterDialogOperationOr"_s, u"或"_s},
        {u"cxSFilterDialogUse"_s, u"用"_s},
        {u"cxSFilterDialogSingleCharacter"_s, u"指代单个字符"_s},
        {u"cxSFilterDialogCharactersSeries"_s, u"指代字符串"_s},
        {u"cxSFilterControlDialogActionOkCaption"_s, u"确定"_s},
        {u"cxSFilterControlDialogActionCancelCaption"_s, u"取消"_s},
        {u"cxSFilterOperatorEqual"_s, u"等于"_s},
        {u"cxSFilterOperatorNotEqual"_s, u"不等于"_s},
        {u"cxSFilterOperatorLess"_s, u"小于"_s},
        {u"cxSFilterOperatorLessEqual"_s, u"小等于"_s},
        {u"cxSFilterOperatorGreater"_s, u"大于"_s},
        {u"cxSFilterOperatorGreaterEqual"_s, u"大等于"_s},
        {u"cxSFilterOperatorLike"_s, u"像"_s},
        {u"cxSFilterOperatorNotLike"_s, u"不像"_s},
        {u"cxSFilterOperatorBetween"_s, u"在...二者之间"_s},
        {u"cxSFilterOperatorNotBetween"_s, u"不在...二者之间"_s},
        {u"cxSFilterOperatorInList"_s, u"在...之内"_s},
        {u"cxSFilterOperatorNotInList"_s, u"不在...之内"_s},
        {u"cxSFilterOperatorIsNull"_s, u"为空"_s},
        {u"cxSFilterOperatorIsNotNull"_s, u"不为空"_s},
        {u"cxSFilterBoxAllCaption"_s, u"(所有)"_s},
        {u"cxSFilterBoxCustomCaption"_s, u"(自定义)"_s},
        {u"cxSFilterControlDialogActionOpenCaption"_s, u"打开..."_s},
        {u"cxSFilterControlDialogActionSaveCaption"_s, u"另存为..."_s},
        {u"cxSFilterControlDialogActionApplyCaption"_s, u"应用"_s},
        {u"cxSFilterFooterAddCondition"_s, u"点击新增一个条件"_s},
        {u"cxSFilterRootButtonCaption"_s, u"过滤"_s},
        {u"cxSFilterRootGroupCaption"_s, u"<根节点>"_s},
        {u"cxSFilterControlNullString"_s, u"<空>"_s},
        {u"cxSFilterBoolOperatorAnd"_s, u"且"_s},
        {u"cxSFilterControlDialogCaption"_s, u"过滤创建"_s},
        {u"cxSFilterControlDialogNewFile"_s, u"未定义.flt"_s},
        {u"scxGridFilterCustomizeButtonCaption"_s, u"个性化设定"_s},
        {u"cxSFilterAddCondition"_s, u"增加条件"_s},
        {u"cxSFilterAddGroup"_s, u"增加分组"_s},
        {u"cxSFilterRemoveRow"_s, u"移除行"_s},
        {u"cxSFilterClearAll"_s, u"清除所有"_s},
        {u"cxSFilterGroupCaption"_s, u"应用到下列条件"_s},
        {u"sdxOrientation"_s, u"打印方向"_s},
        {u"sdxPortrait"_s, u"纵向"_s},
        {u"sdxLandscape"_s, u"横向"_s},
        {u"sdxPaperDimension"_s, u"大小"_s},
        {u"sdxPaperWidth"_s, u"宽度"_s},
        {u"sdxPaperHeight"_s, u"高度"_s},
        {u"sdxPaperSource"_s, u"纸张来源"_s},
        {u"sdxShading"_s, u"阴影"_s},
        {u"sdxPrintUsingGrayShading"_s, u"使用灰色阴影打印"_s},
        {u"sdxPrintOrder"_s, u"打印顺序"_s},
        {u"sdxDownThenOver"_s, u"先下后右"_s},
        {u"sdxOverThenDown"_s, u"先右后下"_s},
        {u"sdxPaper"_s, u"纸张"_s},
        {u"sdxPaperType"_s, u"类型"_s},
        {u"sdxPageSetupCaption"_s, u"页面设置"_s},
        {u"sdxStyleName"_s, u"样式名称"_s},
        {u"sdxBtnOptions"_s, u"配置..."_s},
        {u"sdxBtnPrint"_s, u"打印..."_s},
        {u"sdxBtnPreview"_s, u"预览..."_s},
        {u"sdxBtnOK"_s, u"确定"_s},
        {u"sdxBtnCancel"_s, u"取消"_s},
        {u"sdxBtnHelp"_s, u"帮助"_s},
        {u"sdxPage"_s, u"页面"_s},
        {u"sdxMargins"_s, u"边框"_s},
        {u"sdxHeaderFooter"_s, u"页眉页脚"_s},
        {u"sdxScaling"_s, u"缩放"_s},
    };
    return table;
}

// Insert replaces an existing entry, so calling this again leaves the same texts in force and adds
// no duplicates.
void LocalizeDevExpressStrings()
{
    for (const auto& [id, text] : ControlTextTable())
        TextsInForce().insert(id, text);
}

// The identifier must match exactly, including case. An identifier that is present returns its own
// text even if that is empty; the fallback serves only for one that is absent.
QString ControlText(const QString& resourceId, const QString& fallback)
{
    const auto it = TextsInForce().constFind(resourceId);
    return it == TextsInForce().constEnd() ? fallback : *it;
}

// Reaches only forms that are open now, and only components the form itself owns, so those inside
// embedded frames are not touched. A form opened later does not get the name from this call.
void ApplySkinName(const QString& skinName)
{
    for (TBaseDLLForm* form : ModuleForms()) {
        for (QObject* component : OwnedComponents(form)) {
            if (qobject_cast<QPushButton*>(component) || qobject_cast<QGroupBox*>(component)
                || qobject_cast<TcxGridDBTableView*>(component))
                component->setProperty("SkinName", skinName);
        }
    }
}

void SetGridColumnVisible(QObject* component, bool visible)
{
    // A null component fails both casts and ends here too. Passing either cast is what makes the
    // static_cast to TGridColumn below valid.
    if (!qobject_cast<TcxGridDBColumn*>(component) && !qobject_cast<TcxGridDBBandedColumn*>(component))
        return;
    // A column the operator's rights hide is not his to show again through a column chooser.
    auto* column = static_cast<TGridColumn*>(component);
    // Hiding goes through Withhold and not SetVisible(false), so the two branches are not mirror
    // images.
    if (visible)
        column->SetVisible(true);
    else
        column->Withhold();
}

TGridColumn* FindBandedColumnByPos(TcxGridDBBandedTableView* view, int bandIndex, int colPosition)
{
    // With three bands the valid indexes are 0 to 2; an index of 3 returns nullptr before any
    // column is looked at.
    if (!view || bandIndex < 0 || bandIndex >= view->Bands().size() || colPosition < 0)
        return nullptr;
    for (TGridColumn* column : view->Columns()) {
        // The position is compared with the column's own ColIndex within its band, not with its
        // place in Columns(). If two columns claim the same place, the earlier one in Columns() is
        // returned.
        if (column->BandIndex == bandIndex && column->ColIndex == colPosition)
            return column;
    }
    return nullptr;
}

TGridColumn* FindBandedColumnByField(TcxGridDBBandedTableView* view, const QString& fieldName)
{
    // Trimming serves only this blank test; the comparison below receives the name as it was
    // passed.
    if (!view || TrimText(fieldName).isEmpty())
        return nullptr;
    // Bands form the outer loop so that band order outranks column order: if Columns() holds a
    // match in band 1 and after it a match in band 0, the one in band 0 is returned. A column
    // whose BandIndex lies outside the view's bands is not found.
    for (int band = 0; band < view->Bands().size(); ++band) {
        for (TGridColumn* column : view->Columns()) {
            if (column->BandIndex == band && SameTextAscii(column->FieldName(), fieldName))
                return column;
        }
    }
    return nullptr;
}

void SyncTabVisible(QObject* component)
{
    auto* page = qobject_cast<QWidget*>(component);
    // QTabWidget keeps its pages in an inner QStackedWidget, so a page's parent is that stack and
    // its grandparent the tab widget. A page of a stack that stands alone passes this test and is
    // turned away by the next one.
    if (!page || !qobject_cast<QStackedWidget*>(page->parentWidget()))
        return;
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    if (!tabs)
        return;
    const int index = tabs->indexOf(page);
    // The tab widget answers -1 for a widget that is not one of its pages.
    if (index < 0)
        return;
    // A page of a tab widget is hidden by the stack whenever another page is current: its own
    // visibility is the one last set by the program (property "Visible"), else shown.
    const QVariant visible = page->property("Visible");
    // Hiding the tab keeps the page and its index, unlike removing it, so a later call can show it
    // again in the same place. A "Visible" property of false hides the tab; a page without the
    // property keeps its tab even while another page is current.
    tabs->setTabVisible(index, visible.isValid() ? visible.toBool() : true);
}
