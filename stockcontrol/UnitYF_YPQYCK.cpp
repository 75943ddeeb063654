/*
 * Enters and edits a ward's pick-up slip, whose drugs come from what the ward has on deposit at
 * the pharmacy. mode_ steers the window: 0 only shows a slip, 1 begins a new one with a ward still
 * to be chosen, and otherwise a loaded slip keeps its ward in loadedWard_. Typing in the name
 * column opens a lookup limited to that ward, the chosen drug fills the line, and Enter leads on
 * to the quantity. Lines stay cached in QueryKSJYMX until SaveNew or SaveLoaded writes them.
 */
#include "UnitYF_YPQYCK.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "FormQueries.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uWardDeposits.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_YPQYCK = RegisterForm<TfrmYF_YPQYCK>();

// Grid positions; they must follow the order in which the constructor adds the columns.
enum Col { cName = 0, cSpec, cUnit, cQty, cRetail, cAmount };

const QString kGone = u"该出库单不存在！"_s;

} // namespace

TfrmYF_YPQYCK::TfrmYF_YPQYCK(QWidget* parent)
    : TWardSlipEntryForm(parent, kPickupKind, kGone)
{
    setWindowTitle(u"病区取药单输入"_s);
    resize(900, 600);

    // The record buttons are bound to no data set: they move nothing.
    BuildToolBar(
        {u"TBtnAdd"_s, u"TBtnDelete"_s, u"TBtnEdit"_s, u"TBtnSelect"_s, u"TBtnPrint"_s, u"TBtnSave"_s, u"TBtnCancel"_s,
            u"TBtnExit"_s, u"TBtnHelp"_s, u"TBtnFirst"_s, u"TBtnPrior"_s, u"TBtnNext"_s, u"TBtnLast"_s},
        {{u"TBtnFirst"_s, u"首记录"_s}, {u"TBtnPrior"_s, u"上一记录"_s}, {u"TBtnNext"_s, u"下一记录"_s},
            {u"TBtnLast"_s, u"末记录"_s}});
    // The buttons are fetched by name, so the toolbar has to be built first.
    TBtnSelect = ToolButton(u"TBtnSelect"_s);
    TBtnHelp = ToolButton(u"TBtnHelp"_s);
    TBtnFirst = ToolButton(u"TBtnFirst"_s);
    TBtnPrior = ToolButton(u"TBtnPrior"_s);
    TBtnNext = ToolButton(u"TBtnNext"_s);
    TBtnLast = ToolButton(u"TBtnLast"_s);
    TBtnPrint->hide();
    TBtnHelp->hide();

    Panel1 = NewTitle(u"病区取药单"_s);

    auto* header = new QWidget(pnlBaseFormContainer);
    UMEdtCKDH = NewNumberEdit(header, u"UMEdtCKDH"_s, 8);
    IEdtLYBM = NewDepartmentLookup(header, u"IEdtLYBM"_s, u"VW_YF_YPCKFX"_s);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(new QLabel(u"取药单号"_s, header));
    headerLayout->addWidget(new QLabel(u"(&1)"_s, header));
    headerLayout->addWidget(UMEdtCKDH);
    headerLayout->addWidget(new QLabel(u"取药部门"_s, header));
    headerLayout->addWidget(IEdtLYBM);
    headerLayout->addStretch();

    // The small addend lifts an amount lying a hair below half a cent. A product of 1.0049996
    // gives 100.49996, with the addend 100.5000099, and so 1.01 instead of 1.00.
    QueryKSJYMX = NewCachedQuery(this, u"QueryKSJYMX"_s,
        u"SELECT A.*,round(A.LSDJ00*A.JCSL00*100+0.0000499)/100 C_CKJE FROM YF_KSJYMX A"
        u" WHERE A.JYDH00=:JYDH00 ORDER BY A.JYLSH0"_sql);

    DBGridEh1 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryKSJYMX);
    DBGridEh1->SetFooterVisible(true);
    DBGridEh1->SetStripes(true);
    // GridEnter decides where Enter leads, so the grid must not move on by itself.
    DBGridEh1->EnterMovesToNextColumn = false;
    // Only the quantity can be typed into. The name is read-only as a cell, yet typing there
    // reaches GridTyped and opens the lookup.
    for (const auto& [field, caption, readOnly] : {std::tuple {u"YPMC00"_s, u"药品名称"_s, true},
             {u"YPGG00"_s, u"规格"_s, true}, {u"DW0000"_s, u"单位"_s, true}, {u"JCSL00"_s, u"取药数量"_s, false},
             {u"LSDJ00"_s, u"零售价|单价"_s, true}, {u"C_CKJE"_s, u"零售价|金额 "_s, true}})
        DBGridEh1->AddColumn(u"col"_s + field, field, caption, field == u"YPMC00"_s ? 140 : 70)->ReadOnly = readOnly;
    DBGridEh1->Column(cName)->FooterKind = TFooterKind::Text;
    DBGridEh1->Column(cName)->FooterText = u"合计"_s;
    DBGridEh1->Column(cSpec)->FooterKind = TFooterKind::Count;
    DBGridEh1->Column(cRetail)->DisplayFormat = u"0.0000"_s;
    DBGridEh1->Column(cAmount)->DisplayFormat = u"0.00"_s;
    DBGridEh1->Column(cAmount)->FooterKind = TFooterKind::Sum;
    DBGridEh1->Column(cAmount)->FooterFormat = u"0.00"_s;

    // Each column takes four strings: field, caption, width and whether it is shown.
    // ApplyChosenDrug picks values by position, so inserting or reordering columns means changing
    // its indexes too. The last three are hidden and only carry values into the line.
    IEdtYPMC = NewGridLookup(DBGridEh1, u"IEdtYPMC"_s, 500, u"VW_YF_KSJCXX"_s,
        {u"YPMC00"_s, u"药品名称"_s, u"140"_s, u"是"_s, u"YPGG00"_s, u"规格"_s, u"80"_s, u"是"_s, u"YPBM00"_s,
            u"编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s,
            u"是"_s, u"KCDW00"_s, u"单位"_s, u"40"_s, u"是"_s, u"KSJCSL"_s, u"寄存数量"_s, u"60"_s, u"是"_s,
            u"YPNM00"_s, u"YPNM00"_s, u"0"_s, u"否"_s, u"K2J000"_s, u"K2J000"_s, u"0"_s, u"否"_s, u"LSJ000"_s,
            u"LSJ000"_s, u"0"_s, u"否"_s},
        u"YPBM00"_s, u"YPMC00"_s);

    SetEntryParts(UMEdtCKDH, QueryKSJYMX, DBGridEh1, u"JYDH00"_s, kGone);
    DBgridEhAgent1 = AddColumnChooser(TBtnSelect);
    LayOutPage(Panel1, header);
    SetModeParts({TBtnSelect, TBtnPrint});
    unitKey_ = false;
    WatchLookup(
        IEdtYPMC, [this] { ApplyChosenDrug(); }, [this] { SelectColumn(cQty); });
    // With no slip in progress Enter loads the number typed; otherwise it goes on to the ward.
    OnEnter(UMEdtCKDH, [this] { mode_ == 0 ? LoadSlip() : IEdtLYBM->setFocus(); });
    OnEnter(IEdtLYBM, [this] { SelectColumn(cName); });
    OnAltKey(Qt::Key_1, UMEdtCKDH);
    IEdtLYBM->installEventFilter(this);
}

void TfrmYF_YPQYCK::FormShow()
{
    TWardSlipEntryForm::FormShow();
    SetMode(0);
}

void TfrmYF_YPQYCK::ShowMode(int mode)
{
    // The ward is chosen when a slip is begun and stays with it.
    IEdtLYBM->setEnabled(mode == 1);
}

// Entry 4 of the lookup's result is the ward's number. An emptied text field counts as no ward,
// even if the result of an earlier choice is still there.
QString TfrmYF_YPQYCK::Ward() const
{
    if (mode_ == 1)
        return IEdtLYBM->text().trimmed().isEmpty() ? QString() : IEdtLYBM->ResultValues.value(4);
    return loadedWard_;
}

void TfrmYF_YPQYCK::CalcLine()
{
    if (!HasLines())
        return;
    // Prices and quantities are per stock unit: the factors cancel.
    const QString amount = WardLineAmount(QueryKSJYMX->FieldByName(u"LSDJ00"_s).AsString(),
        QueryKSJYMX->FieldByName(u"JCSL00"_s).AsString(), u"1"_s, u"1"_s);
    // An empty amount leaves the displayed value as it is.
    if (!amount.isEmpty())
        SetCalculatedFields({{u"C_CKJE"_s, amount}});
}

// The previous slip's number and ward are forgotten before the new document begins, so neither can
// slip into it.
void TfrmYF_YPQYCK::TBtnAddClick()
{
    IEdtLYBM->clear();
    IEdtLYBM->ResultValues.clear();
    loadedNo_.clear();
    loadedWard_.clear();
    BeginNewDocument(IEdtLYBM);
}

void TfrmYF_YPQYCK::LoadSlip()
{
    const QString number = UMEdtCKDH->text().trimmed();
    // Only pick-up slips: a deposit's lines carry batches and prices this window would not keep.
    Query head(u"SELECT R.BQBMBH,G.BMMC00 FROM YF_KSJY00 R LEFT JOIN VW_YF_YPCKFX G ON R.BQBMBH=G.BMBH00"
               u" WHERE R.JYZT00='0' AND R.JYLXBH='1' AND R.YFBMBH=:YFBMBH AND R.JYDH00=:JYDH00"_sql);
    head.ParamByName(u"YFBMBH"_s).SetAsString(QString::number(PharmacyDeptNo));
    // On failure the method leaves before any field is touched, so the slip shown before keeps its
    // number and ward.
    if (!OpenNumberedHeader(head, number))
        return;
    loadedNo_ = number;
    loadedWard_ = head.FieldByName(u"BQBMBH"_s).AsString();
    OpenLines(number);
    // Rebuilds the result as if the ward had been picked in the lookup, with the name first and
    // the number at position 4, where Ward looks for it.
    IEdtLYBM->ResultValues = {head.FieldByName(u"BMMC00"_s).AsString(), {}, {}, {}, loadedWard_};
    IEdtLYBM->setText(head.FieldByName(u"BMMC00"_s).AsString());
    SetMode(0);
}

// True means the key is used up and the grid must not handle it. Without a ward the key is
// swallowed too, since the lookup could not be limited to that ward's deposits.
bool TfrmYF_YPQYCK::GridTyped(const QString& text)
{
    if (mode_ == 0 || text.isEmpty() || !text[0].isPrint())
        return false;
    if (Ward().isEmpty()) {
        ShowWarning(u"请选择取药部门!"_s);
        IEdtLYBM->setFocus();
        return true;
    }
    // Other columns and other characters go back to the grid, which is how a quantity gets typed.
    if (DBGridEh1->Col() != cName || !(text[0].isLetterOrNumber() || text[0] == u' '))
        return false;
    IEdtYPMC->QueryOption.FilterStr = u" BQBMBH=:LOOKUP_BQBMBH"_sql;
    IEdtYPMC->QueryOption.FilterParams = {{u"LOOKUP_BQBMBH"_s, Ward()}};
    BeginGridDrugLookup(IEdtYPMC, DBGridEh1, text);
    return true;
}

void TfrmYF_YPQYCK::ApplyChosenDrug()
{
    // Pairs each line field with a position in the lookup's ten columns, so LSDJ00 takes the value
    // at 9, which is LSJ000.
    TakeDrugChoice(
        IEdtYPMC, 10, {{u"YPMC00", 0}, {u"YPGG00", 1}, {u"YPNM00", 7}, {u"DW0000", 5}, {u"ZHL000", 8}, {u"LSDJ00", 9}});
}

void TfrmYF_YPQYCK::GridEnter()
{
    if (mode_ == 0)
        return;
    const int col = DBGridEh1->Col();
    // The typed quantity has posted the line already.
    if (col != cName)
        CalcLine();
    EnterNext(col, {{cName, cQty}, {cQty, -1}});
}

bool TfrmYF_YPQYCK::CheckDocument()
{
    if (IEdtLYBM->text().trimmed().isEmpty()) {
        ShowWarning(u"取药部门不能为空!"_s);
        IEdtLYBM->setFocus();
        return false;
    }
    // Posts the line still being edited, so the loop below checks its typed values as well.
    if (QueryKSJYMX->GetState() != Query::State::Browse)
        QueryKSJYMX->Post();
    const QString ward = Ward();
    // The loop moves the grid's own cursor. A refusal returns from inside it, so the faulty line
    // is still the current one.
    for (QueryKSJYMX->First(); !QueryKSJYMX->Eof(); QueryKSJYMX->Next()) {
        const auto f = [this](const QString& name) { return LineText(name); };
        if (f(u"YPMC00"_s).trimmed().isEmpty())
            return Refuse(u"药品名称不能为空!"_s, cName);
        if (f(u"JCSL00"_s).isEmpty())
            return Refuse(u"JCSL00不能为空!"_s, cQty);
        const double quantity = f(u"JCSL00"_s).toDouble();
        if (quantity > 999999999)
            return Refuse(u"JCSL00超过有效范围[0..999999999]!"_s, cQty);
        // Each line alone against the balance; the confirmation refuses a drug's total beyond it.
        const std::optional<double> left = DepositLeftAfter(PharmacyDeptNo, ward, f(u"YPNM00"_s), quantity);
        // A deposit of 10 with a quantity of 12 leaves -2 and is refused, while a quantity of 10
        // leaves 0 and passes. Two lines of 6 each leave 4 and both pass here. When no balance
        // comes back the line is not refused.
        if (left && *left < 0)
            return Refuse(u"病区寄存数不足,无法保存!"_s, cQty);
    }
    return true;
}

void TfrmYF_YPQYCK::TBtnSaveClick()
{
    SaveEntered([](const DbError& e) { ShowDbFailure(e, u"错误"_s, &DbError::ErrorDetail); });
}

void TfrmYF_YPQYCK::SaveNew()
{
    if (QueryKSJYMX->IsEmpty()) {
        // Nothing was written for the slip: there is nothing to take back.
        QueryKSJYMX->CancelUpdates();
        UMEdtCKDH->clear();
        IEdtLYBM->clear();
        IEdtLYBM->ResultValues.clear();
        SetMode(0);
        return;
    }
    TWardSlipSave slip = NewWardSlip({});
    slip.Ward = Ward();
    // LoadSlip takes the number from UMEdtCKDH, so the saved slip has to be shown first. Loading
    // replaces the cached lines by the stored ones and returns to mode 0.
    ShowSaved(SaveWardSlip(slip));
    LoadSlip();
}

void TfrmYF_YPQYCK::SaveLoaded()
{
    // Copied first, so the closing message does not depend on loadedNo_ staying unchanged during
    // the save.
    const QString number = loadedNo_;
    if (DropEmptiedSlip())
        return;
    TWardSlipSave slip = NewWardSlip(number);
    slip.Ward = Ward();
    if (!SaveLoadedSlip(slip))
        return;
    // Reached only after a successful save. A failed one returns above with the changes still
    // pending, so the user can correct them and save again.
    QueryKSJYMX->CommitUpdates();
    ShowLoadedSaved(number);
}

// Ward gives an empty string after this in every mode, because both the text and the loaded number
// are gone.
void TfrmYF_YPQYCK::ForgetHeader()
{
    IEdtLYBM->clear();
    loadedWard_.clear();
}

void TfrmYF_YPQYCK::TBtnPrintClick()
{
    PrintDocumentLines(u"出库类型： 领用部门："_s + IEdtLYBM->text().trimmed(), u"编号:"_s);
}

bool TfrmYF_YPQYCK::GridKey(const QKeyEvent& key)
{
    // Keys with Alt or Ctrl are left out, so a shortcut such as Alt+1 is not taken as the start of
    // a drug name.
    return !(key.modifiers() & (Qt::AltModifier | Qt::ControlModifier)) && GridTyped(key.text());
}

bool TfrmYF_YPQYCK::eventFilter(QObject* watched, QEvent* event)
{
    // The row limit is read each time the field gains focus, so a later change of LookupRowLimit
    // still applies. The event is passed on in any case.
    if (watched == IEdtLYBM && event->type() == QEvent::FocusIn)
        RunGuarded([this] { IEdtLYBM->QueryOption.RecordNumber = LookupRowLimit; });
    return TWardSlipEntryForm::eventFilter(watched, event);
}
