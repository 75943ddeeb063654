// What a booking reads is what the hospital decided, whoever wrote the row. As the module's role on the demo: a
// ward's request is handed out and charged at the drug register's price for its unit, or the run refuses the
// patient in words; a charge to a stay needs the stay's account; a document is found by its exact number, so a
// second header with a blank books nothing of the first; and what the store issued arrives in dose units exactly.

#include "Books.h"
#include "WorkstationTest.h"

using namespace Qt::StringLiterals;

namespace booked_inputs {

class BookedInputs : public WorkstationTest
{
protected:
    QString Costs(int stay) const
    {
        return db->Scalar(u"select ZFY000::float8 from ZY_BRZHXX where ZYID00 = :Z"_sql, {{u"Z"_s, stay}});
    }
    QString State(int line) const
    {
        return db->Scalar(u"select QLZT00 from YF_YZYPSQ where YPQLPC = :Q"_sql, {{u"Q"_s, line}});
    }
    // The nurse of ward 301 asks 402 for an oral line of stay 70001, marked for the dispensing window.
    QString Request(int line, int drug, const QString& unit, double factor, double quantity, double price)
    {
        SignIn(u"HS01"_s, 301);
        return RunAll(
            {{u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00,"
              " YZMXID, YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, LSDJ00, YPZSL0, QLDW00, ZHL000, HZBZ00,"
              " QLZT00, CXBZ00, THBZ00, FYBZ00) values (:Q, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 402,"
              " :Q, :Q, to_char(sysdate(), 'yyyymmdd'), '1', '0', :D, 'x', :P, :N, :U, :F, 1, '0', 'Z', '0',"
              " '1')"_sql,
                {{u"Q"_s, line}, {u"D"_s, drug}, {u"P"_s, price}, {u"N"_s, quantity}, {u"U"_s, unit},
                    {u"F"_s, factor}}}});
    }
    // The oral run of 402 over ward 301's stay 70001 for the drug: the patients it left undispensed.
    QString OralRun(int drug)
    {
        SignIn(u"ZY01"_s, 402);
        return Call(u"SP_YF_BQYZFY"_s,
            {{u"P_YPNM00"_s, QString::number(drug)}, {u"P_YFBMBH"_s, 402}, {u"P_BQBMBH"_s, 301}, {u"P_ZYID00"_s, 70001},
                {u"P_CLBZ00"_s, QString()}, {u"P_HZBZ00"_s, u"1"_s}, {u"P_CZYBH0"_s, 1011}, {u"P_LYRBH0"_s, 1011},
                {u"P_CKDH00"_s, QVariant()}, {u"P_MESSAGE"_s, QVariant()}},
            u"P_MESSAGE"_s);
    }
    // The unit-dose run of 402 puts the line of stay 70001 on a sheet of ward 301: its refusal, "" when it went.
    QString UnitDoseRun(int run, int line)
    {
        SignIn(u"ZY01"_s, 402);
        EXPECT_EQ(RunAll({{u"insert into YF_ZYFYJL (ID0000, CKDH00, YZID00, BQBMBH, CZY000, ZYID00, YPQLPC, DQKS00)"
                           " values (:R, :CK, :Q, 301, 1011, 70001, :Q, 201)"_sql,
                      {{u"R"_s, run}, {u"CK"_s, QString::number(99000000 + run)}, {u"Q"_s, line}}}}),
            QString());
        return Call(u"SP_YF_BQFY00"_s,
            {{u"PBCFYID"_s, run}, {u"PZYID00"_s, 70001}, {u"PYFBMBH"_s, 402}, {u"PBQBMBH"_s, 301},
                {u"PLYRBH0"_s, QVariant()}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s},
                {u"PZXCGBZ"_s, QVariant()}, {u"PTSXX00"_s, QVariant()}, {u"PXXXX00"_s, QVariant()}},
            u"PTSXX00"_s);
    }
};

// A request the ward writes carries the drug register's price for its unit, whatever price it typed, so that either
// run charges the stay the retail value of what leaves: 6 boxes of 24 capsules typed at a capsule's price are
// charged 72.00 for the 144 capsules, not 3.00; 2 vials typed at 0 are charged 17.00. A unit the register does not
// give the drug is refused as it is written.
TEST_F(BookedInputs, AWardRequestIsChargedAtTheRegistersPriceForItsUnit)
{
    const struct
    {
        const char* what;
        int drug;
        const char* unit;
        double factor, quantity, typed, doses, charged;
    } cases[] = {
        {"boxes at a capsule's price", 1001, "盒", 24, 6, 0.5, 144, 72},
        {"vials at no price", 1002, "支", 1, 2, 0, 2, 17},
        {"capsules at a box's price", 1001, "粒", 1, 3, 12, 3, 1.5},
        {"a strip at the register's price", 1001, "板", 12, 1, 6, 12, 6},
        {"bags of granules at the register's price", 1101, "袋", 1, 3, 0.75, 3, 2.25},
    };
    int line = 9901001;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool unitDose : {false, true}) {
            SCOPED_TRACE(unitDose ? "unit-dose run" : "oral run");
            Afresh();
            ASSERT_EQ(Request(++line, c.drug, QString::fromUtf8(c.unit), c.factor, c.quantity, c.typed), QString());
            const double stock = Stock(402, c.drug);
            const double costs = Costs(70001).toDouble();
            Books books(*db);
            if (unitDose)
                EXPECT_EQ(UnitDoseRun(line, line), QString());
            else
                EXPECT_EQ(OralRun(c.drug), QString());
            EXPECT_EQ(State(line), u"2"_s);
            EXPECT_DOUBLE_EQ(Stock(402, c.drug), stock - c.doses);
            EXPECT_DOUBLE_EQ(Costs(70001).toDouble(), costs + c.charged);
            EXPECT_EQ(BooksReport(books), QString());
        }
    }

    // The ward changes an open request's price or unit after writing it: the register's price for the unit again.
    Afresh();
    ASSERT_EQ(Request(9901101, 1001, u"盒"_s, 24, 1, 12), QString());
    EXPECT_EQ(Run({u"update YF_YZYPSQ set LSDJ00 = 0.01 where YPQLPC = 9901101"_sql}), QString());
    EXPECT_EQ(db->Scalar(u"select LSDJ00::float8 from YF_YZYPSQ where YPQLPC = 9901101"_sql), u"12"_s);
    EXPECT_EQ(Run({u"update YF_YZYPSQ set ZHL000 = 1, QLDW00 = '粒' where YPQLPC = 9901101"_sql}), QString());
    EXPECT_EQ(db->Scalar(u"select LSDJ00::float8 from YF_YZYPSQ where YPQLPC = 9901101"_sql), u"0.5"_s);

    // A unit factor the register does not give the drug, or a drug without a price, is refused as written or
    // changed.
    const struct
    {
        const char* what;
        int drug;
        double factor;
        QString refusal;
    } refused[] = {
        {"a strip of ten capsules", 1001, 10, u"YF006 阿莫西林胶囊的单位换算10为无效数据!"_s},
        {"a box of six bags", 1101, 6, u"YF006 板蓝根颗粒的单位换算6为无效数据!"_s},
        {"a drug the register does not hold", 999999, 1, u"YF006 999999没有零售价,不能请领!"_s},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(Request(9901201, r.drug, u"盒"_s, r.factor, 1, 5), r.refusal);
        EXPECT_EQ(RunAll({{u"update YF_YZYPSQ set YPNM00 = :D, ZHL000 = :F where YPQLPC = 9901101"_sql,
                      {{u"D"_s, r.drug}, {u"F"_s, r.factor}}}}),
            r.refusal);
    }
}

// A prescription moved to a stay that has no account is neither charged nor dispensed: a fee line with no costs
// behind it would charge nobody. Every road that charges or refunds a stay refuses so.
TEST_F(BookedInputs, AChargeToAStayNeedsItsAccount)
{
    SignIn(u"HS01"_s, 301);
    ASSERT_EQ(Run({u"update YF_ZYCF00 set ZYID00 = 70003, BRID00 = 50005 where CFLSH0 = '0000008301'"_sql}), QString());
    ASSERT_EQ(db->Scalar(u"select count(*) from ZY_BRZHXX where ZYID00 = 70003"_sql), u"0"_s);
    SignIn(u"ZY01"_s, 402);
    const Books books(*db);
    EXPECT_EQ(Run({u"call SP_YF_ZYCFCL('0000008301', '2', 402, 1011, 0)"_sql}), u"YF006 住院账户不存在,不能记账!"_s);
    EXPECT_EQ(db->Scalar(u"select CFZT00 from YF_ZYCF00 where CFLSH0 = '0000008301'"_sql), u"0"_s);
    EXPECT_EQ(books.Booked(), QString());

    // Its own stay's account there, it is charged and dispensed.
    SignIn(u"HS01"_s, 301);
    ASSERT_EQ(Run({u"update YF_ZYCF00 set ZYID00 = 70001, BRID00 = 50003 where CFLSH0 = '0000008301'"_sql}), QString());
    SignIn(u"ZY01"_s, 402);
    Books again(*db);
    EXPECT_EQ(Run({u"call SP_YF_ZYCFCL('0000008301', '2', 402, 1011, 0)"_sql}), QString());
    EXPECT_EQ(db->Scalar(u"select CFZT00 from YF_ZYCF00 where CFLSH0 = '0000008301'"_sql), u"2"_s);
    EXPECT_EQ(BooksReport(again), QString());
}

// A trial write-off confirmed, then a second header under its number with a blank after it: the second finds no
// package of the first, so it books nothing, and it meets no raw key error.
TEST_F(BookedInputs, AWriteOffIsFoundByItsExactNumber)
{
    db->Exec(
        u"insert into YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, RKLXBH, RKZT00, CZYBH0, JHRQ00, JHSJ00, XMID00, GCBZID)"
        " values ('HPSW000001', 501, 401, '06', '0', 1001, to_char(sysdate(), 'YYYYMMDD'), '08:00:00', 7101, 7101)"_sql);
    db->Exec(u"insert into YF_CFHSMX (HSID00, CFLSH0, BZMXID, XMID00, YPID00, MXYPBM, MXYPMC, HSSL00, HSDW00, HSSL01,"
             " HSDW01, BZ0000) values (nextval('SQ_YF_CFHSMX_HSID00'), 'HPSW000001', 7101, 7101, 7101, 'X0002',"
             " '注射用头孢呋辛钠', 0, '盒', 2, '支', '退库作废')"_sql);
    SignIn(u"YF01"_s, 401);
    const double before = Stock(401, 1002);
    ASSERT_EQ(Run({u"update YK_YPRKD0 set RKZT00 = '3', QRRBH0 = 1001 where RKDH00 = 'HPSW000001'"_sql}), QString());
    ASSERT_EQ(
        Call(u"SP_YF_YPTKCKQR_ZF"_s, {{u"p_RKDH00"_s, u"HPSW000001"_s}, {u"P_QRRBH0"_s, 1001}, {u"P_YFBMBH"_s, 401}}),
        QString());
    ASSERT_DOUBLE_EQ(Stock(401, 1002), before - 2);

    const Books books(*db);
    for (const char* number : {"HPSW000001 ", " HPSW000001", "hpsw000001"}) {
        SCOPED_TRACE(number);
        const QString again = QString::fromLatin1(number);
        EXPECT_EQ(RunAll({{u"insert into YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, RKLXBH, RKZT00, CZYBH0, JHRQ00, JHSJ00,"
                           " XMID00, GCBZID) values (:N, 501, 401, '06', '0', 1001, to_char(sysdate(), 'YYYYMMDD'),"
                           " '08:00:00', 7101, 7101)"_sql,
                              {{u"N"_s, again}}},
                      {u"update YK_YPRKD0 set RKZT00 = '3', QRRBH0 = 1001 where RKDH00 = :N"_sql, {{u"N"_s, again}}}}),
            QString());
        EXPECT_EQ(Call(u"SP_YF_YPTKCKQR_ZF"_s, {{u"p_RKDH00"_s, again}, {u"P_QRRBH0"_s, 1001}, {u"P_YFBMBH"_s, 401}}),
            QString());
        EXPECT_DOUBLE_EQ(Stock(401, 1002), before - 2);
        EXPECT_EQ(books.Booked(), QString());
    }
}

// The store issues a part of a strip of a line of boxes: 0.0833 strip of 12 capsules is 0.9996 capsule, and the
// pharmacy's receipt takes in 0.9996 capsule, not what a box rounded to four places comes back as (1.0008). A whole
// strip arrives as 12 capsules still.
TEST_F(BookedInputs, WhatTheStoreIssuedArrivesInDoseUnitsExactly)
{
    const struct
    {
        const char* what;
        double strips;
        double doses;
    } cases[] = {
        {"a part of a strip", 0.0833, 0.9996},
        {"a strip", 1, 12},
        {"a third of a strip", 0.3333, 3.9996},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        SignIn(u"YK01"_s, 501);
        ASSERT_EQ(RunAll({{u"call SP_YF_YPCKLSSJDSC(7702, 501, 1001, 0, 9701, '0000009701', '05', :J)"_sql,
                              {{u"J"_s, c.strips}}},
                      {u"call SP_YF_YPCKLSSJDSC(7702, 501, 1101, 1, 9702, '0000009701', '05', 0)"_sql, {}}}),
            QString());
        ASSERT_EQ(Call(u"SP_YF_YPSLCKQR"_s,
                      {{u"PYPQLDH"_s, u"0000009701"_s}, {u"PSYSPID"_s, 7702}, {u"PQRRBH0"_s, 1021},
                          {u"PCZY000"_s, 1021}, {u"PCZYKS0"_s, 501}, {u"PCOMMIT"_s, u"N"_s}},
                      u"PTSXX00"_s),
            u"确认成功!"_s);
        SignIn(u"ZY01"_s, 402);
        const double before = Stock(402, 1001);
        const QString stockIn = Call(u"SP_YF_YPSLRKQR"_s,
            {{u"P_YPQLDH"_s, u"0000009701"_s}, {u"P_YFBMBH"_s, 402}, {u"P_QRRBH0"_s, 1011}}, u"P_YPRKDH"_s);
        ASSERT_FALSE(stockIn.isEmpty());
        EXPECT_EQ(db->Scalar(u"select sum(RKSL00 * ZHL000) from YF_YPRKMX where RKDH00 = :N and YPNM00 = 1001"_sql,
                        {{u"N"_s, stockIn}})
                      .toDouble(),
            c.doses);
        Books books(*db);
        EXPECT_EQ(Call(u"SP_YF_YPRKD0_AUDIT"_s,
                      {{u"PRKDH00"_s, stockIn}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}},
                      u"PTSXX00"_s),
            u"确认成功"_s);
        EXPECT_DOUBLE_EQ(Stock(402, 1001), before + c.doses);
        EXPECT_EQ(BooksReport(books), QString());
    }
}

// A transfer of ten boxes that leaves one batch's 239 capsules and another's 1: the receipt takes in 239 and 1
// capsule into the two batches, not the ten boxes' parts to six places (238.999992 and 1.000008).
TEST_F(BookedInputs, ATransferArrivesInDoseUnitsBatchByBatch)
{
    db->Exec(u"update YF_PCKCMX set YKKCSL = YKKCSL + case KCLSH0 when 11 then -1 else 1 end"
             " where YFBMBH = 401 and KCLSH0 in (1, 11)"_sql);
    SignIn(u"YF01"_s, 401);
    ASSERT_EQ(Run({u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = '0000000001'"_sql,
                  u"update YF_YPCKMX set CKSL00 = 10, YKRKPC = 0 where CKDH00 = '0000000001'"_sql}),
        QString());
    Books books(*db);
    ASSERT_EQ(Call(u"SP_YF_YPCKD0_AUDIT"_s,
                  {{u"PCKDH00"_s, u"0000000001"_s}, {u"PCZY000"_s, 1001}, {u"PCZYKS0"_s, 401}, {u"PCOMMIT"_s, u"N"_s}},
                  u"PTSXX00"_s),
        u"确认成功"_s);
    const QString stockIn
        = db->Scalar(u"select RKDH00 from YF_YPRKD0 where YPQLDH = '0000000001' and RKLXBH = '08'"_sql);
    ASSERT_FALSE(stockIn.isEmpty());
    EXPECT_EQ(db->Scalar(u"select string_agg(trim_scale(RKSL00 * ZHL000)::text, ' ' order by YPRKPC) from YF_YPRKMX"
                         " where RKDH00 = :N"_sql,
                  {{u"N"_s, stockIn}}),
        u"239 1"_s);
    const double before = Stock(402, 1001);
    SignIn(u"ZY01"_s, 402);
    EXPECT_EQ(
        Call(u"SP_YF_YPRKD0_AUDIT"_s,
            {{u"PRKDH00"_s, stockIn}, {u"PCZY000"_s, 1011}, {u"PCZYKS0"_s, 402}, {u"PCOMMIT"_s, u"N"_s}}, u"PTSXX00"_s),
        u"确认成功"_s);
    EXPECT_EQ(db->Scalar(u"select string_agg(trim_scale(SL0000)::text, ' ' order by PCMXID) from YF_DJPCMX"
                         " where DJH000 = :N and KCDD00 = 'YF'"_sql,
                  {{u"N"_s, stockIn}}),
        u"239 1"_s);
    EXPECT_DOUBLE_EQ(Stock(402, 1001), before + 240);
    EXPECT_EQ(BooksReport(books), QString());
}

// A return to the store of one capsule of a line of boxes: the pharmacy's stock-out takes out the capsule, not a
// box's part to six places (1.000008 capsules).
TEST_F(BookedInputs, AReturnToTheStoreLeavesInDoseUnitsExactly)
{
    db->Exec(u"update YK_YPRKMX set YPNM00 = 1001, YPMC00 = '阿莫西林胶囊', RKDW00 = '盒', ZHL000 = 24, RKSL00 = 0,"
             " JLRKSL = 1, JLZHL0 = 1, JLRKDW = '粒', YPTHPC = null, SCPH00 = 'A2401', LSDJ00 = 12, PFDJ00 = 11,"
             " FPGJDJ = 10, GJDJ00 = 10 where RKDH00 = '0000009401'"_sql);
    SignIn(u"YF01"_s, 401);
    const double before = Stock(401, 1001);
    Books books(*db);
    EXPECT_EQ(Call(u"SP_YF_YPTKCKQR"_s,
                  {{u"p_RKDH00"_s, u"0000009401"_s}, {u"P_QRRBH0"_s, 1001}, {u"Pczyks0"_s, 401}, {u"PZXCGBZ"_s, 0},
                      {u"PTSXX00"_s, QVariant()}},
                  u"PTSXX00"_s),
        u"审核成功"_s);
    EXPECT_DOUBLE_EQ(Stock(401, 1001), before - 1);
    EXPECT_EQ(BooksReport(books), QString());
}

// The routines that book: the module's entry routines that, themselves or through what they call and the triggers
// of the tables they write, call the stock routine or write a fee, charge or balance. With each, the text of all it
// runs.
const Sql kBookings = uR"(
with recursive procs as (
  select lower(p.proname) n, lower(p.prosrc) src from pg_proc p join pg_namespace s on s.oid = p.pronamespace
   where s.nspname = 'public' and p.prolang in (select oid from pg_language where lanname in ('sql', 'plpgsql'))),
words as (
  select distinct p.n, m[1] w from procs p cross join lateral regexp_matches(p.src, '[a-z_][a-z0-9_]*', 'g') m),
writes as (
  select distinct p.n, m[1] tab from procs p
   cross join lateral regexp_matches(p.src, '(?:insert\s+into|update|delete\s+from)\s+([a-z_][a-z0-9_]*)', 'g') m),
trig as (
  select lower(c.relname) tab, lower(p.proname) fn from pg_trigger t join pg_class c on c.oid = t.tgrelid
    join pg_proc p on p.oid = t.tgfoid where not t.tgisinternal),
edges as (
  select w.n, w.w callee from words w join procs p on p.n = w.w where p.n <> w.n
  union
  select x.n, t.fn from writes x join trig t on t.tab = x.tab),
calls(root, n) as (
  select n, n from procs where n = any (yf_module_routines())
  union
  select c.root, e.callee from calls c join edges e on e.n = c.n),
bookings as (
  select c.root from calls c
   where exists (select 1 from words w where w.n = c.n and w.w in ('sp_yf_kcbd00', 'sp_yk_kcbd00', 'yf_stock_move'))
      or exists (select 1 from writes x where x.n = c.n
                    and x.tab in ('zy_fymx00', 'zy_brzhxx', 'sf_brzhxx', 'sf_fymx00', 'sf_brfy00', 'sf_djzffs',
                                  'sf_yktzf0'))
   group by c.root),
rootwords as (
  select distinct b.root, w.w from bookings b join calls c on c.root = b.root join words w on w.n = c.n),
writable as (
  select lower(c.relname) tab, c.oid from pg_class c join pg_namespace s on s.oid = c.relnamespace
   where s.nspname = 'public' and c.relkind in ('r', 'v', 'p')
     and (has_table_privilege(:ROLE, c.oid, 'INSERT') or has_table_privilege(:ROLE, c.oid, 'UPDATE'))),
reads as (
  select t.root, w.tab, lower(a.attname) col
    from rootwords t join writable w on w.tab = t.w
    join pg_attribute a on a.attrelid = w.oid and a.attnum > 0 and not a.attisdropped
    join rootwords c on c.root = t.root and c.w = lower(a.attname)
   where a.atttypid = 'numeric'::regtype
     and lower(a.attname) ~ ('^(ypnm00|zhl000|jlzhl0|lsdj00|gjdj00|pfdj00|qldj00|fpgjdj|pddj00|gjj000|pfj000|zfbl00'
                             '|hjje00|zfje00|ckje00|ypzsl0|zcxsl0|bccxsl|rksl00|jlrksl|cksl00|qlsl00|jlqlsl|sfsl00'
                             '|jlsfsl|pclysl|yksl00|ykkcsl|hssl00|hssl01|jysysl|zhghsl|jczsl0)$')),
held as (
  select r.root, r.tab, r.col,
         exists (select 1 from yf_booked_inputs() i
                  where i.tab = r.tab and r.col = any (i.cols)
                    and exists (select 1 from rootwords h where h.root = r.root
                                   and h.w = case when i.holder = 'ledger' then 'yf_djpcmx' else i.holder end)
                     or i.tab = r.tab and r.col = any (i.cols)
                    and exists (select 1 from pg_trigger t where t.tgrelid = r.tab::regclass
                                   and t.tgname = i.holder and not t.tgisinternal)) HELD
    from reads r)
select (select string_agg(root, ' ' order by root) from bookings) || '#'
       || coalesce((select string_agg(root || ': ' || tab || '.' || col, ', ' order by root, tab, col)
                      from held where not HELD), '') || '#' || (select count(*) from held)
)"_sql;

// Every column a booking reads as a quantity, a unit factor, a price, an amount, a share or its drug, of a table a
// workstation may write, is named with who writes it and what holds it; each holder named is there: a guard of
// that table, a routine the booking runs, or the ledger the booking reads. The routines and the columns come from
// the catalogue, so a new booking, or a new column one reads, fails here until it is held.
TEST_F(BookedInputs, EveryColumnABookingReadsIsHeld)
{
    const QStringList answer = db->Scalar(kBookings, {{u"ROLE"_s, TestDatabase::ModuleRole()}}).split(u'#');
    ASSERT_EQ(answer.size(), 3);
    // The derivation finds the roads the books know, so that an empty list cannot pass.
    const QStringList found = answer[0].split(u' ');
    for (const char* road : {"sp_yf_bqyzfy", "sp_yf_bqfy00", "sp_yf_zycfcl", "sp_yf_mzcfcl", "sp_yf_yprkd0_audit",
             "sp_yf_ypckd0_audit", "sp_yf_ypslckqr", "sp_yf_yptkckqr_zf", "sp_yf_zybrty_jp", "sp_yf_yppdqr"})
        EXPECT_TRUE(found.contains(QString::fromLatin1(road))) << road << " among " << answer[0].toStdString();
    EXPECT_GT(answer[2].toInt(), 100);
    EXPECT_EQ(answer[1], QString());

    // Each entry names a writer the list knows and a holder that is there.
    EXPECT_EQ(db->Scalar(u"select string_agg(i.tab || ' ' || i.holder || ' ' || i.writer, ', ')"
                         " from yf_booked_inputs() i"
                         " where i.writer not in ('own', 'pricing', 'ward', 'asker', 'receiver')"
                         "    or i.holder <> 'ledger'"
                         "   and not exists (select 1 from pg_trigger t where t.tgrelid = i.tab::regclass"
                         "                     and t.tgname = i.holder and not t.tgisinternal)"
                         "   and not exists (select 1 from pg_proc p where p.proname = i.holder)"_sql),
        QString());
}

} // namespace booked_inputs
