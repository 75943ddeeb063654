/*
 * Runs statements with named values in a fixed order: the text is set, the values are bound, and
 * only then is the query opened or executed.
 */
#include "uWardStatements.h"

#include "uDLLDM.h"

void BindValues(Query& q, const QVariantMap& params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
}

void ExecOn(Database* db, const Sql& sql, const QVariantMap& params)
{
    Query q(sql, db);
    BindValues(q, params);
    q.ExecSQL();
}

std::unique_ptr<Query> OpenRows(const Sql& sql, const QVariantMap& params)
{
    auto q = std::make_unique<Query>(sql, HisDatabase());
    BindValues(*q, params);
    q->Open();
    return q;
}

void OpenAgain(Query* q, const Sql& sql, const QVariantMap& params)
{
    // Binding must follow SetSQL, since the names belong to the new text.
    q->Close();
    q->SetSQL(sql);
    BindValues(*q, params);
    q->Open();
}
