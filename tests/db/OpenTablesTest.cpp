// The tables a booking believes that are neither documents nor stock: as the module's role, the registers the
// module only reads (insurance shares, fee lines, service orders, stays and registrations, rules and kinds) take
// no plain write; a return's card-refund record is written only by its routines, for the return's pharmacy; a
// workstation's tick list of a partial collection is its session's alone. The roads that write them still do.

#include "Database.h"
#include "Refusal.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace open_tables {

TestDatabase* openDb = nullptr;

class OpenTables : public ::testing::Test
{
protected:
    void SetUp() override { openDb = new TestDatabase; }
    void TearDown() override
    {
        delete openDb;
        openDb = nullptr;
    }

    // A workstation signed in by the staff member for the department, as the owner notes it; 0: one that never
    // signed in.
    static std::unique_ptr<Database> Station(int staff = 0, int dept = 0)
    {
        auto station = openDb->Connect(TestDatabase::SignIn::Nobody);
        if (staff != 0) {
            openDb->Exec(u"insert into yf_signed_in (pid, backend_start, YGBH00, BMBH00)"
                         " select a.pid, a.backend_start, :S, :D from pg_stat_get_activity(:PID) a"_sql,
                {{u"S"_s, staff}, {u"D"_s, dept}, {u"PID"_s, station->BackendPid()}});
        }
        return station;
    }

    // Runs one statement on the station and commits it: "" when it ran (the rows it wrote in `rows`), else its
    // refusal (CodedRefusal).
    static QString Committed(Database& station, const Sql& sql, const QVariantMap& values = {}, int* rows = nullptr)
    {
        try {
            Transaction tx(&station);
            const int written = station.Execute(sql, values);
            if (rows)
                *rows = written;
            tx.Commit();
            return {};
        } catch (const DbError& e) {
            return CodedRefusal(e);
        }
    }

    static QString Rows(const Sql& sql) { return openDb->Scalar(sql); }

    // The stamp of the station's session on its work rows (pid and start in seconds since 1970), which another
    // workstation may know or guess, though it reads no other session's start.
    static QVariantMap SessionOf(Database& station)
    {
        const QVariantMap pid {{u"PID"_s, station.BackendPid()}};
        return {{u"PID"_s, station.BackendPid()},
            {u"START"_s,
                openDb->Scalar(u"select extract(epoch from backend_start) from pg_stat_get_activity(:PID)"_sql, pid)}};
    }
};

// A share of the drugs' insurance classes is the drug register's: no workstation writes one, signed in or
// not, and the pricing of a draft line still takes a share the register holds and refuses one it does not.
TEST_F(OpenTables, TheInsuranceSharesAreWrittenByNoWorkstation)
{
    const Sql shares = u"select string_agg(YPNM00 || ':' || YBZXLB || ':' || ZFBL00, ',' order by YPNM00, YBZXLB)"
                       " from YF_YPYBLB"_sql;
    const QString before = Rows(shares);
    const Sql attacks[] = {u"insert into YF_YPYBLB (YPNM00, YBZXLB, YBLB00, ZFBL00) values (1101, '2', '5', 0.01)"_sql,
        u"update YF_YPYBLB set ZFBL00 = 0.01 where YPNM00 = 1101"_sql,
        u"delete from YF_YPYBLB where YPNM00 = 1101"_sql};
    const std::unique_ptr<Database> stranger = Station();
    const std::unique_ptr<Database> pharmacy = Station(1001, 401);
    for (Database* station : {stranger.get(), pharmacy.get()}) {
        for (const Sql& attack : attacks)
            EXPECT_EQ(Committed(*station, attack), u"42501 permission denied for table yf_ypyblb"_s)
                << attack.Text().toStdString();
    }
    EXPECT_EQ(Rows(shares), before);

    // The draft line of 1101 (a share of 0.2 in the register) of the outpatient pharmacy's draft.
    const struct
    {
        const char* share;
        QString priced;
    } cases[] = {{"0.2", u"0.2"_s}, {"0.01", u"1"_s}};
    for (const auto& c : cases) {
        EXPECT_EQ(Committed(*pharmacy, u"update YF_MZCFMX set ZFBL00 = cast(:Z as numeric) where CFID00 = 4902"_sql,
                      {{u"Z"_s, QString::fromLatin1(c.share)}}),
            QString());
        EXPECT_EQ(Rows(u"select ZFBL00::text from YF_MZCFMX where CFID00 = 4902"_sql), c.priced) << c.share;
    }
}

// Inpatient fee lines are the charging routines' own: neither a connection that never signed in nor a ward's
// session adds, changes or deletes one.
TEST_F(OpenTables, TheInpatientFeeLinesAreTheRoutinesOwn)
{
    const Sql lines = u"select string_agg(DJH000 || ':' || DJID00 || ':' || HJJE00, ',' order by DJH000)"
                      " from ZY_FYMX00"_sql;
    const QString before = Rows(lines);
    const Sql attacks[] = {u"insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00)"
                           " values ('ZF0000000001', 9, 70001, '9999999997', '西药费', -500)"_sql,
        u"update ZY_FYMX00 set HJJE00 = 0.01 where DJH000 = 'ZF0000000001'"_sql,
        u"delete from ZY_FYMX00 where DJH000 = 'ZF0000000001'"_sql};
    const std::unique_ptr<Database> stranger = Station();
    const std::unique_ptr<Database> ward = Station(3001, 301);
    for (Database* station : {stranger.get(), ward.get()}) {
        for (const Sql& attack : attacks)
            EXPECT_EQ(Committed(*station, attack), u"42501 permission denied for table zy_fymx00"_s)
                << attack.Text().toStdString();
    }
    EXPECT_EQ(Rows(lines), before);
}

// A return's card-refund record: a refunded return's record is neither deleted nor moved by a plain statement,
// from its own pharmacy or another; the cancel then keeps the completed return. The routines write it for the
// return's pharmacy only: the parts from the return's charge document, once, each moving once.
TEST_F(OpenTables, AReturnsCardRefundRecordIsWrittenByItsRoutinesOnly)
{
    openDb->Exec(u"insert into YF_MZTYTF (CFLSH0, DJH000, YKTID0, BRID00, JE0000, ZT0000, CZY000)"
                 " values ('0000005554', 'SF0000555401', 'YKT50002', 50002, 12, '1', 1001)"_sql);
    const Sql record = u"select coalesce(string_agg(CFLSH0 || ':' || DJH000 || ':' || coalesce(YKTID0, '-') || ':'"
                       " || JE0000 || ':' || ZT0000, ',' order by CFLSH0, DJH000), '') from YF_MZTYTF"_sql;
    const QString before = Rows(record);
    const std::unique_ptr<Database> stranger = Station();
    const std::unique_ptr<Database> pharmacy = Station(1001, 401);
    const std::unique_ptr<Database> other = Station(1011, 402);
    const struct
    {
        Database* station;
        Sql attack;
    } attacks[] = {{pharmacy.get(), u"delete from YF_MZTYTF where CFLSH0 = '0000005554'"_sql},
        {other.get(), u"update YF_MZTYTF set ZT0000 = '2' where CFLSH0 = '0000005554'"_sql},
        {stranger.get(), u"delete from YF_MZTYTF"_sql},
        {pharmacy.get(),
            u"insert into YF_MZTYTF (CFLSH0, DJH000, YKTID0, BRID00, JE0000, ZT0000)"
            " values ('0000005552', 'SF0000555201', 'YKT50002', 50002, 999, '2')"_sql}};
    for (const auto& a : attacks)
        EXPECT_EQ(Committed(*a.station, a.attack), u"42501 permission denied for table yf_mztytf"_s)
            << a.attack.Text().toStdString();
    EXPECT_EQ(Rows(record), before);

    // The cancel of the completed return whose card was refunded is refused; the return stays completed.
    {
        Transaction tx(pharmacy.get());
        StoredProc cancel(u"SP_YF_MZCF00_FYTY"_s, pharmacy.get());
        const QVariantMap values {{u"POPFLAG"_s, 2}, {u"PCFLSH0"_s, u"0000005554"_s}, {u"PFYR000"_s, 1001},
            {u"PFHR000"_s, 1001}, {u"PPFR000"_s, 1001}, {u"PFLAG00"_s, 0}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401},
            {u"PCOMMIT"_s, u"N"_s}};
        for (auto it = values.begin(); it != values.end(); ++it)
            cancel.ParamByName(it.key()).SetValue(it.value());
        cancel.ExecProc();
        EXPECT_EQ(cancel.ParamByName(u"PZXCGBZ"_s).AsString(), u"0"_s);
        EXPECT_TRUE(cancel.ParamByName(u"PTSXX00"_s).AsString().contains(u"一卡通"_s));
        tx.Commit();
    }
    EXPECT_EQ(Rows(u"select CFZT00 from YF_MZCF00 where CFLSH0 = '0000005554'"_sql), u"5"_s);

    // The routines, on the return waiting for review (its charge document paid 20.00 by card YKT50002).
    const auto ask = [](Database& station) {
        Query q(u"select case when yf_return_refund_ask('0000005552', 1001, 401) then 'Y' else 'N' end A"
                " from dual"_sql,
            &station);
        q.Open();
        return q.FieldByName(u"A"_s).AsString();
    };
    const Sql mark = u"select yf_return_refund_mark('0000005552', 'SF0000555201', 'YKT50002', :Z, 1001, 401)"
                     " from dual"_sql;
    const Sql forget = u"select yf_return_refund_forget('0000005552', 'SF0000555201', 'YKT50002', 1001, 401)"
                       " from dual"_sql;
    const Sql ofTheReturn = u"select coalesce(string_agg(DJH000 || ':' || YKTID0 || ':' || JE0000 || ':' || ZT0000,"
                            " ','), '') from YF_MZTYTF where CFLSH0 = '0000005552'"_sql;
    // Another pharmacy's session, naming the return's pharmacy or its own, writes nothing.
    EXPECT_TRUE(Committed(*other, u"select yf_return_refund_ask('0000005552', 1011, 402) from dual"_sql)
                    .contains(u"不属于本药房"_s));
    EXPECT_EQ(Committed(*other, u"select yf_return_refund_ask('0000005552', 1001, 401) from dual"_sql),
        u"YF004 操作员1001不属于本药房,不能登记一卡通退费!"_s);
    EXPECT_EQ(Rows(ofTheReturn), QString());
    {
        Transaction tx(pharmacy.get());
        EXPECT_EQ(ask(*pharmacy), u"Y"_s);
        tx.Commit();
    }
    EXPECT_EQ(Rows(ofTheReturn), u"SF0000555201:YKT50002:20.00:0"_s);
    {
        Transaction tx(pharmacy.get());
        EXPECT_EQ(ask(*pharmacy), u"N"_s);
        tx.Commit();
    }
    EXPECT_EQ(Committed(*pharmacy, mark, {{u"Z"_s, u"1"_s}}), QString());
    EXPECT_EQ(
        Committed(*pharmacy, mark, {{u"Z"_s, u"2"_s}}), u"P0001 退药处方0000005552的一卡通退费已经办理,不能修改!"_s);
    EXPECT_EQ(Committed(*pharmacy, mark, {{u"Z"_s, u"0"_s}}), u"P0001 一卡通退费状态0不正确!"_s);
    EXPECT_EQ(Committed(*pharmacy, forget), QString());
    EXPECT_EQ(Rows(ofTheReturn), u"SF0000555201:YKT50002:20.00:1"_s);
    // A part still asked goes; from another pharmacy it stays.
    openDb->Exec(u"update YF_MZTYTF set ZT0000 = '0' where CFLSH0 = '0000005552'"_sql);
    EXPECT_EQ(Committed(*other,
                  u"select yf_return_refund_forget('0000005552', 'SF0000555201', 'YKT50002', 1011, 402)"
                  " from dual"_sql),
        u"YF004 退药处方0000005552不属于本药房,不能登记一卡通退费!"_s);
    EXPECT_EQ(Rows(ofTheReturn), u"SF0000555201:YKT50002:20.00:0"_s);
    EXPECT_EQ(Committed(*pharmacy, forget), QString());
    EXPECT_EQ(Rows(ofTheReturn), QString());
}

// A workstation's tick list of a partial collection is its session's: a connection that never signed in
// writes none, another session's ticks are neither seen nor changed, and the collection takes only the
// prescriptions of the drugs its own session ticked.
TEST_F(OpenTables, ATickListOfAPartialCollectionIsItsSessions)
{
    const std::unique_ptr<Database> stranger = Station();
    const std::unique_ptr<Database> other = Station(1001, 401);
    const std::unique_ptr<Database> pharmacy = Station(1001, 401);
    const Sql tick = u"insert into YF_KSCFLY_TEMP (SYSID0, YPNM00) values (777, :YP)"_sql;
    EXPECT_EQ(Committed(*stranger, tick, {{u"YP"_s, 1001}}),
        u"42501 new row violates row-level security policy for table \"yf_kscfly_temp\""_s);
    // Another workstation's session ticks 1001 under the same process number; a row that names the pharmacy's
    // session is the writer's all the same.
    EXPECT_EQ(Committed(*other, tick, {{u"YP"_s, 1001}}), QString());
    EXPECT_EQ(
        Committed(*other,
            u"insert into YF_KSCFLY_TEMP (SESSPID, SESSSTART, SYSID0, YPNM00) values (:PID, :START, 777, 1001)"_sql,
            SessionOf(*pharmacy)),
        QString());
    EXPECT_EQ(Committed(*pharmacy, tick, {{u"YP"_s, 1101}}), QString());

    int rows = -1;
    EXPECT_EQ(
        Committed(*pharmacy, u"update YF_KSCFLY_TEMP set YPNM00 = 1101 where YPNM00 = 1001"_sql, {}, &rows), QString());
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(Committed(*pharmacy, u"delete from YF_KSCFLY_TEMP where YPNM00 = 1001"_sql, {}, &rows), QString());
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(Committed(*stranger, u"delete from YF_KSCFLY_TEMP"_sql, {}, &rows), QString());
    EXPECT_EQ(rows, 0);
    {
        Query seen(u"select string_agg(YPNM00::text, ',' order by YPNM00) L from YF_KSCFLY_TEMP"_sql, pharmacy.get());
        seen.Open();
        EXPECT_EQ(seen.FieldByName(u"L"_s).AsString(), u"1101"_s);
    }
    EXPECT_EQ(
        Rows(u"select string_agg(YPNM00::text, ',' order by YPNM00) from YF_KSCFLY_TEMP"_sql), u"1001,1001,1101"_s);
    EXPECT_EQ(Rows(u"select count(distinct SESSPID) from YF_KSCFLY_TEMP where YPNM00 = 1001"_sql), u"1"_s);

    // Department 101 waits for 0000005401 (1001) and 0000005402 (1101).
    const Sql states = u"select string_agg(CFLSH0 || ':' || CFZT00, ',' order by CFLSH0) from YF_MZCF00"
                       " where CFLSH0 in ('0000005401', '0000005402')"_sql;
    ASSERT_EQ(Rows(states), u"0000005401:1,0000005402:1"_s);
    {
        Transaction tx(pharmacy.get());
        pharmacy->Execute(u"call SP_YF_KSCFLY(401, 101, 1001, -1, '0', '00000000', '99999999', null, 0, '1', 777)"_sql);
        tx.Commit();
    }
    EXPECT_EQ(Rows(states), u"0000005401:1,0000005402:2"_s);
}

// The work rows a window draws up in its session (a ward return order, a print run, a return entry's stock
// check) are that session's: another connection, signed in for the same department or not, neither reads,
// changes nor deletes them, through their views or their tables, and a row it writes under the first session's
// stamp is its own.
TEST_F(OpenTables, AWindowsWorkRowsAreItsSessions)
{
    const std::unique_ptr<Database> pharmacy = Station(1011, 402);
    const std::unique_ptr<Database> other = Station(1011, 402);
    const std::unique_ptr<Database> stranger = Station();
    const struct
    {
        const char* view;
        const char* table;
        Sql own; // the window's own row, through the view
        const char* column; // a column of the row, set to a planted value
    } cases[] = {
        {"YF_BQTYKD_TEMP", "YF_BQTYKD_TEMP_RUN", u"insert into YF_BQTYKD_TEMP (YPQLPC) values (4242)"_sql, "YPQLPC"},
        {"YF_CFLSH0", "YF_CFLSH0_RUN", u"insert into YF_CFLSH0 values ('4242')"_sql, "CFLSH0"},
        {"YF_YPCKMX_TEMP", "YF_YPCKMX_TEMP_RUN",
            u"insert into YF_YPCKMX_TEMP (YPNM00, LSDJ00, CKSL00, ZHL000, SCPH00, GJDJ00)"
            " values (4242, 1, 1, 1, 'P1', 1)"_sql,
            "YPNM00"},
    };
    const auto count = [](Database& station, const Sql& sql) {
        Query q(sql, &station);
        q.Open();
        const QString n = q.Fields(0).AsString();
        q.Close();
        station.Execute(u"ROLLBACK"_sql);
        return n;
    };
    const QVariantMap session = SessionOf(*pharmacy);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        const Sql view = Sql::PlainName(QString::fromLatin1(c.view));
        const Sql table = Sql::PlainName(QString::fromLatin1(c.table));
        const Sql column = Sql::PlainName(QString::fromLatin1(c.column));
        ASSERT_EQ(Committed(*pharmacy, c.own), QString());
        const Sql mine = u"select count(*) from "_sql + view + u" where "_sql + column + u"::text = '4242'"_sql;
        ASSERT_EQ(count(*pharmacy, mine), u"1"_s);
        for (Database* station : {other.get(), stranger.get()}) {
            for (const Sql& from : {view, table})
                EXPECT_EQ(count(*station, u"select count(*) from "_sql + from), u"0"_s) << from.Text().toStdString();
            for (const Sql& from : {view, table}) {
                int rows = -1;
                EXPECT_EQ(
                    Committed(*station, u"update "_sql + from + u" set "_sql + column + u" = '777'"_sql, {}, &rows),
                    QString());
                EXPECT_EQ(rows, 0) << from.Text().toStdString();
                EXPECT_EQ(Committed(*station, u"delete from "_sql + from, {}, &rows), QString());
                EXPECT_EQ(rows, 0) << from.Text().toStdString();
            }
        }
        // A row written into the table under the pharmacy's stamp is the writer's.
        EXPECT_EQ(Committed(*other,
                      u"insert into "_sql + table + u" (SESSPID, SESSSTART, "_sql + column
                          + u") values (:PID, :START, '777')"_sql,
                      session),
            QString());
        EXPECT_EQ(count(*pharmacy, u"select string_agg("_sql + column + u"::text, ',') from "_sql + view), u"4242"_s);
        EXPECT_EQ(count(*other, u"select string_agg("_sql + column + u"::text, ',') from "_sql + view), u"777"_s);
        EXPECT_EQ(Rows(u"select count(distinct SESSPID) || '/' || count(*) from "_sql + table), u"2/2"_s);
    }
}

// The registers a workstation keeps up in a few columns: it writes those and nothing else of a row, adds none
// and deletes none. A store made an outpatient pharmacy could credit card payments; an order moved to
// another stay charges it; an external prescription set back to undispensed is dispensed again.
TEST_F(OpenTables, TheRegistersAWorkstationKeepsUpChangeInTheirColumnsOnly)
{
    const std::unique_ptr<Database> pharmacy = Station(1001, 401);
    const std::unique_ptr<Database> ward = Station(1011, 402);
    const struct
    {
        const char* table;
        Database* station;
        Sql kept; // the workstation's own write
        Sql refused[3];
        Sql row; // the row the writes name, as text
    } cases[] = {
        {"BM_BMBM00", pharmacy.get(), u"update BM_BMBM00 set FYBZ00 = '3' where BMBH00 = 401"_sql,
            {u"update BM_BMBM00 set BMXZ00 = '2' where BMBH00 = 501"_sql,
                u"insert into BM_BMBM00 select (jsonb_populate_record(null::BM_BMBM00, to_jsonb(b)"
                " || jsonb_build_object('bmbh00', 99501))).* from BM_BMBM00 b where BMBH00 = 401"_sql,
                u"delete from BM_BMBM00 where BMBH00 = 501"_sql},
            u"select string_agg(BMBH00 || ':' || BMXZ00, ',' order by BMBH00) from BM_BMBM00"
            " where BMBH00 in (401, 501, 99501)"_sql},
        {"BM_BRXXB0", pharmacy.get(),
            u"update BM_BRXXB0 set BRZJLX = '身份证', BRZJBH = '110101199208200099' where BRID00 = 50002"_sql,
            {u"update BM_BRXXB0 set BRBLH0 = 'BL50003' where BRID00 = 50002"_sql,
                u"insert into BM_BRXXB0 select (jsonb_populate_record(null::BM_BRXXB0, to_jsonb(b)"
                " || jsonb_build_object('brid00', 99502))).* from BM_BRXXB0 b where BRID00 = 50002"_sql,
                u"delete from BM_BRXXB0 where BRID00 = 50003"_sql},
            u"select string_agg(BRID00 || ':' || BRBLH0, ',' order by BRID00) from BM_BRXXB0"
            " where BRID00 in (50002, 50003, 99502)"_sql},
        {"BQ_YPYZ00", ward.get(), u"update BQ_YPYZ00 set SFR000 = 1011, SFRQ00 = '20260101' where YZID00 = 1"_sql,
            {u"update BQ_YPYZ00 set ZYID00 = 70002, BQBMBH = 302 where YZID00 = 1"_sql,
                u"insert into BQ_YPYZ00 select (jsonb_populate_record(null::BQ_YPYZ00, to_jsonb(o)"
                " || jsonb_build_object('yzid00', 99503))).* from BQ_YPYZ00 o where YZID00 = 1"_sql,
                u"delete from BQ_YPYZ00 where YZID00 = 3"_sql},
            u"select string_agg(YZID00 || ':' || ZYID00 || ':' || BQBMBH, ',' order by YZID00) from BQ_YPYZ00"
            " where YZID00 in (1, 3, 99503)"_sql},
        {"YF_WBCFB0", pharmacy.get(), u"update YF_WBCFB0 set CFZT00 = '7', DJZT00 = '1' where LSH000 = 1001"_sql,
            {u"update YF_WBCFB0 set CFZT00 = '0' where LSH000 = 1003"_sql,
                u"insert into YF_WBCFB0 select (jsonb_populate_record(null::YF_WBCFB0, to_jsonb(w)"
                " || jsonb_build_object('lsh000', 99504))).* from YF_WBCFB0 w where LSH000 = 1003"_sql,
                u"delete from YF_WBCFB0 where LSH000 = 1003"_sql},
            u"select string_agg(LSH000 || ':' || CFZT00, ',' order by LSH000) from YF_WBCFB0"
            " where LSH000 in (1003, 99504)"_sql},
    };
    for (const auto& c : cases) {
        const QString before = Rows(c.row);
        for (const Sql& write : c.refused) {
            const QString refusal = Committed(*c.station, write);
            EXPECT_TRUE(refusal.contains(u"不能"_s)) << c.table << ": " << refusal.toStdString();
        }
        EXPECT_EQ(Rows(c.row), before) << c.table;
        int rows = 0;
        EXPECT_EQ(Committed(*c.station, c.kept, {}, &rows), QString()) << c.table;
        EXPECT_EQ(rows, 1) << c.table;
    }
}

// A unit-dose run's record is written by the run's workstation: the dispensing of a patient takes from it only
// lines of his stay, and puts them only on a sheet of the run's pharmacy and ward, never on another document.
TEST_F(OpenTables, AUnitDoseRunRecordNamesOnlyThePatientsLinesAndTheRunsSheet)
{
    const std::unique_ptr<Database> pharmacy = Station(1011, 402);
    const Sql record = u"insert into YF_ZYFYJL (ID0000, CKDH00, BQBMBH, CZY000, ZYID00, YPQLPC)"
                       " values (990001, :S, 301, 1011, 70001, :Q)"_sql;
    const auto dispense = [&pharmacy]() {
        Transaction tx(pharmacy.get());
        StoredProc proc(u"SP_YF_BQFY00"_s, pharmacy.get());
        const QVariantMap values {{u"PBCFYID"_s, 990001}, {u"PZYID00"_s, 70001}, {u"PYFBMBH"_s, 402},
            {u"PBQBMBH"_s, 301}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}};
        for (auto it = values.begin(); it != values.end(); ++it)
            proc.ParamByName(it.key()).SetValue(it.value());
        proc.ExecProc();
        tx.Commit();
        return QString(proc.ParamByName(u"PZXCGBZ"_s).AsString() + u':' + proc.ParamByName(u"PTSXX00"_s).AsString());
    };
    const Sql lines = u"select string_agg(YPQLPC || ':' || QLZT00 || ':' || coalesce(CKDH00, '-'), ','"
                      " order by YPQLPC) from YF_YZYPSQ where YPQLPC in (1, 3)"_sql;
    const Sql booked = u"select count(*) || ':' || coalesce(sum(CKSL00), 0) from YF_YPCKMX"
                       " where CKDH00 = '0000008901'"_sql;
    const QString bookedBefore = Rows(booked);
    ASSERT_EQ(Rows(lines), u"1:1:-,3:1:-"_s);

    // The record names a booked stock-out of the ward as its sheet, and a line of another stay (70002).
    for (const int line : {1, 3})
        EXPECT_EQ(Committed(*pharmacy, record, {{u"S"_s, u"0000008901"_s}, {u"Q"_s, line}}), QString());
    EXPECT_TRUE(dispense().startsWith(u"0:"_s));
    EXPECT_EQ(Rows(booked), bookedBefore);
    EXPECT_EQ(Rows(lines), u"1:1:-,3:1:-"_s);

    // With a sheet number of its own the patient's line is dispensed; the other stay's line stays open.
    EXPECT_EQ(Committed(*pharmacy, u"update YF_ZYFYJL set CKDH00 = '9900000001' where ID0000 = 990001"_sql), QString());
    EXPECT_EQ(dispense(), u"1:"_s);
    EXPECT_EQ(Rows(lines), u"1:2:9900000001,3:1:-"_s);
    EXPECT_EQ(Rows(booked), bookedBefore);
}

// The other registers a booking reads and the module only reads: no workstation inserts, changes or deletes a
// row of them, whether it signed in or not.
TEST_F(OpenTables, TheRegistersABookingReadsTakeNoPlainWrite)
{
    const char* const registers[] = {"yj_yw0000", "yj_ywjj00", "yf_cfgjtsxz", "xt_tsxzgz", "yf_wbcfmx", "sf_brxxb0",
        "zy_brxxb0", "bm_pc0000", "bm_tyzd00", "bm_yfcklx", "bm_yfrklx", "yf_kcbdlx", "bq_ypyzmx", "bq_yzypsq",
        "bq_zbtqyz", "yf_jpmxyz", "yf_ksjyhz", "yf_xttsxx", "yf_ypjcxx", "yf_ysfwts", "yf_zydjbq", "ys_zybzlz",
        "bm_brgmjl", "bm_jyfa00", "ky_syyp00", "sqsf_cfshjg", "xt_hzwbm0", "xt_yyxx00"};
    const std::unique_ptr<Database> stranger = Station();
    const std::unique_ptr<Database> pharmacy = Station(1001, 401);
    for (const char* name : registers) {
        const Sql table = Sql::PlainName(QString::fromLatin1(name));
        const Sql first = Sql::PlainName(
            openDb->Scalar(u"select attname from pg_attribute where attrelid = cast(:T as regclass) and attnum = 1"_sql,
                {{u"T"_s, QString::fromLatin1(name)}}));
        const Sql writes[] = {u"insert into "_sql + table + u" select * from "_sql + table + u" limit 1"_sql,
            u"update "_sql + table + u" set "_sql + first + u" = "_sql + first, u"delete from "_sql + table};
        for (Database* station : {stranger.get(), pharmacy.get()}) {
            for (const Sql& write : writes)
                EXPECT_TRUE(Committed(*station, write).contains(u"permission denied"_s)) << write.Text().toStdString();
        }
    }
}

} // namespace open_tables
