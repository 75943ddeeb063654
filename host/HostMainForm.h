#pragma once
// The host's main window: a menu of every action of the module by caption, a page per embedded form,
// the status line, and the host commands the module sends. It watches its database connection: after each
// call into the module, before each action and every few seconds while idle; a lost connection closes every
// module form and is made again, and the next action hands the module the new one.

#include "DLL_YF_QPNV.h"
#include "HostContextData.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>

class HostDatabase;
class QTabWidget;
class QTimer;

struct HostAction
{
    QString name;
    QString caption;
    QString category;
};

class HostMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // commandsLog: a file that receives each command as received, one per line, line breaks, tabs and
    // backslashes written as \n, \r, \t and \\ (empty: none).
    // openUrls: whether "OPENCHROMEBROWSER@" opens the desktop's browser.
    HostMainForm(HostDatabase& db, HostContextData& context, const QString& commandsLog, bool openUrls);
    ~HostMainForm() override;

    // The action table the menu is built from (name, caption, category), in the module's order.
    static QList<HostAction> ActionTable();

    // Loads libDLL_YF_QPNV.so from the program's folder; false with a message in error.
    bool LoadModule(QString* error);
    // Uses exports at hand instead (a module linked into the program, in tests).
    void UseModule(TShowDLLNormalForm showForm, TOperateDllNormalForm operate);
    // Opens a page for the action and asks the module to fill it; the module's answer.
    bool RunAction(const QString& name, const QString& param);
    void Operate(intptr_t handle, int operation, const QString& param);
    // Closes every module form (before the host goes).
    void CloseModuleForms();

    // How often the idle window checks the connection, and how long an action waits for a lost connection to
    // come back before it fails (0: one attempt; later checks keep trying). Milliseconds.
    void SetConnectionChecks(int checkInterval, int reconnectWait);
    // True while the connection is lost and not yet made again.
    bool ConnectionLost() const { return lost_; }
    // How the operator signs in on a connection made again (nobody is signed in on a new session); true when he
    // is. asks: it shows a dialog, so it waits for the next action rather than run from the idle check.
    void SetSignInAgain(std::function<bool()> signIn, bool asks);

    // The form handle of the last "NEWDLLCONTAINERFORM@"; 0 before any.
    intptr_t LastFormHandle() const { return lastFormHandle_; }
    // The page of the form announced last (the current page when none was); nullptr without pages.
    QWidget* LastAnnouncedPage() const;
    // True when every ShowDLLNormalForm call so far answered true.
    bool EveryCallSucceeded() const { return failures_ == 0; }
    int Calls() const { return calls_; }

    QTabWidget* Pages() const { return tabs_; }
    void HandleCommand(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Page
    {
        QPointer<QWidget> widget;
        intptr_t handle = 0;
        QString action;
        intptr_t formHandle = 0;
    };
    void BuildMenu();
    QString CaptionOf(const QString& action) const;
    Page* PageByHandle(intptr_t handle);
    Page* PageOfAction(const QString& action, bool withoutFormFirst);
    void RemovePage(intptr_t handle);
    void CloseTab(int index);
    intptr_t CurrentPageHandle() const;
    // The status line shows the hint of the page in front (nothing without one).
    void ShowPageHint();
    template <class Call> void CallModule(Call call);
    bool AtRest() const;
    bool EnsureConnection(int wait, bool mayAsk = false);
    void SignInAgainWhenDue(bool mayAsk);
    void Report(const QString& text, const QString& status);
    void FitToScreen();

    HostDatabase& db_;
    HostContextData& contextData_;
    const THostContext* context_ = nullptr;
    QFile commandsLog_;
    bool openUrls_ = false;
    QTabWidget* tabs_ = nullptr;
    QList<Page> pages_;
    // The last hint of each page, by its handle; a window of the module's own over the host (its form is no page)
    // shows its hint only while it is up.
    QHash<intptr_t, QString> hints_;
    bool ownWindowHint_ = false;
    QList<HostAction> actions_;
    intptr_t nextPageHandle_ = 0x40000001;
    intptr_t lastFormHandle_ = 0;
    int calls_ = 0;
    int failures_ = 0;
    void* library_ = nullptr;
    TShowDLLNormalForm showForm_ = nullptr;
    TOperateDllNormalForm operate_ = nullptr;
    bool closed_ = false;
    int moduleDepth_ = 0; // calls into the module and commands from it under way
    QTimer* checkTimer_ = nullptr;
    bool checkDue_ = false;
    bool lost_ = false;
    QString connectionError_; // the server's answer to the last attempt to connect again
    int reconnectWait_ = 0;
    std::function<bool()> signInAgain_;
    bool signInAsks_ = false;
    bool signInDue_ = false; // the connection was made again and nobody signed in on it yet
    bool framed_ = false; // a window manager's frame was seen and the window fitted inside the screen with it
};
