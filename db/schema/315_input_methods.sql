-- Input methods of lookup edits: which dictionary table serves a field, how a dictionary table is
-- searched and which columns its pick list shows.

create table XT_ZDZDDZ (
  ZDM000 varchar2(60)   not null,              -- field name
  ZDBMC0 varchar2(60)   not null,              -- dictionary table
  SYXT00 varchar2(100),                        -- department kinds it applies to, comma-separated; empty all
  SFYX00 varchar2(1)    default '1',
  BZ0000 varchar2(400)
);
create index XT_ZDZDDZ_ZDM000 on XT_ZDZDDZ (ZDM000);

create table BM_SRF000 (
  SRFID0 numeric        not null primary key,
  ZDBMC0 varchar2(60)   not null,              -- dictionary table the method serves
  SRZDB0 varchar2(100),                        -- table or view searched
  SRBM00 varchar2(60),                         -- code field
  SRMC00 varchar2(60),                         -- name field
  SRPYM0 varchar2(60),                         -- pinyin field
  SRWBM0 varchar2(60),                         -- wubi field
  GLTJ00 varchar2(400),                        -- extra condition
  BZ0000 varchar2(400)
);

create view VW_BM_SRF000 as
  select SRFID0, ZDBMC0, SRZDB0, SRBM00, SRMC00, SRPYM0, SRWBM0, GLTJ00 from BM_SRF000;

create table BM_SRFMX0 (
  SRFID0 numeric        not null references BM_SRF000 (SRFID0),
  ZDM000 varchar2(100)  not null,              -- column shown
  XXBT00 varchar2(60),                         -- caption
  XXKD00 numeric,                              -- width in pixels
  SFKJ00 varchar2(4),                          -- '是' shown
  XH0000 numeric,                              -- order
  primary key (SRFID0, ZDM000)
);
