#include "uWardDispensingState.h"

#include "Database.h"
#include "uDLLDM.h"
#include "uModuleGlobals.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

void SetWardWaiting(const QVariant& ward)
{
    const QVariantMap keys {{u"YFBMBH"_s, PharmacyDeptNo}, {u"BQBMBH"_s, ward}};
    HisDatabase()->Execute(u"UPDATE BM_BQFYZT SET FYZT00='1'"
                           " WHERE YFBMBH=:YFBMBH"
                           "   AND BQBMBH=:BQBMBH"_sql,
        keys);
    HisDatabase()->Execute(u"UPDATE YF_YZYPSQ SET FYBZ00='0'"
                           " WHERE YFBMBH=:YFBMBH"
                           "   AND BQBMBH=:BQBMBH"
                           "   AND QLZT00 IN ('0','1')"
                           "   AND FYBZ00<>'0'"_sql,
        keys);
}

void UpdateWardDispensingState(int ward)
{
    Query q(Sql(), HisDatabase());
    const QVariantMap keys {{u"YFBMBH"_s, PharmacyDeptNo}, {u"BQBMBH"_s, ward}};
    const auto bind = [&] {
        for (auto it = keys.begin(); it != keys.end(); ++it)
            q.ParamByName(it.key()).SetValue(it.value());
    };
    // Open, normal requests not refused at review.
    q.SetSQL(u"SELECT COUNT(1) as Counter FROM YF_YZYPSQ"
             " WHERE BQBMBH=:BQBMBH"
             " AND YFBMBH=:YFBMBH"
             " AND QLZT00 IN ('0','1')"
             " AND CXBZ00='Z'"
             " AND THBZ00='0'"_sql);
    bind();
    q.Open();
    const qint64 counter = q.FieldByName(u"Counter"_s).AsInteger();
    q.Close();
    try {
        Transaction tx(HisDatabase());
        const auto exec = [&](const Sql& sql) {
            q.SetSQL(sql);
            bind();
            q.ExecSQL();
        };
        if (counter != 0) {
            SetWardWaiting(ward);
        } else {
            exec(u"UPDATE BM_BQFYZT SET FYZT00='3'"
                 " WHERE YFBMBH=:YFBMBH"
                 "   AND BQBMBH=:BQBMBH"_sql);
        }
        tx.Commit();
    } catch (const DbError& e) {
        // The block was rolled back ("ROLLBACK") as it ended, before the box shows.
        if (e.ErrorKind() == DbError::Kind::ConnectionLost)
            throw;
        ShowErr(u"修改病区发药状态时出错!"_s);
    }
}
