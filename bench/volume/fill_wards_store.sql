-- A year of the inpatient pharmacy's ward work and of the pharmacies' store work, added after fill.sql in
-- its session (it reads vol_p, vol_b, vol_drug and vol_pat): admissions of the two wards and their
-- long-term orders, the request lines of every day of a stay, reviewed, dispensed onto the day's unit-dose
-- sheets (with their lines, run records, batch rows and ledger rows) and collected, some returned; the
-- pharmacies' requisitions to the store with the store's delivery and the pharmacy's stock-in, their stock-outs
-- to departments, losses, returns to the store, and a count a month.
-- At scale 1: 15,000 admissions with 52,000 orders, about 400,000 request lines, about 7,400 sheets with
-- about 350,000 lines, 900 requisitions with about 45,000 lines (each delivered and taken in), about 540 other
-- stock documents, 36 counts with about 44,000 lines, about 400,000 pharmacy ledger rows.
--
-- Every ward row is of a discharged patient and every document is closed (collected, received, confirmed),
-- so no open list of a window grows by them. Stock stays the year's closing stock: the ledger and batch rows
-- record what each document moved, on batches that exist, without moving the stock rows again.

\set ON_ERROR_STOP on
set client_min_messages = warning;
set session_replication_role = replica;
select clock_timestamp() vol_t1 \gset

begin;

alter table vol_p add column n_adm int, add column n_req int;
alter table vol_p add column n_round int;
-- The two demo wards carry the whole hospital's ward work: a run of a ward and condition set stands for
-- the runs of its share of the wards, ten a day at scale 1.
update vol_p set n_adm = greatest(100, round(15000 * scale))::int, n_req = greatest(30, round(300 * scale))::int,
                 n_round = greatest(1, round(10 * scale))::int;

-- Bases of the numbers this part draws.
create temp table vol_w as
select greatest(100000, (select max(ZYID00) from ZY_BRXXB0))::bigint zyid,
       greatest(100000, (select max(YZID00) from BQ_YPYZ00), (select max(YZMXID) from BQ_YPYZMX))::bigint yzid,
       greatest(pg_temp.seq_used('SQ_DEMO_YF_YZYPSQ_YPQLPC'), (select max(YPQLPC) from YF_YZYPSQ))::bigint ypqlpc,
       greatest(pg_temp.seq_used('SQ_DEMO_YF_YZYPSQ_TQDJH0'), (select max(TQDJH0) from YF_YZYPSQ))::bigint tqdjh,
       greatest(pg_temp.seq_used('SQ_YF_ZYFYJL_ID0000'), (select max(ID0000) from YF_ZYFYJL))::bigint run,
       greatest(pg_temp.seq_used('SQ_YF_YPCKD0_CKDH00'),
                (select max(CKDH00::text::bigint) from YF_YPCKD0 where CKDH00::text ~ '^[0-9]{1,10}$'))::bigint ckdh,
       greatest(pg_temp.seq_used('SQ_YF_YPCKMX_YPCKPC'), (select max(YPCKPC) from YF_YPCKMX))::bigint ypckpc,
       greatest(pg_temp.seq_used('SQ_YF_YPRKD0_RKDH00'),
                (select max(RKDH00::text::bigint) from YF_YPRKD0 where RKDH00::text ~ '^[0-9]{1,10}$'))::bigint rkdh,
       greatest(pg_temp.seq_used('SQ_YF_YPRKMX_YPRKPC'), (select max(YPRKPC) from YF_YPRKMX))::bigint yprkpc,
       greatest(pg_temp.seq_used('SQ_YK_YPQLD0_YPQLDH'),
                (select max(YPQLDH::text::bigint) from YK_YPQLD0 where YPQLDH::text ~ '^[0-9]{1,10}$'))::bigint qldh,
       greatest(pg_temp.seq_used('SQ_YK_YPQLMX_YPQLPC'), (select max(YPQLPC) from YK_YPQLMX))::bigint qlpc,
       greatest(pg_temp.seq_used('SQ_YK_YPRKD0_RKDH00'),
                (select max(RKDH00::text::bigint) from YK_YPRKD0 where RKDH00::text ~ '^[0-9]{1,10}$'))::bigint ykrkdh,
       greatest(pg_temp.seq_used('SQ_YK_YPRKMX_YPRKPC'), (select max(YPRKPC) from YK_YPRKMX))::bigint ykrkpc,
       greatest(pg_temp.seq_used('SQ_YF_YPMXZ0_MXZID0'), (select max(MXZID0) from YF_YPMXZ0))::bigint mxz,
       greatest(pg_temp.seq_used('SQ_YK_YPMXZ0_MXZID0'), (select max(MXZID0) from YK_YPMXZ0))::bigint ykmxz,
       greatest(pg_temp.seq_used('SQ_YF_DJPCMX_PCMXID'), (select max(PCMXID) from YF_DJPCMX))::bigint pcmx,
       greatest(pg_temp.seq_used('SQ_YF_YPPD00_YPPDPC'), (select max(YPPDPC) from YF_YPPD00))::bigint yppdpc,
       greatest(pg_temp.seq_used('SQ_YF_YPPDMX_PDMXID'), (select max(PDMXID) from YF_YPPDMX))::bigint pdmxid,
       greatest(pg_temp.seq_used('SQ_YF_YPPDMX_TEMP_LSH000'), (select max(LSH000) from YF_YPPDMX_TEMP))::bigint pdlsh,
       greatest(pg_temp.seq_used('SEQ_BQ_YZZXMX_ZXMXID'), (select max(ZXMXID) from BQ_YZZXMX))::bigint zxmx;

-- The inpatient pharmacy 402 keeps the western and patent drugs too: three batches a drug, the two older
-- used up, the newest holding the stock.
create temp table vol_batch402 as
select row_number() over (order by d.i, j) n, d.ypnm, d.lsj, d.gjj, d.pfj, d.k2j, j,
       case when j < 3 then 0 else (50 + floor(random() * 300)) * d.k2j end qty,
       upper(left(d.py, 1)) || to_char((select today from vol_p) - (3 - j) * 120, 'YYMM') || lpad(j::text, 2, '1') scph,
       pg_temp.ymd((select today from vol_p) + 300 + j * 120) sxrq
from vol_drug d cross join generate_series(1, 3) j
where d.kind in ('0', '1');
alter table vol_batch402 add column kclsh bigint;
update vol_batch402 set kclsh = (select kclsh from vol_b) + (select count(*) from vol_drug) * 10 + n;
create index on vol_batch402 (ypnm, j);
analyze vol_batch402;

insert into YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL, SFYX00)
select kclsh, 402, ypnm, scph, sxrq, lsj, gjj, pfj, 0, qty, 'Y' from vol_batch402;
insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL, ZTBZ00, GZDJ00, KCXX00, KCSX00, BZKCSL, QWM000, PDXH00, LSDJ00, ZHL000)
select 402, d.ypnm, b.qty, '0', '0', 20 * d.k2j, 400 * d.k2j, 200 * d.k2j, 'Z-' || lpad((d.i % 99 + 1)::text, 2, '0'),
       10000 + d.i, d.lsj, d.k2j
from vol_drug d join vol_batch402 b on b.ypnm = d.ypnm and b.j = 3;

-- The batch a document of a pharmacy books a drug on: its newest.
create temp table vol_drugbatch as
select d.ypnm, d.yfbmbh, max(b.KCLSH0) kclsh
from vol_drug d join YF_PCKCMX b on b.YPNM00 = d.ypnm and b.YFBMBH = d.yfbmbh group by d.ypnm, d.yfbmbh
union all
select ypnm, 402, kclsh from vol_batch402 where j = 3;
create index on vol_drugbatch (ypnm, yfbmbh);
analyze vol_drugbatch;

-- ---------------------------------------------------------------- admissions and orders
-- Stays of 3 to 12 days in ward 301 (内科) or 302 (外科), all ended at least two days ago; 2 to 5 long-term
-- orders a stay, each of one western or patent drug, a dose its usual one at its usual frequency.
create temp table vol_adm as
select i, (select zyid from vol_w) + i zyid, 301 + i % 2 ward, 201 + i % 2 dept,
       case i % 2 when 0 then 'N' else 'W' end || lpad((i % 60 + 1)::text, 2, '0') bed,
       1 + floor(random() * (select n_pat from vol_p))::int pat,
       (3 + floor(random() * 363))::int d_end, (3 + floor(random() * 10))::int stay, 2 + floor(random() * 4)::int n_ord,
       (28800 + floor(random() * 28800))::int secs
from generate_series(1, (select n_adm from vol_p)) i;
alter table vol_adm add column d_start int, add column brid bigint, add column xm text;
update vol_adm a set d_start = a.d_end + a.stay - 1, brid = p.brid, xm = p.xm from vol_pat p where p.i = a.pat;
analyze vol_adm;

insert into ZY_BRXXB0 (ZYID00, ZYH000, MRN000, BRID00, BRXM00, XM0000, XB0000, CSRQ00, FBBH00, DQBQ00, DQKS00, RYCWH0,
                       RYZD00, ZZYS00, SXYS00, SXYSXM, BRZT00, RYRQ00, RYSJ00, CYRQ00, CYSJ00, CYDJRQ, CYDJSJ, YBKH00)
select a.zyid, 'ZY' || lpad(a.zyid::text, 8, '0'), 'MRN' || a.brid, a.brid, a.xm, a.xm, p.xb, p.csrq, '1', a.ward, a.dept,
       a.bed, (array['肺炎','支气管炎','阑尾炎','胆囊炎','高血压','糖尿病'])[1 + a.i % 6], 2002, 2002, '郑医生', '4',
       pg_temp.ymd((select today from vol_p) - a.d_start), pg_temp.hms(a.secs),
       pg_temp.ymd((select today from vol_p) - a.d_end), '15:00:00',
       pg_temp.ymd((select today from vol_p) - a.d_end), '14:00:00', '0'
from vol_adm a join vol_pat p on p.i = a.pat;

create temp table vol_ord as
select row_number() over (order by a.i, k) n, a.*, k, d.ypnm, d.name, d.gg, d.kind, d.jldw, d.cyl, d.pcid, d.yfid,
       round(d.lsj / d.k2j, 4) price
from vol_adm a
cross join lateral generate_series(1, a.n_ord) k
join vol_kinds kn on kn.kind = case when (a.i + k) % 4 = 0 then '1' else '0' end
join vol_drug d on d.kind = kn.kind and d.kidx = (a.i * 7 + k * 13) % kn.n;
alter table vol_ord add column yzid bigint;
update vol_ord set yzid = (select yzid from vol_w) + n;
create index on vol_ord (yzid);
analyze vol_ord;

insert into BQ_YPYZ00 (YZID00, ZYID00, BQBMBH, QYRQ00, QYSJ00, ZDMC00, SFR000, SFRQ00, SFSJ00, CLBZ00, PCID00,
                       YPYFMC, KZYS00)
select o.yzid, o.zyid, o.ward, pg_temp.ymd((select today from vol_p) - o.d_start), pg_temp.hms(o.secs + 600),
       (array['肺炎','支气管炎','阑尾炎','胆囊炎','高血压','糖尿病'])[1 + o.i % 6], 1011,
       pg_temp.ymd((select today from vol_p) - o.d_start), pg_temp.hms(o.secs + 1800), '0', o.pcid,
       case o.yfid when 2 then '静脉滴注' else '口服' end, 2002
from vol_ord o;

insert into BQ_YPYZMX (YZMXID, YZID00, YPNM00, YPMC00, MCSL00, JLDW00, PCMC00, YZNR01, YZCLLB, QYRQ00, TZRQ00)
select o.yzid, o.yzid, o.ypnm, o.name, o.cyl, o.jldw, (array['qd','bid','tid'])[o.pcid],
       o.name || ' ' || o.cyl || o.jldw || ' ' || (array['qd','bid','tid'])[o.pcid], null,
       pg_temp.ymd((select today from vol_p) - o.d_start), pg_temp.ymd((select today from vol_p) - o.d_end + 1)
from vol_ord o;

-- The orders' execution records the pharmacy wrote: handed to the patient ('06').
insert into BQ_YZZXMX (ZXMXID, YZID00, DQZT00, CZR000, SHR000, SHRXM0, SHRQ00, SHSJ00, CZRXM0, ZYID00, YXBZ00,
                       QSRQ00, QSSJ00, JSRQ00, JSSJ00, ZXLB00)
select (select zxmx from vol_w) + o.n, o.yzid, '06', 1011, 1011, '赵药师',
       pg_temp.ymd((select today from vol_p) - o.d_end), '10:00:00', '赵药师', o.zyid, '1',
       pg_temp.ymd((select today from vol_p) - o.d_start), '08:00:00',
       pg_temp.ymd((select today from vol_p) - o.d_end), '08:00:00', '06'
from vol_ord o;

-- ---------------------------------------------------------------- request lines and sheets
-- One line an order and day of the stay, a day's doses in dose units. A ward's lines of a day share one
-- extraction number and go onto the day's sheet of their condition set (1 oral, 3 injections), dispensed
-- at 09:00, prepared, checked and collected by the ward's nurse. 2% of the lines gave one dose back.
create temp table vol_line as
select row_number() over (order by o.d_start - t, o.ward, o.zyid, o.yzid) n, o.yzid, o.zyid, o.ward, o.dept, o.bed,
       o.xm, o.ypnm, o.name, o.gg, o.kind, o.jldw, o.pcid, o.yfid, o.cyl, o.price,
       o.d_start - t d, case when o.yfid = 2 then 3 else 1 end cset, o.zyid % (select n_round from vol_p) rnd,
       o.cyl * o.pcid qty,
       round(o.price * o.cyl * o.pcid, 2) hjje, random() < 0.02 returned
from vol_ord o cross join lateral generate_series(0, o.stay - 1) t;
alter table vol_line add column ypqlpc bigint;
update vol_line set ypqlpc = (select ypqlpc from vol_w) + n;

create temp table vol_sheet as
select row_number() over (order by d desc, rnd, ward, cset) n, d, ward, cset, rnd,
       row_number() over (partition by d order by rnd, ward, cset) serial,
       dense_rank() over (order by d desc, rnd, ward) extraction
from (select distinct d, ward, cset, rnd from vol_line) s;
alter table vol_sheet add column ckdh text, add column run bigint, add column tqdjh bigint, add column day date;
update vol_sheet set ckdh = lpad(((select ckdh from vol_w) + n)::text, 10, '0'), run = (select run from vol_w) + n,
                     tqdjh = (select tqdjh from vol_w) + extraction, day = (select today from vol_p) - d;
create index on vol_sheet (d, ward, cset, rnd);
analyze vol_sheet;

alter table vol_line add column ckdh text, add column run bigint, add column tqdjh bigint, add column day date;
update vol_line l set ckdh = s.ckdh, run = s.run, tqdjh = s.tqdjh, day = s.day
from vol_sheet s where s.d = l.d and s.ward = l.ward and s.cset = l.cset and s.rnd = l.rnd;
create index on vol_line (ckdh, ypnm);
analyze vol_line;

select pg_temp.drop_indexes('YF_YZYPSQ'), pg_temp.drop_indexes('YF_ZYFYJL'), pg_temp.drop_indexes('YF_YPCKMX'),
       pg_temp.drop_indexes('YF_YPMXZ0'), pg_temp.drop_indexes('YF_DJPCMX') \gset quiet_

insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, SSKS00, YFBMBH, YZID00, YZMXID, TQDJH0,
                       YYRQ00, CLBZ00, YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, HZBZ00, HJJE00, ZFJE00, QLZT00, CXBZ00, THBZ00, FYBZ00, BYTJ00,
                       ZBYBZ0, SHR000, SHRQ00, SHSJ00, SHBZ00, SRRQ00, SRSJ00, JZRQ00, JZSJ00, CKDH00, FYR000, FYRQ00,
                       FYSJ00, LYR000, LYRQ00, LYSJ00, TJR000, TJRQ00, TJSJ00, HDR000, HDRQ00, HDSJ00, ZCXSL0, DYCS00)
select l.ypqlpc, l.zyid, 'ZY' || lpad(l.zyid::text, 8, '0'), l.xm, l.bed, l.ward, l.dept, l.dept, 402, l.yzid, l.yzid,
       l.tqdjh, pg_temp.ymd(l.day), '0', '0', 2002, l.ypnm, l.name, l.gg, l.kind, l.price, l.qty, l.jldw, 1, l.cyl,
       l.jldw, (array['qd','bid','tid'])[l.pcid], case l.yfid when 2 then '静脉滴注' else '口服' end,
       case when l.yfid = 2 then 0 else 1 end, l.hjje, l.hjje, '4', 'Z', '0', '0', l.cset::text, '0',
       1011, pg_temp.ymd(l.day), '07:30:00', '1', pg_temp.ymd(l.day), '07:00:00', pg_temp.ymd(l.day), '07:05:00',
       l.ckdh, 1011, pg_temp.ymd(l.day), '09:00:00', 3001, pg_temp.ymd(l.day), '10:30:00',
       1012, pg_temp.ymd(l.day), '09:30:00', 1011, pg_temp.ymd(l.day), '10:00:00',
       case when l.returned then 1 else 0 end, 1
from vol_line l;

-- A return line takes back one dose of its source the day after, executed by the pharmacist.
insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, SSKS00, YFBMBH, YZID00, YZMXID, TQDJH0,
                       YYRQ00, CLBZ00, YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, HZBZ00, HJJE00, ZFJE00, QLZT00, CXBZ00, THBZ00, FYBZ00,
                       SHR000, SHRQ00, SHSJ00, SHBZ00, SRRQ00, SRSJ00, JZRQ00, CZY000, FYR000, FYRQ00, FYSJ00,
                       ZCXSL0, CXPCID, CXJPID, TYYY00, DYCS00, DYRQ00, DYSJ00)
select (select ypqlpc from vol_w) + (select count(*) from vol_line)
         + row_number() over (order by l.n), l.zyid, 'ZY' || lpad(l.zyid::text, 8, '0'), l.xm, l.bed, l.ward, l.dept,
       l.dept, 402, l.yzid, l.yzid, l.tqdjh, pg_temp.ymd(l.day), '0', '0', 2002, l.ypnm, l.name, l.gg, l.kind, l.price,
       -1, l.jldw, 1, l.cyl, l.jldw, (array['qd','bid','tid'])[l.pcid], case l.yfid when 2 then '静脉滴注' else '口服' end,
       case when l.yfid = 2 then 0 else 1 end, -round(l.price, 2), -round(l.price, 2), '5', '-', '0', '0',
       1011, pg_temp.ymd(l.day), '07:30:00', '1', pg_temp.ymd(l.day + 1), '09:10:00', '20991231', 1011, 1011,
       pg_temp.ymd(l.day + 1), '09:20:00', 0, l.ypqlpc, 0, '医嘱停止', 1, pg_temp.ymd(l.day + 1), '09:25:00'
from vol_line l where l.returned;

-- The run records: one run a sheet, a row a line.
insert into YF_ZYFYJL (ID0000, CKDH00, YZID00, YYRQ00, BQBMBH, CZY000, CZRQ00, CZSJ00, ZYID00, BZ0000, YPQLPC, DQKS00)
select l.run, l.ckdh, l.yzid, pg_temp.ymd(l.day), l.ward, 1011, pg_temp.ymd(l.day), '09:00:00', l.zyid,
       l.bed || '床 ' || l.xm, l.ypqlpc, l.dept
from vol_line l;

insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, DJZT00, QRR000, QRRQ00, QRSJ00,
                       FYR000, FYRQ00, FYSJ00, LYR000, LYQRRQ, LYQRSJ, TJR000, TJRQ00, TJSJ00, HDR000, HDRQ00, HDSJ00,
                       FYDLXH, BYTJID, DYCS00)
select s.ckdh, 402, s.ward, '03', 1011, '1', pg_temp.ymd(s.day), '09:00:00', '3', 1011, pg_temp.ymd(s.day), '09:00:00',
       1011, pg_temp.ymd(s.day), '09:00:00', 3001, pg_temp.ymd(s.day), '10:30:00', 1012, pg_temp.ymd(s.day), '09:30:00',
       1011, pg_temp.ymd(s.day), '10:00:00', s.serial, s.cset, 1
from vol_sheet s;

-- A sheet line a drug, its quantity and amount the sum of the drug's request lines on the sheet.
create temp table vol_ckmx as
select row_number() over (order by ckdh, ypnm) n, ckdh, ypnm, min(name) name, min(gg) gg, min(jldw) jldw,
       min(price) price, sum(qty) qty, sum(hjje) je, min(day) as day
from vol_line group by ckdh, ypnm;
alter table vol_ckmx add column ypckpc bigint, add column yfbmbh int, add column kind text, add column czy int;
update vol_ckmx set ypckpc = (select ypckpc from vol_w) + n, yfbmbh = 402, kind = 'ZYFY', czy = 1011;

insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, LSDJ00, CKJE00, YKRKPC, CXBZ00)
select ypckpc, ckdh, ypnm, name, gg, jldw, 1, qty, price, je, 0, 'Z' from vol_ckmx;

-- ---------------------------------------------------------------- the pharmacies' store work
-- Requisitions of 401 (western and patent), 402 (the same) and 403 (herbal) to the store 501, one a
-- pharmacy about every workday, of 40 to 60 drugs in stock units; the store delivered them from its batch the
-- same day and the pharmacy took them in the day after. Requisitions, deliveries and stock-ins are numbered
-- in the order of their days.
create temp table vol_req as
select row_number() over (order by d desc, ph) n, d, ph, (select today from vol_p) - d as day, 40 + floor(random() * 21)::int n_lines
from (select (3 + floor(k * 362.0 / (select n_req from vol_p)))::int d, ph
        from generate_series(0, (select n_req from vol_p) - 1) k cross join unnest(array[401, 402, 403]) ph) s;
alter table vol_req add column qldh text, add column ckdh text, add column rkdh text;
update vol_req set qldh = lpad(((select qldh from vol_w) + n)::text, 10, '0'),
                   ckdh = lpad(((select ckdh from vol_w) + (select count(*) from vol_sheet) + n)::text, 10, '0'),
                   rkdh = lpad(((select rkdh from vol_w) + n)::text, 10, '0');

create temp table vol_reqmx as
select row_number() over (order by r.n, k) n, r.n req, r.qldh, r.ckdh, r.rkdh, r.ph, r.day, k, d.ypnm, d.name, d.gg,
       d.kcdw, d.k2j, d.lsj, d.gjj, d.pfj, d.yfbmbh, 2 + floor(random() * 20)::int boxes
from vol_req r
cross join lateral generate_series(1, r.n_lines) k
join vol_kinds kn on kn.kind = case when r.ph = 403 then '2' when k % 4 = 0 then '1' else '0' end
join vol_drug d on d.kind = kn.kind and d.kidx = (r.n * 37 + k * 11) % kn.n;
-- The same drug twice on one requisition is one line.
delete from vol_reqmx a using vol_reqmx b where a.req = b.req and a.ypnm = b.ypnm and a.k > b.k;
update vol_reqmx m set n = s.r from (select n, row_number() over (order by n) r from vol_reqmx) s where s.n = m.n;
alter table vol_reqmx add column qlpc bigint, add column ckpc bigint, add column rkpc bigint;
update vol_reqmx set qlpc = (select qlpc from vol_w) + n, ckpc = (select ypckpc from vol_w) + (select count(*) from vol_ckmx) + n,
                     rkpc = (select yprkpc from vol_w) + n;
create index on vol_reqmx (ypnm);
analyze vol_reqmx;

insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, CZYBH0, LYRBH0, QLRQ00, QLSJ00, QLZT00, SFSH00, SFYJD0, QRRQ00,
                       QRSJ00, QRRBH0, SHRQ00, SHSJ00, CKDH00, RKDH00)
select r.qldh, 501, r.ph, '05', case r.ph when 402 then 1011 else 1001 end, case r.ph when 402 then 1011 else 1001 end,
       pg_temp.ymd(r.day - 1), '16:00:00', '2', 'Y', 'Y', pg_temp.ymd(r.day), '10:00:00', 1021, pg_temp.ymd(r.day - 1),
       '16:30:00', r.ckdh, r.rkdh
from vol_req r;

insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, BZGG00, QLDW00, QLSL00, SFSL00, ZHL000, QLDJ00, GJDJ00,
                       PFDJ00, CXBZ00)
select qlpc, qldh, ypnm, name, gg, gg, kcdw, boxes, boxes, k2j, lsj, gjj, pfj, 'Z' from vol_reqmx;

-- The store's delivery: a stock-out of the store to the pharmacy, its ledger rows on the store's batch.
insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000, QRR000, QRRQ00, QRSJ00,
                       BZ0000)
select r.ckdh, 501, r.ph, '05', 1021, '1', pg_temp.ymd(r.day), '10:00:00', -1, 1021, pg_temp.ymd(r.day), '10:00:00',
       '申领单' || r.qldh
from vol_req r;

insert into YF_YPCKMX (YPCKPC, CKDH00, YPQLPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00, PFDJ00,
                       CKJE00, YKRKPC, SCPH00, YPSXRQ)
select m.ckpc, m.ckdh, m.qlpc, m.ypnm, m.name, m.gg, m.kcdw, m.k2j, m.boxes, m.gjj, m.lsj, m.pfj, round(m.boxes * m.lsj, 2),
       0, b.SCPH00, b.YPSXRQ
from vol_reqmx m join YK_PCKCMX b on b.YKBMBH = 501 and b.YPNM00 = m.ypnm;

insert into YK_YPMXZ0 (MXZID0, DJH000, YKBMBH, YPNM00, YPRKPC, KCLSH0, DJMXID, SCPH00, YPSXRQ, JZRQ00, JZSJ00, JZXZ00,
                       ZY0000, RCLXBH, RCLXMC, SL0000, LSSLJE, CZY000)
select (select ykmxz from vol_w) + m.n, m.ckdh, 501, m.ypnm, b.YPRKPC, b.KCLSH0, m.qlpc, b.SCPH00, b.YPSXRQ,
       pg_temp.ymd(m.day), '10:00:00', 'C', 'YKQL ' || m.ckdh, 'YKQL', 'YKQL', -m.boxes * m.k2j, -round(m.boxes * b.LSDJ00, 2),
       1021
from vol_reqmx m join YK_PCKCMX b on b.YKBMBH = 501 and b.YPNM00 = m.ypnm;

-- The pharmacy's stock-in of the delivery, confirmed the day after.
insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00, LYR000, YPQLDH, QRR000, QRRQ00,
                       QRSJ00)
select r.rkdh, r.ph, 501, '01', '1', case r.ph when 402 then 1011 else 1001 end, pg_temp.ymd(r.day), '11:00:00', -1,
       r.qldh, case r.ph when 402 then 1011 else 1001 end, pg_temp.ymd(r.day + 1), '08:30:00'
from vol_req r;

insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00, PFDJ00, SCPH00,
                       YPSXRQ, YKRKPC, CXBZ00)
select m.rkpc, m.rkdh, m.ypnm, m.name, m.gg, m.boxes, m.kcdw, m.k2j, m.gjj, m.lsj, m.pfj, b.SCPH00, b.YPSXRQ, 0, 'Z'
from vol_reqmx m join YK_PCKCMX b on b.YKBMBH = 501 and b.YPNM00 = m.ypnm;

-- Stock-outs of 401 and 402 to the departments (科室领药, four a week each, 5 to 12 drugs), a loss a week at
-- 401 and 403 (one or two drugs), a return to the store a month of each pharmacy (3 to 6 drugs). Numbered
-- after the deliveries, in the order of their days.
create temp table vol_out as
select row_number() over (order by d desc, ph, kind) n, d, ph, kind, (select today from vol_p) - d as day,
       case kind when '01' then 5 + floor(random() * 8)::int when '04' then 1 + floor(random() * 2)::int
                 else 3 + floor(random() * 4)::int end n_lines,
       case kind when '01' then (array[201, 202, 301, 302])[1 + floor(random() * 4)::int] when '04' then 88888
                 else 501 end dest
from (select (3 + floor(k * 362.0 / greatest(1, round(200 * s.scale))))::int d, ph, '01' kind
        from vol_p s cross join generate_series(0, greatest(1, round(200 * s.scale))::int - 1) k
             cross join unnest(array[401, 402]) ph
      union all
      select (3 + floor(k * 362.0 / greatest(1, round(52 * s.scale))))::int, ph, '04'
        from vol_p s cross join generate_series(0, greatest(1, round(52 * s.scale))::int - 1) k
             cross join unnest(array[401, 403]) ph
      union all
      select (3 + floor(k * 362.0 / greatest(1, round(12 * s.scale))))::int, ph, '05'
        from vol_p s cross join generate_series(0, greatest(1, round(12 * s.scale))::int - 1) k
             cross join unnest(array[401, 402, 403]) ph) s;
alter table vol_out add column ckdh text, add column ykrkdh text;
update vol_out set ckdh = lpad(((select ckdh from vol_w) + (select count(*) from vol_sheet) + (select count(*) from vol_req) + n)::text, 10, '0');
update vol_out o set ykrkdh = lpad(((select ykrkdh from vol_w) + s.m)::text, 10, '0')
from (select n, row_number() over (order by n) m from vol_out where kind = '05') s where s.n = o.n;

create temp table vol_outmx as
select row_number() over (order by o.n, k) n, o.n doc, o.ckdh, o.ykrkdh, o.ph, o.kind, o.dest, o.day, k, d.ypnm, d.name,
       d.gg, d.kcdw, d.k2j, d.lsj, d.gjj, d.pfj, 1 + floor(random() * 5)::int boxes
from vol_out o
cross join lateral generate_series(1, o.n_lines) k
join vol_kinds kn on kn.kind = case when o.ph = 403 then '2' when k % 4 = 0 then '1' else '0' end
join vol_drug d on d.kind = kn.kind and d.kidx = (o.n * 53 + k * 17) % kn.n;
delete from vol_outmx a using vol_outmx b where a.doc = b.doc and a.ypnm = b.ypnm and a.k > b.k;
update vol_outmx m set n = s.r from (select n, row_number() over (order by n) r from vol_outmx) s where s.n = m.n;
alter table vol_outmx add column ckpc bigint;
update vol_outmx set ckpc = (select ypckpc from vol_w) + (select count(*) from vol_ckmx) + (select count(*) from vol_reqmx) + n;

insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000, QRR000, QRRQ00, QRSJ00,
                       SFR000, SHRQ00, SHSJ00, BZ0000)
select o.ckdh, o.ph, o.dest, o.kind, case o.ph when 402 then 1011 else 1001 end, '1', pg_temp.ymd(o.day), '14:00:00',
       case o.kind when '01' then 3001 else -1 end, case o.ph when 402 then 1011 else 1001 end, pg_temp.ymd(o.day),
       '14:30:00', case when o.kind = '01' then case o.ph when 402 then 1011 else 1001 end end,
       case when o.kind = '01' then pg_temp.ymd(o.day) end, case when o.kind = '01' then '15:00:00' end,
       case o.kind when '04' then '破损' when '05' then '退库' end
from vol_out o;

insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00, PFDJ00, CKJE00,
                       YKRKPC, SCPH00, YPSXRQ, CXBZ00, BZ0000)
select m.ckpc, m.ckdh, m.ypnm, m.name, m.gg, m.kcdw, m.k2j, m.boxes, m.gjj, m.lsj, m.pfj, round(m.boxes * m.lsj, 2), 0,
       b.SCPH00, b.YPSXRQ, 'Z', case m.kind when '04' then '破损' end
from vol_outmx m
join vol_drugbatch db on db.ypnm = m.ypnm and db.yfbmbh = m.ph
join YF_PCKCMX b on b.KCLSH0 = db.kclsh;

-- The store's receipt of each return, a receipt line a returned line (the store batch it came back to).
insert into YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, RKLXBH, CZYBH0, JHRQ00, JHSJ00, RKZT00, QRRQ00, QRSJ00, QRRBH0, BZ0000)
select o.ykrkdh, 501, o.ph, '06', 1021, pg_temp.ymd(o.day), '15:00:00', '2', pg_temp.ymd(o.day), '16:00:00', 1021, o.ckdh
from vol_out o where o.kind = '05';

insert into YK_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, LSDJ00, PFDJ00, GJDJ00, GJJE00,
                       SCPH00, YPSXRQ, YPTHPC, CXBZ00)
select (select ykrkpc from vol_w) + row_number() over (order by m.n), m.ykrkdh, m.ypnm, m.name, m.gg, m.kcdw, m.k2j,
       m.boxes, m.lsj, m.pfj, m.gjj, round(m.boxes * m.gjj, 2), b.SCPH00, b.YPSXRQ, 0, 'Z'
from vol_outmx m join YK_PCKCMX b on b.YKBMBH = 501 and b.YPNM00 = m.ypnm
where m.kind = '05';

-- ---------------------------------------------------------------- counts
-- A count a month at each pharmacy of every drug it keeps, closed and confirmed; one line in ten found a
-- difference of up to five dose units either way.
create temp table vol_cnt as
select row_number() over (order by m desc, ph) n, m, ph, (select today from vol_p) - (m * 30 + 5) as day
from generate_series(0, 11) m cross join unnest(array[401, 402, 403]) ph;
alter table vol_cnt add column yppdpc bigint;
update vol_cnt set yppdpc = (select yppdpc from vol_w) + n;

create temp table vol_cntmx as
select row_number() over (order by c.n, d.i) n, c.yppdpc, c.ph, c.day, d.i, d.ypnm, d.name, d.gg, d.kcdw, d.k2j,
       d.lsj, d.gjj, d.pfj, d.jldw,
       case when random() < 0.1 then (floor(random() * 11) - 5)::int else 0 end diff,
       ((20 + floor(random() * 200)) * d.k2j)::bigint book
from vol_cnt c join vol_drug d on case when c.ph = 403 then d.kind = '2' else d.kind in ('0', '1') end;
update vol_cntmx set diff = 0 where book + diff < 0;

insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, PDRQ00, PDSJ00, PDLB00, LBBH00, PDFS00, PDRS00, PDZT00, SFQR00, SFTZYW,
                       QRRBH0, QRRQ00, QRSJ00, ZMGJJE, ZMLSJE, SJGJJE, SJLSJE)
select c.yppdpc, c.ph, case c.ph when 402 then 1011 else 1001 end, pg_temp.ymd(c.day), '17:00:00', '0',
       case c.ph when 403 then '2' else '0' end, '1', 1, '3', 'Y', 'N', case c.ph when 402 then 1011 else 1001 end,
       pg_temp.ymd(c.day + 1), '09:00:00',
       sum(round(m.book * m.gjj / m.k2j, 2)), sum(round(m.book * m.lsj / m.k2j, 2)),
       sum(round((m.book + m.diff) * m.gjj / m.k2j, 2)), sum(round((m.book + m.diff) * m.lsj / m.k2j, 2))
from vol_cnt c join vol_cntmx m on m.yppdpc = c.yppdpc
group by c.yppdpc, c.ph, c.day;

insert into YF_YPPDMX (PDMXID, YPPDPC, YPNM00, YPMC00, YPGG00, PDDW00, PDDJ00, GJJ000, PFJ000, JLPDDW, ZHL000, JLZHL0,
                       PDXH00, SJSL00, JLSJSL, ZMSL00, ZMJLSL, YKSL00, SJGJJE, SJLSJE, ZMGJJE, ZMLSJE)
select (select pdmxid from vol_w) + m.n, m.yppdpc, m.ypnm, m.name, m.gg, m.kcdw, m.lsj, m.gjj, m.pfj, m.jldw, m.k2j, 1,
       10000 + m.i, floor((m.book + m.diff) / m.k2j), (m.book + m.diff) % m.k2j, floor(m.book / m.k2j), m.book, m.diff,
       round((m.book + m.diff) * m.gjj / m.k2j, 2), round((m.book + m.diff) * m.lsj / m.k2j, 2),
       round(m.book * m.gjj / m.k2j, 2), round(m.book * m.lsj / m.k2j, 2)
from vol_cntmx m;

insert into YF_YPPDMX_TEMP (LSH000, YPPDPC, PDZDH0, YFBMBH, YPNM00, YPMC00, YPGG00, PDDW00, ZHL000, JLPDDW, JLZHL0,
                            PDXH00, PDDJ00, GJJ000, PFJ000, SJSL00, JLSJSL, ZMSL00, ZMJLSL, YKSL00)
select (select pdlsh from vol_w) + m.n, m.yppdpc, 1, m.ph, m.ypnm, m.name, m.gg, m.kcdw, m.k2j, m.jldw, 1, 10000 + m.i,
       m.lsj, m.gjj, m.pfj, floor((m.book + m.diff) / m.k2j), (m.book + m.diff) % m.k2j, floor(m.book / m.k2j), m.book,
       m.diff
from vol_cntmx m;

-- ---------------------------------------------------------------- the pharmacy ledger
-- One row a document line and batch, signed in dose units, as the stock routine books it: the sheets'
-- lines and the stock-outs out, the stock-ins in, each count difference either way; with the batch rows
-- (YF_DJPCMX) a return or reversal would read.
create temp table vol_mxz as
select c.ckdh djh, 402 ph, c.ypnm, c.ypckpc djmx, -c.qty sl, c.day, '09:00:00' tm, 'ZYFY' kind, '住院发药' kindname, 1011 czy
from vol_ckmx c
union all
select m.rkdh, m.ph, m.ypnm, m.rkpc, m.boxes * m.k2j, m.day + 1, '08:30:00', 'RK01', '申领入库',
       case m.ph when 402 then 1011 else 1001 end
from vol_reqmx m
union all
select m.ckdh, m.ph, m.ypnm, m.ckpc, -m.boxes * m.k2j, m.day, '14:30:00', 'CK' || m.kind,
       (select CKLXMC from BM_YFCKLX where CKLXBH = m.kind), case m.ph when 402 then 1011 else 1001 end
from vol_outmx m
union all
select m.yppdpc::text, m.ph, m.ypnm, (select pdmxid from vol_w) + m.n, m.diff, m.day + 1, '09:00:00', 'P', '盘点',
       case m.ph when 402 then 1011 else 1001 end
from vol_cntmx m where m.diff <> 0;

create temp table vol_mxz2 as
select row_number() over (order by x.day, x.djh, x.ypnm) n, x.*, db.kclsh, b.LSDJ00 price, b.YKRKPC ykrkpc, d.k2j
from vol_mxz x
join vol_drugbatch db on db.ypnm = x.ypnm and db.yfbmbh = x.ph
join YF_PCKCMX b on b.KCLSH0 = db.kclsh
join vol_drug d on d.ypnm = x.ypnm;

insert into YF_YPMXZ0 (MXZID0, DJH000, YFBMBH, YPNM00, YKRKPC, KCLSH0, DJMXID, JZRQ00, JZSJ00, JZXZ00, ZY0000, RCLXBH,
                       RCLXMC, SL0000, LSSLJE, CZY000, SHRQ00, SHSJ00)
select (select mxz from vol_w) + n, djh, ph, ypnm, ykrkpc, kclsh, djmx, pg_temp.ymd(day), tm,
       case when sl > 0 then 'R' else 'C' end, kindname || ' ' || djh, kind, kindname, sl, round(sl / k2j * price, 2), czy,
       pg_temp.ymd(day), tm
from vol_mxz2;

insert into YF_DJPCMX (PCMXID, KCDD00, BMBH00, YPNM00, KCLSH0, DJLX00, DJH000, DJMXID, SL0000, SYSL00, CZY000, JZRQ00,
                       JZSJ00)
select (select pcmx from vol_w) + n, 'YF', ph, ypnm, kclsh, kind, djh, djmx, sl, abs(sl), czy, pg_temp.ymd(day), tm
from vol_mxz2;

insert into YF_KCBDLX (BDLXBH, BDLXMC)
select distinct kind, kindname from vol_mxz on conflict (BDLXBH) do nothing;

select pg_temp.restore_indexes() \gset quiet_

-- ---------------------------------------------------------------- numbers drawn later start past these
select setval('SQ_DEMO_YF_YZYPSQ_YPQLPC', greatest((select ypqlpc from vol_w) + (select count(*) from vol_line)
                                                   + (select count(*) from vol_line where returned), 1)),
       setval('SQ_DEMO_YF_YZYPSQ_TQDJH0', greatest((select max(tqdjh) from vol_sheet), 1)),
       setval('SQ_YF_ZYFYJL_ID0000', greatest((select max(run) from vol_sheet), 1)),
       setval('SQ_YF_YPCKD0_CKDH00', (select ckdh from vol_w) + (select count(*) from vol_sheet)
                                     + (select count(*) from vol_req) + (select count(*) from vol_out)),
       setval('SQ_YF_YPCKMX_YPCKPC', (select ypckpc from vol_w) + (select count(*) from vol_ckmx)
                                     + (select count(*) from vol_reqmx) + (select count(*) from vol_outmx)),
       setval('SQ_YF_YPRKD0_RKDH00', (select rkdh from vol_w) + (select count(*) from vol_req)),
       setval('SQ_YF_YPRKMX_YPRKPC', (select yprkpc from vol_w) + (select count(*) from vol_reqmx)),
       setval('SQ_YK_YPQLD0_YPQLDH', (select qldh from vol_w) + (select count(*) from vol_req)),
       setval('SQ_YK_YPQLMX_YPQLPC', (select qlpc from vol_w) + (select count(*) from vol_reqmx)),
       setval('SQ_YK_YPRKD0_RKDH00', greatest(1, (select ykrkdh from vol_w) + (select count(*) from vol_out where kind = '05'))),
       setval('SQ_YK_YPRKMX_YPRKPC', (select ykrkpc from vol_w) + (select count(*) from vol_outmx where kind = '05')),
       setval('SQ_YK_YPMXZ0_MXZID0', (select ykmxz from vol_w) + (select count(*) from vol_reqmx)),
       setval('SQ_YF_YPMXZ0_MXZID0', (select mxz from vol_w) + (select count(*) from vol_mxz2)),
       setval('SQ_YF_DJPCMX_PCMXID', (select pcmx from vol_w) + (select count(*) from vol_mxz2)),
       setval('SQ_YF_YPPD00_YPPDPC', (select yppdpc from vol_w) + (select count(*) from vol_cnt)),
       setval('SQ_YF_YPPDMX_PDMXID', (select pdmxid from vol_w) + (select count(*) from vol_cntmx)),
       setval('SQ_YF_YPPDMX_TEMP_LSH000', (select pdlsh from vol_w) + (select count(*) from vol_cntmx)),
       setval('SEQ_BQ_YZZXMX_ZXMXID', (select zxmx from vol_w) + (select count(*) from vol_ord)),
       setval('SQ_YF_PCKCMX_KCLSH0', greatest((select last_value from SQ_YF_PCKCMX_KCLSH0),
                                              (select max(kclsh) from vol_batch402)))
\gset quiet_

commit;

reset session_replication_role;
analyze YF_YPKCXX, YF_PCKCMX, ZY_BRXXB0, BQ_YPYZ00, BQ_YPYZMX, BQ_YZZXMX, YF_YZYPSQ, YF_ZYFYJL, YF_YPCKD0, YF_YPCKMX,
        YK_YPQLD0, YK_YPQLMX, YK_YPMXZ0, YF_YPRKD0, YF_YPRKMX, YK_YPRKD0, YK_YPRKMX, YF_YPPD00, YF_YPPDMX,
        YF_YPPDMX_TEMP, YF_YPMXZ0, YF_DJPCMX;

select format('wards and store filled in %s s',
              round(extract(epoch from clock_timestamp() - :'vol_t1'::timestamptz)::numeric, 1)) "fill" \gset
\echo :fill
