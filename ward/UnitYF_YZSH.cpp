/*
 * Lets a pharmacist review inpatient medication orders, by patient or for a whole ward, with
 * optional drug-use screening. FormShow claims the open lines through review_, and both lists then
 * select only rows whose SHSJ00 equals its marker; FormClose releases them. The patient query is
 * the master: each change of its current row reloads the order lines, and the single-patient
 * actions take their keys from that row through Patient. Reviewing and screening both end by
 * reading the data again, so the grids show what the database holds.
 */
#include "UnitYF_YZSH.h"

#include "DataGrid.h"
#include "Database.h"
#include "ExpandComboBox.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "uPassClient.h"
#include "uWardWidgets.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Initialising this constant is what registers the form; its value is not read.
const bool registeredTfrmYF_YZSH = RegisterForm<TfrmYF_YZSH>();

} // namespace

// review_ receives PharmacyDeptNo here, so that global has to be set before the form is created.
TfrmYF_YZSH::TfrmYF_YZSH(QWidget* parent)
    : TBaseDLLForm(parent)
    , review_(PharmacyDeptNo)
{
    setWindowTitle(u"医嘱审核"_s);
    resize(1200, 700);
    QWidget* c = pnlBaseFormContainer;
    btnRefresh = MakeToolButton(c, u"btnRefresh"_s, TToolButtonKind::Query);
    btnFilter = MakeToolButton(c, u"btnFilter"_s, TToolButtonKind::Filter);
    Z1 = AddGridFilterMenu(btnFilter, u"Z1"_s);
    pmFilter = btnFilter->menu();
    btnSinglePass = MakeTextButton(c, u"btnSinglePass"_s, u"单人用药审查(&Q)"_s);
    btnAllPass = MakeTextButton(c, u"btnAllPass"_s, u"全区用药审查(&W)"_s);
    btnDRSH = MakeTextButton(c, u"btnDRSH"_s, u"单人审核(&D)"_s);
    btnQQSH = MakeTextButton(c, u"btnQQSH"_s, u"全区审核(&Y)"_s);
    TBtnExit = MakeToolButton(c, u"TBtnExit"_s, TToolButtonKind::Exit);

    edBqBm = new TInputEditBDE(c, u"edBqBm"_s);
    SetWardLookup(edBqBm);
    EcbSHJG = new TExpandComboBox(c, u"EcbSHJG"_s);
    EcbSHJG->addItems({u"合格"_s, u"不合格"_s});
    EcbSHJG->SetValues({u"1"_s, u"2"_s});
    // Starts with no result selected, so CheckReviewResultChosen makes the user decide instead of
    // accepting a default.
    EcbSHJG->SetItemIndex(-1);

    auto* toolbar = new QHBoxLayout;
    for (QToolButton* b : {btnRefresh, btnFilter, btnSinglePass, btnAllPass, btnDRSH, btnQQSH, TBtnExit})
        toolbar->addWidget(b);
    AddCaptioned(toolbar, c, {{u"病区"_s, edBqBm}, {u"审核结果"_s, EcbSHJG}});
    toolbar->addStretch();

    QueryFKY = NamedQuery(this, u"QueryFKY"_s);
    QueryFKYMX = NamedQuery(this, u"QueryFKYMX"_s);

    DBGridEh2 = new TDBGridEh(c, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryFKY);
    DBGridEh2->SetFooterVisible(true);
    DBGridEh2->SetTitleSort(TTitleSort::Markers);
    TGridColumn* bed = DBGridEh2->AddColumn(u"colCH0000"_s, u"CH0000"_s, u"床号"_s, 50);
    bed->FooterKind = TFooterKind::Text;
    bed->FooterText = u"合计"_s;
    DBGridEh2->AddColumn(u"colBRXM00"_s, u"BRXM00"_s, u"姓名"_s, 70)->FooterKind = TFooterKind::Count;
    DBGridEh2->AddColumn(u"colZYH000"_s, u"ZYH000"_s, u"住院号"_s, 80);
    DBGridEh2->AddColumn(u"colALLZD0"_s, u"ALLZD0"_s, u"诊断"_s, 160);
    DBGridEh2->ColumnsChanged();
    StripeRows(DBGridEh2);

    DBGridEh1 = new TDBGridEh(c, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryFKYMX);
    DBGridEh1->SetFooterVisible(true);
    DBGridEh1->AddColumn(u"colYZID00"_s, u"YZID00"_s, u"医嘱号"_s, 70);
    TotalCaption(DBGridEh1->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 160));
    DBGridEh1->AddColumn(u"colYPGG00"_s, u"YPGG00"_s, u"规格"_s, 90)->FooterKind = TFooterKind::Count;
    AddReviewColumns(DBGridEh1,
        {{u"DJL000"_s, u"次计量"_s, 60}, {u"ZYTS00"_s, u"贴数"_s, 40}, {u"PCMC00"_s, u"频次"_s, 50},
            {u"YYFF00"_s, u"用药方法"_s, 90}, {u"YPZSL0"_s, u"数量"_s, 50}, {u"QLDW00"_s, u"单位"_s, 40},
            {u"LSDJ00"_s, u"单价"_s, 60}});
    DBGridEh1->AddColumn(u"colC_YPJE"_s, u"C_YPJE"_s, u"金额"_s, 70)->FooterKind = TFooterKind::Sum;
    DBGridEh1->AddColumn(u"colQYRQ00"_s, u"QYRQ00"_s, u"启用日期"_s, 80);
    DBGridEh1->ColumnsChanged();
    for (TGridColumn* column : DBGridEh1->Columns())
        column->ReadOnly = true;
    // The order number painted by the line's screening colour.
    DBGridEh1->OnGetCellColors = [this](int record, TGridColumn* column, QColor& background, QColor&) {
        // Colouring applies to the order number column alone, and only while screening is switched
        // on and ready. A code without a valid warning colour falls back to the palette's button
        // colour.
        if (passMode_ == u"N"_s || !passReady_ || !column || column->FieldName() != u"YZID00"_s)
            return;
        const int code = QueryFKYMX->AsStringAt(record, QueryFKYMX->FieldIndex(u"TSYS00"_s)).toInt();
        const QColor colour = PassWarningColour(code);
        background = colour.isValid() ? colour : QApplication::palette().button().color();
    };

    KeepColumnsWhole(DBGridEh2);
    LayOutListBeside(c, {toolbar}, DBGridEh2, DBGridEh1);
    lastGrid_ = DBGridEh1;

    connect(btnRefresh, &QToolButton::clicked, this, Guarded([this] { btnRefreshClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { btnFilterClick(); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { Z1Click(); }));
    connect(btnSinglePass, &QToolButton::clicked, this, Guarded([this] { btnSinglePassClick(); }));
    connect(btnAllPass, &QToolButton::clicked, this, Guarded([this] { btnAllPassClick(); }));
    connect(btnDRSH, &QToolButton::clicked, this, Guarded([this] { btnDRSHClick(); }));
    connect(btnQQSH, &QToolButton::clicked, this, Guarded([this] { btnQQSHClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(edBqBm, &QLineEdit::editingFinished, this, Guarded([this] { edBqBmExit(); }));
    connect(QueryFKY, &Query::CurrentChanged, this, Guarded([this] { LoadOrderLines(); }));
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh2); }));
    // Remembers the grid that last had the focus. Focus on another widget leaves lastGrid_ as it
    // is, so the filter commands still know which list is meant after the user has moved to the
    // toolbar.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == DBGridEh1 || now == DBGridEh2)
            lastGrid_ = static_cast<TDBGridEh*>(now);
    });
}

void TfrmYF_YZSH::FormShow()
{
    passMode_ = GetSysParam(u"YF_SFSYPASSXT"_s, u"N"_s);
    btnSinglePass->setVisible(passMode_ != u"N"_s);
    btnAllPass->setVisible(passMode_ != u"N"_s);
    // The && keeps PassStart from being called at all when the parameter is "N".
    passReady_ = passMode_ != u"N"_s && PassStart(u"0"_s) != 0;
    // The claim has to come before LoadPatients, which selects by the review marker. A failed
    // claim is reported, but the lists are still loaded.
    if (const auto error = review_.Claim())
        ShowErrorDetail(u"单人审核错误"_s, *error);
    LoadPatients();
    LoadOrderLines();
    DBGridEh2->setFocus();
}

void TfrmYF_YZSH::FormClose(TCloseAction& action)
{
    // A failed release is reported and does not stop the form from closing.
    if (const auto error = review_.Release())
        ShowErrorDetail(u"纠正临时数据"_s, *error);
    QueryFKYMX->Close();
    QueryFKY->Close();
    TBaseDLLForm::FormClose(action);
}

// Reads a field of the current patient row, trimmed. It gives an empty string when there is no
// row, which callers treat as "no patient".
QString TfrmYF_YZSH::Patient(const char* field) const
{
    if (!QueryFKY->Active() || QueryFKY->IsEmpty())
        return {};
    return QueryFKY->FieldByName(QString::fromLatin1(field)).AsString().trimmed();
}

// The inner DISTINCT reduces request lines to patients: five lines with the same patient, ward and
// bed give one row. The diagnosis function sits outside it, so it is applied to the reduced rows
// and not to every line.
void TfrmYF_YZSH::LoadPatients()
{
    ClearGridEhFilter(DBGridEh2);
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}, {u"SHSJ00"_s, review_.Marker()}};
    Sql sql = u"select BRXM00,ZYID00,BQBMBH,YFBMBH,ZYH000,CH0000,substr(SF_XT_GETZYZD(a.ZYID00),1,120) ALLZD0 "
              " from (select DISTINCT BRXM00,ZYID00,BQBMBH,YFBMBH,ZYH000,CH0000 "
              " from YF_YZYPSQ  where 1=1 "_sql;
    // Without a chosen ward, the list covers all wards of this pharmacy. The parameter is added
    // together with its condition so that the SQL and its parameters stay in step.
    if (!wardNo_.isEmpty()) {
        sql += u" and BQBMBH=:BQBMBH "_sql;
        params.insert(u"BQBMBH"_s, wardNo_);
    }
    sql += u" and YFBMBH=:YFBMBH "
           "  and QLZT00 IN ('0','1')  "
           " and CXBZ00='Z' "
           " and SHRQ00='20991231' and SHSJ00=:SHSJ00 ) a "_sql;
    sql += u"order by a.CH0000 "_sql;
    ReopenQuery(QueryFKY, sql, params);
}

void TfrmYF_YZSH::LoadOrderLines()
{
    if (!QueryFKY->Active() || QueryFKY->IsEmpty()) {
        QueryFKYMX->Close();
        return;
    }
    const QString stay = Patient("ZYID00");
    if (stay.isEmpty())
        return;
    ClearGridEhFilter(DBGridEh1);
    // The ward comes from the patient row, not from wardNo_, so this also works while all wards
    // are listed. The CASE adds a leading zero: a dose of 0.5 is cast to ".5" and shown as "0.5"
    // plus its unit. For other doses it yields null, so the expression relies on null joining as
    // empty text. THBZ00='0' is required here but not in LoadPatients, so a listed patient can
    // have no lines.
    ReopenQuery(QueryFKYMX,
        u"select NVL(TSYS00,0) TSYS00,'0' CHECK0,YPQLPC,YPNM00,YPMC00,YPGG00,LSDJ00,YPZSL0,QLDW00,"
        " case when substr(cast(CSL000 as varchar2(20)),1,1)='.' then '0' end::varchar2"
        "||cast(CSL000 as varchar2(20))||JLDW00"
        " AS DJL000,"
        " decode(YPDLBH,'2',cast(ZYDJS0 as varchar2(20)),PCMC00) PCMC00,"
        " YFSMMC||YPYFMC||ZJYFMC||XMYFMC as YYFF00,THBZ00,"
        " ZYTS00,YZID00,SRRQ00,SRSJ00,ZYDJS0,TQDJH0,"
        " (SELECT QYRQ00 from BQ_YPYZ00 where YZID00=a.YZID00) QYRQ00, "
        " SF_YF_EXROUND(LSDJ00*YPZSL0, :CZFS, :SRWS) C_YPJE "
        " from YF_YZYPSQ a"
        " where ZYID00=:ZYID00"
        " and BQBMBH=:BQBMBH"
        " and YFBMBH=:YFBMBH"
        " and QLZT00 IN('0','1')"
        " and CXBZ00='Z' "
        " and THBZ00='0' "
        " and SHRQ00='20991231'  and SHSJ00=:SHSJ00"
        " ORDER BY YZID00,YZMXID  "_sql,
        {{u"ZYID00"_s, stay}, {u"BQBMBH"_s, Patient("BQBMBH")}, {u"YFBMBH"_s, PharmacyDeptNo},
            {u"SHSJ00"_s, review_.Marker()}, {u"CZFS"_s, int(OrderLineRoundMode)},
            {u"SRWS"_s, int(OrderLineAmountDigits)}});
}

void TfrmYF_YZSH::btnRefreshClick()
{
    LoadPatients();
    LoadOrderLines();
}

void TfrmYF_YZSH::btnFilterClick()
{
    // Falls back to the order-line grid when lastGrid_ is null.
    ShowGridEhFilterDialog(this, lastGrid_ ? lastGrid_.data() : DBGridEh1);
}

void TfrmYF_YZSH::Z1Click()
{
    ClearGridEhFilter(lastGrid_ ? lastGrid_.data() : DBGridEh1);
}

bool TfrmYF_YZSH::CheckReviewResultChosen()
{
    if (EcbSHJG->ItemIndex() >= 0)
        return true;
    ShowMsg(u"审核前请先选择审核结果"_s);
    return false;
}

// An empty stayId means the whole ward. The box's index plus one is the stored result, so "合格" at
// index 0 gives 1 and "不合格" at index 1 gives 2. The return question is asked only for 2, and
// answering no does not cancel the review: it is recorded with returned false. The lists are
// refreshed after an error too.
void TfrmYF_YZSH::ReviewLines(const QString& stayId, const QString& question)
{
    if (!CheckReviewResultChosen())
        return;
    const int result = EcbSHJG->ItemIndex() + 1;
    const bool returned = result == 2 && ConfirmYesNo(question, 3);
    if (const auto error = review_.Review(stayId, Patient("BQBMBH"), result, returned, CurOperatorNo))
        ShowErrorDetail(u"单人审核错误"_s, *error);
    btnRefreshClick();
}

void TfrmYF_YZSH::btnDRSHClick()
{
    // The check for an empty ZYID00 matters, because ReviewLines would take an empty id as an
    // order to review the whole ward.
    if (!QueryFKY->Active() || QueryFKY->IsEmpty() || Patient("ZYID00").isEmpty())
        return;
    ReviewLines(Patient("ZYID00"), u"审核不合格,是否进行退回处理?"_s);
}

void TfrmYF_YZSH::btnQQSHClick()
{
    if (!QueryFKY->Active() || QueryFKY->IsEmpty())
        return;
    // ReviewLines takes the ward from the current patient row. With all wards listed that would be
    // whichever ward the cursor stood on, so one must be chosen first.
    if (wardNo_.isEmpty()) {
        ShowMsg(u"请先选择某一病区！"_s);
        return;
    }
    ReviewLines(QString(), u"全区审核不合格,是否进行退回处理?"_s);
}

void TfrmYF_YZSH::SendPatientToScreening(const QString& stayId)
{
    TOrderScreening(passMode_).SendPatient(stayId);
}

// Screens whatever lines QueryFKYMX holds at that moment, so the right patient's lines must be
// loaded beforehand. On an error it returns without reloading; otherwise the reload fetches TSYS00
// again for the cell colours. Once passReady_ is true, a later run does not reset it.
void TfrmYF_YZSH::ScreenOrderLines(int command)
{
    QList<TReviewLine> lines;
    if (QueryFKYMX->Active()) {
        const int request = QueryFKYMX->FieldIndex(u"YPQLPC"_s);
        const int order = QueryFKYMX->FieldIndex(u"YZID00"_s);
        for (int r = 0; r < QueryFKYMX->RecordCount(); ++r)
            lines.append({QueryFKYMX->AsStringAt(r, request), QueryFKYMX->AsStringAt(r, order)});
    }
    const TOrderScreening screening(passMode_);
    if (const auto error = screening.ScreenLines(lines, command)) {
        ShowError(u"修改美康提示颜色时出错."_s);
        return;
    }
    passReady_ = passReady_ || screening.LinesEnabled();
    LoadOrderLines();
}

void TfrmYF_YZSH::btnSinglePassClick()
{
    if (!QueryFKY->Active() || QueryFKY->IsEmpty() || Patient("ZYID00").isEmpty())
        return;
    SendPatientToScreening(Patient("ZYID00"));
    ScreenOrderLines(3);
}

void TfrmYF_YZSH::btnAllPassClick()
{
    if (!QueryFKY->Active())
        return;
    // Record numbers start at 1 here, while AsStringAt counts from 0. The lines are loaded for
    // each row before they are screened, an error for one patient does not stop the loop, and the
    // last patient remains current.
    for (int row = 1; row <= QueryFKY->RecordCount(); ++row) {
        QueryFKY->SetRecNo(row);
        LoadOrderLines();
        SendPatientToScreening(Patient("ZYID00"));
        ScreenOrderLines(3);
    }
}

void TfrmYF_YZSH::edBqBmExit()
{
    const QStringList values = edBqBm->ResultValues;
    // The picked values are used once and then cleared. A second call, such as Enter followed by
    // loss of focus, finds none and keeps the ward as long as the box has text; emptying the box
    // returns to all wards.
    edBqBm->ResultValues.clear();
    if (values.size() > 1)
        wardNo_ = values.value(4);
    else if (edBqBm->text().trimmed().isEmpty())
        wardNo_.clear();
    btnRefreshClick();
}

void TfrmYF_YZSH::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The base class handles the key first. Setting key to 0 below marks it as used up.
    TBaseDLLForm::FormKeyDown(key, shift);
    QWidget* focus = QApplication::focusWidget();
    if ((shift & Qt::AltModifier) && key == Qt::Key_1) {
        key = 0;
        DBGridEh2->setFocus();
        return;
    }
    if ((shift & Qt::AltModifier) && key == Qt::Key_2) {
        key = 0;
        DBGridEh1->setFocus();
        return;
    }
    // While the lookup list is open, Enter is not handled here. Otherwise it applies the ward and
    // leads on to the result box, and Enter there leads to the patient grid.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focus == edBqBm && !edBqBm->ListOpen()) {
        key = 0;
        edBqBmExit();
        EcbSHJG->setFocus();
        EcbSHJG->showPopup();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focus == EcbSHJG) {
        key = 0;
        DBGridEh2->setFocus();
        return;
    }
    if (focus != DBGridEh1)
        return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        // Enter steps down one line and stays put on the last one.
        if (QueryFKYMX->Active() && QueryFKYMX->RecNo() < QueryFKYMX->RecordCount())
            QueryFKYMX->Next();
    } else if (key == Qt::Key_Insert || (key == Qt::Key_Delete && (shift & Qt::ControlModifier))) {
        // Insert and Ctrl+Delete are swallowed so that they do not act on the order lines.
        key = 0;
    } else if ((key == Qt::Key_Tab || key == Qt::Key_Down) && QueryFKYMX->Active()
        && QueryFKYMX->RecNo() >= QueryFKYMX->RecordCount()) {
        key = 0;
    }
}
