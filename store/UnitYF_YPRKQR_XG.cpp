#include "UnitYF_YPRKQR_XG.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDepartmentReturns.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uModuleGlobals.h"
#include "uStoreDocPrint.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registered = RegisterForm<TfrmYF_YPRKQR_XG>();

QDateEdit* NewDateEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(u"yyyy年M月d日"_s);
    return edit;
}

} // namespace

TfrmYF_YPRKQR_XG::TfrmYF_YPRKQR_XG(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"药品入库修改"_s);
    resize(1000, 600);

    ToolBar1 = new QWidget(pnlBaseFormContainer);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    TBtnLocate = MakeTextButton(ToolBar1, u"TBtnLocate"_s, u"查找(&L)"_s);
    TBtnLocate->hide();
    BtnRefresh = MakeToolButton(ToolBar1, u"BtnRefresh"_s, TToolButtonKind::Query);
    BtnSelect = MakeToolButton(ToolBar1, u"BtnSelect"_s, TToolButtonKind::Options);
    btnFilter = MakeToolButton(ToolBar1, u"btnFilter"_s, TToolButtonKind::Filter);
    auto* filterMenu = new QMenu(this);
    Z1 = filterMenu->addAction(u"还原(&Z)"_s);
    Z1->setObjectName(u"Z1"_s);
    btnFilter->setMenu(filterMenu);
    btnFilter->setPopupMode(QToolButton::MenuButtonPopup);
    TBtnConfirm = MakeTextButton(ToolBar1, u"TBtnConfirm"_s, u"保存(&Q)"_s);
    BtnPrint = MakeToolButton(ToolBar1, u"BtnPrint"_s, TToolButtonKind::Print);
    BtnPrint->hide();
    BtnExit = MakeToolButton(ToolBar1, u"BtnExit"_s, TToolButtonKind::Exit);
    BtnHelp = MakeToolButton(ToolBar1, u"BtnHelp"_s, TToolButtonKind::Help);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {TBtnLocate, BtnRefresh, BtnSelect, btnFilter, TBtnConfirm, BtnPrint, BtnExit, BtnHelp})
        tools->addWidget(b);
    tools->addStretch();

    auto* dates = new QWidget(pnlBaseFormContainer);
    StartDate = NewDateEdit(dates, u"StartDate"_s);
    EndDate = NewDateEdit(dates, u"EndDate"_s);
    auto* dateRow = new QHBoxLayout(dates);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->addWidget(new QLabel(u"确认日期:"_s, dates));
    dateRow->addWidget(StartDate);
    dateRow->addWidget(new QLabel(u"--"_s, dates));
    dateRow->addWidget(EndDate);
    dateRow->addStretch();

    QueryYPRKD = new Query({}, nullptr, this);
    QueryYPRKD->setObjectName(u"QueryYPRKD"_s);
    QueryYPRKD->SetSQL(u"SELECT R.RKDH00,R.RKRQ00||' '||R.RKSJ00 RKRQ00,L.RKLXBH,L.RKLXMC,G.BMMC00,Y.ZWXM00,"
                       u"R.QRRQ00||' '||R.QRSJ00 QRRQSJ,R.QRRQ00"
                       u" FROM YF_YPRKD0 R JOIN VW_YF_YPGHDW G ON R.RKBMBH=G.BMBH00"
                       u" JOIN BM_YFRKLX L ON L.RKLXBH=R.RKLXBH LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.QRR000"
                       u" WHERE R.YFBMBH=:YFBMBH AND R.RKZT00='1' AND L.RKDLX0='Y'"
                       u" AND R.QRRQ00 between :QRRQ00 and :QRRQ01 ORDER BY R.RKRQ00 desc"_sql);
    // The type typed into the list stays in memory: only Save reads it.
    QueryYPRKD->SetCachedUpdates(true);
    QueryYPRKMX = new Query({}, nullptr, this);
    QueryYPRKMX->setObjectName(u"QueryYPRKMX"_s);
    // Prices are per the line's own unit, so the amounts take no factor; RKZSL0 the quantity in whole line
    // units and the rest in measure units.
    QueryYPRKMX->SetSQL(
        u"SELECT A.YPRKPC,A.RKDH00,A.YPNM00,A.YPMC00,A.YPGG00,A.RKSL00,A.RKDW00,A.ZHL000,A.LSDJ00,A.GJDJ00,"
        u" A.SCPH00,A.YPSXRQ,A.BZ0000,A.YKRKPC,B.YPMLBZ,"
        u" coalesce(case when A.RKSL00>=1 then to_char(trunc(A.RKSL00))||trim(A.RKDW00) end,'')"
        u" ||coalesce(case when A.RKSL00-trunc(A.RKSL00)<>0 then"
        u" to_char(trunc((A.RKSL00-trunc(A.RKSL00))*A.ZHL000/nullif(B.ZJJL2J,0)))||trim(B.ZJJLDW) end,'') RKZSL0,"
        u" round(A.LSDJ00*A.RKSL00*100+0.0000499)/100 C_RKJE, round(A.GJDJ00*A.RKSL00*100+0.0000499)/100 C_GJJE,"
        u" round(A.LSDJ00*A.RKSL00*100+0.0000499)/100-round(A.GJDJ00*A.RKSL00*100+0.0000499)/100 C_JXCJ"
        u" FROM YF_YPRKMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00 WHERE A.RKDH00=:RKDH00 ORDER BY A.YPRKPC"_sql);
    QueryYPRKMX->SetCachedUpdates(true);

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = new TDBGridEh(grids, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryYPRKD);
    DBGridEh2->SetFooterVisible(true);
    DBGridEh2->SetStripes(true);
    DBGridEh2->SetEditable(true);
    TGridColumn* c = DBGridEh2->AddColumn(u"colRKDH00"_s, u"RKDH00"_s, u"入库单号"_s, 100);
    c->ReadOnly = true;
    c->FooterKind = TFooterKind::Text;
    c->FooterText = u"合计:"_s;
    c = DBGridEh2->AddColumn(u"colRKLXBH"_s, u"RKLXBH"_s, u"入库类型"_s, 100);
    c->FooterKind = TFooterKind::Count;
    c->PickListOnly = true;
    for (const auto& [field, caption, width] : {std::tuple {u"BMMC00"_s, u"供货部门"_s, 140},
             {u"ZWXM00"_s, u"操作员"_s, 70}, {u"RKRQ00"_s, u"输入日期"_s, 130}, {u"QRRQSJ"_s, u"确认日期"_s, 130}})
        DBGridEh2->AddColumn(u"col"_s + field, field, caption, width)->ReadOnly = true;

    DBGridEh1 = new TDBGridEh(grids, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryYPRKMX);
    DBGridEh1->SetFooterVisible(true);
    DBGridEh1->SetStripes(true);
    c = DBGridEh1->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 140);
    c->FooterKind = TFooterKind::Text;
    c->FooterText = u"合  计"_s;
    c = DBGridEh1->AddColumn(u"colYPGG00"_s, u"YPGG00"_s, u"规格"_s, 90);
    c->FooterKind = TFooterKind::Count;
    DBGridEh1->AddColumn(u"colRKZSL0"_s, u"RKZSL0"_s, u"数量"_s, 80);
    for (const auto& [field, caption] : {std::pair {u"LSDJ00"_s, u"零售价|单价"_s}, {u"C_RKJE"_s, u"零售价|金额"_s},
             {u"GJDJ00"_s, u"购进价|单价"_s}, {u"C_GJJE"_s, u"购进价|金额"_s}, {u"C_JXCJ"_s, u"进销差价"_s}}) {
        c = DBGridEh1->AddColumn(u"col"_s + field, field, caption, 70);
        if (field.startsWith(u"C_"_s)) {
            c->DisplayFormat = u"0.00"_s;
            c->FooterKind = TFooterKind::Sum;
            c->FooterFormat = u"0.00"_s;
        } else {
            c->DisplayFormat = u"0.0000"_s;
        }
    }
    DBGridEh1->AddColumn(u"colSCPH00"_s, u"SCPH00"_s, u"批号"_s, 80);
    DBGridEh1->AddColumn(u"colYPSXRQ"_s, u"YPSXRQ"_s, u"有效期"_s, 80);
    DBGridEh1->AddColumn(u"colYPMLBZ"_s, u"YPMLBZ"_s, u"药品目录备注"_s, 100);
    grids->addWidget(DBGridEh2);
    grids->addWidget(DBGridEh1);

    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    DbGridEhFilter1->SetDbGridEh(DBGridEh2);
    DBgridEhAgent1 = new TDBgridEhAgent(this, u"DBgridEhAgent1"_s);
    DBgridEhAgent1->SetSource(DBGridEh1);

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addWidget(dates);
    layout->addWidget(grids, 1);

    lastGrid_ = DBGridEh2;
    DBGridEh1->installEventFilter(this);
    DBGridEh2->installEventFilter(this);

    connect(TBtnLocate, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, lastGrid_); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(lastGrid_); }));
    connect(BtnSelect, &QToolButton::clicked, this, Guarded([this] { DBgridEhAgent1->ShowColumnChooser(); }));
    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(BtnPrint, &QToolButton::clicked, this, Guarded([this] {
        if (!CurrentNumber().isEmpty())
            PrintStockInVoucher(CurrentNumber().trimmed(), 0);
    }));
    connect(BtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(QueryYPRKD, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
}

void TfrmYF_YPRKQR_XG::FormCreate()
{
    TBaseDLLForm::FormCreate();
    DBgridEhAgent1->AgentCreate();
}

void TfrmYF_YPRKQR_XG::FormShow()
{
    if (Setting_YF_SFXSGJJ == u"N"_s) {
        for (const QString& field : {u"GJDJ00"_s, u"C_GJJE"_s, u"C_JXCJ"_s})
            DBGridEh1->ColumnByField(field)->SetVisible(false);
    }
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
    Query types(u" SELECT * FROM BM_YFRKLX WHERE RKDLX0='Y' ORDER BY RKLXBH"_sql);
    types.Open();
    TGridColumn* type = DBGridEh2->ColumnByField(u"RKLXBH"_s);
    type->PickList.clear();
    type->KeyList.clear();
    for (types.First(); !types.Eof(); types.Next()) {
        type->PickList << types.FieldByName(u"RKLXMC"_s).AsString();
        type->KeyList << types.FieldByName(u"RKLXBH"_s).AsString();
    }
    BtnRefreshClick();
}

bool TfrmYF_YPRKQR_XG::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == DBGridEh1 || watched == DBGridEh2))
        lastGrid_ = static_cast<TDBGridEh*>(watched);
    return TBaseDLLForm::eventFilter(watched, event);
}

void TfrmYF_YPRKQR_XG::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (!(shift & Qt::AltModifier))
        return;
    if (key == Qt::Key_1 || key == Qt::Key_2) {
        TDBGridEh* grid = key == Qt::Key_1 ? DBGridEh2 : DBGridEh1;
        grid->setFocus();
        lastGrid_ = grid;
        key = 0;
    }
}

QString TfrmYF_YPRKQR_XG::CurrentNumber() const
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return {};
    return QueryYPRKD->FieldByName(u"RKDH00"_s).AsString();
}

void TfrmYF_YPRKQR_XG::OpenLines()
{
    QueryYPRKMX->Close();
    QueryYPRKMX->ParamByName(u"RKDH00"_s).SetAsString(CurrentNumber());
    QueryYPRKMX->Open();
}

void TfrmYF_YPRKQR_XG::BtnRefreshClick()
{
    DBGridEh1->setFocus();
    QueryYPRKD->Close();
    QueryYPRKD->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryYPRKD->ParamByName(u"QRRQ00"_s).SetAsString(StartDate->date().toString(u"yyyyMMdd"_s));
    QueryYPRKD->ParamByName(u"QRRQ01"_s).SetAsString(EndDate->date().toString(u"yyyyMMdd"_s));
    ClearGridEhFilter(DBGridEh2);
    QueryYPRKD->Open();
    ClearGridEhFilter(DBGridEh1);
    OpenLines();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYF_YPRKQR_XG::TBtnConfirmClick()
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return;
    const QString number = CurrentNumber();
    // Leaving the type cell posts what was typed there.
    DBGridEh2->SetCol(0);
    DBGridEh2->SetCol(1);
    if (QueryYPRKD->GetState() != Query::State::Browse)
        QueryYPRKD->Post();
    const QString newType = QueryYPRKD->FieldByName(u"RKLXBH"_s).AsString().trimmed();
    if (newType.isEmpty() || newType == StoredStockInType(number).trimmed())
        return;
    const QString newName = StockInTypeName(newType);
    if (!ConfirmYesNo(u"入库单:"_s + number + u",入库类型改为"_s + newName, 3)) {
        QueryYPRKD->CancelUpdates();
        return;
    }
    TStockInTypeChange result = TStockInTypeChange::Unchanged;
    try {
        result = ChangeStockInType(number, newType, PharmacyDeptNo);
    } catch (const DbError& e) {
        ShowErrorDetail(u"错误"_s, e.ErrorText());
        return;
    }
    if (result == TStockInTypeChange::Changed)
        ShowMsg(u"修改成功!"_s);
    else if (result == TStockInTypeChange::NotConfirmed)
        ShowWarning(u"入库单:"_s + number + u"已不是本药房已确认的入库单,不能修改!"_s);
    BtnRefreshClick();
    QueryYPRKD->Locate(u"RKDH00"_s, {number});
}
