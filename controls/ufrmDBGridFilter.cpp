/*
 * Lets the user narrow a grid's records with rows of column, operator, value and relation to the
 * next row. ShowGridFilterDialog drives one run: SetGrid takes the data set and the visible
 * columns, LoadRows puts back the rows of last time or the default template, and Confirm checks
 * the rows and hands them to the data set as a filter callback. The callback keeps its own copy of
 * the conditions, so filtering goes on after the dialog is gone. Templates come from the list
 * shared through FilterTemplateList, while the rows last used are kept in the form's GridFilters,
 * both looked up by form name and grid name.
 */
#include "ufrmDBGridFilter.h"

#include "Actions.h"
#include "DataGrid.h"
#include "FormWidgets.h"
#include "GbkText.h"
#include "InputEditBDE.h"
#include "uBaseDLLForm.h"
#include "uHisPubClass.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "ufrmInputBox.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString AndText = u"并且"_s;
// Only this text joins a row to the next one with "or"; any other relation text, an empty one
// included, counts as "and".
const QString OrText = u"或者"_s;

// A date-time as days since 1899-12-30, the time of day as the fraction: what a date field reads as a number.
double DaysOf(const QDateTime& at)
{
    // Noon on 1900-01-01 gives 2.5: two whole days after the base date plus 43200000 / 86400000
    // for the time.
    return double(QDate(1899, 12, 30).daysTo(at.date())) + at.time().msecsSinceStartOfDay() / 86400000.0;
}

// Looks the operator up by its exact wording, so these texts must stay the same as those the
// filter rows offer. An operator not in the table passes the record instead of hiding it.
bool CompareNumbers(const QString& op, double a, double b)
{
    static const std::pair<QString, bool (*)(double, double)> comparisons[]
        = {{u"等于"_s, &FloatEqual}, {u"不等于"_s, &FloatNotEqual}, {u"大于"_s, &FloatGreater},
            {u"大等于"_s, &FloatGreaterOrEqual}, {u"小于"_s, &FloatLess}, {u"小等于"_s, &FloatLessOrEqual}};
    for (const auto& [name, compare] : comparisons) {
        if (op == name)
            return compare(a, b);
    }
    return true;
}

// Orders text by character code, not by numeric value: in a text field "10" comes before "9", so
// "10" 大于 "9" fails here although it would pass in a number field. An unknown operator passes the
// record.
bool CompareTexts(const QString& op, const QString& a, const QString& b)
{
    if (op == u"等于"_s)
        return a.compare(b, Qt::CaseInsensitive) == 0;
    if (op == u"不等于"_s)
        return a.compare(b, Qt::CaseInsensitive) != 0;
    // Ordinal and case-sensitive.
    const int order = a.compare(b, Qt::CaseSensitive);
    if (op == u"大于"_s)
        return order > 0;
    if (op == u"大等于"_s)
        return order >= 0;
    if (op == u"小于"_s)
        return order < 0;
    if (op == u"小等于"_s)
        return order <= 0;
    return true;
}

// Tests one condition against the current record. A condition that cannot be applied, because the
// column name is empty, the field is missing or its kind is not text, number or date, passes, so
// it never hides a record by itself.
bool ConditionPasses(Query& dataSet, const TMyFilterItem& condition)
{
    if (condition.FieldName.isEmpty())
        return true;
    Field* field = dataSet.FindField(condition.FieldName);
    if (!field)
        return true;
    const FieldKind kind = field->Kind();
    if (kind != FieldKind::Text && kind != FieldKind::Number && kind != FieldKind::Date)
        return true;
    const QString& op = condition.OperatorText;
    // The null tests come before the value is looked at, since they need none.
    if (op == u"为空"_s)
        return field->IsNull();
    if (op == u"不为空"_s)
        return !field->IsNull();
    const QString& v = condition.Value;
    const QString text = field->AsString();
    // From here to the 结尾 tests the field is matched as text whatever its kind, so a number or a
    // date is compared as AsString writes it. An empty value is contained in every text, so 包含
    // then passes all records and 不包含 passes none.
    if (op == u"包含"_s)
        return text.contains(v, Qt::CaseInsensitive);
    if (op == u"不包含"_s)
        return !text.contains(v, Qt::CaseInsensitive);
    if (op == u"以..开头"_s)
        return text.startsWith(v, Qt::CaseInsensitive);
    if (op == u"不以..开头"_s)
        return !text.startsWith(v, Qt::CaseInsensitive);
    if (op == u"以..结尾"_s)
        return text.endsWith(v, Qt::CaseInsensitive);
    if (op == u"不以..结尾"_s)
        return !text.endsWith(v, Qt::CaseInsensitive);
    // Only the six comparison operators matter from here on, and they follow the field's kind:
    // text as text, numbers and dates as floating-point numbers.
    switch (kind) {
    case FieldKind::Text:
        return CompareTexts(op, text, v);
    case FieldKind::Number:
        return CompareNumbers(op, field->AsFloat(), SafeStrToFloat(v));
    default:
        try {
            return CompareNumbers(op, field->AsFloat(), DaysOf(TextToDateTime(v)));
        } catch (const ConvertError&) {
            // The dialog refuses such a value; a condition that cannot be read hides nothing.
            return true;
        }
    }
}

// Accepts null, which lets Restore call it without a test. Filtering is switched off before the
// filter text and the callback are removed.
void ClearFilterOf(Query* dataSet)
{
    if (!dataSet)
        return;
    dataSet->SetFiltered(false);
    dataSet->SetFilter(QString());
    dataSet->SetFilterCallback(nullptr);
}

QString RowText(int number)
{
    return u"第 "_s + QString::number(number) + u" 过滤项的"_s;
}

void FocusValue(TframeDBGridFilter* row)
{
    // A row has two value editors. isVisibleTo asks whether the edit box is shown within its row,
    // whether or not the row itself is on screen at the moment.
    if (row->edtFieldValue->isVisibleTo(row))
        row->edtFieldValue->setFocus();
    else
        row->cbbFieldValue->setFocus();
}

} // namespace

// Joins the conditions with "or" binding tighter than "and": neighbours linked by 或者 form a group,
// and every group must pass. For A 或者 B 并且 C the result is (A or B) and C; with A true and B and C
// false the record is hidden, though the usual precedence would keep it. An empty list or a closed
// data set accepts the record.
bool FilterRecordByConditions(Query& dataSet, const std::vector<TMyFilterItem>& conditions)
{
    if (!dataSet.Active())
        return true;
    bool accepted = true;
    bool group = true;
    for (size_t i = 0; i < conditions.size(); ++i) {
        const bool passes = ConditionPasses(dataSet, conditions[i]);
        // The link between two conditions is stored on the earlier one, so the relation text of
        // the last condition is not used.
        if (i > 0 && conditions[i - 1].RelationText.compare(OrText, Qt::CaseInsensitive) == 0) {
            group = group || passes;
        } else {
            // An "and" closes the group so far into accepted and starts a new one. For the first
            // condition both flags are still true, so this step changes nothing.
            accepted = accepted && group;
            group = passes;
        }
    }
    // The last group has not been folded in by the loop, so it is added here.
    return accepted && group;
}

// Replaces whatever filter the data set had. Filtering is off while the parts are exchanged and
// goes on last, when the new callback is in place.
void ApplyGridFilterConditions(Query& dataSet, std::vector<TMyFilterItem> conditions)
{
    dataSet.SetFiltered(false);
    dataSet.SetFilter(QString());
    // The conditions go with this data set's filter only: filtering another grid leaves this one alone.
    dataSet.SetFilterCallback(
        [conditions = std::move(conditions)](Query& record) { return FilterRecordByConditions(record, conditions); });
    dataSet.SetFiltered(true);
}

// This name is part of the key under which templates and remembered rows are found, so renaming a
// form cuts it off from those already stored. A form of class TfrmOrders without an object name
// gives "frmOrders"; null gives an empty name.
QString FilterFormName(const QWidget* form)
{
    if (!form)
        return {};
    if (!form->objectName().isEmpty())
        return form->objectName();
    // A form without a component name is known by its class, as a designed form would be named.
    QString name = QString::fromLatin1(form->metaObject()->className());
    if (name.startsWith(u'T'))
        name.remove(0, 1);
    return name;
}

// Builds the window and its actions but no filter rows: those need the columns, which SetGrid
// supplies later. form_ is null when the caller is not a TBaseDLLForm; the dialog still works, but
// the rows are not remembered.
TfrmDBGridFilter::TfrmDBGridFilter(QWidget* form)
    : TModalDialog(form)
    , form_(qobject_cast<TBaseDLLForm*>(form))
    , formName_(FilterFormName(form))
{
    setObjectName(u"frmDBGridFilter"_s);
    setWindowTitle(u"数据过滤设置"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(660, 360);

    TFilterTpMasterList& templates = FilterTemplateList();
    // The template list is shared between dialogs, so it is loaded again only when it belongs to
    // another department.
    if (templates.DeptNo != CurDeptNo)
        templates.LoadForDept(CurDeptNo);

    auto* layout = new QVBoxLayout(this);
    pnlTitle = Named<QWidget>(u"pnlTitle"_s, this);
    auto* title = new QHBoxLayout(pnlTitle);
    title->setContentsMargins(0, 0, 0, 0);
    title->addWidget(new QLabel(u"自定义过滤模板"_s, pnlTitle));
    cbbTemplate = Named<QComboBox>(u"cbbTemplate"_s, pnlTitle);
    cbbTemplate->setMinimumWidth(200);
    title->addWidget(cbbTemplate);
    BtnSave = Named<QToolButton>(u"BtnSave"_s, pnlTitle);
    BtnSave->setText(u"保存"_s);
    BtnSave->setToolTip(u"保存为模板"_s);
    title->addWidget(BtnSave);
    BtnDelete = Named<QToolButton>(u"BtnDelete"_s, pnlTitle);
    BtnDelete->setText(u"删除"_s);
    BtnDelete->setToolTip(u"删除本模板"_s);
    title->addWidget(BtnDelete);
    title->addStretch();
    layout->addWidget(pnlTitle);

    ScrollBoxContainer = Named<QScrollArea>(u"ScrollBoxContainer"_s, this);
    ScrollBoxContainer->setWidgetResizable(true);
    rowsHost_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsHost_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    // This stretch stays the last layout item and keeps the rows at the top; AddFilterRow inserts
    // in front of it.
    rowsLayout_->addStretch();
    ScrollBoxContainer->setWidget(rowsHost_);
    layout->addWidget(ScrollBoxContainer, 1);

    pnlBottom = Named<QWidget>(u"pnlBottom"_s, this);
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    chkSaveAsTpl = Named<QCheckBox>(u"chkSaveAsTpl"_s, u"同时存为模板"_s, pnlBottom);
    chkSaveAsDefFilter = Named<QCheckBox>(u"chkSaveAsDefFilter"_s, u"同时设为默认过滤条件"_s, pnlBottom);
    bottom->addWidget(chkSaveAsTpl);
    bottom->addWidget(chkSaveAsDefFilter);
    bottom->addStretch();
    layout->addWidget(pnlBottom);

    const auto button = [&](const QString& name, TAction* action) {
        auto* b = new QPushButton(action->text(), pnlBottom);
        b->setObjectName(name);
        // Without this, Enter in an editor could press one of these buttons, as a Qt dialog does
        // with auto-default buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, action, &TAction::Execute);
        bottom->addWidget(b);
        return b;
    };
    ACTConfirm = new TAction(u"ACTConfirm"_s, u"确定(&Q)"_s, {}, this);
    ACTConfirm->OnExecute = [this](TAction&) { Confirm(); };
    ACTCancel = new TAction(u"ACTCancel"_s, u"取消(&C)"_s, {}, this);
    ACTCancel->OnExecute = [this](TAction&) { SetModalResult(ModalResult::Cancel); };
    ACTRestore = new TAction(u"ACTRestore"_s, u"还原(&Z)"_s, {}, this);
    ACTRestore->OnExecute = [this](TAction&) { Restore(); };
    ACTNewItem = new TAction(u"ACTNewItem"_s, u"新增过虑项"_s, {}, this);
    ACTNewItem->setShortcut(QKeySequence(Qt::AltModifier | Qt::Key_N));
    ACTNewItem->setShortcutContext(Qt::WindowShortcut);
    ACTNewItem->OnExecute = [this](TAction&) { AddFilterRow(); };
    // The new-row action has no button here, so its shortcut reaches OnExecute through triggered,
    // and it must be added to the dialog for the shortcut to work.
    connect(ACTNewItem, &QAction::triggered, ACTNewItem, &TAction::Execute);
    addAction(ACTNewItem);
    btnConfirm = button(u"btnConfirm"_s, ACTConfirm);
    btnCancel = button(u"btnCancel"_s, ACTCancel);
    btnRestore = button(u"btnRestore"_s, ACTRestore);

    connect(BtnSave, &QToolButton::clicked, this, [this] { SaveAsTemplate(); });
    connect(BtnDelete, &QToolButton::clicked, this, [this] { DeleteTemplate(); });
    connect(cbbTemplate, &QComboBox::currentIndexChanged, this, [this] { TemplateChosen(); });
    // Asks only when a default already exists for this form and grid. On "no" the box unticks
    // itself with its signals blocked, so the handler does not run a second time.
    connect(chkSaveAsDefFilter, &QCheckBox::toggled, this, [this](bool on) {
        if (on && FilterTemplateList().HasDefaultFilter(formName_, GridName())
            && !ConfirmYesNo(u"之前已设置了默认过滤条件，确定要重新设置吗？"_s, 0)) {
            const QSignalBlocker blocker(chkSaveAsDefFilter);
            chkSaveAsDefFilter->setChecked(false);
        }
    });
    // Asks only when a template is chosen, because saving would then overwrite that one instead of
    // making a new one.
    connect(chkSaveAsTpl, &QCheckBox::toggled, this, [this](bool on) {
        if (on && ChosenTemplate() && !ConfirmYesNo(u"确定要对当前模板进行重置吗？"_s, 0)) {
            const QSignalBlocker blocker(chkSaveAsTpl);
            chkSaveAsTpl->setChecked(false);
        }
    });
}

// Must succeed before LoadRows: the rows take their columns from columns_, and the lookups use the
// grid's name. Returns false without a data set or when it is not open.
bool TfrmDBGridFilter::SetGrid(TDataGrid* grid)
{
    grid_ = grid;
    dataSet_ = grid ? grid->DataSet() : nullptr;
    if (!dataSet_ || !dataSet_->Active())
        return false;
    columns_.clear();
    for (TGridColumn* column : grid->Columns()) {
        if (!column->Visible())
            continue;
        Field* field = dataSet_->FindField(column->FieldName());
        // A column without a field in the data set is still offered, but as Unknown, which
        // ValidateFilterRows refuses.
        columns_.push_back({column->FieldName(), column->Caption(), field ? field->Kind() : FieldKind::Unknown});
    }
    return true;
}

QString TfrmDBGridFilter::GridName() const
{
    return grid_ ? grid_->objectName() : QString();
}

// Takes the first source that yields rows: those remembered on the form, then the default
// template, then a single blank row, so the dialog does not open empty.
void TfrmDBGridFilter::LoadRows()
{
    // The combo is filled before any row is made, because a change of its index to a template
    // entry runs TemplateChosen, which clears the rows.
    FilterTemplateList().FillTemplateCombo(cbbTemplate, formName_, GridName());
    if (form_ && form_->GridFilters) {
        for (int i = 0; i < form_->GridFilters->Count(); ++i) {
            const TFilterItem* item = form_->GridFilters->GetItem(i);
            if (item->FormName.compare(formName_, Qt::CaseInsensitive) == 0
                && item->GridName.compare(GridName(), Qt::CaseInsensitive) == 0)
                AddFilterRow()->Fill(item->FieldCaption, item->OperatorText, item->ValueText, item->RelationText);
        }
    }
    if (rows_.isEmpty()) {
        if (const TFilterTpMasterItem* def = FilterTemplateList().FindDefaultFilter(formName_, GridName()))
            FillTemplateRows(*def);
    }
    if (rows_.isEmpty())
        AddFilterRow();
    // AddFilterRow numbers the rows before Fill sets their relation, so the brackets are worked
    // out again once all relations are known.
    RenumberRows();
}

// Replaces the entries of this form and grid and leaves those of other grids alone. Does nothing
// when the form keeps no GridFilters.
void TfrmDBGridFilter::RememberRows() const
{
    if (!form_ || !form_->GridFilters)
        return;
    TFilterItemList& list = *form_->GridFilters;
    // Runs backwards because each Delete moves the later entries down by one; going forwards would
    // skip the entry after a deleted one.
    for (int i = list.Count() - 1; i >= 0; --i) {
        const TFilterItem* item = list.GetItem(i);
        if (item->FormName.compare(formName_, Qt::CaseInsensitive) == 0
            && item->GridName.compare(GridName(), Qt::CaseInsensitive) == 0)
            list.Delete(i);
    }
    for (const TframeDBGridFilter* row : Rows()) {
        TFilterItem* item = list.Add();
        item->FormName = formName_;
        item->GridName = GridName();
        item->FieldName = row->FieldName();
        item->FieldCaption = row->FieldCaption();
        item->OperatorText = row->OperatorText();
        item->ValueText = row->ValueText().trimmed();
        item->RelationText = row->RelationText();
    }
}

// Leaves out entries that have become null, so callers need not test the pointers. The list is a
// copy, and rows_ may change while a caller walks through it.
QList<TframeDBGridFilter*> TfrmDBGridFilter::Rows() const
{
    QList<TframeDBGridFilter*> rows;
    for (const auto& row : rows_) {
        if (row)
            rows << row.data();
    }
    return rows;
}

// Appends a blank row and returns it for the caller to Fill. The columns are set first, so that
// Fill has them to work with.
TframeDBGridFilter* TfrmDBGridFilter::AddFilterRow()
{
    // Counts rows ever made, not rows present, which keeps object names unique: after making three
    // and closing the second, the next is frameDBGridFilter_4.
    ++rowsMade_;
    auto* row = new TframeDBGridFilter(rowsHost_, u"frameDBGridFilter_"_s + QString::number(rowsMade_));
    row->setProperty("Tag", rowsMade_);
    rowsLayout_->insertWidget(rowsLayout_->count() - 1, row);
    row->SetColumns(columns_);
    row->OnRowClose = [this](TframeDBGridFilter* r) { CloseRow(r); };
    row->OnRelationChanged = [this](TframeDBGridFilter*) { RenumberRows(); };
    row->OnAddPressed = [this](TframeDBGridFilter*) { AddFilterRow(); };
    rows_.append(row);
    row->show();
    RenumberRows();
    return row;
}

// Reached through the row's own OnRowClose, so the row is deleted later; deleting it at once would
// destroy the object whose handler is still running. It leaves rows_ first, so that RenumberRows
// no longer counts it.
void TfrmDBGridFilter::CloseRow(TframeDBGridFilter* row)
{
    rows_.removeAll(row);
    row->hide();
    row->deleteLater();
    RenumberRows();
}

// Leaves no row at all; TemplateChosen fills in new ones right after.
void TfrmDBGridFilter::ClearRows()
{
    for (TframeDBGridFilter* row : Rows()) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
}

// Must run after every change to the number, order or relations of the rows, since numbers,
// brackets and buttons all depend on position. The first row cannot be closed, and only the last
// one shows the add button.
void TfrmDBGridFilter::RenumberRows()
{
    const QList<TframeDBGridFilter*> rows = Rows();
    for (int i = 0; i < rows.size(); ++i) {
        TframeDBGridFilter* row = rows[i];
        row->lblTag->setText(QString::number(i + 1));
        row->setProperty("Tag", i + 1);
        const bool isOr = row->RelationText() == OrText;
        const bool prevOr = i > 0 && rows[i - 1]->RelationText() == OrText;
        QString flag;
        // The bracket marks rows joined by "or". With three rows related by 或者 and 或者 the flags
        // are ┐, ︱ and ┘; with 或者 and 并且 they are ┐, ┘ and none.
        if (rows.size() > 1) {
            if (i == 0)
                flag = isOr ? u"┐"_s : QString();
            else if (i == rows.size() - 1)
                flag = prevOr ? u"┘"_s : QString();
            else if (prevOr)
                flag = isOr ? u"︱"_s : u"┘"_s;
            else
                flag = isOr ? u"┐"_s : QString();
        }
        row->lblFlag->setText(flag);
        row->SetTitleShown(i == 0);
        row->BtnClose->setEnabled(i != 0);
        row->BtnAdd->setVisible(i == rows.size() - 1);
    }
}

// Stops at the first row that fails, tells the user its number and puts the focus on the editor to
// correct. Confirm and SaveAsTemplate rely on it before they use the rows.
bool TfrmDBGridFilter::ValidateFilterRows()
{
    const QList<TframeDBGridFilter*> rows = Rows();
    for (int i = 0; i < rows.size(); ++i) {
        TframeDBGridFilter* row = rows[i];
        const TFieldItem* column = row->Column();
        if (!column) {
            ShowMsg(RowText(i + 1) + u"<列名>不能为空"_s);
            row->cbbFieldName->setFocus();
            return false;
        }
        // A column the record filter cannot read would let every record through unnoticed.
        if (column->DataType != FieldKind::Text && column->DataType != FieldKind::Number
            && column->DataType != FieldKind::Date) {
            ShowMsg(RowText(i + 1) + u"<列名>不能用于过滤"_s);
            row->cbbFieldName->setFocus();
            return false;
        }
        const QString op = row->OperatorText();
        if (op.isEmpty()) {
            ShowMsg(RowText(i + 1) + u"<运算符>不能为空"_s);
            row->cbbOperType->setFocus();
            return false;
        }
        if (!OperatorTakesValue(op))
            continue;
        const QString value = row->ValueText().trimmed();
        // An empty value is allowed once the user agrees; the date check below is then skipped.
        if (value.isEmpty()) {
            if (!ConfirmOkCancel(RowText(i + 1) + u"<列值>为空，确定继续吗？"_s, 0)) {
                FocusValue(row);
                return false;
            }
            continue;
        }
        // Only comparisons need a whole date. The other operators match a date as text, so a
        // fragment such as "2024-0" is accepted for 包含.
        if (column->DataType == FieldKind::Date && IsComparisonOperator(op)) {
            try {
                TextToDateTime(value);
            } catch (const ConvertError&) {
                ShowMsg(RowText(i + 1) + u"<列值>不是有效的日期"_s);
                FocusValue(row);
                return false;
            }
        }
    }
    return true;
}

// The combo carries each template as a void pointer, and the cast back is unchecked, so whatever
// fills the combo must store exactly this type. Returns null when nothing is selected or the entry
// holds no pointer. The item belongs to the shared list, not to the dialog.
TFilterTpMasterItem* TfrmDBGridFilter::ChosenTemplate() const
{
    if (cbbTemplate->currentIndex() < 0)
        return nullptr;
    return static_cast<TFilterTpMasterItem*>(cbbTemplate->currentData().value<void*>());
}

// Overwrites the item's rows with those on screen. The item must already have its MBID00, because
// it is copied into every detail row; MXXH00 counts from 1 in screen order.
void TfrmDBGridFilter::FillTemplateItem(TFilterTpMasterItem& item) const
{
    item.CTNAME = formName_;
    item.GDNAME = GridName();
    item.Rows.Clear();
    item.Rows.MBID00 = item.MBID00;
    const QList<TframeDBGridFilter*> rows = Rows();
    for (int i = 0; i < rows.size(); ++i) {
        TFilterTpDetailItem* detail = item.Rows.Add();
        detail->MBID00 = item.MBID00;
        detail->MXXH00 = i + 1;
        detail->MXZDID = rows[i]->FieldName();
        detail->MXZDMC = rows[i]->FieldCaption();
        detail->YXF000 = rows[i]->OperatorText();
        detail->ZDZ000 = rows[i]->ValueText().trimmed();
        detail->GXF000 = rows[i]->RelationText();
    }
}

// Adds to the rows present and does not clear them; a caller that wants to replace them runs
// ClearRows first. Columns are given to Fill by caption, not by field name.
void TfrmDBGridFilter::FillTemplateRows(const TFilterTpMasterItem& item)
{
    for (int i = 0; i < item.Rows.Count(); ++i) {
        const TFilterTpDetailItem* detail = item.Rows.GetItem(i);
        AddFilterRow()->Fill(detail->MXZDMC, detail->YXF000, detail->ZDZ000, detail->GXF000);
    }
    RenumberRows();
}

void TfrmDBGridFilter::TemplateChosen()
{
    // An entry without a template leaves the rows as they are.
    const TFilterTpMasterItem* item = ChosenTemplate();
    if (!item)
        return;
    ClearRows();
    FillTemplateRows(*item);
}

namespace {

// A template save that failed leaves the list as the database has it.
void UndoFailedSave(TFilterTpMasterList& list, TFilterTpMasterItem* item, const QString& oldName, quint8 kind)
{
    // An item that was never stored is taken out of the list instead of being reset. kind matches
    // the MBLB00 of the save: 1 for a named template, 0 for the default filter.
    if (item->EditState == tpsNew) {
        list.RemoveUnsaved(kind);
        return;
    }
    item->MBMC00 = oldName;
    item->Rows.SetTemplateId(item->MBID00);
    item->EditState = tpsLoaded;
}

bool NameTooLong(const QString& name)
{
    // The limit is 20 bytes in GBK, where a Chinese character takes two: ten of them fit, eleven
    // make 22 and are refused, while twenty ASCII letters still fit.
    if (ToGbk(name).size() <= 20)
        return false;
    ShowMsg(u"模板名称不能大于20个字符长度！"_s);
    return true;
}

} // namespace

// Overwrites the chosen template, or asks for a name and makes a new one when none is chosen.
// Returns false when the user backs out, a check fails or the save fails. Confirm passes false for
// validate, having checked the rows already.
bool TfrmDBGridFilter::SaveAsTemplate(bool validate)
{
    if (Rows().isEmpty()) {
        ShowMsg(u"没有过滤项，不能保存为模板"_s);
        return false;
    }
    if (validate && !ValidateFilterRows())
        return false;
    TFilterTpMasterList& list = FilterTemplateList();
    TFilterTpMasterItem* item = ChosenTemplate();
    QString oldName;
    if (!item) {
        QString name;
        TfrmInputBox::ShowInputBox(u"请输入模板名称"_s, u"输入"_s, {}, {}, name);
        name = name.trimmed();
        if (name.isEmpty() || NameTooLong(name))
            return false;
        item = list.Add();
        item->EditState = tpsNew;
        item->CJR000 = CurOperatorNo;
        // The id must be set before FillTemplateItem, which copies it into the detail rows.
        item->SetTemplateId(NewFilterTemplateId());
        item->BMBH00 = list.DeptNo;
        item->MBLB00 = 1;
        item->MBMC00 = name;
    } else {
        if (!ConfirmOkCancel(u"确定要修改当前模板吗？"_s, 0))
            return false;
        QString name;
        TfrmInputBox::ShowInputBoxEx(u"要修改新的模板名称吗？"_s, u"输入"_s, {}, {}, item->MBMC00, 0, name);
        name = name.trimmed();
        // An empty answer is not an error here: the template keeps its present name.
        if (!name.isEmpty() && NameTooLong(name))
            return false;
        // Kept before the name is replaced, so that UndoFailedSave can put it back.
        oldName = item->MBMC00;
        item->EditState = tpsChanged;
        item->XGR000 = CurOperatorNo;
        if (!name.isEmpty())
            item->MBMC00 = name;
    }
    FillTemplateItem(*item);
    if (item->Save()) {
        // The combo is filled again so that a new or renamed template shows up in it.
        list.FillTemplateCombo(cbbTemplate, formName_, GridName());
        return true;
    }
    UndoFailedSave(list, item, oldName, 1);
    return false;
}

// Reuses the default already there for this form and grid, so saving again changes that item
// instead of adding a second one. It does not check the rows itself; Confirm has done so before
// calling.
bool TfrmDBGridFilter::SaveAsDefaultFilter()
{
    if (Rows().isEmpty()) {
        ShowMsg(u"没有过滤项，不能保存为默认过滤条件"_s);
        return false;
    }
    TFilterTpMasterList& list = FilterTemplateList();
    TFilterTpMasterItem* item = list.FindDefaultFilter(formName_, GridName());
    QString oldName;
    if (item) {
        oldName = item->MBMC00;
        item->EditState = tpsChanged;
        item->XGR000 = CurOperatorNo;
    } else {
        item = list.Add();
        item->EditState = tpsNew;
        item->CJR000 = CurOperatorNo;
        item->SetTemplateId(NewFilterTemplateId());
        item->BMBH00 = list.DeptNo;
    }
    item->MBLB00 = 0;
    item->MBMC00 = u"默认查询条件"_s;
    FillTemplateItem(*item);
    if (item->Save())
        return true;
    UndoFailedSave(list, item, oldName, 0);
    return false;
}

// The item leaves the list only after Save has succeeded; on failure its state goes back to loaded
// and it stays available.
void TfrmDBGridFilter::DeleteTemplate()
{
    TFilterTpMasterItem* item = ChosenTemplate();
    if (!item) {
        ShowMsg(u"请选择要删除的模板"_s);
        return;
    }
    if (!ConfirmOkCancel(u"确定要删除该过滤模板吗？"_s, 0))
        return;
    TFilterTpMasterList& list = FilterTemplateList();
    item->EditState = tpsDeleted;
    if (!item->Save()) {
        item->EditState = tpsLoaded;
        return;
    }
    list.RemoveItem(item);
    // Until this refill the combo entry still carries the pointer of the item just removed.
    list.FillTemplateCombo(cbbTemplate, formName_, GridName());
}

// Nothing is saved or filtered unless all rows pass. The results of the two saves are not tested,
// so the filter is applied and the dialog closes even when a save was cancelled or failed.
void TfrmDBGridFilter::Confirm()
{
    if (!ValidateFilterRows())
        return;
    // The rows were just checked: the saves below do not ask again.
    if (chkSaveAsTpl->isChecked())
        SaveAsTemplate(false);
    if (chkSaveAsDefFilter->isChecked())
        SaveAsDefaultFilter();
    std::vector<TMyFilterItem> conditions;
    for (const TframeDBGridFilter* row : Rows())
        conditions.push_back({row->FieldName(), row->OperatorText(), row->ValueText().trimmed(), row->RelationText()});
    if (dataSet_)
        ApplyGridFilterConditions(*dataSet_, std::move(conditions));
    SetModalResult(ModalResult::Ok);
}

// Removes the filter at once but closes with Cancel, so ShowGridFilterDialog returns false and the
// rows remembered earlier stay as they were.
void TfrmDBGridFilter::Restore()
{
    ClearFilterOf(dataSet_);
    SetModalResult(ModalResult::Cancel);
}

// Returns true only when the user confirmed. It returns false without opening the dialog when
// there is no grid or its data set is not open.
bool ShowGridFilterDialog(QWidget* form, TDataGrid* grid)
{
    if (!grid)
        return false;
    TfrmDBGridFilter dialog(form);
    if (!dialog.SetGrid(grid))
        return false;
    dialog.LoadRows();
    if (dialog.ShowModal() != ModalResult::Ok)
        return false;
    // Done after the dialog closes with OK but while it still exists, since the rows are read from
    // its widgets.
    dialog.RememberRows();
    return true;
}
