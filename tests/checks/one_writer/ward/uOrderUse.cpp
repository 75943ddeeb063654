// A caller that writes an order itself instead of calling its service.
void DropOrder(Database* db, const QVariantMap& key)
{
    db->Execute(u"DELETE FROM orders"
                " WHERE ID = :ID"_sql,
        key);
    db->Execute(u"delete from "_sql + Table() + u" where ID=:ID"_sql, key);
    Query q(u"select N from ORDERS where ID=:ID"_sql);
    DeleteOrder(db, key);
}
