// The host's operator sign-in through the module's login export (the module linked in), on the demo hospital.

#include "HostSignIn.h"
#include "HostContextData.h"
#include "HostDatabase.h"
#include "HostPrompter.h"
#include "LoginDialog.h"
#include "Prompt.h"
#include "TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What the modal window the host put up showed: its caption, its text and its buttons, or the class of another
// window. The window is closed either way, so that a wrong one fails the test instead of holding it.
struct ShownBox
{
    QString kind; // "box", the class of another window, or "nothing"
    QString caption, text;
    QStringList buttons;
};

ShownBox AnswerTheBox(const std::function<void()>& ask)
{
    ShownBox shown {u"nothing"_s, {}, {}, {}};
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* up = QApplication::activeModalWidget();
        if (!up)
            return;
        poll.stop();
        shown.caption = up->windowTitle();
        auto* box = qobject_cast<QMessageBox*>(up);
        if (!box) {
            shown.kind = QString::fromLatin1(up->metaObject()->className());
            up->close();
            return;
        }
        shown.kind = u"box"_s;
        shown.text = box->text();
        const QList<QAbstractButton*> buttons = box->buttons();
        for (QAbstractButton* b : buttons)
            shown.buttons << b->text();
        // A box without a button is closed as another window is: its list of buttons says what was wrong.
        if (buttons.isEmpty())
            box->close();
        else
            buttons.constFirst()->click();
    });
    poll.start();
    ask();
    return shown;
}

// The host's own boxes speak as the module's do: the caption of their kind, and the button's words.
TEST(HostSignIn, TheHostsBoxesCaptionThemselvesAndTheirButtonInTheSystemsLanguage)
{
    const struct
    {
        PromptKind kind;
        QString caption; // asked for
        QString shown; // in the title bar
    } cases[] = {
        {PromptKind::Warning, {}, u"警告"_s},
        {PromptKind::Error, {}, u"错误"_s},
        {PromptKind::Information, {}, u"提示"_s},
        {PromptKind::Error, u"登录"_s, u"登录"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        PromptRequest refused;
        refused.kind = c.kind;
        refused.caption = c.caption;
        refused.text = u"密码不对!"_s;
        const ShownBox box = AnswerTheBox([&] { HostPrompter().Ask(refused); });
        EXPECT_EQ(box.kind, u"box"_s);
        EXPECT_EQ(box.caption, c.shown);
        EXPECT_EQ(box.text, u"密码不对!"_s);
        EXPECT_EQ(box.buttons, QStringList {u"确定(&Q)"_s});
    }
}

// Another window where the box was expected is named, and closed: the check fails at once rather than waiting.
// The host's own dialog asking for the database password stands for it; closed, it answers nothing.
TEST(HostSignIn, AnotherWindowWhereTheBoxWasExpectedIsNamedAndClosed)
{
    std::optional<QString> answered = u"not asked"_s;
    const ShownBox shown = AnswerTheBox([&] { answered = AskDatabasePassword(); });
    EXPECT_EQ(shown.kind, u"TModalDialog"_s);
    EXPECT_EQ(shown.caption, u"登录数据库"_s);
    EXPECT_EQ(answered, std::nullopt);
}

TEST(HostSignIn, DemoStaffSignInMoveToTheNewFormAndLeaveNoTransactionOpen)
{
    TestDatabase testDb;
    HostDatabase db(testDb.ConnInfo());
    ScriptedPrompter prompter;
    SetPromptService(&prompter);
    HostContextData context;

    // A staff member without a password yet (the demo gives 1001 his badge): the first sign-in sets the badge.
    testDb.Exec(u"update BM_YGBM00 set YHKL00 = null where YGBH00 = 1001;"
                "delete from yf_password_held where YGBH00 = 1001"_sql);
    EXPECT_EQ(HostSignIn(&LoginDllOperator, db, context, u"YF01"_s, {}), 1001);
    EXPECT_EQ(PQtransactionStatus(db.Handle()), PQTRANS_IDLE);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.text, u"用户YF01 已经启用新密码算法，原密码为空，新密码为YF01。"_s);
    EXPECT_EQ(HostSignIn(&LoginDllOperator, db, context, u"YF01"_s, u"wrong"_s), -4);
    EXPECT_EQ(HostSignIn(&LoginDllOperator, db, context, u"yf01"_s, u"YF01"_s), 1001);
    EXPECT_EQ(HostSignIn(&LoginDllOperator, db, context, u"YF99"_s, {}), -1); // a cancelled staff member
    EXPECT_EQ(PQtransactionStatus(db.Handle()), PQTRANS_IDLE);

    // Automatic login with the hash the workstation keeps.
    const QString hash = testDb.Scalar(u"select YHKL00 from BM_YGBM00 where YGBH00=1001"_sql);
    testDb.Exec("update XT_YYXT00 set DLFS00='Z' where XTDM00='2'"_sql);
    context.settings = {{u"LOGIN"_s, u"AUTOLOGIN"_s, u"Y"_s}, {u"LOGIN"_s, u"AUTOUSER"_s, u"YF01"_s},
        {u"LOGIN"_s, u"AUTOPASS"_s, hash}};
    EXPECT_EQ(HostSignIn(&LoginDllOperator, db, context, u"YF01"_s, {}, u"自动登录"_s), 1001);
    EXPECT_EQ(HostSignIn(&LoginDllOperator, db, context, u"YF01"_s, hash), -4);
    SetPromptService(nullptr);
}

// The sign-in signs the host's connection in for the department of its record: the module's routines book for
// that operator there, and for nobody on a connection nobody signed in.
TEST(HostSignIn, TheConnectionIsSignedInForTheRecordsDepartment)
{
    TestDatabase testDb;
    ScriptedPrompter prompter;
    SetPromptService(&prompter);
    // What the session of the connection has noted, as the owner reads it.
    const Sql signedIn = "select string_agg(s.YGBH00 || '@' || coalesce(s.BMBH00::text, ''), ',') from yf_signed_in s"
                         " join pg_stat_activity a on a.pid = s.pid and a.backend_start = s.backend_start"
                         " where s.pid = :PID"_sql;
    struct Case
    {
        const char* what;
        int dept;
        QString password; // in the file of --passwords
        int result;
        QString signedIn;
    };
    const Case cases[] = {
        {"for 401", 401, u"YF03"_s, 1003, u"1003@401"_s},
        {"for 402", 402, u"YF03"_s, 1003, u"1003@402"_s},
        {"for no department", 0, u"YF03"_s, 1003, u"1003@"_s},
        {"with a wrong password", 401, u"wrong"_s, -4, {}},
        {"with none", 401, {}, -4, {}},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostDatabase db(testDb.ConnInfo());
        HostContextData context;
        context.operatorNo = 1003;
        context.deptNo = c.dept;
        QFile file(folder.filePath(u"answers.pw"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.password.isEmpty() ? QByteArray("# nobody\n") : ("yf03:" + c.password + "\n").toUtf8());
        file.close();
        EXPECT_EQ(HostSignInFromFile(&LoginDllOperator, db, context, file.fileName()), c.result);
        EXPECT_EQ(testDb.Scalar(signedIn, {{u"PID"_s, PQbackendPID(db.Handle())}}), c.signedIn);
        EXPECT_EQ(PQtransactionStatus(db.Handle()), PQTRANS_IDLE);
    }
    SetPromptService(nullptr);
}

} // namespace
