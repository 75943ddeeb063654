// A workstation sets its own session as it likes (the extension's concatenation, date format and clock zone, the
// time zone, the date and interval styles, the digits of a float, the escapes of a literal, NULL in an array,
// the isolation, the plans, the output of bytes): the owner's routines mean the same under every such setting.
// Each routine of the table is called with bad arguments in a session of each setting and answers as it does in
// a session as the database sets it: the same refusal in the system's words with nothing written, or the same
// answer, never the server's own text.

#include "Database.h"
#include "Refusal.h"
#include "SessionSignIn.h"
#include "TableSnapshot.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace session_settings {

struct Setting
{
    QString name;
    QString value;
};

struct Case
{
    const char* what;
    Sql call; // as 赵药师 (1011) signed in at the inpatient pharmacy 402
    QVariantMap values;
    Sql written = {}; // for a call that books: what it wrote, read in its transaction before the rollback
    QString answer = {}; // in a session as the database sets it: the refusal, or the answer
};

// What the routines write, for "nothing written".
const QList<SnapshotTable> kWritten {{u"YF_YPCKD0"_sql}, {u"YF_YPCKMX"_sql}, {u"YF_KSJY00"_sql}, {u"YF_KSJYMX"_sql},
    {u"YF_YPRKD0"_sql}, {u"YF_YPRKMX"_sql}, {u"YF_YPKCXX"_sql}, {u"YF_PCKCMX"_sql}, {u"YF_YPMXZ0"_sql},
    {u"YF_DJPCMX"_sql}, {u"YJ_YW0000"_sql}};

class SessionSettings : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        db = new TestDatabase;
        // A paid service order, carried out below: the day it is done on is the site's.
        db->Exec(u"insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZXSL00, SFDJH0) values (991, 50001, 1, 0, 77);"
                 " insert into YJ_YWJJ00 (YJDJH0, ZFJE00) values (991, 10)"_sql);
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    // A workstation whose session carries the settings before anything else runs on it (a routine's text is read
    // once a session), signed in as 赵药师 at 402.
    static std::unique_ptr<Database> Workstation(const QList<Setting>& settings)
    {
        std::unique_ptr<Database> module = db->Connect(TestDatabase::SignIn::Nobody);
        for (const Setting& s : settings) {
            Transaction tx(module.get());
            module->Execute(u"select set_config(:N, :V, false)"_sql, {{u"N"_s, s.name}, {u"V"_s, s.value}});
            tx.Commit();
        }
        EXPECT_EQ(SignInAs(*module, u"ZY01"_s, DemoPassword(u"ZY01"_s), 402), 1011);
        return module;
    }

    // What the call answers, in a transaction rolled back after: its coded refusal, or its answer (the row it
    // returns, then what it wrote); a refusal that left anything written says so.
    static QString Outcome(Database& module, const Case& c)
    {
        Transaction tx(&module);
        const Sql snapshot = u"select "_sql + SnapshotLines(kWritten) + u" S"_sql;
        const auto books = [&module, &snapshot] {
            Query q(snapshot, &module);
            q.Open();
            return q.FieldByName(u"S"_s).AsString();
        };
        const QString before = books();
        QString outcome;
        try {
            if (c.written.IsEmpty()) {
                Query q(c.call, &module);
                for (auto it = c.values.begin(); it != c.values.end(); ++it)
                    q.ParamByName(it.key()).SetValue(it.value());
                q.Open();
                QStringList fields;
                for (int i = 0; i < q.FieldCount(); ++i)
                    fields << q.Fields(i).AsString();
                outcome = fields.join(u'|');
            } else {
                module.Execute(c.call, c.values);
                Query q(c.written, &module);
                q.Open();
                outcome = u"→ "_s + q.Fields(0).AsString();
            }
        } catch (const DbError& e) {
            outcome = CodedRefusal(e);
        }
        if (c.written.IsEmpty() && books() != before)
            outcome += u" (and wrote)"_s;
        tx.Rollback();
        return outcome;
    }

    static inline TestDatabase* db = nullptr;
};

TEST_F(SessionSettings, RoutinesAnswerBadArgumentsAlikeWhateverTheSessionSet)
{
    // A zone whose day is not the site's at this moment: one of the two always is.
    const QString farZone = db->Scalar(
        u"select case when to_char(now() at time zone 'Etc/GMT-14', 'YYYYMMDD') <> to_char(sysdate(), 'YYYYMMDD')"
        " then 'Etc/GMT-14' else 'Etc/GMT+12' end"_sql);
    const QString yesterday = db->Scalar(u"select to_char(sysdate() - 1, 'YYYYMMDD')"_sql);
    const QList<Setting> settings {
        {u"orafce.varchar2_null_safe_concat"_s, u"off"_s},
        {u"orafce.nls_date_format"_s, u"DD.MM.YY"_s},
        {u"orafce.timezone"_s, farZone},
        {u"TimeZone"_s, farZone},
        {u"DateStyle"_s, u"SQL, DMY"_s},
        {u"IntervalStyle"_s, u"sql_standard"_s},
        {u"extra_float_digits"_s, u"-15"_s},
        {u"transform_null_equals"_s, u"on"_s},
        {u"standard_conforming_strings"_s, u"off"_s},
        {u"array_nulls"_s, u"off"_s},
        {u"default_transaction_isolation"_s, u"serializable"_s},
        {u"plan_cache_mode"_s, u"force_generic_plan"_s},
        {u"bytea_output"_s, u"escape"_s},
    };
    const Case cases[] = {
        {"a borrowing's conversion with a quantity that is no number",
            u"call SP_YF_JYDZCKD('0000008701', '0', '8701,1x5', 1011, 402, 'N', null, null, null, null)"_sql, {}, {},
            u"|0|转出库明细8701,1x5无效!|"_s},
        {"a borrowing's conversion of more than came back",
            u"call SP_YF_JYDZCKD('0000008701', '0', '8701,100', 1011, 402, 'N', null, null, null, null)"_sql, {}, {},
            u"|0|阿莫西林胶囊的转出库数量超出已归还未转出库的数量!|可转出库数量:0"_s},
        {"a deposit slip's confirmation of a number with a letter",
            u"call SP_YF_KSJYQR('12s', 1011, 402, 'N', null, null, null)"_sql, {}, {}, u"0|寄存单12s不存在!|"_s},
        {"a pick-up slip's settlement of a number with a letter", u"call SP_YF_JSKSJY('12s', 402, 1011)"_sql, {}, {},
            u"P0001 取药单12s不存在!"_s},
        {"a sheet's step that is none", u"call SP_YF_BYDPFYCZ(null, '0000008701', null, 1011, 402, 'N')"_sql, {}, {},
            u"0|操作类型错误!|POPFLAG="_s},
        {"another pharmacy's stock-out confirmed",
            u"call SP_YF_YPCKD0_AUDIT('0000000001', null, null, 1011, 402, 'N', null, null, null)"_sql, {}, {},
            u"0|出库单0000000001不属于本药房,不能确认!|"_s},
        {"an age of a day", u"select SF_XT_CSRQTONL(:BORN)"_sql, {{u"BORN"_s, yesterday}}, {}, u"1天"_s},
        {"a service order carried out on the site's day", u"call SP_YJ_YWZX00(991, null, 1, 0, 'ZY01', 402)"_sql, {},
            u"select XMZT00 || ' ' || (ZXRQ00 = to_char(sysdate(), 'YYYYMMDD')) from YJ_YW0000 where YJDJH0 = 991"_sql,
            u"→ 2 true"_s},
    };

    // As the database sets the session: the answers of the table.
    {
        const std::unique_ptr<Database> module = Workstation({});
        for (const Case& c : cases)
            EXPECT_EQ(Outcome(*module, c), c.answer) << c.what;
    }
    // Each setting alone, then all of them at once.
    QList<QList<Setting>> sessions;
    for (const Setting& s : settings)
        sessions.append({s});
    sessions.append(settings);
    for (const QList<Setting>& session : sessions) {
        const QString shown = session.size() == 1 ? session.first().name + u" = "_s + session.first().value
                                                  : u"every setting at once"_s;
        SCOPED_TRACE(shown.toStdString());
        const std::unique_ptr<Database> module = Workstation(session);
        for (const Case& c : cases)
            EXPECT_EQ(Outcome(*module, c), c.answer) << c.what;
    }
}

// The load fixes the settings on every routine a session enters (those the module's role runs and the trigger
// functions), and the routines they call run under them. A function that carries no setting is inlined into its
// caller's statement: its text holds nothing a session's setting reads (no backslash in a literal). No routine
// reads the clock in the session's own zone: the site's day is sysdate()'s.
TEST_F(SessionSettings, EveryRoutineASessionEntersFixesTheSettingsItsTextReads)
{
    const Sql entered = u"select p.proname, p.proconfig, p.prosrc from pg_proc p"
                        " join pg_language l on l.oid = p.prolang"
                        " where p.pronamespace = 'public'::regnamespace and l.lanname in ('sql', 'plpgsql')"
                        " and (p.proname = any (yf_module_routines()) or p.prorettype = 'trigger'::regtype)"_sql;
    EXPECT_EQ(db->Scalar(u"select string_agg(e.proname || ' ' || s.name, ', ' order by e.proname, s.name) from ("_sql
                  + entered
                  + u") e cross join (values ('standard_conforming_strings=on'),"
                    " ('orafce.varchar2_null_safe_concat=on')) s (name)"
                    " where e.proconfig is not null and s.name <> all (e.proconfig)"_sql),
        u""_s);
    EXPECT_EQ(db->Scalar(u"select string_agg(e.proname, ', ' order by e.proname) from ("_sql + entered
                  + u") e where e.proconfig is null and position(chr(92) in e.prosrc) > 0"_sql),
        u""_s);
    EXPECT_EQ(db->Scalar(u"select string_agg(p.proname, ', ' order by p.proname) from pg_proc p"
                         " where p.pronamespace = 'public'::regnamespace and p.prosrc ~* ('(^|[^a-z_])(localtimestamp"
                         "|localtime|current_date|current_time|current_timestamp|now[[:space:]]*[(]|clock_timestamp"
                         "|statement_timestamp|transaction_timestamp|timeofday)($|[^a-z_])')"_sql),
        u""_s);
}

} // namespace session_settings
