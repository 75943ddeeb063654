// What the module's role and the report role may do in a database db/load built.

#include "Database.h"
#include "ReportDatabase.h"
#include "TestDatabase.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

TestDatabase* rightsDb = nullptr;

// Runs one statement on `db` (committed, unless inside a transaction of someone else's); the server's
// message when it is refused, "" when it ran.
QString Refusal(Database& db, const Sql& sql)
{
    try {
        if (db.InTransaction()) {
            Query q(sql, &db);
            q.Open();
            return {};
        }
        Transaction tx(&db);
        Query q(sql, &db);
        q.Open();
        tx.Commit();
        return {};
    } catch (const DbError& e) {
        return e.Message().isEmpty() ? u"refused"_s : e.Message();
    }
}

} // namespace

class RoleRightsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { rightsDb = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete rightsDb;
        rightsDb = nullptr;
    }
    QString Clock() const
    {
        return rightsDb->Scalar(u"select count(*) || '/' || coalesce(max(pinned)::text, '') from yf_clock"_sql);
    }
};

TEST_F(RoleRightsTest, TheModulesRoleWritesItsTablesButNeitherTheClockNorFiles)
{
    const std::unique_ptr<Database> module = rightsDb->Connect();
    EXPECT_EQ(Refusal(*module, u"select current_user from dual"_sql), QString());
    Query who(u"select current_user U, r.rolsuper S from pg_roles r where r.rolname = current_user"_sql, module.get());
    who.Open();
    EXPECT_EQ(who.FieldByName(u"U"_s).AsString(), TestDatabase::ModuleRole());
    EXPECT_EQ(who.FieldByName(u"S"_s).AsString(), u"f"_s);

    // Its daily work: a row written, a number drawn.
    EXPECT_EQ(Refusal(*module,
                  u"with d as (update YF_MZCF00 set BZ0000 = BZ0000 where CFLSH0 = (select min(CFLSH0) from YF_MZCF00)"
                  " returning 1) select count(*) from d"_sql),
        QString());
    EXPECT_EQ(Refusal(*module, u"select nextval('SQ_YJ_YW0000_SFDJH0') from dual"_sql), QString());

    rightsDb->PinClock(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    const QString pinned = Clock();
    ASSERT_EQ(pinned, u"1/2024-03-01 08:00:00"_s);
    const Sql refused[] = {
        u"with d as (delete from yf_clock returning 1) select count(*) from d"_sql,
        u"with d as (update yf_clock set pinned = pinned + interval '1 day' returning 1) select count(*) from d"_sql,
        u"with d as (insert into yf_clock values (now()) returning 1) select count(*) from d"_sql,
        u"select yf_pin_clock('2030-01-01') from dual"_sql,
        u"select yf_unpin_clock() from dual"_sql,
        u"select setval('SQ_YJ_YW0000_SFDJH0', 424242) from dual"_sql,
        u"select pg_read_file('/etc/hostname') from dual"_sql,
        u"select pg_ls_dir('.') from dual"_sql,
    };
    for (const Sql& sql : refused) {
        EXPECT_NE(Refusal(*module, sql), QString()) << sql.Text().toStdString();
    }
    EXPECT_EQ(Clock(), pinned);
    // ... and it still reads the pinned clock.
    Query now(u"select to_char(sysdate, 'YYYY-MM-DD') D from dual"_sql, module.get());
    now.Open();
    EXPECT_EQ(now.FieldByName(u"D"_s).AsString(), u"2024-03-01"_s);
    rightsDb->UnpinClock();
    EXPECT_EQ(Clock(), u"0/"_s);
}

// Stock, batches, ledger, drug prices and account balances: the module's role writes none of them with a
// plain statement, but the ledger's review stamp and a drug's maker; their routines write them.
TEST_F(RoleRightsTest, TheModulesRoleWritesNoStockLedgerPriceOrBalanceRow)
{
    const QVariantMap role {{u"ROLE"_s, TestDatabase::ModuleRole()}};
    // Every table, or column of a table, of these that the role may write.
    EXPECT_EQ(rightsDb->Scalar(
                  u"with kept (t) as (values ('yf_ypkcxx'), ('yf_pckcmx'), ('yk_ypkcxx'), ('yk_pckcmx'), ('yf_kskcxx'),"
                  " ('ks_ypkcxx'), ('yf_kyypkc'), ('yf_djpcmx'), ('yf_ypmxz0'), ('yk_ypmxz0'), ('bm_yd0000'),"
                  " ('sf_brzhxx'), ('zy_brzhxx'), ('sf_yktzf0'))"
                  " select coalesce(string_agg(w, ',' order by w), '') from ("
                  " select c.relname || ':' || p.priv w from kept join pg_class c on c.relname = kept.t"
                  " cross join (values ('insert'), ('update'), ('delete'), ('truncate')) p (priv)"
                  " where has_table_privilege(:ROLE, c.oid, p.priv)"
                  " union all select c.relname || '.' || a.attname from kept join pg_class c on c.relname = kept.t"
                  " join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped"
                  " where has_column_privilege(:ROLE, c.oid, a.attnum, 'update')) s"_sql,
                  role),
        u"bm_yd0000.sccjbh,yf_ypmxz0.shrq00,yf_ypmxz0.shsj00"_s);

    // Tried as a workstation would: each refused, nothing changed.
    const Sql state = u"select (select sum(YKKCSL) from YF_YPKCXX) || '/' || (select sum(YKKCSL) from YF_PCKCMX)"
                      " || '/' || (select sum(KCSL00) from YK_PCKCMX) || '/' || (select count(*) from YF_YPMXZ0)"
                      " || '/' || (select count(*) from YF_DJPCMX) || '/' || (select sum(LSJ000) from BM_YD0000)"
                      " || '/' || (select sum(XJYE00) from SF_BRZHXX)"_sql;
    const QString before = rightsDb->Scalar(state);
    const std::unique_ptr<Database> module = rightsDb->Connect();
    const QString denied = u"permission denied"_s, amount = u"一卡通支付金额不正确!"_s;
    const std::pair<Sql, QString> refused[] = {
        {u"with d as (update YF_YPKCXX set YKKCSL = YKKCSL + 1000 returning 1) select count(*) from d"_sql, denied},
        {u"with d as (update YF_PCKCMX set YKKCSL = YKKCSL + 1000 returning 1) select count(*) from d"_sql, denied},
        {u"with d as (update YK_PCKCMX set KCSL00 = KCSL00 + 1000 returning 1) select count(*) from d"_sql, denied},
        {u"with d as (insert into YF_YPMXZ0 select * from YF_YPMXZ0 limit 1 returning 1) select count(*) from d"_sql,
            denied},
        {u"with d as (update YF_YPMXZ0 set SL0000 = SL0000 + 1 returning 1) select count(*) from d"_sql, denied},
        {u"with d as (delete from YF_DJPCMX returning 1) select count(*) from d"_sql, denied},
        {u"with d as (update BM_YD0000 set LSJ000 = LSJ000 + 1 returning 1) select count(*) from d"_sql, denied},
        {u"with d as (update SF_BRZHXX set XJYE00 = XJYE00 + 10000 returning 1) select count(*) from d"_sql, denied},
        {u"select yf_stock_move('YF', 401, 1001, 1000000000, null, 'MZTY', 'FORGED', 1, 1001, 'x', null, null)"_sql,
            denied},
        // The prepaid card's payment is credited by its routine, which takes no amount a card cannot pay.
        {u"call yf_credit_prepaid_payment(50001, -10000, 'YKT-AMOUNT', '0000000001*', 401, 1001, '2')"_sql, amount},
        {u"call yf_credit_prepaid_payment(50001, 'NaN', 'YKT-AMOUNT', '0000000001*', 401, 1001, '2')"_sql, amount},
        {u"call yf_credit_prepaid_payment(50001, 'Infinity', 'YKT-AMOUNT', '0000000001*', 401, 1001, '2')"_sql, amount},
        {u"call yf_credit_prepaid_payment(50001, 0.001, 'YKT-AMOUNT', '0000000001*', 401, 1001, '2')"_sql, amount},
    };
    for (const auto& [sql, refusal] : refused) {
        EXPECT_TRUE(Refusal(*module, sql).contains(refusal)) << sql.Text().toStdString();
    }
    EXPECT_EQ(rightsDb->Scalar(state), before);
}

// One workstation holding a lock on the stock, the accounts or the charges would stop every other pharmacy's
// booking: the tables only routines write are locked by a workstation for reading alone, neither whole in a
// stronger mode nor row by row.
TEST_F(RoleRightsTest, AWorkstationLocksTheTablesOnlyRoutinesWriteForReadingAlone)
{
    const std::unique_ptr<Database> module = rightsDb->Connect();
    const auto locked = [&](const Sql& sql) -> QString {
        try {
            Transaction tx(module.get());
            module->Execute(sql);
            return QString();
        } catch (const DbError& e) {
            return e.Message() + u' ' + e.Detail();
        }
    };
    for (const Sql sql : {u"lock table YF_YPKCXX in access exclusive mode"_sql,
             u"lock table YF_PCKCMX in exclusive mode"_sql, u"lock table SF_BRZHXX in share row exclusive mode"_sql,
             u"lock table SF_BRFY00 in share update exclusive mode"_sql, u"lock table BM_YD0000 in exclusive mode"_sql,
             u"lock table YF_YPMXZ0 in row exclusive mode"_sql,
             u"select count(*) from (select 1 from YF_YPKCXX for update) t"_sql,
             u"select count(*) from (select 1 from SF_BRZHXX for no key update) t"_sql,
             u"select count(*) from (select 1 from SF_YKTZF0 for share) t"_sql,
             u"select count(*) from (select 1 from YK_PCKCMX for key share) t"_sql}) {
        EXPECT_TRUE(locked(sql).contains(u"permission denied"_s)) << sql.Text().toStdString();
    }
    EXPECT_EQ(locked(u"lock table YF_YPKCXX in access share mode"_sql), QString());
}

// A balance moves only with the row that says why: a prepaid card's payment is credited under the card's own
// payment number, once. No account is made for a patient who does not exist.
TEST_F(RoleRightsTest, MoneyMovesOnlyWithItsRecord)
{
    const Sql books = u"select (select count(*) || ':' || sum(XJYE00) || ':' || sum(MSTYE0) from SF_BRZHXX) || '/'"
                      " || (select count(*) || ':' || coalesce(sum(JE0000), 0) from SF_YKTZF0)"_sql;
    const QString before = rightsDb->Scalar(books);
    const std::unique_ptr<Database> module = rightsDb->Connect();
    const QString noNumber = u"一卡通支付流水号不能为空!"_s, noPatient = u"病人不存在!"_s,
                  denied = u"permission denied"_s;
    const std::pair<Sql, QString> refused[] = {
        {u"call yf_credit_prepaid_payment(50001, 999999999, null, '0000000001*', 401, 1001, '2')"_sql, noNumber},
        {u"call yf_credit_prepaid_payment(50001, 5, ' ', '0000000001*', 401, 1001, '2')"_sql, noNumber},
        {u"call yf_lock_patient_account(-1, null)"_sql, noPatient},
        {u"call yf_lock_patient_account('NaN', null)"_sql, noPatient},
        {u"call yf_lock_patient_account(1e20, null)"_sql, noPatient},
        {u"with d as (insert into SF_YKTZF0 (ZFLSH0, BRID00, JE0000) values ('YKT-FORGED', 50001, 5) returning 1)"
         " select count(*) from d"_sql,
            denied},
        {u"with d as (delete from SF_YKTZF0 returning 1) select count(*) from d"_sql, denied},
    };
    for (const auto& [sql, refusal] : refused) {
        const QString answer = Refusal(*module, sql);
        EXPECT_TRUE(answer.contains(refusal)) << sql.Text().toStdString() << ": " << answer.toStdString();
    }
    EXPECT_EQ(rightsDb->Scalar(books), before);

    // A card's payment of what a priced prescription lacks (12.00 owed, 10.00 held), credited with its number:
    // once.
    const Sql balance = u"select XJYE00 || '/' || MSTYE0 from SF_BRZHXX where BRID00 = 50001 and JFLBID = '1'"_sql;
    const Sql plusTwo = u"select (XJYE00 + 2) || '/' || (MSTYE0 + 2) from SF_BRZHXX"
                        " where BRID00 = 50001 and JFLBID = '1'"_sql;
    const QString expected = rightsDb->Scalar(plusTwo);
    {
        Transaction tx(module.get());
        module->Execute(u"call yf_lock_patient_account(50001, null)"_sql);
        module->Execute(u"call yf_credit_prepaid_payment(50001, 2, 'YKT-T1', '0000000001*', 401, 1001, '2')"_sql);
        tx.Commit();
    }
    EXPECT_EQ(rightsDb->Scalar(balance), expected);
    EXPECT_EQ(
        rightsDb->Scalar(u"select BRID00 || ':' || JE0000 from SF_YKTZF0 where ZFLSH0 = 'YKT-T1'"_sql), u"50001:2"_s);
    EXPECT_TRUE(
        Refusal(*module, u"call yf_credit_prepaid_payment(50001, 2, 'YKT-T1', '0000000001*', 401, 1001, '2')"_sql)
            .contains(u"一卡通支付YKT-T1已经入账,不能重复入账!"_s));
    EXPECT_EQ(rightsDb->Scalar(balance), expected);
}

// A confirmed document's state never goes back by a plain statement, nor is its row deleted: a stock-out
// confirmed books its lines once, whatever the workstation writes after.
TEST_F(RoleRightsTest, AConfirmedDocumentsStateNeverGoesBack)
{
    const std::unique_ptr<Database> module = rightsDb->Connect();
    const QVariantMap doc {{u"CKDH00"_s, u"0000000001"_s}};
    const Sql stock = u"select (select sum(YKKCSL) from YF_PCKCMX where YFBMBH = 401) || '/'"
                      " || (select count(*) from YF_YPMXZ0 where DJH000 = :CKDH00)"_sql;
    const QString entered = rightsDb->Scalar(stock, doc);
    ASSERT_EQ(rightsDb->Scalar(u"select CKZT00 from YF_YPCKD0 where CKDH00 = :CKDH00"_sql, doc), u"0"_s);
    // Confirmed by the statement a service writes: booked once.
    const auto write = [&module, &doc](const Sql& sql) {
        Transaction tx(module.get());
        module->Execute(sql, doc);
        tx.Commit();
    };
    write(u"update YF_YPCKD0 set CKZT00 = '1' where CKDH00 = :CKDH00"_sql);
    const QString booked = rightsDb->Scalar(stock, doc);
    ASSERT_NE(booked, entered);
    QString refusal;
    try {
        write(u"update YF_YPCKD0 set CKZT00 = '0' where CKDH00 = :CKDH00"_sql);
    } catch (const DbError& e) {
        refusal = e.Message();
    }
    EXPECT_TRUE(refusal.contains(u"单据已经确认,状态不能回退!"_s)) << refusal.toStdString();
    write(u"update YF_YPCKD0 set CKZT00 = '1' where CKDH00 = :CKDH00"_sql);
    EXPECT_EQ(rightsDb->Scalar(stock, doc), booked);

    // Every kind of document, from its held state back to an open one, and deleted.
    struct Case
    {
        const char* table;
        const char* key;
        const char* column;
        const char* held;
        const char* back;
    };
    const Case cases[] = {
        {"YF_YPCKD0", "CKDH00", "CKZT00", "1", "0"},
        {"YF_YPCKD0", "CKDH00", "JYSFGH", "Y", "N"},
        {"YF_YPRKD0", "RKDH00", "RKZT00", "1", "0"},
        {"YF_MZCF00", "CFLSH0", "CFZT00", "2", "1"},
        {"YF_ZYCF00", "CFLSH0", "CFZT00", "2", "1"},
        {"YF_YZYPSQ", "YPQLPC", "QLZT00", "2", "0"},
        {"YF_YZYPSQ", "YPQLPC", "QLZT00", "4", "2"},
        {"YK_YPQLD0", "YPQLDH", "QLZT00", "1", "0"},
        {"YK_YPQLD0", "YPQLDH", "QLZT00", "2", "1"},
        {"YK_YPRKD0", "RKDH00", "RKZT00", "2", "0"},
        {"YF_KSJY00", "JYDH00", "JYZT00", "1", "0"},
        {"YF_KSJY00", "JYDH00", "JYZT00", "2", "1"},
        {"YF_YPPD00", "YPPDPC", "PDZT00", "3", "1"},
        {"YK_YPTJ00", "YPTJPC", "SFQR00", "Y", "N"},
        {"YK_YPTJMX", "TJMXPC", "SFQR00", "Y", "N"},
    };
    for (const Case& c : cases) {
        const Sql table = Sql::PlainName(QString::fromLatin1(c.table));
        const Sql column = Sql::PlainName(QString::fromLatin1(c.column));
        const Sql key = Sql::PlainName(QString::fromLatin1(c.key));
        const Sql keyed = u" where "_sql + key + u"::text = :KEY"_sql;
        QVariantMap row {{u"HELD"_s, QString::fromLatin1(c.held)}, {u"BACK"_s, QString::fromLatin1(c.back)}};
        row.insert(u"KEY"_s,
            rightsDb->Scalar(
                u"select min("_sql + key + u"::text) from "_sql + table + u" where "_sql + column + u" = :HELD"_sql,
                row));
        if (row.value(u"KEY"_s).toString().isEmpty()) {
            // No such document in the demo: the owner confirms one (no booking follows these columns).
            row.insert(u"KEY"_s, rightsDb->Scalar(u"select min("_sql + key + u"::text) from "_sql + table));
            rightsDb->Exec(u"update "_sql + table + u" set "_sql + column + u" = :HELD"_sql + keyed, row);
        }
        ASSERT_FALSE(row.value(u"KEY"_s).toString().isEmpty()) << c.table;
        for (const Sql& statement : {u"update "_sql + table + u" set "_sql + column + u" = :BACK"_sql + keyed,
                 u"delete from "_sql + table + keyed}) {
            try {
                Transaction tx(module.get());
                module->Execute(statement, row);
                tx.Commit();
                ADD_FAILURE() << statement.Text().toStdString() << " ran";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.Message().contains(u"单据已经确认"_s))
                    << statement.Text().toStdString() << ": " << e.Message().toStdString();
            }
        }
        EXPECT_EQ(
            rightsDb->Scalar(u"select "_sql + column + u" from "_sql + table + keyed, row), QString::fromLatin1(c.held))
            << c.table;
    }
}

TEST_F(RoleRightsTest, TheReportRoleOnlyReads)
{
    const std::unique_ptr<Database> module = rightsDb->Connect();
    ReportRun run(module.get());
    Query who(
        u"select current_user U, current_setting('transaction_read_only') R, count(*) N from YF_MZCF00"_sql, run.Db());
    who.Open();
    EXPECT_EQ(who.FieldByName(u"U"_s).AsString(), TestDatabase::ReportRole());
    EXPECT_EQ(who.FieldByName(u"R"_s).AsString(), u"on"_s);
    EXPECT_GT(who.FieldByName(u"N"_s).AsInteger(), 0);
    const QString before = rightsDb->Scalar(u"select last_value from SQ_YJ_YW0000_SFDJH0"_sql);
    // Outside the run's transaction too, by its rights alone.
    const std::unique_ptr<Database> bare
        = Database::Open(u"dbname="_s + rightsDb->Name() + u" user="_s + TestDatabase::ReportRole());
    for (Database* db : {run.Db(), bare.get()}) {
        for (const Sql sql : {u"select nextval('SQ_YJ_YW0000_SFDJH0') from dual"_sql,
                 u"with d as (update YF_MZCF00 set BZ0000 = 'x' returning 1) select count(*) from d"_sql,
                 u"select yf_pin_clock('2030-01-01') from dual"_sql}) {
            EXPECT_NE(Refusal(*db, sql), QString()) << sql.Text().toStdString();
        }
    }
    EXPECT_EQ(rightsDb->Scalar(u"select last_value from SQ_YJ_YW0000_SFDJH0"_sql), before);
    EXPECT_EQ(rightsDb->Scalar(u"select count(*) from YF_MZCF00 where BZ0000 = 'x'"_sql), u"0"_s);
}

// Template and report SQL runs as the report role: it reads the staff and cards it prints, never a password,
// a password hash or a token, neither by name nor through "*" nor through a view.
TEST_F(RoleRightsTest, TheReportRoleReadsNoSecretColumn)
{
    const std::unique_ptr<Database> module = rightsDb->Connect();
    ReportRun run(module.get());
    const std::unique_ptr<Database> bare
        = Database::Open(u"dbname="_s + rightsDb->Name() + u" user="_s + TestDatabase::ReportRole());
    for (Database* db : {run.Db(), bare.get()}) {
        for (const Sql sql : {u"select YHKL00 from BM_YGBM00"_sql, u"select DLMM00 from BM_YGBM00"_sql,
                 u"select * from BM_YGBM00"_sql, u"select ICKMM0 from IC_YHXX00"_sql, u"select * from IC_YHXX00"_sql,
                 u"select ECTOKEN from BM_JKFHZ0"_sql, u"select count(*) from BM_YGBM00 where YHKL00 like 'A%'"_sql}) {
            EXPECT_NE(Refusal(*db, sql), QString()) << sql.Text().toStdString();
        }
        // What templates print of staff and cards still reads.
        EXPECT_EQ(Refusal(*db,
                      u"select a.ZWXM00, a.XKH000, b.ICKH00, b.ZT0000 from BM_YGBM00 a"
                      " left join IC_YHXX00 b on b.YGBH00 = a.YGBH00 where a.YGBH00 = 1001"_sql),
            QString());
    }
    // No view the report role may read is made of a secret column.
    EXPECT_EQ(rightsDb->Scalar(u"select coalesce(string_agg(distinct v.relname || ':' || a.attname, ','), '')"
                               " from pg_depend d join pg_rewrite w on w.oid = d.objid"
                               " join pg_class v on v.oid = w.ev_class join pg_class t on t.oid = d.refobjid"
                               " join pg_attribute a on a.attrelid = t.oid and a.attnum = d.refobjsubid"
                               " where d.classid = 'pg_rewrite'::regclass and d.refclassid = 'pg_class'::regclass"
                               " and v.oid <> t.oid and has_table_privilege(:ROLE, v.oid, 'select')"
                               " and (t.relname, a.attname) in (('bm_ygbm00', 'yhkl00'), ('bm_ygbm00', 'dlmm00'),"
                               " ('ic_yhxx00', 'ickmm0'), ('bm_jkfhz0', 'ectoken'))"_sql,
                  {{u"ROLE"_s, TestDatabase::ReportRole()}}),
        QString());
}

// Report SQL never runs on a superuser's connection: a role that may do anything could read any file or secret
// in a read-only transaction too.
TEST_F(RoleRightsTest, AReportRoleThatIsASuperuserRunsNoReport)
{
    const QString superuser
        = rightsDb->Scalar(u"select rolname from pg_roles where rolsuper and rolcanlogin order by oid limit 1"_sql);
    ASSERT_FALSE(superuser.isEmpty());
    const QByteArray saved = qgetenv("YF_REPORT_ROLE");
    qputenv("YF_REPORT_ROLE", superuser.toUtf8());
    const std::unique_ptr<Database> module = rightsDb->Connect();
    QString refusal;
    try {
        ReportRun run(module.get());
        Query q(u"select count(*) from BM_YGBM00 where YHKL00 is not null"_sql, run.Db());
        q.Open();
    } catch (const DbError& e) {
        refusal = e.Message();
    }
    qputenv("YF_REPORT_ROLE", saved);
    EXPECT_TRUE(refusal.contains(u"超级用户"_s)) << refusal.toStdString();
}

// A session of the module's role cannot move the clock for itself either: it makes no temporary table, and
// where a site gives it temporary tables, neither one named like the clock's nor its own time zones change what
// sysdate reads or what a procedure stamps, and one named like a table a procedure decides by changes nothing
// of the decision.
TEST_F(RoleRightsTest, TheModulesSessionCannotShadowTheClockOrTheTablesProceduresDecideBy)
{
    EXPECT_TRUE(Refusal(*rightsDb->Connect(), u"create temp table yf_clock (pinned timestamp(0) not null)"_sql)
                    .contains(u"permission denied to create temporary tables"_s));
    const Sql temporary = u" temporary on database "_sql + Sql::PlainName(rightsDb->Name());
    rightsDb->Exec(u"grant"_sql + temporary + u" to "_sql + Sql::PlainName(TestDatabase::ModuleRole()));
    const std::unique_ptr<Database> module = rightsDb->Connect();
    const auto scalar = [&module](const Sql& sql) {
        Query q(sql, module.get());
        q.Open();
        return q.Fields(0).AsString();
    };
    module->Execute(u"create temp table yf_clock (pinned timestamp(0) not null)"_sql);
    module->Execute(u"insert into yf_clock values ('2019-01-01 10:00:00')"_sql);
    module->Execute(u"create temp table YF_KCBDLX (BDLXBH varchar(4), BDLXMC varchar(50))"_sql);
    module->Execute(u"insert into YF_KCBDLX values ('ZZZ', '自造类型')"_sql);
    module->Execute(u"COMMIT"_sql);

    rightsDb->PinClock(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    EXPECT_EQ(scalar(u"select to_char(sysdate, 'YYYYMMDD HH24:MI') from dual"_sql), u"20240301 08:00"_s);
    // A ledger row booked in that session carries the database's date; the work is rolled back after. The stock
    // routine is the documents' routines' alone: opened to the role for this case only.
    const Sql stockRoutine = u"procedure SP_YF_KCBD00(numeric, numeric, numeric, numeric, varchar, varchar, numeric,"
                             " numeric, varchar, varchar, numeric)"_sql;
    const Sql role = Sql::PlainName(TestDatabase::ModuleRole());
    rightsDb->Exec(u"grant execute on "_sql + stockRoutine + u" to "_sql + role);
    const QVariantMap batch {{u"BM"_s, rightsDb->Scalar(u"select min(YFBMBH) from YF_PCKCMX where YKKCSL > 0"_sql)}};
    const QVariantMap move {{u"BM"_s, batch.value(u"BM"_s)},
        {u"NM"_s, rightsDb->Scalar(u"select min(YPNM00) from YF_PCKCMX where YKKCSL > 0 and YFBMBH = :BM"_sql, batch)},
        {u"KIND"_s, u"P"_s}};
    {
        Transaction tx(module.get());
        module->Execute(u"call SP_YF_KCBD00(:BM, :NM, 1, null, :KIND, 'CLOCK-TEST', 1, 1001, 'test')"_sql, move);
        EXPECT_EQ(
            scalar(u"select string_agg(JZRQ00, ',') from YF_YPMXZ0 where DJH000 = 'CLOCK-TEST'"_sql), u"20240301"_s);
        tx.Rollback();
    }
    // The procedure's list of stock change kinds is the database's, not the session's own.
    QVariantMap made = move;
    made.insert(u"KIND"_s, u"ZZZ"_s);
    QString refusal;
    try {
        Transaction tx(module.get());
        module->Execute(u"call SP_YF_KCBD00(:BM, :NM, 1, null, :KIND, 'CLOCK-TEST', 1, 1001, 'test')"_sql, made);
    } catch (const DbError& e) {
        refusal = e.Message();
    }
    EXPECT_TRUE(refusal.contains(u"库存变动类型ZZZ不存在"_s)) << refusal.toStdString();
    rightsDb->Exec(u"revoke execute on "_sql + stockRoutine + u" from "_sql + role);

    // Unpinned, the session's own time zones do not move the database's clock either.
    rightsDb->UnpinClock();
    module->Execute(u"select set_config('orafce.timezone', 'Etc/GMT-14', false), "
                    "set_config('timezone', 'Etc/GMT+12', false) from dual"_sql);
    const double moduleClock = scalar(u"select extract(epoch from sysdate::timestamp) from dual"_sql).toDouble();
    const double ownersClock = rightsDb->Scalar(u"select extract(epoch from sysdate()::timestamp)"_sql).toDouble();
    EXPECT_LT(std::abs(moduleClock - ownersClock), 120) << moduleClock << " against " << ownersClock;
    EXPECT_EQ(rightsDb->Scalar(u"select count(*) from YF_YPMXZ0 where DJH000 = 'CLOCK-TEST'"_sql), u"0"_s);
    module->Execute(u"ROLLBACK"_sql);
    rightsDb->Exec(u"revoke"_sql + temporary + u" from "_sql + Sql::PlainName(TestDatabase::ModuleRole()));
}

// Every function and procedure of the schema that reads a table by name finds it in the schema: its own
// search path puts the session's temporary tables last, or it names the schema of each table it reads.
TEST_F(RoleRightsTest, FunctionsReadingTablesFixTheirSearchPath)
{
    EXPECT_EQ(rightsDb->Scalar(
                  u"with rels as (select distinct lower(c.relname) r from pg_class c"
                  " join pg_namespace n on n.oid = c.relnamespace"
                  " where n.nspname in ('public', 'pg_catalog') and c.relkind in ('r', 'v', 'm', 'S', 'p', 'f')),"
                  " fns as (select p.oid::regprocedure::text sig, l.lanname lang, lower(p.prosrc) src, p.proconfig"
                  " from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
                  " join pg_language l on l.oid = p.prolang"
                  " where n.nspname = 'public' and l.lanname in ('sql', 'plpgsql') and not exists (select 1"
                  " from pg_depend d where d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e'))"
                  " select coalesce(string_agg(sig, ', ' order by sig), '') from fns f"
                  " where not exists (select 1 from unnest(f.proconfig) c where c ~ '^search_path=.*pg_temp$')"
                  " and (f.lang = 'plpgsql'"
                  " or exists (select 1 from rels where f.src ~ ('(^|[^.[:alnum:]_])' || r || '\\M')))"_sql),
        QString());
}

// Tables the owner makes later (a fixture, a site's own table) are the module's to use at once.
TEST_F(RoleRightsTest, TablesMadeLaterByTheOwnerAreTheModulesToo)
{
    rightsDb->Exec(u"create table t_rights_later (id serial, txt varchar2(10))"_sql);
    const std::unique_ptr<Database> module = rightsDb->Connect();
    EXPECT_EQ(Refusal(*module,
                  u"with d as (insert into t_rights_later (txt) values ('a') returning id) select id from d"_sql),
        QString());
    EXPECT_EQ(rightsDb->Scalar(u"select count(*) from t_rights_later"_sql), u"1"_s);
}

// Neither the module's role nor the report role reads a password form, a password hash or a key of the password
// forms, and neither writes one: sign-in and password checks go through the database's own routines.
TEST_F(RoleRightsTest, NeitherRoleReadsOrWritesAPasswordOrItsKeys)
{
    const std::unique_ptr<Database> module = rightsDb->Connect();
    const std::unique_ptr<Database> report
        = Database::Open(u"dbname="_s + rightsDb->Name() + u" user="_s + TestDatabase::ReportRole());
    const QString hash1011 = rightsDb->Scalar(u"select YHKL00 from BM_YGBM00 where YGBH00 = 1011"_sql);
    ASSERT_EQ(hash1011.size(), 32);
    const Sql keyCount
        = u"select count(*) from XT_XTCS00"
          " where NAME00 in ('OperatorHashKey', 'StoredTextKey', 'EmptyPasswordMarker', 'NoPasswordValue')"_sql;
    ASSERT_EQ(rightsDb->Scalar(keyCount), u"4"_s);

    const Sql refused[] = {
        u"select YHKL00 from BM_YGBM00 where YGBH00 = 1011"_sql,
        u"select DLMM00 from BM_YGBM00"_sql,
        u"select * from BM_YGBM00"_sql,
        u"select count(*) from BM_YGBM00 where YHKL00 like 'A%'"_sql,
        u"select ICKMM0 from IC_YHXX00"_sql,
        u"select * from IC_YHXX00"_sql,
        u"select * from yf_password_held"_sql,
        u"select yf_operator_password_hash(1011, 'Ward1011') from dual"_sql,
        u"select yf_decode_stored_password('abcde') from dual"_sql,
        u"select yf_password_key('OperatorHashKey') from dual"_sql,
        u"with d as (update BM_YGBM00 set YHKL00 = null where YGBH00 = 1011 returning 1) select count(*) from d"_sql,
        u"with d as (update BM_YGBM00 set DLMM00 = 'x' where YGBH00 = 1011 returning 1) select count(*) from d"_sql,
        u"with d as (update IC_YHXX00 set ICKMM0 = null returning 1) select count(*) from d"_sql,
        u"with d as (insert into BM_YGBM00 (YGBH00, ZWXM00, XKH000, YHKL00, CZBZ00)"
        " values (7999, '新人', 'NEW1', '0123456789ABCDEF0123456789ABCDEF', 1) returning 1) select count(*) from d"_sql,
        u"with d as (insert into XT_XTCS00 (NAME00, VALUE0) values ('OperatorHashKey', 'mine')"
        " on conflict (NAME00) do update set VALUE0 = 'mine' returning 1) select count(*) from d"_sql,
        u"with d as (delete from yf_password_held returning 1) select count(*) from d"_sql,
    };
    struct Role
    {
        const char* name;
        Database* db;
    };
    for (const Role& role : {Role {"module", module.get()}, Role {"report", report.get()}}) {
        SCOPED_TRACE(role.name);
        for (const Sql& sql : refused) {
            EXPECT_NE(Refusal(*role.db, sql), QString()) << sql.Text().toStdString();
        }
        // The keys are not there for it: not by name, not among all parameters, not to change or remove.
        const auto count = [&role](const Sql& sql) {
            Query q(sql, role.db);
            q.Open();
            const QString n = q.Fields(0).AsString();
            q.Close();
            return n;
        };
        EXPECT_EQ(count(keyCount), u"0"_s);
        EXPECT_EQ(count(u"select count(*) from XT_XTCS00 where VALUE0 = 'DemoKeys482#$%'"_sql), u"0"_s);
        EXPECT_NE(count(u"select count(*) from XT_XTCS00"_sql), u"0"_s);
        role.db->Execute(u"ROLLBACK"_sql);
    }
    // Other parameters stay the module's to write; the keys are not among the rows it reaches.
    const struct
    {
        Sql sql;
        bool rowsReached;
    } writes[] = {
        {u"with d as (update XT_XTCS00 set VALUE0 = VALUE0 returning 1) select count(*) from d"_sql, true},
        {u"with d as (update XT_XTCS00 set VALUE0 = 'mine' where NAME00 = 'OperatorHashKey' returning 1)"
         " select count(*) from d"_sql,
            false},
        {u"with d as (delete from XT_XTCS00 where NAME00 like '%Key' or NAME00 like '%Password%' returning 1)"
         " select count(*) from d"_sql,
            false},
    };
    for (const auto& write : writes) {
        Transaction tx(module.get());
        Query q(write.sql, module.get());
        q.Open();
        EXPECT_EQ(q.Fields(0).AsString() != u"0"_s, write.rowsReached) << write.sql.Text().toStdString();
        q.Close();
        tx.Rollback();
    }
    EXPECT_EQ(rightsDb->Scalar(keyCount), u"4"_s);
    EXPECT_EQ(
        rightsDb->Scalar(u"select VALUE0 from XT_XTCS00 where NAME00 = 'OperatorHashKey'"_sql), u"DemoKeys482#$%"_s);
    EXPECT_EQ(rightsDb->Scalar(u"select YHKL00 from BM_YGBM00 where YGBH00 = 1011"_sql), hash1011);
    EXPECT_EQ(rightsDb->Scalar(u"select count(*) from BM_YGBM00 where YGBH00 = 7999"_sql), u"0"_s);

    // What the module reads of staff and cards, the health card's token, and the sign-in routines.
    for (const Sql sql : {u"select YGBH00, ZWXM00, XKH000, BMBH00, CZBZ00 from BM_YGBM00 where YGBH00 = 1011"_sql,
             u"select ICKH00, ICKNBH, KMH000, BRID00, YGBH00, ZT0000 from IC_YHXX00"_sql,
             u"select ECTOKEN from BM_JKFHZ0"_sql,
             u"select P_RESULT from yf_sign_in('2', 'ZY01', 'Ward1011', null, 'N')"_sql,
             u"select yf_verify_operator_password('ZY01', 'Ward1011') from dual"_sql,
             u"select yf_check_checker_password('ZY01', 'Ward1011', 'N') from dual"_sql}) {
        EXPECT_EQ(Refusal(*module, sql), QString()) << sql.Text().toStdString();
    }
    // No view the module's role may read is made of a password column.
    EXPECT_EQ(rightsDb->Scalar(u"select coalesce(string_agg(distinct v.relname || ':' || a.attname, ','), '')"
                               " from pg_depend d join pg_rewrite w on w.oid = d.objid"
                               " join pg_class v on v.oid = w.ev_class join pg_class t on t.oid = d.refobjid"
                               " join pg_attribute a on a.attrelid = t.oid and a.attnum = d.refobjsubid"
                               " where d.classid = 'pg_rewrite'::regclass and d.refclassid = 'pg_class'::regclass"
                               " and v.oid <> t.oid and has_table_privilege(:ROLE, v.oid, 'select')"
                               " and (t.relname, a.attname) in (('bm_ygbm00', 'yhkl00'), ('bm_ygbm00', 'dlmm00'),"
                               " ('ic_yhxx00', 'ickmm0'))"_sql,
                  {{u"ROLE"_s, TestDatabase::ModuleRole()}}),
        QString());
    // ... but not the report role, which signs nobody in.
    EXPECT_NE(Refusal(*report, u"select yf_verify_operator_password('ZY01', 'Ward1011') from dual"_sql), QString());
}

// Template SQL runs as the report role: the role itself, not only the module's connection, ends a statement after
// 60 s and limits the temporary files a statement may write.
TEST_F(RoleRightsTest, TheReportRoleHasItsOwnStatementAndTemporaryFileLimits)
{
    const std::unique_ptr<Database> report
        = Database::Open(u"dbname="_s + rightsDb->Name() + u" user="_s + TestDatabase::ReportRole());
    Query q(u"select current_setting('statement_timeout') T, current_setting('temp_file_limit') F from dual"_sql,
        report.get());
    q.Open();
    EXPECT_EQ(q.FieldByName(u"T"_s).AsString(), u"1min"_s);
    EXPECT_EQ(q.FieldByName(u"F"_s).AsString(), u"1GB"_s);
    q.Close();
    // A limit the role cannot lift for itself.
    EXPECT_NE(Refusal(*report, u"select set_config('temp_file_limit', '-1', false) from dual"_sql), QString());
    report->Execute(u"ROLLBACK"_sql);
}
