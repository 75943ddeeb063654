// The operator of a call is the one its session signed in. Sign-in notes on the session who signed in and for
// which department (a password check, the second person); the department check of every routine that books
// takes only such a person, and only for the department the session signed in for. The tables that decide who
// acts for what and how one signs in are the module's role's to read, never to write. Each case works as the
// module's role, as an attacker at a workstation would.

#include "Database.h"
#include "Refusal.h"
#include "SessionSignIn.h"
#include "TableSnapshot.h"
#include "TestDatabase.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class SignedInOperator : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { db = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override { module = db->Connect(TestDatabase::SignIn::Nobody); }

    // The documents, stock, ledger and money a booking moves, the requisitions, returns, price-change and ward
    // request lines the routines draw up, and the rights and sign-in tables.
    static QString Books()
    {
        return Snapshot(*db,
            {{u"YF_YPCKD0"_sql}, {u"YF_YPCKMX"_sql}, {u"YF_YPRKD0"_sql}, {u"YF_MZCF00"_sql}, {u"YF_YPKCXX"_sql},
                {u"YF_PCKCMX"_sql}, {u"YF_YPMXZ0"_sql}, {u"XT_YHBMQX"_sql}, {u"BM_YGBM00"_sql}, {u"IC_YHXX00"_sql},
                {u"XT_YYXT00"_sql}, {u"YF_YPPD00"_sql}, {u"YF_PDKCMX"_sql}, {u"YK_PCKCMX"_sql}, {u"YF_DJPCMX"_sql},
                {u"SF_BRZHXX"_sql}, {u"SF_YBJSFHMST"_sql}, {u"YJ_YW0000"_sql}, {u"YK_YPQLD0"_sql}, {u"YK_YPQLMX"_sql},
                {u"YK_YPRKD0"_sql}, {u"YK_YPTJMX"_sql}, {u"YF_YZYPSQ"_sql}});
    }

    // Runs the statement on the module's connection and commits: "" when it went through, else the server's
    // refusal (its user text when it has one).
    QString Run(const Sql& sql, const QVariantMap& params = {})
    {
        QString answer;
        Transaction tx(module.get());
        try {
            Query q(sql, module.get());
            for (auto it = params.begin(); it != params.end(); ++it)
                q.ParamByName(it.key()).SetValue(it.value());
            q.ExecSQL();
        } catch (const DbError& e) {
            answer = CodedRefusal(e);
        }
        tx.Commit();
        return answer;
    }
    QString Value(const Sql& sql)
    {
        Transaction tx(module.get());
        Query q(sql, module.get());
        q.Open();
        const QString value = q.Fields(0).AsString();
        q.Close();
        tx.Commit();
        return value;
    }

    // A call of the procedure on the module's connection: "" when it went through, else its refusal (the
    // message of a flag answering 0, or the user text of what it raised).
    QString Call(const QString& name, const QVariantMap& params, bool flagged)
    {
        QString answer;
        Transaction tx(module.get());
        try {
            StoredProc proc(name, module.get());
            for (auto it = params.begin(); it != params.end(); ++it)
                proc.ParamByName(it.key()).SetAsString(it.value().toString());
            proc.ExecProc();
            if (flagged && proc.ParamByName(u"PZXCGBZ"_s).AsString().trimmed() != u"1"_s)
                answer = proc.ParamByName(u"PTSXX00"_s).AsString();
        } catch (const DbError& e) {
            answer = CodedRefusal(e);
        }
        tx.Commit();
        return answer;
    }

    // An entered stock-out of the pharmacy, one box of 1001.
    static void StockOut(const QString& number, int pharmacy)
    {
        db->Exec(u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000)"
                 " values (:NO, :YF, 201, '01', 1001, '0', '20261201', '08:00:00', -1)"_sql,
            {{u"NO"_s, number}, {u"YF"_s, pharmacy}});
        db->Exec(
            u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00,"
            " LSDJ00, PFDJ00, CKJE00, YKRKPC, CXBZ00) values ((select coalesce(max(YPCKPC), 0) + 1 from YF_YPCKMX),"
            " :NO, 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 1, 10, 12, 11, 12, 0, 'Z')"_sql,
            {{u"NO"_s, number}});
    }
    QString ConfirmStockOut(const QString& number, int operatorNo, int dept)
    {
        return Call(u"SP_YF_YPCKD0_AUDIT"_s,
            {{u"PCKDH00"_s, number}, {u"PCZY000"_s, operatorNo}, {u"PCZYKS0"_s, dept}, {u"PCOMMIT"_s, u"N"_s}}, true);
    }
    // Who the module's session signed in, as the owner reads it: "staff@department" (a second person
    // "staff@"), in order.
    QString SignedIn() const
    {
        return db->Scalar(u"select string_agg(s.YGBH00 || '@' || coalesce(s.BMBH00::text, ''), ','"
                          " order by s.YGBH00, s.BMBH00 nulls first) from yf_signed_in s"
                          " join pg_stat_activity a on a.pid = s.pid and a.backend_start = s.backend_start"
                          " where s.pid = :PID"_sql,
            {{u"PID"_s, module->BackendPid()}});
    }
    // What the rights tables say, whoever signed in.
    static QString ActsFor(int staff, int dept)
    {
        return db->Scalar(
            u"select case when yf_acts_for(:YG, :BM) then 'Y' else 'N' end"_sql, {{u"YG"_s, staff}, {u"BM"_s, dept}});
    }

    static QString StockOutState(const QString& number)
    {
        return db->Scalar(u"select CKZT00 || ' ' || coalesce(QRR000::text, '') from YF_YPCKD0 where CKDH00 = :NO"_sql,
            {{u"NO"_s, number}});
    }

    static inline TestDatabase* db = nullptr;
    std::unique_ptr<Database> module;
};

// Who acts for what, and how one signs in, stay as the site set them: the module's role reads them only.
TEST_F(SignedInOperator, TheTablesOfRightsAndSignInAreTheModulesToReadOnly)
{
    ASSERT_EQ(SignInAs(*module, u"YK01"_s, DemoPassword(u"YK01"_s), 501), 1021);
    ASSERT_EQ(ActsFor(1021, 401), u"N"_s);
    const QString before = Books();

    const Sql refused[] = {
        u"insert into XT_YHBMQX values (1021, 401)"_sql,
        u"update BM_YGBM00 set BMBH00 = 401 where YGBH00 = 1021"_sql,
        u"delete from BM_YGBM00 where YGBH00 = 1099"_sql,
        u"delete from XT_YHBMQX where YGBH00 = 1099"_sql,
        u"update XT_YYXT00 set DLFS00 = '1', MMXSF0 = '-1'"_sql,
        u"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, YGBH00, ZT0000) values ('YG1011', 'YG1011', 'YG1011', 1011, '1')"_sql,
        u"update IC_YHXX00 set YGBH00 = 1011"_sql,
        u"insert into XT_YYXT00 (XTDM00, XTMC00, DLFS00, MMXSF0) values ('X9', '新系统', '2', '-1')"_sql,
    };
    for (const Sql& sql : refused)
        EXPECT_NE(Run(sql), QString()) << sql.Text().toStdString();
    EXPECT_EQ(ActsFor(1021, 401), u"N"_s);
    EXPECT_EQ(SignInAs(*module, u"ZY01"_s, {}, 402), -4) << "1011 signs in with an empty password";
    EXPECT_EQ(SignedIn(), u"1021@501"_s);
    EXPECT_EQ(Books(), before);

    // It still reads them, as the windows and the identity checks do.
    EXPECT_EQ(Value(u"select count(*) from XT_YHBMQX where YGBH00 = 1003"_sql), u"2"_s);
    EXPECT_EQ(Value(u"select BMBH00 from BM_YGBM00 where YGBH00 = 1021"_sql), u"501"_s);
    EXPECT_EQ(Value(u"select DLFS00 from XT_YYXT00 where XTDM00 = '2'"_sql), u"0"_s);
}

// What a session signed in is the owner's to know: the module's role neither reads nor writes it, nor notes a
// sign-in itself.
TEST_F(SignedInOperator, TheModulesRoleNeitherReadsNorWritesWhoSignedIn)
{
    ASSERT_EQ(SignInAs(*module, u"YF01"_s, DemoPassword(u"YF01"_s), 401), 1001);
    const Sql refused[] = {
        u"select count(*) from yf_signed_in"_sql,
        u"insert into yf_signed_in (pid, backend_start, YGBH00, BMBH00)"
        " select pid, backend_start, 1002, 401 from pg_stat_activity where pid = pg_backend_pid()"_sql,
        u"update yf_signed_in set YGBH00 = 1002"_sql,
        u"delete from yf_signed_in"_sql,
        u"select yf_note_signed_in(1002, 401) from dual"_sql,
    };
    for (const Sql& sql : refused)
        EXPECT_NE(Run(sql), QString()) << sql.Text().toStdString();
    EXPECT_EQ(SignedIn(), u"1001@401"_s);
}

// A routine that books takes its operator from the session: named by the call alone, or by a row the caller
// wrote, he is refused in the system's words and nothing moves; signed in, he books.
TEST_F(SignedInOperator, AnOperatorTheSessionDidNotSignInIsRefusedAndNothingMoves)
{
    StockOut(u"SO00000001"_s, 401);
    StockOut(u"SO00000002"_s, 401);
    const QString before = Books();

    // Nobody signed in on the session.
    EXPECT_EQ(ConfirmStockOut(u"SO00000001"_s, 1001, 401), u"操作员1001不属于本药房,不能确认!"_s);
    EXPECT_EQ(Books(), before);

    ASSERT_EQ(SignInAs(*module, u"YF01"_s, DemoPassword(u"YF01"_s), 401), 1001);
    struct Case
    {
        const char* what;
        QString procedure;
        QVariantMap params;
        bool flagged;
        QString refusal;
    };
    const Case cases[] = {
        {"stock-out confirmation", u"SP_YF_YPCKD0_AUDIT"_s,
            {{u"PCKDH00"_s, u"SO00000001"_s}, {u"PCZY000"_s, 1002}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}}, true,
            u"操作员1002不属于本药房,不能确认!"_s},
        {"outpatient dispensing", u"SP_YF_MZCFCL"_s,
            {{u"P_CFLSH0"_s, u"0000000002"_s}, {u"P_CFJSZT"_s, u"2"_s}, {u"P_YFBMBH"_s, 401}, {u"P_CZYBH0"_s, 1002}},
            false, u"YF004 操作员1002不属于本药房,不能发药!"_s},
        {"stock-in confirmation", u"SP_YF_YPRKD0_AUDIT"_s,
            {{u"PRKDH00"_s, u"0000000001"_s}, {u"PCZY000"_s, 1003}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}}, true,
            u"操作员1003不属于本药房,不能确认!"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(c.procedure, c.params, c.flagged), c.refusal);
        EXPECT_EQ(Books(), before);
    }
    // A confirmer written into the row by a plain statement is no operator the session signed in.
    EXPECT_EQ(Run(u"update YF_YPCKD0 set CKZT00 = '1', QRR000 = 1002 where CKDH00 = 'SO00000002'"_sql),
        u"YF004 操作员1002不属于本药房,不能确认出库单!"_s);
    EXPECT_EQ(Books(), before);

    // The one signed in books.
    EXPECT_EQ(ConfirmStockOut(u"SO00000001"_s, 1001, 401), QString());
    EXPECT_EQ(StockOutState(u"SO00000001"_s), u"1 1001"_s);
    EXPECT_EQ(Run(u"update YF_YPCKD0 set CKZT00 = '1', QRR000 = 1001 where CKDH00 = 'SO00000002'"_sql), QString());
    EXPECT_EQ(StockOutState(u"SO00000002"_s), u"1 1001"_s);
}

// The routines that book, charge or credit without naming their operator's department take the session's: on
// a session nobody signed in, each refuses in the system's words and nothing moves.
TEST_F(SignedInOperator, RoutinesWithoutTheOperatorsDepartmentNeedASessionSignedIn)
{
    db->Exec(u"insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, PDRQ00, PDSJ00, PDFS00, PDZT00, SFQR00, SFTZYW)"
             " values (99101, 401, 1001, '20261201', '08:00:00', '1', '2', 'M', 'N')"_sql);
    const QString batch = db->Scalar(u"select min(YPRKPC) from YK_PCKCMX where YPRKPC > 0"_sql);
    ASSERT_FALSE(batch.isEmpty());
    struct Case
    {
        const char* what;
        Sql statement; // run when there is no procedure
        QString procedure;
        QVariantMap params;
        QString refusal;
    };
    const Case cases[] = {
        {"a store batch's number and expiry", "call SP_YK_PCXXXG(:B, 'X1', '20301231')"_sql, {}, {},
            u"YF004 操作员不属于本库房,不能修改批次!"_s},
        {"the kind of a stock-in's ledger rows",
            "call yf_stock_rekind(401, '0000000001', array[1], '20261201', 'RK01', 'RK99', '改', '改')"_sql, {}, {},
            u"YF004 操作员不属于本药房,不能修改入库类型!"_s},
        {"a card payment credited",
            "call yf_credit_prepaid_payment(50001, 100, 'YKT-NOBODY', '0000000001*', 401, 1001, '2')"_sql, {}, {},
            u"P0001 操作员未登录,不能记账!"_s},
        {"a service order carried out", "call SP_YJ_YWZX00(1, null, 1, 0, 'YF01', 401)"_sql, {}, {},
            u"P0001 操作员未登录,不能执行!"_s},
        {"a service order charged", {}, u"SP_YJ_YWSF00_NEW"_s,
            {{u"Pyjdjh0"_s, 1}, {u"Pzxks00"_s, 101}, {u"Pzxys00"_s, 2001}, {u"Pcommit"_s, u"N"_s}},
            u"操作员未登录,不能收费!"_s},
        {"a fee order made", {}, u"SP_YS_JCSQWH_SF"_s,
            {{u"PGHID00"_s, 60001}, {u"PMZZYBZ"_s, u"0"_s}, {u"PBRID00"_s, 50001}, {u"PJZBZ00"_s, u"N"_s},
                {u"PKDYS00"_s, 2001}, {u"PKDKSBH"_s, 101}, {u"PYJKSBH"_s, 401}, {u"PSL0000"_s, 1}, {u"POPFLAG"_s, 1},
                {u"PZLXMID"_s, 1}, {u"PCZY000"_s, 1002}, {u"PCOMMIT"_s, u"N"_s}},
            u"P0001 操作员1002未登录,不能收费!"_s},
        {"a one-card refund recorded", {}, u"SP_SF_YBJSFHMST"_s,
            {{u"PBRID00"_s, 50001}, {u"PJZDH00"_s, u"1"_s}, {u"PMZZYBZ"_s, u"0"_s}, {u"PCZY000"_s, 1001},
                {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}},
            u"操作员1001不属于本药房,不能登记一卡通退费!"_s},
        {"a pre-confirmed count corrected", {}, u"SP_YF_PDYQRXZ"_s,
            {{u"PYPPDPC"_s, 99101}, {u"PKCLSH0"_s, 1}, {u"PSJSL00"_s, 1}, {u"PJLSJSL"_s, 0}, {u"PYFBMBH"_s, 401}},
            u"操作员不属于本药房！"_s},
    };
    const QString before = Books();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.procedure.isEmpty()) {
            const QVariantMap params
                = c.statement.Text().contains(u":B"_s) ? QVariantMap {{u"B"_s, batch}} : QVariantMap {};
            EXPECT_EQ(Run(c.statement, params), c.refusal);
        } else {
            const bool flagged = c.procedure != u"SP_YS_JCSQWH_SF"_s;
            EXPECT_EQ(Call(c.procedure, c.params, flagged), c.refusal);
        }
        EXPECT_EQ(Books(), before);
    }
}

// The routines that draw up a pharmacy's documents, bring the remote store's states into them, send them
// there, or open a patient's account take the session's operator and department too: on a session nobody
// signed in, and on one signed in at another pharmacy, each refuses in the system's words and nothing moves,
// here or at the store.
TEST_F(SignedInOperator, RoutinesThatDrawUpOrSyncDocumentsNeedTheirDepartmentSignedIn)
{
    // A remote store whose copies say the sent requisition was delivered and the return confirmed.
    db->Exec(u"call yf_store_link_create('yflink')"_sql);
    db->Exec(u"insert into XT_XTCS00 (NAME00, VALUE0) values ('YF_DBLINK', 'yflink')"
             " on conflict (NAME00) do update set VALUE0 = excluded.VALUE0"_sql);
    db->Exec(u"insert into yflink.YK_YPQLD0 select * from YK_YPQLD0 where YPQLDH = '0000008601';"
             " update yflink.YK_YPQLD0 set QLZT00 = '1', QRRQ00 = '20261215' where YPQLDH = '0000008601';"
             " insert into yflink.YK_YPRKD0 select * from YK_YPRKD0 where RKDH00 = '0000000003';"
             " update yflink.YK_YPRKD0 set RKZT00 = '2' where RKDH00 = '0000000003'"_sql);
    const auto remote = [] {
        return Snapshot(*db, {{u"yflink.YK_YPQLD0"_sql}, {u"yflink.YK_YPQLMX"_sql}, {u"yflink.YK_YPRKD0"_sql}});
    };
    struct Case
    {
        const char* what;
        Sql call;
        QString refusal;
        bool departmentOnly; // a session signed in anywhere may call it
    };
    const Case cases[] = {
        {"a requisition plan drawn up", "call SP_YF_YPSLJHSC(501, 401, 1001, 1001, '', '', '', null, null)"_sql,
            u"YF004 操作员1001不属于本药房,不能生成申领单!"_s, false},
        {"a transfer drawn up", "call SP_YF_YFYPDBSC(402, 401, 1001, '', '', '', '03', null)"_sql,
            u"YF004 操作员1001不属于本药房,不能生成调拨单!"_s, false},
        {"a ward request's delivery batch", "call SP_YF_PSPC00_EDIT(4, 'B2', 1003, 402, 'N')"_sql,
            u"YF004 操作员1003不属于本药房,不能调整配送批次!"_s, false},
        {"the store's deliveries brought in", "call SP_YF_GXSFSL(401, '20260101', '20271231')"_sql,
            u"YF004 操作员不属于本药房,不能更新实发数量!"_s, false},
        {"the store's confirmations of returns brought in", "call SP_YF_TBDYTKD(401)"_sql,
            u"YF004 操作员不属于本药房,不能同步退库单!"_s, false},
        {"a requisition sent to the store", "call SP_YF_FSQLD0('0000008601')"_sql,
            u"YF004 操作员不属于本药房,不能发送申领单!"_s, false},
        {"a return sent to the store", "call SP_YF_FSTKD0('0000000003')"_sql,
            u"YF004 操作员不属于本药房,不能发送退库单!"_s, false},
        {"a price change's lines of a pharmacy", "call SP_YF_YPDPCTJSY('0000000001', 401)"_sql,
            u"YF004 操作员不属于本库房,不能生成调价明细!"_s, false},
        {"a blank card registered",
            "call SP_IC_ICKRK0('OLD4714', 'OLD4714', '0', null, 'SLE4428', 'OLD4714', '01', 1001)"_sql,
            u"P0001 操作员未登录,不能入库!"_s, true},
        {"a patient's account opened", "call yf_lock_patient_account(50002, null)"_sql,
            u"P0001 操作员未登录,不能记账!"_s, true},
    };
    const QString before = Books();
    const QString atTheStore = remote();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.call), c.refusal);
        EXPECT_EQ(Books(), before);
        EXPECT_EQ(remote(), atTheStore);
    }
    // Signed in at the inpatient pharmacy: neither 401's documents nor an operator it did not sign in.
    ASSERT_EQ(SignInAs(*module, u"ZY01"_s, DemoPassword(u"ZY01"_s), 402), 1011);
    // The first sign-in since the password encoding came into force notes it on the system's row.
    const QString signedIn = Books();
    for (const Case& c : cases) {
        if (c.departmentOnly)
            continue;
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.call), c.refusal);
        EXPECT_EQ(Books(), signedIn);
        EXPECT_EQ(remote(), atTheStore);
    }
    db->Exec(u"delete from XT_XTCS00 where NAME00 = 'YF_DBLINK'"_sql);
}

// Signed in at his own pharmacy, an operator still changes no ward request line of another pharmacy.
TEST_F(SignedInOperator, AWardRequestLineOfAnotherPharmacyKeepsItsDeliveryBatch)
{
    ASSERT_EQ(SignInAs(*module, u"YF01"_s, DemoPassword(u"YF01"_s), 401), 1001);
    const QString before = Books();
    EXPECT_EQ(
        Run("call SP_YF_PSPC00_EDIT(4, 'B2', 1001, 401, 'N')"_sql), u"YF004 请领批次4不属于本药房,不能调整配送批次!"_s);
    EXPECT_EQ(Books(), before);
}

// Where a window names a colleague chosen from its list (the returner of a return order), the operator signed in
// orders and the colleague is named on the document; named as the operator, the colleague is refused.
TEST_F(SignedInOperator, AColleagueChosenFromAListIsNamedWhileTheOperatorOrders)
{
    db->Exec(u"update YF_MZCFMX set BCCXSL = 1 where CFLSH0 = '0000000003'"_sql);
    ASSERT_EQ(SignInAs(*module, u"YF01"_s, DemoPassword(u"YF01"_s), 401), 1001);
    const QString before = Books();
    const QVariantMap asColleague {
        {u"P_CFLSH0"_s, u"0000000003"_s}, {u"P_CZYBH0"_s, 1002}, {u"P_FHRBH0"_s, 1001}, {u"P_YFBMBH"_s, 401}};
    EXPECT_EQ(Call(u"SP_YF_MZCFTY"_s, asColleague, false), u"YF004 操作员1002不属于本药房,不能退药!"_s);
    EXPECT_EQ(Books(), before);

    QVariantMap named = asColleague;
    named[u"P_CZYBH0"_s] = 1001;
    named[u"P_TYRBH0"_s] = 1002;
    EXPECT_EQ(Call(u"SP_YF_MZCFTY"_s, named, false), QString());
    EXPECT_EQ(
        db->Scalar(u"select CZY000 || ' ' || FHR000 from YF_MZCF00 where BCCFH0 = '0000000003'"_sql), u"1002 1001"_s);
}

// 1003 acts for 401 and 402. Signed in at 401, the session books for 401 only.
TEST_F(SignedInOperator, OneSignedInAtADepartmentActingForAnotherIsRefused)
{
    StockOut(u"SO00000011"_s, 402);
    ASSERT_EQ(SignInAs(*module, u"YF03"_s, DemoPassword(u"YF03"_s), 401), 1003);
    const QString before = Books();
    EXPECT_EQ(ConfirmStockOut(u"SO00000011"_s, 1003, 402), u"操作员1003不属于本药房,不能确认!"_s);
    EXPECT_EQ(Books(), before);
    // A department he does not act for is no department of the sign-in either.
    module = db->Connect(TestDatabase::SignIn::Nobody);
    ASSERT_EQ(SignInAs(*module, u"YF01"_s, DemoPassword(u"YF01"_s), 402), 1001);
    EXPECT_EQ(ConfirmStockOut(u"SO00000011"_s, 1001, 402), u"操作员1001不属于本药房,不能确认!"_s);
    EXPECT_EQ(Books(), before);

    module = db->Connect(TestDatabase::SignIn::Nobody);
    ASSERT_EQ(SignInAs(*module, u"YF03"_s, DemoPassword(u"YF03"_s), 402), 1003);
    EXPECT_EQ(ConfirmStockOut(u"SO00000011"_s, 1003, 402), QString());
    EXPECT_EQ(StockOutState(u"SO00000011"_s), u"1 1003"_s);
}

// A second person whose password a check took on the session acts with the operator's department; a wrong
// password notes nobody.
TEST_F(SignedInOperator, ASecondPersonVerifiedByTheCheckerPasswordIsAcceptedAsSuch)
{
    StockOut(u"SO00000021"_s, 401);
    StockOut(u"SO00000022"_s, 401);
    StockOut(u"SO00000023"_s, 401);
    ASSERT_EQ(SignInAs(*module, u"YF01"_s, DemoPassword(u"YF01"_s), 401), 1001);
    const QString before = Books();
    EXPECT_EQ(Value(u"select yf_check_checker_password('YF03', 'wrong', 'N') from dual"_sql), u"-4"_s);
    EXPECT_EQ(ConfirmStockOut(u"SO00000021"_s, 1003, 401), u"操作员1003不属于本药房,不能确认!"_s);
    EXPECT_EQ(Books(), before);

    EXPECT_EQ(Value(u"select yf_check_checker_password('YF03', 'YF03', 'N') from dual"_sql), u"1003"_s);
    EXPECT_EQ(ConfirmStockOut(u"SO00000021"_s, 1003, 401), QString());
    EXPECT_EQ(StockOutState(u"SO00000021"_s), u"1 1003"_s);

    // The operator's own password check notes him the same way.
    EXPECT_EQ(ConfirmStockOut(u"SO00000022"_s, 1002, 401), u"操作员1002不属于本药房,不能确认!"_s);
    EXPECT_EQ(Value(u"select yf_verify_operator_password('YF02', 'YF02') from dual"_sql), u"1002"_s);
    EXPECT_EQ(ConfirmStockOut(u"SO00000022"_s, 1002, 401), QString());
    EXPECT_EQ(StockOutState(u"SO00000022"_s), u"1 1002"_s);

    // A second person alone signs the session in for no department.
    module = db->Connect(TestDatabase::SignIn::Nobody);
    const QString after = Books();
    EXPECT_EQ(Value(u"select yf_check_checker_password('YF03', 'YF03', 'N') from dual"_sql), u"1003"_s);
    EXPECT_EQ(SignedIn(), u"1003@"_s);
    EXPECT_EQ(ConfirmStockOut(u"SO00000023"_s, 1003, 401), u"操作员1003不属于本药房,不能确认!"_s);
    EXPECT_EQ(Books(), after);
}

// The workstation's operator is the last one who signed in on it: the one before, and the second persons his
// checks took, act for nothing once another signs in.
TEST_F(SignedInOperator, ANewSignInAtTheWorkstationEndsTheOneBefore)
{
    StockOut(u"SO00000041"_s, 401);
    ASSERT_EQ(SignInAs(*module, u"YF01"_s, DemoPassword(u"YF01"_s), 401), 1001);
    EXPECT_EQ(Value(u"select yf_check_checker_password('YF03', 'YF03', 'N') from dual"_sql), u"1003"_s);
    ASSERT_EQ(SignInAs(*module, u"YF02"_s, DemoPassword(u"YF02"_s), 401), 1002);
    EXPECT_EQ(SignedIn(), u"1002@401"_s);
    const QString before = Books();
    EXPECT_EQ(ConfirmStockOut(u"SO00000041"_s, 1001, 401), u"操作员1001不属于本药房,不能确认!"_s);
    EXPECT_EQ(ConfirmStockOut(u"SO00000041"_s, 1003, 401), u"操作员1003不属于本药房,不能确认!"_s);
    EXPECT_EQ(Books(), before);
    EXPECT_EQ(ConfirmStockOut(u"SO00000041"_s, 1002, 401), QString());
    EXPECT_EQ(StockOutState(u"SO00000041"_s), u"1 1002"_s);
}

// A sign-in belongs to the session it was made on: another session of the same role has none, an earlier
// session that had the same process number lends none, and the rows of ended sessions go.
TEST_F(SignedInOperator, ASignInBelongsToItsSessionAlone)
{
    StockOut(u"SO00000031"_s, 401);
    ASSERT_EQ(SignInAs(*module, u"YF01"_s, DemoPassword(u"YF01"_s), 401), 1001);
    const QString before = Books();

    std::unique_ptr<Database> other = db->Connect(TestDatabase::SignIn::Nobody);
    std::swap(module, other);
    EXPECT_EQ(ConfirmStockOut(u"SO00000031"_s, 1001, 401), u"操作员1001不属于本药房,不能确认!"_s);

    // What an ended session of this process number signed in, as the server hands the number out again.
    db->Exec(u"insert into yf_signed_in (pid, backend_start, YGBH00, BMBH00)"
             " values (:PID, timestamptz '2020-01-01 08:00:00+00', 1002, 401)"_sql,
        {{u"PID"_s, module->BackendPid()}});
    EXPECT_EQ(ConfirmStockOut(u"SO00000031"_s, 1002, 401), u"操作员1002不属于本药房,不能确认!"_s);
    EXPECT_EQ(Books(), before);

    // The first session ends; the next sign-in clears what it and the stale row left.
    const int ended = other->BackendPid();
    other.reset();
    for (int i = 0; i < 100
         && db->Scalar(u"select count(*) from pg_stat_activity where pid = :PID"_sql, {{u"PID"_s, ended}}) != u"0"_s;
         ++i)
        QThread::msleep(20);
    ASSERT_EQ(SignInAs(*module, u"YF02"_s, DemoPassword(u"YF02"_s), 401), 1002);
    EXPECT_EQ(db->Scalar(u"select string_agg(YGBH00 || '@' || BMBH00, ',') from yf_signed_in"_sql), u"1002@401"_s);
    EXPECT_EQ(ConfirmStockOut(u"SO00000031"_s, 1002, 401), QString());
    EXPECT_EQ(StockOutState(u"SO00000031"_s), u"1 1002"_s);
}

// A session is found by its process number and the mark its sign-in left: a temporary table of the owner's that
// the session can neither write nor drop. The module's role makes no temporary table; where a site lets it, a
// table of its own under that name marks nothing: neither what another session of the same process number
// signed in, nor its own sign-in once it threw its temporary tables away.
TEST_F(SignedInOperator, TheMarkOfASignInIsTheOwnersAndNoTableOfTheSessionStandsForIt)
{
    EXPECT_TRUE(Run(u"create temporary table yf_session_note ()"_sql).contains(u"permission denied"_s));
    db->Exec(u"grant temporary on database "_sql + Sql::PlainName(db->Name()) + u" to "_sql
        + Sql::PlainName(TestDatabase::ModuleRole()));
    module = db->Connect(TestDatabase::SignIn::Nobody);
    StockOut(u"SO00000051"_s, 401);
    std::unique_ptr<Database> first = db->Connect(TestDatabase::SignIn::Nobody);
    ASSERT_EQ(SignInAs(*first, u"YF02"_s, DemoPassword(u"YF02"_s), 401), 1002);
    const QString mark
        = db->Scalar(u"select note from yf_signed_in where pid = :PID"_sql, {{u"PID"_s, first->BackendPid()}});
    ASSERT_FALSE(mark.isEmpty());
    const QString before = Books();

    // What a session of this process number signed in before, with the first session's mark.
    ASSERT_EQ(Run(u"create temporary table yf_session_note ()"_sql), QString());
    db->Exec(u"insert into yf_signed_in (pid, backend_start, YGBH00, BMBH00, note)"
             " values (:PID, timestamptz '2020-01-01 08:00:00+00', 1002, 401, :NOTE)"_sql,
        {{u"PID"_s, module->BackendPid()}, {u"NOTE"_s, mark}});
    EXPECT_EQ(ConfirmStockOut(u"SO00000051"_s, 1002, 401), u"操作员1002不属于本药房,不能确认!"_s);
    EXPECT_EQ(Books(), before);
    db->Exec(u"delete from yf_signed_in where pid = :PID"_sql, {{u"PID"_s, module->BackendPid()}});

    // Its own table is not taken for the mark: the session is found by its start.
    ASSERT_EQ(SignInAs(*module, u"YF01"_s, DemoPassword(u"YF01"_s), 401), 1001);
    EXPECT_EQ(db->Scalar(u"select count(*) from yf_signed_in where pid = :PID and note is null"_sql,
                  {{u"PID"_s, module->BackendPid()}}),
        u"1"_s);

    // A new session's mark is the owner's.
    module = db->Connect(TestDatabase::SignIn::Nobody);
    ASSERT_EQ(SignInAs(*module, u"YF01"_s, DemoPassword(u"YF01"_s), 401), 1001);
    EXPECT_EQ(Run(u"insert into pg_temp.yf_session_note default values"_sql),
        u"42501 permission denied for table yf_session_note"_s);
    EXPECT_EQ(Run(u"drop table pg_temp.yf_session_note"_sql), u"42501 must be owner of table yf_session_note"_s);

    // Thrown away with the session's temporary tables, it takes the sign-in with it; a table of the session's own
    // in its place brings none back, and the next sign-in counts again.
    ASSERT_EQ(Run(u"discard temp"_sql), QString());
    ASSERT_EQ(Run(u"create temporary table yf_session_note ()"_sql), QString());
    EXPECT_EQ(ConfirmStockOut(u"SO00000051"_s, 1001, 401), u"操作员1001不属于本药房,不能确认!"_s);
    EXPECT_EQ(Books(), before);
    ASSERT_EQ(SignInAs(*module, u"YF01"_s, DemoPassword(u"YF01"_s), 401), 1001);
    EXPECT_EQ(ConfirmStockOut(u"SO00000051"_s, 1001, 401), QString());
    EXPECT_EQ(StockOutState(u"SO00000051"_s), u"1 1001"_s);
    db->Exec(u"revoke temporary on database "_sql + Sql::PlainName(db->Name()) + u" from "_sql
        + Sql::PlainName(TestDatabase::ModuleRole()));
}

// A session that never signed in locks the system's settings: a sign-in meanwhile is told in words, once its lock
// wait gives up, why it cannot proceed and what to do, rather than the server's lock timeout; once the lock is gone
// it signs in.
TEST_F(SignedInOperator, ASignInHeldUpByALockSaysWhyAndWhatToDo)
{
    std::unique_ptr<Database> other = db->Connect(TestDatabase::SignIn::Nobody);
    {
        Transaction held(other.get());
        other->Execute(u"lock table XT_XTCS00 in access exclusive mode"_sql);
        module->Execute(u"set lock_timeout = '1s'"_sql);
        try {
            SignInAs(*module, u"YF01"_s, DemoPassword(u"YF01"_s), 401);
            ADD_FAILURE() << "signed in past the lock";
        } catch (const DbError& e) {
            EXPECT_EQ(CodedRefusal(e),
                u"P0001 登录所需的系统参数或人员资料正被其他会话锁定,暂时无法登录。请稍后再试;如仍无法登录,"
                "请系统管理员结束锁定它们的会话!"_s);
        }
    }
    EXPECT_EQ(SignInAs(*module, u"YF01"_s, DemoPassword(u"YF01"_s), 401), 1001);
}

} // namespace
