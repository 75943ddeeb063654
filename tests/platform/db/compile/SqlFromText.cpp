// Compiled by the test sql_text_type once per case: the literal case must build, every other case must
// be refused by the compiler, since a QString never becomes SQL by accident.
#include "Database.h"

void UseSql(Database& db, Query& q, const QString& typed)
{
#if defined(YF_CASE_LITERAL)
    Query literal(u"select 1 from dual where 1 = :A"_sql);
    q.SetSQL(u"select 1"_sql + u" from dual"_sql);
    q.AddSQL(Sql::Identifier(typed, {u"ID"_sql, "TXT"_sql}));
    q.AddSQL(Sql::PlainName(typed));
    db.Execute(u"COMMIT"_sql);
#elif defined(YF_CASE_QUERY)
    Query fromText(typed);
#elif defined(YF_CASE_SETSQL)
    q.SetSQL(typed);
#elif defined(YF_CASE_ADDSQL)
    q.AddSQL(u"where id = "_sql + typed);
#elif defined(YF_CASE_EXECUTE)
    db.Execute(QStringLiteral("delete from t where id = ") + typed);
#elif defined(YF_CASE_ASSIGN)
    Sql s;
    s = typed;
#elif defined(YF_CASE_CHARS)
    const char* chars = "select 1";
    q.SetSQL(Sql(chars));
#elif defined(YF_CASE_LITERAL_BY_NAME)
    q.SetSQL(operator""_sql(typed.utf16(), std::size_t(typed.size())));
#elif defined(YF_CASE_LITERAL_PIECE)
    q.SetSQL(Sql::Literal(typed.utf16(), std::size_t(typed.size())));
#elif defined(YF_CASE_CONFIGURATION)
    q.SetSQL(Sql::FromConfiguration(typed, {}));
#elif defined(YF_CASE_IDENTIFIER_ITSELF)
    q.AddSQL(Sql::Identifier(typed, {typed}));
#endif
    (void)db;
    (void)q;
    (void)typed;
}
