// Copies of the service's statements that differ only in how they are written.
void CopyOrders(Database* db, const QVariantMap& values)
{
    // The parameters renamed.
    db->Execute(u"UPDATE orders SET name = :NEW_NAME WHERE id = :ORDER_ID"_sql, values);
    // Other kinds of string literal.
    db->Execute(QStringLiteral("insert into ORDER_LOG (ID, NOTE) values (:ID, 'renamed')"), values);
    db->Execute(u"delete from ORDER_LINES"
                " where ID = :ID and STATE = '0'"_s,
        values);
    // Pieces joined with '+'.
    db->Execute(
        u"update ORDERS set STATE='2',"_sql + u" CLOSED=sysdate"_sql + u" where ID=:ID"_sql + u" and STATE='1'"_sql,
        values);
    // Another state is another statement.
    db->Execute(u"update ORDERS set STATE='3' where ID=:ID"_sql, values);
}
