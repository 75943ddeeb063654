-- Inpatient prescription dispensing: the account as its windows show it (the account itself, ZY_BRZHXX,
-- is made with the ward's patient panel), the ward's trial extraction of one stay's orders and what the
-- pending-charge panel sums (orders' fee items, unexecuted executions, running bed items, technical orders
-- and business).

-- The account as the dispensing windows show it; YKZYE0 is what is left of the prepaid money.
create view VW_YF_ZYBRZH as
  select z.ZYID00, z.BRID00, z.ZYH000, coalesce(z.XM0000, z.BRXM00) XM0000, z.XB0000, z.CSRQ00,
         f.MC0000 FBMC00, coalesce(a.ZFY000, 0) ZYE000,
         coalesce(a.YJJE00, 0) - coalesce(a.ZFY000, 0) YKZYE0, coalesce(a.YXQFJE, 0) YXQFJE,
         z.RYCWH0 CH0000
    from ZY_BRXXB0 z
    left join ZY_BRZHXX a on a.ZYID00 = z.ZYID00
    left join BM_TYZD00 f on f.ZDMC00 = '费别' and f.BH0000 = z.FBBH00;

-- The ward's trial extraction: the orders taken (SJBZ00 '1' taken in this trial) and their drug requests.
create sequence SQ_BQ_ZBTQYZ_ID0000 start with 1000;
create table BQ_ZBTQYZ (
  ID0000 numeric not null,
  YZID00 numeric not null,
  ZYID00 numeric,
  SJBZ00 varchar2(1) default '1'
);
create index BQ_ZBTQYZ_ID0000 on BQ_ZBTQYZ (ID0000);
create table BQ_YZYPSQ (like YF_YZYPSQ including defaults);
alter table BQ_YZYPSQ add column ID0000 numeric not null;
create index BQ_YZYPSQ_ID0000 on BQ_YZYPSQ (ID0000);

-- Fee items attached to ward orders (per extraction CS0000 times SFJE00).
create table BQ_YZFJXM (
  YZID00 numeric not null,
  ZYID00 numeric not null,
  SFJE00 numeric,
  CS0000 numeric
);
create view VW_BQ_YXFJXM as select YZID00, ZYID00, SFJE00, CS0000 from BQ_YZFJXM;

-- Order executions; ZXBZ00 '0' not carried out yet.
create table BQ_YZZXJL (
  YZID00 numeric not null,
  ZYID00 numeric not null,
  ZXBZ00 varchar2(1) default '0'
);
create view VW_BQ_YZZXJL_WZX as select distinct YZID00, ZYID00 from BQ_YZZXJL where ZXBZ00 = '0';

-- Running items of a stay (bed, care), charged daily from QSRQ00; GZRQ00 the last day charged.
create table BQ_BRJZXM (
  ZYID00 numeric not null,
  XMLB00 varchar2(1),
  QSRQ00 varchar2(8),
  GZRQ00 varchar2(8),
  TZRQ00 varchar2(8),
  CS0000 numeric,
  SFJE00 numeric
);
create view VW_BQ_BRJZXM as select ZYID00, XMLB00, QSRQ00, GZRQ00, TZRQ00, CS0000, SFJE00 from BQ_BRJZXM;

-- Technical orders of a stay: YZZT00 '1' open, TQRQ00 set once extracted; CLBZ00 '0' long-term (charged each
-- day since QYRQ00).
create table BQ_YJYZ00 (
  YZID00 numeric not null primary key,
  ZYID00 numeric not null,
  ZLXMID numeric,
  YZZT00 varchar2(1),
  TQRQ00 varchar2(8),
  CLBZ00 varchar2(1),
  MCSL00 numeric,
  QYRQ00 varchar2(8)
);
-- Fees of treatment items, first row (XH0000) first.
create table ZS_ZLXMSF (
  ZLXMID numeric not null,
  XH0000 numeric default 1,
  SFJE00 numeric
);
create view VW_ZS_ZLXMSF as select ZLXMID, XH0000, SFJE00 from ZS_ZLXMSF;

-- Technical business of a stay not yet charged (SFDJH0 0) nor reversed (CXDJH0 empty).
create table ZY_YJYW00 (
  YWID00 numeric not null primary key,
  ZYID00 numeric not null,
  ZJE000 numeric,
  SFDJH0 numeric default 0,
  CXDJH0 varchar2(20)
);
create view VW_ZY_YJYW00 as select YWID00, ZYID00, ZJE000, SFDJH0, CXDJH0 from ZY_YJYW00;
