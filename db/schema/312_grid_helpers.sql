-- Grid helpers: the column layouts of document grids kept per form, grid and operator, the form usage
-- log, and the rows the drug category tree and the ward and department tree are built from.

-- One row per column; the rows of one form, grid and operator are replaced as a whole.
create table XT_XSDBSX (
  CKMC00 varchar2(100) not null,       -- form name
  DBMC00 varchar2(100) not null,       -- grid component name
  YGBH00 numeric       not null,       -- operator
  LXH000 numeric       not null,       -- position, 0 for the first column
  LZD000 varchar2(60),                 -- field name
  LBT000 varchar2(200),                -- title caption
  LSFXS0 varchar2(1),                  -- '1' visible, '0' hidden
  LKD000 varchar2(10),                 -- width in pixels, as text
  primary key (CKMC00, DBMC00, YGBH00, LXH000)
);

-- A form's use: opened (DLRQ00/DLSJ00) and closed (TCRQ00/TCSJ00), dates 'YYYYMMDD', times 'HH24:MI:SS'.
create table XT_CDJCRZ (
  LSH000 numeric       not null primary key, -- given by the caller
  YGBH00 numeric,
  DLJSJ0 varchar2(100),                -- computer name
  XTDM00 varchar2(10),
  JCID00 varchar2(40),                 -- login process number, ' ' when none
  IP0000 varchar2(60),
  CDMC00 varchar2(200),                -- form caption
  DLRQ00 varchar2(8),
  DLSJ00 varchar2(8),
  TCRQ00 varchar2(8),
  TCSJ00 varchar2(8)
);
create sequence SQ_XT_CDJCRZ_LSH000;

-- Where a department stands in the ward and department hierarchy: under PRBMBH (0 for a top one),
-- with its medical-technology and surgery back-office flags.
create table BM_BQKSDZ (
  BMBH00 numeric       not null primary key,
  PRBMBH numeric       not null,
  YJHTBZ varchar2(2),
  SSHTBZ varchar2(2)
);

-- The whole hospital is the department -1 ("全院", of every hospital), over every top department: the choosers
-- start their tree there and list every patient of the workstation's hospital under it.
create view VW_BM_BQKSDZ as
  select 0::numeric PRBMBH, (-1)::numeric BMBH00, cast('0' as varchar2(20)) BH0000,
         cast('全院' as varchar2(100)) BMMC00, cast(null as varchar2(2)) BMXZ00, cast('QY' as varchar2(50)) PYSM00,
         cast(null as varchar2(50)) WBSM00, cast(null as varchar2(2)) YJHTBZ, cast(null as varchar2(2)) SSHTBZ,
         0::numeric YYID00
  union all
  select case when coalesce(z.PRBMBH, 0) = 0 then -1 else z.PRBMBH end, b.BMBH00, b.BH0000, b.BMMC00, b.BMXZ00,
         b.PYSM00, b.WBSM00, z.YJHTBZ, z.SSHTBZ, b.YYID00
  from BM_BMBM00 b left join BM_BQKSDZ z on z.BMBH00 = b.BMBH00;

-- The category hierarchy: pharmacology classes under '##' (drugs) or 'WZ' (materials) are the top-level
-- groups (FLAG00 0), deeper classes are categories (1), drugs and materials the items (2) under their
-- class. ZT0000: 1 in use, 0 not yet enabled, -1 stopped.
create view VW_BM_YPZDFL as
  select c.LBBH00, c.SJYLBH FLBBH0, c.YLBH00 YPFLBH, c.YLMC00 YPFLMC, (-1)::numeric YPNM00,
         null::varchar2 PYSM00, 1::numeric ZT0000,
         (case when c.SJYLBH in ('##', 'WZ') then 0 else 1 end)::numeric FLAG00,
         null::varchar2 WZSX00, null::numeric YKBMBH
  from BM_YPYL00 c
  union all
  select d.LBBH00, d.YLBH00, d.YPBM00, d.YPMC00, d.YPNM00, d.PYSM00,
         ((case when d.QYRQ00 is null then 0 else 1 end) * (case when d.TZRQ00 is null then 1 else -1 end))::numeric,
         2::numeric, w.WZSX00, d.YKBMBH
  from BM_YD0000 d left join BM_WZQTXX w on w.YPNM00 = d.YPNM00
  where d.YLBH00 is not null;

-- What a category tree is built from: the top-level groups; each group's subtree is read when the group
-- is first expanded.
create view VW_BM_YPFLTREEVIEW as
  select * from VW_BM_YPZDFL where FLAG00 = 0;
