#include "UnitYF_BQZYBRYYJL.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uModuleHooks.h"
#include "uWardWidgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TUnitDoseRecordWindow::TUnitDoseRecordWindow(const QString& exitCaption, QWidget* parent)
    : TModalDialog(parent)
{
    resize(1100, 520);
    QueryMX = NamedQuery(this, u"QueryMX"_s);
    cxGridDB_BYMX = new TcxGridDBBandedTableView(this, u"cxGridDB_BYMX"_s);
    cxGridDB_BYMX->SetDataSet(QueryMX);
    btnSX = Named<QPushButton>(u"btnSX"_s, u"刷新(&F)"_s, this);
    btnGL = Named<QPushButton>(u"btnGL"_s, u"过滤"_s, this);
    btnHY = Named<QPushButton>(u"btnHY"_s, u"还原"_s, this);
    btnTC = Named<QPushButton>(u"btnTC"_s, exitCaption, this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnSX, btnGL, btnHY, btnTC})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(cxGridDB_BYMX, 1);
    connect(btnSX, &QPushButton::clicked, this, Guarded([this] { Reload(); }));
    connect(btnGL, &QPushButton::clicked, this, Guarded([this] { ShowCxBandedFilterDialog(this, cxGridDB_BYMX); }));
    connect(btnHY, &QPushButton::clicked, this, Guarded([this] { ClearCxBandedFilter(cxGridDB_BYMX); }));
    connect(btnTC, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::Cancel); });
}

void TUnitDoseRecordWindow::AddColumns(const QList<std::pair<QString, QString>>& columns)
{
    for (const auto& [field, caption] : columns)
        // A column without a title keeps it blank: a grid would title it with its field's name.
        cxGridDB_BYMX->AddColumn(u"col"_s + field, field, caption, 80)->SetCaption(caption);
    cxGridDB_BYMX->ColumnsChanged();
}

void TUnitDoseRecordWindow::Reload()
{
    QueryMX->Close();
    QueryMX->Open();
}

TfrmYF_BQZYBRYYJL::TfrmYF_BQZYBRYYJL(QWidget* parent)
    : TUnitDoseRecordWindow(u"退出"_s, parent)
{
    setWindowTitle(u"病人用药详细记录"_s);
    AddColumns({{u"ZTMC00"_s, u"状态"_s}, {u"SQKS00"_s, u"申请科室"_s}, {u"YZXZMC"_s, u"长短"_s},
        {u"CH0000"_s, u"床号"_s}, {u"BRXM00"_s, u"姓名"_s}, {u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"规格"_s},
        {u"CSL000"_s, u"剂量"_s}, {u"JLDW00"_s, u"剂单"_s}, {u"YPZSL0"_s, u"数量"_s}, {u"QLDW00"_s, u"单位"_s},
        {u"YYRQ00"_s, u"用药时间"_s}, {u"SFRXM0"_s, u"审方人"_s}, {u"YZNR01"_s, u"频次用法"_s},
        {u"SRRQSJ"_s, u"提取时间"_s}, {u"PSPC00"_s, u"批次"_s}, {u"YPJE00"_s, u"药品费用"_s}, {u"YYLC00"_s, u"疗程"_s},
        {u"NL0000"_s, u"年龄"_s}, {u"YSXM00"_s, u"开单医生"_s}, {u"YZID00"_s, u"医嘱号"_s}, {u"ZYH000"_s, u"住院号"_s},
        {u"BQMC00"_s, u"病区名称"_s}, {u"RKSJ00"_s, u"入科时间"_s}, {u"YPQLPC"_s, u"请领批次"_s},
        {u"BZ0000"_s, u"备注"_s}});
    // Not a base form: the operator's saved grid layouts come back here.
    ApplyGridLayouts(this);
}

void TfrmYF_BQZYBRYYJL::Fill(const QString& stayId, const QString& drugNo, const QString& drugName)
{
    setWindowTitle(u"病人用药详细记录:"_s + drugName);
    ReopenQuery(QueryMX,
        u"select a.* from VW_YF_ZYMXYY a where ZYID00=:ZYID00 and YPNM00=:YPNM00  order by a.YPQLPC"_sql,
        {{u"ZYID00"_s, stayId}, {u"YPNM00"_s, drugNo}});
}

void TfrmYF_BQZYBRYYJL::ShowForDrug(const QString& stayId, const QString& drugNo, const QString& drugName)
{
    TfrmYF_BQZYBRYYJL window;
    window.Fill(stayId, drugNo, drugName);
    window.ShowModal();
}

TfrmYF_BQYZXX::TfrmYF_BQYZXX(QWidget* parent)
    : TUnitDoseRecordWindow(u"退出(&X)"_s, parent)
{
    setWindowTitle(u"病人医嘱信息"_s);
    AddColumns({{u"CLBZMC"_s, QString()}, {u"QYSJ00"_s, u"医嘱时间"_s}, {u"YZXX00"_s, u"医嘱内容"_s},
        {u"YZNR01"_s, u"用法内容"_s}, {u"QYYSHS"_s, u"下达医/护"_s}, {u"LRSJ00"_s, u"录入时间"_s},
        {u"TYYSHS"_s, u"停止医/护"_s}, {u"YZID00"_s, u"医嘱号"_s}, {u"YZMXID"_s, u"明细ID"_s}, {u"BZ0000"_s, u"备注"_s},
        {u"TYSJ00"_s, u"停用时间"_s}});
    // Not a base form: the operator's saved grid layouts come back here.
    ApplyGridLayouts(this);
}

void TfrmYF_BQYZXX::Fill(const QString& orderId, const QString& bed, const QString& patientName)
{
    setWindowTitle(bed + u' ' + patientName + u" 医嘱信息(医嘱号="_s + orderId + u')');
    ReopenQuery(QueryMX, u"select a.* from VW_YF_BQYZLL a where LB0000='0' and YZID00=:YZID00 order by a.YZMXID"_sql,
        {{u"YZID00"_s, orderId}});
}

void TfrmYF_BQYZXX::ShowForOrder(const QString& orderId, const QString& bed, const QString& patientName)
{
    TfrmYF_BQYZXX window;
    window.Fill(orderId, bed, patientName);
    window.ShowModal();
}
