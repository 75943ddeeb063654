#include "uBaseDLLForm.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "HostWindow.h"
#include "KeyboardHandOver.h"
#include "ToolBarItems.h"
#include "WinColor.h"
#include "uAmountColumns.h"
#include "uControlTexts.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uModuleHooks.h"
#include "uTextRules.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QShortcutEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A form hidden because another page of the host came to the front, not hidden itself.
constexpr char kPageLeft[] = "PageLeft";

void SetColour(QWidget* widget, QPalette::ColorRole role, quint32 colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, ColorFromWin(colour));
    widget->setPalette(palette);
}

} // namespace

// The background only: the controls on the form keep their own colours.
void SetFormColour(QWidget* form, quint32 colour)
{
    SetColour(form, QPalette::Window, colour);
    form->setAutoFillBackground(true);
}

namespace {

// A label captioned with an accelerator ("挂号号(&1)") leads to the control after it in its layout; without
// such a control the caption is shown without the "&".
void GiveLabelItsBuddy(QLabel* label)
{
    static const QRegularExpression accelerator(u"&([^&])"_s);
    if (label->buddy() || label->textFormat() == Qt::RichText || !label->text().contains(accelerator))
        return;
    QWidget* next = nullptr;
    if (QWidget* parent = label->parentWidget(); parent && parent->layout()) {
        std::function<bool(QLayout*)> find = [&](QLayout* layout) {
            bool after = false;
            for (int i = 0; i < layout->count(); ++i) {
                QLayoutItem* item = layout->itemAt(i);
                if (QLayout* inner = item->layout()) {
                    if (find(inner))
                        return true;
                    continue;
                }
                QWidget* w = item->widget();
                if (!w)
                    continue;
                if (after && w->focusPolicy() != Qt::NoFocus) {
                    next = w;
                    return true;
                }
                after = after || w == label;
            }
            return false;
        };
        find(parent->layout());
    }
    if (next)
        label->setBuddy(next);
    else
        label->setText(QString(label->text()).replace(accelerator, u"\\1"_s));
}

// A statement that keeps the window waiting shows the busy cursor until its answer is in.
const bool busyCursorSet = [] {
    Database::SetSlowWaitHook([](bool waiting) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        if (waiting)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    return true;
}();

// Key preview: a module form sees a key before the control that has the focus.
class KeyPreviewFilter : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A dialog a window opens shows money as the windows do: before its show step and after it.
        if (event->type() == QEvent::Show || event->type() == QEvent::ShowToParent) {
            if (auto* dialog = qobject_cast<QDialog*>(watched))
                ShowAmountsInCents(dialog);
            return false;
        }
        if (event->type() == QEvent::Shortcut)
            return ClickAtOnce(watched, static_cast<QShortcutEvent*>(event));
        if (event->type() == QEvent::MouseButtonPress)
            ButtonPressed(watched);
        if (event->type() == QEvent::ShortcutOverride)
            NoteCommandKey(*static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyRelease)
            return CommandKeyLetGo(*static_cast<QKeyEvent*>(event));
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        if (HeldAsCommand(*static_cast<QKeyEvent*>(event)))
            return true;
        NoteKeyPressTime(static_cast<QKeyEvent*>(event)->timestamp());
        auto* receiver = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        if (focus && receiver != focus)
            return false;
        TBaseDLLForm* form = nullptr;
        for (QWidget* w = receiver; w && !form; w = w->parentWidget()) {
            // A dialog the form opened (a chooser) takes its own keys: the form behind it sees none of them. Its
            // edits, too, never type Alt with a letter (an input box's letter that no button of the box took).
            if (auto* dialog = qobject_cast<QDialog*>(w)) {
                if (PressedFromItsList(dialog, receiver, *static_cast<QKeyEvent*>(event)))
                    return true;
                return AltTypesNothing(receiver, *static_cast<QKeyEvent*>(event));
            }
            form = qobject_cast<TBaseDLLForm*>(w);
        }
        if (!form || (!focus && receiver != form))
            return false;
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = keyEvent->key();
        RunGuarded([&] { form->FormKeyDown(key, keyEvent->modifiers()); });
        return key == 0 || AltTypesNothing(receiver, *keyEvent);
    }

    // A key pressed with Alt is a command until it is let go, whichever key goes up first: its release (and a
    // repeat while it is held) reaches no control, which would take it for a key of its own (a tree loads the
    // node on a key let go, a lookup opens its list, and 全选(&A) would be undone at once). Ctrl is not one: the
    // lookup list picks its row on Ctrl with a digit let go.
    static QSet<int>& CommandKeys()
    {
        static QSet<int> keys;
        return keys;
    }
    static bool IsModifierKey(int key)
    {
        return key == Qt::Key_Alt || key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Meta
            || key == Qt::Key_AltGr || key == Qt::Key_unknown || key == 0;
    }
    static bool WithAlt(const QKeyEvent& event)
    {
        return !IsModifierKey(event.key()) && (event.modifiers() & Qt::AltModifier)
            && !(event.modifiers() & Qt::ControlModifier);
    }
    static void NoteCommandKey(const QKeyEvent& event)
    {
        if (WithAlt(event))
            CommandKeys().insert(event.key());
    }
    static bool HeldAsCommand(const QKeyEvent& event)
    {
        if (IsModifierKey(event.key()))
            return false;
        if (WithAlt(event)) {
            CommandKeys().insert(event.key());
            return false;
        }
        if (event.isAutoRepeat())
            return CommandKeys().contains(event.key());
        CommandKeys().remove(event.key()); // pressed anew: a release the window never saw went elsewhere
        return false;
    }
    static bool CommandKeyLetGo(const QKeyEvent& event)
    {
        if (!CommandKeys().contains(event.key()))
            return false;
        if (!event.isAutoRepeat())
            CommandKeys().remove(event.key());
        return true;
    }

    // A dialog's list dropped down (a box opens with its list shown) has the keys, and the dialog's letters
    // reach no button meanwhile: Alt with a button's letter closes the list and presses that button.
    static bool PressedFromItsList(QDialog* dialog, QWidget* receiver, const QKeyEvent& event)
    {
        QWidget* list = receiver->window();
        if (list == dialog || !(list->windowFlags() & Qt::Popup) || !WithAlt(event))
            return false;
        const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(event.key())));
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || !button->isEnabled() || button->window() != dialog
                || QKeySequence::mnemonic(button->text()) != pressed)
                continue;
            if (auto* combo = qobject_cast<QComboBox*>(list->parentWidget()))
                combo->hidePopup();
            else
                list->hide();
            CommandKeys().insert(event.key());
            button->click();
            return true;
        }
        return false;
    }

    // A key held with Alt is a command, never a character: one that no button and no form took (a button's
    // letter while the button is disabled) types nothing into the edit that has the focus.
    static bool AltTypesNothing(const QWidget* receiver, const QKeyEvent& event)
    {
        const Qt::KeyboardModifiers held = event.modifiers();
        if (!(held & Qt::AltModifier) || (held & Qt::ControlModifier) || event.text().isEmpty()
            || !event.text().at(0).isPrint())
            return false;
        const auto* combo = qobject_cast<const QComboBox*>(receiver); // an editable one hands its keys to its edit
        return qobject_cast<const QLineEdit*>(receiver) || qobject_cast<const QAbstractSpinBox*>(receiver)
            || (combo && combo->isEditable()) || qobject_cast<const QPlainTextEdit*>(receiver)
            || qobject_cast<const QTextEdit*>(receiver);
    }

    // A button's mnemonic clicks it now: Qt clicks 100 ms later, after the keys typed behind the mnemonic
    // have gone to the controls as they were before the click.
    static bool ClickAtOnce(QObject* watched, const QShortcutEvent* event)
    {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || event->isAmbiguous() || event->key() != button->shortcut() || !button->isEnabled())
            return false;
        // A text the cell's record refused keeps its cell: the button's step waits for it.
        if (!CommitCellBeingTyped())
            return true;
        if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus))
            button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        return true;
    }

    // A click on a button that takes no focus (a tool button) leaves the focus in a cell being typed into:
    // the cell is written first, as for the button's key.
    static void ButtonPressed(QObject* watched)
    {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->isEnabled() || (button->focusPolicy() & Qt::ClickFocus))
            return;
        for (QWidget* w = button->parentWidget(); w; w = w->parentWidget())
            if (qobject_cast<QAbstractItemView*>(w))
                return;
        CommitCellBeingTyped();
    }

    // A grid cell still being typed into hands its text to the record first, as leaving the cell would:
    // the button (saving, confirming) acts on what was typed. Buttons take no focus, so the cell would
    // otherwise keep its text until after the click.
    // False when the record refused the text: its editor stays open with it.
    static bool CommitCellBeingTyped()
    {
        QWidget* focus = QApplication::focusWidget();
        for (QWidget* w = focus ? focus->parentWidget() : nullptr; w; w = w->parentWidget()) {
            auto* view = qobject_cast<QAbstractItemView*>(w);
            if (!view)
                continue;
            // The view's own cell editor (not a lookup laid over the cell): its focus going back to the
            // view writes and closes it.
            QWidget* editor = view->indexWidget(view->currentIndex());
            if (!editor || (editor != focus && !editor->isAncestorOf(focus)))
                return true;
            if (auto* grid = qobject_cast<TDataGrid*>(view))
                return grid->CommitEditor();
            view->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return true;
    }
};

KeyPreviewFilter*& KeyPreview()
{
    static KeyPreviewFilter* filter = nullptr;
    return filter;
}

void InstallKeyPreview()
{
    if (!KeyPreview() && qApp) {
        KeyPreview() = new KeyPreviewFilter;
        qApp->installEventFilter(KeyPreview());
    }
}

QWidget* OwnerWindow()
{
    if (ParentWindowOverride != 0)
        return WidgetOfHandle(ParentWindowOverride);
    return HostMainWindow();
}

QScrollArea* ScrollAreaOf(QFrame* panel)
{
    return panel ? qobject_cast<QScrollArea*>(panel->parentWidget() ? panel->parentWidget()->parentWidget() : nullptr)
                 : nullptr;
}

// The panel of an embedded form fills the form inside its margins, but never below the form's least size nor below
// what its controls need: on a small screen the page scrolls rather than lays its controls over each other.
void FitEmbeddedContainer(const QWidget* form, QWidget* container)
{
    int w = form->width() - ContainerMarginWidth;
    int h = form->height() - ContainerMarginHeight;
    if (form->width() < FormMinWidth)
        w = FormMinWidth - ContainerMarginWidth;
    if (form->height() < FormMinHeight)
        h = FormMinHeight - ContainerMarginHeight;
    if (const QSize least = container->minimumSizeHint(); least.isValid())
        container->resize(std::max(w, least.width()), std::max(h, least.height()));
    else
        container->resize(w, h);
}

// What the panel's controls need grows after the form is built (a tree widened to its longest node, a part shown):
// the panel is fitted again once its layout has taken the change.
class ContainerFitter : public QObject
{
public:
    ContainerFitter(QWidget* form, QWidget* container)
        : QObject(container)
        , form_(form)
    {
        container->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest && !due_) {
            due_ = true;
            QMetaObject::invokeMethod(
                this,
                [this, container = static_cast<QWidget*>(watched)] {
                    due_ = false;
                    if (form_ && !container->property("Aligned").toBool())
                        FitEmbeddedContainer(form_, container);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> form_;
    bool due_ = false;
};

// A form shown as a window of its own (not as a page) at the size its controls need and within the screen's free
// area: made without a size it came up as a strip showing a piece of its first button, and one made wider than a
// small screen put its buttons off it.
void FitOwnWindow(QWidget* form, const QWidget* container)
{
    const QScreen* screen = form->screen();
    if (!screen || !container)
        return;
    const QRect area = screen->availableGeometry();
    // Room for the frame a window manager adds once the window is up.
    const QSize chrome = (form->frameGeometry().size() - form->size()).expandedTo(QSize(16, 40));
    const QSize room = area.size() - chrome;
    QSize need = container->minimumSizeHint();
    QSize wish = container->sizeHint();
    if (!need.isValid()) {
        // Controls placed by hand: what they cover.
        const QRect covered = container->childrenRect();
        need = wish = QSize(covered.right() + 1 + ContainerMarginWidth, covered.bottom() + 1 + ContainerMarginHeight);
    }
    QSize size = form->size();
    if (size.width() < need.width() || size.height() < need.height())
        size = size.expandedTo(wish.isValid() ? wish.expandedTo(need) : need);
    size = size.boundedTo(room);
    if (size != form->size())
        form->resize(size);
    const QRect frame = form->frameGeometry();
    if (!area.contains(frame)) {
        const int x = std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
        const int y = std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
        form->move(x, y);
    }
}

} // namespace

void RemoveKeyPreview()
{
    if (KeyPreview() && qApp)
        qApp->removeEventFilter(KeyPreview());
    delete KeyPreview();
    KeyPreview() = nullptr;
}

quint32 OperatorFormColor()
{
    if (GetUserParam(u"XT_USEBACKCOLOR"_s, u"N"_s) != u"Y"_s)
        return FormBackColor;
    qint64 value = 0;
    if (!TryTextToInt64(GetUserParam(u"XT_BACKCOLOR"_s, QString()), value))
        return FormBackColor;
    return quint32(value & 0xFFFFFFFF);
}

TBaseDLLForm::TBaseDLLForm(QWidget* parent)
    : QWidget(parent ? parent : OwnerWindow(), Qt::Window)
{
    setWindowTitle(u"BaseDLLForm"_s);
    QFont formFont(u"宋体"_s);
    formFont.setPixelSize(14);
    setFont(formFont);
    auto* scroll = Named<QScrollArea>(u"BaseFormScroll"_s, this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    pnlBaseFormContainer = new QFrame;
    pnlBaseFormContainer->setObjectName(u"pnlBaseFormContainer"_s);
    pnlBaseFormContainer->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(pnlBaseFormContainer);
    scroll->setGeometry(rect());
    handle_ = WindowHandleOf(this);
    AddModuleForm(this);
    InstallKeyPreview();
    // Shown in a window of its own (over its page), the form takes the keyboard and gives it back when it goes.
    HandKeyboardOver(this);
}

TBaseDLLForm::TBaseDLLForm(QWidget* parent, const QString& caption, QSize size)
    : TBaseDLLForm(parent)
{
    setWindowTitle(caption);
    resize(size);
}

TBaseDLLForm::~TBaseDLLForm()
{
    DoDestroy();
    RemoveModuleForm(this);
}

QString TBaseDLLForm::ClassName() const
{
    return className_.isEmpty() ? QString::fromLatin1(metaObject()->className()) : className_;
}

intptr_t TBaseDLLForm::WindowHandle() const
{
    return handle_;
}

void TBaseDLLForm::DoCreate()
{
    if (created_)
        return;
    created_ = true;
    className_ = QString::fromLatin1(metaObject()->className());
    // Without a component name it is named as a designed one is, its class without the T: its grid layouts and
    // filters are kept under that name.
    if (objectName().isEmpty())
        setObjectName(className_.startsWith(u'T') ? className_.mid(1) : className_);
    try {
        FormCreate();
    } catch (...) {
        destroyed_ = true; // a form that failed to build was never there for the host
        throw;
    }
}

void TBaseDLLForm::FormCreate()
{
    ParentWnd = 0;
    KeyText.clear();
    ActionParam.clear();
    ShowMode = 0;

    QScrollArea* scroll = ScrollAreaOf(pnlBaseFormContainer);
    if (CreatingEmbeddedForm) {
        // Not aligned: the panel keeps its own size inside the form's margins and the form scrolls.
        if (scroll)
            scroll->setWidgetResizable(false);
        pnlBaseFormContainer->resize(width() - ContainerMarginWidth, height() - ContainerMarginHeight);
        pnlBaseFormContainer->setProperty("Aligned", false);
        if (!pnlBaseFormContainer->findChild<QObject*>(u"ContainerFitter"_s, Qt::FindDirectChildrenOnly))
            (new ContainerFitter(this, pnlBaseFormContainer))->setObjectName(u"ContainerFitter"_s);
    } else {
        if (scroll)
            scroll->setWidgetResizable(true);
        pnlBaseFormContainer->setProperty("Aligned", true);
    }
    if (scroll) {
        scroll->lower();
        scroll->setGeometry(rect());
        scroll->viewport()->setAutoFillBackground(false);
    }
    pnlBaseFormContainer->setAutoFillBackground(false);

    SetFormColour(this, OperatorFormColor());
    PrepareFormComponents(this, DefaultDatabase(), LookupDefaults);
    ApplyGridLayouts(this);
    ApplyControlRights(this);
    for (TDataGrid* grid : findChildren<TDataGrid*>()) {
        DecodeGridTexts(grid);
        FitGridColumnsWhenLoaded(grid);
        DrawTitleBandsOnce(grid);
    }
    // A label's "&" marks the key of the control beside it.
    for (QLabel* label : findChildren<QLabel*>())
        GiveLabelItsBuddy(label);
    // Dates read as the pharmacy reads them, whatever the workstation's language.
    for (QDateTimeEdit* edit : findChildren<QDateTimeEdit*>()) {
        edit->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        // A box left to the default shows month names or short years: it takes the one date style.
        const QString format = edit->displayFormat();
        const bool date = edit->displayedSections() & QDateTimeEdit::DateSections_Mask;
        if (date && (!format.contains(u"yyyy"_s) || format.contains(u"MMM"_s)))
            edit->setDisplayFormat(edit->inherits("QDateEdit") ? u"yyyy-MM-dd"_s : u"yyyy-MM-dd HH:mm:ss"_s);
    }

    hide();
    OwnedObjects.clear();
    GridFilters = std::make_unique<TFilterItemList>();
}

void TBaseDLLForm::FormResize()
{
    if (!pnlBaseFormContainer->property("Aligned").toBool())
        FitEmbeddedContainer(this, pnlBaseFormContainer);
    if (ParentWnd != 0 && ShowMode == 3) {
        if (QWidget* parent = WidgetOfHandle(ParentWnd)) {
            // Halves round to even.
            const int x = int(std::nearbyint((parent->width() - width()) / 2.0));
            const int y = int(std::nearbyint((parent->height() - height()) / 2.0));
            move(x, y);
            show();
        }
    }
}

void TBaseDLLForm::FormClose(TCloseAction& action)
{
    action = TCloseAction::caFree;
}

void TBaseDLLForm::FormDestroy()
{
    if (HostHasMainForm())
        SendCopyDataText(
            u"CLOSEMAINFORMACTIVEPAGE@"_s + ModuleFileName + u',' + ClassName() + u',' + QString::number(ParentWnd));
    try {
        OwnedObjects.clear();
        GridFilters.reset();
    } catch (...) { }
}

void TBaseDLLForm::FormKeyDown(int&, Qt::KeyboardModifiers) { }

bool TBaseDLLForm::CheckSqlSecurity()
{
    return RunSqlSecurityCheck(this);
}

void TBaseDLLForm::AnnounceEmbeddedForm(intptr_t parentHandle)
{
    SendCopyDataText(u"NEWDLLCONTAINERFORM@"_s + ModuleFileName + u',' + ClassName() + u','
        + QString::number(parentHandle) + u',' + QString::number(WindowHandle()));
}

bool TBaseDLLForm::CloseForm()
{
    return close();
}

void TBaseDLLForm::DoDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    RemoveModuleForm(this);
    RunGuarded([this] { FormDestroy(); });
}

bool TBaseDLLForm::event(QEvent* event)
{
    // Runs the destruction step while the whole object still stands.
    if (event->type() == QEvent::DeferredDelete)
        DoDestroy();
    // Every page's form hears its host window come forward; only the page in front is activated.
    if (event->type() == QEvent::WindowActivate && created_ && !destroyed_ && isVisible())
        Activate();
    // Hidden with its page (another page came to the front) rather than hidden itself: when the page comes back
    // the form is activated, not shown anew.
    if (event->type() == QEvent::Hide && !event->spontaneous())
        setProperty(kPageLeft, !isHidden());
    return QWidget::event(event);
}

void TBaseDLLForm::showEvent(QShowEvent* event)
{
    if (!created_)
        RunGuarded([this] { DoCreate(); });
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (isWindow())
        FitOwnWindow(this, pnlBaseFormContainer);
    // A page shown again starts from its initial focus, not from where the focus was when it was left.
    if (QWidget* earlier = focusWidget(); earlier && !earlier->hasFocus())
        earlier->clearFocus();
    const bool pageBack = property(kPageLeft).toBool();
    setProperty(kPageLeft, false);
    if (pageBack) {
        // Work entered on the form stays as it was left.
        Activate();
    } else {
        activationDue_ = true;
        ShowAmountsInCents(this);
        RunGuarded([this] { FormShow(); });
        // Columns the show step made or renamed.
        ShowAmountsInCents(this);
    }
    TakeInitialFocus();
    // The host may still move the focus while it puts the page forward: look again once it is done.
    QMetaObject::invokeMethod(
        this,
        [form = QPointer<TBaseDLLForm>(this)] {
            if (!form)
                return;
            // A form that opens in front of a window already active hears no activation of that window: once
            // shown, it is activated as a window that comes up in front is. In a window not yet active it waits
            // for the window's activation.
            if (form->activationDue_ && !form->destroyed_ && form->isVisible() && form->isActiveWindow())
                form->Activate();
            if (!form || !form->isVisible() || QApplication::activeModalWidget())
                return;
            QWidget* focus = QApplication::focusWidget();
            if (focus && form->isAncestorOf(focus))
                return;
            if (focus && focus->window() != form->window())
                return;
            if (QWidget* target = form->focusWidget(); target && target->isVisible() && target->isEnabled())
                target->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void TBaseDLLForm::Activate()
{
    activationDue_ = false;
    RunGuarded([this] { FormActivate(); });
}

namespace {

bool TakesFocus(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

bool TakesTyping(const QWidget* w)
{
    const auto* edit = qobject_cast<const QLineEdit*>(w);
    if (!edit || edit->isReadOnly() || !TakesFocus(edit))
        return false;
    // The edit inside a date box or a combo box belongs to that box.
    for (const QWidget* p = edit->parentWidget(); p; p = p->parentWidget())
        if (p->inherits("QAbstractSpinBox") || p->inherits("QComboBox"))
            return false;
    return true;
}

} // namespace

QWidget* TBaseDLLForm::InitialFocusControl()
{
    QWidget* first = nullptr;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) || !w->isVisible())
            continue;
        if (TakesTyping(w))
            return w;
        if (!first && TakesFocus(w))
            first = w;
    }
    return first;
}

void TBaseDLLForm::TakeInitialFocus()
{
    QWidget* chosen = focusWidget();
    if (!chosen || !isAncestorOf(chosen) || !chosen->isVisible() || !chosen->isEnabled()) {
        chosen = nullptr;
        RunGuarded([&] { chosen = InitialFocusControl(); });
    }
    if (chosen)
        chosen->setFocus(Qt::OtherFocusReason);
}

void TBaseDLLForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (QScrollArea* scroll = ScrollAreaOf(pnlBaseFormContainer))
        scroll->setGeometry(rect());
    if (created_)
        RunGuarded([this] { FormResize(); });
}

void TBaseDLLForm::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    TCloseAction action = TCloseAction::caHide;
    if (!RunGuarded([&] { FormClose(action); }))
        action = TCloseAction::caNone;
    switch (action) {
    case TCloseAction::caNone:
        event->ignore();
        return;
    case TCloseAction::caMinimize:
        event->ignore();
        showMinimized();
        return;
    case TCloseAction::caHide:
        event->accept();
        return;
    case TCloseAction::caFree:
        event->accept();
        closing_ = true;
        RemoveModuleForm(this);
        deleteLater();
        return;
    }
}

// Control rights and component preparation

QObjectList OwnedComponents(QObject* container)
{
    QObjectList result;
    if (!container)
        return result;
    std::function<void(QObject*)> walk = [&](QObject* parent) {
        for (QObject* child : parent->children()) {
            result.append(child);
            // Components of frames and forms inside belong to them.
            if (qobject_cast<TBaseDLLFrame*>(child) || qobject_cast<TBaseDLLForm*>(child))
                continue;
            walk(child);
        }
    };
    walk(container);
    return result;
}

std::vector<std::unique_ptr<TgtGNMKKJ>> GetFormControlSettings(
    const THostParamSet* paramSet, const QString& formClassName)
{
    std::vector<std::unique_ptr<TgtGNMKKJ>> list;
    if (!paramSet || !paramSet->ControlRights)
        return list;
    for (int32_t i = 0; i < paramSet->ControlRightCount; ++i) {
        const THostControlRight& right = paramSet->ControlRights[i];
        if (!SameTextAscii(HostText(right.FormClassName), formClassName))
            continue;
        auto item = std::make_unique<TgtGNMKKJ>();
        item->ControlName = HostText(right.ControlName);
        item->RightText1 = HostText(right.RightText1);
        item->RightText2 = HostText(right.RightText2);
        item->RightText3 = HostText(right.RightText3);
        item->Visible = right.Visible;
        item->Enabled = right.Enabled;
        list.push_back(std::move(item));
    }
    return list;
}

namespace {

QString ClassNameOf(QWidget* form)
{
    if (auto* baseForm = qobject_cast<TBaseDLLForm*>(form))
        return baseForm->ClassName();
    if (auto* baseFrame = qobject_cast<TBaseDLLFrame*>(form))
        return baseFrame->ClassName();
    return QString::fromLatin1(form->metaObject()->className());
}

bool IsTabPage(QWidget* widget)
{
    return qobject_cast<QStackedWidget*>(widget->parentWidget())
        && qobject_cast<QTabWidget*>(widget->parentWidget()->parentWidget());
}

void ApplyRight(QObject* component, const TgtGNMKKJ& right)
{
    if (auto* widget = qobject_cast<QWidget*>(component)) {
        if (IsTabPage(widget)) {
            // The stack shows and hides the pages itself: the right decides the tab.
            widget->setProperty("Visible", right.Visible);
            widget->setEnabled(right.Enabled);
            SyncTabVisible(widget);
        } else {
            SetWidgetShown(widget, right.Visible);
            widget->setEnabled(right.Enabled);
        }
        // What the rights gave it: a button hidden by its window's design may still run by its key.
        widget->setProperty("RightVisible", right.Visible);
        return;
    }
    if (auto* action = qobject_cast<QAction*>(component)) {
        action->setVisible(right.Visible);
        action->setEnabled(right.Enabled);
        return;
    }
    SetGridColumnVisible(component, right.Visible);
}

} // namespace

void ApplyControlRights(QWidget* form)
{
    if (!form)
        return;
    const auto rights = GetFormControlSettings(HostContext ? HostContext->Params : nullptr, ClassNameOf(form));
    if (rights.empty())
        return;
    const QObjectList components = OwnedComponents(form);
    for (const auto& right : rights) {
        for (QObject* component : components) {
            if (SameTextAscii(component->objectName(), right->ControlName)) {
                ApplyRight(component, *right);
                break;
            }
        }
    }
}

void PrepareFormComponents(QWidget* container, Database* database, const TLookupDefaults& defaults)
{
    QPointer<QWidget> owner(container);
    for (QObject* component : OwnedComponents(container)) {
        if (auto* query = qobject_cast<Query*>(component)) {
            if (database)
                query->SetDatabase(database);
            // The SQL check of the form runs before every opening and refuses it with a silent abort.
            query->SetBeforeOpen([owner](Query&) {
                if (owner && !RunSqlSecurityCheck(owner))
                    throw SilentAbort();
            });
            continue;
        }
        if (auto* grid = qobject_cast<TDataGrid*>(component)) {
            switch (grid->Kind()) {
            case TGridKind::DBGrid:
                SetColour(grid, QPalette::Base, DBGridColor);
                break;
            case TGridKind::GridEh:
                SetColour(grid, QPalette::Base, GridEhColor);
                break;
            case TGridKind::TableView:
            case TGridKind::BandedTableView:
                if (!grid->OnGetContentStyle && GridContentStyleHandler)
                    grid->OnGetContentStyle = GridContentStyleHandler;
                break;
            }
            continue;
        }
        if (component->inherits("TInputEditBDE")) {
            if (auto* widget = qobject_cast<QWidget*>(component))
                SetColour(widget, QPalette::Base, InputEditColor);
            component->setProperty("RecordNumber", defaults.RowLimit);
            component->setProperty("PPFX", defaults.DirectFlag ? u"pvQHPP"_s : u"pvXHPP"_s);
            component->setProperty("InputFieldIndex", int(defaults.FieldIndex));
            continue;
        }
        if (component->inherits("TDBNavigator")) {
            auto* widget = qobject_cast<QWidget*>(component);
            if (widget && qobject_cast<QToolBar*>(widget->parentWidget()))
                SetWidgetShown(widget, false);
            continue;
        }
        if (auto* button = qobject_cast<QToolButton*>(component)) {
            if (button->objectName() == u"TBtnHelp"_s || button->text().contains(u"帮助("_s))
                SetWidgetShown(button, false);
            continue;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(component)) {
            // Internal editors of other widgets carry no name and keep their look.
            if (edit->objectName().isEmpty())
                continue;
            if (edit->isReadOnly())
                SetColour(edit, QPalette::Base, ReadOnlyEditColor);
            if (edit->property("Tag").toInt() == 999)
                SetColour(edit, QPalette::Base, InputEditColor);
            continue;
        }
        if (auto* tree = qobject_cast<QTreeView*>(component)) {
            SetColour(tree, QPalette::Base, TreeViewColor);
            continue;
        }
        if (qobject_cast<QGroupBox*>(component) || qobject_cast<QToolBar*>(component)
            || component->metaObject() == &QFrame::staticMetaObject) {
            static_cast<QWidget*>(component)->setAutoFillBackground(false);
            continue;
        }
    }
}
