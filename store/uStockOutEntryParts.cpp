/*
 * Builds two hidden drug lookups as children of a grid's viewport, one over a drug view and one
 * over a batch view, from a shared column list that varies with batch and loss.
 */
#include "uStockOutEntryParts.h"

#include "DataGrid.h"
#include "InputEditBDE.h"
#include "uGridLookupHelpers.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Four strings describe a column: field, caption, width and a 是/否 visibility flag. The variants
// swap columns in place and add the batch extras at the end, so a shared field such as YPNM00
// stays at position 5, counted from 0, whichever list is built.
QStringList DrugLookupFields(bool byBatch, bool loss)
{
    const auto hidden = [](const QString& field) { return QStringList {field, field, u"0"_s, u"否"_s}; };
    QStringList f {u"YPMC00"_s, u"药品名称"_s, u"140"_s, u"是"_s, u"YPGG00"_s, u"规格"_s, u"80"_s, u"是"_s, u"YPBM00"_s,
        u"编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s, u"60"_s, u"是"_s};
    f << (byBatch ? QStringList {u"SCPH00"_s, u"生产批号"_s, u"70"_s, u"是"_s}
                  : QStringList {u"WBSM00"_s, u"五笔"_s, u"0"_s, u"否"_s});
    f << hidden(u"YPNM00"_s) << hidden(u"KCDW00"_s) << hidden(u"K2J000"_s);
    f << (loss ? QStringList {u"LSJ000"_s, u"零售价"_s, u"60"_s, u"是"_s} : hidden(u"LSJ000"_s));
    f << hidden(u"Z2J000"_s) << hidden(u"M2J000"_s) << hidden(u"GJJ000"_s) << hidden(u"YKBMBH"_s);
    f << (byBatch ? u"SJKCSL"_s : u"YKKC00"_s) << u"库存"_s << u"60"_s << u"是"_s;
    f << u"SPM000"_s << u"商品名"_s << (loss ? u"0"_s : u"80"_s) << (loss ? u"否"_s : u"是"_s);
    if (byBatch && !loss)
        f << u"YPSXRQ"_s << u"失效日期"_s << u"70"_s << u"是"_s;
    // YKRKPC comes last, at position 15 for a loss but 16 for a stock-out, where YPSXRQ precedes
    // it.
    if (byBatch)
        f << hidden(u"YKRKPC"_s);
    return f;
}

TInputEditBDE* NewHiddenLookup(TDBGridEh* grid, const QString& name)
{
    auto* lookup = new TInputEditBDE(grid->viewport(), name);
    lookup->hide();
    return lookup;
}

} // namespace

std::pair<TInputEditBDE*, TInputEditBDE*> NewStockOutDrugLookups(TDBGridEh* grid, bool loss)
{
    TInputEditBDE* drugs = NewHiddenLookup(grid, u"IEdtYPMC"_s);
    SetLookupTable(drugs, u"VW_YF_YPSRTS_ALL"_s, DrugLookupFields(false, loss), u"YPBM00"_s, u"YPMC00"_s);
    TInputEditBDE* batches = NewHiddenLookup(grid, u"IEdtYPMC1"_s);
    SetLookupTable(batches, u"VW_YF_YPPCKCTS"_s, DrugLookupFields(true, loss), u"YPBM00"_s, u"YPMC00"_s);
    return {drugs, batches};
}
