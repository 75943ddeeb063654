#include "HostMainForm.h"

#include "HandlerGuard.h"
#include "HostDatabase.h"
#include "HostModule.h"
#include "HostSettings.h"
#include "HostWindow.h"
#include "KeyboardHandOver.h"
#include "ListPrompter.h"
#include "Prompt.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cstdio>

// The action table is a resource of this static library: it registers only when asked.
static void InitHostResources()
{
    Q_INIT_RESOURCE(host);
}

namespace {

QStringList Arguments(const QString& text, int fixed)
{
    // The last argument takes the rest, commas included.
    QStringList parts = text.split(QLatin1Char(','));
    if (fixed > 0 && parts.size() > fixed) {
        const QString rest = parts.mid(fixed - 1).join(QLatin1Char(','));
        parts = parts.mid(0, fixed - 1);
        parts << rest;
    }
    return parts;
}

} // namespace

HostMainForm::HostMainForm(HostDatabase& db, HostContextData& context, const QString& commandsLog, bool openUrls)
    : db_(db)
    , contextData_(context)
    , openUrls_(openUrls)
{
    setObjectName(QStringLiteral("HostMainWindow"));
    setWindowTitle(QStringLiteral("药房管理 - %1 - %2").arg(context.operatorName, context.deptName));
    FitToScreen();
    SetHostMainWindow(this);
    // Without a window manager nobody gives the window the keyboard when the sign-in dialog or a notice before
    // it goes: it takes it as it comes up, as the module's windows do.
    HandKeyboardOver(this);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("HostPages"));
    tabs_->setTabsClosable(true);
    tabs_->setDocumentMode(true);
    setCentralWidget(tabs_);
    connect(tabs_, &QTabWidget::tabCloseRequested, this, Guarded([this](int index) { CloseTab(index); }));

    auto* who = new QLabel(
        QStringLiteral("操作员：%1（%2）  部门：%3").arg(context.operatorName, context.operatorCode, context.deptName));
    who->setObjectName(QStringLiteral("HostLogin"));
    statusBar()->addPermanentWidget(who);

    if (!commandsLog.isEmpty()) {
        commandsLog_.setFileName(commandsLog);
        commandsLog_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    actions_ = ActionTable();
    BuildMenu();

    contextData_.commandReceiver = [this](const QString& command) {
        ++moduleDepth_;
        RunGuarded([&] { HandleCommand(command); });
        --moduleDepth_;
    };
    context_ = contextData_.Context(); // built once: the module keeps reading it

    // The timer only marks a check as due; it runs when the main loop has nothing left to do, so that no
    // handler of a module form is on the stack when the forms close (a timer fires in nested loops too).
    checkTimer_ = new QTimer(this);
    checkTimer_->setInterval(5000);
    connect(checkTimer_, &QTimer::timeout, this, [this] { checkDue_ = true; });
    checkTimer_->start();
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        if (checkDue_ && AtRest() && QThread::currentThread()->loopLevel() == 1) {
            checkDue_ = false;
            RunGuarded([this] { EnsureConnection(0); });
        }
    });
}

HostMainForm::~HostMainForm()
{
    // A form that would not close dies with its page here; the window it would tell is half gone.
    contextData_.commandReceiver = nullptr;
    SetHostMainWindow(nullptr);
}

QList<HostAction> HostMainForm::ActionTable()
{
    InitHostResources();
    QList<HostAction> actions;
    QFile file(QStringLiteral(":/host/actions.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return actions;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        if (f.size() == 3)
            actions.push_back({f.at(0), f.at(1), f.at(2)});
    }
    return actions;
}

void HostMainForm::BuildMenu()
{
    QMenu* system = menuBar()->addMenu(QStringLiteral("文件(&J)"));
    system->setObjectName(QStringLiteral("menuSystem"));
    system->addAction(QStringLiteral("退出(&X)"), this, &QWidget::close);

    QHash<QString, QMenu*> menus;
    for (const HostAction& action : actions_) {
        QMenu*& menu = menus[action.category];
        if (!menu) {
            menu = menuBar()->addMenu(action.category);
            menu->setObjectName(QStringLiteral("menu_") + action.category);
        }
        QAction* item = menu->addAction(action.caption);
        item->setObjectName(action.name);
        item->setStatusTip(action.name);
        connect(item, &QAction::triggered, this, Guarded([this, name = action.name] { RunAction(name, {}); }));
    }
}

QString HostMainForm::CaptionOf(const QString& action) const
{
    for (const HostAction& a : actions_)
        if (a.name.compare(action, Qt::CaseInsensitive) == 0)
            return a.caption;
    return action;
}

bool HostMainForm::LoadModule(QString* error)
{
    library_ = LoadHostModule(error);
    if (!library_)
        return false;
    showForm_ = reinterpret_cast<TShowDLLNormalForm>(HostModuleExport(library_, "ShowDLLNormalForm", error));
    operate_ = reinterpret_cast<TOperateDllNormalForm>(HostModuleExport(library_, "OperateDllNormalForm", error));
    return showForm_ && operate_;
}

void HostMainForm::UseModule(TShowDLLNormalForm showForm, TOperateDllNormalForm operate)
{
    showForm_ = showForm;
    operate_ = operate;
}

HostMainForm::Page* HostMainForm::PageByHandle(intptr_t handle)
{
    for (Page& page : pages_)
        if (page.handle == handle && page.widget)
            return &page;
    return nullptr;
}

HostMainForm::Page* HostMainForm::PageOfAction(const QString& action, bool withoutFormFirst)
{
    Page* found = nullptr;
    for (auto it = pages_.rbegin(); it != pages_.rend(); ++it) {
        if (!it->widget || it->action.compare(action, Qt::CaseInsensitive) != 0)
            continue;
        if (!withoutFormFirst || it->formHandle == 0)
            return &*it;
        if (!found)
            found = &*it;
    }
    return found;
}

void HostMainForm::SetConnectionChecks(int checkInterval, int reconnectWait)
{
    checkTimer_->setInterval(checkInterval);
    reconnectWait_ = reconnectWait;
}

template <class Call> void HostMainForm::CallModule(Call call)
{
    ++moduleDepth_;
    call();
    --moduleDepth_;
}

// Between calls into the module and outside any dialog: only then may the host close the module's forms.
bool HostMainForm::AtRest() const
{
    return moduleDepth_ == 0 && QThread::currentThread()->loopLevel() <= 1 && !QApplication::activeModalWidget();
}

void HostMainForm::Report(const QString& text, const QString& status)
{
    std::fprintf(stderr, "yf-host: %s\n", text.toLocal8Bit().constData());
    statusBar()->showMessage(status);
}

void HostMainForm::SetSignInAgain(std::function<bool()> signIn, bool asks)
{
    signInAgain_ = std::move(signIn);
    signInAsks_ = asks;
}

// True when the connection works. A lost one closes every module form (they hold the old handle) and is
// made again, retried for up to wait milliseconds; the operator then signs in on it again (a dialog only
// when mayAsk).
bool HostMainForm::EnsureConnection(int wait, bool mayAsk)
{
    if (!lost_) {
        if (db_.Alive()) {
            SignInAgainWhenDue(mayAsk);
            return true;
        }
        lost_ = true;
        Report(QStringLiteral("the database connection was lost: closing every module form"),
            QStringLiteral("与数据库的连接已断开，正在重新连接……"));
        if (operate_)
            CallModule([this] { operate_(0, 2, ""); });
    }
    QElapsedTimer waited;
    waited.start();
    while (!db_.Reconnect(&connectionError_)) {
        if (waited.elapsed() >= wait) {
            statusBar()->showMessage(QStringLiteral("与数据库的连接已断开：") + connectionError_);
            return false;
        }
        QThread::msleep(500);
    }
    lost_ = false;
    Report(QStringLiteral("connected to the database again"), QStringLiteral("已重新连接数据库"));
    signInDue_ = bool(signInAgain_);
    SignInAgainWhenDue(mayAsk);
    return true;
}

void HostMainForm::SignInAgainWhenDue(bool mayAsk)
{
    if (!signInDue_ || (signInAsks_ && !mayAsk))
        return;
    signInDue_ = false;
    if (!signInAgain_()) {
        Report(QStringLiteral("the operator is not signed in on the new connection: the module books nothing"),
            QStringLiteral("操作员未登录，不能保存单据"));
    }
}

bool HostMainForm::RunAction(const QString& name, const QString& param)
{
    if (!showForm_)
        return false;
    if (AtRest() && !EnsureConnection(reconnectWait_, true)) {
        ++failures_;
        const QString text
            = QStringLiteral("%1 not run: the database connection was lost and is not back after %2 s (%3)")
                  .arg(name)
                  .arg(reconnectWait_ / 1000)
                  .arg(connectionError_);
        std::fprintf(stderr, "yf-host: %s\n", text.toLocal8Bit().constData());
        PromptRequest request;
        request.kind = PromptKind::Error;
        request.caption = QStringLiteral("错误");
        request.text = QStringLiteral("与数据库的连接已断开，不能打开“%1”，请稍后再试。").arg(CaptionOf(name));
        Prompt().Ask(request);
        return false;
    }
    auto* widget = new QWidget;
    const intptr_t handle = nextPageHandle_++;
    widget->setObjectName(QStringLiteral("page_") + name);
    widget->setProperty("WindowHandle", qlonglong(handle));
    pages_.push_back({widget, handle, name, 0});
    tabs_->setCurrentIndex(tabs_->addTab(widget, CaptionOf(name)));
    hints_.insert(handle, CaptionOf(name));
    ownWindowHint_ = false;
    statusBar()->showMessage(CaptionOf(name));

    const QByteArray action = name.toUtf8();
    const QByteArray parameter = param.toUtf8();
    bool ok = false;
    CallModule(
        [&] { ok = showForm_(qApp, widget, db_.Handle(), action.constData(), parameter.constData(), context_); });
    ++calls_;
    if (!ok)
        ++failures_;

    // The module embedded nothing in the new page (an open form was reused, or an inline action ran):
    // the page goes, and the form's own page comes forward.
    if (Page* page = PageByHandle(handle); page && page->formHandle == 0) {
        const bool empty = page->widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
        if (empty) {
            RemovePage(handle);
            if (Page* earlier = PageOfAction(name, false); ok && earlier)
                tabs_->setCurrentWidget(earlier->widget);
        }
    }
    if (AtRest())
        EnsureConnection(0);
    return ok;
}

void HostMainForm::Operate(intptr_t handle, int operation, const QString& param)
{
    if (!operate_)
        return;
    const QByteArray text = param.toUtf8();
    CallModule([&] { operate_(handle, operation, text.constData()); });
    if (AtRest())
        EnsureConnection(0);
}

void HostMainForm::CloseModuleForms()
{
    if (closed_ || !operate_)
        return;
    closed_ = true;
    CallModule([this] { operate_(0, 2, ""); });
}

void HostMainForm::RemovePage(intptr_t handle)
{
    for (qsizetype i = 0; i < pages_.size(); ++i) {
        if (pages_[i].handle != handle)
            continue;
        QPointer<QWidget> widget = pages_[i].widget;
        pages_.removeAt(i);
        if (widget) {
            tabs_->removeTab(tabs_->indexOf(widget));
            widget->hide();
            // A form being destroyed may still sit in the page: free the page later.
            widget->deleteLater();
        }
        // A closed page's hint leaves the status line with it.
        const bool shown = hints_.contains(handle) && statusBar()->currentMessage() == hints_.value(handle);
        hints_.remove(handle);
        if (shown)
            ShowPageHint();
        return;
    }
}

intptr_t HostMainForm::CurrentPageHandle() const
{
    for (const Page& page : pages_)
        if (page.widget && page.widget == tabs_->currentWidget())
            return page.handle;
    return 0;
}

void HostMainForm::ShowPageHint()
{
    ownWindowHint_ = false;
    statusBar()->showMessage(hints_.value(CurrentPageHandle()));
}

void HostMainForm::CloseTab(int index)
{
    QWidget* widget = tabs_->widget(index);
    for (const Page& page : pages_) {
        if (page.widget != widget)
            continue;
        const intptr_t handle = page.handle;
        if (page.formHandle != 0) {
            QPointer<QWidget> held = page.widget;
            Operate(page.formHandle, 2, {});
            // A form kept open by its user (unsaved work, answered No) keeps its page: a form that closed has
            // hidden itself and is freed later, which removes the page.
            if (held && PageByHandle(handle)) {
                for (const QWidget* child : held->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (!child->isHidden())
                        return;
            }
        }
        if (PageByHandle(handle))
            RemovePage(handle);
        return;
    }
}

// The window at its usual size where the screen has room, else the free area of the screen it opens on, frame and
// title bar included: the status line (operator, department) stays on the screen, and a page that does not fit
// scrolls.
void HostMainForm::FitToScreen()
{
    const QScreen* shown = screen();
    if (!shown)
        return;
    const QRect area = shown->availableGeometry();
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    const QSize chrome(frame.width() - inner.width(), frame.height() - inner.height());
    const QSize size = QSize(1280, 800).boundedTo(area.size() - chrome);
    if (size != inner.size())
        resize(size);
    if (!area.contains(frameGeometry()))
        move(area.topLeft());
}

bool HostMainForm::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // Back from a window of the module's own that showed its hint: the page in front shows its own again.
    if (event->type() == QEvent::WindowActivate && ownWindowHint_)
        ShowPageHint();
    // A window manager frames the window only after it is shown: until its frame has been seen the window is
    // fitted again, after that it stays where the user puts it.
    if (!framed_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible()) {
        FitToScreen();
        framed_ = frameGeometry() != geometry();
    }
    return handled;
}

void HostMainForm::closeEvent(QCloseEvent* event)
{
    RunGuarded([this] { CloseModuleForms(); });
    // A form kept open by its user (unsaved work) keeps the host open; the next close asks again.
    for (const Page& page : pages_) {
        if (page.formHandle != 0) {
            closed_ = false;
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

namespace {
// A sign-on token in an address is a password: it is neither logged nor shown.
QString WithoutToken(QString text)
{
    static const QRegularExpression token(
        QStringLiteral("([?&]token=)[^&,]*"), QRegularExpression::CaseInsensitiveOption);
    return text.replace(token, QStringLiteral("\\1***"));
}
} // namespace

void HostMainForm::HandleCommand(const QString& text)
{
    if (commandsLog_.isOpen()) {
        // One line per command whatever it holds: a line break in it cannot make a line of its own.
        commandsLog_.write(ListPrompter::EscapeLine(WithoutToken(text)).toUtf8() + '\n');
        commandsLog_.flush();
    }
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const QString word = text.left(at + 1);
    const QString rest = at < 0 ? QString() : text.mid(at + 1);

    if (word == QStringLiteral("NEWDLLCONTAINERFORM@")) {
        const QStringList a = Arguments(rest, 4);
        if (a.size() < 4)
            return;
        lastFormHandle_ = intptr_t(a.at(3).toLongLong());
        if (Page* page = PageByHandle(intptr_t(a.at(2).toLongLong()))) {
            page->formHandle = lastFormHandle_;
            tabs_->setTabToolTip(tabs_->indexOf(page->widget), a.at(1));
        }
    } else if (word == QStringLiteral("CLOSEMAINFORMACTIVEPAGE@")) {
        const QStringList a = Arguments(rest, 3);
        if (a.size() == 3 && a.at(2).toLongLong() != 0)
            RemovePage(intptr_t(a.at(2).toLongLong()));
    } else if (word == QStringLiteral("CLOSEMAINFORMACTIVEPAGEEX@")) {
        const QStringList a = Arguments(rest, 3);
        if (a.size() == 3)
            if (Page* page = PageOfAction(a.at(2), true); page && page->formHandle == 0)
                RemovePage(page->handle);
    } else if (word == QStringLiteral("CHANGEACTIVEPAGECAPTION@")) {
        const QStringList a = Arguments(rest, 4);
        if (a.size() == 4) {
            Page* page = PageOfAction(a.at(2), false);
            const int index = page ? tabs_->indexOf(page->widget) : tabs_->currentIndex();
            if (index >= 0)
                tabs_->setTabText(index, a.at(3));
        }
    } else if (word == QStringLiteral("OPENDLLFORMBYACTION@")) {
        const QStringList a = Arguments(rest, 2);
        RunAction(a.value(0), a.value(1));
    } else if (word == QStringLiteral("SHOWMODULEHINT@")) {
        // From the page in front while the host's window has the keyboard, else from a window of its own.
        const QWidget* active = QApplication::activeWindow();
        ownWindowHint_ = active && active != this;
        if (const intptr_t page = CurrentPageHandle(); !ownWindowHint_ && page != 0)
            hints_.insert(page, rest);
        statusBar()->showMessage(rest);
    } else if (word == QStringLiteral("SETMYPARAMVALUE@")) {
        QStringList a = text.mid(at + 1).split(QLatin1Char(','));
        if (a.size() >= 5) {
            // file, section, key, value (may hold commas), flag
            const QString value = a.mid(3, a.size() - 4).join(QLatin1Char(','));
            if (!WriteWorkstationIni(a.at(0), a.at(1), a.at(2), value))
                statusBar()->showMessage(QStringLiteral("不能写入 ") + a.at(0));
        }
    } else if (word == QStringLiteral("OPENCHROMEBROWSER@")) {
        const QStringList a = Arguments(rest, 2);
        const QUrl url(a.value(0).trimmed());
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))) {
            statusBar()->showMessage(WithoutToken(a.value(0)));
            if (openUrls_)
                QDesktopServices::openUrl(url);
        } else {
            statusBar()->showMessage(QStringLiteral("拒绝打开的地址：") + a.value(0));
        }
    } else {
        // Every other command is only logged, also without a commands log.
        qInfo().noquote() << "host command:" << ListPrompter::EscapeLine(text);
    }
}

QWidget* HostMainForm::LastAnnouncedPage() const
{
    for (const Page& page : pages_)
        if (page.formHandle != 0 && page.formHandle == lastFormHandle_ && page.widget)
            return page.widget;
    return tabs_->currentWidget();
}
