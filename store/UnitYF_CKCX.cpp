#include "UnitYF_CKCX.h"

#include "DataGrid.h"
#include "Database.h"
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
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registered = RegisterForm<TfrmYF_CKCX>();

} // namespace

TfrmYF_CKCX::TfrmYF_CKCX(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"出库错误更正"_s);
    resize(900, 560);

    ToolBar1 = new QWidget(pnlBaseFormContainer);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    TBtnReverse = MakeTextButton(ToolBar1, u"TBtnReverse"_s, u"冲销(&B)"_s);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnHelp = MakeToolButton(ToolBar1, u"TBtnHelp"_s, TToolButtonKind::Help);
    TBtnHelp->hide();
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {TBtnReverse, TBtnPrint, TBtnHelp, TBtnExit})
        tools->addWidget(b);
    tools->addStretch();

    auto* header = new QWidget(pnlBaseFormContainer);
    header->setObjectName(u"pnlHeader"_s);
    UMEdtSLDH = new TUserMaskEdit(header, u"UMEdtSLDH"_s);
    UMEdtSLDH->SetUserMaskType({TUserMaskValue::uvInt});
    UMEdtSLDH->MaxLength = 20;
    stLYBM = new QLabel(header);
    stLYBM->setObjectName(u"stLYBM"_s);
    stCKLX = new QLabel(header);
    stCKLX->setObjectName(u"stCKLX"_s);
    auto* grid = new QGridLayout(header);
    grid->addWidget(new QLabel(u"药品出库单"_s, header), 0, 0, 1, 6, Qt::AlignCenter);
    grid->addWidget(new QLabel(u"出库单号(&1)"_s, header), 1, 0);
    grid->addWidget(UMEdtSLDH, 1, 1);
    grid->addWidget(new QLabel(u"出库部门"_s, header), 1, 2);
    grid->addWidget(stLYBM, 1, 3);
    grid->addWidget(new QLabel(u"出库类型"_s, header), 1, 4);
    grid->addWidget(stCKLX, 1, 5);

    QueryYPSLD = new Query({}, nullptr, this);
    QueryYPSLD->setObjectName(u"QueryYPSLD"_s);
    QueryYPSLD->SetSQL(u"SELECT C.CKLXBH,L.CKLXMC,C.CKBMBH,F.BMMC00"
                       u" FROM YF_YPCKD0 C JOIN BM_YFCKLX L ON L.CKLXBH=C.CKLXBH"
                       u" LEFT JOIN VW_YF_YPCKFX F ON F.BMBH00=C.CKBMBH"
                       u" WHERE  C.CKZT00<>'0' AND C.YFBMBH=:YFBMBH AND C.CKDH00=:CKDH00"_sql);
    QuerySLMX = new Query({}, nullptr, this);
    QuerySLMX->setObjectName(u"QuerySLMX"_s);
    QuerySLMX->SetSQL(u"SELECT X.*,round(X.CKSL00*X.LSDJ00*100+0.0000499)/100 C_QLJE,"
                      u" round(X.CKSL00*X.GJDJ00*100+0.0000499)/100 C_GJJE,"
                      u" round(X.CKSL00*X.LSDJ00*100+0.0000499)/100-round(X.CKSL00*X.GJDJ00*100+0.0000499)/100 C_JXCJ"
                      u" FROM YF_YPCKMX X WHERE CKDH00=:CKDH00   and CXBZ00='Z' ORDER BY X.YPCKPC"_sql);

    DBGridEh1 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QuerySLMX);
    DBGridEh1->SetMultiSelect(true);
    DBGridEh1->SetFooterVisible(true);
    DBGridEh1->SetStripes(true);
    struct ColumnDef
    {
        QString field, caption, format;
        bool sum;
    };
    for (const ColumnDef& s :
        {ColumnDef {u"YPMC00"_s, u"药品名称"_s, {}, false}, ColumnDef {u"YPGG00"_s, u"规格"_s, {}, false},
            ColumnDef {u"CKDW00"_s, u"单位"_s, {}, false}, ColumnDef {u"CKSL00"_s, u"数量"_s, {}, false},
            ColumnDef {u"LSDJ00"_s, u"零售价|单价"_s, u"0.0000"_s, false},
            ColumnDef {u"C_QLJE"_s, u"零售价|金额 "_s, u"0.00"_s, true},
            ColumnDef {u"GJDJ00"_s, u"购进价|单价"_s, u"0.0000"_s, false},
            ColumnDef {u"C_GJJE"_s, u"购进价|金额"_s, u"0.00"_s, true},
            ColumnDef {u"C_JXCJ"_s, u"进销差价"_s, u"0.00"_s, true}, ColumnDef {u"YPCKPC"_s, u"YPCKPC"_s, {}, false}}) {
        TGridColumn* c = DBGridEh1->AddColumn(u"col"_s + s.field, s.field, s.caption, 80);
        c->ReadOnly = true;
        c->DisplayFormat = s.format;
        if (s.sum) {
            c->FooterKind = TFooterKind::Sum;
            c->FooterFormat = s.format;
        }
    }

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addWidget(header);
    layout->addWidget(DBGridEh1, 1);

    connect(TBtnReverse, &QToolButton::clicked, this, Guarded([this] { TBtnReverseClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(UMEdtSLDH, &QLineEdit::textChanged, this,
        [this](const QString& text) { TBtnReverse->setEnabled(text.trimmed() == loadedNo_ && !loadedNo_.isEmpty()); });
}

void TfrmYF_CKCX::FormShow()
{
    // The purchase side is what the setting keeps from view.
    if (Setting_YF_SFXSGJJ == u"N"_s)
        for (const QString& field : {u"GJDJ00"_s, u"C_GJJE"_s, u"C_JXCJ"_s})
            DBGridEh1->ColumnByField(field)->SetVisible(false);
    UMEdtSLDH->clear();
    UMEdtSLDH->setFocus();
    OpenLines({});
    ShowModuleHint(u"Ctrl+鼠标或Shift+上下方向键---多行选择"_s);
}

void TfrmYF_CKCX::OpenLines(const QString& number)
{
    QuerySLMX->Close();
    QuerySLMX->ParamByName(u"CKDH00"_s).SetAsString(number);
    QuerySLMX->Open();
}

void TfrmYF_CKCX::LoadDocument()
{
    QString number = UMEdtSLDH->text().trimmed();
    if (GetUserParam(u"YF_AutoMatch"_s, u"N"_s) == u"Y"_s && !number.isEmpty()) {
        number = ExpandDocumentNo(u"YF_YPCKDH_CX"_s, number).trimmed();
        UMEdtSLDH->setText(number);
    }
    QueryYPSLD->Close();
    QueryYPSLD->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryYPSLD->ParamByName(u"CKDH00"_s).SetAsString(number);
    QueryYPSLD->Open();
    if (QueryYPSLD->IsEmpty()) {
        loadedNo_.clear();
        loadedType_.clear();
        stLYBM->clear();
        stCKLX->clear();
        OpenLines({});
        ShowMsg(u"该出库单不存在！"_s);
        UMEdtSLDH->setFocus();
        UMEdtSLDH->selectAll();
        TBtnReverse->setEnabled(false);
        return;
    }
    loadedType_ = QueryYPSLD->FieldByName(u"CKLXBH"_s).AsString().trimmed();
    receiverName_ = QueryYPSLD->FieldByName(u"BMMC00"_s).AsString();
    stLYBM->setText(receiverName_);
    stCKLX->setText(QueryYPSLD->FieldByName(u"CKLXMC"_s).AsString());
    loadedNo_ = number;
    OpenLines(number);
    TBtnReverse->setEnabled(true);
}

void TfrmYF_CKCX::TBtnReverseClick()
{
    if (UMEdtSLDH->text().trimmed() != loadedNo_ || loadedNo_.isEmpty() || !QuerySLMX->Active() || QuerySLMX->IsEmpty())
        return;
    if (loadedType_ == u"03"_s) {
        ShowTip(u"处方出库不允许出库错误更正，请到退药菜单进行退药操作！"_s);
        return;
    }
    QString ids;
    JoinSelectedRowValues(DBGridEh1, u"YPCKPC"_s, u"*"_s, ids);
    if (ids.isEmpty()) {
        ShowMsg(u"请先选择需要冲销的出库批次,再做冲销操作."_s);
        return;
    }
    try {
        ReverseStockOutLines(loadedNo_, ids, CurOperatorNo);
    } catch (const DbError& e) {
        ShowErrorDetail(e.ErrorText(), e.ErrorDetail());
        return;
    }
    ShowMsg(u"冲销成功."_s);
    LoadDocument();
}

void TfrmYF_CKCX::TBtnPrintClick()
{
    if (!QuerySLMX->Active() || QuerySLMX->IsEmpty())
        return;
    TcxGridPrintParam param;
    param.HeaderLeft = u"领用部门:"_s + receiverName_;
    param.HeaderCenter = CurHospitalName + u"药品出库单"_s;
    param.HeaderRight = u"№"_s + loadedNo_ + u" 第: &[Page] 页"_s;
    param.FooterLeft = u"药品会计："_s;
    param.FooterRight = u"打印日期："_s + GetServerDateDashed();
    PreviewCxGrid(DBGridEh1, param);
}

void TfrmYF_CKCX::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if ((shift & Qt::AltModifier) && key == Qt::Key_1) {
        UMEdtSLDH->setFocus();
        key = 0;
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == UMEdtSLDH) {
        LoadDocument();
        key = 0;
    }
}
