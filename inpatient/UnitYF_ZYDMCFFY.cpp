/*
 * Runs the entry and dispensing of an inpatient's narcotic prescriptions on top of
 * TInpatientDispensingForm, which supplies the patient header, the prescription list and its
 * lines. Loading a list or moving in it fills the header from the current row, then Enter leads
 * from the reviewer through the two numbers to the maker and batch cells. TBtnAddClick checks the
 * entry, has the collector verified where parameters ask for it, saves the line edits, dispenses,
 * optionally prints and reloads. The dispensed list is a separate mode of the same grids, and
 * reprinting is enabled with it. FoundByCard and the system parameters decide which checks apply.
 */
#include "UnitYF_ZYDMCFFY.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "GridDisplay.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitYF_UserCheck.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uFieldCaptions.h"
#include "uFormHosting.h"
#include "uGridLookupHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uNarcoticDispensingParts.h"
#include "uPrescriptionTextSlips.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "uSexField.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The initializer runs when the module is loaded, and that is what registers the form; the
// constant itself is not read in this file.
const bool registeredTfrmYF_ZYDMCFFY = RegisterForm<TfrmYF_ZYDMCFFY>();

QLineEdit* Edit(QWidget* parent, const QString& name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

TfrmYF_ZYDMCFFY::TfrmYF_ZYDMCFFY(QWidget* parent)
    : TInpatientDispensingForm(parent, true)
{
    setObjectName(u"frmYF_ZYDMCFFY"_s);
    setWindowTitle(u"住院毒麻处方发药"_s);
    // Starts disabled because the first list holds prescriptions still to be dispensed;
    // chk_YFYClick enables it and BtnRefreshClick disables it again.
    TBtnPrint = MakeTextButton(ToolBar1, u"TBtnPrint"_s, u"补打(&P)"_s);
    TBtnPrint->setEnabled(false);
    chk_YFY = Named<QCheckBox>(u"chk_YFY"_s, u"   已发药"_s, ToolBar1);
    LayOutToolBar(ToolBar1, {TBtnReadCard, BtnRefresh, btnFilter, TBtnAdd, TBtnPrint, TBtnExit, chk_YFY});

    EdtFYR = Edit(Panel1, u"EdtFYR"_s, true);
    IEdtFHR = new TInputEditBDE(Panel1, u"IEdtFHR"_s);
    LookUpCheckers(IEdtFHR);
    EdtDBR = Edit(Panel1, u"EdtDBR"_s, true);
    EdtDBRSFZ = Edit(Panel1, u"EdtDBRSFZ"_s, true);
    EditSFZBH = Edit(Panel1, u"EditSFZBH"_s, false);
    Editdmcfbh = Edit(Panel1, u"Editdmcfbh"_s, false);
    LabSFZBH = new QLabel(u"身份证编号"_s, Panel1);
    Labdmcfbh = new QLabel(u"毒麻处方编号"_s, Panel1);
    // Counts grid columns along row 2. The four caption and editor pairs take 0 to 7, so the
    // identity number's label and edit land in 8 and 9 and the narcotic number's in 10 and 11.
    int cell = 0;
    for (const auto& [caption, w] : QList<std::pair<QString, QWidget*>> {
             {u"发药人"_s, EdtFYR}, {u"复核人"_s, IEdtFHR}, {u"代办人"_s, EdtDBR}, {u"代办人身份证"_s, EdtDBRSFZ}}) {
        HeaderLayout->addWidget(CaptionOf(w, caption), 2, cell++, Qt::AlignRight | Qt::AlignVCenter);
        HeaderLayout->addWidget(w, 2, cell++);
    }
    HeaderLayout->addWidget(LabSFZBH, 2, cell++);
    HeaderLayout->addWidget(EditSFZBH, 2, cell++);
    HeaderLayout->addWidget(Labdmcfbh, 2, cell++);
    HeaderLayout->addWidget(Editdmcfbh, 2, cell++);
    ShowWithCaption(EdtFB, false);
    ShowWithCaption(EdtYE, false);

    auto* g = DBGridEh2;
    AddNamedColumns(g,
        {{u"SFKSLY"_s, u"科室领药"_s, 60}, {u"CFLSH0"_s, u"处方号"_s, 100}, {u"YSXM00"_s, u"医生"_s, 70},
            {u"BZMC00"_s, u"病症"_s, 100}, {u"SRRQ00"_s, u"开方日期"_s, 80}, {u"JZRQ00"_s, u"记账日期"_s, 80},
            {u"CFZJE0"_s, u"处方金额"_s, 80}, {u"CFZT00"_s, u"处方状态"_s, 60}, {u"LRY000"_s, u"录入员"_s, 70},
            {u"BRDZ00"_s, u"患者地址"_s, 140}});
    FinishList();

    // The lines: read-only but for maker, batch, empties and their batch; saved when dispensing.
    QueryCFMX->SetCachedUpdates(true);
    auto* l = DBGridEh1;
    AddNamedColumns(l,
        {{u"YPMC00"_s, u"药品名称"_s, 140}, {u"YPGG00"_s, u"规格"_s, 80}, {u"DJL000"_s, u"单剂量"_s, 60},
            {u"PCMC00"_s, u"频次"_s, 50}, {u"YYTS00"_s, u"天数"_s, 50}, {u"YYFF00"_s, u"用法"_s, 100},
            {u"YPZSL0"_s, u"数量"_s, 50}, {u"CFDW00"_s, u"单位"_s, 40}, {u"LSDJ00"_s, u"单价"_s, 60},
            {u"C_YPJE"_s, u"金额"_s, 70}, {u"YPSCCJ"_s, u"厂家"_s, 100}, {u"YPSCPH"_s, u"批号"_s, 70},
            {u"KPHSS0"_s, u"空瓶数"_s, 50}, {u"HSKPPH"_s, u"空瓶批号"_s, 70}, {u"YBLB00"_s, u"医保"_s, 50},
            {u"ZFBL00"_s, u"自付"_s, 50}});
    // These four fields are the ones SaveNarcoticLineEdits receives beside CFID00. A further
    // editable column must also be added to the edits built in TBtnAddClick, or its changes are
    // not passed on.
    const QStringList editable {u"YPSCCJ"_s, u"YPSCPH"_s, u"KPHSS0"_s, u"HSKPPH"_s};
    for (TGridColumn* c : l->Columns())
        c->ReadOnly = !editable.contains(c->FieldName());
    l->SetEditable(true);
    SumAmount(l->ColumnByField(u"C_YPJE"_s));
    ShowLines();

    IEdtCJ = NewMakerLookup(this);
    // Enter in the maker lookup and the two numbers leads on to the next place: the window takes it first.
    for (QWidget* w : QList<QWidget*> {IEdtCJ, EditSFZBH, Editdmcfbh})
        w->installEventFilter(this);
    // Enter goes on into the next cell's editor: its keys pass by the window too.
    DBGridEh1->viewport()->installEventFilter(this);

    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(chk_YFY, &QCheckBox::clicked, this, Guarded([this] { chk_YFYClick(); }));
    connect(IEdtFHR, &QLineEdit::returnPressed, this, Guarded([this] { IEdtFHREnter(); }));
}

void TfrmYF_ZYDMCFFY::FormActivate()
{
    ShowModuleHint(u"请输入复核人，厂家、批号、空瓶信息  Alt+2,Alt+3可切换输入位置"_s);
}

// Handles three things: the maker lookup losing focus, new children of the line grid's viewport,
// and key presses, which go to EntryKeyPress. Only a key that was handled is swallowed; the rest
// goes on to the base form.
bool TfrmYF_ZYDMCFFY::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == IEdtCJ && IEdtCJ->isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching windows or opening a popup also takes the focus but does not end the entry, so
        // the lookup stays open for those two reasons.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            RunGuarded([this] { IEdtCJExit(); });
    } else if (event->type() == QEvent::ChildAdded && watched == DBGridEh1->viewport()) {
        // Cell editors are created as children of the viewport when editing starts, so they cannot
        // be filtered beforehand; each is hooked as it appears.
        static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
    } else if (event->type() == QEvent::KeyPress) {
        // Set outside the guarded call, so if that ends early the key counts as unhandled and
        // takes its normal course.
        bool handled = false;
        RunGuarded([&] { handled = EntryKeyPress(watched, static_cast<QKeyEvent*>(event)); });
        if (handled)
            return true;
    }
    return TInpatientDispensingForm::eventFilter(watched, event);
}

// The keys of the entry: Space picks the line's maker, Enter leads on to the next place, and the line grid
// keeps the keys that would add or remove a line or leave the last one.
bool TfrmYF_ZYDMCFFY::EntryKeyPress(QObject* watched, QKeyEvent* key)
{
    const int code = key->key();
    const bool enter = code == Qt::Key_Return || code == Qt::Key_Enter;
    const int makerColumn = DBGridEh1->ColumnIndexOfField(u"YPSCCJ"_s);
    // The lookup is excluded here so that its own keys reach the Enter handling below, whatever
    // its parent is at that moment.
    if (watched != IEdtCJ && watched->parent() == DBGridEh1->viewport()) {
        // The maker's cell editor: Space picks the maker as on the line (the editor closes as the lookup opens).
        if (code != Qt::Key_Space || DBGridEh1->Col() != makerColumn)
            return false;
        BeginGridLookup(IEdtCJ, DBGridEh1, QString());
        return true;
    }
    if (watched == DBGridEh1) {
        if (QWidget* focus = QApplication::focusWidget(); focus && focus != DBGridEh1 && DBGridEh1->isAncestorOf(focus))
            return false; // an open cell editor's keys
        const bool lines = QueryCFMX->Active() && !QueryCFMX->IsEmpty();
        if (code == Qt::Key_Space && lines && DBGridEh1->Col() == makerColumn) {
            BeginGridLookup(IEdtCJ, DBGridEh1, QString());
            return true;
        }
        if (code == Qt::Key_Insert || (code == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)))
            return true;
        // RecNo counts from 1: with three lines, record 3 is the last. An empty or closed list
        // counts as being on its last line too, so Down is swallowed there as well.
        const bool lastLine = !lines || QueryCFMX->RecNo() >= QueryCFMX->RecordCount();
        if (code == Qt::Key_Down && lastLine)
            return true;
        // Tab is stopped only in the very last cell, for example Col 15 of 16 columns on the last
        // line; elsewhere it moves on as usual.
        return code == Qt::Key_Tab && lastLine && DBGridEh1->Col() == DBGridEh1->ColumnCount() - 1;
    }
    if (!enter)
        return false;
    // The choice is taken over before the focus moves on to the batch column, so the line already
    // has its maker when the batch is typed.
    if (watched == IEdtCJ) {
        IEdtCJExit();
        FocusLines(u"YPSCPH"_s);
        return true;
    }
    if (watched == EditSFZBH && EditSFZBH->isEnabled()) {
        Editdmcfbh->setFocus();
        return true;
    }
    if (watched == Editdmcfbh) {
        FocusLines(u"YPSCCJ"_s);
        return true;
    }
    return false;
}

// At site "24" the order is reviewer, identity number, narcotic number, maker; elsewhere the two
// numbers are skipped and the maker column follows directly.
void TfrmYF_ZYDMCFFY::IEdtFHREnter()
{
    if (Site24())
        EditSFZBH->setFocus();
    else
        FocusLines(u"YPSCCJ"_s);
}

// A maker chosen in the lookup goes into the line; the lookup is hidden and emptied.
void TfrmYF_ZYDMCFFY::IEdtCJExit()
{
    TakeChosenMaker(IEdtCJ, QueryCFMX);
}

// A field without a column gives a negative index; the grid then gets the focus but keeps its
// current column.
void TfrmYF_ZYDMCFFY::FocusLines(const QString& field)
{
    DBGridEh1->setFocus();
    const int column = DBGridEh1->ColumnIndexOfField(field);
    if (column >= 0)
        DBGridEh1->SetCol(column);
}

bool TfrmYF_ZYDMCFFY::Site24() const
{
    return GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"24"_s;
}

void TfrmYF_ZYDMCFFY::FormShow()
{
    TInpatientDispensingForm::FormShow();
    const QString kind = GetSysParam(u"YF_DMCFQTJF"_s, u"N"_s);
    if (kind != u"N"_s)
        setWindowTitle(u"住院"_s + kind + u"处方发药"_s);
    // With the agent's data switched on the identity number is disabled here. The site "24" block
    // below must stay after this one, since it shows and enables the field again whatever this
    // parameter says.
    const bool agents = GetSysParam(u"YF_DMCFSFXSDBRXX"_s, u"N"_s) == u"Y"_s;
    // The identity number is shown (not typed) with the agent's data; site "24" asks it typed.
    LabSFZBH->setVisible(agents);
    EditSFZBH->setVisible(agents);
    EditSFZBH->setEnabled(!agents);
    for (QWidget* w : QList<QWidget*> {EdtDBR, EdtDBRSFZ})
        ShowWithCaption(w, agents);
    DBGridEh2->ColumnByField(u"SFKSLY"_s)->SetVisible(ByWard);
    Labdmcfbh->setVisible(Site24());
    Editdmcfbh->setVisible(Site24());
    if (Site24()) {
        LabSFZBH->show();
        EditSFZBH->show();
        EditSFZBH->setEnabled(true);
    }
    EdtFYR->setText(CurOperatorName);
    // Value "1" takes reviewers from the staff table, anything else from the view; both are
    // limited to the pharmacy's own department by the bound parameter.
    IEdtFHR->QueryOption.TableName
        = GetSysParam(u"YF_ZYDMCFFYFHRFW"_s, u"0"_s) == u"1"_s ? u"BM_YGBM00"_s : u"VW_YF_YGYYBMQX"_s;
    IEdtFHR->QueryOption.FilterStr = u"BMBH00=:FHRBMBH"_sql;
    IEdtFHR->QueryOption.FilterParams = {{u"FHRBMBH"_s, PharmacyDeptNo}};
    // Empty or non-numeric text converts to 0, which means no automatic search. With 3, a ward
    // window opened on the 10th starts its list from the 7th.
    const int days = GetSysParam(u"YF_ZYDMCFTQTS"_s, u"0"_s).trimmed().toInt();
    if (ByWard && days != 0) {
        DTP1->setDate(QDate::currentDate().addDays(-days));
        BtnRefreshClick();
    }
}

// Copies the current list row into the header. After a search by bed the admission number is
// filled in and the bed edit is left alone; otherwise the bed is filled in and the admission
// number left alone.
void TfrmYF_ZYDMCFFY::FillFromRow(bool bedLoad)
{
    EditSFZBH->setText(Current(u"BRZJBH"_s));
    EdtDBR->setText(Current(u"BRLXXM"_s));
    EdtDBRSFZ->setText(Current(u"LXRSFZ"_s));
    EdtXM->setText(Current(u"BRXM00"_s).trimmed());
    ShowSex(EdtXB, Current(u"XB0000"_s));
    EdtNL->setText(GetAgeText(Current(u"CSRQ00"_s)));
    if (bedLoad)
        UEdtZYH->setText(Current(u"ZYH000"_s));
    else
        EdtCH->setText(Current(u"CH0000"_s));
}

void TfrmYF_ZYDMCFFY::ListFound(TInpatientListEntry entry)
{
    FillFromRow(entry == TInpatientListEntry::ByBed);
    IEdtFHR->setFocus();
}

void TfrmYF_ZYDMCFFY::RowMoved()
{
    TInpatientDispensingForm::RowMoved();
    if (!ListEmpty() && QueryBRZHXX->Active() && !QueryBRZHXX->IsEmpty())
        FillFromRow(false);
}

void TfrmYF_ZYDMCFFY::BtnRefreshClick()
{
    // setChecked does not emit clicked, the signal chk_YFYClick hangs on, so the two methods do
    // not call each other in a loop.
    chk_YFY->setChecked(false);
    TBtnPrint->setEnabled(false);
    TInpatientDispensingForm::BtnRefreshClick();
}

// Ticking loads the dispensed prescriptions and allows reprinting; unticking goes through
// BtnRefreshClick, which resets both. FoundByCard is cleared because this list did not come from a
// card.
void TfrmYF_ZYDMCFFY::chk_YFYClick()
{
    if (!chk_YFY->isChecked()) {
        BtnRefreshClick();
        return;
    }
    LoadList(TInpatientListEntry::Dispensed);
    FoundByCard = false;
    TBtnPrint->setEnabled(true);
}

// The checks run before anything is written, and each failed one returns with the entry intact.
// The line edits are saved before the dispensing call, and printing and reloading follow only when
// that call succeeds.
void TfrmYF_ZYDMCFFY::TBtnAddClick()
{
    if (!CardStillMatches() || ListEmpty())
        return;
    if (Site24()) {
        if (EditSFZBH->text().trimmed().isEmpty()) {
            ShowWarning(u"请输入身份证编号后,再发药!"_s);
            EditSFZBH->setFocus();
            return;
        }
        if (Editdmcfbh->text().trimmed().isEmpty()) {
            ShowWarning(u"请输入毒麻处方编号后,再发药!"_s);
            Editdmcfbh->setFocus();
            return;
        }
    }
    // A reviewer typed but not chosen from the list has no staff number to record.
    const bool reviewerChosen = IEdtFHR->ResultValues.size() >= 4;
    if (!IEdtFHR->text().trimmed().isEmpty() && !reviewerChosen) {
        ShowWarning(u"请选择复核人!"_s);
        IEdtFHR->setFocus();
        return;
    }
    const QString state = Current(u"CFZT00"_s);
    // The department against which the collector is verified: DQKS00 when CFSRBZ is "3", otherwise
    // DQBQ00.
    const QString dept = Current(u"CFSRBZ"_s).trimmed() == u"3"_s ? Current(u"DQKS00"_s) : Current(u"DQBQ00"_s);
    int collector = -1;
    QString collectorName;
    bool collectorChecked = false;
    // Any value other than "N", an empty one included, counts as collection by the ward. The
    // collector is verified there unless the parameter turns it off, while for the patient's own
    // collection it has to be turned on.
    if (Current(u"SFKSLY"_s) != u"N"_s) {
        if (GetSysParam(u"YF_ZYKSLYCFSFZQR"_s, u"Y"_s) == u"Y"_s) {
            if (!VerifyStaffIdentity(u"身份验证"_s, u"领药人"_s, dept, collector, collectorName))
                return;
            collectorChecked = true;
        }
    } else {
        // State "0" is not yet charged, as the message shows. It is refused here only if no card
        // was read, YF_FKCFJZ_SFC is "Y" and XT_DMCFZJJZBZ is "N"; changing any one of these lets
        // it pass.
        if (state == u"0"_s && !FoundByCard && GetSysParam(u"YF_FKCFJZ_SFC"_s, u"Y"_s) == u"Y"_s
            && GetSysParam(u"XT_DMCFZJJZBZ"_s, u"N"_s) == u"N"_s) {
            ShowWarning(u"非读卡发药,请先到收费处记账"_s);
            return;
        }
        if (GetSysParam(u"YF_ZYDMCFFYSFQR"_s, u"N"_s) == u"Y"_s) {
            if (!VerifyStaffIdentity(u"身份验证"_s, u"领药人"_s, dept, collector, collectorName))
                return;
            collectorChecked = true;
        }
    }
    // Stands outside both branches, so with this parameter on an uncharged prescription is refused
    // for ward collection and after a card read too.
    if (state == u"0"_s && GetSysParam(u"YF_ZYLSCFJZCFY"_s, u"N"_s) == u"Y"_s) {
        ShowWarning(u"请先到收费处记账"_s);
        return;
    }
    if (QueryCFMX->Active() && !QueryCFMX->IsEmpty()) {
        try {
            // A cell still being edited is posted first, so that the loop below reads its new
            // value.
            if (QueryCFMX->GetState() != Query::State::Browse)
                QueryCFMX->Post();
            QList<TNarcoticLineEdit> edits;
            // Reads by row index, so the loop does not move the grid's current line.
            const auto at
                = [this](int r, const QString& f) { return QueryCFMX->AsStringAt(r, QueryCFMX->FieldIndex(f)); };
            for (int r = 0; r < QueryCFMX->RecordCount(); ++r)
                edits.append({at(r, u"CFID00"_s), at(r, u"YPSCCJ"_s), at(r, u"YPSCPH"_s), at(r, u"KPHSS0"_s),
                    at(r, u"HSKPPH"_s)});
            SaveNarcoticLineEdits(edits);
            QueryCFMX->CommitUpdates();
        } catch (const DbError& e) {
            // A lost connection is passed on to the guarded caller, so dispensing is not attempted
            // over it.
            if (IsConnectionLost(e))
                throw;
            ShowErrorDetail(u"修改数据出错!"_s, e.Message());
        }
    }
    TNarcoticInpatientDispensing d;
    d.no = Current(u"CFLSH0"_s);
    d.patientId = Current(u"BRID00"_s);
    if (reviewerChosen)
        d.reviewer = IEdtFHR->ResultValues.value(4).toInt();
    d.site24 = Site24();
    d.narcoticNo = Editdmcfbh->text();
    d.identityNo = EditSFZBH->text();
    const QString drugClass = Current(u"YPDLBH"_s);
    if (!DispenseNarcoticInpatient(d))
        return;
    ShowMsg(u"发药成功!"_s);
    // The number belongs to the prescription just dispensed; once it is cleared, the check above
    // demands a new one for the next.
    if (d.site24)
        Editdmcfbh->clear();
    // YF_PrintZYCF switches printing on, and the question is asked only if YF_PrintZYCFTS is "Y"
    // as well; otherwise the slip is printed without asking.
    if (GetUserParam(u"YF_PrintZYCF"_s, u"N"_s) == u"Y"_s
        && (GetUserParam(u"YF_PrintZYCFTS"_s, u"N"_s) != u"Y"_s || ConfirmYesNo(u"是否打印处方?"_s, 3))) {
        TPrescriptionPrint job;
        job.CFLSH0 = d.no;
        job.Narcotic = u'1';
        // Only the first character of the class is used, and "0" stands in when the class is
        // empty, since at(0) needs a non-empty string.
        job.DrugClass = drugClass.isEmpty() ? u'0' : drugClass.at(0);
        job.FeedFlag = collectorChecked ? u"0"_s : u"1"_s;
        job.CollectorName = collectorName;
        PrintInpatientPrescriptionByMode(job);
    }
    Reload();
}

// Works from the list as it stood before dispensing. A single record was the one just handled, so
// the patient is cleared; with two or more the list is loaded again, by the refresh conditions if
// there is no patient number or the refresh button is visible, else by patient.
void TfrmYF_ZYDMCFFY::Reload()
{
    if (ListEmpty() || QueryZYCF->RecordCount() < 2)
        ClearPatient();
    else if (PatientId.isEmpty() || BtnRefresh->isVisible())
        BtnRefreshClick();
    else
        ShowPatientById(PatientId);
}

void TfrmYF_ZYDMCFFY::TBtnPrintClick()
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    const QString number = Current(u"CFLSH0"_s);
    // The class is read from the prescription's table by its number here, not from the list row as
    // when dispensing.
    const QString drugClass
        = QueryFirstValue(u"SELECT YPDLBH FROM YF_ZYCF00 WHERE CFLSH0=:CFLSH0"_sql, {{u"CFLSH0"_s, number}});
    TPrescriptionPrint job;
    job.CFLSH0 = number;
    job.Narcotic = u'1';
    // Marks the slip as a reprint. No collector was verified in this call, so the name stays unset
    // and FeedFlag is "1", as for dispensing without verification.
    job.Reprint = u'1';
    job.DrugClass = drugClass.isEmpty() ? u'0' : drugClass.at(0);
    job.FeedFlag = u"1"_s;
    PrintInpatientPrescriptionByMode(job);
}
