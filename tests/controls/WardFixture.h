/*
 * Gives ward dispensing tests one known starting state and a way to drive modal dialogs. SetUp
 * resets and fills the module globals, signs in, registers the two window classes and rewrites the
 * ward rows; a test then runs a ward action and reads the outcome through WardState, Marks and
 * OpenWindows. WhenDialogUp has to be called before the action that opens the dialog, because a
 * modal dialog blocks its caller and the timer fires from the dialog's own event loop.
 */
#pragma once
// A pharmacy (9402) with two wards waiting: 9301 with oral requests, 9302 with injections; the module
// globals and the host record of a loaded module; dispensing windows that record what was done to them.

#include "Database.h"
#include "DbSuite.h"
#include "HostContextData.h"
#include "ModuleGlobalsSnapshot.h"
#include "SessionSignIn.h"
#include "uBaseDLLForm.h"
#include "uFormHosting.h"
#include "uModuleGlobals.h"

#include <QApplication>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

// The properties and the invokable can be reached by name through the meta-object, so code that
// opens the window needs no knowledge of this type. Renaming one breaks such callers without a
// compile error.
class TfrmYF_BQKFFY : public TBaseDLLForm
{
    Q_OBJECT
    Q_PROPERTY(int WardNo MEMBER WardNo)
    Q_PROPERTY(QString WardName MEMBER WardName)
    Q_PROPERTY(QString OrderKind MEMBER OrderKind)
public:
    explicit TfrmYF_BQKFFY(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    {
        setWindowTitle(QStringLiteral("病区口服发药"));
        resize(1600, 1000); // larger than the test screen
        // The query is built with a null database and not opened here. As a child of the window it
        // is deleted with it.
        QueryFKYMX = new Query(u"select count(*) N from YF_YZYPSQ where FYBZ00='1'"_sql, nullptr, this);
        QueryFKYMX->setObjectName(QStringLiteral("QueryFKYMX"));
    }
    Q_INVOKABLE void RefreshPatientList() { ++refreshed; }
    int WardNo = 0;
    QString WardName, OrderKind;
    Query* QueryFKYMX;
    int refreshed = 0;
};

class TfrmYF_BQZJFY : public TBaseDLLForm
{
    Q_OBJECT
    Q_PROPERTY(int WardNo MEMBER WardNo)
    Q_PROPERTY(QString WardName MEMBER WardName)
    Q_PROPERTY(QString OrderKind MEMBER OrderKind)
    Q_PROPERTY(QString InjectionFlag MEMBER InjectionFlag)
public:
    explicit TfrmYF_BQZJFY(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    {
        setWindowTitle(QStringLiteral("病区针剂发药"));
        QueryZJYMX = new Query(u"select count(*) N from YF_YZYPSQ where FYBZ00='1'"_sql, nullptr, this);
        QueryZJYMX->setObjectName(QStringLiteral("QueryZJYMX"));
    }
    Q_INVOKABLE void RefreshDrugSummary() { ++refreshed; }
    int WardNo = 0;
    QString WardName, OrderKind, InjectionFlag;
    Query* QueryZJYMX;
    int refreshed = 0;
};

class WardSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        ResetLoadedModuleGlobals();
        // Assigned after the reset, so the reset cannot overwrite these values.
        HostContext = host.Context();
        PharmacyDeptNo = 9402;
        CurDeptNo = 9402;
        SignInFor(*testDb, *connection, 1011, 9402);
        RegisterForm<TfrmYF_BQKFFY>();
        RegisterForm<TfrmYF_BQZJFY>();
        // The deletes come first and cover whole key ranges, so rows left by an earlier test
        // cannot collide with the inserts. Each request line varies something: 990002 has QLZT00
        // '1' and a far later SHRQ00, 990003 is ward 9302's with HZBZ00 0, 990004 has THBZ00 '4',
        // and 990005 asks pharmacy 9403 for the same ward 9301.
        testDb->Exec(
            u"delete from YF_YZYPSQ where YPQLPC between 990001 and 990099;"
            "delete from BM_BQFYZT where YFBMBH in (9402,9403);"
            "delete from ZY_BRXXB0 where ZYID00 between 99001 and 99009;"
            "delete from BQ_YPYZMX where YZMXID between 99001 and 99009;"
            "delete from BM_BMBM00 where BMBH00 between 9301 and 9309;"
            "insert into BM_BMBM00(BMBH00,BMMC00,BMXZ00) values (9301,'内科九病区','9'),(9302,'外科九病区','9'),"
            "(9303,'儿科九病区','9'),(9304,'骨科九病区','9');"
            "insert into BM_BQFYZT(YFBMBH,BQBMBH,BQBMMC,FYZT00) values (9402,9301,'内科九病区','1'),"
            "(9402,9302,'外科九病区','1'),(9403,9301,'内科九病区','1');"
            "insert into YF_YZYPSQ(YPQLPC,BQBMBH,YFBMBH,QLZT00,HZBZ00,THBZ00,CXBZ00,FYBZ00,SHRQ00) values "
            "(990001,9301,9402,'0',1,'0','Z','0','20240301'),"
            "(990002,9301,9402,'1',1,'0','Z','0','20991231'),"
            "(990003,9302,9402,'0',0,'0','Z','0','20240301'),"
            "(990004,9301,9402,'0',1,'4','Z','0','20240301'),"
            "(990005,9301,9403,'0',1,'0','Z','0','20240301')"_sql);
    }
    void TearDown() override
    {
        // topLevelWidgets returns a list by value, so deleting while looping does not disturb it.
        // The windows go before the base teardown because they own Query children.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TBaseDLLForm*>(w) && w->isVisible())
                delete w;
        // The names must match the classes registered in SetUp.
        UnregisterFormClass(u"TfrmYF_BQKFFY"_s);
        UnregisterFormClass(u"TfrmYF_BQZJFY"_s);
        DbSuite::TearDown();
    }
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }
    QString Scalar(const Sql& sql) const { return testDb->Scalar(sql); }
    QString WardState(int ward) const
    {
        return testDb->Scalar(u"select FYZT00 from BM_BQFYZT where YFBMBH=9402 and BQBMBH=:W"_sql, {{u"W"_s, ward}});
    }
    // YPQLPC:FYBZ00 of the test lines, in order.
    QString Marks() const
    {
        // Not filtered by pharmacy, so a write that wrongly reaches 9403's line shows up too.
        // Untouched rows give "1:0,2:0,3:0,4:0,5:0".
        return testDb->Scalar(u"select string_agg((YPQLPC-990000)::text||':'||FYBZ00, ',' order by YPQLPC) "
                              "from YF_YZYPSQ where YPQLPC between 990001 and 990099"_sql);
    }
    template <class T> QList<T*> OpenWindows() const
    {
        QList<T*> found;
        // A window that was closed but not deleted is not counted.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<T*>(w); f && f->isVisible())
                found << f;
        return found;
    }

    // Declared first, so it is built before SetUp changes the globals and destroyed last, after
    // TearDown.
    ModuleGlobalsSnapshot savedGlobals;
    HostContextData host;
    QObject polls; // the dialog watches of one test end with it
};

// Runs act on the modal dialog of type D once it is up; closes it if act leaves it open.
template <class D> void WhenDialogUp(QObject* owner, std::function<void(D*)> act)
{
    auto* poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before act runs: act may spin a nested event loop, where another tick would run
        // it a second time. deleteLater is needed because the timer is still emitting its signal.
        poll->stop();
        poll->deleteLater();
        act(dialog);
        // -1 is neither Accepted nor Rejected, and ending the dialog lets the blocked caller
        // return.
        if (dialog->isVisible())
            dialog->done(-1);
    });
    poll->start();
}
