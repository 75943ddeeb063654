/*
 * Shows the hint list of a TInputEditBDE: the records that match the typed text, in a frame laid
 * into the edit's window, with a choice by key or mouse. The edit keeps the focus; eventFilter
 * passes it the keys that reach the list, and ListKeyPress and HandleKeyRelease act on them. Text
 * typed into the edit is copied to EditInput, whose change runs the query through
 * RefreshPopupList. Tag is the shared state: 1 while open, 0 once a choice or cancellation is
 * under way. ShowPopupList opens or closes by it, so Tag must be nonzero before a call meant to
 * open.
 */
#include "DisPlayInputBDE.h"

#include "FormQueries.h"
#include "FormWidgets.h"
#include "InputEditBDE.h"
#include "WinColor.h"
#include "uGridFilterMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// An event of this type makes event() call ShowPopupList. The number is reserved at run time, so
// it cannot clash with another registered event type.
const QEvent::Type TfrmdisplayinputBDE::ShowRequestEvent = QEvent::Type(QEvent::registerEventType());

namespace {

// The setting is read at the first show of any list and then shared by all of them until
// ResetFirstColumnBold asks for a new reading.
bool firstColumnBoldRead = false;
bool firstColumnBold = false;

// The captions are indexed by the edit's InputFieldIndex and PPFX values, so their order must
// match those enums and the menu item lists below.
const QStringList fieldCaptions = {u"编码"_s, u"名称"_s, u"拼音"_s, u"五笔"_s, u"所有"_s};
const QStringList modeCaptions = {u"向后"_s, u"前后"_s, u"完全"_s};

QAction* RadioItem(QMenu* menu, QActionGroup* group, const QString& name, const QString& caption)
{
    auto* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(true);
    group->addAction(a);
    return a;
}

// The digit of a Ctrl+digit key (main keys or keypad), -1 for any other key.
int CtrlDigit(const QKeyEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return -1;
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9)
        return event->key() - Qt::Key_0;
    return -1;
}

// The colour a row colour column holds: its value as an integer, 0 for empty, "0" or not a number.
QColor RowColour(const Query& q, int record, const QString& field)
{
    // A field that is not in the query counts as an empty value and gives colour 0.
    const int index = q.FieldIndex(field);
    const QString v = index < 0 ? QString() : q.AsStringAt(record, index).trimmed();
    bool ok = false;
    // The text is read as a signed 64-bit number and cut to its low 32 bits, so negative colour
    // values work: -16777211 becomes 0xFF000005.
    const qlonglong value = v.toLongLong(&ok);
    return ColorFromWin(ok ? quint32(value) : 0);
}

} // namespace

TfrmdisplayinputBDE::TfrmdisplayinputBDE(TInputEditBDE* edit)
    // Made apart and laid over the edit's window while shown: nothing of it takes the focus.
    : QFrame(nullptr)
    , edit_(edit)
{
    setObjectName(u"frmdisplayinputBDE"_s);
    setWindowTitle(u"辅助输入法提示"_s);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    resize(400, 289);

    EditInput = Named<QLineEdit>(u"EditInput"_s, this);
    EditInput->setStyleSheet(u"QLineEdit { background: white; color: navy; }"_s);
    // Read-only stops typing, not setText: text copied from the edit still emits textChanged and
    // so starts the search.
    EditInput->setReadOnly(true);
    EditInput->setFocusPolicy(Qt::NoFocus);
    // Focusing the box (a script does) focuses the edit.
    EditInput->setFocusProxy(edit);
    StTxtResult = Named<QLabel>(u"StTxtResult"_s, this);

    PopupMenu2 = Named<QMenu>(u"PopupMenu2"_s, this);
    // The action group is exclusive, so checking one item unchecks the others of its menu.
    auto* fields = new QActionGroup(this);
    menubm = RadioItem(PopupMenu2, fields, u"menubm"_s, u"编码"_s);
    menumc = RadioItem(PopupMenu2, fields, u"menumc"_s, u"名称"_s);
    menupym = RadioItem(PopupMenu2, fields, u"menupym"_s, u"拼音码"_s);
    menuwbm = RadioItem(PopupMenu2, fields, u"menuwbm"_s, u"五笔码"_s);
    MenuAll = RadioItem(PopupMenu2, fields, u"MenuAll"_s, u"所有"_s);
    PopupMenu1 = Named<QMenu>(u"PopupMenu1"_s, this);
    auto* modes = new QActionGroup(this);
    menuxhpp = RadioItem(PopupMenu1, modes, u"menuxhpp"_s, u"向后模糊匹配"_s);
    menuqhpp = RadioItem(PopupMenu1, modes, u"menuqhpp"_s, u"前后模糊匹配"_s);
    MenuWqpp = RadioItem(PopupMenu1, modes, u"MenuWqpp"_s, u"完全模糊匹配"_s);

    TlBtnInputField = Named<QToolButton>(u"TlBtnInputField"_s, this);
    TlBtnInputField->setText(u"编码"_s);
    TlBtnInputField->setToolTip(u"切换输入码(CTRL+M)"_s);
    AttachButtonMenu(TlBtnInputField, PopupMenu2);
    TlBtnInputField->setAutoRaise(true);
    TlBtnInputField->setFocusPolicy(Qt::NoFocus);
    TlBtnPPFX = Named<QToolButton>(u"TlBtnPPFX"_s, this);
    TlBtnPPFX->setText(u"向后"_s);
    TlBtnPPFX->setToolTip(u"切换匹配方向(CTRL+P)"_s);
    AttachButtonMenu(TlBtnPPFX, PopupMenu1);
    TlBtnPPFX->setAutoRaise(true);
    TlBtnPPFX->setFocusPolicy(Qt::NoFocus);

    ActionPPFX = Named<QAction>(u"ActionPPFX"_s, this);
    ActionPPFX->setShortcut(QKeySequence(u"Ctrl+P"_s));
    // The edit hands these keys over (ListKeyPress); as shortcuts of the window they would take the
    // form's own Ctrl+P.
    ActionPPFX->setShortcutContext(Qt::WidgetShortcut);
    ActionInputField = Named<QAction>(u"ActionInputField"_s, this);
    ActionInputField->setShortcut(QKeySequence(u"Ctrl+M"_s));
    ActionInputField->setShortcutContext(Qt::WidgetShortcut);
    addAction(ActionPPFX);
    addAction(ActionInputField);

    Query1 = NewQuery(this, u"Query1"_s);

    DBMemo1 = Named<QPlainTextEdit>(u"DBMemo1"_s, this);
    DBMemo1->setReadOnly(true);
    DBMemo1->setMaximumHeight(60);
    DBMemo1->hide();
    Panel7 = Named<QWidget>(u"Panel7"_s, this);
    Panel7->hide();

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(EditInput, 1);
    top->addWidget(StTxtResult, 1);
    top->addWidget(TlBtnInputField);
    top->addWidget(TlBtnPPFX);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    layout->addLayout(top);
    // BuildPopupColumns reads this pointer as the old grid to replace, so it must be null before
    // the first call. The layout must already hold the top row, because the grid goes in at index
    // 1; the memo follows below.
    DbGridEhInputHint = nullptr;
    BuildPopupColumns();
    layout->addWidget(DBMemo1);

    connect(TlBtnInputField, &QToolButton::clicked, this, [this] { StepInputField(); });
    connect(TlBtnPPFX, &QToolButton::clicked, this, [this] { StepMatchMode(); });
    connect(ActionInputField, &QAction::triggered, this, [this] { StepInputField(); });
    connect(ActionPPFX, &QAction::triggered, this, [this] { StepMatchMode(); });
    // The position in this list is the value passed on as the edit's field index. The signal is
    // triggered, not toggled, so the setChecked in SetButtonsFromEdit does not come back here.
    const QList<QAction*> fieldItems = {menubm, menumc, menupym, menuwbm, MenuAll};
    for (int i = 0; i < fieldItems.size(); ++i)
        connect(fieldItems[i], &QAction::triggered, this, [this, i] { SetInputField(i); });
    const QList<QAction*> modeItems = {menuxhpp, menuqhpp, MenuWqpp};
    for (int i = 0; i < modeItems.size(); ++i)
        connect(modeItems[i], &QAction::triggered, this, [this, i] { SetMatchMode(i); });
    // A text containing a space starts no search; the rows found before it stay.
    connect(EditInput, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.contains(u' '))
            RefreshPopupList();
    });
    // The list searches what the edit holds, as it grows.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Closing sets Tag to 0 before it writes the chosen or restored text into the edit, and
        // this test keeps that text from being searched.
        if (IsOpen())
            EditInput->setText(text);
    });
    // Moving to another record and reopening the query both change what the result label and the
    // memo show.
    connect(Query1, &Query::CurrentChanged, this, [this] { ShowCurrentRowResult(); });
    connect(Query1, &Query::DataChanged, this, [this] { ShowCurrentRowResult(); });
    ForwardKeysToEdit(EditInput);
    hide();
}

void TfrmdisplayinputBDE::ForwardKeysToEdit(QWidget* widget)
{
    // Asked before any key preview of the window the list lies in.
    widget->removeEventFilter(this);
    // The filter installed last is asked first, so installing it again after a change of window
    // puts the list ahead of filters added meanwhile.
    widget->installEventFilter(this);
}

TfrmdisplayinputBDE::~TfrmdisplayinputBDE() = default;

bool TfrmdisplayinputBDE::FirstColumnBold()
{
    return firstColumnBold;
}

void TfrmdisplayinputBDE::ResetFirstColumnBold()
{
    firstColumnBoldRead = false;
    firstColumnBold = false;
}

void TfrmdisplayinputBDE::SetInputText(const QString& text)
{
    // With the signals blocked the new text does not start a search.
    const QSignalBlocker block(EditInput);
    EditInput->setText(text);
}

void TfrmdisplayinputBDE::RunStatement(const TLookupStatement& statement)
{
    Query1->Close();
    Query1->SetDatabase(edit_->LookupDatabase());
    Query1->SetSQL(statement.sql);
    // Parameters are matched by name without regard to case. A parameter the statement has no
    // value for is given none here.
    for (int i = 0; i < Query1->ParamCount(); ++i) {
        Param& p = Query1->Params(i);
        for (auto it = statement.params.begin(); it != statement.params.end(); ++it)
            if (it.key().compare(p.Name(), Qt::CaseInsensitive) == 0)
                p.SetValue(it.value());
    }
    Query1->Open();
    // The grid is attached after every run, because showEvent may have replaced it while the query
    // was closed.
    DbGridEhInputHint->SetDataSet(Query1);
}

bool TfrmdisplayinputBDE::event(QEvent* event)
{
    if (event->type() == ShowRequestEvent) {
        ShowPopupList();
        return true;
    }
    return QFrame::event(event);
}

void TfrmdisplayinputBDE::PlaceUnderEdit()
{
    // Within the edit's window: under the edit when it fits there, else over it, else on the side with
    // more room, made shorter.
    QWidget* window = parentWidget();
    // Without a window to lie in, an area of 1024 by 768 is assumed.
    const QRect area = window ? window->rect() : QRect(0, 0, 1024, 768);
    const int w = std::min(edit_->DispWinWidth > 0 ? edit_->DispWinWidth : 400, area.width());
    int h = std::min(289, area.height());
    const QPoint p = window ? edit_->mapTo(window, QPoint(0, edit_->height())) : QPoint(0, edit_->height());
    // A list that would pass the right edge is moved to end there: in a window 800 wide, a list
    // 400 wide for an edit at 500 starts at 400.
    int left = p.x() + w < area.width() ? p.x() - 1 : area.width() - w;
    if (left < 0)
        left = 0;
    const int over = p.y() - edit_->height(); // the edit's top
    int top;
    if (p.y() + h < area.height()) {
        // For an edit 20 high with its top at 100, NeedOffSetShow puts the list at 118, just under
        // the text; otherwise it starts at 96 and covers the edit.
        top = NeedOffSetShow ? p.y() - 2 : over - 4;
    } else if (over - h - 2 >= 0) {
        top = over - h - 2;
    } else if (area.height() - p.y() >= over) {
        // The list is cut to the room below: in a window 400 high with the edit from 180 to 200,
        // neither side holds 289, so it starts at 200 and is 200 high.
        top = p.y();
        h = area.height() - p.y();
    } else {
        top = 0;
        h = std::max(0, over - 2);
    }
    setGeometry(left, std::max(0, top), w, h);
}

bool TfrmdisplayinputBDE::IsOpen() const
{
    // Both tests are needed: while a choice is being taken over, the frame is still visible but
    // Tag is already 0.
    return Tag == 1 && isVisible();
}

void TfrmdisplayinputBDE::HideList()
{
    hide();
    // From here on the edit's text changes are no longer copied into the list.
    Tag = 0;
    qApp->removeEventFilter(this);
    // Out of the window again, so that a window holds no hidden lists besides its own controls.
    if (parentWidget())
        setParent(nullptr);
}

void TfrmdisplayinputBDE::ShowPopupList()
{
    // Tag 0 means that a choice or a cancellation has just been made, so the call closes the list
    // and passes an Enter to the edit instead of opening anything.
    if (Tag == 0) {
        HideList();
        edit_->setFocus();
        // Sent now, not posted: a key typed straight after the choice (the quantity) must find the focus
        // where the form's Enter puts it, not the edit. Callers touch the focus before this, never after.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(edit_, &enter);
        return;
    }
    if (!edit_->isVisible())
        return;
    InputEditState::PopupHostForm = QApplication::activeWindow() ? QApplication::activeWindow() : edit_->window();
    QWidget* window = edit_->window();
    // The frame moves into the edit's window only when it is not there already, as it is after
    // HideList. Reparenting hides a widget; show() below brings it back.
    if (parentWidget() != window) {
        setParent(window);
        // A dialog watches the keys of what is put into it; the list hands its keys to the edit first.
        ForwardKeysToEdit(EditInput);
        if (DbGridEhInputHint)
            ForwardKeysToEdit(DbGridEhInputHint);
    }
    PlaceUnderEdit();
    // IsOpen tests for exactly 1, so any other nonzero value becomes 1 here.
    Tag = 1;
    show();
    raise();
    qApp->removeEventFilter(this);
    // While the list is open it watches the whole application, which is how eventFilter learns of
    // clicks outside it; HideList ends this.
    qApp->installEventFilter(this);
    // The search must follow show(), because showEvent closes the query and builds a new grid.
    RefreshPopupList();
    Tag = 1;
    EditInput->end(false);
}

// Ends the list without the focus change and the Enter that CancelPopup causes, since the user has
// turned to something else. Tag is cleared before the earlier choice is written back, so that text
// is not searched; without an earlier choice the edit becomes empty.
void TfrmdisplayinputBDE::DismissPopup()
{
    if (!IsOpen())
        return;
    Tag = 0;
    edit_->setText(edit_->ResultValues.value(0));
    HideList();
}

void TfrmdisplayinputBDE::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Rows of the last search would otherwise show until the new one has run.
    Query1->Close();
    if (!firstColumnBoldRead) {
        // Marked as read before the query runs, so a failing query is not repeated at each show;
        // the column then stays in normal type.
        firstColumnBoldRead = true;
        try {
            Query setting(
                u"select substrb(value0,1,1) from xt_xtcs00 where name00='XT_SRFSLXSCT'"_sql, edit_->LookupDatabase());
            setting.Open();
            firstColumnBold = !setting.IsEmpty() && setting.Fields(0).AsString() == u"Y"_s;
        } catch (const std::exception&) {
            firstColumnBold = false;
        }
    }
    SetButtonsFromEdit();
    // The columns are built after the setting is read, because the grid keeps its own copy of the
    // bold flag.
    BuildPopupColumns();
}

void TfrmdisplayinputBDE::SetButtonsFromEdit()
{
    const int field = int(edit_->InputFieldIndex());
    TlBtnInputField->setText(fieldCaptions.value(field));
    const QList<QAction*> fieldItems = {menubm, menumc, menupym, menuwbm, MenuAll};
    // An index outside the list falls back to the first item, so one item is checked in any case.
    fieldItems.value(field, menubm)->setChecked(true);
    const int mode = int(edit_->PPFX());
    TlBtnPPFX->setText(modeCaptions.value(mode));
    const QList<QAction*> modeItems = {menuxhpp, menuqhpp, MenuWqpp};
    modeItems.value(mode, menuxhpp)->setChecked(true);
}

void TfrmdisplayinputBDE::SetInputField(int index)
{
    // The edit keeps the setting. The buttons are read back from it, and the same text is then
    // searched again in the new field.
    edit_->SetInputFieldIndex(TInputEditBDE::TSRMValue(index));
    SetButtonsFromEdit();
    RefreshPopupList();
}

void TfrmdisplayinputBDE::SetMatchMode(int mode)
{
    edit_->SetPPFX(TInputEditBDE::TPPFXValue(mode));
    SetButtonsFromEdit();
    RefreshPopupList();
}

void TfrmdisplayinputBDE::StepInputField()
{
    // Steps through the five fields in a circle: 0, 1, 2, 3, 4 and back to 0.
    SetInputField((int(edit_->InputFieldIndex()) + 1) % 5);
}

void TfrmdisplayinputBDE::StepMatchMode()
{
    // The three modes go round in the same way: 0, 1, 2, 0.
    SetMatchMode((int(edit_->PPFX()) + 1) % 3);
}

void TfrmdisplayinputBDE::BuildPopupColumns()
{
    // The grid is made anew: its columns are the field list's, whatever they were before.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    // The old grid lives until the new one has taken its place in the layout, and is deleted only
    // then.
    TDBGridEh* old = DbGridEhInputHint;
    DbGridEhInputHint = new TDBGridEh(this, u"DbGridEhInputHint"_s);
    TDBGridEh* grid = DbGridEhInputHint;
    grid->setObjectName(u"DbGridEhInputHint"_s);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->horizontalHeader()->setStretchLastSection(edit_->DispWinAutoFitColWidth);
    grid->horizontalHeader()->setStyleSheet(u"QHeaderView::section { background-color: white; }"_s);
    if (layout) {
        if (old)
            layout->replaceWidget(old, grid);
        else
            layout->insertWidget(1, grid, 1);
    }
    delete old;

    const TQueryOption& o = edit_->QueryOption;
    // FieldList is flat, with four texts per column: the field expression, two values handed to
    // AddColumn (the second as an integer) and 是 for a visible column. The loop ends at
    // FieldNumber or at the end of the list, whichever comes first, and a short last group yields
    // empty texts.
    for (int i = 0; i < o.FieldNumber && 4 * i < o.FieldList.size(); ++i) {
        // The last word is the alias, if there is one, and a table prefix is cut off: "a.code
        // name" gives "name", "a.code" gives "code". Without a dot indexOf returns -1, and the
        // whole word is kept.
        QString field = o.FieldList[4 * i].simplified().split(u' ').last();
        field = field.mid(field.indexOf(u'.') + 1);
        auto* column
            = grid->AddColumn(field, field, o.FieldList.value(4 * i + 1), o.FieldList.value(4 * i + 2).toInt());
        column->SetVisible(o.FieldList.value(4 * i + 3) == u"是"_s);
    }
    const bool bold = firstColumnBold;
    // Only the font of the first column is answered; an empty QVariant leaves everything else as
    // it is. The bold flag is a copy, so a changed setting takes effect when the grid is next
    // built.
    grid->OnGetContentStyle = [grid, bold](int, int column, int role) -> QVariant {
        if (role == Qt::FontRole && column == 0 && bold) {
            QFont f = grid->font();
            f.setBold(true);
            return f;
        }
        return {};
    };
    const QString colorField = o.ColorFieldName;
    const QString backField = o.BackColorFieldName;
    // Stripes are asked for only when no field supplies the row background.
    grid->SetStripes(backField.isEmpty(), 0xFFFFFF, 0xFDF6F0);
    if (!colorField.isEmpty() || !backField.isEmpty()) {
        // The field names are captured as copies, so the handler keeps the options the grid was
        // built with. With no record or a closed query the colours stay as they were passed in.
        grid->OnGetCellColors
            = [this, colorField, backField](int record, TGridColumn*, QColor& background, QColor& text) {
                  if (record < 0 || !Query1->Active())
                      return;
                  if (!colorField.isEmpty())
                      text = RowColour(*Query1, record, colorField);
                  if (!backField.isEmpty())
                      background = RowColour(*Query1, record, backField);
              };
    }
    // With a closed query the grid is left unattached until RunStatement has opened it.
    if (Query1->Active())
        grid->SetDataSet(Query1);
    // A new grid has neither the key filter nor the connections of the old one, so both are made
    // again here.
    ForwardKeysToEdit(grid);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { AcceptPopupRow(); });
    // The clicked row is counted from the topmost visible one: with row 5 on top, a click on row 8
    // gives 3.
    connect(grid, &QAbstractItemView::clicked, this,
        [this, grid](const QModelIndex& index) { popupCurrentRow_ = index.row() - std::max(0, grid->rowAt(0)); });

    DBMemo1->setVisible(o.DisplayMemo && !o.MemoFieldName.isEmpty());
    ShowCurrentRowResult();
}

void TfrmdisplayinputBDE::RefreshPopupList()
{
    try {
        RunStatement(edit_->BuildPopupSql(EditInput->text(), IsSRMPYMContainBM, OrderField));
        popupCurrentRow_ = 0;
        const TQueryOption& o = edit_->QueryOption;
        // Of the three code columns only the one being searched stays visible, whatever the field
        // list says about them; other columns are not touched.
        if (o.ShowAllFields) {
            const QStringList codes = {o.InputFieldBM.trimmed().toUpper(), o.InputFieldPYM.trimmed().toUpper(),
                o.InputFieldWBM.trimmed().toUpper()};
            QString searched;
            switch (edit_->InputFieldIndex()) {
            case TInputEditBDE::svBM:
                searched = codes[0];
                break;
            case TInputEditBDE::svPYM:
                searched = codes[1];
                break;
            case TInputEditBDE::svWBM:
                searched = codes[2];
                break;
            // For a search by name or in all fields the searched name stays empty, so the code
            // columns are hidden.
            default:
                break;
            }
            for (TGridColumn* column : DbGridEhInputHint->Columns()) {
                const QString name = column->FieldName().trimmed().toUpper();
                if (codes.contains(name))
                    column->SetVisible(name == searched);
            }
        }
    } catch (const std::exception&) {
        // A list that cannot be queried stays empty; typing on may mend the text.
        Query1->Close();
    }
}

void TfrmdisplayinputBDE::ShowCurrentRowResult()
{
    // A closed or empty query clears the label and the memo, so nothing of an earlier record
    // remains.
    const bool rows = Query1->Active() && !Query1->IsEmpty();
    StTxtResult->setText(rows && Query1->FieldCount() > 0 ? Query1->Fields(0).AsString() : QString());
    const TQueryOption& o = edit_->QueryOption;
    if (o.DisplayMemo && !o.MemoFieldName.isEmpty()) {
        Field* memo = rows ? Query1->FindField(o.MemoFieldName.mid(o.MemoFieldName.indexOf(u'.') + 1)) : nullptr;
        DBMemo1->setPlainText(memo ? memo->AsString() : QString());
    }
}

void TfrmdisplayinputBDE::AcceptPopupRow()
{
    try {
        // The exception leads to the handler below, which closes the list and returns the focus
        // but sends no Enter and leaves the text as typed.
        if (!Query1->Active())
            throw DbError(DbError::Kind::Statement, u"the list holds no query"_s);
        QStringList values;
        // An empty result gives one empty text per field, so accepting it clears the edit.
        for (int i = 0; i < Query1->FieldCount(); ++i)
            values.append(Query1->IsEmpty() ? QString() : Query1->Fields(i).AsString());
        Tag = 0; // the chosen text is no search
        // The values are stored before the text is set, so whatever reacts to the text change
        // already finds the new choice.
        edit_->ResultValues = values;
        edit_->setText(values.value(0));
        edit_->end(false);
    } catch (const std::exception&) {
        HideList();
        edit_->setFocus();
        return;
    }
    // Tag is 0 by now, so this call closes the list and sends the Enter.
    ShowPopupList();
}

void TfrmdisplayinputBDE::CancelPopup()
{
    // The text typed was only a search: the choice before it comes back (none: the edit is empty).
    Tag = 0;
    edit_->setText(edit_->ResultValues.value(0));
    // As after a choice, Tag 0 makes this close the list and send Enter to the edit.
    ShowPopupList();
}

// Returns true for a key the list has used up or will act on at its release, and false for one the
// edit may type.
bool TfrmdisplayinputBDE::ListKeyPress(QKeyEvent* event)
{
    const int key = event->key();
    if (event->modifiers() & Qt::ControlModifier) {
        if (key == Qt::Key_M) {
            StepInputField();
            return true;
        }
        if (key == Qt::Key_P) {
            StepMatchMode();
            return true;
        }
        // Ctrl+digit picks a row on its release; it types nothing.
        if (CtrlDigit(event) >= 0)
            return true;
    }
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        QKeyEvent copy(QEvent::KeyPress, key, event->modifiers() & ~Qt::KeypadModifier);
        // eventFilter would send a key meant for the grid back to the edit, which would hand it
        // over again. The flag lets this one through to move the row.
        movingRow_ = true;
        QApplication::sendEvent(DbGridEhInputHint, &copy);
        movingRow_ = false;
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true; // acted on at the release
    case Qt::Key_Space:
        // Space is held back only when it makes the choice; otherwise, or with Ctrl, it goes on to
        // the edit.
        return KeySpaceMakeChoice && !(event->modifiers() & Qt::ControlModifier);
    default:
        return false;
    }
}

bool TfrmdisplayinputBDE::HandleKeyRelease(QKeyEvent* event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool space = key == Qt::Key_Space && !(event->modifiers() & Qt::ControlModifier);
    // The visibility test keeps an Enter released after the list has closed from accepting a row
    // again.
    if ((enter || (KeySpaceMakeChoice && space)) && isVisible()) {
        AcceptPopupRow();
        return true;
    }
    if (key == Qt::Key_Escape) {
        CancelPopup();
        return true;
    }
    const int digit = CtrlDigit(event);
    if (digit >= 0) {
        if (Query1->Active() && Query1->RecordCount() > digit) {
            // The digit counts from the topmost visible row: with row 5 on top, Ctrl+2 picks row 7
            // and Ctrl+0 row 5. RecordOfRow counts from 0 and SetRecNo from 1, hence the added
            // one.
            const int row = std::max(0, DbGridEhInputHint->rowAt(0)) + digit;
            Query1->SetRecNo(DbGridEhInputHint->RecordOfRow(row) + 1);
            AcceptPopupRow();
        }
        // A digit beyond the number of records is used up without choosing anything.
        return true;
    }
    return false;
}

namespace {

// The widget or one of its owners (a menu of the list belongs to the list).
bool Within(QWidget* widget, const QWidget* owner)
{
    // The climb starts with the widget itself, so an owner counts as being within itself.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w == owner)
            return true;
    return false;
}

} // namespace

bool TfrmdisplayinputBDE::eventFilter(QObject* watched, QEvent* event)
{
    // The list's own box and grid have their keys redirected. Any other object arrives here
    // through the filter on the application and matters only for mouse presses.
    const bool input = watched == EditInput;
    const bool grid = watched == DbGridEhInputHint;
    if (!input && !grid) {
        // A click anywhere but on the list or its edit ends the list, as leaving the edit does.
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && IsOpen()) {
            // The cast relies on the isWidgetType test above, since an application filter also
            // sees objects that are no widgets.
            auto* target = static_cast<QWidget*>(watched);
            if (!Within(target, this) && !Within(target, edit_))
                DismissPopup();
        }
        return QFrame::eventFilter(watched, event);
    }
    // The key comes from ListKeyPress and is meant for the grid itself.
    if (grid && movingRow_)
        return false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // The edit types and hands the list its keys, whichever part of the list a key was sent to.
        auto* key = static_cast<QKeyEvent*>(event);
        // The copy keeps type, text and repeat state, so the edit sees presses and releases as if
        // they were its own. Returning true drops the original, which would otherwise act in the
        // list as well.
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
        QApplication::sendEvent(edit_, &copy);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
