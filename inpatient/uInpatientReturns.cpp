/*
 * Runs the window on which inpatient returns are found and entered, as a base whose subclasses
 * supply the extra list condition, the empty-list message and the F3 action. Each look-up, by
 * number, card, ward or bed, builds a restriction and goes through OpenList, which fills the list
 * in QueryMZCF; the list's current row then decides which lines QueryCFMX holds. The user types
 * return quantities into those lines, and EnteredQuantities and CheckReturnQuantities turn them
 * into checked numbers. While the code itself resets the ward box, fillingWards_ must be true, or
 * the change starts a load.
 */
#include "uInpatientReturns.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "UserMessage.h"
#include "uCardPatient.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uGridFilterMenu.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uInpatientGrids.h"
#include "uModuleGlobals.h"
#include "uOutpatientLists.h"
#include "uPrescriptionTextSlips.h"
#include "ufrmMessage.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Slack for comparing doubles: with 0.3 remaining, a return of 0.30005 still passes and 0.3002 is
// above the remainder.
constexpr double kTolerance = 0.0001;

QLineEdit* ReadOnlyEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

QString StateCaption(const QString& state)
{
    if (state == u"0"_s)
        return u"未记账"_s;
    if (state == u"1"_s)
        return u"已记账"_s;
    if (state == u"2"_s)
        return u"已发药"_s;
    // An unknown code is shown as it stands.
    return state;
}

} // namespace

// `at` is the loop counter itself, so an early return leaves it on the offending line. With {10,
// 4, 2} and {5, 3, 4} as ordered, remaining and returned, the second line stops the loop with at =
// 1 and AboveRemainder. An empty list is Ok with at = -1.
TReturnQuantityCheck CheckReturnQuantities(const QList<TReturnQuantity>& lines, int& at)
{
    for (at = 0; at < lines.size(); ++at) {
        const TReturnQuantity& line = lines.at(at);
        if (line.ordered <= 0)
            continue;
        // A negative return would add to what the patient holds.
        if (line.returned < 0)
            return TReturnQuantityCheck::Negative;
        if (line.returned > line.remaining + kTolerance)
            return TReturnQuantityCheck::AboveRemainder;
    }
    at = -1;
    return TReturnQuantityCheck::Ok;
}

void PrintInpatientReturn(const QString& returnNo, const QString& drugClass, bool reviewWindow)
{
    // Two user parameters act in turn: the first must be Y for anything to print, the second, when
    // Y, asks the user before going on.
    if (GetUserParam(u"YF_PrintZYCF"_s, u"N"_s) != u"Y"_s)
        return;
    if (GetUserParam(u"YF_PrintZYCFTS"_s, u"N"_s) == u"Y"_s && !ConfirmYesNo(u"是否打印处方?"_s, 1))
        return;
    const QString mode = GetSysParam(u"YF_ZYCFSFTD"_s, u"0"_s);
    const QString site = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    const QChar drug = drugClass.isEmpty() ? u'0' : drugClass.at(0);
    // Mode 6 at one of the four listed sites matches neither this branch nor the next and ends in
    // the text print. Mode 7 needs the review window or site 22; from the return order at another
    // site it ends there too.
    if (mode == u"6"_s && !QStringList {u"2"_s, u"3"_s, u"15"_s, u"23"_s}.contains(site)) {
        PrintPrescriptionByTemplate(returnNo, u'1', u'0', u'0', drug, 0, 1);
    } else if (mode == u"7"_s && (reviewWindow || site == u"22"_s)) {
        PrintPrescriptionFR3(returnNo, u'1', u'0', u'0', drug, 0, 1);
    } else {
        PrintInpatientPrescriptionText(returnNo, u"0"_s, u"0"_s, u"1"_s, QString());
    }
}

TInpatientReturnForm::TInpatientReturnForm(QWidget* parent, const QString& actionCaption)
    : TBaseDLLForm(parent)
{
    resize(1100, 640);
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    ToolButton1 = MakeTextButton(ToolBar1, u"ToolButton1"_s, u"读卡(&F2)"_s);
    TBtnAdd = MakeTextButton(ToolBar1, u"TBtnAdd"_s, actionCaption);
    btnFilter = MakeToolButton(ToolBar1, u"btnFilter"_s, TToolButtonKind::Filter);
    miRestore = AddGridFilterMenu(btnFilter, u"miRestore"_s);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnHelp = MakeToolButton(ToolBar1, u"TBtnHelp"_s, TToolButtonKind::Help);
    TBtnPrint->setVisible(false);
    TBtnHelp->setVisible(false);
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {ToolButton1, TBtnAdd, btnFilter, TBtnPrint, TBtnHelp, TBtnExit})
        tools->addWidget(b);
    tools->addStretch();

    Panel1 = Named<QWidget>(u"Panel1"_s, pnlBaseFormContainer);
    UEdtCFH = new TUserMaskEdit(Panel1, u"UEdtCFH"_s);
    UEdtZYH = new TUserMaskEdit(Panel1, u"UEdtZYH"_s);
    EdtXM = ReadOnlyEdit(Panel1, u"EdtXM"_s);
    EdtXB = ReadOnlyEdit(Panel1, u"EdtXB"_s);
    EdtNL = ReadOnlyEdit(Panel1, u"EdtNL"_s);
    EcombBQ = new TExpandComboBox(Panel1, u"EcombBQ"_s);
    EDtCH = Named<QLineEdit>(u"EDtCH"_s, Panel1);
    auto* header = new QHBoxLayout(Panel1);
    header->setContentsMargins(2, 2, 2, 2);
    const QList<std::pair<QString, QWidget*>> fields {{u"处方号(&1)"_s, UEdtCFH}, {u"住院号(&2)"_s, UEdtZYH},
        {u"姓名"_s, EdtXM}, {u"性别"_s, EdtXB}, {u"年龄"_s, EdtNL}, {u"病区(&3)"_s, EcombBQ}, {u"床号(&4)"_s, EDtCH}};
    for (const auto& [caption, w] : fields) {
        header->addWidget(new QLabel(caption, Panel1));
        header->addWidget(w);
    }
    header->addStretch();

    QueryMZCF = new Query({}, nullptr, this);
    QueryMZCF->setObjectName(u"QueryMZCF"_s);
    QueryCFMX = new Query({}, nullptr, this);
    QueryCFMX->setObjectName(u"QueryCFMX"_s);
    // Edits are held in the cache, so typing in a line writes nothing to YF_ZYCFMX by itself.
    QueryCFMX->SetCachedUpdates(true);

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = new TDBGridEh(grids, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryMZCF);
    DBGridEh2->SetFooterVisible(true);
    AddNamedColumns(DBGridEh2,
        {{u"CFLSH0"_s, u"处方号"_s, 100}, {u"YSXM00"_s, u"医生"_s, 70}, {u"ZYTS00"_s, u"中药贴数"_s, 60},
            {u"ZYDJS0"_s, u"代煎数"_s, 50}, {u"FYRQ00"_s, u"发药日期"_s, 80}, {u"JZRQ00"_s, u"记账日期"_s, 80},
            {u"CFZJE0"_s, u"处方金额"_s, 80}, {u"CFZT00"_s, u"状态"_s, 60}, {u"FYRXM0"_s, u"发药人"_s, 60},
            {u"BCCFH0"_s, u"被冲处方号"_s, 100}, {u"CH0000"_s, u"床号"_s, 50}});
    TotalAndCount(DBGridEh2, u"CFLSH0"_s, u"YSXM00"_s);
    SumAmount(DBGridEh2->ColumnByField(u"CFZJE0"_s));
    ShowValueTexts(DBGridEh2, QueryMZCF, [](const QString& field, const QString& text) -> QVariant {
        return field == u"CFZT00"_s ? QVariant(StateCaption(text)) : QVariant();
    });

    DBGridEh1 = new TDBGridEh(grids, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryCFMX);
    DBGridEh1->SetEditable(true);
    DBGridEh1->SetFooterVisible(true);
    AddNamedColumns(DBGridEh1,
        {{u"YPMC00"_s, u"药品名称"_s, 160}, {u"YPGG00"_s, u"规格"_s, 100}, {u"DJL000"_s, u"单剂量"_s, 70},
            {u"PCMC00"_s, u"频次"_s, 50}, {u"YYTS00"_s, u"天数"_s, 50}, {u"YYFF00"_s, u"用药方法"_s, 100},
            {u"CFDW00"_s, u"单位"_s, 40}, {u"YPZSL0"_s, u"数量"_s, 50}, {u"SYSL00"_s, u"剩余数量"_s, 60},
            {u"BCCXSL"_s, u"冲销数量"_s, 60}, {u"LSDJ00"_s, u"单价"_s, 60}, {u"C_YPJE"_s, u"金额"_s, 70}});
    // The grid is editable as a whole, so each column but the return quantity has to be locked one
    // by one.
    for (TGridColumn* c : DBGridEh1->Columns())
        c->ReadOnly = c->FieldName() != u"BCCXSL"_s;
    TotalAndCount(DBGridEh1, u"YPMC00"_s, u"YPGG00"_s);
    DBGridEh1->ColumnByField(u"LSDJ00"_s)->DisplayFormat = u"0.0000"_s;
    SumAmount(DBGridEh1->ColumnByField(u"C_YPJE"_s));
    // Filter and restore act on LastGrid, so it needs a grid before either one has had the focus.
    LastGrid = DBGridEh2;

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(grids, 1);

    for (QWidget* w : QList<QWidget*> {UEdtCFH, UEdtZYH, EDtCH, DBGridEh1, DBGridEh2})
        w->installEventFilter(this);
    // Mouse events of a scroll area arrive at its viewport, not at the widget itself, so the click
    // that eventFilter waits for needs a filter here as well.
    DBGridEh2->viewport()->installEventFilter(this);

    connect(ToolButton1, &QToolButton::clicked, this, Guarded([this] { ReadCardClick(); }));
    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { F3Pressed(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, LastGrid); }));
    connect(miRestore, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(LastGrid); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(QueryMZCF, &Query::CurrentChanged, this, Guarded([this] {
        ReopenLines();
        ListRowChanged();
    }));
    // Clearing, filling and resetting the box change its index too; the flag tells these from a
    // choice by the user.
    connect(EcombBQ, &QComboBox::currentIndexChanged, this, Guarded([this] {
        if (!fillingWards_)
            WardOrBedChanged();
    }));
}

void TInpatientReturnForm::FormShow()
{
    fillingWards_ = true;
    auto wards
        = OpenNewQuery(u"select BMBH00,BMMC00 from BM_BMBM00 where BMXZ00='9' and FLAG00='1' order by BMBH00"_sql);
    EcombBQ->clear();
    // The values run parallel to the captions, so the blank value stands at index 0 for the
    // all-wards entry. WardValue trims it to an empty text, which WardOrBedChanged takes as no
    // ward condition.
    QStringList values {u" "_s};
    EcombBQ->addItem(u"<全部>"_s);
    for (; !wards->Eof(); wards->Next()) {
        EcombBQ->addItem(wards->FieldByName(u"BMMC00"_s).AsString());
        values << wards->FieldByName(u"BMBH00"_s).AsString();
    }
    EcombBQ->SetValues(values);
    EcombBQ->SetItemIndex(0);
    fillingWards_ = false;
    EDtCH->clear();

    const QString typing = GetSysParam(u"XT_ZYXTSFSYZLK"_s, u"1"_s);
    // Codes 0, 2 and 3 let the inpatient number be typed; with another one, the default 1
    // included, the box is read-only and greyed like a button.
    const bool typed = typing == u"0"_s || typing == u"3"_s || typing == u"2"_s;
    UEdtZYH->setReadOnly(!typed);
    if (!typed) {
        QPalette palette = UEdtZYH->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        UEdtZYH->setPalette(palette);
    }
    // Hiding the button also switches off F2, since FormKeyDown tests its visibility.
    if (typing == u"2"_s)
        ToolButton1->setVisible(false);
    if (typed)
        UEdtZYH->setFocus();
    else
        UEdtCFH->setFocus();
    // Comes after the focus choice above so that the bed box wins; the flag is kept because
    // FocusAfterEmptyWardList uses it again.
    bedFirst_ = GetSysParam(u"XT_ZYXTGBDW"_s, u"0"_s) == u"1"_s;
    if (bedFirst_)
        EDtCH->setFocus();
}

void TInpatientReturnForm::FormClose(TCloseAction& action)
{
    TBaseDLLForm::FormClose(action);
    QueryCFMX->Close();
    QueryMZCF->Close();
}

bool TInpatientReturnForm::HasRows() const
{
    return QueryMZCF->Active() && !QueryMZCF->IsEmpty();
}

bool TInpatientReturnForm::HasLines() const
{
    return QueryCFMX->Active() && !QueryCFMX->IsEmpty();
}

// Gives an empty text when the list has no row; ReopenLines relies on this to clear CurrentNo.
QString TInpatientReturnForm::Current(const QString& field) const
{
    return HasRows() ? QueryMZCF->FieldByName(field).AsString() : QString();
}

// Reads by record index without stepping through the query. Entry r of the result is record r, so
// the `at` set by CheckReturnQuantities also names the record. A text that is not a number, an
// empty one included, counts as 0.
QList<TReturnQuantity> TInpatientReturnForm::EnteredQuantities() const
{
    QList<TReturnQuantity> lines;
    if (!HasLines())
        return lines;
    const int ordered = QueryCFMX->FieldIndex(u"YPZSL0"_s);
    const int remaining = QueryCFMX->FieldIndex(u"SYSL00"_s);
    const int returned = QueryCFMX->FieldIndex(u"BCCXSL"_s);
    for (int r = 0; r < QueryCFMX->RecordCount(); ++r)
        lines << TReturnQuantity {QueryCFMX->AsStringAt(r, ordered).toDouble(),
            QueryCFMX->AsStringAt(r, remaining).toDouble(), QueryCFMX->AsStringAt(r, returned).toDouble()};
    return lines;
}

QString TInpatientReturnForm::WardValue() const
{
    return EcombBQ->CurrentValue().trimmed();
}

// Both restriction and LoadCondition are appended inside the WHERE clause, so each must be empty
// or start with its own AND. False means an empty list, after the message unless it is switched
// off or the window has none for this load.
bool TInpatientReturnForm::OpenList(
    TInpatientReturnLoad load, const Sql& restriction, const QVariantMap& params, bool message)
{
    QueryCFMX->Close();
    ClearGridEhFilter(DBGridEh2);
    Sql sql = u"SELECT C.CFLSH0,C.ZYH000,C.BRXM00,C.XB0000,C.BRID00,C.FHR000,"
              "C.CSRQ00,C.YSXM00,C.ZYTS00,C.CFXZ00,C.CFSRBZ,C.BCCFH0,"
              "C.SRRQ00,C.JZRQ00,C.FYRQ00,C.CFZJE0,C.CFZT00,C.YPDLBH,C.CH0000,C.ZYDJS0,C.FYR000,C.ZYID00,"
              "(SELECT G.ZWXM00 FROM BM_YGBM00 G WHERE G.YGBH00=C.FYR000) AS FYRXM0"
              " FROM YF_ZYCF00 C"
              " WHERE C.YFBMBH = :YFBMBH"_sql;
    sql += restriction;
    sql += LoadCondition(load);
    sql += u" ORDER BY C.CFLSH0"_sql;
    QVariantMap all = params;
    // Inserted last, so the pharmacy's own department replaces a YFBMBH a caller may have passed.
    all.insert(u"YFBMBH"_s, PharmacyDeptNo);
    OpenQuerySQL(QueryMZCF, sql, all);
    if (!HasRows()) {
        CurrentNo.clear();
        if (message && !EmptyMessage(load).isEmpty())
            ShowMsg(EmptyMessage(load));
        return false;
    }
    QueryMZCF->First();
    EdtXM->setText(Current(u"BRXM00"_s));
    const QString sex = Current(u"XB0000"_s);
    EdtXB->setText(sex == u"1"_s ? u"男"_s : sex == u"2"_s ? u"女"_s : sex);
    EdtNL->setText(GetAgeText(Current(u"CSRQ00"_s)));
    // Where WardLoadKeepsInpatientNo is true, the next ward or bed load uses the number put here
    // as a condition.
    UEdtZYH->setText(Current(u"ZYH000"_s));
    ReopenLines();
    ListRowChanged();
    return true;
}

void TInpatientReturnForm::ReopenLines()
{
    QueryCFMX->Close();
    CurrentNo = Current(u"CFLSH0"_s);
    if (!HasRows())
        return;
    // SYSL00 is the quantity less what ZCXSL0 already takes off: 10 with 4 in ZCXSL0 leaves 6, and
    // a null ZCXSL0 counts as 0. Lines with nothing left drop out, while negative lines of a
    // return stay in. C_YPJE comes as a typed null only to give FillLineAmounts a numeric column
    // to fill.
    OpenQuerySQL(QueryCFMX,
        u"SELECT CFLSH0,YPMC00,YPGG00,LSDJ00,YPZSL0,CFDW00,"
        "concat(trim_scale(CSL000),JLDW00) DJL000,PCMC00,"
        "concat(YFSMMC,YPYFMC,ZJYFMC,XMYFMC) YYFF00,"
        "concat(trim_scale(YYSJ00),YYSJDW) YYTS00,ZB0000,CFID00,YPZSL0-nvl(ZCXSL0,0) SYSL00,nvl(BCCXSL,0) BCCXSL,"
        "cast(null as numeric) C_YPJE "
        "FROM YF_ZYCFMX "
        "WHERE CFLSH0=:CFLSH0 "
        "AND SFZBY0='N' "
        "AND (YPZSL0>nvl(ZCXSL0,0) OR YPZSL0<0) "
        "ORDER BY ZB0000, CFID00"_sql,
        {{u"CFLSH0"_s, CurrentNo}});
    FillLineAmounts(QueryCFMX);
    // The computed amounts are no edit of the user's.
    QueryCFMX->CommitUpdates();
}

void TInpatientReturnForm::ListRowChanged()
{
    CurrentNo = Current(u"CFLSH0"_s);
    // A return row's lines are shown without what is left and what comes back.
    const bool source = !HasRows() || QueryMZCF->FieldByName(u"CFZJE0"_s).AsFloat() >= 0;
    // An amount below 0 marks a return and hides both columns; an amount of 0 or no list row
    // leaves them shown.
    DBGridEh1->ColumnByField(u"SYSL00"_s)->SetVisible(source);
    DBGridEh1->ColumnByField(u"BCCXSL"_s)->SetVisible(source);
}

// A pending edit is posted before the focus moves, so the typed value is in the row. With the
// column hidden, on a return row, only the grid gets the focus.
void TInpatientReturnForm::FocusReturnQuantity()
{
    if (QueryCFMX->GetState() == Query::State::Edit || QueryCFMX->GetState() == Query::State::Insert)
        QueryCFMX->Post();
    TGridColumn* column = DBGridEh1->ColumnByField(u"BCCXSL"_s);
    DBGridEh1->setFocus();
    if (column->Visible())
        DBGridEh1->SetCol(column->Index());
}

void TInpatientReturnForm::FocusAfterEmptyWardList()
{
    if (bedFirst_)
        EDtCH->setFocus();
    else
        EcombBQ->setFocus();
}

void TInpatientReturnForm::PrescriptionNoEntered()
{
    ListedByInpatientNo = false;
    // The expanded number is written back to the box, and the load below reads it from there.
    if (OperatorAutoMatch)
        UEdtCFH->setText(ExpandDocumentNo(u"ZYYF_ZYCFH_CX"_s, UEdtCFH->text().trimmed()).trimmed());
    if (!OpenList(TInpatientReturnLoad::Prescription, u" AND C.CFLSH0 = :CFLSH0"_sql,
            {{u"CFLSH0"_s, UEdtCFH->text().trimmed()}})) {
        UEdtCFH->setFocus();
        UEdtCFH->selectAll();
    }
}

void TInpatientReturnForm::InpatientNoEntered()
{
    const QString typed = UEdtZYH->text().trimmed();
    // Ward and bed play no part in this look-up and are emptied; the flag keeps the reset of the
    // ward box from starting a load by itself.
    EDtCH->clear();
    fillingWards_ = true;
    EcombBQ->SetItemIndex(0);
    fillingWards_ = false;
    // Tells an unknown inpatient number from a known one without matching prescriptions, which is
    // left to OpenList and its message.
    if (OpenNewQuery(u"SELECT BRID00 FROM ZY_BRXXB0 WHERE ZYH000 = :ZYH000"_sql, {{u"ZYH000"_s, typed}})->IsEmpty()) {
        ShowMsg(u"该住院号不存在！"_s);
        UEdtZYH->setFocus();
        return;
    }
    if (OpenList(TInpatientReturnLoad::InpatientNo, u" AND C.ZYH000 = :ZYH000"_sql, {{u"ZYH000"_s, typed}}))
        ListedByInpatientNo = true;
    else
        UEdtZYH->setFocus();
}

void TInpatientReturnForm::ReadCardClick()
{
    QString patientId;
    if (!ReadCardPatientId(patientId))
        return;
    CardPatientId = patientId;
    if (!OpenList(TInpatientReturnLoad::Card, u" AND C.BRID00 = :BRID00"_sql, {{u"BRID00"_s, patientId}}))
        UEdtCFH->setFocus();
}

void TInpatientReturnForm::WardOrBedChanged()
{
    const QString ward = WardValue();
    const QString bed = EDtCH->text().trimmed();
    if (ward.isEmpty() && bed.isEmpty()) {
        QueryCFMX->Close();
        return;
    }
    // Read before OpenList, which overwrites the box with the first row's number.
    const QString shownInpatientNo = UEdtZYH->text().trimmed();
    Sql restriction;
    QVariantMap params;
    if (!WardLoadKeepsInpatientNo())
        UEdtZYH->clear();
    else if (!shownInpatientNo.isEmpty()) {
        restriction += u" AND C.ZYH000 = :ZYH000"_sql;
        params.insert(u"ZYH000"_s, shownInpatientNo);
    }
    if (!ward.isEmpty()) {
        restriction += u" and C.DQBQ00 = :DQBQ00"_sql;
        params.insert(u"DQBQ00"_s, ward);
    }
    if (!bed.isEmpty()) {
        restriction += u" and C.ZYID00 IN (SELECT ZYID00 FROM BM_CWK000 WHERE CH0000 = :CH0000)"_sql;
        // Bed numbers are matched with their ward's prefix in front; without a ward the prefix is
        // asked for with a blank. BM_CWK000 then leads from the bed to the stay in it.
        params.insert(u"CH0000"_s, QString(GetWardBedPrefix(ward.isEmpty() ? u" "_s : ward) + bed));
    }
    if (OpenList(TInpatientReturnLoad::WardBed, restriction, params))
        ListedByInpatientNo = true;
    else
        FocusAfterEmptyWardList();
}

void TInpatientReturnForm::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    const bool alt = shift & Qt::AltModifier;
    if (key == Qt::Key_F2 && !alt) {
        // Setting key to 0 marks it as used, also when the button is hidden or disabled and
        // nothing runs.
        key = 0;
        if (ToolButton1->isVisibleTo(this) && ToolButton1->isEnabled())
            ReadCardClick();
    } else if (key == Qt::Key_F3 && !alt) {
        key = 0;
        if (TBtnAdd->isVisibleTo(this) && TBtnAdd->isEnabled())
            F3Pressed();
    } else if (alt && key >= Qt::Key_1 && key <= Qt::Key_4) {
        // The order follows the &1 to &4 of the field captions: Alt+3 gives index 2, the ward box.
        QWidget* targets[] = {UEdtCFH, UEdtZYH, EcombBQ, EDtCH};
        targets[key - Qt::Key_1]->setFocus();
        key = 0;
    }
}

bool TInpatientReturnForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == DBGridEh1 || watched == DBGridEh2))
        LastGrid = static_cast<TDBGridEh*>(watched);
    // The call below is queued, so the focus moves only after the grid has finished with the
    // release itself.
    if (watched == DBGridEh2->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // A click on the list goes on to the return quantity of the lines.
        QMetaObject::invokeMethod(
            this, [this] { FocusReturnQuantity(); }, Qt::QueuedConnection);
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main key as Return and the keypad's as Enter. Returning true ends the
        // event here, so the edit does not handle it as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == UEdtCFH) {
                RunGuarded([this] { PrescriptionNoEntered(); });
                return true;
            }
            if (watched == UEdtZYH) {
                RunGuarded([this] { InpatientNoEntered(); });
                return true;
            }
            if (watched == EDtCH) {
                RunGuarded([this] { WardOrBedChanged(); });
                return true;
            }
        }
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

void TInpatientReturnForm::ShowStepError(const DbError& e)
{
    if (IsConnectionLost(e)) {
        ShowConnectionLost(e);
        return;
    }
    ShowErrorDetail(u"错误\n"_s + ExtractUserMessage(e.Message()), e.Message());
}
