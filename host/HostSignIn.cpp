/*
 * Signs an operator in through the module's exported login routine. The system code and the system
 * parameters are fetched first, then the texts go over as UTF-8 together with the database handle
 * and the context. HostSignInFromFile supplies badge and password itself and ends in the same
 * HostSignIn.
 */
#include "HostSignIn.h"

#include "HostDatabase.h"
#include "HostModule.h"
#include "HostSettings.h"
#include "ListPrompter.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

QString HostSystemCode(const HostDatabase& db, const HostContextData& context)
{
    const QString configured = FindHostSetting(context.settings, u"MAIN"_s, u"SystemCode"_s);
    if (!configured.isEmpty())
        return configured;
    // An aggregate gives one row even for an empty table, and coalesce turns its null into an
    // empty code.
    return db.Value("select coalesce(min(XTDM00), '') from XT_YYXT00"_sql);
}

TLoginDllOperator ModuleLogin()
{
    QString error;
    void* library = LoadHostModule(&error);
    auto* login = reinterpret_cast<TLoginDllOperator>(HostModuleExport(library, "LoginDllOperator", &error));
    if (!login)
        throw std::runtime_error(error.toStdString());
    return login;
}

int HostSignIn(TLoginDllOperator login, const HostDatabase& db, HostContextData& context, const QString& badge,
    const QString& password, const QString& caption)
{
    // Cleared first, so that a second attempt with the same context does not list the parameters
    // twice.
    context.sysParams.clear();
    for (const QStringList& r : db.Rows("select NAME00, coalesce(VALUE0, '') from XT_XTCS00 order by NAME00"_sql))
        context.sysParams.append({r.at(0), r.at(1)});
    // These arrays must outlive the login call, which gets bare pointers into them.
    const QByteArray system = HostSystemCode(db, context).toUtf8();
    const QByteArray who = badge.toUtf8();
    const QByteArray typed = password.toUtf8();
    const QByteArray road = caption.toUtf8();
    const int result = login(
        db.Handle(), system.constData(), who.constData(), typed.constData(), road.constData(), context.Context());
    if (result == YF_LOGIN_NOT_CHECKED)
        throw std::runtime_error("the operator's password could not be checked");
    return result;
}

int HostSignInFromFile(
    TLoginDllOperator login, const HostDatabase& db, HostContextData& context, const QString& passwordsFile)
{
    const QString badge = db.Value("select coalesce(max(XKH000), '') from BM_YGBM00 where YGBH00 = $1::numeric"_sql,
        {QString::number(context.operatorNo)});
    // The badge is looked up in upper case: "ab1" is searched as "AB1".
    return HostSignIn(login, db, context, badge, ListPrompter::ReadPasswords(passwordsFile).value(badge.toUpper()));
}
