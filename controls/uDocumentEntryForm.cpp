/*
 * Carries the shared work of a form that edits one numbered document as a header and a grid of
 * lines. A derived form builds its tool bar and hands over its number edit, query and grid with
 * SetEntryParts before the other methods use them. mode_ steers the rest: 0 browses, 1 enters a
 * new document, 2 changes a loaded one, and SetMode switches the controls to match. Keys and focus
 * changes come in through eventFilter and FormKeyDown, which run the steps registered by
 * WatchLookup and OnEnter. Saving passes ReadyToSave and ends in SaveNew or SaveLoaded.
 */
#include "uDocumentEntryForm.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uDrugUnits.h"
#include "uFormGridHelpers.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QHash<QString, TToolButtonKind>& StandardTools()
{
    static const QHash<QString, TToolButtonKind> kinds {{u"TBtnAdd"_s, TToolButtonKind::Add},
        {u"TBtnDelete"_s, TToolButtonKind::Delete}, {u"TBtnEdit"_s, TToolButtonKind::Edit},
        {u"TBtnConfirm"_s, TToolButtonKind::Confirm}, {u"TBtnSelect"_s, TToolButtonKind::Options},
        {u"TBtnOption"_s, TToolButtonKind::Options}, {u"TBtnPrint"_s, TToolButtonKind::Print},
        {u"TBtnSave"_s, TToolButtonKind::Save}, {u"TBtnCancel"_s, TToolButtonKind::Cancel},
        {u"TBtnFilter"_s, TToolButtonKind::Filter}, {u"TBtnQuery"_s, TToolButtonKind::Query},
        {u"TBtnExit"_s, TToolButtonKind::Exit}, {u"TBtnHelp"_s, TToolButtonKind::Help}};
    return kinds;
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

QWidget* NewDocumentToolBar(QWidget* parent, const QStringList& names, const QHash<QString, QString>& captions)
{
    auto* toolBar = Named<QWidget>(u"ToolBar1"_s, parent);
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

QGridLayout* NewHeaderGrid(QWidget* header)
{
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

// An empty caption or a null field takes no column, so the rest moves left: {"A", x}, {"", y} puts
// the label in column 0, x in 1 and y in 2. The grid must already be installed on a widget, which
// becomes the labels' parent.
void AddHeaderRow(QGridLayout* grid, int row, std::initializer_list<std::pair<QString, QWidget*>> fields)
{
    QWidget* header = grid->parentWidget();
    int at = 0;
    for (const auto& [caption, field] : fields) {
        if (!caption.isEmpty())
            grid->addWidget(new QLabel(caption, header), row, at++);
        if (field)
            grid->addWidget(field, row, at++);
    }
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
    // The value outlives the forms and is shared by whoever asks for it, so a change made through
    // the reference is seen by the next caller.
    static int counter = 0;
    return counter;
}

TDocumentEntryForm::TDocumentEntryForm(QWidget* parent)
    : TBaseDLLForm(parent)
{ }

// names must hold the add, delete, edit, save, cancel and exit buttons, since SetMode uses their
// pointers without a test. The print button may be left out.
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
    // The last item is the stretch from NewDocumentToolBar. With seven buttons and the stretch,
    // count() is 8 and the widget goes in at 7, after the buttons and before the stretch.
    tools->insertWidget(tools->count() - 1, widget);
}

QAction* TDocumentEntryForm::WireGridFilter(QToolButton* filter, TDBGridEh* grid)
{
    QAction* restore = AddFilterRestoreItem(filter);
    connect(filter, &QToolButton::clicked, this, Guarded([this, grid] { ShowGridEhFilterDialog(this, grid); }));
    connect(restore, &QAction::triggered, this, Guarded([grid] { ClearGridEhFilter(grid); }));
    return restore;
}

TUserMaskEdit* TDocumentEntryForm::NewNumberEdit(QWidget* parent, const QString& name, int maxLength)
{
    auto* number = new TUserMaskEdit(parent, name);
    number->SetUserMaskType({TUserMaskValue::uvInt});
    // This limit works on typed characters, so a longer number put in by TypedNumber through
    // setText is kept whole.
    number->MaxLength = maxLength;
    return number;
}

QLabel* TDocumentEntryForm::NewTitle(const QString& text, const QString& name)
{
    auto* title = new QLabel(text, pnlBaseFormContainer);
    if (!name.isEmpty())
        title->setObjectName(name);
    title->setAlignment(Qt::AlignCenter);
    return title;
}

TInputEditBDE* TDocumentEntryForm::NewDepartmentLookup(QWidget* parent, const QString& name, const QString& view)
{
    auto* lookup = new TInputEditBDE(parent, name);
    SetLookupTable(lookup, view,
        {u"BMMC00"_s, u"供货部门名称"_s, u"160"_s, u"是"_s, u"BH0000"_s, u"编号"_s, u"60"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s, u"BMBH00"_s, u"BMBH00"_s,
            u"0"_s, u"否"_s},
        u"BH0000"_s, u"BMMC00"_s);
    return lookup;
}

TInputEditBDE* TDocumentEntryForm::NewStaffLookup(QWidget* parent, const QString& name)
{
    auto* lookup = new TInputEditBDE(parent, name);
    SetLookupTable(lookup, u"BM_YGBM00"_s,
        {u"XKH000"_s, u"编号"_s, u"60"_s, u"是"_s, u"ZWXM00"_s, u"名称"_s, u"80"_s, u"是"_s, u"PYSM00"_s, u"拼音首码"_s,
            u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s, u"YGBH00"_s, u"内码"_s, u"0"_s, u"否"_s},
        u"XKH000"_s, u"ZWXM00"_s);
    return lookup;
}

TDBgridEhAgent* TDocumentEntryForm::AddColumnChooser(QToolButton* chooser)
{
    chooser_ = new TDBgridEhAgent(this, u"DBgridEhAgent1"_s);
    chooser_->SetSource(grid_);
    connect(chooser, &QToolButton::clicked, this, Guarded([this] { chooser_->ShowColumnChooser(); }));
    return chooser_;
}

// Needs ToolBar1 and grid_ in place, so it follows BuildToolBar and SetEntryParts. The stretch of
// 1 gives the grid the spare height.
void TDocumentEntryForm::LayOutPage(QWidget* title, QWidget* header)
{
    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    if (title)
        layout->addWidget(title);
    layout->addWidget(header);
    layout->addWidget(grid_, 1);
}

void TDocumentEntryForm::FormCreate()
{
    TBaseDLLForm::FormCreate();
    if (chooser_)
        chooser_->AgentCreate();
}

void TDocumentEntryForm::SetEntryParts(
    TUserMaskEdit* number, Query* lines, TDBGridEh* grid, const QString& numberParam, const QString& notFound)
{
    notFound_ = notFound;
    number_ = number;
    lines_ = lines;
    grid_ = grid;
    numberParam_ = numberParam;
    grid_->installEventFilter(this);
}

void TDocumentEntryForm::OpenLines(const QString& number)
{
    // The query is closed first so that the new number takes effect with the next Open. Several
    // methods pass an empty number to get an open query for a form that holds no document, and
    // AddLine then has something to append to.
    lines_->Close();
    lines_->ParamByName(numberParam_).SetAsString(number);
    lines_->Open();
}

QString TDocumentEntryForm::TypedNumber(const QString& counter)
{
    QString number = number_->text().trimmed();
    // The expanded number is written back because StillLoaded later compares the edit's text with
    // loadedNo_; a short number left in the edit would no longer match.
    if (GetUserParam(u"YF_AutoMatch"_s, u"N"_s) == u"Y"_s && !number.isEmpty()) {
        number = ExpandDocumentNo(counter, number).trimmed();
        number_->setText(number);
    }
    return number;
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
    // Read-only rather than disabled: the number can still be focused and copied during entry. In
    // browsing it is selected below, so the next typed number replaces it.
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

void TDocumentEntryForm::NextOrNewLine()
{
    PostLine();
    if (mode_ == 1) {
        // A new line goes to the end even when the current one is in the middle, unlike NextLine,
        // which then moves one line down.
        lines_->Last();
        AddLine();
    } else {
        lines_->Next();
    }
    SelectColumn(0);
}

bool TDocumentEntryForm::AppendWithinLimit()
{
    // Posting first settles the line in hand before the count. With a limit of 20, a count of 19
    // still appends and a count of 20 warns and returns false.
    PostLine();
    if (lines_->RecordCount() >= Setting_YK_RCKTJDDYHS) {
        ShowWarning(u"一张单据最多允许输入"_s + QString::number(Setting_YK_RCKTJDDYHS) + u"条药品!"_s);
        return false;
    }
    lines_->Append();
    return true;
}

std::pair<TInputEditBDE*, TInputEditBDE*> TDocumentEntryForm::AddMakerAndPlaceLookups(int makerColumn, int placeColumn)
{
    makerColumn_ = makerColumn;
    placeColumn_ = placeColumn;
    maker_ = new TInputEditBDE(grid_->viewport(), u"IEdtCJ"_s);
    // The code is the second field listed, and TakeCodeChoice reads the code from result value 1;
    // a change in this order has to be matched there.
    SetLookupTable(maker_, u"BM_YPSCCJ"_s,
        {u"SCCJZW"_s, u"厂家"_s, u"160"_s, u"是"_s, u"SCCJBH"_s, u"编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s,
            u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s, u"是"_s},
        u"SCCJBH"_s, u"SCCJZW"_s);
    place_ = new TInputEditBDE(grid_->viewport(), u"IEdtCFWZ"_s);
    SetLookupTable(place_, u"BM_YPCFWZ"_s,
        {u"CFWZMC"_s, u"存放位置"_s, u"140"_s, u"是"_s, u"CFWZBH"_s, u"编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s,
            u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s, u"是"_s},
        u"CFWZBH"_s, u"CFWZMC"_s);
    maker_->hide();
    place_->hide();
    WatchLookup(
        maker_, [this] { TakeCodeChoice(maker_, u"SCCJZW", u"SCCJBH", 4); }, [this] { SelectColumn(makerColumn_); });
    WatchLookup(
        place_, [this] { TakeCodeChoice(place_, u"CFWZMC", u"CFWZBH"); },
        [this] { mode_ == 1 ? NextOrNewLine() : SelectColumn(placeColumn_); });
    return {maker_, place_};
}

bool TDocumentEntryForm::OfferMakerOrPlace(int column, const QString& text)
{
    if (column != makerColumn_ && column != placeColumn_)
        return false;
    const bool maker = column == makerColumn_;
    EditLine();
    lines_->FieldByName(maker ? u"SCCJZW"_s : u"CFWZMC"_s).SetAsString(u" "_s);
    BeginGridLookup(maker ? maker_ : place_, grid_, text);
    return true;
}

// A negative last means the grid's final column, and a larger one is cut to it. From column 2,
// with 3 read-only and 4 hidden, the answer is 5 if that can be edited; -1 means nothing is left
// up to the end.
int TDocumentEntryForm::NextEditableColumn(int column, int last) const
{
    const int end = last < 0 ? grid_->ColumnCount() - 1 : std::min(last, grid_->ColumnCount() - 1);
    for (int next = column + 1; next <= end; ++next) {
        if (!grid_->Column(next)->ReadOnly && grid_->Column(next)->Visible())
            return next;
    }
    return -1;
}

void TDocumentEntryForm::TakeIntoLine(const QStringList& values, const TakenFields& taken)
{
    for (const auto& [field, at] : taken)
        lines_->FieldByName(QString::fromUtf16(field)).SetAsString(values.value(at));
}

void TDocumentEntryForm::TakeDrugChoice(TInputEditBDE* lookup, int minValues, const TakenFields& taken)
{
    const QStringList values = lookup->ResultValues;
    // Fewer values than minValues means that no complete choice was made: the line keeps its
    // content, but the lookup closes all the same.
    if (values.size() >= minValues) {
        EditLine();
        TakeIntoLine(values, taken);
        CalcLine();
    }
    CloseLookup(lookup);
}

void TDocumentEntryForm::CloseLookup(TInputEditBDE* lookup)
{
    lookup->clear();
    // Emptied before hide(), because hiding a focused edit can raise FocusOut and bring apply
    // round again; it then finds no values to take.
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

void TDocumentEntryForm::PrintStoreReturnLines(const QString& title)
{
    if (!HasLines())
        return;
    TcxGridPrintParam param;
    param.HeaderCenter = CurHospitalName + title;
    param.HeaderRight = u"№"_s + number_->text().trimmed() + u" 第: &[Page] 页"_s;
    param.FooterLeft = u"药品会计："_s;
    param.FooterCenter = u"仓管员：           经办人:"_s;
    param.FooterRight = u"打印日期："_s + GetServerDateDashed();
    PreviewCxGrid(grid_, param);
}

void TDocumentEntryForm::TakeCodeChoice(
    TInputEditBDE* lookup, const char16_t* nameField, const char16_t* codeField, int minValues)
{
    // Both are copied first because CloseLookup empties them. The name written to the line is the
    // text shown in the edit, the code is the second result value.
    const QStringList values = lookup->ResultValues;
    const QString text = lookup->text();
    CloseLookup(lookup);
    if (values.size() < minValues || !lines_->Active())
        return;
    EditLine();
    lines_->FieldByName(QString::fromUtf16(nameField)).SetAsString(text);
    lines_->FieldByName(QString::fromUtf16(codeField)).SetAsString(values.value(1));
}

void TDocumentEntryForm::LoadNumber(const QString& number, const std::function<bool(const QString&)>& loadHeader)
{
    // loadedNo_ changes only after the header has been found, so a refused number is not
    // remembered as the loaded document.
    if (!loadHeader(number)) {
        RefuseNumber(notFound_);
        return;
    }
    loadedNo_ = number;
    OpenLines(number);
    SetMode(0);
}

void TDocumentEntryForm::KeepChosenName(TInputEditBDE* lookup)
{
    nameKeepers_.append(lookup);
    lookup->installEventFilter(this);
}

// Text typed without a choice is cleared; after a choice the second value is shown, so {"07",
// "Store"} leaves "Store" in the edit.
void TDocumentEntryForm::ShowChosenName(TInputEditBDE* lookup)
{
    if (lookup->ResultValues.isEmpty())
        lookup->clear();
    else
        lookup->setText(lookup->ResultValues.value(1));
}

QString TDocumentEntryForm::LineText(const QString& field) const
{
    return lines_->FieldByName(field).AsString();
}

void TDocumentEntryForm::CalcLineAmounts(
    const QString& retailAmountField, const std::function<QString(const QString&)>& amount)
{
    if (!HasLines())
        return;
    const QString retail = amount(LineText(u"LSDJ00"_s));
    const QString buy = amount(LineText(u"GJDJ00"_s));
    // An empty result from amount means that there is nothing to store, and the line stays as it
    // is. With 12.50 retail and 10.00 buying, the difference field gets "2.50".
    if (retail.isEmpty() || buy.isEmpty())
        return;
    SetCalculatedFields({{retailAmountField, retail}, {u"C_GJJE"_s, buy},
        {u"C_JXCJ"_s, QString::number(retail.toDouble() - buy.toDouble(), 'f', 2)}});
}

void TDocumentEntryForm::CalcLineUnitPrices(const QString& retailField, const QString& buyField)
{
    if (!HasLines())
        return;
    bool factorOk = false, stockOk = false;
    const double factor = LineText(u"ZHL000"_s).toDouble(&factorOk);
    const double stockFactor = LineText(u"K2J000"_s).toDouble(&stockOk);
    // Guards the division below. A price of 24 at factor 1 and stock factor 12 gives "2.0000"; 10
    // at 1 and 3 gives "3.3333".
    if (!factorOk || !stockOk || stockFactor <= 0)
        return;
    const auto perLine = [&](const QString& field) {
        return QString::number(std::round(LineText(field).toDouble() * factor / stockFactor * 10000) / 10000, 'f', 4);
    };
    SetCalculatedFields({{retailField, perLine(u"LSDJ00"_s)}, {buyField, perLine(u"GJDJ00"_s)}});
}

void TDocumentEntryForm::SetCalculatedFields(const QList<std::pair<QString, QString>>& values)
{
    // Numbers are compared by value, so a stored "2.5" equals "2.50" and the line is not put into
    // edit state for nothing; if either side is not a number, the texts have to match exactly.
    const auto same = [](const QString& stored, const QString& value) {
        bool a = false, b = false;
        const double x = stored.trimmed().toDouble(&a);
        const double y = value.trimmed().toDouble(&b);
        return a && b ? std::abs(x - y) < 1e-9 : stored == value;
    };
    const bool changed = std::any_of(values.begin(), values.end(),
        [&](const std::pair<QString, QString>& v) { return !same(LineText(v.first), v.second); });
    if (!changed)
        return;
    EditLine();
    for (const auto& [field, value] : values)
        lines_->FieldByName(field).SetAsString(value);
}

// The first jump that starts at this column wins, and a negative target means the next line. With
// jumps {3, 7} and {7, -1}, Enter in 3 goes to 7 and Enter in 7 goes to column 0 of the next line.
// Columns without a jump go to the next editable one up to last.
void TDocumentEntryForm::EnterNext(int column, std::initializer_list<std::pair<int, int>> jumps, int last)
{
    for (const auto& [from, to] : jumps) {
        if (from != column)
            continue;
        if (to < 0)
            NextLine(0);
        else
            SelectColumn(to);
        return;
    }
    if (const int next = NextEditableColumn(column, last); next >= 0)
        SelectColumn(next);
    else
        NextLine(0);
}

void TDocumentEntryForm::EnterAfterCalc(
    std::initializer_list<int> calcColumns, std::initializer_list<std::pair<int, int>> jumps, int last, int quickColumn)
{
    if (mode_ == 0)
        return;
    const int col = grid_->Col();
    // An empty calcColumns stands for every column.
    const bool calcHere
        = calcColumns.size() == 0 || std::find(calcColumns.begin(), calcColumns.end(), col) != calcColumns.end();
    // A typed cell posts the line at once: the amounts follow what the line holds, edited or not.
    if (calcHere)
        CalcLine();
    // QuickNextLine is tried in this one column and returns true when it has already moved to a
    // new line, so EnterNext must not move again.
    if (col == quickColumn && QuickNextLine())
        return;
    EnterNext(col, jumps, last);
}

bool TDocumentEntryForm::QuickNextLine()
{
    if (GetUserParam(u"YF_SFJBSR"_s, u"N"_s) != u"Y"_s || mode_ != 1)
        return false;
    lines_->Post();
    AddLine();
    SelectColumn(0);
    return true;
}

void TDocumentEntryForm::HideBuyPrices(std::initializer_list<int> columns)
{
    if (Setting_YF_SFXSGJJ != u"N"_s)
        return;
    for (int column : columns)
        grid_->Column(column)->Withhold();
}

bool TDocumentEntryForm::HasLines() const
{
    return lines_->Active() && !lines_->IsEmpty();
}

// Writes without calling EditLine, so the line has to be in an edit state already; an empty amount
// counts as 0 in the difference.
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
    // Takes away at most one trailing line, recognised by its blank YPMC00, such as the one left
    // after Enter on the last line. A delete that fails with DbError leaves it in place and the
    // caller goes on.
    PostLine();
    lines_->Last();
    if (lines_->IsEmpty() || !lines_->FieldByName(u"YPMC00"_s).AsString().trimmed().isEmpty())
        return;
    try {
        lines_->Delete();
    } catch (const DbError&) { }
}

// True needs three things: an entry mode, a current line with a blank YPMC00 and a visible lookup.
// A blank line with no lookup open gives false, because ReadyToSave drops such a line at the end.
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
    // Inside CheckEachLine the controls are disabled and the grid does not follow the query. They
    // are enabled just long enough to select the cell and disabled again, so that the calls stay
    // paired with the EnableControls in Enable's destructor. The result is false so that a check
    // can return it directly.
    if (checkingLines_) {
        lines_->EnableControls();
        SelectColumn(column);
        lines_->DisableControls();
    } else {
        SelectColumn(column);
    }
    return false;
}

bool TDocumentEntryForm::RefuseAt(const QString& message, int row, const QString& field)
{
    ShowWarning(message);
    // row counts from 0 and record numbers from 1, so row 0 selects record 1.
    lines_->SetRecNo(row + 1);
    SelectColumn(grid_->ColumnIndexOfField(field));
    return false;
}

bool TDocumentEntryForm::CheckEachLine(const std::function<bool()>& lineOk)
{
    PostLine();
    lines_->DisableControls();
    checkingLines_ = true;
    // The destructor also runs when lineOk refuses or throws, so the controls are not left
    // disabled. On a refusal the query stays at the refused line, where the message points.
    struct Enable
    {
        TDocumentEntryForm* form;
        ~Enable()
        {
            form->checkingLines_ = false;
            form->lines_->EnableControls();
        }
    } enable {this};
    for (lines_->First(); !lines_->Eof(); lines_->Next()) {
        if (!lineOk())
            return false;
    }
    return true;
}

void TDocumentEntryForm::BeginNewDocument(QWidget* first)
{
    SetMode(1);
    number_->clear();
    // The query has to be open before AddLine appends, and SetMode(1) goes first so that the grid
    // is editable by then.
    OpenLines({});
    if (first)
        first->setFocus();
    else
        SelectColumn(0);
    AddLine();
}

void TDocumentEntryForm::RefuseNumber(const QString& message)
{
    OpenLines({});
    ShowMsg(message);
    number_->setFocus();
    number_->selectAll();
}

bool TDocumentEntryForm::OpenNumberedHeader(Query& head, const QString& number)
{
    head.ParamByName(numberParam_).SetAsString(number);
    // A number that toLongLong cannot read, such as "12a", is turned down without opening the
    // query; IsEmpty is asked only after an Open.
    bool numeric = false;
    number.toLongLong(&numeric);
    if (numeric)
        head.Open();
    if (numeric && !head.IsEmpty())
        return true;
    OpenLines({});
    ShowMsg(notFound_);
    return false;
}

bool TDocumentEntryForm::StillLoaded()
{
    // The number can be overtyped while browsing. With 1001 loaded and 1002 in the edit, the lines
    // on show no longer belong to the number, so they are closed and the action is refused.
    if (number_->text().trimmed() == loadedNo_ && !loadedNo_.isEmpty())
        return true;
    lines_->Close();
    ShowMsg(notFound_);
    return false;
}

void TDocumentEntryForm::ModifyLoaded()
{
    if (!HasLines() || !StillLoaded())
        return;
    SetMode(2);
    EditLine();
}

bool TDocumentEntryForm::ConfirmDeleteLoaded()
{
    if (mode_ != 0 || !HasLines() || !StillLoaded())
        return false;
    return ConfirmYesNo(u"您真的要删除当前单据吗？"_s, 3);
}

void TDocumentEntryForm::ForgetDocument()
{
    number_->clear();
    loadedNo_.clear();
    lines_->Close();
}

bool TDocumentEntryForm::ReadyToSave()
{
    if (mode_ == 0)
        return false;
    // The blank last line goes before CheckDocument can object to it. A closed query is opened
    // with an empty number so that the check can read it.
    if (lines_->Active())
        DropEmptyLastLine();
    if (!lines_->Active())
        OpenLines({});
    return CheckDocument();
}

void TDocumentEntryForm::SaveEntered(const std::function<void(const DbError&)>& failed)
{
    if (!ReadyToSave())
        return;
    SaveByMode(failed);
}

void TDocumentEntryForm::SaveByMode(const std::function<void(const DbError&)>& failed)
{
    try {
        if (mode_ == 1)
            SaveNew();
        else
            SaveLoaded();
    } catch (const DbError& e) {
        // Called inside the catch block, so failed may pass the error on with a bare throw, as
        // ShowDbFailure does.
        failed(e);
    }
}

void TDocumentEntryForm::DropNewDocument()
{
    lines_->CancelUpdates();
    number_->clear();
    OpenLines({});
    SetMode(0);
}

void TDocumentEntryForm::DropEmptiedDocument()
{
    lines_->CancelUpdates();
    ForgetDocument();
    SetMode(0);
}

void TDocumentEntryForm::ShowSaved(const QString& number)
{
    lines_->CommitUpdates();
    TakeSavedNumber(number);
}

void TDocumentEntryForm::TakeSavedNumber(const QString& number)
{
    number_->setText(number);
    loadedNo_ = number;
    ShowMsg(u"保存成功!"_s);
}

void TDocumentEntryForm::ShowLoadedSaved(const QString& number)
{
    ShowMsg(u"保存成功!"_s);
    SetMode(0);
    OpenLines(number);
}

void TDocumentEntryForm::ForgetEmptiedDocument()
{
    number_->clear();
    loadedNo_.clear();
    OpenLines({});
    SetMode(0);
}

void TDocumentEntryForm::ShowFailure(const QString& message, const QString& detail)
{
    ShowErrorDetail(u"错误"_s, message + (detail.isEmpty() ? QString() : u"\n"_s + detail));
}

void TDocumentEntryForm::DropVanishedDocument(const QString& message)
{
    lines_->CancelUpdates();
    // With the query closed HasLines is false, so changing or deleting does nothing until a
    // document is loaded again; the number stays in the edit.
    lines_->Close();
    SetMode(0);
    ShowMsg(message);
}

bool TDocumentEntryForm::DropEmptiedBy(const std::function<bool()>& remove, const QString& gone)
{
    // false tells the caller that lines remain and its own work goes on. When remove returns
    // false, gone is shown, but the form is cleared in both cases.
    if (!lines_->IsEmpty())
        return false;
    if (!remove())
        ShowMsg(gone);
    DropEmptiedDocument();
    return true;
}

void TDocumentEntryForm::ShowDbFailure(const DbError& e, const QString& caption, QString (DbError::*detail)() const)
{
    // The bare throw passes on the exception being handled, so this may be called only from inside
    // a catch block, as in RunDelete; elsewhere it would end the program.
    if (IsConnectionLost(e))
        throw;
    ShowErrorDetail(caption, (e.*detail)());
}

bool TDocumentEntryForm::RunDelete(const std::function<void()>& step, QString (DbError::*detail)() const)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDbFailure(e, u"错误"_s, detail);
        return false;
    }
    return true;
}

// Only Done returns true and lets the caller finish. Emptied clears the form and still returns
// false, so false does not mean that the document is unchanged.
bool TDocumentEntryForm::SaveAnswered(
    TServiceAnswer answer, const QString& message, const QString& detail, void (*refuse)(const QString&))
{
    switch (answer) {
    case TServiceAnswer::Done:
        return true;
    case TServiceAnswer::Emptied:
        ForgetEmptiedDocument();
        break;
    case TServiceAnswer::Refusal:
        refuse(message);
        break;
    case TServiceAnswer::Failure:
        ShowFailure(message, detail);
        break;
    }
    return false;
}

bool TDocumentEntryForm::DeleteAnswered(TServiceAnswer answer, const QString& message, void (*refuse)(const QString&))
{
    if (answer == TServiceAnswer::Done)
        return true;
    // Answers other than Done and Refusal, Emptied included, are shown as errors.
    if (answer == TServiceAnswer::Refusal)
        refuse(message);
    else
        ShowErrorDetail(u"错误"_s, message);
    return false;
}

void TDocumentEntryForm::CancelEntry()
{
    DiscardLines();
    for (const Lookup& lookup : std::as_const(lookups_))
        lookup.edit->hide();
    SetMode(0);
}

bool TDocumentEntryForm::OpensLookup(const QKeyEvent& key)
{
    // A letter, digit or blank, with or without Shift, starts a lookup; "-" and Ctrl+C do not.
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

// apply runs on Enter and when the visible lookup loses the focus; next runs on Enter alone and
// may be empty.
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
                // In a column for unsigned numbers these characters would make texts such as "1e5"
                // or "-3".
                consumed = true;
            } else {
                // GridKey sees only the keys that the branches above leave, so a derived form
                // handles Enter through GridEnter and not here.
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
        // Going to another window or opening a popup is not leaving the field, so the lookup stays
        // open and the choice is not taken yet.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (const Lookup& lookup : std::as_const(lookups_)) {
                if (watched == lookup.edit && lookup.edit->isVisible())
                    RunGuarded(lookup.apply);
            }
            for (TInputEditBDE* keeper : std::as_const(nameKeepers_)) {
                if (watched != keeper)
                    continue;
                RunGuarded([keeper] { ShowChosenName(keeper); });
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
                // Setting key to 0 marks it as used up, so that no later handler acts on it.
                key = 0;
                return;
            }
        }
    }
    if (!IsEnter(key))
        return;
    QWidget* focus = focusWidget();
    // enterOrder_ is searched before lookups_, so a field in both follows its OnEnter step and its
    // lookup's apply is not run from here.
    for (const auto& [field, next] : std::as_const(enterOrder_)) {
        if (focus == field) {
            next();
            key = 0;
            return;
        }
    }
    for (const Lookup& lookup : std::as_const(lookups_)) {
        if (focus == lookup.edit) {
            // apply comes first so that the choice is in the line before next posts it or moves
            // on.
            lookup.apply();
            if (lookup.next)
                lookup.next();
            key = 0;
            return;
        }
    }
}
