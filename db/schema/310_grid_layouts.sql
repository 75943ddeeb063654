-- Grid layouts remembered per operator: one row per grid, one row per column of it.

create sequence SQ_XT_BGSZJY_BGSZID start with 1000;
create sequence SQ_XT_BGSZMX_MXID00 start with 1000;

create table XT_BGSZJY (
  BGSZID numeric        not null primary key,
  MKDLL0 varchar2(100)  not null,              -- the module's file name
  CTNAME varchar2(100)  not null,              -- the form or frame holding the grid
  GDNAME varchar2(100)  not null,              -- the grid
  GDTYPE numeric,                              -- 1 grid, 2 table view, 3 banded table view
  YGBH00 numeric        not null,              -- operator
  BMBH00 numeric        default -1,
  BGSZLB numeric        default 0,
  XTDM00 varchar2(20),
  MKNBMC varchar2(200),
  BZ0000 varchar2(400),
  XGR000 numeric,
  XGRQSJ varchar2(20),
  CJRQSJ varchar2(20)   default to_char(sysdate(), 'yyyymmddhh24:mi:ss'),
  SFYX00 varchar2(1)    default '1'
);
-- One layout per grid of a form, operator and system, whatever the letter case of the names.
create unique index XT_BGSZJY_GRID on XT_BGSZJY (MKDLL0, YGBH00, XTDM00, upper(CTNAME), upper(GDNAME));

create view VW_XT_BGSZJY as
  select BGSZID, MKDLL0, CTNAME, GDNAME, GDTYPE, YGBH00, BMBH00, BGSZLB, XTDM00, MKNBMC, BZ0000, XGR000,
         XGRQSJ, CJRQSJ, SFYX00
  from XT_BGSZJY;

create table XT_BGSZMX (
  MXID00 numeric        not null primary key,
  BGSZID numeric        not null references XT_BGSZJY (BGSZID),
  CLFDNM varchar2(100)  not null,              -- the column's field
  SFXS00 varchar2(1),                          -- '1' visible
  CLINDX numeric,
  CLCPNM varchar2(200),
  CLWDTH numeric,
  BDINDX numeric        default 0,
  BDCLDX numeric        default 0
);
create index XT_BGSZMX_BGSZID on XT_BGSZMX (BGSZID);
