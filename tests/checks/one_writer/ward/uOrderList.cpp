// Reads orders only.
int Orders(Database* db)
{
    Query q(u"select N from ORDERS where ID=:ID"_sql);
    return q.RecordCount();
}
