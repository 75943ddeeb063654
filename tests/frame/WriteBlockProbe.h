#pragma once
// Write blocks made to fail half-way, and what they leave behind seen from another workstation.
//
// InstallHalfWay arms a table once per suite database: a trigger that raises and a check constraint that
// refuses, both only for a row whose column holds a value the test names. The third way, an
// exception of the program itself, is thrown before that statement is sent (HalfWayFailure).

#include "Database.h"
#include "Prompt.h"
#include "QtPrinters.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

enum class HalfWay { DatabaseError, RefusedCheck, Exception };

inline const char* HalfWayName(HalfWay how)
{
    switch (how) {
    case HalfWay::DatabaseError:
        return "database error";
    case HalfWay::RefusedCheck:
        return "refused check";
    case HalfWay::Exception:
        return "exception";
    }
    return "?";
}

// A name for a parameterised test.
inline std::string HalfWayId(HalfWay how)
{
    switch (how) {
    case HalfWay::DatabaseError:
        return "DatabaseError";
    case HalfWay::RefusedCheck:
        return "RefusedCheck";
    case HalfWay::Exception:
        return "Exception";
    }
    return "Unknown";
}

inline constexpr HalfWay kEveryHalfWay[] = {HalfWay::DatabaseError, HalfWay::RefusedCheck, HalfWay::Exception};

// Once per suite database, before any test holds a lock on the table: `column` of `table` is where the
// armed value is looked for (names of the schema, lower case).
inline void InstallHalfWay(const TestDatabase& db, const QString& table, const QString& column)
{
    db.Exec("do $$ begin if to_regclass('t_half_way') is null then "_sql
            "create table t_half_way (tab varchar, kind varchar, val varchar); end if; end $$;"_sql
            "create or replace function t_half_way_passes(p_tab varchar, p_val varchar) returns boolean "_sql
            "language sql stable as $$ select not exists (select 1 from t_half_way "_sql
            "where tab = p_tab and kind = 'check' and val = p_val) $$;"_sql
            "create or replace function t_half_way_raise() returns trigger language plpgsql as $$ begin "_sql
            "if exists (select 1 from t_half_way where tab = TG_ARGV[0] and kind = 'error' "_sql
            "and val = to_jsonb(new) ->> TG_ARGV[1]) then raise exception 'P0001: 写入中途失败!*'; end if; "_sql
            "return new; end $$;"_sql
            "create or replace function t_half_way_install(p_tab varchar, p_col varchar) returns void "_sql
            "language plpgsql as $$ begin "_sql
            "execute format('create trigger t_half_way before insert or update on %I for each row "_sql
            "execute function t_half_way_raise(%L, %L)', p_tab, p_tab, p_col); "_sql
            "execute format('alter table %I add constraint t_half_way "_sql
            "check (t_half_way_passes(%L, %I::text)) not valid', p_tab, p_tab, p_col); end $$"_sql);
    db.Exec("select t_half_way_install(:TAB, :COL)"_sql,
        {{QStringLiteral("TAB"), table.toLower()}, {QStringLiteral("COL"), column.toLower()}});
}

// The write of `table` whose column holds `value` fails the given way on `db` (the module's connection).
// The exception stops the statement that writes `table` with `value` among its values, or, when
// `statementStart` is given, the statement that begins with it.
class HalfWayFailure
{
public:
    HalfWayFailure(const TestDatabase& testDb, Database* db, HalfWay how, const QString& table, const QString& value,
        const QString& statementStart = {})
        : testDb_(testDb)
        , db_(db)
    {
        if (how == HalfWay::Exception) {
            const QByteArray wanted = value.toUtf8();
            db_->SetBoundStatementObserver(
                [table, wanted, statementStart](const QString& sql, const Database::BoundValues& values) {
                    const QString text = sql.simplified();
                    if (!statementStart.isEmpty()) {
                        if (text.startsWith(statementStart, Qt::CaseInsensitive))
                            throw std::runtime_error("stopped half-way by the test");
                        return;
                    }
                    if (text.startsWith(QStringLiteral("select"), Qt::CaseInsensitive)
                        || !text.contains(table, Qt::CaseInsensitive))
                        return;
                    for (const auto& v : values)
                        if (v && *v == wanted)
                            throw std::runtime_error("stopped half-way by the test");
                });
            return;
        }
        testDb_.Exec("insert into t_half_way values (:TAB, :KIND, :VAL)"_sql,
            {{QStringLiteral("TAB"), table.toLower()},
                {QStringLiteral("KIND"),
                    how == HalfWay::DatabaseError ? QStringLiteral("error") : QStringLiteral("check")},
                {QStringLiteral("VAL"), value}});
    }
    ~HalfWayFailure()
    {
        db_->SetBoundStatementObserver(nullptr);
        testDb_.Exec("delete from t_half_way"_sql);
    }
    HalfWayFailure(const HalfWayFailure&) = delete;
    HalfWayFailure& operator=(const HalfWayFailure&) = delete;

private:
    const TestDatabase& testDb_;
    Database* db_;
};

// Runs the routine as a handler would meet it: whatever it throws is caught here (a test of what it
// leaves, not of how it ends).
template <class Routine> void RunToTheEnd(Routine routine)
{
    try {
        routine();
    } catch (...) { }
}

// What the module's session left behind, seen from another workstation (its state by the owner: no workstation
// reads another's activity).
struct LeftBehind
{
    QString sessionState; // pg_stat_activity.state: "idle" when no transaction is open
    bool rowFree = false; // the row the block wrote first exists and can be locked at once
};

inline LeftBehind SeenFromAnotherWorkstation(
    const TestDatabase& testDb, int modulePid, const Sql& lockRow, const QVariantMap& params = {})
{
    LeftBehind seen;
    seen.sessionState = testDb.Scalar(
        "select state from pg_stat_activity where pid = :PID"_sql, {{QStringLiteral("PID"), modulePid}});
    std::unique_ptr<Database> other = testDb.Connect();
    try {
        Query lock(lockRow, other.get());
        for (auto it = params.begin(); it != params.end(); ++it)
            lock.ParamByName(it.key()).SetValue(it.value());
        lock.Open();
        seen.rowFree = !lock.IsEmpty();
    } catch (const DbError& e) {
        EXPECT_EQ(e.SqlState(), QStringLiteral("55P03")) << e.Message().toStdString();
    }
    other->Rollback();
    return seen;
}

// Notes for every box whether the module's connection was inside a transaction while it showed: a box
// in front of rows still locked holds every other workstation up for as long as it stays open.
class BoxWatch : public ScriptedPrompter
{
public:
    explicit BoxWatch(Database* db)
        : db_(db)
    { }
    PromptReply Ask(const PromptRequest& request) override
    {
        openWhileShown.push_back(db_->Connected() && db_->InTransaction());
        return ScriptedPrompter::Ask(request);
    }
    bool AnyShownWhileOpen() const
    {
        for (bool open : openWhileShown)
            if (open)
                return true;
        return false;
    }
    std::vector<bool> openWhileShown;

private:
    Database* db_;
};
