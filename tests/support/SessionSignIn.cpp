#include "SessionSignIn.h"

#include "Database.h"
#include "TestDatabase.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

QString DemoPassword(const QString& badge)
{
    static const QHash<QString, QString> own {{u"ZY01"_s, u"Ward1011"_s}, {u"ZY02"_s, u"Ward1012"_s},
        {u"HS01"_s, u"Ward3001"_s}, {u"KS01"_s, u"ks01"_s}};
    return own.value(badge.toUpper(), badge);
}

int SignInAs(Database& module, const QString& badge, const QString& password, int dept)
{
    Query q(u"select P_RESULT from yf_sign_in('2', :XKH000, :MM0000, null, 'N', :BMBH00)"_sql, &module);
    q.ParamByName(u"XKH000"_s).SetAsString(badge);
    q.ParamByName(u"MM0000"_s).SetAsString(password);
    q.ParamByName(u"BMBH00"_s).SetValue(dept > 0 ? QVariant(dept) : QVariant());
    q.Open();
    const int result = int(q.Fields(0).AsInteger());
    q.Close();
    module.Execute(u"COMMIT"_sql);
    return result;
}

void SignInDemoStaff(const TestDatabase& db, Database& module)
{
    const QString pairs = db.Scalar(
        u"select string_agg(XKH000 || ':' || BMBH00, ',' order by YGBH00, BMBH00) from ("
        " select y.YGBH00, y.XKH000, y.BMBH00 from BM_YGBM00 y where y.XKH000 is not null and y.BMBH00 is not null"
        " and coalesce(y.CZBZ00, 1) <> 2"
        " union select y.YGBH00, y.XKH000, q.BMBH00 from BM_YGBM00 y join XT_YHBMQX q on q.YGBH00 = y.YGBH00"
        " where y.XKH000 is not null and coalesce(y.CZBZ00, 1) <> 2) s"_sql);
    for (const QString& pair : pairs.split(u',', Qt::SkipEmptyParts)) {
        const QString badge = pair.section(u':', 0, 0);
        const int dept = pair.section(u':', 1).toInt();
        if (SignInAs(module, badge, DemoPassword(badge), dept) < 0)
            throw std::runtime_error("the demo staff member " + badge.toStdString() + " could not sign in");
    }
}
