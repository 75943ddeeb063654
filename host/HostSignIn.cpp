#include "HostSignIn.h"

#include "Database.h"
#include "HostDatabase.h"
#include "HostSettings.h"
#include "uModuleGlobals.h"
#include "uOperatorLogin.h"

using namespace Qt::StringLiterals;

QString HostSystemCode(const HostDatabase& db, const HostContextData& context)
{
    const QString configured = FindHostSetting(context.settings, u"MAIN"_s, u"SystemCode"_s);
    if (!configured.isEmpty())
        return configured;
    return db.Value("select coalesce(min(XTDM00), '') from XT_YYXT00"_sql);
}

int HostSignIn(const HostDatabase& db, HostContextData& context, const QString& badge, const QString& password,
    const QString& caption)
{
    context.sysParams.clear();
    for (const QStringList& r :
        db.Rows("select NAME00, coalesce(VALUE0, '') from XT_XTCS00 order by NAME00"_sql))
        context.sysParams.append({r.at(0), r.at(1)});
    const THostContext* saved = HostContext;
    HostContext = context.Context();
    Database database(db.Handle());
    int result = -1;
    try {
        Query q(Sql(), &database);
        result = LoginOperator(&q, HostSystemCode(db, context), badge, caption, password);
    } catch (...) {
        database.Rollback();
        HostContext = saved;
        throw;
    }
    // The reads opened a transaction on the host's connection: it ends here (the check commits its own writes).
    database.Rollback();
    HostContext = saved;
    return result;
}
