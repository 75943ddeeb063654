// Every state a routine reads to book or unbook moves only through that routine, and a document is written only
// by the department that owns it. The states come from the map itself (yf_booking_states beside yf_table_map and
// the held states); each guarded one is tried at a workstation of the department that made a document not yet
// held. Then the roads: a deposit a ward confirmed by its state, a pick-up, a price change and a count closed by
// theirs, a transfer written by its receiver, each refused in the module's words, and each confirmed by its
// routine booking what it should.

#include "Books.h"
#include "WorkstationTest.h"

using namespace Qt::StringLiterals;

namespace states_by_routine {

class StatesByRoutine : public WorkstationTest
{
protected:
    // An entered transfer of a box of 1001 from 401 to 402, and an entered count sheet of 401 whose one counter
    // found 19 boxes of 1001: the demo holds neither.
    void Documents() const
    {
        db->Exec(
            u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CKZT00, CZY000, SRRQ00, SRSJ00, LYR000)"
            " values ('TRF0000001', 401, 402, '11', '0', 1001, '20261201', '08:00:00', -1);"
            "insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00)"
            " select nextval('SQ_YF_YPCKMX_YPCKPC'), 'TRF0000001', YPNM00, YPMC00, YPGG00, KCDW00, K2J000, 1,"
            " GJJ000, LSJ000 from BM_YD0000 where YPNM00 = 1001;"
            "insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, LBBH00, YLBH00, JXBH00, PDLB00, PDRQ00, PDSJ00, PDFS00,"
            " PDRS00, PDZT00, SFQR00, SFTZYW, SFQCJZ)"
            " values (7601, 401, 1001, '0', '0', '0', '0', '20261201', '08:00:00', '1', 1, '0', 'N', 'Y', '0');"
            "insert into YF_YPPDMX_TEMP (LSH000, YPPDPC, PDZDH0, YFBMBH, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00,"
            " ZHL000, JLPDDW, JLZHL0, PDXH00, CFWZMC, SCPH00, PDDJ00, GJJ000, PFJ000)"
            " select nextval('SQ_YF_YPPDMX_TEMP_LSH000'), 7601, 1, 401, YPNM00, YPBM00, YPMC00, YPGG00, KCDW00,"
            " K2J000, ZJJLDW, ZJJL2J, 1, ' ', ' ', LSJ000, GJJ000, PFJ000 from BM_YD0000 where YPNM00 = 1001"_sql);
    }
    // The update as the workstation signed in: "" when it went through, else the refusal's whole text (its
    // guard's name first) after its code.
    QString Tried(const Sql& sql, const QVariantMap& values = {})
    {
        Transaction tx(module.get());
        try {
            module->Execute(sql, values);
        } catch (const DbError& e) {
            return e.SqlState() + u' ' + e.Message();
        }
        tx.Commit();
        return {};
    }
    QString Value(const Sql& sql, const QVariantMap& values = {}) const { return db->Scalar(sql, values); }
    // A badge of the department's staff, whose demo password is known.
    QString Badge(const QString& dept) const
    {
        return Value(u"select min(XKH000) from BM_YGBM00 where BMBH00 = cast(:D as numeric)"
                     " and XKH000 ~ '^[A-Z]+[0-9]+$' and YGBH00 <> 1099"_sql,
            {{u"D"_s, dept}});
    }
    double Stock(int dept, int drug) const
    {
        return Value(u"select coalesce(sum(YKKCSL), 0) from YF_YPKCXX where YFBMBH = :P and YPNM00 = :D"_sql,
            {{u"P"_s, dept}, {u"D"_s, drug}})
            .toDouble();
    }
    QString Rest(int line) const
    {
        return Value(u"select trim_scale(SYJCSL) from YF_KSJYMX where JYLSH0 = :L"_sql, {{u"L"_s, line}});
    }
};

// Each held state of a document the map lists is named among the booking states, and each booking state is kept
// by a guard of the table's line of the map, or says why a workstation's move books nothing.
TEST_F(StatesByRoutine, EveryStateABookingReadsIsKeptByAGuardOrSaysWhyItBooksNothing)
{
    EXPECT_EQ(Value(u"select string_agg(h.tab || '.' || h.col || ' ' || s.state, ', ' order by 1)"
                    "  from yf_held_documents() h cross join unnest(string_to_array(h.held, ',')) s(state)"
                    "  join yf_table_map() m on m.tab = h.tab and m.kind in ('document', 'lines')"
                    " where not exists (select 1 from yf_booking_states() b where b.tab = h.tab and b.col = h.col"
                    "                     and s.state = any (string_to_array(b.states, ',')))"_sql),
        QString());
    EXPECT_EQ(Value(u"select string_agg(m.tab, ', ' order by m.tab) from yf_table_map() m where m.kind = 'document'"
                    "   and not exists (select 1 from yf_booking_states() b where b.tab = m.tab)"_sql),
        QString());
    // A guard named is the table's, on its line of the map; a state without one says why.
    EXPECT_EQ(
        Value(u"select string_agg(b.tab || '.' || b.col || ' ' || b.states || ' ' || b.guard, ', ' order by 1)"
              "  from yf_booking_states() b left join yf_table_map() m on m.tab = b.tab"
              " where case when b.guard = '' then trim(b.why) = ''"
              "            else m.tab is null or not b.guard = any (string_to_array(replace(m.guards, ' ', ''), ','))"
              "                 or not exists (select 1 from pg_trigger t where t.tgname = b.guard"
              "                                   and t.tgrelid = ('public.' || b.tab)::regclass) end"_sql),
        QString());
}

TEST_F(StatesByRoutine, EveryGuardedStateIsRefusedAtAWorkstationOfTheDocumentsOwnDepartment)
{
    Documents();
    // Per guarded state, a document of its rows not held in any state, and the department that made it.
    const QString tried = Value(
        u"with h as (select h.tab, min(h.key) key,"
        "                   string_agg(format('coalesce(%I::text = any (%L::text[])%s, false)', h.col,"
        "                                     string_to_array(h.held, ','), case when h.only_with <> '' then"
        "                                     format(' and %I is not null', h.only_with) end), ' or ') held"
        "              from yf_held_documents() h group by h.tab),"
        " c as (select b.tab, b.col, s.state, b.guard, h.key, split_part(d.cols, ',', 1) maker,"
        "              (xpath('/row/k/text()', query_to_xml(format("
        "                 'select %I::text k from %I where (%s) and not (%s) and %I::text is distinct from %L"
        "                   order by 1 limit 1', h.key, b.tab, coalesce(nullif(b.rows, ''), 'true'), h.held, b.col,"
        "                  s.state), false, true, '')))[1]::text doc"
        "         from yf_booking_states() b cross join unnest(string_to_array(b.states, ',')) s(state)"
        "         join h on h.tab = b.tab"
        "         join yf_document_departments() d on d.tab = b.tab and d.header = ''"
        "        where b.guard <> '')"
        " select string_agg(concat_ws(':', tab, col, state, guard, key, doc,"
        "                   (xpath('/row/k/text()', query_to_xml(format('select %I::text k from %I where %I::text = "
        "%L',"
        "                          maker, tab, key, doc), false, true, '')))[1]::text), ';' order by tab, col, state)"
        "   from c"_sql);
    const QStringList cases = tried.split(u';', Qt::SkipEmptyParts);
    ASSERT_GE(cases.size(), 10) << tried.toStdString();
    for (const QString& c : cases) {
        SCOPED_TRACE(c.toStdString());
        const QStringList part = c.split(u':');
        ASSERT_EQ(part.size(), 7) << "no document to try";
        const Sql table = Sql::PlainName(part[0]);
        const Sql column = Sql::PlainName(part[1]);
        const Sql keyed = u" where "_sql + Sql::PlainName(part[4]) + u"::text = :KEY"_sql;
        const QVariantMap row {{u"KEY"_s, part[5]}, {u"STATE"_s, part[2]}};
        const QString before = Value(u"select coalesce("_sql + column + u"::text, '-') from "_sql + table + keyed, row);
        SignIn(Badge(part[6]), part[6].toInt());
        const QString refusal = Tried(u"update "_sql + table + u" set "_sql + column + u" = :STATE"_sql + keyed, row);
        EXPECT_TRUE(refusal.startsWith(u"YF"_s) && refusal.contains(part[3] + u':')) << refusal.toStdString();
        EXPECT_EQ(Value(u"select coalesce("_sql + column + u"::text, '-') from "_sql + table + keyed, row), before);
    }
}

// A ward sets its deposit's rest and quantity and confirms it by its state: refused. The pharmacy confirms it
// through its routine, which starts the rest at what was deposited, and a pick-up beyond it draws nothing.
TEST_F(StatesByRoutine, ADepositIsConfirmedOnlyByItsConfirmationWithTheRestItDeposited)
{
    const Books books(*db);
    SignIn(u"HS01"_s, 301);
    ASSERT_EQ(Run({u"update YF_KSJYMX set SYJCSL = 100000, JCSL00 = 1 where JYLSH0 = 2"_sql}), u""_s);
    EXPECT_EQ(Run({u"update YF_KSJY00 set JYZT00 = '1' where JYDH00 = 1"_sql}), u"YF005 寄存单只能通过科室寄药确认!"_s);
    // Made a pick-up first and confirmed so, or moved in one statement with its kind: the same.
    EXPECT_EQ(Run({u"update YF_KSJY00 set JYLXBH = '1' where JYDH00 = 1"_sql,
                  u"update YF_KSJY00 set JYLXBH = '0', JYZT00 = '1' where JYDH00 = 1"_sql}),
        u"YF005 寄存单只能通过科室寄药确认!"_s);
    EXPECT_EQ(Value(u"select JYZT00 from YF_KSJY00 where JYDH00 = 1"_sql), u"0"_s);

    SignIn(u"ZY01"_s, 402);
    EXPECT_EQ(
        Call(u"SP_YF_KSJYQR"_s,
            {{u"PJYDH00"_s, u"1"_s}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}}, u"PTSXX00"_s),
        u"确认成功!"_s);
    EXPECT_EQ(Rest(2), u"24"_s);
    // The ward's pick-up of 2,000 boxes of 1001 against a deposit of one.
    ASSERT_EQ(Run({u"update YF_KSJYMX set YPNM00 = 1001, YPMC00 = '阿莫西林胶囊', ZHL000 = 24, JCSL00 = 2000"
                   " where JYLSH0 = 7912"_sql}),
        u""_s);
    EXPECT_EQ(Call(u"SP_YF_JSKSJY"_s, {{u"P_JYDH00"_s, u"7902"_s}, {u"P_YFBMBH"_s, 402}, {u"P_CZYBH0"_s, 1011}}),
        u"P0001 病区寄存的阿莫西林胶囊不足,不能取药!"_s);
    EXPECT_EQ(Rest(2), u"24"_s);
    EXPECT_EQ(Value(u"select JYZT00 from YF_KSJY00 where JYDH00 = 7902"_sql), u"0"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

// A pick-up takes the ward's deposits only through its confirmation, which draws them and confirms the slip once;
// a recovery slip is settled by its state, which draws nothing.
TEST_F(StatesByRoutine, APickupIsConfirmedOnlyByTheRoutineThatDrawsTheDepositsOnce)
{
    SignIn(u"ZY01"_s, 402);
    const Books books(*db);
    EXPECT_EQ(Run({u"update YF_KSJY00 set JYZT00 = '1', QRR000 = 1011, QYR000 = 3001 where JYDH00 = 7902"_sql}),
        u"YF005 取药单只能通过病区取药单确认!"_s);
    EXPECT_EQ(
        Run({u"update YF_KSJY00 set JYZT00 = '1' where JYDH00 = 7903"_sql}), u"YF005 取药单只能通过病区取药单确认!"_s);
    EXPECT_EQ(Rest(7911), u"50"_s);

    const QVariantMap pickup {{u"P_JYDH00"_s, u"7902"_s}, {u"P_YFBMBH"_s, 402}, {u"P_CZYBH0"_s, 1011}};
    EXPECT_EQ(Call(u"SP_YF_JSKSJY"_s, pickup), u""_s);
    EXPECT_EQ(Rest(7911), u"30"_s);
    EXPECT_EQ(Value(u"select JYZT00 || ' ' || QRR000 || ' ' || length(QRRQ00 || QRSJ00) from YF_KSJY00"
                    " where JYDH00 = 7902"_sql),
        u"1 1011 16"_s);
    EXPECT_EQ(Call(u"SP_YF_JSKSJY"_s, pickup), u"YF003 取药单7902已经确认,不能再次确认!"_s);
    EXPECT_EQ(Rest(7911), u"30"_s);
    // The recovery slip settles: the rests it clears fall, its state books nothing.
    EXPECT_EQ(Run({u"update YF_KSJYMX set SYJCSL = 0 where JYLSH0 = 7911"_sql,
                  u"update YF_KSJY00 set JYZT00 = '2', QRR000 = 1011, QYR000 = 3001 where JYDH00 = 7903"_sql}),
        u""_s);
    EXPECT_EQ(BooksReport(books), QString());
}

TEST_F(StatesByRoutine, APriceChangeIsConfirmedOnlyByTheRoutineThatAppliesItsPrices)
{
    SignIn(u"YK01"_s, 501);
    const Books books(*db);
    EXPECT_EQ(Run({u"update YK_YPTJ00 set SFQR00 = 'Y' where YPTJPC = '0000000001'"_sql}),
        u"YF005 调价单只能通过调价确认生效!"_s);
    EXPECT_EQ(Value(u"select SFQR00 || ' ' || trim_scale((select LSJ000 from BM_YD0000 where YPNM00 = 1101))"
                    " from YK_YPTJ00 where YPTJPC = '0000000001'"_sql),
        u"N 15"_s);
    EXPECT_EQ(
        Call(u"SP_YF_YPTJ"_s, {{u"P_YPTJPC"_s, u"0000000001"_s}, {u"P_YFBMBH"_s, 501}, {u"P_QRRBH0"_s, 1021}}), u""_s);
    EXPECT_EQ(Value(u"select SFQR00 || ' ' || trim_scale((select LSJ000 from BM_YD0000 where YPNM00 = 1101))"
                    " from YK_YPTJ00 where YPTJPC = '0000000001'"_sql),
        u"Y 16"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

// A count sent by its routine suspends the pharmacy; merged or closed by its state it would book nothing and
// keep it counting. Its routines merge it and book the difference, and business resumes.
TEST_F(StatesByRoutine, ACountIsMergedAndClosedOnlyByItsRoutines)
{
    Documents();
    SignIn(u"YF01"_s, 401);
    const auto step = [this](const QString& routine, const QVariantMap& more = {}) {
        QVariantMap values {{u"PYPPDPC"_s, 7601}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}};
        values.insert(more);
        return Call(routine, values, u"PTSXX00"_s);
    };
    ASSERT_EQ(step(u"SP_YF_BGPDZT"_s, {{u"PPDZT00"_s, u"1"_s}}), u"发送成功"_s);
    ASSERT_EQ(Value(u"select FYBZ00 from BM_BMBM00 where BMBH00 = 401"_sql), u"3"_s);
    ASSERT_EQ(Run({u"update YF_YPPDMX_TEMP set SJSL00 = 19 where YPPDPC = 7601"_sql}), u""_s);
    const Books books(*db);
    for (const Sql closing : {u"update YF_YPPD00 set PDZT00 = '3' where YPPDPC = 7601"_sql,
             u"update YF_YPPD00 set PDZT00 = '2' where YPPDPC = 7601"_sql,
             u"update YF_YPPD00 set PDZT00 = '5', SFQR00 = 'Y' where YPPDPC = 7601"_sql,
             u"update YF_YPPD00 set SFQR00 = 'M' where YPPDPC = 7601"_sql,
             u"insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, PDZT00)"
             " values (nextval('SQ_YF_YPPD00_YPPDPC'), 401, 1001, '2')"_sql}) {
        SCOPED_TRACE(closing.Text().toStdString());
        EXPECT_EQ(Run({closing}), u"YF005 盘点单只能通过盘点汇总、确认改变状态!"_s);
    }
    EXPECT_EQ(Value(u"select PDZT00 || SFQR00 from YF_YPPD00 where YPPDPC = 7601"_sql), u"1N"_s);
    // The windows' own steps: void, restore.
    EXPECT_EQ(Run({u"update YF_YPPD00 set PDZT00 = '4' where YPPDPC = 7601"_sql,
                  u"update YF_YPPD00 set PDZT00 = '1' where YPPDPC = 7601"_sql}),
        u""_s);
    const double stock = Stock(401, 1001);
    ASSERT_EQ(step(u"SP_YF_PDZDHB"_s), u"汇总成功"_s);
    ASSERT_EQ(step(u"SP_YF_YPPDQR"_s, {{u"Psfyqr0"_s, u"N"_s}}), u"确认成功"_s);
    EXPECT_EQ(Stock(401, 1001), 19 * 24);
    EXPECT_LT(Stock(401, 1001), stock);
    EXPECT_EQ(Value(u"select PDZT00 || SFQR00 || ' ' || (select FYBZ00 from BM_BMBM00 where BMBH00 = 401)"
                    " from YF_YPPD00 where YPPDPC = 7601"_sql),
        u"3Y 0"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

// The receiver of an entered transfer neither closes it nor changes, adds or deletes its lines, nor makes one
// that another pharmacy sends, nor does a department its loan; the sender still writes it, confirms it, and the
// receiver takes it in.
TEST_F(StatesByRoutine, AStockOutIsWrittenOnlyByItsSenderUntilConfirmed)
{
    Documents();
    const QString line = Value(u"select YPCKPC from YF_YPCKMX where CKDH00 = 'TRF0000001'"_sql);
    const QVariantMap key {{u"L"_s, line}};
    SignIn(u"ZY01"_s, 402);
    const QString refused = u"YF004 出库单不属于本药房,只有出库的药房可以修改!"_s;
    for (const Sql write : {u"update YF_YPCKD0 set CKZT00 = 'X' where CKDH00 = 'TRF0000001'"_sql,
             u"update YF_YPCKD0 set CKLXBH = '01' where CKDH00 = 'TRF0000001'"_sql,
             u"delete from YF_YPCKD0 where CKDH00 = 'TRF0000001'"_sql,
             u"update YF_YPCKMX set CKSL00 = 50 where YPCKPC = cast(:L as numeric)"_sql,
             u"delete from YF_YPCKMX where YPCKPC = cast(:L as numeric)"_sql,
             u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, CKSL00, ZHL000)"
             " values (nextval('SQ_YF_YPCKMX_YPCKPC'), 'TRF0000001', 1001, 50, 24)"_sql,
             u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CKZT00, CZY000)"
             " values ('TRF0000002', 401, 402, '11', '0', 1011)"_sql}) {
        SCOPED_TRACE(write.Text().toStdString());
        EXPECT_EQ(RunAll({{write, key}}), refused);
    }
    EXPECT_EQ(Value(u"select CKZT00 || CKLXBH || ' ' || (select trim_scale(sum(CKSL00)) from YF_YPCKMX"
                    " where CKDH00 = 'TRF0000001') from YF_YPCKD0 where CKDH00 = 'TRF0000001'"_sql),
        u"011 1"_s);

    // The same of every stock-out until it is confirmed: department 201's entered loan from 402.
    SignIn(u"YS02"_s, 201);
    EXPECT_EQ(Run({u"update YF_YPCKMX set CKSL00 = 500 where CKDH00 = '0000000002'"_sql}), refused);
    EXPECT_EQ(Run({u"update YF_YPCKD0 set CKZT00 = '3' where CKDH00 = '0000000002'"_sql}), refused);
    EXPECT_EQ(Value(u"select CKZT00 || ' ' || trim_scale(CKSL00) from YF_YPCKD0 join YF_YPCKMX using (CKDH00)"
                    " where CKDH00 = '0000000002'"_sql),
        u"0 5"_s);

    SignIn(u"YF01"_s, 401);
    EXPECT_EQ(RunAll({{u"update YF_YPCKMX set CKSL00 = 2 where YPCKPC = cast(:L as numeric)"_sql, key}}), u""_s);
    const Books books(*db);
    const double sent = Stock(401, 1001);
    const double taken = Stock(402, 1001);
    EXPECT_EQ(Call(u"SP_YF_YPCKD0_AUDIT"_s,
                  {{u"PCKDH00"_s, u"TRF0000001"_s}, {u"PQRRQ00"_s, u"20261201"_s}, {u"PQRSJ00"_s, u"09:00:00"_s},
                      {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}},
                  u"PZXCGBZ"_s),
        u"1"_s);
    const QString receipt = Value(u"select RKDH00 from YF_YPRKD0 where YPQLDH = 'TRF0000001'"_sql);
    ASSERT_FALSE(receipt.isEmpty());
    SignIn(u"ZY01"_s, 402);
    EXPECT_EQ(Call(u"SP_YF_YPRKD0_AUDIT"_s,
                  {{u"PRKDH00"_s, receipt}, {u"PQRRQ00"_s, u"20261201"_s}, {u"PQRSJ00"_s, u"10:00:00"_s},
                      {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}},
                  u"PZXCGBZ"_s),
        u"1"_s);
    EXPECT_EQ(Stock(401, 1001), sent - 48);
    EXPECT_EQ(Stock(402, 1001), taken + 48);
    EXPECT_EQ(BooksReport(books), QString());
}

} // namespace states_by_routine
