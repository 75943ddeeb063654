-- Diagnosis dictionaries of the outpatient pricing window and the TCM syndrome-differentiation fee items.

-- Western diagnoses by ICD code; SFCRB0 '1' an infectious disease that needs a report card.
create table if not exists XT_ICD900 (
  ICD900 varchar2(40)  not null primary key,
  JBMC00 varchar2(200) not null,
  PYSM00 varchar2(50),
  WBSM00 varchar2(50),
  SFCRB0 varchar2(1) default '0',
  BZ0000 numeric,                      -- order in the lookup
  YXBZ00 varchar2(1) default '1'       -- '1' in use
);

-- TCM diseases and TCM syndromes.
create table if not exists BM_ZYJBZD (
  JBBH00 varchar2(40)  not null primary key,
  JBMC00 varchar2(200) not null,
  PYSM00 varchar2(50),
  WBSM00 varchar2(50),
  YXBZ00 varchar2(1) default '1'
);
create table if not exists BM_ZYZHZD (
  ZHBH00 varchar2(40)  not null primary key,
  ZHMC00 varchar2(200) not null,
  PYSM00 varchar2(50),
  WBSM00 varchar2(50),
  YXBZ00 varchar2(1) default '1'
);

-- Service items that are a TCM syndrome-differentiation fee, with their price per time.
create table if not exists YS_ZYBZLZ (
  ZLXMID numeric       not null primary key,
  ZLXMJC varchar2(100) not null,       -- short name shown in the fee combo
  ZLXMMC varchar2(200),
  DJ0000 numeric       not null default 0,
  XSXH00 numeric,                      -- order in the combo
  YXBZ00 varchar2(1) default '1'
);

-- Kind of a registration; -99999 marks one that is no visit (never priced, never copied from).
alter table SF_BRXXB0 add column if not exists GHLB00 numeric default 0;

create sequence if not exists SQ_YJ_YW0000_YJDJH0 start with 1000;

-- The western diagnosis lookup: infectious diseases drawn in red (colour $00BBGGRR).
create or replace view vw_ys_jbzdzd as
  select JBMC00, ICD900, PYSM00, WBSM00, coalesce(SFCRB0, '0') SFCRB0, BZ0000,
         cast(case when SFCRB0 = '1' then 255 else 0 end as numeric) colour
  from XT_ICD900
  where coalesce(YXBZ00, '1') = '1';

create or replace view vw_bm_zyzhzd as
  select ZHMC00, ZHBH00, PYSM00, WBSM00 from BM_ZYZHZD where coalesce(YXBZ00, '1') = '1';

create or replace view vw_bm_zyjbzd as
  select JBMC00, JBBH00, PYSM00, WBSM00 from BM_ZYJBZD where coalesce(YXBZ00, '1') = '1';

create or replace view VW_YS_ZYBZLZ as
  select ZLXMID, ZLXMJC, ZLXMMC, DJ0000, XSXH00 from YS_ZYBZLZ where coalesce(YXBZ00, '1') = '1';
