/*
 * Sets up the look-ups for a checker and a manufacturer, and writes the manufacturer chosen into
 * the current line. The manufacturer's look-up starts hidden, and TakeChosenMaker hides and
 * empties it again, so one control serves line after line.
 */
#include "uNarcoticDispensingParts.h"

#include "Database.h"
#include "InputEditBDE.h"
#include "uGridLookupHelpers.h"

using namespace Qt::StringLiterals;

void LookUpCheckers(TInputEditBDE* edit)
{
    edit->QueryOption.FieldNumber = 5;
    // The texts come in groups of four: 20 of them make the 5 fields stated in FieldNumber, so
    // both must change together.
    edit->QueryOption.FieldList
        = {u"ZWXM00"_s, u"姓名"_s, u"80"_s, u"是"_s, u"XKH000"_s, u"卡号"_s, u"80"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s,
            u"60"_s, u"否"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s, u"否"_s, u"YGBH00"_s, u"工号"_s, u"60"_s, u"是"_s};
    edit->QueryOption.InputFieldBM = u"XKH000"_s;
    edit->QueryOption.InputFieldMC = u"ZWXM00"_s;
    edit->QueryOption.InputFieldPYM = u"PYSM00"_s;
    edit->QueryOption.InputFieldWBM = u"WBSM00"_s;
    edit->SetInputFieldIndex(TInputEditBDE::svPYM);
}

TInputEditBDE* NewMakerLookup(QWidget* owner)
{
    auto* lookup = new TInputEditBDE(owner, u"IEdtCJ"_s);
    SetLookupTable(lookup, u"BM_YPSCCJ"_s,
        {u"SCCJZW"_s, u"厂家"_s, u"160"_s, u"是"_s, u"SCCJBH"_s, u"编号"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s,
            u"60"_s, u"否"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s, u"否"_s},
        u"SCCJBH"_s, u"SCCJZW"_s);
    lookup->SetInputFieldIndex(TInputEditBDE::svPYM);
    lookup->hide();
    return lookup;
}

void TakeChosenMaker(TInputEditBDE* lookup, Query* lines)
{
    // Without a choice or a current line nothing is written, but the look-up is emptied all the
    // same.
    if (lookup->ResultValues.size() > 3 && lines->Active() && !lines->IsEmpty()) {
        lines->Edit();
        lines->FieldByName(u"YPSCCJ"_s).SetAsString(lookup->text());
        lines->Post();
    }
    lookup->hide();
    lookup->clear();
    lookup->ResultValues.clear();
}
