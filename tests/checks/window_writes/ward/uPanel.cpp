// A window that keeps its own write block (a Transaction): the check must refuse it.
void TPanelForm::Save()
{
    Transaction tx; // "COMMIT" in a comment is no statement
    Execute(u"update YF_BQZYBY set ZT0000 = '1' where ID = :ID"_sql);
    tx.Commit();
}
