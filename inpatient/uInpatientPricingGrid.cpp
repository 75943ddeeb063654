#include "uInpatientPricingGrid.h"

#include "DataGrid.h"
#include "uPricingShared.h"

#include <QRegularExpression>

#include <optional>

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
    TGridColumn* amount = AddLineColumn(grid, u"C_YPJE"_s, u"金额"_s, 70, true);
    amount->DisplayFormat = u"0.00"_s;
    amount->FooterKind = TFooterKind::Sum;
    amount->FooterFormat = u"0.00"_s;
}

void FinishInpatientLineGrid(TDBGridEh* grid, Query* lines, std::function<void(const QString&)> setQuantity)
{
    TGridColumn* insurance = AddLineColumn(grid, u"YBLB00"_s, u"医保类别"_s, 60, true);
    insurance->PickList = {u"甲类"_s, u"乙类"_s, u"民族"_s, u"非医保"_s, u"医保"_s};
    insurance->KeyList = {u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s};
    AddLineColumn(grid, u"ZFBL00"_s, u"自付比率"_s, 50, true);
    grid->SetFooterVisible(true);
    grid->SetStripes(true);
    grid->SetDataSet(lines);
    grid->AddRowColorRule([](Query& q, int record) -> std::optional<quint32> {
        const int f = q.FieldIndex(u"YBLB00"_s);
        if (f >= 0 && !q.IsNullAt(record, f) && q.AsStringAt(record, f) != u"7"_s)
            return 0x00C000;
        return std::nullopt;
    });
    HandTypedTextToForm(grid, u"CSL000"_s, std::move(setQuantity), QRegularExpression(u"[0-9]*\\.?[0-9]*"_s));
}
