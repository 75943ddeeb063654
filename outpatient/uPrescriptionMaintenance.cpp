/*
 * Runs the windows that list a pharmacy's outpatient prescriptions above the lines of the current
 * one. A typed registration number, a card read and a magnetic swipe each set PatientFilter or
 * ReadMode and then end in BtnRefreshClick, which reads the list into QueryCF00. Moving in that
 * list opens the lines in QueryCFMX through the CurrentChanged handler. The checks before a write
 * use the same state, and a refresh after the write brings the list up to date. The free functions
 * at the end build the grid columns, turn codes into texts and show how a write came out.
 */
#include "uPrescriptionMaintenance.h"

#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UserMaskEdit.h"
#include "uCardPatient.h"
#include "uCardReading.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "uOutpatientLists.h"
#include "uPrescriptionTextSlips.h"
#include "uPricingShared.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "ufrmMessage.h"

#include <QComboBox>
#include <QDateEdit>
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

// Each entry shows the text and carries the code as its item data, so Code and SetCode work
// without the displayed text.
TCodeListEditor::TCodeListEditor(QWidget* parent, const QList<QPair<QString, QString>>& codes)
    : QWidget(parent)
{
    Combo = Named<QComboBox>(u"CodeListCombo"_s, this);
    for (const auto& [code, text] : codes)
        Combo->addItem(text, code);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Combo);
    // Focus given to the editor goes on to the combo box, which is where the keys are needed.
    setFocusProxy(Combo);
}

QString TCodeListEditor::Code() const
{
    return Combo->currentData().toString();
}

// The code is trimmed, so "1 " finds "1". A code that is not in the list leaves the selection
// alone, which in a new editor is the first entry.
void TCodeListEditor::SetCode(const QString& code)
{
    const int at = Combo->findData(code.trimmed());
    if (at >= 0)
        Combo->setCurrentIndex(at);
}

TPrescriptionListForm::TPrescriptionListForm(QWidget* parent)
    : TBaseDLLForm(parent)
{
    resize(1000, 600);
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
}

// Has to run before MakeListGrids and before the window builds its tool row: the grids' sort
// handler works on the queries made here, and the row takes StartDate and EndDate.
void TPrescriptionListForm::MakeListButtons()
{
    TBtnRevoke = MakeTextButton(ToolBar1, u"TBtnRevoke"_s, u"作废(&V)"_s);
    TBtnLocate = MakeTextButton(ToolBar1, u"TBtnLocate"_s, u"查找(&L)"_s);
    TBtnLocate->hide();
    BtnRefresh = MakeToolButton(ToolBar1, u"BtnRefresh"_s, TToolButtonKind::Query);
    btnFilter = MakeToolButton(ToolBar1, u"btnFilter"_s, TToolButtonKind::Filter);
    Z1 = AddGridFilterMenu(btnFilter, u"Z1"_s);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);

    QueryCF00 = NewQuery(this, u"QueryCF00"_s);
    QueryCFMX = NewQuery(this, u"QueryCFMX"_s);
    // The navigator is bound to QueryCF00, so the query has to exist by now.
    DBNavigator1 = new TDBNavigator(ToolBar1, u"DBNavigator1"_s, QueryCF00);

    StartDate = MakeDateEdit(pnlBaseFormContainer, u"StartDate"_s);
    EndDate = MakeDateEdit(pnlBaseFormContainer, u"EndDate"_s);

    connect(TBtnRevoke, &QToolButton::clicked, this, Guarded([this] { TBtnRevokeClick(); }));
    // DbGridEhFilter1 is made later, in MakeListGrids. The handler reads the member when the
    // button is clicked, so it only has to exist by then.
    connect(TBtnLocate, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
}

void TPrescriptionListForm::MakeListGrids(QHBoxLayout* row)
{
    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = new TDBGridEh(grids, u"DBGridEh2"_s);
    DBGridEh1 = new TDBGridEh(grids, u"DBGridEh1"_s);
    grids->addWidget(DBGridEh2);
    grids->addWidget(DBGridEh1);
    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    DbGridEhFilter1->SetDbGridEh(DBGridEh2);
    StackRows(pnlBaseFormContainer, {ToolBar1, row}, grids);
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh2); }));
}

void TPrescriptionListForm::FormClose(TCloseAction& action)
{
    QueryCF00->Close();
    QueryCFMX->Close();
    TBaseDLLForm::FormClose(action);
}

void TPrescriptionListForm::FormActivate()
{
    ShowModuleHint({});
}

// With an empty list the number passed on is empty too, so the lines of a prescription that is no
// longer listed do not stay on screen.
void TPrescriptionListForm::OpenLines()
{
    OpenMaintenanceLines(QueryCFMX, Current(u"CFLSH0"_s));
}

// A list not opened yet counts as empty, which lets Current and the checks before a write run
// before the first refresh.
bool TPrescriptionListForm::ListEmpty() const
{
    return !QueryCF00->Active() || QueryCF00->IsEmpty();
}

QString TPrescriptionListForm::Current(const QString& field) const
{
    return ListEmpty() ? QString() : QueryCF00->FieldByName(field).AsString();
}

// Both texts are eight digits with the year first, so comparing them as text compares the dates.
// If the period runs from the 10th back to the 1st, the query gets the 1st to the 10th, while the
// two date boxes keep what was entered.
void TPrescriptionListForm::PeriodTexts(QString& start, QString& end) const
{
    start = StartDate->date().toString(u"yyyyMMdd"_s);
    end = EndDate->date().toString(u"yyyyMMdd"_s);
    if (end < start)
        std::swap(start, end);
}

void TPrescriptionListForm::ReturnToPrescription(const QString& keep)
{
    if (keep.isEmpty())
        return;
    // The search stops on the match and leaves the list there. Running past the end means the
    // prescription is gone, for instance because its state changed, and the list goes to its first
    // row.
    for (QueryCF00->First(); !QueryCF00->Eof(); QueryCF00->Next())
        if (QueryCF00->FieldByName(u"CFLSH0"_s).AsString() == keep)
            break;
    if (QueryCF00->Eof())
        QueryCF00->First();
}

// The order of the steps matters: MakeListButtons makes the dates and queries, then the
// registration box is made, and only then can the tool row and the grids be put together from
// them.
TPrescriptionMaintenanceForm::TPrescriptionMaintenanceForm(QWidget* parent, const Sql& kindCondition)
    : TPrescriptionListForm(parent)
    , KindCondition(kindCondition)
{
    TBtnReadCard = MakeTextButton(ToolBar1, u"TBtnReadCard"_s, u"读卡(F2)"_s);
    TBtnAdd = MakeTextButton(ToolBar1, u"TBtnAdd"_s, u"发药(F3)"_s);
    TBtnEdit = MakeToolButton(ToolBar1, u"TBtnEdit"_s, TToolButtonKind::Edit);
    MakeListButtons();

    UEdtGHH = new TUserMaskEdit(pnlBaseFormContainer, u"UEdtGHH"_s);
    MakeListGrids(ToolRow(pnlBaseFormContainer, {u"日期(&1)"_s, StartDate, u"--"_s, EndDate, u"挂号号"_s, UEdtGHH}));

    // BtnRefreshClick uses this pointer directly, so a window that changes it must set another
    // living widget.
    FocusOnRefresh = UEdtGHH;
    // The filters on the grids keep LastGrid up to date; the one on the registration box watches
    // for card swipes.
    DBGridEh2->installEventFilter(this);
    DBGridEh1->installEventFilter(this);
    UEdtGHH->installEventFilter(this);

    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { TBtnReadCardClick(); }));
    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { FilterClick(); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { RestoreFilterClick(); }));
    // Shows the lines of the new row and copies its registration number into the box. An empty
    // list leaves the box alone, so the number just searched for stays there for correction.
    connect(QueryCF00, &Query::CurrentChanged, this, Guarded([this] {
        OpenLines();
        if (!ListEmpty())
            UEdtGHH->setText(Current(u"GHH000"_s));
    }));
}

// The order on the toolbar comes from this list and not from the order in which the buttons were
// made. The navigator goes last, and the stretch keeps everything to the left.
void TPrescriptionMaintenanceForm::PlaceToolButtons(const QList<QToolButton*>& buttons)
{
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : buttons)
        tools->addWidget(b);
    tools->addWidget(DBNavigator1);
    tools->addStretch();
}

QDate TPrescriptionMaintenanceForm::StartDateValue() const
{
    return StartDate->date();
}

// The property tells FormShow that the period came from a caller, so it must be set before the
// window is shown.
void TPrescriptionMaintenanceForm::SetStartDate(const QDate& date)
{
    StartDate->setDate(date);
    setProperty("StartDateGiven", true);
}

QString TPrescriptionMaintenanceForm::RegistrationNoText() const
{
    return UEdtGHH->text();
}

// Only fills the box. The number takes effect at the next refresh, and then only if PatientFilter
// is "*".
void TPrescriptionMaintenanceForm::SetRegistrationNo(const QString& number)
{
    UEdtGHH->setText(number);
}

void TPrescriptionMaintenanceForm::FormShow()
{
    // A caller that chose the period (a pricing window) keeps it.
    if (!property("StartDateGiven").toBool()) {
        StartDate->setDate(QDate::currentDate());
        EndDate->setDate(QDate::currentDate());
        // Reset only together with the dates: a caller that hands over a period may have set the
        // patient as well.
        PatientFilter = u"*"_s;
    }
    UEdtGHH->setFocus();
    // Shows one quantity column, either the full quantity or the one less the deposit. Both
    // columns must have been added by now, and BuildPrescriptionLineColumns adds SJSL00 only when
    // depositColumns is true.
    const bool deposits = GetSysParam(u"YS_ZSDSYSFJY"_s, u"N"_s) == u"Y"_s;
    DBGridEh1->ColumnByField(u"SJSL00"_s)->SetVisible(deposits);
    DBGridEh1->ColumnByField(u"YPZSL0"_s)->SetVisible(!deposits);
}

bool TPrescriptionMaintenanceForm::eventFilter(QObject* watched, QEvent* event)
{
    // Every character typed into the registration box: the swipe detector times the first one.
    if (watched == UEdtGHH && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter is left out because FormKeyDown passes it to UEdtGHHKeyDown. Keys without a text,
        // such as the arrows, are no part of a swipe.
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter && !k->text().isEmpty()) {
            QChar typed = k->text().at(0);
            RunGuarded([&] { ReadSwipedCard(u"2"_s, u"2"_s, UEdtGHH, typed); });
        }
    }
    // Focus going to a toolbar button leaves LastGrid as it is, so the filter commands still act
    // on the grid used last.
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBGridEh2)
            LastGrid = 1;
        else if (watched == DBGridEh1)
            LastGrid = 2;
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

void TPrescriptionMaintenanceForm::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    // With Alt held the key ends here, so Alt+F2 neither reads a card nor reaches the branches
    // below.
    if (shift & Qt::AltModifier) {
        FocusOnAltDigit(key, shift, {StartDate, EndDate, DBGridEh2, DBGridEh1});
        return;
    }
    if (key == Qt::Key_F2) {
        // A key set to 0 counts as used up for whoever handles it next.
        key = 0;
        RunGuarded([this] { TBtnReadCardClick(); });
    } else if (key == Qt::Key_F3) {
        key = 0;
        // Only what the dispense button itself allows.
        if (TBtnAdd->isVisibleTo(this) && TBtnAdd->isEnabled())
            RunGuarded([this] { TBtnAddClick(); });
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == UEdtGHH) {
        RunGuarded([this] { UEdtGHHKeyDown(Qt::Key_Return); });
        key = 0;
    }
}

void TPrescriptionMaintenanceForm::BtnRefreshClick()
{
    FocusOnRefresh->setFocus();
    QString start, end;
    PeriodTexts(start, end);
    // Taken before the list is closed, because ListEmpty is true for any closed list. The card
    // check further down runs only when nothing was listed before this refresh.
    const bool wasEmpty = ListEmpty();
    ClearGridEhFilter(DBGridEh2);
    // Also has to be read before Close, since Current gives an empty text on a closed list and the
    // position would be lost.
    const QString keep = Current(u"CFLSH0"_s);

    QueryCF00->Close();
    // Return prescriptions (negative totals) are left out: they are neither voided nor dispensed here.
    QueryCF00->SetSQL(
        u"select C.CFLSH0, C.GHH000, C.BRXM00, C.XB0000, C.CSRQ00,"
        u" case when C.CSRQ00 is null then null else SF_BQ_CSRQTONL(C.CSRQ00) end NL0000,"
        u" C.YSXM00, C.GHKS00, M.BMMC00 GHKSMC, C.ZYTS00, C.ZYDJS0, C.SRRQ00, C.JZRQ00, C.CFZJE0, C.CFZT00,"
        u" C.YPDLBH, C.DJH000, C.CFXZ00, C.CZY000, G.ZWXM00 LRY000, C.BCCFH0, C.CFSRBZ, C.BRID00, C.YFBMBH,"
        u" C.GHID00, B.FBBH00, C.BZMC00, C.BRDZ00"
        u" from YF_MZCF00 C left join BM_BMBM00 M on C.GHKS00 = M.BMBH00"
        u" left join BM_YGBM00 G on C.CZY000 = G.YGBH00 left join SF_BRXXB0 B on C.GHID00 = B.GHID00"
        u" where C.YFBMBH = :YFBMBH and C.SRRQ00 between :KSRQ00 and :JSRQ00 and C.CFZT00 in ('5','0','4')"
        u" and coalesce(C.CFZJE0, 0) >= 0"_sql
        + KindCondition);
    // Decided once, so that the condition added to the SQL and the parameter filled below belong
    // together. The kind condition, this condition and the order are appended in turn, so
    // KindCondition has to start with " and".
    const bool byPatient = PatientFilter != u"*"_s;
    QueryCF00->AddSQL(byPatient ? u" and C.BRID00 = :BRID00"_sql : u" and C.GHH000 = :GHH000"_sql);
    QueryCF00->AddSQL(u" order by C.CFLSH0"_sql);
    QueryCF00->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryCF00->ParamByName(u"KSRQ00"_s).SetAsString(start);
    QueryCF00->ParamByName(u"JSRQ00"_s).SetAsString(end);
    if (byPatient)
        QueryCF00->ParamByName(u"BRID00"_s).SetAsString(PatientFilter);
    else
        QueryCF00->ParamByName(u"GHH000"_s).SetAsString(UEdtGHH->text().trimmed());
    QueryCF00->Open();

    // A card holder's prescriptions are found by the card, unless the number typed is a registration.
    if (wasEmpty && !byPatient && !QueryCF00->IsEmpty()) {
        // The first row stands for the whole list here. The ReadMode test matters when a swiped
        // case number matched no patient: PatientFilter is then "*", byPatient is false, and the
        // card holder would be told to use the card just swiped.
        const QString patient = QueryCF00->FieldByName(u"BRID00"_s).AsString();
        const QString feeClass = QueryCF00->FieldByName(u"FBBH00"_s).AsString();
        if (HasActiveCardAccount(patient) && feeClass != GetSysParam(u"XT_BRBYKFB"_s, u"1"_s)
            && !ExistsRegistration(UEdtGHH->text().trimmed()) && ReadMode != 3) {
            // Closes what was just found so that neither grid shows it. PatientFilter is already
            // "*" on this path, so leaving before the reset below changes nothing.
            QueryCF00->Close();
            QueryCFMX->Close();
            ShowWarning(u"该病人是持卡病人,只能读卡操作!"_s);
            return;
        }
    }

    OpenLines();
    ClearGridEhFilter(DBGridEh1);
    DbGridEhFilter1->ClearFilter();
    // Runs after the new list is open. If this moves the list, the CurrentChanged handler brings
    // the lines of the kept prescription.
    ReturnToPrescription(keep);
    // A patient filter lasts for one refresh. The next one goes by the number in the box, which
    // the CurrentChanged handler has set to the current row's registration, unless a card is read
    // again.
    PatientFilter = u"*"_s;
}

void TPrescriptionMaintenanceForm::TBtnReadCardClick()
{
    QString patientId;
    const bool read = ReadCardPatientId(patientId);
    // Set even when the read fails, so the patient of an earlier card does not stay in the filter.
    // ReadMode changes only after a successful read.
    PatientFilter = patientId.isEmpty() ? u"*"_s : patientId;
    if (!read)
        return;
    // From now on CardStillRead asks for the card again before a write.
    ReadMode = 1;
    BtnRefreshClick();
}

void TPrescriptionMaintenanceForm::UEdtGHHKeyDown(int key)
{
    // A magnetic card swiped into the box leaves the patient's case number there. The reader empties the
    // box before it knows, so a number typed by hand is put back.
    const QString typedText = UEdtGHH->text();
    // The carriage return stands for the end of a swipe; other keys pass a null character.
    QChar typed = key == Qt::Key_Return || key == Qt::Key_Enter ? QChar(u'\r') : QChar();
    if (ReadSwipedCard(u"2"_s, u"2"_s, UEdtGHH, typed)) {
        // The box now holds a case number, while the list filters by patient id, so it is looked
        // up first. If no patient has that number, the filter falls back to "*".
        const QString patient = QueryFirstValueByParam(
            u"select BRID00 from BM_BRXXB0 where BRBLH0 = :BRBLH0"_sql, u"BRBLH0"_s, UEdtGHH->text().trimmed());
        PatientFilter = patient.isEmpty() ? u"*"_s : patient;
        // A case number left here would be taken for a registration number by the next refresh.
        UEdtGHH->clear();
        ReadMode = 3;
        BtnRefreshClick();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (UEdtGHH->text().isEmpty())
            UEdtGHH->setText(typedText);
        // Ends card mode, so the writes that follow do not ask for the card.
        ReadMode = 0;
        BtnRefreshClick();
    }
}

// Outside card mode it succeeds at once and leaves patientId untouched, so a caller must check
// ReadMode before using the id.
bool TPrescriptionMaintenanceForm::CardStillRead(QString& patientId)
{
    if (ReadMode != 1)
        return true;
    return ReadCardPatientId(patientId);
}

bool TPrescriptionMaintenanceForm::CardCheckBeforeWrite()
{
    QString patient;
    if (!CardStillRead(patient))
        return false;
    // In the other modes patient is still empty and must not replace the filter. The filter has to
    // be set again because the last refresh put it back to "*".
    if (ReadMode == 1)
        PatientFilter = patient;
    return true;
}

bool TPrescriptionMaintenanceForm::ChargedRowToDispense()
{
    // The card check comes first, so in card mode the card is read even when the list turns out to
    // be empty.
    if (!CardCheckBeforeWrite() || ListEmpty())
        return false;
    // The list query admits the states '5', '0' and '4', so of the listed prescriptions those with
    // '5' get through.
    const QString state = Current(u"CFZT00"_s).trimmed();
    if (state == u"0"_s || state == u"4"_s) {
        ShowWarning(u"该处方未记账,不能在此发药!"_s);
        return false;
    }
    return true;
}

bool TPrescriptionMaintenanceForm::UnchargedRowToEdit()
{
    if (ListEmpty())
        return false;
    if (Current(u"CFZT00"_s).trimmed() == u"1"_s) {
        ShowWarning(u"该处方已记账，不能再修改!"_s);
        return false;
    }
    return true;
}

TBaseDLLForm* TPrescriptionMaintenanceForm::OpenCurrentInPricingWindow(const QString& className)
{
    TBaseDLLForm* pricing = CreateFormByClassName(className);
    if (!pricing)
        return nullptr;
    pricing->show();
    pricing->raise();
    pricing->activateWindow();
    // A window without this box stays open, but the caller still gets nullptr.
    auto* number = pricing->findChild<QLineEdit*>(u"UEdtCFH"_s);
    if (!number)
        return nullptr;
    number->setText(Current(u"CFLSH0"_s).trimmed());
    // The focus has to be on the box before Enter is passed on: a key handler like FormKeyDown
    // here looks at focusWidget to decide what Enter means.
    number->setFocus();
    int key = Qt::Key_Return;
    pricing->FormKeyDown(key, Qt::NoModifier);
    return pricing;
}

void TPrescriptionMaintenanceForm::VoidCurrent()
{
    const QString number = Current(u"CFLSH0"_s);
    const TGuardedWrite outcome = RunGuardedWrite([&] { return VoidUnchargedPrescription(number, true); });
    // The voided prescription has state '3', which the list query leaves out, so after the refresh
    // the list stands on its first row.
    if (ShowGuardedWrite(outcome, u"处方已成功作废."_s))
        BtnRefreshClick();
}

void TPrescriptionMaintenanceForm::ReprintCurrent(const QString& narcotic)
{
    // Goes by the open lines and not by the list, so a prescription without dispensable lines
    // prints nothing.
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    const QString number = Current(u"CFLSH0"_s);
    if (Setting_YF_MZCFSFTD == u"Y"_s)
        PrintOutpatientPrescriptionOnForm(number, narcotic, u"1"_s, u"1"_s);
    else
        PrintOutpatientPrescriptionText(number, narcotic, u"1"_s, u"1"_s);
}

void TPrescriptionMaintenanceForm::FilterClick()
{
    ShowGridEhFilterDialog(this, LastGrid == 2 ? DBGridEh1 : DBGridEh2);
}

void TPrescriptionMaintenanceForm::RestoreFilterClick()
{
    ClearGridEhFilter(LastGrid == 2 ? DBGridEh1 : DBGridEh2);
}

// The list is static, so the returned reference stays valid. Its order is the order in the cell
// editor, where "0" is the entry a new editor starts on.
const QList<QPair<QString, QString>>& LineFlagNames()
{
    static const QList<QPair<QString, QString>> names {
        {u"0"_s, u"正常"_s}, {u"1"_s, u"错误"_s}, {u"2"_s, u"缺药"_s}, {u"3"_s, u"缺钱"_s}, {u"4"_s, u"其他"_s}};
    return names;
}

const QList<QPair<QString, QString>>& PrescriptionStateNames()
{
    static const QList<QPair<QString, QString>> names {
        {u"0"_s, u"未记账"_s}, {u"1"_s, u"已记账"_s}, {u"4"_s, u"未审核"_s}};
    return names;
}

const QList<QPair<QString, QString>>& InsuranceClassNames()
{
    static const QList<QPair<QString, QString>> names {
        {u"4"_s, u"甲类"_s}, {u"5"_s, u"乙类"_s}, {u"6"_s, u"民族"_s}, {u"7"_s, u"非医保"_s}};
    return names;
}

namespace {

// Only the comparison is trimmed: "1 " gives the text for "1", while a code without a name, such
// as "5" among the states, comes back just as it was stored.
QString NameOfCode(const QList<QPair<QString, QString>>& names, const QString& code)
{
    for (const auto& [c, text] : names)
        if (c == code.trimmed())
            return text;
    return code;
}

// Holds bare pointers, so the texts have to outlive the call; the string literals used below do.
struct ColumnDef
{
    const char16_t* field;
    const char16_t* caption;
    int width;
};

// The columns, each named after the grid and its field; when readOnly, all but the one over editable are.
void AddColumnDefs(TDBGridEh* grid, const QList<ColumnDef>& columns, bool readOnly, const QString& editable = {})
{
    for (const ColumnDef& c : columns) {
        const QString field = QString::fromUtf16(c.field);
        // In a grid called DBGridEh1 the column for THBZ00 gets the name DBGridEh1THBZ00.
        TGridColumn* column
            = grid->AddColumn(grid->objectName() + field, field, QString::fromUtf16(c.caption), c.width);
        column->ReadOnly = readOnly && field != editable;
    }
}

// The field's amounts with two decimals, summed in the footer.
void SumInFooter(TDBGridEh* grid, const QString& field)
{
    TGridColumn* amount = grid->ColumnByField(field);
    amount->DisplayFormat = u"0.00"_s;
    amount->FooterKind = TFooterKind::Sum;
    amount->FooterFormat = u"0.00"_s;
}

// States by name ('5' as its code); dates as dates.
void ShowListCodesAndDates(TDBGridEh* grid, Query* list)
{
    // An empty result leaves the cell to the grid. The handler keeps both pointers, so the query
    // has to live as long as the grid paints. It reads by record number, because moving the
    // query's current row while painting would set off the CurrentChanged handler.
    grid->OnGetContentStyle = [grid, list](int record, int column, int role) -> QVariant {
        if (role != Qt::DisplayRole)
            return {};
        const QString field = grid->Column(column)->FieldName();
        if (field != u"CFZT00"_s && field != u"SRRQ00"_s && field != u"JZRQ00"_s)
            return {};
        const int index = list->FieldIndex(field);
        const QString text = index < 0 ? QString() : list->AsStringAt(record, index);
        if (field == u"CFZT00"_s)
            return NameOfCode(PrescriptionStateNames(), text);
        // A prescription without a date, such as a charge date not set yet, shows an empty cell.
        return text.isEmpty() ? QVariant() : QVariant(FormatDateText(text, u"0"_s));
    };
}

// Line flags and insurance classes by name; lines of insured drugs in green.
void ShowLineCodesAndInsured(TDBGridEh* grid, Query* lines)
{
    grid->OnGetContentStyle = [grid, lines](int record, int column, int role) -> QVariant {
        if (role != Qt::DisplayRole)
            return {};
        const QString field = grid->Column(column)->FieldName();
        if (field != u"THBZ00"_s && field != u"YBLB00"_s)
            return {};
        const int index = lines->FieldIndex(field);
        const QString code = index < 0 ? QString() : lines->AsStringAt(record, index);
        // The field decides which list applies: "4" is 其他 as a line flag but 甲类 as an insurance
        // class.
        return NameOfCode(field == u"THBZ00"_s ? LineFlagNames() : InsuranceClassNames(), code);
    };
    // Comes after the handler is set, since that assignment replaces whatever the hook held
    // before.
    MarkInsuredLines(grid);
}

} // namespace

void BuildPrescriptionListColumns(TDBGridEh* grid, Query* list)
{
    const QList<ColumnDef> columns
        = {{u"CFLSH0", u"处方号", 100}, {u"GHH000", u"挂号号", 110}, {u"BRXM00", u"姓名", 70}, {u"XB0000", u"性别", 40},
            {u"NL0000", u"年龄", 50}, {u"YSXM00", u"医生", 70}, {u"GHKSMC", u"科室", 80}, {u"SRRQ00", u"开方日期", 80},
            {u"JZRQ00", u"记账日期", 80}, {u"CFZT00", u"状态", 60}, {u"DJH000", u"单据号", 100},
            {u"ZYTS00", u"贴数", 40}, {u"ZYDJS0", u"代煎数", 50}, {u"CFZJE0", u"金额", 70}, {u"LRY000", u"录入员", 70}};
    AddColumnDefs(grid, columns, false);
    // The footer counts the prescriptions under the registration number and sums their amounts
    // under the money column.
    grid->ColumnByField(u"GHH000"_s)->FooterKind = TFooterKind::Count;
    SumInFooter(grid, u"CFZJE0"_s);
    grid->SetFooterVisible(true);
    grid->SetTitleSort(TTitleSort::Markers);
    grid->SetDataSet(list);
    ShowListCodesAndDates(grid, list);
}

void BuildPrescriptionLineColumns(TDBGridEh* grid, Query* lines, bool depositColumns)
{
    QList<ColumnDef> columns {{u"THBZ00", u"标志", 50}, {u"YPMC00", u"药品名称", 160}, {u"YPGG00", u"规格", 90},
        {u"CSL000", u"剂量", 50}, {u"JLDW00", u"单位", 40}, {u"PCMC00", u"频次", 50}, {u"YYFF00", u"用法", 90},
        {u"YPZSL0", u"数量", 50}};
    // Added at this point so that both columns stand between the quantity and its unit; the order
    // of adding is the order on screen.
    if (depositColumns)
        columns << ColumnDef {u"SJSL00", u"实际数量", 60} << ColumnDef {u"JYSL00", u"寄药数", 50};
    columns << ColumnDef {u"CFDW00", u"单位", 40} << ColumnDef {u"LSDJ00", u"单价", 60}
            << ColumnDef {u"C_YPJE", u"金额", 70} << ColumnDef {u"ZB0000", u"组别", 40}
            << ColumnDef {u"YBLB00", u"医保类别", 60} << ColumnDef {u"ZFBL00", u"自付比率", 50};
    AddColumnDefs(grid, columns, true, u"THBZ00"_s);
    // Starts hidden beside the full quantity until FormShow chooses which of the two to show.
    if (depositColumns)
        grid->ColumnByField(u"SJSL00"_s)->SetVisible(false);
    grid->ColumnByField(u"LSDJ00"_s)->DisplayFormat = u"0.0000"_s;
    SumInFooter(grid, u"C_YPJE"_s);
    // The flag is the one column that can be edited. Code is the editor's USER property, the value
    // Qt delegates exchange with an editor, so the cell gets "2" and not 缺药.
    grid->ColumnByField(u"THBZ00"_s)->EditorFactory
        = [](QWidget* parent) -> QWidget* { return new TCodeListEditor(parent, LineFlagNames()); };
    grid->SetFooterVisible(true);
    grid->SetDataSet(lines);
    grid->SetStripes(true);
    ShowLineCodesAndInsured(grid, lines);
}

void BuildNarcoticListColumns(TDBGridEh* grid, Query* list)
{
    const QList<ColumnDef> columns
        = {{u"CFLSH0", u"处方号", 100}, {u"GHH000", u"挂号号", 110}, {u"BRXM00", u"姓名", 70}, {u"XB0000", u"性别", 40},
            {u"NL0000", u"年龄", 50}, {u"YSXM00", u"医生", 70}, {u"GHKSMC", u"科室", 80}, {u"SRRQ00", u"开方日期", 80},
            {u"JZRQ00", u"记账日期", 80}, {u"DJH000", u"记账单据号", 100}, {u"ZYTS00", u"贴数", 40},
            {u"CFZJE0", u"金额", 70}, {u"LRY000", u"录入员", 70}, {u"BZMC00", u"病症", 100}, {u"BRDZ00", u"地址", 150}};
    AddColumnDefs(grid, columns, false);
    TGridColumn* number = grid->ColumnByField(u"CFLSH0"_s);
    number->FooterKind = TFooterKind::Text;
    number->FooterText = u"合  计"_s;
    grid->ColumnByField(u"GHH000"_s)->FooterKind = TFooterKind::Count;
    SumInFooter(grid, u"CFZJE0"_s);
    grid->SetFooterVisible(true);
    grid->SetTitleSort(TTitleSort::Markers);
    grid->SetDataSet(list);
    grid->SetStripes(true);
    // This list has no state column, so here the handler only formats the two dates.
    ShowListCodesAndDates(grid, list);
}

void BuildNarcoticLineColumns(TDBGridEh* grid, Query* lines)
{
    const QList<ColumnDef> columns = {{u"YPMC00", u"药品名称", 160}, {u"YPGG00", u"规格", 90}, {u"DJL000", u"剂量", 60},
        {u"PCMC00", u"频次", 50}, {u"YYTS00", u"天数", 50}, {u"YYFF00", u"用法", 90}, {u"YPZSL0", u"数量", 50},
        {u"SJSL00", u"实际数量", 60}, {u"CFDW00", u"单位", 40}, {u"LSDJ00", u"单价", 60}, {u"C_YPJE", u"金额", 70},
        {u"YPSCCJ", u"生产厂家", 120}, {u"YPSCPH", u"批号", 80}, {u"KPHSS0", u"空瓶回收数", 70},
        {u"HSKPPH", u"回收空瓶批号", 90}, {u"YBLB00", u"医保类别", 60}, {u"ZFBL00", u"自付比率", 50}};
    // No field is named as editable, so the whole grid is read-only and needs no cell editor.
    AddColumnDefs(grid, columns, true);
    // FormShow looks this column up to switch between the quantities, so it has to be there even
    // while hidden.
    grid->ColumnByField(u"SJSL00"_s)->SetVisible(false);
    TGridColumn* name = grid->ColumnByField(u"YPMC00"_s);
    name->FooterKind = TFooterKind::Text;
    name->FooterText = u"合  计"_s;
    grid->ColumnByField(u"YPGG00"_s)->FooterKind = TFooterKind::Count;
    grid->ColumnByField(u"LSDJ00"_s)->DisplayFormat = u"0.0000"_s;
    SumInFooter(grid, u"C_YPJE"_s);
    grid->SetFooterVisible(true);
    grid->SetDataSet(lines);
    grid->SetStripes(true);
    ShowLineCodesAndInsured(grid, lines);
}

void OpenMaintenanceLines(Query* lines, const QString& number)
{
    // C_YPJE is selected as an empty number only to give the result a column that FillLineAmounts
    // can fill. A missing deposit counts as 0: a quantity of 10 with 4 deposited gives SJSL00 6,
    // with none recorded 10. trim_scale drops trailing zeros, so a dose of 0.50 with the unit mg
    // reads 0.5mg. Sorting by group and then by line id keeps the lines of a group together.
    ReopenQueryByParam(lines,
        u"select M.CFID00, M.THBZ00, M.YPNM00, M.YPMC00, M.YPGG00, M.LSDJ00, M.YPZSL0, M.CFDW00, M.CSL000, M.JLDW00,"
        u" M.PCMC00, trim(concat(trim(M.YFSMMC), trim(M.YPYFMC), trim(M.ZJYFMC), trim(M.XMYFMC))) YYFF00,"
        u" M.YYSJ00, M.ZQCD00, M.YYSJDW, M.ZB0000, M.YBLB00, M.ZFBL00, M.JYSL00,"
        u" M.YPZSL0 - coalesce(M.JYSL00, 0) SJSL00, cast(null as numeric) C_YPJE,"
        u" concat(trim_scale(M.CSL000), M.JLDW00) DJL000, concat(trim_scale(M.YYSJ00), M.YYSJDW) YYTS00,"
        u" M.YPSCCJ, M.YPSCPH, M.KPHSS0, M.HSKPPH"
        u" from YF_MZCFMX M where M.CFLSH0 = :CFLSH0 and M.SFZBY0 = 'N' order by M.ZB0000, M.CFID00"_sql,
        u"CFLSH0"_s, number);
    if (lines->Active())
        FillLineAmounts(lines);
}

void ReportFailedWrite(const QString& detail)
{
    ShowErrorDetail(u"错误\r\n操作失败,可能该处方已被处理了."_s, detail);
}

// NothingChanged returns true without a message, so the caller's refresh is what shows the new
// state. Failed brings up nothing here either.
bool ShowGuardedWrite(TGuardedWrite outcome, const QString& doneMessage)
{
    if (outcome == TGuardedWrite::Done)
        ShowMsg(doneMessage);
    return outcome != TGuardedWrite::Failed;
}

bool MayVoidOrDeleteCharged(bool charged, const QString& verb)
{
    if (!charged)
        return true;
    ShowError(u"该处方已记账,不能"_s + verb + u"."_s);
    return false;
}

// A total of 0 or less passes whatever the source. With a total of 25.00 the source decides: "1 "
// is trimmed and passes, "3" is refused.
bool MayVoidOrDeleteEntered(double total, const QString& entrySource, const QString& verb)
{
    const QString source = entrySource.trimmed();
    if (total <= 0 || source == u"1"_s || source == u"2"_s)
        return true;
    ShowError(u"该处方应由医生处理,不能在此"_s + verb + u"."_s);
    return false;
}
