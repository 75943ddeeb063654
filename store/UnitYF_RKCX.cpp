/*
 * Shows a stock-in that has left state "0" with its lines not yet reversed, and reverses the
 * selected ones. FormCreate must fill the hidden type list before a document is loaded, because
 * LoadDocument looks up the type's name there. LoadDocument opens the head, then the lines, and
 * accepts the document only if lines are left; a reversal ends in the same load.
 */
#include "UnitYF_RKCX.h"

#include "DataGrid.h"
#include "Database.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uDepartmentReturns.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_RKCX = RegisterForm<TfrmYF_RKCX>();

} // namespace

TfrmYF_RKCX::TfrmYF_RKCX(QWidget* parent)
    : TReversalFormBase(parent, u"药品入库更正"_s, u"TBtnCX"_s, u"UMEdtRKDH"_s)
{
    TBtnCX = reverse_;
    UMEdtRKDH = number_;
    stRKLX = NewHeaderValue(u"stRKLX"_s);
    stGHDW = NewHeaderValue(u"stGHDW"_s);
    ECmbRKLX = new TExpandComboBox(header_, u"ECmbRKLX"_s);
    ECmbRKLX->hide();
    LayOutHeader(u"药品入库单"_s, {u"入库单号(&1)"_s, UMEdtRKDH, u"入库类型"_s, stRKLX, u"供货部门"_s, stGHDW});

    // The source is an inner join, so a stock-in whose RKBMBH is missing from the view counts as
    // not existing.
    QueryYPRKD = SetHead(u"QueryYPRKD"_s,
        u"SELECT R.RKLXBH,R.RKBMBH,G.BMBH00  AS GHDWNM,G.BMMC00 AS GHDWMC"
        u" FROM YF_YPRKD0 R JOIN VW_YF_YPGHDW G ON R.RKBMBH=G.BMBH00"
        u" WHERE R.RKZT00<>'0' AND R.YFBMBH=:YFBMBH AND R.RKDH00=:RKDH00"_sql,
        u"RKDH00"_s, u"RKLXBH"_s, u"YFYPRKDH_CX"_s, u"该入库单不存在！"_s, {stRKLX, stGHDW});
    // Prices are per the line's own unit, so the amounts take no factor.
    QueryYPRKMX = SetLines(u"QueryYPRKMX"_s,
        u"SELECT X.*,round(X.LSDJ00*X.RKSL00*100+0.0000499)/100 C_RKJE,"
        u" round(X.GJDJ00*X.RKSL00*100+0.0000499)/100 C_GJJE,"
        u" round(X.LSDJ00*X.RKSL00*100+0.0000499)/100-round(X.GJDJ00*X.RKSL00*100+0.0000499)/100 C_JXCJ"
        u" FROM YF_YPRKMX X WHERE RKDH00=:RKDH00   and CXBZ00='Z' ORDER BY X.YPRKPC"_sql,
        u"RKDH00"_s,
        {{u"YPMC00"_s, u"药品名称"_s, 80, {}, TFooterKind::Text, u"合  计"_s}, {u"YPGG00"_s, u"规格"_s},
            {u"RKDW00"_s, u"单位"_s}, {u"RKSL00"_s, u"数量"_s}, {u"LSDJ00"_s, u"零售价|单价"_s, 80, u"0.0000"_s},
            {u"C_RKJE"_s, u"零售价|金额"_s, 80, u"0.00"_s, TFooterKind::Sum},
            {u"GJDJ00"_s, u"购进价|单价"_s, 80, u"0.0000"_s},
            {u"C_GJJE"_s, u"购进价|金额"_s, 80, u"0.00"_s, TFooterKind::Sum},
            {u"C_JXCJ"_s, u"进销差价"_s, 80, u"0.00"_s, TFooterKind::Sum}, {u"SCPH00"_s, u"批号"_s},
            {u"YPSXRQ"_s, u"有效期"_s}});

    connect(TBtnCX, &QToolButton::clicked, this, Guarded([this] { TBtnCXClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
}

void TfrmYF_RKCX::FormCreate()
{
    TBaseDLLForm::FormCreate();
    Query types(u"SELECT * FROM BM_YFRKLX "_sql);
    types.Open();
    // Parallel lists: the code at a position belongs to the name at the same position, so both
    // must be filled in the same pass.
    QStringList names, codes;
    for (types.First(); !types.Eof(); types.Next()) {
        names << types.FieldByName(u"RKLXMC"_s).AsString();
        // The later lookup compares whole strings, so a padded "01 " would not match "01".
        codes << types.FieldByName(u"RKLXBH"_s).AsString().trimmed();
    }
    ECmbRKLX->clear();
    ECmbRKLX->addItems(names);
    ECmbRKLX->SetValues(codes);
}

void TfrmYF_RKCX::FormShow()
{
    TReversalFormBase::FormShow();
    // Comes after the base's own step, so the button stays off until LoadDocument has found a
    // document with lines.
    TBtnCX->setEnabled(false);
}

void TfrmYF_RKCX::LoadDocument()
{
    QString number;
    if (!OpenTypedHead(number))
        return;
    OpenLines(number);
    // Checked before loadedNo_ is set, so a document whose lines are all reversed is reported as
    // not found and not taken as the loaded one.
    if (QueryYPRKMX->IsEmpty()) {
        ShowNotFound();
        return;
    }
    loadedNo_ = number;
    // With the codes "01" and "02", a loaded "02" gives position 1 and so the second name. An
    // unknown code gives -1 and an empty label.
    const qsizetype at = ECmbRKLX->Values.indexOf(loadedType_);
    stRKLX->setText(at < 0 ? QString() : ECmbRKLX->itemText(int(at)));
    stGHDW->setText(QueryYPRKD->FieldByName(u"GHDWMC"_s).AsString());
    TBtnCX->setEnabled(true);
}

void TfrmYF_RKCX::TBtnCXClick()
{
    if (!LoadedWithLines())
        return;
    // Without a completed reversal the document stays on screen as it is.
    if (!ReverseSelected(
            u"YPRKPC"_s, u"请先选择需要冲销的入库批次,再做冲销操作."_s, &ReverseStockInLines, &DbError::ErrorText))
        return;
    // A document left without lines to reverse is no longer found, as any other.
    const QString number = loadedNo_;
    // LoadDocument goes by the number in the edit, which may have been retyped since; putting the
    // reversed document's number back reloads that one.
    UMEdtRKDH->setText(number);
    LoadDocument();
}

void TfrmYF_RKCX::TBtnPrintClick()
{
    TcxGridPrintParam param;
    param.HeaderCenter = CurHospitalName + CurDeptName + u"药品入库单"_s;
    // Taken from the labels, so the heading names the type and source of the document on screen.
    param.HeaderLeft = u"入库类型:"_s + stRKLX->text() + u"  供货部门:"_s + stGHDW->text();
    param.FooterLeft = u"主任：         科主管："_s;
    param.FooterCenter = u"经办:"_s;
    PreviewLines(param);
}
