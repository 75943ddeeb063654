/*
 * Builds the widgets, grid columns and line queries that store windows put together in their own
 * combinations. The functions that make something return it or write it into the caller's pointer,
 * and the parent, form or owner passed in goes to the new object. Grids and queries meet only
 * through field names: NewStockInLinesQuery selects fields that AddStockInLineColumns shows,
 * RKZSL0 being there for a caller's quantity column. A requisition list is laid out once by
 * NewRequisitionListPane and can then be refilled by OpenRequisitionList for other dates.
 */
#include "uStoreReviewParts.h"

#include "DBgridEhAgentUnit.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormWidgets.h"
#include "uFieldCaptions.h"
#include "uModuleGlobals.h"
#include "uStockInBooking.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

void MakeToolBarButtons(QWidget* bar, std::initializer_list<TToolBarButton> buttons)
{
    // An entry built from a kind has Kind set and no Caption, one built from a caption leaves Kind
    // unset, so the optional alone picks the maker. Button must point to a live member, as it is
    // written here.
    for (const TToolBarButton& b : buttons) {
        *b.Button = b.Kind ? MakeToolButton(bar, b.Name, *b.Kind) : MakeTextButton(bar, b.Name, b.Caption);
        if (b.Hidden)
            (*b.Button)->hide();
    }
}

void AddListFilterAndChooser(
    QObject* form, TDBGridEh* list, TDBGridEh* lines, TDbGridEhFilter*& filter, TDBgridEhAgent*& chooser)
{
    filter = new TDbGridEhFilter(form, u"DbGridEhFilter1"_s);
    filter->SetDbGridEh(list);
    chooser = new TDBgridEhAgent(form, u"DBgridEhAgent1"_s);
    chooser->SetSource(lines);
}

void LayOutStorePage(QWidget* page, std::initializer_list<QWidget*> above, QWidget* body)
{
    auto* layout = new QVBoxLayout(page);
    for (QWidget* widget : above)
        layout->addWidget(widget);
    layout->addWidget(body, 1);
}

Query* NewStockInLinesQuery(QObject* owner, bool insuranceCodes)
{
    auto* query = new Query({}, nullptr, owner);
    query->setObjectName(u"QueryYPRKMX"_s);
    // Both variants end with a comma because the quantity text follows directly. The insurance
    // variant rounds the two prices to 4 decimals but keeps their names, so the same grid columns
    // fit either one.
    const Sql columns = insuranceCodes
        ? u" round(A.LSDJ00,4) LSDJ00, round(A.GJDJ00,4) GJDJ00,"
          u" A.SCPH00,A.YPSXRQ,A.BZ0000,A.YKRKPC,B.YPMLBZ,B.K2J000,B.GJBZBM,B.GJBZMC,"_sql
        : u"A.LSDJ00,A.GJDJ00, A.SCPH00,A.YPSXRQ,A.BZ0000,A.YKRKPC,B.YPMLBZ,"_sql;
    // RKZSL0 joins whole units and the rest: with RKSL00 2.5, ZHL000 20 and ZJJL2J 1 it reads 2
    // and the line unit, then trunc(0.5 x 20 / 1) = 10 and the measure unit. Below 1 the first
    // part is left out, for a whole quantity the second. nullif turns a ZJJL2J of 0 into null
    // instead of a division error.
    query->SetSQL(u"SELECT A.YPRKPC,A.RKDH00,A.YPNM00,A.YPMC00,A.YPGG00,A.RKSL00,A.RKDW00,A.ZHL000,"_sql + columns
        + u" coalesce(case when A.RKSL00>=1 then to_char(trunc(A.RKSL00))::varchar2||trim(A.RKDW00)::varchar2 end,'')"
          u" ||coalesce(case when A.RKSL00-trunc(A.RKSL00)<>0 then"
          u" to_char(trunc((A.RKSL00-trunc(A.RKSL00))*A.ZHL000/nullif(B.ZJJL2J,0)))::varchar2||trim(B.ZJJLDW)::varchar2 end,'') RKZSL0,"_sql
        + kStockInLineAmounts
        + u" FROM YF_YPRKMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00 WHERE A.RKDH00=:RKDH00 ORDER BY A.YPRKPC"_sql);
    return query;
}

void AddStockInLineColumns(TDBGridEh* grid, std::initializer_list<TReviewColumn> quantity, bool catalogueNote)
{
    AddReviewColumns(grid,
        {{u"YPMC00"_s, u"药品名称"_s, 140, {}, TFooterKind::Text, u"合  计"_s},
            {u"YPGG00"_s, u"规格"_s, 90, {}, TFooterKind::Count}});
    AddReviewColumns(grid, quantity);
    AddReviewColumns(grid,
        {{u"LSDJ00"_s, u"零售价|单价"_s, 70, u"0.0000"_s},
            {u"C_RKJE"_s, u"零售价|金额"_s, 70, u"0.00"_s, TFooterKind::Sum},
            {u"GJDJ00"_s, u"购进价|单价"_s, 70, u"0.0000"_s},
            {u"C_GJJE"_s, u"购进价|金额"_s, 70, u"0.00"_s, TFooterKind::Sum},
            {u"C_JXCJ"_s, u"进销差价"_s, 70, u"0.00"_s, TFooterKind::Sum}, {u"SCPH00"_s, u"批号"_s},
            {u"YPSXRQ"_s, u"有效期"_s}});
    if (catalogueNote)
        AddReviewColumns(grid, {{u"YPMLBZ"_s, u"药品目录备注"_s, 100}});
}

// The retail amount is read from C_CKJE here, while the stock-in columns read C_RKJE, so a grid's
// query has to supply the field of its own column set.
void AddStockOutLineColumns(TDBGridEh* grid, const QString& totalText, std::initializer_list<TReviewColumn> quantity,
    std::initializer_list<TReviewColumn> tail)
{
    AddReviewColumns(grid,
        {{u"YPMC00"_s, u"药品名称"_s, 80, {}, TFooterKind::Text, totalText},
            {u"YPGG00"_s, u"规格"_s, 80, {}, TFooterKind::Count}});
    AddReviewColumns(grid, quantity);
    AddReviewColumns(grid,
        {{u"GJDJ00"_s, u"购进价|单价"_s, 80, u"0.0000"_s},
            {u"C_GJJE"_s, u"购进价|金额"_s, 80, u"0.00"_s, TFooterKind::Sum},
            {u"LSDJ00"_s, u"零售价|单价"_s, 80, u"0.0000"_s},
            {u"C_CKJE"_s, u"零售价|金额 "_s, 80, u"0.00"_s, TFooterKind::Sum},
            {u"C_JXCJ"_s, u"进销差价"_s, 80, u"0.00"_s, TFooterKind::Sum}});
    AddReviewColumns(grid, tail);
}

// The label is made by the caller; adding it to the layout makes it a child of the new row,
// whatever parent it had before.
QWidget* NewRequisitionDateRow(QWidget* parent, QLabel* label, QDateEdit*& start, QDateEdit*& end)
{
    auto* dates = new QWidget(parent);
    start = MakeDateEdit(dates, u"DTPStart"_s);
    end = MakeDateEdit(dates, u"DTPEnd"_s);
    auto* row = new QHBoxLayout(dates);
    row->setContentsMargins(0, 0, 0, 0);
    // Each key caption stands before the box its key focuses.
    row->addWidget(label);
    row->addWidget(CaptionOf(start, u"(&1)"_s));
    row->addWidget(start);
    row->addWidget(CaptionOf(end, u"(&2)"_s));
    row->addWidget(end);
    row->addStretch();
    return dates;
}

QWidget* NewRequisitionListPane(QWidget* parent, Query* list, bool withStore, TDBGridEh*& grid)
{
    auto* pane = new QWidget(parent);
    grid = NewReviewGrid(pane, u"DBGridEhSLDH"_s, list, false);
    grid->AddColumn(u"colYPQLDH"_s, u"YPQLDH"_s, u"请领单号"_s, 100);
    grid->AddColumn(u"colZWXM00"_s, u"ZWXM00"_s, u"经领人"_s, 70);
    grid->AddColumn(u"colQLRQ00"_s, u"QLRQ00"_s, u"请领日期"_s, 80);
    // The store column reads BMMC00, so list must select that field when withStore is set.
    if (withStore)
        grid->AddColumn(u"colBMMC00"_s, u"BMMC00"_s, u"药库"_s, 80);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(u"申领单号"_s, pane));
    layout->addWidget(grid, 1);
    return pane;
}

void OpenRequisitionList(Query* list, const QString& start, const QString& end)
{
    // Closed first so that Open runs the query again with the new parameters; list's SQL must name
    // all three.
    list->Close();
    list->ParamByName(u"CKQXBH"_s).SetAsInteger(PharmacyDeptNo);
    list->ParamByName(u"START_RQ"_s).SetAsString(start);
    list->ParamByName(u"END_RQ"_s).SetAsString(end);
    list->Open();
}
