/*
 * Shows a stock-out that has left state "0" and reverses the selected lines still marked CXBZ00
 * 'Z'. The constructor hands the base class both queries and the header labels; LoadDocument opens
 * the head first and the lines only when the head was found. A successful reversal goes through
 * LoadDocument again.
 */
#include "UnitYF_CKCX.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uStockOutBooking.h"
#include "ufrmMessage.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_CKCX = RegisterForm<TfrmYF_CKCX>();

} // namespace

TfrmYF_CKCX::TfrmYF_CKCX(QWidget* parent)
    : TReversalFormBase(parent, u"出库错误更正"_s, u"TBtnReverse"_s, u"UMEdtSLDH"_s)
{
    TBtnReverse = reverse_;
    UMEdtSLDH = number_;
    stLYBM = NewHeaderValue(u"stLYBM"_s);
    stCKLX = NewHeaderValue(u"stCKLX"_s);
    LayOutHeader(u"药品出库单"_s, {u"出库单号(&1)"_s, UMEdtSLDH, u"出库部门"_s, stLYBM, u"出库类型"_s, stCKLX});

    // The type is an inner join, so a stock-out with an unknown CKLXBH is not found; the
    // department is a left join, so an unknown CKBMBH still loads, with an empty name.
    QueryYPSLD = SetHead(u"QueryYPSLD"_s,
        u"SELECT C.CKLXBH,L.CKLXMC,C.CKBMBH,F.BMMC00"
        u" FROM YF_YPCKD0 C JOIN BM_YFCKLX L ON L.CKLXBH=C.CKLXBH"
        u" LEFT JOIN VW_YF_YPCKFX F ON F.BMBH00=C.CKBMBH"
        u" WHERE  C.CKZT00<>'0' AND C.YFBMBH=:YFBMBH AND C.CKDH00=:CKDH00"_sql,
        u"CKDH00"_s, u"CKLXBH"_s, u"YF_YPCKDH_CX"_s, u"该出库单不存在！"_s, {stLYBM, stCKLX});
    // Amounts are rounded per line to the cent. The 0.0000499 lifts a product just below half a
    // cent: 12.49996 cents become 12.5000099 and round to 13. C_JXCJ subtracts the two rounded
    // amounts, so its footer sum equals the difference of the other two sums.
    QuerySLMX = SetLines(u"QuerySLMX"_s,
        u"SELECT X.*,round(X.CKSL00*X.LSDJ00*100+0.0000499)/100 C_QLJE,"
        u" round(X.CKSL00*X.GJDJ00*100+0.0000499)/100 C_GJJE,"
        u" round(X.CKSL00*X.LSDJ00*100+0.0000499)/100-round(X.CKSL00*X.GJDJ00*100+0.0000499)/100 C_JXCJ"
        u" FROM YF_YPCKMX X WHERE CKDH00=:CKDH00   and CXBZ00='Z' ORDER BY X.YPCKPC"_sql,
        u"CKDH00"_s,
        {{u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"规格"_s}, {u"CKDW00"_s, u"单位"_s}, {u"CKSL00"_s, u"数量"_s},
            {u"LSDJ00"_s, u"零售价|单价"_s, 80, u"0.0000"_s},
            {u"C_QLJE"_s, u"零售价|金额 "_s, 80, u"0.00"_s, TFooterKind::Sum},
            {u"GJDJ00"_s, u"购进价|单价"_s, 80, u"0.0000"_s},
            {u"C_GJJE"_s, u"购进价|金额"_s, 80, u"0.00"_s, TFooterKind::Sum},
            {u"C_JXCJ"_s, u"进销差价"_s, 80, u"0.00"_s, TFooterKind::Sum}, {u"YPCKPC"_s, u"出库批次"_s}});

    connect(TBtnReverse, &QToolButton::clicked, this, Guarded([this] { TBtnReverseClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
}

void TfrmYF_CKCX::LoadDocument()
{
    QString number;
    if (!OpenTypedHead(number))
        return;
    receiverName_ = QueryYPSLD->FieldByName(u"BMMC00"_s).AsString();
    stLYBM->setText(receiverName_);
    stCKLX->setText(QueryYPSLD->FieldByName(u"CKLXMC"_s).AsString());
    loadedNo_ = number;
    OpenLines(number);
    // Enabled even if no line came back; TBtnReverseClick checks for lines itself.
    TBtnReverse->setEnabled(true);
}

void TfrmYF_CKCX::TBtnReverseClick()
{
    if (!LoadedWithLines())
        return;
    // Type "03", the prescription stock-out, is refused before the selection is looked at, as it
    // is undone through the drug return.
    if (loadedType_ == u"03"_s) {
        ShowTip(u"处方出库不允许出库错误更正，请到退药菜单进行退药操作！"_s);
        return;
    }
    if (ReverseSelected(
            u"YPCKPC"_s, u"请先选择需要冲销的出库批次,再做冲销操作."_s, &ReverseStockOutLines, &DbError::ErrorDetail))
        LoadDocument();
}

void TfrmYF_CKCX::TBtnPrintClick()
{
    TcxGridPrintParam param;
    param.HeaderLeft = u"领用部门:"_s + receiverName_;
    param.HeaderCenter = CurHospitalName + u"药品出库单"_s;
    param.FooterLeft = u"药品会计："_s;
    PreviewLines(param);
}
