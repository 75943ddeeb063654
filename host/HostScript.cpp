#include "HostScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <utility>

namespace {

std::optional<QKeyCombination> ParseKey(const QString& text)
{
    Qt::KeyboardModifiers modifiers;
    QString rest = text;
    for (;;) {
        if (rest.startsWith(QStringLiteral("Alt+"), Qt::CaseInsensitive))
            modifiers |= Qt::AltModifier;
        else if (rest.startsWith(QStringLiteral("Ctrl+"), Qt::CaseInsensitive))
            modifiers |= Qt::ControlModifier;
        else if (rest.startsWith(QStringLiteral("Shift+"), Qt::CaseInsensitive))
            modifiers |= Qt::ShiftModifier;
        else
            break;
        rest = rest.mid(rest.indexOf(QLatin1Char('+')) + 1);
    }
    static const QList<std::pair<QString, Qt::Key>> named {{QStringLiteral("Enter"), Qt::Key_Return},
        {QStringLiteral("Space"), Qt::Key_Space}, {QStringLiteral("Esc"), Qt::Key_Escape},
        {QStringLiteral("Tab"), Qt::Key_Tab}, {QStringLiteral("Up"), Qt::Key_Up},
        {QStringLiteral("Down"), Qt::Key_Down}, {QStringLiteral("Delete"), Qt::Key_Delete}};
    for (const auto& [name, key] : named)
        if (rest.compare(name, Qt::CaseInsensitive) == 0)
            return QKeyCombination(modifiers, key);
    if (rest.size() >= 2 && rest.at(0).toUpper() == QLatin1Char('F')) {
        bool ok = false;
        const int n = rest.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 12)
            return QKeyCombination(modifiers, Qt::Key(Qt::Key_F1 + n - 1));
    }
    if (rest.size() == 1 && rest.at(0).isDigit())
        return QKeyCombination(modifiers, Qt::Key(Qt::Key_0 + rest.at(0).digitValue()));
    if (rest.size() == 1 && rest.at(0).isLetter() && rest.at(0).unicode() < 128)
        return QKeyCombination(modifiers, Qt::Key(Qt::Key_A + (rest.at(0).toUpper().unicode() - 'A')));
    return std::nullopt;
}

QString KeyText(QKeyCombination key)
{
    if (key.keyboardModifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return {};
    switch (key.key()) {
    case Qt::Key_Return:
        return QStringLiteral("\r");
    case Qt::Key_Space:
        return QStringLiteral(" ");
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    default:
        break;
    }
    if (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9)
        return QString(QChar('0' + (key.key() - Qt::Key_0)));
    if (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) {
        const QChar c('a' + (key.key() - Qt::Key_A));
        return key.keyboardModifiers() & Qt::ShiftModifier ? QString(c.toUpper()) : QString(c);
    }
    return {};
}

// The key goes up where the focus is by then, as on a keyboard: a press that moved the focus on (Enter to the
// next field) leaves its release to the field it moved to.
void SendKey(QWidget* target, QKeyCombination key, const QString& text)
{
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers(), text);
    QApplication::sendEvent(target, &press);
    // A window that is not the active one (offscreen) still knows which of its widgets holds its focus.
    QWidget* up = QApplication::focusWidget();
    if (!up && guard)
        up = guard->window()->focusWidget();
    if (!up)
        up = guard;
    if (!up)
        return;
    QKeyEvent release(QEvent::KeyRelease, key.key(), key.keyboardModifiers(), text);
    QApplication::sendEvent(up, &release);
}

void SendClick(QWidget* target)
{
    QPointer<QWidget> guard(target);
    const QPointF local = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    if (!guard)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void SendDoubleClick(QWidget* target, QPointF local)
{
    QPointer<QWidget> guard(target);
    const QPointF global = target->mapToGlobal(local);
    const std::pair<QEvent::Type, Qt::MouseButtons> steps[] {{QEvent::MouseButtonPress, Qt::LeftButton},
        {QEvent::MouseButtonRelease, Qt::NoButton}, {QEvent::MouseButtonDblClick, Qt::LeftButton},
        {QEvent::MouseButtonRelease, Qt::NoButton}};
    for (const auto& [type, buttons] : steps) {
        QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        if (!guard)
            return;
    }
}

// The column of a grid showing FIELD: the module's grids come from its own copy of the widget kit, reached as
// the table views they are, their columns by the FieldName property.
int ColumnOfField(const QTableView* grid, const QString& field)
{
    for (QObject* child : grid->children())
        if (child->metaObject()->indexOfProperty("FieldName") >= 0
            && child->property("FieldName").toString().compare(field, Qt::CaseInsensitive) == 0)
            return child->property("Index").toInt();
    return -1;
}

// The first index under parent, depth first, whose text begins with text.
QModelIndex FindNode(const QAbstractItemModel* model, const QModelIndex& parent, const QString& text)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data(Qt::DisplayRole).toString().startsWith(text))
            return index;
        if (const QModelIndex found = FindNode(model, index, text); found.isValid())
            return found;
    }
    return {};
}

QWidget* FindIn(QWidget* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    return root->findChild<QWidget*>(name);
}

// Runs one act per timer tick, so an act that opens a modal window leaves the next acts to run inside it.
class ScriptRun : public QObject
{
public:
    ScriptRun(const std::vector<HostScriptAct>& acts, const QString& name, const std::function<QWidget*()>& page,
        const std::function<bool()>& transactionOpen, const QString& log, const std::function<void()>& lead)
        : acts_(acts)
        , name_(name)
        , page_(page)
        , transactionOpen_(transactionOpen)
        , lead_(lead)
    {
        if (!log.isEmpty()) {
            log_.setFileName(log);
            log_.open(QIODevice::WriteOnly | QIODevice::Append);
        }
        qApp->installEventFilter(this);
    }
    ~ScriptRun() override { qApp->removeEventFilter(this); }

    bool Run(QString* error)
    {
        QEventLoop loop;
        loop_ = &loop;
        Schedule(0);
        loop.exec();
        loop_ = nullptr;
        if (error)
            *error = error_;
        return error_.isEmpty();
    }

protected:
    // Remembers the last window of its own the module showed (an entry window a list opened).
    // A menu a menu act opened is picked from once it shows: inside its own loop when it was shown by exec().
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && !(widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip))
                lastShown_ = widget;
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && pendingMenu_)
                QTimer::singleShot(0, this, [this, shown = QPointer<QMenu>(menu)] {
                    if (pendingMenu_ && shown && shown->isVisible())
                        PickFromMenu(shown);
                });
        }
        return false;
    }

private:
    void Schedule(int ms)
    {
        QTimer::singleShot(ms, this, [this] { Tick(); });
    }

    void Finish()
    {
        finished_ = true;
        if (loop_)
            loop_->quit();
    }

    void Fail(const HostScriptAct& act, const QString& reason)
    {
        if (error_.isEmpty())
            error_ = QStringLiteral("%1:%2: %3").arg(name_).arg(act.line).arg(reason);
        next_ = acts_.size();
        CloseModalWindows();
        Finish();
    }

    // Unwinds acts still waiting in a modal window, newest first.
    static void CloseModalWindows()
    {
        for (int guard = 0; guard < 20; ++guard) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            QCoreApplication::processEvents();
        }
    }

    void Tick()
    {
        if (finished_)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        // An act still under way that did not open a window of its own (it let the event loop run): wait for it.
        if (running_ > 0 && modal == modalAtStart_) {
            Schedule(20);
            return;
        }
        // The action has returned: what its window queued as it came up (its focus) runs before the next act,
        // as it does when the action runs before the script.
        if (running_ == 0 && settleRounds_ > 0) {
            --settleRounds_;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Schedule(0);
            return;
        }
        // The action the script drives: a modal window it opens before its own (a chooser) takes the first acts.
        if (lead_) {
            const auto lead = std::exchange(lead_, {});
            settleRounds_ = 5;
            if (RunUnderWay(modal, lead) && !acts_.empty())
                Fail(acts_.front(),
                    QStringLiteral("a transaction is left open on the module's connection by the action"));
            return;
        }
        if (next_ >= acts_.size()) {
            // The last act closed a modal window whose loop has not returned yet (it returns once this act's
            // handler does): the act under it gets a few rounds to end before its window counts as left open.
            if (running_ > 0 && unwindRounds_ < 50) {
                ++unwindRounds_;
                Schedule(20);
                return;
            }
            if (running_ > 0) {
                error_ = QStringLiteral("%1:%2: the window it opened is still open at the end of the script")
                             .arg(name_)
                             .arg(acts_.empty() ? 0 : acts_.back().line);
                CloseModalWindows();
            }
            Finish();
            return;
        }
        const HostScriptAct& act = acts_[next_++];
        // Every act before this one has been run: a program typing into the window may go on from here.
        if (log_.isOpen()) {
            log_.write(QStringLiteral("%1:%2\n").arg(name_).arg(act.line).toUtf8());
            log_.flush();
        }
        if (act.kind == HostScriptAct::Kind::Wait) {
            Schedule(act.number);
            return;
        }
        QWidget* target = FindIn(modal, act.target);
        // A window the module opened over the page (an entry window a list opened) is where a person works
        // next: searched before the page, whose components may bear the same names.
        QWidget* page = page_();
        if (!target && !modal && lastShown_ && lastShown_->isVisible() && (!page || lastShown_ != page->window()))
            target = FindIn(lastShown_, act.target);
        if (!target && !modal)
            target = FindIn(page, act.target);
        // Else the window holding the focus: a lookup list that typing opened lies there, outside the page. When
        // none holds it (a dialog over the page has just gone) the page's window is the one a person works in.
        if (!target && !modal)
            target = FindIn(QApplication::activeWindow() ? QApplication::activeWindow()
                    : page                               ? page->window()
                                                         : nullptr,
                act.target);
        if (!target)
            return Fail(act, QStringLiteral("no component named %1").arg(act.target));
        if (!target->isVisible())
            return Fail(act, QStringLiteral("%1 is hidden").arg(act.target));
        if (!target->isEnabled())
            return Fail(act, QStringLiteral("%1 is disabled").arg(act.target));

        if (RunUnderWay(modal, [&] { Perform(act, target); }))
            Fail(act, QStringLiteral("a transaction is left open on the module's connection after this act"));
    }

    // Runs step with the next tick already due, so a modal window it opens takes the next acts. True when it
    // left work open on the module's connection: that would hold its rows locked, or be committed by the next
    // window's "COMMIT".
    bool RunUnderWay(QWidget* modal, const std::function<void()>& step)
    {
        Schedule(0);
        const QWidget* previousModal = modalAtStart_;
        modalAtStart_ = modal;
        ++running_;
        step();
        --running_;
        modalAtStart_ = previousModal;
        // Posted work first (an editor's queued commit still names its editor), then the deletions.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return running_ == 0 && !finished_ && transactionOpen_ && !QApplication::activeModalWidget()
            && transactionOpen_();
    }

    // Keys go where a person's keys would: to the component, or to the part of it holding the focus (the
    // editor a grid opened in its cell).
    static void Focus(QWidget* target)
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (focus != target && !target->isAncestorOf(focus)))
            target->setFocus(Qt::OtherFocusReason);
    }
    static QWidget* Receiver(QWidget* target)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && target->isAncestorOf(focus) ? focus : target;
    }

    // Opens the pop-up menu of target as a person does: the menu of a button (or of the arrow beside it), what a
    // click on a button that pops one up shows, else the context menu. The item is picked once the menu shows.
    void OpenMenu(const HostScriptAct& act, QWidget* target)
    {
        pendingMenu_ = &act;
        if (auto* button = qobject_cast<QAbstractButton*>(target)) {
            auto* tool = qobject_cast<QToolButton*>(button);
            auto* push = qobject_cast<QPushButton*>(button);
            QToolButton* arrow = nullptr;
            for (auto* child : button->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
                if (!arrow && child->menu() && child->isVisible())
                    arrow = child;
            if (tool && tool->menu())
                tool->showMenu();
            else if (push && push->menu())
                push->showMenu();
            else if (arrow)
                arrow->showMenu();
            else
                SendClick(button);
        } else {
            // A right click on the component; in a grid or tree on its current cell, so the row stays.
            QWidget* receiver = target;
            QPoint local = target->rect().center();
            if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) {
                receiver = area->viewport();
                local = receiver->rect().center();
            }
            if (auto* view = qobject_cast<QAbstractItemView*>(target); view && view->currentIndex().isValid()) {
                view->scrollTo(view->currentIndex());
                local = view->visualRect(view->currentIndex()).center();
            }
            if (target->focusPolicy() & Qt::ClickFocus)
                target->setFocus(Qt::MouseFocusReason);
            QContextMenuEvent event(QContextMenuEvent::Mouse, local, receiver->mapToGlobal(local));
            QApplication::sendEvent(receiver, &event);
        }
        // A menu shown by popup() is still open once the opening has returned.
        if (pendingMenu_ && !finished_) {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                PickFromMenu(menu);
            else
                Fail(act, QStringLiteral("%1 opened no menu").arg(act.target));
        }
        pendingMenu_ = nullptr;
    }

    static void CloseMenus()
    {
        for (int guard = 0; guard < 20 && QApplication::activePopupWidget(); ++guard)
            QApplication::activePopupWidget()->close();
    }

    // Picks the item whose text (its shortcut letter's mark aside) begins with the act's text, as Enter on it
    // does; an item inside a submenu is reached through it.
    void PickFromMenu(QMenu* menu)
    {
        const HostScriptAct& act = *std::exchange(pendingMenu_, nullptr);
        QList<QAction*> path;
        const std::function<bool(QMenu*)> find = [&](QMenu* in) {
            for (QAction* item : in->actions()) {
                if (item->isSeparator())
                    continue;
                path.push_back(item);
                if (item->text().startsWith(act.text) || QString(item->text()).remove(u'&').startsWith(act.text))
                    return true;
                if (item->menu() && find(item->menu()))
                    return true;
                path.pop_back();
            }
            return false;
        };
        QString refusal;
        if (!find(menu))
            refusal = QStringLiteral("the menu of %1 has no item %2").arg(act.target, act.text);
        for (QAction* item : path)
            if (refusal.isEmpty() && !item->isVisible())
                refusal = QStringLiteral("the item %1 of the menu of %2 is hidden").arg(act.text, act.target);
            else if (refusal.isEmpty() && !item->isEnabled())
                refusal = QStringLiteral("the item %1 of the menu of %2 is disabled").arg(act.text, act.target);
        if (!refusal.isEmpty()) {
            CloseMenus();
            return Fail(act, refusal);
        }
        QPointer<QMenu> level(menu);
        for (QAction* item : path) {
            if (!level || !level->isVisible())
                break;
            level->setActiveAction(item);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QPointer<QMenu> submenu(item->menu());
            QApplication::sendEvent(level, &enter);
            level = submenu;
        }
    }

    void Perform(const HostScriptAct& act, QWidget* target)
    {
        switch (act.kind) {
        case HostScriptAct::Kind::Type: {
            QPointer<QWidget> guard(target);
            Focus(target);
            for (const QChar c : act.text) {
                SendKey(Receiver(target), QKeyCombination(Qt::Key(c.toUpper().unicode())), QString(c));
                if (finished_ || !guard)
                    return;
            }
            break;
        }
        case HostScriptAct::Kind::Key:
            Focus(target);
            SendKey(Receiver(target), act.key, KeyText(act.key));
            break;
        case HostScriptAct::Kind::Click:
            SendClick(target);
            break;
        case HostScriptAct::Kind::Cell:
        case HostScriptAct::Kind::Locate: {
            auto* grid = qobject_cast<QTableView*>(target);
            if (!grid || !grid->model())
                return Fail(act, QStringLiteral("%1 is not a grid with data").arg(act.target));
            const int column = ColumnOfField(grid, act.field);
            if (column < 0)
                return Fail(act, QStringLiteral("%1 has no column of the field %2").arg(act.target, act.field));
            int row = act.number - 1;
            if (act.kind == HostScriptAct::Kind::Locate) {
                row = -1;
                for (int r = 0; r < grid->model()->rowCount() && row < 0; ++r)
                    if (grid->model()->index(r, column).data(Qt::DisplayRole).toString().trimmed() == act.text)
                        row = r;
                if (row < 0)
                    return Fail(
                        act, QStringLiteral("%1 has no row whose %2 is %3").arg(act.target, act.field, act.text));
            } else if (row < 0 || row >= grid->model()->rowCount()) {
                return Fail(act, QStringLiteral("%1 has no row %2").arg(act.target).arg(act.number));
            }
            grid->setFocus(Qt::OtherFocusReason);
            grid->setCurrentIndex(grid->model()->index(row, column));
            break;
        }
        case HostScriptAct::Kind::Choose: {
            auto* combo = qobject_cast<QComboBox*>(target);
            if (!combo)
                return Fail(act, QStringLiteral("%1 is not a combo box").arg(act.target));
            const int index = combo->findText(act.text, Qt::MatchExactly);
            if (index < 0)
                return Fail(act, QStringLiteral("%1 has no item %2").arg(act.target, act.text));
            // As a pick from the open list: the index changes, then the choice is announced.
            combo->setFocus(Qt::OtherFocusReason);
            combo->setCurrentIndex(index);
            Q_EMIT combo->activated(index);
            Q_EMIT combo->textActivated(combo->itemText(index));
            break;
        }
        case HostScriptAct::Kind::Node: {
            auto* tree = qobject_cast<QTreeView*>(target);
            if (!tree || !tree->model())
                return Fail(act, QStringLiteral("%1 is not a tree").arg(act.target));
            const QModelIndex node = FindNode(tree->model(), tree->rootIndex(), act.text);
            if (!node.isValid())
                return Fail(act, QStringLiteral("%1 has no node %2").arg(act.target, act.text));
            for (QModelIndex up = node.parent(); up.isValid(); up = up.parent())
                tree->expand(up);
            tree->scrollTo(node);
            const QRect rect = tree->visualRect(node);
            tree->setFocus(Qt::OtherFocusReason);
            QPointer<QWidget> viewport(tree->viewport());
            const QPointF local = QPointF(rect.left() + qMin(rect.width() / 2, 20), rect.center().y());
            const QPointF global = viewport->mapToGlobal(local);
            QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &press);
            if (!viewport)
                break;
            QMouseEvent release(
                QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &release);
            break;
        }
        case HostScriptAct::Kind::DoubleClick:
            if (auto* view = qobject_cast<QAbstractItemView*>(target); view && view->currentIndex().isValid()) {
                view->scrollTo(view->currentIndex());
                SendDoubleClick(view->viewport(), QRectF(view->visualRect(view->currentIndex())).center());
            } else {
                SendDoubleClick(target, QRectF(target->rect()).center());
            }
            break;
        case HostScriptAct::Kind::Menu:
            OpenMenu(act, target);
            break;
        case HostScriptAct::Kind::Wait:
            break;
        }
    }

    const std::vector<HostScriptAct>& acts_;
    QString name_;
    QFile log_;
    std::function<QWidget*()> page_;
    std::function<bool()> transactionOpen_;
    std::function<void()> lead_;
    size_t next_ = 0;
    int running_ = 0;
    int settleRounds_ = 0;
    int unwindRounds_ = 0;
    const QWidget* modalAtStart_ = nullptr;
    QPointer<QWidget> lastShown_;
    const HostScriptAct* pendingMenu_ = nullptr; // the menu act whose menu is awaited
    bool finished_ = false;
    QEventLoop* loop_ = nullptr;
    QString error_;
};

} // namespace

namespace {

// The line after its first count words, spaces inside kept.
QString RestAfter(const QString& line, int count)
{
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        while (at < line.size() && line.at(at).isSpace())
            ++at;
        while (at < line.size() && !line.at(at).isSpace())
            ++at;
    }
    return line.mid(at + 1);
}

} // namespace

std::optional<std::vector<HostScriptAct>> ParseHostScript(const QString& text, const QString& name, QString* error)
{
    std::vector<HostScriptAct> acts;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        HostScriptAct act;
        act.line = int(i + 1);
        auto fail = [&](const QString& reason) {
            if (error)
                *error = QStringLiteral("%1:%2: %3").arg(name).arg(act.line).arg(reason);
            return std::nullopt;
        };
        const QString verb = words.at(0);
        if (verb == QStringLiteral("type")) {
            if (words.size() < 3)
                return fail(QStringLiteral("type needs NAME TEXT"));
            act.kind = HostScriptAct::Kind::Type;
            act.target = words.at(1);
            act.text = RestAfter(trimmed, 2);
        } else if (verb == QStringLiteral("key")) {
            const auto key = words.size() == 3 ? ParseKey(words.at(2)) : std::nullopt;
            if (!key)
                return fail(QStringLiteral("key needs NAME KEY (F1..F12, Enter, Space, Esc, Tab, Up, Down, Delete, "
                                           "Alt+digit ...)"));
            act.kind = HostScriptAct::Kind::Key;
            act.target = words.at(1);
            act.key = *key;
        } else if (verb == QStringLiteral("click")) {
            if (words.size() != 2)
                return fail(QStringLiteral("click needs NAME"));
            act.kind = HostScriptAct::Kind::Click;
            act.target = words.at(1);
        } else if (verb == QStringLiteral("cell")) {
            bool ok = false;
            if (words.size() == 4)
                act.number = words.at(2).toInt(&ok);
            if (!ok || act.number < 1)
                return fail(QStringLiteral("cell needs GRID ROW FIELD (ROW from 1)"));
            act.kind = HostScriptAct::Kind::Cell;
            act.target = words.at(1);
            act.field = words.at(3);
        } else if (verb == QStringLiteral("locate")) {
            if (words.size() < 4)
                return fail(QStringLiteral("locate needs GRID FIELD VALUE"));
            act.kind = HostScriptAct::Kind::Locate;
            act.target = words.at(1);
            act.field = words.at(2);
            act.text = RestAfter(trimmed, 3);
        } else if (verb == QStringLiteral("choose") || verb == QStringLiteral("node")) {
            if (words.size() < 3)
                return fail(
                    verb + QStringLiteral(" needs %1 TEXT").arg(verb == QStringLiteral("node") ? "TREE" : "COMBO"));
            act.kind = verb == QStringLiteral("node") ? HostScriptAct::Kind::Node : HostScriptAct::Kind::Choose;
            act.target = words.at(1);
            act.text = RestAfter(trimmed, 2);
        } else if (verb == QStringLiteral("menu")) {
            if (words.size() < 3)
                return fail(QStringLiteral("menu needs NAME TEXT"));
            act.kind = HostScriptAct::Kind::Menu;
            act.target = words.at(1);
            act.text = RestAfter(trimmed, 2);
        } else if (verb == QStringLiteral("dblclick")) {
            if (words.size() != 2)
                return fail(QStringLiteral("dblclick needs NAME"));
            act.kind = HostScriptAct::Kind::DoubleClick;
            act.target = words.at(1);
        } else if (verb == QStringLiteral("wait")) {
            bool ok = false;
            if (words.size() == 2)
                act.number = words.at(1).toInt(&ok);
            if (!ok || act.number < 0 || act.number > 600000)
                return fail(QStringLiteral("wait needs milliseconds (0 to 600000)"));
            act.kind = HostScriptAct::Kind::Wait;
        } else {
            return fail(QStringLiteral("unknown act: ") + verb);
        }
        acts.push_back(act);
    }
    return acts;
}

std::optional<std::vector<HostScriptAct>> LoadHostScript(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot read the script").arg(path);
        return std::nullopt;
    }
    return ParseHostScript(QString::fromUtf8(file.readAll()), path, error);
}

bool RunHostScript(const std::vector<HostScriptAct>& acts, const QString& name, const std::function<QWidget*()>& page,
    QString* error, const std::function<bool()>& transactionOpen, const QString& log, const std::function<void()>& lead)
{
    ScriptRun run(acts, name, page, transactionOpen, log, lead);
    return run.Run(error);
}
