-- Drugs and materials, their classifications, makers, suppliers, frequencies and the stock document
-- kinds; the receiver and source lists of the pharmacy's stock documents.

-- Every unit carries its factor to the dose unit JLDW00 (factor 1): a quantity in unit U times the
-- factor of U is the quantity in dose units. Prices LSJ000/GJJ000/PFJ000 are per stock unit KCDW00.
create table BM_YD0000 (
  YPNM00 numeric       not null primary key,
  YPBM00 varchar2(20),                 -- code
  YPMC00 varchar2(200) not null,
  YPGG00 varchar2(100),
  YPTYM0 varchar2(200),                -- generic name
  YPSPM0 varchar2(200),                -- trade name
  PYSM00 varchar2(50),
  WBSM00 varchar2(50),
  LBBH00 varchar2(2),                  -- '0' western, '1' patent, '2' herbal, '9' material
  YLBH00 varchar2(20),                 -- pharmacology class (BM_YPYL00)
  JXBH00 varchar2(10),                 -- dosage form
  TYMBH0 varchar2(20),
  -- '0' herbal pieces (decocted when LBBH00 is '2'), '1' herbal granule, '2' full-ingredient granule,
  -- '3' packing-machine drug
  YPCZFL varchar2(2),
  SCCJBH varchar2(20),                 -- maker (BM_YPSCCJ)
  GHDWNM numeric,                      -- usual supplier (BM_YPGHDW)
  GJBZBM varchar2(50),                 -- national insurance code and name
  GJBZMC varchar2(200),
  TXM000 varchar2(50),                 -- barcode
  YKBMBH numeric,                      -- owning store
  LSJ000 numeric,                      -- retail price
  GJJ000 numeric,                      -- purchase price
  PFJ000 numeric,                      -- wholesale price
  ZFZGDJ numeric,                      -- government ceiling price, 0 none
  YPJCL0 numeric,                      -- mark-up rate
  JLDW00 varchar2(20),                 -- dose unit
  ZYFYDW varchar2(20),                 -- inpatient dispensing unit
  Z2J000 numeric,
  KCDW00 varchar2(20),                 -- stock unit
  K2J000 numeric,
  MZFYDW varchar2(20),                 -- outpatient dispensing unit
  M2J000 numeric,
  ZJJLDW varchar2(20),                 -- measure unit
  ZJJL2J numeric,
  K2ZJJL numeric,                      -- measure units per stock unit
  -- grades, '0' none: narcotic, toxic, radioactive, high-alert (texts compared as texts)
  MZDJ00 varchar2(2)  default '0',
  DPDJ00 varchar2(2)  default '0',
  FSDJ00 varchar2(2)  default '0',
  WZDJ00 varchar2(2)  default '0',
  SJDJ00 numeric      default 0,       -- psychotropic grade, compared as a number
  DXSYBZ varchar2(1),                  -- large infusion
  YPMLBZ varchar2(100),                -- catalogue remark
  BYFL00 varchar2(2),
  YPYZSX varchar2(20),
  FYLB00 varchar2(10),
  YFID00 numeric,                      -- usual usage
  JKBH00 varchar2(50),                 -- dispensing-machine interface code
  PDXH00 numeric,                      -- stock-count order
  QYRQ00 varchar2(8),                  -- enabled on (empty: not yet enabled)
  TZRQ00 varchar2(8)                   -- stopped on (empty: not stopped)
);

-- Drug categories and the fee item their charges are booked to.
create table BM_YPLB00 (
  LBBH00 varchar2(2)   not null primary key,
  LBMC00 varchar2(50),
  SFDM00 varchar2(20),
  SFXMMC varchar2(50)
);

-- Pharmacology classes; a child's code extends its parent's. SJYLBH '##' tops the drugs, 'WZ' the materials.
create table BM_YPYL00 (
  YLBH00 varchar2(20)  not null primary key,
  SJYLBH varchar2(20),
  LBBH00 varchar2(2),
  YLMC00 varchar2(100)
);

create table BM_WZQTXX (
  YPNM00 numeric not null primary key,
  BZBZ00 varchar2(2),                  -- '2' listed in the material category tree
  WZSX00 varchar2(20)
);

create table BM_YPSCCJ (
  SCCJBH varchar2(20)  not null primary key,
  SCCJZW varchar2(200),
  PYSM00 varchar2(50),
  WBSM00 varchar2(50)
);

-- Suppliers; their numbers never collide with department numbers (both are stock-in sources).
create table BM_YPGHDW (
  GHDWNM numeric       not null primary key,
  GHDWMC varchar2(200),
  PYSM00 varchar2(50),
  WBSM00 varchar2(50)
);

create table BM_PC0000 (
  PCID00 numeric      not null primary key,
  PCMC00 varchar2(50),                 -- document lines store this name
  SM0000 varchar2(200),                -- printed description
  ZQCS00 numeric,                      -- times per cycle
  HSZQCD numeric                       -- cycle length in hours
);

-- Stock-out kinds of a pharmacy. CKDLX0 'Y': offered on stock-out entry.
create table BM_YFCKLX (
  CKLXBH varchar2(4)  not null primary key,
  CKLXMC varchar2(50),
  CKDLX0 varchar2(1),
  SXH000 numeric
);

-- Stock-in kinds of a pharmacy. RKDLX0 'Y': offered on stock-in entry.
create table BM_YFRKLX (
  RKLXBH varchar2(4)  not null primary key,
  RKLXMC varchar2(50),
  RKDLX0 varchar2(1),
  PXXH00 numeric
);

-- Receivers a pharmacy stock-out may name: departments in use, suppliers (returns to them), the
-- loss receiver 88888 of loss documents and the personal borrower 55555.
create view VW_YF_YPCKFX as
  select BMBH00, BMMC00, BH0000, PYSM00, WBSM00, BMXZ00, YYID00
  from BM_BMBM00
  where FLAG00 = '1' and nvl(CZBZ00, 0) <> 2
  union all
  select GHDWNM, GHDWMC, to_char(GHDWNM), PYSM00, WBSM00, null, null from BM_YPGHDW
  union all
  select 88888, '报损出库', '88888', 'BSCK', null, null, null from dual
  union all
  -- A personal borrowing: a slip of one staff member rather than of a department.
  select 55555, '个人借药', '55555', 'GRJY', null, null, null from dual;

-- Sources of a pharmacy stock-in: suppliers and departments in use, and a personal borrowing, whose give-back
-- names it as the source of the goods that come back.
create view VW_YF_YPGHDW as
  select BMBH00, BMMC00, BH0000, PYSM00, WBSM00, BMXZ00, YYID00
  from BM_BMBM00
  where FLAG00 = '1' and nvl(CZBZ00, 0) <> 2
  union all
  select GHDWNM, GHDWMC, to_char(GHDWNM), PYSM00, WBSM00, null, null from BM_YPGHDW
  union all
  select 55555, '个人借药', '55555', 'GRJY', null, null, null from dual;

-- Receivers of store stock-outs; callers filter by BMXZ00.
create view VW_YK_YPCKFX as
  select BMBH00, BMMC00, BH0000, PYSM00, WBSM00, BMXZ00, YYID00
  from BM_BMBM00
  where FLAG00 = '1' and nvl(CZBZ00, 0) <> 2;
