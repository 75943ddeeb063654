#include "UnitYF_RKCX.h"

#include "DataGrid.h"
#include "Database.h"
#include "ExpandComboBox.h"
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
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registered = RegisterForm<TfrmYF_RKCX>();

} // namespace

TfrmYF_RKCX::TfrmYF_RKCX(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"药品入库更正"_s);
    resize(900, 560);

    ToolBar1 = new QWidget(pnlBaseFormContainer);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    TBtnCX = MakeTextButton(ToolBar1, u"TBtnCX"_s, u"冲销(&B)"_s);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnHelp = MakeToolButton(ToolBar1, u"TBtnHelp"_s, TToolButtonKind::Help);
    TBtnHelp->hide();
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {TBtnCX, TBtnPrint, TBtnHelp, TBtnExit})
        tools->addWidget(b);
    tools->addStretch();

    auto* header = new QWidget(pnlBaseFormContainer);
    header->setObjectName(u"pnlHeader"_s);
    UMEdtRKDH = new TUserMaskEdit(header, u"UMEdtRKDH"_s);
    UMEdtRKDH->SetUserMaskType({TUserMaskValue::uvInt});
    UMEdtRKDH->MaxLength = 20;
    stRKLX = new QLabel(header);
    stRKLX->setObjectName(u"stRKLX"_s);
    stGHDW = new QLabel(header);
    stGHDW->setObjectName(u"stGHDW"_s);
    ECmbRKLX = new TExpandComboBox(header, u"ECmbRKLX"_s);
    ECmbRKLX->hide();
    auto* grid = new QGridLayout(header);
    grid->addWidget(new QLabel(u"药品入库单"_s, header), 0, 0, 1, 7, Qt::AlignCenter);
    grid->addWidget(new QLabel(u"入库单号"_s, header), 1, 0);
    grid->addWidget(UMEdtRKDH, 1, 1);
    grid->addWidget(new QLabel(u"(&1)"_s, header), 1, 2);
    grid->addWidget(new QLabel(u"入库类型"_s, header), 1, 3);
    grid->addWidget(stRKLX, 1, 4);
    grid->addWidget(new QLabel(u"供货部门"_s, header), 1, 5);
    grid->addWidget(stGHDW, 1, 6);

    QueryYPRKD = new Query({}, nullptr, this);
    QueryYPRKD->setObjectName(u"QueryYPRKD"_s);
    QueryYPRKD->SetSQL(u"SELECT R.RKLXBH,R.RKBMBH,G.BMBH00  AS GHDWNM,G.BMMC00 AS GHDWMC"
                       u" FROM YF_YPRKD0 R JOIN VW_YF_YPGHDW G ON R.RKBMBH=G.BMBH00"
                       u" WHERE R.RKZT00<>'0' AND R.YFBMBH=:YFBMBH AND R.RKDH00=:RKDH00"_sql);
    QueryYPRKMX = new Query({}, nullptr, this);
    QueryYPRKMX->setObjectName(u"QueryYPRKMX"_s);
    // Prices are per the line's own unit, so the amounts take no factor.
    QueryYPRKMX->SetSQL(u"SELECT X.*,round(X.LSDJ00*X.RKSL00*100+0.0000499)/100 C_RKJE,"
                        u" round(X.GJDJ00*X.RKSL00*100+0.0000499)/100 C_GJJE,"
                        u" round(X.LSDJ00*X.RKSL00*100+0.0000499)/100-round(X.GJDJ00*X.RKSL00*100+0.0000499)/100 C_JXCJ"
                        u" FROM YF_YPRKMX X WHERE RKDH00=:RKDH00   and CXBZ00='Z' ORDER BY X.YPRKPC"_sql);

    DBGridEh1 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryYPRKMX);
    DBGridEh1->SetMultiSelect(true);
    DBGridEh1->SetFooterVisible(true);
    DBGridEh1->SetStripes(true);
    struct ColumnDef
    {
        QString field, caption, format;
        TFooterKind footer;
    };
    for (const ColumnDef& s : {ColumnDef {u"YPMC00"_s, u"药品名称"_s, {}, TFooterKind::Text},
             ColumnDef {u"YPGG00"_s, u"规格"_s, {}, TFooterKind::None},
             ColumnDef {u"RKDW00"_s, u"单位"_s, {}, TFooterKind::None},
             ColumnDef {u"RKSL00"_s, u"数量"_s, {}, TFooterKind::None},
             ColumnDef {u"LSDJ00"_s, u"零售价|单价"_s, u"0.0000"_s, TFooterKind::None},
             ColumnDef {u"C_RKJE"_s, u"零售价|金额"_s, u"0.00"_s, TFooterKind::Sum},
             ColumnDef {u"GJDJ00"_s, u"购进价|单价"_s, u"0.0000"_s, TFooterKind::None},
             ColumnDef {u"C_GJJE"_s, u"购进价|金额"_s, u"0.00"_s, TFooterKind::Sum},
             ColumnDef {u"C_JXCJ"_s, u"进销差价"_s, u"0.00"_s, TFooterKind::Sum},
             ColumnDef {u"SCPH00"_s, u"批号"_s, {}, TFooterKind::None},
             ColumnDef {u"YPSXRQ"_s, u"有效期"_s, {}, TFooterKind::None}}) {
        TGridColumn* c = DBGridEh1->AddColumn(u"col"_s + s.field, s.field, s.caption, 80);
        c->ReadOnly = true;
        c->DisplayFormat = s.format;
        c->FooterKind = s.footer;
        if (s.footer == TFooterKind::Text)
            c->FooterText = u"合  计"_s;
        else if (s.footer == TFooterKind::Sum)
            c->FooterFormat = s.format;
    }

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addWidget(header);
    layout->addWidget(DBGridEh1, 1);

    connect(TBtnCX, &QToolButton::clicked, this, Guarded([this] { TBtnCXClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    // A number typed over the loaded one waits for Enter before anything is reversed.
    connect(UMEdtRKDH, &QLineEdit::textChanged, this,
        [this](const QString& text) { TBtnCX->setEnabled(text.trimmed() == loadedNo_ && !loadedNo_.isEmpty()); });
}

void TfrmYF_RKCX::FormCreate()
{
    TBaseDLLForm::FormCreate();
    Query types(u"SELECT * FROM BM_YFRKLX "_sql);
    types.Open();
    QStringList names, codes;
    for (types.First(); !types.Eof(); types.Next()) {
        names << types.FieldByName(u"RKLXMC"_s).AsString();
        codes << types.FieldByName(u"RKLXBH"_s).AsString().trimmed();
    }
    ECmbRKLX->clear();
    ECmbRKLX->addItems(names);
    ECmbRKLX->SetValues(codes);
}

void TfrmYF_RKCX::FormShow()
{
    // The purchase side is what the setting keeps from view.
    if (Setting_YF_SFXSGJJ == u"N"_s)
        for (const QString& field : {u"GJDJ00"_s, u"C_GJJE"_s, u"C_JXCJ"_s})
            DBGridEh1->ColumnByField(field)->SetVisible(false);
    UMEdtRKDH->clear();
    UMEdtRKDH->setFocus();
    OpenLines({});
    TBtnCX->setEnabled(false);
    ShowModuleHint(u"Ctrl+鼠标或Shift+上下方向键---多行选择"_s);
}

void TfrmYF_RKCX::OpenLines(const QString& number)
{
    QueryYPRKMX->Close();
    QueryYPRKMX->ParamByName(u"RKDH00"_s).SetAsString(number);
    QueryYPRKMX->Open();
}

void TfrmYF_RKCX::NotFound()
{
    loadedNo_.clear();
    loadedType_.clear();
    stRKLX->clear();
    stGHDW->clear();
    OpenLines({});
    TBtnCX->setEnabled(false);
    ShowMsg(u"该入库单不存在！"_s);
    UMEdtRKDH->setFocus();
    UMEdtRKDH->selectAll();
}

void TfrmYF_RKCX::LoadDocument()
{
    QString number = UMEdtRKDH->text().trimmed();
    if (GetUserParam(u"YF_AutoMatch"_s, u"N"_s) == u"Y"_s && !number.isEmpty()) {
        number = ExpandDocumentNo(u"YFYPRKDH_CX"_s, number).trimmed();
        UMEdtRKDH->setText(number);
    }
    QueryYPRKD->Close();
    QueryYPRKD->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryYPRKD->ParamByName(u"RKDH00"_s).SetAsString(number);
    QueryYPRKD->Open();
    if (QueryYPRKD->IsEmpty()) {
        NotFound();
        return;
    }
    loadedType_ = QueryYPRKD->FieldByName(u"RKLXBH"_s).AsString().trimmed();
    OpenLines(number);
    if (QueryYPRKMX->IsEmpty()) {
        NotFound();
        return;
    }
    loadedNo_ = number;
    const qsizetype at = ECmbRKLX->Values.indexOf(loadedType_);
    stRKLX->setText(at < 0 ? QString() : ECmbRKLX->itemText(int(at)));
    stGHDW->setText(QueryYPRKD->FieldByName(u"GHDWMC"_s).AsString());
    TBtnCX->setEnabled(true);
}

void TfrmYF_RKCX::TBtnCXClick()
{
    if (UMEdtRKDH->text().trimmed() != loadedNo_ || loadedNo_.isEmpty() || !QueryYPRKMX->Active()
        || QueryYPRKMX->IsEmpty())
        return;
    QString keys;
    JoinSelectedRowValues(DBGridEh1, u"YPRKPC"_s, u"*"_s, keys);
    if (keys.isEmpty()) {
        ShowMsg(u"请先选择需要冲销的入库批次,再做冲销操作."_s);
        return;
    }
    try {
        ReverseStockInLines(loadedNo_, keys, CurOperatorNo);
    } catch (const DbError& e) {
        ShowErrorDetail(e.ErrorText(), e.ErrorText());
        return;
    }
    ShowMsg(u"冲销成功."_s);
    // A document left without lines to reverse is no longer found, as any other.
    const QString number = loadedNo_;
    UMEdtRKDH->setText(number);
    LoadDocument();
}

void TfrmYF_RKCX::TBtnPrintClick()
{
    if (!QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return;
    TcxGridPrintParam param;
    param.HeaderCenter = CurHospitalName + CurDeptName + u"药品入库单"_s;
    param.HeaderLeft = u"入库类型:"_s + stRKLX->text() + u"  供货部门:"_s + stGHDW->text();
    param.HeaderRight = u"№"_s + loadedNo_ + u" 第: &[Page] 页"_s;
    param.FooterLeft = u"主任：         科主管：    经办:"_s;
    param.FooterRight = u"打印日期："_s + GetServerDateDashed();
    PreviewCxGrid(DBGridEh1, param);
}

void TfrmYF_RKCX::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if ((shift & Qt::AltModifier) && key == Qt::Key_1) {
        UMEdtRKDH->setFocus();
        key = 0;
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == UMEdtRKDH) {
        LoadDocument();
        key = 0;
    }
}
