// A service beside the window: it may write.
void SavePanel()
{
    Transaction tx;
    Execute(u"update YF_BQZYBY set ZT0000 = '1' where ID = :ID"_sql);
    tx.Commit();
}
