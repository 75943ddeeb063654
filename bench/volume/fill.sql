-- A year of outpatient work added to a copy of the demo database, with generate_series: patients, their
-- registrations and diagnoses, prescriptions in every state with their lines, the returns of some, the
-- dispensing queue, the charge documents, examination orders, and the drugs with their stock by batch.
-- At scale 1: 2,000 drugs, 20,000 batches, 100,000 patients, 150,000 registrations, 200,000 prescriptions
-- (and about 3,000 returns) with about 1,000,000 lines. Run by bench/volume/fill with -v scale=S.
--
-- New rows take numbers above what the demo (and the sequence of the number) already holds; the sequences
-- are moved past them at the end, so the module draws no number twice. Dates lie in the year up to today
-- of the database clock. Stock is left as it stands after the year: the batches of a drug add up to its
-- stock row, and no stock move or ledger row is written for what was dispensed.

\set ON_ERROR_STOP on
set client_min_messages = warning;
-- Compiling the plans of these one-off statements costs more than it saves (the check's many rules took
-- three times as long with it).
set jit = off;
-- No text written here is empty, so the per-row trigger that turns empty texts into NULL is skipped.
set session_replication_role = replica;
set work_mem = '256MB';
set maintenance_work_mem = '512MB';
set temp_buffers = '512MB';
select setseed(0.2024) \gset quiet_
select clock_timestamp() vol_t0 \gset

begin;

create temp table vol_p as
select s.scale,
       greatest(100, round(2000 * s.scale))::int     n_drug,
       greatest(200, round(100000 * s.scale))::int   n_pat,
       greatest(150, round(150000 * s.scale))::int   n_reg,
       greatest(200, round(200000 * s.scale))::int   n_rx,
       (sysdate())::timestamp::date                  today
from (select (:'scale')::numeric scale) s;

-- The last number of a sequence already handed out.
create function pg_temp.seq_used(seq regclass) returns bigint language plpgsql as $$
declare v bigint; c boolean;
begin
  execute format('select last_value, is_called from %s', seq) into v, c;
  return case when c then v else v - 1 end;
end $$;

create function pg_temp.hms(secs int) returns text language sql immutable as $$
  select lpad((secs / 3600)::text, 2, '0') || ':' || lpad((secs / 60 % 60)::text, 2, '0') || ':'
      || lpad((secs % 60)::text, 2, '0')
$$;

create function pg_temp.ymd(d date) returns text language sql immutable as $$ select to_char(d, 'YYYYMMDD') $$;

-- The secondary indexes of a table taken off while its year is written and built again at once after:
-- a sorted build costs a fraction of keeping eight indexes row by row. Keys and unique indexes stay.
create temp table vol_idx (def text not null);
create function pg_temp.drop_indexes(t regclass) returns void language plpgsql as $$
declare r record;
begin
  for r in select i.indexrelid::regclass ix, pg_get_indexdef(i.indexrelid) def from pg_index i
            where i.indrelid = t and not i.indisunique loop
    insert into vol_idx values (r.def);
    execute format('drop index %s', r.ix);
  end loop;
end $$;
create function pg_temp.restore_indexes() returns void language plpgsql as $$
declare r record;
begin
  for r in delete from vol_idx returning def loop
    execute r.def;
  end loop;
end $$;

-- Bases: the new numbers are base + 1, base + 2, ...
create temp table vol_b as
select greatest(10000, (select max(YPNM00) from BM_YD0000))::bigint  ypnm,
       greatest(100000, (select max(BRID00) from BM_BRXXB0))::bigint brid,
       greatest(100000, (select max(GHID00) from SF_BRXXB0))::bigint ghid,
       greatest(pg_temp.seq_used('SQ_YS_BRZDXX_ZDXXID'), (select max(ZDXXID) from YS_BRZDXX))::bigint zdxx,
       greatest(pg_temp.seq_used('SQ_YF_MZCF00_CFLSH0'),
                (select max(CFLSH0::text::bigint) from YF_MZCF00 where CFLSH0::text ~ '^[0-9]+$'))::bigint cflsh,
       greatest(pg_temp.seq_used('SQ_YS_CFMX00_CFID00'), (select max(CFID00) from YF_MZCFMX))::bigint cfid,
       pg_temp.seq_used('SQ_YF_MZCF00_KFPC00')::bigint kfpc,
       greatest(pg_temp.seq_used('SQ_SF_DJH000'),
                (select max(substr(DJH000::text, 3)::bigint) from SF_BRFY00 where DJH000::text ~ '^SF[0-9]+$'),
                (select max(JZID00) from SF_JZB000))::bigint djh,
       greatest(pg_temp.seq_used('SQ_YF_PCKCMX_KCLSH0'), (select max(KCLSH0) from YF_PCKCMX))::bigint kclsh,
       greatest(pg_temp.seq_used('SQ_YJ_YW0000_YJDJH0'), (select max(YJDJH0) from YJ_YW0000))::bigint yjdjh,
       greatest(pg_temp.seq_used('SQ_YJ_YW0000_SFDJH0'), (select max(SFDJH0) from YJ_YW0000))::bigint yjsf;

-- ---------------------------------------------------------------- drugs
-- Kind '0' western (60%, pharmacy 401), '1' patent (25%, 401), '2' herbal pieces (15%, herbal pharmacy 403).
-- Prices: LSDJ00 of a line is the price of one outpatient unit, LSJ000 the price of one stock unit.
create temp table vol_drug as
with d as (
  select i,
         case when i % 20 < 12 then '0' when i % 20 < 17 then '1' else '2' end kind,
         floor(random() * 1000)::int r1, floor(random() * 1000)::int r2, random() r3, random() r4
  from generate_series(1, (select n_drug from vol_p)) i
), w as (
  select d.*, row_number() over (partition by kind order by i)::int - 1 kidx,
         -- western, patent: name stem and its initials
         (array['阿莫西林','头孢克肟','头孢呋辛','阿奇霉素','左氧氟沙星','布洛芬','对乙酰氨基酚','二甲双胍',
                '格列美脲','硝苯地平','氨氯地平','缬沙坦','厄贝沙坦','美托洛尔','阿托伐他汀','瑞舒伐他汀',
                '奥美拉唑','泮托拉唑','雷贝拉唑','多潘立酮','氯雷他定','西替利嗪','氨溴索','右美沙芬',
                '甲硝唑','克拉霉素','阿司匹林','氯吡格雷','呋塞米','螺内酯','甲钴胺','维生素B6',
                '叶酸','碳酸钙','塞来昔布','双氯芬酸','头孢拉定','罗红霉素','替米沙坦','格列齐特'])[1 + r1 % 40] w_name,
         (array['AMXL','TBKW','TBFX','AQMS','ZYFSX','BLF','DYXAJF','EJSG',
                'GLMN','XBDP','ALDP','XST','EBST','MTLE','ATFTT','RSFTT',
                'AMLZ','PTLZ','LBLZ','DPLT','LLTD','XTLQ','AXS','YMSF',
                'JXZ','KLMS','ASPL','LBGL','FSM','LNZ','JGA','WSSB',
                'YS','TSG','SLXB','SLFS','TBLD','LHMS','TMST','GLQT'])[1 + r1 % 40] w_py,
         (array['板蓝根','连花清瘟','复方丹参','藿香正气','六味地黄','逍遥','银翘解毒','小柴胡',
                '感冒清热','牛黄解毒','银黄','双黄连','蒲地蓝消炎','三九胃泰','脑心通','血塞通',
                '香砂养胃','桂枝茯苓','补中益气','归脾'])[1 + r1 % 20] p_name,
         (array['BLG','LHQW','FFDS','HXZQ','LWDH','XY','YQJD','XCH',
                'GMQR','NHJD','YH','SHL','PDLXY','SJWT','NXT','XST',
                'XSYW','GZFL','BZYQ','GP'])[1 + r1 % 20] p_py,
         (array['黄芪','当归','党参','白术','茯苓','甘草','川芎','白芍','熟地黄','陈皮',
                '半夏','柴胡','黄芩','金银花','连翘','枸杞子','山药','丹参','红花','桃仁',
                '麦冬','五味子','酸枣仁','薏苡仁','葛根','防风','桂枝','大枣','杏仁','知母'])[1 + r1 % 30] h_name,
         (array['HQ','DG','DS','BZ','FL','GC','CX','BS','SDH','CP',
                'BX','CH','HQ','JYH','LQ','GQZ','SY','DS','HH','TR',
                'MD','WWZ','SZR','YYR','GG','FF','GZ','DZ','XR','ZM'])[1 + r1 % 30] h_py,
         r2 % 4 form
  from d
)
select i, (select ypnm from vol_b) + i ypnm, kind, kidx,
       case kind when '2' then 403 else 401 end yfbmbh,
       case kind
         when '0' then w_name || (array['片','胶囊','缓释片','注射液'])[1 + form]
         when '1' then p_name || (array['颗粒','胶囊','水丸','口服液'])[1 + form]
         else h_name || (array['','(炒)','(炙)','(醋制)'])[1 + form] end name,
       case kind
         when '0' then w_py || (array['P','JN','HSP','ZSY'])[1 + form]
         when '1' then p_py || (array['KL','JN','SW','KFY'])[1 + form]
         else h_py end py,
       case kind when '0' then w_name when '1' then p_name else h_name end generic,
       -- units: dose (factor 1), stock, outpatient
       case kind
         when '0' then (array['片','粒','片','支'])[1 + form]
         when '1' then (array['袋','粒','袋','支'])[1 + form]
         else 'g' end jldw,
       case kind when '2' then 'kg' else '盒' end kcdw,
       case kind
         when '0' then case form when 3 then 10 else (array[12, 24, 30, 48])[1 + r2 / 4 % 4] end
         when '1' then (array[6, 10, 12, 24])[1 + r2 / 4 % 4]
         else 1000 end k2j,
       case when kind = '0' and form = 3 then '支' when kind = '2' then 'g' else '盒' end mzdw,
       case kind
         when '0' then case form when 3 then 1 else (array[12, 24, 30, 48])[1 + r2 / 4 % 4] end
         when '1' then (array[6, 10, 12, 24])[1 + r2 / 4 % 4]
         else 1 end m2j,
       case kind
         when '0' then (array['5mg','10mg','25mg','50mg','0.1g','0.25g','0.5g'])[1 + r2 / 16 % 7]
                       || case form when 3 then ':2ml' else '*' || (array[12, 24, 30, 48])[1 + r2 / 4 % 4]
                                                           || (array['片','粒','片'])[1 + form] end
         when '1' then (array['10g','5g','3g','0.3g'])[1 + form] || '*' || (array[6, 10, 12, 24])[1 + r2 / 4 % 4]
                       || (array['袋','粒','袋','支'])[1 + form]
         else (array['饮片','炒制','蜜炙','醋制'])[1 + form] end gg,
       -- price of one outpatient unit
       case kind
         when '2' then round((0.02 + r3 * r3 * 0.4)::numeric, 3)
         when '0' then round(((case form when 3 then 1 else 3 end) + r3 * r3 * (case form when 3 then 40 else 80 end))::numeric, 1)
         else round((8 + r3 * 40)::numeric, 1) end unitp,
       -- usual dose, frequency (BM_PC0000: 1 qd, 2 bid, 3 tid) and route (BM_YPYF00)
       case kind when '2' then 3 * (2 + r1 % 9) else 1 + r2 % 2 end cyl,
       case kind when '2' then 2 when '0' then case form when 3 then 1 + r1 % 2 else 1 + r1 % 3 end else 3 end pcid,
       case when kind = '0' and form = 3 then 2 when kind = '2' then null else 1 end yfid,
       case when kind = '2' then '0' end ypczfl,
       case kind when '2' then 'SC003' else (array['SC001','SC002'])[1 + r1 % 2] end sccj,
       case kind when '0' then (array['01','01','01','02'])[1 + form] when '1' then '03' else '04' end jx,
       case kind when '0' then 'A01' when '1' then 'B01' else 'C0101' end yl,
       r4
from w;

alter table vol_drug add column lsj numeric, add column gjj numeric, add column pfj numeric;
update vol_drug set lsj = unitp * (k2j / m2j);   -- a stock unit holds whole outpatient units
update vol_drug set gjj = round(lsj / 1.15, 2), pfj = round(lsj / 1.07, 2);
create index on vol_drug (kind, kidx);
analyze vol_drug;

create temp table vol_kinds as select kind, count(*)::int n from vol_drug group by kind;

insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, YPTYM0, YPSPM0, PYSM00, LBBH00, YLBH00, JXBH00, YPCZFL,
                       SCCJBH, GHDWNM, YKBMBH, LSJ000, GJJ000, PFJ000,
                       JLDW00, ZYFYDW, Z2J000, KCDW00, K2J000, MZFYDW, M2J000, ZJJLDW, ZJJL2J, K2ZJJL,
                       MZDJ00, DPDJ00, FSDJ00, WZDJ00, SJDJ00, DXSYBZ, PDXH00, QYRQ00, CYL000, PCID00, YFID00)
select ypnm, 'V' || kind || lpad(i::text, 5, '0'), name, gg, generic, name, py, kind, yl, jx, ypczfl,
       sccj, 9001, 501, lsj, gjj, pfj,
       jldw, jldw, 1, kcdw, k2j, mzdw, m2j, jldw, 1, k2j,
       '0', '0', '0', '0', 0, 'N', 10000 + i, pg_temp.ymd((select today from vol_p) - 400), cyl, pcid, yfid
from vol_drug;

-- Ten batches a drug; the five oldest are used up. Quantities in dose units, prices per stock unit.
create temp table vol_batch as
select row_number() over (order by d.i, j) n, d.ypnm, d.yfbmbh, d.lsj, d.gjj, d.pfj, j,
       case when j <= 5 then 0
            else (case d.kind when '2' then 2 + floor(random() * 30) else 10 + floor(random() * 200) end) * d.k2j
       end qty,
       upper(left(d.py, 1)) || to_char((select today from vol_p) - (10 - j) * 60, 'YYMM') || lpad(j::text, 2, '0') scph,
       pg_temp.ymd((select today from vol_p) + 400 + j * 60) sxrq
from vol_drug d cross join generate_series(1, 10) j;

insert into YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL, SFYX00)
select (select kclsh from vol_b) + n, yfbmbh, ypnm, scph, sxrq, lsj, gjj, pfj, 0, qty, 'Y' from vol_batch;

insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL, ZTBZ00, GZDJ00, KCXX00, KCSX00, BZKCSL, QWM000, PDXH00, LSDJ00, ZHL000)
select d.yfbmbh, d.ypnm, s.qty, '0', '0', 20 * d.k2j, 400 * d.k2j, 200 * d.k2j,
       (array['A','B','C','D','E','F'])[1 + d.i % 6] || '-' || lpad((d.i / 6 % 99 + 1)::text, 2, '0'),
       10000 + d.i, d.lsj, d.k2j
from vol_drug d join (select ypnm, sum(qty) qty from vol_batch group by ypnm) s on s.ypnm = d.ypnm;

insert into YK_YPKCXX (YKBMBH, YPNM00, KCSL00)
select 501, ypnm, (case kind when '2' then 20 + floor(r4 * 100) else 100 + floor(r4 * 2000) end) * k2j from vol_drug;
-- One batch a drug in the store holds its whole stock (numbers from the batch sequence).
insert into YK_PCKCMX (YKBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, KCSL00)
select k.YKBMBH, k.YPNM00, upper(left(d.py, 1)) || to_char((select today from vol_p), 'YYMM') || '01',
       pg_temp.ymd((select today from vol_p) + 700), d.lsj, d.gjj, d.pfj, k.KCSL00
from YK_YPKCXX k join vol_drug d on d.ypnm = k.YPNM00;

-- ---------------------------------------------------------------- patients
create temp table vol_pat as
select i, (select brid from vol_b) + i brid,
       (array['王','李','张','刘','陈','杨','黄','赵','吴','周','徐','孙','马','朱','胡','郭','何','高','林','罗',
              '郑','梁','谢','宋','唐','许','韩','冯','邓','曹'])[1 + floor(random() * 30)::int]
       || (array['伟','芳','娜','敏','静','丽','强','磊','军','洋','勇','艳','杰','娟','涛','明','超','秀','霞','平',
                 '刚','桂','英','华','建','国','文','玉','兰','红','海','燕','辉','鹏','林','晨','雪','宇','浩','欣'])[1 + floor(random() * 40)::int]
       || case when random() < 0.7 then
            (array['伟','芳','娜','敏','静','丽','强','磊','军','洋','勇','艳','杰','娟','涛','明','超','秀','霞','平',
                   '刚','桂','英','华','建','国','文','玉','兰','红'])[1 + floor(random() * 30)::int] else '' end xm,
       (1 + floor(random() * 2))::int::text xb,
       pg_temp.ymd((select today from vol_p) - (365 * 1 + floor(random() * 365 * 88))::int) csrq,
       random() < 0.35 insured,
       random() r
from generate_series(1, (select n_pat from vol_p)) i;

insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00, BRZJLX, BRZJBH, YBID00, FBBH00, YBLB00, YBBRLB, BRJTDZ)
select brid, 'BL' || brid, xm, xb, csrq, '身份证', '110101' || csrq || lpad((brid % 1000)::text, 3, '0') || (brid % 10),
       case when insured then '110101' || csrq || lpad((brid % 1000)::text, 3, '0') || (brid % 10) end,
       case when insured then '2' else '1' end, case when insured then '1' else '0' end,
       case when insured then '1' else '0' end,
       '北京市' || (array['东城区','西城区','朝阳区','海淀区','丰台区','石景山区'])[1 + i % 6] || (1 + i % 300) || '号'
from vol_pat;

-- Four patients in ten keep money in their account.
insert into SF_BRZHXX (BRID00, JFLBID, XJYE00)
select brid, '1', round((10 + r * 500)::numeric, 2) from vol_pat where r < 0.4;

-- ---------------------------------------------------------------- registrations and diagnoses
-- Numbers grow with time, as they do when drawn day by day.
create temp table vol_reg as
with r as (
  select 1 + floor(random() * (select n_pat from vol_p))::int pat,
         floor(random() * 365)::int d,
         (27000 + floor(random() * 34200))::int secs,          -- 07:30 to 17:00
         case when random() < 0.6 then 101 else 102 end ks
  from generate_series(1, (select n_reg from vol_p))
)
select row_number() over (order by d desc, secs)::int n, r.*, (select today from vol_p) - d as day
from r;
alter table vol_reg add column ghid bigint;
update vol_reg set ghid = (select ghid from vol_b) + n;
create index on vol_reg (n);
analyze vol_reg;

insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, LBBH00, YBZXLB, THBZ00,
                       YBGHH0, GHKS00, GHY000, GHRQ00, GHSJ00, GHYXTS, GHLB00)
select g.ghid, 'MZ' || lpad(g.ghid::text, 10, '0'), p.brid, 'BL' || p.brid, p.xm, p.xb, p.csrq,
       case when p.insured then '2' else '1' end, 0, case when p.insured then '1' else '0' end, '0',
       case when p.insured then 'YBGH' || g.ghid else '0' end, g.ks, 1001, pg_temp.ymd(g.day), pg_temp.hms(g.secs), 3, 0
from vol_reg g join vol_pat p on p.i = g.pat;

insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00, SFXYZD, SFYZ00, JZYS00, JZYSXM, JZKS00,
                       ZDRQ00, ZDSJ00)
select (select zdxx from vol_b) + g.n, g.ghid, 'MZ' || lpad(g.ghid::text, 10, '0'), '3',
       (array['J06.900','I10.x00','K29.700','E11.900'])[1 + g.n % 4],
       (array['急性上呼吸道感染','高血压','胃炎','2型糖尿病'])[1 + g.n % 4], '1', '1', 2001, '吴医生', g.ks,
       pg_temp.ymd(g.day), pg_temp.hms(g.secs + 300)
from vol_reg g;

-- ---------------------------------------------------------------- prescriptions
-- State by age: the last three days hold the open ones; older ones are mostly dispensed, some void, a
-- few never paid or never collected. 2% of the older dispensed western and patent ones came back.
create temp table vol_rx0 as
with x as (
  select 1 + floor(random() * (select n_reg from vol_p))::int reg, random() rk, random() rs, random() rr,
         (300 + floor(random() * 2100))::int sr_after, (180 + floor(random() * 1500))::int jz_after,
         (300 + floor(random() * 2100))::int fy_after, 3 + floor(random() * 5)::int doses
  from generate_series(1, (select n_rx from vol_p))
)
select x.*, g.ghid, g.pat, g.d, g.day, g.ks, g.secs + x.sr_after sr,
       case when x.rk < 0.60 then '0' when x.rk < 0.85 then '1' else '2' end kind,
       case when g.d <= 2 then
              case when x.rs < 0.05 then '4' when x.rs < 0.20 then '0' when x.rs < 0.40 then '1'
                   when x.rs < 0.95 then '2' else '3' end
            else case when x.rs < 0.93 then '2' when x.rs < 0.97 then '3' when x.rs < 0.99 then '0' else '1' end
       end state,
       row_number() over () key
from x join vol_reg g on g.n = x.reg;

-- Originals and returns in one numbering (by day and time of entry); a return is entered 0 to 2 days
-- after its source was dispensed, never after today. Charged ones and returns get a charge document and
-- a settlement, dispensed ones a dispensing run.
create temp table vol_rx as
with u as (
  select reg, rk, rs, rr, jz_after, fy_after, ghid, pat, d, day, ks, sr, kind, state, false is_return,
         null::bigint src_key, key, case when kind = '2' then doses end zyts
  from vol_rx0
  union all
  select reg, rk, rs, rr, jz_after, fy_after, ghid, pat, d - lag, (select today from vol_p) - (d - lag), ks,
         -- on the day of the dispensing after it, else during office hours
         case when lag = 0 then sr + jz_after + fy_after + 600 else 30600 + floor(rs * 28000)::int end,
         kind, '5', true, key, key + 100000000, null
  from (select s.*, least(s.d, floor(s.rr * 300)::int % 3) lag from vol_rx0 s
         where s.state = '2' and s.d >= 1 and s.kind in ('0', '1') and s.rr < 0.02) s
), n as (
  select row_number() over (order by d desc, sr, key)::int n, u.* from u
), c as (
  select n.*,
         count(*) filter (where state in ('1', '2', '5')) over (order by n) charge_m,
         count(*) filter (where state in ('1', '2', '5')) over () charge_n,
         count(*) filter (where state = '2' and not is_return) over (order by n) run_m
  from n
)
select c.*, lpad(((select cflsh from vol_b) + n)::text, 10, '0') cflsh, sr + jz_after jz, sr + jz_after + fy_after fy,
       case when state in ('1', '2', '5') then 'SF' || lpad(((select djh from vol_b) + charge_m)::text, 10, '0') end djh,
       case when state in ('1', '2', '5') then (select djh from vol_b) + charge_n + charge_m end jzid,
       case when state = '2' and not is_return then (select kfpc from vol_b) + run_m end kfpc,
       rr > 0.7 card
from c;
create index on vol_rx (key);
analyze vol_rx;

-- Lines: western and patent prescriptions 1 to 7 lines, herbal ones 7 to 15, distinct drugs each. A
-- herbal line is CSL000 grams a dose for the prescription's doses; an injection line is 2 to 6 ampoules.
create temp table vol_mx as
select q.*, round(lsdj * qty, 2) hjje,
       case when kind = '2' then zyts else greatest(1, floor(qty * m2j / (cyl * pcid))::int) end days
from (
  select r.key, r.n rxn, k, r.cflsh, d.ypnm, d.name, d.gg, d.unitp lsdj,
         round(d.gjj * d.m2j / d.k2j, 4) gjdj, round(d.pfj * d.m2j / d.k2j, 4) pfdj,
         case when d.kind = '2' then d.cyl * r.zyts
              else (1 + floor(random() * 3)::int) * case when d.mzdw = '支' then 2 else 1 end end qty,
         d.mzdw, d.m2j, d.cyl, d.jldw, d.pcid, d.yfid, d.kind, r.zyts
  from vol_rx r
  cross join lateral generate_series(1, case when r.kind = '2' then 7 + floor(r.rk * 1000)::int % 9
                                             else 1 + floor(r.rk * 1000)::int % 7 end) k
  join vol_kinds kn on kn.kind = r.kind
  join vol_drug d on d.kind = r.kind and d.kidx = (floor(r.rr * 100000)::int + k) % kn.n
  where not r.is_return
) q;

-- A return takes back one unit of its source's first line; the source line shows it returned. Rows are
-- laid in the order of their numbers, the order the lines are written in.
create temp table vol_allmx as
select u.*, (select cfid from vol_b) + row_number() over (order by rxn, k) cfid, null::bigint bccfid
from (
  select m.key, m.rxn, m.k, m.cflsh, m.ypnm, m.name, m.gg, m.lsdj, m.gjdj, m.pfdj, m.qty, m.mzdw, m.m2j, m.cyl,
         m.jldw, m.pcid, m.yfid, m.days, m.hjje, case when r.key is null then 0 else 1 end returned,
         null::bigint src_key
  from vol_mx m left join vol_rx r on r.src_key = m.key and m.k = 1
  union all
  select r.key, r.n, 1, r.cflsh, m.ypnm, m.name, m.gg, m.lsdj, m.gjdj, m.pfdj, -1, m.mzdw, m.m2j, m.cyl,
         m.jldw, m.pcid, m.yfid, m.days, -round(m.lsdj, 2), 0, r.src_key
  from vol_rx r join vol_mx m on m.key = r.src_key and m.k = 1
  where r.is_return
) u
order by rxn, k;
create index on vol_allmx (key, k);
update vol_allmx a set bccfid = o.cfid from vol_allmx o where a.src_key is not null and o.key = a.src_key and o.k = 1;

create temp table vol_tot as select key, sum(hjje) total from vol_allmx group by key;
create index on vol_tot (key);

select pg_temp.drop_indexes('YF_MZCF00'), pg_temp.drop_indexes('YF_MZCFMX') \gset quiet_

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, BCCFH0, CFZJE0, ZYTS00, ZYDJS0,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, FYSJ00, CZY000, FHR000, FYR000, PFR000, KFPC00,
                       TSYS00, THBZ00, DJH000, DYCS00, SFKSLY, TYSHR0, TYSHRQ, TYSHSJ)
select r.cflsh, case r.kind when '2' then 403 else 401 end, r.ghid, 'MZ' || lpad(r.ghid::text, 10, '0'), p.brid, p.xm,
       p.xb, p.csrq, 2001, '吴医生', r.ks, r.ks,
       r.kind, '0', case when r.is_return then '1' else '2' end, r.state,
       case when r.state = '4' then null when r.state = '3' then 'N' else 'Y' end,
       s.cflsh, t.total, coalesce(r.zyts, 1), 0,
       pg_temp.ymd(r.day), pg_temp.hms(r.sr),
       case when r.state in ('1', '2', '5') then pg_temp.ymd(r.day) end,
       case when r.state in ('1', '2', '5') then pg_temp.hms(case when r.is_return then r.sr else r.jz end) end,
       case when r.state in ('2', '5') then pg_temp.ymd(r.day) else '20991231' end,
       case when r.state = '2' then pg_temp.hms(r.fy) when r.state = '5' then pg_temp.hms(r.sr + 120) end,
       case when r.is_return then 1001 else 2001 end,
       case when r.state = '2' and r.kind <> '2' then 1003 when r.is_return then 1003 end,
       case when r.state = '2' then case r.kind when '2' then 1004 else 1002 end when r.is_return then 1001 end,
       case when r.state = '2' then case r.kind when '2' then 1004 else 1002 end end,
       r.kfpc, 0, '0', r.djh, case when r.state = '2' then 1 else 0 end, 'N',
       case when r.is_return then 1001 end,
       case when r.is_return then pg_temp.ymd(r.day) end,
       case when r.is_return then pg_temp.hms(r.sr + 60) end
from vol_rx r
join vol_reg g on g.n = r.reg
join vol_pat p on p.i = g.pat
join vol_tot t on t.key = r.key
left join vol_rx s on s.key = r.src_key
order by r.n;

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, BCCXSL, JYSL00, BCCFID)
select a.cfid, a.cflsh, a.ypnm, a.name, a.gg, a.lsdj, a.gjdj, a.pfdj, a.qty, a.mzdw, a.m2j,
       a.cyl, a.jldw, (array['qd','bid','tid'])[a.pcid], a.days,
       case a.yfid when 1 then '口服' when 2 then '静脉滴注' else '水煎服' end, a.days, '天', a.k, '7', 1, a.hjje,
       'N', case when a.src_key is null then 'Z' else '-' end, a.returned, 0, 0, a.bccfid
from vol_allmx a;

-- The doctor's record of every prescription the doctor wrote.
insert into YS_CFXXB0 (CFLSH0, GHID00, GHH000, BRID00, YSGZH0, KFRQ00, KFSJ00, THBZ00)
select r.cflsh, r.ghid, 'MZ' || lpad(r.ghid::text, 10, '0'), p.brid, 2001, pg_temp.ymd(r.day), pg_temp.hms(r.sr), '0'
from vol_rx r join vol_pat p on p.i = r.pat
where not r.is_return;

-- ---------------------------------------------------------------- dispensing queue
-- Dispensed prescriptions were queued when charged and their slip printed ('1'); of the charged ones of
-- the last three days some wait ('0') and some are prepared and wait to be called ('2').
insert into YF_CFDL00 (CFLSH0, YFBMBH, BRID00, FYDLXH, FYCKBH, PYCKBH, ZT0000, CHECK0, PHDYCS, DYRQ00, DYSJ00,
                       PYRQ00, PYSJ00, THBZ00, PDRQ00, PDSJ00)
select q.cflsh, q.yfbmbh, q.brid,
       row_number() over (partition by q.yfbmbh, q.d order by q.jz, q.cflsh),
       case when q.yfbmbh = 401 then (1 + q.n % 3)::text end, case when q.yfbmbh = 401 then (1 + q.n % 3)::text end,
       q.zt, 'N', case when q.zt = '0' then 0 else 1 end,
       case when q.zt <> '0' then pg_temp.ymd(q.day) end, case when q.zt <> '0' then pg_temp.hms(q.jz + 60) end,
       case when q.zt = '2' then pg_temp.ymd(q.day) end, case when q.zt = '2' then pg_temp.hms(q.jz + 300) end,
       '0', pg_temp.ymd(q.day), pg_temp.hms(q.jz)
from (select r.cflsh, r.n, r.d, r.day, r.jz, case r.kind when '2' then 403 else 401 end yfbmbh, p.brid,
             case when r.state = '2' then '1' when r.rs < 0.30 then '2' else '0' end zt
        from vol_rx r join vol_pat p on p.i = r.pat
       where not r.is_return and (r.state = '2' or (r.state = '1' and r.d <= 2))) q;

-- ---------------------------------------------------------------- charges
-- One fee line a drug category of the prescription (the category's fee item), the patient's charge, the
-- settlement with its receipt, and the payment: the one-card account for three in ten, else cash.
-- A return's document gives its amount back the way the source was paid.
insert into SF_FYMX00 (DJH000, DJID00, BRID00, GHID00, XMBH00, XMMC00, HJJE00, CZYXM0, BEIZHU, CXBZ00)
select r.djh, 1, p.brid, r.ghid, c.SFDM00, c.SFXMMC, t.total, '收费员', r.cflsh, 'Z'
from vol_rx r join vol_pat p on p.i = r.pat join vol_tot t on t.key = r.key join BM_YPLB00 c on c.LBBH00 = r.kind
where r.djh is not null;

insert into SF_JZB000 (JZID00, PJH000, BRID00, JZRQ00, JE0000, CZYXM0)
select r.jzid, 'PJ' || r.jzid, p.brid, pg_temp.ymd(r.day), t.total, '收费员'
from vol_rx r join vol_pat p on p.i = r.pat join vol_tot t on t.key = r.key
where r.djh is not null and not r.is_return;

insert into SF_BRFY00 (BRID00, DJH000, JZID00, JE0000)
select p.brid, r.djh, case when not r.is_return then r.jzid end, t.total
from vol_rx r join vol_pat p on p.i = r.pat join vol_tot t on t.key = r.key
where r.djh is not null;

insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0)
select r.djh, case when pay.card then '2' else '1' end, p.brid,
       case when pay.card then 'YKT' || p.brid end, t.total, case when pay.card then t.total else 0 end
from vol_rx r
join vol_pat p on p.i = r.pat
join vol_tot t on t.key = r.key
join lateral (select coalesce((select s.card from vol_rx s where s.key = r.src_key), r.card) card) pay on true
where r.djh is not null;

-- ---------------------------------------------------------------- examination orders
-- Three registrations in ten ordered one examination; those of the last three days are partly unpaid.
create temp table vol_yj as
select row_number() over (order by g.n)::int m, g.*, 1 + floor(random() * 5)::int item, random() rp
from vol_reg g where random() < 0.3;
alter table vol_yj add column paid boolean, add column sfm int;
update vol_yj set paid = not (d <= 2 and rp < 0.3);
update vol_yj y set sfm = s.k from (select m, row_number() over (order by m) k from vol_yj where paid) s where s.m = y.m;

insert into YJ_YW0000 (YJDJH0, ZLXMID, BRID00, BRXM00, XMZT00, ZYHGHH, ZYGHID, MZZYBZ, FJDJBZ, SL0000, ZXSL00,
                       ZFJE00, KDYS00, KDKSBH, YJKSBH, KDRQ00, KDSJ00, SFDJH0, LRXM00, ZLXMJC, ZXKS00, ZXRQ00, SFZT00)
select (select yjdjh from vol_b) + y.m, 100 + y.item, p.brid, p.xm, 1, 'MZ' || lpad(y.ghid::text, 10, '0'), y.ghid,
       '0', '0', 1, case when y.paid and y.d > 0 then 1 else 0 end,
       (array[20.00, 15.00, 80.00, 30.00, 120.00])[y.item], 2001, y.ks, y.ks, pg_temp.ymd(y.day), pg_temp.hms(y.secs + 600),
       case when y.paid then (select yjsf from vol_b) + y.sfm end, '吴医生',
       (array['血常规','尿常规','胸部正位片','心电图','腹部B超'])[y.item],
       case when y.paid and y.d > 0 then y.ks end, case when y.paid and y.d > 0 then pg_temp.ymd(y.day) end,
       case when y.paid then '1' else '0' end
from vol_yj y join vol_pat p on p.i = y.pat;

insert into YJ_YWJJ00 (YJDJH0, XH0000, XMBH00, XMMC00, DJ0000, SL0000, JE0000, ZFJE00)
select (select yjdjh from vol_b) + y.m, 1, 'JC' || (100 + y.item),
       (array['血常规','尿常规','胸部正位片','心电图','腹部B超'])[y.item],
       (array[20.00, 15.00, 80.00, 30.00, 120.00])[y.item], 1,
       (array[20.00, 15.00, 80.00, 30.00, 120.00])[y.item], (array[20.00, 15.00, 80.00, 30.00, 120.00])[y.item]
from vol_yj y;

select pg_temp.restore_indexes() \gset quiet_

-- ---------------------------------------------------------------- numbers drawn later start past these
select setval('SQ_YS_BRZDXX_ZDXXID', (select zdxx from vol_b) + (select count(*) from vol_reg)),
       setval('SQ_YF_MZCF00_CFLSH0', (select cflsh from vol_b) + (select count(*) from vol_rx)),
       setval('SQ_YS_CFMX00_CFID00', (select cfid from vol_b) + (select count(*) from vol_allmx)),
       setval('SQ_YF_MZCF00_KFPC00', greatest((select kfpc from vol_b), (select max(kfpc) from vol_rx))),
       setval('SQ_SF_DJH000', (select djh from vol_b) + 2 * (select count(*) from vol_rx where djh is not null)),
       setval('SQ_YF_PCKCMX_KCLSH0', (select kclsh from vol_b) + (select count(*) from vol_batch)),
       setval('SQ_YJ_YW0000_YJDJH0', (select yjdjh from vol_b) + (select count(*) from vol_yj)),
       setval('SQ_YJ_YW0000_SFDJH0', greatest(1, (select yjsf from vol_b) + (select count(*) from vol_yj where paid)))
\gset quiet_

commit;

reset session_replication_role;
analyze BM_YD0000, YF_YPKCXX, YF_PCKCMX, YK_YPKCXX, YK_PCKCMX, BM_BRXXB0, SF_BRZHXX, SF_BRXXB0, YS_BRZDXX,
        YF_MZCF00, YF_MZCFMX, YS_CFXXB0, YF_CFDL00, SF_FYMX00, SF_JZB000, SF_BRFY00, SF_DJZFFS, YJ_YW0000, YJ_YWJJ00;

select format('filled at scale %s in %s s', (select scale from vol_p),
              round(extract(epoch from clock_timestamp() - :'vol_t0'::timestamptz)::numeric, 1)) "fill" \gset
\echo :fill
