// The host's database connection: a password kept off the command line, and a connection lost under the
// module's forms (the module linked in, its exports watched on the way).

#include "DLL_YF_QPNV.h"
#include "HostContextData.h"
#include "HostDatabase.h"
#include "HostLogin.h"
#include "HostMainForm.h"
#include "HostPagesTestForms.h"
#include "HostSignIn.h"
#include "HostTestServer.h"
#include "LoginDialog.h"
#include "Prompt.h"
#include "TestDatabase.h"
#include "uFormHosting.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

TEST(HostPassword, APasswordIsTakenOutOfTheConnectionText)
{
    struct Case
    {
        const char* given;
        const char* shown;
    };
    const Case cases[] = {
        {"dbname=yf password=secret123", "dbname=yf"},
        {"password=secret123 dbname=yf host=/tmp", "dbname=yf host=/tmp"},
        {"host = db.hospital   password = 'se cret\\' 123'  user=pharmacy", "host = db.hospital user=pharmacy"},
        {"dbname='my db' password=a\\ b", "dbname='my db'"},
        {"password=x dbname=yf password=y", "dbname=yf"},
        {"dbname=yf user=pharmacy", "dbname=yf user=pharmacy"},
        {"", ""},
        {"postgresql://pharmacy:secret123@db.hospital:5432/his", "postgresql://pharmacy@db.hospital:5432/his"},
        {"postgres://:secret123@/his?host=/tmp", "postgres://@/his?host=/tmp"},
        {"postgresql://pharmacy:p%40ss@db.hospital/his", "postgresql://pharmacy@db.hospital/his"},
        {"postgresql:///his?password=secret123&sslmode=disable", "postgresql:///his?sslmode=disable"},
        {"postgresql://db.hospital/his?password=secret123", "postgresql://db.hospital/his"},
        {"postgresql://db.hospital/his", "postgresql://db.hospital/his"},
        {"dbname=yf password='secret123", "dbname=yf"},
        // an encoded keyword, a text libpq cannot read: nothing of the text stays
        {"postgresql://db.hospital/his?%70assword=secret123", ""},
        {"dbname=yf password secret123", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(HostDatabase::WithoutPassword(c.given), QByteArray(c.shown));
    }
}

TEST(HostPassword, TheDialogHidesWhatIsTypedAndGivesItBack)
{
    struct Case
    {
        const char* button;
        std::optional<QString> answer;
    };
    const Case cases[] = {{"btnOK", QStringLiteral("s3cret")}, {"btnCancel", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        bool hidden = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(top);
                if (!dialog || !dialog->isVisible() || dialog->objectName() != QStringLiteral("PasswordDialog"))
                    continue;
                auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edtPassword"));
                auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(c.button));
                if (!edit || !button) {
                    dialog->reject();
                    continue;
                }
                hidden = edit->echoMode() == QLineEdit::Password;
                edit->setText(QStringLiteral("s3cret"));
                button->click();
            }
        });
        EXPECT_EQ(AskDatabasePassword(), c.answer);
        EXPECT_TRUE(hidden);
    }
}

// The module as linked in, with what the host hands it recorded.
std::vector<void*> passedHandles;
std::vector<std::pair<intptr_t, int>> operations;

bool RecordingShow(
    void* application, void* parent, void* db, const char* action, const char* param, const THostContext* context)
{
    passedHandles.push_back(db);
    return ShowDLLNormalForm(application, parent, db, action, param, context);
}

void RecordingOperate(intptr_t handle, int32_t operation, const char* param)
{
    operations.emplace_back(handle, operation);
    OperateDllNormalForm(handle, operation, param);
}

class HostConnectionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        testDb = new TestDatabase;
        RegisterForm<TfrmYF_YPRKQR>();
    }
    static void TearDownTestSuite()
    {
        AllowConnections(testDb->Name(), true);
        delete testDb;
        testDb = nullptr;
    }

    void SetUp() override
    {
        passedHandles.clear();
        operations.clear();
        SetPromptService(&prompter);
        db = std::make_unique<HostDatabase>(testDb->ConnInfo());
        LoadHostContext(*db, QStringLiteral("1001"), QStringLiteral("401"), {}, data);
        window = std::make_unique<HostMainForm>(*db, data, QString(), false);
        window->UseModule(&RecordingShow, &RecordingOperate);
        window->SetConnectionChecks(3600000, 0);
        window->show();
    }
    void TearDown() override
    {
        AllowConnections(testDb->Name(), true);
        window->CloseModuleForms();
        Settle();
        window.reset();
        SetPromptService(nullptr);
    }

    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Runs the event loop, as the idle window does, until done() or the time is up.
    static bool RunLoopUntil(const std::function<bool()>& done, int milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < milliseconds) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done();
    }

    // Opens the test form's action; the form in its page.
    QPointer<TfrmYF_YPRKQR> OpenForm()
    {
        EXPECT_TRUE(window->RunAction(QStringLiteral("ACT_YF_RKSH"), {}));
        Settle();
        QTabWidget* pages = window->Pages();
        return pages->count() == 1 ? pages->widget(0)->findChild<TfrmYF_YPRKQR*>() : nullptr;
    }
    bool ClosedAll() const
    {
        return std::find(operations.begin(), operations.end(), std::pair<intptr_t, int>(0, 2)) != operations.end();
    }

    static inline TestDatabase* testDb = nullptr;
    ScriptedPrompter prompter;
    std::unique_ptr<HostDatabase> db;
    HostContextData data;
    std::unique_ptr<HostMainForm> window;
};

TEST_F(HostConnectionTest, TheNextActionClosesTheFormsOfALostConnectionAndRunsOnANewOne)
{
    const QPointer<TfrmYF_YPRKQR> form = OpenForm();
    ASSERT_TRUE(form);
    pg_conn* const lost = db->Handle();
    const int lostPid = PQbackendPID(lost);
    ASSERT_TRUE(TerminateBackend(lostPid));

    ASSERT_TRUE(window->RunAction(QStringLiteral("ACT_YF_RKSH"), {}));
    Settle();
    EXPECT_TRUE(ClosedAll());
    EXPECT_FALSE(form) << "the form of the lost connection is closed";
    ASSERT_EQ(window->Pages()->count(), 1);
    EXPECT_NE(window->Pages()->widget(0)->findChild<TfrmYF_YPRKQR*>(), nullptr) << "the action opened its form again";
    EXPECT_NE(db->Handle(), lost);
    EXPECT_EQ(PQstatus(db->Handle()), CONNECTION_OK);
    EXPECT_NE(PQbackendPID(db->Handle()), lostPid);
    ASSERT_EQ(passedHandles.size(), 2u);
    EXPECT_EQ(passedHandles[0], lost);
    EXPECT_EQ(passedHandles[1], db->Handle()) << "the module is handed the new connection";
    EXPECT_FALSE(window->ConnectionLost());
    EXPECT_TRUE(window->EveryCallSucceeded());
}

// Nobody is signed in on a connection made again: the operator signs in on it as he did at the start before
// the next action runs; a road that asks a person waits for that action rather than the idle check.
TEST_F(HostConnectionTest, TheOperatorSignsInAgainOnTheNewConnection)
{
    QTemporaryDir folder;
    QFile passwords(folder.filePath(QStringLiteral("answers.pw")));
    ASSERT_TRUE(passwords.open(QIODevice::WriteOnly));
    passwords.write("YF01:YF01\n");
    passwords.close();
    const auto signedIn = [](int pid) {
        return testDb->Scalar(
            "select string_agg(s.YGBH00 || '@' || s.BMBH00, ',') from yf_signed_in s join pg_stat_activity a"
            " on a.pid = s.pid and a.backend_start = s.backend_start where s.pid = :PID"_sql,
            {{"PID", pid}});
    };
    for (const bool asks : {false, true}) {
        SCOPED_TRACE(asks ? "asks" : "from the file");
        int signIns = 0;
        window->SetSignInAgain(
            [&] {
                ++signIns;
                return HostSignInFromFile(&LoginDllOperator, *db, data, passwords.fileName()) == data.operatorNo;
            },
            asks);
        ASSERT_TRUE(OpenForm());
        pg_conn* const lost = db->Handle();
        ASSERT_TRUE(TerminateBackend(PQbackendPID(lost)));

        window->SetConnectionChecks(100, 0);
        ASSERT_TRUE(RunLoopUntil([&] { return db->Handle() != lost; }, 10000)) << "no new connection while idle";
        Settle();
        EXPECT_EQ(signIns, asks ? 0 : 1);
        EXPECT_EQ(signedIn(PQbackendPID(db->Handle())), asks ? QString() : QStringLiteral("1001@401"));

        window->SetConnectionChecks(3600000, 0);
        ASSERT_TRUE(window->RunAction(QStringLiteral("ACT_YF_RKSH"), {}));
        Settle();
        EXPECT_EQ(signIns, 1);
        EXPECT_EQ(signedIn(PQbackendPID(db->Handle())), QStringLiteral("1001@401"));
        // The next road in a window of its own.
        window->CloseModuleForms();
        Settle();
        window = std::make_unique<HostMainForm>(*db, data, QString(), false);
        window->UseModule(&RecordingShow, &RecordingOperate);
        window->show();
    }
}

TEST_F(HostConnectionTest, TheIdleWindowNoticesALostConnectionAndMakesItAgain)
{
    const QPointer<TfrmYF_YPRKQR> form = OpenForm();
    ASSERT_TRUE(form);
    pg_conn* const lost = db->Handle();
    ASSERT_TRUE(TerminateBackend(PQbackendPID(lost)));

    window->SetConnectionChecks(100, 0);
    ASSERT_TRUE(RunLoopUntil([&] { return db->Handle() != lost; }, 10000)) << "no new connection while idle";
    Settle();
    EXPECT_TRUE(ClosedAll());
    EXPECT_FALSE(form);
    EXPECT_EQ(window->Pages()->count(), 0);
    EXPECT_EQ(PQstatus(db->Handle()), CONNECTION_OK);
    EXPECT_EQ(passedHandles.size(), 1u) << "no action ran meanwhile";

    // a working connection is left alone
    pg_conn* const current = db->Handle();
    RunLoopUntil([] { return false; }, 500);
    EXPECT_EQ(db->Handle(), current);
    EXPECT_EQ(operations.size(), 1u);
}

TEST_F(HostConnectionTest, AnActionFailsWhileTheServerRefusesAndRunsOnceItIsBack)
{
    const QPointer<TfrmYF_YPRKQR> form = OpenForm();
    ASSERT_TRUE(form);
    pg_conn* const lost = db->Handle();
    AllowConnections(testDb->Name(), false);
    ASSERT_TRUE(TerminateBackend(PQbackendPID(lost)));
    window->SetConnectionChecks(3600000, 1000);

    prompter.Reset();
    EXPECT_FALSE(window->RunAction(QStringLiteral("ACT_YF_RKSH"), {}));
    Settle();
    EXPECT_TRUE(window->ConnectionLost());
    EXPECT_FALSE(window->EveryCallSucceeded());
    EXPECT_TRUE(ClosedAll());
    EXPECT_FALSE(form);
    EXPECT_EQ(window->Pages()->count(), 0);
    EXPECT_EQ(passedHandles.size(), 1u) << "the module is not called without a connection";
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::Error);
    EXPECT_TRUE(prompter.Log().front().request.text.contains(QStringLiteral("入库单审核")))
        << prompter.Log().front().request.text.toStdString();

    AllowConnections(testDb->Name(), true);
    ASSERT_TRUE(window->RunAction(QStringLiteral("ACT_YF_RKSH"), {}));
    Settle();
    EXPECT_FALSE(window->ConnectionLost());
    EXPECT_NE(db->Handle(), lost);
    ASSERT_EQ(passedHandles.size(), 2u);
    EXPECT_EQ(passedHandles[1], db->Handle());
    EXPECT_EQ(window->Pages()->count(), 1);
}

} // namespace
