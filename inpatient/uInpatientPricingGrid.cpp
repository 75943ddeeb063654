/*
 * Sets up a pricing grid in two steps: the amount columns are added first, then the finish ties
 * the grid to its query and to the typing of CSL000, a column the first step creates.
 */
#include "uInpatientPricingGrid.h"

#include "DataGrid.h"
#include "uInpatientGrids.h"
#include "uPricingShared.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

void AddInpatientAmountColumns(TDBGridEh* grid)
{
    TGridColumn* name = AddLineColumn(grid, u"YPMC00"_s, u"药品名称"_s, 160, true);
    name->FooterKind = TFooterKind::Text;
    name->FooterText = u"合  计"_s;
    AddLineColumn(grid, u"YPGG00"_s, u"规格"_s, 80, true)->FooterKind = TFooterKind::Count;
    AddLineColumn(grid, u"JLDW00"_s, u"单位"_s, 40, true);
    AddLineColumn(grid, u"CSL000"_s, u"数量"_s, 60, false);
    AddLineColumn(grid, u"LSDJ00"_s, u"单价"_s, 60, true)->DisplayFormat = u"0.0000"_s;
    SumAmount(AddLineColumn(grid, u"C_YPJE"_s, u"金额"_s, 70, true));
}

void FinishInpatientLineGrid(TDBGridEh* grid, Query* lines, std::function<void(const QString&)> setQuantity)
{
    FinishInsuredLineGrid(grid, lines);
    // Each part of the pattern is optional, so 12, 12.5, .5 and an empty text match it in full,
    // while -1 and 1e3 do not.
    HandTypedTextToForm(grid, u"CSL000"_s, std::move(setQuantity), QRegularExpression(u"[0-9]*\\.?[0-9]*"_s));
}
