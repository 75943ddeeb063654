#include "UnitYF_KSJYDQR.h"

#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uModuleGlobals.h"
#include "uWardDeposits.h"
#include "uWardTemplateSlips.h"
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

const bool registered = RegisterForm<TfrmYF_KSJYDQR>();

const Sql kSlips = u"SELECT R.JYDH00,G.BMMC00,Y.ZWXM00,R.CZRQ00||' '||R.CZSJ00 CZRQSJ,R.BZ0000,R.BQBMBH,"
                   u"J.ZWXM00 JCRYXM,R.QRRQ00||' '||R.QRSJ00 QRRQSJ,Q.ZWXM00 QRRXM0"
                   u" FROM YF_KSJY00 R JOIN VW_YF_YPCKFX G ON R.BQBMBH=G.BMBH00"
                   u" LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.CZY000 LEFT JOIN BM_YGBM00 J ON J.YGBH00=R.QYR000"
                   u" LEFT JOIN BM_YGBM00 Q ON Q.YGBH00=R.QRR000"
                   u" WHERE R.YFBMBH=:YFBMBH AND R.JYLXBH='0' AND R.CZRQ00 BETWEEN :KSRQ AND :JSRQ"_sql;

QDateEdit* DayEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(u"yyyy-MM-dd"_s);
    return edit;
}

} // namespace

TfrmYF_KSJYDQR::TfrmYF_KSJYDQR(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"科室寄药确认"_s);
    resize(1000, 600);

    ToolBar1 = new QWidget(pnlBaseFormContainer);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    TBtnConfirm = MakeTextButton(ToolBar1, u"TBtnConfirm"_s, u"确认(&C)"_s);
    BtnRefresh = MakeToolButton(ToolBar1, u"BtnRefresh"_s, TToolButtonKind::Query);
    btnFilter = MakeToolButton(ToolBar1, u"btnFilter"_s, TToolButtonKind::Filter);
    auto* filterMenu = new QMenu(this);
    Z1 = filterMenu->addAction(u"还原(&Z)"_s);
    Z1->setObjectName(u"Z1"_s);
    btnFilter->setMenu(filterMenu);
    btnFilter->setPopupMode(QToolButton::MenuButtonPopup);
    BtnPrint = MakeToolButton(ToolBar1, u"BtnPrint"_s, TToolButtonKind::Print);
    BtnExit = MakeToolButton(ToolBar1, u"BtnExit"_s, TToolButtonKind::Exit);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {TBtnConfirm, BtnRefresh, btnFilter, BtnPrint, BtnExit})
        tools->addWidget(b);
    tools->addStretch();

    auto* top = new QWidget(pnlBaseFormContainer);
    StartDate = DayEdit(top, u"StartDate"_s);
    EndDate = DayEdit(top, u"EndDate"_s);
    auto* dates = new QHBoxLayout(top);
    dates->setContentsMargins(0, 0, 0, 0);
    dates->addWidget(new QLabel(u"日期"_s, top));
    dates->addWidget(StartDate);
    dates->addWidget(new QLabel(u"--"_s, top));
    dates->addWidget(EndDate);
    dates->addStretch();

    QueryKSJY = new Query({}, nullptr, this);
    QueryKSJY->setObjectName(u"QueryKSJY"_s);
    QueryKSJYMX = new Query({}, nullptr, this);
    QueryKSJYMX->setObjectName(u"QueryKSJYMX"_s);
    QueryKSJYMX->SetSQL(u"SELECT A.*,S.SCCJZW,B.K2J000,"
                        u" round(A.LSDJ00*A.JCSL00*A.ZHL000/nullif(B.K2J000,0)*100+0.0000499)/100 C_CKJE"
                        u" FROM YF_KSJYMX A JOIN BM_YD0000 B ON B.YPNM00=A.YPNM00"
                        u" LEFT JOIN BM_YPSCCJ S ON S.SCCJBH=B.SCCJBH WHERE A.JYDH00=:JYDH00 ORDER BY A.JYLSH0"_sql);
    // Typed values are never saved.
    QueryKSJYMX->SetCachedUpdates(true);

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = new TDBGridEh(grids, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryKSJY);
    DBGridEh2->SetStripes(true);
    for (const auto& [field, caption, width] :
        {std::tuple {u"JYDH00"_s, u"寄药单号"_s, 80}, {u"BMMC00"_s, u"寄药部门"_s, 120},
            {u"JCRYXM"_s, u"寄存人员"_s, 70}, {u"ZWXM00"_s, u"录入员"_s, 70}, {u"CZRQSJ"_s, u"录入日期"_s, 130},
            {u"QRRXM0"_s, u"确认人"_s, 70}, {u"QRRQSJ"_s, u"确认时间"_s, 130}, {u"BZ0000"_s, u"备注"_s, 160}})
        DBGridEh2->AddColumn(u"col"_s + field, field, caption, width)->ReadOnly = true;
    DBGridEh1 = new TDBGridEh(grids, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryKSJYMX);
    DBGridEh1->SetFooterVisible(true);
    DBGridEh1->SetStripes(true);
    TGridColumn* c = DBGridEh1->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 140);
    c->FooterKind = TFooterKind::Text;
    c->FooterText = u"合计"_s;
    DBGridEh1->AddColumn(u"colYPGG00"_s, u"YPGG00"_s, u"规格"_s, 90)->FooterKind = TFooterKind::Count;
    DBGridEh1->AddColumn(u"colDW0000"_s, u"DW0000"_s, u"单位"_s, 40);
    DBGridEh1->AddColumn(u"colJCSL00"_s, u"JCSL00"_s, u"寄存数量"_s, 60);
    DBGridEh1->AddColumn(u"colLSDJ00"_s, u"LSDJ00"_s, u"零售价|库存单价"_s, 70)->DisplayFormat = u"0.0000"_s;
    c = DBGridEh1->AddColumn(u"colC_CKJE"_s, u"C_CKJE"_s, u"零售价|金额 "_s, 70);
    c->DisplayFormat = u"0.00"_s;
    c->FooterKind = TFooterKind::Sum;
    c->FooterFormat = u"0.00"_s;
    DBGridEh1->AddColumn(u"colSCCJZW"_s, u"SCCJZW"_s, u"生产厂家"_s, 100);
    DBGridEh1->AddColumn(u"colSCPH00"_s, u"SCPH00"_s, u"生产批号"_s, 80);
    DBGridEh1->AddColumn(u"colYPSXRQ"_s, u"YPSXRQ"_s, u"有效期"_s, 80);
    grids->addWidget(DBGridEh2);
    grids->addWidget(DBGridEh1);

    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    DbGridEhFilter1->SetDbGridEh(DBGridEh2);

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addWidget(top);
    layout->addWidget(grids, 1);

    DBGridEh1->installEventFilter(this);
    DBGridEh2->installEventFilter(this);

    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, FilterGrid()); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(FilterGrid()); }));
    connect(BtnPrint, &QToolButton::clicked, this, Guarded([this] { BtnPrintClick(); }));
    connect(BtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(QueryKSJY, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
}

void TfrmYF_KSJYDQR::FormShow()
{
    TBaseDLLForm::FormShow();
    mode_ = DepositSlipFormMode == u"1"_s ? u"1"_s : u"0"_s;
    TBtnConfirm->setVisible(mode_ == u"0"_s);
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
    BtnRefreshClick();
}

TDBGridEh* TfrmYF_KSJYDQR::FilterGrid() const
{
    // The lines grid last focused: the slips are filtered; otherwise the lines.
    return lastGrid_ == 2 ? DBGridEh2 : DBGridEh1;
}

bool TfrmYF_KSJYDQR::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == DBGridEh1 || watched == DBGridEh2))
        lastGrid_ = watched == DBGridEh2 ? 1 : 2;
    return TBaseDLLForm::eventFilter(watched, event);
}

void TfrmYF_KSJYDQR::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if ((shift & Qt::AltModifier) && (key == Qt::Key_1 || key == Qt::Key_2)) {
        TDBGridEh* grid = key == Qt::Key_1 ? DBGridEh2 : DBGridEh1;
        grid->setFocus();
        lastGrid_ = key == Qt::Key_1 ? 1 : 2;
        key = 0;
    }
}

QString TfrmYF_KSJYDQR::CurrentNumber() const
{
    if (!QueryKSJY->Active() || QueryKSJY->IsEmpty())
        return {};
    return QueryKSJY->FieldByName(u"JYDH00"_s).AsString();
}

void TfrmYF_KSJYDQR::OpenLines()
{
    QueryKSJYMX->Close();
    QueryKSJYMX->ParamByName(u"JYDH00"_s).SetAsString(CurrentNumber());
    QueryKSJYMX->Open();
}

void TfrmYF_KSJYDQR::BtnRefreshClick()
{
    DBGridEh1->setFocus();
    QString from = StartDate->date().toString(u"yyyyMMdd"_s);
    QString to = EndDate->date().toString(u"yyyyMMdd"_s);
    if (to < from)
        std::swap(from, to);
    QueryKSJY->Close();
    QueryKSJY->SetSQL(kSlips
        + (mode_ == u"1"_s ? u" AND R.JYZT00 IN ('1') ORDER BY R.QRRQ00||R.QRSJ00 DESC, R.JYDH00 DESC"_sql
                           : u" AND R.JYZT00 IN ('0') ORDER BY R.CZRQ00||R.CZSJ00 DESC, R.JYDH00 DESC"_sql));
    QueryKSJY->ParamByName(u"YFBMBH"_s).SetAsString(QString::number(PharmacyDeptNo));
    QueryKSJY->ParamByName(u"KSRQ"_s).SetAsString(from);
    QueryKSJY->ParamByName(u"JSRQ"_s).SetAsString(to);
    ClearGridEhFilter(DBGridEh2);
    ClearGridEhFilter(DBGridEh1);
    QueryKSJY->Open();
    OpenLines();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYF_KSJYDQR::TBtnConfirmClick()
{
    const QString number = CurrentNumber();
    if (mode_ != u"0"_s || number.isEmpty())
        return;
    const TWardSlipOutcome outcome = ConfirmDeposit(number, CurOperatorNo, CurDeptNo);
    switch (outcome.Result) {
    case TWardSlipOutcome::Done:
        ShowMsg(u"确认成功!"_s);
        BtnRefreshClick();
        break;
    case TWardSlipOutcome::Refused:
        // Confirmed or deleted meanwhile: the slip stays listed until the next refresh, and nothing is shown.
        break;
    case TWardSlipOutcome::Failed:
        ShowErrorDetail(outcome.Message, outcome.Detail);
        break;
    }
}

void TfrmYF_KSJYDQR::BtnPrintClick()
{
    const QString number = CurrentNumber();
    if (!number.isEmpty())
        PrintDeptDepositSlip(number.trimmed());
}
