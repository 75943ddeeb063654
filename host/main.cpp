// yf-host: the stand-in for the hospital client. It logs an operator in, fills the host context record,
// loads the module from its own folder and shows every action of the module in its menu.

#include "HostDatabase.h"
#include "HostFont.h"
#include "HostLogin.h"
#include "HostMainForm.h"
#include "HostOptions.h"
#include "HostPrompter.h"
#include "HostScript.h"
#include "HostSettings.h"
#include "HostSignIn.h"
#include "HostTextLog.h"
#include "HostWindowLog.h"
#include "KeyboardHandOver.h"
#include "ListPrompter.h"
#include "LoginDialog.h"
#include "Prompt.h"
#include "QtTranslations.h"
#include "SessionRole.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QSysInfo>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// One line on standard error for whoever started the program, and the box a person at the window reads, in the
// system's words where they are given.
void Fail(const QString& message, const QString& shown = {})
{
    std::fprintf(stderr, "yf-host: %s\n", message.toLocal8Bit().constData());
    PromptRequest request;
    request.kind = PromptKind::Error;
    request.caption = QStringLiteral("错误");
    request.text = shown.isEmpty() ? message : shown;
    Prompt().Ask(request);
}

// Every local user can read the command line (/proc/PID/cmdline): a password given with --db is taken out of
// the program's own argument memory, the rest of the text kept.
void HideDbPasswords(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--db") != 0)
            continue;
        char* value = argv[++i];
        const size_t length = std::strlen(value);
        const QByteArray without = HostDatabase::WithoutPassword(QByteArray(value, qsizetype(length)));
        if (size_t(without.size()) == length)
            continue;
        std::memset(value, ' ', length);
        std::memcpy(value, without.constData(), size_t(without.size()));
    }
}

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The operator of the dialog road signs in again, as the same person for the same department, on the new
// connection after the old one was lost; false when he cancels.
bool SignInAgainAtTheDialog(const HostDatabase& db, HostContextData& context, const QList<StaffChoice>& staff)
{
    QList<StaffChoice> self;
    for (const StaffChoice& s : staff)
        if (s.no == QString::number(context.operatorNo))
            self << s;
    const QList<DeptChoice> dept {{QString::number(context.deptNo), context.deptName}};
    for (;;) {
        LoginDialog login(self, dept, QString::number(context.operatorNo), QString::number(context.deptNo));
        if (login.ShowModal() != ModalResult::Ok)
            return false;
        if (HostSignIn(ModuleLogin(), db, context, login.Badge(), login.Password()) == context.operatorNo)
            return true;
        PromptRequest refused;
        refused.kind = PromptKind::Warning;
        refused.caption = QStringLiteral("警告");
        refused.text = QStringLiteral("密码不对!");
        Prompt().Ask(refused);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    HideDbPasswords(argc, argv);
    QString error;
    const std::optional<HostOptions> parsed = ParseHostOptions(args, &error);
    if (!parsed) {
        std::fprintf(stderr, "yf-host: %s\n%s", error.toLocal8Bit().constData(), HostUsage().toLocal8Bit().constData());
        return 2;
    }
    const HostOptions& options = *parsed;
    // Without a screen nobody can answer a dialog: prompts are then answered from the list (or cancelled).
    const bool scripted = options.Scripted() || options.offscreen;
    // An offscreen platform given with its options (a screen's size) keeps them.
    if (options.offscreen && !qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!options.passwordsFile.isEmpty()) {
        const QFileInfo file(options.passwordsFile);
        const QFileDevice::Permissions others
            = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        if (!file.isFile() || !file.isReadable()) {
            std::fprintf(stderr, "yf-host: cannot read the passwords file %s\n",
                options.passwordsFile.toLocal8Bit().constData());
            return 2;
        }
        if (file.permissions() & others) {
            std::fprintf(stderr, "yf-host: the passwords file %s may be read by other users: chmod 600 %s\n",
                options.passwordsFile.toLocal8Bit().constData(), options.passwordsFile.toLocal8Bit().constData());
            return 2;
        }
        // The module reads the file itself: only its name is in the environment.
        qputenv("YF_PROMPT_PASSWORDS", QFile::encodeName(file.absoluteFilePath()));
    }
    if (scripted) {
        qputenv("YF_PROMPT_ANSWERS", options.answers.toUtf8());
        if (!options.promptLog.isEmpty()) {
            qputenv("YF_PROMPT_LOG", QFile::encodeName(options.promptLog));
            QFile(options.promptLog).open(QIODevice::WriteOnly | QIODevice::Truncate); // host and module append
        }
    }
    if (!options.printLog.isEmpty()) {
        qputenv("YF_PRINT_LOG", QFile::encodeName(options.printLog));
        QFile(options.printLog).open(QIODevice::WriteOnly | QIODevice::Truncate); // the module appends each job
    }

    // The module brings an embedded web view; loaded after the application exists, the view asks for
    // shared graphics contexts, which can only be switched on before the application is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("yf-host"));
    UseCjkFont();
    // Qt's own dialogs (file, print, the buttons of a box) in the workstation's language.
    InstallQtTranslations();
    std::unique_ptr<HostTextLog> textLog;
    if (!options.textLog.isEmpty())
        textLog = std::make_unique<HostTextLog>(options.textLog);

    // The host's own messages; the module's prompts go through the module's own service.
    std::unique_ptr<PromptService> prompter;
    if (scripted)
        prompter = std::make_unique<ListPrompter>(QString(), options.promptLog);
    else
        prompter = std::make_unique<HostPrompter>();
    SetPromptService(prompter.get());

    try {
        HostContextData context;
        context.settings = ReadHostSettings(HostSettingsPath());
        context.controlRights = ReadControlRights(HostSettingsPath());
        // options.db empty: the PG* variables (scripts/run sets them). Nobody answers a dialog in a scripted run.
        HostDatabase db(options.db, scripted ? HostDatabase::PasswordSource() : &AskDatabasePassword);
        // A superuser session could do whatever any statement asked: only a site that says so works on one.
        if (SessionIsSuperuser(db.Handle())
            && FindHostSetting(context.settings, QStringLiteral("MAIN"), QStringLiteral("AllowSuperuser"))
                    .trimmed()
                    .toUpper()
                != QStringLiteral("Y")) {
            Fail(QStringLiteral("the database user %1 is a superuser: connect as the module's role (user=yf_module, "
                                "or the role YF_MODULE_ROLE names), or allow it with AllowSuperuser=Y in section MAIN "
                                "of the workstation settings")
                     .arg(SessionUser(db.Handle())),
                QStringLiteral(
                    "数据库用户%1是超级用户，药房管理不在超级用户的连接上运行，请用药房模块的数据库角色连接！")
                    .arg(SessionUser(db.Handle())));
            return 2;
        }

        // Every road signs the operator in on the connection, for the department he works for: the module's
        // routines book only for an operator the session signed in. The same road signs him in again on a new
        // connection after the old one was lost.
        // The sign-in dialog lives as long as the program: keys typed at it before the main window took the
        // keyboard are read only later, and reach the main window through it.
        std::unique_ptr<LoginDialog> signInDialog;
        QString operatorNo = options.operatorNo;
        QString deptNo = options.deptNo;
        std::function<bool()> signInAgain;
        bool signInAsks = false; // a dialog: not from the idle check
        const QList<StaffChoice> staff = LoginStaff(db);
        if (operatorNo.isEmpty()) {
            QString preset = FindHostSetting(context.settings, QStringLiteral("MAIN"), QStringLiteral("OperatorNo"));
            if (preset.isEmpty() && !staff.isEmpty())
                preset = staff.first().no;
            if (deptNo.isEmpty())
                deptNo = FindHostSetting(context.settings, QStringLiteral("MAIN"), QStringLiteral("DeptNo"));
            const QString autoUser
                = FindHostSetting(context.settings, QStringLiteral("LOGIN"), QStringLiteral("AUTOUSER"));
            if (scripted) {
                operatorNo = preset;
            } else if (FindHostSetting(context.settings, QStringLiteral("LOGIN"), QStringLiteral("AUTOLOGIN"))
                == QStringLiteral("Y")) {
                // The workstation keeps the hash of the operator's password, taken only on this road.
                QString autoDept = deptNo;
                for (const StaffChoice& s : staff)
                    if (autoDept.isEmpty() && s.badge.compare(autoUser.trimmed(), Qt::CaseInsensitive) == 0)
                        autoDept = DefaultDeptOf(db, s.no);
                context.deptNo = autoDept.toInt();
                const int autoNo
                    = HostSignIn(ModuleLogin(), db, context, autoUser, QString(), QStringLiteral("自动登录"));
                if (autoNo >= 0) {
                    operatorNo = QString::number(autoNo);
                    deptNo = autoDept;
                    signInAgain = [&db, &context, autoUser] {
                        return HostSignIn(ModuleLogin(), db, context, autoUser, QString(), QStringLiteral("自动登录"))
                            == context.operatorNo;
                    };
                }
            }
            // A person signs in with the operator's password, checked by the module's login export. The dialog
            // stays up with the keyboard until the main window takes it over.
            while (!scripted && operatorNo.isEmpty()) {
                if (!signInDialog)
                    signInDialog = std::make_unique<LoginDialog>(
                        staff, LoginDepts(db), preset, deptNo.isEmpty() ? DefaultDeptOf(db, preset) : deptNo);
                LoginDialog& login = *signInDialog;
                if (login.AskAndHold() != ModalResult::Ok)
                    return 1;
                context.deptNo = login.DeptNo().toInt();
                const int signedIn = HostSignIn(ModuleLogin(), db, context, login.Badge(), login.Password());
                if (signedIn < 0) {
                    // The box comes up over the dialog, which has the keyboard back when it goes: he types the
                    // password again at once.
                    PromptRequest refused;
                    refused.kind = PromptKind::Warning;
                    refused.caption = QStringLiteral("警告");
                    refused.text = QStringLiteral("密码不对!");
                    Prompt().Ask(refused);
                    login.AskPasswordAgain();
                    continue;
                }
                operatorNo = QString::number(signedIn);
                deptNo = login.DeptNo();
                signInAgain = [&db, &context, &staff] { return SignInAgainAtTheDialog(db, context, staff); };
                signInAsks = true;
            }
            if (operatorNo.isEmpty()) {
                Fail(QStringLiteral("the database holds no staff member to log in with"));
                return 2;
            }
        }
        if (deptNo.isEmpty())
            deptNo = DefaultDeptOf(db, operatorNo);
        LoadHostContext(db, operatorNo, deptNo,
            FindHostSetting(context.settings, QStringLiteral("MAIN"), QStringLiteral("SystemCode")), context);
        // Without a person at the dialog the password comes from the passwords file.
        if (!signInAgain) {
            const int signedIn = HostSignInFromFile(ModuleLogin(), db, context, options.passwordsFile);
            if (signedIn != context.operatorNo) {
                Fail(QStringLiteral("staff member %1 (%2) could not sign in (%3): give his password in the file of "
                                    "--passwords")
                         .arg(context.operatorNo)
                         .arg(context.operatorCode)
                         .arg(signedIn));
                return 2;
            }
            signInAgain = [&db, &context, passwords = options.passwordsFile] {
                return HostSignInFromFile(ModuleLogin(), db, context, passwords) == context.operatorNo;
            };
        }
        context.computerName = QSysInfo::machineHostName();
        context.processId = QString::number(QCoreApplication::applicationPid());
        const QString ip = FindHostSetting(context.settings, QStringLiteral("MAIN"), QStringLiteral("IPAddress"));
        if (!ip.isEmpty())
            context.ipAddress = ip;

        HostMainForm window(db, context, options.commandsLog, !options.offscreen);
        // A scripted run waits for a lost connection before the next action; a person can try again.
        window.SetConnectionChecks(5000, scripted ? 30000 : 0);
        window.SetSignInAgain(signInAgain, signInAsks);
        window.show();
        if (signInDialog)
            PassKeyboardOn(signInDialog.get(), &window);
        else if (!options.offscreen)
            TakeKeyboardNow(&window);
        if (!window.LoadModule(&error)) {
            Fail(error);
            return 2;
        }
        std::unique_ptr<HostWindowLog> windowLog;
        if (!options.windowLog.isEmpty()) {
            bool scriptGiven = false;
            for (const HostStep& step : options.steps)
                scriptGiven = scriptGiven || step.kind == HostStep::Kind::Script;
            windowLog = std::make_unique<HostWindowLog>(options.windowLog, &window, scripted && !scriptGiven);
        }
        for (size_t i = 0; i < options.steps.size(); ++i) {
            const HostStep& step = options.steps[i];
            if (windowLog && step.kind == HostStep::Kind::Action)
                windowLog->Step(step.actionName);
            const intptr_t formBefore = window.LastFormHandle();
            if (step.kind == HostStep::Kind::Action
                && (i + 1 == options.steps.size() || options.steps[i + 1].kind != HostStep::Kind::Script)) {
                if (!window.RunAction(step.actionName, step.param) && scripted && window.ConnectionLost()) {
                    window.CloseModuleForms();
                    Settle();
                    return 2;
                }
            } else if (step.kind == HostStep::Kind::Action || step.kind == HostStep::Kind::Script) {
                // An action the script after it drives runs inside the script: a dialog it opens before its
                // window (a chooser) waits for the script's acts, not for a person.
                const HostStep& script = step.kind == HostStep::Kind::Script ? step : options.steps[++i];
                bool actionLost = false;
                std::function<void()> lead;
                if (step.kind == HostStep::Kind::Action)
                    lead = [&] {
                        actionLost
                            = !window.RunAction(step.actionName, step.param) && scripted && window.ConnectionLost();
                    };
                const auto acts = LoadHostScript(script.param, &error);
                const bool ran = acts
                    && RunHostScript(
                        *acts, script.param, [&] { return window.LastAnnouncedPage(); }, &error,
                        [&] { return db.InTransaction(); }, options.scriptLog, lead);
                if (actionLost) {
                    window.CloseModuleForms();
                    Settle();
                    return 2;
                }
                if (!ran) {
                    Fail(error);
                    window.CloseModuleForms();
                    Settle();
                    return 1;
                }
            } else if (step.kind == HostStep::Kind::Pause) {
                // The window stays live meanwhile: it answers events and checks its connection.
                QEventLoop pause;
                QTimer::singleShot(step.seconds * 1000, &pause, &QEventLoop::quit);
                pause.exec();
            } else {
                const intptr_t handle = step.handle == QStringLiteral("last") ? window.LastFormHandle()
                                                                              : intptr_t(step.handle.toLongLong());
                window.Operate(handle, step.operation, step.param);
            }
            Settle();
            if (windowLog && step.kind == HostStep::Kind::Action)
                windowLog->Checkpoint(window.LastFormHandle() != formBefore ? window.LastAnnouncedPage() : nullptr);
        }
        Settle();
        if (!options.screenshot.isEmpty() && !window.grab().save(options.screenshot))
            std::fprintf(stderr, "yf-host: cannot write %s\n", options.screenshot.toLocal8Bit().constData());
        if (options.quit) {
            window.CloseModuleForms();
            Settle();
            return window.EveryCallSucceeded() ? 0 : 1;
        }
        const int code = QApplication::exec();
        window.CloseModuleForms();
        Settle();
        return code;
    } catch (const std::exception& e) {
        Fail(QString::fromUtf8(e.what()));
        return 2;
    }
}
