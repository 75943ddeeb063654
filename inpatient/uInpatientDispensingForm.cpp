/*
 * Finds an inpatient's waiting prescriptions by card, inpatient number, bed or ward query and
 * shows them with the patient's account. These ways meet in LoadList, which rebuilds QueryZYCF
 * from the filter and opens the current row's lines in QueryCFMX. A later move in the list then
 * works on two tracks: CurrentChanged reloads the lines, while the event filter calls RowMoved to
 * refresh the header from QueryBRZHXX. An empty list or missing account goes through ClearPatient,
 * which closes both list queries, so ListEmpty is tested before a row is read. FoundByCard records
 * the way in for CardStillMatches.
 */
#include "uInpatientDispensingForm.h"

#include "DataGrid.h"
#include "Database.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UserMaskEdit.h"
#include "uCardPatient.h"
#include "uDLLDM.h"
#include "uFieldCaptions.h"
#include "uFormGridHelpers.h"
#include "uGridFilterMenu.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uOutpatientLists.h"
#include "uPricingShared.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

// BuildListAndLines creates QueryZYCF and both grids, so the cached updates, the event filters and
// the CurrentChanged connection have to come after it.
TInpatientDispensingForm::TInpatientDispensingForm(QWidget* parent, bool narcotic)
    : TInpatientListForm(parent)
    , Narcotic(narcotic)
{
    resize(1100, 640);
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    TBtnReadCard = MakeTextButton(ToolBar1, u"TBtnReadCard"_s, u"读卡(F2)"_s);
    BtnRefresh = MakeToolButton(ToolBar1, u"BtnRefresh"_s, TToolButtonKind::Query);
    btnFilter = MakeToolButton(ToolBar1, u"btnFilter"_s, TToolButtonKind::Filter);
    Z1 = AddGridFilterMenu(btnFilter, u"Z1"_s);
    TBtnAdd = MakeTextButton(ToolBar1, u"TBtnAdd"_s, u"发药(F3)"_s);
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);

    Panel1 = Named<QWidget>(u"Panel1"_s, pnlBaseFormContainer);
    HeaderLayout = new QGridLayout(Panel1);
    HeaderLayout->setContentsMargins(2, 2, 2, 2);
    UEdtZYH = new TUserMaskEdit(Panel1, u"UEdtZYH"_s);
    EdtCH = Named<QLineEdit>(u"EdtCH"_s, Panel1);
    CmbBQ = new TExpandComboBox(Panel1, u"CmbBQ"_s);
    EdtXM = ReadOnlyEdit(Panel1, u"EdtXM"_s);
    EdtXB = ReadOnlyEdit(Panel1, u"EdtXB"_s);
    EdtNL = ReadOnlyEdit(Panel1, u"EdtNL"_s);
    EdtFB = ReadOnlyEdit(Panel1, u"EdtFB"_s);
    EdtYE = ReadOnlyEdit(Panel1, u"EdtYE"_s);
    DTP1 = NewDateEdit(Panel1, u"DTP1"_s, u"yyyy-MM-dd"_s);
    DTP2 = NewDateEdit(Panel1, u"DTP2"_s, u"yyyy-MM-dd"_s);
    LabCOUNTCaption = new QLabel(u"选中处方数:"_s, Panel1);
    LabCOUNT = Named<QLabel>(u"LabCOUNT"_s, u"0"_s, Panel1);
    // Seven caption and field pairs fill columns 0 to 13, so fields sit in odd columns: UEdtZYH in
    // 1, EdtCH in 3, EdtXM in 5. Row 1 reuses them, which puts DTP2 under EdtCH and CmbBQ under
    // EdtXM.
    const QList<std::pair<QString, QWidget*>> first {{u"住院号(&1)"_s, UEdtZYH}, {u"床号(&2)"_s, EdtCH},
        {u"姓名"_s, EdtXM}, {u"性别"_s, EdtXB}, {u"年龄"_s, EdtNL}, {u"费别"_s, EdtFB}, {u"预交金余额"_s, EdtYE}};
    int column = 0;
    for (const auto& [caption, w] : first) {
        // A caption stands right beside its field, however wide the header's column is.
        HeaderLayout->addWidget(CaptionOf(w, caption), 0, column++, Qt::AlignRight | Qt::AlignVCenter);
        HeaderLayout->addWidget(w, 0, column++);
    }
    HeaderLayout->addWidget(CaptionOf(DTP1, u"开方日期"_s), 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    HeaderLayout->addWidget(DTP1, 1, 1);
    HeaderLayout->addWidget(DTP2, 1, 3);
    HeaderLayout->addWidget(CaptionOf(CmbBQ, u"病区"_s), 1, 4, Qt::AlignRight | Qt::AlignVCenter);
    HeaderLayout->addWidget(CmbBQ, 1, 5);
    HeaderLayout->addWidget(LabCOUNTCaption, 1, 6);
    HeaderLayout->addWidget(LabCOUNT, 1, 7);

    QSplitter* grids = BuildListAndLines(pnlBaseFormContainer);
    QueryZYCF->SetCachedUpdates(true); // the marks live in the list only
    QueryBRZHXX = new Query({}, nullptr, this);
    QueryBRZHXX->setObjectName(u"QueryBRZHXX"_s);

    DBGridEh2->SetStripes(true);
    DBGridEh1->SetStripes(true);
    DBGridEh2->SetFooterVisible(true);
    DBGridEh1->SetFooterVisible(true);
    // The filter button and Z1 act on LastGrid, so it needs a value before either grid has had the
    // focus.
    LastGrid = DBGridEh2;

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(grids, 1);

    for (QWidget* w : QList<QWidget*> {UEdtZYH, EdtCH, DBGridEh1, DBGridEh2})
        w->installEventFilter(this);
    // Wheel and mouse events arrive at the viewport, key and focus events at the grid itself, so
    // the list is watched on both.
    DBGridEh2->viewport()->installEventFilter(this);

    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { TBtnReadCardClick(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, LastGrid); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(LastGrid); }));
    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(QueryZYCF, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
}

void TInpatientDispensingForm::FormShow()
{
    // Values 0, 2 and 3 let the number and the bed be typed, and 2 also hides the card button. Any
    // other value, such as the default 1, leaves both fields read-only.
    const QString typing = GetSysParam(u"XT_ZYXTSFSYZLK"_s, u"1"_s);
    const bool typed = typing == u"0"_s || typing == u"3"_s || typing == u"2"_s;
    for (QLineEdit* e : {static_cast<QLineEdit*>(UEdtZYH), EdtCH}) {
        e->setReadOnly(!typed);
        // Drawn as a button face where nothing may be typed, so typed digits are not seen to vanish.
        if (!typed) {
            QPalette palette = e->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Button));
            e->setPalette(palette);
        }
    }
    if (typing == u"2"_s)
        TBtnReadCard->hide();
    BedFirst = GetSysParam(u"XT_ZYXTGBDW"_s, u"0"_s) == u"1"_s;
    ByWard = GetSysParam(u"YF_ZYSFABQFY"_s, u"N"_s) == u"Y"_s;
    BtnRefresh->setVisible(ByWard);
    DTP1->setDate(QDate::currentDate());
    DTP2->setDate(QDate::currentDate());
    for (QWidget* w : QList<QWidget*> {DTP1, DTP2, CmbBQ, LabCOUNTCaption, LabCOUNT})
        ShowWithCaption(w, ByWard);
    auto wards
        = OpenNewQuery(u"SELECT BMBH00,BMMC00 FROM BM_BMBM00 WHERE BMXZ00='9' AND FLAG00='1' ORDER BY BH0000"_sql);
    CmbBQ->clear();
    QStringList values;
    for (; !wards->Eof(); wards->Next()) {
        CmbBQ->addItem(wards->FieldByName(u"BMMC00"_s).AsString());
        values << wards->FieldByName(u"BMBH00"_s).AsString();
    }
    // Names and codes were collected in the same loop, so item 0 and values[0] are the same ward;
    // CurrentValue relies on that pairing.
    CmbBQ->SetValues(values);
    CmbBQ->SetItemIndex(values.isEmpty() ? -1 : 0);
    if (typed)
        UEdtZYH->setFocus();
    // Comes after the focus on UEdtZYH and so wins when both conditions hold.
    if (BedFirst)
        EdtCH->setFocus();
}

// Turns Enter in the two search fields into a search, and arrow keys or the wheel over the list
// into moves of one record. Returning true ends the event here; otherwise the grid would handle
// the same key or wheel turn as well. The mouse release is passed on, so the grid still gets its
// click.
bool TInpatientDispensingForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == DBGridEh1 || watched == DBGridEh2))
        LastGrid = static_cast<TDBGridEh*>(watched);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == UEdtZYH) {
            RunGuarded([this] { UEdtZYHEnter(); });
            return true;
        }
        if (enter && watched == EdtCH) {
            RunGuarded([this] { EdtCHEnter(); });
            return true;
        }
        if (watched == DBGridEh2 && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            if (!ListEmpty())
                QueryZYCF->MoveBy(key == Qt::Key_Up ? -1 : 1);
            RunGuarded([this] { RowMoved(); });
            return true;
        }
    }
    if (event->type() == QEvent::Wheel && watched == DBGridEh2->viewport() && DBGridEh2->hasFocus()) {
        if (!ListEmpty())
            QueryZYCF->MoveBy(static_cast<QWheelEvent*>(event)->angleDelta().y() < 0 ? 1 : -1);
        RunGuarded([this] { RowMoved(); });
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == DBGridEh2->viewport())
        RunGuarded([this] { RowMoved(); });
    return TInpatientListForm::eventFilter(watched, event);
}

// The base class sees the key first. A key set to 0 is used up and no longer matches here or in
// ListKeys. F2 follows the button: where FormShow hid it, the key reads no card either.
void TInpatientDispensingForm::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TInpatientListForm::FormKeyDown(key, shift);
    if (shift == Qt::NoModifier && key == Qt::Key_F2 && TBtnReadCard->isVisible() && TBtnReadCard->isEnabled()) {
        key = 0;
        RunGuarded([this] { TBtnReadCardClick(); });
        return;
    }
    ListKeys(key, shift, UEdtZYH, EdtCH);
}

// Finding the patient

TInpatientListFilter TInpatientDispensingForm::BaseFilter() const
{
    TInpatientListFilter f;
    f.narcotic = Narcotic;
    f.byWard = ByWard;
    // Dates go out as eight digits, 5 March 2024 as 20240305. They and the ward are filled even
    // when ByWard is false and their controls are hidden; byWard tells the statement whether they
    // count.
    f.fromDate = DTP1->date().toString(u"yyyyMMdd"_s);
    f.toDate = DTP2->date().toString(u"yyyyMMdd"_s);
    f.wardNo = CmbBQ->CurrentValue();
    return f;
}

// Drops the grid filter first, so a condition set on the old rows cannot hide rows of the new
// result. The marks live only in the open list and go when it closes, hence the count back at 0.
bool TInpatientDispensingForm::LoadList(TInpatientListEntry entry, const QString& value)
{
    ClearGridEhFilter(DBGridEh2);
    TInpatientListFilter f = BaseFilter();
    f.entry = entry;
    f.value = value;
    const TInpatientListQuery list = InpatientDispensingList(f);
    QueryCFMX->Close();
    QueryZYCF->Close();
    QueryZYCF->SetSQL(list.sql);
    for (auto it = list.params.cbegin(); it != list.params.cend(); ++it)
        QueryZYCF->ParamByName(it.key()).SetValue(it.value());
    QueryZYCF->Open();
    LabCOUNT->setText(u"0"_s);
    // ClearPatient also empties the field the search was typed in, so callers that still need the
    // text keep a copy. The focus is set last, on the field for the next try.
    if (QueryZYCF->IsEmpty()) {
        const QString message = EmptyListMessage(entry, Narcotic);
        if (!message.isEmpty())
            ShowMsg(message);
        ClearPatient();
        FocusAfterEmpty(entry);
        return false;
    }
    ClearGridEhFilter(DBGridEh1);
    OpenLines();
    if (entry != TInpatientListEntry::WardQuery && entry != TInpatientListEntry::Dispensed)
        ListFound(entry);
    return true;
}

QWidget* TInpatientDispensingForm::QueryEmptyFocus() const
{
    return BedFirst ? static_cast<QWidget*>(EdtCH) : static_cast<QWidget*>(UEdtZYH);
}

void TInpatientDispensingForm::FocusAfterEmpty(TInpatientListEntry entry)
{
    if (entry == TInpatientListEntry::ByBed)
        EdtCH->setFocus();
    else if (entry == TInpatientListEntry::WardQuery || entry == TInpatientListEntry::Dispensed)
        QueryEmptyFocus()->setFocus();
    else
        UEdtZYH->setFocus();
}

// Empties the header, both search fields included, and closes the list and its lines. Afterwards
// ListEmpty is true and Current returns an empty string. QueryBRZHXX is left as it was.
void TInpatientDispensingForm::ClearPatient()
{
    for (QLineEdit* e : {static_cast<QLineEdit*>(UEdtZYH), EdtCH, EdtXM, EdtXB, EdtNL, EdtFB, EdtYE})
        e->clear();
    QueryZYCF->Close();
    QueryCFMX->Close();
    LabCOUNT->setText(u"0"_s);
}

bool TInpatientDispensingForm::OpenAccount(const QString& patientId, const QString& stayId)
{
    QueryBRZHXX->Close();
    Sql sql = u"SELECT XM0000,XB0000,CSRQ00,FBMC00,ZYE000,YKZYE0,YXQFJE,BRID00,ZYH000,CH0000,ZYID00"
              " FROM VW_YF_ZYBRZH WHERE BRID00=:BRID00"_sql;
    // Compared as text: an empty stay or "0" is left out, "15" is used. Without a stay the patient
    // may have several rows, and the descending order puts the highest ZYID00 first, which is the
    // row the header reads.
    const bool withStay = stayId.trimmed() > u"0"_s;
    if (withStay)
        sql += u" and ZYID00=:ZYID00"_sql;
    sql += u" order by ZYID00 desc"_sql;
    QueryBRZHXX->SetSQL(sql);
    QueryBRZHXX->ParamByName(u"BRID00"_s).SetAsString(patientId.trimmed());
    if (withStay)
        QueryBRZHXX->ParamByName(u"ZYID00"_s).SetAsString(stayId.trimmed());
    QueryBRZHXX->Open();
    return !QueryBRZHXX->IsEmpty();
}

// Reads the row OpenAccount left current, so call it only after that returned true. It overwrites
// UEdtZYH and EdtCH with the account's own number and bed, replacing what was typed. A balance of
// 12.5 shows as 12.50.
void TInpatientDispensingForm::FillHeaderFromAccount()
{
    Query& a = *QueryBRZHXX;
    EdtXM->setText(a.FieldByName(u"XM0000"_s).AsString().trimmed());
    const QString sex = a.FieldByName(u"XB0000"_s).AsString().trimmed();
    EdtXB->setText(sex == u"1"_s || sex == u"2"_s ? GetSexText(sex) : sex);
    EdtNL->setText(GetAgeText(a.FieldByName(u"CSRQ00"_s).AsString()));
    EdtFB->setText(a.FieldByName(u"FBMC00"_s).AsString());
    EdtCH->setText(a.FieldByName(u"CH0000"_s).AsString());
    UEdtZYH->setText(a.FieldByName(u"ZYH000"_s).AsString());
    EdtYE->setText(QString::asprintf("%1.2f", a.FieldByName(u"YKZYE0"_s).AsFloat()));
}

bool TInpatientDispensingForm::ShowPatientById(const QString& patientId)
{
    LabCOUNT->setText(u"0"_s);
    if (!OpenAccount(patientId)) {
        ShowMsg(u"该病人无可发药的处方！"_s);
        ClearPatient();
        UEdtZYH->setFocus();
        return false;
    }
    FillHeaderFromAccount();
    if (!LoadList(TInpatientListEntry::ByPatient, patientId)) {
        // In the ordinary window LoadList stays silent for an empty ByPatient list, so the message
        // is given here.
        if (!Narcotic)
            ShowMsg(u"该住院号无需要发药的处方！"_s);
        else
            ShowMsg(u"该病人无可发药的处方！"_s);
        ClearPatient();
        UEdtZYH->setFocus();
        return false;
    }
    return true;
}

void TInpatientDispensingForm::TBtnReadCardClick()
{
    QString patientId;
    if (ReadCardPatientId(patientId)) {
        PatientId = patientId;
        ShowPatientById(patientId);
        FoundByCard = true;
    }
    // Runs even when no card was read, so an override must cope with an unchanged PatientId.
    PatientChosen();
}

// The number is looked up in ZY_BRXXB0 whatever the list gave. A known patient with nothing
// waiting therefore still becomes PatientId and PatientChosen still runs, while an unknown number
// clears the window and stops. RowMoved then sets the header to the current row's stay, or does
// nothing on an empty list.
void TInpatientDispensingForm::UEdtZYHEnter()
{
    const QString typed = UEdtZYH->text();
    if (typed.isEmpty())
        return;
    LoadList(TInpatientListEntry::ByInpatientNo, typed);
    const QString patient
        = QueryFirstValue(u"SELECT BRID00 FROM ZY_BRXXB0 WHERE ZYH000=:ZYH000"_sql, {{u"ZYH000"_s, typed.trimmed()}});
    if (patient.isEmpty()) {
        ShowMsg(u"该住院号不存在！"_s);
        ClearPatient();
        UEdtZYH->setFocus();
        return;
    }
    PatientId = patient;
    FoundByCard = false;
    RowMoved();
    PatientChosen();
}

void TInpatientDispensingForm::EdtCHEnter()
{
    const QString bed = EdtCH->text().trimmed();
    if (bed.isEmpty())
        return;
    // The ward chosen in CmbBQ supplies the prefix, so it decides which bed the typed number
    // means.
    LoadList(TInpatientListEntry::ByBed, GetWardBedPrefix(CmbBQ->CurrentValue()) + bed);
    FoundByCard = false;
    RowMoved();
}

void TInpatientDispensingForm::BtnRefreshClick()
{
    LabCOUNT->setText(u"0"_s);
    LoadList(TInpatientListEntry::WardQuery);
    // The rows no longer come from a card, so CardStillMatches must not ask for one.
    FoundByCard = false;
}

// Opens the account for the row's own stay, so a patient with two stays is shown with the one this
// prescription belongs to. Without an account row the whole list is closed, not just the header.
void TInpatientDispensingForm::RowMoved()
{
    if (ListEmpty())
        return;
    if (!OpenAccount(Current(u"BRID00"_s), Current(u"ZYID00"_s))) {
        ShowMsg(u"该病人无可发药的处方！"_s);
        ClearPatient();
        UEdtZYH->setFocus();
        return;
    }
    FillHeaderFromAccount();
}

// The footers look up their columns by field and use them at once, so the window has to add its
// columns before calling this.
void TInpatientDispensingForm::FinishList()
{
    TotalAndCount(DBGridEh2, u"CFLSH0"_s, u"YSXM00"_s);
    SumAmount(DBGridEh2->ColumnByField(u"CFZJE0"_s));
    ShowList([](const QString& field, const QString& text) -> QVariant {
        if (field == u"SFKSLY"_s)
            return text == u"Y"_s ? u"是"_s : text == u"N"_s ? u"否"_s : text;
        if (field == u"CFZT00"_s)
            return text == u"0"_s ? u"未记账"_s : text == u"1"_s ? u"已记账"_s : text;
        return {};
    });
}

// trim_scale drops trailing zeros, so 1.50 with the unit mg reads 1.5mg. A null ZQCD00 counts as 1
// and leaves YYSJ00 unchanged. C_YPJE is selected as a typed null, so the column exists when
// OpenLinesOf hands the result to FillLineAmounts. The narcotic window takes only lines with
// SFZBY0 'N'.
void TInpatientDispensingForm::OpenLines()
{
    OpenLinesOf(u"select M.CFID00, M.CFLSH0, M.YPMC00, M.YPGG00, M.LSDJ00, M.YPZSL0, M.CFDW00,"
                u" concat(trim_scale(M.CSL000), M.JLDW00) DJL000, M.PCMC00,"
                u" trim(concat(trim(M.YFSMMC), ' ', trim(M.YPYFMC), ' ', trim(M.ZJYFMC), ' ', trim(M.XMYFMC))) YYFF00,"
                u" concat(trim_scale(M.YYSJ00 * nvl(M.ZQCD00, 1)), M.YYSJDW) YYTS00, M.YBLB00, M.ZFBL00, M.ZB0000,"
                u" M.YPSCCJ, M.YPSCPH, M.KPHSS0, M.HSKPPH, cast(null as numeric) C_YPJE"
                u" from YF_ZYCFMX M where M.CFLSH0 = :CFLSH0"_sql
        + (Narcotic ? u" and M.SFZBY0 = 'N' order by M.CFID00"_sql : u" order by M.ZB0000, M.CFID00"_sql));
}

// A patient found by number, bed or ward query passes without a card. Otherwise the card is
// compared with BRID00 of the current row, not with PatientId, so call it while the list has a
// row.
bool TInpatientDispensingForm::CardStillMatches()
{
    if (!FoundByCard)
        return true;
    return CardPatientMatches(Current(u"BRID00"_s));
}
