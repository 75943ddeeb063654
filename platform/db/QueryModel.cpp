/*
 * Adapts a Query to Qt's table model interface and keeps a view's current row in step with the
 * query's cursor. Reads go straight to the query, while rows_ and columns_ hold the size last
 * announced to the views and change after construction only inside a model reset. Query signals
 * arrive in the On... handlers, which reset the model, repaint a row or move the linked selection.
 * Selection changes travel the other way through SetCurrentRow, with syncing_ keeping the two
 * directions from answering each other.
 */
#include "QueryModel.h"

#include <QItemSelectionModel>

QueryModel::QueryModel(Query* query, QObject* parent)
    : QAbstractTableModel(parent)
    , query_(query)
{
    if (query_) {
        connect(query_, &Query::DataChanged, this, &QueryModel::OnDataChanged);
        connect(query_, &Query::RecordChanged, this, &QueryModel::OnRecordChanged);
        connect(query_, &Query::CurrentChanged, this, &QueryModel::OnCurrentChanged);
        rows_ = query_->Active() ? query_->RecordCount() : 0;
        columns_ = query_->Active() ? query_->FieldCount() : 0;
    }
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    // The row is tested against the live record count too, since rows_ can lag behind until the
    // next reset: with rows_ at 10 and 9 records left, row 9 yields an empty value.
    if (!query_ || !index.isValid() || index.row() >= rows_ || index.column() >= columns_
        || index.row() >= query_->RecordCount()) {
        return {};
    }
    if (hook_) {
        QVariant v = hook_(index.row(), index.column(), role);
        if (v.isValid()) {
            return v;
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return query_->DisplayTextAt(index.row(), index.column());
    case Qt::EditRole:
        return query_->ValueAt(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (query_->Fields(index.column()).Kind() == FieldKind::Number) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        }
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !query_) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return section + 1;
    }
    if (section < 0 || section >= columns_) {
        return {};
    }
    const QString name = query_->Fields(section).FieldName();
    // Captions are keyed by upper-case name, so lookup ignores case; a field without a caption
    // shows its own name.
    return captions_.value(name.toUpper(), name);
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && index.isValid()) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!editable_ || !query_ || role != Qt::EditRole || !index.isValid() || index.row() >= rows_) {
        return false;
    }
    // The cursor has to be on the edited row before Edit, because the field value is written to
    // the current record. If it is already there, SetCurrentRow does not move it.
    SetCurrentRow(index.row());
    query_->Edit();
    query_->Fields(index.column()).SetValue(value);
    return true;
}

void QueryModel::SetColumnCaption(const QString& fieldName, const QString& caption)
{
    captions_.insert(fieldName.toUpper(), caption);
    if (columns_ > 0) {
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    }
}

int QueryModel::CurrentRow() const
{
    if (!query_ || !query_->Active() || query_->IsEmpty()) {
        return -1;
    }
    // RecNo counts from 1 and model rows from 0, so record 1 is row 0.
    return query_->RecNo() - 1;
}

void QueryModel::SetCurrentRow(int row)
{
    if (query_ && query_->Active() && row >= 0 && row < query_->RecordCount() && row != CurrentRow()) {
        query_->SetRecNo(row + 1);
    }
}

void QueryModel::LinkSelection(QItemSelectionModel* selection)
{
    if (selection_) {
        // Without this, the previous selection model would go on moving the cursor.
        disconnect(selection_, nullptr, this, nullptr);
    }
    selection_ = selection;
    if (!selection_) {
        return;
    }
    connect(selection_, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // While syncing_ is set, OnCurrentChanged leaves the selection alone but still emits
        // CurrentRowChanged.
        if (!syncing_ && current.isValid()) {
            syncing_ = true;
            SetCurrentRow(current.row());
            syncing_ = false;
        }
    });
    OnCurrentChanged();
}

void QueryModel::OnDataChanged()
{
    if (!query_) {
        return;
    }
    const int rows = query_->Active() ? query_->RecordCount() : 0;
    const int columns = query_->Active() ? query_->FieldCount() : 0;
    // The data set has changed already: a reset is the one honest signal for that.
    beginResetModel();
    rows_ = rows;
    columns_ = columns;
    endResetModel();
    // A reset clears the selection model's current index, so the cursor's row is selected again
    // here.
    OnCurrentChanged();
}

void QueryModel::OnRecordChanged(int row)
{
    if (row >= 0 && row < rows_ && columns_ > 0) {
        Q_EMIT dataChanged(index(row, 0), index(row, columns_ - 1));
    }
}

void QueryModel::OnCurrentChanged()
{
    if (!query_) {
        return;
    }
    // A differing count means the views hold an outdated size, so a reset comes first.
    // OnDataChanged then calls back here with equal counts, and that pass does the selecting and
    // emitting.
    if ((query_->Active() ? query_->RecordCount() : 0) != rows_) {
        OnDataChanged();
        return;
    }
    const int row = CurrentRow();
    if (selection_ && !syncing_ && row >= 0) {
        const QModelIndex current = selection_->currentIndex();
        if (!current.isValid() || current.row() != row) {
            syncing_ = true;
            // A multi-selection kept on the data set is the grid's to show; otherwise the row is selected.
            const auto mode = query_->SelectedRows().isEmpty()
                ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                : QItemSelectionModel::NoUpdate;
            // The current column is kept, so a move from row 2, column 3 to row 5 lands on column
            // 3; column 0 serves when nothing was current.
            selection_->setCurrentIndex(index(row, current.isValid() ? current.column() : 0), mode);
            syncing_ = false;
        }
    }
    Q_EMIT CurrentRowChanged(row);
}
