/*
 * Shows running operations as rows of a small frameless window and keeps the host's main window
 * disabled until the last row is removed. A caller gets an index from AddProcessRow, hands it to
 * UpdateProcessRow while it works and to RemoveProcessRow at the end. A row exists twice, as an
 * entity in entities_ and as a line of the grid, tied together by the entity's Id in a hidden
 * column. lock_ guards entities_ and has to be recursive: PostedUpdate can run inside the event
 * pass of RemoveProcessRow, on the thread that already holds it.
 */
#include "ufrmProcessMan.h"

#include "HandlerGuard.h"
#include "HostWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QMutexLocker>
#include <QProgressBar>
#include <QTableWidget>
#include <QThread>
#include <QWindow>
#include <cmath>

namespace {

constexpr int rowHeight = 19;
constexpr int windowWidth = 354;

// A QPointer turns null when the window is deleted, whoever deletes it, so FrmProcessMan can tell
// that a new one is due.
QPointer<TFrmProcessMan> instance;

// Rounds to the nearest whole percent and stops at 100: position 2 of 3 gives 67, position 250 of
// 200 gives 100. A maximum of 0 counts as finished, which also keeps the division away from zero.
int Percent(double position, int maximum)
{
    if (maximum == 0)
        return 100;
    return std::min(100, int(std::lround(position * 100.0 / maximum)));
}

} // namespace

TFrmProcessMan::TFrmProcessMan(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmProcessMan"));
    setWindowTitle(QStringLiteral("操作进度"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setCursor(Qt::WaitCursor);
    resize(windowWidth, 0);

    cxgrdtblvwProcessList = new QTableWidget(0, 3, this);
    cxgrdtblvwProcessList->setObjectName(QStringLiteral("cxgrdtblvwProcessList"));
    cxgrdtblvwProcessList->setHorizontalHeaderLabels(
        {QStringLiteral("资源计数"), QStringLiteral("进度名称"), QStringLiteral("进度显示")});
    cxgrdtblvwProcessList->horizontalHeader()->hide();
    cxgrdtblvwProcessList->verticalHeader()->hide();
    cxgrdtblvwProcessList->verticalHeader()->setDefaultSectionSize(rowHeight);
    // A style's own minimum may exceed rowHeight. Rows would then be taller than the window allows
    // for, as its height is counted as rows times rowHeight and there are no scroll bars to reach
    // the rest.
    cxgrdtblvwProcessList->verticalHeader()->setMinimumSectionSize(rowHeight);
    cxgrdtblvwProcessList->setColumnHidden(0, true);
    cxgrdtblvwProcessList->setColumnWidth(1, 73);
    cxgrdtblvwProcessList->horizontalHeader()->setStretchLastSection(true);
    cxgrdtblvwProcessList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxgrdtblvwProcessList->setSortingEnabled(false);
    cxgrdtblvwProcessList->setEnabled(false);
    cxgrdtblvwProcessList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxgrdtblvwProcessList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxgrdtblvwProcessList->setFrameShape(QFrame::NoFrame);
}

TFrmProcessMan::~TFrmProcessMan() = default;

int TFrmProcessMan::RowCount() const
{
    QMutexLocker locker(&lock_);
    return int(entities_.size());
}

// Looks for the Id kept in the hidden column 0. The answer -1 means the line has already left the
// grid, though the entity may still be in entities_.
int TFrmProcessMan::GridRowOf(const TProcessEntity* entity) const
{
    for (int row = 0; row < cxgrdtblvwProcessList->rowCount(); ++row)
        if (auto* item = cxgrdtblvwProcessList->item(row, 0);
            item && item->data(Qt::UserRole).toULongLong() == entity->Id)
            return row;
    return -1;
}

// Creates widgets, so it belongs on the interface thread. The index returned is the position in
// entities_: removing an earlier row moves the later ones down by one, while an Id stays the same.
int TFrmProcessMan::AddProcessRow(const QString& caption, quint8 kind, const QVariant& value)
{
    QMutexLocker locker(&lock_);
    if (QWidget* main = HostMainWindow())
        main->setEnabled(false);
    // Only the first row places and shows the window; further rows find it open and just make it
    // taller.
    if (entities_.empty()) {
        resize(windowWidth, 0);
        CentreOnHostMainWindow(this);
        show();
    }

    std::unique_ptr<TProcessEntity> entity;
    if (kind == 1) {
        auto num = std::make_unique<TNumProcEntity>();
        // A value that does not convert to a number gives 0. The bar then has the range 0 to 0,
        // which Qt draws as a busy indicator, and Percent answers 100 for it at every update.
        num->ProcMax = value.toInt();
        entity = std::move(num);
    } else {
        entity = std::make_unique<TDisProcEntity>();
    }
    entity->ProcName = caption;
    entity->ProcKind = kind;
    // For a progress row this is the maximum until the first update replaces it with a position;
    // the bar itself starts at 0.
    entity->ProcValue = value;
    entity->Id = nextId_++;

    const int row = cxgrdtblvwProcessList->rowCount();
    cxgrdtblvwProcessList->insertRow(row);
    cxgrdtblvwProcessList->setRowHeight(row, rowHeight);
    auto* key = new QTableWidgetItem;
    key->setData(Qt::UserRole, entity->Id);
    cxgrdtblvwProcessList->setItem(row, 0, key);
    cxgrdtblvwProcessList->setItem(row, 1, new QTableWidgetItem(caption));
    if (kind == 1) {
        auto* num = static_cast<TNumProcEntity*>(entity.get());
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("ProcessBar"));
        bar->setRange(0, num->ProcMax);
        bar->setValue(0);
        bar->setTextVisible(true);
        bar->setContentsMargins(2, 0, 0, 0);
        num->Bar = bar;
        // The table owns the bar from here on. The entity holds only a QPointer, which turns null
        // once the bar is deleted.
        cxgrdtblvwProcessList->setCellWidget(row, 2, bar);
    } else {
        cxgrdtblvwProcessList->setItem(row, 2, new QTableWidgetItem(value.toString()));
    }
    entities_.push_back(std::move(entity));

    // The window only grows here: a third row asks for 3 * 19 = 57 pixels. Shrinking is left to
    // RemoveProcessRow.
    const int wanted = int(entities_.size()) * rowHeight;
    if (wanted > height())
        resize(windowWidth, wanted);
    cxgrdtblvwProcessList->setGeometry(0, 0, windowWidth, height());
    PaintNow();
    return int(entities_.size()) - 1;
}

void TFrmProcessMan::PaintNow()
{
    raise();
    // The operation that added the row holds the interface thread until it ends, so the window is put on the screen
    // and painted here. Meanwhile only the window system's own events are read (the window's mapping and exposure):
    // no key, click, timer or socket of the window under it runs mid-operation.
    constexpr QEventLoop::ProcessEventsFlags windowSystemOnly
        = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    const auto exposed = [this] { return windowHandle() && windowHandle()->isExposed(); };
    QElapsedTimer waited;
    waited.start();
    // The wait ends after 2 seconds at the latest, so a display that never exposes the window
    // delays the operation but does not stop it. The short sleep keeps the loop from spinning.
    while (!exposed() && waited.elapsed() < 2000) {
        QCoreApplication::processEvents(windowSystemOnly);
        if (!exposed())
            QThread::msleep(5);
    }
    repaint();
    cxgrdtblvwProcessList->viewport()->repaint();
    // What was painted goes out to the display now.
    QCoreApplication::processEvents(windowSystemOnly);
}

// Both callers hold lock_ and must be on the interface thread, since widgets are touched directly.
int TFrmProcessMan::RefreshProcessRow(TProcessEntity* entity)
{
    const int row = GridRowOf(entity);
    if (row < 0)
        return -1;
    if (entity->ProcKind == 1) {
        auto* num = static_cast<TNumProcEntity*>(entity);
        if (!num->Bar)
            return -1;
        const double value = entity->ProcValue.toDouble();
        const int before = Percent(num->Position, num->ProcMax);
        const int after = Percent(value, num->ProcMax);
        // Position moves only together with the bar, so small steps add up instead of getting
        // lost. With a maximum of 1000 the position 4 is still 0 percent and draws nothing; 5
        // rounds to 1 percent, is drawn and becomes the new Position.
        if (before != after) {
            num->Position = value;
            num->Bar->setValue(int(std::lround(value)));
            // The operation holds the interface thread: paint now, not when the event loop returns.
            num->Bar->repaint();
            cxgrdtblvwProcessList->viewport()->repaint();
        }
        return after;
    }
    if (auto* item = cxgrdtblvwProcessList->item(row, 2))
        item->setText(entity->ProcValue.toString());
    cxgrdtblvwProcessList->viewport()->repaint();
    return 100;
}

// Storing the value needs only lock_, so with post any thread may call this; without post the
// redraw happens in the call itself. A posting thread waits here while the interface thread is
// adding or removing a row.
int TFrmProcessMan::UpdateProcessRow(int index, const QVariant& value, bool post)
{
    QMutexLocker locker(&lock_);
    if (index < 0 || index >= int(entities_.size()))
        return 0;
    TProcessEntity* entity = entities_[size_t(index)].get();
    entity->ProcValue = value;
    if (!post)
        return RefreshProcessRow(entity);
    // The queued call carries the Id and not the pointer, because the entity may be gone when it
    // runs. It reads ProcValue only then, so several posts in a row all draw the newest value.
    const quint64 id = entity->Id;
    QMetaObject::invokeMethod(
        this, [this, id, index] { PostedUpdate(id, index); }, Qt::QueuedConnection);
    return 0;
}

void TFrmProcessMan::PostedUpdate(quint64 entityId, int index)
{
    RunGuarded([&] {
        QMutexLocker locker(&lock_);
        if (index >= int(entities_.size()))
            return;
        for (auto& entity : entities_)
            if (entity->Id == entityId) {
                RefreshProcessRow(entity.get());
                return;
            }
    });
}

void TFrmProcessMan::RemoveProcessRow(int index)
{
    QMutexLocker locker(&lock_);
    if (index < 0 || index >= int(entities_.size()))
        return;
    TProcessEntity* entity = entities_[size_t(index)].get();
    const int row = GridRowOf(entity);
    if (row >= 0) {
        if (entity->ProcKind == 1)
            cxgrdtblvwProcessList->removeCellWidget(row, 2);
        // The line leaves the grid before events run: an update still queued for this entity then
        // finds no line and draws nothing.
        cxgrdtblvwProcessList->removeRow(row);
        resize(windowWidth, cxgrdtblvwProcessList->rowCount() * rowHeight);
        cxgrdtblvwProcessList->setGeometry(0, 0, windowWidth, height());
        // Pending redraws (posted updates among them) run now, while the entity still exists; the
        // user's input waits, the host is disabled anyway.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Destroys the entity, so it has to come after the last use of the pointer above.
    entities_.erase(entities_.begin() + index);
    if (entities_.empty())
        hide();
    // The host stays disabled while any operation is still running.
    if (entities_.empty())
        if (QWidget* main = HostMainWindow())
            main->setEnabled(true);
}

TFrmProcessMan* FrmProcessMan()
{
    if (!instance)
        instance = new TFrmProcessMan;
    return instance;
}

void FreeFrmProcessMan()
{
    delete instance.data();
}
