/*
 * Reuses a query for a new statement: closes it, sets the text, binds the values, reopens.
 */
#include "BoundSql.h"

void OpenBound(Query& query, const TBoundSql& sql)
{
    query.Close();
    query.SetSQL(sql.Text);
    if (!sql.Order.IsEmpty())
        query.AddSQL(sql.Order);
    // Binding follows the complete text, so parameters in the order clause can be bound too.
    for (auto it = sql.Params.cbegin(); it != sql.Params.cend(); ++it)
        query.ParamByName(it.key()).SetValue(it.value());
    query.Open();
}
