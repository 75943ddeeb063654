/*
 * Supplies the grids, line query, message boxes and page layout from which slip windows are put
 * together. The grid builders tie a query to a grid and then add columns, whose field names that
 * query has to produce, as BorrowedLinesSql does for the C_ amounts. BorrowStepDone and
 * ConversionDone turn an outcome into a box for the user and a yes or no for the caller. Nothing
 * is remembered between calls.
 */
#include "uSlipReviewParts.h"

#include "DataGrid.h"
#include "Database.h"
#include "uDeptBorrowing.h"
#include "uReviewFormBase.h"
#include "ufrmMessage.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TDBGridEh* NewSlipListGrid(QWidget* parent, Query* list, std::initializer_list<TReviewColumn> columns)
{
    auto* grid = NewReviewGrid(parent, u"DBGridEh2"_s, list, false);
    AddReviewColumns(grid, columns, true);
    return grid;
}

void MarkPersonalBorrowing(TDBGridEh* grid, Query* slips)
{
    // The handler keeps the pointer, so slips must live as long as the grid can paint. The field
    // is looked up again on each call, and a list without CKBMBH keeps its normal colours.
    grid->OnGetCellColors = [slips](int record, TGridColumn*, QColor&, QColor& text) {
        const int dept = slips->FieldIndex(u"CKBMBH"_s);
        if (dept >= 0 && slips->AsStringAt(record, dept) == QString::number(kPersonalBorrowing))
            text = Qt::blue;
    };
}

Sql BorrowedLinesSql(const Sql& quantity)
{
    // Rounds to cents: price 1.2345 times 3 gives 370.35 cents, so 3.70. The small addend lifts a
    // product that fell just short of a half: 370.49996 becomes 370.50001 and rounds to 371.
    // quantity follows the multiplication without brackets, so a sum must bring its own.
    const Sql retail = u"round(A.LSDJ00*"_sql + quantity + u"*100+0.0000499)/100"_sql;
    const Sql buy = u"round(A.GJDJ00*"_sql + quantity + u"*100+0.0000499)/100"_sql;
    // The margin subtracts the two rounded amounts, not the raw prices, so C_JXCJ agrees to the
    // cent with C_CKJE less C_GJJE in the same row.
    return u"SELECT A.*,B.K2J000,round(A.GJDJ00,4) C_GJDJ,round(A.LSDJ00,4) C_LSDJ,"_sql + buy + u" C_GJJE,"_sql
        + retail + u" C_CKJE,"_sql + retail + u"-"_sql + buy
        + u" C_JXCJ FROM YF_YPCKMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00 WHERE A.CKDH00=:CKDH00"
          u" ORDER BY A.YPCKPC"_sql;
}

TDBGridEh* NewWardSlipLinesGrid(
    QWidget* parent, Query* lines, const QString& quantityCaption, const QString& priceCaption)
{
    auto* grid = NewReviewGrid(parent, u"DBGridEh1"_s, lines, true);
    AddReviewColumns(grid,
        {{u"YPMC00"_s, u"药品名称"_s, 140, {}, TFooterKind::Text, u"合计"_s},
            {u"YPGG00"_s, u"规格"_s, 90, {}, TFooterKind::Count}, {u"DW0000"_s, u"单位"_s, 40},
            {u"JCSL00"_s, quantityCaption, 60}, {u"LSDJ00"_s, priceCaption, 70, u"0.0000"_s},
            {u"C_CKJE"_s, u"零售价|金额 "_s, 70, u"0.00"_s, TFooterKind::Sum}});
    return grid;
}

// The two price parameters are field names of the grid's query, not captions; a caller picks which
// price fields stand beside the fixed amount fields.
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

void ShowBorrowRefusal(const TBorrowOutcome& refused)
{
    // A procedure's refusal is tested first, because its box shows message and detail together
    // even when the detail is empty.
    if (refused.ByProcedure) {
        const QString text = refused.Message + u"\r\n"_s + refused.Detail;
        ShowErrorDetail(text, text);
    } else if (refused.Detail.isEmpty()) {
        ShowWarning(refused.Message);
    } else {
        ShowErrorDetail(refused.Message + u"\r\n"_s + refused.Detail, refused.Detail);
    }
}

bool BorrowStepDone(const TBorrowOutcome& outcome)
{
    if (outcome.Result == TBorrowOutcome::Refused) {
        ShowBorrowRefusal(outcome);
        return false;
    }
    if (outcome.Result == TBorrowOutcome::Failed) {
        ShowErrorDetail(u"错误"_s, outcome.Message);
        return false;
    }
    return true;
}

bool ConversionDone(const TBorrowOutcome& converted)
{
    if (converted.Result == TBorrowOutcome::Refused) {
        ShowErrorDetail(u"转出库单操作失败！\r\n"_s + converted.Message, converted.Detail);
        return false;
    }
    if (converted.Result == TBorrowOutcome::Failed) {
        ShowErrorDetail(u"错误"_s, converted.Message);
        return false;
    }
    return true;
}

void LayOutTreePage(QWidget* page, QWidget* dates, QWidget* tree, std::initializer_list<QWidget*> panes, QWidget* strip)
{
    auto* left = new QWidget(page);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(dates);
    leftLayout->addWidget(tree, 1);
    auto* right = new QSplitter(Qt::Vertical, page);
    // The order of panes is the order from top to bottom.
    for (QWidget* pane : panes)
        right->addWidget(pane);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(left);
    layout->addWidget(right, 1);
    layout->addWidget(strip);
}

void AddStripButtons(QWidget* strip, QBoxLayout* layout, std::initializer_list<TStripButton> buttons)
{
    // Writes through the caller's pointer, so the member is set once the call returns.
    for (const TStripButton& b : buttons) {
        *b.Button = NewPushButton(strip, b.Name, b.Caption);
        layout->addWidget(*b.Button);
    }
}
