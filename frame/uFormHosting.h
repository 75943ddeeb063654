#pragma once
// Pages of the host: embedding a module form in the host's parent widget, reusing an open one, the
// registry of form classes by class name, window handles, and the text commands sent to the host.

#include "uBaseDLLForm.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

// Window handles
// A handle is an integer the module gives a widget, stable for the widget's life; it is kept in the
// widget's dynamic property "WindowHandle" (a host may set that property on its parent widget itself).
intptr_t WindowHandleOf(QWidget* widget);
QWidget* WidgetOfHandle(intptr_t handle);

// Module forms
// Every live module form in creation order (the forms "owned by the application").
const QList<TBaseDLLForm*>& ModuleForms();
// The base form enters and leaves the list itself; a form the module keeps for itself (the hidden
// action form) leaves it at once.
void AddModuleForm(TBaseDLLForm* form);
void RemoveModuleForm(TBaseDLLForm* form);

// Registry of form classes
// A form class registers once (a static object in its unit); actions open it by class name.
using TFormFactory = std::function<TBaseDLLForm*()>;
void RegisterFormClass(const QString& className, TFormFactory create);
void UnregisterFormClass(const QString& className);
bool IsFormClassRegistered(const QString& className);
// A new form of the class (constructed and created, hidden), nullptr when the class is not registered.
TBaseDLLForm* CreateFormByClassName(const QString& className);

// Registers T under its class name: static const bool registered = RegisterForm<TfrmX>();
template <class T> bool RegisterForm()
{
    RegisterFormClass(QString::fromLatin1(T::staticMetaObject.className()), [] { return CreateForm<T>(); });
    return true;
}

// Showing forms
// The open form of the class (or a class derived from it) whose key matches without regard to case is
// shown and returned; otherwise a new one is embedded in Parent (nullptr: the host's parent widget) and
// announced. nullptr after "找不到存放窗口的面板" when there is no parent, or when the class is unknown.
TBaseDLLForm* ShowFormInHost(const QString& className, QWidget* parent, const QString& key, const QString& param);
template <class T> T* ShowFormInHost(QWidget* parent, const QString& key, const QString& param)
{
    return qobject_cast<T*>(ShowFormInHost(QString::fromLatin1(T::staticMetaObject.className()), parent, key, param));
}
// The form of the class already shown under the window, or a new one placed inside it (created hidden
// unless Show).
TBaseDLLForm* ShowFormUnderWindow(const QString& className, intptr_t parentWnd, bool show);
template <class T> T* ShowFormUnderWindow(intptr_t parentWnd, bool show)
{
    return qobject_cast<T*>(ShowFormUnderWindow(QString::fromLatin1(T::staticMetaObject.className()), parentWnd, show));
}

// Host commands
// True when the host gave a command callback (the host "has a main form").
bool HostHasMainForm();
// Sends one command text to the host, synchronously; nothing without a callback. The host may call the
// module again before this returns.
void SendCopyDataText(const QString& text);

void RequestHostOpenAction(const QString& actionName, const QString& param); // "OPENDLLFORMBYACTION@"
void ReportNotImplemented(const QString& actionName, const QString& caption); // message, then the page closes
void CloseHostPageEx(const QString& actionName); // "CLOSEMAINFORMACTIVEPAGEEX@"
void CloseHostActiveForm(const QString& actionName); // "CLOSEDLLACTIVEFORM@"
void ChangeHostPageCaption(const QString& actionName, const QString& caption); // "CHANGEACTIVEPAGECAPTION@"
