#pragma once
// The base of every module form and frame: binding to the host database, colours, control rights and
// grid layouts at creation, embedding state, and the page-close command when the form goes.
//
// A form is built in two steps: its constructor makes the components (named as objectName), then
// FormCreate runs once (CreateForm<T> does both; descendants override FormCreate and call the base
// first). Closing a form frees it; FormDestroy runs while the whole object still stands.
// Every descendant declares Q_OBJECT: its class name is its meta-object's.

#include "uBaseDLLFrame.h"
#include "uPubCollection.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Database;
struct THostParamSet;
struct TLookupDefaults;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

class TBaseDLLForm : public QWidget
{
    Q_OBJECT
public:
    explicit TBaseDLLForm(QWidget* parent = nullptr);
    // A window with its caption and first size.
    TBaseDLLForm(QWidget* parent, const QString& caption, QSize size);
    ~TBaseDLLForm() override;

    QFrame* pnlBaseFormContainer = nullptr;

    intptr_t ParentWnd = 0; // the window the form is embedded in or shown under
    QString KeyText; // reuse key of ShowFormInHost
    std::vector<std::unique_ptr<QObject>> OwnedObjects;
    quint8 ShowMode = 0; // 0 not embedded, 1 embedded page, 3 centred in ParentWnd, 4 under a window
    std::unique_ptr<TFilterItemList> GridFilters;
    QString ActionParam;

    QString ClassName() const; // the most derived class
    intptr_t WindowHandle() const;
    bool Created() const { return created_; }

    // Runs FormCreate once; CreateForm<T> calls it, and a first show does when nobody did.
    void DoCreate();
    // Closes the form: FormClose decides; caFree (the default) frees it.
    bool CloseForm();

    void AnnounceEmbeddedForm(intptr_t parentHandle);

    // Called (key preview) before the focused control sees a key; setting key to 0 consumes it.
    virtual void FormKeyDown(int& key, Qt::KeyboardModifiers shift);

    // The control that has the focus when the form is shown: what FormShow focused, else InitialFocusControl.
    void TakeInitialFocus();

protected:
    virtual void FormCreate();
    virtual void FormShow() { }
    // Each time the form comes forward, after it was created: its top-level window activated, its page brought
    // back, or shown in front of a window already active (once, after FormShow).
    virtual void FormActivate() { }
    virtual void FormResize();
    virtual void FormClose(TCloseAction& action);
    virtual void FormDestroy();
    // The SQL check of the form's queries before they open; false refuses the opening.
    virtual bool CheckSqlSecurity();
    // The control a shown form gives the focus to when FormShow chose none: the first visible edit that
    // takes typing, else the first control that takes the focus.
    virtual QWidget* InitialFocusControl();

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void DoDestroy();
    void Activate();
    bool created_ = false;
    bool activationDue_ = false; // shown, not yet activated
    bool destroyed_ = false;
    bool closing_ = false;
    QString className_;
    intptr_t handle_ = 0;
};

// Builds a form and runs its creation step; a form whose creation fails is freed and the error passed on.
template <class T, class... Args> T* CreateForm(Args&&... args)
{
    auto* form = new T(std::forward<Args>(args)...);
    try {
        form->DoCreate();
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}

// One control right of a form class.
class TgtGNMKKJ
{
public:
    QString ControlName;
    QString RightText1;
    QString RightText2;
    QString RightText3;
    bool Visible = true;
    bool Enabled = true;
};

// The rights of one form class (class name without regard to case), in the host's order.
std::vector<std::unique_ptr<TgtGNMKKJ>> GetFormControlSettings(
    const THostParamSet* paramSet, const QString& formClassName);
// Applies the host's rights to the components of a form or frame by name; the last of two rights wins.
void ApplyControlRights(QWidget* form);
// Binds data sets, colours controls and sets the lookup defaults of the components the container owns.
// A lookup edit (class name TInputEditBDE) receives the defaults as the properties RecordNumber, PPFX
// ("pvQHPP" anywhere, "pvXHPP" from the start) and InputFieldIndex; a line edit with the property Tag 999
// takes the input colour.
void PrepareFormComponents(QWidget* container, Database* database, const TLookupDefaults& defaults);
// The components a form or frame owns, in creation order (not those of frames and forms inside it).
QObjectList OwnedComponents(QObject* container);

// The form colour of the operator's scheme: XT_USEBACKCOLOR/XT_BACKCOLOR, else FormBackColor.
quint32 OperatorFormColor();
// The key preview of module forms leaves the application (the library is going).
void RemoveKeyPreview();
// Sets the background colour ($00BBGGRR) of a form or frame; its controls keep their own.
void SetFormColour(QWidget* form, quint32 colour);
