-- Ward returns: the lines a ward may still return, the return order of one workstation, the return lines
-- waiting for execution, and the IV-admixture lines and labels the admixture returns read.

insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('ZYTY', '住院退药') on conflict (BDLXBH) do nothing;

-- Return lines of YF_YZYPSQ are numbered from here, far above the numbers the wards' requests use.
create sequence SQ_YF_YZYPSQ_CXQLPC start with 5000000;
create index YF_YZYPSQ_CXPCID on YF_YZYPSQ (CXPCID);
create index YF_YZYPSQ_RETURNS on YF_YZYPSQ (YFBMBH, CXBZ00, QLZT00);

-- The usage class of a drug's usual usage (BM_YD0000.YFID00), shown after its drug class in the admixture
-- lines.
create table BQ_YFLB00 (
  YFLBID numeric      not null primary key,
  YFLBMC varchar2(30)
);

-- Labels of admixture bags: TXM000 the printed barcode, CZLX00 the bag's progress ('2' and later: made up).
create table YF_JPMXBQ (
  MXBQID numeric      not null primary key,
  TXM000 varchar2(50) not null,
  CZLX00 varchar2(2)  default '0',
  ZYID00 numeric,
  YZID00 numeric,
  YYRQ00 varchar2(8)
);
create unique index YF_JPMXBQ_TXM000 on YF_JPMXBQ (TXM000);

-- Admixture lines: one request line's share in one bag. SYZSL0 is what is left in ZHL000 units;
-- TYBZ00 '1' once the line was returned.
create table YF_JPMXYZ (
  LSH000 numeric      not null primary key,
  YPQLPC numeric      not null,
  MXBQID numeric,
  PSPC00 varchar2(30),
  YPNM00 numeric,
  SYZSL0 numeric      default 0 not null,
  ZHL000 numeric      default 1 not null,
  TYBZ00 varchar2(1)  default '0' not null
);
create index YF_JPMXYZ_YPQLPC on YF_JPMXYZ (YPQLPC);
create index YF_JPMXYZ_MXBQID on YF_JPMXYZ (MXBQID);

-- The order of one database session: each session sees and deletes only its own rows (stamped with its
-- backend's pid and start, db/schema/629_work_rows.sql), its uncommitted ones included, so "delete from
-- YF_BQTYKD_TEMP" never touches another workstation's order.
create table YF_BQTYKD_TEMP_RUN (
  SESSPID numeric,
  SESSSTART numeric,                           -- the backend's start, seconds since 1970
  YPQLPC numeric not null
);
create index YF_BQTYKD_TEMP_RUN_SESSION on YF_BQTYKD_TEMP_RUN (SESSPID, SESSSTART);
create view YF_BQTYKD_TEMP with (security_invoker = true) as
  select YPQLPC from YF_BQTYKD_TEMP_RUN
   where (SESSPID, SESSSTART) = (select s.pid, extract(epoch from s.started) from yf_this_session() s);

-- What is still open of a line: ZCXSL0 counts what was returned and what waits on a return line, so the
-- order's checks and the candidates never offer a quantity twice.
create view VW_YF_BQTYKD as
  select a.YPQLPC, a.CKDH00, a.TQDJH0, a.YFBMBH, a.BQBMBH, a.DQKS00, a.ZYID00, a.ZYH000, a.BRXM00, a.CH0000,
         a.YZID00, a.YZMXID, a.FYRQ00, a.FYSJ00, cast(a.FYRQ00 || ' ' || a.FYSJ00 as varchar2(17)) FYRQSJ,
         a.LYRQ00, a.LYSJ00, a.DJH000,
         (select BMMC00 from BM_BMBM00 where BMBH00 = a.DQKS00) KSMC00,
         (select BMMC00 from BM_BMBM00 where BMBH00 = a.YFBMBH) YFBMMC,
         (select BMMC00 from BM_BMBM00 where BMBH00 = a.BQBMBH) BQBMMC,
         a.YPNM00, d.YPBM00, a.YPMC00, a.YPGG00, a.QLDW00, a.YPZSL0,
         nvl(a.ZCXSL0, 0) + p.PENDING ZCXSL0,
         a.YPZSL0 - nvl(a.ZCXSL0, 0) - p.PENDING BCCXSL,
         a.LSDJ00, cast(d.GJJ000 as numeric) GJDJ00, round(a.YPZSL0 * a.LSDJ00, 2) YPJE00, a.ZFJE00,
         a.PCMC00, a.CSL000, a.YPYFMC, m.YZNR01,
         cast(case a.CLBZ00 when '0' then '长嘱' when '1' then '短嘱' end as varchar2(20)) CLBZMC,
         a.BZ0000, a.YPDLBH,
         cast(case a.YPDLBH when '0' then '西药' when '1' then '成药' when '2' then '草药' else '其他' end
              as varchar2(24)) YPKM00,
         a.QLZT00, a.YYRQ00, a.CLBZ00
    from YF_YZYPSQ a
    join ZY_BRXXB0 c on c.ZYID00 = a.ZYID00
    left join BM_YD0000 d on d.YPNM00 = a.YPNM00
    left join BQ_YPYZMX m on m.YZMXID = a.YZMXID
    cross join lateral (
      select nvl(sum(-r.YPZSL0), 0) PENDING from YF_YZYPSQ r
       where r.CXPCID = a.YPQLPC and r.CXBZ00 = '-' and r.QLZT00 = '0') p
   where a.CXBZ00 in ('Z', '+') and a.QLZT00 in ('2', '4') and a.PSPC00 is null
     and c.BRZT00 like '2%'
     and a.YPZSL0 > nvl(a.ZCXSL0, 0) + p.PENDING;

-- The lines of this connection's order, numbered in the order's sequence of lines.
create view VW_YF_TYKDLS as
  select cast(row_number() over (order by v.TQDJH0, v.YYRQ00, v.YZID00, v.YZMXID, v.YPQLPC) as numeric) PXXH00,
         v.*
    from VW_YF_BQTYKD v
   where v.YPQLPC in (select t.YPQLPC from YF_BQTYKD_TEMP t);

-- Return lines waiting for execution, their quantities and amounts as positive numbers. SFMJ00 'Y': a
-- narcotic drug, or a first-class psychotropic one.
create view VW_YF_BQTYZX as
  select a.YPQLPC, a.CKDH00, a.TQDJH0, a.YFBMBH,
         (select BMMC00 from BM_BMBM00 where BMBH00 = a.YFBMBH) YFBMMC,
         a.BQBMBH, (select BMMC00 from BM_BMBM00 where BMBH00 = a.BQBMBH) BQBMMC,
         a.DQKS00, (select BMMC00 from BM_BMBM00 where BMBH00 = a.DQKS00) KSMC00,
         a.ZYID00, a.ZYH000, a.BRXM00, a.CH0000, a.YZID00, a.YZMXID, a.YYRQ00, a.SRRQ00, a.SRSJ00,
         cast(a.SRRQ00 || ' ' || a.SRSJ00 as varchar2(17)) SRRQSJ,
         s.FYRQ00, s.FYSJ00, cast(s.FYRQ00 || ' ' || s.FYSJ00 as varchar2(17)) FYRQSJ,
         a.LYRQ00, a.LYSJ00, a.DJH000, a.YPNM00, d.YPBM00, a.YPMC00, a.YPGG00, a.QLDW00,
         -a.YPZSL0 YPZSL0, a.BCCXSL, s.ZCXSL0, a.LSDJ00, cast(d.GJJ000 as numeric) GJDJ00,
         -a.HJJE00 YPJE00, -a.ZFJE00 ZFJE00, a.PCMC00, a.CSL000, a.YPYFMC, a.BZ0000, a.TYYY00,
         a.YPDLBH,
         cast(case a.YPDLBH when '0' then '西药' when '1' then '成药' when '2' then '草药' else '其他' end
              as varchar2(24)) YPKM00,
         a.QLZT00, nvl(a.CXJPID, 0) CXJPID, a.CXPCID,
         j.PSPC00, b.TXM000,
         cast(case when nvl(d.MZDJ00, '0') <> '0' then 'Y' else 'N' end as varchar2(1)) SFDM00,
         d.LBBH00, a.YZXZ00,
         cast(case when a.YZXZ00 = '3' then '是' else '否' end as varchar2(4)) SFCYDY,
         cast(case a.CLBZ00 when '0' then '长嘱' when '1' then '短嘱' end as varchar2(16)) CLBZMC,
         cast(case when nvl(d.MZDJ00, '0') <> '0' or to_char(nvl(d.SJDJ00, 0)) = '1' then 'Y' else 'N' end
              as varchar2(1)) SFMJ00,
         a.BYTJ00 BYFL00,
         (select ZWXM00 from BM_YGBM00 where YGBH00 = a.CZY000) CZYXM0,
         a.ZHL000, a.JCZSL0
    from YF_YZYPSQ a
    left join YF_YZYPSQ s on s.YPQLPC = a.CXPCID
    left join BM_YD0000 d on d.YPNM00 = a.YPNM00
    left join YF_JPMXYZ j on j.LSH000 = a.CXJPID
    left join YF_JPMXBQ b on b.MXBQID = j.MXBQID
   where a.CXBZ00 = '-' and a.QLZT00 = '0';

-- Dispensed admixture bags of a ward: one row per order and medication date with a line still returnable.
create view VW_JP_DPTYKD as
  select q.YFBMBH, q.BQBMBH, (select BMMC00 from BM_BMBM00 where BMBH00 = q.BQBMBH) BQBMMC,
         q.ZYID00, q.ZYH000, q.BRXM00, q.CH0000, q.YZID00, min(q.YZMXID) YZMXID, q.YYRQ00,
         cast(min(q.FYRQ00) as varchar2(8)) FYRQ00, cast(min(q.FYRQ00 || ' ' || q.FYSJ00) as varchar2(17)) FYRQSJ,
         cast(min(j.PSPC00) as varchar2(30)) PSPC00, cast(string_agg(distinct q.YPMC00, ',') as varchar2(400)) YPMC00,
         cast(count(*) as numeric) LINES0
    from YF_YZYPSQ q
    join YF_JPMXYZ j on j.YPQLPC = q.YPQLPC
    join ZY_BRXXB0 c on c.ZYID00 = q.ZYID00
   where q.QLZT00 in ('2', '4') and q.CXBZ00 in ('Z', '+') and q.YPZSL0 > nvl(q.ZCXSL0, 0)
     and c.BRZT00 like '2%' and j.TYBZ00 = '0'
   group by q.YFBMBH, q.BQBMBH, q.ZYID00, q.ZYH000, q.BRXM00, q.CH0000, q.YZID00, q.YYRQ00;

-- The patient panel of the admixture windows: the ward's panel.
create view VW_JP_ZYBRXX as
  select * from VW_YF_ZYBRXX;
