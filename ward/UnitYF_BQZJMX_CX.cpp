#include "UnitYF_BQZJMX_CX.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "uWardWidgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_BQZJMX_CX = RegisterForm<TfrmYF_BQZJMX_CX>();

} // namespace

TfrmYF_BQZJMX_CX::TfrmYF_BQZJMX_CX(QWidget* parent)
    : TBaseDLLForm(parent, u"病区针剂药品明细"_s, {1000, 640})
{
    QWidget* c = pnlBaseFormContainer;
    btnFilter = MakeGridFilterButton(this, c, u"btnFilter"_s, [this] { return lastGrid_; });
    pmFilter = btnFilter->menu();
    TBtnDRDY = MakeTextButton(c, u"TBtnDRDY"_s, u"单人打印(F3)"_s);
    TBtnQQDY = MakeTextButton(c, u"TBtnQQDY"_s, u"全区打印(F4)"_s);
    TBtnExit = MakeToolButton(c, u"TBtnExit"_s, TToolButtonKind::Exit);
    TBtnHelp = MakeToolButton(c, u"TBtnHelp"_s, TToolButtonKind::Help);
    TBtnHelp->hide();

    QueryBRXX = NamedQuery(this, u"QueryBRXX"_s);
    QueryMX = NamedQuery(this, u"QueryMX"_s);

    DBGridEh2 = new TDBGridEh(c, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryBRXX);
    AddReviewColumns(
        DBGridEh2, {{u"CH0000"_s, u"床号"_s, 50}, {u"BRXM00"_s, u"姓名"_s, 70}, {u"ZYH000"_s, u"住院号"_s, 80}});
    DBGridEh2->ColumnsChanged();
    StripeRows(DBGridEh2);

    DBGridEh1 = new TDBGridEh(c, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryMX);
    DBGridEh1->SetFooterVisible(true);
    TotalCaption(DBGridEh1->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 160));
    AddReviewColumns(DBGridEh1,
        {{u"YPGG00"_s, u"规格"_s, 90}, {u"DJL000"_s, u"次计量"_s, 60}, {u"ZYTS00"_s, u"贴数"_s, 40},
            {u"PCMC00"_s, u"频次"_s, 50}, {u"YYFF00"_s, u"用药方法"_s, 90}, {u"YPZSL0"_s, u"数量"_s, 50},
            {u"QLDW00"_s, u"单位"_s, 40}});
    DBGridEh1->AddColumn(u"colLSDJ00"_s, u"LSDJ00"_s, u"单价"_s, 60)->DisplayFormat = u"0.0000"_s;
    TGridColumn* amount = SumFooter(DBGridEh1->AddColumn(u"colC_YPJE"_s, u"C_YPJE"_s, u"金额"_s, 70));
    amount->DisplayFormat = u"0.00"_s;
    DBGridEh1->ColumnsChanged();
    for (TGridColumn* column : DBGridEh1->Columns())
        column->ReadOnly = true;
    // The lines of one order share a colour; a return line is written in red.
    DBGridEh1->AddRowColorRule([](Query& q, int record) -> std::optional<quint32> {
        const qint64 order = q.AsStringAt(record, q.FieldIndex(u"YZID00"_s)).toLongLong();
        return order % 2 != 0 ? StripeEvenColor : StripeOddColor;
    });
    DBGridEh1->OnGetCellColors = [this](int record, TGridColumn*, QColor&, QColor& text) {
        if (QueryMX->AsStringAt(record, QueryMX->FieldIndex(u"CXBZ00"_s)) != u"Z"_s)
            text = Qt::red;
    };
    lastGrid_ = DBGridEh2;

    auto* toolbar = new QHBoxLayout;
    for (QToolButton* b : {btnFilter, TBtnDRDY, TBtnQQDY, TBtnExit, TBtnHelp})
        toolbar->addWidget(b);
    toolbar->addStretch();
    LayOutListBeside(c, {toolbar}, DBGridEh2, DBGridEh1);

    for (TDBGridEh* g : {DBGridEh1, DBGridEh2})
        g->installEventFilter(this);

    connect(TBtnDRDY, &QToolButton::clicked, this, Guarded([this] { PrintDetail(true); }));
    connect(TBtnQQDY, &QToolButton::clicked, this, Guarded([this] { PrintDetail(false); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(QueryBRXX, &Query::CurrentChanged, this, Guarded([this] { LoadLines(); }));
}

void TfrmYF_BQZJMX_CX::OpenSlip(const QString& slipNo)
{
    ReopenQuery(QueryBRXX,
        u"SELECT DISTINCT BRXM00,ZYID00,BQBMBH,YFBMBH,CKDH00,"
        "ZYH000,CH0000 FROM YF_YZYPSQ"
        " WHERE CKDH00=:CKDH00"
        " ORDER BY CH0000"_sql,
        {{u"CKDH00"_s, slipNo}});
    LoadLines();
}

void TfrmYF_BQZJMX_CX::LoadLines()
{
    if (!QueryBRXX->Active() || QueryBRXX->IsEmpty()) {
        QueryMX->Close();
        return;
    }
    ReopenQuery(QueryMX,
        u"SELECT YPQLPC,YPMC00,YPGG00,LSDJ00,YPZSL0,QLDW00,"
        "  concat(cast(CSL000 as varchar2(20)),JLDW00) AS DJL000,"
        "  PCMC00,concat(YFSMMC,YPYFMC,ZJYFMC,XMYFMC) as YYFF00,THBZ00,"
        "  ZYTS00,YZID00,CXBZ00,SF_YF_EXROUND(LSDJ00*YPZSL0, :CZFS, :SRWS) C_YPJE"
        " FROM YF_YZYPSQ"
        " WHERE ZYID00=:ZYID00"
        "  AND CKDH00=:CKDH00"
        " ORDER BY YZID00,YPNM00"_sql,
        {{u"ZYID00"_s, QueryBRXX->FieldByName(u"ZYID00"_s).AsString()},
            {u"CKDH00"_s, QueryBRXX->FieldByName(u"CKDH00"_s).AsString()}, {u"CZFS"_s, int(OrderLineRoundMode)},
            {u"SRWS"_s, int(OrderLineAmountDigits)}});
}

void TfrmYF_BQZJMX_CX::PrintDetail(bool onePatient)
{
    if (!QueryMX->Active() || QueryMX->IsEmpty())
        return;
    Printer.InjectionDetail({QueryBRXX->FieldByName(u"CKDH00"_s).AsString(), WardName, QString(), u"1"_s,
        onePatient ? QueryBRXX->FieldByName(u"ZYID00"_s).AsString() : QString(), u"0"_s});
}

void TfrmYF_BQZJMX_CX::FormClose(TCloseAction& action)
{
    TBaseDLLForm::FormClose(action);
    QueryMX->Close();
    QueryBRXX->Close();
}

bool TfrmYF_BQZJMX_CX::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == DBGridEh1 || watched == DBGridEh2))
        lastGrid_ = static_cast<TDBGridEh*>(watched);
    return TBaseDLLForm::eventFilter(watched, event);
}

void TfrmYF_BQZJMX_CX::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (key == Qt::Key_F3 || key == Qt::Key_F4) {
        const bool onePatient = key == Qt::Key_F3;
        key = 0;
        RunGuarded([this, onePatient] { PrintDetail(onePatient); });
        return;
    }
    TakeTwoGridKeys(key, shift, DBGridEh2, DBGridEh1);
}
