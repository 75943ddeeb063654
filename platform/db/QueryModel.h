#pragma once
// Shows a data set in a grid: one row per record passing the filter, one column per field. The
// grid's current row and the data set's cursor follow each other.

#include "Database.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

class QItemSelectionModel;

class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QueryModel(Query* query, QObject* parent = nullptr);

    Query* DataSet() const { return query_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Editing from the grid puts the data set in edit state; the cursor's next move posts it.
    void SetEditable(bool on) { editable_ = on; }
    void SetColumnCaption(const QString& fieldName, const QString& caption);

    // Extra roles (row stripes, fonts ...): asked first; an invalid answer falls back to the model's own.
    using RoleHook = std::function<QVariant(int row, int column, int role)>;
    void SetRoleHook(RoleHook hook) { hook_ = std::move(hook); }

    int CurrentRow() const; // -1 for an empty or closed data set
    void SetCurrentRow(int row); // moves the cursor

    // The grid's selection model follows the cursor and moves it; one link at a time.
    void LinkSelection(QItemSelectionModel* selection);

Q_SIGNALS:
    void CurrentRowChanged(int row);

private:
    void OnDataChanged();
    void OnRecordChanged(int row);
    void OnCurrentChanged();

    QPointer<Query> query_;
    QPointer<QItemSelectionModel> selection_;
    QHash<QString, QString> captions_;
    RoleHook hook_;
    bool editable_ = false;
    bool syncing_ = false;
    int rows_ = 0;
    int columns_ = 0;
};
