/*
 * Builds the grid's columns from left to right in call order, so moving a call moves its column on
 * screen.
 */
#include "uWardPatientLines.h"

#include "DataGrid.h"
#include "uReviewFormBase.h"
#include "uWardWidgets.h"

using namespace Qt::StringLiterals;

TGridColumn* AddPatientLineColumns(TDBGridEh* grid)
{
    grid->AddColumn(u"colZYH000"_s, u"ZYH000"_s, u"住院号"_s, 80);
    grid->AddColumn(u"colCH0000"_s, u"CH0000"_s, u"床号"_s, 50);
    TotalCaption(grid->AddColumn(u"colBRXM00"_s, u"BRXM00"_s, u"姓名"_s, 70));
    // These three go between name and quantity. The quantity column below is summed in the footer,
    // beside the caption under the name.
    AddReviewColumns(
        grid, {{u"DJL000"_s, u"次计量"_s, 60}, {u"PCMC00"_s, u"频次"_s, 50}, {u"YYFF00"_s, u"用药方法"_s, 90}});
    grid->AddColumn(u"colYPZSL0"_s, u"YPZSL0"_s, u"数量"_s, 50)->FooterKind = TFooterKind::Sum;
    grid->AddColumn(u"colQLDW00"_s, u"QLDW00"_s, u"单位"_s, 40);
    return grid->AddColumn(u"colLSDJ00"_s, u"LSDJ00"_s, u"单价"_s, 60);
}
