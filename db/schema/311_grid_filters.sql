-- Saved grid filter templates: named templates and each grid's default filter, per module and department.

create sequence SQ_XT_GLMB00_MBID00 start with 1000;
create sequence SQ_XT_GLMBMX_MXID00 start with 1000;

create table XT_GLMB00 (
  MBID00 numeric       not null primary key,
  MBMC00 varchar2(40),                 -- the default filter is named '默认查询条件'
  MBLB00 numeric       not null,       -- 0 the grid's default filter, 1 a named template
  MKDLL0 varchar2(100) not null,       -- the module's file name
  CTNAME varchar2(100) not null,       -- the form's component name
  GDNAME varchar2(100) not null,       -- the grid's component name
  BMBH00 numeric       not null,       -- the login department
  CJR000 numeric,
  CJRQSJ varchar2(20)  default to_char(sysdate(), 'yyyymmddhh24:mi:ss'),
  XGR000 numeric,
  XGRQSJ varchar2(20)
);
create index XT_GLMB00_MKDLL0 on XT_GLMB00 (MKDLL0, BMBH00);

-- The rows of a template, read in MXXH00 order.
create table XT_GLMBMX (
  MXID00 numeric       not null primary key,
  MBID00 numeric       not null references XT_GLMB00 (MBID00),
  MXXH00 numeric,
  MXZDID varchar2(100),                -- field name
  MXZDMC varchar2(100),                -- the column caption as shown
  YXF000 varchar2(20),                 -- operator as shown ('等于' …)
  ZDZ000 varchar2(1000),               -- value
  GXF000 varchar2(20)                  -- relation to the next row ('并且', '或者')
);
create index XT_GLMBMX_MBID00 on XT_GLMBMX (MBID00);

create view VW_XT_GLMB00 as
  select MBID00, MBMC00, MBLB00, MKDLL0, CTNAME, GDNAME, BMBH00, CJR000, CJRQSJ, XGR000, XGRQSJ from XT_GLMB00;
