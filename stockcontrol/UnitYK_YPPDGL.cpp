#include "UnitYK_YPPDGL.h"

#include "DataGrid.h"
#include "Database.h"
#include "HandlerGuard.h"
#include "TreeView.h"
#include "UnitYK_YPPDSC.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridExport.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uStockCounts.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const bool registered = RegisterForm<TfrmYK_YPPDGL>();

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QString Ymd(const QDateEdit* edit)
{
    return edit->date().toString(u"yyyyMMdd"_s);
}

// The operation's name: the caption up to its first "(".
QString OperationName(const QString& caption)
{
    const qsizetype at = caption.indexOf(u'(');
    return at < 0 ? caption : caption.left(at);
}

// Columns the list shows only for confirmed sheets.
const QStringList kConfirmedColumns {u"QRRXM0"_s, u"QRRQSJ"_s, u"ZMLSJE"_s, u"SJLSJE"_s, u"YKLSJE"_s, u"ZMGJJE"_s,
    u"SJGJJE"_s, u"YKGJJE"_s, u"ZDHBSJ"_s};
// Book figures of the line grid.
const QStringList kBookColumns {u"ZMSL00"_s, u"YKZSL0"_s, u"ZMGJJE"_s, u"ZMLSJE"_s};

// The line views. Quantities in dose units; a line counted nowhere has no counted text (SJSLKC null).
const Sql kOneSubSheet
    = u"select t.LSH000,t.YPPDPC,coalesce(t.PDZDH0,1) PDZDH0,t.YPNM00,t.YPBM00,t.YPMC00,t.YPGG00,t.PDDW00,t.JLPDDW,"
      " t.ZHL000,t.JLZHL0,t.CFWZMC,t.SCPH00,t.YPRKPC,t.PDDJ00,t.GJJ000,t.PDLRSX,t.LSLRSL PDJJSL,"
      " cast(null as numeric) PDYSSL,"
      " case when c.SL is null then null else nvl(substr(SF_YF_GETYPKCZLXX(c.SL,2,d.K2J000,d.ZJJL2J,d.KCDW00,"
      "d.ZJJLDW,d.JLDW00),1,50),'0') end SJSLKC,"
      " case when c.SL is null then null else c.SL/nullif(d.K2J000,0) end KCSL00,"
      " substr(SF_YF_GETYPKCZLXX(t.ZMJLSL,2,d.K2J000,d.ZJJL2J,d.KCDW00,d.ZJJLDW,d.JLDW00),1,50) ZMSL00,"
      " substr(SF_YF_GETYPKCZLXX(coalesce(t.YKSL00,c.SL-t.ZMJLSL),2,d.K2J000,d.ZJJL2J,d.KCDW00,d.ZJJLDW,d.JLDW00),1,50)"
      " YKZSL0,"
      " round(t.ZMJLSL*t.GJJ000/nullif(t.ZHL000,0),2) ZMGJJE,round(t.ZMJLSL*t.PDDJ00/nullif(t.ZHL000,0),2) ZMLSJE,"
      " round(c.SL*t.GJJ000/nullif(t.ZHL000,0),2) SJGJJE,round(c.SL*t.PDDJ00/nullif(t.ZHL000,0),2) SJLSJE"
      " from YF_YPPDMX_TEMP t join BM_YD0000 d on d.YPNM00=t.YPNM00"
      " cross join lateral (select case when t.SJSL00 is null and t.JLSJSL is null then null"
      " else coalesce(t.SJSL00,0)*coalesce(t.ZHL000,0)+coalesce(t.JLSJSL,0)*coalesce(nullif(t.JLZHL0,0),1) end SL) c"
      " where t.YPPDPC=:YPPDPC and coalesce(t.PDZDH0,1)=:PDZDH0 and (t.YFBMBH is null or t.YFBMBH=:YFBMBH)"
      " order by t.LSH000"_sql;
const Sql kAllSubSheets
    = u"select 0 LSH000,s.YPPDPC,1 PDZDH0,s.YPNM00,max(s.YPBM00) YPBM00,max(s.YPMC00) YPMC00,max(s.YPGG00) YPGG00,"
      " s.PDDW00,max(s.JLPDDW) JLPDDW,s.ZHL000,max(s.JLZHL0) JLZHL0,s.CFWZMC,s.SCPH00,s.YPRKPC,s.PDDJ00,s.GJJ000,"
      " 0 PDLRSX,cast(null as numeric) PDJJSL,cast(null as numeric) PDYSSL,"
      " case when max(s.SL) is null then null else nvl(substr(SF_YF_GETYPKCZLXX(sum(s.SL),2,max(d.K2J000),"
      "max(d.ZJJL2J),max(d.KCDW00),max(d.ZJJLDW),max(d.JLDW00)),1,50),'0') end SJSLKC,"
      " case when max(s.SL) is null then null else sum(s.SL)/nullif(max(d.K2J000),0) end KCSL00,"
      " substr(SF_YF_GETYPKCZLXX(max(s.ZMJLSL),2,max(d.K2J000),max(d.ZJJL2J),max(d.KCDW00),max(d.ZJJLDW),"
      "max(d.JLDW00)),1,50) ZMSL00,"
      " substr(SF_YF_GETYPKCZLXX(sum(s.YKSL00),2,max(d.K2J000),max(d.ZJJL2J),max(d.KCDW00),max(d.ZJJLDW),"
      "max(d.JLDW00)),1,50) YKZSL0,"
      " round(sum(s.ZMJLSL)*s.GJJ000/nullif(s.ZHL000,0),2) ZMGJJE,round(sum(s.ZMJLSL)*s.PDDJ00/nullif(s.ZHL000,0),2)"
      " ZMLSJE,round(sum(s.SL)*s.GJJ000/nullif(s.ZHL000,0),2) SJGJJE,round(sum(s.SL)*s.PDDJ00/nullif(s.ZHL000,0),2)"
      " SJLSJE"
      " from (select t.*,case when t.SJSL00 is null and t.JLSJSL is null then null"
      " else coalesce(t.SJSL00,0)*coalesce(t.ZHL000,0)+coalesce(t.JLSJSL,0)*coalesce(nullif(t.JLZHL0,0),1) end SL"
      " from YF_YPPDMX_TEMP t where t.YPPDPC=:YPPDPC and (t.YFBMBH is null or t.YFBMBH=:YFBMBH)) s"
      " join BM_YD0000 d on d.YPNM00=s.YPNM00"
      " group by s.YPPDPC,s.CFWZMC,s.YPNM00,s.PDDW00,s.ZHL000,s.PDDJ00,s.GJJ000,s.SCPH00,s.YPRKPC,s.PDXH00,"
      " d.YLBH00,s.YPBM00"
      " order by s.CFWZMC,d.YLBH00,s.YPBM00"_sql;
const Sql kFinalLines
    = u"select m.PDMXID LSH000,m.YPPDPC,1 PDZDH0,m.YPNM00,m.YPBM00,m.YPMC00,m.YPGG00,m.PDDW00,m.JLPDDW,m.ZHL000,"
      " m.JLZHL0,nvl(k.QWM000,' ') CFWZMC,m.SCPH00,m.YPRKPC,m.PDDJ00,m.GJJ000,0 PDLRSX,"
      " round(coalesce(m.SJSL00,0)*m.ZHL000/nullif(d.K2J000,0),3) PDJJSL,coalesce(m.JLSJSL,0) PDYSSL,"
      " nvl(substr(SF_YF_GETYPKCZLXX(c.SL,2,d.K2J000,d.ZJJL2J,d.KCDW00,d.ZJJLDW,d.JLDW00),1,50),'0') SJSLKC,"
      " c.SL/nullif(d.K2J000,0) KCSL00,"
      " substr(SF_YF_GETYPKCZLXX(m.ZMJLSL,2,d.K2J000,d.ZJJL2J,d.KCDW00,d.ZJJLDW,d.JLDW00),1,50) ZMSL00,"
      " substr(SF_YF_GETYPKCZLXX(m.YKSL00,2,d.K2J000,d.ZJJL2J,d.KCDW00,d.ZJJLDW,d.JLDW00),1,50) YKZSL0,"
      " m.ZMGJJE,m.ZMLSJE,m.SJGJJE,m.SJLSJE"
      " from YF_YPPDMX m join YF_YPPD00 p on p.YPPDPC=m.YPPDPC join BM_YD0000 d on d.YPNM00=m.YPNM00"
      " left join YF_YPKCXX k on k.YFBMBH=p.YFBMBH and k.YPNM00=m.YPNM00"
      " cross join lateral (select coalesce(m.SJSL00,0)*coalesce(m.ZHL000,0)"
      "+coalesce(m.JLSJSL,0)*coalesce(nullif(m.JLZHL0,0),1) SL) c"
      " where m.YPPDPC=:YPPDPC order by m.PDXH00,m.YPBM00"_sql;
const Sql kSnapshot
    = u"select 0 LSH000,s.YPPDPC,1 PDZDH0,s.YPNM00,d.YPBM00,d.YPMC00,d.YPGG00,d.KCDW00 PDDW00,d.ZJJLDW JLPDDW,"
      " d.K2J000 ZHL000,d.ZJJL2J JLZHL0,' ' CFWZMC,s.SCPH00,s.YKRKPC YPRKPC,s.LSDJ00 PDDJ00,s.GJDJ00 GJJ000,"
      " 0 PDLRSX,floor(c.SL/nullif(d.K2J000,0)) PDJJSL,"
      " round(mod(c.SL,nullif(d.K2J000,0))/coalesce(nullif(d.ZJJL2J,0),1),2) PDYSSL,"
      " nvl(substr(SF_YF_GETYPKCZLXX(c.SL,2,d.K2J000,d.ZJJL2J,d.KCDW00,d.ZJJLDW,d.JLDW00),1,50),'0') SJSLKC,"
      " c.SL/nullif(d.K2J000,0) KCSL00,"
      " substr(SF_YF_GETYPKCZLXX(s.SJKCSL,2,d.K2J000,d.ZJJL2J,d.KCDW00,d.ZJJLDW,d.JLDW00),1,50) ZMSL00,"
      " substr(SF_YF_GETYPKCZLXX(s.YKSL00,2,d.K2J000,d.ZJJL2J,d.KCDW00,d.ZJJLDW,d.JLDW00),1,50) YKZSL0,"
      " s.ZMGJJE,s.ZMLSJE,s.SJGJJE,s.SJLSJE"
      " from YF_PDKCMX s join BM_YD0000 d on d.YPNM00=s.YPNM00"
      " cross join lateral (select coalesce(s.SJKCSL,0)+coalesce(s.YKSL00,0) SL) c"
      " where s.YPPDPC=:YPPDPC order by d.YPBM00,s.YKRKPC"_sql;

} // namespace

TfrmYK_YPPDGL::TfrmYK_YPPDGL(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"药品盘点管理"_s);
    resize(1100, 700);

    grpDate = new QGroupBox(u"盘点日期"_s, pnlBaseFormContainer);
    grpDate->setObjectName(u"grpDate"_s);
    cxDEBegin = new QDateEdit(grpDate);
    cxDEBegin->setObjectName(u"cxDEBegin"_s);
    cxDEBegin->setCalendarPopup(true);
    cxDEEnd = new QDateEdit(grpDate);
    cxDEEnd->setObjectName(u"cxDEEnd"_s);
    cxDEEnd->setCalendarPopup(true);
    auto* dates = new QVBoxLayout(grpDate);
    dates->addWidget(cxDEBegin);
    dates->addWidget(cxDEEnd);

    cxTVYPPDD = new TTreeView(pnlBaseFormContainer, u"cxTVYPPDD"_s);
    cxTVYPPDD_BAK = new TTreeView(pnlBaseFormContainer, u"cxTVYPPDD_BAK"_s);
    cxTVYPPDD_BAK->hide();
    const std::pair<QString, QString> groups[] = {{u"0"_s, u"新开单"_s}, {u"1"_s, u"待录入"_s}, {u"2"_s, u"待确认"_s},
        {u"3"_s, u"已确认"_s}, {u"4"_s, u"已作废"_s}};
    for (const auto& [code, text] : groups)
        cxTVYPPDD_BAK->AddChild(nullptr, text, code);

    QueryYPPD = new Query({}, nullptr, this);
    QueryYPPD->setObjectName(u"QueryYPPD"_s);
    cxGrid_YPPDD = new TcxGridDBTableView(pnlBaseFormContainer, u"cxGrid_YPPDD"_s);
    cxGrid_YPPDD->SetDataSet(QueryYPPD);
    const std::tuple<QString, QString, int> listColumns[] = {{u"YPPDPC"_s, u"盘点单号"_s, 80},
        {u"PDRQSJ"_s, u"开单日期时间"_s, 130}, {u"JBRXM0"_s, u"开单人"_s, 90}, {u"PDFSMC"_s, u"盘点方式"_s, 60},
        {u"SFTZYW"_s, u"是否停止业务"_s, 80}, {u"PDLXMC"_s, u"盘点类型"_s, 60}, {u"QRRXM0"_s, u"确认人"_s, 90},
        {u"QRRQSJ"_s, u"确认时间"_s, 130}, {u"ZMLSJE"_s, u"账面零售金额"_s, 90}, {u"SJLSJE"_s, u"实盘零售金额"_s, 90},
        {u"YKLSJE"_s, u"盈亏零售金额"_s, 90}, {u"ZMGJJE"_s, u"账面购进金额"_s, 90},
        {u"SJGJJE"_s, u"实盘购进金额"_s, 90}, {u"YKGJJE"_s, u"盈亏购进金额"_s, 90}, {u"ZDHBSJ"_s, u"待确认时间"_s, 80},
        {u"SFQCJZ"_s, u"是否期初建账"_s, 80}};
    for (const auto& [field, caption, width] : listColumns)
        cxGrid_YPPDD->AddColumn(u"col"_s + field, field, caption, width)->ReadOnly = true;

    QueryPDMX = new Query({}, nullptr, this);
    QueryPDMX->setObjectName(u"QueryPDMX"_s);
    cxGrid_PDMX = new TcxGridDBBandedTableView(pnlBaseFormContainer, u"cxGrid_PDMX"_s);
    cxGrid_PDMX->SetDataSet(QueryPDMX);
    cxGrid_PDMX->SetShowRowNumbers(true);
    const std::tuple<QString, QString, int> lineColumns[]
        = {{u"YPBM00"_s, u"编码"_s, 70}, {u"YPMC00"_s, u"名称"_s, 140}, {u"YPGG00"_s, u"规格"_s, 90},
            {u"SCPH00"_s, u"批号"_s, 80}, {u"ZMSL00"_s, u"账面数量"_s, 80}, {u"SJSLKC"_s, u"实点数量"_s, 80},
            {u"YKZSL0"_s, u"盈亏总量"_s, 80}, {u"PDJJSL"_s, u"计价数量"_s, 60}, {u"PDDW00"_s, u"单位"_s, 40},
            {u"PDYSSL"_s, u"余数"_s, 60}, {u"JLPDDW"_s, u"单位"_s, 40}, {u"GJJ000"_s, u"购进价"_s, 70},
            {u"PDDJ00"_s, u"零售价"_s, 70}, {u"ZMGJJE"_s, u"账面购进金额"_s, 80}, {u"ZMLSJE"_s, u"账面零售金额"_s, 80},
            {u"SJGJJE"_s, u"实点购进金额"_s, 80}, {u"SJLSJE"_s, u"实点零售金额"_s, 80}, {u"CFWZMC"_s, u"货柜号"_s, 70},
            {u"YPRKPC"_s, u"批次"_s, 60}};
    for (const auto& [field, caption, width] : lineColumns)
        cxGrid_PDMX->AddColumn(u"col"_s + field, field, caption, width)->ReadOnly = true;

    auto* strip = new QWidget(pnlBaseFormContainer);
    TBtnRefresh = Button(strip, u"TBtnRefresh"_s, u"查询(&R)"_s);
    TBtnSave = Button(strip, u"TBtnSave"_s, u"发送(&S)"_s);
    TBtnNew = Button(strip, u"TBtnNew"_s, u"新开(&N)"_s);
    TBtnDelete = Button(strip, u"TBtnDelete"_s, u"删除整单(&D)"_s);
    TBtnIns = Button(strip, u"TBtnIns"_s, u"增加药品"_s);
    TBtnDel = Button(strip, u"TBtnDel"_s, u"删除药品"_s);
    TBtnLocate = Button(strip, u"TBtnLocate"_s, u"定位(&L)"_s);
    cxbtnFilter = Button(strip, u"cxbtnFilter"_s, u"过滤(&F)"_s);
    cxbtnRestore = Button(strip, u"cxbtnRestore"_s, u"还原(&Z)"_s);
    cxButton3 = Button(strip, u"cxButton3"_s, u"列选择"_s);
    TBtnPrint = Button(strip, u"TBtnPrint"_s, u"盘点打印"_s);
    TBtnExp = Button(strip, u"TBtnExp"_s, u"导出"_s);
    auto* exportMenu = new QMenu(TBtnExp);
    QAction* export2 = exportMenu->addAction(u"导出2"_s);
    export2->setObjectName(u"N2"_s);
    TBtnExp->setMenu(exportMenu);
    TBtnYQR = Button(strip, u"TBtnYQR"_s, u"预确认(&Y)"_s);
    TBtnYQR->hide();
    TBtnSave_YQR = Button(strip, u"TBtnSave_YQR"_s, u"保存(&C)"_s);
    TBtnSave_YQR->hide();
    TBtn_DQALPD = Button(strip, u"TBtn_DQALPD"_s, u"艾隆盘点"_s);
    TBtn_DQQCFKC = Button(strip, u"TBtn_DQQCFKC"_s, u"读取全成分"_s);
    btnFR3DY = Button(strip, u"btnFR3DY"_s, u"打印"_s);
    btnFR3DY->hide();
    TBtnCancel = Button(strip, u"TBtnCancel"_s, u"退出"_s);
    cxCB_TZYW = new QCheckBox(u"暂停业务"_s, strip);
    cxCB_TZYW->setObjectName(u"cxCB_TZYW"_s);
    cxCB_TZYW->hide();
    auto* buttons = new QVBoxLayout(strip);
    for (QPushButton* b :
        {TBtnRefresh, TBtnSave, TBtnNew, TBtnDelete, TBtnIns, TBtnDel, TBtnLocate, cxbtnFilter, cxbtnRestore, cxButton3,
            TBtnPrint, TBtnExp, TBtnYQR, TBtnSave_YQR, TBtn_DQALPD, TBtn_DQQCFKC, btnFR3DY, TBtnCancel})
        buttons->addWidget(b);
    buttons->addWidget(cxCB_TZYW);
    buttons->addStretch();

    auto* left = new QWidget(pnlBaseFormContainer);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(grpDate);
    leftLayout->addWidget(cxTVYPPDD, 1);
    auto* right = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    right->addWidget(cxGrid_YPPDD);
    right->addWidget(cxGrid_PDMX);
    auto* layout = new QHBoxLayout(pnlBaseFormContainer);
    layout->addWidget(left);
    layout->addWidget(right, 1);
    layout->addWidget(strip);

    cxGrid_YPPDD->installEventFilter(this);
    cxGrid_PDMX->installEventFilter(this);

    cxTVYPPDD->OnClick = [this](TTreeNode* node) { cxTVYPPDDClick(node); };
    connect(TBtnRefresh, &QPushButton::clicked, this, Guarded([this] {
        TPDDInfo* info = SelectedInfo();
        RefreshSheets(info ? info->SheetNo : ListField(u"YPPDPC"_s), u"1"_s);
    }));
    connect(TBtnSave, &QPushButton::clicked, this, Guarded([this] { TBtnSaveClick(); }));
    connect(TBtnNew, &QPushButton::clicked, this, Guarded([this] { TBtnNewClick(); }));
    connect(TBtnDelete, &QPushButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnIns, &QPushButton::clicked, this, Guarded([this] { TBtnInsClick(); }));
    connect(TBtnYQR, &QPushButton::clicked, this, Guarded([this] { TBtnYQRClick(); }));
    connect(TBtnPrint, &QPushButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExp, &QPushButton::clicked, this, Guarded([this] { TBtnExpClick(); }));
    connect(export2, &QAction::triggered, this, Guarded([this] { Export2Click(); }));
    connect(btnFR3DY, &QPushButton::clicked, this, Guarded([this] { btnFR3DYClick(); }));
    connect(cxbtnFilter, &QPushButton::clicked, this, Guarded([this] { FilterClick(); }));
    connect(cxbtnRestore, &QPushButton::clicked, this, Guarded([this] { RestoreClick(); }));
    connect(cxButton3, &QPushButton::clicked, this, Guarded([this] { ShowCxColumnChooser(cxGrid_PDMX, this); }));
    connect(TBtnCancel, &QPushButton::clicked, this, [this] { CloseForm(); });
    connect(QueryYPPD, &Query::CurrentChanged, this, Guarded([this] {
        if (!loadingLines_)
            LoadSheetLines(ListField(u"YPPDPC"_s), ListField(u"PDZT00"_s));
    }));
}

void TfrmYK_YPPDGL::FormCreate()
{
    TBaseDLLForm::FormCreate();
}

void TfrmYK_YPPDGL::FormShow()
{
    TBaseDLLForm::FormShow();
    for (const QString& field : kBookColumns)
        cxGrid_PDMX->ColumnByField(field)->SetVisible(false);
    cxDEBegin->setDate(QDate::currentDate().addDays(-1));
    cxDEEnd->setDate(QDate::currentDate());
    cxDEBegin->setEnabled(false);
    cxDEEnd->setEnabled(false);
    RefreshSheets({}, u"1"_s);
    const QString cabinets = u","_s + GetSysParam(u"MZPY_SYBYJYF"_s, u"0"_s) + u',';
    TBtn_DQALPD->setVisible(cabinets.contains(u","_s + QString::number(CurDeptNo) + u','));
    const bool granules = CurDeptName.contains(u"配方颗粒"_s);
    TBtn_DQQCFKC->setVisible(CurDeptName.contains(u"中药"_s) || granules);
    if (granules)
        TBtn_DQQCFKC->setText(u"读取配方颗粒"_s);
}

void TfrmYK_YPPDGL::FormClose(TCloseAction& action)
{
    QueryPDMX->Close();
    QueryYPPD->Close();
    TBaseDLLForm::FormClose(action);
}

bool TfrmYK_YPPDGL::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == cxGrid_YPPDD)
            focusedGrid_ = 1;
        else if (watched == cxGrid_PDMX)
            focusedGrid_ = 2;
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

QString TfrmYK_YPPDGL::ListField(const QString& name) const
{
    if (!QueryYPPD->Active() || QueryYPPD->IsEmpty())
        return {};
    return QueryYPPD->FieldByName(name).AsString();
}

TPDDInfo* TfrmYK_YPPDGL::SelectedInfo() const
{
    TTreeNode* node = cxTVYPPDD->Selected();
    return node ? node->DataAs<TPDDInfo>() : nullptr;
}

void TfrmYK_YPPDGL::OpenSheetList(const QString& state, const QString& sheetNo)
{
    QueryYPPD->Close();
    QueryYPPD->SetSQL(
        u"select a.YPPDPC,substr(a.PDRQ00,1,4)||'-'||substr(a.PDRQ00,5,2)||'-'||substr(a.PDRQ00,7,2)||' '||a.PDSJ00"
        " PDRQSJ,(select g.ZWXM00||'/'||g.XKH000 from BM_YGBM00 g where g.YGBH00=a.JBRBH0) JBRXM0,"
        " case when coalesce(a.PDRS00,1)=1 then '单人' else '多人' end PDFSMC,a.SFTZYW,"
        " case a.PDFS00 when '0' then '按批次' when '1' then '按品种' when '2' then '按价格' end PDLXMC,"
        " (select g.ZWXM00||'/'||g.XKH000 from BM_YGBM00 g where g.YGBH00=a.QRRBH0) QRRXM0,"
        " case when a.QRRQ00 is null then '' else substr(a.QRRQ00,1,4)||'-'||substr(a.QRRQ00,5,2)||'-'"
        "||substr(a.QRRQ00,7,2)||' '||a.QRSJ00 end QRRQSJ,"
        " a.ZMLSJE,a.SJLSJE,a.SJLSJE-a.ZMLSJE YKLSJE,a.ZMGJJE,a.SJGJJE,a.SJGJJE-a.ZMGJJE YKGJJE,a.ZDHBSJ,"
        " case when a.SFQCJZ='0' then '否' else '是' end SFQCJZ,a.PDRQ00,a.PDLB00,a.LBBH00,a.JXBH00,a.YLBH00,"
        " a.PDFS00,nvl(a.PDZT00,'0') PDZT00,coalesce(a.PDRS00,1) PDRS00,a.SFQR00"
        " from YF_YPPD00 a where a.YFBMBH=:YFBMBH and (a.YPPDPC=cast(:YPPDPC as numeric)"
        " or cast(:YPPDPC as numeric)=0) and (nvl(a.PDZT00,'0')=:PDZT00 or :PDZT00='%')"
        " and (nvl(a.PDZT00,'0')<'3' or (a.PDZT00>='3' and a.PDRQ00 between :PDKSRQ and :PDJSRQ))"
        " order by nvl(a.PDZT00,'0'),a.YPPDPC"_sql);
    QueryYPPD->ParamByName(u"YFBMBH"_s).SetAsInteger(CurDeptNo);
    QueryYPPD->ParamByName(u"YPPDPC"_s).SetAsString(sheetNo.isEmpty() ? u"0"_s : sheetNo);
    QueryYPPD->ParamByName(u"PDZT00"_s).SetAsString(state);
    QueryYPPD->ParamByName(u"PDKSRQ"_s).SetAsString(Ymd(cxDEBegin));
    QueryYPPD->ParamByName(u"PDJSRQ"_s).SetAsString(Ymd(cxDEEnd));
    QueryYPPD->Open();
}

void TfrmYK_YPPDGL::RefreshSheets(const QString& sheetNo, const QString& mode)
{
    loadingLines_ = true;
    ClearCxTableFilter(cxGrid_YPPDD);
    if (mode == u"1") {
        OpenSheetList(u"%"_s, {});
        QString target = sheetNo;
        if (target.isEmpty() && !QueryYPPD->IsEmpty()) {
            QueryYPPD->First();
            target = ListField(u"YPPDPC"_s);
        }
        loadingLines_ = false;
        BuildSheetTree(target);
        return;
    }
    TPDDInfo* info = SelectedInfo();
    if (!info && sheetNo.isEmpty()) {
        loadingLines_ = false;
        return;
    }
    if (info)
        OpenSheetList(info->State, info->SheetNo.isEmpty() ? u"0"_s : info->SheetNo);
    else
        OpenSheetList(u"%"_s, sheetNo);
    if (QueryYPPD->IsEmpty())
        QueryPDMX->Close();
    loadingLines_ = false;
    LoadSheetLines(ListField(u"YPPDPC"_s), ListField(u"PDZT00"_s));
}

void TfrmYK_YPPDGL::BuildSheetTree(const QString& sheetNo)
{
    loadingLines_ = true;
    cxTVYPPDD->BeginUpdate();
    cxTVYPPDD->Clear();
    QHash<QString, TTreeNode*> groups;
    for (int i = 0; i < cxTVYPPDD_BAK->topLevelItemCount(); ++i) {
        auto* source = static_cast<TTreeNode*>(cxTVYPPDD_BAK->topLevelItem(i));
        const QString code = std::any_cast<QString>(source->Data);
        TPDDInfo info;
        info.State = code;
        groups.insert(code, cxTVYPPDD->AddChild(nullptr, source->Text(), info));
    }
    const QStringList fields {
        u"PDZT00"_s, u"YPPDPC"_s, u"PDRQ00"_s, u"PDFS00"_s, u"PDRS00"_s, u"SFQR00"_s, u"SFTZYW"_s};
    QList<int> at;
    for (const QString& f : fields)
        at << QueryYPPD->FieldIndex(f);
    for (int r = 0; r < QueryYPPD->RecordCount(); ++r) {
        TPDDInfo sheet;
        sheet.State = QueryYPPD->AsStringAt(r, at[0]);
        sheet.SheetNo = QueryYPPD->AsStringAt(r, at[1]);
        sheet.CountDate = QueryYPPD->AsStringAt(r, at[2]);
        sheet.Method = QueryYPPD->AsStringAt(r, at[3]);
        const QString counters = QueryYPPD->AsStringAt(r, at[4]);
        sheet.Counters = counters.toInt();
        sheet.SubSheetNo = 1;
        sheet.Level = 1;
        sheet.Confirmed = QueryYPPD->AsStringAt(r, at[5]);
        sheet.Suspends = QueryYPPD->AsStringAt(r, at[6]);
        TTreeNode* group = groups.value(sheet.State);
        if (!group)
            continue;
        TTreeNode* node = cxTVYPPDD->AddChild(
            group, CountSheetNodeText(sheet.CountDate, sheet.Method, counters, sheet.SheetNo), sheet);
        node->ImageIndex = 87;
        auto child = [&](const QString& text, int subSheet) {
            TPDDInfo info = sheet;
            info.SubSheetNo = subSheet;
            info.Level = 2;
            cxTVYPPDD->AddChild(node, text, info)->ImageIndex = 159;
        };
        if (sheet.State == u"1" && sheet.Counters > 1) {
            for (int k = 1; k <= sheet.Counters; ++k)
                child(u"盘点子单"_s + QString::number(k), k);
        } else if (sheet.State == u"2" && sheet.Confirmed == u"M") {
            child(u"预确认"_s + sheet.SheetNo, 1);
        } else if (sheet.State == u"3" && (sheet.Method == u"0" || sheet.Method == u"1" || sheet.Method == u"2")) {
            child(u"盘点子单0"_s, 0);
        }
    }
    cxTVYPPDD->expandAll();
    cxTVYPPDD->EndUpdate();
    loadingLines_ = false;
    if (sheetNo.isEmpty())
        return;
    TTreeNode* found = cxTVYPPDD->FindNode([&](TTreeNode* n) {
        const TPDDInfo* info = n->DataAs<TPDDInfo>();
        return info && info->SheetNo == sheetNo;
    });
    if (found) {
        cxTVYPPDD->SetSelected(found);
        cxTVYPPDDClick(found);
    }
}

void TfrmYK_YPPDGL::cxTVYPPDDClick(TTreeNode* node)
{
    const TPDDInfo* info = node ? node->DataAs<TPDDInfo>() : nullptr;
    if (!info)
        return;
    if (cxTVYPPDD->Selected() != node)
        cxTVYPPDD->SetSelected(node);
    curNodeState_ = info->State;
    curSubSheetNo_ = QString::number(info->SubSheetNo);
    cxCB_TZYW->hide();
    cxCB_TZYW->setChecked(false);
    const QString s = curNodeState_;
    auto enable = [&](bool save, bool others, bool del) {
        TBtnSave->setEnabled(save);
        TBtnNew->setEnabled(others);
        TBtnDelete->setEnabled(del);
        TBtnIns->setEnabled(others);
        TBtnDel->setEnabled(others);
    };
    if (s == u"0") {
        TBtnSave->setText(u"发送(&S)"_s);
        TBtnNew->setText(u"新开(&N)"_s);
        TBtnDelete->setText(u"删除(&D)"_s);
        enable(true, true, true);
    } else if (s == u"1") {
        TBtnSave->setText(u"请求确认"_s);
        TBtnNew->setText(u"保存(&S)"_s);
        TBtnDelete->setText(u"作废(&C)"_s);
        enable(true, true, true);
        cxCB_TZYW->setVisible(info->Suspends == u"N");
        btnFR3DY->show();
    } else if (s == u"2") {
        TBtnSave->setText(u"确认(&Q)"_s);
        TBtnDelete->setText(u"退回(&C)"_s);
        enable(true, false, true);
        if (info->Suspends == u"N") {
            cxCB_TZYW->show();
            const QString flag = QueryFirstValue(u"select FYBZ00 from BM_BMBM00 where BMBH00=(select YFBMBH from"
                                                 " YF_YPPD00 where YPPDPC=:YPPDPC)"_sql,
                {{u"YPPDPC"_s, info->SheetNo.isEmpty() ? ListField(u"YPPDPC"_s) : info->SheetNo}});
            cxCB_TZYW->setChecked(flag == u"3");
        }
        btnFR3DY->hide();
    } else if (s == u"3") {
        TBtnSave->setText(u"确认(&Q)"_s);
        TBtnDelete->setText(u"退回(&C)"_s);
        enable(false, false, false);
        btnFR3DY->show();
    } else if (s == u"4") {
        TBtnSave->setText(u"确认(&Q)"_s);
        TBtnDelete->setText(u"恢复(&C)"_s);
        enable(false, false, true);
        btnFR3DY->hide();
    }
    const bool closed = s == u"3" || s == u"4";
    cxDEBegin->setEnabled(closed);
    cxDEEnd->setEnabled(closed);
    for (const QString& field : kConfirmedColumns)
        cxGrid_YPPDD->ColumnByField(field)->SetVisible(s == u"3" || (s == u"2" && field == u"ZDHBSJ"));
    const bool preConfirmView = info->Level == 2 && s == u"2" && info->Confirmed == u"M";
    for (const QString& field : kBookColumns)
        cxGrid_PDMX->ColumnByField(field)->SetVisible(s == u"3" || preConfirmView);
    TBtnYQR->setVisible(info->Level == 1 && s == u"2" && info->Confirmed == u"N");
    RefreshSheets({}, u"0"_s);
}

void TfrmYK_YPPDGL::LoadSheetLines(const QString& sheetNo, const QString& state)
{
    subSheetView_ = u"0"_s;
    if (sheetNo.isEmpty()) {
        QueryPDMX->Close();
        return;
    }
    const TPDDInfo* info = SelectedInfo();
    const int level = info ? info->Level : 0;
    const int counters = info && level > 0 ? info->Counters : ListField(u"PDRS00"_s).toInt();
    const int subSheet = info && level > 0 ? info->SubSheetNo : 1;
    const QString method = info && level > 0 ? info->Method : ListField(u"PDFS00"_s);
    const bool preConfirmView = level == 2 && state == u"2" && info->Confirmed == u"M";
    const Sql* view = &kFinalLines;
    QVariantMap params {{u"YPPDPC"_s, sheetNo}};
    if (state == u"0" || state == u"4" || (state == u"1" && counters <= 1)) {
        view = &kOneSubSheet;
        params.insert(u"PDZDH0"_s, 1);
    } else if (state == u"1" && level == 2) {
        view = &kOneSubSheet;
        params.insert(u"PDZDH0"_s, subSheet);
        subSheetView_ = u"1"_s;
    } else if (state == u"1") {
        // The sheet node, and a row listed under the group node: the sum of all sub-sheets.
        view = &kAllSubSheets;
    } else if ((state == u"3" && level == 1 && (method == u"1" || method == u"2")) || (level == 2 && method == u"0")
        || preConfirmView) {
        view = &kSnapshot;
    }
    if (view == &kOneSubSheet || view == &kAllSubSheets)
        params.insert(u"YFBMBH"_s, CurDeptNo);
    ReopenQuery(QueryPDMX, *view, params);
}

bool TfrmYK_YPPDGL::CheckSheetEditable(const QString& sheetNo)
{
    if (!SheetConfirmedOrAwaiting(sheetNo))
        return false;
    ShowWarning(QString::fromUtf16(kCountSheetLocked));
    return true;
}

// The checks before the merge, on the lines of the sheet node (for several counters the sum of all
// sub-sheets). True when the merge may go on.
bool TfrmYK_YPPDGL::RequestChecks(const QString& sheetNo)
{
    bool anyCounted = false;
    const int counted = QueryPDMX->FieldIndex(u"SJSLKC"_s);
    const int total = QueryPDMX->FieldIndex(u"KCSL00"_s);
    for (int r = 0; QueryPDMX->Active() && r < QueryPDMX->RecordCount(); ++r) {
        if (QueryPDMX->AsStringAt(r, counted).trimmed().isEmpty())
            continue;
        if (QueryPDMX->ValueAt(r, total).toDouble() < 0) {
            ShowWarning(QString::fromUtf16(kCountNegative));
            return false;
        }
        anyCounted = true;
    }
    if (!anyCounted && GetSysParam(u"YF_YPPDWLR"_s, u"N"_s) != u"M") {
        ShowWarning(QString::fromUtf16(kCountNothingCounted));
        return false;
    }
    const QString uncounted = UncountedSubSheets(sheetNo);
    if (!uncounted.isEmpty() && uncounted != u"-1"
        && !AskConfirm(u"有未录入盘点数量的子单："_s + uncounted + u"\n是否继续？"_s, u"询问"_s))
        return false;
    return true;
}

void TfrmYK_YPPDGL::TBtnSaveClick()
{
    if (!QueryYPPD->Active() || QueryYPPD->IsEmpty())
        return;
    const QString state = ListField(u"PDZT00"_s);
    const QString sheetNo = ListField(u"YPPDPC"_s);
    if (!SheetStillInState(sheetNo, state)) {
        ShowWarning(CountSheetChangedText(sheetNo));
        return;
    }
    QString name = OperationName(TBtnSave->text());
    bool suspend = false;
    if (name == u"请求确认" && cxCB_TZYW->isVisible() && cxCB_TZYW->isChecked()) {
        name += u"(并暂停盘点确认期间所有业务)"_s;
        suspend = true;
    }
    if (!ConfirmYesNo(u"进行“"_s + name + u"”操作吗?"_s, 1))
        return;
    TCountStep step;
    if (state == u"0") {
        step = SendCountSheet(sheetNo, CurOperatorNo, CurDeptNo);
    } else if (state == u"1") {
        RefreshSheets(sheetNo, u"1"_s);
        if (!RequestChecks(sheetNo))
            return;
        if (suspend)
            cxCB_TZYW->setChecked(true);
        step = RequestCountConfirmation(
            sheetNo, cxCB_TZYW->isVisible() && cxCB_TZYW->isChecked(), CurOperatorNo, CurDeptNo);
    } else if (state == u"2") {
        step = ConfirmCountSheet(sheetNo, false, CurOperatorNo, CurDeptNo);
    } else {
        return;
    }
    if (step.Result != TCountStep::Done) {
        ShowErrorDetail(step.Message, step.Detail);
        return;
    }
    RefreshSheets(sheetNo, u"1"_s);
}

qint64 TfrmYK_YPPDGL::RunGeneration(qint64 sheetNo)
{
    generation_ = CreateForm<TfrmYK_YPPDSC>();
    generation_->SetSheetNo(sheetNo);
    generation_->ShowModal();
    const qint64 made = generation_->SheetNo();
    delete generation_;
    generation_ = nullptr;
    return made;
}

void TfrmYK_YPPDGL::TBtnNewClick()
{
    if (TBtnNew->text() != u"新开(&N)")
        return;
    const qint64 made = RunGeneration(0);
    if (made > 0)
        RefreshSheets(QString::number(made), u"1"_s);
}

void TfrmYK_YPPDGL::TBtnInsClick()
{
    if (!QueryPDMX->Active() || QueryPDMX->IsEmpty())
        return;
    const QString sheetNo = ListField(u"YPPDPC"_s);
    RunGeneration(sheetNo.toLongLong());
    RefreshSheets(sheetNo, u"0"_s);
}

void TfrmYK_YPPDGL::TBtnDeleteClick()
{
    if (!QueryYPPD->Active() || QueryYPPD->IsEmpty())
        return;
    const QString caption = TBtnDelete->text();
    const QString state = ListField(u"PDZT00"_s);
    const QString sheetNo = ListField(u"YPPDPC"_s);
    TCountStep step;
    if (caption == u"删除(&D)" && state == u"0") {
        if (CheckSheetEditable(sheetNo))
            return;
        if (!SheetStillInState(sheetNo, state)) {
            ShowWarning(CountSheetChangedText(sheetNo));
            return;
        }
        if (!ConfirmYesNoWarning(u"确定要删除盘点单号="_s + sheetNo + u"盘点单据吗?"_s, 2))
            return;
        step = DeleteNewCountSheet(sheetNo);
        if (step.Result == TCountStep::Done) {
            RefreshSheets({}, u"1"_s);
            return;
        }
    } else if ((caption == u"作废(&C)" && state == u"1") || (caption == u"退回(&C)" && state == u"2")
        || (caption == u"恢复(&C)" && state == u"4")) {
        if (!SheetStillInState(sheetNo, state)) {
            ShowWarning(CountSheetChangedText(sheetNo));
            return;
        }
        if (state == u"1")
            step = VoidCountSheet(sheetNo, ListField(u"PDRQ00"_s), CurDeptNo);
        else if (state == u"2")
            step = ReturnCountSheet(sheetNo, cxCB_TZYW->isVisible());
        else
            step = RestoreCountSheet(sheetNo);
    } else {
        return;
    }
    if (step.Result == TCountStep::StateChanged) {
        ShowWarning(step.Message);
        return;
    }
    RefreshSheets(sheetNo, u"1"_s);
}

void TfrmYK_YPPDGL::TBtnYQRClick()
{
    if (!QueryYPPD->Active() || QueryYPPD->IsEmpty())
        return;
    const QString state = ListField(u"PDZT00"_s);
    const QString sheetNo = ListField(u"YPPDPC"_s);
    if (!SheetStillInState(sheetNo, state)) {
        ShowWarning(CountSheetChangedText(sheetNo));
        return;
    }
    if (state != u"2" || ListField(u"SFQR00"_s) != u"N")
        return;
    const TCountStep step = ConfirmCountSheet(sheetNo, true, CurOperatorNo, CurDeptNo);
    if (step.Result != TCountStep::Done) {
        ShowErrorDetail(step.Message, step.Detail);
        return;
    }
    RefreshSheets(sheetNo, u"1"_s);
}

void TfrmYK_YPPDGL::TBtnPrintClick()
{
    if (!QueryYPPD->Active() || QueryYPPD->IsEmpty())
        return;
    TcxGridPrintParam param;
    param.Title = CurDeptName + u"盘点单"_s;
    param.HeaderLeft = u"单号:"_s + ListField(u"YPPDPC"_s) + u",盘点日期:"_s + ListField(u"PDRQSJ"_s);
    PreviewCxGrid(cxGrid_PDMX, param);
}

void TfrmYK_YPPDGL::TBtnExpClick()
{
    if (!QueryYPPD->Active() || QueryYPPD->IsEmpty())
        return;
    PrintGridChecked(cxGrid_PDMX, HospitalShortName + u"盘点单"_s,
        u"药房:"_s + CurDeptName + u",盘点单号:"_s + ListField(u"YPPDPC"_s) + u",盘点日期:"_s + ListField(u"PDRQ00"_s));
}

void TfrmYK_YPPDGL::Export2Click()
{
    if (!QueryYPPD->Active() || QueryYPPD->IsEmpty())
        return;
    ExportCxGrid(cxGrid_PDMX, CurDeptName + u"盘点单"_s);
}

void TfrmYK_YPPDGL::btnFR3DYClick()
{
    PrintStockCountReport(PrintMode, ListField(u"YPPDPC"_s), curNodeState_, subSheetView_, curSubSheetNo_);
}

void TfrmYK_YPPDGL::FilterClick()
{
    if (focusedGrid_ == 2) {
        ShowCxBandedFilterDialog(this, cxGrid_PDMX);
        return;
    }
    loadingLines_ = true;
    ShowCxTableFilterDialog(this, cxGrid_YPPDD);
    loadingLines_ = false;
    LoadSheetLines(ListField(u"YPPDPC"_s), ListField(u"PDZT00"_s));
}

void TfrmYK_YPPDGL::RestoreClick()
{
    if (focusedGrid_ == 2) {
        ClearCxBandedFilter(cxGrid_PDMX);
        return;
    }
    loadingLines_ = true;
    ClearCxTableFilter(cxGrid_YPPDD);
    loadingLines_ = false;
    LoadSheetLines(ListField(u"YPPDPC"_s), ListField(u"PDZT00"_s));
}
