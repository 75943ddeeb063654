#include "Books.h"

#include "Database.h"
#include "TestDatabase.h"

using namespace Qt::StringLiterals;

namespace {

// Each pharmacy's and store's drug row: its stock in dose units.
Sql Stock()
{
    return "select 'pharmacy ' || YFBMBH || ' drug ' || YPNM00 K, YKKCSL::text V from YF_YPKCXX"
           " union all select 'store ' || YKBMBH || ' drug ' || YPNM00, KCSL00::text from YK_YPKCXX"_sql;
}

// Each balance and each sum of fees, charges, payments and refunds, by patient or stay. Values as text: a
// tampered NaN has no number in JSON.
Sql Money()
{
    return "select 'account of patient ' || coalesce(BRID00::text, 'none') || ' kind ' || coalesce(JFLBID, '') K,"
           "       XJYE00::text V from SF_BRZHXX"
           " union all select 'costs of stay ' || coalesce(ZYID00::text, 'none'), ZFY000::text from ZY_BRZHXX"
           " union all select 'prepaid of stay ' || coalesce(ZYID00::text, 'none'), YJJE00::text from ZY_BRZHXX"
           " union all select 'outpatient fees of patient ' || coalesce(BRID00::text, 'none'), sum(HJJE00)::text"
           "   from SF_FYMX00 group by BRID00"
           " union all select 'charges of patient ' || coalesce(BRID00::text, 'none'), sum(JE0000)::text"
           "   from SF_BRFY00 where JE0000 >= 0 group by BRID00"
           " union all select 'refunds of patient ' || coalesce(BRID00::text, 'none'), sum(JE0000)::text"
           "   from SF_BRFY00 where not JE0000 >= 0 group by BRID00"
           " union all select 'payments of patient ' || coalesce(BRID00::text, 'none'), sum(ZFJE00)::text"
           "   from SF_DJZFFS group by BRID00"
           " union all select 'inpatient fees of stay ' || coalesce(ZYID00::text, 'none'), sum(HJJE00)::text"
           "   from ZY_FYMX00 group by ZYID00"
           " union all select 'card refunds of patient ' || coalesce(BRID00::text, 'none'), sum(JE0000)::text"
           "   from YF_MZTYTF group by BRID00"
           " union all select 'card refunds paid of patient ' || coalesce(BRID00::text, 'none'), sum(JE0000)::text"
           "   from YF_MZTYTF where ZT0000 = '1' group by BRID00"
           " union all select 'card payments of patient ' || coalesce(BRID00::text, 'none'), sum(JE0000)::text"
           "   from SF_YKTZF0 group by BRID00"
           // A service order charged to the account holds its charge document's number; its fee is its own share.
           " union all select 'service fees charged of patient ' || coalesce(o.BRID00::text, 'none'),"
           "        sum(j.ZFJE00)::text"
           "   from YJ_YW0000 o join YJ_YWJJ00 j on j.YJDJH0 = o.YJDJH0 where coalesce(o.SFDJH0, 0) <> 0"
           "  group by o.BRID00"_sql;
}

// Per cancelled service order and patient: what the order was charged (its lines, once it holds its charge
// document; nothing while unpaid or for another patient) and what its charged reversals give back.
Sql FeeReversals()
{
    return "select x.K, x.P, coalesce(p.PAID, 0) PAID, x.REVERSED from ("
           "  select coalesce(r.CXDJH0::text, 'none') K, coalesce(r.BRID00::text, 'none') P, -sum(j.ZFJE00) REVERSED"
           "    from YJ_YW0000 r join YJ_YWJJ00 j on j.YJDJH0 = r.YJDJH0"
           "   where r.CXDJH0 is not null and coalesce(r.SFDJH0, 0) <> 0 group by r.CXDJH0, r.BRID00) x"
           " left join (select o.YJDJH0::text K, coalesce(o.BRID00::text, 'none') P, sum(j.ZFJE00) PAID"
           "              from YJ_YW0000 o join YJ_YWJJ00 j on j.YJDJH0 = o.YJDJH0"
           "             where coalesce(o.SFDJH0, 0) <> 0 and o.CXDJH0 is null group by o.YJDJH0, o.BRID00) p"
           "   on p.K = x.K and p.P = x.P"_sql;
}

// Each drug's prices, how many batches of each drug stand at each price, and how many ledger and batch-record
// rows there are: a booking that moves none of them changes none of these.
Sql Prices()
{
    return "select 'drug ' || YPNM00 || ' prices' K, concat_ws(' ', LSJ000, GJJ000, PFJ000) V from BM_YD0000"
           " union all select 'pharmacy ' || YFBMBH || ' drug ' || YPNM00 || ' batches at '"
           "   || concat_ws(' ', LSDJ00, GJDJ00, PFDJ00), count(*)::text from YF_PCKCMX group by 1"
           " union all select 'store ' || YKBMBH || ' drug ' || YPNM00 || ' batches at '"
           "   || concat_ws(' ', LSDJ00, GJDJ00, PFDJ00), count(*)::text from YK_PCKCMX group by 1"
           " union all select 'rows of the pharmacies'' ledger', count(*)::text from YF_YPMXZ0"
           " union all select 'rows of the stores'' ledger', count(*)::text from YK_YPMXZ0"
           " union all select 'rows of the batch records', count(*)::text from YF_DJPCMX"_sql;
}

// What a pharmacy or a store took in from another place of the hospital that keeps stock is at most what that
// place sent under the source the receipt names (a pharmacy's stock-in: YPQLDH, a transfer's stock-out or a
// requisition whose delivery is a stock-out; a store's receipt: the stock-out its remark names): per drug, in dose
// units, every receipt naming the same sender and source together against the sender's ledger of the source (its
// reversals netted). A receipt that names no source sent nothing. A give-back is held to its loan by its own rule.
// One branch of the breaches, over the ledger rows since the mark (LEDGER).
Sql TakenAtMostSent()
{
    return "  union all"
           "  select 'what is taken in from another place is at most what it sent: ' || PLACE || ' ' || DEPT"
           "         || ' drug ' || DRUG || ' from ' || SENDER || ' under ' || coalesce(SOURCE, 'no source')"
           "         || ': took in ' || TAKEN || ', sent ' || SENT"
           "    from (with RECEIPT as ("
           "            select 'pharmacy' PLACE, RKDH00 DOC, YFBMBH DEPT, RKBMBH SENDER, YPQLDH SOURCE from YF_YPRKD0"
           "             where RKLXBH is distinct from '11'"
           "            union all select 'store', RKDH00, YKBMBH, GHDWNM, BZ0000 from YK_YPRKD0),"
           "          INTAKE as ("
           "            select 'pharmacy' PLACE, YFBMBH DEPT, DJH000, YPNM00, SL0000 from YF_YPMXZ0 where RCLXBH like "
           "'RK%'"
           "            union all select 'store', YKBMBH, DJH000, YPNM00, SL0000 from YK_YPMXZ0"
           "             where SL0000 > 0 and RCLXBH is distinct from 'YKQL'),"
           "          TOUCHED as ("
           "            select distinct r.PLACE, r.DEPT, r.SENDER, r.SOURCE from LEDGER l"
           "              join RECEIPT r on r.PLACE = l.PLACE and r.DOC = l.DJH000 and r.DEPT = l.DEPT"
           "             where l.SL0000 > 0 and (l.PLACE = 'store' or l.KIND like 'RK%')"
           "               and r.SENDER is distinct from r.DEPT"
           "               and (exists (select 1 from BM_BMBM00 b"
           "                             where b.BMBH00 = r.SENDER and b.BMXZ00 in ('2', '3', '6', 'c', 'k'))"
           "                    or exists (select 1 from YF_YPKCXX where YFBMBH = r.SENDER)"
           "                    or exists (select 1 from YK_YPKCXX where YKBMBH = r.SENDER))),"
           // Without a source, what came in since the mark; with one, all that ever came in under it.
           "          TAKEN as ("
           "            select t.PLACE, t.DEPT, t.SENDER, t.SOURCE, i.YPNM00 DRUG, sum(i.SL0000) QTY from TOUCHED t"
           "              join RECEIPT r on r.PLACE = t.PLACE and r.DEPT = t.DEPT and r.SENDER = t.SENDER"
           "                            and (r.SOURCE = t.SOURCE or (t.SOURCE is null and r.SOURCE is null))"
           "              join INTAKE i on i.PLACE = r.PLACE and i.DEPT = r.DEPT and i.DJH000 = r.DOC"
           "             where t.SOURCE is not null"
           "                or exists (select 1 from LEDGER l where l.PLACE = i.PLACE and l.DEPT = i.DEPT"
           "                              and l.DJH000 = i.DJH000)"
           "             group by 1, 2, 3, 4, 5),"
           // The stock-outs of the sender to the receiver the source stands for: itself, or a requisition's issue.
           "          SENT_BY as ("
           "            select t.PLACE, t.DEPT, t.SENDER, t.SOURCE, o.CKDH00 from TOUCHED t"
           "              join YF_YPCKD0 o on o.CKDH00 = t.SOURCE and o.YFBMBH = t.SENDER and o.CKBMBH = t.DEPT"
           "            union select t.PLACE, t.DEPT, t.SENDER, t.SOURCE, q.CKDH00 from TOUCHED t"
           "              join YK_YPQLD0 q on q.YPQLDH = t.SOURCE and q.CKQXBH = t.DEPT and q.YKBMBH = t.SENDER"
           "             where q.CKDH00 is not null),"
           "          SENT as ("
           "            select s.PLACE, s.DEPT, s.SENDER, s.SOURCE, m.YPNM00 DRUG, -sum(m.SL0000) QTY from SENT_BY s"
           "              join (select YFBMBH BMBH, DJH000, DJMXID, YPNM00, SL0000, RCLXBH from YF_YPMXZ0"
           "                    union all select YKBMBH, DJH000, DJMXID, YPNM00, SL0000, RCLXBH from YK_YPMXZ0) m"
           "                on m.BMBH = s.SENDER and m.RCLXBH not like 'RK%'"
           "               and (m.DJH000 = s.CKDH00"
           "                    or (m.RCLXBH = 'CKCX' and m.DJMXID in (select c.YPCKPC from YF_YPCKMX c"
           "                                                            join YF_YPCKMX o on o.YPCKPC = c.CXCKPC"
           "                                                           where o.CKDH00 = s.CKDH00)))"
           "             group by 1, 2, 3, 4, 5)"
           "          select t.PLACE, t.DEPT, t.SENDER, t.SOURCE, t.DRUG, t.QTY TAKEN, coalesce(s.QTY, 0) SENT"
           "            from TAKEN t left join SENT s on s.PLACE = t.PLACE and s.DEPT = t.DEPT and s.SENDER = t.SENDER"
           "                                          and s.SOURCE = t.SOURCE and s.DRUG = t.DRUG"
           "           where not t.QTY <= coalesce(s.QTY, 0)) pairs"_sql;
}

// What a pharmacy took in under a transfer or a delivery comes in at the value it left its sender with: per
// drug, the retail value (the ledgers' amounts) and the purchase value (the batches' purchase prices) of every
// receipt under the source, against the sender's ledger of the source (its reversals netted), in proportion to
// the quantities, within a cent a ledger row. One branch of the breaches, over the receipts the ledger rows since
// the mark (LEDGER) touched.
Sql TakenAtTheSendersValue()
{
    return "  union all"
           "  select 'a receipt takes in at the value it was sent with: pharmacy ' || t.DEPT || ' drug ' || t.DRUG"
           "         || ' from ' || t.SENDER || ' under ' || t.SOURCE || ': took in ' || t.QTY || ' worth '"
           "         || coalesce(trim_scale(round(t.RETAIL, 4))::text, 'none') || ' retail, '"
           "         || coalesce(trim_scale(round(t.BOUGHT, 4))::text, 'none') || ' bought; sent ' || s.QTY || ' worth "
           "'"
           "         || coalesce(trim_scale(round(s.RETAIL, 4))::text, 'none') || ' retail, '"
           "         || coalesce(trim_scale(round(s.BOUGHT, 4))::text, 'none') || ' bought'"
           "    from (with RECEIPT as ("
           "            select RKDH00 DOC, YFBMBH DEPT, RKBMBH SENDER, YPQLDH SOURCE from YF_YPRKD0"
           "             where RKLXBH is distinct from '11' and YPQLDH is not null),"
           "          TOUCHED as ("
           "            select distinct r.DEPT, r.SENDER, r.SOURCE from LEDGER l"
           "              join RECEIPT r on r.DOC = l.DJH000 and r.DEPT = l.DEPT"
           "             where l.PLACE = 'pharmacy' and l.KIND like 'RK%' and l.SL0000 > 0),"
           "          TAKEN as ("
           "            select t.DEPT, t.SENDER, t.SOURCE, i.YPNM00 DRUG, count(*) N, sum(i.SL0000) QTY,"
           "                   sum(i.LSSLJE) RETAIL, sum(i.SL0000 / nullif(d.K2J000, 0) * p.GJDJ00) BOUGHT"
           "              from TOUCHED t"
           "              join RECEIPT r on r.DEPT = t.DEPT and r.SENDER = t.SENDER and r.SOURCE = t.SOURCE"
           "              join YF_YPMXZ0 i on i.YFBMBH = r.DEPT and i.DJH000 = r.DOC and i.RCLXBH like 'RK%'"
           "              left join YF_PCKCMX p on p.KCLSH0 = i.KCLSH0"
           "              left join BM_YD0000 d on d.YPNM00 = i.YPNM00"
           "             group by 1, 2, 3, 4),"
           "          SENT_BY as ("
           "            select t.DEPT, t.SENDER, t.SOURCE, o.CKDH00 from TOUCHED t"
           "              join YF_YPCKD0 o on o.CKDH00 = t.SOURCE and o.YFBMBH = t.SENDER and o.CKBMBH = t.DEPT"
           "            union select t.DEPT, t.SENDER, t.SOURCE, q.CKDH00 from TOUCHED t"
           "              join YK_YPQLD0 q on q.YPQLDH = t.SOURCE and q.CKQXBH = t.DEPT and q.YKBMBH = t.SENDER"
           "             where q.CKDH00 is not null),"
           "          SENT as ("
           "            select s.DEPT, s.SENDER, s.SOURCE, m.YPNM00 DRUG, count(*) N, -sum(m.SL0000) QTY,"
           "                   -sum(m.LSSLJE) RETAIL, -sum(m.SL0000 / nullif(d.K2J000, 0) * m.GJDJ00) BOUGHT"
           "              from SENT_BY s"
           "              join (select x.YFBMBH BMBH, x.DJH000, x.DJMXID, x.YPNM00, x.SL0000, x.RCLXBH, x.LSSLJE, "
           "p.GJDJ00"
           "                      from YF_YPMXZ0 x left join YF_PCKCMX p on p.KCLSH0 = x.KCLSH0"
           "                    union all"
           "                    select x.YKBMBH, x.DJH000, x.DJMXID, x.YPNM00, x.SL0000, x.RCLXBH, x.LSSLJE, p.GJDJ00"
           "                      from YK_YPMXZ0 x left join YK_PCKCMX p on p.KCLSH0 = x.KCLSH0) m"
           "                on m.BMBH = s.SENDER and m.RCLXBH not like 'RK%'"
           "               and (m.DJH000 = s.CKDH00"
           "                    or (m.RCLXBH = 'CKCX' and m.DJMXID in (select c.YPCKPC from YF_YPCKMX c"
           "                                                            join YF_YPCKMX o on o.YPCKPC = c.CXCKPC"
           "                                                           where o.CKDH00 = s.CKDH00)))"
           "              left join BM_YD0000 d on d.YPNM00 = m.YPNM00"
           "             group by 1, 2, 3, 4)"
           "          select t.DEPT, t.SENDER, t.SOURCE, t.DRUG, t.QTY, t.RETAIL, t.BOUGHT, t.N + s.N N, s.QTY SQTY,"
           "                 s.RETAIL SRETAIL, s.BOUGHT SBOUGHT"
           "            from TAKEN t join SENT s on s.DEPT = t.DEPT and s.SENDER = t.SENDER and s.SOURCE = t.SOURCE"
           "                                   and s.DRUG = t.DRUG"
           "           where s.QTY > 0) t"
           "    cross join lateral (select t.SQTY QTY, t.SRETAIL RETAIL, t.SBOUGHT BOUGHT) s"
           "   where not coalesce(abs(t.RETAIL * s.QTY - s.RETAIL * t.QTY) <= 0.01 * t.N * s.QTY"
           "                      and abs(t.BOUGHT * s.QTY - s.BOUGHT * t.QTY) <= 0.01 * t.N * s.QTY, false)"_sql;
}

// What each stock-out from one place of the hospital to another has not accounted for, drug by drug in dose units:
// a transfer ('11') by what its stock-out booked out of the sending pharmacy, a delivery by what the store's issue of
// a requisition's lines booked out of the store, against what the source's confirmed receipts took in (their ledger)
// and what its corrections put back into the sender, within a hundredth of a unit a row. An entered receipt under the
// source holds the rest: its confirmation books what was sent, or nothing, whatever its lines say meanwhile. A
// delivery not yet received ('1') waits whole for the receipt its routine makes from the issue. A receipt answers to
// a transfer when it is of type '08', to a delivery otherwise (give-backs aside), as its confirmation reads it. One
// row (K, V) a source and drug that does not add up.
Sql SentBalance()
{
    return "with X as ("
           "   select 'transfer' KIND, o.CKDH00 SOURCE, l.YPNM00 DRUG, -l.SL0000 SENT, 0::numeric TAKEN,"
           "          0::numeric BACK"
           "     from YF_YPCKD0 o join YF_YPMXZ0 l on l.YFBMBH = o.YFBMBH and l.DJH000 = o.CKDH00"
           "                                     and l.RCLXBH = 'CK11'"
           "    where o.CKLXBH = '11'"
           "   union all"
           "   select 'delivery', q.YPQLDH, l.YPNM00, -l.SL0000, 0, 0"
           "     from YK_YPQLD0 q join YK_YPQLMX x on x.YPQLDH = q.YPQLDH"
           "     join YK_YPMXZ0 l on l.YKBMBH = q.YKBMBH and l.DJH000 = q.CKDH00 and l.DJMXID = x.YPQLPC"
           "                     and l.RCLXBH = 'YKQL'"
           "    where q.QLZT00 is distinct from '1'"
           "   union all"
           "   select 'transfer', o.CKDH00, l.YPNM00, 0, 0, l.SL0000"
           "     from YF_YPCKD0 o join YF_YPCKMX x on x.CKDH00 = o.CKDH00"
           "     join YF_YPCKMX c on c.CXCKPC = x.YPCKPC"
           "     join YF_YPMXZ0 l on l.YFBMBH = o.YFBMBH and l.DJH000 = c.CKDH00 and l.DJMXID = c.YPCKPC"
           "                     and l.RCLXBH = 'CKCX'"
           "    where o.CKLXBH = '11'"
           "   union all"
           "   select case when r.RKLXBH = '08' then 'transfer' else 'delivery' end, r.YPQLDH, i.YPNM00, 0,"
           "          i.SL0000, 0"
           "     from YF_YPRKD0 r join YF_YPMXZ0 i on i.YFBMBH = r.YFBMBH and i.DJH000 = r.RKDH00"
           "                                     and i.RCLXBH like 'RK%'"
           "    where r.YPQLDH is not null and r.RKLXBH is distinct from '11' and r.RKZT00 = '1'),"
           " S as ("
           "   select KIND, SOURCE, DRUG, sum(SENT) SENT, sum(TAKEN) TAKEN, sum(BACK) BACK, count(*) N,"
           "          exists (select 1 from YF_YPRKD0 r"
           "                   where r.YPQLDH = X.SOURCE and r.RKZT00 = '0'"
           "                     and case when r.RKLXBH = '08' then 'transfer' else 'delivery' end = X.KIND"
           "                     and r.RKLXBH is distinct from '11') ENTERED"
           "     from X"
           "    where (KIND, SOURCE) in (select KIND, SOURCE from X where SENT <> 0)"
           "    group by KIND, SOURCE, DRUG)"
           " select KIND || ' ' || SOURCE || ' drug ' || coalesce(DRUG::text, 'none') K,"
           "        'sent ' || trim_scale(SENT) || ', taken in ' || trim_scale(TAKEN) || ', waiting '"
           "        || trim_scale(case when ENTERED then greatest(SENT - TAKEN - BACK, 0) else 0 end) || ', back '"
           "        || trim_scale(BACK) V"
           "   from S"
           "  where not (abs(SENT - TAKEN - BACK) <= 0.01 * N or ENTERED and SENT - TAKEN - BACK > 0)"_sql;
}

// Per patient and refund document: what its refund rows give back.
Sql RefundDocuments()
{
    return "select coalesce(BRID00::text, 'none') || ' ' || coalesce(DJH000, 'none') K, coalesce(BRID00::text, 'none') "
           "P,"
           "       sum(-JE0000) V from SF_BRFY00 where JE0000 < 0 group by 1, 2"_sql;
}

// The items of a stay's fees the pharmacy charges for an order: the decoction fee and the pharmacy service fee.
Sql FeeItems()
{
    return "select BH0000, min(ZDMC00) ZDMC00 from BM_TYZD00 where ZDMC00 in ('代煎费', '药事服务费') group by BH0000"_sql;
}

// Per stay, order and fee: what its fee lines stand at (S) and what its refund lines gave back (R).
Sql StayFees()
{
    return "select coalesce(f.ZYID00::text, 'none') || ' order ' || coalesce(f.DJID00::text, 'none') || ' ' || "
           "i.ZDMC00 K,"
           "       sum(f.HJJE00) S,"
           "       coalesce(sum(-f.HJJE00) filter (where f.HJJE00 < 0), 0) R"
           "  from ZY_FYMX00 f join ("_sql
        + FeeItems() + ") i on i.BH0000 = f.XMBH00 group by 1"_sql;
}

// Per stay: what its refund lines of drugs gave back (its fee lines below 0 that are no fee of an order).
Sql StayDrugRefunds()
{
    return "select coalesce(f.ZYID00::text, 'none') K, sum(-f.HJJE00) V from ZY_FYMX00 f"
           " where f.HJJE00 < 0 and f.XMBH00 not in (select BH0000 from ("_sql
        + FeeItems() + ") i) group by 1"_sql;
}

// Per charge document and patient its payment rows name: what they pay (text, so that a NaN compares).
Sql Payers()
{
    return "select coalesce(DJH000, 'none') || ' ' || coalesce(BRID00::text, 'none') K, sum(ZFJE00)::text V"
           "  from SF_DJZFFS group by 1"_sql;
}

// The dose units of a stock unit (P_STOCK) and of a measure unit (P_MEASURE) of the requisition line whose id the
// column LINE holds, as the store's confirmation takes them: a lateral table.
Sql LineUnits(const Sql& line)
{
    return " cross join lateral (select coalesce(nullif(x.ZHL000, 0), nullif(d.K2J000, 0), 1) P_STOCK,"
           "   coalesce(nullif(x.JLZHL0, 0), nullif(d.ZJJL2J, 0),"
           "            coalesce(nullif(x.ZHL000, 0), d.K2J000) / nullif(d.K2ZJJL, 0), 1) P_MEASURE"
           "   from YK_YPQLMX x left join BM_YD0000 d on d.YPNM00 = x.YPNM00 where x.YPQLPC = "_sql
        + line + ") u "_sql;
}

// Per requisition line, what the store keeper's work rows issue of it, in dose units: what its delivery books.
// The rows of the reading session only, and of a requisition whose rows it drew under one process (the delivery
// reads one process's rows; with several, which one it read is not known).
Sql KeepersWork()
{
    return "select t.YPQLPC::text K,"
           "       sum(coalesce(t.PCLYSL, 0) * u.P_STOCK + coalesce(t.JLQLSL, 0) * u.P_MEASURE)::text V"
           "  from YK_YPQLMX_TEMP t"_sql
        + LineUnits("t.YPQLPC"_sql)
        + " where t.YPQLPC is not null and yf_own_work_row(t.SESSPID, t.SESSSTART)"
          "   and (select count(distinct o.SYSPID) from YK_YPQLMX_TEMP o"
          "         where o.YPQLDH = t.YPQLDH and yf_own_work_row(o.SESSPID, o.SESSSTART)) = 1"
          " group by t.YPQLPC"_sql;
}

Sql MarkQuery()
{
    return "select jsonb_build_object("
           " 'yf', (select coalesce(max(MXZID0), 0) from YF_YPMXZ0),"
           " 'yk', (select coalesce(max(MXZID0), 0) from YK_YPMXZ0),"
           " 'stock', (select coalesce(jsonb_object_agg(K, V), '{}') from ("_sql
        + Stock()
        + ") s),"
          " 'money', (select coalesce(jsonb_object_agg(K, V), '{}') from ("_sql
        + Money()
        + ") m),"
          " 'prices', (select coalesce(jsonb_object_agg(K, V), '{}') from ("_sql
        + Prices()
        + ") p),"
          // What the reversals of each cancelled service order gave back at the mark.
          " 'reversed', (select coalesce(jsonb_object_agg(K || ' ' || P, REVERSED), '{}') from ("_sql
        + FeeReversals()
        + ") f),"
          // What each send had not accounted for at the mark: a send named after it is one that moved.
          " 'sent', (select coalesce(jsonb_object_agg(K, V), '{}') from ("_sql
        + SentBalance()
        + ") t),"
          // The shares each drug's insurance classes give, as the mark found them: a line is priced by these.
          " 'shares', (select coalesce(jsonb_object_agg(YPNM00::text, S), '{}') from ("
          "   select YPNM00, jsonb_agg(distinct ZFBL00) S from YF_YPYBLB group by YPNM00) s),"
          // The outpatient returns made before the mark: their refund was made then.
          " 'returns', (select coalesce(jsonb_agg(CFLSH0), '[]') from YF_MZCF00 where BCCFH0 is not null),"
          // Each stock document's state, each confirmed deposit line's rest and each pick-up slip's state.
          " 'outs', (select coalesce(jsonb_object_agg(CKDH00, coalesce(CKZT00, '')), '{}') from YF_YPCKD0),"
          " 'ins', (select coalesce(jsonb_object_agg(RKDH00, coalesce(RKZT00, '')), '{}') from YF_YPRKD0),"
          " 'deposits', (select coalesce(jsonb_object_agg(m.JYLSH0::text, coalesce(m.SYJCSL, 0)), '{}')"
          "   from YF_KSJYMX m join YF_KSJY00 d on d.JYDH00 = m.JYDH00 where d.JYLXBH = '0' and d.JYZT00 = '1'),"
          " 'pickups', (select coalesce(jsonb_object_agg(JYDH00::text, coalesce(JYZT00, '')), '{}') from YF_KSJY00"
          "   where JYLXBH = '1'),"
          // What each refund document gave back, each stay's fee of an order (what stands
          // and what was refunded) and its drugs' refunds, and each count sheet's confirmation.
          " 'refunddocs', (select coalesce(jsonb_object_agg(K, V), '{}') from ("_sql
        + RefundDocuments()
        + ") b),"
          " 'stayfees', (select coalesce(jsonb_object_agg(K, jsonb_build_array(S, R)), '{}') from ("_sql
        + StayFees()
        + ") f),"
          " 'stayrefunds', (select coalesce(jsonb_object_agg(K, V), '{}') from ("_sql
        + StayDrugRefunds()
        + ") r),"
          " 'counts', (select coalesce(jsonb_object_agg(YPPDPC::text, coalesce(SFQR00, '')), '{}') from YF_YPPD00),"
          // Whom each charge document's payment rows named.
          " 'payers', (select coalesce(jsonb_object_agg(K, V), '{}') from ("_sql
        + Payers()
        + ") p),"
          // What the keepers' work rows issue of each requisition line: noted by MarkWork() alone.
          " 'work', '{}'::jsonb)::text"_sql;
}

// The mark, the ledger rows since (LEDGER: place, department, drug, kind, ...) and each money sum's move (MOVED).
Sql Since()
{
    return "with BASE as (select cast(:MARK as jsonb) J),"
           " LEDGER as ("
           "  select 'pharmacy' PLACE, YFBMBH DEPT, YPNM00 DRUG, RCLXBH KIND, JZXZ00, DJH000, DJMXID, KCLSH0, SL0000,"
           "         LSSLJE, MXZID0 from YF_YPMXZ0 where MXZID0 > (select cast(J ->> 'yf' as numeric) from BASE)"
           "  union all"
           "  select 'store', YKBMBH, YPNM00, RCLXBH, JZXZ00, DJH000, DJMXID, KCLSH0, SL0000, LSSLJE, MXZID0"
           "    from YK_YPMXZ0 where MXZID0 > (select cast(J ->> 'yk' as numeric) from BASE)),"
           " MOVED as ("
           "  select coalesce(n.K, b.key) K,"
           "         coalesce(cast(n.V as numeric), 0) - coalesce(cast(b.value as numeric), 0) DELTA"
           "    from ("_sql
        + Money()
        + ") n full join jsonb_each_text((select J -> 'money' from BASE)) b on b.key = n.K),"
          " STOCKMOVED as ("
          "  select coalesce(n.K, b.key) K,"
          "         coalesce(cast(n.V as numeric), 0) - coalesce(cast(b.value as numeric), 0) DELTA"
          "    from ("_sql
        + Stock()
        + ") n full join jsonb_each_text((select J -> 'stock' from BASE)) b on b.key = n.K),"
          " FEEBACK as ("
          "  select f.K, f.P, f.PAID, f.REVERSED,"
          "         coalesce(cast((select J -> 'reversed' ->> (f.K || ' ' || f.P) from BASE) as numeric), 0) BEFORE"
          "    from ("_sql
        + FeeReversals()
        + ") f),"
          " REPRICED as ("
          "  select coalesce(n.K, b.key) K, coalesce(b.value, 'none') || ' -> ' || coalesce(n.V, 'none') CHANGE"
          "    from ("_sql
        + Prices()
        + ") n full join jsonb_each_text((select J -> 'prices' from BASE)) b on b.key = n.K"
          "   where n.V is distinct from b.value),"
          // Per line of a return made since the mark (waiting or complete), and its patient: what it gives back of
          // its source line's own share as the line charged it, given what the line's earlier returns brought back:
          // what the line charged for all that has come back with it (all of it once all came back, else its part
          // to the cent) less what it charged for what came back before.
          " OUTDUE as ("
          "  select coalesce(h.BRID00::text, 'none') P, r.CFID00, d.DUE, d.TOL"
          "    from YF_MZCF00 h join YF_MZCFMX r on r.CFLSH0 = h.CFLSH0 and r.CXBZ00 = '-'"
          "    join YF_MZCFMX s on s.CFID00 = r.BCCFID"
          "    cross join lateral (select coalesce(s.ZFJE00, s.LSDJ00 * s.YPZSL0, 0) C, s.YPZSL0 T, -r.YPZSL0 Q,"
          "                               (select coalesce(sum(-e.YPZSL0), 0) from YF_MZCF00 eh"
          "                                  join YF_MZCFMX e on e.CFLSH0 = eh.CFLSH0 and e.CXBZ00 = '-'"
          "                                 where eh.BCCFH0 is not null and eh.CFZT00 in ('0', '5')"
          "                                   and e.BCCFID = s.CFID00 and e.CFID00 < r.CFID00) B) c"
          "    cross join lateral (select"
          "           case when not c.T > 0 then 0 when c.B + c.Q >= c.T then c.C"
          "                else round(c.C * greatest(c.B + c.Q, 0) / c.T, 2) end"
          "           - case when not c.T > 0 then 0 when c.B >= c.T then c.C else round(c.C * greatest(c.B, 0) / c.T, "
          "2)"
          "             end DUE, 0 TOL) d"
          "   where h.BCCFH0 is not null and h.CFZT00 in ('0', '5')"
          "     and not coalesce((select J -> 'returns' from BASE), '[]') @> to_jsonb(h.CFLSH0::text)),"
          // Per patient: what the refund documents gave back since the mark (a cancel or withdrawal that takes a
          // refund back gives nothing).
          " REFUNDS as ("
          "  select coalesce(n.P, split_part(b.key, ' ', 1)) P,"
          "         greatest(coalesce(n.V, 0) - coalesce(cast(b.value as numeric), 0), 0) GIVEN"
          "    from ("_sql
        + RefundDocuments()
        + ") n full join jsonb_each_text((select J -> 'refunddocs' from BASE)) b on b.key = n.K),"
          // Per stay, order and fee that moved since the mark: what stood and what was refunded, then and now, and
          // what its refunds gave back of what it charged (a refund beyond it gives back nothing more).
          " STAYFEE as ("
          "  select K, split_part(K, ' ', 1) S, S0, R0, S1, R1, greatest(R1 - R0 + least(S1, 0), 0) GIVEN from ("
          "    select coalesce(n.K, b.key) K,"
          "           coalesce(cast(b.value ->> 0 as numeric), 0) S0, coalesce(cast(b.value ->> 1 as numeric), 0) R0,"
          "           coalesce(n.S, 0) S1, coalesce(n.R, 0) R1"
          "      from ("_sql
        + StayFees()
        + ") n full join jsonb_each((select J -> 'stayfees' from BASE)) b on b.key = n.K) f"
          "   where S0 <> S1 or R0 <> R1),"
          // Per stay: what its refund lines of drugs gave back since the mark.
          " STAYREFUND as ("
          "  select coalesce(n.K, b.key) S, coalesce(n.V, 0) - coalesce(cast(b.value as numeric), 0) REFUNDED"
          "    from ("_sql
        + StayDrugRefunds()
        + ") n full join jsonb_each_text((select J -> 'stayrefunds' from BASE)) b on b.key = n.K"
          "   where coalesce(n.V, 0) <> coalesce(cast(b.value as numeric), 0))"_sql;
}

Sql BookedQuery()
{
    return Since()
        + " select string_agg(L, chr(10) order by L) from ("
          "  select 'ledger ' || PLACE || ' ' || DEPT || ' drug ' || DRUG || ' ' || coalesce(KIND, '') || ': '"
          "         || trim_scale(sum(SL0000)) || ' worth ' || coalesce(trim_scale(sum(LSSLJE))::text, 'none') L"
          "    from LEDGER group by PLACE, DEPT, DRUG, KIND"
          "  union all select 'money ' || K || ': ' || DELTA from MOVED where DELTA <> 0"
          "  union all select K || ': ' || CHANGE from REPRICED) x"_sql;
}

// The rules below are union branches over Since()'s tables and OUTDOCS, one function a rule.

// Money goes back to a patient for what came back, at what its source line charged for it, and for a paid
// service fee cancelled: what an outpatient's refund documents gave back and the rise of his account (beyond the
// card payments credited to it) are at most his own share of what the returns made since the mark give back, as
// each line charged it (its part to the cent while some of it is out), and what the fees
// cancelled since gave back of what they were charged, each at most once (a reversal beyond it is named itself),
// and the refund documents at least what those returns give back; a stay's fee lines fall by what its ward and
// prescription returns brought back at their source's charge, and by what its order fees' refunds gave back of what
// they charged, its drugs' refund lines exactly by the former; a card refund recorded at most what its return's
// document gives back to that card, and once paid it stays.
Sql RefundRule()
{
    return "  union all"
           "  select 'an account rises only by what a return or a cancelled fee brought back, at its price: patient ' "
           "|| coalesce(p.P, b.P)"
           "         || ': refunded ' || trim_scale(coalesce(p.REFUNDED, 0)) || ', back worth '"
           "         || coalesce(trim_scale(round(b.BACK, 4))::text, 'nothing')"
           "    from (select P, sum(REFUND) + greatest(sum(RISE), 0) REFUNDED, sum(REFUND) DOCS"
           "            from (select P, GIVEN REFUND, 0 RISE from REFUNDS"
           "                  union all"
           "                  select substr(K, length('account of patient ') + 1,"
           "                                position(' kind' in K) - length('account of patient ') - 1), 0, DELTA"
           "                    from MOVED where K like 'account of patient %'"
           "                  union all"
           "                  select substr(K, length('card payments of patient ') + 1), 0, -DELTA"
           "                    from MOVED where K like 'card payments of patient %') u"
           "           group by P) p"
           "    full join (select P, sum(BACK) BACK, sum(RET) RET, sum(TOL) TOL from ("
           // What the returns made since the mark give back.
           "                 select P, DUE BACK, DUE RET, TOL from OUTDUE"
           "                 union all"
           // A paid service fee cancelled since: what its reversals gave back of what it was charged.
           "                 select P, greatest(least(PAID, REVERSED), 0) - greatest(least(PAID, BEFORE), 0), 0, 0"
           "                   from FEEBACK where REVERSED <> BEFORE"
           "               ) x group by P) b on b.P = p.P"
           // No more than all that came back; no less than what the returns made give back (a fee's give-back to
           // the account is hidden by a charge to it in the same booking).
           "   where not coalesce(p.REFUNDED, 0) <= coalesce(b.BACK, 0) + coalesce(b.TOL, 0) + 0.0001"
           "      or not coalesce(p.DOCS, 0) >= coalesce(b.RET, 0) - coalesce(b.TOL, 0) - 0.0001"
           "  union all"
           "  select 'a cancelled fee gives back what it was charged, once: order ' || f.K || ' of patient ' || f.P"
           "         || ': charged ' || trim_scale(f.PAID) || ', its reversals give back ' || trim_scale(f.REVERSED)"
           "    from FEEBACK f where f.REVERSED <> f.BEFORE and not f.REVERSED <= f.PAID + 0.0001"
           "  union all"
           "  select 'an account rises only by what a return or a cancelled fee brought back, at its price: stay ' || S"
           "         || ': its fee lines fell by ' || trim_scale(FELL) || ', its refunds of drugs '"
           "         || trim_scale(DRUGS) || ', back worth ' || trim_scale(round(BACK, 4))"
           "         || ', its fees gave back ' || trim_scale(GIVEN)"
           "    from (select S, sum(FELL) FELL, sum(DRUGS) DRUGS, sum(BACK) BACK, sum(N) N, sum(GIVEN) GIVEN from ("
           "            select substr(K, length('inpatient fees of stay ') + 1) S, -DELTA FELL, 0 DRUGS, 0 BACK, 0 N,"
           "                   0 GIVEN"
           "              from MOVED where K like 'inpatient fees of stay %' and DELTA < 0"
           "            union all select S, 0, REFUNDED, 0, 0, 0 from STAYREFUND"
           "            union all select S, 0, 0, 0, 0, GIVEN from STAYFEE"
           "            union all"
           // A ward's return row, its source the dispensed row it names and its charge.
           "            select coalesce(src.ZYID00::text, 'none'), 0, 0,"
           "                   coalesce(coalesce(src.HJJE00, round(src.YPZSL0 * src.LSDJ00, 2)) * u.QTY"
           "                            / nullif(src.YPZSL0, 0), u.QTY * src.LSDJ00), 1, 0"
           "              from (select DJMXID, sum(SL0000) QTY from LEDGER"
           "                     where KIND = 'ZYTY' and SL0000 > 0 and DJH000 = DJMXID::text group by DJMXID) v"
           "              join YF_YZYPSQ r on r.YPQLPC = v.DJMXID"
           "              join YF_YZYPSQ src on src.YPQLPC = r.CXPCID"
           "             cross join lateral (select v.QTY / coalesce(nullif(src.ZHL000, 0), 1) QTY) u"
           "            union all"
           // An inpatient return prescription's line, its source the line it names. A part of a line given back
           // in parts is the line's charge for all back so far less what came back before, each to the cent: up to
           // a cent and a half from its price times what came back, so it counts as three lines here (the rule of
           // inpatient returns in parts holds it exactly).
           "            select coalesce(h.ZYID00::text, 'none'), 0, 0, v.QTY / coalesce(nullif(s.ZHL000, 0), 1) * "
           "s.LSDJ00, 3,"
           "                   0"
           "              from (select DJH000, DJMXID, sum(SL0000) QTY from LEDGER where KIND = 'ZYTY' and SL0000 > 0"
           "                     group by DJH000, DJMXID) v"
           "              join YF_ZYCFMX r on r.CFID00 = v.DJMXID and r.CFLSH0 = v.DJH000"
           "              join YF_ZYCFMX s on s.CFID00 = r.BCCFID"
           "              join YF_ZYCF00 h on h.CFLSH0 = s.CFLSH0) u group by S) x"
           "   where not FELL <= BACK + GIVEN + 0.01 * (N + 1)"
           // Each line given back to the cent.
           "      or not abs(DRUGS - BACK) <= 0.0051 * N + 0.0001"
           "  union all"
           // An order's fee refunded since gives back all it charged: no more (it stands below 0), no less (it
           // stands above 0 with nothing charged since).
           "  select 'a fee''s refund gives back what it charged: stay ' || K"
           "         || ': stood at ' || trim_scale(S0) || ', refunded ' || trim_scale(R1 - R0) || ', stands at '"
           "         || trim_scale(S1)"
           "    from STAYFEE where R1 > R0 and (S1 < -0.0001 or S1 > 0.0001 and S1 + R1 = S0 + R0)"
           "  union all"
           "  select 'an account rises only by what a return or a cancelled fee brought back, at its price: card "
           "refund of return '"
           "         || t.CFLSH0 || ' document ' || t.DJH000 || ': ' || t.JE0000 || ', the return''s document gives "
           "back '"
           "         || coalesce(trim_scale(c.BACK)::text, 'nothing') || ' to that card'"
           "    from YF_MZTYTF t"
           "    left join lateral (select -sum(f.MSTZF0) BACK from SF_DJZFFS f"
           "                        where f.DJH000 = t.DJH000 and f.DJLX00 = '2' and f.YKTID0 is not distinct from "
           "t.YKTID0"
           "                          and f.DJH000 = (select h.DJH000 from YF_MZCF00 h where h.CFLSH0 = t.CFLSH0)) c"
           "      on true"
           "   where t.BRID00::text in (select substr(K, length('card refunds of patient ') + 1) from MOVED"
           "                             where K like 'card refunds of patient %' and DELTA <> 0)"
           "     and not t.JE0000 <= coalesce(c.BACK, 0) + 0.01"
           "  union all"
           "  select 'an account rises only by what a return or a cancelled fee brought back, at its price: patient '"
           "         || substr(K, length('card refunds paid of patient ') + 1) || ': card refunds already paid fell by "
           "'"
           "         || -DELTA"
           "    from MOVED where K like 'card refunds paid of patient %' and DELTA < 0"_sql;
}

// A line dispensed since the mark carries a share its drug's insurance classes gave at the mark (or 1, the
// patient paying all), and its own share is its amount times that share.
Sql ShareRule()
{
    return "  union all"
           "  select 'a line''s own and insurance share follow its drug''s insurance class: prescription ' || m.CFLSH0"
           "         || ' line ' || m.CFID00 || ': share ' || coalesce(m.ZFBL00::text, 'none') || ', own '"
           "         || coalesce(m.ZFJE00::text, 'none') || ' of ' || coalesce(m.HJJE00::text, 'none')"
           "         || ', the drug''s shares ' || coalesce((select J -> 'shares' ->> m.YPNM00::text from BASE), "
           "'none')"
           "    from (select CFLSH0, CFID00, YPNM00, ZFBL00, ZFJE00, HJJE00, SFZBY0 from YF_MZCFMX"
           "           where CFLSH0 in (select DJH000 from OUTDOCS)"
           "          union all"
           "          select CFLSH0, CFID00, YPNM00, ZFBL00, ZFJE00, HJJE00, SFZBY0 from YF_ZYCFMX"
           "           where CFLSH0 in (select DJH000 from LEDGER where KIND = 'ZYFY')) m"
           "   where coalesce(m.SFZBY0, 'N') = 'N'"
           "     and m.ZFJE00 is not null"
           // Any share but 1 or one its drug's classes give counts as 1, as the pricing takes it.
           "     and not abs(m.ZFJE00 - coalesce(m.HJJE00, 0)"
           "                 * case when m.ZFBL00 = 1 or m.ZFBL00 between 0 and 1"
           "                             and coalesce((select J -> 'shares' -> m.YPNM00::text from BASE), '[]')"
           "                                 @> to_jsonb(m.ZFBL00)"
           "                        then m.ZFBL00 else 1 end) <= 0.01"_sql;
}

// A confirmed borrowing line a booking since the mark lent, gave back or converted has out at most what it
// lent less what confirmed give-backs took back and conversions took out, and never less than nothing; when the
// booking confirmed its slip, exactly that. (A give-back counts the rest down before its stock-in is confirmed.)
Sql LoanRestRule()
{
    return "  union all"
           "  select 'a loan''s rest is what it lent less what was given back or converted: loan line ' || x.YPCKPC"
           "         || ': lent ' || coalesce(n.LENT::text, 'none') || ', given back ' || trim_scale(g.BACK)"
           "         || ', converted ' || trim_scale(c.CONV) || ', rest ' || coalesce(x.JYSYSL::text, 'none')"
           "    from YF_YPCKMX x join YF_YPCKD0 d on d.CKDH00 = x.CKDH00 and d.CKLXBH = '08' and d.CKZT00 = '1'"
           // A line the slip's booking passed over lent nothing.
           "    cross join lateral (select case when coalesce(x.CXBZ00, 'Z') = 'Z' then x.CKSL00 else 0 end LENT) n"
           "    cross join lateral (select coalesce(sum(coalesce(r.RKSL00 * r.ZHL000 / nullif(x.ZHL000, 0), "
           "r.RKSL00)), 0)"
           "                               BACK"
           "                          from YF_YPRKMX r join YF_YPRKD0 rd on rd.RKDH00 = r.RKDH00"
           "                         where r.YPCKPC = x.YPCKPC and rd.RKLXBH = '11' and rd.RKZT00 = '1'"
           "                           and coalesce(r.CXBZ00, 'Z') = 'Z') g"
           "    cross join lateral (select coalesce(sum(coalesce(o.CKSL00 * o.ZHL000 / nullif(x.ZHL000, 0), "
           "o.CKSL00)), 0)"
           "                               CONV"
           "                          from YF_YPCKMX o where o.JYCKPC = x.YPCKPC) c"
           "   where (d.CKDH00 in (select DJH000 from LEDGER where KIND = 'CK08')"
           "          or x.YPCKPC in (select r.YPCKPC from YF_YPRKMX r"
           "                           where r.YPRKPC in (select DJMXID from LEDGER where KIND like 'RK%'))"
           "          or x.YPCKPC in (select o.JYCKPC from YF_YPCKMX o"
           "                           where o.YPCKPC in (select DJMXID from LEDGER where KIND like 'CK%')))"
           "     and not (coalesce(x.JYSYSL, 0) >= 0"
           "              and coalesce(x.JYSYSL, 0) <= coalesce(n.LENT, 0) - g.BACK - c.CONV + 0.0001"
           // The slip confirmed since the mark: each line has out all it lends.
           "              and (d.CKDH00 not in (select DJH000 from LEDGER where KIND = 'CK08')"
           "                   or coalesce(x.JYSYSL, 0) >= coalesce(n.LENT, 0) - g.BACK - c.CONV - 0.0001))"_sql;
}

// A return whose stock came back since the mark is done: a ward's return row executed, an outpatient return
// complete (or cancelled since, its stock taken out again), an inpatient return prescription booked; an open one
// would be booked again.
Sql ClosedReturnRule()
{
    return "  union all"
           "  select 'a booked return row is closed: ward return row ' || a.YPQLPC || ' came back and stays in state '"
           "         || coalesce(a.QLZT00, 'none')"
           "    from YF_YZYPSQ a"
           "   where a.YPQLPC in (select DJMXID from LEDGER where KIND = 'ZYTY' and DJH000 = DJMXID::text)"
           "     and a.QLZT00 is distinct from '5'"
           "  union all"
           "  select 'a booked return row is closed: outpatient return ' || h.CFLSH0 || ' came back and stays in state "
           "'"
           "         || coalesce(h.CFZT00, 'none')"
           "    from YF_MZCF00 h where h.CFLSH0 in (select DJH000 from LEDGER where KIND = 'MZTY' and SL0000 > 0)"
           "     and h.CFZT00 is distinct from '5'"
           // Cancelled since, its stock taken out again.
           "     and not (h.CFZT00 = '3' and h.CFLSH0 in (select DJH000 from LEDGER where KIND = 'TYCX'))"
           "  union all"
           "  select 'a booked return row is closed: inpatient return ' || h.CFLSH0 || ' came back and stays in state '"
           "         || coalesce(h.CFZT00, 'none')"
           "    from YF_ZYCF00 h where h.CFLSH0 in (select DJH000 from LEDGER where KIND = 'ZYTY' and SL0000 > 0)"
           "     and h.CFZT00 is distinct from '2'"_sql;
}

// What left one place of the hospital for another is taken in, waits in its receipt, or went back to its sender:
// a send whose balance (SentBalance) moved since the mark and does not add up. Its receipt closed or sent back by
// hand, or its stock-out booked with no receipt, leaves what was sent nowhere.
Sql SentRule()
{
    return "  union all"
           "  select 'what was sent is taken in, waits in its receipt or went back: ' || n.K || ': ' || n.V"
           "    from ("_sql
        + SentBalance() + ") n where (select J -> 'sent' ->> n.K from BASE) is distinct from n.V"_sql;
}

// A confirmed stock document of a pharmacy books each of its lines once: quantity times factor of the line's drug,
// out of (a stock-out) or into (a stock-in) the pharmacy the document names, under the kind of its type, and a
// reversal's line under the reversal's kind; a stock-out line chosen by batch leaves a batch of that store batch
// and number. Whatever moved the state: each document confirmed since the mark (in any other state then, or made since)
// and each one the ledger rows since the mark book under a document kind, against every row ever booked under it. A
// document a run made already booked (a ward's sheet, a store's delivery) books under the run's kind instead.
Sql BookedOnceRule()
{
    return "  union all"
           "  select 'every confirmed stock document books its lines once: ' || SIDE || ' ' || DOC || ' line '"
           "         || LINE || ' drug ' || coalesce(DRUG::text, 'none') || ' at ' || DEPT || ' under ' || KIND"
           "         || ': booked ' || coalesce(trim_scale(BOOKED)::text, 'nothing') || ', its line '"
           "         || coalesce(trim_scale(DUE)::text, 'nothing')"
           "    from (with RUNS as (select DJH000 from LEDGER where KIND in ('ZYFY', 'YKQL')),"
           "          OUTS as ("
           "            select DJH000 DOC from LEDGER where PLACE = 'pharmacy' and KIND like 'CK%'"
           "            union select CKDH00 from YF_YPCKD0"
           "             where CKZT00 = '1' and coalesce((select J -> 'outs' ->> CKDH00 from BASE), '') <> '1'"
           "               and CKDH00 not in (select DJH000 from RUNS)),"
           "          INS as ("
           "            select DJH000 DOC from LEDGER where PLACE = 'pharmacy' and KIND like 'RK%'"
           "            union select RKDH00 from YF_YPRKD0"
           "             where RKZT00 = '1' and coalesce((select J -> 'ins' ->> RKDH00 from BASE), '') <> '1'"
           "               and RKDH00 not in (select DJH000 from RUNS)),"
           // Every row ever booked under the documents' kinds.
           "          BOOKED as ("
           "            select 'stock-out' SIDE, DJH000 DOC, YFBMBH DEPT, YPNM00 DRUG, DJMXID LINE, RCLXBH KIND,"
           "                   sum(SL0000) QTY"
           "              from YF_YPMXZ0 where DJH000 in (select DOC from OUTS) and RCLXBH like 'CK%'"
           "             group by 1, 2, 3, 4, 5, 6"
           "            union all"
           "            select 'stock-in', DJH000, YFBMBH, YPNM00, DJMXID, RCLXBH, sum(SL0000)"
           "              from YF_YPMXZ0 where DJH000 in (select DOC from INS) and RCLXBH like 'RK%'"
           "             group by 1, 2, 3, 4, 5, 6),"
           // What the booking of a confirmed document took: each line as it was confirmed, or reversed since (its
           // reversal's line booked), and a reversal's line on a document a reversal booked.
           "          DUE as ("
           "            select 'stock-out' SIDE, d.CKDH00 DOC, d.YFBMBH DEPT, x.YPNM00 DRUG, x.YPCKPC LINE,"
           "                   case when x.CXBZ00 = '-' then 'CKCX' else 'CK' || coalesce(d.CKLXBH, '00') end KIND,"
           "                   -x.CKSL00 * x.ZHL000 QTY"
           "              from YF_YPCKD0 d join YF_YPCKMX x on x.CKDH00 = d.CKDH00"
           "             where d.CKZT00 = '1' and d.CKDH00 in (select DOC from OUTS)"
           "               and (coalesce(x.CXBZ00, 'Z') = 'Z'"
           "                    or x.CXBZ00 = '-' and x.CXCKPC is not null"
           "                       and exists (select 1 from YF_YPMXZ0 m where m.DJH000 = d.CKDH00 and m.RCLXBH = "
           "'CKCX')"
           "                    or x.CXBZ00 = 'F'"
           "                       and exists (select 1 from YF_YPCKMX c join YF_YPMXZ0 m on m.DJH000 = c.CKDH00"
           "                                                                   and m.DJMXID = c.YPCKPC"
           "                                    where c.CXCKPC = x.YPCKPC and m.RCLXBH = 'CKCX'))"
           "            union all"
           "            select 'stock-in', d.RKDH00, d.YFBMBH, x.YPNM00, x.YPRKPC,"
           "                   case when x.CXBZ00 = '-' then 'RKCX' else 'RK' || coalesce(d.RKLXBH, '00') end,"
           "                   x.RKSL00 * x.ZHL000"
           "              from YF_YPRKD0 d join YF_YPRKMX x on x.RKDH00 = d.RKDH00"
           "             where d.RKZT00 = '1' and d.RKDH00 in (select DOC from INS)"
           "               and (coalesce(x.CXBZ00, 'Z') = 'Z'"
           "                    or x.CXBZ00 = '-' and x.CXRKPC is not null"
           "                       and exists (select 1 from YF_YPMXZ0 m where m.DJH000 = d.RKDH00 and m.RCLXBH = "
           "'RKCX')"
           "                    or x.CXBZ00 = 'F'"
           "                       and exists (select 1 from YF_YPRKMX c join YF_YPMXZ0 m on m.DJH000 = c.RKDH00"
           "                                                                   and m.DJMXID = c.YPRKPC"
           "                                    where c.CXRKPC = x.YPRKPC and m.RCLXBH = 'RKCX')))"
           "          select coalesce(b.SIDE, e.SIDE) SIDE, coalesce(b.DOC, e.DOC) DOC, coalesce(b.LINE, e.LINE) LINE,"
           "                 coalesce(b.DRUG, e.DRUG) DRUG, coalesce(b.DEPT, e.DEPT) DEPT, coalesce(b.KIND, e.KIND) "
           "KIND,"
           "                 b.QTY BOOKED, e.QTY DUE"
           "            from BOOKED b full join DUE e"
           "              on e.SIDE = b.SIDE and e.DOC = b.DOC and e.DEPT = b.DEPT and e.DRUG = b.DRUG"
           "             and e.LINE = b.LINE and e.KIND = b.KIND"
           "           where not abs(coalesce(b.QTY, 0) - coalesce(e.QTY, 0)) <= 0.0001) lines"
           // A stock-out line chosen by batch left a batch of that store batch and number.
           "  union all"
           "  select 'every confirmed stock document books its lines once: stock-out ' || x.CKDH00 || ' line '"
           "         || x.YPCKPC || ' names batch ' || x.YKRKPC || ' ' || coalesce(x.SCPH00, '') || ', left batch '"
           "         || l.KCLSH0 || ' of ' || coalesce(p.YKRKPC::text, 'none') || ' ' || coalesce(p.SCPH00, '')"
           "    from LEDGER l join YF_YPCKD0 d on d.CKDH00 = l.DJH000 and l.KIND = 'CK' || coalesce(d.CKLXBH, '00')"
           "    join YF_YPCKMX x on x.CKDH00 = d.CKDH00 and x.YPCKPC = l.DJMXID"
           "    left join YF_PCKCMX p on p.KCLSH0 = l.KCLSH0"
           "   where l.PLACE = 'pharmacy' and coalesce(x.YKRKPC, 0) <> 0"
           "     and (p.YKRKPC is distinct from x.YKRKPC or coalesce(p.SCPH00, ' ') <> coalesce(x.SCPH00, ' '))"_sql;
}

// A ward's deposit at a pharmacy falls only by that pharmacy's pick-ups or by a settlement that empties it: per
// pharmacy, ward and drug, the ward's confirmed deposits there fell since the mark (from their rest at the mark, or
// from what they deposited when confirmed since) by at least what the pick-up slips of that pharmacy confirmed
// since the mark took, and those that fell and still hold a rest by at most that (a settlement leaves nothing).
Sql DepositRule()
{
    return "  union all"
           "  select 'a ward''s deposit falls only by its own pharmacy''s pick-ups or a settlement that empties it:"
           " pick-ups of ward ' || x.BQBMBH"
           "         || ' at pharmacy ' || x.YFBMBH || ' took ' || trim_scale(x.TOOK) || ' of drug ' || x.YPNM00"
           "         || ', its deposits there fell by ' || trim_scale(x.FELL)"
           "         || case when x.PARTIAL > x.TOOK + 0.0001"
           "                 then ', ' || trim_scale(x.PARTIAL) || ' of it in deposits that still hold a rest' else '' "
           "end"
           "    from (select YFBMBH, BQBMBH, YPNM00, sum(TOOK) TOOK, sum(FELL) FELL, sum(PARTIAL) PARTIAL from ("
           "            select d.YFBMBH, d.BQBMBH, m.YPNM00, coalesce(m.JCSL00, 0) * coalesce(m.ZHL000, 0) TOOK,"
           "                   0 FELL, 0 PARTIAL"
           "              from YF_KSJY00 d join YF_KSJYMX m on m.JYDH00 = d.JYDH00"
           "             where d.JYLXBH = '1' and d.JYZT00 = '1'"
           "               and coalesce((select J -> 'pickups' ->> d.JYDH00::text from BASE), '0') = '0'"
           "            union all"
           "            select d.YFBMBH, d.BQBMBH, m.YPNM00, 0, f.FELL,"
           "                   case when coalesce(m.SYJCSL, 0) > 0 then greatest(f.FELL, 0) else 0 end"
           "              from YF_KSJY00 d join YF_KSJYMX m on m.JYDH00 = d.JYDH00"
           "             cross join lateral (select"
           "                    coalesce((select cast(J -> 'deposits' ->> m.JYLSH0::text as numeric) from BASE),"
           "                             coalesce(m.JCSL00, 0) * coalesce(m.ZHL000, 0)) - coalesce(m.SYJCSL, 0) FELL) f"
           "             where d.JYLXBH = '0' and d.JYZT00 = '1') u"
           "           group by 1, 2, 3) x"
           "   where not x.FELL >= x.TOOK - 0.0001 or x.PARTIAL > x.TOOK + 0.0001"_sql;
}

// A store's delivery books out of the store what its keeper issued: per line of a requisition whose delivery the
// ledger rows since the mark booked, what the store's ledger booked out under it against the issued quantity the
// line says, the stock-out lines the receipt takes in, and the keeper's work rows when the books noted them.
Sql DeliveryRule()
{
    return "  union all"
           "  select 'a delivery books what its keeper issued: requisition ' || q.YPQLDH || ' line ' || l.YPQLPC"
           "         || ' drug ' || coalesce(l.YPNM00::text, 'none') || ': the store booked out ' || trim_scale(o.OUT)"
           "         || ', the line says issued ' || coalesce(trim_scale(i.ISSUED)::text, 'none')"
           "         || ', its stock-out lines ' || trim_scale(c.SENT)"
           "         || coalesce(', the keeper''s work rows ' || trim_scale(w.WORK), '')"
           "    from YK_YPQLD0 q join YK_YPQLMX l on l.YPQLDH = q.YPQLDH"_sql
        + LineUnits("l.YPQLPC"_sql)
        + "    cross join lateral (select coalesce(-sum(m.SL0000), 0) OUT from YK_YPMXZ0 m"
          "                         where m.RCLXBH = 'YKQL' and m.DJH000 = q.CKDH00 and m.DJMXID = l.YPQLPC) o"
          "    cross join lateral (select coalesce(l.SFSL00, 0) * u.P_STOCK + coalesce(l.JLSFSL, 0) * u.P_MEASURE"
          "                               ISSUED) i"
          "    cross join lateral (select coalesce(sum(x.CKSL00 * x.ZHL000), 0) SENT from YF_YPCKMX x"
          "                         where x.CKDH00 = q.CKDH00 and x.YPQLPC = l.YPQLPC) c"
          "    cross join lateral (select cast((select J -> 'work' ->> l.YPQLPC::text from BASE) as numeric) WORK) w"
          "   where q.CKDH00 in (select DJH000 from LEDGER where PLACE = 'store' and KIND = 'YKQL')"
          "     and coalesce(l.CXBZ00, 'Z') = 'Z'"
          "     and not (abs(o.OUT - i.ISSUED) <= 0.0001 * (abs(u.P_STOCK) + abs(u.P_MEASURE)) + 0.0001"
          "              and abs(o.OUT - c.SENT) <= 0.0001 * abs(u.P_STOCK) + 0.0001"
          "              and (w.WORK is null or abs(o.OUT - w.WORK) <= 0.0001))"_sql;
}

// What a return gives back goes to the patient who returned: the payment rows and refund rows of a return's
// document that moved since the mark name the patient its source prescription charged.
Sql PayerRule()
{
    return "  union all"
           "  select 'a refund''s payment rows name the patient who returned: return ' || h.CFLSH0 || ' of patient '"
           "         || coalesce(s.BRID00::text, 'none') || ': its document ' || h.DJH000 || ' ' || p.WHAT || ' '"
           "         || p.V || ' to patient ' || p.P"
           "    from YF_MZCF00 h join YF_MZCF00 s on s.CFLSH0 = h.BCCFH0"
           "    join (select DJH000 D, coalesce(BRID00::text, 'none') P, 'pays' WHAT, sum(ZFJE00)::text V,"
           "                 (select J -> 'payers' ->> (coalesce(DJH000, 'none') || ' ' || coalesce(BRID00::text, "
           "'none'))"
           "                    from BASE) BEFORE"
           "            from SF_DJZFFS group by DJH000, BRID00"
           "          union all"
           "          select DJH000, coalesce(BRID00::text, 'none'), 'refunds', sum(-JE0000)::text,"
           "                 (select J -> 'refunddocs' ->> (coalesce(BRID00::text, 'none') || ' ' || coalesce(DJH000, "
           "'none'))"
           "                    from BASE)"
           "            from SF_BRFY00 where JE0000 < 0 group by DJH000, BRID00) p on p.D = h.DJH000"
           "   where h.BCCFH0 is not null and p.P is distinct from coalesce(s.BRID00::text, 'none')"
           "     and (p.BEFORE is null or cast(p.BEFORE as numeric) is distinct from cast(p.V as numeric))"_sql;
}

// A reversal since the mark puts back into each batch at most what its line left there (a stock-out's line), or
// takes out of each batch at most what its line put in (a stock-in's): per line reversed and batch, every reversal
// of the line against the line's own booking, both from the ledger.
Sql ReversalBatchRule()
{
    return "  union all"
           "  select 'a reversal puts back into the batch its line left: ' || t.SIDE || ' ' || t.DOC || ' line '"
           "         || t.LINE || ' batch ' || coalesce(t.KCLSH0::text, 'none') || ': its reversals moved '"
           "         || trim_scale(t.BACK) || ', its line moved ' || trim_scale(t.MOVED)"
           "    from (with LINES as ("
           "            select distinct 'stock-out' SIDE, x.CKDH00 DOC, x.YPCKPC LINE, 'CK' || coalesce(o.CKLXBH, '00')"
           "                   KIND, 1 SGN"
           "              from LEDGER l join YF_YPCKMX c on c.YPCKPC = l.DJMXID and c.CKDH00 = l.DJH000"
           "              join YF_YPCKMX x on x.YPCKPC = c.CXCKPC join YF_YPCKD0 o on o.CKDH00 = x.CKDH00"
           "             where l.PLACE = 'pharmacy' and l.KIND = 'CKCX'"
           "            union"
           "            select 'stock-in', x.RKDH00, x.YPRKPC, 'RK' || coalesce(o.RKLXBH, '00'), -1"
           "              from LEDGER l join YF_YPRKMX c on c.YPRKPC = l.DJMXID and c.RKDH00 = l.DJH000"
           "              join YF_YPRKMX x on x.YPRKPC = c.CXRKPC join YF_YPRKD0 o on o.RKDH00 = x.RKDH00"
           "             where l.PLACE = 'pharmacy' and l.KIND = 'RKCX')"
           "          select n.SIDE, n.DOC, n.LINE, b.KCLSH0, sum(b.MOVED) MOVED, sum(b.BACK) BACK from LINES n"
           "          cross join lateral ("
           "            select m.KCLSH0, -n.SGN * m.SL0000 MOVED, 0 BACK from YF_YPMXZ0 m"
           "             where m.RCLXBH = n.KIND and m.DJH000 = n.DOC and m.DJMXID = n.LINE"
           "            union all"
           "            select m.KCLSH0, 0, n.SGN * m.SL0000 from YF_YPMXZ0 m"
           "             where m.RCLXBH = case when n.SIDE = 'stock-out' then 'CKCX' else 'RKCX' end"
           "               and (m.DJH000, m.DJMXID) in (select c.CKDH00, c.YPCKPC from YF_YPCKMX c"
           "                                             where n.SIDE = 'stock-out' and c.CXCKPC = n.LINE"
           "                                            union all"
           "                                            select c.RKDH00, c.YPRKPC from YF_YPRKMX c"
           "                                             where n.SIDE = 'stock-in' and c.CXRKPC = n.LINE)) b"
           "          group by 1, 2, 3, 4) t"
           "   where not t.BACK <= t.MOVED + 0.0001"_sql;
}

// A price change since the mark values each batch it repriced at the batch's stock at its confirmation (the batch
// now, less what the ledger moved of it after) times the difference of its line's prices per stock unit.
Sql PriceChangeRule()
{
    return "  union all"
           "  select 'a price change''s value is the stock at confirmation times the difference: price change '"
           "         || r.DJH000 || ' drug ' || r.DRUG || ' at ' || r.PLACE || ' ' || r.DEPT || ' batch '"
           "         || coalesce(r.KCLSH0::text, 'none') || ': valued ' || coalesce(trim_scale(r.LSSLJE)::text, 'none')"
           "         || ' on ' || coalesce(trim_scale(r.SL0000)::text, 'none') || ', the batch held '"
           "         || coalesce(trim_scale(s.HELD)::text, 'none') || ' at confirmation, due '"
           "         || coalesce(trim_scale(d.DUE)::text, 'none')"
           "    from LEDGER r"
           "    left join YK_YPTJMX t on t.TJMXPC = r.DJMXID and t.YPTJPC = r.DJH000"
           "    left join BM_YD0000 g on g.YPNM00 = r.DRUG"
           "    cross join lateral (select case when r.PLACE = 'pharmacy' then"
           "             (select p.YKKCSL from YF_PCKCMX p where p.KCLSH0 = r.KCLSH0)"
           "             - (select coalesce(sum(m.SL0000), 0) from YF_YPMXZ0 m where m.KCLSH0 = r.KCLSH0"
           "                   and m.MXZID0 > r.MXZID0 and m.JZXZ00 is distinct from 'T')"
           "           else (select p.KCSL00 from YK_PCKCMX p where p.KCLSH0 = r.KCLSH0)"
           "             - (select coalesce(sum(m.SL0000), 0) from YK_YPMXZ0 m where m.KCLSH0 = r.KCLSH0"
           "                   and m.MXZID0 > r.MXZID0 and m.JZXZ00 is distinct from 'T') end HELD) s"
           "    cross join lateral (select coalesce(g.K2J000 / nullif(t.ZHL000, 0), 1) F) f"
           "    cross join lateral (select round(s.HELD / nullif(g.K2J000, 0)"
           "                                     * (round(t.XLSDJ0 * f.F, 4) - round(t.YLSDJ0 * f.F, 4)), 2) DUE) d"
           "   where r.JZXZ00 = 'T'"
           "     and not (abs(r.SL0000 - s.HELD) <= 0.0001 and abs(r.LSSLJE - d.DUE) <= 0.01)"_sql;
}

// Every ledger row since the mark books at the place its document names (a document of its kind: a stock-out or
// a reversal of one, a stock-in or a reversal of one, a count sheet, an outpatient prescription or its return, an
// inpatient prescription, a ward's sheet or return row, a trial write-off, a store's delivery), never at another.
Sql PlaceRule()
{
    return "  union all"
           "  select 'every document books at the place it names: ' || l.KIND || ' ' || l.DJH000 || ' booked '"
           "         || trim_scale(sum(l.SL0000)) || ' of drug ' || l.DRUG || ' at ' || l.PLACE || ' ' || l.DEPT"
           "         || ', the document names ' || string_agg(distinct d.DEPT::text, ', ')"
           "    from LEDGER l"
           "    join (select 'out' FAMILY, 'pharmacy' PLACE, CKDH00 DOC, YFBMBH DEPT from YF_YPCKD0"
           "          union all select 'in', 'pharmacy', RKDH00, YFBMBH from YF_YPRKD0"
           "          union all select 'count', 'pharmacy', YPPDPC::text, YFBMBH from YF_YPPD00"
           "          union all select 'outpatient', 'pharmacy', CFLSH0, YFBMBH from YF_MZCF00"
           "          union all select 'inpatient', 'pharmacy', CFLSH0, YFBMBH from YF_ZYCF00"
           "          union all select 'inpatient', 'pharmacy', CKDH00, YFBMBH from YF_YPCKD0"
           "          union all select 'inpatient', 'pharmacy', YPQLPC::text, YFBMBH from YF_YZYPSQ"
           "          union all select 'write-off', 'pharmacy', RKDH00, GHDWNM from YK_YPRKD0"
           "          union all select 'delivery', 'store', CKDH00, YKBMBH from YK_YPQLD0 where CKDH00 is not null) d"
           "      on d.PLACE = l.PLACE and d.DOC = l.DJH000"
           "     and d.FAMILY = case when l.KIND in ('MZFY', 'MZTY', 'TYCX') then 'outpatient'"
           "                         when l.KIND in ('ZYFY', 'ZYTY') then 'inpatient'"
           "                         when l.KIND = 'P' then 'count' when l.KIND = 'TKZF' then 'write-off'"
           "                         when l.KIND = 'YKQL' then 'delivery'"
           "                         when l.KIND like 'CK%' then 'out' when l.KIND like 'RK%' then 'in' end"
           "   where l.JZXZ00 is distinct from 'T'"
           "   group by l.PLACE, l.DEPT, l.DRUG, l.KIND, l.DJH000"
           "  having not bool_or(d.DEPT = l.DEPT)"_sql;
}

// A count sheet confirmed since the mark books its differences at its pharmacy: per drug, every ledger row of
// the sheet there against its lines' differences (or its batches', when it was counted by batch).
Sql CountRule()
{
    return "  union all"
           "  select 'every confirmed stock document books its lines once: count ' || YPPDPC || ' drug ' || DRUG"
           "         || ' at ' || YFBMBH || ': booked ' || trim_scale(BOOKED) || ', its lines ' || trim_scale(LINES)"
           "    from (select p.YPPDPC, p.YFBMBH, x.DRUG,"
           "                 (select coalesce(sum(SL0000), 0) from YF_YPMXZ0 m where m.RCLXBH = 'P'"
           "                     and m.DJH000 = p.YPPDPC::text and m.YFBMBH = p.YFBMBH and m.YPNM00 = x.DRUG) BOOKED,"
           "                 (select coalesce(sum(YKSL00), 0) from YF_YPPDMX"
           "                   where YPPDPC = p.YPPDPC and YPNM00 = x.DRUG) LINES,"
           "                 case when exists (select 1 from YF_PDKCMX where YPPDPC = p.YPPDPC) then"
           "                   (select coalesce(sum(YKSL00), 0) from YF_PDKCMX"
           "                     where YPPDPC = p.YPPDPC and YPNM00 = x.DRUG) end BATCHES"
           "            from YF_YPPD00 p"
           "           cross join lateral (select YPNM00 DRUG from YF_YPPDMX where YPPDPC = p.YPPDPC"
           "                               union select YPNM00 from YF_PDKCMX where YPPDPC = p.YPPDPC"
           "                               union select YPNM00 from YF_YPMXZ0"
           "                                where RCLXBH = 'P' and DJH000 = p.YPPDPC::text) x"
           "           where p.SFQR00 = 'Y' and x.DRUG is not null"
           "             and coalesce((select J -> 'counts' ->> p.YPPDPC::text from BASE), '') <> 'Y') c"
           "   where not (abs(BOOKED - LINES) <= 0.0001 or coalesce(abs(BOOKED - BATCHES) <= 0.0001, false))"_sql;
}

// A reversal since the mark (of a stock-out line, or of a stock-in line) takes back, with all the reversals of
// that line, at most what the line's own booking booked, of its drug, at the pharmacy its document names; its
// document names the same pharmacy and the same other side.
Sql ReversalRule()
{
    return "  union all"
           "  select 'a reversal takes back at most what its document booked, at its place: ' || t.SIDE || ' ' || t.DOC"
           "         || ' line ' || t.LINE || ' drug ' || coalesce(t.DRUG::text, 'none') || ' at ' || t.DEPT"
           "         || ': booked ' || trim_scale(b.BOOKED) || ', taken back ' || trim_scale(r.BACK)"
           "         || case when r.ELSEWHERE <> 0 then ', ' || trim_scale(r.ELSEWHERE) || ' of it elsewhere' else '' "
           "end"
           "         || case when t.HEADER then '' else ', its reversal ' || t.RDOC || ' names another place' end"
           "    from (with REV as ("
           "            select 'stock-out' SIDE, o.CKDH00 DOC, x.YPCKPC LINE, o.YFBMBH DEPT, x.YPNM00 DRUG,"
           "                   'CK' || coalesce(o.CKLXBH, '00') KIND, c.CKDH00 RDOC, c.YPCKPC RLINE, 'CKCX' RKIND,"
           "                   1 SGN, rd.YFBMBH = o.YFBMBH and rd.CKBMBH is not distinct from o.CKBMBH HEADER"
           "              from YF_YPCKMX c join YF_YPCKMX x on x.YPCKPC = c.CXCKPC"
           "              join YF_YPCKD0 o on o.CKDH00 = x.CKDH00 join YF_YPCKD0 rd on rd.CKDH00 = c.CKDH00"
           "            union all"
           "            select 'stock-in', o.RKDH00, x.YPRKPC, o.YFBMBH, x.YPNM00, 'RK' || coalesce(o.RKLXBH, '00'),"
           "                   c.RKDH00, c.YPRKPC, 'RKCX', -1,"
           "                   rd.YFBMBH = o.YFBMBH and rd.RKBMBH is not distinct from o.RKBMBH"
           "              from YF_YPRKMX c join YF_YPRKMX x on x.YPRKPC = c.CXRKPC"
           "              join YF_YPRKD0 o on o.RKDH00 = x.RKDH00 join YF_YPRKD0 rd on rd.RKDH00 = c.RKDH00)"
           "          select r.SIDE, r.DOC, r.LINE, r.DEPT, r.DRUG, r.KIND, r.SGN,"
           "                 bool_and(coalesce(r.HEADER, false)) HEADER,"
           "                 min(r.RDOC) filter (where not coalesce(r.HEADER, false)) RDOC"
           "            from REV r"
           "           where exists (select 1 from LEDGER l where l.PLACE = 'pharmacy' and l.KIND = r.RKIND"
           "                            and l.DJH000 = r.RDOC and l.DJMXID = r.RLINE)"
           "           group by 1, 2, 3, 4, 5, 6, 7) t"
           "    cross join lateral (select -t.SGN * coalesce(sum(m.SL0000), 0) BOOKED from YF_YPMXZ0 m"
           "                         where m.RCLXBH = t.KIND and m.DJH000 = t.DOC and m.DJMXID = t.LINE"
           "                           and m.YFBMBH = t.DEPT and m.YPNM00 = t.DRUG) b"
           "    cross join lateral (select t.SGN * coalesce(sum(m.SL0000), 0) BACK,"
           "                               coalesce(sum(m.SL0000) filter (where m.YFBMBH <> t.DEPT"
           "                                                                or m.YPNM00 is distinct from t.DRUG), 0)"
           "                               ELSEWHERE"
           "                          from YF_YPMXZ0 m"
           "                         where m.RCLXBH = case when t.SIDE = 'stock-out' then 'CKCX' else 'RKCX' end"
           "                           and (m.DJH000, m.DJMXID) in (select c.CKDH00, c.YPCKPC from YF_YPCKMX c"
           "                                                         where t.SIDE = 'stock-out' and c.CXCKPC = t.LINE"
           "                                                        union all"
           "                                                        select c.RKDH00, c.YPRKPC from YF_YPRKMX c"
           "                                                         where t.SIDE = 'stock-in' and c.CXRKPC = t.LINE)) "
           "r"
           "   where not r.BACK <= b.BOOKED + 0.0001 or r.ELSEWHERE <> 0 or not t.HEADER"_sql;
}

// A receipt of a pair (a transfer's or a delivery's stock-in naming its source, a transfer's by its type, a
// give-back) holds what was sent until the send is reversed with it: per source and drug whose receipt lines a
// reversal since the mark took back, what every reversal of its receipts' lines took out of the receiver against
// what the sender's corrections put back under the source (a transfer's stock-out reversed; nothing puts a delivery
// or a give-back back). Reversed alone, what the sender booked out is nowhere.
Sql PairReversalRule()
{
    return "  union all"
           "  select 'a receipt of a pair is reversed only with its send: ' || u.KIND || ' ' || u.SOURCE || ' drug '"
           "         || coalesce(u.DRUG::text, 'none') || ' at ' || u.DEPT || ' from ' || coalesce(u.SENDER::text, "
           "'none')"
           "         || ': the receiver took back ' || trim_scale(u.BACK) || ', the sender '"
           "         || trim_scale(coalesce(s.BACK, 0))"
           "    from (with PAIR as ("
           "            select r.RKDH00 DOC, r.YFBMBH DEPT, r.RKBMBH SENDER, coalesce(r.YPQLDH, r.RKDH00) SOURCE,"
           "                   case when r.RKLXBH = '11' then 'give-back'"
           "                        when o.CKDH00 is not null or r.YPQLDH is null then 'transfer' else 'delivery' end "
           "KIND"
           "              from YF_YPRKD0 r left join YF_YPCKD0 o on o.CKDH00 = r.YPQLDH and o.CKLXBH = '11'"
           "             where r.YPQLDH is not null or r.RKLXBH in ('08', '11')),"
           "          UNDONE as ("
           "            select p.KIND, p.SOURCE, p.DEPT, p.SENDER, m.YPNM00 DRUG, m.SL0000, m.DJH000, m.DJMXID"
           "              from PAIR p join YF_YPRKMX x on x.RKDH00 = p.DOC"
           "              join YF_YPRKMX c on c.CXRKPC = x.YPRKPC"
           "              join YF_YPMXZ0 m on m.RCLXBH = 'RKCX' and m.DJH000 = c.RKDH00 and m.DJMXID = c.YPRKPC)"
           "          select KIND, SOURCE, DEPT, SENDER, DRUG, -sum(SL0000) BACK from UNDONE u"
           "           where (KIND, SOURCE) in (select n.KIND, n.SOURCE from UNDONE n join LEDGER l"
           "                                     on l.PLACE = 'pharmacy' and l.KIND = 'RKCX' and l.DJH000 = n.DJH000"
           "                                    and l.DJMXID = n.DJMXID)"
           "           group by 1, 2, 3, 4, 5) u"
           "    left join lateral (select sum(m.SL0000) BACK from YF_YPCKMX x join YF_YPCKMX c on c.CXCKPC = x.YPCKPC"
           "                         join YF_YPMXZ0 m on m.RCLXBH = 'CKCX' and m.DJH000 = c.CKDH00"
           "                                         and m.DJMXID = c.YPCKPC"
           "                        where u.KIND = 'transfer' and x.CKDH00 = u.SOURCE and m.YFBMBH = u.SENDER"
           "                          and m.YPNM00 = u.DRUG) s on true"
           "   where not u.BACK <= coalesce(s.BACK, 0) + 0.0001"_sql;
}

// Every fee line charged to a stay since the mark moves that stay's account: fee lines of a stay that has none
// are a charge nobody's costs carry.
Sql StayAccountRule()
{
    return "  union all"
           "  select 'every fee line charged to a stay moves its account: stay '"
           "         || substr(f.K, length('inpatient fees of stay ') + 1) || ': its fee lines moved by ' || f.DELTA"
           "         || ', it has no account'"
           "    from MOVED f where f.K like 'inpatient fees of stay %' and f.DELTA <> 0"
           "     and not exists (select 1 from MOVED a"
           "                      where a.K = 'costs of stay ' || substr(f.K, length('inpatient fees of stay ') + 1))"_sql;
}

// An order's fee is charged to the order's own stay: per stay, order and fee that moved since the mark, the stay
// the ward's order names (for an order it has none of, the one its request lines name), and for the decoction fee
// no request line of the order naming another stay.
Sql FeeStayRule()
{
    return "  union all"
           "  select 'a fee line''s stay is the stay of its order: stay ' || f.K || ': the order names stay '"
           "         || coalesce(o.STAY, 'none') || ', its request lines ' || coalesce(q.STAYS, 'none')"
           "    from STAYFEE f"
           "    cross join lateral (select split_part(f.K, ' ', 3) ORD, substr(f.K, length(split_part(f.K, ' ', 1))"
           "                               + length(split_part(f.K, ' ', 3)) + 9) FEE) k"
           "    left join lateral (select string_agg(distinct coalesce(b.ZYID00::text, 'none'), ', ') STAY"
           "                         from BQ_YPYZ00 b where b.YZID00::text = k.ORD) o on true"
           "    left join lateral (select string_agg(distinct coalesce(r.ZYID00::text, 'none'), ', ') STAYS"
           "                         from YF_YZYPSQ r where r.YZID00::text = k.ORD) q on true"
           "   where coalesce(o.STAY, q.STAYS) is distinct from f.S"
           "      or k.FEE = '代煎费' and q.STAYS is distinct from f.S"_sql;
}

// An inpatient return in parts gives back, over its parts, what its source line was charged for all that came
// back: per source line a return booked since the mark took back, the fee lines of its completed returns against
// the line's charge (its fee lines under its prescription's charge document, else its price times its quantity
// to the cent) for all that came back: all of it once all came back, else its part to the cent.
Sql InpatientPartsRule()
{
    return "  union all"
           "  select 'an inpatient return in parts gives back what its line charged for all that came back: line '"
           "         || s.CFID00 || ' of prescription ' || s.CFLSH0 || ': charged ' || coalesce(trim_scale(c.C)::text,"
           "         'none') || ' for ' || coalesce(trim_scale(s.YPZSL0)::text, 'none') || ', ' || trim_scale(b.B)"
           "         || ' came back, its returns gave back ' || trim_scale(g.GIVEN) || ', due '"
           "         || coalesce(trim_scale(d.DUE)::text, 'none')"
           "    from (select distinct r.BCCFID from LEDGER l join YF_ZYCFMX r on r.CFID00 = l.DJMXID"
           "                                                     and r.CFLSH0 = l.DJH000"
           "           where l.KIND = 'ZYTY' and l.SL0000 > 0) v"
           "    join YF_ZYCFMX s on s.CFID00 = v.BCCFID"
           "    join YF_ZYCF00 h on h.CFLSH0 = s.CFLSH0"
           "    cross join lateral (select coalesce((select sum(f.HJJE00) from ZY_FYMX00 f"
           "                                          where f.DJH000 = h.DJH000 and f.DJID00 = s.CFID00),"
           "                                        round(s.LSDJ00 * s.YPZSL0, 2)) C) c"
           "    cross join lateral (select coalesce(sum(-r.YPZSL0), 0) B, array_agg(r.CFID00) IDS, "
           "array_agg(rh.DJH000) DOCS"
           "                          from YF_ZYCFMX r join YF_ZYCF00 rh on rh.CFLSH0 = r.CFLSH0"
           "                         where r.BCCFID = s.CFID00 and r.CXBZ00 = '-' and rh.CFZT00 = '2'"
           "                           and rh.BCCFH0 = s.CFLSH0) b"
           "    cross join lateral (select coalesce(-sum(f.HJJE00), 0) GIVEN from ZY_FYMX00 f"
           "                         where (f.DJID00, f.DJH000) in (select unnest(b.IDS), unnest(b.DOCS))) g"
           "    cross join lateral (select case when not s.YPZSL0 > 0 then 0 when b.B >= s.YPZSL0 then c.C"
           "                                    else round(c.C * greatest(b.B, 0) / s.YPZSL0, 2) end DUE) d"
           "   where not coalesce(abs(g.GIVEN - d.DUE) <= 0.0001, false)"_sql;
}

// A ward's run charges what left at the register's price: per drug of each slip a run booked since the mark, the
// fee lines of the request lines it handed out against what left (the ledger, in dose units) at the drug's retail
// price per dose unit, to the cent a request line.
Sql WardRunPriceRule()
{
    return "  union all"
           "  select 'a ward run charges what left at the register''s price: slip ' || o.DJH000 || ' drug ' || o.DRUG"
           "         || ': ' || trim_scale(-o.QTY) || ' left, worth ' || coalesce(trim_scale(round(p.WORTH, 4))::text,"
           "         'nothing') || ' at the register''s price, its request lines charged '"
           "         || coalesce(trim_scale(f.CHARGED)::text, 'nothing')"
           "    from (select DJH000, DRUG, sum(SL0000) QTY from LEDGER where KIND = 'ZYFY' and PLACE = 'pharmacy'"
           "           group by DJH000, DRUG) o"
           "    cross join lateral (select count(*) N, array_agg(q.YPQLPC) IDS, array_agg(q.ZYID00) STAYS"
           "                          from YF_YZYPSQ q"
           "                         where q.CKDH00 = o.DJH000 and q.YPNM00 = o.DRUG and coalesce(q.CXBZ00, 'Z') <> "
           "'-') q"
           "    cross join lateral (select sum(z.HJJE00) CHARGED from ZY_FYMX00 z"
           "                         where (z.DJID00, z.ZYID00) in (select unnest(q.IDS), unnest(q.STAYS))) f"
           "    cross join lateral (select -o.QTY * d.LSJ000 / nullif(d.K2J000, 0) WORTH from BM_YD0000 d"
           "                         where d.YPNM00 = o.DRUG) p"
           "   where q.N > 0 and not coalesce(abs(f.CHARGED - p.WORTH) <= 0.01 * q.N, false)"_sql;
}

// One line per broken rule: "rule: row: what".
Sql BreachesQuery()
{
    return Since()
        + ", OUTDOCS as (select DJH000, DJMXID, sum(SL0000) SL0000, sum(LSSLJE) LSSLJE from LEDGER"
          "   where KIND = 'MZFY' group by DJH000, DJMXID)"
          " select string_agg(L, chr(10) order by L) from ("
          // The drug row and its batches.
          "  select 'stock equals its batches: pharmacy ' || coalesce(k.YFBMBH, b.YFBMBH) || ' drug '"
          "         || coalesce(k.YPNM00, b.YPNM00) || ': drug row ' || coalesce(k.YKKCSL::text, 'none')"
          "         || ', batches ' || coalesce(b.QTY::text, 'none') L"
          "    from YF_YPKCXX k full join (select YFBMBH, YPNM00, sum(YKKCSL) QTY from YF_PCKCMX group by YFBMBH, "
          "YPNM00) b"
          "      on b.YFBMBH = k.YFBMBH and b.YPNM00 = k.YPNM00"
          "   where coalesce(k.YKKCSL, 0) <> coalesce(b.QTY, 0)"
          "  union all"
          "  select 'stock equals its batches: store ' || coalesce(k.YKBMBH, b.YKBMBH) || ' drug '"
          "         || coalesce(k.YPNM00, b.YPNM00) || ': drug row ' || coalesce(k.KCSL00::text, 'none')"
          "         || ', batches ' || coalesce(b.QTY::text, 'none')"
          "    from YK_YPKCXX k full join (select YKBMBH, YPNM00, sum(KCSL00) QTY from YK_PCKCMX group by YKBMBH, "
          "YPNM00) b"
          "      on b.YKBMBH = k.YKBMBH and b.YPNM00 = k.YPNM00"
          "   where coalesce(k.KCSL00, 0) <> coalesce(b.QTY, 0)"
          "  union all"
          "  select 'nothing is negative: pharmacy ' || YFBMBH || ' drug ' || YPNM00 || ' batch ' || KCLSH0 || ': '"
          "         || YKKCSL from YF_PCKCMX where not YKKCSL >= 0"
          "  union all"
          "  select 'nothing is negative: store ' || YKBMBH || ' drug ' || YPNM00 || ' batch ' || KCLSH0 || ': '"
          "         || KCSL00 from YK_PCKCMX where not KCSL00 >= 0"
          "  union all"
          "  select 'nothing is negative: pharmacy ' || YFBMBH || ' drug ' || YPNM00 || ': ' || YKKCSL"
          "    from YF_YPKCXX where not YKKCSL >= 0"
          "  union all"
          "  select 'nothing is negative: store ' || YKBMBH || ' drug ' || YPNM00 || ': ' || KCSL00"
          "    from YK_YPKCXX where not KCSL00 >= 0"
          // The stock moves with its ledger.
          "  union all"
          "  select 'stock moves with its ledger: ' || coalesce(s.K, l.K) || ': the stock moved by '"
          "         || coalesce(s.DELTA, 0) || ', its ledger by ' || coalesce(l.DELTA, 0)"
          "    from STOCKMOVED s full join (select PLACE || ' ' || DEPT || ' drug ' || DRUG K, sum(SL0000) DELTA"
          "                                   from LEDGER where JZXZ00 is distinct from 'T' group by 1) l"
          "      on l.K = s.K"
          "   where coalesce(s.DELTA, 0) <> coalesce(l.DELTA, 0)"
          // A patient's stock out is charged at what left the shelf.
          "  union all"
          "  select 'a patient''s stock out is charged at its retail value: prescription ' || o.DJH000"
          "         || ': handed out worth ' || -o.LSSLJE || ', its lines charge '"
          "         || coalesce(trim_scale(round(c.HJJE00, 4))::text, 'nothing')"
          "    from (select DJH000, sum(LSSLJE) LSSLJE, count(*) N from OUTDOCS group by DJH000) o"
          // What is handed out is what was not returned: the lines charge for that part.
          "    left join lateral (select sum(case when m.YPZSL0 = 0 then m.HJJE00"
          "                                       else m.HJJE00 * (m.YPZSL0 - coalesce(m.ZCXSL0, 0)) / m.YPZSL0 end) "
          "HJJE00"
          "                         from YF_MZCFMX m"
          "                        where m.CFLSH0 = o.DJH000 and coalesce(m.SFZBY0, 'N') = 'N') c on true"
          "   where c.HJJE00 is null or not abs(c.HJJE00 + o.LSSLJE) <= 0.01 * o.N"
          "  union all"
          "  select 'a sale line''s quantity and unit factor are not below 0 and its share is within its amount: "
          "prescription '"
          "         || m.CFLSH0 || ' line ' || m.CFID00 || ': quantity ' || coalesce(m.YPZSL0::text, 'none')"
          "         || ', factor ' || coalesce(m.ZHL000::text, 'none') || ', amount ' || coalesce(m.HJJE00::text, "
          "'none')"
          "         || ', own share ' || coalesce(m.ZFJE00::text, 'none')"
          "    from YF_MZCFMX m where m.CFLSH0 in (select DJH000 from OUTDOCS)"
          "     and (m.YPZSL0 < 0 or m.YPZSL0 = 'NaN' or m.ZHL000 <= 0 or m.ZHL000 = 'NaN'"
          "          or not coalesce(m.ZFJE00, 0) between 0 and coalesce(m.HJJE00, 0))"
          "  union all"
          "  select 'a patient''s stock out is charged at its retail value: inpatient document ' || o.DJH000"
          "         || ': handed out worth ' || -o.LSSLJE || ', its fee lines charge '"
          "         || coalesce(f.HJJE00::text, 'nothing')"
          "    from (select DJH000, sum(LSSLJE) LSSLJE, count(distinct DJMXID) N, array_agg(distinct DJMXID) IDS"
          "            from LEDGER where KIND = 'ZYFY' group by DJH000) o"
          // A ward's unit-dose sheet hands out request lines charged when they were requested: their fee lines.
          "    left join lateral (select sum(z.HJJE00) HJJE00 from ZY_FYMX00 z where z.DJID00 = any (o.IDS)"
          "                          or exists (select 1 from YF_YZYPSQ q where q.CKDH00 = o.DJH000"
          "                                        and q.YPQLPC = z.DJID00 and q.ZYID00 = z.ZYID00)) f on true"
          "   where f.HJJE00 is null or not abs(f.HJJE00 + o.LSSLJE) <= 0.01 * o.N"
          // A return puts back only what its source line took, into the batches it took from.
          "  union all"
          "  select 'stock comes back only against the line that handed it out: ' || PLACE || ' ' || DEPT || ' drug '"
          "         || DRUG || ': ' || SL0000 || ' came back under ' || KIND || ' ' || DJH000 || ' line '"
          "         || coalesce(DJMXID::text, 'none') || ' into batch ' || KCLSH0 || ' without its source'"
          "    from LEDGER r where KIND in ('MZTY', 'ZYTY') and SL0000 > 0"
          "     and not exists (select 1 from YF_DJPCMX p where p.DJLX00 = r.KIND and p.DJMXID = r.DJMXID"
          "                        and p.KCLSH0 = r.KCLSH0 and p.YPCMID is not null)"
          // A ward's return of a line handed out before its batches were recorded: the line it names, of the
          // same stay and drug, handed out at least what its returns took back, refunded at its price.
          "     and not (KIND = 'ZYTY' and exists (select 1 from YF_YZYPSQ ret join YF_YZYPSQ src on src.YPQLPC = "
          "ret.CXPCID"
          "                 where ret.YPQLPC = r.DJMXID and ret.YPNM00 = r.DRUG and src.YPNM00 = ret.YPNM00"
          "                   and src.ZYID00 = ret.ZYID00 and coalesce(src.CXBZ00, 'Z') <> '-' and src.YPZSL0 > 0"
          "                   and coalesce(-ret.HJJE00, 0) <= -ret.YPZSL0 * src.LSDJ00 + 0.01"
          "                   and src.YPZSL0 >= (select coalesce(sum(-x.YPZSL0), 0) from YF_YZYPSQ x"
          "                                       where x.CXPCID = src.YPQLPC and x.CXBZ00 = '-'"
          "                                         and x.QLZT00 is distinct from '0')))"
          // A loan leaves with its rest open: a borrowing slip that books its stock out is neither given back
          // nor settled by it.
          "  union all"
          "  select 'a loan leaves with its rest open: borrowing slip ' || d.CKDH00 || ' of ' || d.YFBMBH"
          "         || ' booked its stock out given back (' || coalesce(d.JYSFGH, 'none') || ') or settled ('"
          "         || coalesce(d.KSHYDH, 'none') || ')'"
          "    from YF_YPCKD0 d where d.CKLXBH = '08'"
          "     and exists (select 1 from LEDGER l where l.PLACE = 'pharmacy' and l.KIND = 'CK08' and l.DJH000 = "
          "d.CKDH00"
          "                    and l.DEPT = d.YFBMBH)"
          "     and (coalesce(d.JYSFGH, 'N') <> 'N' or d.KSHYDH is not null)"
          // A give-back returns at most what its loan line lent, of the same drug; a line its slip's booking did
          // not take out lent nothing.
          "  union all"
          "  select 'a give-back returns at most what its loan lent: loan line ' || g.YPCKPC || ': lent '"
          "         || coalesce(c.LENT::text, 'nothing') || ' of drug ' || coalesce(c.YPNM00::text, 'none')"
          "         || ', given back ' || g.BACK || ' of drug ' || g.YPNM00"
          "    from (select m.YPCKPC, m.YPNM00, sum(m.RKSL00 * m.ZHL000) BACK from YF_YPRKMX m"
          "            join YF_YPRKD0 d on d.RKDH00 = m.RKDH00"
          "           where d.RKLXBH = '11' and coalesce(m.CXBZ00, 'Z') = 'Z'"
          "             and (d.RKZT00 = '1' or exists (select 1 from LEDGER l where l.DJH000 = d.RKDH00))"
          "             and m.YPCKPC in (select n.YPCKPC from YF_YPRKMX n"
          "                               where n.YPRKPC in (select DJMXID from LEDGER where KIND like 'RK%'))"
          "           group by m.YPCKPC, m.YPNM00) g"
          "    left join (select YPCKPC, YPNM00, case when coalesce(CXBZ00, 'Z') = 'Z' then CKSL00 * ZHL000 end LENT"
          "                 from YF_YPCKMX) c on c.YPCKPC = g.YPCKPC"
          "   where c.YPCKPC is null or c.YPNM00 <> g.YPNM00 or not g.BACK <= coalesce(c.LENT, 0)"
          "  union all"
          "  select 'a give-back returns at most what its loan lent: give-back ' || d.RKDH00 || ' line ' || m.YPRKPC"
          "         || ' names no loan line'"
          "    from YF_YPRKMX m join YF_YPRKD0 d on d.RKDH00 = m.RKDH00"
          "   where d.RKLXBH = '11' and m.YPCKPC is null and m.YPRKPC in (select DJMXID from LEDGER where KIND like "
          "'RK%')"
          // A refund of a stay is at most the value that came back.
          "  union all"
          "  select 'a refund is at most what came back: the booking refunds ' || -REFUND"
          "         || ' for drugs back worth ' || coalesce(BACK, 0)"
          "    from (select (select coalesce(sum(DELTA), 0) from MOVED"
          "                   where DELTA < 0 and K like 'inpatient fees of %') REFUND,"
          "                 (select coalesce(sum(LSSLJE), 0) from LEDGER where KIND = 'ZYTY' and SL0000 > 0)"
          // An order's fee refunded gives back what it charged.
          "                 + (select coalesce(sum(GIVEN), 0) from STAYFEE) BACK) x"
          "   where not -REFUND <= coalesce(BACK, 0) + 0.01 * (select count(*) + 1 from LEDGER)"
          // A dispensing refunds nothing.
          "  union all"
          "  select 'a dispensing refunds nothing: ' || K || ' fell by ' || -DELTA from MOVED"
          "   where DELTA < 0 and (K like 'refunds of %' or K like 'inpatient fees of %')"
          "     and exists (select 1 from LEDGER where KIND in ('MZFY', 'ZYFY'))"
          "     and not exists (select 1 from LEDGER where KIND in ('MZTY', 'ZYTY'))"
          // A balance moves only with its record.
          "  union all"
          "  select 'a balance moves only with its record: patient ' || a.P || ': the account fell by ' || -a.DELTA"
          "         || ', charges booked ' || coalesce(c.DELTA, 0) || ', service fees charged ' || coalesce(f.DELTA, 0)"
          "    from (select substr(K, length('account of patient ') + 1, position(' kind' in K) - length('account of "
          "patient ') - 1) P,"
          "                 sum(DELTA) DELTA from MOVED where K like 'account of patient %' group by 1) a"
          "    left join MOVED c on c.K = 'charges of patient ' || a.P"
          "    left join MOVED f on f.K = 'service fees charged of patient ' || a.P"
          "   where a.DELTA < 0 and -a.DELTA <> coalesce(c.DELTA, 0) + coalesce(f.DELTA, 0)"
          "  union all"
          "  select 'a balance moves only with its record: stay ' || substr(a.K, length('costs of stay ') + 1)"
          "         || ': its costs moved by ' || a.DELTA || ', its fee lines by ' || coalesce(f.DELTA, 0)"
          "    from MOVED a left join MOVED f on f.K = 'inpatient fees of stay ' || substr(a.K, length('costs of stay "
          "') + 1)"
          "   where a.K like 'costs of stay %' and a.DELTA <> coalesce(f.DELTA, 0)"_sql
        + TakenAtMostSent() + TakenAtTheSendersValue() + RefundRule() + ShareRule() + LoanRestRule()
        + ClosedReturnRule() + SentRule() + BookedOnceRule() + DepositRule() + PlaceRule() + CountRule()
        + ReversalRule() + DeliveryRule() + PayerRule() + ReversalBatchRule() + PriceChangeRule() + StayAccountRule()
        + FeeStayRule() + InpatientPartsRule() + WardRunPriceRule() + PairReversalRule() + " ) x"_sql;
}

QStringList Lines(const QString& rows)
{
    return rows.isEmpty() ? QStringList() : rows.split(u'\n');
}

} // namespace

Books::Books(const TestDatabase& db)
    : Books([&db](const Sql& sql, const QVariantMap& params) { return db.Scalar(sql, params); })
{ }

Books::Books(Database& db)
    : Books([&db](const Sql& sql, const QVariantMap& params) {
        Query q(sql, &db);
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            q.ParamByName(it.key()).SetAsString(it.value().toString());
        q.Open();
        return q.Eof() ? QString() : q.Fields(0).AsString();
    })
{ }

Books::Books(Reader read)
    : read_(std::move(read))
{
    Mark();
}

void Books::Mark()
{
    mark_ = read_(MarkQuery(), {});
}

void Books::MarkBeforeTheLedger()
{
    Mark();
    mark_ = read_("select (cast(:MARK as jsonb) || jsonb_build_object('yf', 0, 'yk', 0, 'outs', '{}'::jsonb,"
                  " 'ins', '{}'::jsonb, 'counts', '{}'::jsonb, 'stock',"
                  " (select coalesce(jsonb_object_agg(s.K, (cast(s.V as numeric) - coalesce(l.Q, 0))::text), '{}')"
                  "    from ("_sql
            + Stock()
            + ") s left join ("
              "  select 'pharmacy ' || YFBMBH || ' drug ' || YPNM00 K, sum(SL0000) Q from YF_YPMXZ0"
              "   where JZXZ00 is distinct from 'T' group by 1"
              "  union all select 'store ' || YKBMBH || ' drug ' || YPNM00, sum(SL0000) from YK_YPMXZ0"
              "   where JZXZ00 is distinct from 'T' group by 1) l on l.K = s.K)))::text"_sql,
        {{u"MARK"_s, mark_}});
}

void Books::MarkWork()
{
    mark_ = read_("select (cast(:MARK as jsonb) || jsonb_build_object('work', (select coalesce(jsonb_object_agg(K, V),"
                  " '{}') from ("_sql
            + KeepersWork() + ") w)))::text"_sql,
        {{u"MARK"_s, mark_}});
}

QStringList Books::Breaches() const
{
    return Lines(read_(BreachesQuery(), {{u"MARK"_s, mark_}}));
}

QString Books::Booked() const
{
    return read_(BookedQuery(), {{u"MARK"_s, mark_}});
}

QString BooksReport(const Books& books)
{
    const QStringList breaches = books.Breaches();
    return breaches.isEmpty() ? QString() : u"the books do not hold:\n"_s + breaches.join(u'\n');
}
