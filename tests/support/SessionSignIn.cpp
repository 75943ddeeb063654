/*
 * Signs a module connection in by two roads. SignInAs calls the database's own routine with a
 * badge and password on that connection; the others write or delete yf_signed_in rows through the
 * owner's connection, tied to the module's session by its backend pid and start time.
 */
#include "SessionSignIn.h"

#include "Database.h"
#include "TestDatabase.h"

using namespace Qt::StringLiterals;

QString DemoPassword(const QString& badge)
{
    static const QHash<QString, QString> own {
        {u"ZY01"_s, u"Ward1011"_s}, {u"ZY02"_s, u"Ward1012"_s}, {u"HS01"_s, u"Ward3001"_s}, {u"KS01"_s, u"ks01"_s}};
    // The lookup ignores case, but a badge without an entry comes back exactly as given.
    return own.value(badge.toUpper(), badge);
}

int SignInAs(Database& module, const QString& badge, const QString& password, int dept)
{
    Transaction tx(&module);
    Query q(u"select P_RESULT from yf_sign_in('2', :XKH000, :MM0000, null, 'N', :BMBH00)"_sql, &module);
    q.ParamByName(u"XKH000"_s).SetAsString(badge);
    q.ParamByName(u"MM0000"_s).SetAsString(password);
    // No department goes in as null, not as 0.
    q.ParamByName(u"BMBH00"_s).SetValue(dept > 0 ? QVariant(dept) : QVariant());
    q.Open();
    const int result = int(q.Fields(0).AsInteger());
    q.Close();
    tx.Commit();
    return result;
}

void SignInEveryone(const TestDatabase& db, Database& module)
{
    // Someone of department 401 who is also granted 402 gets three rows: 401, 402 and null. The
    // union drops a grant that repeats the own department, and conflicting rows are skipped, so a
    // repeated call does no harm.
    db.Exec(u"insert into yf_signed_in (pid, backend_start, YGBH00, BMBH00)"
            " select a.pid, a.backend_start, s.YGBH00, s.BMBH00 from pg_stat_get_activity(:PID) a,"
            " (select y.YGBH00, d.BMBH00 from BM_YGBM00 y"
            "   cross join lateral (select y.BMBH00 union select q.BMBH00 from XT_YHBMQX q where q.YGBH00 = y.YGBH00"
            "                       union select null) d"
            "  where coalesce(y.CZBZ00, 1) <> 2) s"
            " where a.backend_start is not null"
            " on conflict do nothing"_sql,
        {{u"PID"_s, module.BackendPid()}});
}

void SignInFor(const TestDatabase& db, Database& module, int staff, int dept)
{
    db.Exec(u"insert into yf_signed_in (pid, backend_start, YGBH00, BMBH00)"
            " select a.pid, a.backend_start, :YGBH00, :BMBH00 from pg_stat_get_activity(:PID) a"
            " where a.backend_start is not null on conflict do nothing"_sql,
        {{u"PID"_s, module.BackendPid()}, {u"YGBH00"_s, staff}, {u"BMBH00"_s, dept}});
}

void ForgetSignIns(const TestDatabase& db, Database& module)
{
    db.Exec(u"delete from yf_signed_in where pid = :PID"_sql, {{u"PID"_s, module.BackendPid()}});
}

void SignInAsWorkstation(const TestDatabase& db, Database& module, int staff, int dept)
{
    // Clearing comes first; the other way round it would delete the new row too.
    ForgetSignIns(db, module);
    SignInFor(db, module, staff, dept);
}
