#include "uSlipReviewParts.h"

#include "DataGrid.h"
#include "uReviewFormBase.h"

using namespace Qt::StringLiterals;

TDBGridEh* NewWardSlipLinesGrid(
    QWidget* parent, Query* lines, const QString& quantityCaption, const QString& priceCaption)
{
    auto* grid = new TDBGridEh(parent, u"DBGridEh1"_s);
    grid->SetDataSet(lines);
    grid->SetFooterVisible(true);
    grid->SetStripes(true);
    AddReviewColumns(grid,
        {{u"YPMC00"_s, u"药品名称"_s, 140, {}, TFooterKind::Text, u"合计"_s},
            {u"YPGG00"_s, u"规格"_s, 90, {}, TFooterKind::Count}, {u"DW0000"_s, u"单位"_s, 40},
            {u"JCSL00"_s, quantityCaption, 60}, {u"LSDJ00"_s, priceCaption, 70, u"0.0000"_s},
            {u"C_CKJE"_s, u"零售价|金额 "_s, 70, u"0.00"_s, TFooterKind::Sum}});
    return grid;
}

void AddBorrowedLineColumns(TDBGridEh* grid, const QString& purchasePrice, const QString& retailPrice)
{
    AddReviewColumns(grid,
        {{u"YPMC00"_s, u"药品名称"_s, 140, {}, TFooterKind::Text, u"合  计"_s},
            {u"YPGG00"_s, u"规格"_s, 90, {}, TFooterKind::Count}, {u"CKDW00"_s, u"单位"_s, 40},
            {u"CKSL00"_s, u"数量"_s, 60}, {u"JYSYSL"_s, u"剩余数量"_s, 60},
            {purchasePrice, u"购进价|单价"_s, 70, u"0.0000"_s},
            {u"C_GJJE"_s, u"购进价|金额"_s, 70, u"0.00"_s, TFooterKind::Sum},
            {retailPrice, u"零售价|单价"_s, 70, u"0.0000"_s},
            {u"C_CKJE"_s, u"零售价|金额"_s, 70, u"0.00"_s, TFooterKind::Sum},
            {u"C_JXCJ"_s, u"进销差价"_s, 70, u"0.00"_s, TFooterKind::Sum}},
        true);
}
