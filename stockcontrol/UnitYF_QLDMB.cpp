/*
 * Lets the user keep requisition templates, a named list of drugs and quantities, in a modal
 * dialog. Setup must come before ShowModal: it fixes the template kind, the drug lookup and the
 * filter, then loads the template list and the first template's lines into qrymbmx. The grid edits
 * that query, and SaveTemplate gets it together with the header values when the user saves. mode_
 * governs the whole dialog: SetEditing and SetBrowsing switch it along with the buttons, and
 * GridKey and the save read it. Drugs enter a line through the lookup laid over the grid, whose
 * choice ApplyChosenDrug copies into the current row.
 */
#include "UnitYF_QLDMB.h"

#include "DataGrid.h"
#include "Database.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "uDepartmentRequisitions.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uModalForm.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "ufrmMessage.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrm_qldmbwh = RegisterForm<Tfrm_qldmbwh>();

// Positions of the grid columns, in the order of the AddColumn calls in the constructor. The
// hidden drug code column counts too, so the name is 1, not 0; a column added or moved there must
// be matched here.
enum { cDrug, cName, cUnit, cQuantity };

} // namespace

Tfrm_qldmbwh::Tfrm_qldmbwh(QWidget* parent)
    : TBaseDLLForm(parent, u"请领单模板维护"_s, {620, 480})
{
    QWidget* c = pnlBaseFormContainer;
    TBtnAddMast = NewPushButton(c, u"TBtnAddMast"_s, u"增模板(&A)"_s);
    TBtnAdd = NewPushButton(c, u"TBtnAdd"_s, u"增加(&I)"_s);
    TBtnDelete = NewPushButton(c, u"TBtnDelete"_s, u"删除(&D)"_s);
    TBtnEdit = NewPushButton(c, u"TBtnEdit"_s, u"修改(&E)"_s);
    TBtnQuery = NewPushButton(c, u"TBtnQuery"_s, u"查询(&R)"_s);
    TBtnFilter = NewPushButton(c, u"TBtnFilter"_s, u"过滤(&F)"_s);
    TBtnFilter->hide();
    auto* filterMenu = new QMenu(TBtnFilter);
    MenuRestore = filterMenu->addAction(u"还原(&Z)"_s);
    MenuRestore->setObjectName(u"MenuRestore"_s);
    AttachButtonMenu(TBtnFilter, filterMenu);
    TBtnSave = NewPushButton(c, u"TBtnSave"_s, u"保存(&S)"_s);
    TBtnCancel = NewPushButton(c, u"TBtnCancel"_s, u"取消(&C)"_s);
    TBtnExit = NewPushButton(c, u"TBtnExit"_s, u"退出(&X)"_s);

    Expandmbbh = new TExpandComboBox(c, u"Expandmbbh"_s);
    Expandmbbh->setMinimumWidth(160);
    cxedtmbmc = Named<QLineEdit>(u"cxedtmbmc"_s, c);
    cxedtmbmc->setMaxLength(50);
    cxedtmbmc->setEnabled(false);
    cxedtpysm = Named<QLineEdit>(u"cxedtpysm"_s, c);
    cxedtwbsm = Named<QLineEdit>(u"cxedtwbsm"_s, c);
    cxedtmbbh = Named<QLineEdit>(u"cxedtmbbh"_s, c);
    // The hidden boxes hold values and take no input. NameExit or ShowSelected fills the two
    // search codes, and SaveClick reads them from here.
    for (QLineEdit* hidden : {cxedtpysm, cxedtwbsm, cxedtmbbh})
        hidden->hide();

    qrymbmx = NewCachedQuery(this, u"qrymbmx"_s);
    dbgmbmc = new TDBGridEh(c, u"dbgmbmc"_s);
    dbgmbmc->SetDataSet(qrymbmx);
    dbgmbmc->AddColumn(u"colYPNM00"_s, u"YPNM00"_s, u"药品内码"_s, 60)->SetVisible(false);
    dbgmbmc->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 220);
    dbgmbmc->AddColumn(u"colYPDW00"_s, u"YPDW00"_s, u"药品单位"_s, 70);
    dbgmbmc->AddColumn(u"colQLSL00"_s, u"QLSL00"_s, u"请领数量"_s, 80);
    dbgmbmc->SetEditable(false);

    // A child of the viewport, so it lies over the cells and is clipped to them. It stays hidden
    // until GridKey starts a lookup.
    iedtFpmc = new TInputEditBDE(dbgmbmc->viewport(), u"iedtFpmc"_s);
    iedtFpmc->hide();

    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b :
        {TBtnAddMast, TBtnAdd, TBtnDelete, TBtnEdit, TBtnQuery, TBtnFilter, TBtnSave, TBtnCancel, TBtnExit})
        toolbar->addWidget(b);
    toolbar->addStretch();
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(u"模板"_s, c));
    head->addWidget(Expandmbbh);
    head->addWidget(new QLabel(u"模板名称"_s, c));
    head->addWidget(cxedtmbmc, 1);
    auto* layout = new QVBoxLayout(c);
    layout->addLayout(toolbar);
    layout->addLayout(head);
    layout->addWidget(dbgmbmc, 1);

    // The filter sees the grid's keys before the grid does, and notices when the lookup or the
    // name box loses focus.
    dbgmbmc->installEventFilter(this);
    iedtFpmc->installEventFilter(this);
    cxedtmbmc->installEventFilter(this);

    connect(TBtnAddMast, &QPushButton::clicked, this, Guarded([this] { AddMastClick(); }));
    connect(TBtnAdd, &QPushButton::clicked, this, Guarded([this] { AddClick(); }));
    connect(TBtnEdit, &QPushButton::clicked, this, Guarded([this] { EditClick(); }));
    connect(TBtnDelete, &QPushButton::clicked, this, Guarded([this] { DeleteClick(); }));
    connect(TBtnQuery, &QPushButton::clicked, this, Guarded([this] { QueryClick(); }));
    connect(TBtnFilter, &QPushButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, dbgmbmc); }));
    connect(MenuRestore, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(dbgmbmc); }));
    connect(TBtnSave, &QPushButton::clicked, this, Guarded([this] { SaveClick(); }));
    connect(TBtnCancel, &QPushButton::clicked, this, Guarded([this] { CancelClick(); }));
    connect(TBtnExit, &QPushButton::clicked, this, [this] { EndModal(2); });
    // activated fires for a choice by the user only, not for setCurrentIndex, so LoadTemplateList
    // opens the lines itself.
    connect(Expandmbbh, &QComboBox::activated, this, Guarded([this] { TemplateChosen(); }));
    SetBrowsing();
}

// Prepares the dialog for one supplier and must run before it is shown. The kind worked out here
// decides the lookup table and goes along with the later template list, line and save calls.
void Tfrm_qldmbwh::Setup(
    const TTemplateFilter& filter, const QString& supplierKind, bool storedKind, const QString& supplierNo)
{
    filter_ = filter;
    // The supplier passed in replaces the one that came with the filter, so the list, the lookup
    // and the save agree on it.
    filter_.Supplier = supplierNo;
    kind_ = TemplateKind(storedKind, supplierKind);
    const QString table = TemplateLookupTable(kind_);
    // Entries run in fours: column, caption, width and a flag. ApplyChosenDrug reads code, name
    // and unit as results 0, 1 and 2, so these three must stay first; optional columns go after
    // them.
    QStringList fields = {u"YPNM00"_s, u"药品内码"_s, u"60"_s, u"是"_s, u"YPMC00"_s, u"药品名称"_s, u"160"_s, u"是"_s,
        u"KCDW00"_s, u"单位"_s, u"50"_s, u"是"_s};
    // The pharmacy's drug list has no category column.
    if (kind_ != u"A05"_s)
        fields << u"CZFLMC"_s << u"类别"_s << u"70"_s << u"是"_s;
    fields << u"PYSM00"_s << u"拼音首码"_s << u"70"_s << u"是"_s << u"WBSM00"_s << u"五笔首码"_s << u"70"_s << u"是"_s;
    SetLookupTable(iedtFpmc, table, fields, u"YPNM00"_s, u"YPMC00"_s);
    iedtFpmc->SetRecordNumber(30);
    // By department, the lookup shows only drugs that match both the department and the supplier;
    // otherwise the supplier alone limits it. Each name in FilterParams must match a placeholder
    // in FilterStr.
    if (filter_.ByDept) {
        iedtFpmc->QueryOption.FilterStr = u" YFBMBH = :MBYFBMBH and YKBMBH = :MBYKBMBH"_sql;
        iedtFpmc->QueryOption.FilterParams = {{u"MBYFBMBH"_s, filter_.Dept}, {u"MBYKBMBH"_s, filter_.Supplier}};
    } else {
        iedtFpmc->QueryOption.FilterStr = u" YKBMBH = :MBYKBMBH"_sql;
        iedtFpmc->QueryOption.FilterParams = {{u"MBYKBMBH"_s, filter_.Supplier}};
    }
    iedtFpmc->QueryOption.InputFieldPYM = u"PYSM00"_s;
    iedtFpmc->QueryOption.InputFieldWBM = u"WBSM00"_s;
    LoadTemplateList();
}

// Setup has normally opened the lines already, and this reads them again on showing. With no
// template chosen, it does so only if the query is open.
void Tfrm_qldmbwh::FormShow()
{
    if (!number_.isEmpty() || qrymbmx->Active())
        OpenLines(number_);
}

// Replaces the lines in the grid with those of the given template. A database error is shown here
// and goes no further, so the caller carries on after it.
void Tfrm_qldmbwh::OpenLines(const QString& number)
{
    try {
        OpenTemplateLines(*qrymbmx, kind_, number);
    } catch (const DbError& e) {
        ShowErrorWithDetail(u"警告"_s, u"数据库打开错误！"_s, e.ErrorText());
    }
}

// Fills the combo box's items, its Values and templates_ in step, so one index serves all three.
// The first template becomes the current one, whichever was shown before.
void Tfrm_qldmbwh::LoadTemplateList()
{
    Expandmbbh->clear();
    Expandmbbh->Values.clear();
    number_.clear();
    try {
        templates_ = ReadTemplateList(kind_, filter_);
    } catch (const DbError& e) {
        templates_.clear();
        ShowErrorWithDetail(u"警告"_s, u"数据库打开错误！"_s, e.ErrorText());
        return;
    }
    for (const TTemplateHeader& t : templates_) {
        Expandmbbh->addItem(t.Name);
        Expandmbbh->Values << t.Number;
    }
    // Without templates the lines are still opened, under an empty number, in place of those shown
    // before.
    if (templates_.isEmpty()) {
        OpenLines({});
        return;
    }
    Expandmbbh->setCurrentIndex(0);
    number_ = Expandmbbh->CurrentValue();
    OpenLines(number_);
}

// Reached only while browsing, because SetEditing disables the combo box; a change of template
// therefore cannot replace lines being edited.
void Tfrm_qldmbwh::TemplateChosen()
{
    number_ = Expandmbbh->CurrentValue();
    OpenLines(number_);
}

// Derives both search codes from the name: "0" gives the pinyin code, "1" the wubi code. It runs
// when the name box loses focus, so the codes trail the typing until then.
void Tfrm_qldmbwh::NameExit()
{
    const QString name = cxedtmbmc->text();
    cxedtpysm->setText(GetSpellCode(name, u"0"_s));
    cxedtwbsm->setText(GetSpellCode(name, u"1"_s));
}

// Locks everything that would load other lines and opens the grid. The name stays locked in
// AddDetl, where lines join an existing template; the other editing modes let it be changed.
void Tfrm_qldmbwh::SetEditing(TTemplateMode mode)
{
    mode_ = mode;
    for (QPushButton* b : {TBtnAddMast, TBtnAdd, TBtnEdit, TBtnQuery, TBtnDelete, TBtnFilter})
        b->setEnabled(false);
    TBtnSave->setEnabled(true);
    TBtnCancel->setEnabled(true);
    Expandmbbh->setEnabled(false);
    cxedtmbmc->setEnabled(mode != TTemplateMode::AddDetl);
    dbgmbmc->SetEditable(true);
    // The drug and its unit come from the lookup only.
    dbgmbmc->Column(cDrug)->ReadOnly = true;
    dbgmbmc->Column(cUnit)->ReadOnly = true;
    dbgmbmc->setFocus();
    dbgmbmc->SetCol(cName);
}

// The counterpart of SetEditing, also used for the state at start. The read-only marks on the
// columns can stay, since the whole grid is closed to editing.
void Tfrm_qldmbwh::SetBrowsing()
{
    mode_ = TTemplateMode::Browse;
    for (QPushButton* b : {TBtnAddMast, TBtnAdd, TBtnEdit, TBtnQuery, TBtnDelete, TBtnFilter})
        b->setEnabled(true);
    TBtnSave->setEnabled(false);
    TBtnCancel->setEnabled(false);
    Expandmbbh->setEnabled(true);
    cxedtmbmc->setEnabled(false);
    dbgmbmc->SetEditable(false);
}

void Tfrm_qldmbwh::ShowSelected()
{
    number_ = Expandmbbh->CurrentValue();
    const int at = Expandmbbh->currentIndex();
    // With an empty combo box the index is -1, and a blank header then clears the boxes.
    const TTemplateHeader shown = at >= 0 && at < templates_.size() ? templates_[at] : TTemplateHeader {};
    cxedtmbmc->setText(shown.Name);
    cxedtmbbh->setText(shown.Number);
    cxedtpysm->setText(shown.Pinyin);
    cxedtwbsm->setText(shown.Wubi);
}

void Tfrm_qldmbwh::AddMastClick()
{
    number_ = u"1"_s; // stands in until the save draws the number
    OpenLines({});
    qrymbmx->Append();
    SetEditing(TTemplateMode::AddMast);
    for (QLineEdit* e : {cxedtmbmc, cxedtpysm, cxedtwbsm, cxedtmbbh})
        e->clear();
    // Must follow SetEditing, which enables this box and puts the focus in the grid.
    cxedtmbmc->setFocus();
}

// Adds a line to the template shown, so one must be chosen; the new row is appended before the
// grid opens for editing.
void Tfrm_qldmbwh::AddClick()
{
    if (Expandmbbh->currentText().trimmed().isEmpty()) {
        ShowWarning(u"模板名称不能为空,先添加模板"_s);
        return;
    }
    qrymbmx->Append();
    SetEditing(TTemplateMode::AddDetl);
    ShowSelected();
}

void Tfrm_qldmbwh::EditClick()
{
    // A template without lines still enters edit mode: its name can be changed and Insert starts a
    // line.
    if (qrymbmx->Active() && !qrymbmx->IsEmpty())
        qrymbmx->Edit();
    SetEditing(TTemplateMode::Edit);
    ShowSelected();
}

// Passes header and lines to SaveTemplate, which answers in one of three ways. A warning keeps the
// dialog in its mode and leads to the place concerned, a refusal just keeps the mode, and success
// reloads the list and returns to browsing.
void Tfrm_qldmbwh::SaveClick()
{
    // A drug still waiting in the lookup goes into its line first, or the save would miss it.
    if (iedtFpmc->isVisible())
        ApplyChosenDrug();
    TTemplateSave save;
    save.Mode = mode_;
    save.Kind = kind_;
    save.Number = number_;
    save.Name = cxedtmbmc->text().trimmed();
    // The typed name and the name in the list are both passed; they differ when a template is
    // being renamed.
    save.ShownName = Expandmbbh->currentText();
    save.Pinyin = cxedtpysm->text();
    save.Wubi = cxedtwbsm->text();
    save.Dept = CurDeptNo;
    save.Supplier = filter_.Supplier;
    save.OperatorNo = CurOperatorNo;
    const TTemplateSaveOutcome outcome = SaveTemplate(save, *qrymbmx);
    if (!outcome.Warning.isEmpty()) {
        // Warnings are told apart by their exact text, here and for the name below, so the wording
        // must stay the same as in SaveTemplate.
        if (outcome.Warning == u"明细资料为空,不能保存"_s)
            ShowWarn(outcome.Warning);
        else
            ShowWarning(outcome.Warning);
        if (outcome.Row >= 0) {
            // Row counts from 0 and record numbers from 1: Row 2 selects record 3. A negative Row
            // means no particular line.
            qrymbmx->SetRecNo(outcome.Row + 1);
            dbgmbmc->setFocus();
        } else if (outcome.Warning == u"模板名称不能为空"_s) {
            cxedtmbmc->setFocus();
        }
        return;
    }
    if (!outcome.Saved)
        return; // the database refused it: undone, the dialog stays in its mode
    LoadTemplateList();
    SetBrowsing();
}

void Tfrm_qldmbwh::CancelClick()
{
    if (iedtFpmc->isVisible()) {
        // The result is emptied before hiding, so an ApplyChosenDrug set off by the loss of focus
        // would find nothing to write.
        iedtFpmc->clear();
        iedtFpmc->ResultValues.clear();
        iedtFpmc->hide();
    }
    if (qrymbmx->Active()) {
        // Cancel drops the row still being edited, CancelUpdates the changes already posted but
        // not saved.
        qrymbmx->Cancel();
        qrymbmx->CancelUpdates();
    }
    // Read before SetBrowsing resets the mode. A new template had replaced the lines and number on
    // screen, so only then must the list be loaded again.
    const bool wasNew = mode_ == TTemplateMode::AddMast;
    SetBrowsing();
    if (wasNew)
        LoadTemplateList();
}

// Acts on the current line of the open query, not on the whole template. The button is enabled
// only while browsing, so no edit is pending.
void Tfrm_qldmbwh::DeleteClick()
{
    if (!ConfirmOkCancel(u"删除确认"_s, 2))
        return;
    if (!qrymbmx->Active() || qrymbmx->IsEmpty())
        return;
    try {
        DeleteTemplateLine(*qrymbmx);
    } catch (const DbError& e) {
        ShowErrorWithDetail(u"警告"_s, u"删除错误！"_s, e.ErrorText());
    }
}

void Tfrm_qldmbwh::QueryClick()
{
    LoadTemplateList();
}

// Copies the chosen drug into the current row and closes the lookup. Without a choice the row
// stays as it is. Since the result is emptied afterwards, a second call for the same choice writes
// nothing.
void Tfrm_qldmbwh::ApplyChosenDrug()
{
    const QStringList v = iedtFpmc->ResultValues;
    if (!v.isEmpty() && qrymbmx->Active()) {
        // Fields can be set only in an editing state; a row just appended or inserted is in one
        // already.
        if (qrymbmx->GetState() == Query::State::Browse)
            qrymbmx->Edit();
        qrymbmx->FieldByName(u"YPNM00"_s).SetAsString(v.value(0));
        qrymbmx->FieldByName(u"YPMC00"_s).SetAsString(v.value(1));
        qrymbmx->FieldByName(u"YPDW00"_s).SetAsString(v.value(2));
    }
    iedtFpmc->clear();
    iedtFpmc->ResultValues.clear();
    iedtFpmc->hide();
}

// Handles a key pressed in the grid and returns true when the grid must not see it. The order of
// the tests matters: the browse and missing-name checks come before anything that can add a row.
bool Tfrm_qldmbwh::GridKey(int key, const QString& text)
{
    // While browsing, keys that carry text and Delete are swallowed, while arrow keys, which carry
    // none, still move through the lines.
    if (mode_ == TTemplateMode::Browse)
        return !text.isEmpty() || key == Qt::Key_Delete;
    const bool typed = text.size() == 1 && (text[0].isLetterOrNumber() || text[0] == u' ');
    if (mode_ == TTemplateMode::AddMast && cxedtmbmc->text().trimmed().isEmpty() && (typed || !text.isEmpty())) {
        ShowWarning(u"模板名称为空,请先维护"_s);
        return true;
    }
    // New lines: appended while adding (Down past the last line that holds a drug, or the first letter in a grid
    // without lines), inserted (Insert) in every editing mode.
    const bool appends = mode_ == TTemplateMode::AddMast || mode_ == TTemplateMode::AddDetl;
    if (key == Qt::Key_Insert && qrymbmx->Active()) {
        // The row being edited is posted before another one starts.
        if (qrymbmx->GetState() != Query::State::Browse)
            qrymbmx->Post();
        qrymbmx->Insert();
        dbgmbmc->SetCol(cName);
        return true;
    }
    // With 3 lines, Down on record 3 appends a fourth, while on record 2 it simply moves on. If
    // the last line has no drug name the key is swallowed, so blank lines don't pile up.
    if (key == Qt::Key_Down && appends && qrymbmx->Active() && !qrymbmx->IsEmpty()
        && qrymbmx->RecNo() >= qrymbmx->RecordCount()) {
        if (qrymbmx->FieldByName(u"YPMC00"_s).AsString().trimmed().isEmpty())
            return true;
        if (qrymbmx->GetState() != Query::State::Browse)
            qrymbmx->Post();
        qrymbmx->Append();
        dbgmbmc->SetCol(cName);
        return true;
    }
    // No return here: the letter that creates the first row goes on to open the lookup below, so
    // it isn't lost.
    if (typed && appends && qrymbmx->Active() && qrymbmx->IsEmpty()) {
        qrymbmx->Append();
        dbgmbmc->SetCol(cName);
    }
    // Only the name column opens the lookup, with the typed character as its first text. In the
    // quantity column the key goes to the grid.
    if (typed && dbgmbmc->Col() == cName) {
        BeginGridDrugLookupAnyStore(iedtFpmc, dbgmbmc, text);
        return true;
    }
    return false;
}

bool Tfrm_qldmbwh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dbgmbmc && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Stays false if GridKey is cut short by an error, and the grid then gets the key.
        bool consumed = false;
        RunGuarded([&] { consumed = GridKey(k->key(), k->text()); });
        if (consumed)
            return true;
    }
    if (watched == cxedtmbmc && event->type() == QEvent::FocusOut)
        RunGuarded([this] { NameExit(); });
    if (watched == iedtFpmc && event->type() == QEvent::FocusOut && iedtFpmc->isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup also takes the focus, but the user hasn't
        // left the lookup; without this test it would close in the middle of a choice.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            RunGuarded([this] { ApplyChosenDrug(); });
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

// Tab is handled only for the grid. Enter in the lookup takes the drug and moves to the quantity;
// setting key to 0 marks it as used.
void Tfrm_qldmbwh::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (focusWidget() == dbgmbmc)
            HandleGridEhTabKey(this, dbgmbmc, key, shift);
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == iedtFpmc) {
        // Applied before the focus moves: the lookup is then hidden, and the event filter doesn't
        // apply it again.
        ApplyChosenDrug();
        dbgmbmc->setFocus();
        dbgmbmc->SetCol(cQuantity);
        key = 0;
    }
}

int Tfrm_qldmbwh::ShowModal()
{
    return RunModalForm(this, modalResult_, shownModal_);
}

void Tfrm_qldmbwh::closeEvent(QCloseEvent* event)
{
    // The close button of a shown dialog is Cancel; the caller frees it.
    if (shownModal_) {
        modalResult_ = 2;
        event->ignore();
        return;
    }
    TBaseDLLForm::closeEvent(event);
}

// Runs the dialog until it closes and then frees it. Exit and the close button both end with 2,
// which becomes -1 here. That doesn't mean nothing changed: SaveClick stores while the dialog is
// open, so a caller showing templates should read them again either way.
int ShowTemplateMaintenance(
    const TTemplateFilter& filter, const QString& supplierKind, bool storedKind, const QString& supplierNo)
{
    auto* dialog = CreateForm<Tfrm_qldmbwh>();
    dialog->Setup(filter, supplierKind, storedKind, supplierNo);
    const int result = dialog->ShowModal();
    delete dialog;
    return result == 1 ? 1 : -1;
}
