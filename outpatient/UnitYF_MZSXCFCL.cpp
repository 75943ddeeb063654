#include "UnitYF_MZSXCFCL.h"

#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uModuleGlobals.h"
#include "uPrescriptionMaintenance.h"
#include "uPrescriptionTextSlips.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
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

const bool registered = RegisterForm<TfrmYF_MZSXCFCL>();

} // namespace

TfrmYF_MZSXCFCL::TfrmYF_MZSXCFCL(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"门诊失效处方清理"_s);
    resize(1000, 600);

    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    TBtnDelete = MakeToolButton(ToolBar1, u"TBtnDelete"_s, TToolButtonKind::Delete);
    TBtnRevoke = MakeTextButton(ToolBar1, u"TBtnRevoke"_s, u"作废(&V)"_s);
    TBtnLocate = MakeTextButton(ToolBar1, u"TBtnLocate"_s, u"查找(&L)"_s);
    TBtnLocate->hide();
    BtnRefresh = MakeToolButton(ToolBar1, u"BtnRefresh"_s, TToolButtonKind::Query);
    btnFilter = MakeToolButton(ToolBar1, u"btnFilter"_s, TToolButtonKind::Filter);
    Z1 = AddGridFilterMenu(btnFilter, u"Z1"_s);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnPrint->hide();
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);

    QueryCF00 = new Query({}, nullptr, this);
    QueryCF00->setObjectName(u"QueryCF00"_s);
    QueryCFMX = new Query({}, nullptr, this);
    QueryCFMX->setObjectName(u"QueryCFMX"_s);

    DBNavigator1 = new TDBNavigator(ToolBar1, u"DBNavigator1"_s, QueryCF00);
    LayOutToolBar(
        ToolBar1, {TBtnDelete, TBtnRevoke, TBtnLocate, BtnRefresh, btnFilter, TBtnPrint, TBtnExit, DBNavigator1});

    StartDate = MakeDateEdit(pnlBaseFormContainer, u"StartDate"_s);
    EndDate = MakeDateEdit(pnlBaseFormContainer, u"EndDate"_s);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(u"日期"_s, pnlBaseFormContainer));
    period->addWidget(StartDate);
    period->addWidget(new QLabel(u"--"_s, pnlBaseFormContainer));
    period->addWidget(EndDate);
    period->addStretch();

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = new TDBGridEh(grids, u"DBGridEh2"_s);
    BuildPrescriptionListColumns(DBGridEh2, QueryCF00);
    DBGridEh2->SetStripes(true);
    DBGridEh1 = new TDBGridEh(grids, u"DBGridEh1"_s);
    BuildPrescriptionLineColumns(DBGridEh1, QueryCFMX, false);
    grids->addWidget(DBGridEh2);
    grids->addWidget(DBGridEh1);

    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    DbGridEhFilter1->SetDbGridEh(DBGridEh2);

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addLayout(period);
    layout->addWidget(grids, 1);

    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnRevoke, &QToolButton::clicked, this, Guarded([this] { TBtnRevokeClick(); }));
    connect(TBtnLocate, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, DBGridEh2); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(DBGridEh2); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(QueryCF00, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh2); }));
}

void TfrmYF_MZSXCFCL::FormShow()
{
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
}

void TfrmYF_MZSXCFCL::FormClose(TCloseAction& action)
{
    QueryCF00->Close();
    QueryCFMX->Close();
    TBaseDLLForm::FormClose(action);
}

bool TfrmYF_MZSXCFCL::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        RunGuarded([] { ShowModuleHint({}); });
    return TBaseDLLForm::event(event);
}

void TfrmYF_MZSXCFCL::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    FocusOnAltDigit(key, shift, {StartDate, EndDate, DBGridEh2, DBGridEh1});
}

bool TfrmYF_MZSXCFCL::ListEmpty() const
{
    return !QueryCF00->Active() || QueryCF00->IsEmpty();
}

QString TfrmYF_MZSXCFCL::Current(const QString& field) const
{
    return ListEmpty() ? QString() : QueryCF00->FieldByName(field).AsString();
}

void TfrmYF_MZSXCFCL::BtnRefreshClick()
{
    DBGridEh2->setFocus();
    QString start = StartDate->date().toString(u"yyyyMMdd"_s);
    QString end = EndDate->date().toString(u"yyyyMMdd"_s);
    if (end < start)
        std::swap(start, end);
    ClearGridEhFilter(DBGridEh2);
    const QString keep = Current(u"CFLSH0"_s);
    QueryCF00->DisableControls();
    QueryCF00->Close();
    QueryCF00->SetSQL(
        u"select C.CFLSH0, C.GHH000, C.BRXM00, C.XB0000, C.BRID00, C.CSRQ00,"
        u" case when C.CSRQ00 is null then null else SF_BQ_CSRQTONL(C.CSRQ00) end NL0000,"
        u" C.YSXM00, C.GHKS00, M.BMMC00 GHKSMC, C.ZYTS00, C.ZYDJS0, C.SRRQ00, C.JZRQ00, C.CFZJE0, C.CFZT00,"
        u" C.YPDLBH, C.DJH000, C.CFXZ00, C.CZY000, G.ZWXM00 LRY000, C.BCCFH0, C.CFSRBZ"
        u" from YF_MZCF00 C left join BM_BMBM00 M on C.GHKS00 = M.BMBH00"
        u" left join BM_YGBM00 G on C.CZY000 = G.YGBH00"
        u" where C.YFBMBH = :YFBMBH and C.SRRQ00 between :KSRQ00 and :JSRQ00 and C.CFZT00 in ('0','4')"_sql);
    QueryCF00->AddSQL(u" order by C.CFLSH0"_sql);
    QueryCF00->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryCF00->ParamByName(u"KSRQ00"_s).SetAsString(start);
    QueryCF00->ParamByName(u"JSRQ00"_s).SetAsString(end);
    try {
        QueryCF00->Open();
    } catch (...) {
        QueryCF00->EnableControls();
        throw;
    }
    if (!keep.isEmpty()) {
        for (QueryCF00->First(); !QueryCF00->Eof(); QueryCF00->Next())
            if (QueryCF00->FieldByName(u"CFLSH0"_s).AsString() == keep)
                break;
        if (QueryCF00->Eof())
            QueryCF00->First();
    }
    QueryCF00->EnableControls();
    ClearGridEhFilter(DBGridEh1);
    OpenLines();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYF_MZSXCFCL::OpenLines()
{
    OpenMaintenanceLines(QueryCFMX, Current(u"CFLSH0"_s));
}

void TfrmYF_MZSXCFCL::TBtnRevokeClick()
{
    if (ListEmpty())
        return;
    if (!MayVoidOrDeleteCharged(Current(u"CFZT00"_s).trimmed() == u"1"_s, u"作废"_s))
        return;
    const QString number = Current(u"CFLSH0"_s);
    const QString followed = Current(u"BCCFH0"_s).trimmed();
    const TGuardedWrite outcome = RunGuardedWrite([&] {
        if (!VoidUnchargedPrescription(number, false))
            return false;
        if (!followed.isEmpty())
            GiveBackTakenOverLines(number, followed);
        return true;
    });
    if (ShowGuardedWrite(outcome, u"处方已成功作废."_s))
        BtnRefreshClick();
}

void TfrmYF_MZSXCFCL::TBtnDeleteClick()
{
    if (ListEmpty())
        return;
    if (!MayVoidOrDeleteCharged(Current(u"CFZT00"_s).trimmed() == u"1"_s, u"删除"_s))
        return;
    if (ShowGuardedWrite(DeleteGivingBack(Current(u"CFLSH0"_s), Current(u"BCCFH0"_s).trimmed()), u"处方已成功删除!"_s))
        BtnRefreshClick();
}

void TfrmYF_MZSXCFCL::TBtnPrintClick()
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    PrintOutpatientPrescriptionText(Current(u"CFLSH0"_s), u"0"_s, u"1"_s, u"1"_s);
}
