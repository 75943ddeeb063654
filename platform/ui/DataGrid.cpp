#include "DataGrid.h"

#include "HandlerGuard.h"
#include "Prompt.h"
#include "WinColor.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

// Number patterns

QString FormatFloatText(const QString& pattern, double value)
{
    // Plain scans, not expressions: a grid formats every cell of the column through here.
    qsizetype first = -1;
    for (qsizetype i = 0; i < pattern.size() && first < 0; ++i)
        if (pattern.at(i) == QLatin1Char('0') || pattern.at(i) == QLatin1Char('#'))
            first = i;
    if (first < 0)
        return pattern.isEmpty() ? QString::number(value, 'g', 15) : pattern;
    qsizetype last = first;
    for (qsizetype i = first; i < pattern.size(); ++i)
        if (QStringLiteral("0#.,").contains(pattern.at(i)))
            last = i;
        else
            break;
    const QString prefix = pattern.left(first);
    const QString suffix = pattern.mid(last + 1);
    const QString number = pattern.mid(first, last - first + 1);
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const QString intPattern = point < 0 ? number : number.left(point);
    const QString fracPattern = point < 0 ? QString() : number.mid(point + 1);
    const int minInt = int(intPattern.count(QLatin1Char('0')));
    const bool thousands = intPattern.contains(QLatin1Char(','));
    const int maxFrac = int(fracPattern.count(QLatin1Char('0')) + fracPattern.count(QLatin1Char('#')));
    const int minFrac = int(fracPattern.count(QLatin1Char('0')));

    QString digits = QString::number(std::fabs(value), 'f', maxFrac);
    QString intText = digits;
    QString fracText;
    if (const qsizetype dot = digits.indexOf(QLatin1Char('.')); dot >= 0) {
        intText = digits.left(dot);
        fracText = digits.mid(dot + 1);
    }
    while (fracText.size() > minFrac && fracText.endsWith(QLatin1Char('0')))
        fracText.chop(1);
    if (intText == QStringLiteral("0") && minInt == 0)
        intText.clear();
    while (intText.size() < minInt)
        intText.prepend(QLatin1Char('0'));
    if (thousands)
        for (qsizetype at = intText.size() - 3; at > 0; at -= 3)
            intText.insert(at, QLatin1Char(','));
    QString text = intText;
    if (!fracText.isEmpty())
        text += QLatin1Char('.') + fracText;
    if (text.isEmpty())
        text = QStringLiteral("0");
    const bool zero = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (value < 0 && !zero)
        text.prepend(QLatin1Char('-'));
    return prefix + text + suffix;
}

// The table model of a grid: its columns over the data set's records

class GridModel : public QAbstractTableModel
{
public:
    explicit GridModel(TDataGrid* grid)
        : QAbstractTableModel(grid)
        , grid_(grid)
    { }

    void Reset()
    {
        beginResetModel();
        fieldIndex_.clear();
        if (Query* q = Q(); q && q->Active())
            for (TGridColumn* c : grid_->Columns())
                fieldIndex_.push_back(q->FieldIndex(c->FieldName()));
        else
            fieldIndex_.assign(size_t(grid_->ColumnCount()), -1);
        endResetModel();
    }
    void RecordChanged(int record)
    {
        const int row = grid_->RowOfRecord(record);
        if (row >= 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    int FieldOf(int column) const
    {
        return column >= 0 && column < int(fieldIndex_.size()) ? fieldIndex_[size_t(column)] : -1;
    }
    Query* Q() const { return grid_->DataSet(); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        Query* q = Q();
        return parent.isValid() || !q || !q->Active() ? 0 : q->RecordCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(fieldIndex_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        Query* q = Q();
        if (!q || !index.isValid() || index.row() >= rowCount())
            return {};
        const int record = grid_->RecordOfRow(index.row());
        const int field = FieldOf(index.column());
        TGridColumn* column = grid_->Column(index.column());
        // A background the content style gives lies under the grid's own row colours (below).
        if (grid_->OnGetContentStyle && role != Qt::BackgroundRole) {
            const QVariant v = grid_->OnGetContentStyle(record, index.column(), role);
            if (v.isValid())
                return v;
        }
        switch (role) {
        case Qt::DisplayRole:
            return grid_->CellText(record, index.column());
        case Qt::EditRole:
            return field < 0 ? QVariant() : q->ValueAt(record, field);
        case Qt::CheckStateRole:
            if (!column->IsCheckBox() || field < 0)
                return {};
            return q->AsStringAt(record, field) == column->CheckedValue() ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole: {
            if (column->Alignment)
                return QVariant::fromValue(*column->Alignment | Qt::AlignVCenter);
            const bool number = field >= 0 && q->Fields(field).Kind() == FieldKind::Number;
            return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        }
        case Qt::BackgroundRole: {
            QColor styled;
            if (grid_->OnGetContentStyle) {
                const QVariant v = grid_->OnGetContentStyle(record, index.column(), role);
                styled = v.typeId() == QMetaType::QBrush ? v.value<QBrush>().color() : v.value<QColor>();
            }
            const QColor c = grid_->CellBackground(record, index.column(), styled);
            return c.isValid() ? QVariant(c) : QVariant();
        }
        case Qt::ForegroundRole: {
            const QColor c = grid_->CellTextColor(record, index.column());
            return c.isValid() ? QVariant(c) : QVariant();
        }
        case Qt::FontRole: {
            const std::optional<QFont> font = grid_->ColumnFont(index.column());
            return font ? QVariant(*font) : QVariant();
        }
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        TGridColumn* column = grid_->Column(section);
        return column ? QString(column->Caption()).replace(QLatin1Char('|'), QLatin1Char('\n')) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        TGridColumn* column = grid_->Column(index.column());
        if (!column || FieldOf(index.column()) < 0 || column->ReadOnly)
            return f;
        if (column->IsCheckBox())
            return f | Qt::ItemIsUserCheckable;
        if (grid_->Editable())
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        Query* q = Q();
        const int field = FieldOf(index.column());
        TGridColumn* column = grid_->Column(index.column());
        if (!q || field < 0 || !column || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
            return false;
        const int record = grid_->RecordOfRow(index.row());
        bool done = false;
        RunGuarded([&] {
            if (role == Qt::CheckStateRole && column->IsCheckBox()) {
                grid_->SetChecked(record, column, value.toInt() == Qt::Checked);
                done = true;
            } else if (role == Qt::EditRole) {
                q->SetRecNo(record + 1);
                q->Edit();
                q->Fields(field).SetValue(value);
                q->Post();
                done = true;
            }
        });
        return done;
    }

private:
    TDataGrid* grid_;
    std::vector<int> fieldIndex_;
    friend class TDataGrid;
    std::vector<int> order_; // view row -> record index while the grid sorts its rows itself
};

// The strips above (bands) and below (footers) the columns

class GridStrip : public QWidget
{
public:
    GridStrip(TDataGrid* grid, bool footer)
        : QWidget(grid)
        , grid_(grid)
        , footer_(footer)
    {
        setObjectName(footer ? QStringLiteral("GridFooter") : QStringLiteral("GridBands"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().mid().color());
        QHeaderView* header = grid_->horizontalHeader();
        const int left = grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0;
        p.translate(left + grid_->frameWidth(), 0);
        if (footer_) {
            for (int i = 0; i < grid_->ColumnCount(); ++i) {
                if (header->isSectionHidden(i))
                    continue;
                const QRect cell(header->sectionViewportPosition(i), 0, header->sectionSize(i) - 1, height() - 1);
                p.setPen(palette().mid().color());
                p.drawRect(cell);
                TGridColumn* column = grid_->Column(i);
                if (column->FooterKind == TFooterKind::None)
                    continue;
                p.setPen(palette().buttonText().color());
                const bool text = column->FooterKind == TFooterKind::Text;
                p.drawText(cell.adjusted(3, 0, -3, 0), (text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                    grid_->FooterValue(column));
            }
            return;
        }
        // One title over the adjacent visible columns of each band.
        int i = 0;
        while (i < grid_->ColumnCount()) {
            const int band = grid_->Column(i)->BandIndex;
            int start = -1, end = -1;
            int j = i;
            for (; j < grid_->ColumnCount() && grid_->Column(j)->BandIndex == band; ++j) {
                if (header->isSectionHidden(j))
                    continue;
                const int x = header->sectionViewportPosition(j);
                if (start < 0)
                    start = x;
                end = x + header->sectionSize(j);
            }
            if (start >= 0 && band >= 0 && band < grid_->Bands().size()) {
                const QRect cell(start, 0, end - start - 1, height() - 1);
                p.setPen(palette().mid().color());
                p.drawRect(cell);
                p.setPen(palette().buttonText().color());
                p.drawText(cell, Qt::AlignCenter, grid_->Bands().at(band)->Caption());
            }
            i = j;
        }
    }

private:
    TDataGrid* grid_;
    bool footer_;
};

// Cell editors: a pick list or the column's own editor widget

// Set on an editor the grid closed itself: the close the kit queued for it after its Enter is dropped.
constexpr const char* kEditorEnded = "yfEditorEnded";
// Set on an editor whose Enter reached the grid (no form took it): its close goes on to the next editable
// column.
constexpr const char* kEnterPressed = "yfEnterPressed";

// The text an editor holds (its user property).
static QString EditorText(const QWidget* editor)
{
    const QMetaProperty user = editor->metaObject()->userProperty();
    return user.isValid() ? user.read(editor).toString() : QString();
}

// Keeps an editor in being while its text is handed to its record: a view reset under the commit releases the
// editor to be deleted later, and a refusal's box runs the event loop that would delete it under the commit. The
// deletion it held back is asked again once the commit is over.
class EditorDeletionHold : public QObject
{
public:
    explicit EditorDeletionHold(QWidget* editor)
        : editor_(editor)
    {
        editor->installEventFilter(this);
    }
    ~EditorDeletionHold() override
    {
        if (!editor_)
            return;
        editor_->removeEventFilter(this);
        if (held_)
            editor_->deleteLater();
    }
    bool Held() const { return held_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::DeferredDelete)
            return false;
        held_ = true;
        return true;
    }

private:
    QPointer<QWidget> editor_;
    bool held_ = false;
};

class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(TDataGrid* grid)
        : QStyledItemDelegate(grid)
        , grid_(grid)
    { }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = MakeEditor(parent, option, index);
        grid_->editor_ = editor;
        return editor;
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Focus lost because the window is being torn down: the form's own members and its handlers on the
        // data set may be gone already, so nothing is written. (A window whose destructor runs has already
        // left the focus chain; a live widget is always in one.)
        if (event->type() == QEvent::FocusOut && object == grid_->editor_ && !grid_->window()->nextInFocusChain()) {
            grid_->DropEditor();
            return false;
        }
        // Enter writes the cell's value at once: the form's Enter handler, which the key reaches after the
        // editor, reads the field (the kit would commit only later, from the event queue). A column's own
        // editor (a lookup) decides for itself what Enter takes.
        if (event->type() == QEvent::KeyPress && object->property(kCommitOnEnter).toBool()) {
            const auto* press = static_cast<QKeyEvent*>(event);
            const int key = press->key();
            auto* line = qobject_cast<QLineEdit*>(object);
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (!line || line->hasAcceptableInput())) {
                // A refused text ends the key: the editor stays with it for the user to mend. Enter on it
                // unchanged asks its record again, as the first Enter did.
                const quint64 refusals = grid_->refusals_;
                if (grid_->HoldsRefusedText(static_cast<QWidget*>(object)))
                    grid_->refused_ = nullptr;
                Q_EMIT commitData(static_cast<QWidget*>(object));
                if (grid_->refusals_ != refusals || grid_->HoldsRefusedText(static_cast<QWidget*>(object)))
                    return true;
            }
            // Up and Down leave the cell for the line above or below, as in any list of lines: a number
            // editor would step its value instead, and on the last line the typed text would stay open for
            // the next keys to be added to. A pick list keeps them for its items.
            if ((key == Qt::Key_Up || key == Qt::Key_Down) && press->modifiers() == Qt::NoModifier
                && !qobject_cast<QComboBox*>(object) && (!line || line->hasAcceptableInput())) {
                LeaveCellVertically(static_cast<QWidget*>(object), key);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QString text = index.data(Qt::EditRole).toString();
            const TGridColumn* column = grid_->Column(index.column());
            const int at
                = column && !column->KeyList.isEmpty() ? int(column->KeyList.indexOf(text)) : combo->findText(text);
            if (at >= 0)
                combo->setCurrentIndex(at);
            else if (combo->isEditable())
                combo->setEditText(text);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // A value the field refuses (a word in a number column) is answered with its box; the field keeps its value.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        RunGuarded([&] { WriteModelData(editor, model, index); });
    }

private:
    void WriteModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const TGridColumn* column = grid_->Column(index.column());
            const int at = combo->currentIndex();
            if (column && !column->KeyList.isEmpty() && at >= 0 && at < column->KeyList.size()
                && combo->currentText() == combo->itemText(at))
                model->setData(index, column->KeyList.at(at), Qt::EditRole);
            else
                model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        // Text that is in the field already is not written again: a second write of the same text (the kit
        // commits an editor once more when it closes) would move the data set back to the editor's record.
        const QMetaProperty user = editor->metaObject()->userProperty();
        if (user.isValid() && !HasOwnEditor(index)
            && editor->property(user.name()).toString() == index.data(Qt::EditRole).toString())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    static constexpr const char* kCommitOnEnter = "yfCommitOnEnter";

    // The typed text goes to its record and the editor closes; then the grid takes the key as it takes it
    // outside an editor (a form that watches the grid's keys sees it there too).
    void LeaveCellVertically(QWidget* editor, int key)
    {
        Q_EMIT commitData(editor);
        if (grid_->HoldsRefusedText(editor))
            return;
        if (grid_->editor_ == editor)
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(grid_, &press);
    }

    bool HasOwnEditor(const QModelIndex& index) const
    {
        const TGridColumn* column = grid_->Column(index.column());
        return column && column->EditorFactory;
    }

    QWidget* MakeEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        TGridColumn* column = grid_->Column(index.column());
        if (column && column->EditorFactory) {
            QWidget* editor = column->EditorFactory(parent);
            if (editor)
                return editor;
        }
        if (column && !column->PickList.isEmpty()) {
            auto* combo = new QComboBox(parent);
            combo->setObjectName(column->objectName() + QStringLiteral("Editor"));
            combo->addItems(column->PickList);
            combo->setEditable(!column->PickListOnly);
            combo->setProperty(kCommitOnEnter, true);
            return combo;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor)
            editor->setProperty(kCommitOnEnter, true);
        return editor;
    }

    TDataGrid* grid_;
};

// Columns and bands

TGridColumn::TGridColumn(TDataGrid* grid, const QString& name, const QString& fieldName)
    : QObject(grid)
    , grid_(grid)
    , fieldName_(fieldName)
    , caption_(fieldName)
{
    setObjectName(name);
}

void TGridColumn::SetFieldName(const QString& name)
{
    fieldName_ = name;
    grid_->ColumnsChanged();
}

void TGridColumn::SetCaption(const QString& caption)
{
    caption_ = caption;
    if (grid_->model_)
        Q_EMIT grid_->model_->headerDataChanged(Qt::Horizontal, 0, std::max(0, grid_->ColumnCount() - 1));
    // A longer title may need more room than the column had.
    grid_->ApplyColumnGeometry();
}

void TGridColumn::SetVisible(bool visible)
{
    visible_ = visible && !withheld_;
    grid_->ApplyColumnGeometry();
}

void TGridColumn::Withhold()
{
    withheld_ = true;
    SetVisible(false);
}

void TGridColumn::SetWidth(int width)
{
    width_ = std::max(0, width);
    grid_->ApplyColumnGeometry();
}

int TGridColumn::Index() const
{
    return int(grid_->columns_.indexOf(const_cast<TGridColumn*>(this)));
}

void TGridColumn::SetIndex(int index)
{
    const int from = Index();
    const int to = std::clamp(index, 0, grid_->ColumnCount() - 1);
    if (from < 0 || from == to)
        return;
    grid_->columns_.move(from, to);
    grid_->ColumnsChanged();
}

void TGridColumn::SetCheckBox(const QString& checkedValue, const QString& uncheckedValue)
{
    checkBox_ = true;
    checkedValue_ = checkedValue;
    uncheckedValue_ = uncheckedValue;
    grid_->ColumnsChanged();
}

TGridBand::TGridBand(TDataGrid* grid, const QString& caption)
    : QObject(grid)
    , grid_(grid)
    , caption_(caption)
{ }

void TGridBand::SetCaption(const QString& caption)
{
    caption_ = caption;
    if (grid_->bandStrip_)
        grid_->bandStrip_->update();
}

void TGridBand::SetVisible(bool visible)
{
    visible_ = visible;
    grid_->ApplyColumnGeometry();
}

int TGridBand::Index() const
{
    return int(grid_->bands_.indexOf(const_cast<TGridBand*>(this)));
}

// The grid

TDataGrid::TDataGrid(QWidget* parent, const QString& name, TGridKind kind)
    : QTableView(parent)
    , kind_(kind)
{
    setObjectName(name);
    model_ = new GridModel(this);
    setModel(model_);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    bandStrip_ = new GridStrip(this, false);
    footerStrip_ = new GridStrip(this, true);
    bandStrip_->hide();
    footerStrip_->hide();

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
        Guarded([this](int section) { OnTitleClicked(section); }));
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (!applying_ && section >= 0 && section < ColumnCount() && size > 0)
            columns_[section]->width_ = size;
        bandStrip_->update();
        footerStrip_->update();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        if (!applying_)
            QMetaObject::invokeMethod(
                this, [this] { SyncColumnOrderFromHeader(); }, Qt::QueuedConnection);
    });
}

TDataGrid::~TDataGrid()
{
    // Qt deletes an open editor with the viewport, after this grid's members are gone; its focus-out would
    // still write through them.
    DropEditor();
}

void TDataGrid::DropEditor()
{
    QWidget* editor = editor_.data();
    editor_ = nullptr;
    if (!editor)
        return;
    editor->removeEventFilter(itemDelegate());
    editor->setProperty(kEditorEnded, true);
    if (editor->hasFocus())
        editor->clearFocus();
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDataGrid::SetDataSet(Query* dataSet)
{
    if (dataSet_)
        disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    if (dataSet_) {
        connect(dataSet_, &Query::DataChanged, this, [this] { OnDataSetChanged(); });
        connect(dataSet_, &Query::RecordChanged, this, [this](int record) {
            model_->RecordChanged(record);
            footerStrip_->update();
        });
        connect(dataSet_, &Query::CurrentChanged, this, [this] { OnCursorMoved(); });
        connect(dataSet_, &QObject::destroyed, this, [this] { OnDataSetChanged(); });
    }
    OnDataSetChanged();
}

void TDataGrid::OnDataSetChanged()
{
    if (titleSort_ == TTitleSort::Local && !sortMarked_.isEmpty())
        SortLocally();
    else
        model_->order_.clear();
    syncing_ = true;
    model_->Reset();
    syncing_ = false;
    ApplyColumnGeometry();
    footerStrip_->update();
    OnCursorMoved();
}

void TDataGrid::OnCursorMoved()
{
    if (syncing_ || !dataSet_ || !dataSet_->Active())
        return;
    if (model_->rowCount() != dataSet_->RecordCount()) {
        OnDataSetChanged();
        return;
    }
    const int record = dataSet_->IsEmpty() ? -1 : dataSet_->RecNo() - 1;
    const int row = RowOfRecord(record);
    if (row < 0)
        return;
    QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    if (editor_ && state() == QAbstractItemView::EditingState) {
        // The data set moved away under an open editor (a form's Enter, a button): the typed text goes to
        // the record it was typed on, and the cursor stays where it was moved to. Left to the kit, the
        // editor would be written as the view follows, moving the data set back to its record, and its
        // close would open the next column's editor on the new row.
        QWidget* editor = editor_.data();
        editor_ = nullptr;
        syncing_ = true;
        RunGuarded([&] { commitData(editor); });
        if (dataSet_ && dataSet_->Active() && dataSet_->RecNo() != record + 1)
            RunGuarded([&] { dataSet_->SetRecNo(record + 1); });
        syncing_ = false;
        editor->removeEventFilter(itemDelegate());
        editor->setProperty(kEditorEnded, true);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (!dataSet_ || !dataSet_->Active() || model_->rowCount() != dataSet_->RecordCount())
            return;
        current = currentIndex();
    }
    syncing_ = true;
    const auto mode = multiSelect_ ? QItemSelectionModel::NoUpdate
                                   : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(
        model_->index(row, current.isValid() ? current.column() : std::max(0, Col())), mode);
    syncing_ = false;
}

void TDataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        emptyCol_ = current.column();
    if (syncing_ || !current.isValid() || !dataSet_ || !dataSet_->Active())
        return;
    syncing_ = true;
    RunGuarded([&] {
        const int record = RecordOfRow(current.row());
        if (dataSet_->RecNo() != record + 1) {
            if (dataSet_->GetState() != Query::State::Browse)
                dataSet_->Post();
            dataSet_->SetRecNo(record + 1);
        }
    });
    syncing_ = false;
}

Query::Bookmark TDataGrid::BookmarkOf(int record) const
{
    if (!dataSet_ || record < 0 || record >= dataSet_->RecordCount())
        return 0;
    if (dataSet_->RecNo() == record + 1)
        return dataSet_->GetBookmark();
    dataSet_->DisableControls();
    const Query::Bookmark back = dataSet_->GetBookmark();
    dataSet_->SetRecNo(record + 1);
    const Query::Bookmark mark = dataSet_->GetBookmark();
    dataSet_->GotoBookmark(back);
    auto* self = const_cast<TDataGrid*>(this);
    self->syncing_ = true;
    dataSet_->EnableControls();
    self->syncing_ = false;
    return mark;
}

void TDataGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (!multiSelect_ || !dataSet_ || !dataSet_->Active())
        return;
    RunGuarded([&] {
        QList<Query::Bookmark>& marks = dataSet_->SelectedRows();
        for (const QItemSelectionRange& range : deselected)
            for (int row = range.top(); row <= range.bottom(); ++row)
                if (!selectionModel()->isRowSelected(row, {}))
                    marks.removeAll(BookmarkOf(RecordOfRow(row)));
        for (const QItemSelectionRange& range : selected)
            for (int row = range.top(); row <= range.bottom(); ++row) {
                const Query::Bookmark mark = BookmarkOf(RecordOfRow(row));
                if (mark != 0 && !marks.contains(mark))
                    marks.append(mark);
            }
    });
}

QList<Query::Bookmark> TDataGrid::SelectedRows() const
{
    return dataSet_ ? dataSet_->SelectedRows() : QList<Query::Bookmark>();
}

void TDataGrid::SetMultiSelect(bool on)
{
    multiSelect_ = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    if (!on && dataSet_)
        dataSet_->SelectedRows().clear();
}

QList<int> TDataGrid::CheckedRecords(const TGridColumn* column) const
{
    QList<int> records;
    if (!dataSet_ || !dataSet_->Active() || !column || !column->IsCheckBox())
        return records;
    const int field = dataSet_->FieldIndex(column->FieldName());
    if (field < 0)
        return records;
    for (int r = 0; r < dataSet_->RecordCount(); ++r)
        if (dataSet_->AsStringAt(r, field) == column->CheckedValue())
            records << r;
    return records;
}

void TDataGrid::SetChecked(int record, TGridColumn* column, bool checked)
{
    if (!dataSet_ || !column || !column->IsCheckBox())
        return;
    dataSet_->SetRecNo(record + 1);
    dataSet_->Edit();
    dataSet_->FieldByName(column->FieldName()).SetAsString(checked ? column->CheckedValue() : column->UncheckedValue());
    dataSet_->Post();
    Q_EMIT CheckChanged(record, column);
}

// Columns

TGridColumn* TDataGrid::AddColumn(const QString& name, const QString& fieldName, const QString& caption, int width)
{
    TGridColumn* column = nullptr;
    switch (kind_) {
    case TGridKind::GridEh:
        column = new TColumnEh(this, name, fieldName);
        break;
    case TGridKind::TableView:
        column = new TcxGridDBColumn(this, name, fieldName);
        break;
    case TGridKind::BandedTableView:
        column = new TcxGridDBBandedColumn(this, name, fieldName);
        break;
    default:
        column = new TGridColumn(this, name, fieldName);
        break;
    }
    column->caption_ = caption.isEmpty() ? fieldName : caption;
    column->width_ = width;
    columns_.append(column);
    ColumnsChanged();
    return column;
}

void TDataGrid::AddColumnsForFields()
{
    if (!dataSet_ || !dataSet_->Active())
        return;
    for (int i = 0; i < dataSet_->FieldCount(); ++i) {
        const QString field = dataSet_->Fields(i).FieldName();
        if (!ColumnByField(field))
            AddColumn(objectName() + field, field, field);
    }
}

TGridColumn* TDataGrid::Column(int index) const
{
    return index >= 0 && index < columns_.size() ? columns_.at(index) : nullptr;
}

TGridColumn* TDataGrid::ColumnByField(const QString& fieldName) const
{
    const int i = ColumnIndexOfField(fieldName);
    return i < 0 ? nullptr : columns_.at(i);
}

int TDataGrid::ColumnIndexOfField(const QString& fieldName) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TGridBand* TDataGrid::AddBand(const QString& caption)
{
    auto* band = new TGridBand(this, caption);
    bands_.append(band);
    ColumnsChanged();
    return band;
}

void TDataGrid::ColumnsChanged()
{
    if (kind_ == TGridKind::BandedTableView && !bands_.isEmpty()) {
        // A band's columns stand together, in their place in the band.
        std::stable_sort(columns_.begin(), columns_.end(), [](const TGridColumn* a, const TGridColumn* b) {
            return a->BandIndex != b->BandIndex ? a->BandIndex < b->BandIndex : a->ColIndex < b->ColIndex;
        });
    }
    const int col = Col();
    syncing_ = true;
    model_->Reset();
    syncing_ = false;
    ApplyColumnGeometry();
    if (col >= 0 && col < ColumnCount())
        SetCol(col);
    OnCursorMoved();
}

bool TDataGrid::ColumnShown(const TGridColumn* column) const
{
    if (!column->Visible())
        return false;
    if (kind_ == TGridKind::BandedTableView && !bands_.isEmpty()) {
        if (column->BandIndex < 0 || column->BandIndex >= bands_.size())
            return false;
        return bands_.at(column->BandIndex)->Visible();
    }
    return true;
}

void TDataGrid::EndColumnBatch()
{
    if (columnBatch_ > 0 && --columnBatch_ == 0 && batchPending_) {
        batchPending_ = false;
        ApplyColumnGeometry();
    }
}

// The width a title needs to show whole: its widest line ("A|B" is two) between the header's margins.
static int TitleWidth(const QHeaderView* header, const QString& caption)
{
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics metrics(header->font());
    int widest = 0;
    for (const QString& line : caption.split(QLatin1Char('|')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest + 2 * margin;
}

void TDataGrid::ApplyColumnGeometry()
{
    if (columnBatch_ > 0) {
        batchPending_ = true;
        return;
    }
    applying_ = true;
    QHeaderView* header = horizontalHeader();
    for (int i = 0; i < columns_.size(); ++i) {
        // The header shows the columns in their list order.
        const int visual = header->visualIndex(i);
        if (visual != i && visual >= 0)
            header->moveSection(visual, i);
    }
    for (int i = 0; i < columns_.size(); ++i) {
        setColumnHidden(i, !ColumnShown(columns_.at(i)));
        // A designed width narrower than the title in this font gives way to the title; the column keeps its
        // own width for the layouts saved and the fitting to come.
        if (columns_.at(i)->Width() > 0)
            header->resizeSection(i, std::max(columns_.at(i)->Width(), TitleWidth(header, columns_.at(i)->Caption())));
    }
    applying_ = false;
    // Rows grow to the largest column font; a height the form chose stays when it is enough.
    int textHeight = 0;
    for (int i = 0; i < columns_.size(); ++i)
        if (const std::optional<QFont> f = ColumnFont(i))
            textHeight = std::max(textHeight, QFontMetrics(*f).height());
    if (textHeight + 6 > verticalHeader()->defaultSectionSize())
        verticalHeader()->setDefaultSectionSize(textHeight + 6);
    bandStrip_->setVisible(kind_ == TGridKind::BandedTableView && !bands_.isEmpty());
    footerStrip_->setVisible(footerVisible_);
    updateGeometries();
    bandStrip_->update();
    footerStrip_->update();
}

void TDataGrid::SyncColumnOrderFromHeader()
{
    QHeaderView* header = horizontalHeader();
    QList<TGridColumn*> ordered;
    for (int visual = 0; visual < header->count(); ++visual)
        if (TGridColumn* c = Column(header->logicalIndex(visual)))
            ordered << c;
    if (ordered.size() != columns_.size() || ordered == columns_)
        return;
    const TGridColumn* current = Column(Col());
    columns_ = ordered;
    applying_ = true;
    for (int i = 0; i < header->count(); ++i)
        if (header->visualIndex(i) != i)
            header->moveSection(header->visualIndex(i), i);
    applying_ = false;
    ColumnsChanged();
    if (current)
        SetCol(current->Index());
}

// Cursor and cells

int TDataGrid::Col() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        return current.column();
    // A grid without lines keeps its column: the keys typed there start the first line as on any line.
    return model_->rowCount() == 0 && emptyCol_ < ColumnCount() ? emptyCol_ : -1;
}

void TDataGrid::SetCol(int column)
{
    if (column < 0 || column >= ColumnCount())
        return;
    emptyCol_ = column;
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : RowOfRecord(CurrentRecord());
    if (row < 0)
        return;
    syncing_ = true;
    selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::NoUpdate);
    syncing_ = false;
}

int TDataGrid::CurrentRecord() const
{
    if (!dataSet_ || !dataSet_->Active() || dataSet_->IsEmpty())
        return -1;
    return dataSet_->RecNo() - 1;
}

int TDataGrid::SumListRecNo() const
{
    return CurrentRecord() + 1;
}

QRect TDataGrid::CellRect(int record, int column) const
{
    const int row = RowOfRecord(record);
    if (row < 0 && model_->rowCount() == 0 && column >= 0 && column < ColumnCount()) {
        // No line yet: the place of the first one.
        const QRect first(
            columnViewportPosition(column), 0, columnWidth(column), verticalHeader()->defaultSectionSize());
        return QRect(viewport()->mapTo(this, first.topLeft()), first.size());
    }
    if (row < 0 || column < 0 || column >= ColumnCount())
        return {};
    const QRect inViewport = visualRect(model_->index(row, column));
    return QRect(viewport()->mapTo(this, inViewport.topLeft()), inViewport.size());
}

void TDataGrid::PlaceOverCurrentCell(QWidget* editor, const QString& text)
{
    if (!editor)
        return;
    const QRect cell = CurrentCellRect();
    QWidget* host = editor->parentWidget() ? editor->parentWidget() : parentWidget();
    const QPoint topLeft = host ? mapTo(host->window(), cell.topLeft()) : cell.topLeft();
    const QPoint inHost = host ? host->mapFrom(host->window(), topLeft) : topLeft;
    editor->setGeometry(inHost.x(), inHost.y(), cell.width() + 3, editor->height());
    editor->show();
    editor->raise();
    if (!text.isNull())
        editor->setProperty("text", text);
    editor->setFocus();
}

int TDataGrid::RecordOfRow(int row) const
{
    if (row < 0)
        return -1;
    if (!model_->order_.empty())
        return row < int(model_->order_.size()) ? model_->order_[size_t(row)] : -1;
    return row;
}

int TDataGrid::RowOfRecord(int record) const
{
    if (record < 0)
        return -1;
    if (!model_->order_.empty()) {
        const auto it = std::find(model_->order_.begin(), model_->order_.end(), record);
        return it == model_->order_.end() ? -1 : int(it - model_->order_.begin());
    }
    return record < model_->rowCount() ? record : -1;
}

QString TDataGrid::CellText(int record, int column) const
{
    TGridColumn* c = Column(column);
    const int field = model_->FieldOf(column);
    if (!c || !dataSet_ || field < 0 || c->IsCheckBox())
        return {};
    if (!c->KeyList.isEmpty()) {
        const int at = int(c->KeyList.indexOf(dataSet_->AsStringAt(record, field)));
        if (at >= 0 && at < c->PickList.size())
            return c->PickList.at(at);
    }
    if (c->OnGetDisplayText)
        return c->OnGetDisplayText(dataSet_->DisplayTextAt(record, field));
    if (!c->DisplayFormat.isEmpty() && !dataSet_->IsNullAt(record, field)) {
        bool number = false;
        const double value = dataSet_->AsStringAt(record, field).toDouble(&number);
        if (number)
            return FormatFloatText(c->DisplayFormat, value);
    }
    return dataSet_->DisplayTextAt(record, field);
}

// Footers

void TDataGrid::SetFooterVisible(bool on)
{
    footerVisible_ = on;
    ApplyColumnGeometry();
}

QString TDataGrid::FooterValue(const TGridColumn* column) const
{
    if (!column)
        return {};
    switch (column->FooterKind) {
    case TFooterKind::Text:
        return column->FooterText;
    case TFooterKind::Count:
        return QString::number(dataSet_ && dataSet_->Active() ? dataSet_->RecordCount() : 0);
    case TFooterKind::Sum: {
        double sum = 0;
        if (dataSet_ && dataSet_->Active()) {
            const int field = dataSet_->FieldIndex(column->FieldName());
            for (int r = 0; field >= 0 && r < dataSet_->RecordCount(); ++r)
                sum += dataSet_->AsStringAt(r, field).toDouble();
        }
        const QString format = !column->FooterFormat.isEmpty() ? column->FooterFormat : column->DisplayFormat;
        return format.isEmpty() ? QString::number(sum, 'g', 15) : FormatFloatText(format, sum);
    }
    default:
        return {};
    }
}

// Colours

void TDataGrid::SetStripes(bool on, quint32 oddColor, quint32 evenColor)
{
    stripes_ = on;
    oddColor_ = oddColor;
    evenColor_ = evenColor;
    viewport()->update();
}

void TDataGrid::SetRowColorField(const QString& fieldName)
{
    rowColorField_ = fieldName;
    viewport()->update();
}

void TDataGrid::AddRowColorRule(TRowColorRule rule)
{
    rowRules_.append(std::move(rule));
    viewport()->update();
}

QColor TDataGrid::CellBackground(int record, int column, const QColor& styled) const
{
    QColor background;
    if (dataSet_ && dataSet_->Active() && record >= 0) {
        for (const TRowColorRule& rule : rowRules_)
            if (const std::optional<quint32> c = rule(*dataSet_, record)) {
                background = ColorFromWin(*c);
                break;
            }
        if (!background.isValid() && !rowColorField_.isEmpty()) {
            const int field = dataSet_->FieldIndex(rowColorField_);
            if (field >= 0 && !dataSet_->IsNullAt(record, field)) {
                bool ok = false;
                const qlonglong value = dataSet_->AsStringAt(record, field).toLongLong(&ok);
                if (ok)
                    background = ColorFromWin(quint32(value));
            }
        }
        if (!background.isValid())
            background = styled;
        if (!background.isValid() && stripes_)
            background = ColorFromWin((record + 1) % 2 == 1 ? oddColor_ : evenColor_);
    }
    if (OnGetCellColors) {
        QColor text;
        OnGetCellColors(record, Column(column), background, text);
    }
    return background;
}

QColor TDataGrid::CellTextColor(int record, int column) const
{
    QColor text;
    if (OnGetCellColors) {
        QColor background;
        OnGetCellColors(record, Column(column), background, text);
    }
    return text;
}

std::optional<QFont> TDataGrid::ColumnFont(int column) const
{
    const TGridColumn* c = Column(column);
    if (!c || (!c->Bold && c->FontSize <= 0))
        return std::nullopt;
    QFont f = font();
    if (c->Bold)
        f.setBold(true);
    if (c->FontSize > 0)
        f.setPointSize(c->FontSize);
    return f;
}

// Rows

void TDataGrid::SetShowRowNumbers(bool on)
{
    verticalHeader()->setVisible(on);
}

void TDataGrid::SetEditable(bool on)
{
    editable_ = on;
}

bool TDataGrid::MoveToNextEditable()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    for (int row = current.row(); row < model_->rowCount(); ++row) {
        for (int column = row == current.row() ? current.column() + 1 : 0; column < ColumnCount(); ++column) {
            if (isColumnHidden(column))
                continue;
            const QModelIndex next = model_->index(row, column);
            if (model_->flags(next) & Qt::ItemIsEditable) {
                setCurrentIndex(next);
                return true;
            }
        }
    }
    return false;
}

void TDataGrid::keyPressEvent(QKeyEvent* event)
{
    // Enter out of the cell editor that no form took: the editor's close goes on to the next column. A form
    // that handles Enter on its grid decides itself where the cursor goes, as after any other key it takes.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() == QAbstractItemView::EditingState
        && editor_)
        editor_->setProperty(kEnterPressed, true);
    if (EnterMovesToNextColumn && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && state() != QAbstractItemView::EditingState) {
        if (MoveToNextEditable()) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

bool TDataGrid::HoldsRefusedText(const QWidget* editor) const
{
    return editor && editor == refused_ && EditorText(editor) == refusedText_;
}

void TDataGrid::commitData(QWidget* editor)
{
    // One commit at a time: a second one (the kit's own after Enter, run from the event loop of the first one's
    // box) would answer the same text again.
    if (!editor || committing_)
        return;
    // The kit's late commit of an editor the grid wrote and closed already (the form moved on at its Enter).
    if (editor->property(kEditorEnded).toBool())
        return;
    // A text refused once is not handed on again unchanged: the cell left closes its editor without a second box.
    if (HoldsRefusedText(editor))
        return;
    const QPersistentModelIndex cell(indexWidget(currentIndex()) == editor ? currentIndex() : QModelIndex());
    const QVariant before = cell.data(Qt::EditRole);
    const quint64 boxes = BoxesShown();
    const QPointer<QWidget> alive(editor);
    bool released = false;
    {
        const EditorDeletionHold hold(editor);
        committing_ = editor;
        closeAsked_.reset();
        QTableView::commitData(editor);
        committing_ = nullptr;
        released = hold.Held();
    }
    const std::optional<QAbstractItemDelegate::EndEditHint> close = std::exchange(closeAsked_, std::nullopt);
    if (!alive || released)
        return;
    // A box shown and the cell as it was: the record refused the text. The editor stays open with it, selected,
    // for the user to mend or to leave with Esc.
    if (BoxesShown() != boxes && cell.isValid() && indexWidget(cell) == editor && cell.data(Qt::EditRole) == before
        && EditorText(editor) != before.toString()) {
        refused_ = editor;
        refusedText_ = EditorText(editor);
        ++refusals_;
        editor->setFocus(Qt::OtherFocusReason);
        // Selected once the focus change that committed it is over (a line edit losing the focus deselects).
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            QMetaObject::invokeMethod(line, &QLineEdit::selectAll, Qt::QueuedConnection);
        return;
    }
    refused_ = nullptr;
    if (close)
        closeEditor(editor, *close);
}

bool TDataGrid::CommitEditor()
{
    QWidget* editor = indexWidget(currentIndex());
    if (!editor || state() != QAbstractItemView::EditingState)
        return true;
    // The form's Enter on a refused text left as it was asks its record again: the refusal shows again and the
    // step stops there, rather than the cell closing empty and the form going on.
    if (HoldsRefusedText(editor))
        refused_ = nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == editor || editor->isAncestorOf(focus))) {
        // The editor's focus going back to the grid writes and closes it, as the kit leaves a cell.
        setFocus(Qt::OtherFocusReason);
    } else {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    return !(refused_ && indexWidget(currentIndex()) == refused_);
}

void TDataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The kit's late close of an editor that was closed already (the form moved on at its Enter) does nothing.
    if (editor && editor->property(kEditorEnded).toBool())
        return;
    // An editor is closed only once its commit is over (the box of a refusal runs the event loop under it).
    if (editor && editor == committing_) {
        closeAsked_ = hint;
        return;
    }
    // A refused text stays in its cell while the user is at it: Esc, another cell or the focus elsewhere closes it.
    if (HoldsRefusedText(editor) && hint != QAbstractItemDelegate::RevertModelCache
        && editor->window()->focusWidget() == editor && indexWidget(currentIndex()) == editor)
        return;
    if (editor && editor == refused_)
        refused_ = nullptr;
    const bool open = editor && editor == editor_;
    const bool enter = open && editor->property(kEnterPressed).toBool();
    if (open)
        editor_ = nullptr;
    QTableView::closeEditor(editor, hint);
    if (editor)
        editor->setProperty(kEditorEnded, true);
    // Enter in an editor commits and goes on to the next editable column.
    if (enter && EnterMovesToNextColumn && hint == QAbstractItemDelegate::SubmitModelCache && MoveToNextEditable())
        edit(currentIndex());
}

// Sorting

void TDataGrid::OnTitleClicked(int section)
{
    if (titleSort_ == TTitleSort::None)
        return;
    TGridColumn* column = Column(section);
    if (!column || column->IsCheckBox())
        return;
    const TSortOrder next
        = column->sortOrder_ == TSortOrder::Ascending ? TSortOrder::Descending : TSortOrder::Ascending;
    MarkSort(column, next, QApplication::keyboardModifiers() & Qt::ControlModifier);
}

void TDataGrid::MarkSort(TGridColumn* column, TSortOrder order, bool adding)
{
    if (!adding) {
        for (TGridColumn* c : sortMarked_)
            if (c != column)
                c->sortOrder_ = TSortOrder::None;
        sortMarked_.removeIf([column](TGridColumn* c) { return c != column; });
    }
    if (column) {
        column->sortOrder_ = order;
        if (order == TSortOrder::None)
            sortMarked_.removeAll(column);
        else if (!sortMarked_.contains(column))
            sortMarked_.append(column);
    }
    if (!sortMarked_.isEmpty()) {
        horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(sortMarked_.first()->Index(),
            sortMarked_.first()->sortOrder_ == TSortOrder::Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    } else {
        horizontalHeader()->setSortIndicatorShown(false);
    }
    if (titleSort_ == TTitleSort::Local)
        OnDataSetChanged();
    Q_EMIT SortMarkingChanged();
}

void TDataGrid::SortLocally()
{
    std::vector<int>& order = model_->order_;
    order.clear();
    if (!dataSet_ || !dataSet_->Active())
        return;
    order.resize(size_t(dataSet_->RecordCount()));
    std::iota(order.begin(), order.end(), 0);
    struct Key
    {
        int field;
        bool descending;
        bool number;
    };
    std::vector<Key> keys;
    for (TGridColumn* c : sortMarked_) {
        const int field = dataSet_->FieldIndex(c->FieldName());
        if (field >= 0)
            keys.push_back(
                {field, c->sortOrder_ == TSortOrder::Descending, dataSet_->Fields(field).Kind() == FieldKind::Number});
    }
    Query* q = dataSet_;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const Key& k : keys) {
            int cmp = 0;
            if (k.number) {
                const double x = q->AsStringAt(a, k.field).toDouble();
                const double y = q->AsStringAt(b, k.field).toDouble();
                cmp = x < y ? -1 : x > y ? 1 : 0;
            } else {
                cmp = QString::compare(q->AsStringAt(a, k.field), q->AsStringAt(b, k.field));
            }
            if (cmp != 0)
                return k.descending ? cmp > 0 : cmp < 0;
        }
        return false;
    });
}

// Geometry of the band and footer strips

int TDataGrid::BandStripHeight() const
{
    return bandStrip_ && bandStrip_->isVisibleTo(this) ? horizontalHeader()->sizeHint().height() : 0;
}

int TDataGrid::FooterHeight() const
{
    return footerStrip_ && footerStrip_->isVisibleTo(this) ? verticalHeader()->defaultSectionSize() + 2 : 0;
}

void TDataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    const int band = BandStripHeight();
    const int footer = FooterHeight();
    if (band == 0 && footer == 0)
        return;
    const QMargins m = viewportMargins();
    const int headerHeight = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    setViewportMargins(m.left(), headerHeight + band, m.right(), footer);
    const QRect contents = contentsRect();
    QHeaderView* header = horizontalHeader();
    header->setGeometry(header->x(), contents.top() + band, header->width(), headerHeight);
    bandStrip_->setGeometry(contents.left(), contents.top(), contents.width(), band);
    const int hScroll = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0;
    footerStrip_->setGeometry(contents.left(), contents.bottom() - hScroll - footer + 1, contents.width(), footer);
    bandStrip_->raise();
    footerStrip_->raise();
}

void TDataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0 && bandStrip_) {
        bandStrip_->update();
        footerStrip_->update();
    }
}
