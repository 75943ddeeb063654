/*
 * Builds the common window for returning outpatient prescriptions: a list of prescriptions above,
 * the lines of the current one below, and an editable return quantity on each line. A look-up by
 * registration, prescription or case number, swipe or card read goes through OpenPrescriptionList,
 * then ReopenLines fetches the lines and ListRowChanged brings the edits and columns into step.
 * LookupState remembers how the patient was found, which decides what ReloadAfterOperation loads
 * again. For a return, ChangedReturnQuantities gathers the edited lines, SetOrderSigners fills in
 * who signs, and SubmitReturnOrder places the order and settles the cached edits. Free helpers
 * fill the returner list and copy whole remainders into the return quantity.
 */
#include "uOutpatientReturns.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "GridDisplay.h"
#include "HandlerGuard.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_UserCheck.h"
#include "UserMaskEdit.h"
#include "UserMessage.h"
#include "uCardPatient.h"
#include "uCardReading.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uFieldCaptions.h"
#include "uFormGridHelpers.h"
#include "uGridFilterMenu.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uModuleGlobals.h"
#include "uOutpatientLists.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "ufrmMessage.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TReturnLookupStates ReturnLookupStates;

namespace {

// A state without an entry comes back as its own code, so "2" reads 已发药 while an unlisted "9" is
// still shown as "9" and not as a blank.
QString StateCaption(const QString& state)
{
    static const QHash<QString, QString> captions {{u"0"_s, u"未记账"_s}, {u"1"_s, u"已记账"_s}, {u"2"_s, u"已发药"_s},
        {u"3"_s, u"作废"_s}, {u"4"_s, u"未审核"_s}, {u"5"_s, u"退药(负方)"_s}, {u"6"_s, u"退费(负方) "_s}};
    return captions.value(state, state);
}

} // namespace

// Names and staff numbers are collected in the same loop and must stay in step, because the box
// shows an entry of one list and yields the value at the same position in the other. A department
// without staff leaves the box with nothing selected (-1).
void FillReturnerChoice(TExpandComboBox* box)
{
    auto staff = OpenNewQuery(u"select YGBH00,ZWXM00 from BM_YGBM00 where BMBH00 = :BMBH00 order by YGBH00"_sql,
        {{u"BMBH00"_s, PharmacyDeptNo}});
    QStringList names, numbers;
    for (staff->First(); !staff->Eof(); staff->Next()) {
        names << staff->FieldByName(u"ZWXM00"_s).AsString();
        numbers << staff->FieldByName(u"YGBH00"_s).AsString();
    }
    box->clear();
    box->addItems(names);
    box->SetValues(numbers);
    box->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

// Sets each line's return quantity to what is still returnable: a line with SYSL00 6 gets BCCXSL
// 6, overwriting a quantity typed before. Each row is edited and posted, which is how
// ChangedReturnQuantities later recognises it. The controls are off during the walk, and the row
// number is put back before they are switched on again.
void ReturnWholeRemainders(Query& lines)
{
    lines.DisableControls();
    const int at = lines.RecNo();
    for (lines.First(); !lines.Eof(); lines.Next()) {
        lines.Edit();
        lines.FieldByName(u"BCCXSL"_s).SetAsFloat(lines.FieldByName(u"SYSL00"_s).AsFloat());
        lines.Post();
    }
    lines.SetRecNo(at);
    lines.EnableControls();
}

QToolButton* TfrmYF_MZCFTYBase::NewToolButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// The order of construction matters: the queries exist before the grids and navigator that use
// them, columns are added before they are looked up by field, and the signals and event filters
// come last, when the members their handlers touch are set.
TfrmYF_MZCFTYBase::TfrmYF_MZCFTYBase(QWidget* parent)
    : TBaseDLLForm(parent)
{
    QWidget* panel = pnlBaseFormContainer;

    pnlToolbar = Named<QWidget>(u"pnlToolbar"_s, panel);
    TBtnReadCard = NewToolButton(pnlToolbar, u"TBtnReadCard"_s, u"读卡(F2)"_s);
    btnElectricCard = NewToolButton(pnlToolbar, u"btnElectricCard"_s, u"电子健康卡"_s);
    btnFilter = NewToolButton(pnlToolbar, u"btnFilter"_s, u"过滤(&F)"_s);
    TBtnExit = NewToolButton(pnlToolbar, u"TBtnExit"_s, u"退出(&X)"_s);
    miRestore = AddGridFilterMenu(btnFilter, u"miRestore"_s, u"pm1"_s);
    // The menu can be fetched only now, after AddGridFilterMenu has been given the button.
    pm1 = btnFilter->menu();
    toolbarLayout_ = new QHBoxLayout(pnlToolbar);
    toolbarLayout_->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {TBtnReadCard, btnElectricCard, btnFilter, TBtnExit})
        toolbarLayout_->addWidget(b);
    toolbarLayout_->addStretch();

    pnlLookup = Named<QWidget>(u"pnlLookup"_s, panel);
    EdtGHH = Named<QLineEdit>(u"EdtGHH"_s, pnlLookup);
    UEdtCFH = new TUserMaskEdit(pnlLookup, u"UEdtCFH"_s);
    pnlBLH = Named<QWidget>(u"pnlBLH"_s, pnlLookup);
    EdtBLH = Named<QLineEdit>(u"EdtBLH"_s, pnlBLH);
    auto* blhLayout = new QHBoxLayout(pnlBLH);
    blhLayout->setContentsMargins(0, 0, 0, 0);
    blhLayout->addWidget(new QLabel(u"病历号"_s, pnlBLH));
    blhLayout->addWidget(EdtBLH);
    // Hidden at the start; ListRowChanged fills EdtBLH only once this panel has been made visible.
    pnlBLH->setVisible(false);
    lookupLayout_ = new QHBoxLayout(pnlLookup);
    lookupLayout_->setContentsMargins(0, 0, 0, 0);
    lookupLayout_->addWidget(new QLabel(u"挂号号(&1)"_s, pnlLookup));
    lookupLayout_->addWidget(EdtGHH);
    lookupLayout_->addWidget(new QLabel(u"处方号(&2)"_s, pnlLookup));
    lookupLayout_->addWidget(UEdtCFH);
    lookupLayout_->addWidget(pnlBLH);
    lookupLayout_->addStretch();

    QueryMZCF = NewQuery(this, u"QueryMZCF"_s);
    DBNavigator1 = new TDBNavigator(pnlToolbar, u"DBNavigator1"_s, QueryMZCF);
    // The navigator needs QueryMZCF and so comes after the toolbar was laid out. With the exit
    // button at index 3 it goes in at 4, and the stretch moves on to 5.
    toolbarLayout_->insertWidget(toolbarLayout_->indexOf(TBtnExit) + 1, DBNavigator1);
    QueryCFMX = NewCachedQuery(this, u"QueryCFMX"_s);

    auto* splitter = new QSplitter(Qt::Vertical, panel);
    DBGridEh2 = new TDBGridEh(splitter, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryMZCF);
    DBGridEh2->SetFooterVisible(true);
    struct Col
    {
        const char16_t* field;
        const char16_t* caption;
        int width;
    };
    for (const Col& c : {Col {u"CFLSH0", u"处方号", 100}, Col {u"GHH000", u"挂号号", 110}, Col {u"BRXM00", u"姓名", 70},
             Col {u"XB0000", u"性别", 40}, Col {u"CSRQ00", u"年龄", 60}, Col {u"YSXM00", u"医生", 70},
             Col {u"GHKSMC", u"科室", 80}, Col {u"SRRQ00", u"开方日期", 80}, Col {u"JZRQ00", u"记账日期", 80},
             Col {u"FYRQ00", u"发药日期", 80}, Col {u"CFZT00", u"状态", 60}, Col {u"ZYTS00", u"贴数", 40},
             Col {u"CFZJE0", u"处方金额", 80}, Col {u"BCCFH0", u"被冲处方号", 100}}) {
        const QString field = QString::fromUtf16(c.field);
        DBGridEh2->AddColumn(u"col2"_s + field, field, QString::fromUtf16(c.caption), c.width);
    }
    SetUpTotalFooters(DBGridEh2, u"CFLSH0"_s, u"GHH000"_s, u"CFZJE0"_s);
    DBGridEh2->ColumnByField(u"CFZT00"_s)->PickList = {u"未记账"_s, u"已记账"_s, u"已发药"_s, u"未审核"_s};
    // Dates read as dates, the birth date as the age and the state as its caption.
    ShowAsDate(DBGridEh2, {u"SRRQ00"_s, u"JZRQ00"_s, u"FYRQ00"_s});
    // Supplies display text only; the stored values stay as they are, so code reading CFZT00 or
    // CSRQ00 from the query still gets the code or the birth date.
    DBGridEh2->OnGetContentStyle = [this](int record, int column, int role) -> QVariant {
        if (role != Qt::DisplayRole)
            return {};
        const QString field = DBGridEh2->Column(column)->FieldName();
        const int index = QueryMZCF->FieldIndex(field);
        // A query opened with other fields may lack a column's field; such a cell gets no
        // replacement text.
        if (index < 0)
            return {};
        const QString text = QueryMZCF->AsStringAt(record, index);
        if (field == u"CSRQ00"_s) {
            // Ages are kept by birth date text for the life of the program, so repainting the list
            // does not work out the same age again for each cell.
            static QHash<QString, QString> ages;
            if (!ages.contains(text))
                ages.insert(text, GetAgeText(text));
            return ages.value(text);
        }
        if (field == u"CFZT00"_s)
            return StateCaption(text);
        return {};
    };

    DBGridEh1 = new TDBGridEh(splitter, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryCFMX);
    DBGridEh1->SetEditable(true);
    DBGridEh1->SetFooterVisible(true);
    DBGridEh1->SetStripes(true, StripeOddColor, StripeEvenColor);
    for (const Col& c : {Col {u"YPMC00", u"药品名称", 160}, Col {u"YPGG00", u"规格", 100},
             Col {u"DJL000", u"单剂量", 70}, Col {u"PCMC00", u"频次", 50}, Col {u"YYTS00", u"天数", 50},
             Col {u"YYFF00", u"用药方法", 90}, Col {u"CFDW00", u"单位", 40}, Col {u"YPZSL0", u"数量", 50},
             Col {u"SYSL00", u"剩余数量", 60}, Col {u"BCCXSL", u"冲销数量", 60}, Col {u"LSDJ00", u"单价", 60},
             Col {u"ZFBL00", u"自付比率", 60}, Col {u"C_YPJE", u"金额", 70}, Col {u"ZB0000", u"组别", 40}}) {
        const QString field = QString::fromUtf16(c.field);
        TGridColumn* column = DBGridEh1->AddColumn(u"col1"_s + field, field, QString::fromUtf16(c.caption), c.width);
        // BCCXSL is the one column the user may type in; the other columns added here are for
        // reading.
        column->ReadOnly = field != u"BCCXSL"_s;
    }
    colAmount = SetUpTotalFooters(DBGridEh1, u"YPMC00"_s, u"YPGG00"_s, u"C_YPJE"_s);
    DBGridEh1->ColumnByField(u"LSDJ00"_s)->DisplayFormat = u"0.0000"_s;
    colBCCXSL = DBGridEh1->ColumnByField(u"BCCXSL"_s);

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(pnlToolbar);
    layout->addWidget(pnlLookup);
    layout->addWidget(splitter, 1);

    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { ReadCardClick(); }));
    connect(btnElectricCard, &QToolButton::clicked, this, Guarded([this] { ElectricCardClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { FilterClick(); }));
    connect(miRestore, &QAction::triggered, this, Guarded([this] { RestoreFilterClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(UEdtCFH, &QLineEdit::returnPressed, this, Guarded([this] { PrescriptionNoEntered(); }));
    connect(EdtBLH, &QLineEdit::returnPressed, this, Guarded([this] { CaseNoEntered(); }));
    // Moving to another prescription fetches its lines. A mere data change, connected below,
    // refreshes only the edits and columns, since reopening the lines would drop return quantities
    // typed but not yet submitted.
    connect(QueryMZCF, &Query::CurrentChanged, this, Guarded([this] {
        ReopenLines();
        ListRowChanged();
    }));
    connect(QueryMZCF, &Query::DataChanged, this, Guarded([this] { ListRowChanged(); }));
    EdtGHH->installEventFilter(this);
    DBGridEh2->installEventFilter(this);
    DBGridEh1->installEventFilter(this);
    DBGridEh2->viewport()->installEventFilter(this);
}

TfrmYF_MZCFTYBase::~TfrmYF_MZCFTYBase() = default;

// The state is kept by class name outside the window, so it outlives a single window and is shared
// by windows of the same class. The method is const but returns a reference that callers write
// through.
TReturnLookupState& TfrmYF_MZCFTYBase::LookupState() const
{
    return ReturnLookupStates.ByClass[ClassName()];
}

// Each button goes directly before the exit button, so buttons appear in the order of the calls:
// adding A and then B gives A, B, exit.
void TfrmYF_MZCFTYBase::AddToolButton(QToolButton* button)
{
    // Before "退出(&X)" and the stretch.
    toolbarLayout_->insertWidget(toolbarLayout_->indexOf(TBtnExit), button);
}

void TfrmYF_MZCFTYBase::AddLookupWidget(QWidget* widget, const QString& caption)
{
    // The last layout item is the stretch, and new items go before it. With the six items built by
    // the constructor this is 5: the caption goes to 5, the widget to 6, and the stretch ends up
    // at 7.
    const int at = lookupLayout_->count() - 1;
    if (!caption.isEmpty()) {
        lookupLayout_->insertWidget(at, CaptionOf(widget, caption));
        lookupLayout_->insertWidget(at + 1, widget);
    } else {
        lookupLayout_->insertWidget(at, widget);
    }
}

void TfrmYF_MZCFTYBase::FormShow()
{
    EdtGHH->setFocus();
}

void TfrmYF_MZCFTYBase::FormClose(TCloseAction& action)
{
    TBaseDLLForm::FormClose(action);
    QueryCFMX->Close();
}

bool TfrmYF_MZCFTYBase::HasRows() const
{
    return QueryMZCF->Active() && !QueryMZCF->IsEmpty();
}

bool TfrmYF_MZCFTYBase::HasLines() const
{
    return QueryCFMX->Active() && !QueryCFMX->IsEmpty();
}

// Gives an empty string when the list is closed or empty, so callers can use it without testing
// HasRows first.
QString TfrmYF_MZCFTYBase::Current(const QString& field) const
{
    return HasRows() ? QueryMZCF->FieldByName(field).AsString() : QString();
}

// Returns the id and return quantity of each line edited since the lines were opened, including
// one set back to zero. The cursor and the filter are restored afterwards.
QList<TReturnLine> TfrmYF_MZCFTYBase::ChangedReturnQuantities()
{
    QList<TReturnLine> changed;
    if (!QueryCFMX->Active())
        return changed;
    // A quantity still being typed is not yet in the record; without this post the last entry
    // would be missed.
    if (QueryCFMX->GetState() == Query::State::Edit)
        QueryCFMX->Post();
    const Query::Bookmark at = QueryCFMX->GetBookmark();
    const bool filtered = QueryCFMX->Filtered();
    QueryCFMX->DisableControls();
    // Lines hidden by a grid filter can carry edits too, so the filter is lifted for the walk.
    QueryCFMX->SetFiltered(false);
    for (QueryCFMX->First(); !QueryCFMX->Eof(); QueryCFMX->Next())
        if (QueryCFMX->RecordUpdateStatus() == Query::UpdateStatus::Modified)
            changed.append(
                {QueryCFMX->FieldByName(u"CFID00"_s).AsString(), QueryCFMX->FieldByName(u"BCCXSL"_s).AsFloat()});
    QueryCFMX->SetFiltered(filtered);
    // The bookmark is tested after the filter is back, as the row it marks may not be reachable
    // then.
    if (QueryCFMX->BookmarkValid(at))
        QueryCFMX->GotoBookmark(at);
    QueryCFMX->EnableControls();
    return changed;
}

// The text in more lands in the select list right after C.CFXZ00, so it has to begin with a comma.
// The statement ends inside its WHERE clause, which lets KeyCondition's " AND ..." be appended.
// :YFBMBH is left for the caller to bind. Prescriptions whose GHKS00 has no row in BM_BMBM00 are
// not listed.
Sql TfrmYF_MZCFTYBase::ReturnListSql(const Sql& more)
{
    return u"SELECT C.CFLSH0,C.GHH000,C.BRXM00,C.XB0000,C.BRID00,C.CFSRBZ,"
           "C.CSRQ00,C.YSXM00,M.BMMC00 AS GHKSMC,C.ZYTS00,C.BCCFH0,C.FHR000,"
           "C.SRRQ00,C.JZRQ00,C.FYRQ00,C.CFZJE0,C.CFZT00,C.YPDLBH,C.CFXZ00"_sql
        + more + u" FROM YF_MZCF00 C,BM_BMBM00 M WHERE C.YFBMBH=:YFBMBH AND C.GHKS00=M.BMBH00"_sql;
}

// The narrowing text stands between the last condition and ORDER BY, so it must begin with AND and
// end with a space. SYSL00 is the quantity less what was already returned: 10 with ZCXSL0 4 leaves
// 6. C_YPJE is worked out from the full quantity, not the remainder, and is rounded to four
// decimals before the configured rounding: 1.2345 * 3 * 0.1 = 0.37035 becomes 0.3704 first.
Sql TfrmYF_MZCFTYBase::PrescriptionLineSql(const Sql& narrowing)
{
    return u"SELECT CFLSH0,YPMC00,YPGG00,LSDJ00,YPZSL0,CFDW00,"
           "CSL000||JLDW00 AS DJL000,PCMC00,"
           "YFSMMC||YPYFMC||ZJYFMC||XMYFMC as YYFF00,"
           "YYSJ00||YYSJDW AS YYTS00,ZB0000,CFID00,ZFBL00,"
           "YPZSL0-ZCXSL0 SYSL00,BCCXSL,"
           "SF_YF_EXROUND(round(LSDJ00*YPZSL0*ZFBL00, 4), :CZFS, :SRWS) C_YPJE "
           "from YF_MZCFMX where CFLSH0=:CFLSH0 AND SFZBY0='N' "_sql
        + narrowing + u"ORDER BY ZB0000, CFID00"_sql;
}

Sql TfrmYF_MZCFTYBase::LineSql() const
{
    return PrescriptionLineSql({});
}

// Runs LineSql for the current prescription. With no current row the key is empty, but the query
// is still reopened, so the lines do not stay those of an earlier prescription.
void TfrmYF_MZCFTYBase::ReopenLines()
{
    const Sql sql = LineSql();
    QVariantMap params {{u"CFLSH0"_s, Current(u"CFLSH0"_s)}};
    // Only the parameters the window's query names are bound.
    const QString text = sql.Text();
    if (text.contains(u":CZFS"_s))
        params.insert(u"CZFS"_s, int(RxLineRoundMode));
    if (text.contains(u":SRWS"_s))
        params.insert(u"SRWS"_s, int(RxLineAmountDigits));
    OpenQuerySQL(QueryCFMX, sql, params);
}

// The conditions share the parameter :LOOKUPKEY, so a caller binds one key whatever the mode.
// Patient and swiped-patient look-ups both fall to the default and search by BRID00.
Sql TfrmYF_MZCFTYBase::KeyCondition(int mode)
{
    switch (mode) {
    case rlmPrescription:
        return u" AND C.CFLSH0 = :LOOKUPKEY"_sql;
    case rlmRegistration:
        return u" AND C.GHH000 = :LOOKUPKEY"_sql;
    default:
        return u" AND C.BRID00 = :LOOKUPKEY"_sql;
    }
}

// Opens the list and, if cardHolderRule is set, may close it again. The rule applies only to a
// registration look-up that found something; lists found by card, swipe or prescription number
// pass without the check.
void TfrmYF_MZCFTYBase::OpenList(const Sql& sql, const QVariantMap& params, int mode, bool cardHolderRule)
{
    // A filter left from the previous list would otherwise hide rows of the new one.
    ClearGridEhFilter(DBGridEh2);
    OpenQuerySQL(QueryMZCF, sql, params);
    if (!cardHolderRule || mode != rlmRegistration || !HasRows())
        return;
    // A card holder's prescriptions are found by reading the card, not by typing the registration.
    const QString feeCategory = QueryFirstValueByParam(
        u"SELECT FBBH00 FROM SF_BRXXB0 WHERE GHH000 = :GHH000"_sql, u"GHH000"_s, Current(u"GHH000"_s));
    // The list is refused only if all three hold: the patient has an active card account, the fee
    // category differs from XT_BRBYKFB ("1" if unset), and ExistsRegistration rejects the number
    // in EdtGHH. That edit must therefore still hold a registration number at this point.
    if (HasActiveCardAccount(Current(u"BRID00"_s)) && feeCategory != GetSysParam(u"XT_BRBYKFB"_s, u"1"_s)
        && !ExistsRegistration(EdtGHH->text().trimmed())) {
        QueryMZCF->Close();
        ShowWarning(u"该病人是持卡病人,只能读卡操作!"_s);
        QueryCFMX->Close();
    }
}

void TfrmYF_MZCFTYBase::LoadList(const QString& key, int mode)
{
    OpenPrescriptionList(key, mode);
    ReopenLines();
    ListRowChanged();
}

// After a card read (flag 1) the card's patient is loaded again. Otherwise the registration number
// in EdtGHH is used, which ListRowChanged copied from the current row; a list opened for a single
// prescription therefore widens to its whole registration.
void TfrmYF_MZCFTYBase::ReloadAfterOperation()
{
    if (LookupFlag() == 1)
        LoadList(CardPatientId(), rlmPatient);
    else
        LoadList(EdtGHH->text(), rlmRegistration);
}

// Called after each look-up and on row or data changes. Without rows the edits are left alone, so
// what the user typed stays visible.
void TfrmYF_MZCFTYBase::ListRowChanged()
{
    // A negative amount marks a return or refund, which cannot itself be returned: at -35.50 the
    // remaining and return quantity columns disappear, while at 0 or above, or with no rows, they
    // show.
    const bool source = !HasRows() || QueryMZCF->FieldByName(u"CFZJE0"_s).AsFloat() >= 0;
    if (TGridColumn* remaining = DBGridEh1->ColumnByField(u"SYSL00"_s))
        remaining->SetVisible(source);
    colBCCXSL->SetVisible(source);
    if (!HasRows())
        return;
    UEdtCFH->setText(Current(u"CFLSH0"_s));
    EdtGHH->setText(Current(u"GHH000"_s));
    // Both tests are needed, as the panel may be hidden and the list's query may not select
    // BRBLH0.
    if (pnlBLH->isVisibleTo(this) && QueryMZCF->FindField(u"BRBLH0"_s))
        EdtBLH->setText(Current(u"BRBLH0"_s));
    ListRowShown();
}

void TfrmYF_MZCFTYBase::PrescriptionNoEntered()
{
    // Cleared before the search so that a later reload no longer goes by the card read earlier.
    LookupState().LookupFlag = 0;
    if (OperatorAutoMatch)
        UEdtCFH->setText(ExpandDocumentNo(u"MZYF_MZCFH_CX"_s, UEdtCFH->text().trimmed()).trimmed());
    OpenPrescriptionList(UEdtCFH->text().trimmed(), rlmPrescription);
    ClearGridEhFilter(DBGridEh1);
    ReopenLines();
    ListRowChanged();
}

void TfrmYF_MZCFTYBase::RegistrationNoEntered(const QString& typed)
{
    LookupState().LookupFlag = 0;
    OpenPrescriptionList(typed.trimmed(), rlmRegistration);
    ReopenLines();
    ListRowChanged();
    // ListRowChanged leaves the edits as they are when nothing was found; this line then empties
    // the prescription number, because Current returns an empty string.
    UEdtCFH->setText(Current(u"CFLSH0"_s));
}

// EdtGHH is read here as a BRBLH0 value, so the query has to run before the edit is cleared. Flag
// 3 differs from the 1 of a card read, so ReloadAfterOperation goes by the registration number
// that ListRowChanged puts back into EdtGHH.
void TfrmYF_MZCFTYBase::PatientSwiped()
{
    const QString patientId = QueryFirstValueByParam(
        u"SELECT BRID00 FROM BM_BRXXB0 WHERE BRBLH0 = :BRBLH0"_sql, u"BRBLH0"_s, EdtGHH->text().trimmed());
    TReturnLookupState& state = LookupState();
    state.CardPatientId = patientId;
    state.LookupFlag = 3;
    EdtGHH->clear();
    OpenPrescriptionList(patientId, rlmSwipedPatient);
    ReopenLines();
    ListRowChanged();
}

void TfrmYF_MZCFTYBase::CaseNoEntered()
{
    // Only BRID00 is wanted, so one matching row is enough even if the case number occurs in
    // several.
    const QString patientId = QueryFirstValueByParam(
        u"SELECT BRID00 FROM SF_BRXXB0 WHERE BRBLH0 = :BRBLH0 LIMIT 1"_sql, u"BRBLH0"_s, EdtBLH->text());
    LookupState().LookupFlag = 0;
    OpenPrescriptionList(patientId, rlmPatient);
    ClearGridEhFilter(DBGridEh1);
    ReopenLines();
    ListRowChanged();
    UEdtCFH->setText(Current(u"CFLSH0"_s));
}

QString TfrmYF_MZCFTYBase::CardReadParameter() const
{
    return PatientCardParameter(ReadKind);
}

// The kind "2" holds for this one read; ReadPatientCard sets it back to "1".
void TfrmYF_MZCFTYBase::ElectricCardClick()
{
    ReadKind = u"2"_s;
    ReadCardClick();
}

bool TfrmYF_MZCFTYBase::ReadPatientCard(QString& patientId)
{
    // The parameter depends on ReadKind and must be taken before the reset. Resetting before the
    // read means a failed electronic card read does not affect the next ordinary one.
    const QString parameter = CardReadParameter();
    ReadKind = u"1"_s;
    return ReadCardPatientId(patientId, parameter);
}

void TfrmYF_MZCFTYBase::ReadCardClick()
{
    QString patientId;
    // A failed read leaves the stored state and the list on screen untouched.
    if (!ReadPatientCard(patientId))
        return;
    TReturnLookupState& state = LookupState();
    state.CardPatientId = patientId;
    state.LookupFlag = 1;
    OpenPrescriptionList(patientId, rlmPatient);
    ClearGridEhFilter(DBGridEh1);
    ReopenLines();
    ListRowChanged();
}

// Reads the card afresh and compares its patient with the one in the current row, ignoring blanks
// around the ids. False means either that no card was read or that the patients differ; only the
// latter is reported here.
bool TfrmYF_MZCFTYBase::CardMatchesRow()
{
    QString patientId;
    if (!ReadCardPatientId(patientId))
        return false;
    LookupState().CardPatientId = patientId;
    if (patientId.trimmed() != Current(u"BRID00"_s).trimmed()) {
        ShowWarning(u"发药病人与卡病人不一致,请重新读卡!"_s);
        return false;
    }
    return true;
}

void TfrmYF_MZCFTYBase::FocusReturnQuantity()
{
    // An edit under way is posted before the column changes, so the typed quantity is kept.
    if (QueryCFMX->GetState() == Query::State::Edit || QueryCFMX->GetState() == Query::State::Insert)
        QueryCFMX->Post();
    if (colBCCXSL->Visible())
        DBGridEh1->SetCol(colBCCXSL->Index());
}

TDBGridEh* TfrmYF_MZCFTYBase::FilterGrid() const
{
    // ActiveGrid follows focus on the two grids only, so the filter still applies to the grid last
    // used when focus has moved to an edit. Before either was entered, it is the prescription
    // list.
    return ActiveGrid ? ActiveGrid : DBGridEh2;
}

void TfrmYF_MZCFTYBase::FilterClick()
{
    ShowGridEhFilterDialog(this, FilterGrid());
}

void TfrmYF_MZCFTYBase::RestoreFilterClick()
{
    ClearGridEhFilter(FilterGrid());
}

void TfrmYF_MZCFTYBase::F2Pressed()
{
    // The key obeys the button: where reading is hidden or disabled, F2 does nothing. isVisibleTo
    // looks at the button's own setting, even if the window is not on screen.
    if (TBtnReadCard->isVisibleTo(this) && TBtnReadCard->isEnabled())
        ReadCardClick();
}

// The base class sees the key first. Setting key to 0 marks it as used, and F2 or F3 together with
// Alt is left alone.
void TfrmYF_MZCFTYBase::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    FocusOnAltDigit(key, shift, {EdtGHH, UEdtCFH, DBGridEh1});
    const bool alt = shift & Qt::AltModifier;
    if (key == Qt::Key_F2 && !alt) {
        key = 0;
        F2Pressed();
    } else if (key == Qt::Key_F3 && !alt) {
        key = 0;
        F3Pressed();
    }
}

// Tracks the grid in use, sends clicks on the list to the return quantity, and watches each key in
// EdtGHH for a card swipe, since a swipe reaches the edit as key presses.
bool TfrmYF_MZCFTYBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBGridEh2)
            ActiveGrid = DBGridEh2;
        else if (watched == DBGridEh1)
            ActiveGrid = DBGridEh1;
    }
    if (watched == DBGridEh2->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // A click on the list goes on to the return quantity of the lines.
        QMetaObject::invokeMethod(
            this,
            [this] {
                DBGridEh1->setFocus();
                FocusReturnQuantity();
            },
            Qt::QueuedConnection);
    }
    if (watched == EdtGHH && event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const bool enter = keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter;
        bool consumed = false;
        RunGuarded([&] {
            ClearGridEhFilter(DBGridEh1);
            // The typed registration number is what the look-up takes: the swipe read may empty the edit.
            const QString typed = EdtGHH->text();
            // Main and keypad Enter are both passed on as a carriage return; keys without text,
            // such as the arrows, give a null character.
            QChar key = enter ? QChar(u'\r') : (keyEvent->text().isEmpty() ? QChar() : keyEvent->text().at(0));
            if (ReadSwipedCard(SwipeMode(), u"2"_s, EdtGHH, key)) {
                consumed = true;
                PatientSwiped();
            } else if (enter) {
                consumed = true;
                // Put back because OpenList's card holder check reads the number from the edit,
                // not from the argument.
                EdtGHH->setText(typed);
                RegistrationNoEntered(typed);
            }
        });
        // Only a finished swipe or Enter is swallowed; other keys go on to the edit as normal
        // typing.
        if (consumed)
            return true;
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

// The staff query runs only if the choice is shown, that is when YF_ZJKFDDDYGS is "9".
void TfrmYF_MZCFTYBase::ShowOrderControls(TExpandComboBox* returnerChoice, QToolButton* orderButton)
{
    const bool chooseReturner = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"9"_s;
    ShowWithCaption(returnerChoice, chooseReturner);
    if (chooseReturner)
        FillReturnerChoice(returnerChoice);
    // The switch only hides: a button the control rights hid stays hidden.
    if (GetSysParam(u"YF_MZTYSFXSKDAN"_s, u"Y"_s) != u"Y"_s)
        orderButton->setVisible(false);
}

// Returns false, with the order untouched, if the identity check demanded by rule "Y" is not
// passed. A given returner replaces the operator: with operator 12 and returner 45, OrderedBy is
// 45, and so is Checker unless the row's FHR000 takes its place below.
bool TfrmYF_MZCFTYBase::SetOrderSigners(
    TReturnOrder& order, TExpandComboBox* returnerChoice, std::optional<int> returner)
{
    int operatorNo = CurOperatorNo;
    const QString checkerRule = GetSysParam(u"YF_MZCFSFZQR"_s, u"N"_s);
    if (checkerRule == u"Y"_s) {
        QString name;
        if (!VerifyStaffIdentity(u"身份验证"_s, u"发药人"_s, QString::number(PharmacyDeptNo), operatorNo, name))
            return false;
    }
    if (returner)
        operatorNo = *returner;

    order.OrderedBy = operatorNo;
    order.Checker = operatorNo;
    // The returner chosen from the list is named on the return; the operator, signed in, orders it.
    if (GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"9"_s)
        order.NamedReturner = returnerChoice->CurrentValue();
    else if (checkerRule != u"N"_s)
        order.Checker = Current(u"FHR000"_s);
    return true;
}

// True means the order was placed and returnNo is set; on false returnNo is unchanged and the user
// has been told why. Database errors other than a lost connection are passed on to the caller.
bool TfrmYF_MZCFTYBase::SubmitReturnOrder(const TReturnOrder& order, QString& returnNo)
{
    TReturnOutcome outcome;
    try {
        outcome = PlaceReturnOrder(order);
    } catch (const DbError& e) {
        if (!IsConnectionLost(e))
            throw;
        // No reload here, as that would need the connection that was just lost.
        ShowConnectionLost(e);
        return false;
    }
    if (outcome.Result != TReturnOutcome::Done) {
        ShowErrorDetail(ExtractUserMessage(outcome.Message), outcome.Message);
        // A refusal can mean the data on screen is out of date, so the list is fetched again.
        ReloadAfterOperation();
        return false;
    }
    // PlaceReturnOrder has done the booking; this settles the edits cached in QueryCFMX. Showing
    // the new state is left to the caller, as there is no reload on success.
    QueryCFMX->CommitUpdates();
    returnNo = outcome.ReturnNo;
    return true;
}
