#include "DisPlayInputBDE.h"

#include "InputEditBDE.h"
#include "WinColor.h"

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

const QEvent::Type TfrmdisplayinputBDE::ShowRequestEvent = QEvent::Type(QEvent::registerEventType());

namespace {

bool firstColumnBoldRead = false;
bool firstColumnBold = false;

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
    const int index = q.FieldIndex(field);
    const QString v = index < 0 ? QString() : q.AsStringAt(record, index).trimmed();
    bool ok = false;
    const qlonglong value = v.toLongLong(&ok);
    return ColorFromWin(ok ? quint32(value) : 0);
}

} // namespace

TfrmdisplayinputBDE::TfrmdisplayinputBDE(TInputEditBDE* edit)
    // A window of its own: the keys typed here are the list's, not the edit's form's.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    , edit_(edit)
{
    setObjectName(u"frmdisplayinputBDE"_s);
    setWindowTitle(u"辅助输入法提示"_s);
    resize(400, 289);

    EditInput = new QLineEdit(this);
    EditInput->setObjectName(u"EditInput"_s);
    EditInput->setStyleSheet(u"QLineEdit { background: white; color: navy; }"_s);
    StTxtResult = new QLabel(this);
    StTxtResult->setObjectName(u"StTxtResult"_s);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(u"PopupMenu2"_s);
    auto* fields = new QActionGroup(this);
    menubm = RadioItem(PopupMenu2, fields, u"menubm"_s, u"编码"_s);
    menumc = RadioItem(PopupMenu2, fields, u"menumc"_s, u"名称"_s);
    menupym = RadioItem(PopupMenu2, fields, u"menupym"_s, u"拼音码"_s);
    menuwbm = RadioItem(PopupMenu2, fields, u"menuwbm"_s, u"五笔码"_s);
    MenuAll = RadioItem(PopupMenu2, fields, u"MenuAll"_s, u"所有"_s);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    auto* modes = new QActionGroup(this);
    menuxhpp = RadioItem(PopupMenu1, modes, u"menuxhpp"_s, u"向后模糊匹配"_s);
    menuqhpp = RadioItem(PopupMenu1, modes, u"menuqhpp"_s, u"前后模糊匹配"_s);
    MenuWqpp = RadioItem(PopupMenu1, modes, u"MenuWqpp"_s, u"完全模糊匹配"_s);

    TlBtnInputField = new QToolButton(this);
    TlBtnInputField->setObjectName(u"TlBtnInputField"_s);
    TlBtnInputField->setText(u"编码"_s);
    TlBtnInputField->setToolTip(u"切换输入码(CTRL+M)"_s);
    TlBtnInputField->setMenu(PopupMenu2);
    TlBtnInputField->setPopupMode(QToolButton::MenuButtonPopup);
    TlBtnInputField->setAutoRaise(true);
    TlBtnPPFX = new QToolButton(this);
    TlBtnPPFX->setObjectName(u"TlBtnPPFX"_s);
    TlBtnPPFX->setText(u"向后"_s);
    TlBtnPPFX->setToolTip(u"切换匹配方向(CTRL+P)"_s);
    TlBtnPPFX->setMenu(PopupMenu1);
    TlBtnPPFX->setPopupMode(QToolButton::MenuButtonPopup);
    TlBtnPPFX->setAutoRaise(true);

    ActionPPFX = new QAction(this);
    ActionPPFX->setObjectName(u"ActionPPFX"_s);
    ActionPPFX->setShortcut(QKeySequence(u"Ctrl+P"_s));
    ActionInputField = new QAction(this);
    ActionInputField->setObjectName(u"ActionInputField"_s);
    ActionInputField->setShortcut(QKeySequence(u"Ctrl+M"_s));
    addAction(ActionPPFX);
    addAction(ActionInputField);

    Query1 = new Query(Sql(), nullptr, this);
    Query1->setObjectName(u"Query1"_s);

    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(u"DBMemo1"_s);
    DBMemo1->setReadOnly(true);
    DBMemo1->setMaximumHeight(60);
    DBMemo1->hide();
    Panel7 = new QWidget(this);
    Panel7->setObjectName(u"Panel7"_s);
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
    DbGridEhInputHint = nullptr;
    BuildPopupColumns();
    layout->addWidget(DBMemo1);

    connect(TlBtnInputField, &QToolButton::clicked, this, [this] { StepInputField(); });
    connect(TlBtnPPFX, &QToolButton::clicked, this, [this] { StepMatchMode(); });
    connect(ActionInputField, &QAction::triggered, this, [this] { StepInputField(); });
    connect(ActionPPFX, &QAction::triggered, this, [this] { StepMatchMode(); });
    const QList<QAction*> fieldItems = {menubm, menumc, menupym, menuwbm, MenuAll};
    for (int i = 0; i < fieldItems.size(); ++i)
        connect(fieldItems[i], &QAction::triggered, this, [this, i] { SetInputField(i); });
    const QList<QAction*> modeItems = {menuxhpp, menuqhpp, MenuWqpp};
    for (int i = 0; i < modeItems.size(); ++i)
        connect(modeItems[i], &QAction::triggered, this, [this, i] { SetMatchMode(i); });
    connect(EditInput, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.contains(u' '))
            RefreshPopupList();
    });
    connect(Query1, &Query::CurrentChanged, this, [this] { ShowCurrentRowResult(); });
    connect(Query1, &Query::DataChanged, this, [this] { ShowCurrentRowResult(); });
    EditInput->installEventFilter(this);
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
    const QSignalBlocker block(EditInput);
    EditInput->setText(text);
}

void TfrmdisplayinputBDE::RunStatement(const TLookupStatement& statement)
{
    Query1->Close();
    Query1->SetDatabase(edit_->LookupDatabase());
    Query1->SetSQL(statement.sql);
    for (int i = 0; i < Query1->ParamCount(); ++i) {
        Param& p = Query1->Params(i);
        for (auto it = statement.params.begin(); it != statement.params.end(); ++it)
            if (it.key().compare(p.Name(), Qt::CaseInsensitive) == 0)
                p.SetValue(it.value());
    }
    Query1->Open();
    DbGridEhInputHint->SetDataSet(Query1);
}

bool TfrmdisplayinputBDE::event(QEvent* event)
{
    if (event->type() == ShowRequestEvent) {
        ShowPopupList();
        return true;
    }
    return QWidget::event(event);
}

void TfrmdisplayinputBDE::PlaceUnderEdit()
{
    const int w = edit_->DispWinWidth > 0 ? edit_->DispWinWidth : 400;
    resize(w, height());
    const QPoint p = edit_->mapToGlobal(QPoint(0, edit_->height()));
    const QRect screen = edit_->screen() ? edit_->screen()->geometry() : QRect(0, 0, 1024, 768);
    int left = p.x() + w < screen.width() ? p.x() - 1 : screen.width() - w;
    if (left < 0)
        left = 1;
    int top;
    if (p.y() + height() < screen.height())
        top = NeedOffSetShow ? p.y() - 2 : p.y() - edit_->height() - 4;
    else
        top = p.y() - edit_->height() - height() - 2;
    move(left, top);
}

void TfrmdisplayinputBDE::ShowPopupList()
{
    if (Tag == 0) {
        hide();
        Tag = 0;
        // The edit's form becomes active again before the Enter arrives, so its key preview hears it
        // from the edit, as from the keyboard.
        if (QWidget* host = edit_->window(); host->isVisible())
            QApplication::setActiveWindow(host);
        edit_->setFocus();
        QCoreApplication::postEvent(edit_, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s));
        return;
    }
    if (!edit_->isVisible())
        return;
    InputEditState::PopupHostForm = QApplication::activeWindow() ? QApplication::activeWindow() : edit_->window();
    showing_ = true;
    PlaceUnderEdit();
    show();
    raise();
    activateWindow();
    Tag = 1;
    RefreshPopupList();
    Tag = 1;
    EditInput->setFocus();
    EditInput->end(false);
    showing_ = false;
}

void TfrmdisplayinputBDE::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Query1->Close();
    if (!firstColumnBoldRead) {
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
    BuildPopupColumns();
}

void TfrmdisplayinputBDE::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        SetButtonsFromEdit();
        return;
    }
    // Clicking elsewhere only hides the list: no Enter reaches the edit.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !isActiveWindow() && !showing_) {
            hide();
            Tag = 0;
        }
    });
}

void TfrmdisplayinputBDE::SetButtonsFromEdit()
{
    const int field = int(edit_->InputFieldIndex());
    TlBtnInputField->setText(fieldCaptions.value(field));
    const QList<QAction*> fieldItems = {menubm, menumc, menupym, menuwbm, MenuAll};
    fieldItems.value(field, menubm)->setChecked(true);
    const int mode = int(edit_->PPFX());
    TlBtnPPFX->setText(modeCaptions.value(mode));
    const QList<QAction*> modeItems = {menuxhpp, menuqhpp, MenuWqpp};
    modeItems.value(mode, menuxhpp)->setChecked(true);
}

void TfrmdisplayinputBDE::SetInputField(int index)
{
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
    SetInputField((int(edit_->InputFieldIndex()) + 1) % 5);
}

void TfrmdisplayinputBDE::StepMatchMode()
{
    SetMatchMode((int(edit_->PPFX()) + 1) % 3);
}

void TfrmdisplayinputBDE::BuildPopupColumns()
{
    // The grid is made anew: its columns are the field list's, whatever they were before.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    TDBGridEh* old = DbGridEhInputHint;
    DbGridEhInputHint = new TDBGridEh(this, u"DbGridEhInputHint"_s);
    TDBGridEh* grid = DbGridEhInputHint;
    grid->setObjectName(u"DbGridEhInputHint"_s);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setFocusPolicy(Qt::ClickFocus);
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
    for (int i = 0; i < o.FieldNumber && 4 * i < o.FieldList.size(); ++i) {
        QString field = o.FieldList[4 * i].simplified().split(u' ').last();
        field = field.mid(field.indexOf(u'.') + 1);
        auto* column
            = grid->AddColumn(field, field, o.FieldList.value(4 * i + 1), o.FieldList.value(4 * i + 2).toInt());
        column->SetVisible(o.FieldList.value(4 * i + 3) == u"是"_s);
    }
    const bool bold = firstColumnBold;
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
    grid->SetStripes(backField.isEmpty(), 0xFFFFFF, 0xFDF6F0);
    if (!colorField.isEmpty() || !backField.isEmpty()) {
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
    if (Query1->Active())
        grid->SetDataSet(Query1);
    grid->installEventFilter(this);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { AcceptPopupRow(); });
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
        if (!Query1->Active())
            throw DbError(DbError::Kind::Statement, u"the list holds no query"_s);
        QStringList values;
        for (int i = 0; i < Query1->FieldCount(); ++i)
            values.append(Query1->IsEmpty() ? QString() : Query1->Fields(i).AsString());
        edit_->ResultValues = values;
        edit_->setText(values.value(0));
        edit_->end(false);
        Tag = 0;
        ShowPopupList();
    } catch (const std::exception&) {
        hide();
    }
    edit_->setFocus();
}

void TfrmdisplayinputBDE::CancelPopup()
{
    if (!edit_->ResultValues.isEmpty())
        edit_->setText(edit_->ResultValues.first());
    Tag = 0;
    ShowPopupList();
    edit_->setFocus();
}

bool TfrmdisplayinputBDE::HandleKeyRelease(QKeyEvent* event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool space = key == Qt::Key_Space && !(event->modifiers() & Qt::ControlModifier);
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
            const int row = std::max(0, DbGridEhInputHint->rowAt(0)) + digit;
            Query1->SetRecNo(DbGridEhInputHint->RecordOfRow(row) + 1);
            AcceptPopupRow();
        }
        return true;
    }
    return false;
}

bool TfrmdisplayinputBDE::eventFilter(QObject* watched, QEvent* event)
{
    const bool input = watched == EditInput;
    const bool grid = watched == DbGridEhInputHint;
    if (!input && !grid)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::ControlModifier) {
            if (key->key() == Qt::Key_M) {
                StepInputField();
                return true;
            }
            if (key->key() == Qt::Key_P) {
                StepMatchMode();
                return true;
            }
            // Ctrl+digit picks a row on its release; it types nothing.
            if (CtrlDigit(key) >= 0)
                return true;
        }
        switch (key->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (input) {
                QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
                QApplication::sendEvent(DbGridEhInputHint, &copy);
                return true;
            }
            return false;
        default:
            // The grid does nothing more with a key press than move its row.
            return false;
        }
    }
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat())
            return false;
        const bool handled = HandleKeyRelease(key);
        return handled || grid;
    }
    return QWidget::eventFilter(watched, event);
}
