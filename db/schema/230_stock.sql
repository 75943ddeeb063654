-- Deposit and pickup slips, stock of the pharmacies, the stores and the departments, stock counts.
-- Stock quantities are in dose units (BM_YD0000.JLDW00).

create table YF_KSJY00 (
  JYDH00 numeric not null primary key, -- from SQ_YF_KSJY00_JYDH00
  YFBMBH numeric not null,
  BQBMBH numeric,                      -- ward or department
  JYLXBH varchar2(1),                  -- '0' deposit, '1' pickup
  JYZT00 varchar2(1)  default '0',     -- '0' new -> '1' confirmed -> '2' settled
  CZY000 numeric,
  CZRQ00 varchar2(8),
  CZSJ00 varchar2(8),
  QRR000 numeric,
  QRRQ00 varchar2(8),
  QRSJ00 varchar2(8),
  QYR000 numeric,                      -- depositing or collecting person, -1 none
  BZ0000 varchar2(400)
);

-- JCSL00 in DW0000; SYJCSL, the deposit still held, in dose units (settling sets it to 0).
create table YF_KSJYMX (
  JYLSH0 numeric not null primary key, -- also from SQ_YF_KSJY00_JYDH00
  JYDH00 numeric not null,
  YPNM00 numeric,
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  DW0000 varchar2(20),
  ZHL000 numeric,
  GJDJ00 numeric,
  LSDJ00 numeric,
  JCSL00 numeric,
  SYJCSL numeric,
  SCPH00 varchar2(50),
  YPSXRQ varchar2(10),
  SCCJBH varchar2(20)
);
create index YF_KSJYMX_JYDH00 on YF_KSJYMX (JYDH00);
create sequence SQ_YF_KSJY00_JYDH00 start with 1000;

-- Pharmacy stock per drug. SJKCSL reads the same quantity as YKKCSL for the statements that use that
-- name; only YKKCSL is written, and only by yf_stock_move, together with the batch rows (YF_PCKCMX),
-- which always add up to it.
create table YF_YPKCXX (
  YFBMBH numeric not null,
  YPNM00 numeric not null,
  YKKCSL numeric not null default 0 constraint YF_YPKCXX_NOT_NEGATIVE check (YKKCSL >= 0),
  SJKCSL numeric generated always as (YKKCSL) stored,
  ZTBZ00 varchar2(1)  default '0',     -- '1' suspended
  GZDJ00 varchar2(2)  default '0',     -- valuable-drug grade, '0' none
  KCXX00 numeric,                      -- lower and upper limits
  KCSX00 numeric,
  BZKCSL numeric,                      -- standard stock
  QWM000 varchar2(50),                 -- storage place
  PDXH00 numeric,                      -- count order
  LSDJ00 numeric,
  ZHL000 numeric,
  primary key (YFBMBH, YPNM00)
);

-- Pharmacy stock per batch and price (prices per stock unit). KCLSH0 grows with each batch received, so
-- it orders batches by receipt.
create table YF_PCKCMX (
  KCLSH0 numeric not null primary key,
  YFBMBH numeric not null,
  YPNM00 numeric not null,
  SCPH00 varchar2(50),
  YPSXRQ varchar2(10),
  LSDJ00 numeric,
  GJDJ00 numeric,
  PFDJ00 numeric,
  YKRKPC numeric,                      -- store batch (YK_YPRKMX.YPRKPC), 0 none
  YKKCSL numeric not null default 0 constraint YF_PCKCMX_NOT_NEGATIVE check (YKKCSL >= 0),
  SJKCSL numeric generated always as (YKKCSL) stored,
  SFYX00 varchar2(1)  default 'Y'      -- 'Y' valid
);
create index YF_PCKCMX_DRUG on YF_PCKCMX (YFBMBH, YPNM00);
create sequence SQ_YF_PCKCMX_KCLSH0 start with 100000;
alter table YF_PCKCMX alter column KCLSH0 set default nextval('SQ_YF_PCKCMX_KCLSH0');

-- Store stock per drug; written only by yf_stock_move, together with its batch rows (YK_PCKCMX).
create table YK_YPKCXX (
  YKBMBH numeric not null,             -- store
  YPNM00 numeric not null,
  KCSL00 numeric not null default 0 constraint YK_YPKCXX_NOT_NEGATIVE check (KCSL00 >= 0),
  primary key (YKBMBH, YPNM00)
);

-- Store stock per batch (dose units; prices per stock unit). YPRKPC is the receipt line that brought the
-- batch in, the store batch the documents name; KCLSH0 orders batches by receipt.
create table YK_PCKCMX (
  KCLSH0 numeric not null primary key,
  YKBMBH numeric not null,
  YPNM00 numeric not null,
  YPRKPC numeric,
  SCPH00 varchar2(50),
  YPSXRQ varchar2(10),
  LSDJ00 numeric,
  GJDJ00 numeric,
  PFDJ00 numeric,
  KCSL00 numeric not null default 0 constraint YK_PCKCMX_NOT_NEGATIVE check (KCSL00 >= 0)
);
create index YK_PCKCMX_DRUG on YK_PCKCMX (YKBMBH, YPNM00);
create sequence SQ_YK_PCKCMX_KCLSH0 start with 100000;
alter table YK_PCKCMX alter column KCLSH0 set default nextval('SQ_YK_PCKCMX_KCLSH0');

-- The kinds of stock movement a document books (the ledgers' RCLXBH/RCLXMC).
create table YF_KCBDLX (
  BDLXBH varchar2(4)  not null primary key,
  BDLXMC varchar2(50) not null
);
insert into YF_KCBDLX (BDLXBH, BDLXMC) values
  ('MZFY', '门诊发药'),
  ('MZTY', '门诊退药'),
  ('TYCX', '退药撤消'),
  ('ZYFY', '住院发药');

-- Which batches each document line moved, one row per line and batch. SL0000 is signed (dose units, in +,
-- out -); SYSL00 is what a later return or reversal of the line may still move back; YPCMID is the row a
-- return or reversal moved back. KCDD00 'YF' pharmacy (BMBH00, KCLSH0 of YF_PCKCMX), 'YK' store
-- (YK_PCKCMX).
create table YF_DJPCMX (
  PCMXID numeric      not null primary key,
  KCDD00 varchar2(2)  not null,
  BMBH00 numeric      not null,
  YPNM00 numeric      not null,
  KCLSH0 numeric      not null,
  DJLX00 varchar2(4)  not null,        -- YF_KCBDLX
  DJH000 varchar2(30),
  DJMXID numeric,
  SL0000 numeric      not null,
  SYSL00 numeric      not null constraint YF_DJPCMX_NOT_NEGATIVE check (SYSL00 >= 0),
  YPCMID numeric,
  CZY000 numeric,
  JZRQ00 varchar2(8),
  JZSJ00 varchar2(8)
);
create index YF_DJPCMX_LINE on YF_DJPCMX (DJLX00, DJMXID);
-- A second booking refused by the database itself where a key can say it: a reversal takes back a batch row
-- of its source once (each reversal takes back all of what its line booked), and a stock-out or a trial
-- write-off books a line out of a batch once (its booking takes each batch once). That a line is booked once
-- whatever batches a second booking would take, yf_stock_move asks under the drug row's lock.
create unique index YF_DJPCMX_REVERSED_ONCE on YF_DJPCMX (YPCMID) where DJLX00 in ('CKCX', 'RKCX', 'TYCX');
create unique index YF_DJPCMX_BOOKED_ONCE on YF_DJPCMX (DJLX00, DJMXID, KCLSH0)
  where DJLX00 ~ '^CK[0-9]+$' or DJLX00 = 'TKZF';
create sequence SQ_YF_DJPCMX_PCMXID start with 100000;
alter table YF_DJPCMX alter column PCMXID set default nextval('SQ_YF_DJPCMX_PCMXID');

create view VW_YK_YPKCXX as
  select YKBMBH, YPNM00, sum(KCSL00) KCSL00 from YK_YPKCXX group by YKBMBH, YPNM00;

-- Stock held by departments (wards' cabinets).
create table YF_KSKCXX (
  KSBMBH numeric not null,
  YPNM00 numeric not null,
  KCSL00 numeric not null default 0,
  primary key (KSBMBH, YPNM00)
);

create table YF_YPPD00 (
  YPPDPC numeric not null primary key, -- from SQ_YF_YPPD00_YPPDPC
  YFBMBH numeric not null,
  JBRBH0 numeric,
  PDRQ00 varchar2(8),
  PDSJ00 varchar2(8),
  PDLB00 varchar2(2),
  LBBH00 varchar2(2),                  -- scope
  YLBH00 varchar2(20),
  JXBH00 varchar2(10),
  PDFS00 varchar2(1),                  -- '0' by batch, '1' by drug, '2' by price
  PDRS00 numeric,                      -- number of counters
  -- '0' new, '1' entering, '2' awaiting confirmation, '3' and above closed, '4' void
  PDZT00 varchar2(1),
  SFQR00 varchar2(1)  default 'N',     -- 'N', 'M' pre-confirmed, 'Y'
  SFTZYW varchar2(1),                  -- 'Y' business suspended during the count
  SFQCJZ varchar2(1),
  QRRBH0 numeric,
  QRRQ00 varchar2(8),
  QRSJ00 varchar2(8),
  ZDHBRQ varchar2(8),
  ZDHBSJ varchar2(8),
  ZMGJJE numeric,
  ZMLSJE numeric,
  SJGJJE numeric,
  SJLSJE numeric
);
create sequence SQ_YF_YPPD00_YPPDPC start with 1000;

create table YF_YPPDMX (
  PDMXID numeric not null primary key,
  YPPDPC numeric not null,
  YPNM00 numeric,
  YPBM00 varchar2(20),
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  PDDW00 varchar2(20),
  PDDJ00 numeric,
  GJJ000 numeric,
  GJPJDJ numeric,
  PFJ000 numeric,
  JLPDDW varchar2(20),
  ZHL000 numeric,
  JLZHL0 numeric,
  SCPH00 varchar2(50),
  YPRKPC numeric,
  PDXH00 numeric,
  SJSL00 numeric,                      -- counted whole units, rest in measure units
  JLSJSL numeric,
  ZMSL00 numeric,                      -- book quantity
  JLZMSL numeric,
  ZMJLSL numeric,
  YKSL00 numeric,                      -- difference
  JLYKSL numeric,
  YKKCSL numeric,
  SJGJJE numeric,
  SJLSJE numeric,
  ZMGJJE numeric,
  ZMLSJE numeric,
  BZ0000 varchar2(400)
);
create index YF_YPPDMX_YPPDPC on YF_YPPDMX (YPPDPC);
create sequence SQ_YF_YPPDMX_PDMXID start with 100000;
alter table YF_YPPDMX alter column PDMXID set default nextval('SQ_YF_YPPDMX_PDMXID');

-- Unconfirmed count sheets moved aside when a count is cancelled; SCRBH0/SCRQ00/SCSJ00 record who
-- cancelled and when.
create table YF_YPPD00_BAK (
  YPPDPC numeric,
  YFBMBH numeric,
  JBRBH0 numeric,
  QRRBH0 numeric,
  PDRQ00 varchar2(8),
  PDSJ00 varchar2(8),
  QRRQ00 varchar2(8),
  QRSJ00 varchar2(8),
  SFQR00 varchar2(1),
  PDLB00 varchar2(2),
  LBBH00 varchar2(2),
  YLBH00 varchar2(20),
  JXBH00 varchar2(10),
  SCRBH0 numeric,
  SCRQ00 varchar2(8),
  SCSJ00 varchar2(8)
);

create table YF_YPPDMX_BAK (
  YPPDPC numeric,
  YPNM00 numeric,
  YPBM00 varchar2(20),
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  PDDW00 varchar2(20),
  PDDJ00 numeric,
  ZHL000 numeric,
  GJJ000 numeric,
  GJPJDJ numeric,
  PFJ000 numeric,
  ZMSL00 numeric,
  SJSL00 numeric,
  YKSL00 numeric,
  PDXH00 numeric,
  BZ0000 varchar2(400),
  YKKCSL numeric
);
