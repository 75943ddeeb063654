/*
 * Shows one department's collection prescriptions at the current pharmacy in an upper list, with
 * the drug lines of the selected one below. Neither list is opened on construction: the opener
 * sets the department, mode and dates, then calls the refresh. The refresh builds its conditions
 * from those members, reopens the upper query and then the lines. Moving to another row reopens
 * the lines through the same method, so both paths use the current row of the upper query.
 */
#include "UnitYF_MZKSLYMX.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTFrmYF_MZKSLYMX = RegisterForm<TFrmYF_MZKSLYMX>();

// Each column is named from the view name plus the field, so YPJE00 in both views still gives two
// distinct column names. A field listed in both sums and counted gets the sum, because the sums
// are tested first.
TcxGridDBTableView* View(QWidget* parent, const QString& name, Query* data,
    const QList<std::tuple<QString, QString, int>>& columns, const QStringList& sums, const QString& counted)
{
    auto* view = new TcxGridDBTableView(parent, name);
    view->SetDataSet(data);
    view->SetFooterVisible(true);
    for (const auto& [field, caption, width] : columns) {
        TGridColumn* column = view->AddColumn(name + field, field, caption, width);
        if (sums.contains(field))
            column->FooterKind = TFooterKind::Sum;
        else if (field == counted)
            column->FooterKind = TFooterKind::Count;
    }
    // Set after the loop so that the caption replaces whatever footer the first column was given
    // there.
    view->Column(0)->FooterKind = TFooterKind::Text;
    view->Column(0)->FooterText = u"合计"_s;
    return view;
}

} // namespace

TFrmYF_MZKSLYMX::TFrmYF_MZKSLYMX(QWidget* parent)
    : TBaseDLLForm(parent, u"门诊科室领药明细"_s, {1000, 600})
{
    btnRefresh = Named<QPushButton>(u"btnRefresh"_s, u" 刷　新 "_s, pnlBaseFormContainer);
    btnTC = Named<QPushButton>(u"btnTC"_s, u" 退　出 "_s, pnlBaseFormContainer);
    QHBoxLayout* toolbar = ToolRow(pnlBaseFormContainer, {btnRefresh, btnTC});

    qryCF = NewQuery(this, u"qryCF"_s);
    qryCFMX = NewQuery(this, u"qryCFMX"_s);
    cxGridCF = View(pnlBaseFormContainer, u"cxGridCF"_s, qryCF,
        {{u"CFZTMC"_s, u"状态"_s, 60}, {u"CFLSH0"_s, u"处方号"_s, 100}, {u"GHH000"_s, u"挂号号"_s, 100},
            {u"BRXM00"_s, u"病人姓名"_s, 70}, {u"XB0000"_s, u"性别"_s, 40}, {u"NL0000"_s, u"年龄"_s, 50},
            {u"YSXM00"_s, u"医生"_s, 60}, {u"GHKSMC"_s, u"开单科室"_s, 80}, {u"KFRQ00"_s, u"开方日期"_s, 80},
            {u"JZRQ00"_s, u"记账日期"_s, 80}, {u"JZDJH0"_s, u"记账单据号"_s, 100}, {u"YPTS00"_s, u"贴数"_s, 40},
            {u"YPDJS0"_s, u"代煎数"_s, 50}, {u"YPJE00"_s, u"金额"_s, 70}, {u"LRY000"_s, u"录入员"_s, 60},
            {u"BZ0000"_s, u"备注"_s, 100}, {u"YPXZ00"_s, u"性质"_s, 50}},
        {u"YPTS00"_s, u"YPDJS0"_s, u"YPJE00"_s}, u"BRXM00"_s);
    cxGridCFMX = View(pnlBaseFormContainer, u"cxGridCFMX"_s, qryCFMX,
        {{u"YPMC00"_s, u"药品名称"_s, 160}, {u"YPGG00"_s, u"规格"_s, 90}, {u"DJL000"_s, u"单剂量"_s, 60},
            {u"PCMC00"_s, u"频次"_s, 50}, {u"YYTS00"_s, u"天数"_s, 50}, {u"YPYF00"_s, u"用药方法"_s, 100},
            {u"YPSL00"_s, u"数量"_s, 50}, {u"YPDW00"_s, u"单位"_s, 40}, {u"YPDJ00"_s, u"单价"_s, 70},
            {u"YPJE00"_s, u"金额"_s, 70}},
        {u"YPJE00"_s, u"YPSL00"_s}, u"YPGG00"_s);
    LayOutListOverLines(pnlBaseFormContainer, {toolbar}, cxGridCF, cxGridCFMX);

    connect(btnRefresh, &QPushButton::clicked, this, Guarded([this] { btnRefreshClick(); }));
    connect(btnTC, &QPushButton::clicked, this, [this] { CloseForm(); });
    FollowListRows(this, qryCF, [this] { OpenLines(); });
}

void TFrmYF_MZKSLYMX::btnRefreshClick()
{
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}, {u"LYKS00"_s, DeptNo}};
    Sql sql = u" select * from VW_YF_MZKSLYMX where 1=1 "_sql;
    // Any other mode drops both conditions, so prescriptions are then listed whatever their state.
    if (Mode == u"*"_s)
        sql += u" and FYRQ00='20991231' and CFZT00='1'  "_sql;
    sql += u"and YFBMBH=:YFBMBH and LYKS00=:LYKS00"_sql;
    // The range includes both ends; the same value in DateFrom and DateTo selects a single day.
    // The two parameters are added only together with the condition that names them.
    if (!DateFrom.isEmpty()) {
        sql += u" and KFRQ00 between :QSRQ00 and :SSRQ00 "_sql;
        params.insert(u"QSRQ00"_s, DateFrom);
        params.insert(u"SSRQ00"_s, DateTo);
    }
    ReopenQuery(qryCF, sql + u" order by CFLSH0"_sql, params);
    // Called even when the list came back empty, so that lines from the previous result do not
    // stay on screen.
    OpenLines();
}

void TFrmYF_MZKSLYMX::OpenLines()
{
    // Without a current row the query still runs, with number "0". In the SQL, a dose of .5 gets a
    // leading zero and shows as 0.5 plus its unit; for 12 the CASE yields null, which the
    // concatenation must treat as empty text. The amount is rounded per line: 3 at 1.235 gives
    // 3.71.
    const QString number = qryCF->Active() && !qryCF->IsEmpty() ? qryCF->FieldByName(u"CFLSH0"_s).AsString() : u"0"_s;
    ReopenQueryByParam(qryCFMX,
        u" select CFLSH0,YPMC00,YPGG00,LSDJ00 YPDJ00,YPZSL0 YPSL00,CFDW00 YPDW00,"
        " case when substr(cast(CSL000 as varchar2(20)),1,1)='.' then '0' end::varchar2||cast(CSL000 as "
        "varchar2(20))||JLDW00"
        " as DJL000, "
        " PCMC00,YFSMMC||YPYFMC||ZJYFMC||XMYFMC as YPYF00,"
        " cast(YYSJ00 as varchar2(20))||YYSJDW as YYTS00, round(YPZSL0*LSDJ00,2) YPJE00 "
        " from YF_MZCFMX "
        " WHERE  CFLSH0=:CFLSH0  and SFZBY0='N' and CXBZ00='Z' "
        " order by YPNM00 "_sql,
        u"CFLSH0"_s, number);
}
