// The service of the orders: it writes them.
void DeleteOrder(Database* db, const QVariantMap& key)
{
    db->Execute(u"delete from ORDERS where ID=:ID"_sql, key);
    db->Execute(u"update ORDERS set N=N+1 where ID=:ID"_sql, key);
}

void CountOrder(Database* db, const QVariantMap& key)
{
    db->Execute(u"update ORDERS set N=N+1 where ID=:ID"_sql, key);
    db->Execute(u"delete from "_sql + Table() + u" where ID=:ID"_sql, key);
}
