// The identity check of a second person: the dialog and card roads, department and system rights.

#include "BoundaryTestHost.h"
#include "PasswordForms.h"
#include "UnitYF_UserCheck.h"
#include "uModuleHooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Two staff members whose data make the two ways of checking disagree: 9101 belongs to 401 and
// also has the right on it, while 9102 belongs to 402 but has the right only on 403.
class StaffIdentity : public HostRecordSuite
{
protected:
    void SetUp() override
    {
        HostRecordSuite::SetUp();
        // The administrator case types ADMIN in capitals, so this name has to match without regard
        // to case.
        host.SysParam(u"AdminLoginName"_s, u"admin"_s);
        CurSystemCode = u"91"_s;
        // An empty login type leads to the dialog; the card test sets IC to reach the reader.
        LoginType.clear();
        // Rows left by an earlier run go first, so that the inserts start from a known state. The
        // group YFYS is then tied to system 91, the current system code.
        testDb->Exec(u"delete from XT_YHBMQX where YGBH00 between 9101 and 9109;"
                     "delete from XT_YHZB00 where YGBH00 between 9101 and 9109;"
                     "delete from XT_ZBQX00 where XTDM00='91';"
                     "delete from BM_YGBM00 where YGBH00 between 9101 and 9109;"
                     "delete from XT_YYXT00 where XTDM00='91';"
                     "insert into XT_YYXT00(XTDM00,DLFS00,MMXSF0) values ('91','0','1');"
                     "insert into XT_ZBQX00(XTDM00,ZBDM00,MKDM00) values ('91','YFYS','2E1')"_sql);
        Staff(9101, u"LG01"_s, 401, u"pw1"_s);
        Staff(9102, u"LG02"_s, 402, u"pw2"_s);
        // Only 9101 joins the group, so only 9101 gets the system right through it.
        testDb->Exec(u"insert into XT_YHBMQX(YGBH00,BMBH00) values (9101,401),(9102,403);"
                     "insert into XT_YHZB00(YGBH00,ZBDM00) values (9101,'YFYS')"_sql);
    }
    void TearDown() override
    {
        // The card test installs a reader that refers to its local variables. It must be gone
        // before another test could call it.
        SetStaffCardReader({});
        HostRecordSuite::TearDown();
    }
    // The hash is made from the staff number as well as the password, so the same password gives
    // no interchangeable value between two members by design of this call.
    void Staff(int no, const QString& badge, int dept, const QString& password)
    {
        testDb->Exec(u"insert into BM_YGBM00(YGBH00,ZWXM00,BMBH00,XKH000,YHKL00,CZBZ00) "
                     "values (:NO,:NAME,:DEPT,:BADGE,:HASH,1)"_sql,
            {{u"NO"_s, no}, {u"NAME"_s, QString(u"员工"_s + badge)}, {u"DEPT"_s, dept}, {u"BADGE"_s, badge},
                {u"HASH"_s, StaffPasswordHash(*testDb, no, password)}});
    }
    // Queues the answer to the identity dialog, so it has to be called before the check that asks.
    // The badge goes in as the text and the password as the secret.
    void Type(const QString& badge, const QString& password) { prompter.Push({PromptButton::Ok, badge, -1, password}); }
    bool Verify(const QString& depts)
    {
        // Cleared before each check, so that a result of the previous case cannot pass for one of
        // this case.
        staffNo = -1;
        name.clear();
        return VerifyStaffIdentity(u"身份验证"_s, u"发药人"_s, depts, staffNo, name);
    }
    QString Staff() const { return QString::number(staffNo) + u'/' + name; }

    int staffNo = -1;
    QString name;
};

// Runs act on the identity dialog once it is up; closes it if act leaves it open.
void WhenDialogUp(std::function<void(TfrmYF_UserCheck*)> act)
{
    // The dialog blocks its caller in its own event loop. This must therefore be started before
    // the dialog is opened; the timer then fires inside that loop.
    auto* poll = new QTimer;
    poll->setInterval(5);
    // Both are captured by value because this function returns long before the timer first fires.
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<TfrmYF_UserCheck*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before act runs: if act processes events, the timer would otherwise call it a
        // second time.
        poll->stop();
        // The timer is inside its own signal here, so it may only be deleted later.
        poll->deleteLater();
        act(dialog);
        // Keeps a test from hanging when act did not end the dialog.
        if (dialog->isVisible())
            dialog->done(-1);
    });
    poll->start();
}

TEST_F(StaffIdentity, TheDialogRoadChecksDepartmentThenPassword)
{
    struct Case
    {
        const char* rightsParam;
        const char* badge;
        const char* password;
        const char* depts;
        const char* shown; // "" for accepted
    };
    // With parameter 0 the member's own department must be in the list, with 1 a department he has
    // a right on; in mode 0 the list "0" admits LG02 from 402. The department is checked before
    // the password: LG02 with "bad" for 401 gets the rights message, not the password one. SQL
    // fragments as badge or list are refused like unknown values.
    const Case cases[] = {
        {"0", "lg01", "pw1", "401", ""},
        {"0", "LG01", "bad", "401", "密码不对!"},
        {"0", "LG02", "pw2", "0", ""},
        {"0", "LG02", "pw2", "401, 402", ""},
        {"0", "LG02", "bad", "401", "对不起，您的权限不够!"},
        {"1", "LG01", "pw1", "401", ""},
        {"1", "LG02", "bad", "401,402", "对不起，您的权限不够!"},
        {"1", "LG02", "pw2", "403", ""},
        {"0", "X' or '1'='1", "pw1", "0", "对不起，您的权限不够!"},
        {"0", "LG01", "pw1", "401) or (1=1", "对不起，您的权限不够!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rightsParam) + "/" + c.badge + "/" + c.password + "/" + c.depts);
        BoundaryTestHost local;
        local.SysParam(u"YF_SFYZQXSZFS"_s, QString::fromUtf8(c.rightsParam));
        HostContext = local.Context();
        prompter.Reset();
        Type(QString::fromUtf8(c.badge), QString::fromUtf8(c.password));
        const bool accepted = Verify(QString::fromUtf8(c.depts));
        EXPECT_EQ(accepted, *c.shown == 0);
        // Stops the test here, since front() on an empty log is undefined.
        ASSERT_GE(prompter.Log().size(), 1u);
        const PromptRequest& asked = prompter.Log().front().request;
        EXPECT_EQ(asked.kind, PromptKind::IdentityCheck);
        EXPECT_EQ(asked.caption, u"身份验证"_s);
        EXPECT_EQ(asked.text, u"发药人"_s);
        if (accepted) {
            EXPECT_EQ(prompter.Log().size(), 1u);
            // The first case types lg01 and still has to find LG01, hence the upper-casing before
            // the comparison.
            EXPECT_EQ(
                Staff(), QString::fromUtf8(c.badge).toUpper() == u"LG01"_s ? u"9101/员工LG01"_s : u"9102/员工LG02"_s);
        } else {
            // The first text is that of the identity dialog itself; after it exactly one message
            // may follow.
            EXPECT_EQ(ShownTexts(prompter).mid(1), QStringList {QString::fromUtf8(c.shown)});
            EXPECT_EQ(staffNo, -1);
        }
    }
    // Points back to the fixture's host, because the local one of the last case no longer exists.
    HostContext = host.Context();
    EXPECT_EQ(testDb->Scalar(u"select count(*) from BM_YGBM00 where YGBH00 between 9101 and 9109"_sql), u"2"_s);
}

TEST_F(StaffIdentity, CancelAnswersFalseWithoutABox)
{
    prompter.PushButton(PromptButton::Cancel);
    EXPECT_FALSE(Verify(u"401"_s));
    // The one entry is the dialog; no message follows a cancel.
    EXPECT_EQ(prompter.Log().size(), 1u);
}

TEST_F(StaffIdentity, TheCardRoadTakesTheCardsStaffMember)
{
    LoginType = u"IC"_s;
    int reads = 0;
    bool cardThere = true;
    // Stands in for a card of 9102. It counts its calls and fills in the number even when it
    // reports that no card is there.
    SetStaffCardReader([&](int& no) {
        ++reads;
        no = 9102;
        return cardThere;
    });
    struct Case
    {
        const char* rightsParam;
        const char* depts;
        bool accepted;
    };
    // The same card is judged by 402 in mode 0 and by 403 in mode 1, so 402 alone is accepted in
    // the first and refused in the second.
    const Case cases[] = {
        {"0", "402", true},
        {"0", "0", true},
        {"0", "401,402", true},
        {"0", "401", false},
        {"0", "403", false}, // a right on 403 is not the own department
        {"1", "403", true},
        {"1", "401,403", true},
        {"1", "402", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rightsParam) + "/" + c.depts);
        BoundaryTestHost local;
        local.SysParam(u"YF_SFYZQXSZFS"_s, QString::fromUtf8(c.rightsParam));
        HostContext = local.Context();
        prompter.Reset();
        EXPECT_EQ(Verify(QString::fromUtf8(c.depts)), c.accepted);
        // An accepted card shows nothing at all, not even the identity dialog; a refused one shows
        // just the rights message.
        EXPECT_EQ(ShownTexts(prompter), c.accepted ? QStringList() : QStringList {u"对不起，您的权限不够!"_s});
        if (c.accepted) {
            EXPECT_EQ(Staff(), u"9102/员工LG02"_s);
        }
    }
    HostContext = host.Context();
    // One read for each of the eight cases: a refusal does not lead to a second try.
    EXPECT_EQ(reads, 8);
    cardThere = false;
    prompter.Reset();
    EXPECT_FALSE(Verify(u"0"_s));
    // Without a card the check fails silently.
    EXPECT_TRUE(prompter.Log().empty());
}

TEST_F(StaffIdentity, OneDepartmentThroughTheRightsView)
{
    Type(u"LG02"_s, u"pw2"_s);
    EXPECT_TRUE(VerifyStaffByDeptRight(u"身份验证"_s, u"领药人"_s, u"403"_s, staffNo, name));
    EXPECT_EQ(Staff(), u"9102/员工LG02"_s);
    Type(u"LG02"_s, u"pw2"_s);
    // 402 is the member's own department, but only a right counts on this road, and that is on
    // 403.
    EXPECT_FALSE(VerifyStaffByDeptRight(u"身份验证"_s, u"领药人"_s, u"402"_s, staffNo, name));
    Type(u"LG02"_s, u"bad"_s);
    EXPECT_FALSE(VerifyStaffByDeptRight(u"身份验证"_s, u"领药人"_s, u"403"_s, staffNo, name));
    // The log runs over all three calls: one text for the accepted one and two for each refusal,
    // the role and then the reason.
    EXPECT_EQ(ShownTexts(prompter),
        (QStringList {u"领药人"_s, u"领药人"_s, u"对不起，您的权限不够!"_s, u"领药人"_s, u"密码不对!"_s}));
}

TEST_F(StaffIdentity, SystemRightNeedsAGroupOfTheSystemAndThePassword)
{
    struct Case
    {
        const char* badge;
        const char* password;
        bool accepted;
        const char* shown;
    };
    // LG01 has the right through the group, so a bad password is what stops the second case. LG02
    // signs in correctly but belongs to no group of the system and fails on the right.
    const Case cases[] = {
        {"LG01", "pw1", true, ""},
        {"LG01", "bad", false, "密码不对!"},
        {"LG02", "pw2", false, "对不起，您的权限不够!"},
        {"ADMIN", "pw", false, "密码不对!"}, // the administrator passes the right, not the sign-in
        {"x') or ('1'='1", "pw1", false, "对不起，您的权限不够!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badge);
        prompter.Reset();
        Type(QString::fromUtf8(c.badge), QString::fromUtf8(c.password));
        EXPECT_EQ(VerifySystemRight(u"身份验证"_s, u"审核人"_s, {}), c.accepted);
        EXPECT_EQ(ShownTexts(prompter).mid(1), *c.shown ? QStringList {QString::fromUtf8(c.shown)} : QStringList());
    }
}

TEST_F(StaffIdentity, TheDialogTakesBadgeAndPasswordWithEnter)
{
    QString seenCaption, seenRole;
    WhenDialogUp([&](TfrmYF_UserCheck* dialog) {
        seenCaption = dialog->windowTitle();
        seenRole = dialog->LbUser->text();
        dialog->EdtUser->setText(u"lg01"_s);
        const auto enter = [](QWidget* w) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
            QApplication::sendEvent(w, &press);
        };
        dialog->EdtUser->setFocus();
        enter(dialog->EdtUser);
        dialog->EdtPasswd->setText(u"pw1"_s);
        // No button is clicked, so this Enter has to confirm the dialog; otherwise the helper
        // would end it with -1.
        enter(dialog->EdtPasswd);
    });
    PromptRequest request;
    request.kind = PromptKind::IdentityCheck;
    request.caption = u"身份验证"_s;
    request.text = u"复核人"_s;
    const PromptReply reply = TfrmYF_UserCheck::Execute(request);
    EXPECT_EQ(seenCaption, u"身份验证"_s);
    EXPECT_EQ(seenRole, u"复核人"_s);
    EXPECT_EQ(reply.button, PromptButton::Ok);
    // The badge comes back as typed; the dialog does not turn it into capitals.
    EXPECT_EQ(reply.text, u"lg01"_s);
    EXPECT_EQ(reply.secret, u"pw1"_s);

    // The helper's timer serves one dialog only, so each further Execute needs its own call.
    WhenDialogUp([](TfrmYF_UserCheck* dialog) { dialog->BtnCancel->click(); });
    EXPECT_EQ(TfrmYF_UserCheck::Execute(request).button, PromptButton::Cancel);
    // Closed any other way it is not confirmed either.
    WhenDialogUp([](TfrmYF_UserCheck* dialog) { dialog->close(); });
    EXPECT_EQ(TfrmYF_UserCheck::Execute(request).button, PromptButton::Cancel);
}

} // namespace
