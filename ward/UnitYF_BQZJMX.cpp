#include "UnitYF_BQZJMX.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_BQZJFY.h"
#include "UnitYF_UserCheck.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uWardWidgets.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_BQZJMX = RegisterForm<TfrmYF_BQZJMX>();

} // namespace

TfrmYF_BQZJMX::TfrmYF_BQZJMX(QWidget* parent)
    : TWardLinesForm(parent, u"病区针剂药品明细"_s, u"如果不能发药,在\"状态\"栏可修改退回原因"_s, false)
{
    resize(1000, 640);
    QWidget* c = pnlBaseFormContainer;
    TBtnDRFY = MakeTextButton(c, u"TBtnDRFY"_s, u"单人发药(&Q)"_s);
    TBtnDRDY = MakeTextButton(c, u"TBtnDRDY"_s, u"单人打印(&D)"_s);
    TBtnQQDY = MakeTextButton(c, u"TBtnQQDY"_s, u"全区打印(&Q)"_s);
    TBtnExit = MakeTextButton(c, u"TBtnExit"_s, u"退出(&X)"_s);
    TBtnHelp = MakeTextButton(c, u"TBtnHelp"_s, u"帮助(&H)"_s);
    for (QToolButton* hidden : {TBtnDRDY, TBtnQQDY, TBtnHelp})
        hidden->hide();
    CheBSFDYMX = NamedCheck(c, u"CheBSFDYMX"_s, u"是否打印明细"_s);
    EditBQBMBH = NamedEdit(c, u"EditBQBMBH"_s);
    EditBQBMBH->hide();
    EditBQBMMC = NamedEdit(c, u"EditBQBMMC"_s);
    EditBQBMMC->hide();
    DBNavigator1 = new TDBNavigator(c, u"DBNavigator1"_s);

    MakeQueries(QueryBRXX, u"QueryBRXX"_s, QueryFKYMX, u"QueryFKYMX"_s);
    DBNavigator1->SetDataSet(QueryBRXX);
    DBGridEh2->SetTitleSort(TTitleSort::Markers);
    AddReviewColumns(
        DBGridEh2, {{u"CH0000"_s, u"床号"_s, 50}, {u"BRXM00"_s, u"姓名"_s, 70}, {u"ZYH000"_s, u"住院号"_s, 80}});
    DBGridEh2->AddColumn(u"colZYID00"_s, u"ZYID00"_s, u"住院ID"_s, 60)->SetVisible(false);
    DBGridEh2->ColumnsChanged();
    StripeRows(DBGridEh2);

    TotalCaption(DBGridEh1->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 160));
    AddReviewColumns(DBGridEh1,
        {{u"YPGG00"_s, u"规格"_s, 90}, {u"DJL000"_s, u"次计量"_s, 60}, {u"ZYTS00"_s, u"贴数"_s, 40},
            {u"PCMC00"_s, u"频次"_s, 50}, {u"YYFF00"_s, u"用药方法"_s, 90}, {u"YPZSL0"_s, u"数量"_s, 50},
            {u"QLDW00"_s, u"单位"_s, 40}, {u"LSDJ00"_s, u"单价"_s, 60}});
    SumFooter(DBGridEh1->AddColumn(u"colC_YPJE"_s, u"C_YPJE"_s, u"金额"_s, 70));
    AddStatusColumn();
    DBGridEh1->ColumnsChanged();
    // The lines of one order share a colour.
    DBGridEh1->AddRowColorRule([](Query& q, int record) -> std::optional<quint32> {
        const qint64 order = q.AsStringAt(record, q.FieldIndex(u"YZID00"_s)).toLongLong();
        return order % 2 != 0 ? StripeEvenColor : StripeOddColor;
    });
    LayOut({TBtnDRFY, TBtnDRDY, TBtnQQDY, TBtnExit, TBtnHelp, CheBSFDYMX, DBNavigator1}, Qt::Horizontal);

    connect(TBtnDRFY, &QToolButton::clicked, this, Guarded([this] { TBtnDRFYClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(QueryBRXX, &Query::CurrentChanged, this, Guarded([this] { LoadLines(); }));
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh2); }));
}

void TfrmYF_BQZJMX::Open(TfrmYF_BQZJFY* summary)
{
    summary_ = summary;
    injection_ = summary->InjectionFlag == u"Y"_s;
    setWindowTitle(injection_ ? u"病区针剂药品明细"_s : u"病区口服药品明细"_s);
    EditBQBMBH->setText(QString::number(summary->WardId));
    EditBQBMMC->setText(summary->WardName);
    WardName = summary->WardName;
    OrderKind = summary->OrderKind;
    const Sql columns = OrderKind.trimmed().isEmpty()
        ? u"SELECT DISTINCT BRXM00,ZYID00,BQBMBH,YFBMBH,ZYH000,CH0000 "_sql
        : u"SELECT DISTINCT BRXM00,ZYID00,BQBMBH,YFBMBH,ZYH000,CH0000,CLBZ00 "_sql;
    QueryBRXX->Close();
    QueryBRXX->SetSQL(columns
        + u"FROM YF_YZYPSQ "
          "WHERE BQBMBH=:BQBMBH "
          "  AND YFBMBH=:YFBMBH "
          "  AND CLBZ00 LIKE :CLBZ00 "
          "  AND QLZT00 IN ('0','1') "
          "  AND HZBZ00=:HZBZ00 "
          "  AND FYBZ00='1' "
          "  AND CXBZ00='Z' "
          "  AND nvl(ZBYBZ0,'0')='0' "_sql);
    QueryBRXX->AddSQL(u" ORDER BY CH0000 "_sql);
    QueryBRXX->ParamByName(u"BQBMBH"_s).SetValue(summary->WardId);
    QueryBRXX->ParamByName(u"YFBMBH"_s).SetValue(PharmacyDeptNo);
    QueryBRXX->ParamByName(u"CLBZ00"_s).SetAsString(OrderKind + u"%"_s);
    QueryBRXX->ParamByName(u"HZBZ00"_s).SetValue(Route().toInt());
    QueryBRXX->Open();
    LoadLines();
}

int TfrmYF_BQZJMX::WardNo() const
{
    return EditBQBMBH->text().trimmed().toInt();
}

void TfrmYF_BQZJMX::FormShow()
{
    const QString style = GetSysParam(u"YF_BQZJMXFYSFDYYZMX"_s, u"Y"_s);
    CheBSFDYMX->setChecked(style != u"N"_s && style != u"K"_s);
    DBGridEh2->setFocus();
}

void TfrmYF_BQZJMX::FormClose(TCloseAction& action)
{
    TWardLinesForm::FormClose(action);
    // The summary window may have been closed meanwhile. After a dispensing here its quantities are
    // read again too, so that no deposit is checked against lines already gone.
    if (summary_ && summary_->isVisible()) {
        if (dispensed_)
            summary_->RefreshDrugSummary();
        else
            summary_->RereadLines();
    }
}

void TfrmYF_BQZJMX::LoadLines()
{
    if (!QueryBRXX->Active() || QueryBRXX->IsEmpty()) {
        QueryFKYMX->Close();
        return;
    }
    ReopenQuery(QueryFKYMX,
        u"SELECT YPQLPC,YPMC00,YPGG00,LSDJ00,YPZSL0,QLDW00,"
        "  case when substr(cast(CSL000 as varchar2(20)),1,1)='.' then '0' end::varchar2"
        "||cast(CSL000 as varchar2(20))||JLDW00"
        " AS DJL000,"
        "  PCMC00,YFSMMC||YPYFMC||ZJYFMC||XMYFMC as YYFF00,THBZ00,"
        "  ZYTS00,YZID00,SF_YF_EXROUND(LSDJ00*YPZSL0, :CZFS, :SRWS) C_YPJE"
        " FROM YF_YZYPSQ"
        " WHERE ZYID00=:ZYID00"
        "  AND BQBMBH=:BQBMBH"
        "  AND YFBMBH=:YFBMBH"
        "  AND CLBZ00 LIKE :CLBZ00"
        "  AND QLZT00 IN('0','1')"
        "  AND HZBZ00=:HZBZ00"
        "  AND FYBZ00='1'"
        "  AND CXBZ00='Z'"
        "  AND nvl(ZBYBZ0,'0')='0'"
        " ORDER BY YZID00,YPNM00"_sql,
        {{u"ZYID00"_s, QueryBRXX->FieldByName(u"ZYID00"_s).AsString()}, {u"BQBMBH"_s, WardNo()},
            {u"YFBMBH"_s, PharmacyDeptNo}, {u"CLBZ00"_s, QString(OrderKind + u"%"_s)}, {u"HZBZ00"_s, Route().toInt()},
            {u"CZFS"_s, int(OrderLineRoundMode)}, {u"SRWS"_s, int(OrderLineAmountDigits)}});
}

void TfrmYF_BQZJMX::TBtnDRFYClick()
{
    if (!QueryFKYMX->Active() || QueryFKYMX->IsEmpty())
        return;
    const int ward = WardNo();
    QString joined;
    JoinSelectedRowValues(DBGridEh2, u"ZYID00"_s, u","_s, joined);
    joined.chop(1);
    if (joined.isEmpty())
        return;
    int collectorNo = -1;
    QString collectorName;
    if (GetSysParam(u"YF_BQLYYZ"_s, u"N"_s) == u"Y"_s
        && !VerifyStaffIdentity(u"身份验证"_s, u"领药人"_s, QString::number(ward), collectorNo, collectorName))
        return;
    TWardInjectionDispensing run(ward, EditBQBMMC->text().trimmed(), OrderKind, injection_ ? u"Y"_s : u"N"_s);
    run.Printer = Printer;
    const QList<TPatientOutcome> outcomes = run.DispensePatients(
        joined.split(u','), collectorNo, collectorName, CheBSFDYMX->isChecked(), PrintModeText());
    bool anyDispensed = false;
    for (const TPatientOutcome& outcome : outcomes) {
        if (!outcome.Error.isEmpty())
            ShowErrorDetail(u"错误"_s, outcome.Error);
        anyDispensed = anyDispensed || !outcome.SlipNo.isEmpty();
    }
    if (anyDispensed) {
        dispensed_ = true;
        QueryBRXX->Close();
        QueryBRXX->Open();
        LoadLines();
    }
}
