-- Write-offs of trial drugs: returns to a drug store (store receipts of type '06' with a project and an
-- observed disease) whose lines carry the trial-drug numbers, with the package quantities written off.

-- The quantities a write-off takes, one row per write-off: in the drug's outpatient unit (HSSL00) and in
-- its dose unit (HSSL01).
create table YF_CFHSMX (
  HSID00 numeric       not null primary key, -- from SQ_YF_CFHSMX_HSID00
  CFLSH0 varchar2(20),                       -- the write-off (RKDH00)
  BZMXID numeric,                            -- KY_YPBZMX
  XMID00 numeric,
  YPID00 numeric,
  MXYPBM varchar2(40),
  MXYPMC varchar2(100),
  YFID00 varchar2(40),
  PCID00 numeric,
  HSSL00 numeric,
  HSDW00 varchar2(20),
  HSSL01 numeric,
  HSDW01 varchar2(20),
  BZ0000 varchar2(100)
);
create index YF_CFHSMX_CFLSH0 on YF_CFHSMX (CFLSH0);
create sequence SQ_YF_CFHSMX_HSID00;

-- The research side's objects this module reads: projects, their observed diseases and the trial drugs
-- of each, the numbered units of a trial drug, and its package details. Kept here as small tables of
-- their own shape; the research side fills them.
create table KY_XMBM00 (
  XMID00 numeric        not null primary key,
  XMBH00 varchar2(20),
  XMMC00 varchar2(100),
  PYSM00 varchar2(50),
  WBSM00 varchar2(50)
);
create table KY_GCBZ00 (
  GCBZID numeric        not null primary key,
  XMID00 numeric        not null,
  JBMC00 varchar2(100)
);
create table KY_SYYP00 (
  YPID00 numeric        not null primary key,
  YPNM00 numeric        not null
);
-- The trial drugs of an observed disease.
create table KY_GCBZBM (
  GCBZID numeric        not null,
  YPID00 numeric        not null,
  primary key (GCBZID, YPID00)
);
create table KY_YPBZMX (
  BZMXID numeric        not null primary key,
  XMID00 numeric,
  YPID00 numeric,
  MXYPBM varchar2(40),
  MXYPMC varchar2(100),
  YFID00 varchar2(40),
  PCID00 numeric
);
-- A trial drug's numbered units ("用药编号"): prefix, number, suffix.
create table KY_YYBH00 (
  BHID00 numeric        not null primary key,
  XMID00 numeric        not null,
  GCBZID numeric        not null,
  QZ0000 varchar2(20)   default '',
  BH0000 varchar2(40)   not null,
  HZ0000 varchar2(20)   default ''
);

create view VW_KY_XMBMZY as
  select XMMC00, XMBH00, PYSM00, WBSM00, XMID00 from KY_XMBM00;

create view VW_KY_GCBZBM as
  select B.XMID00, B.GCBZID, B.JBMC00, X.XMMC00, S.YPNM00, G.YPID00
  from KY_GCBZ00 B
  join KY_XMBM00 X on X.XMID00 = B.XMID00
  left join KY_GCBZBM G on G.GCBZID = B.GCBZID
  left join KY_SYYP00 S on S.YPID00 = G.YPID00;

create view VW_KY_YYBH00 as
  select BHID00, BH0000, QZ0000, HZ0000, XMID00, GCBZID from KY_YYBH00;

-- The numbered units each pharmacy holds. A write-off's confirmation takes its numbers out.
create table YF_KYYPKC (
  YFBMBH numeric        not null,
  YPNM00 numeric        not null,
  BHID00 numeric        not null,
  primary key (YFBMBH, BHID00)
);
create view VW_YF_KYYPKCCX as
  select K.YFBMBH, K.YPNM00, K.BHID00, N.BH0000, N.XMID00, N.GCBZID
  from YF_KYYPKC K
  left join KY_YYBH00 N on N.BHID00 = K.BHID00;

-- The drugs a pharmacy may write off to a store: every drug it stocks, once per store, with the store's
-- stock (YKYPKC, stock units).
create view VW_YF_YPSLSRTS as
  select D.YPMC00, D.YPGG00, D.YPBM00, D.PYSM00, D.WBSM00, D.YPNM00, D.KCDW00, D.K2J000, D.LSJ000,
         round(nvl(K.KCSL00, 0) / nullif(D.K2J000, 0), 3) YKYPKC, G.BMBH00 YKBMBH, D.GJJ000,
         F.YFBMBH, D.YPMLBZ, coalesce(D.YPSPM0, D.YPMC00) SPM000, D.PFJ000
  from YF_YPKCXX F
  join BM_YD0000 D on D.YPNM00 = F.YPNM00
  join BM_BMBM00 G on G.BMXZ00 = '6'
  left join VW_YK_YPKCXX K on K.YKBMBH = G.BMBH00 and K.YPNM00 = F.YPNM00;

insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('TKZF', '退库作废') on conflict (BDLXBH) do nothing;

-- The store batches a pharmacy holds, as the return entry lists them, with the dose units of the unit
-- their prices are per (ZHL000), so a write-off line converts them to its own unit.
create view VW_YF_YPZFPHTS as
  select V.*, D.K2J000 ZHL000 from VW_YF_YPTKPHTS V join BM_YD0000 D on D.YPNM00 = V.YPNM00;
create view VW_YF_YPZFPHTS_PH as
  select V.*, D.K2J000 ZHL000 from VW_YF_YPTKPHTS_PH V join BM_YD0000 D on D.YPNM00 = V.YPNM00;
