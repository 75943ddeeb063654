-- Requisition templates kept by the template dialog, and what the stock alarm reads.

-- A template number is a number, unique over every kind (a new one is the largest + 1, drawn under a lock
-- of the table).
alter table YF_QLDMB0 alter column MBBH00 type numeric using MBBH00::numeric;
alter table YF_QLDMB0 add constraint YF_QLDMB0_MBBH00_UNIQUE unique (MBBH00);
alter table YF_QLDMB0
  add column CJR000 numeric,
  add column CJRQSJ varchar2(20) default to_char(sysdate(), 'YYYYMMDDHH24:MI:SS'),
  add column XGR000 numeric,
  add column XGRQSJ varchar2(16),
  add column SFYX00 varchar2(1) default 'Y';

-- A template holds a drug once; lines keep their name and unit as chosen. XH0000 keeps the order lines
-- were added in.
create sequence SQ_YF_QLDMBM_XH0000 start with 100000;
alter table YF_QLDMBM alter column MBBH00 type numeric using MBBH00::numeric;
alter table YF_QLDMBM drop constraint yf_qldmbm_pkey;
alter table YF_QLDMBM alter column XH0000 drop not null;
alter table YF_QLDMBM alter column XH0000 set default nextval('SQ_YF_QLDMBM_XH0000');
alter table YF_QLDMBM add primary key (MBLB00, MBBH00, YPNM00);
alter table YF_QLDMBM
  add column YPMC00 varchar2(160),
  add column YPDW00 varchar2(12),
  add column CJR000 numeric,
  add column XGR000 numeric,
  add column XGRQSJ varchar2(16),
  add constraint YF_QLDMBM_QLSL00_NOT_NEGATIVE check (QLSL00 >= 0);

-- In-house preparation ('1') and decoction handling ('0' either way, '1' decocted here, '2' by the patient).
alter table BM_YD0000
  add column if not exists ZJBZ00 varchar2(1) default '0',
  add column if not exists BZCZ00 varchar2(1) default '0';

-- The stock alarm's rows: a pharmacy's stock, its limits and the store's stock, all in the stock unit
-- (KCDW00); TZRQ00 the day the drug stops being used ('YYYYMMDD').
create view VW_YF_YPKCYJ as
  select k.YFBMBH, k.YPNM00, d.YKBMBH, k.PDXH00, d.YPMC00, d.YPGG00, d.YPBM00, d.YPSPM0, l.LBMC00 CZFLMC,
         d.K2J000, round(k.YKKCSL / nullif(d.K2J000, 0), 3) SJKCSL, k.KCXX00, k.KCSX00, k.BZKCSL,
         round(coalesce((select sum(s.KCSL00) from YK_YPKCXX s where s.YPNM00 = k.YPNM00), 0)
               / nullif(d.K2J000, 0), 3) KCSLYK,
         d.PFJ000, d.GJJ000, d.LSJ000, k.ZTBZ00,
         cast(case when k.ZTBZ00 = '0' then '正常' else '暂停' end as varchar2(10)) ZTBZMC,
         d.TZRQ00, d.LBBH00, d.ZJBZ00, d.YPCZFL, d.BZCZ00, d.BYFL00
  from YF_YPKCXX k
  join BM_YD0000 d on d.YPNM00 = k.YPNM00
  left join BM_YPLB00 l on l.LBBH00 = d.LBBH00;

-- The row layout of the alarm's two lists (never holds rows).
create table YF_YJLSB0 (
  YPNM00 numeric,
  YKBMBH numeric,
  PDXH00 numeric,
  PFJ000 numeric,
  LSJ000 numeric,
  GJJ000 numeric,
  KCSX00 numeric,
  KCXX00 numeric,
  SJKCSL numeric,
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  K2J000 numeric,
  SYHL00 numeric,
  SYHLJL numeric,
  BZKCSL numeric,
  YPFLMC varchar2(50),
  YPBM00 varchar2(20),
  KCSLYK numeric,
  ZTBZMC varchar2(10),
  BZ0000 varchar2(100)
);
