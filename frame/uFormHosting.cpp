/*
 * Keeps the module's open forms, form factories and widget handles in tables of its own, and
 * embeds forms in the host's widgets. Showing a form first looks for an open one, then creates one
 * through its factory, so the class has to be registered by then. Handles stand for widgets
 * wherever a parent is passed as a number. Requests to the host go out as text through
 * SendCopyDataText, which drops them when the host gave no callback.
 */
#include "uFormHosting.h"

#include "uModuleGlobals.h"
#include "uTextRules.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

const char* const HandleProperty = "WindowHandle";

QList<TBaseDLLForm*>& Forms()
{
    static QList<TBaseDLLForm*> forms;
    return forms;
}

// A local static is built on first use, so static objects of other units can register their
// classes whatever the order in which the units are initialised.
QHash<QString, TFormFactory>& FormClasses()
{
    static QHash<QString, TFormFactory> classes;
    return classes;
}

// A QPointer turns null when its widget dies, so an old handle finds nothing instead of a dangling
// pointer.
QHash<intptr_t, QPointer<QWidget>>& Handles()
{
    static QHash<intptr_t, QPointer<QWidget>> handles;
    return handles;
}

intptr_t& LastHandle()
{
    static intptr_t last = 0x10000;
    return last;
}

// Keeps an embedded page the size of the widget it sits in.
class PageSizer : public QObject
{
public:
    // The page owns the sizer, so the event filter goes when the page goes.
    PageSizer(QWidget* parent, QWidget* page)
        : QObject(page)
        , parent_(parent)
        , page_(page)
    {
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A page since moved to another parent is no longer resized by this one.
        if (watched == parent_ && event->type() == QEvent::Resize && page_ && page_->parentWidget() == parent_)
            page_->setGeometry(0, 0, parent_->width(), parent_->height());
        return false;
    }

private:
    QPointer<QWidget> parent_;
    QPointer<QWidget> page_;
};

} // namespace

intptr_t WindowHandleOf(QWidget* widget)
{
    if (!widget)
        return 0;
    const QVariant existing = widget->property(HandleProperty);
    if (existing.isValid() && existing.toLongLong() != 0) {
        const intptr_t handle = intptr_t(existing.toLongLong());
        // A handle the host set itself is entered here, so WidgetOfHandle finds it without
        // searching all widgets.
        Handles().insert(handle, widget);
        return handle;
    }
    intptr_t handle = ++LastHandle();
    // Numbers whose widget still lives are passed over; the first one tried is 0x10001.
    while (Handles().contains(handle) && Handles().value(handle))
        handle = ++LastHandle();
    widget->setProperty(HandleProperty, qlonglong(handle));
    Handles().insert(handle, widget);
    return handle;
}

QWidget* WidgetOfHandle(intptr_t handle)
{
    if (handle == 0)
        return nullptr;
    if (QWidget* widget = Handles().value(handle))
        return widget;
    // A widget the host marked itself.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->property(HandleProperty).toLongLong() == qlonglong(handle)) {
            Handles().insert(handle, widget);
            return widget;
        }
    }
    return nullptr;
}

const QList<TBaseDLLForm*>& ModuleForms()
{
    return Forms();
}

void AddModuleForm(TBaseDLLForm* form)
{
    if (!Forms().contains(form))
        Forms().append(form);
}

void RemoveModuleForm(TBaseDLLForm* form)
{
    Forms().removeAll(form);
}

void RegisterFormClass(const QString& className, TFormFactory create)
{
    // A second registration under the same name replaces the first.
    FormClasses().insert(className, std::move(create));
}

void UnregisterFormClass(const QString& className)
{
    FormClasses().remove(className);
}

bool IsFormClassRegistered(const QString& className)
{
    return FormClasses().contains(className);
}

TBaseDLLForm* CreateFormByClassName(const QString& className)
{
    const auto it = FormClasses().constFind(className);
    return it == FormClasses().constEnd() ? nullptr : (*it)();
}

TBaseDLLForm* ShowFormInHost(const QString& className, QWidget* parent, const QString& key, const QString& param)
{
    if (!parent)
        parent = HostParentControl;
    if (!parent) {
        ShowMsg(u"找不到存放窗口的面板"_s);
        return nullptr;
    }
    const QByteArray classNameLatin1 = className.toLatin1();
    for (TBaseDLLForm* form : ModuleForms()) {
        if (form->inherits(classNameLatin1.constData()) && SameTextAscii(form->KeyText, key)) {
            form->show();
            form->raise();
            return form;
        }
    }
    if (!IsFormClassRegistered(className))
        return nullptr;

    TBaseDLLForm* form = nullptr;
    {
        // The flag is up only while the factory runs; the guard lowers it even when the factory
        // throws.
        CreatingEmbeddedForm = true;
        const auto reset = qScopeGuard([] { CreatingEmbeddedForm = false; });
        form = CreateFormByClassName(className);
    }
    if (!form)
        return nullptr;
    // All of this is set after construction, so a form's constructor cannot yet read its key or
    // parameter.
    form->ParentWnd = WindowHandleOf(parent);
    form->ShowMode = 1;
    form->AnnounceEmbeddedForm(form->ParentWnd);
    form->KeyText = key;
    form->ActionParam = param;
    // A page has no caption or frame of its own and fills the widget it sits in.
    form->setParent(parent, Qt::Widget);
    form->setGeometry(0, 0, parent->width(), parent->height());
    new PageSizer(parent, form);
    // setParent hides a widget, so the form has to be shown after it.
    form->show();
    return form;
}

TBaseDLLForm* ShowFormUnderWindow(const QString& className, intptr_t parentWnd, bool show)
{
    const QByteArray classNameLatin1 = className.toLatin1();
    TBaseDLLForm* form = nullptr;
    for (TBaseDLLForm* candidate : ModuleForms()) {
        // Class and window decide here; unlike in ShowFormInHost, the key plays no part.
        if (candidate->inherits(classNameLatin1.constData()) && candidate->ParentWnd == parentWnd) {
            form = candidate;
            break;
        }
    }
    if (!form) {
        {
            ParentWindowOverride = parentWnd;
            const auto reset = qScopeGuard([] { ParentWindowOverride = 0; });
            form = CreateFormByClassName(className);
        }
        if (!form)
            return nullptr;
        form->ParentWnd = parentWnd;
        form->ShowMode = 4;
        if (QWidget* parent = WidgetOfHandle(parentWnd))
            form->setParent(parent, Qt::Widget);
    }
    // A reused form that is already visible stays visible when show is false.
    if (show)
        form->show();
    return form;
}

bool HostHasMainForm()
{
    return HostContext && HostContext->SendCommand;
}

void SendCopyDataText(const QString& text)
{
    if (!HostHasMainForm())
        return;
    // The buffer lives only until this function returns, so the pointer is good just during the
    // callback.
    const QByteArray bytes = text.toUtf8();
    HostContext->SendCommand(HostContext->HostData, bytes.constData());
}

void RequestHostOpenAction(const QString& actionName, const QString& param)
{
    // Action A with parameter 7 goes out as "OPENDLLFORMBYACTION@A,7".
    SendCopyDataText(u"OPENDLLFORMBYACTION@"_s + actionName + u',' + param);
}

void ReportNotImplemented(const QString& actionName, const QString& caption)
{
    ShowMsg(ModuleFileName + u"中<"_s + caption + u"--"_s + actionName + u">模块功能未实现"_s);
    CloseHostPageEx(actionName);
}

void CloseHostPageEx(const QString& actionName)
{
    SendCopyDataText(u"CLOSEMAINFORMACTIVEPAGEEX@"_s + ModuleFileName + u",None,"_s + actionName);
}

void CloseHostActiveForm(const QString& actionName)
{
    SendCopyDataText(u"CLOSEDLLACTIVEFORM@"_s + ModuleFileName + u",None,"_s + actionName);
}

void ChangeHostPageCaption(const QString& actionName, const QString& caption)
{
    // Module M, action A and caption C give "CHANGEACTIVEPAGECAPTION@M,None,A,C".
    SendCopyDataText(u"CHANGEACTIVEPAGECAPTION@"_s + ModuleFileName + u",None,"_s + actionName + u',' + caption);
}
