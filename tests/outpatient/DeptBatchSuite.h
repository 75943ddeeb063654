/*
 * Sets up department collection against the test database and records what the windows do, so a
 * test can check both the result and the moment it was committed. The builders add prescriptions
 * and collectors through testDb, and the hooks set in SetUp fill slips and statements while the
 * code under test runs. Waiting ties these together: it is read each time a slip is requested or
 * WatchingPrompter is asked a question, which shows whether the collection was already committed
 * by then. The hooks hold a pointer to the suite, so TearDown removes them before anything else.
 */
#pragma once
// A workstation of pharmacy 401 for the department collection windows: no department-collection
// prescriptions but the test's own (committed builders), ample stock, a collector of each department with
// a password, the collection slip's template requests recorded, and the values bound to each statement.

#include "GatewaySuite.h"
#include "PasswordForms.h"
#include "StockFixture.h"
#include "uFormHosting.h"
#include "uPrescriptionTextSlips.h"

#include <QCoreApplication>
#include <QDate>

using namespace Qt::StringLiterals;

class DeptBatchSuite : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        // Lines are deleted before their headers, because the subquery finds them through the
        // header's SFKSLY. The two collectors are removed so that the plain inserts in Collector
        // do not meet rows left from before.
        testDb->Exec(u"delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 where SFKSLY = 'Y');"
                     "delete from YF_MZCF00 where SFKSLY = 'Y';"
                     "delete from YF_ZYCFMX where CFLSH0 in (select CFLSH0 from YF_ZYCF00 where SFKSLY = 'Y');"
                     "delete from YF_ZYCF00 where SFKSLY = 'Y';"
                     "delete from YF_KSCFLY_TEMP; delete from YF_KSJYMX; delete from YF_KSJY00;"
                     "delete from XT_YHBMQX where YGBH00 in (9541, 9542);"
                     "delete from BM_YGBM00 where YGBH00 in (9541, 9542)"_sql);
        for (int pharmacy : {401, 402})
            SetPharmacyStockOfEveryDrug(*testDb, pharmacy, 100000);
        // The passwords follow from the badges: LY41 signs in with ly41 and LY42 with ly42, which
        // CollectorSignsIn relies on.
        Collector(9541, u"LY41"_s, 101);
        Collector(9542, u"LY42"_s, 102);
        CurProcessIdNo = 4242;
        StoreDocFlags[13] = u"25"_s;
        SetMasterDetailTemplateReport([this](const Sql&, const Sql&, const QVariantMap& params, const QString& mode,
                                          const QString& systemId, int templateId) {
            // Waiting runs at the moment the slip is requested. An entry ending in "|" with
            // nothing after it means no prescription was waiting any more, so the collection had
            // been committed before the slip.
            slips << params.value(u"LYDH00"_s).toString() + u'|' + params.value(u"KDKS00"_s).toString() + u'|' + mode
                    + u'|' + systemId + u'|' + QString::number(templateId) + u'|' + Waiting();
        });
        connection->SetBoundStatementObserver([this](const QString& sql, const Database::BoundValues& values) {
            QStringList texts;
            // An unset value is written as NULL, which keeps it apart from an empty text. Values
            // 401, unset and empty give "401;NULL;".
            for (const auto& value : values)
                texts << (value ? QString::fromUtf8(*value) : u"NULL"_s);
            statements << sql + u" <= "_s + texts.join(u';');
        });
    }
    void TearDown() override
    {
        // Both callbacks capture this suite, so they are cleared first and cannot run during the
        // rest of the teardown or after the suite is gone.
        connection->SetBoundStatementObserver({});
        SetMasterDetailTemplateReport({});
        for (TBaseDLLForm* form : ModuleForms())
            form->deleteLater();
        // deleteLater only posts an event, and no event loop is running here to deliver it.
        // Sending the deferred deletes now destroys the forms while the base suite's set-up still
        // stands.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GatewaySuite::TearDown();
    }

    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        // HostContext is assigned again after the change, so that code reading it afterwards gets
        // the context with the new value. UserParam does the same.
        HostContext = host.Context();
    }
    void UserParam(const QString& name, const QString& value)
    {
        host.SetUserParam(name, value);
        HostContext = host.Context();
    }
    void Collector(int no, const QString& badge, int dept)
    {
        // Nothing is deleted first, and SetUp clears only 9541 and 9542, so a test that adds
        // another collector must choose a number not yet in use.
        testDb->Exec(u"insert into BM_YGBM00 (YGBH00, ZWXM00, BMBH00, XKH000, YHKL00, CZBZ00)"
                     " values (:NO, :NAME, :DEPT, :BADGE, :HASH, 1)"_sql,
            {{u"NO"_s, no}, {u"NAME"_s, QString(u"领药"_s + badge)}, {u"DEPT"_s, dept}, {u"BADGE"_s, badge},
                {u"HASH"_s, StaffPasswordHash(*testDb, no, badge.toLower())}});
        testDb->Exec(
            u"insert into XT_YHBMQX (YGBH00, BMBH00) values (:NO, :DEPT)"_sql, {{u"NO"_s, no}, {u"DEPT"_s, dept}});
    }
    // The collector signs in with his badge; his password is the badge in lower case.
    void CollectorSignsIn(const QString& badge) { prompter.Push({PromptButton::Ok, badge, -1, badge.toLower()}); }

    // Counts back from this machine's date, so Day(1) on the first of a month gives the last day
    // of the month before.
    static QString Day(int daysAgo = 0) { return QDate::currentDate().addDays(-daysAgo).toString(u"yyyyMMdd"_s); }

    // A charged department-collection outpatient prescription of pharmacy 401 with one line.
    struct Rx
    {
        // Also the source of the registration number and patient name: 123 gives GH123 and 病人123,
        // so distinct numbers keep patients distinguishable.
        QString no;
        int registeredAt = 101; // GHKS00
        int collectedBy = 0; // LYKS00, 0 for none
        QString kind = u"0"_s; // CFXZ00
        int drug = 1001;
        double quantity = 1;
        int daysAgo = 0; // SRRQ00
        // Waiting counts only state '1', so a prescription built with another state does not
        // appear there.
        QString state = u"1"_s;
        int doctor = 2001;
    };
    void Outpatient(const Rx& rx)
    {
        const QVariantMap p {{u"NO"_s, rx.no}, {u"GHKS"_s, rx.registeredAt}, {u"LYKS"_s, rx.collectedBy},
            {u"XZ"_s, rx.kind}, {u"YP"_s, rx.drug}, {u"SL"_s, rx.quantity}, {u"SR"_s, Day(rx.daysAgo)},
            {u"JZ"_s, Day(rx.daysAgo)}, {u"ZT"_s, rx.state}, {u"YS"_s, rx.doctor}, {u"GHH"_s, QString(u"GH"_s + rx.no)},
            {u"XM"_s, QString(u"病人"_s + rx.no)}, {u"YSXM"_s, QString(u"医生"_s + QString::number(rx.doctor))}};
        // A collecting department of 0 is stored as NULL, meaning none was named. SFKSLY is 'Y',
        // which makes the row count for Waiting and be removed by the next SetUp.
        testDb->Exec(
            u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHH000, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, GHKS00,"
            " YPDLBH, CFXZ00, CFSRBZ, CFZT00, CFZJE0, SRRQ00, SRSJ00, JZRQ00, FYRQ00, CZY000, SFKSLY, LYKS00)"
            " values (:NO, 401, :GHH, :XM, '1', '19800101', :YS, :YSXM, :GHKS, '0', :XZ,"
            " '2', :ZT, 10, :SR, '09:00:00', :JZ, '20991231', 2001, 'Y', nullif(cast(:LYKS as numeric), 0))"_sql,
            p);
        // Name and specification are copied from BM_YD0000. A drug number missing there selects no
        // row, which leaves the header without a line and raises no error.
        testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZHL000,"
                     " CSL000, JLDW00, SFZBY0, CXBZ00) select nextval('SQ_YS_CFMX00_CFID00'), :NO, YPNM00, YPMC00,"
                     " YPGG00, 2.50, :SL, '盒', 10, 1, '粒', 'N', 'Z' from BM_YD0000 where YPNM00 = :YP"_sql,
            p);
    }
    // A charged inpatient department-collection prescription of pharmacy 401 collected by the department.
    void Inpatient(const QString& no, int collectedBy, const QString& kind = u"0"_s)
    {
        // collectedBy is stored as given, without the 0-for-none rule of Outpatient, so pass a
        // real department.
        const QVariantMap p {{u"NO"_s, no}, {u"LYKS"_s, collectedBy}, {u"XZ"_s, kind},
            {u"ZYH"_s, QString(u"ZY"_s + no)}, {u"XM"_s, QString(u"住院"_s + no)}};
        testDb->Exec(u"insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, ZYH000, BRXM00, DQKS00, YPDLBH, CFXZ00, SFKSLY,"
                     " LYKS00, CFZT00, CFZJE0, SRRQ00, JZRQ00, FYRQ00, CZY000) values (:NO, 401, 70001, :ZYH,"
                     " :XM, 201, '0', :XZ, 'Y', :LYKS, '1', 5, to_char(sysdate(), 'yyyymmdd'),"
                     " to_char(sysdate(), 'yyyymmdd'), '20991231', 1011)"_sql,
            p);
        testDb->Exec(u"insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZHL000,"
                     " SFZBY0, CXBZ00) values (nextval('SQ_YF_ZYCFMX_CFID00'), :NO, 1001, '阿莫西林胶囊', '0.25g*24粒',"
                     " 0.5, 2, '粒', 1, 'N', 'Z')"_sql,
            p);
    }

    // "state/collection number/collector" of a prescription as another workstation sees it.
    QString Outcome(const QString& no, const QString& table = u"YF_MZCF00"_s) const
    {
        // An untouched prescription gives "1/-/-". The outpatient half is searched whatever the
        // table argument says, and the inpatient half joins in only for YF_ZYCF00, so do not use
        // one number in both tables.
        return testDb->Scalar(u"select CFZT00 || '/' || coalesce(LYDH00, '-') || '/' || coalesce(LYR000::text, '-')"
                              " from YF_MZCF00 where CFLSH0 = :NO union all"
                              " select CFZT00 || '/' || coalesce(LYDH00, '-') || '/' || coalesce(LYR000::text, '-')"
                              " from YF_ZYCF00 where CFLSH0 = :NO and :T = 'YF_ZYCF00'"_sql,
            {{u"NO"_s, no}, {u"T"_s, table}});
    }
    // The committed prescriptions still waiting for department collection.
    QString Waiting() const
    {
        // Returns an empty text, not NULL, when nothing waits, so it can be appended to the
        // recorded entries as it is.
        return testDb->Scalar(u"select coalesce(string_agg(CFLSH0, ',' order by CFLSH0), '') from"
                              " (select CFLSH0 from YF_MZCF00 where SFKSLY = 'Y' and CFZT00 = '1' union all"
                              " select CFLSH0 from YF_ZYCF00 where SFKSLY = 'Y' and CFZT00 = '1') w"_sql);
    }
    // The values bound to the statements that call the procedure.
    QStringList CallsOf(const QString& procedure) const
    {
        QStringList calls;
        for (const QString& s : statements) {
            const QString sql = s.section(u" <= "_s, 0, 0);
            // The name is matched as a part of the statement, ignoring case, so a name contained
            // in a longer procedure name finds both. Only statements starting with "call " count.
            if (sql.startsWith(u"call "_s, Qt::CaseInsensitive) && sql.contains(procedure, Qt::CaseInsensitive))
                calls << s.section(u" <= "_s, 1);
        }
        return calls;
    }
    // The texts shown, each with the prescriptions still waiting (committed) when it came up.
    class WatchingPrompter : public PromptService
    {
    public:
        // Keeps a plain pointer and does not own the suite, which must outlive the prompter.
        explicit WatchingPrompter(DeptBatchSuite* suite)
            : suite_(suite)
        { }
        PromptReply Ask(const PromptRequest& request) override
        {
            // The waiting list is taken before the question is answered, so "发药成功! @" with nothing
            // behind it shows that the collection was committed before the message. Identity
            // checks are left out of the list but are still answered.
            if (request.kind != PromptKind::IdentityCheck)
                seen << request.text + u" @"_s + suite_->Waiting();
            // Passing the request on lets replies queued on the suite's prompter, such as those of
            // CollectorSignsIn, work as usual.
            return suite_->prompter.Ask(request);
        }
        QStringList seen;

    private:
        DeptBatchSuite* suite_;
    };

    QStringList slips; // "LYDH00|KDKS00|mode|system|template|still waiting"
    QStringList statements; // "sql <= value;value"
};
