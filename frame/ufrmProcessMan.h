#pragma once
// The application-wide window "操作进度": one row per running operation, a text or a progress bar.
// While a row is open the host's main window is disabled. Rows may be updated from another thread by
// posting: the redraw then runs as a queued call on the interface thread.

#include <QPointer>
#include <QRecursiveMutex>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <vector>

class QProgressBar;
class QTableWidget;

class TProcessEntity
{
public:
    virtual ~TProcessEntity() = default;
    QString ProcName;
    QVariant ProcValue; // text row: the text; progress row: the position
    quint8 ProcKind = 0; // 0 text row, 1 progress row
    quint64 Id = 0; // identifies the row across a posted update
};

class TDisProcEntity : public TProcessEntity
{
};

class TNumProcEntity : public TProcessEntity
{
public:
    int ProcMax = 0;
    QPointer<QProgressBar> Bar;
    // What the bar was last given: its percentage decides a redraw, and the bar itself holds whole steps.
    double Position = 0;
};

class TFrmProcessMan : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmProcessMan(QWidget* parent = nullptr);
    ~TFrmProcessMan() override;

    // Kind 0 shows value as text; kind 1 a bar whose maximum is value. Answers the row's index.
    int AddProcessRow(const QString& caption, quint8 kind, const QVariant& value);
    // Without post: redraws now and answers the new percentage (100 for a text row, -1 when the row is
    // not in the grid, 0 for an index out of range). With post: stores the value, queues the redraw, 0.
    int UpdateProcessRow(int index, const QVariant& value, bool post);
    // An index out of range does nothing.
    void RemoveProcessRow(int index);
    int RowCount() const;

    QTableWidget* cxgrdtblvwProcessList;

private:
    // Shows the window on the screen, painted, before the operation goes on.
    void PaintNow();
    int RefreshProcessRow(TProcessEntity* entity);
    void PostedUpdate(quint64 entityId, int index);
    int GridRowOf(const TProcessEntity* entity) const;

    mutable QRecursiveMutex lock_;
    std::vector<std::unique_ptr<TProcessEntity>> entities_; // TProcessEntitys
    quint64 nextId_ = 1;
};

// The one instance, made on first use (a widget cannot exist before the application object).
TFrmProcessMan* FrmProcessMan();
// Frees it (library unload); the next use makes a new one.
void FreeFrmProcessMan();
