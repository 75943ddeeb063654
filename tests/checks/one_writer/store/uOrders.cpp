// The service of the orders: it writes them.
void DeleteOrder(Database* db, const QVariantMap& key)
{
    // The key map supplies :ID, so one value picks the row in both statements.
    db->Execute(u"delete from ORDERS where ID=:ID"_sql, key);
    db->Execute(u"update ORDERS set N=N+1 where ID=:ID"_sql, key);
}

void CountOrder(Database* db, const QVariantMap& key)
{
    db->Execute(u"update ORDERS set N=N+1 where ID=:ID"_sql, key);
    // The table name comes from Table() at run time, so the source text alone does not tell which
    // table loses the row.
    db->Execute(u"delete from "_sql + Table() + u" where ID=:ID"_sql, key);
}

void RenameOrder(Database* db, const QVariantMap& values)
{
    db->Execute(u"update ORDERS set NAME=:NAME where ID=:ID"_sql, values);
    db->Execute(u"insert into ORDER_LOG(ID, NOTE) values (:ID, 'renamed')"_sql, values);
    db->Execute(u"delete from ORDER_LINES where ID=:ID and STATE='0'"_sql, values);
    db->Execute(u"update ORDERS set STATE='2', CLOSED=sysdate where ID=:ID and STATE='1'"_sql, values);
    db->Execute(u"update ORDERS set STATE='1' where ID=:ID"_sql, values);
    // The colons inside 'HH24:MI:SS' belong to the quoted format; :ID is the one parameter here.
    db->Execute(u"select to_char(CLOSED, 'HH24:MI:SS') from ORDERS where ID=:ID"_sql, values);
}
