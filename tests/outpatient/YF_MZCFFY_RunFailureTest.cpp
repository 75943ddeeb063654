// Dispensing runs made to fail half-way, by a database error, a refused check or an exception: what the
// failing step had begun is rolled back, so the module's connection is left outside any transaction and
// another workstation can take every row the run touched at once.

#include "ServiceFeeFixture.h"
#include "UnitYF_MZCFFY.h"
#include "UnitYF_MZDMCFFY.h"
#include "YF_MZCFFY_RunSuite.h"
#include "uCAManager.h"
#include "uFormHosting.h"
#include "uICKManager.h"

#include "InputEditBDE.h"
#include "UserMaskEdit.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Each case plants two prescriptions, breaks one step of the run, and then looks at the database
// from outside the module. RunOutpatient and RunNarcotic open a window and start its dispensing
// through Escaping, which keeps the text of an error the run lets out; HeldTables then probes for
// row locks. CloseWindows has to come between two runs, because each run overwrites its window
// pointer without deleting the old window.
class RunHalfWayFailureTest : public DispensingRunSuite
{
protected:
    void SetUp() override
    {
        DispensingRunSuite::SetUp();
        // The patient's demo prescriptions stay out of these runs.
        testDb->Exec(u"delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 where BRID00 = 50001);"
                     "delete from YF_MZCF00 where BRID00 = 50001;"
                     "delete from YF_CFDL00 where BRID00 = 50001"_sql);
        Scenario(u"HisQrnYkt"_s, QJsonObject {{u"balances"_s, QJsonObject {{u"50001"_s, 20.0}}}});
        HealthCardOrderNo.clear();
    }
    void TearDown() override
    {
        // The windows go first, while the base suite's database and host are still in place.
        CloseWindows();
        DispensingRunSuite::TearDown();
    }

    void CloseWindows()
    {
        // A QPointer turns null when its object is destroyed, so calling this at the end of a case
        // and again in TearDown deletes nothing twice.
        delete outpatient.data();
        delete narcotic.data();
        FreeCAManager();
    }
    // The outpatient window with the patient's prescriptions listed, the given ones ticked, a preparer chosen.
    void RunOutpatient(const QStringList& ticked)
    {
        outpatient = OpenPatientWindow<TfrmYF_MZCFFY>();
        Query* q = outpatient->QueryMZCF;
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            // Every listed row gets an explicit Y or N, so a tick the window set by itself cannot
            // bring another prescription into the run.
            q->FieldByName(u"NX"_s).SetAsString(
                ticked.contains(q->FieldByName(u"CFLSH0"_s).AsString()) ? u"Y"_s : u"N"_s);
            q->Post();
        }
        q->First();
        // Prompts raised while opening and listing are dropped here, so what is checked later
        // comes from the dispensing alone.
        prompter.Reset();
        Escaping([this] { outpatient->DispensePrescriptions(false); });
    }
    // The narcotic window listing the patient's narcotic prescriptions by his registration, all ticked.
    void RunNarcotic(bool signing)
    {
        UseHost();
        narcotic = CreateForm<TfrmYF_MZDMCFFY>();
        narcotic->show();
        narcotic->PatientId = u"50001"_s;
        narcotic->CardWasRead = false;
        narcotic->ReadMode = 0;
        narcotic->UEdtGHH->setText(u"MZ0000060001"_s);
        narcotic->ListPatient();
        narcotic->IEdt_pfr->setText(u"李配药"_s);
        narcotic->IEdt_pfr->ResultValues = {u"李配药"_s, u"1002"_s};
        if (signing)
            narcotic->btnScan->show(); // the preparer 1002 has no certificate binding
        prompter.Reset();
        Escaping([this] { narcotic->TBtnAddClick(); });
    }
    // The handler as called without the handler guard, so that nothing but the run itself undoes its work;
    // an error it lets out counts as shown.
    void Escaping(const std::function<void()>& handler)
    {
        // Cleared first, so that an error from the previous case cannot satisfy this one's check.
        // A SilentAbort leaves it empty, since that exception carries nothing to show.
        escaped.clear();
        try {
            handler();
        } catch (const SilentAbort&) {
        } catch (const DbError& e) {
            escaped = e.Message();
        } catch (const std::exception& e) {
            escaped = QString::fromUtf8(e.what());
        }
    }
    void AddNarcotic(const Rx& rx)
    {
        // The prescription is planted as an ordinary one and then given the narcotic mark and
        // today's date, so it has to be in the table before the update runs.
        AddRx(rx);
        testDb->Exec(u"update YF_MZCF00 set CFXZ00 = '1', JZRQ00 = to_char(sysdate(), 'yyyymmdd') "
                     "where CFLSH0 = :CFLSH0"_sql,
            {{u"CFLSH0"_s, rx.no}});
    }
    // An unpaid pharmacy service fee of 3 on the registration, and the patient's cash account.
    static void ServiceFee(double balance)
    {
        // The fee of 3 makes the balance decide the outcome: 0 cannot cover it, 10 can, and then a
        // case fails for some other reason.
        PlantServiceFee(*testDb, 925901);
        testDb->Exec(
            u"update SF_BRZHXX set XJYE00 = :V where BRID00 = 50001 and JFLBID = '1'"_sql, {{u"V"_s, balance}});
    }
    // A statement of the run that fails in the database from then on.
    static void FailingTrigger(const Sql& table, const Sql& when)
    {
        testDb->Exec(u"create or replace function t25_fails() returns trigger language plpgsql as $$ "
                     "begin raise exception 't25_fails:写入失败!*'; end $$"_sql);
        // The trigger has the same name on whatever table it is put, and the end of each case
        // drops it from YF_MZCF00 and YF_KSJYMX only. A case that uses another table must add that
        // table to the cleanup, or its trigger stays and breaks later writes.
        testDb->Exec(u"create trigger t25_fails before insert or update on "_sql + table + u" for each row when ("_sql
            + when + u") execute function t25_fails()"_sql);
    }
    // The tables whose rows of this patient and pharmacy another workstation cannot lock at once.
    static QStringList HeldTables()
    {
        // With nowait a row locked elsewhere raises an error at once instead of waiting. The
        // probes go through testDb and not the module's connection, because a session is not
        // blocked by its own locks.
        const std::pair<const char*, Sql> rows[] = {
            {"YF_MZCF00", u"select 1 from YF_MZCF00 where BRID00 = 50001 for update nowait"_sql},
            {"YF_YPKCXX", u"select 1 from YF_YPKCXX where YFBMBH = 401 for update nowait"_sql},
            {"YJ_YW0000", u"select 1 from YJ_YW0000 where BRID00 = 50001 for update nowait"_sql},
            {"SF_BRZHXX", u"select 1 from SF_BRZHXX where BRID00 = 50001 for update nowait"_sql},
            {"BM_BRXXB0", u"select 1 from BM_BRXXB0 where BRID00 = 50001 for update nowait"_sql},
        };
        QStringList held;
        for (const auto& [table, sql] : rows) {
            try {
                testDb->Exec(sql);
            } catch (const std::exception&) {
                // Any exception counts as a held table, so a mistake in a probe's own SQL also
                // shows up as that table's name.
                held << QString::fromLatin1(table);
            }
        }
        return held;
    }

    QPointer<TfrmYF_MZCFFY> outpatient;
    QPointer<TfrmYF_MZDMCFFY> narcotic;
    QString escaped;
};

TEST_F(RunHalfWayFailureTest, ARunFailingHalfWayLeavesNoTransactionOpenAndNoRowHeld)
{
    // The lambdas below capture these by reference and run only after the loop has assigned them,
    // so each case sees its own two numbers although both are empty while the list is built.
    QString a, b; // the case's two prescriptions, listed in this order
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> run;
        QString dispensed; // of a and b, "-" for none
        // This text is fixed when the list is built, before b has a number, so %2 holds its place
        // until the check fills it in.
        QString shown; // a part of what the failure showed
        bool feeCharged = false;
    };
    // Prescription a uses drug 1001 and b drug 1002. Emptying the stock of 1002 in the first case
    // therefore lets a go through and fails only b, hence the expected "a".
    const QList<Case> cases {
        {"outpatient, database error in the dispensing procedure", [&] { SetStock(1002, 0); },
            [&] {
                RunOutpatient({a, b});
            },
            u"a"_s, u"库存不足"_s},
        {"outpatient, database error writing the batch before the dispensing",
            [&] { FailingTrigger(u"YF_MZCF00"_sql, u"new.CFLSH0 like 'T25V%B' and new.KFPC00 is not null"_sql); },
            [&] {
                RunOutpatient({a, b});
            },
            u"a"_s, u"已发药1张处方,处方%2发药失败:写入失败!"_s},
        {"outpatient, service fee refused", [&] { ServiceFee(0); },
            [&] {
                RunOutpatient({a, b});
            },
            u"-"_s, u"药事服务费失败，病人账户余额不足,无法扣费!"_s},
        {"outpatient, the account held past the lock wait while the fee is charged",
            [&] {
                // A balance of 10 covers the fee, so only the lock can make this case fail.
                ServiceFee(10);
                // The short limit makes the run give up after 300 ms. The false argument sets it
                // for the whole session and not just one transaction, so the end of the case has
                // to put 15s back.
                connection->Execute(u"select set_config('lock_timeout', '300ms', false)"_sql);
            },
            [&] {
                // A second connection holds the account for as long as this lambda runs. Locals
                // are destroyed in reverse order: the query, then the transaction, then its
                // connection. The lock is therefore gone before HeldTables probes SF_BRZHXX, and
                // anything found there belongs to the run.
                const std::unique_ptr<Database> other = testDb->Connect();
                Transaction holding(other.get());
                Query hold(u"call yf_lock_patient_account(50001, null)"_sql, other.get());
                hold.Open();
                RunOutpatient({a, b});
            },
            u"-"_s, u"记录正被另一个工作站使用，请稍后再试"_s},
        {"outpatient, exception writing the interface file after the dispensing",
            [&] {
                SysParam(u"YK_QYNBFJK"_s, u"Y"_s);
                OutpatientRxDir = folder.filePath(u"jk"_s);
                QDir().mkpath(OutpatientRxDir);
                testDb->Exec(u"update BM_YD0000 set JKBH00 = 'JK' || YPNM00 where YPNM00 in (1001, 1002)"_sql);
                // Only b loses its birth date. The file is written after the dispensing, so both
                // prescriptions are expected to stay dispensed although the run ends in an error.
                testDb->Exec(u"update YF_MZCF00 set CSRQ00 = null where CFLSH0 = :B"_sql, {{u"B"_s, b}});
            },
            [&] {
                RunOutpatient({a, b});
            },
            u"ab"_s, u"病人没有出生日期"_s},
        {"narcotic, signer not logged in after the money",
            [&] {
                // The account can pay, so the run gets past the fee and stops at the signing. The
                // fee must then be uncharged again, which is why feeCharged stays false here.
                ServiceFee(10);
                testDb->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) "
                             "values ('CA认证接口配置', 'CA_QYPYYMS', '1', '1')"_sql);
            },
            [&] { RunNarcotic(true); }, u"-"_s, u"扫码登录"_s},
        {"narcotic, database error writing the second one's deposit",
            [&] {
                ServiceFee(10);
                SysParam(u"YS_ZSDSYSFJY"_s, u"Y"_s);
                // Only b gets a deposit quantity, so the trigger on YF_KSJYMX, which fails on
                // every row, stops b alone. Prescription a is already complete by then, and the
                // fee is expected to stay charged.
                testDb->Exec(u"update YF_MZCFMX set JYSL00 = 1, JYKS00 = 101 where CFLSH0 = :B"_sql, {{u"B"_s, b}});
                FailingTrigger(u"YF_KSJYMX"_sql, u"true"_sql);
            },
            [&] { RunNarcotic(false); }, u"a"_s, u"插入寄存表时出错."_s, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // The case number keeps the keys unique, as prescriptions of earlier cases stay in the
        // table: the first case has T25V1A and T25V1B.
        a = u"T25V%1A"_s.arg(n);
        b = u"T25V%1B"_s.arg(n);
        // The start of the case's name decides how its prescriptions are planted, so a new
        // narcotic case must have a name beginning with "narcotic".
        const bool narcoticRun = QString::fromLatin1(c.name).startsWith(u"narcotic"_s);
        for (const QString& no : {a, b}) {
            const Rx rx {.no = no, .lines = {Line {.drug = no == b ? 1002 : 1001, .quantity = 1, .factor = 20}}};
            if (narcoticRun)
                AddNarcotic(rx);
            else
                AddRx(rx);
        }
        // Stock is reset before arrange runs; the other way round it would undo the case that sets
        // drug 1002 to 0.
        SetStock(1001, 4800);
        SetStock(1002, 4800);
        c.arrange();

        c.run();

        // An error may reach the user as a prompt or leave the handler as an exception; both are
        // joined into one text, and either satisfies the check.
        QStringList shown = Shown();
        if (!escaped.isEmpty())
            shown << escaped;
        const QString expected = QString(c.shown).replace(u"%2"_s, b);
        EXPECT_TRUE(shown.join(u'|').contains(expected)) << shown.join(u'|').toStdString();
        QString dispensed;
        for (const QString& no : {a, b}) {
            // State '2' counts as dispensed. A prescription in any other state must also have no
            // batch in KFPC00, which shows that a batch written before the failure was rolled
            // back.
            if (RxValue(no, u"CFZT00"_sql) == u"2"_s)
                dispensed += no == a ? u"a"_s : u"b"_s;
            else
                EXPECT_EQ(RxValue(no, u"nvl(to_char(KFPC00), '-')"_sql), u"-"_s) << no.toStdString();
        }
        EXPECT_EQ(dispensed.isEmpty() ? u"-"_s : dispensed, c.dispensed);
        // Only cases that planted the service fee have this row; for the others the count is 0 and
        // the check is skipped.
        if (!testDb->Scalar(u"select count(*) from YJ_YW0000 where YJDJH0 = 925901"_sql).startsWith(u'0')) {
            // A receipt number that is null or 0 reads as N, not charged.
            EXPECT_EQ(testDb->Scalar(u"select case when nvl(SFDJH0, 0) = 0 then 'N' else 'Y' end from YJ_YW0000 "
                                     "where YJDJH0 = 925901"_sql),
                c.feeCharged ? u"Y"_s : u"N"_s);
        }
        // Both checks come before the windows are closed, so they show what the run itself left
        // behind and not what closing a window may have released.
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(HeldTables(), QStringList());
        if (connection->InTransaction()) {
            Transaction leftOpen; // so that the next case is not held up by this one's failure
            leftOpen.Rollback();
        }

        CloseWindows();
        connection->Execute(u"select set_config('lock_timeout', '15s', false)"_sql);
        // The parameters a case set are dropped, and UseHost follows so that the module works with
        // the emptied set.
        host.sysParams.clear();
        UseHost();
        // Undoes what the cases planted, whether or not this one did, so every statement must also
        // work when it finds nothing. Prescriptions left in state '1' are moved to '3' to keep
        // them apart from the two that the next case plants for the same patient.
        testDb->Exec(u"drop trigger if exists t25_fails on YF_MZCF00; drop trigger if exists t25_fails on YF_KSJYMX;"
                     "delete from YJ_YWJJ00 where YJDJH0 = 925901; delete from YJ_YW0000 where YJDJH0 = 925901;"
                     "delete from BM_TYZD00 where ZDMC00 = 'CA认证接口配置';"
                     "update BM_YD0000 set JKBH00 = null where YPNM00 in (1001, 1002);"
                     "update YF_MZCF00 set CFZT00 = '3' where BRID00 = 50001 and CFZT00 = '1'"_sql);
    }
}

} // namespace
