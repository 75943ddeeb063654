-- Inpatient returns and the patients' narcotic and special-drug cards.

-- A return line names the source line it gives back, so that its completion raises exactly that line's
-- returned quantity and puts the stock back into the batches that line took.
alter table YF_ZYCFMX add column if not exists BCCFID numeric;
insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('ZYTY', '住院退药') on conflict (BDLXBH) do nothing;

-- The pending return of a prescription is looked for on every list of returnable prescriptions.
create index if not exists YF_ZYCF00_BCCFH0 on YF_ZYCF00 (BCCFH0);
create index if not exists YF_ZYCF00_ZYH000 on YF_ZYCF00 (ZYH000);

-- '1' a special drug: offered on special-drug cards when it carries no controlled grade.
alter table BM_YD0000 add column if not exists SFTDYP varchar2(1) default '0';

create sequence SQ_YF_BRYPGL_BRYPID start with 1000;
create sequence SQ_YF_BRTDYP_TDYPID start with 1000;

-- A patient's card for narcotic or special drugs, kept by a pharmacy. Dates 'YYYYMMDD', times and
-- date-times 'HH24:MI:SS' and 'YYYYMMDDHH24:MI:SS' from the database clock; persons are staff numbers.
create table YF_BRYPGL (
  BRYPID numeric      not null primary key,
  KFBMBH numeric      not null,                -- the pharmacy that keeps the card
  BRID00 numeric,
  ZYID00 numeric,                              -- an inpatient's stay, empty otherwise
  MZZYBZ varchar2(1),                          -- '1' an inpatient's card
  BRXM00 varchar2(50),
  BRXB00 varchar2(10),
  BRCSRQ varchar2(20),
  BRBLH0 varchar2(30),
  BRSFZH varchar2(40),
  KPBZ00 varchar2(1),                          -- '0' no narcotic card, '1' narcotic card, '2' special drugs
  MZKH00 varchar2(40),                         -- narcotic card number
  KPZT00 varchar2(1)  default '0' not null,    -- '0' applied, '1' approved, '2' cancelled
  SQKSBH numeric,
  SQYSBH numeric,
  KSRQ00 varchar2(8),
  JSRQ00 varchar2(8),
  ZDICD0 varchar2(40),
  ZDMC00 varchar2(200),
  ZMR000 varchar2(50),
  ZMDW00 varchar2(100),
  DBRXM0 varchar2(50),
  DBRSFZ varchar2(40),
  -- Entered when the row is inserted, by the database's clock (the insert does not give them).
  BKRQ00 varchar2(8)  default to_char(sysdate(), 'YYYYMMDD'),
  BKSJ00 varchar2(8)  default to_char(sysdate(), 'HH24:MI:SS'),
  BKYGBH numeric,
  SHYGBH numeric,
  SHRQ00 varchar2(8),
  SHSJ00 varchar2(8),
  ZJSP00 numeric,                              -- injections approved by
  ZJSPSJ varchar2(20),
  TSSP00 numeric,                              -- days approved by
  TSSPSJ varchar2(20),
  XGR000 numeric,
  XGRQSJ varchar2(20)
);
create index YF_BRYPGL_KFBMBH on YF_BRYPGL (KFBMBH, BKRQ00);
create index YF_BRYPGL_BRID00 on YF_BRYPGL (BRID00);
create index YF_BRYPGL_MZKH00 on YF_BRYPGL (MZKH00);

-- The drugs or drug categories a card allows, with their limits. A card's lines go with it.
create table YF_BRTDYP (
  TDYPID numeric      not null primary key,
  BRYPID numeric      not null references YF_BRYPGL (BRYPID) on delete cascade,
  YPLB00 varchar2(1),                          -- '0' a named drug, '2' injections, '3' tablets, '4' sustained release
  YPNM00 numeric,                              -- the drug, or -2, -3, -4 for a category
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  MAXJL0 numeric,
  MAXPC0 numeric,                              -- BM_PC0000.PCID00
  MAXZL0 numeric,
  MAXTS0 numeric,
  DW0000 varchar2(20),
  ZHL000 numeric,
  SPH000 varchar2(100),
  ZHZXRQ varchar2(8),
  ZJSPBZ varchar2(1)
);
create index YF_BRTDYP_BRYPID on YF_BRTDYP (BRYPID);

-- A patient as the card window shows him: name, sex, age, birth date, fee class and identity document.
create view VW_BM_BRXXB0 as
  select b.BRID00, b.XM0000 BRXM00,
         cast(case b.XB0000 when '1' then '男' when '2' then '女' else b.XB0000 end as varchar2(4)) BRXB00,
         cast(case when b.CSRQ00 ~ '^[0-9]{8}$'
                   then date_part('year', age(cast(sysdate() as date), to_date(b.CSRQ00, 'YYYYMMDD')::date))::int::varchar2
                        || '岁' end as varchar2(20)) BRNL00,
         b.CSRQ00 BRCSRQ, f.MC0000 FBXX00, b.BRZJLX, b.BRZJBH, b.BRBLH0
    from BM_BRXXB0 b
    left join BM_TYZD00 f on f.ZDMC00 = '费别' and f.BH0000 = b.FBBH00;

-- The pharmacy drug look-up, with the grades and the special-drug mark the card lines choose by.
create or replace view VW_YF_YPSRTS_ALL as
  select d.YPMC00, d.YPGG00, d.GJBZBM, d.GJBZMC, d.YPBM00, d.PYSM00, d.WBSM00, d.YPNM00, d.KCDW00, d.K2J000,
         d.LSJ000, d.GJJ000, d.PFJ000, d.MZFYDW, d.M2J000, d.ZYFYDW, d.Z2J000, d.YKBMBH, d.LBBH00,
         round(k.YKKCSL / nullif(d.K2J000, 0), 3) YKKC00, k.YKKCSL SJKCSL, nvl(d.YPSPM0, d.YPMC00) SPM000,
         k.ZTBZ00, k.YFBMBH,
         coalesce(d.MZDJ00, '0') MZDJ00, coalesce(d.DPDJ00, '0') DPDJ00,
         cast(to_char(coalesce(d.SJDJ00, 0)) as varchar2(10)) SJDJ00, coalesce(d.SFTDYP, '0') SFTDYP
  from YF_YPKCXX k
  join BM_YD0000 d on d.YPNM00 = k.YPNM00;
