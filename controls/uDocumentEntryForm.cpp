#include "uDocumentEntryForm.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UserMaskEdit.h"
#include "uDrugUnits.h"
#include "uFormGridHelpers.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QHash<QString, TToolButtonKind>& StandardTools()
{
    static const QHash<QString, TToolButtonKind> kinds {{u"TBtnAdd"_s, TToolButtonKind::Add},
        {u"TBtnDelete"_s, TToolButtonKind::Delete}, {u"TBtnEdit"_s, TToolButtonKind::Edit},
        {u"TBtnSelect"_s, TToolButtonKind::Options}, {u"TBtnOption"_s, TToolButtonKind::Options},
        {u"TBtnPrint"_s, TToolButtonKind::Print}, {u"TBtnSave"_s, TToolButtonKind::Save},
        {u"TBtnCancel"_s, TToolButtonKind::Cancel}, {u"TBtnFilter"_s, TToolButtonKind::Filter},
        {u"TBtnQuery"_s, TToolButtonKind::Query}, {u"TBtnExit"_s, TToolButtonKind::Exit},
        {u"TBtnHelp"_s, TToolButtonKind::Help}};
    return kinds;
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

QWidget* NewDocumentToolBar(QWidget* parent, const QStringList& names, const QHash<QString, QString>& captions)
{
    auto* toolBar = new QWidget(parent);
    toolBar->setObjectName(u"ToolBar1"_s);
    auto* tools = new QHBoxLayout(toolBar);
    tools->setContentsMargins(0, 0, 0, 0);
    for (const QString& name : names) {
        const auto kind = StandardTools().constFind(name);
        tools->addWidget(kind != StandardTools().constEnd() ? MakeToolButton(toolBar, name, *kind)
                                                            : MakeTextButton(toolBar, name, captions.value(name)));
    }
    tools->addStretch();
    return toolBar;
}

QToolButton* ToolBarButton(QWidget* toolBar, const QString& name)
{
    return toolBar->findChild<QToolButton*>(name, Qt::FindDirectChildrenOnly);
}

QAction* AddFilterRestoreItem(QToolButton* filter)
{
    return AddGridFilterMenu(filter, u"Z1"_s);
}

int& StoreUnitKindCounter()
{
    static int counter = 0;
    return counter;
}

TDocumentEntryForm::TDocumentEntryForm(QWidget* parent)
    : TBaseDLLForm(parent)
{ }

void TDocumentEntryForm::BuildToolBar(const QStringList& names, const QHash<QString, QString>& captions)
{
    ToolBar1 = NewDocumentToolBar(pnlBaseFormContainer, names, captions);
    TBtnAdd = ToolButton(u"TBtnAdd"_s);
    TBtnDelete = ToolButton(u"TBtnDelete"_s);
    TBtnEdit = ToolButton(u"TBtnEdit"_s);
    TBtnPrint = ToolButton(u"TBtnPrint"_s);
    TBtnSave = ToolButton(u"TBtnSave"_s);
    TBtnCancel = ToolButton(u"TBtnCancel"_s);
    TBtnExit = ToolButton(u"TBtnExit"_s);
    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnSave, &QToolButton::clicked, this, Guarded([this] {
        if (!LineBeingChosen())
            TBtnSaveClick();
    }));
    connect(TBtnCancel, &QToolButton::clicked, this, Guarded([this] { TBtnCancelClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    if (TBtnPrint)
        connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
}

QToolButton* TDocumentEntryForm::ToolButton(const QString& name) const
{
    return ToolBarButton(ToolBar1, name);
}

void TDocumentEntryForm::AddToToolBar(QWidget* widget)
{
    auto* tools = static_cast<QHBoxLayout*>(ToolBar1->layout());
    tools->insertWidget(tools->count() - 1, widget);
}

QAction* TDocumentEntryForm::WireGridFilter(QToolButton* filter, TDBGridEh* grid)
{
    QAction* restore = AddFilterRestoreItem(filter);
    connect(filter, &QToolButton::clicked, this, Guarded([this, grid] { ShowGridEhFilterDialog(this, grid); }));
    connect(restore, &QAction::triggered, this, Guarded([grid] { ClearGridEhFilter(grid); }));
    return restore;
}

void TDocumentEntryForm::SetEntryParts(TUserMaskEdit* number, Query* lines, TDBGridEh* grid)
{
    number_ = number;
    lines_ = lines;
    grid_ = grid;
    grid_->installEventFilter(this);
}

void TDocumentEntryForm::SetModeParts(
    const QList<QToolButton*>& browse, const QList<QToolButton*>& entry, const QList<QWidget*>& fields)
{
    browseButtons_ = browse;
    entryButtons_ = entry;
    entryFields_ = fields;
}

void TDocumentEntryForm::SetMode(int mode)
{
    mode_ = mode;
    const bool browse = mode == 0;
    for (QToolButton* b : {TBtnAdd, TBtnEdit, TBtnDelete, TBtnExit})
        b->setEnabled(browse);
    for (QToolButton* b : browseButtons_)
        b->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    for (QToolButton* b : entryButtons_)
        b->setEnabled(!browse);
    number_->setReadOnly(!browse);
    for (QWidget* w : entryFields_)
        w->setEnabled(!browse);
    grid_->SetEditable(!browse);
    ShowMode(mode);
    if (browse) {
        number_->selectAll();
        number_->setFocus();
    }
    ShowModuleHint(browse ? u"浏览"_s : EntryHint(mode));
}

QString TDocumentEntryForm::EntryHint(int mode) const
{
    return (mode == 1 ? u"增加"_s : u"修改"_s) + u"     F5--切换单位    Ctrl+Del键删除一行"_s;
}

void TDocumentEntryForm::EditLine()
{
    if (lines_->GetState() == Query::State::Browse)
        lines_->Edit();
}

void TDocumentEntryForm::PostLine()
{
    if (lines_->GetState() != Query::State::Browse)
        lines_->Post();
}

void TDocumentEntryForm::SelectColumn(int column)
{
    grid_->setFocus();
    grid_->SetCol(column);
}

void TDocumentEntryForm::AddLine()
{
    lines_->Append();
}

void TDocumentEntryForm::NextLine(int column)
{
    PostLine();
    lines_->Next();
    if (lines_->Eof() && mode_ == 1)
        AddLine();
    SelectColumn(column);
}

int TDocumentEntryForm::NextEditableColumn(int column, int last) const
{
    const int end = last < 0 ? grid_->ColumnCount() - 1 : std::min(last, grid_->ColumnCount() - 1);
    for (int next = column + 1; next <= end; ++next) {
        if (!grid_->Column(next)->ReadOnly && grid_->Column(next)->Visible())
            return next;
    }
    return -1;
}

void TDocumentEntryForm::TakeIntoLine(
    const QStringList& values, std::initializer_list<std::pair<const char16_t*, int>> taken)
{
    for (const auto& [field, at] : taken)
        lines_->FieldByName(QString::fromUtf16(field)).SetAsString(values.value(at));
}

void TDocumentEntryForm::CloseLookup(TInputEditBDE* lookup)
{
    lookup->clear();
    lookup->ResultValues.clear();
    lookup->hide();
}

void TDocumentEntryForm::PrintDocumentLines(const QString& headerLeft, const QString& numberCaption)
{
    if (!HasLines())
        return;
    const QString today = GetServerDateDashed();
    TcxGridPrintParam param;
    param.HeaderLeft = headerLeft;
    param.HeaderCenter = u"日期:"_s + today;
    param.HeaderRight = numberCaption + number_->text().trimmed() + u"  第: &[Page] 页"_s;
    param.FooterLeft = u"主任：         科主管："_s;
    param.FooterCenter = u"经办:"_s;
    param.FooterRight = u"打印日期："_s + today;
    PreviewCxGrid(grid_, param);
}

void TDocumentEntryForm::TakeCodeChoice(
    TInputEditBDE* lookup, const char16_t* nameField, const char16_t* codeField, int minValues)
{
    const QStringList values = lookup->ResultValues;
    const QString text = lookup->text();
    CloseLookup(lookup);
    if (values.size() < minValues || !lines_->Active())
        return;
    EditLine();
    lines_->FieldByName(QString::fromUtf16(nameField)).SetAsString(text);
    lines_->FieldByName(QString::fromUtf16(codeField)).SetAsString(values.value(1));
}

bool TDocumentEntryForm::HasLines() const
{
    return lines_->Active() && !lines_->IsEmpty();
}

void TDocumentEntryForm::SetLineAmounts(const QString& retailAmountField, const QString& retail, const QString& buy)
{
    lines_->FieldByName(retailAmountField).SetAsString(retail);
    lines_->FieldByName(u"C_GJJE"_s).SetAsString(buy);
    lines_->FieldByName(u"C_JXCJ"_s).SetAsString(QString::number(retail.toDouble() - buy.toDouble(), 'f', 2));
}

bool TDocumentEntryForm::SwitchToNextUnit(const QString& unitField, int& counter, bool withPrices)
{
    const QString drug = lines_->FieldByName(u"YPNM00"_s).AsString();
    if (drug.trimmed().isEmpty())
        return false;
    const QList<TDrugUnit> units = DrugUnitCycle(drug);
    const TDrugUnit* next = NextCycledUnit(units, lines_->FieldByName(unitField).AsString(), counter);
    if (!next)
        return false;
    // The quantity stays as typed; the unit and its factor (and prices) follow.
    EditLine();
    lines_->FieldByName(unitField).SetAsString(next->Unit);
    lines_->FieldByName(u"ZHL000"_s).SetAsString(next->Factor);
    if (withPrices) {
        lines_->FieldByName(u"LSDJ00"_s).SetAsString(next->RetailPrice);
        lines_->FieldByName(u"GJDJ00"_s).SetAsString(next->BuyPrice);
    }
    CalcLine();
    return true;
}

void TDocumentEntryForm::DropEmptyLastLine()
{
    PostLine();
    lines_->Last();
    if (lines_->IsEmpty() || !lines_->FieldByName(u"YPMC00"_s).AsString().trimmed().isEmpty())
        return;
    try {
        lines_->Delete();
    } catch (const DbError&) { }
}

bool TDocumentEntryForm::LineBeingChosen()
{
    if (mode_ == 0 || !HasLines() || !lines_->FieldByName(u"YPMC00"_s).AsString().trimmed().isEmpty())
        return false;
    for (const Lookup& lookup : std::as_const(lookups_)) {
        if (lookup.edit->isVisible()) {
            ShowWarning(u"药品名称不能为空!"_s);
            lookup.edit->setFocus();
            return true;
        }
    }
    return false;
}

void TDocumentEntryForm::DiscardLines()
{
    if (!lines_->Active())
        return;
    if (lines_->GetState() != Query::State::Browse)
        lines_->Cancel();
    lines_->CancelUpdates();
}

bool TDocumentEntryForm::Refuse(const QString& message, int column)
{
    ShowWarning(message);
    SelectColumn(column);
    return false;
}

bool TDocumentEntryForm::OpensLookup(const QKeyEvent& key)
{
    const QString text = key.text();
    return text.size() == 1 && (text[0].isLetterOrNumber() || text[0] == u' ')
        && !(key.modifiers() & (Qt::AltModifier | Qt::ControlModifier));
}

void TDocumentEntryForm::OfferDrugLookup(TInputEditBDE* lookup, const QString& text)
{
    lookup->QueryOption.FilterStr = Sql();
    lookup->QueryOption.FilterParams.clear();
    BeginGridDrugLookup(lookup, grid_, text);
}

void TDocumentEntryForm::WatchLookup(TInputEditBDE* lookup, std::function<void()> apply, std::function<void()> next)
{
    lookups_.append({lookup, std::move(apply), std::move(next)});
    lookup->installEventFilter(this);
}

void TDocumentEntryForm::OnEnter(QWidget* field, std::function<void()> next)
{
    enterOrder_.append({field, std::move(next)});
}

void TDocumentEntryForm::OnAltKey(int key, QWidget* field)
{
    altKeys_.append({key, field});
}

void TDocumentEntryForm::FormClose(TCloseAction& action)
{
    if (mode_ != 0 && !ConfirmYesNo(u"还未保存,您真的要退出吗？"_s, 3)) {
        action = TCloseAction::caNone;
        return;
    }
    TBaseDLLForm::FormClose(action);
}

bool TDocumentEntryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress && mode_ != 0) {
        const auto& k = *static_cast<QKeyEvent*>(event);
        bool consumed = false;
        RunGuarded([&] {
            const QString text = k.text();
            if (IsEnter(k.key())) {
                GridEnter();
                consumed = true;
            } else if (lineDeleteKey_ && k.key() == Qt::Key_Delete && (k.modifiers() & Qt::ControlModifier)) {
                if (!lines_->IsEmpty())
                    lines_->Delete();
                consumed = true;
            } else if (unsignedColumns_.contains(grid_->Col())
                && (text == u"e"_s || text == u"E"_s || text == u"-"_s)) {
                consumed = true;
            } else {
                consumed = GridKey(k);
            }
        });
        if (consumed)
            return true;
    }
    if (unitKey_ && watched == grid_ && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        RunGuarded([this] { SwitchLineUnit(); });
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (const Lookup& lookup : std::as_const(lookups_)) {
                if (watched == lookup.edit && lookup.edit->isVisible())
                    RunGuarded(lookup.apply);
            }
        }
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

void TDocumentEntryForm::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (tabInGrid_ && mode_ != 0 && key == Qt::Key_Tab) {
        HandleGridEhTabKey(this, grid_, key, shift);
        return;
    }
    if (mode_ != 0 && (shift & Qt::AltModifier)) {
        for (const auto& [altKey, field] : std::as_const(altKeys_)) {
            if (key == altKey) {
                field->setFocus();
                key = 0;
                return;
            }
        }
    }
    if (!IsEnter(key))
        return;
    QWidget* focus = focusWidget();
    for (const auto& [field, next] : std::as_const(enterOrder_)) {
        if (focus == field) {
            next();
            key = 0;
            return;
        }
    }
    for (const Lookup& lookup : std::as_const(lookups_)) {
        if (focus == lookup.edit) {
            lookup.apply();
            if (lookup.next)
                lookup.next();
            key = 0;
            return;
        }
    }
}
