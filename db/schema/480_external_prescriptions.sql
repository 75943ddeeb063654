-- External prescriptions: prescriptions of other hospitals sent to the pharmacy by another system, their
-- lines, the decoction plans and the rows the decoction service is sent from.

create table YF_WBCFB0 (
  LSH000 numeric       not null primary key,
  WBYYID varchar2(20),                 -- sending hospital
  WBYYMC varchar2(100),
  CFLSH0 varchar2(30),                 -- the sending hospital's prescription number
  BRXM00 varchar2(50),
  BRCSRQ varchar2(8),
  BRNL00 varchar2(20),
  BRXB00 varchar2(4),
  BRDH00 varchar2(30),
  BRSFZH varchar2(20),
  YBKH00 varchar2(30),
  KDKSMC varchar2(50),
  KDYSXM varchar2(50),
  ZDMC00 varchar2(200),
  CZYXKH varchar2(30),
  PSDZ00 varchar2(200),                -- delivery address
  PSYB00 varchar2(10),
  YFBMBH numeric,
  ZYTS00 numeric,                      -- herbal doses
  CFZJE0 numeric,
  SFDJ00 varchar2(1),                  -- '1' decocted by the provider
  JYFA00 varchar2(20),                 -- decoction plan (BM_JYFA00.JYFABM)
  JYFABZ varchar2(200),
  JYBZL0 varchar2(10),                 -- package size in ml, as text
  CZRQ00 varchar2(8),
  CZSJ00 varchar2(8),
  SFYXKH varchar2(30),
  SFYXM0 varchar2(50),
  SFRQ00 varchar2(8),
  SFSJ00 varchar2(8),
  TFYXKH varchar2(30),
  TFYXM0 varchar2(50),
  TFRQ00 varchar2(8),
  TFSJ00 varchar2(8),
  FYR000 numeric,                      -- dispenser
  FYRQ00 varchar2(8),
  FYSJ00 varchar2(8),
  DJZT00 varchar2(1),                  -- '1' decoction done
  DYZT00 varchar2(1),                  -- delivery note printed
  -- '0' entered, '1' charged, '7' printed, '2' dispensed, '3' voided, '6' refunded,
  -- '5' a write-off of the row whose LSH000 is CXLSH0
  CFZT00 varchar2(1)   not null,
  CXLSH0 numeric
);
create index YF_WBCFB0_CZRQ00 on YF_WBCFB0 (CZRQ00);
create index YF_WBCFB0_CFLSH0 on YF_WBCFB0 (CFLSH0);
-- One write-off per dispensed prescription.
create unique index YF_WBCFB0_CXLSH0 on YF_WBCFB0 (CXLSH0) where CFZT00 = '5';
create sequence SQ_YF_WBCFB0_LSH000 start with 900001;

create table YF_WBCFMX (
  CFID00 numeric       not null primary key,
  LSH000 numeric       not null,
  JCYYID varchar2(20),
  CFLSH0 varchar2(30),
  YPNM00 numeric,
  YPMC00 varchar2(100),
  YPGG00 varchar2(100),
  CSL000 numeric,                      -- dose
  JLDW00 varchar2(10),
  YPZSL0 numeric,                      -- quantity
  CFDW00 varchar2(10),
  GJDJ00 numeric,
  LSDJ00 numeric,
  SFYK00 varchar2(1),
  ZHL000 numeric,
  YKGJDJ numeric,
  YKLSDJ numeric
);
create index YF_WBCFMX_LSH000 on YF_WBCFMX (LSH000);
create sequence SQ_YF_WBCFMX_CFID00 start with 900001;

create table BM_JYFA00 (
  JYFABM varchar2(20)  not null primary key,
  JYFAMC varchar2(50)  not null,
  XH0000 numeric
);

-- What the decoction service receives for one prescription; FSCGBZ '1' once sent.
create table YF_ZYDJJK (
  CFLSH0 varchar2(30)  not null primary key,
  JYFA00 varchar2(20),
  JYBZL0 numeric,                      -- package size in ml
  JYBZ00 varchar2(200),
  MRCS00 numeric,                      -- times a day
  DJSL00 numeric,                      -- doses decocted
  FSCGBZ varchar2(1)   default '0',
  FSRQ00 varchar2(8),
  FSSJ00 varchar2(8)
);

create view VW_YF_WBCFB0 as
select A.*,
       case A.CFZT00 when '0' then '录入' when '1' then '收费' when '7' then '已打印' when '2' then '发药'
                     when '3' then '作废' when '6' then '退费' when '5' then '冲销' end::varchar2(10) as CFZTMC,
       B.JYFAMC,
       J.FSCGBZ
  from YF_WBCFB0 A
  left join BM_JYFA00 B on B.JYFABM = A.JYFA00
  left join YF_ZYDJJK J on J.CFLSH0 = A.CFLSH0;
