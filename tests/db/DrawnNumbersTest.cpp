// A key a routine draws from a sequence is free when it draws it: a workstation writes a line's key only once its
// sequence handed it out (the windows draw it first, then insert it), so that a key planted ahead of the sequence
// breaks no other pharmacy's routine. Numbers a routine passes over when they are held (documents'
// numbers, which a site may type) stay open to a workstation, and the routine takes the next free one.

#include "WorkstationTest.h"

#include "Refusal.h"
#include "uWardDeposits.h"

using namespace Qt::StringLiterals;

namespace drawn_numbers {

const QString kBooked = u"确认成功"_s;

class DrawnNumbers : public WorkstationTest
{
protected:
    // The number the sequence hands out next.
    qint64 Next(const QString& sequence) const
    {
        return db
            ->Scalar(u"select coalesce(pg_sequence_last_value(:S::regclass),"
                     " (select seqstart - seqincrement from pg_sequence where seqrelid = :S::regclass)) + 1"_sql,
                {{u"S"_s, sequence}})
            .toLongLong();
    }

    // Runs the statements on the workstation and commits: "" when they went through, else the coded refusal.
    QString Coded(const QList<Sql>& statements, const QVariantMap& values)
    {
        Transaction tx(module.get());
        try {
            for (const Sql& sql : statements)
                module->Execute(sql, values);
        } catch (const DbError& e) {
            return CodedRefusal(e);
        }
        tx.Commit();
        return {};
    }

    // 401 confirms its entered loss 0000000001 as a transfer to 402: what the confirmation answers.
    QString ConfirmTransfer()
    {
        SignIn(u"YF01"_s, 401);
        EXPECT_EQ(Run({u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = '0000000001'"_sql}), u""_s);
        return Call(u"SP_YF_YPCKD0_AUDIT"_s,
            {{u"PCKDH00"_s, u"0000000001"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}},
            u"PTSXX00"_s);
    }
    // 401 draws up a requisition to the store from its stock limits: the new number, or the refusal.
    QString DrawUpRequisition()
    {
        SignIn(u"YF01"_s, 401);
        return Call(u"SP_YF_YPSLJHSC"_s,
            {{u"P_YKBMBH"_s, 501}, {u"P_YFBMBH"_s, 401}, {u"P_CZYBH0"_s, 1001}, {u"P_LYRBH0"_s, 1001}}, u"P_CGJHDH"_s);
    }
    // 401 draws up a transfer to 402 from 402's stock limits: the new number, or the refusal.
    QString DrawUpTransfer()
    {
        SignIn(u"YF01"_s, 401);
        return Call(u"SP_YF_YFYPDBSC"_s,
            {{u"P_DRBMBH"_s, 402}, {u"P_DCBMBH"_s, 401}, {u"P_CZYBH0"_s, 1001}, {u"P_CKLXBH"_s, u"11"_s}},
            u"P_CKDH00"_s);
    }
};

// The drafts of 402 a planter writes lines under: an entered stock-in, requisition and stock-out.
const Sql kStockIn = u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000)"
                     " values ('HAND000001', 402, 9001, '03', '0', 1011)"_sql;
const Sql kRequisition = u"insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, QLZT00)"
                         " values ('HAND000002', 501, 402, '05', '3')"_sql;
const Sql kStockOut = u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CKZT00, CZY000)"
                      " values ('HAND000003', 402, 301, '01', '0', 1011)"_sql;

Sql StockInLine(const Sql& number)
{
    return u"insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00, SCPH00,"
           " YPSXRQ) values ("_sql
        + number + u", 'HAND000001', 1001, '阿莫西林胶囊', 1, '盒', 24, 10, 12, 'A2401', '20270228')"_sql;
}
Sql RequisitionLine(const Sql& number)
{
    return u"insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, QLSL00, QLDW00, ZHL000) values ("_sql + number
        + u", 'HAND000002', 1001, 1, '盒', 24)"_sql;
}
Sql StockOutLine(const Sql& number)
{
    return u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, CKSL00, CKDW00, ZHL000, CXBZ00) values ("_sql + number
        + u", 'HAND000003', 1001, 1, '盒', 24, 'Z')"_sql;
}

// Lines typed by one pharmacy with numbers just past their sequence are refused in the system's words; the
// routines of another pharmacy that draw those numbers then book. Before, each planted number made them fail
// with the server's own "duplicate key" text.
TEST_F(DrawnNumbers, ANumberNotYetDrawnIsRefusedAndTheRoutinesThatDrawItBook)
{
    enum Victim { Transfer, Requisition, TransferPlan };
    const struct
    {
        const char* what;
        const char* sequence;
        QList<Sql> writes; // as 402; :N is the sequence's next number
        Victim victim;
    } cases[] = {
        {"stock-in lines just past their sequence", "SQ_YF_YPRKMX_YPRKPC",
            {kStockIn, StockInLine(u":N"_sql), StockInLine(u":N + 1"_sql), StockInLine(u":N + 2"_sql)}, Transfer},
        {"a stock-in line renumbered past it", "SQ_YF_YPRKMX_YPRKPC",
            {kStockIn, StockInLine(u"nextval('SQ_YF_YPRKMX_YPRKPC')"_sql),
                u"update YF_YPRKMX set YPRKPC = :N + 1 where RKDH00 = 'HAND000001'"_sql},
            Transfer},
        {"requisition lines just past their sequence", "SQ_YK_YPQLMX_YPQLPC",
            {kRequisition, RequisitionLine(u":N"_sql), RequisitionLine(u":N + 1"_sql)}, Requisition},
        {"stock-out lines just past their sequence", "SQ_YF_YPCKMX_YPCKPC",
            {kStockOut, StockOutLine(u":N"_sql), StockOutLine(u":N + 1"_sql)}, TransferPlan},
        {"a stock-out line far past it", "SQ_YF_YPCKMX_YPCKPC", {kStockOut, StockOutLine(u":N + 1000000"_sql)},
            TransferPlan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        const qint64 next = Next(QString::fromLatin1(c.sequence));
        SignIn(u"ZY01"_s, 402);
        const QString planted = Coded(c.writes, {{u"N"_s, next}});
        EXPECT_TRUE(planted.startsWith(u"YF005 流水号"_s) && planted.endsWith(u"尚未由系统分配,不能使用!"_s))
            << planted.toStdString();
        switch (c.victim) {
        case Transfer:
            EXPECT_EQ(ConfirmTransfer(), kBooked);
            EXPECT_EQ(db->Scalar(u"select count(*) from YF_YPRKD0 d join YF_YPRKMX m on m.RKDH00 = d.RKDH00"
                                 " where d.YPQLDH = '0000000001' and d.YFBMBH = 402"_sql),
                u"1"_s);
            break;
        case Requisition: {
            const QString number = DrawUpRequisition();
            EXPECT_TRUE(number.startsWith(u"00"_s)) << number.toStdString();
            EXPECT_NE(db->Scalar(u"select count(*) from YK_YPQLMX where YPQLDH = :D"_sql, {{u"D"_s, number}}), u"0"_s);
            break;
        }
        case TransferPlan: {
            const QString number = DrawUpTransfer();
            EXPECT_TRUE(number.startsWith(u"00"_s)) << number.toStdString();
            EXPECT_NE(db->Scalar(u"select count(*) from YF_YPCKMX where CKDH00 = :D"_sql, {{u"D"_s, number}}), u"0"_s);
            break;
        }
        }
    }
}

// The windows' roads: a line numbered by its sequence in the insert itself, or by a number drawn before and
// inserted after. A row that holds a number ahead of its sequence (a site's own rows) keeps it when written again.
TEST_F(DrawnNumbers, ANumberTheSequenceHandedOutIsWritten)
{
    SignIn(u"ZY01"_s, 402);
    ASSERT_EQ(Coded({kStockIn, kStockOut}, {}), u""_s);
    const qint64 drawn = db->Scalar(u"select nextval('SQ_YF_YPRKMX_YPRKPC')"_sql).toLongLong();
    const qint64 drawnHere = [this] {
        Transaction tx(module.get());
        Query q(u"select SQ_YF_YPCKMX_YPCKPC.NEXTVAL N from dual"_sql, module.get());
        q.Open();
        const qint64 n = q.FieldByName(u"N"_s).AsString().toLongLong();
        tx.Commit();
        return n;
    }();
    EXPECT_EQ(Coded({StockInLine(u"SQ_YF_YPRKMX_YPRKPC.NEXTVAL"_sql), StockInLine(u":DRAWN"_sql),
                        StockOutLine(u":HERE"_sql), StockOutLine(u"nextval('SQ_YF_YPCKMX_YPCKPC')"_sql)},
                  {{u"DRAWN"_s, drawn}, {u"HERE"_s, drawnHere}}),
        u""_s);
    EXPECT_EQ(db->Scalar(u"select count(*) from YF_YPRKMX where RKDH00 = 'HAND000001'"_sql), u"2"_s);
    EXPECT_EQ(db->Scalar(u"select count(*) from YF_YPCKMX where CKDH00 = 'HAND000003'"_sql), u"2"_s);

    const qint64 ahead = Next(u"SQ_YF_YPRKMX_YPRKPC"_s) + 500;
    db->Exec(StockInLine(u":N"_sql), {{u"N"_s, ahead}});
    EXPECT_EQ(Coded({u"update YF_YPRKMX set YPRKPC = YPRKPC, RKSL00 = 2 where RKDH00 = 'HAND000001'"_sql}, {}), u""_s);
    EXPECT_EQ(db->Scalar(u"select count(*) from YF_YPRKMX where RKDH00 = 'HAND000001' and RKSL00 = 2"_sql), u"3"_s);
}

// A document's number is drawn by a routine that passes over the numbers already held, so a workstation may type
// one (a site's own numbering): one typed just past the sequence leaves the transfer's stock-in another number.
TEST_F(DrawnNumbers, ADocumentNumberTypedAheadIsPassedOver)
{
    // The number the routine would take next: the sequence's next one that no stock-in holds.
    const QString next
        = db->Scalar(u"select min(lpad(n::text, 10, '0')) from generate_series(:N, :N + 1000) n"
                     " where not exists (select 1 from YF_YPRKD0 where RKDH00 = lpad(n::text, 10, '0'))"_sql,
            {{u"N"_s, Next(u"SQ_YF_YPRKD0_RKDH00"_s)}});
    SignIn(u"ZY01"_s, 402);
    EXPECT_EQ(Coded({u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000)"
                     " values (:N, 402, 9001, '03', '0', 1011)"_sql},
                  {{u"N"_s, next}}),
        u""_s);
    EXPECT_EQ(ConfirmTransfer(), kBooked);
    const QString received
        = db->Scalar(u"select RKDH00 from YF_YPRKD0 where YPQLDH = '0000000001' and YFBMBH = 402"_sql);
    EXPECT_FALSE(received.isEmpty());
    EXPECT_NE(received, next);
}

// Every key a sequence numbers in a table the module's role writes (a column of a unique index) is guarded so, on
// insert and on update: the guard is made from the map of sequences, so a table mapped later is guarded too.
TEST_F(DrawnNumbers, EveryKeyASequenceNumbersInAWritableTableIsGuarded)
{
    EXPECT_EQ(db->Scalar(u"select string_agg(s.TABNAME || '.' || s.COLNAME, ', ' order by 1)"
                         " from yf_sequence_rows() s"
                         " join pg_attribute a on a.attrelid = s.TABNAME::regclass and a.attname = s.COLNAME"
                         " where s.KIND = 'rows'"
                         " and (has_table_privilege(:R, s.TABNAME, 'INSERT')"
                         "      or has_column_privilege(:R, s.TABNAME, s.COLNAME, 'UPDATE'))"
                         " and exists (select 1 from pg_index i where i.indrelid = a.attrelid and i.indisunique"
                         "   and a.attnum = any (i.indkey::int2[]))"
                         " and not exists (select 1 from pg_trigger t where t.tgrelid = s.TABNAME::regclass"
                         "   and t.tgname = 'yf_guard_' || substr(s.TABNAME, 8) || '_undrawn'"
                         "   and (t.tgtype & 4) <> 0 and (t.tgtype & 16) <> 0 and a.attnum = any (t.tgattr))"_sql,
                  {{u"R"_s, TestDatabase::ModuleRole()}}),
        u""_s);
    // The check above sees the keys: most tables of the map that a sequence numbers have one.
    EXPECT_GT(db->Scalar(u"select count(*) from pg_trigger"
                         " where starts_with(tgname, 'yf_guard_') and right(tgname, 8) = '_undrawn'"_sql)
                  .toInt(),
        20);
}

// A number drawn is open to every workstation: one may write it while the window that drew it has not yet (here
// a trigger of the owner's writes another slip under it, once, as the deposit's header goes in). The deposit a
// dispensing leaves with a ward is written whole under the next number; before, the window met the server's
// duplicate key and nothing was written.
TEST_F(DrawnNumbers, ADepositSlipWhoseNumberAnotherWorkstationTookIsWrittenUnderTheNext)
{
    db->Exec(u"create table yf_test_number_taken (JYDH00 numeric);"
             " create function yf_test_take_number() returns trigger language plpgsql as $$ begin"
             "   if not exists (select 1 from yf_test_number_taken) then"
             "     insert into yf_test_number_taken values (new.JYDH00);"
             "     insert into YF_KSJY00 (JYDH00, YFBMBH, BQBMBH, JYLXBH, JYZT00, CZY000)"
             "     values (new.JYDH00, 402, 302, '0', '0', 1011);"
             "   end if;"
             "   return new;"
             " end $$;"
             " create trigger yf_test_take_number before insert on YF_KSJY00 for each row"
             " execute function yf_test_take_number()"_sql);
    SignIn(u"ZY01"_s, 402);
    const TConfirmedDeposit deposit {
        402, 301, 1011, {{1001, u"阿莫西林胶囊"_s, u"0.25g*24粒"_s, u"盒"_s, 24, 12, 1, 24}}};
    QString number;
    try {
        Transaction tx(module.get());
        number = WriteConfirmedDeposit(deposit, module.get());
        tx.Commit();
    } catch (const DbError& e) {
        FAIL() << CodedRefusal(e).toStdString();
    }
    const QString taken = db->Scalar(u"select JYDH00 from yf_test_number_taken"_sql);
    ASSERT_FALSE(taken.isEmpty());
    EXPECT_GT(number.toLongLong(), taken.toLongLong());
    EXPECT_EQ(db->Scalar(u"select string_agg(d.JYDH00 || ':' || d.BQBMBH || ':' || d.JYZT00 || ':' || (select count(*)"
                         " from YF_KSJYMX m where m.JYDH00 = d.JYDH00), ',' order by d.JYDH00) from YF_KSJY00 d"
                         " where d.JYDH00 in (:TAKEN, :NUMBER)"_sql,
                  {{u"TAKEN"_s, taken}, {u"NUMBER"_s, number}}),
        taken + u":302:0:0,"_s + number + u":301:1:1"_s);
}

} // namespace drawn_numbers
